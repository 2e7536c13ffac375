#pragma once

#include "FbError.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;

namespace fb {

class Connection;

// What a job raises when the user stopped it. The server's own "operation was cancelled"
// counts as the same thing (see Session::isCancellation).
class Cancelled : public Error
{
public:
    Cancelled();
};

// The one place that talks to a connection: its attachment is used only on the session's
// worker thread, one job at a time, in the order they were posted. The window posts jobs
// and hears back through queued calls, so nothing the server does can freeze it. Every job
// can be stopped with cancel(), from any thread, through the attachment's cancel call; a
// cancelled job leaves its transaction usable (Firebird keeps it).
class Session : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<void()>;
    using Done = std::function<void(std::exception_ptr failure)>;

    explicit Session(Connection& connection, QObject* parent = nullptr);
    // Cancels what runs, lets queued clean-ups finish, detaches on the worker and ends it.
    ~Session() override;

    Connection& connection() const { return FConnection; }

    // Queues a job; done runs afterwards on the session's own (the window's) thread with the
    // job's failure, or null. A job cancelled before it started does not run: done gets a
    // Cancelled. Call from the session's thread only.
    void post(const QString& work, Job job, Done done = {});
    // Queues a job that runs whatever was cancelled (closing cursors, freeing statements).
    void postCleanup(Job job);
    // Runs a job and returns when it has ended, rethrowing its failure. Meanwhile this
    // thread's event loop keeps turning (paint, timers, typing); callers keep the commands
    // that need the connection disabled while the session is busy. A second wait while one
    // is under way is refused with an Error naming the running work. On the worker (a job
    // calling a job) it runs at once. With abandon, a cancel ends the wait at once even when
    // the job cannot be stopped (a connect to a server that does not answer): the flag tells
    // the job, which must then hold nothing of the caller's, that nobody waits for it.
    void run(const QString& work, Job job, std::shared_ptr<std::atomic<bool>> abandon = {});
    // Turns the event loop until every queued job has ended.
    void waitIdle();

    bool isBusy() const { return FPending > 0; }
    // The running job: what it does, since when (ms), how many rows it has reported.
    QString work() const;
    qint64 elapsed() const;
    qint64 rows() const { return FRows.load(std::memory_order_relaxed); }
    // For the running job, on the worker.
    void setRows(qint64 rows) { FRows.store(rows, std::memory_order_relaxed); }
    void setWork(const QString& work);

    // Stops the running job and every job queued before this call. Any thread. Jobs that
    // look at cancelRequested() stop by themselves (a fetch keeps its cursor); what is still
    // running a moment later is stopped in the server through the attachment.
    void cancel();
    // On the worker: whether the running job was asked to stop; throwIfCancelled raises it.
    bool cancelRequested() const;
    void throwIfCancelled() const;
    static bool isCancellation(const std::exception& e);
    static bool isCancellation(std::exception_ptr e);
    // True on this session's worker thread.
    bool onWorker() const;

signals:
    void busyChanged(bool busy);
    void jobStarted(const QString& work);
    // cancelled: the job ended because the user stopped it.
    void jobEnded(const QString& work, bool cancelled);
    // cancel() was called on the session's own thread.
    void cancelled();

private:
    struct Task;
    void execute(const std::shared_ptr<Task>& task);
    void finish(const std::shared_ptr<Task>& task, std::exception_ptr failure);
    void shutdown();
    void raiseInServer();
    // The worker's queue. A plain joined thread, not a QThread: when the session is gone its
    // thread has fully ended, so nothing of it is still unwinding when the process exits.
    void enqueue(std::function<void()> step);
    void workerLoop();

    Connection& FConnection;
    std::thread FThread;
    std::thread::id FThreadId;
    std::mutex FQueueLock;
    std::condition_variable FQueueChanged;
    std::deque<std::function<void()>> FQueue;
    bool FStopping = false; // ends the worker once the queue is empty
    bool FStopped = false;
    int FPending = 0;
    bool FWaiting = false;
    std::atomic<quint64> FNextSequence{1};
    std::atomic<quint64> FCancelBefore{0};
    std::atomic<quint64> FRunning{0};
    std::atomic<qint64> FRows{0};
    std::atomic<qint64> FStartedAt{0};
    QElapsedTimer FClock;
    QTimer* FCancelAgain;
    mutable QMutex FWorkLock;
    QString FWork;
    // Held while a cancel is sent to the server and while a job's end clears what it left.
    QMutex FRaiseLock;
    bool FRaiseSent = false;
};

} // namespace fb
