/*
 * Drives the catalog browser. The constructor builds the grids, the structure panel, the
 * completion and the context menu, and then connects the list, the filter and the actions.
 * Connecting reads through readCatalog, or through GetDetails, UpdateAutoComplete and
 * UpdateTables, into fillCompletion and fillTables. fillTables rebuilds the list, records in
 * FListed what the list was read for, and shows the first table through ListTablesClick, which
 * reads its structure with GetStructures and shows its DDL. Each item keeps the catalog name under
 * TableNameRole, and tableReference turns that into SQL text for the editor and for the statements
 * that are run.
 */
#include "CatalogController.h"

#include "CatalogQuery.h"

#include "BoldMarkupDelegate.h"
#include "CatalogGrids.h"
#include "CatalogSql.h"
#include "SqlCompletion.h"
#include "StructurePanel.h"
#include "TDm.h"
#include "TableListQuery.h"
#include "TableNames.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>

// FStats is declared before FDetails and FReader, so it already exists when both are given it.
// Both share this one CatalogStats, which statementsSent reports.
CatalogController::CatalogController(TDm& dm, CatalogView view, StatementRunning& statements,
                                     ProfileInUse& profile, PendingEdits& edits, Reconnecting& connection,
                                     TableMetadataShowing& metadata, QObject* parent)
    : QObject(parent), FDm(dm), FView(view), FStatements(statements), FProfile(profile), FEdits(edits),
      FConnection(connection), FMetadata(metadata), FDetails(dm, FStats), FReader(dm, FStats)
{
    FGrids = std::make_unique<CatalogGrids>(dm, FView.TabSheetDomains, FView.TabSheetGenerators,
                                            FView.TabSheetStoredProcedures);
    FStructure =
        std::make_unique<StructurePanel>(dm.cdsStructures, FView.PageControlTables, FView.TabSheetStructure,
                                         FView.TabSheetIndexes, FView.TabSheetDependencies);
    // Owned by this controller through Qt parenting; the apply handler passes each applied
    // identifier to MemoSqlCompletionApply.
    FCompletion = new SqlCompletion(FView.MemoSql, this);
    FCompletion->setApplyHandler([this](QObject* sender, const QString& oldText, QString& newText) {
        MemoSqlCompletionApply(sender, oldText, newText);
    });
    FView.ListTables->setItemDelegate(new BoldMarkupDelegate(FView.ListTables));
    FView.LabelTables->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FView.LabelTables->setText(QStringLiteral("....."));
    buildContextMenu();
    connectView();
}

CatalogController::~CatalogController() = default;

void CatalogController::connectView()
{
    // activated, not currentIndexChanged: restoring the stored mode must not rebuild.
    connect(FView.comboFilter, &QComboBox::activated, this, [this] { comboFilterChange(); });
    // A carriage return is the only key EditFilterKeyPress acts on.
    connect(FView.EditFilter, &QLineEdit::returnPressed, this, [this] { EditFilterKeyPress(QChar(13)); });
    connect(FView.ListTables, &QListWidget::itemClicked, this, [this] { ListTablesClick(); });
    connect(FView.ListTables, &QListWidget::itemDoubleClicked, this, [this] { ListTablesDblClick(); });
    // Keys arrive at the list itself, and mouse presses arrive at its viewport, so eventFilter
    // watches both.
    FView.ListTables->installEventFilter(this);
    FView.ListTables->viewport()->installEventFilter(this);
    // Qt has flipped the check mark by the time triggered arrives.
    connect(FView.InternalTables1, &QAction::triggered, this, [this] { UpdateTables(); });
    connect(FView.ActionUpdate, &QAction::triggered, this, [this] { ActionUpdateExecute(); });
}

void CatalogController::buildContextMenu()
{
    FPmTabelas = new QMenu(FView.ListTables);
    FPmTabelas->setObjectName(QStringLiteral("pmTabelas"));
    QAction* open = FPmTabelas->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("Abrirosdadosdatabela1"));
    connect(open, &QAction::triggered, this, [this] { Abrirosdadosdatabela1Click(); });
    // Left unconnected here; handlers elsewhere reach it through Selectfrom1().
    FSelectfrom1 = FPmTabelas->addAction(QStringLiteral("Select ... from xxx"));
    FSelectfrom1->setObjectName(QStringLiteral("Selectfrom1"));
    FPmTabelas->addSeparator();
    QMenu* clear = FPmTabelas->addMenu(QStringLiteral("Clear table"));
    clear->setObjectName(QStringLiteral("Cleartable1"));
    FLimparosdadosdatabela1 = clear->addAction(QStringLiteral("Limpar os dados da tabela atual"));
    FLimparosdadosdatabela1->setObjectName(QStringLiteral("Limparosdadosdatabela1"));
    FView.ListTables->setContextMenuPolicy(Qt::CustomContextMenu);
    // On a scroll area the requested point is in viewport coordinates, so it is mapped from the
    // viewport.
    connect(FView.ListTables, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FPmTabelas->popup(FView.ListTables->viewport()->mapToGlobal(at)); });
}

