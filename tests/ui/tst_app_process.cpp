// The program as a process that dies or is told to end: a kill -9 shortly after typing keeps the
// typed text; SIGTERM ends it without waiting on a box, even when nothing can be saved.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QProcessEnvironment homeEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Leaks are the unit tests' business; here only the exit is judged.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    return environment;
}

// Reads the process's output until a line holds `wanted` or the time is up.
bool waitForOutput(QProcess& process, QByteArray& seen, const QByteArray& wanted, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(wanted) && timer.elapsed() < ms && process.state() == QProcess::Running) {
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

        QTest::newRow("first run") << QByteArray() << "select 42 from rdb$database"
                                   << "select 42 from rdb$database";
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
        if (!stored.isEmpty()) {
            QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data/tarnwick"))));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(stored);
        }
        QProcess app;
        app.setProcessEnvironment(homeEnvironment(home));
        app.start(QStringLiteral(TARNWICK_TYPING_APP), {typed});
        QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));
        QByteArray seen;
        QVERIFY2(waitForOutput(app, seen, "typed", 60000), seen.constData());
        QThread::msleep(1000);
        app.kill();
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitStatus(), QProcess::CrashExit);

        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), "the typed text never reached its file");
        QCOMPARE(QString::fromUtf8(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), kept);
    }

    void terminateWithNothingSavableEndsAtOnce()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // No settings can be read (a folder stands where the file should be) and no editor text
        // can be written (a file stands where their folder should be).
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/tarnwick/settings.json"))));
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("data"))));
        QFile blocker(home.filePath(QStringLiteral("data/tarnwick")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QProcess app;
        app.setProcessEnvironment(homeEnvironment(home));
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
        QVERIFY2(ended, "still running 10 s after SIGTERM: waiting on a box?");
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY2(seen.contains("cannot be read") && seen.contains("changes will not be saved"), seen.constData());
        QVERIFY2(!seen.contains("could not be saved"), seen.constData());
        QVERIFY2(seen.contains("TarnwickSelect000.txt"), seen.constData());
    }
};

QTEST_GUILESS_MAIN(TestAppProcess)
#include "tst_app_process.moc"
