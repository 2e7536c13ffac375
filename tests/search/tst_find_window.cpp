// Find, Find Next and the advanced searches through the real main window, connected to an
// embedded database, with the dialog driven through its own controls.
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "FindResultsPanel.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ScintillaText.h"
#include "ScriptedPrompt.h"
#include "SearchController.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmFind1.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Root of the settings keys under which the editor test stores its editors.
const QString kRoot = QStringLiteral("\\Software\\Tarnwick\\");

// Everything a test sets in the Find dialog; each flag is false by default, so a call names only
// what it changes.
struct DialogChoice
{
    QString text;
    bool advanced = false;
    bool inData = false;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool backward = false;
    bool entire = false;
    bool cancel = false;
};

// Shows the dialog as the program would, works its controls and presses Find or Cancel.
std::function<int(QDialog&)> drive(DialogChoice c, QStringList* seenOptions = nullptr)
{
    // The choice is copied into a handler that runs later, when the program opens the dialog
    // modally; seenOptions, if given, must still exist at that time.
    return [c, seenOptions](QDialog& d) {
        // The prompt passes a plain QDialog; the cast throws std::bad_cast if the dialog is not a
        // TfrmFind1.
        auto& f = dynamic_cast<TfrmFind1&>(d);
        f.show();
        // Records, as '0' or '1', the options the dialog opened with, before this handler changes
        // them.
        if (seenOptions)
            *seenOptions << QString::number(f.CheckCaseSensitive->isChecked())
                         << QString::number(f.CheckWholeWord->isChecked())
                         << QString::number(f.RBBackward->isChecked());
        // Every control is set on every call, so nothing from an earlier search carries into this
        // one.
        f.PageControlFind->setCurrentWidget(c.advanced ? f.TabSheetAdvanced : f.TabFind);
        f.EditFind->setEditText(c.text);
        f.CheckCaseSensitive->setChecked(c.caseSensitive);
        f.CheckWholeWord->setChecked(c.wholeWord);
        (c.backward ? f.RBBackward : f.RBForward)->setChecked(true);
        (c.entire ? f.RBEntire : f.RBFromCursor)->setChecked(true);
        (c.inData ? f.RBLocalDados : f.RBLocalSqlScript)->setChecked(true);
        // The click closes the dialog, and its result is returned as the outcome of the modal.
        QTest::mouseClick(c.cancel ? f.BtnCancel : f.BtnFind, Qt::LeftButton);
        return d.result();
    };
}

} // namespace

class TestFindWindow : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FDatabase;
    std::unique_ptr<SettingsStore> FStore;
    ScriptedPrompt* FPrompt = nullptr;

    // Each window reads FStore as it is at this call, so a test must store its settings before
    // opening one.
    std::unique_ptr<TAppMain> openWindow(ScriptedPrompt& prompt)
    {
        auto w = std::make_unique<TAppMain>(*FStore, prompt, QString());
        return w;
    }

    static QsciScintilla& memo(TAppMain& w) { return *w.ui().Editors->MemoSql; }
    static QString selected(TAppMain& w) { return memo(w).selectedText(); }
    static ScintillaText::LineColumn selectionStart(TAppMain& w)
    {
        return ScintillaText::lineColumn(memo(w), ScintillaText::selectionStart(memo(w)));
    }
    // Texts of the results panel's list, in order.
    static QStringList listItems(TAppMain& w)
    {
        QStringList items;
        for (int i = 0; i < w.search().panel().listFind()->count(); ++i)
            items << w.search().panel().listFind()->item(i)->text();
        return items;
    }

