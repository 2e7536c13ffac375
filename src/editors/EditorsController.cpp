/*
 * Builds the editor workspace in its constructor and autosaves the two bars' texts. It applies the
 * shared editor settings to all four editors. It then creates a bar with its commands for the SQL
 * editor and another for the script editor, each keeping its files under the data folder with its
 * own prefix. After that come the caret display, the word finder and the key handler that uses the
 * finder. Edits in the SQL or script editor drive a pause timer, and autosave writes each bar that
 * has unsaved changes, collecting distinct failure messages instead of showing them.
 */
#include "EditorsController.h"

#include "EditorSetup.h"
#include "ScintillaText.h"
#include "ScriptText.h"

#include <Qsci/qsciscintilla.h>

#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

EditorsController::EditorsController(SettingsStore& store, Prompt& prompt, EditorsView view,
                                     EditorKeyTargets& keyTargets, const QString& dataFolder, QObject* parent)
    : QObject(parent), FStore(store), FView(view)
{
    EditorSetup::apply(*FView.MemoSql, EditorSetup::Strings::Maroon);
    EditorSetup::apply(*FView.MemoScript, EditorSetup::Strings::Maroon);
    EditorSetup::apply(*FView.MemoMetadata, EditorSetup::Strings::Purple);
    EditorSetup::apply(*FView.MemoInsertUpdate, EditorSetup::Strings::Purple);

    // Folder and prefix are joined by plain concatenation, so a trailing slash is added when
    // missing: "/data" becomes "/data/".
    const QString folder = dataFolder.endsWith(QLatin1Char('/')) ? dataFolder : dataFolder + QLatin1Char('/');
    FBarSql = new EditorBar(store, FView.SpeedBarSql, FView.MemoSql,
                            {QStringLiteral("SpeedButton"), folder + QStringLiteral("TarnwickSelect"),
                             QStringLiteral("BtnNewSql")},
                            this);
    FBarScript = new EditorBar(store, FView.SpeedBarScript, FView.MemoScript,
                               {QStringLiteral("SpeedButtonScript"),
                                folder + QStringLiteral("TarnwickScript"), QStringLiteral("BtnNewScript")},
                               this);
    FCommandsSql = new EditorBarCommands(*FBarSql, prompt, EditorBarCommandNames::sql(), this);
    FCommandsScript = new EditorBarCommands(*FBarScript, prompt, EditorBarCommandNames::script(), this);
    // PanelParamBy is optional; when it is null, the SQL commands get no insert-menu panel.
    if (FView.PanelParamBy)
        FCommandsSql->addInsertMenuPanel(FView.PanelParamBy);

    FStatus = new EditorStatus({FView.PageControlScript, FView.TabSheetSql, FView.TabSheetScript,
                                FView.TabSheetMetadata, FView.MemoSql, FView.MemoScript, FView.MemoMetadata,
                                FView.LabelPosicao},
                               this);
    // The editor reports caret moves only when it paints; a new text is reported here.
    connect(FBarSql, &EditorBar::shown, FStatus, &EditorStatus::MemoSqlChangeStatus);
    connect(FBarScript, &EditorBar::shown, FStatus, &EditorStatus::MemoScriptChangeStatus);

    // The finder is created before the key handler, which is given a reference to it.
    FFinder = std::make_unique<WordFinder>(*FView.MemoSql);
    FKeys = new EditorKeys({FView.window, FView.ListTables, FView.ActionExecute, FView.ActionDetails,
                            FView.ActionFind, FView.ActionFindNext, FView.ActionUpdate},
                           *FFinder, keyTargets, this);

    FAutosave = new QTimer(this);
    FAutosave->setSingleShot(true);
    FAutosave->setInterval(AutosavePause);
    connect(FAutosave, &QTimer::timeout, this, &EditorsController::autosave);
    // Only the SQL and script editors feed the autosave; the metadata and insert/update editors
    // are not watched.
    connect(FView.MemoSql, &QsciScintilla::textChanged, this, &EditorsController::textEdited);
    connect(FView.MemoScript, &QsciScintilla::textChanged, this, &EditorsController::textEdited);
}

EditorsController::~EditorsController() = default;

QString EditorsController::defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tarnwick");
}

void EditorsController::LoadScript()
{
    FView.MemoScript->clear();
    ScintillaText::setLines(*FView.MemoScript, ScriptText::load(FStore));
}

void EditorsController::SaveScript()
{
    ScriptText::save(FStore, ScintillaText::lines(*FView.MemoScript));
}

QStringList EditorsController::readProblems() const
{
    return FBarSql->readProblems() + FBarScript->readProblems();
}

void EditorsController::textEdited()
{
    // FUnsavedSince starts at the first edit after a save, and later edits leave it running, so it
    // measures how long changes have been waiting.
    if (!FUnsavedSince.isValid())
        FUnsavedSince.start();
    // Each edit restarts the single-shot 300 ms timer, so steady typing alone would keep
    // postponing the save. Once 5000 ms have passed since the first unsaved edit, the save runs at
    // once. Example: with edits every 100 ms, a save happens at about 5 s instead of 300 ms after
    // typing stops.
    if (FUnsavedSince.elapsed() >= AutosaveLongest)
        autosave();
    else
        FAutosave->start();
}

void EditorsController::autosave()
{
    // Stopping the timer and invalidating the clock first means that a direct call, or the 5 s
    // path, also cancels a pending timeout, and the next edit starts a fresh span.
    FAutosave->stop();
    FUnsavedSince.invalidate();
    for (EditorBar* bar : {FBarSql, FBarScript}) {
        if (!bar->hasUnsavedChanges())
            continue;
        try {
            bar->saveChanges();
        } catch (const std::exception& e) {
            // No box while the user types; the same failure comes back at close, in one box.
            const QString message = QString::fromUtf8(e.what());
            // Each distinct message is printed only the first time. FAutosaveFailures is not
            // cleared here, so a failure that repeats on every autosave prints once.
            if (!FAutosaveFailures.contains(message)) {
                FAutosaveFailures << message;
                std::fprintf(stderr, "tarnwick: %s\n", qPrintable(message));
            }
        }
    }
}
