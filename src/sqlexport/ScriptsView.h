#pragma once

class QAction;
class QMainWindow;
class QTabWidget;
class QToolButton;
class QWidget;
class QsciScintilla;

// The main window's pieces that the script commands work on.
struct ScriptsView
{
    QMainWindow* window = nullptr; // owns the pop-up menu; its status bar shows progress
    QsciScintilla* MemoSql = nullptr;
    QsciScintilla* MemoScriptInsertUpdate = nullptr;
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabScriptInsertUpdate = nullptr;
    QToolButton* BtnExportTo = nullptr;
    QAction* mExport = nullptr; // File menu "&Export all selected datasets"
};
