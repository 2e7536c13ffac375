/*
 * Connects the catalog's object commands to the main window's widgets and runs them against the
 * database. The constructor builds the generators grid's context menu, connects the window's
 * actions and the grid's double-click to the handlers, and hooks the stored-procedure table's
 * AfterScroll callback, which the destructor clears. Each handler reads the current record of one
 * of TDm's in-memory tables, does its database work inside FDm.session.run and writes the result
 * to the metadata tab, the SQL editor or the table itself. DDL is read through FExtract, except a
 * table's DDL, which uses its own read transaction.
 */
#include "MetadataController.h"

#include "CatalogQuery.h"
#include "CatalogSql.h"
#include "FbStatement.h"
#include "Prompt.h"
#include "TDm.h"
#include "TfrmGeneratorValue.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>

MetadataController::MetadataController(TDm& dm, Prompt& prompt, MetadataView view,
                                       StatementRunning& statements, ProfileInUse& profile,
                                       RunCommandsRefresh& runCommands, TableSelection& tables,
                                       QObject* parent)
    : QObject(parent), FDm(dm), FPrompt(prompt), FView(view), FStatements(statements), FProfile(profile),
      FRunCommands(runCommands), FTables(tables), FExtract(dm.IBDatabase, dm.IBTransaction)
{
    // The menu is parented to the generators grid, so it goes with that grid.
    FPmGenerators = new QMenu(FView.DBGridGenerators);
    FPmGenerators->setObjectName(QStringLiteral("pmGenerators"));
    FAlterarvalor1 = FPmGenerators->addAction(QStringLiteral("Alterar valor"));
    FAlterarvalor1->setObjectName(QStringLiteral("Alterarvalor1"));
    connect(FAlterarvalor1, &QAction::triggered, this, [this] { Alterarvalor1Click(); });
    // Only the generators grid: on the procedures grid the command would change a generator.
    QTableView* grid = FView.DBGridGenerators;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, hence the mapping through the viewport
    // rather than the grid.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { FPmGenerators->popup(grid->viewport()->mapToGlobal(at)); });
    // A double-click runs the same command as the menu entry.
    connect(FView.DBGridGenerators, &QAbstractItemView::doubleClicked, this,
            [this] { Alterarvalor1Click(); });
    connect(FView.ActionMetadata, &QAction::triggered, this, [this] { ActionMetadataExecute(); });
    connect(FView.Selectfrom1, &QAction::triggered, this, [this] { Selectfrom1Click(); });
    connect(FView.Limparosdadosdatabela1, &QAction::triggered, this,
            [this] { Limparosdadosdatabela1Click(); });
    // This replaces any earlier AfterScroll handler on the table; it captures this, hence the
    // reset in the destructor.
    FDm.cdsStoreProcedure.AfterScroll = [this](TMemTable&) { cdsStoreProcedureAfterScroll(); };
}

MetadataController::~MetadataController()
{
    // Without this the table would call into a destroyed controller on its next scroll.
    FDm.cdsStoreProcedure.AfterScroll = nullptr;
}

void MetadataController::showText(const QStringList& lines, const QString& caption)
{
    // Lines are joined with '\n', so an empty list clears the memo.
    FView.MemoMetadataGeral->setText(lines.join(QLatin1Char('\n')));
    // The tab is found by its page widget, not a fixed index, so the caption lands right whatever
    // the tab order.
    FView.PageControlScript->setTabText(FView.PageControlScript->indexOf(FView.TabSheetMetadataGeral),
                                        caption);
}

void MetadataController::ActionMetadataExecute()
{
    QStringList lines;
    // lines is filled by the closure, which captures it by reference.
    FDm.session.run(QStringLiteral("Extracting the database's DDL"),
                    [&] { lines = FExtract.ExtractObject(MetadataExtractor::ObjectKind::Database); });
    showText(lines, QStringLiteral("Metadata (Database: ") +
                        FDm.cdsDatabases.asString(QStringLiteral("DbName")) + QLatin1Char(')'));
    FView.PageControlScript->setCurrentWidget(FView.TabSheetMetadataGeral);
}

void MetadataController::showTableMetadata(const QString& tableName)
{
    QStringList lines;
    FDm.session.run(QStringLiteral("Extracting the DDL of %1").arg(tableName), [&] {
        // A fresh extractor on ddlReadTransaction rather than FExtract, so a table's DDL is not
        // read in the user's transaction.
        MetadataExtractor extract(FDm.IBDatabase, ddlReadTransaction(FDm));
        lines = extract.ExtractObject(MetadataExtractor::ObjectKind::Table, tableName);
    });
    showText(lines, QStringLiteral("Metadata (Table: %1)").arg(tableName));
}

