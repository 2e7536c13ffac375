// A writer killed at any moment leaves a settings file that reads as one whole write, and no
// lock that keeps the next program out.
#include "SettingsStore.h"
#include "settings_crash_payload.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

class TestSettingsCrash : public QObject
{
    Q_OBJECT

private:
    // Checks the file after a kill; returns the generation it holds.
    static int checkWholeWrite(const QString& file, int previous)
    {
        // Any failure returns -1, which the caller's check that the generation has grown then
        // reports.
        QFile raw(file);
        if (!raw.open(QIODevice::ReadOnly))
            return -1;
        QJsonParseError error;
        // Parsing the raw bytes first catches a half-written file before SettingsStore reads it.
        QJsonDocument::fromJson(raw.readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            qWarning("file does not parse: %s", qPrintable(error.errorString()));
            return -1;
        }
        SettingsStore store(file);
        // The stale time matches the writer's 2000 ms, and the wait of 3 s outlasts it so the dead
        // writer's lock can expire.
        store.setStaleLockTime(2s);
        store.setLockWaitTime(3s);
        SettingsHandle h(store);
        // The dead writer's lock must give way within the stale time.
        if (!h.isWritable() || !store.takeRecoveryNotice().isEmpty())
            return -1;
        if (!h.openKey(QStringLiteral("\\Crash\\A"), false))
            return -1;
        const int generation = h.readInteger(QStringLiteral("Generation"));
        // The generation must have grown, the payload must equal that generation's exact text, and
        // B must agree with A, so all three values come from one write.
        if (generation <= previous || h.readString(QStringLiteral("Payload")) != crashPayload(generation))
            return -1;
        if (!h.openKey(QStringLiteral("\\Crash\\B"), false) ||
            h.readInteger(QStringLiteral("Generation")) != generation)
            return -1;
        return generation;
    }

private slots:
    void killedWriterLeavesAWholeFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("tarnwick/settings.json"));
        // A fixed seed makes the kill delays repeat from run to run.
        QRandomGenerator random(20261216);
        int generation = 0;
        for (int round = 0; round < 20; ++round) {
            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QStringLiteral(TARNWICK_CRASH_WRITER), {file, QStringLiteral("2000")});
            QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
            // Waits for the writer's "ready" line, which follows its first flushed write.
            QVERIFY2(writer.waitForReadyRead(30000), "the writer never finished its first write");
            QThread::msleep(random.bounded(60));
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            // CrashExit confirms the writer was killed rather than exiting on its own.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            const int now = checkWholeWrite(file, generation);
            QVERIFY2(now > generation,
                     qPrintable(QStringLiteral("round %1 after generation %2").arg(round).arg(generation)));
            generation = now;
        }
        const QStringList left =
            QDir(dir.filePath(QStringLiteral("tarnwick"))).entryList(QDir::Files | QDir::Hidden);
        // Leftover files are only logged, not checked.
        qInfo() << "generations written:" << generation << "files left:" << left;
    }
};

QTEST_GUILESS_MAIN(TestSettingsCrash)
#include "tst_settings_crash.moc"
