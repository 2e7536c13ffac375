#pragma once

#include "CatalogController.h"
#include "EditorKeys.h"
#include "ProfilesController.h"
#include "RunCommandState.h"
#include "TarnwickApplication.h"
#include "TfrmSelect.h"
#include "WindowLinks.h"

class TAppMain;

// Every link the main window's subsystems ask for, each passed on to the subsystem that does
// the work. The subsystems are made one after the other and ask for one another both ways,
// so they are reached through the window when a link is used, never while they are made.
class SubsystemLinks : public StatementRunning,
                       public PendingEdits,
                       public RunCommandsRefresh,
                       public CatalogReading,
                       public ResultsHiding,
                       public Reconnecting,
                       public TableMetadataShowing,
                       public ConnectionState,
                       public ResultCommands,
                       public EditorKeyTargets,
                       public FailureFilter
{
public:
    explicit SubsystemLinks(TAppMain& window) : FWindow(window) {}
    // Takes itself out of the application's failure filter, also when the window's
    // construction failed halfway (then the window's destructor does not run).
    ~SubsystemLinks() override;

    void runStatements(const QString& sql) override;
    void closeCellEditors() override;
    bool applyUpdates() override;
    void refreshRunCommands() override;
    void clearCatalog() override;
    void readCatalog() override;
    void hideResults() override;
    void reconnect() override;
    void showTableMetadata(const QString& table) override;
    QString runnableProfile() const override;
    bool connectionLost(const std::exception& failure) override;
    bool failureHandled(const std::exception& failure) override;
    void insertScript(TfrmSelect& window) override;
    void updateScript(TfrmSelect& window) override;
    void exportCsv(TfrmSelect& window) override;
    void exportXlsx(TfrmSelect& window) override;
    void exportOds(TfrmSelect& window) override;
    void runLine(int line) override;
    void showSelectedTable() override;

private:
    TAppMain& FWindow;
};
