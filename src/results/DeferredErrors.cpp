/*
 * Runs work at once; if it throws, the exception is caught and rethrown from a queued call on
 * context, after the current call stack has returned.
 */
#include "DeferredErrors.h"

#include <QMetaObject>
#include <QObject>
#include <exception>

void runDeferringErrors(QObject* context, const std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        QMetaObject::invokeMethod(
            context, [error = std::current_exception()] { std::rethrow_exception(error); },
            Qt::QueuedConnection);
    }
}
