#pragma once

#include "ExecView.h"

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

class QLabel;
class QMenu;
class QPlainTextEdit;
class ConnectionState;
class ResultWindows;
class RunCommandsRefresh;
class ScriptRunner;
class TDm;

namespace fb {
class Statement;
}

// Runs the SQL editor's text: cuts it into statements, defines and substitutes the SET
// parameters, opens queries in the numbered result windows, executes everything else in
// the default transaction, and logs what ran and what failed in the "Commands" and
// "Error" tabs.
class StatementRunner : public QObject
{
    Q_OBJECT
public:
    // script: the Execute command on the "Script" tab; runCommands: told after every run.
    StatementRunner(TDm& dm, ResultWindows& results, ExecView view, ConnectionState& connection,
                    RunCommandsRefresh& runCommands, ScriptRunner& script, QObject* parent = nullptr);
    ~StatementRunner() override;

    // Runs every statement of the text; failures are logged, not raised. Ignored (unless the
    // text names a ".XML" data file) while the Execute button is disabled. Starting the
    // default transaction is the one failure that escapes.
    void ExecSQL(const QString& SQLText);
    // 0: the caret line of MemoSql; 1..9: that line. Blank or missing lines run nothing.
    void ExecRow(int Row);
    // Hides the Commands, Error and result tabs and closes every result query.
    void HideResults();
    // The Execute command: the selection or whole text of the SQL editor, or the script.
    void ActionExecuteExecute();
    // Refreshes LabelParamBy from cdsParamBy and shows PanelParamBy only when it has text.
    void showParameters();

    void Linhaatual1Click() { ExecRow(0); }
    void Linha11Click() { ExecRow(1); }
    void Linha21Click() { ExecRow(2); }
    void Linha31Click() { ExecRow(3); }
    void Linha41Click() { ExecRow(4); }
    void Linha51Click() { ExecRow(5); }
    void Linha61Click() { ExecRow(6); }
    void Linha71Click() { ExecRow(7); }
    void Linha81Click() { ExecRow(8); }
    void Linha91Click() { ExecRow(9); }

    // "Executa por linha": "Linha atual" (Ctrl+0) and "Linha 1" ... "Linha 9" (Ctrl+1 ...), a
    // submenu for the SQL editor's pop-up menu. The window's key handling runs the same keys.
    QMenu* ExecutaPorLinha = nullptr;
    QPlainTextEdit* MemoRealSQL = nullptr;
    QPlainTextEdit* MemoErros = nullptr;
    QLabel* LabelParamBy = nullptr;

private:
    void RunStatement(const QString& S);
    void logCommand(const QString& statement, const QString& plan, qint64 elapsed);
    void logError(const QString& statement, const QString& message);
    // Asks the connection's owner; a loss stops the rest of the run.
    bool linkLost(const std::exception& e);
    void showTab(QWidget* tab);
    void captionTab(QWidget* tab, int count, const QString& word);
    void setupPanes();
    void setupMenu();

    TDm& FDm;
    ResultWindows& FResults;
    ExecView FView;
    ConnectionState& FConnection;
    RunCommandsRefresh& FRunCommands;
    ScriptRunner& FScript;
    std::unique_ptr<fb::Statement> FQueryScript;
    // State of one run.
    int FResultNumber = 1;
    int FCommandCount = 0;
    int FErrorCount = 0;
    bool FLinkLost = false;
    bool FCancelled = false;
};