private slots:
    void initTestCase()
    {
        // A folder name without capitals, so the stored path reads back the same on any version.
        const QString dir =
            QDir::tempPath() + QStringLiteral("/tarnwick-find-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(dir));
        try {
            // The database is created where FEnv places it and then moved into dir, the path the
            // profile stores.
            const QString created = FEnv.createDatabase(QStringLiteral("find.fdb"));
            FDatabase = dir + QStringLiteral("/find.fdb");
            QFile::remove(FDatabase);
            QVERIFY(QFile::rename(created, FDatabase));
            fb::Connection c;
            c.attach(FDatabase, FbTestEnv::params());
            FbTestEnv::run(
                c, {
                       QStringLiteral("create table PEDIDOS (ID integer not null primary key, QTDE integer, "
                                      "OBS varchar(20))"),
                       QStringLiteral(
                           "create table CLIENTES (ID integer not null primary key, NOME varchar(20))"),
                       QStringLiteral("create table ZBAD (A integer, B computed by (1 / A))"),
                       QStringLiteral("insert into PEDIDOS values (1, 42, 'x')"),
                       QStringLiteral("insert into PEDIDOS values (2, 142, '42')"),
                       QStringLiteral("insert into CLIENTES values (42, 'Ana')"),
                       QStringLiteral("insert into ZBAD values (0)"),
                   });
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // Settings and data files go under FEnv's folders instead of the user's own.
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        // Each test starts with no settings file and no stored editor texts, then stores one
        // startup profile pointing at FDatabase.
        QFile::remove(SettingsStore::defaultFilePath());
        QDir(FEnv.path(QStringLiteral("data/tarnwick"))).removeRecursively();
        FStore = std::make_unique<SettingsStore>();
        QVERIFY(storeStartupProfile(*FStore, QStringLiteral("Find"), FDatabase,
                                    {{QStringLiteral("DbUserName"), QStringLiteral("SYSDBA")}}));
    }

    // The store is dropped after each test; each test's windows are local, so they are gone by
    // then.
    void cleanup() { FStore.reset(); }

    void findForwardF3AndNotFound()
    {
        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        QVERIFY(w->dm().isConnected());
        memo(*w).setText(QStringLiteral("select a from t;\nselect b from u;"));
        memo(*w).setCursorPosition(0, 0);
        prompt.expectModal(drive({.text = QStringLiteral("select")}));
        w->ui().ActionFind->trigger();
        QCOMPARE(selected(*w), QStringLiteral("select"));
        QCOMPARE(selectionStart(*w).line, 0);
        w->ui().ActionFindNext->trigger();
        QCOMPARE(selectionStart(*w).line, 1);
        QCOMPARE(selected(*w), QStringLiteral("select"));
        w->ui().ActionFindNext->trigger();
        QCOMPARE(prompt.calls().last().kind, ScriptedPrompt::Kind::Error);
        QCOMPARE(prompt.calls().last().text, QStringLiteral("\"select\" not found."));
        QCOMPARE(selectionStart(*w).line, 1); // unchanged
        QVERIFY(prompt.unexpectedCalls().isEmpty());
    }

    void backwardWalkAndEntireScope()
    {
        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        memo(*w).setText(QStringLiteral("from a\nfrom b\nfrom c"));
        memo(*w).setCursorPosition(2, 6);
        prompt.expectModal(drive({.text = QStringLiteral("from"), .backward = true}));
        w->ui().ActionFind->trigger();
        QCOMPARE(selectionStart(*w).line, 2);
        w->ui().ActionFindNext->trigger();
        QCOMPARE(selectionStart(*w).line, 1);
        w->ui().ActionFindNext->trigger();
        QCOMPARE(selectionStart(*w).line, 0);

        // Entire scope chosen and then cancelled holds for F3: the first one, wherever the caret is.
        memo(*w).setCursorPosition(2, 6);
        // The dialog is cancelled, yet the entire scope chosen in it holds for F3, which then
        // finds the first match rather than one near the caret.
        prompt.expectModal(drive({.text = QStringLiteral("from"), .entire = true, .cancel = true}));
        w->ui().ActionFind->trigger();
        w->ui().ActionFindNext->trigger();
        QCOMPARE(selectionStart(*w).line, 0);
        QCOMPARE(selected(*w), QStringLiteral("from"));
        QVERIFY(prompt.unexpectedCalls().isEmpty());
    }

    void wholeWordSelectsOnlyTheWord()
    {
        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        memo(*w).setText(QStringLiteral("fromage;\nfrom x"));
        memo(*w).setCursorPosition(0, 0);
        prompt.expectModal(drive({.text = QStringLiteral("from"), .wholeWord = true}));
        w->ui().ActionFind->trigger();
        QCOMPARE(selectionStart(*w).line, 1);
        QCOMPARE(selectionStart(*w).column, 0);
        QCOMPARE(selected(*w), QStringLiteral("from"));
    }

    void optionsPersistOnlyThroughFind()
    {
        {
            ScriptedPrompt prompt;
            auto w = openWindow(prompt);
            // Find is pressed with three options on, making them the ones kept.
            prompt.expectModal(drive(
                {.text = QStringLiteral("x"), .caseSensitive = true, .wholeWord = true, .backward = true}));
            w->ui().ActionFind->trigger();
            // Changed and cancelled: not stored.
            prompt.expectModal(drive({.text = QStringLiteral("x"), .cancel = true}));
            w->ui().ActionFind->trigger();
        }
        // A new store and a new window show what was kept; seen gets the options the dialog opened
        // with.
        FStore = std::make_unique<SettingsStore>();
        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        QStringList seen;
        prompt.expectModal(drive({.text = QStringLiteral("x"), .cancel = true}, &seen));
        // F3 before the dialog was ever shown opens it.
        w->ui().ActionFindNext->trigger();
        // Case sensitive, whole word and backward, as set by the Find press and not by the
        // cancelled dialog that followed.
        QCOMPARE(seen, (QStringList{"1", "1", "1"}));
        QVERIFY(w->search().dialog());
        QVERIFY(prompt.unexpectedCalls().isEmpty());
    }

    void editorSearchAndDoubleClick()
    {
        // Two stored editors; the second holds the example line.
        {
            SettingsHandle reg(*FStore);
            // Captions of two editors under keys 00 and 01; the files ending in 000 and 001 below
            // hold their texts.
            reg.openKey(kRoot + QStringLiteral("SpeedButton\\00"), true);
            reg.writeString(QStringLiteral("Caption"), QStringLiteral("Main"));
            reg.openKey(kRoot + QStringLiteral("SpeedButton\\01"), true);
            reg.writeString(QStringLiteral("Caption"), QStringLiteral("Consulta"));
        }
        const QString folder = FEnv.path(QStringLiteral("data/tarnwick"));
        QVERIFY(QDir().mkpath(folder));
        QFile a(folder + QStringLiteral("/TarnwickSelect000.txt"));
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("nothing here\n");
        a.close();
        QFile b(folder + QStringLiteral("/TarnwickSelect001.txt"));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("-- first\n\nselect * from select_log\n");
        b.close();

        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        // The memo starts with the first editor's text.
        QVERIFY(memo(*w).text().startsWith(QStringLiteral("nothing")));
        // An advanced search over the editors; only the second one holds 'sel', twice on its third
        // line.
        prompt.expectModal(drive({.text = QStringLiteral("sel"), .advanced = true}));
        w->ui().ActionFind->trigger();
        // Each item names the editor's caption, marks the match in bold and ends with 01 and a
        // column counted from one: 'select * from ' is 14 characters, so the second hit is at 15.
        QCOMPARE(listItems(*w),
                 (QStringList{QStringLiteral("Consulta -> <b>sel</b>ect * from select_log = 01 1"),
                              QStringLiteral("Consulta -> select * from <b>sel</b>ect_log = 01 15")}));
        // FPositionFind holds one position per item, in list order.
        QCOMPARE(w->search().FPositionFind(), (QStringList{QStringLiteral("01 1"), QStringLiteral("01 15")}));
        QVERIFY(!w->search().panel().isHidden());

        // Double click switches to that editor and selects that occurrence.
        QListWidget* list = w->search().panel().listFind();
        // The window must be shown for the list items to have on-screen rectangles to click.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect r = list->visualItemRect(list->item(1));
        QVERIFY(r.isValid());
        // A double click is a press and release, then the second press as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(list->currentRow(), 1);
        QVERIFY2(memo(*w).text().contains(QStringLiteral("select_log")), qPrintable(memo(*w).text()));
        QCOMPARE(selectionStart(*w).line, 2);
        // Column 14 counted from zero, the same place the item gives as 15.
        QCOMPARE(selectionStart(*w).column, 14);
        QCOMPARE(selected(*w), QStringLiteral("sel"));

        // Text changed since: land on the line, select nothing.
        memo(*w).setText(QStringLiteral("-- first\n\nxxselect * from select_log\n"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(0)).center());
        QCOMPARE(selectionStart(*w).line, 2);
        QCOMPARE(selected(*w), QString());

        // Nothing found, and an empty text: the panel goes away.
        prompt.expectModal(drive({.text = QStringLiteral("zzz"), .advanced = true}));
        w->ui().ActionFind->trigger();
        QVERIFY(w->search().panel().isHidden());
        QVERIFY(listItems(*w).isEmpty());
        // An empty search text also leaves the list empty.
        w->search().FindAdvanced(QString(), {});
        QVERIFY(listItems(*w).isEmpty());
        QVERIFY(prompt.unexpectedCalls().isEmpty());
    }

    void dataSearch()
    {
        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        QVERIFY(w->dm().isConnected());
        // A filter in force limits the search to the listed table (CLIENTES.ID = 42 is not listed).
        w->ui().Catalog->EditFilter->setText(QStringLiteral("PED"));
        QTest::keyClick(w->ui().Catalog->EditFilter, Qt::Key_Return);
        QStringList listed;
        for (int i = 0; i < w->ui().Catalog->ListTables->count(); ++i)
            listed << w->ui().Catalog->ListTables->item(i)->text();
        QVERIFY2(listed.size() == 1, qPrintable(listed.join(QLatin1Char('|'))));
        QVERIFY2(listed.join(QString()).contains(QStringLiteral("<b>")),
                 qPrintable(listed.join(QLatin1Char('|'))));

        prompt.expectModal(drive({.text = QStringLiteral("42"), .advanced = true, .inData = true}));
        w->ui().ActionFind->trigger();
        // Only PEDIDOS is searched, one item per matching column; data hits have no editor
        // position, so FPositionFind stays empty.
        QCOMPARE(listItems(*w), (QStringList{QStringLiteral("Table = pedidos Campo = QTDE Valor = '42'"),
                                             QStringLiteral("Table = pedidos Campo = OBS Valor = '42'")}));
        QVERIFY(w->search().FPositionFind().isEmpty());
        QVERIFY(!w->search().panel().isHidden());
        QVERIFY(prompt.unexpectedCalls().isEmpty());

        // All tables: the unreadable one stops the search with the server's message; found items stay.
        w->ui().Catalog->EditFilter->clear();
        QTest::keyClick(w->ui().Catalog->EditFilter, Qt::Key_Return);
        // With no filter, CLIENTES gives a match and ZBAD gives the divide error; the item stays
        // listed and the panel stays open; the item quotes the searched 'ana', though the row
        // holds 'Ana'.
        w->search().FindAdvancedDados(QStringLiteral("ana"), {});
        QCOMPARE(listItems(*w), QStringList{QStringLiteral("Table = clientes Campo = NOME Valor = 'ana'")});
        QCOMPARE(prompt.calls().last().kind, ScriptedPrompt::Kind::Error);
        QVERIFY2(prompt.calls().last().text.contains(QStringLiteral("divide"), Qt::CaseInsensitive),
                 qPrintable(prompt.calls().last().text));
        QVERIFY(!w->search().panel().isHidden());
        // Case sensitive: "ana" is not "Ana".
        w->ui().Catalog->EditFilter->setText(QStringLiteral("CLI"));
        QTest::keyClick(w->ui().Catalog->EditFilter, Qt::Key_Return);
        // Case sensitive, 'ana' no longer matches 'Ana'; with nothing found the panel hides.
        w->search().FindAdvancedDados(QStringLiteral("ana"), foCaseSensitive);
        QVERIFY(listItems(*w).isEmpty());
        QVERIFY(w->search().panel().isHidden());
    }

    void dataSearchStopsOnCancel()
    {
        {
            fb::Connection c;
            c.attach(FDatabase, FbTestEnv::params());
            FbTestEnv::run(
                c, {QStringLiteral("recreate table MANY (N integer)"),
                    QStringLiteral(
                        "execute block as declare i integer = 0; begin "
                        "while (i < 300000) do begin insert into MANY values (:i); i = i + 1; end end")});
        }
        ScriptedPrompt prompt;
        auto w = openWindow(prompt);
        w->show();
        // Esc once the status bar shows rows of the second table: what the first gave stays listed.
        QTimer watch;
        QString lastLabel;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* label = w->findChild<QLabel*>(QStringLiteral("LabelWork"));
            if (!label || !label->isVisible())
                return;
            lastLabel = label->text();
            if (lastLabel.contains(QStringLiteral("many")) && lastLabel.contains(QStringLiteral(" rows"))) {
                watch.stop();
                QTest::keyClick(w.get(), Qt::Key_Escape);
            }
        });
        watch.start(0);
        // Returns after the Escape; the timer is stopped here as well, in case the condition was
        // never met.
        w->search().FindAdvancedDados(QStringLiteral("Ana"), {});
        watch.stop();
        QVERIFY2(lastLabel.contains(QStringLiteral("many")), qPrintable(lastLabel));
        // Only the CLIENTES match is listed, since the search stopped while reading MANY.
        QCOMPARE(listItems(*w), QStringList{QStringLiteral("Table = clientes Campo = NOME Valor = 'Ana'")});
        // Stopped before the unreadable table: no error.
        for (const auto& call : prompt.calls())
            QVERIFY(call.kind != ScriptedPrompt::Kind::Error);
        // The window is destroyed before MANY is dropped through a new connection.
        fb::Connection c;
        c.attach(FDatabase, FbTestEnv::params());
        w.reset();
        FbTestEnv::run(c, {QStringLiteral("drop table MANY")});
    }
};

QTEST_MAIN(TestFindWindow)
#include "tst_find_window.moc"
