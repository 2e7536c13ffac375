// The Script tab's text in the settings store on its own: long texts kept whole, a text beyond
// its share of the settings file left to the editor's file, and the names of the values.
#include "ScriptText.h"
#include "SettingsError.h"
#include "SettingsStore.h"
#include "TextsFixture.h"

#include <QFileInfo>
#include <QTest>

namespace {
const QString ScriptKey = QStringLiteral("Script");
}

class TestScriptText : public QObject
{
    Q_OBJECT

private slots:
    void longScriptIsSavedAndLoadedWhole()
    {
        // 50,000 lines: the settings tree once compared every name with every other, which made
        // this take hours (bench_settings times 200,000).
        TempHome home;
        QStringList lines;
        for (int i = 0; i < 50000; ++i)
            lines << QStringLiteral("insert into t values (%1, 'line %1');").arg(i);
        {
            SettingsStore store;
            ScriptText::save(store, lines);
        }
        SettingsStore store;
        QCOMPARE(ScriptText::load(store), lines);
    }

    // A script beyond the settings' share is left to its editor's file; the rest is saved.
    void scriptBeyondTheSettingsShareIsLeftToItsFile()
    {
        TempHome home;
        {
            SettingsStore store;
            StoreView::seedValues(store, QStringLiteral("Databases\\00"), {{"DbName", "Alpha"}});
            StoreView::seedValues(store, ScriptKey, {{"Line000", "older script"}});
        }
        const QStringList lines(int(ScriptText::maxStoredSize() / 1000) + 1, QString(1000, QLatin1Char('y')));
        QVERIFY(ScriptText::storedSize(lines) > ScriptText::maxStoredSize());
        SettingsStore store;
        try {
            ScriptText::save(store, lines);
            QFAIL("a script beyond the share was stored");
        } catch (const SettingsError& e) {
            QVERIFY2(e.message().contains("Script tab") && e.message().contains("editor's file"),
                     qPrintable(e.message()));
        }
        QCOMPARE(StoreView::readString(store, QStringLiteral("Databases\\00"), "DbName"),
                 QStringLiteral("Alpha"));
        QVERIFY(StoreView::valueNames(store, ScriptKey).isEmpty());
        QVERIFY(store.takeRecoveryNotice().isEmpty());
    }

    // What the file takes is what the share counts, near enough: the check is made before writing.
    void storedSizeFollowsTheFile()
    {
        TempHome home;
        const QStringList lines{QStringLiteral("plain"), QStringLiteral("quote \" and back\\slash"),
                                QStringLiteral("tab\there"), QStringLiteral("ação ünïcödé"), QString()};
        QStringList many;
        for (int i = 0; i < 20000; ++i)
            many << lines.at(i % lines.size()) + QString::number(i);
        SettingsStore store;
        ScriptText::save(store, many);
        const qint64 file = QFileInfo(SettingsStore::defaultFilePath()).size();
        const qint64 counted = ScriptText::storedSize(many);
        QVERIFY2(file > counted * 9 / 10 && file < counted * 11 / 10,
                 qPrintable(QStringLiteral("file %1, counted %2").arg(file).arg(counted)));
    }

    void valueNamesGrowPastThreeDigits()
    {
        QCOMPARE(ScriptText::valueName(0), QStringLiteral("Line000"));
        QCOMPARE(ScriptText::valueName(999), QStringLiteral("Line999"));
        QCOMPARE(ScriptText::valueName(1000), QStringLiteral("Line1000"));
    }
};

QTEST_GUILESS_MAIN(TestScriptText)
#include "tst_script_text.moc"
