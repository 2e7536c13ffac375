/*
 * Runs every use of a connection on one worker thread fed by a locked queue of steps. post wraps a
 * job in a numbered Task. execute runs it on the worker and hands the outcome back through a
 * queued finish, which lowers the pending count, emits the signals and calls done. Cancellation
 * compares the running task's number with FCancelBefore, and raiseInServer reaches the server only
 * while a task is marked running. run and waitIdle turn a local event loop until a callback or
 * signal ends it. shutdown lets the queue drain, detaches on the worker and joins.
 */
#include "FbSession.h"

#include "FbConnection.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <future>

namespace fb {

namespace {

constexpr qint64 kCancelledCode = 335544794; // isc_cancelled

} // namespace

Cancelled::Cancelled() : Error(QStringLiteral("Cancelled by the user")) {}

struct Session::Task
{
    // Numbers start at 1, so an FRunning of 0 means no job is running.
    quint64 sequence = 0;
    QString work;
    Job job;
    Done done;
    // Clean-up steps bypass execute. They are never skipped by a cancel and never set FRunning, so
    // no server cancel targets them.
    bool cleanup = false;
};

Session::Session(Connection& connection, QObject* parent) : QObject(parent), FConnection(connection)
{
    FClock.start();
    // The server is asked to stop a job that did not stop by itself within a moment, and
    // again while it still runs (a cancel between two server calls finds nothing to stop).
    FCancelAgain = new QTimer(this);
    FCancelAgain->setInterval(250);
    // The timer stops itself once no cancelled job is running.
    connect(FCancelAgain, &QTimer::timeout, this, [this] {
        if (cancelRequested())
            raiseInServer();
        else
            FCancelAgain->stop();
    });
    FThread = std::thread([this] { workerLoop(); });
    FThreadId = FThread.get_id();
    // The worker's Qt face, known before any job can touch the connection.
    std::promise<QThread*> owner;
    std::future<QThread*> known = owner.get_future();
    // This is the first queued step, and the constructor blocks on the future until the worker has
    // run it. The connection therefore knows its owner thread before any job can be posted.
    enqueue([&owner] { owner.set_value(QThread::currentThread()); });
    FConnection.setOwnerThread(known.get());
}

Session::~Session()
{
    shutdown();
}

void Session::enqueue(std::function<void()> step)
{
    {
        std::lock_guard<std::mutex> lock(FQueueLock);
        FQueue.push_back(std::move(step));
    }
    FQueueChanged.notify_one();
}

void Session::workerLoop()
{
    for (;;) {
        std::function<void()> step;
        {
            std::unique_lock<std::mutex> lock(FQueueLock);
            FQueueChanged.wait(lock, [this] { return !FQueue.empty() || FStopping; });
            // When stopping, the worker leaves only once the queue is empty, so steps queued
            // earlier still run. FStopped together with notify_all wakes shutdown's wait.
            if (FQueue.empty()) {
                FStopped = true;
                FQueueChanged.notify_all();
                return;
            }
            step = std::move(FQueue.front());
            FQueue.pop_front();
        }
        step();
    }
}

void Session::shutdown()
{
    if (!FThread.joinable())
        return;
    // Every job posted so far then throws Cancelled instead of running its body, while clean-ups
    // and the detach still run.
    cancel();
    // Queued clean-ups run first; the detach comes last, on the thread that owns the link.
    Connection* connection = &FConnection;
    enqueue([connection] {
        try {
            connection->detach();
        } catch (...) {
            // A dead link has nothing left to detach.
        }
    });
    {
        std::unique_lock<std::mutex> lock(FQueueLock);
        FStopping = true;
        FQueueChanged.notify_all();
        // Nothing turns this thread's timers now: the server is asked directly, until the job stops.
        while (!FQueueChanged.wait_for(lock, std::chrono::milliseconds(250), [this] { return FStopped; })) {
            // The queue lock is released around the server cancel so the worker can keep taking
            // steps and finish.
            lock.unlock();
            raiseInServer();
            lock.lock();
        }
    }
    FThread.join();
    FConnection.setOwnerThread(nullptr);
}

void Session::post(const QString& work, Job job, Done done)
{
    auto task = std::make_shared<Task>();
    task->sequence = FNextSequence++;
    task->work = work;
    task->job = std::move(job);
    task->done = std::move(done);
    // busyChanged(true) fires only on the change from 0 to 1. FPending is touched only by post and
    // finish on the session's thread.
    if (++FPending == 1)
        emit busyChanged(true);
    enqueue([this, task] { execute(task); });
}

void Session::postCleanup(Job job)
{
    // After shutdown there is no worker, so the job runs at once on the caller.
    if (!FThread.joinable()) {
        job();
        return;
    }
    auto task = std::make_shared<Task>();
    task->sequence = FNextSequence++;
    task->job = std::move(job);
    task->cleanup = true;
    enqueue([task] {
        try {
            task->job();
        } catch (...) {
            // Freeing what a lost link held may fail; nothing is left to do about it.
        }
    });
}

void Session::execute(const std::shared_ptr<Task>& task)
{
    {
        QMutexLocker lock(&FWorkLock);
        FWork = task->work;
    }
    FRows.store(0, std::memory_order_relaxed);
    FStartedAt.store(FClock.elapsed(), std::memory_order_relaxed);
    FRunning.store(task->sequence);
    QMetaObject::invokeMethod(
        this, [this, work = task->work] { emit jobStarted(work); }, Qt::QueuedConnection);
    std::exception_ptr failure;
    try {
        // If tasks 3 and 4 are queued and cancel() runs when the next number is 5, both throw here
        // before their job runs. done still receives the Cancelled, while task 5 posted later runs
        // normally.
        throwIfCancelled();
        task->job();
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // A cancel the server did not use would stop the next job's first call.
        QMutexLocker lock(&FRaiseLock);
        // Clearing FRunning under FRaiseLock means a racing raiseInServer either sent its cancel
        // before this point, and the cancel is cleared here, or sees 0 and sends nothing.
        FRunning.store(0);
        if (FRaiseSent) {
            FRaiseSent = false;
            FConnection.clearPendingCancel();
        }
    }
    QMetaObject::invokeMethod(
        this, [this, task, failure] { finish(task, failure); }, Qt::QueuedConnection);
}

void Session::finish(const std::shared_ptr<Task>& task, std::exception_ptr failure)
{
    const bool cancelled = failure && isCancellation(failure);
    emit jobEnded(task->work, cancelled);
    // The state is idle before done runs, so what done starts finds the session free.
    const bool idle = --FPending == 0;
    if (idle)
        emit busyChanged(false);
    if (task->done)
        task->done(failure);
}

void Session::run(const QString& work, Job job, std::shared_ptr<std::atomic<bool>> abandon)
{
    if (onWorker()) {
        job();
        return;
    }
    if (FWaiting)
        throw Error(
            QStringLiteral("The database is busy (%1). Wait for it to end, or press Esc to cancel it.")
                .arg(this->work()));
    // Shared with the callbacks: an abandoned wait returns before the job has ended.
    struct Wait
    {
        QEventLoop loop;
        bool ended = false;
        std::exception_ptr failure;
    };
    // Shared so that done, which can run after an abandoned run has returned, still finds the Wait
    // alive.
    auto wait = std::make_shared<Wait>();
    FWaiting = true;
    QMetaObject::Connection onCancel;
    if (abandon) {
        onCancel = connect(this, &Session::cancelled, this, [wait, abandon] {
            abandon->store(true);
            // Whichever of cancel and done comes first sets ended; the later one is ignored.
            if (!wait->ended) {
                wait->ended = true;
                wait->failure = std::make_exception_ptr(Cancelled());
                wait->loop.quit();
            }
        });
    }
    post(work, std::move(job), [wait](std::exception_ptr e) {
        if (wait->ended)
            return;
        wait->failure = e;
        wait->ended = true;
        wait->loop.quit();
    });
    if (!wait->ended)
        wait->loop.exec();
    if (onCancel)
        disconnect(onCancel);
    FWaiting = false;
    if (wait->failure)
        std::rethrow_exception(wait->failure);
}

void Session::waitIdle()
{
    if (onWorker() || !isBusy())
        return;
    QEventLoop loop;
    const QMetaObject::Connection c = connect(this, &Session::busyChanged, &loop, [&loop](bool busy) {
        if (!busy)
            loop.quit();
    });
    if (isBusy())
        loop.exec();
    disconnect(c);
}

QString Session::work() const
{
    QMutexLocker lock(&FWorkLock);
    return FWork;
}

void Session::setWork(const QString& work)
{
    QMutexLocker lock(&FWorkLock);
    FWork = work;
}

qint64 Session::elapsed() const
{
    // Reports 0 while no job is running.
    return FRunning.load() ? FClock.elapsed() - FStartedAt.load(std::memory_order_relaxed) : 0;
}

void Session::cancel()
{
    // Everything posted so far has a number below this value and counts as cancelled; jobs posted
    // afterwards do not.
    FCancelBefore.store(FNextSequence.load());
    // On the owning thread, the timer repeats the server cancel every 250 ms and cancelled() ends
    // abandonable waits. Other threads send the server cancel once, directly.
    if (QThread::currentThread() == thread()) {
        if (FCancelAgain)
            FCancelAgain->start();
        emit cancelled();
    } else {
        raiseInServer();
    }
}

void Session::raiseInServer()
{
    QMutexLocker lock(&FRaiseLock);
    if (!FRunning.load())
        return;
    FRaiseSent = true;
    FConnection.cancelOperation();
}

bool Session::cancelRequested() const
{
    const quint64 running = FRunning.load();
    // With 4 running and FCancelBefore at 5 the result is true; with 5 running it is false.
    return running != 0 && running < FCancelBefore.load();
}

void Session::throwIfCancelled() const
{
    if (cancelRequested())
        throw Cancelled();
}

bool Session::isCancellation(const std::exception& e)
{
    if (dynamic_cast<const Cancelled*>(&e))
        return true;
    const auto* error = dynamic_cast<const Error*>(&e);
    return error && error->hasGdsCode(kCancelledCode);
}

bool Session::isCancellation(std::exception_ptr e)
{
    if (!e)
        return false;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return isCancellation(x);
    } catch (...) {
        return false;
    }
}

bool Session::onWorker() const
{
    // The joinable check keeps a thread id left over after join from matching.
    return FThread.joinable() && std::this_thread::get_id() == FThreadId;
}

} // namespace fb
