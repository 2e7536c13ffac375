#pragma once

#include "WindowLinks.h"

#include "ScriptsView.h"

#include <QObject>
#include <functional>

class Prompt;
class QAction;
class QMenu;
class ResultWindows;
class ScriptLines;
class TDm;
class TfrmSelect;

// The script commands: the "Insert" and "Update" buttons of every result window, the export
// of the current result or of several selects as an INSERT script (pop-up pmExporta), and
// "Limpa select" for the SQL editor. Scripts land in the "Script Insert/Update" tab.
class ScriptsController : public QObject
{
    Q_OBJECT
public:
    // runCommands: told after the default transaction was started for an export.
    ScriptsController(TDm& dm, Prompt& prompt, ResultWindows& results, ScriptsView view,
                      RunCommandsRefresh& runCommands, QObject* parent = nullptr);
    ~ScriptsController() override;

    // Handlers of a result window's buttons.
    void BtnInsertClick(TfrmSelect& window);
    void BtnUpdateClick(TfrmSelect& window);

    // Opens pmExporta at the mouse pointer, "Script ( Select atual )" shown only while a
    // result tab whose query or copy is open is the active one.
    void BtnExportarClick();
    void mScriptClick() { ExportaDadosSql(true); }
    void mScriptSelectsClick() { ExportaDadosSql(false); }
    // true: the active result window's rows; false: the rows of every select of the SQL
    // editor's selection (or whole text), one block after the other.
    void ExportaDadosSql(bool automatico);
    void Limpaselect1Click();

    QMenu* pmExporta = nullptr;
    QAction* mScript = nullptr;
    QAction* mScriptSelects = nullptr;
    QAction* Limpaselect1 = nullptr; // for the SQL editor's pop-up menu

private:
    void runGenerator(TfrmSelect& window, bool update);
    void showScriptTab(bool activate);
    bool activeResultOpen() const;

    TDm& FDm;
    Prompt& FPrompt;
    ResultWindows& FResults;
    ScriptsView FView;
    RunCommandsRefresh& FRunCommands;
};
