#pragma once

#include "CatalogPanel.h"
#include "EditorAreaPanel.h"
#include "ResultAreaPanel.h"

#include <QtGlobal>

class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The main window's own controls (the command strip, the connection box, menus and actions),
// built in code the way a form designer would lay them out, and the subsystems' panels placed
// among them: the catalog's on the left, the editor area on the right with the result area
// below its SQL editor. The window owns every widget.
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

    // Right area: the editor area, with the result area below its SQL editor
    EditorAreaPanel* Editors = nullptr;
    ResultAreaPanel* Results = nullptr;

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
