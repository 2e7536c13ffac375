/*
 * Builds INSERT or UPDATE scripts from result rows and shows them in the script tab's editor. A
 * button handler gets a result window's rows through scriptRowsOf, freezes that window's grid and
 * shows progress while a generator turns the rows into lines, then replaces the editor's text with
 * them in one step. The export can instead run each statement of the SQL editor, or of its
 * selection, in result window 1 and append one insert script per statement. The constructor builds
 * the export menu, wires it and the view's buttons, and creates the action that passes each line
 * of the SQL editor through limpaSelectLine.
 */
#include "ScriptsController.h"

#include "CodeCleanup.h"
#include "EditableCopy.h"
#include "JvDualListDialogUpdate.h"
#include "MemTable.h"
#include "ResultQuery.h"
#include "ResultRows.h"
#include "ResultWindows.h"
#include "ScriptEditor.h"
#include "ScriptGenerator.h"
#include "SqlStatements.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <QAction>
#include <QCursor>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

namespace {

// The grid does not repaint while its rows are walked.
class GridFrozen
{
public:
    // Remembers whether updates were on, so a grid that was already frozen stays frozen
    // afterwards. A null grid is allowed and left alone.
    explicit GridFrozen(QWidget* grid) : FGrid(grid), FWas(grid && grid->updatesEnabled())
    {
        if (FGrid)
            FGrid->setUpdatesEnabled(false);
    }
    ~GridFrozen()
    {
        if (FGrid)
            FGrid->setUpdatesEnabled(FWas);
    }
    // Not copyable, so updates are restored exactly once.
    GridFrozen(const GridFrozen&) = delete;
    GridFrozen& operator=(const GridFrozen&) = delete;

private:
    QWidget* FGrid;
    bool FWas;
};

// The rows a script is made of: the editable copy while the window is in edit mode, as the
// file exports take it (its record being edited posted first, as moving on would), else the
// query when it is open, else the copy left after the query closed. Null when none is open.
std::unique_ptr<ScriptRows> scriptRowsOf(TfrmSelect& window)
{
    // Edit mode reads the editable copy. A record still being edited is posted first, so its
    // values are in the script.
    if (window.isEditMode() && window.copy().isOpen()) {
        TMemTable* table = window.cdsQuery();
        if (table && table->state() != TMemTable::State::Browse)
            table->post();
        return std::make_unique<CopyRows>(window.copy());
    }
    if (window.Query()->isOpen()) {
        // The rows still in the cursor come first, in the background with Cancel.
        window.Query()->fetchAll();
        return std::make_unique<QueryRows>(*window.Query());
    }
    if (window.copy().isOpen())
        return std::make_unique<CopyRows>(window.copy());
    return nullptr;
}

} // namespace

