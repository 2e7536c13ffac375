#pragma once

#include "WindowLinks.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <exception>

class PasswordProtector;
class Prompt;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QWidget;
class SettingsStore;
class TDm;

// The main window's pieces that show the connection.
struct ConnectionView
{
    QWidget* window = nullptr; // its caption shows the profile
    QLabel* LabelDBName = nullptr;
    QLabel* LabelDBString = nullptr;
    QMenu* PopupDB = nullptr;
    QAction* ActionUpdate = nullptr;
    QTabWidget* PageControlConsultas = nullptr;
};

// The catalog browser as a connection opens and closes.
class CatalogReading
{
public:
    virtual ~CatalogReading() = default;
    virtual void clearCatalog() = 0; // list, count label, catalog tables
    virtual void readCatalog() = 0;  // details, completion, table list; may throw
};

// The result area, whose cursors end with the connection.
class ResultsHiding
{
public:
    virtual ~ResultsHiding() = default;
    virtual void hideResults() = 0;
};

// Connection profiles and the connection itself: loading and saving the profiles, the
// drop-down of profiles, the database manager, connecting and disconnecting.
class ProfilesController : public QObject, public ProfileInUse
{
    Q_OBJECT
public:
    ProfilesController(TDm& dm, SettingsStore& store, Prompt& prompt, const PasswordProtector& protector,
                       ConnectionView view, PendingEdits& edits, ResultsHiding& results,
                       CatalogReading& catalog, RunCommandsRefresh& runCommands, QObject* parent = nullptr);

    const QString& defaultDB() const { return FDefaultDB; }
    QString profileInUse() const override { return FDefaultDB; }
    void setDefaultDB(const QString& name) { FDefaultDB = name; }

    void LoadDatabases();
    void SaveDatabases();
    void CreatePopupDB();
    // An item of the profile menu: the profile's name as stored (not the menu's caption, which
    // doubles "&") and its id; a null id is "<< Disconnected >>".
    void PopupDBItemClick(const QString& name, const QVariant& id);
    bool OpenDatabaseManager(const QString& text);
    void ConnectDB(const QString& db);
    // False when the user cancelled at the pending-changes question: nothing was closed.
    bool DisconnectDB();
    void ActionDataBaseExecute();
    // Detaches and attaches again with the parameters of the last connection, then starts
    // the default transaction; the catalog is not read here. Throws when the server refuses.
    // After a lost link this brings the window back to the connected state.
    void reconnect();

    // Told of a failure the user met. When it says the link to the server is gone, the
    // window shows the loss, the user is told once that F5 reconnects, and the dead
    // attachment is closed. True when this failure was such news; false for any other
    // failure, and for failures met while the loss is already known.
    bool connectionLost(const std::exception& failure);
    bool isConnectionLost() const { return FLost; }

    // The first profile whose database path equals the text exactly, made the current one;
    // empty when none.
    QString profileForDatabase(const QString& path);

private:
    void showProfile(const QString& name, const QString& connectionString);
    void showDisconnected();
    void showLost();
    // Closes the attachment; on a dead link the failure to detach is of no interest.
    void closeQuietly();
    void storeProfiles();
    void failedCatalogRead(const QString& profile, const std::exception& failure);
    void forgetLastConnection();
    bool askLogin(QString& userName, QString& password);

    TDm& FDm;
    SettingsStore& FStore;
    Prompt& FPrompt;
    const PasswordProtector& FProtector;
    ConnectionView FView;
    PendingEdits& FEdits;
    ResultsHiding& FResults;
    CatalogReading& FCatalog;
    RunCommandsRefresh& FRunCommands;
    QString FDefaultDB;
    // The last successful attach, for F5; cleared when the window no longer shows it.
    QString FLastDatabase;
    QStringList FLastParams;
    QString FLastName;
    bool FLost = false;
};
