// The program as a process that dies or is told to end: a kill -9 shortly after typing keeps the
// typed text; SIGTERM ends it without waiting on a box, even when nothing can be saved, and with
// a query open on a server it saves first and closes the connection itself.
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Points the child's XDG config and data folders into the temporary home, so its settings.json and
// editor files land there. It also runs the child on the offscreen platform, so no display is
// needed.
QProcessEnvironment homeEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Leaks are the unit tests' business; here only the exit is judged.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Appends detect_leaks=0 to any existing ASAN options, joined by ':'. An ASan leak report at
    // exit would otherwise change the exit code that the tests judge.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                           QStringLiteral("detect_leaks=0"));
    return environment;
}

// Reads the process's output until a line holds `wanted` or the time is up.
bool waitForOutput(QProcess& process, QByteArray& seen, const QByteArray& wanted, int ms)
{
    QElapsedTimer timer;
    timer.start();
    // The loop also stops when the process is no longer running, so a child that died fails the
    // wait at once instead of after ms. Output arrives in pieces, so seen gathers both streams and
    // a match may span two reads.
    while (!seen.contains(wanted) && timer.elapsed() < ms && process.state() == QProcess::Running) {
        // Each wait lasts at most 200 ms, so the timer and the process state are checked often.
        process.waitForReadyRead(200);
        seen += process.readAllStandardOutput();
        seen += process.readAllStandardError();
    }
    return seen.contains(wanted);
}

} // namespace

class TestAppProcess : public QObject
{
    Q_OBJECT

private slots:
    void killASecondAfterTypingKeepsTheText_data()
    {
        QTest::addColumn<QByteArray>("stored"); // the SQL editor's file before the run
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");

        // With no stored file, the kept text is exactly what was typed.
        QTest::newRow("first run") << QByteArray() << "select 42 from rdb$database"
                                   << "select 42 from rdb$database";
        // The typed text ends up before the stored text. CRLF read from the file compares as LF,
        // so "select * " followed by "from t;\r\n" must read "select * from t;\n".
        QTest::newRow("stored text") << QByteArray("from t;\r\n") << "select * "
                                     << "select * from t;\n";
    }

