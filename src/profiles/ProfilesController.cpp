#include "ProfilesController.h"

#include "FbSession.h"

#include "FbError.h"
#include "Profiles.h"
#include "Prompt.h"
#include "TDm.h"
#include "TfrmDatabases.h"
#include "TfrmLogin.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace {

const QString kCaption = QStringLiteral("Tarnwick - FireBird Database Manager Tool");
const QString kLost = QStringLiteral("connection lost");

QString field(const TMemTable& t, const char* name)
{
    return t.asString(QLatin1String(name));
}

// Makes current the first profile without a database; false when there is none.
bool locateBlank(TMemTable& t)
{
    const int db = t.fieldIndex(QStringLiteral("DbDatabase"));
    for (int row = 0; row < t.recordCount(); ++row)
        if (t.valueAt(row, db).toString().isEmpty())
            return t.moveTo(row);
    return false;
}

} // namespace

ProfilesController::ProfilesController(TDm& dm, SettingsStore& store, Prompt& prompt,
                                       const PasswordProtector& protector, ConnectionView view,
                                       PendingEdits& edits, ResultsHiding& results, CatalogReading& catalog,
                                       RunCommandsRefresh& runCommands, QObject* parent)
    : QObject(parent), FDm(dm), FStore(store), FPrompt(prompt), FProtector(protector), FView(view),
      FEdits(edits), FResults(results), FCatalog(catalog), FRunCommands(runCommands)
{
}

void ProfilesController::LoadDatabases()
{
    const bool olderMet = Profiles::load(FStore, FProtector, FDm.cdsDatabases);
    CreatePopupDB();
    // Passwords of an older store are protected now; which profile is remembered stays as it was.
    if (olderMet)
        storeProfiles();
}

void ProfilesController::SaveDatabases()
{
    TMemTable& t = FDm.cdsDatabases;
    FDefaultDB = t.isEmpty() ? QString() : field(t, "DbName");
    // Back to this very profile: an older one may carry the same name.
    const QVariant id = t.isEmpty() ? QVariant() : t.value(QStringLiteral("id"));
    storeProfiles();
    if (id.isNull() || !t.locate(QStringLiteral("id"), id))
        t.locate(QStringLiteral("DbName"), FDefaultDB);
}

void ProfilesController::storeProfiles()
{
    try {
        Profiles::save(FStore, FProtector, FDm.cdsDatabases);
    } catch (const std::exception& e) {
        // The previous profiles stay on disk; the list in memory is still the user's.
        FPrompt.error(QStringLiteral("The connection profiles could not be saved."),
                      QString::fromUtf8(e.what()));
    }
}

void ProfilesController::CreatePopupDB()
{
    TMemTable& t = FDm.cdsDatabases;
    QMenu* menu = FView.PopupDB;
    menu->clear();
    const QString remembered = t.isEmpty() ? QString() : field(t, "DbName");
    // The profile rides in the item: its name in the data (the caption doubles "&" so that Qt
    // shows it instead of making it a shortcut) and its id, whatever other profile shares the name.
    auto add = [this, menu](const QString& name, const QVariant& id) {
        QString caption = name;
        QAction* item = menu->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(name);
        connect(item, &QAction::triggered, this, [this, name, id] { PopupDBItemClick(name, id); });
    };
    add(Profiles::Disconnected, QVariant());
    menu->addSeparator();
    const int nameField = t.fieldIndex(QStringLiteral("DbName"));
    const int idField = t.fieldIndex(QStringLiteral("id"));
    for (int row = 0; row < t.recordCount(); ++row)
        add(t.valueAt(row, nameField).toString(), t.valueAt(row, idField));
    t.locate(QStringLiteral("DbName"), remembered);
}

void ProfilesController::PopupDBItemClick(const QString& name, const QVariant& id)
{
    // The id finds the profile even when another one shares its name.
    if (!id.isNull())
        FDm.cdsDatabases.locate(QStringLiteral("id"), id);
    ConnectDB(name);
}

