#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

// Works the next modal window the code under test opens: from the event loop that
// window's exec() runs, finds QApplication::activeModalWidget() and hands it to the
// action, which should end the modal (click a button, accept, reject). Looks again
// on later passes of the event loop until one shows, without timers that count time.
// A modal already open when the driver is made is skipped, so nested ones work.
// Destroying the driver cancels it, so a driver whose modal never came cannot act
// inside a later test.
class ModalDriver : public QObject
{
    Q_OBJECT
public:
    explicit ModalDriver(std::function<void(QWidget&)> action);

    bool fired() const { return FFired; }
    // Class name of the modal handed to the action, for failure messages.
    QString firedOn() const { return FFiredOn; }

private:
    void look();

    std::function<void(QWidget&)> FAction;
    QPointer<QWidget> FSkip;
    bool FFired = false;
    QString FFiredOn;
};
