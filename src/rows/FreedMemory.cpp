/*
 * Asks glibc to trim its heap, once per event-loop turn through a zero-delay timer, or at once
 * without an application.
 */
#include "FreedMemory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Repeated calls in one turn queue one trim.
bool scheduled = false;

void trimNow()
{
    scheduled = false;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void giveBackFreedMemory()
{
    if (!QCoreApplication::instance()) {
        trimNow();
        return;
    }
    if (scheduled)
        return;
    scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), trimNow);
}
