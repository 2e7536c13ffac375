/*
 * Builds one result page, a tab widget with the grid, the SQL text and the plan, and drives it.
 * Consulta runs a statement or reads a data file into a ResultQuery shown read-only through
 * ResultQueryModel, and BtnAllowModifyClick turns it into an EditableCopy shown through
 * MemTableModel. FEditMode decides which model the grid holds, what the navigator buttons move and
 * whether the delegate tints cells and offers editors. Toolbar commands go to ResultCommands, and
 * user actions run inside runDeferringErrors. The page has no parent and is deleted by the
 * destructor.
 */
#include "TfrmSelect.h"

#include "CellEditors.h"
#include "CellText.h"
#include "CopyValues.h"
#include "DataPacket.h"
#include "DeferredErrors.h"
#include "EditableCopy.h"
#include "FbSession.h"
#include "LongTextDialog.h"
#include "MemTableModel.h"
#include "Prompt.h"
#include "QueryText.h"
#include "ResultQuery.h"
#include "ResultQueryModel.h"
#include "SelectionText.h"
#include "TDm.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for row height, minimum row height and header height alike.
constexpr int kRowHeight = 17;
// A column sized to a long text stops here; the rest stays a drag away.
constexpr int kMaxColumnWidth = 400;
// Background of rows the copy reports as pending.
const QColor kNotWritten(255, 214, 214);
// Drawn in place of a NULL cell's display text.
const QString kNullText = QStringLiteral("<null>");

QToolButton* navButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                       const QString& text = {})
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // A given text wins over the icon: Insert, Delete and Edit show +, - and Edit, the others a
    // style icon.
    if (text.isEmpty())
        b->setIcon(parent->style()->standardIcon(icon));
    else
        b->setText(text);
    return b;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QPlainTextEdit* memo(QWidget* parent, const char* name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    // Read-only and unwrapped with a constant vertical bar, for the SQL and Plan tabs.
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

} // namespace

TfrmSelect::TfrmSelect(TDm& dm, ResultCommands& commands, QObject* parent)
    : QObject(parent), FDm(dm), FQuery(new ResultQuery(dm.session, dm.IBTransaction, this)),
      FQueryModel(new ResultQueryModel(FQuery, this)),
      FCopy(new EditableCopy(dm.session, dm.IBTransaction, this)), FCommands(commands)
{
    // Must come before the connections below, which reach the grid and the navigator buttons.
    setupUi();
    // The copy calls these hooks after a post and after a cancel; both mark the transaction as
    // having something to commit or roll back.
    FCopy->AfterPost = [this] { cdsQueryAfterPost(); };
    FCopy->AfterCancel = [this] { cdsQueryAfterCancel(); };
    connect(FCopy, &EditableCopy::pendingChanged, this, [this] {
        DBGridConsulta->viewport()->update();
        updateNavigator();
    });
    // Any row the database took may be committed or rolled back, whatever else failed.
    connect(FCopy, &EditableCopy::written, this, [this] { FDm.FCommitRollback = true; });
    connect(FQuery, &ResultQuery::wasReset, this, &TfrmSelect::updateNavigator);
    connect(FQuery, &ResultQuery::rowsAppended, this, &TfrmSelect::updateNavigator);
    connect(FQuery, &ResultQuery::wasReset, this, &TfrmSelect::showRowCount);
    connect(FQuery, &ResultQuery::rowsAppended, this, &TfrmSelect::showRowCount);
    // The counter follows resets, appends and the start or end of a fetch, which also shows or
    // hides the Cancel button.
    connect(FQuery, &ResultQuery::fetchingChanged, this, &TfrmSelect::showRowCount);
    // Rows that arrive later (Next, Last, scrolling) may need wider columns: once they are in
    // view, after the grid has moved to them.
    connect(FQuery, &ResultQuery::rowsAppended, this, [this] {
        // Many appends in one pass of the event loop queue a single refit; refitColumns clears the
        // flag.
        if (FRefitQueued)
            return;
        FRefitQueued = true;
        QMetaObject::invokeMethod(
            this, [this] { refitColumns(); }, Qt::QueuedConnection);
    });
    // Starts on the read-only query model with edit mode off.
    showQuery();
}

TfrmSelect::~TfrmSelect()
{
    // The page may sit in a tab of the main window; its grid draws through this object.
    delete FPage.data();
}