    void killASecondAfterTypingKeepsTheText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString file = home.filePath(QStringLiteral("data/tarnwick/TarnwickSelect000.txt"));
        // An empty stored value means no file at all, as on a first run.
        if (!stored.isEmpty()) {
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/tarnwick"))));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        QProcess app;
        app.setProcessEnvironment(homeEnvironment(home));
        // The macro names the typing helper's executable; typed is passed as its first argument.
        app.start(QStringLiteral(TARNWICK_TYPING_APP), {typed});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
        QByteArray seen;
        QVERIFY2(waitForOutput(app, seen, "typed", 60000), seen.constData());
        // The helper is killed one second after it reports typing. A kill gives the program no
        // exit path, so only text saved while it was running can pass.
        QThread::msleep(1000);
        app.kill();
        QVERIFY(app.waitForFinished(10000));
        // kill() sends SIGKILL, which QProcess reports as CrashExit.
        QCOMPARE(app.exitStatus(), QProcess::CrashExit);

        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the typed text never reached its file");
        // Line ends are made LF before comparing, so the check holds whichever ending the file was
        // written with.
        QCOMPARE(QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), kept);
    }

    // Logout with a query open, on a server or an embedded file: the window saves, then closes its cursor,
    // transaction and attachment on its own thread, and ends normally.
    void terminateWithAnOpenCursorSavesFirst_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("server over TCP") << true;
        QTest::newRow("embedded file") << false;
    }

    void terminateWithAnOpenCursorSavesFirst()
    {
        QFETCH(bool, onServer);
        QTemporaryDir files;
        QVERIFY(files.isValid());
        const FbTestEnv::Server server = FbTestEnv::server();
        // A missing server configuration fails the server row rather than skipping it.
        if (onServer && !server.isUsable())
            QFAIL(qPrintable(QStringLiteral("The Firebird TCP test server is not configured: ") +
                             server.problem));
        const QString file = FbTestEnv::Server::uniqueFileName(QStringLiteral("terminate"));
        QString database; // as the profile names it
        QString problem;
        if (onServer) {
            // The profile names the file by the server's data folder, while the CREATE statement
            // uses server.databaseName(file).
            database = server.dataDir + QLatin1Char('/') + file;
            problem = FB_GUARDED(fb::Connection::createDatabase(
                QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'")
                    .arg(server.databaseName(file), server.password)));
        } else {
            database = files.filePath(QStringLiteral("terminate.fdb"));
            problem = FB_GUARDED(fb::Connection::createDatabase(
                QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA'").arg(database)));
        }
        // The drop guard is not set up yet, so after a failed create there is nothing to drop.
        if (!problem.isEmpty())
            return; // reported by FB_GUARDED
        // Drops the server database however the test ends. The embedded file is removed along with
        // the temporary folder.
        const auto drop = qScopeGuard([&] {
            if (!onServer)
                return;
            FB_GUARDED({
                fb::Connection c;
                c.attach(server.databaseName(file), server.params());
                c.dropDatabase();
            });
        });
        // Two runs against the same database, each with a fresh home and its own filter. The
        // second run starts after the first one ended with a cursor open.
        for (int run = 1; run <= 2; ++run) {
            QTemporaryDir home;
            QVERIFY(home.isValid());
            {
                // The store, protector and handle live only in this block, so they are gone before
                // the child process starts.
                SettingsStore store(home.filePath(QStringLiteral("config/tarnwick/settings.json")));
                PasswordProtector protector(home.filePath(QStringLiteral("config/tarnwick/key")));
                TMemTable profiles(QStringLiteral("cdsDatabases"), TableDefs::profiles());
                Profiles::attachRules(profiles, {});
                profiles.append();
                profiles.setValue(QStringLiteral("DbName"), QStringLiteral("Server"));
                // The type is "R" on the server row and "L" for the embedded file.
                profiles.setValue(QStringLiteral("DbType"),
                                  onServer ? QStringLiteral("R") : QStringLiteral("L"));
                if (onServer) {
                    profiles.setValue(QStringLiteral("DbProtocol"), QStringLiteral("TCP"));
                    // The server is written as host/port; for example, host "localhost" with port
                    // 3050 gives "localhost/3050".
                    profiles.setValue(QStringLiteral("DbServer"),
                                      server.host + QLatin1Char('/') + QString::number(server.port));
                }
                // An embedded file takes any password; a blank one would be asked for.
                profiles.setValue(QStringLiteral("DbPassword"),
                                  onServer ? server.password : QStringLiteral("embedded"));
                profiles.setValue(QStringLiteral("DbDatabase"), database);
                profiles.setValue(QStringLiteral("DbUserName"), QStringLiteral("SYSDBA"));
                profiles.setValue(QStringLiteral("DbCharacterSet"), QStringLiteral("UTF8"));
                QVERIFY(profiles.post());
                Profiles::save(store, protector, profiles);
                SettingsHandle reg(store);
                QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
                // DefaultDB names the profile saved just above, so the child connects to it at
                // start-up and its Execute has a connection.
                reg.writeString(QStringLiteral("DefaultDB"), QStringLiteral("Server"));
            }
            // Far more rows than the first fetch: the cursor stays open.
            const QString sql =
                QStringLiteral("select a.rdb$relation_id, b.rdb$relation_id, c.rdb$relation_id "
                               "from rdb$relations a, rdb$relations b, rdb$relations c");
            // The filter is RDB$REL1 on the first run and RDB$REL2 on the second, so each run's
            // saved value is its own.
            const QString filter = QStringLiteral("RDB$REL%1").arg(run);
            QProcessEnvironment environment = homeEnvironment(home);
            environment.insert(QStringLiteral("TARNWICK_TEST_SQL"), sql);
            environment.insert(QStringLiteral("TARNWICK_TEST_FILTER"), filter);
            QProcess app;
            app.setProcessEnvironment(environment);
            app.start(QStringLiteral(TARNWICK_TERMINATE_APP), {});
            QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
            QByteArray seen;
            // Two minutes allows for start-up, the connection and the first fetch.
            const bool ready = waitForOutput(app, seen, "ready:", 120000);
            // The child is killed before the check, because a failing QVERIFY2 returns from the
            // test and would otherwise leave the child running.
            if (!ready)
                app.kill();
            QVERIFY2(ready, seen.constData());
            // The helper prints the visible result tabs after "ready:". A tab named Query1 shows
            // that the query ran.
            QVERIFY2(seen.contains("Query1"), seen.constData()); // the query's result window is open
            // terminate() sends SIGTERM.
            app.terminate();
            const bool ended = app.waitForFinished(60000);
            // Output written while the program was ending is added, so any failure message shows
            // it.
            seen += app.readAllStandardOutput() + app.readAllStandardError();
            if (!ended)
                app.kill();
            QVERIFY2(ended, ("still running 60 s after SIGTERM\n" + seen).constData());
            // A normal exit with code 0 means the program handled SIGTERM itself rather than being
            // ended by it.
            QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0, seen.constData());

            SettingsStore store(home.filePath(QStringLiteral("config/tarnwick/settings.json")));
            SettingsHandle reg(store);
            QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick"), false));
            // The filter was only typed into the widget, so finding it in the settings file shows
            // that the window saved during the SIGTERM shutdown.
            QCOMPARE(reg.readString(QStringLiteral("Filter")), filter);
            QCOMPARE(reg.readString(QStringLiteral("DefaultDB")), QStringLiteral("Server"));
            QFile text(home.filePath(QStringLiteral("data/tarnwick/TarnwickSelect000.txt")));
            QVERIFY2(text.open(QIODevice::ReadOnly), "the editor's text was not saved");
            // Compared without normalising line ends, because the statement has none.
            QCOMPARE(QString::fromUtf8(text.readAll()), sql);
        }
    }

    void terminateWithNothingSavableEndsAtOnce()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // No settings can be read (a folder stands where the file should be) and no editor text
        // can be written (a file stands where their folder should be).
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/tarnwick/settings.json"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        // A plain file named tarnwick stops the data/tarnwick folder for editor files from being
        // created.
        QFile blocker(home.filePath(QStringLiteral("data/tarnwick")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QProcess app;
        app.setProcessEnvironment(homeEnvironment(home));
        // This is the real program, not a helper, started with no arguments.
        app.start(QStringLiteral(TARNWICK_APP), {});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
        // Time to come up; a signal that comes earlier waits for the event loop all the same.
        QThread::msleep(3000);
        QByteArray seen;
        app.terminate();
        const bool ended = app.waitForFinished(10000);
        seen += app.readAllStandardOutput() + app.readAllStandardError();
        if (!ended)
            app.kill();
        // Nothing here answers a box, so ending within 10 s shows that no modal box held up the
        // shutdown.
        QVERIFY2(ended, "still running 10 s after SIGTERM: waiting on a box?");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        // The failures go to the output instead of a box. The read problem and the unsaved-changes
        // warning must appear, no separate save failure may be reported, and the editor file's
        // name must be listed.
        QVERIFY2(seen.contains("cannot be read") && seen.contains("changes will not be saved"),
                 seen.constData());
        QVERIFY2(!seen.contains("could not be saved"), seen.constData());
        QVERIFY2(seen.contains("TarnwickSelect000.txt"), seen.constData());
    }
};

// The test itself needs no GUI; only the child processes have windows.
QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_app_process.moc"
