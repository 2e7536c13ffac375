// The links between the window's subsystems, each used through the real main window on a real
// database: a command of one subsystem shows its effect in another. A link the window left
// unmade would not compile; these catch one that is made to the wrong place.
#include "ExecController.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "MainWindowFixture.h"
#include "ResultWindows.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestWindowLinks : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FDb;
    std::unique_ptr<SettingsStore> FStore;
    std::unique_ptr<ScriptedPrompt> FPrompt;
    std::unique_ptr<TAppMain> FWindow;

    const MainWindowUi& ui() const { return FWindow->ui(); }
    TDm& dm() { return FWindow->dm(); }

    QStringList visibleResultTabs() const
    {
        QStringList captions;
        QTabWidget* pages = ui().Results;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                captions << pages->tabText(i);
        return captions;
    }

    QString metadataCaption() const
    {
        return ui().Editors->PageControlScript->tabText(
            ui().Editors->PageControlScript->indexOf(ui().Editors->TabSheetMetadata));
    }

    // The command of the table list's own menu, as a right click offers it.
    void chooseFromTableMenu(const QString& item, const QString& command)
    {
        QListWidget* list = ui().Catalog->ListTables;
        const QList<QListWidgetItem*> found = list->findItems(item, Qt::MatchExactly);
        QVERIFY2(found.size() == 1, qPrintable(item));
        const QPoint at = list->visualItemRect(found.first()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        bool chosen = false;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* a : menu->actions())
                if (a->text() == command) {
                    menu->close();
                    chosen = true;
                    a->trigger();
                    return;
                }
            menu->close();
        });
        emit list->customContextMenuRequested(at);
        QTRY_VERIFY2(chosen, qPrintable(command + QStringLiteral(" was not offered")));
    }

private slots:
    void initTestCase()
    {
        try {
            FDb = FEnv.createDatabase(QStringLiteral("links.fdb"));
            fb::Connection c;
            c.attach(FDb, FbTestEnv::params());
            FbTestEnv::run(c, {QStringLiteral("create table clientes (id integer not null primary key, "
                                              "nome varchar(40))"),
                               QStringLiteral("create table pedidos (id integer not null primary key)"),
                               QStringLiteral("insert into clientes values (1, 'Ana')"),
                               QStringLiteral("insert into clientes values (2, 'Bia')")});
            c.detach();
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QStringLiteral("Embedded Firebird is not usable: ") +
                             QString::fromUtf8(e.what())));
        }
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    }

    void init()
    {
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
        QVERIFY(storeStartupProfile(*FStore, QStringLiteral("Links"), FDb));
        FPrompt = std::make_unique<ScriptedPrompt>();
        FWindow = std::make_unique<TAppMain>(*FStore, *FPrompt, QString());
        FWindow->resize(1000, 700);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        QVERIFY2(dm().isConnected(), qPrintable(FPrompt->describe(FPrompt->calls())));
    }

    void cleanup()
    {
        if (FWindow && dm().IBTransaction.isActive())
            dm().IBTransaction.rollback();
        if (FWindow)
            FWindow->closeForTermination();
        FWindow.reset();
        QVERIFY2(!FPrompt || FPrompt->unexpectedCalls().isEmpty(),
                 qPrintable(FPrompt->describe(FPrompt->unexpectedCalls())));
        FPrompt.reset();
        FStore.reset();
    }

    // Catalog to statement runner: the table list's "Open" runs the table in the result area.
    void tableListOpenRunsTheTableInTheResultArea()
    {
        chooseFromTableMenu(QStringLiteral("clientes"), QStringLiteral("Open"));
        QCOMPARE(visibleResultTabs(), QStringList{QStringLiteral("Query1 (clientes)")});
        TfrmSelect* window = FWindow->exec().results().window(1);
        QVERIFY(window);
        QCOMPARE(window->DBGridConsulta->model()->rowCount(), 2);
        // The run leaves the transaction open: the run commands followed it.
        QVERIFY(ui().BtnCommit->isEnabled());
        QVERIFY(ui().BtnRollback->isEnabled());
    }

    // Window keys (editors) to the catalog and the statement runner.
    void windowKeysReachTheCatalogAndTheRunner()
    {
        clickCatalogTable(ui(), QStringLiteral("clientes"));
        QCOMPARE(metadataCaption(), QStringLiteral("Metadata (Table: CLIENTES)"));
        // F8: the next table, shown with its DDL, as a click would.
        QTest::keyClick(ui().Catalog->ListTables, Qt::Key_F8);
        QCOMPARE(ui().Catalog->ListTables->currentItem()->text(), QStringLiteral("pedidos"));
        QCOMPARE(metadataCaption(), QStringLiteral("Metadata (Table: PEDIDOS)"));
        // Ctrl+2: the SQL editor's second line runs.
        ui().Editors->PageControlScript->setCurrentWidget(ui().Editors->TabSheetSql);
        ui().Editors->MemoSql->setText(QStringLiteral("select id from pedidos;\nselect nome from clientes;"));
        ui().Editors->MemoSql->setFocus();
        QTest::keyClick(ui().Editors->MemoSql, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(visibleResultTabs(), QStringList{QStringLiteral("Query1 (clientes)")});
    }

    // Statement runner to the script runner, and the script runner to transaction control.
    void executeOnTheScriptTabRunsTheScript()
    {
        ui().Editors->PageControlScript->setCurrentWidget(ui().Editors->TabSheetScript);
        ui().Editors->MemoScript->setText(QStringLiteral("insert into pedidos values (7);"));
        ui().ActionExecute->trigger();
        QCOMPARE(FPrompt->calls().size(), 1);
        QCOMPARE(FPrompt->calls().first().text, QStringLiteral("Script executado com sucesso."));
        QVERIFY(dm().IBTransaction.isActive());
        QVERIFY(ui().BtnCommit->isEnabled());
        ui().ActionRollback->trigger();
        QVERIFY(!dm().IBTransaction.isActive());
        QVERIFY(!ui().BtnCommit->isEnabled());
    }

    // Profiles to the catalog, the results and the run commands: disconnecting clears them.
    void disconnectClearsTheCatalogAndTheResults()
    {
        chooseFromTableMenu(QStringLiteral("clientes"), QStringLiteral("Open"));
        QCOMPARE(visibleResultTabs().size(), 1);
        QVERIFY(ui().Catalog->ListTables->count() > 0);
        QVERIFY(ui().BtnExecute->isEnabled());
        QVERIFY(FWindow->profiles().DisconnectDB());
        QCOMPARE(ui().Catalog->ListTables->count(), 0);
        QCOMPARE(visibleResultTabs(), QStringList{});
        QVERIFY(!ui().BtnExecute->isEnabled());
        QVERIFY(!ui().BtnCommit->isEnabled());
        QVERIFY(!ui().BtnRollback->isEnabled());
    }
};

QTEST_MAIN(TestWindowLinks)
#include "tst_window_links.moc"