void MetadataController::cdsStoreProcedureAfterScroll()
{
    // Only reacts while the Stored Procedures tab is the visible page, so scrolling that table at
    // other times extracts nothing.
    if (FView.PageControlPrincipal->currentWidget() != FView.TabSheetStoredProcedures)
        return;
    TMemTable& procedures = FDm.cdsStoreProcedure;
    // A record being added has no name yet; its post moves the cursor again.
    if (procedures.isEmpty() || procedures.state() != TMemTable::State::Browse || !FDm.isConnected())
        return;
    // The lookup gets only trailing blanks removed, while the captions trim both ends.
    const QString name = procedures.asString(QStringLiteral("DbName"));
    QStringList lines;
    FDm.session.run(QStringLiteral("Extracting the DDL of %1").arg(name.trimmed()), [&] {
        lines = FExtract.ExtractObject(MetadataExtractor::ObjectKind::Procedure, CatalogSql::trimRight(name));
    });
    showText(lines, QStringLiteral("Metadata (SP: ") + name.trimmed() + QLatin1Char(')'));
    FView.PageControlScript->setCurrentWidget(FView.TabSheetMetadataGeral);
}

void MetadataController::Alterarvalor1Click()
{
    TMemTable& generators = FDm.cdsGenerators;
    // Nothing happens without a profile in use or with no generator listed.
    if (FProfile.profileInUse().isEmpty() || generators.isEmpty())
        return;
    const QString name = generators.asString(QStringLiteral("DbName")).trimmed();
    TfrmGeneratorValue dialog(FView.window);
    dialog.setGeneratorName(name);
    dialog.setValue(generators.value(QStringLiteral("DbValue")).toLongLong());
    if (FPrompt.runModal(dialog) != QDialog::Accepted)
        return;
    const std::optional<qint64> value = dialog.value();
    // An accepted dialog can still give no value; then nothing is set.
    if (!value)
        return;
    FDm.session.run(QStringLiteral("Setting the generator %1").arg(name), [&] {
        InternalReadGuard guard(FDm);
        fb::Statement statement(FDm.IBDatabase, FDm.IBTransactionInternal);
        // The name goes through CatalogSql::delimited and the value through QString::number, e.g.
        // 42 ends the statement with " To 42".
        statement.prepare(QStringLiteral("Set Generator ") + CatalogSql::delimited(name) +
                          QStringLiteral(" To ") + QString::number(*value));
        statement.execute();
    });
    // The grid's row is updated in place with the new value, not reloaded from the database.
    generators.edit();
    generators.setValue(QStringLiteral("DbValue"), *value);
    generators.post();
    FRunCommands.refreshRunCommands();
}

void MetadataController::Selectfrom1Click()
{
    const QString table = FTables.selectedTableReference();
    if (table.isEmpty())
        return;
    TMemTable& columns = FDm.cdsStructures;
    QString sql = QStringLiteral("Select ");
    // Walks cdsStructures from its first row, so the SELECT lists the columns those rows describe;
    // the walk leaves that table's cursor at its end.
    for (columns.first(); !columns.eof(); columns.next())
        sql += CatalogSql::identifier(columns.asString(QStringLiteral("DbName"))) + QStringLiteral(", ");
    // The last comma goes; the blank after it stays.
    const qsizetype comma = sql.lastIndexOf(QLatin1Char(','));
    if (comma >= 0)
        sql.remove(comma, 1);
    sql += QStringLiteral(" from ") + table;
    QsciScintilla* editor = FView.MemoSql;
    const QString text = editor->text();
    // A newline goes first only when the text doesn't already end in one, so the SELECT starts on
    // its own line.
    const bool onNewLine = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    editor->append((onNewLine ? QString() : QStringLiteral("\n")) + sql);
}

void MetadataController::Limparosdadosdatabela1Click()
{
    const QString table = FTables.selectedTableReference();
    if (table.isEmpty())
        return;
    // One slip in the table menu would otherwise empty a table; a later commit makes it stay.
    if (!FPrompt.askYesNoDefaultNo(QStringLiteral("Delete every row of table %1?").arg(table)))
        return;
    // The table reference from selectedTableReference is put into the statement as it is.
    FStatements.runStatements(QStringLiteral("Delete from ") + table);
}
