#pragma once

#include <QString>

// What the main window's subsystems ask of one another. A subsystem takes the links it
// needs by reference in its constructor, so a link nobody made does not compile; the window
// makes them all (src/app/SubsystemLinks). Links only one subsystem asks for are declared beside
// it.

// Runs SQL text as the Execute command does: results, log and errors in the result area.
class StatementRunning
{
public:
    virtual ~StatementRunning() = default;
    virtual void runStatements(const QString& sql) = 0;
};

// The connection profile chosen; empty when none is.
class ProfileInUse
{
public:
    virtual ~ProfileInUse() = default;
    virtual QString profileInUse() const = 0;
};

// The result windows' edits not yet committed.
class PendingEdits
{
public:
    virtual ~PendingEdits() = default;
    // Closes an open cell editor as Enter would, before the pending flag is read; throws,
    // leaving the editor open, when its text is no value.
    virtual void closeCellEditors() = 0;
    // "Apply updates ?": Yes commits, No rolls back; false when the user cancelled.
    virtual bool applyUpdates() = 0;
};

// Execute, Commit and Rollback follow the session, the user's transaction and the profile in
// use; whoever changes one of them asks for a new look.
class RunCommandsRefresh
{
public:
    virtual ~RunCommandsRefresh() = default;
    virtual void refreshRunCommands() = 0;
};
