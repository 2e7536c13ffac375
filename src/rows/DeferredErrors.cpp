#include "DeferredErrors.h"

#include "FbSession.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

void runDeferringErrors(QObject* context, const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        // Work the user stopped is no failure: the status bar has said so.
        if (fb::Session::isCancellation(std::current_exception()))
            return;
        QMetaObject::invokeMethod(
            context, [error = std::current_exception()] { std::rethrow_exception(error); },
            Qt::QueuedConnection);
    }
}
