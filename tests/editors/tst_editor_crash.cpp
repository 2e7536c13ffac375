// A program killed while it saves its editors leaves every text file whole: the text of one
// complete save, never a part or a mix.
#include "EditorTextFile.h"
#include "editor_crash_payload.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestEditorCrash : public QObject
{
    Q_OBJECT

private:
    // The generation file e holds, or -1 when it is not one whole text of a save.
    static int wholeGeneration(const QString& folder, int editor)
    {
        const std::optional<QStringList> lines = EditorTextFile::read(
            EditorTextFile::fileName(folder + QStringLiteral("/TarnwickSelect"), editor));
        if (!lines || lines->isEmpty())
            return -1;
        const QRegularExpressionMatch head =
            QRegularExpression(QStringLiteral("^-- generation (\\d+) editor (\\d+)$")).match(lines->first());
        if (!head.hasMatch() || head.captured(2).toInt() != editor)
            return -1;
        const int generation = head.captured(1).toInt();
        return lines->join(QLatin1Char('\n')) == crashPayload(generation, editor) ? generation : -1;
    }

private slots:
    void killedWhileSavingLeavesWholeFiles()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = home.filePath(QStringLiteral("data/tarnwick"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QRandomGenerator random(20240611);
        QList<int> seen(CrashEditors, 0);
        int mixed = 0; // rounds whose files came from different saves: the kill was inside one
        for (int round = 1; round <= 12; ++round) {
            QProcess writer;
            writer.setProcessEnvironment(environment);
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writer.start(QStringLiteral(TARNWICK_EDITOR_WRITER), {QString::number(round * 1000)});
            QVERIFY2(writer.waitForStarted(10000), qPrintable(writer.errorString()));
            QVERIFY2(writer.waitForReadyRead(60000), "the writer never finished a save");
            // Kill at a varied point of a later save; only what is left on disk is judged.
            QThread::usleep(random.bounded(40000));
            writer.kill();
            QVERIFY(writer.waitForFinished(10000));
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            QList<int> now;
            for (int e = 0; e < CrashEditors; ++e) {
                const int generation = wholeGeneration(folder, e);
                QVERIFY2(
                    generation >= seen.at(e),
                    qPrintable(QStringLiteral("round %1: file %2 holds no whole text").arg(round).arg(e)));
                QVERIFY(generation >= round * 1000);
                now << generation;
            }
            if (std::adjacent_find(now.begin(), now.end(), std::not_equal_to<>()) != now.end())
                ++mixed;
            seen = now;
        }
        qInfo() << "rounds killed between two files of a save:" << mixed << "last generations:" << seen;
    }
};

QTEST_GUILESS_MAIN(TestEditorCrash)
#include "tst_editor_crash.moc"
