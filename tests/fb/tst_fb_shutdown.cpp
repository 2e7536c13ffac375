// A process holding an attachment that gets SIGTERM or SIGINT: the registered handler gets to
// end the event loop, and the attachment is left for its owner to close; a second signal kills.
// The test runs a copy of itself as the child that receives the signals.

#include "FbConnection.h"
#include "FbError.h"
#include "FbSession.h"
#include "FbShutdown.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const char childOption[] = "--shutdown-child";

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// mode "quit": the handler quits the event loop; "ignore": it only reports. As in the program,
// the connection belongs to a session: attach, queries and detach run on its worker thread.
int runChild(int argc, char** argv, const QString& database, const QByteArray& mode)
{
    QCoreApplication app(argc, argv);
    const bool quit = mode == "quit";
    fb::setShutdownSignalHandler([quit] {
        static const char line[] = "handler-called\n";
        [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, line, sizeof line - 1);
        if (quit)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
    });
    fb::Connection connection;
    fb::Session session(connection);
    std::unique_ptr<fb::Transaction> transaction;
    session.run(QStringLiteral("attach"), [&] {
        connection.attach(database, FbTestEnv::params());
        transaction = std::make_unique<fb::Transaction>(connection);
        transaction->start();
    });
    say("attached");

    const int rc = app.exec();
    say("event-loop-ended");
    try {
        session.run(QStringLiteral("query"), [&] {
            FbTestEnv::firstColumn(connection, QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
            transaction->rollback();
        });
        say("still-usable");
    } catch (const fb::Error& e) {
        say(qPrintable(QStringLiteral("query-failed: ") +
                       QString(e.message()).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    }
    bool attached = true;
    try {
        session.run(QStringLiteral("detach"), [&] {
            transaction.reset();
            connection.detach();
            attached = connection.isAttached();
        });
    } catch (const fb::Error&) {
    }
    say(attached ? "attached-after-detach: 1" : "attached-after-detach: 0");
    return rc;
}

} // namespace

class TestFbShutdown : public QObject
{
    Q_OBJECT

private slots:
    void signalInvokesHandler_data();
    void signalInvokesHandler();
    void secondSignalEndsProcess();

private:
    // Starts the child and waits until it holds its attachment.
    bool startChild(QProcess& child, const QString& mode, QByteArray& output);
    bool readUntil(QProcess& child, const QByteArray& line, QByteArray& output);

    FbTestEnv FEnv;
    int FDatabases = 0;
};

bool TestFbShutdown::readUntil(QProcess& child, const QByteArray& line, QByteArray& output)
{
    while (!output.contains(line)) {
        if (!child.waitForReadyRead(60000))
            return false;
        output += child.readAllStandardOutput();
    }
    return true;
}

bool TestFbShutdown::startChild(QProcess& child, const QString& mode, QByteArray& output)
{
    const QString database = FEnv.createDatabase(QStringLiteral("shutdown-%1.fdb").arg(++FDatabases));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // In a process whose client library has been shut down, LeakSanitizer's exit scan now
    // and then crashes ("Tracer caught signal 11"); the child's leak report means nothing here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childOption), database, mode});
    return child.waitForStarted() && readUntil(child, "attached\n", output);
}

void TestFbShutdown::signalInvokesHandler_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestFbShutdown::signalInvokesHandler()
{
    QFETCH(int, signalNumber);
    QVERIFY(FEnv.isValid());
    QProcess child;
    QByteArray output;
    QVERIFY2(startChild(child, QStringLiteral("quit"), output), output.constData());

    QCOMPARE(::kill(pid_t(child.processId()), signalNumber), 0);
    const bool finished = child.waitForFinished(60000);
    output += child.readAllStandardOutput();
    const QByteArray report = "output:\n" + output + "errors:\n" + child.readAllStandardError();
    QVERIFY2(finished, ("the child did not end after the signal\n" + report).constData());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, report.constData());
    QVERIFY2(output.contains("handler-called\n"), report.constData());
    QVERIFY2(output.indexOf("handler-called") < output.indexOf("event-loop-ended"), report.constData());
    // Nothing pulled the attachment from under its owner: it still works, then closes.
    QVERIFY2(output.contains("still-usable\n"), report.constData());
    QVERIFY2(output.contains("attached-after-detach: 0"), report.constData());
}

// A program that does not react to the first signal still ends on the second.
void TestFbShutdown::secondSignalEndsProcess()
{
    QVERIFY(FEnv.isValid());
    QProcess child;
    QByteArray output;
    QVERIFY2(startChild(child, QStringLiteral("ignore"), output), output.constData());

    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY2(readUntil(child, "handler-called\n", output), output.constData());
    QCOMPARE(::kill(pid_t(child.processId()), SIGTERM), 0);
    QVERIFY2(child.waitForFinished(60000), output.constData());
    output += child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::CrashExit); // ended by the signal itself
    QVERIFY2(!output.contains("event-loop-ended"), output.constData());
}

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], childOption) == 0)
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), argv[3]);
    QCoreApplication app(argc, argv);
    TestFbShutdown test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fb_shutdown.moc"
