// INSERT/UPDATE scripts, the export as SQL and "Limpa select" through the real main window:
// its actions, menus and the result windows' buttons, over an embedded database.
#include "EditableCopy.h"
#include "ExecController.h"
#include "FbError.h"
#include "FbTestEnv.h"
#include "MainWindowFixture.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "ScriptEditor.h"
#include "ScriptedPrompt.h"
#include "ScriptsController.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"
#include "TwoListChooser.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

// Every test opens the main window afresh in init and terminates it in cleanup, so the script
// editor and the result windows start empty each time; the database built in initTestCase is
// shared by all tests, and none of them changes its rows.
class TestScriptsWindow : public QObject, MainWindowFixture
{
    Q_OBJECT

    const MainWindowUi& ui() const { return FWindow->ui(); }
    // The tests read window(1) after each run; it is the result window whose buttons and grid they
    // drive.
    ResultWindows& results() { return FWindow->exec().results(); }
    QStringList scriptLines() const
    {
        // The script is read back from the editor's text, so these tests check exactly what the
        // user would see and copy.
        const QString text = ui().Editors->MemoInsertUpdate->text();
        // QString::split on an empty text gives one empty string; returning an empty list instead
        // lets an empty script compare equal to QStringList{}.
        return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    }
    bool scriptTabVisible() const
    {
        // Visibility is checked on its own because the insert/update page can be shown without
        // becoming the current page.
        return ui().Editors->PageControlScript->isTabVisible(
            ui().Editors->PageControlScript->indexOf(ui().Editors->TabSheetInsertUpdate));
    }
    bool scriptTabActive() const
    {
        return ui().Editors->PageControlScript->currentWidget() == ui().Editors->TabSheetInsertUpdate;
    }

    // Runs the text with the Execute command from the SQL editor tab.
    void execute(const QString& sql)
    {
        // The SQL page is made current before the text is set, so the Execute action runs from the
        // state a user would have.
        ui().Editors->PageControlScript->setCurrentIndex(0);
        ui().Editors->MemoSql->setText(sql);
        ui().ActionExecute->trigger();
    }

    // The File menu entry, as the user picks it; returns the pop-up it opens.
    QMenu* openExportMenu()
    {
        // The match is on the exact caption, ampersand included; if more than one entry matches,
        // the last one wins.
        QAction* entry = nullptr;
        for (QAction* a : ui().MenuFile->actions()) {
            if (a->text() == QStringLiteral("&Export all selected datasets"))
                entry = a;
        }
        // A missing entry returns null, and every caller stops at its QVERIFY(menu).
        if (!entry)
            return nullptr;
        // Triggering the entry is expected to pop up the menu named pmExporta. The lookup is by
        // object name only, so callers check isVisible themselves where that matters.
        entry->trigger();
        return FWindow->findChild<QMenu*>(QStringLiteral("pmExporta"));
    }

