#include "TfrmSelect.h"

#include "CellEditors.h"
#include "CellText.h"
#include "CopyValues.h"
#include "DataPacket.h"
#include "DeferredErrors.h"
#include "EditableCopy.h"
#include "FbSession.h"
#include "MemTableModel.h"
#include "QueryText.h"
#include "ResultQuery.h"
#include "ResultQueryModel.h"
#include "TDm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 17;
// A column sized to a long text stops here; the rest stays a drag away.
constexpr int kMaxColumnWidth = 400;
const QColor kNotWritten(255, 214, 214);

QToolButton* navButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                       const QString& text = {})
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAutoRaise(true);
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
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    return m;
}

QString dataFileName(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

TfrmSelect::TfrmSelect(TDm& dm, QObject* parent)
    : QObject(parent), FDm(dm), FQuery(new ResultQuery(dm.session, dm.IBTransaction, this)),
      FQueryModel(new ResultQueryModel(FQuery, this)),
      FCopy(new EditableCopy(dm.session, dm.IBTransaction, this))
{
    setupUi();
    FCopy->AfterPost = [this] { cdsQueryAfterPost(); };
    FCopy->AfterCancel = [this] { cdsQueryAfterCancel(); };
    connect(FCopy, &EditableCopy::pendingChanged, this, [this] { DBGridConsulta->viewport()->update(); });
    // Any row the database took may be committed or rolled back, whatever else failed.
    connect(FCopy, &EditableCopy::written, this, [this] { FDm.FCommitRollback = true; });
    connect(FQuery, &ResultQuery::wasReset, this, &TfrmSelect::updateNavigator);
    connect(FQuery, &ResultQuery::rowsAppended, this, &TfrmSelect::updateNavigator);
    connect(FQuery, &ResultQuery::wasReset, this, &TfrmSelect::showRowCount);
    connect(FQuery, &ResultQuery::rowsAppended, this, &TfrmSelect::showRowCount);
    connect(FQuery, &ResultQuery::fetchingChanged, this, &TfrmSelect::showRowCount);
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
    DBGridConsulta->setItemDelegate(new CellEditorDelegate(
        [this](QPainter*, QStyleOptionViewItem& option, const QModelIndex& index) {
            if (!FEditMode)
                return false;
            if (FCopy->isPendingRow(index.row()))
                option.backgroundBrush = kNotWritten;
            else if (!FCopy->isEditableField(FCopyModel->fieldOfColumn(index.column())))
                option.backgroundBrush = DBGridConsulta->palette().color(QPalette::Button);
            return false;
        },
        [this](const QModelIndex& index) -> const fb::ColumnInfo* {
            if (!FEditMode || !FCopyModel || index.model() != FCopyModel)
                return nullptr;
            const int field = FCopyModel->fieldOfColumn(index.column());
            return field >= 0 && field < FCopy->columns().size() ? &FCopy->columns().at(field) : nullptr;
        },
        DBGridConsulta));
    DBGridConsulta->installEventFilter(this);
    // Dragged (or sent) to the bottom, the bar shows the real end, not one more batch.
    QScrollBar* bar = DBGridConsulta->verticalScrollBar();
    // While dragged, the range must not grow under the mouse; the bottom means the last row.
    connect(bar, &QScrollBar::sliderPressed, this, [this] { FQueryModel->setFetchHeld(true); });
    connect(bar, &QScrollBar::sliderReleased, this, [this, bar] {
        FQueryModel->setFetchHeld(false);
        if (bar->value() == bar->maximum())
            runDeferringErrors(this, [this] { showLastRows(); });
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this](int action) {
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
    BtnCancelFetch->hide();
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

    auto hook = [this](QToolButton* button, std::function<void(TfrmSelect&)> Hooks::*member) {
        connect(button, &QToolButton::clicked, this, [this, member] {
            if (const auto& handler = FHooks.*member)
                runDeferringErrors(this, [this, &handler] { handler(*this); });
        });
    };
    hook(BtnInsert, &Hooks::BtnInsertClick);
    hook(BtnUpdate, &Hooks::BtnUpdateClick);
    hook(BtnCSV, &Hooks::BtnCSVClick);
    hook(BtnToExcel, &Hooks::BtnToExcelClick);
    hook(BtnToOpen, &Hooks::BtnToOpenClick);
    setHooks({});
    connect(BtnAllowModify, &QToolButton::clicked, this,
            [this] { runDeferringErrors(this, [this] { BtnAllowModifyClick(); }); });
    return bar;
}

void TfrmSelect::setHooks(Hooks hooks)
{
    FHooks = std::move(hooks);
    BtnInsert->setEnabled(bool(FHooks.BtnInsertClick));
    BtnUpdate->setEnabled(bool(FHooks.BtnUpdateClick));
    BtnCSV->setEnabled(bool(FHooks.BtnCSVClick));
    BtnToExcel->setEnabled(bool(FHooks.BtnToExcelClick));
    BtnToOpen->setEnabled(bool(FHooks.BtnToOpenClick));
}

TMemTable* TfrmSelect::cdsQuery() const
{
    return FCopy->table();
}

bool TfrmSelect::isDataFileText(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    return upper.contains(QLatin1String(".XML")) && !upper.startsWith(QLatin1String("SELECT"));
}

void TfrmSelect::setGridBackground(bool editable)
{
    const QPalette app = QApplication::palette(DBGridConsulta);
    QPalette p = DBGridConsulta->palette();
    p.setColor(QPalette::Base, editable ? app.color(QPalette::Base) : app.color(QPalette::Button));
    DBGridConsulta->setPalette(p);
}

void TfrmSelect::showQuery()
{
    FEditMode = false;
    delete FCopySync.data();
    DBGridConsulta->setModel(FQueryModel);
    updateNavigator();
}

void TfrmSelect::showCopy()
{
    FEditMode = true;
    delete FCopySync.data();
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
        QMetaObject::invokeMethod(this, [error] { std::rethrow_exception(error); }, Qt::QueuedConnection);
    });
    TMemTable* table = FCopy->table();
    connect(table, &TMemTable::stateChanged, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::currentChanged, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::modelReset, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::rowRemoved, this, &TfrmSelect::updateNavigator);
    connect(table, &TMemTable::rowInserted, this, &TfrmSelect::updateNavigator);
    updateNavigator();
}

void TfrmSelect::Consulta(const QString& Sql)
{
    setGridBackground(false);
    showQuery();
    const bool dataFile = isDataFileText(Sql);
    QElapsedTimer timer;
    timer.start();
    if (dataFile) {
        FQuery->close();
        DataPacket packet = readDataPacket(dataFileName(Sql));
        FQuery->openRows(std::move(packet.columns), std::move(packet.cells), Sql);
    } else {
        FQuery->open(Sql, ResultQueryModel::BatchSize); // with the first rows and any error they raise
    }
    fitColumns();
    // Like a dataset just opened, the grid stands on the first row.
    if (FQuery->rowCount() > 0)
        DBGridConsulta->setCurrentIndex(FQueryModel->index(0, 0));
    PanelTime->setText(QStringLiteral("Time: ") + ElapsedTimeText(timer.elapsed()));
    MemoPlan->setPlainText(FQuery->plan());
    MemoInstrucaoSql->setPlainText(Sql);
    // A data file has no table to write to: it stays read-only.
    BtnAllowModify->setVisible(!dataFile);
}

void TfrmSelect::BtnAllowModifyClick()
{
    if (!FQuery->isOpen() || FQuery->isDataFile())
        return;
    try {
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
    FCopy->applyUpdates();
    FDm.FCommitRollback = true;
}

void TfrmSelect::cdsQueryAfterCancel()
{
    // The copy has put the cancelled row back already.
    FDm.FCommitRollback = true;
}

void TfrmSelect::closeCellEditor()
{
    QWidget* editor = DBGridConsulta->indexWidget(DBGridConsulta->currentIndex());
    if (!editor)
        return;
    // As Enter: text that is no value keeps the editor open, and the caller stops.
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && !edit->hasAcceptableInput()) {
        edit->setFocus();
        const fb::ColumnInfo* column = nullptr;
        const int field = FCopyModel ? FCopyModel->fieldOfColumn(DBGridConsulta->currentIndex().column()) : -1;
        if (FEditMode && field >= 0 && field < FCopy->columns().size())
            column = &FCopy->columns().at(field);
        throw std::invalid_argument(
            (column ? CellText::invalidMessage(edit->text(), *column) : edit->text()).toStdString());
    }
    QAbstractItemDelegate* delegate = DBGridConsulta->itemDelegate();
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TfrmSelect::closeQuery()
{
    FQuery->close();
}

void TfrmSelect::moveGridRow(int row)
{
    QAbstractItemModel* model = DBGridConsulta->model();
    if (!model || row < 0 || row >= model->rowCount())
        return;
    const int column = std::max(DBGridConsulta->currentIndex().column(), 0);
    DBGridConsulta->setCurrentIndex(model->index(row, column));
}

void TfrmSelect::navigate(QToolButton* button)
{
    if (FEditMode) {
        TMemTable* t = FCopy->table();
        if (button == NavFirst)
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
    const int row = std::max(DBGridConsulta->currentIndex().row(), 0);
    if (button == NavFirst) {
        moveGridRow(0);
    } else if (button == NavPrior) {
        moveGridRow(std::max(row - 1, 0));
    } else if (button == NavNext) {
        if (row + 1 >= FQuery->rowCount() && !FQuery->atEnd())
            FQuery->fetchMore(ResultQueryModel::BatchSize);
        moveGridRow(row + 1);
    } else if (button == NavLast) {
        moveGridRow(FQuery->rowCount() - 1);
        fetchAllRows([this] { moveGridRow(FQuery->rowCount() - 1); });
    }
    updateNavigator();
}

void TfrmSelect::fetchAllRows(std::function<void()> then)
{
    if (FEditMode || FQuery->atEnd())
        return;
    // The rows come in batches while the window goes on; Cancel keeps what came.
    QPointer<TfrmSelect> self(this);
    FQuery->requestRows(-1, [self, then = std::move(then)](std::exception_ptr failure) {
        if (!self)
            return;
        if (failure) {
            if (fb::Session::isCancellation(failure)) {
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
    grid->resizeColumnsToContents();
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        if (grid->columnWidth(c) > kMaxColumnWidth)
            grid->setColumnWidth(c, kMaxColumnWidth);
}

bool TfrmSelect::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+End means the last row of the result, not of the rows fetched so far.
    if (watched == DBGridConsulta && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier))
            fetchAllRows([this] { moveGridRow(FQuery->rowCount() - 1); });
    }
    return QObject::eventFilter(watched, event);
}

void TfrmSelect::updateNavigator()
{
    if (FEditMode && FCopy->table()) {
        const TMemTable* t = FCopy->table();
        const bool browsing = t->state() == TMemTable::State::Browse;
        const bool any = t->recordCount() > 0;
        for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
            b->setEnabled(any);
        NavInsert->setEnabled(true);
        NavDelete->setEnabled(any || !browsing);
        NavEdit->setEnabled(browsing && any);
        NavPost->setEnabled(!browsing);
        NavCancel->setEnabled(!browsing);
        return;
    }
    const bool any = FQuery->isOpen() && FQuery->rowCount() > 0;
    for (QToolButton* b : {NavFirst, NavPrior, NavNext, NavLast})
        b->setEnabled(any);
    for (QToolButton* b : {NavInsert, NavDelete, NavEdit, NavPost, NavCancel})
        b->setEnabled(false);
}