bool CatalogController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FView.ListTables && event->type() == QEvent::KeyPress) {
        // Moving through the list with the keys selects like a click. The list handles
        // the key first, so the move is known before the table is shown.
        QObject* list = FView.ListTables;
        const int before = FView.ListTables->currentRow();
        // The call goes through a QObject pointer because the public QObject::event reaches the
        // list's own handler.
        list->event(event);
        if (FView.ListTables->currentRow() != before)
            ListTablesClick();
        // An ignored key goes on to the parents as usual.
        return event->isAccepted();
    }
    if (watched == FView.ListTables->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // A right press moves the current item; the table shown must follow before the
        // context menu acts on it.
        const int before = FView.ListTables->currentRow();
        // The press is sent again to the viewport; removing the filter first keeps that press from
        // coming back here, and returning true stops Qt from delivering it a second time.
        FView.ListTables->viewport()->removeEventFilter(this);
        QCoreApplication::sendEvent(FView.ListTables->viewport(), event);
        FView.ListTables->viewport()->installEventFilter(this);
        if (FView.ListTables->currentRow() != before)
            ListTablesClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CatalogController::GetDetails()
{
    FDetails.GetDetails();
}

void CatalogController::UpdateAutoComplete()
{
    if (!FDm.isConnected())
        return;
    QStringList names;
    const bool internalTables = FView.InternalTables1->isChecked();
    FDm.session.run(QStringLiteral("Reading the table names"), [&] {
        ReadTableNames(FDm, FStats, internalTables, [&names](const QString& n) { names << n; });
    });
    fillCompletion(names);
}

void CatalogController::fillCompletion(const QStringList& names)
{
    FCompletion->clearIdentifiers();
    FCompletionNames.clear();
    // Names needing no delimiting are trimmed and upper-cased, and both halves of the entry are
    // the same. Other names keep their leading blanks, lose the trailing ones, and are entered
    // delimited.
    for (const QString& asRead : names) {
        const QString name = CatalogSql::upperAscii(asRead.trimmed());
        const QString catalogName = CatalogSql::trimRight(asRead);
        if (!CatalogSql::needsDelimiting(catalogName)) {
            FCompletion->addIdentifier(name + QStringLiteral("==") + name);
            continue;
        }
        // The editor gets a name it can run; the apply event maps it back.
        const QString inserted = CatalogSql::delimited(catalogName);
        FCompletionNames.insert(inserted, catalogName);
        FCompletion->addIdentifier(inserted + QStringLiteral("==") + catalogName);
    }
}

TableFilterMode CatalogController::filterMode() const
{
    // The index is clamped, so a combo with no selection (-1) reads as 0, and the cast only ever
    // sees 0, 1 or 2.
    return static_cast<TableFilterMode>(qBound(0, FView.comboFilter->currentIndex(), 2));
}

CatalogController::Listed CatalogController::listedNow() const
{
    return {filterMode(), FView.InternalTables1->isChecked(), FView.EditFilter->text()};
}

void CatalogController::UpdateTables()
{
    if (!FDm.isConnected())
        return;
    const Listed now = listedNow();
    std::vector<TableListEntry> entries;
    FDm.session.run(QStringLiteral("Reading the table list"), [&] {
        ReadTableList(FDm, FStats, now.mode, now.internalTables, now.filterText,
                      [&entries](const TableListEntry& entry) { entries.push_back(entry); });
    });
    // The list is cleared and rebuilt only once the whole read has finished.
    fillTables([&entries](const std::function<void(const TableListEntry&)>& add) {
        for (const TableListEntry& entry : entries)
            add(entry);
    });
}

void CatalogController::readCatalog()
{
    // The batch is held for the whole method, so the details, the names and any list read share
    // it.
    const CatalogReadBatch batch(FDm);
    if (!FDm.isConnected())
        return;
    const Listed now = listedNow();
    QStringList names;
    FDetails.GetDetails(names, now.internalTables);
    fillCompletion(names);
    // Field mode is not built from the names just read: UpdateTables runs its own list query.
    if (now.mode == TableFilterMode::Field) {
        UpdateTables();
        return;
    }
    fillTables([&names, &now](const std::function<void(const TableListEntry&)>& add) {
        ListTableNames(names, now.mode, now.filterText, add);
    });
}

void CatalogController::fillTables(
    const std::function<void(const std::function<void(const TableListEntry&)>&)>& read)
{
    // The old structure rows go before the list changes, so no table's columns show for a list
    // that no longer has it.
    FDm.cdsStructures.emptyTable();
    QListWidget* list = FView.ListTables;
    list->clear();
    // FListed is set again only after the read. If the read throws, it stays empty, and
    // restoreSelection will read the list again.
    FListed.reset();
    int count = 0;
    read([list, &count](const TableListEntry& entry) {
        auto* item = new QListWidgetItem(entry.itemText, list);
        item->setData(TableNameRole, entry.catalogName);
        ++count;
    });
    FListed = listedNow();
    FView.LabelTables->setText(QStringLiteral("Tables %1").arg(count));
    if (count >= 1) {
        list->setCurrentRow(0);
        if (!FHoldStructure)
            ListTablesClick();
    }
    // A filter that leaves exactly one table also runs "Select * from" for it at once.
    if (count == 1)
        OpenSelectedTable();
}

void CatalogController::clearCatalog()
{
    FView.ListTables->clear();
    FView.LabelTables->clear();
    FListed.reset();
    for (TMemTable* t : {&FDm.cdsStructures, &FDm.cdsGenerators, &FDm.cdsStoreProcedure, &FDm.cdsDomains})
        t->emptyTable();
}

void CatalogController::restoreSelection(const QString& rememberedTable, int topIndex)
{
    if (!FDm.isConnected())
        return;
    QListWidget* list = FView.ListTables;
    // Connecting listed the tables already; read again only when the stored filter differs.
    if (FView.comboFilter->currentIndex() >= 0 && FListed != listedNow()) {
        // The remembered table is shown below; the first row need not be read first.
        const bool held = FHoldStructure;
        FHoldStructure = true;
        comboFilterChange();
        FHoldStructure = held;
    }
    int found = -1;
    // The match uses the item text with ExtractSpaces applied and ignores case; the first match
    // wins.
    for (int i = 0; i < list->count() && found < 0; ++i)
        if (ExtractSpaces(list->item(i)->text()).compare(rememberedTable, Qt::CaseInsensitive) == 0)
            found = i;
    // At start-up the list is not shown yet, and a hidden view scrolls to its current item
    // when it shows unless auto-scrolling is off while the item is chosen.
    const bool autoScroll = list->hasAutoScroll();
    list->setAutoScroll(list->isVisible() && autoScroll);
    // When nothing matched, found is -1 and the current item is cleared; the step below then falls
    // back to row 0.
    list->setCurrentRow(found);
    if (topIndex >= 0 && topIndex < list->count())
        list->scrollToItem(list->item(topIndex), QAbstractItemView::PositionAtTop);
    if (list->currentRow() < 0 && list->count() > 0)
        list->setCurrentRow(0);
    list->setAutoScroll(autoScroll);
    // The remembered table is read exactly once, here; on an empty list there is no current item
    // and the click returns at once.
    ListTablesClick();
}

bool CatalogController::TbKeyIsDown(Qt::Key key) const
{
    // The live modifier state is read, not an event's, so this works from a click slot. Only the
    // four modifier keys are recognised; any other key gives false.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
    case Qt::Key_Control:
        return held & Qt::ControlModifier;
    case Qt::Key_Shift:
        return held & Qt::ShiftModifier;
    case Qt::Key_Alt:
        return held & Qt::AltModifier;
    case Qt::Key_Meta:
        return held & Qt::MetaModifier;
    default:
        return false;
    }
}

