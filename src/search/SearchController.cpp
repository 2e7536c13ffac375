/*
 * Drives searching in the main window. The New Find action shows the find dialog modally. On the
 * plain tab the SQL editor is searched in place; on the advanced tab the search covers either
 * every editor slot's stored buffer or the data of the tables listed in the window. Editor results
 * are kept as hits beside their position keys, row for row with the results list, so a
 * double-click can switch to the slot and select the occurrence. Data matches arrive from the
 * session's thread. Find Next repeats the dialog's text and options as a plain search, making the
 * dialog first if there is none.
 */
#include "SearchController.h"

#include "FbSession.h"

#include "CatalogController.h"
#include "DataSearch.h"
#include "EditorBar.h"
#include "FbError.h"
#include "FindResultsPanel.h"
#include "Prompt.h"
#include "ScintillaText.h"
#include "TDm.h"
#include "TableNames.h"
#include "TfrmFind1.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

SearchController::SearchController(TDm& dm, SettingsStore& store, Prompt& prompt, EditorBar& barSql,
                                   SearchView view, QObject* parent)
    : QObject(parent), FDm(dm), FStore(store), FPrompt(prompt), FBarSql(barSql), FView(view)
{
    // The panel is given the window as parent; the controller only fills it and shows or hides it.
    FPanel = new FindResultsPanel(FView.window);
    connect(FPanel->listFind(), &QListWidget::itemDoubleClicked, this, &SearchController::ListFindDblClick);
    connect(FView.ActionNewFind, &QAction::triggered, this, &SearchController::ActionNewFindExecute);
    connect(FView.ActionFindNext, &QAction::triggered, this, &SearchController::ActionFindNextExecute);
}

SearchController::~SearchController() = default;

void SearchController::ActionNewFindExecute()
{
    // Made once and reused, so its text and options persist from one find to the next.
    if (!FDialog)
        FDialog = new TfrmFind1(FStore, FView.window);
    // The scope choices are enabled only while the editor has a selection.
    const bool selection = FView.MemoSql->hasSelectedText();
    FDialog->RBGlobal->setEnabled(selection);
    FDialog->RBSelected->setEnabled(selection);
    if (FPrompt.runModal(*FDialog) != QDialog::Accepted)
        return;
    Find(FDialog->FindText(), *FView.MemoSql, FDialog->SelectedOptions(), FDialog->advancedActive());
}

void SearchController::FindNext()
{
    if (!FDialog) {
        ActionNewFindExecute();
        return;
    }
    // Always a plain editor search, even when the dialog was last used on its advanced page.
    Find(FDialog->FindText(), *FView.MemoSql, FDialog->SelectedOptions(), false);
}

