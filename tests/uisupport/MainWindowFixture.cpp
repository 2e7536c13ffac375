/*
 * Starts the real main window the way a user does and takes it down again. createDatabase builds
 * one embedded database at a temp path with no capitals and runs the setup statements on it.
 * openWindow writes a fresh settings file that names that database as the start-up profile, then
 * builds the window with a new scripted prompt. closeWindow rolls back any open transaction, ends
 * the window, and drops the window, the prompt and the settings, in that order; it returns the
 * prompt's unexpected calls. clickCatalogTable clicks a table in the catalog list as a user would.
 */
#include "MainWindowFixture.h"

#include "CatalogPanel.h"
#include "FbConnection.h"
#include "MainWindowUi.h"
#include "StoredProfiles.h"
#include "TDm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

// A window still open at destruction is closed as at termination, so it asks nothing; with no
// window, closeWindow only drops the prompt and the store.
MainWindowFixture::~MainWindowFixture()
{
    closeWindow(Closing::ByTermination);
    if (!FDir.isEmpty())
        QDir(FDir).removeRecursively();
}

QString MainWindowFixture::createDatabase(const QString& folder, const QString& file,
                                          const QStringList& statements, const std::function<QString()>& make)
{
    qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    // Failures of the embedded engine come back as the returned message instead of leaving the
    // test.
    try {
        FDir =
            QDir::tempPath() + QStringLiteral("/%1-%2").arg(folder).arg(QCoreApplication::applicationPid());
        if (!QDir().mkpath(FDir))
            return QStringLiteral("cannot make the folder ") + FDir;
        FDb = FDir + QLatin1Char('/') + file;
        // QFile::rename does not overwrite, so a file left from an earlier run under the same
        // process id would make the move fail.
        QFile::remove(FDb);
        const QString made = make ? make() : FEnv.createDatabase(file);
        if (!QFile::rename(made, FDb))
            return QStringLiteral("cannot move %1 to %2").arg(made, FDb);
        // The statements run on the file at its final path, after the move.
        fb::Connection c;
        c.attach(FDb, FbTestEnv::params());
        FbTestEnv::run(c, statements);
        c.detach();
    } catch (const std::exception& e) {
        return QStringLiteral("Embedded Firebird is not usable: ") + QString::fromUtf8(e.what());
    }
    return {};
}

QString MainWindowFixture::openWindow(const QString& profile)
{
    QFile::remove(SettingsStore::defaultFilePath());
    FStore = std::make_unique<SettingsStore>();
    if (!storeStartupProfile(*FStore, profile, FDb))
        return QStringLiteral("the profile %1 was refused").arg(profile);
    FPrompt = std::make_unique<ScriptedPrompt>();
    // The argument is empty, so the window takes its database from the start-up profile stored
    // just before.
    FWindow = std::make_unique<TAppMain>(*FStore, *FPrompt, QString());
    if (!FWindow->dm().isConnected())
        return QStringLiteral("the window did not connect: ") + ScriptedPrompt::describe(FPrompt->calls());
    return {};
}

bool MainWindowFixture::showWindow()
{
    FWindow->show();
    return QTest::qWaitForWindowExposed(FWindow.get());
}

QString MainWindowFixture::closeWindow(Closing how)
{
    if (FWindow) {
        TDm& dm = FWindow->dm();
        // The user's transaction is rolled back before the window ends.
        if (dm.IBTransaction.isActive())
            dm.IBTransaction.rollback();
        dm.FCommitRollback = false;
        if (how == Closing::ByUser)
            FWindow->close();
        else if (how == Closing::ByTermination)
            FWindow->closeForTermination();
        // Closing::Unclosed skips both branches above, so the window is destroyed without a close.
        FWindow.reset();
    }
    // The unexpected calls are read before the prompt is dropped.
    QString unexpected;
    if (FPrompt && !FPrompt->unexpectedCalls().isEmpty())
        unexpected = ScriptedPrompt::describe(FPrompt->unexpectedCalls());
    FPrompt.reset();
    FStore.reset();
    return unexpected;
}

void clickCatalogTable(const MainWindowUi& ui, const QString& item)
{
    QListWidget* list = ui.Catalog->ListTables;
    const QList<QListWidgetItem*> found = list->findItems(item, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(item));
    // Scrolling comes first because an item out of view has a visual rect outside the viewport,
    // and a click there would miss it.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QCOMPARE(list->currentItem(), found.first());
}