void TfrmSelect::setupUi()
{
    PageControlSelect = new QTabWidget;
    PageControlSelect->setObjectName(QStringLiteral("PageControlSelect"));
    PageControlSelect->setTabPosition(QTabWidget::South);
    // The tab widget has no parent; FPage lets the destructor delete it, or skip it if it is
    // already gone.
    FPage = PageControlSelect;

    TabSheetData = new QWidget;
    TabSheetData->setObjectName(QStringLiteral("TabSheetData"));
    auto* dataLayout = new QVBoxLayout(TabSheetData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->setSpacing(1);
    dataLayout->addWidget(setupToolbar(TabSheetData));
    DBGridConsulta = new QTableView(TabSheetData);
    DBGridConsulta->setObjectName(QStringLiteral("DBGridConsulta"));
    DBGridConsulta->verticalHeader()->setMinimumSectionSize(kRowHeight);
    DBGridConsulta->verticalHeader()->setDefaultSectionSize(kRowHeight);
    DBGridConsulta->horizontalHeader()->setFixedHeight(kRowHeight);
    FDelegate = new CellEditorDelegate(
        [this](QPainter*, QStyleOptionViewItem& option, const QModelIndex& index) {
            // NULL apart from empty text, greyed.
            if (!index.data(Qt::DisplayRole).isValid() && index.data(Qt::CheckStateRole).isNull()) {
                // Cells with a check state keep their own look; others get the marker text,
                // greyed.
                option.text = kNullText;
                option.features |= QStyleOptionViewItem::HasDisplay;
                option.palette.setColor(QPalette::Text,
                                        option.palette.color(QPalette::Disabled, QPalette::Text));
            }
            // In the read-only grid only the NULL marker applies.
            if (!FEditMode)
                return false;
            // The pending tint is checked first, so a pending row shows it across every column,
            // read-only ones included.
            if (FCopy->isPendingRow(index.row()))
                option.backgroundBrush = kNotWritten;
            else if (!FCopy->isEditableField(FCopyModel->fieldOfColumn(index.column())))
                option.backgroundBrush = DBGridConsulta->palette().color(QPalette::Button);
            return false;
        },
        [this](const QModelIndex& index) -> const fb::ColumnInfo* {
            // Only cells of the copy's model in edit mode get a column description.
            if (!FEditMode || !FCopyModel || index.model() != FCopyModel)
                return nullptr;
            const int field = FCopyModel->fieldOfColumn(index.column());
            // fieldOfColumn may give -1 or a field past the copy's columns; both give null.
            return field >= 0 && field < FCopy->columns().size() ? &FCopy->columns().at(field) : nullptr;
        },
        DBGridConsulta);
    // A row the database refused says why where it stands.
    FDelegate->ToolTipOf = [this](const QModelIndex& index) {
        return FEditMode ? FCopy->refusalOf(index.row()) : QString();
    };
    connect(FDelegate, &CellEditorDelegate::longTextRequested, this,
            [this](QWidget*, const QModelIndex& index) {
                // Queued so the dialog opens after the delegate's signal has returned; the
                // persistent index follows the cell if rows move meanwhile.
                QMetaObject::invokeMethod(
                    this,
                    [this, at = QPersistentModelIndex(index)] {
                        runDeferringErrors(this, [this, at] { editLongText(at); });
                    },
                    Qt::QueuedConnection);
            });
    DBGridConsulta->setItemDelegate(FDelegate);
    // The grid filters key presses and its viewport filters mouse presses; both land in
    // eventFilter.
    DBGridConsulta->installEventFilter(this);
    FGridViewport = DBGridConsulta->viewport();
    FGridViewport->installEventFilter(this);
    DBGridConsulta->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridConsulta, &QWidget::customContextMenuRequested, this, &TfrmSelect::showGridMenu);
    // Dragged (or sent) to the bottom, the bar shows the real end, not one more batch.
    QScrollBar* bar = DBGridConsulta->verticalScrollBar();
    // While dragged, the range must not grow under the mouse; the bottom means the last row.
    connect(bar, &QScrollBar::sliderPressed, this, [this] { FQueryModel->setFetchHeld(true); });
    connect(bar, &QScrollBar::sliderReleased, this, [this, bar] {
        FQueryModel->setFetchHeld(false);
        // Released at the very bottom means the last row of the whole result, so the rest is
        // fetched.
        if (bar->value() == bar->maximum())
            runDeferringErrors(this, [this] { showLastRows(); });
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
        // The bar's jump-to-maximum action fetches the rest too.
        if (action == QAbstractSlider::SliderToMaximum)
            runDeferringErrors(this, [this] { showLastRows(); });
    });
    dataLayout->addWidget(DBGridConsulta, 1);
    PageControlSelect->addTab(TabSheetData, QStringLiteral("Data"));

    TabSheetSql = new QWidget;
    TabSheetSql->setObjectName(QStringLiteral("TabSheetSql"));
    auto* sqlLayout = new QVBoxLayout(TabSheetSql);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    MemoInstrucaoSql = memo(TabSheetSql, "MemoInstrucaoSql");
    sqlLayout->addWidget(MemoInstrucaoSql);
    PageControlSelect->addTab(TabSheetSql, QStringLiteral("SQL Instruction"));

    TabSheetPlan = new QWidget;
    TabSheetPlan->setObjectName(QStringLiteral("TabSheetPlan"));
    auto* planLayout = new QVBoxLayout(TabSheetPlan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    MemoPlan = memo(TabSheetPlan, "MemoPlan");
    planLayout->addWidget(MemoPlan);
    PageControlSelect->addTab(TabSheetPlan, QStringLiteral("Plan"));
}

QWidget* TfrmSelect::setupToolbar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("PanelTools"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    NavFirst = navButton(bar, "NavFirst", QStringLiteral("First record"), QStyle::SP_MediaSkipBackward);
    NavPrior = navButton(bar, "NavPrior", QStringLiteral("Prior record"), QStyle::SP_MediaSeekBackward);
    NavNext = navButton(bar, "NavNext", QStringLiteral("Next record"), QStyle::SP_MediaSeekForward);
    NavLast = navButton(bar, "NavLast", QStringLiteral("Last record"), QStyle::SP_MediaSkipForward);
    NavInsert = navButton(bar, "NavInsert", QStringLiteral("Insert record"), {}, QStringLiteral("+"));
    NavDelete = navButton(bar, "NavDelete", QStringLiteral("Delete record"), {}, QStringLiteral("-"));
    NavEdit = navButton(bar, "NavEdit", QStringLiteral("Edit record"), {}, QStringLiteral("Edit"));
    NavPost = navButton(bar, "NavPost", QStringLiteral("Post edit"), QStyle::SP_DialogApplyButton);
    NavCancel = navButton(bar, "NavCancel", QStringLiteral("Cancel edit"), QStyle::SP_DialogCancelButton);
    // Three groups, each followed by a 6-pixel gap; every button calls navigate, which tells them
    // apart by pointer.
    const QList<QList<QToolButton*>> navigators{
        {NavFirst, NavPrior, NavNext, NavLast}, {NavInsert, NavDelete, NavEdit}, {NavPost, NavCancel}};
    for (const auto& group : navigators) {
        for (QToolButton* b : group) {
            layout->addWidget(b);
            connect(b, &QToolButton::clicked, this,
                    [this, b] { runDeferringErrors(this, [this, b] { navigate(b); }); });
        }
        layout->addSpacing(6);
    }
    layout->addStretch(1);

    // Placeholder until Consulta writes the elapsed time.
    PanelTime = new QLabel(QStringLiteral("Time: n:ss.zzz"), bar);
    PanelTime->setObjectName(QStringLiteral("PanelTime"));
    PanelTime->setFrameShape(QFrame::Panel);
    PanelTime->setFrameShadow(QFrame::Sunken);
    PanelTime->setMinimumWidth(110);
    layout->addWidget(PanelTime);
    PanelRows = new QLabel(bar);
    PanelRows->setObjectName(QStringLiteral("PanelRows"));
    PanelRows->setFrameShape(QFrame::Panel);
    PanelRows->setFrameShadow(QFrame::Sunken);
    PanelRows->setToolTip(QStringLiteral("Rows fetched so far; \"all\" once the query has no more"));
    layout->addWidget(PanelRows);
    BtnCancelFetch = toolButton(bar, "BtnCancelFetch", QStringLiteral("Cancel"),
                                QStringLiteral("Stop fetching rows (Esc); Last fetches the rest later"));
    // Hidden until showRowCount sees a fetch running.
    BtnCancelFetch->hide();
    // Connected to the session itself rather than to this page.
    connect(BtnCancelFetch, &QToolButton::clicked, &FDm.session, &fb::Session::cancel);
    layout->addWidget(BtnCancelFetch);
    BtnInsert = toolButton(bar, "BtnInsert", QStringLiteral("Insert"));
    BtnUpdate = toolButton(bar, "BtnUpdate", QStringLiteral("Update"));
    BtnToOpen =
        toolButton(bar, "BtnToOpen", QStringLiteral("Calc"), QStringLiteral("Exporta para OpenOffice"));
    BtnToExcel = toolButton(bar, "BtnToExcel", QStringLiteral("Excel"), QStringLiteral("Exporta para Excel"));
    BtnCSV = toolButton(bar, "BtnCSV", QStringLiteral("CSV"));
    QFont bold = BtnCSV->font();
    bold.setBold(true);
    BtnCSV->setFont(bold);
    BtnAllowModify = toolButton(bar, "BtnAllowModify", QStringLiteral("Allow modify"));
    layout->addWidget(BtnInsert);
    layout->addWidget(BtnUpdate);
    layout->addSpacing(6);
    layout->addWidget(BtnToOpen);
    layout->addWidget(BtnToExcel);
    layout->addWidget(BtnCSV);
    layout->addSpacing(6);
    layout->addWidget(BtnAllowModify);

    // Binds a button to a ResultCommands member that receives this page.
    auto command = [this](QToolButton* button, void (ResultCommands::*member)(TfrmSelect&)) {
        connect(button, &QToolButton::clicked, this,
                [this, member] { runDeferringErrors(this, [this, member] { (FCommands.*member)(*this); }); });
    };
    command(BtnInsert, &ResultCommands::insertScript);
    command(BtnUpdate, &ResultCommands::updateScript);
    command(BtnCSV, &ResultCommands::exportCsv);
    command(BtnToExcel, &ResultCommands::exportXlsx);
    command(BtnToOpen, &ResultCommands::exportOds);
    connect(BtnAllowModify, &QToolButton::clicked, this,
            [this] { runDeferringErrors(this, [this] { BtnAllowModifyClick(); }); });
    return bar;
}

TMemTable* TfrmSelect::cdsQuery() const
{
    // May be null; callers test it before use.
    return FCopy->table();
}

bool TfrmSelect::isDataFileText(const QString& text)
{
    return isDataFileName(text);
}

void TfrmSelect::setGridBackground(bool editable)
{
    // The colour comes from the application palette, not the grid's current one, so switching back
    // restores it; read-only grids take the Button colour.
    const QPalette app = QApplication::palette(DBGridConsulta);
    QPalette p = DBGridConsulta->palette();
    p.setColor(QPalette::Base, editable ? app.color(QPalette::Base) : app.color(QPalette::Button));
    DBGridConsulta->setPalette(p);
}

void TfrmSelect::showQuery()
{
    FEditMode = false;
    // Deleting the sync leaves nothing tied to the copy's model once the grid leaves it.
    delete FCopySync.data();
    DBGridConsulta->setModel(FQueryModel);
    updateNavigator();
}

void TfrmSelect::showCopy()
{
    FEditMode = true;
    delete FCopySync.data();
    // Any previous copy model is replaced by one over the copy's current table.
    delete FCopyModel;
    FCopyModel = new MemTableModel(FCopy->table(), this);
    const QList<fb::ColumnInfo>& columns = FCopy->columns();
    for (int f = 0; f < columns.size(); ++f) {
        if (fb::isNumberKind(columns.at(f).kind))
            FCopyModel->setColumnAlignment(f, Qt::AlignRight | Qt::AlignVCenter);
        // Columns write-back does not write (another table, expressions, computed, a second
        // copy of a column) and binary ones are shown but not edited.
        FCopyModel->setColumnReadOnly(f, !FCopy->isEditableField(f));
    }
    // The same text as the read-only grid shows for the same value.
    FCopyModel->setFormatter([this](const QVariant& value, const FieldDef& def) {
        // The formatter is given field definitions, so the column is found by name in the copy's
        // table; an unknown name falls back to toString.
        const int field = FCopy->table() ? FCopy->table()->fieldIndex(def.name) : -1;
        return field >= 0 && field < FCopy->columns().size()
                   ? CopyValues::displayText(value, FCopy->columns().at(field))
                   : value.toString();
    });
    DBGridConsulta->setModel(FCopyModel);
    fitColumns();
    FCopySync = new MemTableViewSync(DBGridConsulta, FCopyModel);
    // A row refused while the grid moves to another one is reported after the move.
    FCopySync->setErrorHandler([this](std::exception_ptr error) {
        QMetaObject::invokeMethod(
            this, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
    });
    TMemTable* table = FCopy->table();
    // Navigator state follows every change of state, current row and row set of the table.
    connect(table, &TMemTable::stateChanged, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::currentChanged, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::modelReset, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::rowRemoved, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::rowInserted, this, &TfrmSelect::updateNavigator);
    updateNavigator();
}

void TfrmSelect::Consulta(const QString& Sql)
{
    // Any earlier edit mode ends first: the grid goes back to the query model and the read-only
    // background.
    setGridBackground(false);
    showQuery();
    // A data file is recognised by the text alone and read into memory at once; anything else is
    // opened as a statement.
    const bool dataFile = isDataFileText(Sql);
    QElapsedTimer timer;
    timer.start();
    if (dataFile) {
        // Closed before the read, so a failing read leaves an empty, closed result rather than the
        // previous one.
        FQuery->close();
        DataPacket packet = readDataPacket(::dataFileName(Sql));
        FQuery->openRows(std::move(packet.columns), std::move(packet.cells), Sql);
    } else {
        FQuery->open(Sql, ResultQueryModel::BatchSize); // with the first rows and any error they raise
    }
    // Fitted to the rows present now; later batches widen columns through refitColumns.
    fitColumns();
    // Like a dataset just opened, the grid stands on the first row.
    if (FQuery->rowCount() > 0)
        DBGridConsulta->setCurrentIndex(FQueryModel->index(0, 0));
    // The time covers the open or the file read, the first rows and column fitting, not later
    // fetches.
    PanelTime->setText(QStringLiteral("Time: ") + ElapsedTimeText(timer.elapsed()));
    MemoPlan->setPlainText(FQuery->plan());
    MemoInstrucaoSql->setPlainText(Sql);
    // A data file has no table to write to: it stays read-only.
    BtnAllowModify->setVisible(!dataFile);
}

void TfrmSelect::BtnAllowModifyClick()
{
    // Only an open database query can become editable.
    if (!FQuery->isOpen() || FQuery->isDataFile())
        return;
    try {
        // Opening the copy may wait on the session; a user cancel keeps the read-only grid and
        // shows Cancelled in the time panel.
        FCopy->open(*FQuery);
    } catch (const std::exception& e) {
        if (!fb::Session::isCancellation(e))
            throw;
        PanelTime->setText(QStringLiteral("Cancelled"));
        return;
    }
    showCopy();
    MemoPlan->setPlainText(FQuery->plan());
    setGridBackground(true);
    BtnAllowModify->hide();
}

void TfrmSelect::cdsQueryAfterPost()
{
    // applyPosted runs before the flag is set, so if it throws the flag is left to the copy's
    // written signal.
    FCopy->applyPosted();
    FDm.FCommitRollback = true;
}

void TfrmSelect::cdsQueryAfterCancel()
{
    // The copy has put the cancelled row back already.
    FDm.FCommitRollback = true;
}

void TfrmSelect::closeCellEditor()
{
    // Only an editor on the current cell is closed.
    QWidget* editor = DBGridConsulta->indexWidget(DBGridConsulta->currentIndex());
    if (!editor)
        return;
    // As Enter: text that is no value keeps the editor open, and the caller stops.
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && !edit->hasAcceptableInput()) {
        edit->setFocus();
        const fb::ColumnInfo* column = nullptr;
        const int field =
            FCopyModel ? FCopyModel->fieldOfColumn(DBGridConsulta->currentIndex().column()) : -1;
        if (FEditMode && field >= 0 && field < FCopy->columns().size())
            column = &FCopy->columns().at(field);
        throw std::invalid_argument(
            (column ? CellText::invalidMessage(edit->text(), *column) : edit->text()).toStdString());
    }
    QAbstractItemDelegate* delegate = DBGridConsulta->itemDelegate();
    // Commit first, then close, as the view does for Enter.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmSelect::closeQuery()
{
    FQuery->close();
}

void TfrmSelect::closeResult()
{
    // The open edit is reverted, not committed.
    if (QWidget* editor = DBGridConsulta->indexWidget(DBGridConsulta->currentIndex()))
        emit FDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // The grid leaves the copy model before that model is deleted, so the view never holds a
    // deleted model.
    showQuery();
    delete FCopyModel;
    FCopyModel = nullptr;
    FCopy->close();
    FQuery->close();
    setGridBackground(false);
    BtnAllowModify->setVisible(true);
}

void TfrmSelect::moveGridRow(int row)
{
    QAbstractItemModel* model = DBGridConsulta->model();
    // Out-of-range rows are ignored, e.g. Next past the last row when no more came.
    if (!model || row < 0 || row >= model->rowCount())
        return;
    // Keeps the current column; no current cell means column 0.
    const int column = std::max(DBGridConsulta->currentIndex().column(), 0);
    DBGridConsulta->setCurrentIndex(model->index(row, column));
}

void TfrmSelect::navigate(QToolButton* button)
{
    if (FEditMode) {
        TMemTable* t = FCopy->table();
        QWidget* editor = DBGridConsulta->indexWidget(DBGridConsulta->currentIndex());
        // Cancel reverts what is typed; every other button first commits it, and closeCellEditor
        // may throw, which stops the action.
        if (button == NavCancel && editor)
            emit FDelegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        else
            closeCellEditor(); // what was typed goes with the row, as Enter would take it
        // Cancel while browsing has no edit to undo, so it resets the current record through the
        // copy.
        if (button == NavCancel && t->state() == TMemTable::State::Browse) {
            // A row the database refused goes back to what it holds.
            FCopy->cancelRow(t->recNo());
            FDm.FCommitRollback = true;
        } else if (button == NavFirst)
            t->first();
        else if (button == NavPrior)
            t->prior();
        else if (button == NavNext)
            t->next();
        else if (button == NavLast)
            t->last();
        else if (button == NavInsert)
            t->insert();
        else if (button == NavDelete)
            t->deleteRecord();
        else if (button == NavEdit)
            t->edit();
        else if (button == NavPost)
            t->post();
        else if (button == NavCancel)
            t->cancel();
        updateNavigator();
        return;
    }
    // No current cell counts as row 0.
    const int row = std::max(DBGridConsulta->currentIndex().row(), 0);
    if (button == NavFirst) {
        moveGridRow(0);
    } else if (button == NavPrior) {
        moveGridRow(std::max(row - 1, 0));
    } else if (button == NavNext) {
        // At the last fetched row with more to come, one batch is fetched before moving, e.g. on
        // row 255 of 256 rows 256..511 come and the grid moves to 256.
        if (row + 1 >= FQuery->rowCount() && !FQuery->atEnd())
            FQuery->fetchMore(ResultQueryModel::BatchSize);
        moveGridRow(row + 1);
    } else if (button == NavLast) {
        // Moves at once to the last row fetched, then again to the real last row once the fetch of
        // the rest finishes.
        moveGridRow(FQuery->rowCount() - 1);
        fetchAllRows([this] { moveGridRow(FQuery->rowCount() - 1); });
    }
    updateNavigator();
}

void TfrmSelect::fetchAllRows(std::function<void()> then)
{
    // Nothing happens in edit mode or when the query has no more rows, and then is not called
    // either.
    if (FEditMode || FQuery->atEnd())
        return;
    // The rows come in batches while the window goes on; Cancel keeps what came.
    QPointer<TfrmSelect> self(this);
    FQuery->requestRows(-1, [self, then = std::move(then)](std::exception_ptr failure) {
        // The page may be gone when the last batch arrives; the QPointer makes the callback do
        // nothing then.
        if (!self)
            return;
        if (failure) {
            if (fb::Session::isCancellation(failure)) {
                // Appends to whatever count text is shown at that moment.
                self->PanelRows->setText(self->PanelRows->text() + QStringLiteral(", cancelled"));
                return;
            }
            runDeferringErrors(self.data(), [failure] { std::rethrow_exception(failure); });
            return;
        }
        if (then)
            then();
    });
}

void TfrmSelect::showLastRows()
{
    // Once every row is in, the grid scrolls to the bottom.
    if (FEditMode || FQuery->atEnd())
        return;
    fetchAllRows([this] { DBGridConsulta->scrollToBottom(); });
}

void TfrmSelect::showRowCount()
{
    const bool fetching = FQuery->isFetching();
    BtnCancelFetch->setVisible(fetching);
    if (!FQuery->isOpen()) {
        PanelRows->clear();
        return;
    }
    // Formatted in the user's locale, e.g. 1234 rows shows as 1,234 rows in English.
    QString text = QStringLiteral("%1 rows").arg(QLocale().toString(FQuery->rowCount()));
    if (FQuery->atEnd())
        text += QStringLiteral(" (all)");
    else if (fetching)
        text += QStringLiteral(", fetching");
    PanelRows->setText(text);
}

void TfrmSelect::fitColumns()
{
    QTableView* grid = DBGridConsulta;
    // Measures contents, then caps each column, e.g. a 900-pixel text column becomes 400.
    grid->resizeColumnsToContents();
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        if (grid->columnWidth(c) > kMaxColumnWidth)
            grid->setColumnWidth(c, kMaxColumnWidth);
}

void TfrmSelect::refitColumns()
{
    // Cleared first so an append after this point queues a new refit.
    FRefitQueued = false;
    QTableView* grid = DBGridConsulta;
    QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QAbstractItemView* view = grid; // measures the rows in view
    for (int c = 0; c < model->columnCount(); ++c) {
        // Row 0 stands for the column: a right-aligned first cell marks a number column, and with
        // no rows the column counts as text.
        const bool number = model->index(0, c).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
        // A number cut short reads as another number: numbers get all the room they need.
        const int hint = view->sizeHintForColumn(c);
        const int wanted = number ? hint : std::min(hint, kMaxColumnWidth);
        // Columns only widen here; none is narrowed.
        if (wanted > grid->columnWidth(c))
            grid->setColumnWidth(c, wanted);
    }
}

bool TfrmSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridConsulta && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+End means the last row of the result, not of the rows fetched so far.
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier))
            fetchAllRows([this] { moveGridRow(FQuery->rowCount() - 1); });
        // Ctrl+End is not consumed, so the view still moves within the fetched rows while the rest
        // comes in.
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // The key is consumed even where setCellNull does nothing, outside an editable copy
        // column.
        if (key->key() == Qt::Key_N && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
            runDeferringErrors(this, [this] { setCellNull(DBGridConsulta->currentIndex(), true); });
            return true;
        }
        // Ctrl+Enter opens the long-text editor on the current cell; plain Enter still reaches the
        // view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::ControlModifier) {
            runDeferringErrors(this, [this] { editLongText(DBGridConsulta->currentIndex()); });
            return true;
        }
    }
    // A click elsewhere in the grid would take away text that is no value: it stays, and says why.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        watched == FGridViewport) {
        const QModelIndex current = DBGridConsulta->currentIndex();
        QWidget* editor = DBGridConsulta->indexWidget(current);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a press outside the cell being edited is checked; the delegate gives the reason its
        // current text is refused, if any.
        if (editor && DBGridConsulta->indexAt(mouse->position().toPoint()) != current) {
            const QString why = FDelegate->refusal(editor);
            if (!why.isEmpty()) {
                editor->setFocus();
                CellEditorDelegate::showRefusal(editor, why);
                // Consuming the press keeps the view from moving and closing the editor.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void TfrmSelect::copySelection()
{
    QAbstractItemModel* model = DBGridConsulta->model();
    if (!model)
        return;
    QModelIndexList selected = DBGridConsulta->selectionModel()->selectedIndexes();
    // With nothing selected, the current cell alone is copied.
    if (selected.isEmpty() && DBGridConsulta->currentIndex().isValid())
        selected.append(DBGridConsulta->currentIndex());
    const QString text = selectionAsTabbedText(*model, selected);
    // An empty result leaves the clipboard untouched.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

const fb::ColumnInfo* TfrmSelect::copyColumn(const QModelIndex& index) const
{
    if (!FEditMode || !FCopyModel || !index.isValid() || index.model() != FCopyModel)
        return nullptr;
    const int field = FCopyModel->fieldOfColumn(index.column());
    // Unlike the delegate's lookup, this requires a field the copy marks editable.
    return FCopy->isEditableField(field) ? &FCopy->columns().at(field) : nullptr;
}

void TfrmSelect::setCellNull(const QModelIndex& index, bool null)
{
    const fb::ColumnInfo* column = copyColumn(index);
    if (!column)
        return;
    // With an editor open the value goes into the editor and is committed with it; otherwise it is
    // written to the model at once.
    if (QWidget* editor = DBGridConsulta->indexWidget(index)) {
        CellEditorDelegate::setEditorNull(editor, null);
        return;
    }
    // Empty text with the null flag gives NULL or empty text for this column; no value means
    // nothing is written.
    const auto value = CellEditorDelegate::valueOf(QString(), null, *column);
    if (value)
        FCopyModel->setData(index, CopyValues::toField(*value), Qt::EditRole);
}

void TfrmSelect::editLongText(const QModelIndex& index)
{
    const fb::ColumnInfo* column = copyColumn(index);
    // Without a Prompt to run the dialog, or for a column that is not long text, nothing happens.
    if (!column || !FPrompt || !CellEditorDelegate::isLongText(*column))
        return;
    // What was typed in the cell's own editor goes into the row first, as Enter takes it.
    if (DBGridConsulta->indexWidget(index))
        closeCellEditor();
    const QString start = CopyValues::displayText(index.data(MemTableModel::ValueRole), *column);
    LongTextDialog dialog(column->label(), start, DBGridConsulta);
    // Compared with what the dialog showed, not with start, so unchanged text writes nothing even
    // if the memo altered it.
    if (FPrompt->runModal(dialog) != QDialog::Accepted || dialog.text() == dialog.shownText())
        return;
    const QString typed = CellEditorDelegate::withLineBreaksOf(dialog.text(), start);
    const auto parsed = CellEditorDelegate::valueOf(typed, false, *column);
    // Text the column cannot take throws with the column's message, and the cell keeps its value.
    if (!parsed)
        throw std::invalid_argument(CellText::invalidMessage(typed, *column).toStdString());
    FCopyModel->setData(index, CopyValues::toField(*parsed), Qt::EditRole);
}

void TfrmSelect::showGridMenu(const QPoint& at)
{
    const QModelIndex index = DBGridConsulta->indexAt(at);
    QMenu menu(DBGridConsulta);
    // Copy is offered on every cell; the rest only on an editable copy column.
    QAction* copy = menu.addAction(QStringLiteral("Copy"), this, &TfrmSelect::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    if (const fb::ColumnInfo* column = copyColumn(index)) {
        menu.addSeparator();
        // A persistent index, so the actions reach the right cell if rows change while the menu is
        // open.
        const QPersistentModelIndex cell(index);
        auto run = [this](std::function<void()> work) { runDeferringErrors(this, work); };
        QAction* null = menu.addAction(QStringLiteral("Set to NULL"), this,
                                       [this, cell, run] { run([this, cell] { setCellNull(cell, true); }); });
        null->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
        // Empty text is offered only for text and text BLOB columns.
        if (column->kind == fb::ValueKind::Text || column->kind == fb::ValueKind::TextBlob)
            menu.addAction(QStringLiteral("Set to empty text"), this,
                           [this, cell, run] { run([this, cell] { setCellNull(cell, false); }); });
        if (CellEditorDelegate::isLongText(*column) && FPrompt) {
            QAction* large = menu.addAction(QStringLiteral("Edit text..."), this,
                                            [this, cell, run] { run([this, cell] { editLongText(cell); }); });
            large->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
        }
    }
    // exec blocks until the menu closes; the chosen action runs from inside it.
    menu.exec(DBGridConsulta->viewport()->mapToGlobal(at));
}

void TfrmSelect::updateNavigator()
{
    // Moving needs rows, Edit a browsed row, Post an insert or edit under way, and Cancel also
    // resets a pending row while browsing.
    if (FEditMode && FCopy->table()) {
        const TMemTable* t = FCopy->table();
        const bool browsing = t->state() == TMemTable::State::Browse;
        const bool any = t->recordCount() > 0;
        for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
            b->setEnabled(any);
        NavInsert->setEnabled(true);
        // Delete is also on during an insert, even in an empty table.
        NavDelete->setEnabled(any || !browsing);
        NavEdit->setEnabled(browsing && any);
        NavPost->setEnabled(!browsing);
        NavCancel->setEnabled(!browsing || FCopy->isPendingRow(t->recNo()));
        return;
    }
    // Read-only grid: only the moving buttons, and only when rows exist.
    const bool any = FQuery->isOpen() && FQuery->rowCount() > 0;
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        b->setEnabled(any);
    for (QToolButton* b : {NavInsert, NavDelete, NavEdit, NavPost, NavCancel})
        b->setEnabled(false);
}
