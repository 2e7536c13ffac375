// The "Script" tab of the real main window beside isql: Firebird's employee sample pasted
// into the editor and run with Ctrl+E, committed with the Commit command, must give the
// database `isql-fb -i` gives (same `isql -x`, same rows and sequence values).
#include "FbTestEnv.h"
#include "IsqlJudge.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TarnwickApplication.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QTabWidget>
#include <QTest>

// A single Qt test that drives the real main window's Script tab and compares the database it
// produces with the one isql produces from the same script; FEnv provides the temporary
// directories and the two database files.
class TestScriptRunnerIsql : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;

private slots:
    void employeeSampleAsIsqlLoadsIt();
};

void TestScriptRunnerIsql::employeeSampleAsIsqlLoadsIt()
{
    QString problem;
    // An empty script means the sample could not be loaded, and `problem` then carries the reason
    // that QFAIL reports.
    const QString script = IsqlJudge::employeeScript(&problem);
    if (script.isEmpty())
        QFAIL(qPrintable(problem));
    if (IsqlJudge::program().isEmpty())
        QFAIL("isql-fb is not installed; it judges the Script tab");
    // Both XDG homes are pointed into the test environment before any settings are written, so the
    // profile stored below and anything the window saves go under the test's own directories.
    qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    QString ours, theirs;
    try {
        // Two separate empty databases: the window fills `ours` and isql fills `theirs`, and the
        // two are compared at the end.
        ours = FEnv.createDatabase(QStringLiteral("window.fdb"));
        theirs = FEnv.createDatabase(QStringLiteral("isql.fdb"));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    {
        // The store, prompt and window live only inside this block, so they are destroyed before
        // isql runs and the two databases are compared.
        SettingsStore store;
        // The window connects with its profile's character set; isql is told the same one.
        QVERIFY(storeStartupProfile(store, QStringLiteral("Employee"), ours,
                                    {{QStringLiteral("DbCharacterSet"), QStringLiteral("UTF8")}}));
        ScriptedPrompt prompt;
        // The application sends its prompts to this scripted prompt; the pointer is set back to
        // null at the end of the block, before `prompt` is destroyed.
        qobject_cast<TarnwickApplication*>(qApp)->setPrompt(&prompt);
        TAppMain main(store, prompt, QString());
        // The window connects while it is being constructed, using the startup profile; if that
        // fails, the message lists every prompt shown.
        QVERIFY2(main.dm().isConnected(), qPrintable(ScriptedPrompt::describe(prompt.calls())));
        main.show();
        main.activateWindow();
        // Key clicks, and the Ctrl+E shortcut in particular, only act once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.ui().Editors->PageControlScript->setCurrentWidget(main.ui().Editors->TabSheetScript);
        QsciScintilla* memo = main.ui().Editors->MemoScript;
        memo->setFocus();
        // Ctrl+A then Ctrl+V replaces the editor's whole text with the clipboard, and the length
        // check confirms the full script arrived.
        QApplication::clipboard()->setText(script);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(memo->text().size(), script.size());
        QTest::keyClick(memo, Qt::Key_E, Qt::ControlModifier);
        // Posted events from the run are delivered before the prompts are counted.
        QCoreApplication::sendPostedEvents();
        // A clean run shows exactly one Information prompt, with no error and no question.
        QCOMPARE(prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        // Commit is triggered only when it is enabled, that is, when the run left a transaction to
        // end.
        if (main.ui().ActionCommit->isEnabled())
            main.ui().ActionCommit->trigger();
        qobject_cast<TarnwickApplication*>(qApp)->setPrompt(nullptr);
    }
    const QString file = FEnv.path(QStringLiteral("employee.sql"));
    QVERIFY(IsqlJudge::writeFile(file, script));
    const IsqlJudge::Run isql =
        IsqlJudge::runScript(file, theirs, {QStringLiteral("-ch"), QStringLiteral("UTF8")});
    QVERIFY2(isql.exitCode == 0, qPrintable(isql.err));
    try {
        // This size check ensures the reference database really holds data, so an empty difference
        // cannot come from two empty databases.
        QVERIFY(IsqlJudge::contents(theirs).size() > 100);
        const QString difference = IsqlJudge::difference(theirs, ours);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

int main(int argc, char** argv)
{
    // The application object must be a TarnwickApplication, because the test casts qApp to that
    // type to set the prompt.
    TarnwickApplication app(argc, argv);
    TestScriptRunnerIsql test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scriptrunner_isql.moc"
