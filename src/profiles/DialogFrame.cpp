/*
 * Three unrelated dialog helpers: one sizes a dialog to at least its layout's minimum and centres
 * it on its parent's screen (or the primary screen), one recolours a widget's base, and one puts a
 * folder-icon action in a line edit. They share no state and need no call order.
 */
#include "DialogFrame.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

namespace DialogFrame {

void fixAndCentre(QDialog& dialog, int width, int height)
{
    dialog.setSizeGripEnabled(false);
    QSize size(width, height);
    // Each dimension takes the larger value: asked 400x300 with a layout minimum of 450x280 gives
    // 450x300.
    if (dialog.layout())
        size = size.expandedTo(dialog.layout()->minimumSize());
    dialog.setFixedSize(size);
    QScreen* screen =
        dialog.parentWidget() ? dialog.parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // Moving marks the dialog as placed, so Qt does not centre it on its parent.
        const QRect area = screen->availableGeometry();
        dialog.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void paintBase(QWidget& widget, bool windowColour)
{
    const QPalette standard = QGuiApplication::palette();
    QPalette palette = widget.palette();
    // All three groups are set, so the colour stays the same when the window loses focus or the
    // widget is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base,
                         standard.color(group, windowColour ? QPalette::Base : QPalette::Button));
    widget.setPalette(palette);
}

QAction* addBrowseButton(QLineEdit& edit, const QString& objectName)
{
    QAction* action =
        edit.addAction(edit.style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    action->setObjectName(objectName);
    action->setToolTip(QStringLiteral("Browse"));
    return action;
}

} // namespace DialogFrame
