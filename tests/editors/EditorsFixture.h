#pragma once

#include "EditorAreaPanel.h"
#include "EditorsController.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TextsFixture.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QTabWidget;
class QsciScintilla;

// One run of the window: the widgets the main window gives the editor workspace, the settings
// store at its default place, and the controller over them.
// What the window's keys asked of the other subsystems.
struct RecordedKeyTargets : EditorKeyTargets
{
    void runLine(int line) override { execRow << line; }
    void showSelectedTable() override { ++listClicks; }

    QList<int> execRow;
    int listClicks = 0;
};

class EditorsWindow
{
public:
    EditorsWindow();
    ~EditorsWindow();

    // What start-up and close call, in their order.
    void start();
    void shutdown();
    // Shows the window, makes it the active one and installs the key preview on the application.
    bool showWithKeys();

    EditorBar& sql() { return editors->barSql(); }
    EditorBar& script() { return editors->barScript(); }
    // The editor of a bar whose button shows this caption; -1 when none.
    static int numberOf(const EditorBar& bar, const QString& caption);
    static QToolButton* buttonOf(const EditorBar& bar, const QString& caption);
    static QString text(const QsciScintilla* editor);
    // The captions of the buttons that are down (a radio group has exactly one).
    static QStringList downCaptions(const EditorBar& bar);

    SettingsStore store;
    ScriptedPrompt prompt;
    QMainWindow window;
    EditorAreaPanel* area = nullptr;
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* TabSheetScript = nullptr;
    QWidget* TabSheetMetadata = nullptr;
    QWidget* TabSheetInsertUpdate = nullptr;
    QWidget* SpeedBarSql = nullptr;
    QWidget* SpeedBarScript = nullptr;
    QWidget* PanelParamBy = nullptr;
    QsciScintilla* MemoSql = nullptr;
    QsciScintilla* MemoScript = nullptr;
    QsciScintilla* MemoMetadata = nullptr;
    QsciScintilla* MemoInsertUpdate = nullptr;
    QLabel* LabelPosicao = nullptr;
    QListWidget* ListTables = nullptr;
    QAction* ActionExecute = nullptr;
    QAction* ActionDetails = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionUpdate = nullptr;
    RecordedKeyTargets keyTargets;
    std::unique_ptr<EditorsController> editors;
};
