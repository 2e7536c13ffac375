#pragma once

#include "ExecController.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "MainWindowUi.h"
#include "ScriptedPrompt.h"
#include "TDm.h"

#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <memory>

class QAbstractItemView;
class QModelIndex;
class QWidget;
class TfrmSelect;

// The profile in use is the fixture's own; no failure means a lost link here (the window's
// answer to a lost link is tested through the window).
class FixtureConnection : public ConnectionState
{
public:
    explicit FixtureConnection(const QString& profile) : FProfile(profile) {}
    QString runnableProfile() const override { return FProfile; }
    bool connectionLost(const std::exception&) override { return false; }

private:
    const QString& FProfile;
};

// The script and export buttons do nothing here; they are tested through the window.
class NoResultCommands : public ResultCommands
{
public:
    void insertScript(TfrmSelect&) override {}
    void updateScript(TfrmSelect&) override {}
    void exportCsv(TfrmSelect&) override {}
    void exportXlsx(TfrmSelect&) override {}
    void exportOds(TfrmSelect&) override {}
};

// The real main window's widgets with the runner, transaction control and result windows
// over a fresh embedded database; a second connection sees only what was committed.
struct ExecFixture
{
    // Tables: ORDERS, STOCK and ITEMS with primary keys (ITEMS with an exact NUMERIC and a
    // text BLOB), T without one, and the sequence G.
    static QStringList schema();

    ExecFixture();
    ~ExecFixture();

    // Creates the database and attaches both connections; throws fb::Error when Firebird
    // cannot be reached.
    void setUp(const QStringList& statements = schema());
    // The same on a database that exists already (a server's), attached with these parameters.
    void setUpOn(const QString& databaseName, const QStringList& params, const QStringList& statements);
    // The start of a test of the result grid: the schema and these tables, these rows committed
    // from the second connection, and the window at this size, shown and active. Throws as
    // setUp does, and std::runtime_error when the window does not become active.
    void setUpShown(const QStringList& tables, const QStringList& rows, QSize size);
    // Committed from the second connection.
    void commitOther(const QStringList& statements);
    // What the second connection sees: first column, as text.
    QStringList seenByOthers(const QString& select);
    // What the user's transaction sees (its own uncommitted work included).
    QStringList seenHere(const QString& select);

    // Captions of the visible tabs of PageControlConsultas, in order.
    QStringList visibleTabs() const;
    QString activeTab() const;
    bool tabVisible(QWidget* tab) const;
    QString tabText(QWidget* tab) const;
    QString commandsLog() const;
    QString errorLog() const;

    StatementRunner& runner() { return exec->runner(); }
    TransactionController& transactions() { return exec->transactions(); }
    ResultWindows& results() { return exec->results(); }
    TfrmSelect* window(int number);

    FbTestEnv env;
    QString database;
    QString profile = QStringLiteral("test"); // the profile in use; empty = none
    std::unique_ptr<QMainWindow> mainWindow;
    MainWindowUi ui;
    std::unique_ptr<TDm> dm;
    ScriptedPrompt prompt;
    FixtureConnection connection{profile};
    NoResultCommands resultCommands;
    std::unique_ptr<ExecController> exec;
    std::unique_ptr<fb::Connection> other;
};

// The grid's own editor for a cell, opened as a user does (current cell, F2); null when the
// cell opens none.
QWidget* openCellEditor(QAbstractItemView* view, const QModelIndex& index);
// Replaces the editor's whole text by typing.
void typeIntoEditor(QWidget* editor, const QString& text);
// What the application's handler would be given after a command returned: an error the
// command posted is thrown when the posted events are sent. Empty when none.
QString reportedError();

// Fails the test with the reason (Firebird's message, mostly) when a step of the set-up fails.
#define EXEC_FIXTURE_TRY(step)                                                                               \
    try {                                                                                                    \
        step;                                                                                                \
    } catch (const std::exception& e) {                                                                      \
        QFAIL(qPrintable(QStringLiteral("The set-up failed: ") + QString::fromUtf8(e.what())));              \
    }
#define EXEC_FIXTURE_SET_UP(fixture, ...) EXEC_FIXTURE_TRY((fixture).setUp(__VA_ARGS__))
#define EXEC_FIXTURE_SET_UP_SHOWN(fixture, ...) EXEC_FIXTURE_TRY((fixture).setUpShown(__VA_ARGS__))