QString CatalogController::catalogNameOf(const QListWidgetItem* item) const
{
    const QString stored = item->data(TableNameRole).toString();
    // Items without stored data fall back to their text with ExtractSpaces applied, upper-cased.
    return stored.isEmpty() ? ExtractSpaces(item->text()).toUpper() : stored;
}

QString CatalogController::tableReference(const QListWidgetItem* item) const
{
    // The list's own spelling where it names the same table; otherwise (a filter word typed in
    // another form shaped the item's text) the name as the catalog has it.
    const QString name = catalogNameOf(item);
    if (CatalogSql::needsDelimiting(name))
        return CatalogSql::delimited(name);
    const QString shown = ExtractSpaces(item->text());
    // Example: text "Customers" with catalog name "CUSTOMERS" gives "Customers"; if the
    // upper-cased text differs, "CUSTOMERS" is used.
    return CatalogSql::upperAscii(shown) == name ? shown : name;
}

QString CatalogController::selectedCatalogName() const
{
    const QListWidgetItem* item = FView.ListTables->currentItem();
    return item ? catalogNameOf(item) : QString();
}

QString CatalogController::selectedTableReference() const
{
    const QListWidgetItem* item = FView.ListTables->currentItem();
    return item ? tableReference(item) : QString();
}

void CatalogController::ListTablesClick()
{
    const QListWidgetItem* item = FView.ListTables->currentItem();
    if (!item)
        return;
    // Ctrl held while clicking also runs the select for the table before its structure is read.
    if (TbKeyIsDown(Qt::Key_Control))
        OpenSelectedTable();
    const QString name = catalogNameOf(item);
    // The structure and the DDL in one transaction: each is two round trips on a server.
    const CatalogReadBatch batch(FDm);
    GetStructures(name, TDestination::deMemoryData);
    FMetadata.showTableMetadata(name);
}

