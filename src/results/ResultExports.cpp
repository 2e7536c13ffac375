/*
 * Runs the CSV, xlsx and ods exports of a result window. rowsOf picks the rows, either the
 * editable copy's table in edit mode or the fully fetched query, and wraps them in a
 * CallbackRowSource. The CSV path first asks which columns through a TwoListChooser, and both
 * paths then ask for a file name in the home folder. write runs the chosen writer on the session
 * with the grid disabled, turning a session cancellation into Cancelled. A written sheet is then
 * opened by the desktop, or a warning gives the saved path.
 */
#include "ResultExports.h"

#include "CsvExport.h"
#include "DesktopOpen.h"
#include "EditableCopy.h"
#include "ExportValues.h"
#include "FbSession.h"
#include "MemTable.h"
#include "OdsExport.h"
#include "Prompt.h"
#include "QueryText.h"
#include "ResultQuery.h"
#include "RowSource.h"
#include "TDm.h"
#include "TfrmSelect.h"
#include "TwoListChooser.h"
#include "XlsxExport.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>

namespace {

// The writer's progress on the session's thread: rows written show in the status bar, and
// Cancel (or Esc) stops the writer, which then leaves no file.
ExportProgress sessionProgress(fb::Session& session)
{
    // The lambda holds the session by reference, so the session must outlive every writer using
    // it; returning false asks the writer to stop.
    return [&session](qint64 rows) {
        session.setRows(rows);
        return !session.cancelRequested();
    };
}

QString bareTableName(const QString& sql)
{
    QString name = PegaNomeTable(sql);
    // Quotes and commas are stripped and the rest trimmed so the name can serve as a file name,
    // e.g. "CLIENTES", becomes CLIENTES.
    name.remove(QLatin1Char('"'));
    name.remove(QLatin1Char(','));
    return name.trimmed();
}

} // namespace

