// The Execute command on the "Script" tab of the real main window, connected to an
// embedded database: the script typed into the real editor, Ctrl+E, the boxes the user sees,
// where the work lands, the progress dialog and its Cancel.
#include "ExecController.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ScriptRunner.h"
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
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The exact text of the Information box after a complete run. A test with skipped statements
// checks only that the box starts with it.
const QString kSuccess = QStringLiteral("Script executado com sucesso.");

} // namespace

// Drives the real main window. FPrompt records every box instead of showing it, and FOther is a
// second attachment used to see only what the window's transaction has made visible to others.
class TestScriptRunner : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // The path of this test's database, in a per-process temp folder so that the profile names an
    // ordinary file path.
    QString FDatabase;
    std::unique_ptr<SettingsStore> FStore;
    ScriptedPrompt FPrompt;
    std::unique_ptr<TAppMain> FMain;
    // Opened after the window, and released first in cleanup.
    std::unique_ptr<fb::Connection> FOther;

    QsciScintilla* memo() const { return FMain->ui().Editors->MemoScript; }
    // Returns the first column of every row of the select, as read through the other connection.
    QStringList seenByOthers(const QString& select) { return FbTestEnv::firstColumn(*FOther, select); }

    // Pastes the text into the Script tab's editor and presses Ctrl+E there.
    void pasteAndRun(const QString& text)
    {
        // Focus is needed so that the key clicks below reach the Script editor.
        memo()->setFocus();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(memo(), Qt::Key_A, Qt::ControlModifier); // the stored script text goes
        QTest::keyClick(memo(), Qt::Key_V, Qt::ControlModifier);
        // If the editor's text differs from what was pasted, the failure reports the first
        // differing index, both lengths and about 60 characters of the editor's text starting 20
        // before that index. For example, a difference at 100 shows characters 80 to 139.
        if (memo()->text() != text) {
            const QString got = memo()->text();
            int i = 0;
            while (i < got.size() && i < text.size() && got[i] == text[i])
                ++i;
            QFAIL(qPrintable(QStringLiteral("pasted text differs at %1 (%2 / %3): %4")
                                 .arg(i)
                                 .arg(got.size())
                                 .arg(text.size())
                                 .arg(got.mid(i - 20, 60))));
        }
        // Ctrl+E is the Execute shortcut; the Script tab is current, so it runs the script.
        QTest::keyClick(memo(), Qt::Key_E, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(); // an error reaches the application's handler
    }

    // Keeps the recorded boxes of one kind, in the order they were shown.
    QList<ScriptedPrompt::Call> boxes(ScriptedPrompt::Kind kind) const
    {
        QList<ScriptedPrompt::Call> out;
        for (const auto& c : FPrompt.calls())
            if (c.kind == kind)
                out.append(c);
        return out;
    }

private slots:
    // Pointing the XDG folders into the test environment keeps settings and data away from the
    // user's own. The static counter gives each test its own file: script-1.fdb, script-2.fdb and
    // so on.
    void init()
    {
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
        static int n = 0;
        // The window's profile names the file under a plain folder, as a user's would.
        const QString dir =
            QDir::tempPath() +
            QStringLiteral("/tarnwick-scriptrunner-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(dir));
        FDatabase = dir + QStringLiteral("/script-%1.fdb").arg(++n);
        QVERIFY(QFile::rename(FEnv.createDatabase(QStringLiteral("script-%1.fdb").arg(n)), FDatabase));
        // Removing the settings file left by an earlier test means the store starts holding only
        // the "Scripts" profile stored below.
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
        QVERIFY(storeStartupProfile(*FStore, QStringLiteral("Scripts"), FDatabase,
                                    {{QStringLiteral("DbCharacterSet"), QStringLiteral("UTF8")}}));
        FPrompt = ScriptedPrompt();
        qobject_cast<TarnwickApplication*>(qApp)->setPrompt(&FPrompt);
        // The window must connect at start; if it does not, the recorded boxes are printed to
        // explain why.
        FMain = std::make_unique<TAppMain>(*FStore, FPrompt, QString());
        QVERIFY2(FMain->dm().isConnected(), qPrintable(ScriptedPrompt::describe(FPrompt.calls())));
        FMain->show();
        FMain->activateWindow();
        // The window must be active, or the simulated key presses would not reach its editors.
        QVERIFY(QTest::qWaitForWindowActive(FMain.get()));
        FMain->ui().Editors->PageControlScript->setCurrentWidget(FMain->ui().Editors->TabSheetScript);
        FOther = std::make_unique<fb::Connection>();
        FOther->attach(FDatabase, FbTestEnv::params());
    }

    // Removes the per-process folder, with every database file the tests moved into it, once all
    // tests have run.
    void cleanupTestCase()
    {
        QDir(QDir::tempPath() +
             QStringLiteral("/tarnwick-scriptrunner-%1").arg(QCoreApplication::applicationPid()))
            .removeRecursively();
    }

    // The window is destroyed before the prompt is unset and before the settings store it was
    // built with.
    void cleanup()
    {
        FOther.reset();
        FMain.reset();
        qobject_cast<TarnwickApplication*>(qApp)->setPrompt(nullptr);
        FStore.reset();
    }

    // One Information box with the success text is expected. The created tables are visible to the
    // other connection at once, but the insert is not until Commit. After Commit the button is
    // disabled again.
    void threeTablesAndAnInsert()
    {
        pasteAndRun(
            QStringLiteral("create table a (x int);\ncreate table b (x int);\ncreate table c (x int);\n"
                           "insert into a values (1);\n"));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        QCOMPARE(FPrompt.calls().first().text, kSuccess);
        // The tables are there for everybody at once; the row waits for Commit.
        QCOMPARE(seenByOthers(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                             "where rdb$system_flag = 0 order by 1")),
                 (QStringList{"A", "B", "C"}));
        QCOMPARE(seenByOthers(QStringLiteral("select x from a")), QStringList{});
        QVERIFY(FMain->ui().BtnCommit->isEnabled());
        QVERIFY(FMain->ui().BtnRollback->isEnabled());
        QVERIFY(!FMain->dm().FCommitRollback);
        FMain->ui().ActionCommit->trigger();
        QCOMPARE(seenByOthers(QStringLiteral("select x from a")), QStringList{"1"});
        QVERIFY(!FMain->ui().BtnCommit->isEnabled());
    }

    // The SHOW command is not run. It is reported, with its line number and the word "skipped", in
    // the same success box.
    void skippedShowIsToldWithTheSuccess()
    {
        pasteAndRun(QStringLiteral("create table a (x int);\nshow tables;\ninsert into a values (1);\n"));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        const QString text = FPrompt.calls().first().text;
        QVERIFY2(text.startsWith(kSuccess), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Line 2: show tables")) &&
                     text.contains(QStringLiteral("skipped")),
                 qPrintable(text));
    }

    void secondStatementFails()
    {
        pasteAndRun(
            QStringLiteral("create table a (x int);\n\ncreate table a (y int);\ncreate table b (x int);"));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Error});
        const QString message = FPrompt.calls().first().text;
        QVERIFY2(message.contains(QStringLiteral("Table A already exists")),
                 qPrintable(message)); // the server's
        QVERIFY2(message.contains(QStringLiteral("line 3")), qPrintable(message));
        QCOMPARE(seenByOthers(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                             "where rdb$system_flag = 0 order by 1")),
                 QStringList{"A"});
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The INPUT line makes the script unreadable, so nothing at all runs: no user table exists and
    // no transaction is left active. The message names the keyword in upper case.
    void scriptThatCannotBeReadRunsNothing()
    {
        pasteAndRun(QStringLiteral("create table a (x int);\ninsert into a values (1);\ninput other.sql;"));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Error});
        QVERIFY(FPrompt.calls().first().text.startsWith(QStringLiteral("Line 3: INPUT")));
        QCOMPARE(seenByOthers(QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0")),
                 QStringList{"0"});
        QVERIFY(!FMain->dm().IBTransaction.isActive());
    }

    // Down, Home and Shift+End select exactly the second line, so only table B is created.
    void selectionRunsOnlyTheSelection()
    {
        memo()->setText(
            QStringLiteral("create table a (x int);\ncreate table b (x int);\ncreate table c (x int);"));
        memo()->setFocus();
        // Select the second line with the keyboard.
        QTest::keyClick(memo(), Qt::Key_Down);
        QTest::keyClick(memo(), Qt::Key_Home);
        QTest::keyClick(memo(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(memo()->selectedText(), QStringLiteral("create table b (x int);"));
        QTest::keyClick(memo(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        QCOMPARE(seenByOthers(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                             "where rdb$system_flag = 0 order by 1")),
                 QStringList{"B"});
    }

    // Running "SET ID=5;" on the SQL tab first leaves one parameter record. The script's COMMIT
    // clears it, as the Commit command does. Row 1 is committed, row 2 is rolled back and row 3 is
    // left pending, so others see only 1 and Commit stays enabled.
    void commitAndRollbackInTheScriptAreTheCommands()
    {
        // Parameters of the SQL editor are forgotten by a COMMIT in the script, as by the command.
        FMain->ui().Editors->PageControlScript->setCurrentWidget(FMain->ui().Editors->TabSheetSql);
        FMain->ui().Editors->MemoSql->setText(QStringLiteral("SET ID=5;"));
        FMain->ui().ActionExecute->trigger();
        QCOMPARE(FMain->dm().cdsParamBy.recordCount(), 1);
        FMain->ui().Editors->PageControlScript->setCurrentWidget(FMain->ui().Editors->TabSheetScript);
        pasteAndRun(QStringLiteral("create table a (x int);\ninsert into a values (1);\ncommit;\n"
                                   "insert into a values (2);\nrollback;\ninsert into a values (3);"));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        QCOMPARE(FMain->dm().cdsParamBy.recordCount(), 0);
        QCOMPARE(seenByOthers(QStringLiteral("select x from a")), QStringList{"1"});
        QVERIFY(FMain->ui().BtnCommit->isEnabled()); // the third insert waits
    }

    // close() succeeds without adding any box to the one Information box, and once the window is
    // gone the pending row 7 is visible to others.
    void closingCommitsWithoutAsking()
    {
        pasteAndRun(QStringLiteral("create table a (x int);\ninsert into a values (7);"));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        QVERIFY(FMain->close());
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Information});
        FMain.reset();
        QCOMPARE(seenByOthers(QStringLiteral("select x from a")), QStringList{"7"});
    }

    // The script has 20001 statements: one create and 20000 inserts. A zero-interval timer firing
    // during the run shows the event loop keeps turning while the script runs.
    void cancelStopsBetweenStatements()
    {
        QString script = QStringLiteral("create table a (x int);\n");
        for (int i = 1; i <= 20000; ++i)
            script += QStringLiteral("insert into a values (%1);\n").arg(i);
        QString seenLabel;
        bool typedMeanwhile = false;
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, [&] {
            // The status bar shows which statement runs, with Cancel beside it; the window
            // is no modal box's hostage meanwhile.
            auto* label = FMain->findChild<QLabel*>(QStringLiteral("LabelWork"));
            auto* cancel = FMain->findChild<QToolButton*>(QStringLiteral("BtnCancelWork"));
            if (!label || !label->isVisible() || !label->text().contains(QStringLiteral("statement")))
                return;
            // Takes the number after "statement " up to the next space; for example "statement 25
            // of 20001" gives 25.
            const int at = label->text()
                               .section(QStringLiteral("statement "), 1)
                               .section(QLatin1Char(' '), 0, 0)
                               .toInt();
            // The test waits until at least statement 20 has been reached, so the cancel falls
            // clearly within the run.
            if (at < 20)
                return;
            seenLabel = label->text();
            // The SQL editor may hold an earlier test's saved text, with the caret anywhere.
            const QString before = FMain->ui().Editors->MemoSql->text();
            QTest::keyClicks(FMain->ui().Editors->MemoSql, QStringLiteral("x"));
            const QString after = FMain->ui().Editors->MemoSql->text();
            // Comparing the length and the count of 'x' confirms that one 'x' was typed, wherever
            // the caret was.
            typedMeanwhile = after.size() == before.size() + 1 &&
                             after.count(QLatin1Char('x')) == before.count(QLatin1Char('x')) + 1;
            QVERIFY(cancel && cancel->isVisible());
            QTest::mouseClick(cancel, Qt::LeftButton);
            poll.stop();
        });
        poll.start();
        pasteAndRun(script);
        QVERIFY(!poll.isActive());
        QVERIFY(typedMeanwhile);
        QVERIFY2(seenLabel.contains(QStringLiteral(" of 20001")), qPrintable(seenLabel));
        QCOMPARE(FPrompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Warning});
        const QString message = FPrompt.calls().first().text;
        QVERIFY2(message.contains(QStringLiteral("cancelled by the user at statement")), qPrintable(message));
        // What ran stays: the table for everybody, the rows before the stop pending here.
        const int stoppedAt =
            message.section(QStringLiteral("statement "), 1).section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY(stoppedAt > 20 && stoppedAt < 20001);
        QCOMPARE(seenByOthers(QStringLiteral("select count(*) from a")), QStringList{"0"});
        FMain->ui().ActionCommit->trigger();
        QCOMPARE(seenByOthers(QStringLiteral("select count(*) from a")),
                 QStringList{QString::number(stoppedAt - 2)});
    }
};

// A TarnwickApplication is built rather than the plain application that QTEST_MAIN makes, because
// the tests cast qApp to it to install the prompt.
int main(int argc, char** argv)
{
    TarnwickApplication app(argc, argv);
    TestScriptRunner test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scriptrunner.moc"
