/*
 * Runs the export command. It attaches to the database, starts one transaction, and prepares the
 * SELECT once to check that it returns rows. It then writes the result to the output path as an
 * INSERT script, CSV, XLSX or ODS. The SQL format streams the open statement through RowBatches,
 * so the script generator sees at most SqlBatchRows rows per pass. The other formats read a
 * StatementRowSource and call a format-specific export function. Every format reports through
 * exportProgress, and runExport turns a Cancelled result into an Interrupted exit status after
 * committing and detaching.
 */
#include "CliArguments.h"
#include "CliConnect.h"
#include "CliError.h"
#include "CliInterrupt.h"
#include "CliOutput.h"
#include "Commands.h"
#include "CsvExport.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "OdsExport.h"
#include "RowSource.h"
#include "ScriptGenerator.h"
#include "XlsxExport.h"

#include <QFile>

namespace {

// Shared progress callback for every format. It rewrites the progress line with the running count
// and returns false once Ctrl+C has been requested; exportSql treats that as the signal to return
// Cancelled.
bool exportProgress(qint64 rows)
{
    CliOutput::progress(QStringLiteral("%1 rows").arg(rows));
    return !CliInterrupt::requested();
}

// With no --columns, every column csvOfferedColumns accepts is written, and an empty set is a
// usage error. With names given, csvColumnsByName maps them to indices, and any name it cannot
// match is a usage error that lists the allowed labels.
QList<int> csvColumns(const CliArguments& arguments, const RowSource& rows)
{
    if (arguments.columns.isEmpty()) {
        const QList<int> offered = csvOfferedColumns(rows.columns());
        if (offered.isEmpty())
            throw CliError(QStringLiteral("The SELECT has no column a CSV export writes (BLOB, BOOLEAN and "
                                          "NUMERIC with more than four decimals are left out)."),
                           ExitCode::Usage);
        return offered;
    }
    QStringList unmatched;
    const QList<int> chosen = csvColumnsByName(rows.columns(), rows.labels(), arguments.columns, &unmatched);
    if (!unmatched.isEmpty()) {
        QStringList offered;
        // csvOfferedColumns yields column numbers, so they are turned into labels to name the
        // choices in the message.
        for (int c : csvOfferedColumns(rows.columns()))
            offered << rows.labels().at(c);
        throw CliError(
            QStringLiteral("No column to write as %1 in the result (columns a CSV export writes: %2).")
                .arg(unmatched.join(QStringLiteral(", ")), offered.join(QStringLiteral(", "))),
            ExitCode::Usage);
    }
    return chosen;
}

// Hands on at most a given number of rows per pass, so a script is generated and written in
// pieces instead of being held whole.
class RowBatches : public ScriptRows
{
public:
    // Holds only a reference, so the wrapped rows must outlive the batches.
    explicit RowBatches(ScriptRows& rows) : FRows(rows) {}
    const QList<fb::ColumnInfo>& columns() const override { return FRows.columns(); }
    // Yields rows until the batch quota is spent or the wrapped source runs dry. With exactly 4096
    // rows, the first pass takes all of them with FEnd still false; the second pass's first call
    // then finds the source empty, sets FEnd and yields nothing.
    bool next() override
    {
        // Once FEnd is set, the wrapped source is never asked for another row.
        if (FLeft == 0 || FEnd)
            return false;
        --FLeft;
        FEnd = !FRows.next();
        return !FEnd;
    }
    fb::Value value(int column) const override { return FRows.value(column); }

    // Only the quota is reset; FEnd stays set, so an exhausted source ends every later batch at
    // once.
    void startBatch(qint64 rows) { FLeft = rows; }
    bool atEnd() const { return FEnd; }

private:
    ScriptRows& FRows;
    qint64 FLeft = 0;
    bool FEnd = false;
};

// Upper bound on rows per generated piece, which caps how much script text is held in memory at a
// time.
constexpr qint64 SqlBatchRows = 4096;

// One INSERT per row with exact values, as the window's SQL export writes them.
ExportResult exportSql(fb::Connection& connection, fb::Transaction& transaction, const QString& sql,
                       const QString& path)
{
    // Its own statement on the caller's transaction; the probe in runExport was only prepared,
    // never opened.
    fb::Statement statement(connection, transaction);
    statement.prepare(sql);
    statement.open();
    StatementRows rows(statement);
    RowBatches batches(rows);
    // The INSERT target name is derived from the SELECT text by scriptTableName.
    const QString table = scriptTableName(sql);
    PendingFile pending(path); // a file is replaced only by a complete one
    QFile& file = pending.sequential();
    qint64 written = 0;
    while (!batches.atEnd()) {
        batches.startBatch(SqlBatchRows);
        const ScriptLines lines = MontacomandoInsert(batches, table);
        // A short write throws ExportError, which runExport turns into a CliError.
        if (file.write(lines.utf8()) != lines.utf8().size())
            throw ExportError(PendingFile::cannotWrite(path, file.errorString()));
        written += lines.count();
        // On cancel, this returns before pending.commit(), so the path is left as it was.
        if (!exportProgress(written))
            return ExportResult::Cancelled;
    }
    // The statement is closed before the file is committed, so a cursor error surfaces before the
    // target is replaced.
    statement.close();
    pending.commit();
    return ExportResult::Written;
}

} // namespace

int runExport(const CliArguments& arguments, const ConnectTarget& target)
{
    fb::Connection connection;
    attachTo(connection, target);
    fb::Transaction transaction(connection);
    transaction.start();
    {
        // Anything but a query would run for nothing, or change data, before being refused.
        fb::Statement probe(connection, transaction);
        probe.prepare(arguments.select);
        if (!probe.hasCursor())
            throw CliError(QStringLiteral("Only a statement that returns rows (a SELECT) can be exported."),
                           ExitCode::Usage);
    }
    // Stays Written unless an exporter reports Cancelled.
    ExportResult result = ExportResult::Written;
    try {
        if (arguments.format == QLatin1String("sql")) {
            result = exportSql(connection, transaction, arguments.select, arguments.output);
        } else {
            // csvColumns needs the source's columns and labels, so it is called only after the
            // source is built.
            StatementRowSource rows(connection, transaction, arguments.select);
            if (arguments.format == QLatin1String("csv"))
                result = exportCsv(rows, csvColumns(arguments, rows), arguments.output, exportProgress);
            else if (arguments.format == QLatin1String("xlsx"))
                result = exportXlsx(rows, arguments.output, exportProgress);
            else
                result = exportOds(rows, arguments.output, exportProgress);
        }
    } catch (const ExportError& e) {
        // ExportError becomes a CliError so main reports it; an fb::Error passes through
        // unchanged.
        throw CliError(e.message());
    }
    // Clears the progress line first, so the cancellation message starts on a clean line.
    CliOutput::endProgress();
    // A selectable procedure may have changed data; it stays as the SELECT left it.
    transaction.commit();
    connection.detach();
    // Commit and detach have already run, so a stopped export still ends its transaction normally.
    if (result == ExportResult::Cancelled) {
        CliOutput::error(QStringLiteral("Stopped; %1 was not written.").arg(arguments.output));
        return ExitCode::Interrupted;
    }
    return ExitCode::Ok;
}