bool ProfilesController::OpenDatabaseManager(const QString& text)
{
    TMemTable& t = FDm.cdsDatabases;
    // A database named on the command line gets a new profile for it; opening the manager
    // otherwise adds nothing (New does).
    if (text.size() > Profiles::MaxDatabaseLength) {
        // Cut, it would name another file and fail as if the password were wrong.
        FPrompt.error(QStringLiteral("The database path is %1 characters long; a profile holds at most %2.")
                          .arg(text.size())
                          .arg(Profiles::MaxDatabaseLength),
                      text);
        return false;
    }
    if (text.isEmpty())
        locateBlank(t);
    else if (!t.locate(QStringLiteral("DbName"), text)) {
        t.append();
        t.setValue(QStringLiteral("DbDatabase"), text);
    }
    TfrmDatabases dialog(t, FPrompt, FStore, FView.window);
    return FPrompt.runModal(dialog) == QDialog::Accepted;
}

void ProfilesController::ActionDataBaseExecute()
{
    FDm.cdsDatabases.locate(QStringLiteral("DbName"), FDefaultDB);
    if (OpenDatabaseManager(QString())) {
        FDefaultDB = field(FDm.cdsDatabases, "DbName");
        SaveDatabases();
    } else {
        LoadDatabases();
    }
    ConnectDB(FDefaultDB);
    CreatePopupDB();
}

QString ProfilesController::profileForDatabase(const QString& path)
{
    TMemTable& t = FDm.cdsDatabases;
    const int db = t.fieldIndex(QStringLiteral("DbDatabase"));
    const int name = t.fieldIndex(QStringLiteral("DbName"));
    for (int row = 0; row < t.recordCount(); ++row) {
        if (t.valueAt(row, db).toString() == path) {
            // Current, so ConnectDB takes this profile even where another shares its name.
            t.moveTo(row);
            return t.valueAt(row, name).toString();
        }
    }
    return QString();
}

bool ProfilesController::askLogin(QString& userName, QString& password)
{
    TfrmLogin login(FView.window);
    if (FPrompt.runModal(login) != QDialog::Accepted)
        return false;
    userName = login.userName();
    password = login.password();
    return true;
}

void ProfilesController::ConnectDB(const QString& db)
{
    if (db == Profiles::Disconnected) {
        DisconnectDB();
        return;
    }
    TMemTable& t = FDm.cdsDatabases;
    // The current profile when it has the name: the one the user just chose or saved.
    if ((t.isEmpty() || field(t, "DbName") != db) && !t.locate(QStringLiteral("DbName"), db))
        return;
    if (!DisconnectDB())
        return;

    if (!field(t, "DbDatabase").isEmpty()) {
        QString userName = field(t, "DbUserName");
        QString password = field(t, "DbPassword");
        if (userName.isEmpty() || password.isEmpty())
            askLogin(userName, password); // cancelled: the profile's own values are tried
        const QStringList params = Profiles::connectionParams(userName, password, field(t, "DbCharacterSet"));
        FDefaultDB = field(t, "DbName");
        try {
            FDm.connect(field(t, "DataBaseName"), params);
            FLastDatabase = field(t, "DataBaseName");
            FLastParams = params;
            FLastName = field(t, "DbName");
        } catch (const fb::Error& e) {
            // The fixed text stays; the server's words tell a missing file from a wrong password.
            if (!fb::Session::isCancellation(e))
                FPrompt.error(QStringLiteral("Error connecting Database. Check user name and password."),
                              e.message());
            t.first();
            return;
        }
        FView.ActionUpdate->setEnabled(true);
        try {
            FDm.startTransaction();
            FCatalog.readCatalog();
            FRunCommands.refreshRunCommands();
        } catch (const std::exception& e) {
            // The window ends disconnected and says why; the profile is not remembered, so the
            // next start does not repeat the failure.
            try {
                FDm.rollbackTransaction();
            } catch (const fb::Error&) {
                // Ended with the attachment below.
            }
            closeQuietly();
            forgetLastConnection();
            failedCatalogRead(field(t, "DbName"), e);
            return;
        }
    }
    showProfile(field(t, "DbName"), field(t, "DataBaseName"));
    FDm.commitTransaction();
    FRunCommands.refreshRunCommands();
}

