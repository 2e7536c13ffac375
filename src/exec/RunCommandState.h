#pragma once

#include "ExecView.h"
#include "WindowLinks.h"

#include <QString>
#include <exception>

class TDm;

// What running SQL asks of the owner of the connection.
class ConnectionState
{
public:
    virtual ~ConnectionState() = default;
    // The profile statements may run on: empty while none is chosen or the link is lost.
    virtual QString runnableProfile() const = 0;
    // Told of every failure of a run; true when it meant the link to the server is gone (the
    // user has been told): the run stops there.
    virtual bool connectionLost(const std::exception& failure) = 0;
};

// The one place that decides whether Execute, Commit and Rollback can be used: Commit and
// Rollback follow the user's transaction, Execute a profile statements may run on; while
// the database works none of them. Everything that changes one of these asks it to look
// again. The buttons follow; the commands (menu entries, keys) stay enabled while the
// session is idle and check for themselves.
class RunCommandState : public RunCommandsRefresh
{
public:
    RunCommandState(TDm& dm, ExecView view, ConnectionState& connection);

    void refreshRunCommands() override;

private:
    TDm& FDm;
    ExecView FView;
    ConnectionState& FConnection;
};
