#include "ResultExports.h"

#include "BusyCursor.h"
#include "CsvExport.h"
#include "DesktopOpen.h"
#include "EditableCopy.h"
#include "ExportValues.h"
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

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>

namespace {

// Shows how far a long export is and lets the user stop it. The window stays painted; until
// the (window-modal) progress box is up, clicks and keys wait, so nothing runs in between.
class ExportProgressBox
{
public:
    ExportProgressBox(QWidget* window, qint64 total) : FWindow(window), FTotal(total) { FClock.start(); }

    bool operator()(qint64 rows)
    {
        if (FClock.elapsed() - FLast < 100)
            return !(FBox && FBox->wasCanceled());
        FLast = FClock.elapsed();
        if (!FBox && FLast >= 500) {
            FBox = std::make_unique<QProgressDialog>(FWindow);
            FBox->setWindowTitle(QStringLiteral("Tarnwick"));
            FBox->setCancelButtonText(QStringLiteral("Cancelar"));
            FBox->setWindowModality(Qt::WindowModal);
            FBox->setMinimumDuration(0);
            FBox->setAutoClose(false);
            FBox->setAutoReset(false);
            FBox->setRange(0, FTotal > 0 ? 1000 : 0);
            FBox->show();
        }
        if (FBox) {
            FBox->setLabelText(QStringLiteral("Exportando: %L1 linhas").arg(rows));
            if (FTotal > 0)
                FBox->setValue(int(rows * 1000 / FTotal));
            QApplication::processEvents();
            return !FBox->wasCanceled();
        }
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }

private:
    QWidget* FWindow;
    qint64 FTotal;
    QElapsedTimer FClock;
    qint64 FLast = -1000;
    std::unique_ptr<QProgressDialog> FBox;
};

QString bareTableName(const QString& sql)
{
    QString name = PegaNomeTable(sql);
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
        QStringList labels;
        for (const FieldDef& field : table->fields())
            labels << field.name;
        EditableCopy* copy = &form.copy();
        return std::make_unique<CallbackRowSource>(
            copy->columns(), labels, table->recordCount(),
            [copy](int row, int column) { return copy->value(row, column); });
    }
    ResultQuery* query = form.Query();
    if (!query->isOpen())
        return nullptr;
    if (query->isDataFile() || query->atEnd()) {
        QStringList labels;
        for (const fb::ColumnInfo& c : query->columns())
            labels << c.label();
        return std::make_unique<CallbackRowSource>(query->columns(), labels, query->rowCount(),
                                                   [query](int row, int column) { return query->value(row, column); });
    }
    return std::make_unique<StatementRowSource>(dm.IBDatabase, dm.IBTransaction, query->sql());
}

QString ResultExports::defaultFile(TfrmSelect& form, const QString& extension)
{
    QString name = bareTableName(form.Query()->sql());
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
    for (int c : csvOfferedColumns(columns))
        offered << labels.at(c);
    TwoListChooser JvDualListDialog(QStringLiteral("Exportação de dados"), offered, {}, FWindow);
    JvDualListDialog.setObjectName(QStringLiteral("JvDualListDialog"));
    JvDualListDialog.setListCaptions(QStringLiteral("Campos disponíveis"), QStringLiteral("Campos selecionados"));
    JvDualListDialog.setButtonTexts(QStringLiteral("Exportar"), QStringLiteral("Cancelar"));
    if (FPrompt.runModal(JvDualListDialog) != QDialog::Accepted)
        return;
    const QStringList chosen = JvDualListDialog.chosenItems();
    if (chosen.isEmpty()) {
        FPrompt.information(QStringLiteral("Selecione pelo menos um campo para exportação."));
        return;
    }
    const QString path =
        FPrompt.saveFileName(QString(), defaultFile(form, QStringLiteral(".csv")), QStringLiteral("Texto CSV (*.csv)"));
    if (path.isEmpty())
        return;

    const QList<int> indexes = csvColumnsByName(columns, labels, chosen);
    BusyCursor busy;
    ExportProgressBox progress(FWindow, rows->rowCount());
    exportCsv(*rows, indexes, path, std::ref(progress));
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
    if (!rows)
        return;
    const bool excel = kind == Sheet::Excel;
    const QString path =
        FPrompt.saveFileName(QString(), defaultFile(form, excel ? QStringLiteral(".xlsx") : QStringLiteral(".ods")),
                             excel ? QStringLiteral("Pasta de trabalho do Excel (*.xlsx)")
                                   : QStringLiteral("Planilha OpenDocument (*.ods)"));
    if (path.isEmpty())
        return;
    ExportResult result;
    {
        BusyCursor busy;
        ExportProgressBox progress(FWindow, rows->rowCount());
        result = excel ? exportXlsx(*rows, path, std::ref(progress)) : exportOds(*rows, path, std::ref(progress));
    }
    if (result != ExportResult::Written)
        return;
    if (openWithDesktop(path, QLatin1String(excel ? XlsxMimeType : OdsMimeType)))
        return;
    const QString missing = excel ? QStringLiteral("Não foi localizado o Excel nesta máquina.")
                                  : QStringLiteral("Não foi localizado o Open Office nesta máquina.");
    FPrompt.warning(missing + QStringLiteral("\n\nO arquivo foi salvo em: ") + QDir::toNativeSeparators(path));
}
