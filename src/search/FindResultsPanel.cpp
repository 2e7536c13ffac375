/*
 * Builds the hidden results area: a list drawn through BoldMarkupDelegate, with an "X" button
 * beside it, inside an inner widget that the scroll area resizes, at most 160 pixels tall. The
 * button only hides the area.
 */
#include "FindResultsPanel.h"

#include "BoldMarkupDelegate.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>

FindResultsPanel::FindResultsPanel(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollFind"));
    setWidgetResizable(true);
    setMaximumHeight(160);
    hide();
    auto* inner = new QWidget(this);
    auto* layout = new QHBoxLayout(inner);
    layout->setContentsMargins(2, 2, 2, 2);
    FListFind = new QListWidget(inner);
    FListFind->setObjectName(QStringLiteral("ListFind"));
    FListFind->setItemDelegate(new BoldMarkupDelegate(FListFind));
    FCloseButton = new QToolButton(inner);
    FCloseButton->setObjectName(QStringLiteral("SpeedButton1"));
    FCloseButton->setText(QStringLiteral("X"));
    layout->addWidget(FListFind, 1);
    layout->addWidget(FCloseButton, 0, Qt::AlignTop);
    setWidget(inner);
    connect(FCloseButton, &QToolButton::clicked, this, &QWidget::hide);
}
