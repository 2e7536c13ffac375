#pragma once

class QAction;
class QTabWidget;
class QToolButton;
class QWidget;
class QsciScintilla;

// The main window's pieces that the statement runner and transaction control work on.
struct ExecView
{
    QWidget* window = nullptr; // owns the "Executa por linha" menu
    QsciScintilla* MemoSql = nullptr;
    QsciScintilla* MemoScript = nullptr;
    QTabWidget* PageControlScript = nullptr; // first tab: the SQL editor; second: the script
    QTabWidget* PageControlConsultas = nullptr;
    QWidget* TabSheetCommands = nullptr; // empty pages with a layout; the runner fills them
    QWidget* TabSheetError = nullptr;
    QWidget* PanelParamBy = nullptr; // empty panel with a layout
    QToolButton* BtnExecute = nullptr;
    QToolButton* BtnCommit = nullptr;
    QToolButton* BtnRollback = nullptr;
    QAction* ActionExecute = nullptr;
    QAction* ActionCommit = nullptr;
    QAction* ActionRollback = nullptr;
};
