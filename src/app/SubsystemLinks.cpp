/*
 * Implements each link interface by calling the subsystem controller that does the work. The
 * controller is looked up through the TAppMain reference at the moment of the call. The class
 * keeps no state besides that reference.
 */
#include "SubsystemLinks.h"

#include "DeferredErrors.h"
#include "ExecController.h"
#include "MetadataController.h"
#include "ResultExports.h"
#include "ScriptsController.h"
#include "TAppMain.h"
#include "TarnwickApplication.h"

SubsystemLinks::~SubsystemLinks()
{
    // qobject_cast gives null when the running application is not a TarnwickApplication; then
    // there is no filter to leave.
    if (auto* app = qobject_cast<TarnwickApplication*>(qApp))
        app->dropFailureFilter(this);
}

void SubsystemLinks::runStatements(const QString& sql)
{
    FWindow.exec().runner().ExecSQL(sql);
}

void SubsystemLinks::closeCellEditors()
{
    FWindow.exec().transactions().closeCellEditors();
}

bool SubsystemLinks::applyUpdates()
{
    return FWindow.exec().transactions().ApplyUpdates();
}

void SubsystemLinks::refreshRunCommands()
{
    FWindow.exec().runCommands().refreshRunCommands();
}

void SubsystemLinks::clearCatalog()
{
    FWindow.catalog().clearCatalog();
}

void SubsystemLinks::readCatalog()
{
    FWindow.catalog().readCatalog();
}

void SubsystemLinks::hideResults()
{
    FWindow.exec().runner().HideResults();
}

void SubsystemLinks::reconnect()
{
    FWindow.profiles().reconnect();
}

void SubsystemLinks::showTableMetadata(const QString& table)
{
    FWindow.metadata().showTableMetadata(table);
}

QString SubsystemLinks::runnableProfile() const
{
    // While the link is lost nothing can run.
    ProfilesController& profiles = FWindow.profiles();
    // An empty profile name tells the callers that nothing can run.
    return profiles.isConnectionLost() ? QString() : profiles.defaultDB();
}

bool SubsystemLinks::connectionLost(const std::exception& failure)
{
    return FWindow.profiles().connectionLost(failure);
}

bool SubsystemLinks::failureHandled(const std::exception& failure)
{
    // A failure counts as handled exactly when the profiles controller takes it as a lost
    // connection.
    return connectionLost(failure);
}

void SubsystemLinks::insertScript(TfrmSelect& window)
{
    FWindow.scripts().BtnInsertClick(window);
}

void SubsystemLinks::updateScript(TfrmSelect& window)
{
    FWindow.scripts().BtnUpdateClick(window);
}

void SubsystemLinks::exportCsv(TfrmSelect& window)
{
    FWindow.exports().BtnCSVClick(window);
}

void SubsystemLinks::exportXlsx(TfrmSelect& window)
{
    FWindow.exports().BtnToExcelClick(window);
}

void SubsystemLinks::exportOds(TfrmSelect& window)
{
    FWindow.exports().BtnToOpenClick(window);
}

void SubsystemLinks::runLine(int line)
{
    // Comes from a key filter inside Qt's event delivery: errors are reported after it.
    ExecController& exec = FWindow.exec();
    // The line number is captured by value, and the run goes through runDeferringErrors with the
    // exec controller as its context.
    runDeferringErrors(&exec, [&exec, line] { exec.runner().ExecRow(line); });
}

void SubsystemLinks::showSelectedTable()
{
    FWindow.catalog().ListTablesClick();
}
