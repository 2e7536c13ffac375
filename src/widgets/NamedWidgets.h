#pragma once

#include <QLatin1String>
#include <QVBoxLayout>
#include <QWidget>

// Builders of the window's panels: widgets carry the object names tests and stored settings
// find them by.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A tab page with a tight vertical layout.
inline QWidget* page(const char* name)
{
    auto* w = named(new QWidget, name);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return w;
}
