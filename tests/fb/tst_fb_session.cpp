// The session: jobs on their own thread in order, waiting that keeps the caller's event loop
// turning, and cancel through the attachment, embedded and over TCP.
#include "FbConnection.h"
#include "FbError.h"
#include "FbSession.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Runs for hours unless it is stopped: four copies of the types table joined.
const QString kEndless = QStringLiteral(
    "select count(*) from rdb$types a cross join rdb$types b cross join rdb$types c cross join rdb$types d");

} // namespace

// Each slot drives an fb::Session, which queues jobs onto one worker thread. run waits for a job
// while the caller's event loop keeps turning, and cancel reaches the attachment from the caller's
// side.
class TestFbSession : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;

    // Creates a database with table t, which cancelEndlessCount counts and
    // callsFromAnotherThreadAreCounted selects from.
    QString freshDatabase(const QString& name)
    {
        const QString path = FEnv.createDatabase(name);
        fb::Connection c;
        c.attach(path, FbTestEnv::params());
        FbTestEnv::run(c, {QStringLiteral("create table t (id integer)")});
        return path;
    }

    // Starts the endless count on the session, cancels it after a moment, and checks that the
    // job ended as cancelled and the transaction can still commit what came before it.
    void cancelEndlessCount(const QString& database, const QStringList& params)
    {
        fb::Connection connection;
        fb::Session session(connection);
        fb::Transaction transaction(connection);
        // Attach, start and the first insert all run as a session job, so the connection is used
        // only on the session's thread. The committed count checked later is 1 because of this
        // insert.
        session.run(QStringLiteral("attach"), [&] {
            connection.attach(database, params);
            transaction.start();
            transaction.executeImmediate(QStringLiteral("insert into t values (1)"));
        });

        // The ticker fires every 10 ms only while the caller's loop turns, so counting its ticks
        // measures whether run kept the loop going during its wait.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        // The cancel comes from a timer on the caller's thread. It can only fire if run lets the
        // event loop turn while it waits.
        QTimer::singleShot(500, &session, &fb::Session::cancel);
        QElapsedTimer clock;
        clock.start();
        bool cancelled = false;
        try {
            session.run(QStringLiteral("count"), [&] {
                fb::Statement s(connection, transaction);
                s.prepare(kEndless);
                s.open();
                s.fetch();
            });
        } catch (const std::exception& e) {
            // A cancelled job ends in a thrown exception. isCancellation tells it apart from other
            // errors, which would fail the check below.
            cancelled = fb::Session::isCancellation(e);
            QVERIFY2(cancelled, e.what());
        }
        QVERIFY(cancelled);
        // Stopped, not run to its end (hours).
        QVERIFY2(clock.elapsed() < 300000, qPrintable(QString::number(clock.elapsed())));
        // The caller's loop went on while it waited.
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));

        // After the cancel, the same session and transaction still work, and a separate connection
        // sees the row committed before the count.
        session.run(QStringLiteral("commit"), [&] { transaction.commit(); });
        fb::Connection other;
        other.attach(database, params);
        QCOMPARE(FbTestEnv::firstColumn(other, QStringLiteral("select count(*) from t")), QStringList{"1"});
    }