bool ProfilesController::DisconnectDB()
{
    FEdits.closeCellEditors();
    if (FDm.FCommitRollback) {
        try {
            if (!FEdits.applyUpdates())
                return false;
        } catch (const fb::Error& e) {
            // Over a dead link the pending changes are gone with the server's transaction.
            if (!e.isConnectionLoss())
                throw;
            FDm.FCommitRollback = false;
        }
    }
    FDefaultDB.clear();
    forgetLastConnection();
    FResults.hideResults();
    FView.ActionUpdate->setEnabled(false);
    FCatalog.clearCatalog();
    if (FView.PageControlConsultas)
        FView.PageControlConsultas->setCurrentIndex(0);
    try {
        closeQuietly();
    } catch (...) {
        showDisconnected();
        FRunCommands.refreshRunCommands();
        throw;
    }
    showDisconnected();
    FRunCommands.refreshRunCommands();
    return true;
}

void ProfilesController::reconnect()
{
    if (FLastDatabase.isEmpty())
        return;
    // The result windows' cursors die with the connection, as on a disconnect.
    FResults.hideResults();
    closeQuietly();
    FDm.connect(FLastDatabase, FLastParams);
    FDm.startTransaction();
    if (!FLost)
        return;
    FLost = false;
    showProfile(FLastName, FLastDatabase);
    FView.ActionUpdate->setEnabled(true);
    FRunCommands.refreshRunCommands();
}

bool ProfilesController::connectionLost(const std::exception& failure)
{
    const auto* error = dynamic_cast<const fb::Error*>(&failure);
    if (!error || !error->isConnectionLoss())
        return false;
    // Once told, the user sees later failures (F5 while the server is still away) as they are.
    if (FLost || FLastDatabase.isEmpty())
        return false;
    FLost = true;
    FDm.FCommitRollback = false;
    try {
        closeQuietly();
    } catch (const std::exception&) {
        // Whatever the dead attachment says, it is gone.
    }
    FResults.hideResults();
    FRunCommands.refreshRunCommands();
    FView.ActionUpdate->setEnabled(true);
    showLost();
    FPrompt.error(QStringLiteral("The connection to the database was lost. Press F5 (Update) to reconnect "
                                 "when the server is back."),
                  error->message());
    return true;
}

void ProfilesController::failedCatalogRead(const QString& profile, const std::exception& failure)
{
    FDefaultDB.clear();
    FView.ActionUpdate->setEnabled(false);
    FCatalog.clearCatalog();
    showDisconnected();
    FRunCommands.refreshRunCommands();
    const auto* error = dynamic_cast<const fb::Error*>(&failure);
    FPrompt.error(QStringLiteral("The database of profile \"%1\" could not be read; the window stays "
                                 "disconnected.")
                      .arg(profile),
                  error ? error->message() : QString::fromUtf8(failure.what()));
}

void ProfilesController::closeQuietly()
{
    try {
        FDm.disconnect();
    } catch (const fb::Error& e) {
        if (!e.isConnectionLoss())
            throw;
    }
}

void ProfilesController::forgetLastConnection()
{
    FLastDatabase.clear();
    FLastParams.clear();
    FLastName.clear();
    FLost = false;
}

void ProfilesController::showProfile(const QString& name, const QString& connectionString)
{
    FView.LabelDBName->setText(name);
    FView.LabelDBString->setText(connectionString);
    FView.window->setWindowTitle(kCaption + QStringLiteral(" - [") + name + QStringLiteral("]"));
}

void ProfilesController::showLost()
{
    FView.LabelDBName->setText(FLastName + QStringLiteral(" - ") + kLost);
    FView.LabelDBString->setText(FLastDatabase);
    FView.window->setWindowTitle(kCaption + QStringLiteral(" - [") + FLastName + QStringLiteral("] - ") +
                                 kLost);
}

void ProfilesController::showDisconnected()
{
    FView.LabelDBName->setText(Profiles::Disconnected);
    FView.LabelDBString->clear();
    FView.window->setWindowTitle(kCaption);
}