    QAction* menuEntry(QMenu* menu, const QString& text)
    {
        // Returns null when no entry matches. Callers that call trigger() on the result directly
        // rely on the entry being there.
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The tables give each test a fixed case. CUSTOMER has a doubled quote, a two-decimal
        // numeric, a date, and a null blob in one row and a null date in the other. E mixes empty
        // and null text. A and B hold 2 and 3 rows for the multi-select exports.
        const QString problem = createDatabase(
            QStringLiteral("tarnwick-scripts"), QStringLiteral("scripts.fdb"),
            {QStringLiteral("create table customer (id integer not null primary key, "
                            "name varchar(20), balance numeric(15,2), born date, notes blob sub_type text)"),
             QStringLiteral("insert into customer values (7, 'O''Hara', 12.5, '1970-03-02', null)"),
             QStringLiteral("insert into customer values (8, 'Lee', 1234.5, null, 'tea')"),
             QStringLiteral("create table a (id integer)"),
             QStringLiteral("create table e (id integer, t varchar(10), n varchar(10), "
                            "m blob sub_type text)"),
             QStringLiteral("insert into e values (1, '', null, '')"),
             QStringLiteral("insert into e values (2, null, '', null)"),
             QStringLiteral("create table b (id integer)"), QStringLiteral("insert into a values (1)"),
             QStringLiteral("insert into a values (2)"), QStringLiteral("insert into b values (10)"),
             QStringLiteral("insert into b values (20)"), QStringLiteral("insert into b values (30)")});
        // createDatabase reports a problem as text, and an empty string means success.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init()
    {
        // A non-empty problem text fails the test before its body runs.
        const QString problem = openWindow(QStringLiteral("Scripts"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Qt calls cleanup after every test function, pass or fail, so no result window or prompt
    // carries over to the next test.
    void cleanup() { closeWindow(Closing::ByTermination); }

    void insertButtonFillsTheScriptTabWithoutActivatingIt()
    {
        execute(QStringLiteral("select * from customer order by id"));
        TfrmSelect* w = results().window(1);
        // The Insert button must already be enabled once a select has opened a result.
        QVERIFY(w && w->BtnInsert->isEnabled());
        QVERIFY(!scriptTabVisible());
        // The script page stays hidden until the button fills it, and it then shows without taking
        // focus from the result.
        QTest::mouseClick(w->BtnInsert, Qt::LeftButton);
        QVERIFY(scriptTabVisible());
        QVERIFY(!scriptTabActive());
        // Every value is quoted, integers included. For example, NUMERIC(15,2) 12.5 becomes
        // '12.50', the date 1970-03-02 becomes '03/02/1970', the null blob becomes a bare null and
        // the inner quote is doubled.
        QCOMPARE(scriptLines(), (QStringList{"INSERT INTO CUSTOMER (ID,NAME,BALANCE,BORN,NOTES) VALUES "
                                             "('7','O''Hara','12.50','03/02/1970',null);",
                                             "INSERT INTO CUSTOMER (ID,NAME,BALANCE,BORN,NOTES) VALUES "
                                             "('8','Lee','1234.50',null,'tea');"}));
        // After the script is built, the grid must still repaint.
        QVERIFY(w->DBGridConsulta->updatesEnabled());
    }

    void updateButtonAsksForTheConditionColumns_data()
    {
        QTest::addColumn<QStringList>("conditions"); // moved to the right list one by one
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("expected");
        // With ID as the condition, every other column goes to SET in select order.
        QTest::newRow("key")
            << QStringList{"ID"} << true
            << QStringList{"update CUSTOMER set NAME = 'O''Hara', BALANCE = '12.50', BORN = '03/02/1970', "
                           "NOTES = null where ID = '7';",
                           "update CUSTOMER set NAME = 'Lee', BALANCE = '1234.50', BORN = null, "
                           "NOTES = 'tea' where ID = '8';"};
        // Row 8 has a null BORN, so its condition must read IS NULL, because an "= null"
        // comparison would never match.
        QTest::newRow("nullable condition")
            << QStringList{"BORN"} << true
            << QStringList{"update CUSTOMER set ID = '7', NAME = 'O''Hara', BALANCE = '12.50', "
                           "NOTES = null where BORN = '03/02/1970';",
                           "update CUSTOMER set ID = '8', NAME = 'Lee', BALANCE = '1234.50', "
                           "NOTES = 'tea' where BORN IS NULL;"};
        QTest::newRow("no condition")
            << QStringList{} << true
            << QStringList{"update CUSTOMER set ID = '7', NAME = 'O''Hara', BALANCE = '12.50', "
                           "BORN = '03/02/1970', NOTES = null where ;",
                           "update CUSTOMER set ID = '8', NAME = 'Lee', BALANCE = '1234.50', "
                           "BORN = null, NOTES = 'tea' where ;"};
        // When every column is a condition, nothing is left to set, and the expected script is
        // empty.
        QTest::newRow("every column")
            << QStringList{"ID", "NAME", "BALANCE", "BORN", "NOTES"} << true << QStringList{};
        // With the dialog rejected the expected script is empty, so the "old script" text put in
        // beforehand must not survive.
        QTest::newRow("cancelled") << QStringList{"ID"} << false << QStringList{};
    }

    void updateButtonAsksForTheConditionColumns()
    {
        QFETCH(QStringList, conditions);
        QFETCH(bool, accept);
        QFETCH(QStringList, expected);
        execute(QStringLiteral("select * from customer order by id"));
        // Seeding old text shows whether the button replaces the script or appends to it.
        ui().Editors->MemoInsertUpdate->setText(QStringLiteral("old script"));
        QStringList captions, offered;
        // The scripted answer records the dialog's captions and offered names and then moves the
        // condition columns. It rejects the dialog if it is not a TwoListChooser or a name is
        // missing, and the script comparison then fails.
        FPrompt->expectModal([&](QDialog& dialog) {
            auto* chooser = qobject_cast<TwoListChooser*>(&dialog);
            if (!chooser)
                return int(QDialog::Rejected);
            for (QLabel* label : chooser->findChildren<QLabel*>())
                captions << label->text();
            offered = chooser->availableItems();
            for (const QString& name : conditions) {
                const auto found = chooser->availableList()->findItems(name, Qt::MatchExactly);
                if (found.isEmpty())
                    return int(QDialog::Rejected);
                // Clearing the selection first makes each Add move only the one column just found.
                chooser->availableList()->clearSelection();
                found.first()->setSelected(true);
                chooser->addButton()->click();
            }
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        QTest::mouseClick(results().window(1)->BtnUpdate, Qt::LeftButton);
        // Any dialog beyond the scripted one fails the test, and the message lists every call the
        // prompt saw.
        QVERIFY2(FPrompt->unexpectedCalls().isEmpty(),
                 qPrintable(ScriptedPrompt::describe(FPrompt->calls())));
        // No answer is left over, which proves the chooser really opened.
        QCOMPARE(FPrompt->pendingAnswers(), 0);
        QVERIFY(captions.contains(QStringLiteral("&Campos (update)")));
        QVERIFY(captions.contains(QStringLiteral("&Condição do comando")));
        // The chooser offers the columns in the select's order, before any are moved.
        QCOMPARE(offered, (QStringList{"ID", "NAME", "BALANCE", "BORN", "NOTES"}));
        QVERIFY(scriptTabVisible());
        QCOMPARE(scriptLines(), expected);
    }

    void insertFromTheEditableCopyInEditMode()
    {
        execute(QStringLiteral("select id, name from customer where id = 7"));
        TfrmSelect* w = results().window(1);
        // Allow Modify switches the window to edit mode, where the rows come from the editable
        // copy.
        QTest::mouseClick(w->BtnAllowModify, Qt::LeftButton);
        QVERIFY(w->isEditMode());
        // In edit mode the script comes from the copy (a Commit now closes both).
        QVERIFY(w->copy().isOpen());
        w->BtnInsert->click();
        // Only the two selected columns appear, and the table name still comes from the query.
        QCOMPARE(scriptLines(), QStringList{"INSERT INTO CUSTOMER (ID,NAME) VALUES ('7','O''Hara');"});
    }

    void editModeScriptsTheEditedRows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("expected");
        // The export menu's current-result entry produces the same INSERT form as the Insert
        // button, so the two share the expected lines.
        const QStringList insert{"INSERT INTO CUSTOMER (ID,NAME) VALUES ('7','Edited');"};
        QTest::newRow("Insert") << "Insert" << insert;
        QTest::newRow("Update") << "Update"
                                << QStringList{"update CUSTOMER set NAME = 'Edited' where ID = '7';"};
        QTest::newRow("Script ( Select atual )") << "Script ( Select atual )" << insert;
    }
    // In edit mode the scripts, as the file exports, hold what the grid shows: the edited
    // copy, the cell still being edited included, not the query's rows.
    void editModeScriptsTheEditedRows()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, expected);
        execute(QStringLiteral("select id, name from customer where id = 7"));
        TfrmSelect* w = results().window(1);
        QTest::mouseClick(w->BtnAllowModify, Qt::LeftButton);
        QVERIFY(w->isEditMode() && w->Query()->isOpen());
        // Column 1 of row 0 is NAME in the single row with ID 7.
        const QModelIndex name = w->DBGridConsulta->model()->index(0, 1);
        w->DBGridConsulta->setFocus();
        w->DBGridConsulta->setCurrentIndex(name);
        // F2 opens the grid's cell editor, which indexWidget then returns.
        QTest::keyClick(w->DBGridConsulta, Qt::Key_F2);
        QWidget* editor = w->DBGridConsulta->indexWidget(name);
        QVERIFY(editor);
        // Selecting the old value first makes the typed text replace it instead of being added to
        // it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Edited"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor hands its text on once the key is handled
        if (command == QLatin1String("Insert")) {
            QTest::mouseClick(w->BtnInsert, Qt::LeftButton);
        } else if (command == QLatin1String("Update")) {
            // Only ID is moved to the condition list, so NAME is the one column left to set.
            FPrompt->expectModal([](QDialog& dialog) {
                auto* chooser = qobject_cast<TwoListChooser*>(&dialog);
                if (!chooser)
                    return int(QDialog::Rejected);
                const auto id = chooser->availableList()->findItems(QStringLiteral("ID"), Qt::MatchExactly);
                if (id.isEmpty())
                    return int(QDialog::Rejected);
                id.first()->setSelected(true);
                chooser->addButton()->click();
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(w->BtnUpdate, Qt::LeftButton);
        } else {
            // The toolbar button opens the same pmExporta menu that the File menu entry opens.
            QTest::mouseClick(ui().BtnExportTo, Qt::LeftButton);
            QMenu* menu = FWindow->findChild<QMenu*>(QStringLiteral("pmExporta"));
            QVERIFY(menu && menu->isVisible());
            // The test relies on the entry existing, since menuEntry returns null otherwise.
            menuEntry(menu, command)->trigger();
        }
        QVERIFY2(FPrompt->unexpectedCalls().isEmpty(),
                 qPrintable(ScriptedPrompt::describe(FPrompt->calls())));
        QCOMPARE(scriptLines(), expected);
    }

    // The status bar is not laid out again while rows are written: the label must be wide
    // enough for the largest count from the start.
    void progressLabelShowsTheWholeCount()
    {
        // A bare QMainWindow keeps the test independent of the fixture's window and its status
        // bar.
        QMainWindow window;
        window.resize(640, 480);
        window.show();
        ScriptProgressGuard progress(&window);
        // The counts grow from 4 to 9 digits. With %L1 the text also gains locale group
        // separators, so each step makes the text wider.
        for (qint64 rows : {4096LL, 1048576LL, 987654321LL}) {
            progress.show(rows);
            auto* label = window.findChild<QLabel*>(QStringLiteral("LabelScriptProgress"));
            QVERIFY(label);
            QCOMPARE(label->text(), QStringLiteral("Script: %L1 rows").arg(rows));
            // The label's width is compared with the pixel width of its own text in its own font,
            // so the check holds for any locale or font.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(QStringLiteral("%1 pixels for %2").arg(label->width()).arg(label->text())));
        }
    }

    // The copy shows empty text as null; its script must still write what the rows hold.
    void insertFromTheEditableCopyKeepsEmptyText()
    {
        execute(QStringLiteral("select * from e order by id"));
        TfrmSelect* w = results().window(1);
        QTest::mouseClick(w->BtnAllowModify, Qt::LeftButton);
        QVERIFY(w->isEditMode());
        // In edit mode the script comes from the copy (a Commit now closes both).
        QVERIFY(w->copy().isOpen());
        w->BtnInsert->click();
        // Each empty string or null reaches the script as it is stored, per column, for both
        // VARCHAR and text-blob columns, even though the copy shows empty text as null.
        QCOMPARE(scriptLines(), (QStringList{"INSERT INTO E (ID,T,N,M) VALUES ('1','',null,'');",
                                             "INSERT INTO E (ID,T,N,M) VALUES ('2',null,'',null);"}));
    }

    void currentResultEntryShownOnlyOnAnOpenResult_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("activeTab"); // object name, or empty: the result tab
        QTest::addColumn<bool>("shown");
        // A single select leaves its result page in front, so the current-result entry must show.
        QTest::newRow("result tab") << "select id from a"
                                    << "" << true;
        // The update runs last, so the commands page is in front and the entry is hidden; where 1
        // = 0 keeps the table unchanged.
        QTest::newRow("commands tab") << "select id from a; update b set id = id where 1 = 0"
                                      << "TabSheetCommands" << false;
        // The second select fails on a missing table, which leaves the error page in front even
        // though a result exists.
        QTest::newRow("error tab") << "select id from a; select x from missing"
                                   << "TabSheetError" << false;
        QTest::newRow("nothing run") << ""
                                     << "" << false;
    }

    void currentResultEntryShownOnlyOnAnOpenResult()
    {
        QFETCH(QString, sql);
        QFETCH(QString, activeTab);
        QFETCH(bool, shown);
        // With no SQL, nothing is executed, so no result page exists at all.
        if (!sql.isEmpty())
            execute(sql);
        // First the test confirms that the expected page is in front, so the visibility check
        // below tests the intended case.
        if (!activeTab.isEmpty())
            QCOMPARE(ui().Results->currentWidget()->objectName(), activeTab);
        QMenu* menu = openExportMenu();
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QAction* current = menuEntry(menu, QStringLiteral("Script ( Select atual )"));
        QAction* several = menuEntry(menu, QStringLiteral("Script ( Diversos selects )"));
        QVERIFY(current && several);
        QCOMPARE(current->isVisible(), shown);
        // The several-selects entry runs from the editor text, so it stays visible in every case.
        QVERIFY(several->isVisible());
        menu->close();
    }

    void currentResultExportReplacesTheScriptAndActivatesIt()
    {
        execute(QStringLiteral("select id from b order by id"));
        // The old text must be replaced, and unlike the grid's Insert button this export also
        // makes the script page current.
        ui().Editors->MemoInsertUpdate->setText(QStringLiteral("old"));
        QTest::mouseClick(ui().BtnExportTo, Qt::LeftButton);
        QMenu* menu = FWindow->findChild<QMenu*>(QStringLiteral("pmExporta"));
        QVERIFY(menu && menu->isVisible());
        menuEntry(menu, QStringLiteral("Script ( Select atual )"))->trigger();
        QVERIFY(scriptTabActive());
        QCOMPARE(scriptLines(),
                 (QStringList{"INSERT INTO B (ID) VALUES ('10');", "INSERT INTO B (ID) VALUES ('20');",
                              "INSERT INTO B (ID) VALUES ('30');"}));
    }

    void severalSelects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two selects in order")
            << "select id from a order by id; select id from b order by id;"
            << QStringList{"INSERT INTO A (ID) VALUES ('1');", "INSERT INTO A (ID) VALUES ('2');",
                           "INSERT INTO B (ID) VALUES ('10');", "INSERT INTO B (ID) VALUES ('20');",
                           "INSERT INTO B (ID) VALUES ('30');"};
        // The two short pieces before the select produce no lines and raise no error.
        QTest::newRow("short statements skipped")
            << "x;\nabcd;\nselect id from a where id = 2" << QStringList{"INSERT INTO A (ID) VALUES ('2');"};
        QTest::newRow("empty editor") << "" << QStringList{};
        // A select with no rows adds nothing, and the following select still runs.
        QTest::newRow("no rows adds nothing")
            << "select id from a where id < 0; select id from b where id = 30"
            << QStringList{"INSERT INTO B (ID) VALUES ('30');"};
        // The statement must not be split at the semicolon inside the quoted literal.
        QTest::newRow("semicolon inside a literal") << "select id from b where 'x;y' <> '' and id = 10;"
                                                    << QStringList{"INSERT INTO B (ID) VALUES ('10');"};
    }

    void severalSelects()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // The export is driven from the File menu with nothing executed first, so the command runs
        // the selects itself.
        ui().Editors->PageControlScript->setCurrentIndex(0);
        ui().Editors->MemoSql->setText(text);
        ui().Editors->MemoInsertUpdate->setText(QStringLiteral("old"));
        QMenu* menu = openExportMenu();
        QVERIFY(menu);
        menuEntry(menu, QStringLiteral("Script ( Diversos selects )"))->trigger();
        QVERIFY(scriptTabActive());
        QCOMPARE(scriptLines(), expected);
        // Window 1 exists now; made here, it stays hidden.
        QVERIFY(results().window(1));
        QVERIFY(results().window(1)->DBGridConsulta->updatesEnabled());
    }

    void severalSelectsUseTheSelection()
    {
        ui().Editors->MemoSql->setText(QStringLiteral("select id from a;\nselect id from b where id = 20;"));
        ui().Editors->MemoSql->setSelection(1, 0, 1, 31);
        // The action is triggered directly, without opening the menu, so the selection in the
        // editor stays as it was set.
        FWindow->scripts().mScriptSelects->trigger();
        QCOMPARE(scriptLines(), QStringList{"INSERT INTO B (ID) VALUES ('20');"});
    }

    void failingSelectKeepsWhatWasAppended()
    {
        ui().Editors->PageControlScript->setCurrentIndex(0);
        // The middle select names a missing table, so the run stops after A and never reaches B.
        ui().Editors->MemoSql->setText(
            QStringLiteral("select id from a order by id; select nothing from missing; select id from b"));
        // The handler is called directly so that the fb::Error it throws can be caught here.
        QVERIFY_THROWS_EXCEPTION(fb::Error, FWindow->scripts().mScriptSelectsClick());
        // The lines already appended for A stay in the script after the failure.
        QCOMPARE(scriptLines(),
                 (QStringList{"INSERT INTO A (ID) VALUES ('1');", "INSERT INTO A (ID) VALUES ('2');"}));
        // On failure the script page is not made current, yet the grid is left repainting.
        QVERIFY(!scriptTabActive());
        QVERIFY(results().window(1)->DBGridConsulta->updatesEnabled());
    }

    void limpaSelect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // On each line the leading Q.SQL.Add(' and the trailing '); are removed.
        QTest::newRow("program lines") << "Q.SQL.Add('select id, name');\nQ.SQL.Add('from customer');"
                                       << "select id, name\nfrom customer";
        // A line with only the closing piece loses just that piece, and the \r\n line break is
        // kept.
        QTest::newRow("only the end") << "select 1 from t');\r\nnext"
                                      << "select 1 from t\r\nnext";
        // On one line with two calls, only the first prefix goes, while both closing pieces are
        // removed.
        QTest::newRow("two prefixes") << "Q.SQL.Add('a'); R.SQL.Add('b');"
                                      << "a R.SQL.Add('b";
        // The prefix is recognised in lower case, and doubled quotes are left doubled.
        QTest::newRow("doubled quotes stay") << "q.sql.add('where n = ''x''');"
                                             << "where n = ''x''";
    }

    void limpaSelect()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        ui().Editors->MemoSql->setText(text);
        QAction* entry = FWindow->scripts().Limpaselect1;
        // The caption is checked too, so the test fails if the action is renamed.
        QCOMPARE(entry->text(), QStringLiteral("Limpa select"));
        entry->trigger();
        QCOMPARE(ui().Editors->MemoSql->text(), expected);
    }
};

QTEST_MAIN(TestScriptsWindow)
#include "tst_scripts_window.moc"
