/*
 * Waits for a modal dialog by posting zero-delay single shots until the active modal widget is
 * visible and is not the one recorded at construction. When it finds one, it notes the dialog's
 * class name and runs the action on it once.
 */
#include "ModalDriver.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

ModalDriver::ModalDriver(std::function<void(QWidget&)> action)
    : FAction(std::move(action)), FSkip(QApplication::activeModalWidget())
{
    QTimer::singleShot(0, this, &ModalDriver::look);
}

void ModalDriver::look()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == FSkip || !modal->isVisible()) {
        QTimer::singleShot(0, this, &ModalDriver::look);
        return;
    }
    FFired = true;
    FFiredOn = QString::fromLatin1(modal->metaObject()->className());
    FAction(*modal);
}
