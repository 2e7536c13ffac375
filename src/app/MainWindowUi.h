#pragma once

#include "CatalogPanel.h"

#include <QtGlobal>

class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
class QsciScintilla;

// The main window's controls, built in code the way a form designer would lay them out, and
// the subsystems' own panels placed among them. Subsystem controllers receive pointers into
// this struct; the window owns every widget.
struct MainWindowUi
{
    void setupUi(QMainWindow* window);
    // Places a subsystem's own panel across the window's width, below the tables and editors.
    void placeBelowWork(QWidget* panel);

    // Left panel
    QFrame* ScrollBoxFixed = nullptr;
    QToolButton* BtnDatabases = nullptr;
    QMenu* PopupDB = nullptr;
    QToolButton* BtnExportTo = nullptr;
    QToolButton* BtnUpdate = nullptr;
    QToolButton* BtnExecute = nullptr;
    QToolButton* BtnCommit = nullptr;
    QToolButton* BtnRollback = nullptr;
    QLabel* LabelDBName = nullptr;
    QLabel* LabelDBString = nullptr;
    QSplitter* SplitterLeft = nullptr;
    CatalogPanel* Catalog = nullptr; // the catalog browser's own panel, placed here

    // Right area
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* SpeedBarSql = nullptr;
    QSplitter* SplitterSql = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QTabWidget* PageControlConsultas = nullptr;
    QWidget* TabSheetCommands = nullptr; // filled by the statement runner
    QWidget* TabSheetError = nullptr;
    QWidget* PanelParamBy = nullptr;
    QWidget* TabSheetScript = nullptr;
    QWidget* SpeedBarScript = nullptr;
    QsciScintilla* MemoScript = nullptr;
    QWidget* TabSheetMetadata = nullptr;
    QsciScintilla* MemoMetadata = nullptr;
    QWidget* TabSheetInsertUpdate = nullptr;
    QsciScintilla* MemoInsertUpdate = nullptr;

    // Bottom
    QLabel* LabelPosicao = nullptr;

    // Menus and commands
    QMenu* MenuFile = nullptr;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuView = nullptr;
    QMenu* MenuAbout = nullptr;
    QAction* ActionDataBase = nullptr;
    QAction* ActionExportAll = nullptr;
    QAction* ActionClose = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionCommit = nullptr;
    QAction* ActionRollback = nullptr;
    QAction* ActionExecute = nullptr;
    QAction* ActionUpdate = nullptr;
    QAction* ActionDetails = nullptr;
    QAction* InternalTables1 = nullptr;
    QAction* ActionMetadata = nullptr;
    QAction* ActionAbout = nullptr;
    QAction* mDetails = nullptr; // the menu item of ActionDetails: the same action in Qt

private:
    QVBoxLayout* FBelowWork = nullptr;

    void setupLeftPanel(QWidget* parent);
    void setupRightArea(QWidget* parent);
    void setupActions(QMainWindow* window);
    void setupMenus(QMainWindow* window);
};