ResultExports::ResultExports(TDm& dm, Prompt& prompt, QWidget* window, QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FWindow(window)
{
}

std::unique_ptr<RowSource> ResultExports::rowsOf(TfrmSelect& form, TDm& dm)
{
    if (form.isEditMode() && form.cdsQuery()) {
        TMemTable* table = form.cdsQuery();
        // A record being edited is posted first, as moving through the records would.
        if (table->state() != TMemTable::State::Browse)
            table->post();
        // Labels are the memory table's field names, while the column descriptions come from the
        // copy.
        QStringList labels;
        for (const FieldDef& field : table->fields())
            labels << field.name;
        // The lambda keeps a raw pointer to the form's copy, so the returned source is usable only
        // while the form lives.
        EditableCopy* copy = &form.copy();
        return std::make_unique<CallbackRowSource>(
            copy->columns(), labels, table->recordCount(),
            [copy](int row, int column) { return copy->value(row, column); });
    }
    (void)dm;
    ResultQuery* query = form.Query();
    if (!query->isOpen())
        return nullptr;
    // The rest of the same cursor, never the statement again: the file holds what the grid
    // holds, even for statements that give other rows each time they run.
    query->fetchAll();
    QStringList labels;
    for (const fb::ColumnInfo& c : query->columns())
        labels << c.label();
    // The lambda holds the shared RowStore itself, so the rows stay readable even if the query is
    // closed or run again during the write.
    return std::make_unique<CallbackRowSource>(
        query->columns(), labels, query->rowCount(),
        [rows = query->rows()](int row, int column) { return rows->value(row, column); });
}

ExportResult ResultExports::write(TfrmSelect& form, const QString& work,
                                  const std::function<ExportResult()>& writer)
{
    // The grid's copy is read while the file is written: it takes no edits meanwhile.
    QPointer<QWidget> grid = form.DBGridConsulta;
    // Re-enabled by the scope guard on every exit, a rethrown exception included; the QPointer
    // check skips it if the grid was destroyed meanwhile.
    grid->setEnabled(false);
    auto enable = qScopeGuard([grid] {
        if (grid)
            grid->setEnabled(true);
    });
    // Stays Cancelled when the session throws a cancellation before the writer has assigned its
    // result.
    ExportResult result = ExportResult::Cancelled;
    try {
        FDm.session.run(work, [&] { result = writer(); });
    } catch (const std::exception& e) {
        // Only a cancellation is swallowed; any other failure reaches the caller after the grid is
        // enabled again.
        if (!fb::Session::isCancellation(e))
            throw;
    }
    return result;
}

QString ResultExports::defaultFile(TfrmSelect& form, const QString& extension)
{
    QString name = bareTableName(form.Query()->sql());
    // Data files and queries with no table name found fall back to Planilha1, e.g.
    // ~/Planilha1.csv.
    if (name.isEmpty() || form.Query()->isDataFile())
        name = QStringLiteral("Planilha1");
    return QDir::home().filePath(name + extension);
}

void ResultExports::BtnCSVClick(TfrmSelect& form)
{
    std::unique_ptr<RowSource> rows = rowsOf(form, FDm);
    if (!rows) {
        FPrompt.information(QStringLiteral("No query is actived to export."));
        return;
    }
    const QList<fb::ColumnInfo>& columns = rows->columns();
    const QStringList labels = rows->labels();
    QStringList offered;
    // csvOfferedColumns yields indexes into columns; only those labels are listed, in the order it
    // yields them.
    for (int c : csvOfferedColumns(columns))
        offered << labels.at(c);
    TwoListChooser JvDualListDialog(QStringLiteral("Exportação de dados"), offered, {}, FWindow);
    JvDualListDialog.setObjectName(QStringLiteral("JvDualListDialog"));
    JvDualListDialog.setListCaptions(QStringLiteral("Campos disponíveis"),
                                     QStringLiteral("Campos selecionados"));
    JvDualListDialog.setButtonTexts(QStringLiteral("Exportar"), QStringLiteral("Cancelar"));
    if (FPrompt.runModal(JvDualListDialog) != QDialog::Accepted)
        return;
    const QStringList chosen = JvDualListDialog.chosenItems();
    // An accepted chooser with no column moved across stops here, before any file name is asked
    // for.
    if (chosen.isEmpty()) {
        FPrompt.information(QStringLiteral("Selecione pelo menos um campo para exportação."));
        return;
    }
    const QString path = FPrompt.saveFileName(QString(), defaultFile(form, QStringLiteral(".csv")),
                                              QStringLiteral("Texto CSV (*.csv)"));
    if (path.isEmpty())
        return;

    // Chosen labels become column indexes only once the path is known; the writer gets indexes,
    // not names.
    const QList<int> indexes = csvColumnsByName(columns, labels, chosen);
    // The result is dropped: after a CSV export nothing more happens whether it was written or
    // cancelled.
    write(form, QStringLiteral("Exporting to CSV"),
          [&] { return exportCsv(*rows, indexes, path, sessionProgress(FDm.session)); });
}

void ResultExports::BtnToExcelClick(TfrmSelect& form)
{
    exportSheet(form, Sheet::Excel);
}

void ResultExports::BtnToOpenClick(TfrmSelect& form)
{
    exportSheet(form, Sheet::Calc);
}

void ResultExports::exportSheet(TfrmSelect& form, Sheet kind)
{
    std::unique_ptr<RowSource> rows = rowsOf(form, FDm);
    // Unlike the CSV path, a window with nothing to export returns here without a message.
    if (!rows)
        return;
    const bool excel = kind == Sheet::Excel;
    const QString path = FPrompt.saveFileName(
        QString(), defaultFile(form, excel ? QStringLiteral(".xlsx") : QStringLiteral(".ods")),
        excel ? QStringLiteral("Pasta de trabalho do Excel (*.xlsx)")
              : QStringLiteral("Planilha OpenDocument (*.ods)"));
    if (path.isEmpty())
        return;
    const ExportResult result = write(
        form, excel ? QStringLiteral("Exporting to Excel") : QStringLiteral("Exporting to OpenOffice"), [&] {
            return excel ? exportXlsx(*rows, path, sessionProgress(FDm.session))
                         : exportOds(*rows, path, sessionProgress(FDm.session));
        });
    // Only a written file is opened; a cancelled export returns quietly.
    if (result != ExportResult::Written)
        return;
    // The MIME type lets the desktop choose the program; when it reports failure the file stays
    // saved and the warning below gives its path.
    if (openWithDesktop(path, QLatin1String(excel ? XlsxMimeType : OdsMimeType)))
        return;
    const QString missing = excel ? QStringLiteral("Não foi localizado o Excel nesta máquina.")
                                  : QStringLiteral("Não foi localizado o Open Office nesta máquina.");
    FPrompt.warning(missing + QStringLiteral("\n\nO arquivo foi salvo em: ") +
                    QDir::toNativeSeparators(path));
}