private slots:
    // Five posted jobs must run in posting order on a single thread that is not the caller's. Each
    // done callback must run on the application's main thread.
    void jobsRunInOrderOnOneOtherThread()
    {
        fb::Connection connection;
        fb::Session session(connection);
        QList<int> order;
        QSet<QThread*> threads;
        QList<bool> doneOnCaller;
        for (int i = 0; i < 5; ++i)
            session.post(
                QStringLiteral("job"),
                [&order, &threads, i] {
                    QThread::msleep(5);
                    order << i;
                    threads << QThread::currentThread();
                },
                [&doneOnCaller](std::exception_ptr) {
                    doneOnCaller << (QThread::currentThread() == qApp->thread());
                });
        // isBusy is already true right after posting, and waitIdle blocks until every queued job
        // and its callback have finished.
        QVERIFY(session.isBusy());
        session.waitIdle();
        QVERIFY(!session.isBusy());
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(threads.size(), 1);
        QVERIFY(!threads.contains(QThread::currentThread()));
        QCOMPARE(doneOnCaller, (QList<bool>{true, true, true, true, true}));
    }

    // run rethrows the job's exception on the caller. A second run started from the waiting loop
    // is refused, and the refusal names the running job.
    void runRethrowsAndRefusesASecondWait()
    {
        fb::Connection connection;
        fb::Session session(connection);
        QVERIFY_THROWS_EXCEPTION(fb::Error, session.run(QStringLiteral("fails"), [] {
            throw fb::Error(QStringLiteral("no such table"));
        }));
        // A command started while another waits is refused with what runs, not queued.
        QString refusal;
        // This timer fires while "first job" is still waiting, so it tests run being called again
        // from inside the wait.
        QTimer::singleShot(20, [&] {
            try {
                session.run(QStringLiteral("second"), [] {});
            } catch (const fb::Error& e) {
                refusal = e.message();
            }
        });
        session.run(QStringLiteral("first job"), [] { QThread::msleep(300); });
        QVERIFY2(refusal.contains(QStringLiteral("first job")), qPrintable(refusal));
    }

    void cancelSkipsQueuedJobsButNotCleanups()
    {
        fb::Connection connection;
        fb::Session session(connection);
        bool laterRan = false;
        bool cleanupRan = false;
        int cancelledDone = 0;
        // "slow" keeps the worker busy, so "later" is still queued when cancel is called.
        session.post(QStringLiteral("slow"), [] { QThread::msleep(200); });
        session.post(
            QStringLiteral("later"), [&laterRan] { laterRan = true; },
            [&cancelledDone](std::exception_ptr e) { cancelledDone += fb::Session::isCancellation(e); });
        session.postCleanup([&cleanupRan] { cleanupRan = true; });
        session.cancel();
        session.waitIdle();
        QVERIFY(!laterRan);
        QCOMPARE(cancelledDone, 1);
        // QTRY_VERIFY keeps the event loop turning and checks again until cleanupRan is set or the
        // default timeout runs out.
        QTRY_VERIFY(cleanupRan);
        // Jobs posted after the cancel run as usual.
        bool afterRan = false;
        session.run(QStringLiteral("after"), [&afterRan] { afterRan = true; });
        QVERIFY(afterRan);
    }

    void cancelStopsALongStatementEmbedded()
    {
        // Errors from setup or from the helper are turned into a QFAIL carrying their message.
        try {
            cancelEndlessCount(freshDatabase(QStringLiteral("cancel.fdb")), FbTestEnv::params());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void cancelStopsALongStatementOverTcp()
    {
        FB_REQUIRE_SERVER(server);
        try {
            const QString name =
                server.databaseName(FbTestEnv::Server::uniqueFileName(QStringLiteral("cancel")));
            fb::Connection::createDatabase(QStringLiteral("create database '%1' user 'SYSDBA' password '%2'")
                                               .arg(name, server.password));
            fb::Connection setup;
            setup.attach(name, server.params());
            FbTestEnv::run(setup, {QStringLiteral("create table t (id integer)")});
            // The same cancel path as embedded, but against a TCP attachment. The database is
            // dropped again afterwards through setup.
            cancelEndlessCount(name, server.params());
            setup.dropDatabase();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void abandonedWaitReturnsAtOnce()
    {
        fb::Connection connection;
        fb::Session session(connection);
        // The flag goes to run as its third argument and is held through shared_ptr, because the
        // job reads it after run has already returned.
        auto abandoned = std::make_shared<std::atomic<bool>>(false);
        auto sawAbandon = std::make_shared<std::atomic<bool>>(false);
        QTimer::singleShot(100, &session, &fb::Session::cancel);
        // A job that cannot be stopped, as an attach to a server that does not answer.
        QVERIFY_THROWS_EXCEPTION(fb::Cancelled, session.run(
                                                    QStringLiteral("stuck"),
                                                    [abandoned, sawAbandon] {
                                                        QThread::msleep(3000);
                                                        *sawAbandon = abandoned->load();
                                                    },
                                                    abandoned));
        // run ends with fb::Cancelled at about 100 ms, while the job keeps sleeping until 3 s.
        // waitIdle then waits for the job, and sawAbandon shows it saw the flag set.
        QVERIFY(session.isBusy()); // the wait ended first; the job still runs, nothing else may start yet
        session.waitIdle();
        QVERIFY(sawAbandon->load());
    }

    // foreignThreadCalls counts database calls made outside the session's thread. Calls inside a
    // session job leave it unchanged, and a call on the caller's thread raises it.
    void callsFromAnotherThreadAreCounted()
    {
        try {
            const QString path = freshDatabase(QStringLiteral("threads.fdb"));
            fb::Connection connection;
            fb::Session session(connection);
            fb::Transaction transaction(connection);
            const qint64 before = fb::Connection::foreignThreadCalls();
            session.run(QStringLiteral("work"), [&] {
                connection.attach(path, FbTestEnv::params());
                transaction.start();
                fb::Statement s(connection, transaction);
                s.prepare(QStringLiteral("select count(*) from t"));
                s.open();
                s.fetch();
                transaction.commit();
            });
            QCOMPARE(fb::Connection::foreignThreadCalls(), before);
            transaction.start(); // here, on the caller's thread: counted
            QVERIFY(fb::Connection::foreignThreadCalls() > before);
            session.run(QStringLiteral("end"), [&] { transaction.commit(); });
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestFbSession)
#include "tst_fb_session.moc"
