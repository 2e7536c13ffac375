#pragma once

#include "EditorBar.h"
#include "EditorBarCommands.h"
#include "EditorKeys.h"
#include "EditorStatus.h"
#include "WordFinder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Prompt;
class QAction;
class QLabel;
class QListWidget;
class QTabWidget;
class QTimer;
class QWidget;
class QsciScintilla;
class SettingsStore;

// The main window's pieces the editor workspace works on.
struct EditorsView
{
    QWidget* window = nullptr;
    QTabWidget* PageControlScript = nullptr;
    QWidget* TabSheetSql = nullptr;
    QWidget* TabSheetScript = nullptr;
    QWidget* TabSheetMetadata = nullptr;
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
};

// The editor workspace: the named SQL and script editors on their bars with the bar commands,
// the stored script text, the editors' shared settings and caret display, the window shortcuts
// and the jump to the word at the caret.
class EditorsController : public QObject
{
    Q_OBJECT
public:
    // dataFolder: where the editors' text files lie.
    EditorsController(SettingsStore& store, Prompt& prompt, EditorsView view, EditorKeyTargets& keyTargets,
                      const QString& dataFolder = defaultDataFolder(), QObject* parent = nullptr);
    ~EditorsController() override;

    // <XDG data>/tarnwick
    static QString defaultDataFolder();

    // Install on the application object: qApp->installEventFilter(&keyHandler()).
    EditorKeys& keyHandler() { return *FKeys; }

    // Start-up, in this order: LoadScript, LoadSpeedBarSql, LoadSpeedBarScript.
    // Close, in this order: SaveScript, SaveSpeedBarSql, SaveSpeedBarScript.
    // The saves throw SettingsError or EditorFileError when something could not be written.
    void LoadScript();
    void SaveScript();
    void LoadSpeedBarSql() { FBarSql->LoadSpeedBar(); }
    void LoadSpeedBarScript() { FBarScript->LoadSpeedBar(); }
    void SaveSpeedBarSql() { FBarSql->SaveSpeedBar(); }
    void SaveSpeedBarScript() { FBarScript->SaveSpeedBar(); }
    // Why editor text files could not be read at the last loads of the bars; empty when all could.
    QStringList readProblems() const;

    // Changed texts are written this long after typing pauses, and at least this often while
    // typing goes on, so a crash loses only the last moments of typing.
    static constexpr int AutosavePause = 300;    // ms
    static constexpr int AutosaveLongest = 5000; // ms
    // Writes what changed on both bars now; failures go to standard error (the close reports them).
    void autosave();

    void PopupSpeedBarInsertSqlItemClick() { FCommandsSql->PopupSpeedBarInsertItemClick(); }
    void RenameAbaSqlClick() { FCommandsSql->RenameAbaClick(); }
    void RenameAbaScriptClick() { FCommandsScript->RenameAbaClick(); }
    void DeleteAbaSqlClick() { FCommandsSql->DeleteAbaClick(); }

    // Bars and their commands; the advanced find reads every buffer and caption of barSql().
    EditorBar& barSql() { return *FBarSql; }
    EditorBar& barScript() { return *FBarScript; }
    EditorBarCommands& commandsSql() { return *FCommandsSql; }
    EditorBarCommands& commandsScript() { return *FCommandsScript; }

    // FRow: the caret line of MemoSql, from 1; running the caret line needs it.
    int row() const { return FStatus->row(); }
    // The jump to the word at the caret (Ctrl+Shift+Up/Down).
    const WordFinder& wordFinder() const { return *FFinder; }

private:
    void textEdited();

    SettingsStore& FStore;
    QTimer* FAutosave = nullptr;
    QElapsedTimer FUnsavedSince;
    QStringList FAutosaveFailures;
    EditorsView FView;
    EditorBar* FBarSql = nullptr;
    EditorBar* FBarScript = nullptr;
    EditorBarCommands* FCommandsSql = nullptr;
    EditorBarCommands* FCommandsScript = nullptr;
    EditorStatus* FStatus = nullptr;
    EditorKeys* FKeys = nullptr;
    std::unique_ptr<WordFinder> FFinder;
};
