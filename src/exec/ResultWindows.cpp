/*
 * Keeps the numbered result windows, each on its own tab of the result area, and grows them on
 * demand so that number N is always FFormSelect[N-1] and FTabSheet[N-1]. OpenResultWindow creates
 * windows and runs a query in one. hideAll and the edit checks walk every window from 1 to FCount.
 * activeWindow maps the current tab back to a window through the number stored on the tab. Before
 * a run, settleBeforeRun closes cell editors, posts edits and asks before dropping rows the
 * database has refused, so the results can then be replaced.
 */
#include "ResultWindows.h"

#include "EditableCopy.h"
#include "MemTable.h"
#include "Prompt.h"

#include "QueryText.h"
#include "TDm.h"

#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Property under which each sheet stores its number; a tab without it reads back as 0, which
// activeWindow treats as "not a result tab".
const char* const kTag = "tag";

} // namespace

ResultWindows::ResultWindows(TDm& dm, Prompt& prompt, QTabWidget* PageControlConsultas,
                             ResultCommands& commands, QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FPageControl(PageControlConsultas), FCommands(commands)
{
}

ResultWindows::~ResultWindows()
{
    // The windows hold statements of the connection: they go before the data module does.
    for (TfrmSelect* w : FFormSelect)
        delete w;
}

void ResultWindows::OpenResultWindow(int Index, const QString& SQL)
{
    // Numbers start at 1; zero or a negative Index creates nothing.
    if (Index < 1)
        return;
    // Creates every missing number up to Index, not just Index: asking for 3 while FCount is 1
    // makes windows 2 and 3, so the vectors stay dense and indexable by number minus one.
    while (FCount < Index) {
        const int number = ++FCount;
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("TabSheetQuery%1").arg(number));
        sheet->setProperty(kTag, number);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* window = new TfrmSelect(FDm, FCommands, this);
        window->setPrompt(&FPrompt);
        // Only the window's PageControlSelect is placed on the sheet.
        layout->addWidget(window->PageControlSelect);
        const int at = FPageControl->addTab(sheet, QStringLiteral("Query%1").arg(number));
        // Only a window asked for with a statement shows.
        FPageControl->setTabVisible(at, false);
        FTabSheet.push_back(sheet);
        FFormSelect.push_back(window);
    }
    // Without SQL the windows exist but their tabs stay hidden.
    if (SQL.isEmpty())
        return;
    QWidget* sheet = tab(Index);
    const int at = FPageControl->indexOf(sheet);
    QString caption = QStringLiteral("Query%1").arg(Index);
    // The caption gets the lower-cased table name PegaNomeTable finds, e.g. "Query2 (customers)";
    // with no name it stays "Query2".
    const QString table = PegaNomeTable(SQL).toLower();
    if (!table.isEmpty())
        caption += QStringLiteral(" (") + table + QLatin1Char(')');
    FPageControl->setTabText(at, caption);
    FPageControl->setTabVisible(at, true);
    // The tab is already visible when Consulta runs; if Consulta throws, the caller has to hide it
    // again.
    window(Index)->Consulta(SQL);
    if (Index == 1)
        FPageControl->setCurrentIndex(at);
}

void ResultWindows::hideTab(int Index)
{
    if (QWidget* sheet = tab(Index))
        FPageControl->setTabVisible(FPageControl->indexOf(sheet), false);
}

void ResultWindows::hideAll()
{
    // Walks windows 1..FCount; window(i) cannot be null in this range.
    for (int i = 1; i <= FCount; ++i) {
        hideTab(i);
        window(i)->closeResult();
    }
}

void ResultWindows::closeCellEditors()
{
    // Each editor is closed before its copy is checked, so a value just committed from the editor
    // counts as a changed edit.
    for (int i = 1; i <= FCount; ++i) {
        TfrmSelect* w = window(i);
        w->closeCellEditor();
        // A typed value not posted yet is work the close check and "Apply updates ?" ask about.
        if (w->copy().hasChangedEdit())
            FDm.FCommitRollback = true;
    }
}

bool ResultWindows::settleBeforeRun()
{
    closeCellEditors();
    // Written now, as a move off the row would: a refusal stops the run with the row in view.
    for (int i = 1; i <= FCount; ++i)
        window(i)->copy().finishEdit();
    // What is left after finishEdit are rows posted locally that the database did not take.
    const QString unwritten = unwrittenRows();
    if (unwritten.isEmpty())
        return true;
    if (!FPrompt.askYesNo(QStringLiteral("These rows were not written to the database:\n%1\n\nRunning "
                                         "replaces the results and drops them. Drop them and run?")
                              .arg(unwritten)))
        return false;
    // The user agreed to drop them, so every copy throws away its pending changes before the run
    // replaces the results.
    for (int i = 1; i <= FCount; ++i)
        window(i)->copy().cancelAll();
    return true;
}

QString ResultWindows::unwrittenRows() const
{
    QStringList lines;
    for (int i = 1; i <= FCount; ++i) {
        const EditableCopy& copy = window(i)->copy();
        const TMemTable* table = copy.table();
        // A window whose copy has no table yet adds no lines.
        for (int row = 0; table && row < table->recordCount(); ++row)
            if (copy.isPendingRow(row))
                lines.append(
                    QStringLiteral("Query%1 row %2: %3").arg(i).arg(row + 1).arg(copy.refusalOf(row)));
    }
    return lines.join(QLatin1Char('\n'));
}

TfrmSelect* ResultWindows::window(int Index) const
{
    // Out of range gives null rather than failing, e.g. Index 0 or FCount+1.
    return Index >= 1 && Index <= FCount ? FFormSelect[size_t(Index - 1)] : nullptr;
}

QWidget* ResultWindows::tab(int Index) const
{
    return Index >= 1 && Index <= FCount ? FTabSheet[size_t(Index - 1)] : nullptr;
}

TfrmSelect* ResultWindows::activeWindow() const
{
    QWidget* current = FPageControl->currentWidget();
    if (!current)
        return nullptr;
    // The Commands and Error pages carry no tag, so they yield 0 and no window.
    const int tag = current->property(kTag).toInt();
    return tag > 0 ? window(tag) : nullptr;
}

ResultQuery* ResultWindows::QueryAtual() const
{
    TfrmSelect* w = activeWindow();
    return w ? w->Query() : nullptr;
}

TMemTable* ResultWindows::cdsQueryAtual() const
{
    TfrmSelect* w = activeWindow();
    return w ? w->cdsQuery() : nullptr;
}

ResultQuery* ResultWindows::QueryFirst() const
{
    TfrmSelect* w = window(1);
    return w ? w->Query() : nullptr;
}
