// The main window's life against a real settings file in a temporary XDG folder.
#include "CommandLine.h"
#include "MainWindowValues.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TAppMain.h"
#include "TfrmAbout.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The window title the main window is expected to have.
const QString kCaption = QStringLiteral("Tarnwick - FireBird Database Manager Tool");

// Seeds values under the program's root key, making it when missing, through the caller's fill.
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
    // A new store is made for each slot in init, after the XDG variables point into FDir; being
    // held by pointer lets cleanup drop it before its file is removed.
    std::unique_ptr<SettingsStore> FStore;

private slots:
    void init()
    {
        QVERIFY(FDir.isValid());
        qputenv("XDG_CONFIG_HOME", FDir.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FDir.filePath(QStringLiteral("data")).toUtf8());
        FStore = std::make_unique<SettingsStore>();
        // Guards that the store took its path from the temporary XDG folder and not from the real
        // one.
        QVERIFY(FStore->filePath().startsWith(FDir.path()));
    }

    void cleanup()
    {
        // The store is dropped first, then only the settings file is removed, so each slot starts
        // as a first run; other files under FDir stay from slot to slot.
        FStore.reset();
        QFile::remove(FDir.filePath(QStringLiteral("config/tarnwick/settings.json")));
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
            QCOMPARE(ui.comboFilter->currentIndex(), 0);
            QVERIFY(!ui.InternalTables1->isChecked());
            QVERIFY(ui.EditFilter->text().isEmpty());
            QVERIFY(!ui.BtnExecute->isEnabled());
            QVERIFY(!ui.BtnCommit->isEnabled() && !ui.BtnRollback->isEnabled());
            QVERIFY(!ui.BtnUpdate->isEnabled());
            QVERIFY(ui.PanelParamBy->isHidden());
            // The insert/update tab exists but is hidden when the program starts.
            QVERIFY(!ui.PageControlScript->isTabVisible(ui.PageControlScript->indexOf(ui.TabSheetInsertUpdate)));
            QCOMPARE(ui.PageControlScript->currentIndex(), 0);
            QCOMPARE(ui.PageControlPrincipal->currentIndex(), 0);
            QCOMPARE(ui.PageControlTables->currentIndex(), 0);
            {
                SettingsHandle reg(*FStore);
                // The root key must already exist right after construction, before any close.
                QVERIFY2(reg.openKey(QStringLiteral("\\Software\\Tarnwick"), false), "root key made at start");
            }
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(ui.comboFilter->currentIndex(), 0);
            QVERIFY(w.close());
        }
        // A first run must show no prompt at all, neither while open nor at close.
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));

        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), false));
        const QStringList six{QStringLiteral("Filter"),         QStringLiteral("DefaultTable"),
                              QStringLiteral("DefaultTableTopIndex"), QStringLiteral("DefaultDB"),
                              QStringLiteral("InternalTables"), QStringLiteral("DefaultComboFilter")};
        for (const QString& name : six)
            QVERIFY2(reg.valueExists(name), qPrintable(name));
        QCOMPARE(reg.readInteger(QStringLiteral("DefaultComboFilter")), 0);
        QCOMPARE(reg.readBool(QStringLiteral("InternalTables")), false);
        QCOMPARE(reg.readString(QStringLiteral("DefaultDB")), QString());
        // Filter is kept as a string, while InternalTables, though read as a bool, is stored as an
        // integer.
        QVERIFY(!reg.isIntegerValue(QStringLiteral("Filter")));
        QVERIFY(reg.isIntegerValue(QStringLiteral("InternalTables")));
        QVERIFY2(reg.openKey(QStringLiteral("Main"), false), "placement stored under Main");
        // The window placement has its own subkey, Main, holding Version 3.
        QCOMPARE(reg.readInteger(QStringLiteral("Version")), 3);
    }

    void storedValuesAreRestored_data()
    {
        QTest::addColumn<int>("storedCombo");
        QTest::addColumn<int>("comboAfterCreate");
        QTest::addColumn<int>("comboAfterShow");
        QTest::newRow("mode 2") << 2 << 2 << 2;
        QTest::newRow("mode 1") << 1 << 1 << 1;
        // An index outside the combo leaves no selection (-1) after construction; showing the
        // window selects 0, and 0 is what close writes back.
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
            // Value names match whatever their case, and 2 counts as checked.
            reg.writeInteger(QStringLiteral("internaltables"), 2);
            reg.writeInteger(QStringLiteral("DefaultComboFilter"), storedCombo);
            reg.writeString(QStringLiteral("DefaultDB"), QStringLiteral("No such profile"));
        });
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        const MainWindowUi& ui = w.ui();
        QCOMPARE(ui.EditFilter->text(), QStringLiteral("cli;ped"));
        QVERIFY(ui.InternalTables1->isChecked());
        QCOMPARE(ui.comboFilter->currentIndex(), comboAfterCreate);
        // A remembered profile that does not exist connects nothing.
        QCOMPARE(ui.LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
        w.show();
        QCOMPARE(ui.comboFilter->currentIndex(), comboAfterShow);
        // After show the filter edit holds the focus.
        QCOMPARE(w.focusWidget(), ui.EditFilter);
        w.close();
        QCOMPARE(MainWindowValues::read(*FStore).DefaultComboFilter, comboAfterShow);
        QCOMPARE(MainWindowValues::read(*FStore).Filter, QStringLiteral("cli;ped"));
    }

    void valueOfAnotherTypeKeepsDefault()
    {
        writeRoot(*FStore, [](SettingsHandle& reg) {
            // A string where an integer is read leaves the default: index 0 and unchecked.
            reg.writeString(QStringLiteral("DefaultComboFilter"), QStringLiteral("two"));
            reg.writeString(QStringLiteral("InternalTables"), QStringLiteral("maybe"));
        });
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QCOMPARE(w.ui().comboFilter->currentIndex(), 0);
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
            // The third trigger hides the panel again before close, so a later window showing it
            // proves the hidden state is not stored.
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
        QTest::newRow("edit") << "&Edit"
                              << QStringList{"New Find", "Find &Next", "&Commit", "&Rollback", "Execute", "&Update"};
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
        // The match is on the whole caption, & included.
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == menu)
                found = a->menu();
        QVERIFY2(found, qPrintable(menu));
        QStringList texts;
        // Separators are skipped, so only the item captions are compared, in menu order.
        for (QAction* a : found->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, items);

        const MainWindowUi& ui = w.ui();
        QCOMPARE(ui.ActionFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(ui.ActionFindNext->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(ui.ActionExecute->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(ui.ActionUpdate->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(ui.BtnCommit->text(), QStringLiteral("Ok"));
        QCOMPARE(ui.BtnRollback->text(), QStringLiteral("Canc"));
        QCOMPARE(ui.BtnExportTo->toolTip(), QStringLiteral("Export"));
    }

    void aboutShowsItsTexts()
    {
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QStringList seen;
        // The callback gets the modal dialog, gathers every label text and answers Accepted; the
        // prompt records the call with the dialog's class name as details.
        prompt.expectModal([&seen](QDialog& d) {
            for (QLabel* l : d.findChildren<QLabel*>())
                seen << l->text();
            return int(QDialog::Accepted);
        });
        w.ui().ActionAbout->trigger();
        QVERIFY(prompt.unexpectedCalls().isEmpty());
        QCOMPARE(prompt.calls().size(), 1);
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
        // The two "both" rows show a .xml part wins over .fdb in either order, and case does not
        // matter.
        QTest::newRow("both, xml first") << "/tmp/a.fdb.XML" << int(ArgumentKind::DataFile);
        QTest::newRow("both, fdb first") << "/tmp/a.xml.fdb" << int(ArgumentKind::DataFile);
        QTest::newRow("database upper") << "/DATA/EMP.FDB" << int(ArgumentKind::DatabaseFile);
        // .fdb followed by a further extension is still a database, while .gdb is neither kind.
        QTest::newRow("further extension") << "/data/emp.fdb.bak" << int(ArgumentKind::DatabaseFile);
        QTest::newRow("other") << "/data/emp.gdb" << int(ArgumentKind::None);
    }

    void argumentKinds()
    {
        QFETCH(QString, argument);
        QFETCH(int, kind);
        QCOMPARE(int(classifyArgument(argument)), kind);
    }
};

// A full QApplication is made, since the slots build widgets and show windows.
QTEST_MAIN(TestAppMain)
#include "tst_appmain.moc"
