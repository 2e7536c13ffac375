#pragma once

#include "MainWindowUi.h"
#include "SubsystemLinks.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class CatalogController;
class EditorsController;
class ExecController;
class MetadataController;
class PasswordProtector;
class ProfilesController;
class SearchController;
class ScriptsController;
class ResultExports;
class Prompt;
class SessionWatch;
class SettingsStore;
class TDm;
class WindowPlacement;

// The main window: composes the subsystems and runs the window's life from creation to
// close. Behaviour of the subsystems lives in their controllers, not here.
class TAppMain : public QMainWindow
{
    Q_OBJECT
public:
    TAppMain(SettingsStore& store, Prompt& prompt, const QString& firstArgument, QWidget* parent = nullptr);
    ~TAppMain() override;

    const MainWindowUi& ui() const { return FUi; }
    TDm& dm() { return *FDm; }
    ProfilesController& profiles() { return *FProfiles; }
    CatalogController& catalog() { return *FCatalog; }
    MetadataController& metadata() { return *FMetadata; }
    ExecController& exec() { return *FExec; }
    EditorsController& editors() { return *FEditors; }
    SearchController& search() { return *FSearch; }
    ScriptsController& scripts() { return *FScripts; }
    ResultExports& exports() { return *FExports; }
    const QString& defaultDB() const;

    // Ends the program at a terminate signal: no question is asked, but the
    // user's values are stored as on a normal close; then the connection is closed.
    void closeForTermination();

public slots:
    void ActionCloseExecute();
    void ActionDetailsExecute();
    void ActionAboutExecute();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& firstArgument);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void endConnectionForTermination();
    void connectActions();
    void interpretArgument(const QString& argument);
    int leftPanelWidth() const;
    void wireSubsystems();
    void wireProfiles();
    void wireCatalog();
    void wireMetadata();
    void wireExec();
    void wireResults();
    void wireEditors();
    void wireSearch();
    void wireScripts();
    void wireSession();
    void applyPlacement();
    void reportCloseFailures(const QStringList& failures);
    WindowPlacement placement();

    MainWindowUi FUi;
    SettingsStore& FStore;
    Prompt& FPrompt;
    std::unique_ptr<TDm> FDm;
    std::unique_ptr<PasswordProtector> FProtector;
    // How the subsystems reach one another; it outlives them all.
    SubsystemLinks FLinks{*this};
    // The controllers hold the data module and lean on the ones declared before them, so they
    // go in the reverse order, before the data module and before the window's widgets.
    std::unique_ptr<ProfilesController> FProfiles;
    std::unique_ptr<CatalogController> FCatalog;
    std::unique_ptr<MetadataController> FMetadata;
    std::unique_ptr<ExecController> FExec;
    std::unique_ptr<ResultExports> FExports;
    std::unique_ptr<EditorsController> FEditors;
    std::unique_ptr<ScriptsController> FScripts;
    std::unique_ptr<SearchController> FSearch;
    SessionWatch* FWatch = nullptr;

    int FFormSelectCount = 0;
    QString FFileSelect;
    QString FFileScript;
    QString FOldCompletion;
    QStringList FOrderSql;
    QStringList FOrderScript;
    int FDefaultSQLSql = 0;
    int FDefaultSQLScript = 0;

    // Held only while the window is created.
    QString FRememberedTable;
    int FRememberedTopIndex = 0;

    bool FShownOnce = false;
    bool FClosing = false;
    bool FTerminating = false;
    bool FCloseWhenIdle = false;
};