void SearchController::Find(const QString& Text, QsciScintilla& Editor, TFindOptions Options, bool Advanced)
{
    if (Advanced) {
        if (Options.testFlag(foFindInDados))
            FindAdvancedDados(Text, Options);
        else
            FindAdvanced(Text, Options);
        return;
    }
    // Offsets in the joined lines; converted back through line and column for the editor.
    const QStringList lines = ScintillaText::lines(Editor);
    const QString whole = lines.join(QLatin1Char('\n'));
    auto offsetOf = [&lines](ScintillaText::LineColumn at) {
        qsizetype offset = 0;
        for (int i = 0; i < at.line && i < lines.size(); ++i)
            offset += lines.at(i).size() + 1;
        return offset + at.column;
    };
    const int anchor = int(Editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    const int end = int(Editor.SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    const qsizetype selStart = offsetOf(ScintillaText::lineColumn(Editor, anchor));
    const qsizetype selEnd = offsetOf(ScintillaText::lineColumn(Editor, end));

    // The current selection is passed as start and length; with no selection the length is 0.
    const auto match = TextSearch::find(whole, Text, selStart, selEnd - selStart, Options);
    // When nothing is found, the selection is left as it was.
    if (!match) {
        FPrompt.error(QStringLiteral("\"%1\" not found.").arg(Text));
        return;
    }
    auto lineColumnAt = [&lines](qsizetype offset) {
        ScintillaText::LineColumn at;
        while (at.line < lines.size() - 1 && offset > lines.at(at.line).size()) {
            offset -= lines.at(at.line).size() + 1;
            ++at.line;
        }
        at.column = int(offset);
        return at;
    };
    const auto first = lineColumnAt(match->start);
    const auto last = lineColumnAt(match->start + match->length);
    ScintillaText::select(Editor, ScintillaText::position(Editor, first.line, first.column),
                          ScintillaText::position(Editor, last.line, last.column));
}

QList<TextSearch::EditorText> SearchController::editorTexts() const
{
    // The stored buffers, also for the editor on display: the search sees the texts as kept.
    QList<TextSearch::EditorText> texts;
    // Slots with no buffer are skipped; each text keeps its slot number so hits can lead back to
    // it.
    for (int number = 0; number < FBarSql.slotCount(); ++number) {
        if (const QStringList* buffer = FBarSql.buffer(number))
            texts.append({number, FBarSql.caption(number), *buffer});
    }
    return texts;
}

void SearchController::FindAdvanced(const QString& Text, TFindOptions Options)
{
    // All three are cleared before filling, so row i of the list always matches FHits[i] and
    // FPositions[i].
    FPositions.clear();
    FHits.clear();
    FPanel->listFind()->clear();
    // Only case sensitivity is passed; whole word and the other options play no part here.
    FHits = TextSearch::findInEditors(editorTexts(), Text, Options.testFlag(foCaseSensitive));
    for (const TextSearch::EditorHit& hit : std::as_const(FHits)) {
        FPositions.append(hit.key);
        FPanel->listFind()->addItem(hit.item);
    }
    showResults();
}

// shownNames must not be null; it is filled in step with the result. The stored name from
// TableNameRole is used when present, otherwise the item text after ExtractSpaces.
QStringList SearchController::listedTables(QStringList* shownNames) const
{
    QStringList tables;
    for (int i = 0; i < FView.ListTables->count(); ++i) {
        const QListWidgetItem* item = FView.ListTables->item(i);
        const QString bare = ExtractSpaces(item->text());
        const QString stored = item->data(CatalogController::TableNameRole).toString();
        tables.append(stored.isEmpty() ? bare : stored);
        shownNames->append(bare);
    }
    return tables;
}

void SearchController::FindAdvancedDados(const QString& Text, TFindOptions Options)
{
    FPositions.clear();
    FHits.clear();
    FPanel->listFind()->clear();
    QStringList shown;
    const QStringList tables = listedTables(&shown);
    // Turns the table names used by the search back into the names the list shows, for messages
    // and result lines.
    QHash<QString, QString> shownOf;
    for (int i = 0; i < tables.size(); ++i)
        shownOf.insert(tables.at(i), shown.at(i));

    // The search runs on the session's thread; matches and progress come back to the window
    // as they are found, and Cancel (or Esc) stops it.
    DataSearch search(FDm);
    fb::Session& session = FDm.session;
    // The queued additions check this pointer, so a list destroyed before they run is not touched.
    QPointer<QListWidget> list = FPanel->listFind();
    // Called from the search; it copies shownOf and Text, builds the item there and has the list
    // add it through a queued call on the list's thread.
    auto onMatch = [list, shownOf, Text](const QString& table, const QString& column) {
        QMetaObject::invokeMethod(
            list.data(),
            [list, item = TextSearch::dataItem(shownOf.value(table, table), column, Text)] {
                if (list)
                    list->addItem(item);
            },
            Qt::QueuedConnection);
    };
    // The progress text and row count go to the session. The result turns false once the session
    // reports a cancel request.
    auto onProgress = [&session, &shownOf](const DataSearch::Progress& p) {
        session.setWork(QStringLiteral("Searching %1 (table %2 of %3)")
                            .arg(shownOf.value(p.table, p.table))
                            .arg(p.tableNumber)
                            .arg(p.tableCount));
        session.setRows(p.rows);
        return !session.cancelRequested();
    };
    const bool caseSensitive = Options.testFlag(foCaseSensitive);
    try {
        session.run(QStringLiteral("Searching the data"), [&] {
            // When the search reports that it stopped early, throwIfCancelled turns a cancel into
            // an error, which the catch below treats as a cancellation.
            if (!search.run(tables, Text, caseSensitive, onMatch, onProgress))
                session.throwIfCancelled();
        });
    } catch (const fb::Error& e) {
        // Matches found before an error or cancel are still shown; a cancellation brings no
        // message box.
        if (FPanel->listFind()->count() > 0)
            FPanel->show();
        if (!fb::Session::isCancellation(e))
            FPrompt.error(e.message());
        return;
    }
    showResults();
}

void SearchController::showResults()
{
    // A search with no results hides the panel again.
    FPanel->setVisible(FPanel->listFind()->count() > 0);
}

void SearchController::ListFindDblClick(QListWidgetItem* item)
{
    const int row = item ? FPanel->listFind()->row(item) : -1;
    // FPositions is empty after a data search, so its items do nothing on double-click.
    if (FPositions.isEmpty() || row < 0 || row >= FHits.size())
        return;
    const TextSearch::EditorHit hit = FHits.at(row);
    if (QAbstractButton* button = FBarSql.button(hit.editor); button && FBarSql.current() != hit.editor)
        button->click(); // as the user would: the bar keeps its own state
    QsciScintilla& editor = *FView.MemoSql;
    editor.setFocus();
    const QStringList lines = ScintillaText::lines(editor);
    // A hit past the current last line is clamped to that line; since the line then differs from
    // hit.line, only the caret moves below.
    const int line = qMin(hit.line, int(lines.size()) - 1);
    if (line < 0)
        return;
    // The search ran on the stored texts; select only where the occurrence still stands.
    const int column = hit.column - 1;
    if (line == hit.line && lines.at(line).mid(column, hit.length) == hit.found) {
        ScintillaText::select(editor, ScintillaText::position(editor, line, column),
                              ScintillaText::position(editor, line, column + hit.length));
    } else {
        // The text has changed under the hit, so only the caret goes to the start of the line.
        const int at = ScintillaText::position(editor, line, 0);
        ScintillaText::select(editor, at, at);
    }
}