void CatalogController::ListTablesDblClick()
{
    const QListWidgetItem* item = FView.ListTables->currentItem();
    if (!item)
        return;
    QsciScintilla* editor = FView.MemoSql;
    const QString text = editor->text();
    // Example: an editor holding "select 1" with no line end gets "\nSelect * from T;" appended,
    // so the new statement starts its own line.
    const bool onNewLine = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    editor->append((onNewLine ? QString() : QStringLiteral("\n")) + QStringLiteral("Select * from ") +
                   tableReference(item) + QLatin1Char(';'));
    editor->update();
}

void CatalogController::OpenSelectedTable()
{
    const QListWidgetItem* item = FView.ListTables->currentItem();
    if (!item)
        return;
    FStatements.runStatements(QStringLiteral("Select * from ") + tableReference(item) + QLatin1Char(';'));
}

void CatalogController::EditFilterKeyPress(QChar key)
{
    if (key == QChar(13))
        UpdateTables();
}

void CatalogController::comboFilterChange()
{
    UpdateTables();
}

void CatalogController::ActionInternalTablesExecute()
{
    FView.InternalTables1->toggle();
    UpdateTables();
}

void CatalogController::ActionUpdateExecute()
{
    // Without a profile in use there is no connection to renew, so nothing happens.
    if (FProfile.profileInUse().isEmpty())
        return;
    // Open cell editors are closed first, so the values being typed join the pending edits. If
    // applying those edits fails, nothing is committed or reconnected.
    FEdits.closeCellEditors();
    if (FDm.FCommitRollback && !FEdits.applyUpdates())
        return;
    FDm.commitTransaction();
    FConnection.reconnect();
    UpdateTables();
    if (FView.mDetails && FView.mDetails->isChecked()) {
        FView.PageControlPrincipal->setCurrentWidget(FView.TabSheetTables);
        FView.EditFilter->setFocus();
    }
}

void CatalogController::GetStructures(const QString& TableName, TDestination Destination)
{
    // The completion lists outlive a disconnect; completing then reads nothing.
    if (!FDm.isConnected())
        return;
    TableStructure structure;
    // An empty table with the structure table's name and fields, filled inside the session; only
    // the memory destination copies it into cdsStructures afterwards.
    TMemTable columns(FDm.cdsStructures.name(), FDm.cdsStructures.fields());
    FDm.session.run(QStringLiteral("Reading the table %1").arg(TableName),
                    [&] { structure = FReader.read(TableName, Destination, columns); });
    if (Destination == TDestination::deMemoryData)
        copyRecords(columns, FDm.cdsStructures);
    if (Destination == TDestination::deMemoryData)
        FStructure->showIndexes(structure.indexes);
    else
        for (const QString& item : structure.templates)
            FCompletion->addTemplate(item);
    FStructure->showDependencies(structure.dependencies);
}

void CatalogController::MemoSqlCompletionApply(QObject* sender, const QString& oldText, QString& newText)
{
    Q_UNUSED(sender);
    Q_UNUSED(oldText);
    // The call returns early only when both the previous and the new text are empty; an empty text
    // after a real one still clears the templates.
    if (FOldCompletion.isEmpty() && newText.isEmpty())
        return;
    FCompletion->clearTemplates();
    // Delimited names inserted by fillCompletion map back to their catalog name; any other text
    // goes through ExtractSpaces.
    GetStructures(FCompletionNames.value(newText, ExtractSpaces(newText)), TDestination::deTemplates);
    FOldCompletion = newText;
}