ScriptsController::ScriptsController(TDm& dm, Prompt& prompt, ResultWindows& results, ScriptsView view,
                                     RunCommandsRefresh& runCommands, QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FResults(results), FView(view), FRunCommands(runCommands)
{
    // The menu is parented to the view's window, and the actions added to it belong to the menu.
    pmExporta = new QMenu(FView.window);
    pmExporta->setObjectName(QStringLiteral("pmExporta"));
    mScript = pmExporta->addAction(QStringLiteral("Script ( Select atual )"));
    mScript->setObjectName(QStringLiteral("mScript"));
    mScriptSelects = pmExporta->addAction(QStringLiteral("Script ( Diversos selects )"));
    mScriptSelects->setObjectName(QStringLiteral("mScriptSelects"));
    connect(mScript, &QAction::triggered, this, &ScriptsController::mScriptClick);
    connect(mScriptSelects, &QAction::triggered, this, &ScriptsController::mScriptSelectsClick);

    // Parented to the controller, not to a menu; it is only connected here.
    Limpaselect1 = new QAction(QStringLiteral("Limpa select"), this);
    Limpaselect1->setObjectName(QStringLiteral("Limpaselect1"));
    connect(Limpaselect1, &QAction::triggered, this, &ScriptsController::Limpaselect1Click);

    // Either button may be absent from the view, in which case it is not connected.
    if (FView.BtnExportTo)
        connect(FView.BtnExportTo, &QToolButton::clicked, this, &ScriptsController::BtnExportarClick);
    if (FView.mExport)
        connect(FView.mExport, &QAction::triggered, this, &ScriptsController::BtnExportarClick);
}

ScriptsController::~ScriptsController() = default;

void ScriptsController::showScriptTab(bool activate)
{
    // Shows the tab even if it was hidden. With activate false, the current tab stays in front.
    const int at = FView.PageControlScript->indexOf(FView.TabScriptInsertUpdate);
    FView.PageControlScript->setTabVisible(at, true);
    if (activate)
        FView.PageControlScript->setCurrentIndex(at);
}

void ScriptsController::BtnInsertClick(TfrmSelect& window)
{
    runGenerator(window, false);
}

void ScriptsController::BtnUpdateClick(TfrmSelect& window)
{
    runGenerator(window, true);
}

void ScriptsController::runGenerator(TfrmSelect& window, bool update)
{
    showScriptTab(false);
    // The editor is cleared before the rows are looked up, so with no open rows the tab is left
    // empty.
    FView.MemoScriptInsertUpdate->clear();
    ResultQuery* query = window.Query();
    const std::unique_ptr<ScriptRows> rows = scriptRowsOf(window);
    if (!rows)
        return;
    // The table name comes from the query's SQL, even when the rows come from the editable copy.
    const QString table = scriptTableName(query->sql());
    ScriptLines lines;
    if (update) {
        // Asked before the busy cursor shows.
        const std::optional<QStringList> conditions =
            JvDualListDialogUpdate(FPrompt, scriptColumnNames(rows->columns()), FView.window);
        // Cancelling the dialog leaves the editor cleared and generates nothing.
        if (!conditions)
            return;
        // The guard and the freeze end with this block, so the busy cursor and the label are gone
        // before the lines reach the editor.
        ScriptProgressGuard progress(FView.window);
        GridFrozen frozen(window.DBGridConsulta);
        lines = MontaComandoUpdate(
            *rows, table, [&](const QStringList&) { return conditions; }, progress.callback());
    } else {
        ScriptProgressGuard progress(FView.window);
        GridFrozen frozen(window.DBGridConsulta);
        lines = MontacomandoInsert(*rows, table, progress.callback());
    }
    ScriptEditor::setLines(*FView.MemoScriptInsertUpdate, lines);
}

bool ScriptsController::activeResultOpen() const
{
    TfrmSelect* window = FResults.activeWindow();
    // Open rows by either route that scriptRowsOf accepts, since edit mode also needs the copy
    // open.
    return window && (window->Query()->isOpen() || window->copy().isOpen());
}

void ScriptsController::BtnExportarClick()
{
    // The current-select entry shows only when there are rows to script.
    mScript->setVisible(activeResultOpen());
    pmExporta->popup(QCursor::pos());
}

void ScriptsController::ExportaDadosSql(bool automatico)
{
    QsciScintilla& memo = *FView.MemoScriptInsertUpdate;
    if (automatico) {
        // Automatic mode needs open rows; without them it returns and leaves the editor untouched.
        if (!activeResultOpen())
            return;
        TfrmSelect& window = *FResults.activeWindow();
        ResultQuery* query = window.Query();
        const std::unique_ptr<ScriptRows> rows = scriptRowsOf(window);
        ScriptLines lines;
        {
            ScriptProgressGuard progress(FView.window);
            GridFrozen frozen(window.DBGridConsulta);
            lines = MontacomandoInsert(*rows, scriptTableName(query->sql()), progress.callback());
        }
        ScriptEditor::setLines(memo, lines);
        showScriptTab(true);
        return;
    }

    // Cleared once, because each statement's script is appended after the previous ones.
    memo.clear();
    const QString text =
        FView.MemoSql->hasSelectedText() ? FView.MemoSql->selectedText() : FView.MemoSql->text();
    const QStringList statements = SqlStatements::split(text);
    // All statements run in result window 1, opened first, and each statement replaces the
    // previous query there.
    FResults.OpenResultWindow(1, QString());
    TfrmSelect& first = *FResults.window(1);
    {
        ScriptProgressGuard progress(FView.window);
        GridFrozen frozen(first.DBGridConsulta);
        for (const QString& statement : statements) {
            // Statements of five characters or fewer are skipped without being run.
            if (statement.size() <= 5)
                continue;
            // A transaction is started only when none is active, and the run commands are
            // refreshed after it starts.
            if (!FDm.IBTransaction.isActive()) {
                FDm.startTransaction();
                FRunCommands.refreshRunCommands();
            }
            ResultQuery& query = *first.Query();
            query.close();
            query.open(statement, 0);
            // Fetched to the end before QueryRows reads it, so the script covers every row.
            query.fetchAll();
            QueryRows rows(query);
            const ScriptLines lines =
                MontacomandoInsert(rows, scriptTableName(statement), progress.callback());
            // Each script goes on a line of its own after the editor's text.
            ScriptEditor::appendLines(memo, lines);
        }
    }
    showScriptTab(true);
}

void ScriptsController::Limpaselect1Click()
{
    QsciScintilla& editor = *FView.MemoSql;
    QStringList lines;
    const int count = editor.lines();
    for (int i = 0; i < count; ++i) {
        QString line = editor.text(i);
        // Each line comes with its own line break; only the text before it is cleaned.
        qsizetype end = line.size();
        // Strips the trailing \r and \n, so for "select x\r\n" only "select x" is cleaned, and
        // "\r\n" is put back unchanged.
        while (end > 0 && (line.at(end - 1) == QLatin1Char('\n') || line.at(end - 1) == QLatin1Char('\r')))
            --end;
        lines << limpaSelectLine(line.left(end)) + line.mid(end);
    }
    const QString text = lines.join(QString());
    // Only a changed text is written, as one undo step that replaces the whole text, so a single
    // undo restores it; unchanged text leaves the undo history alone.
    if (text != editor.text()) {
        editor.beginUndoAction();
        editor.selectAll();
        editor.replaceSelectedText(text);
        editor.endUndoAction();
    }
    editor.viewport()->update();
}
