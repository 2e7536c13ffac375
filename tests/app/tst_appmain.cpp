// The main window's life against a real settings file in a temporary XDG folder.
#include "CatalogController.h"
#include "CommandLine.h"
#include "EditorKeys.h"
#include "EditorsController.h"
#include "ExecController.h"
#include "MainWindowValues.h"
#include "MetadataController.h"
#include "ProfilesController.h"
#include "QtPrompt.h"
#include "ResultWindows.h"
#include "ScriptRunner.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "TAppMain.h"
#include "TfrmAbout.h"
#include "TfrmSplash.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The window title expected when no profile is connected.
const QString kCaption = QStringLiteral("Tarnwick - FireBird Database Manager Tool");

// Writes values into the root key before a window is made; the handle closes when this function
// returns.
void writeRoot(SettingsStore& store, const std::function<void(SettingsHandle&)>& fill)
{
    SettingsHandle reg(store);
    QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true));
    fill(reg);
}

} // namespace

class TestAppMain : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Made anew in init after the XDG variables point into FDir, so each test's store resolves its
    // file there.
    std::unique_ptr<SettingsStore> FStore;

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        // Set before the store is made, because the store's file path follows XDG_CONFIG_HOME.
        qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FDir.filePath(QStringLiteral("data")).toUtf8());
        FStore = std::make_unique<SettingsStore>();
        QVERIFY(FStore->filePath().startsWith(FDir.path()));
    }

    void cleanup()
    {
        // The store is dropped first. Then settings.json and the editors' folder are removed
        // whether a test left each as a file or a directory, so the blockers made by the failure
        // tests do not reach the next test.
        FStore.reset();
        const QString settings = FDir.filePath(QStringLiteral("config/tarnwick/settings.json"));
        QFile::remove(settings);
        QDir(settings).removeRecursively();
        const QString data = FDir.filePath(QStringLiteral("data/tarnwick"));
        QFile::remove(data);
        QDir(data).removeRecursively();
    }

    void sqlEditorMenuOffersExecute()
    {
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.ui().ActionExecute->text(), QStringLiteral("Execute"));
        QCOMPARE(w.ui().ActionExecute->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(w.ui().ActionExecute->iconText(), QStringLiteral("Execute ( Ctrl + E )"));
        QList<QAction*> offered;
        bool shown = false;
        // The context menu runs modally inside the emit below. This zero timer fires from the
        // menu's own event loop, records its actions and closes it so that the emit returns.
        QTimer::singleShot(0, this, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                shown = true;
                offered = popup->actions();
                popup->close();
            }
        });
        emit w.ui().Editors->MemoSql->customContextMenuRequested(QPoint(10, 10));
        QVERIFY(shown);
        QVERIFY(offered.contains(w.ui().ActionExecute));
    }

    void splashStepsAsideForTheManager()
    {
        TfrmSplash splash;
        splash.showAndPaint();
        QVERIFY(splash.isVisible());
        ScriptedPrompt prompt;
        bool hiddenUnderDialog = false;
        // The scripted answer shows the manager, records whether the splash hid while the manager
        // was up, then rejects it.
        prompt.expectModal([&](QDialog& dialog) {
            dialog.show();
            hiddenUnderDialog = splash.isHidden();
            dialog.hide();
            return int(QDialog::Rejected);
        });
        // A database no profile names opens the manager on a new profile during start-up.
        TAppMain w(*FStore, prompt, FDir.filePath(QStringLiteral("NewUser/Demo.fdb")));
        QCOMPARE(prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Modal});
        QVERIFY2(hiddenUnderDialog, "the splash covered the manager");
        QVERIFY2(splash.isVisible(), "the splash is back for the rest of the start-up");
    }

    void splashStepsAsideForAMessageBox()
    {
        TfrmSplash splash;
        splash.showAndPaint();
        QtPrompt prompt(nullptr);
        bool hiddenUnderBox = false;
        bool boxSeen = false;
        // QtPrompt shows a real modal box. The timer fires from the box's event loop 200 ms later,
        // checks the splash and closes the box so that error() returns.
        QTimer::singleShot(200, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                boxSeen = true;
                hiddenUnderBox = splash.isHidden();
                box->close();
            }
        });
        prompt.error(QStringLiteral("Error connecting Database. Check user name and password."));
        QVERIFY(boxSeen);
        QVERIFY2(hiddenUnderBox, "the splash covered the box");
        QVERIFY(splash.isVisible());
    }

    void firstRunLayoutShowsWholeCaptionsAndMarksTheCurrentEditor()
    {
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const MainWindowUi& ui = w.ui();
        QTabBar* tabs = ui.Catalog->PageControlPrincipal->tabBar();
        // The tab bar is wide enough that no tab caption is cut off.
        QVERIFY2(
            tabs->sizeHint().width() <= tabs->width(),
            qPrintable(
                QStringLiteral("tabs need %1, have %2").arg(tabs->sizeHint().width()).arg(tabs->width())));

        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGridFields"));
        QVERIFY(grid);
        QHeaderView* header = grid->horizontalHeader();
        QStringList shown;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString title = grid->model()->headerData(i, Qt::Horizontal).toString();
            shown << title;
            // Each visible column must end inside the viewport and be at least as wide as its
            // title text.
            QVERIFY2(header->sectionViewportPosition(i) + header->sectionSize(i) <=
                         header->viewport()->width(),
                     qPrintable(title + " is cut off"));
            QVERIFY2(header->sectionSize(i) >= header->fontMetrics().horizontalAdvance(title),
                     qPrintable(title + " is narrower than its title"));
        }
        QCOMPARE(shown, (QStringList{"Name", "Type", "Size", "Null", "Key"}));

        // The current editor's button stands out from the bar's other button.
        EditorBar& bar = w.editors().barSql();
        QToolButton* current = bar.button(bar.current());
        QVERIFY(current && current->isChecked());
        const QColor highlight = current->palette().color(QPalette::Highlight);
        const QImage on = current->grab().toImage();
        const QImage off = bar.BtnNew()->grab().toImage();
        // The pixel is sampled 4 px from the left edge at mid height. The checked button paints
        // the palette's highlight there and the New button does not.
        QCOMPARE(on.pixelColor(4, on.height() / 2), highlight);
        QVERIFY(off.pixelColor(4, off.height() / 2) != highlight);
    }

    void closeListsEveryFailureInOneBox()
    {
        ScriptedPrompt prompt;
        const QString data = FDir.filePath(QStringLiteral("data/tarnwick"));
        {
            TAppMain w(*FStore, prompt, QString());
            w.show();
            w.ui().Editors->MemoSql->setText(QStringLiteral("select 1 from rdb$database"));
            // A folder where the settings file should be; a file where the editors' folder should be.
            QVERIFY(QFile::remove(FStore->filePath()) || !QFile::exists(FStore->filePath()));
            QVERIFY(QDir().mkpath(FStore->filePath()));
            QDir(data).removeRecursively();
            QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("data"))));
            QFile blocker(data);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            // close() still returns true: the failures are reported but do not stop the window
            // from closing.
            QVERIFY(w.close());
        }
        // Exactly one prompt, an error box, gathers all the failures.
        QCOMPARE(prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Error});
        const QString text = prompt.calls().first().text;
        QVERIFY2(text.contains(QStringLiteral("cannot be read")) &&
                     text.contains(QStringLiteral("changes will not be saved")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("could not be saved")), qPrintable(text));
        QVERIFY2(text.contains(data + QStringLiteral("/TarnwickSelect000.txt")), qPrintable(text));
        // The same cause is said once.
        QCOMPARE(text.count(QStringLiteral("cannot be read")), 1);
    }

    void unreadableEditorFileSurvivesTheClose()
    {
        const QString data = FDir.filePath(QStringLiteral("data/tarnwick"));
        const QString path = data + QStringLiteral("/TarnwickSelect000.txt");
        const QString target = FDir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(target));
        // A symbolic link to a folder stands where the editor file should be, so reading it fails.
        // The test then checks that closing neither reports it nor replaces the link.
        QVERIFY(QFile::link(target, path));
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            const QStringList problems = w.editors().readProblems();
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(path), qPrintable(problems.first()));
            w.show();
            QVERIFY(w.close());
        }
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        // FDir lives across tests and cleanup does not touch this folder, so it is removed here.
        QDir(target).removeRecursively();
    }

    void firstRunStartsDisconnectedAndWritesSixValues()
    {
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            const MainWindowUi& ui = w.ui();
            QCOMPARE(w.windowTitle(), kCaption);
            QCOMPARE(ui.LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
            QVERIFY(ui.LabelDBString->text().isEmpty());
            QVERIFY(w.defaultDB().isEmpty());
            QCOMPARE(ui.Catalog->comboFilter->currentIndex(), 0);
            QVERIFY(!ui.InternalTables1->isChecked());
            QVERIFY(ui.Catalog->EditFilter->text().isEmpty());
            QVERIFY(!ui.BtnExecute->isEnabled());
            QVERIFY(!ui.BtnCommit->isEnabled() && !ui.BtnRollback->isEnabled());
            QVERIFY(!ui.BtnUpdate->isEnabled());
            QVERIFY(ui.Editors->PanelParamBy->isHidden());
            QVERIFY(!ui.Editors->PageControlScript->isTabVisible(
                ui.Editors->PageControlScript->indexOf(ui.Editors->TabSheetInsertUpdate)));
            QCOMPARE(ui.Editors->PageControlScript->currentIndex(), 0);
            QCOMPARE(ui.Catalog->PageControlPrincipal->currentIndex(), 0);
            QCOMPARE(ui.Catalog->PageControlTables->currentIndex(), 0);
            {
                // The root key already exists after construction, before the window is ever shown
                // or closed.
                SettingsHandle reg(*FStore);
                QVERIFY2(reg.openKey(QStringLiteral("\\Software\\Tarnwick"), false),
                         "root key made at start");
            }
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(ui.Catalog->comboFilter->currentIndex(), 0);
            QVERIFY(w.close());
        }
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));

        SettingsHandle reg(*FStore);
        // After the close, the six values are found in the root key.
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), false));
        const QStringList six{QStringLiteral("Filter"),
                              QStringLiteral("DefaultTable"),
                              QStringLiteral("DefaultTableTopIndex"),
                              QStringLiteral("DefaultDB"),
                              QStringLiteral("InternalTables"),
                              QStringLiteral("DefaultComboFilter")};
        for (const QString& name : six)
            QVERIFY2(reg.valueExists(name), qPrintable(name));
        QCOMPARE(reg.readInteger(QStringLiteral("DefaultComboFilter")), 0);
        QCOMPARE(reg.readBool(QStringLiteral("InternalTables")), false);
        QCOMPARE(reg.readString(QStringLiteral("DefaultDB")), QString());
        // Filter is stored as a string, and InternalTables as an integer rather than a truth
        // value.
        QVERIFY(!reg.isIntegerValue(QStringLiteral("Filter")));
        QVERIFY(reg.isIntegerValue(QStringLiteral("InternalTables")));
        QVERIFY2(reg.openKey(QStringLiteral("Main"), false), "placement stored under Main");
        // The Main placement record carries the main window's version, 3.
        QCOMPARE(reg.readInteger(QStringLiteral("Version")), 3);
    }

    void storedValuesAreRestored_data()
    {
        QTest::addColumn<int>("storedCombo");
        QTest::addColumn<int>("comboAfterCreate");
        QTest::addColumn<int>("comboAfterShow");
        QTest::newRow("mode 2") << 2 << 2 << 2;
        QTest::newRow("mode 1") << 1 << 1 << 1;
        // Index 7 is past the combo's items and -1 selects none. Both leave the combo at -1 after
        // construction, and showing the window falls back to 0, which the close then stores.
        QTest::newRow("out of range") << 7 << -1 << 0;
        QTest::newRow("negative") << -1 << -1 << 0;
    }

    void storedValuesAreRestored()
    {
        QFETCH(int, storedCombo);
        QFETCH(int, comboAfterCreate);
        QFETCH(int, comboAfterShow);
        writeRoot(*FStore, [&](SettingsHandle& reg) {
            // Names written in another case than the program reads them.
            reg.writeString(QStringLiteral("FILTER"), QStringLiteral("cli;ped"));
            // The integer 2, under a name in another case, still checks Internal Tables.
            reg.writeInteger(QStringLiteral("internaltables"), 2);
            reg.writeInteger(QStringLiteral("DefaultComboFilter"), storedCombo);
            reg.writeString(QStringLiteral("DefaultDB"), QStringLiteral("No such profile"));
        });
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        const MainWindowUi& ui = w.ui();
        QCOMPARE(ui.Catalog->EditFilter->text(), QStringLiteral("cli;ped"));
        QVERIFY(ui.InternalTables1->isChecked());
        QCOMPARE(ui.Catalog->comboFilter->currentIndex(), comboAfterCreate);
        // A remembered profile that does not exist connects nothing.
        QCOMPARE(ui.LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
        w.show();
        QCOMPARE(ui.Catalog->comboFilter->currentIndex(), comboAfterShow);
        // Once shown, the window gives focus to the filter edit.
        QCOMPARE(w.focusWidget(), ui.Catalog->EditFilter);
        w.close();
        // The values stored by the close are read back through MainWindowValues.
        QCOMPARE(MainWindowValues::read(*FStore).DefaultComboFilter, comboAfterShow);
        QCOMPARE(MainWindowValues::read(*FStore).Filter, QStringLiteral("cli;ped"));
    }

    void valueOfAnotherTypeKeepsDefault()
    {
        writeRoot(*FStore, [](SettingsHandle& reg) {
            // Values of the wrong type leave the combo at 0 and Internal Tables unchecked.
            reg.writeString(QStringLiteral("DefaultComboFilter"), QStringLiteral("two"));
            reg.writeString(QStringLiteral("InternalTables"), QStringLiteral("maybe"));
        });
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QCOMPARE(w.ui().Catalog->comboFilter->currentIndex(), 0);
        QVERIFY(!w.ui().InternalTables1->isChecked());
    }

    void detailsHidesPanelOnlyForThisRun()
    {
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            w.show();
            QVERIFY(w.ui().mDetails->isChecked());
            w.ui().ActionDetails->trigger();
            QVERIFY(w.ui().ScrollBoxFixed->isHidden());
            QVERIFY(!w.ui().mDetails->isChecked());
            w.ui().ActionDetails->trigger();
            QVERIFY(!w.ui().ScrollBoxFixed->isHidden());
            // The third trigger hides the panel again before the close. The next window still
            // shows it, so the hidden state is not stored.
            w.ui().ActionDetails->trigger();
            w.close();
        }
        TAppMain again(*FStore, prompt, QString());
        again.show();
        QVERIFY(!again.ui().ScrollBoxFixed->isHidden());
        QVERIFY(again.ui().mDetails->isChecked());
    }

    void menusCarryTheirCaptionsAndShortcuts_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("file") << "&File"
                              << QStringList{"&DataBase Manager", "&Export all selected datasets", "Exit"};
        QTest::newRow("edit") << "&Edit" << QStringList{"New Find",  "Find &Next", "&Commit",
                                                        "&Rollback", "Execute",    "&Update"};
        QTest::newRow("view") << "&View" << QStringList{"&Details", "&Internal Tables", "&Metadata Database"};
        QTest::newRow("about") << "&About" << QStringList{"About"};
    }

    void menusCarryTheirCaptionsAndShortcuts()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QMenu* found = nullptr;
        // The menu is found by its title, ampersand included.
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == menu)
                found = a->menu();
        QVERIFY2(found, qPrintable(menu));
        QStringList texts;
        // Separators are skipped, so only the captions are compared.
        for (QAction* a : found->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, items);

        const MainWindowUi& ui = w.ui();
        QCOMPARE(ui.ActionFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(ui.ActionFindNext->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(ui.ActionExecute->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(ui.ActionUpdate->shortcut(), QKeySequence(Qt::Key_F5));
        // The Commit and Rollback buttons carry the short texts "Ok" and "Canc".
        QCOMPARE(ui.BtnCommit->text(), QStringLiteral("Ok"));
        QCOMPARE(ui.BtnRollback->text(), QStringLiteral("Canc"));
        QCOMPARE(ui.BtnExportTo->toolTip(), QStringLiteral("Export"));
    }

    void aboutShowsItsTexts()
    {
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QStringList seen;
        prompt.expectModal([&seen](QDialog& d) {
            for (QLabel* l : d.findChildren<QLabel*>())
                seen << l->text();
            return int(QDialog::Accepted);
        });
        w.ui().ActionAbout->trigger();
        QVERIFY(prompt.unexpectedCalls().isEmpty());
        QCOMPARE(prompt.calls().size(), 1);
        // The modal call's details name the dialog class that was shown.
        QCOMPARE(prompt.calls().first().details, QStringLiteral("TfrmAbout"));
        QVERIFY(seen.contains(QStringLiteral("Tarnwick")));
        QVERIFY(seen.contains(QStringLiteral("Manutenção em banco da dados - Firebird")));
        QVERIFY(seen.contains(QStringLiteral("Version 0.4")));
    }

    void argumentKinds_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<int>("kind");
        QTest::newRow("none") << "" << int(ArgumentKind::None);
        QTest::newRow("data file") << "/tmp/rows.xml" << int(ArgumentKind::DataFile);
        // An .XML last extension, in any case, makes a data file even with .fdb before it.
        QTest::newRow("both, xml first") << "/tmp/a.fdb.XML" << int(ArgumentKind::DataFile);
        // With .fdb last and .xml before it, the argument is a database file.
        QTest::newRow("both, fdb last") << "/tmp/a.xml.fdb" << int(ArgumentKind::DatabaseFile);
        // .xml in a folder name does not count; the file's own .fdb does.
        QTest::newRow("folder with .xml") << "/srv/dump.xml.d/emp.fdb" << int(ArgumentKind::DatabaseFile);
        // .xmlx is not the .xml extension, so the argument is neither kind.
        QTest::newRow("xml inside a name") << "/tmp/a.xmlx" << int(ArgumentKind::None);
        QTest::newRow("database upper") << "/DATA/EMP.FDB" << int(ArgumentKind::DatabaseFile);
        // .fdb followed by a further extension still makes a database file.
        QTest::newRow("further extension") << "/data/emp.fdb.bak" << int(ArgumentKind::DatabaseFile);
        // .gdb is neither kind.
        QTest::newRow("other") << "/data/emp.gdb" << int(ArgumentKind::None);
    }

    void argumentKinds()
    {
        QFETCH(QString, argument);
        QFETCH(int, kind);
        QCOMPARE(int(classifyArgument(argument)), kind);
    }
};

QTEST_MAIN(TestAppMain)
#include "tst_appmain.moc"
