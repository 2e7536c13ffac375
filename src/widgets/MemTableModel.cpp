/*
 * Presents a TMemTable as a flat Qt table model and keeps a view's current row in step with the
 * table's record. MemTableModel maps visible columns to fields through FColumns, and adds one
 * buffer row (FBufferRow) while the table inserts a record that is not yet posted. It follows the
 * table's signals with matching begin and end calls; between them, cellValue uses FPending to
 * answer as if the change had not yet happened. MemTableViewSync moves the table when the user
 * changes rows and the selection when the table moves, and FUpdating stops the two feeding each
 * other. MemTableCellDelegate lets a callback draw a cell before the style does.
 */
#include "MemTableModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QTime>

namespace {

bool isNumeric(FieldType type)
{
    // These types are right-aligned by default in data().
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float;
}

// The locale's long time format keeps the seconds a DBA needs; its zone name does not
// belong to a value that carries none.
QString timeFormat()
{
    // Removes each "t" token with the blanks before it, e.g. "h:mm:ss AP t" becomes "h:mm:ss AP".
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return QLocale().timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

// Counts a structural change for isChangingRows(), also when a view throws.
struct ChangingRows
{
    // A counter rather than a flag, so a change made while another is under way still counts until
    // both end.
    explicit ChangingRows(int& counter) : FCounter(counter) { ++FCounter; }
    ~ChangingRows() { --FCounter; }
    ChangingRows(const ChangingRows&) = delete;
    ChangingRows& operator=(const ChangingRows&) = delete;
    int& FCounter;
};

} // namespace

MemTableModel::MemTableModel(TMemTable* table, QObject* parent) : QAbstractTableModel(parent), FTable(table)
{
    Q_ASSERT(table);
    // Each per-field list is sized to the field count, so a field number indexes them directly.
    const int fields = table->fieldCount();
    FLabels.resize(fields);
    FHidden.fill(false, fields);
    FAlignment.fill(0, fields);
    FReadOnlyFields.fill(false, fields);
    rebuildColumns();
    // A table already inserting when the model is made shows its buffer row at once.
    FBufferRow = table->state() == TMemTable::State::Insert ? table->recNo() : -1;
    FRowCount = table->recordCount() + (FBufferRow >= 0 ? 1 : 0);

    connect(table, &TMemTable::modelReset, this, &MemTableModel::resetFromTable);
    connect(table, &TMemTable::rowInserted, this, &MemTableModel::tableRowInserted);
    connect(table, &TMemTable::rowRemoved, this, &MemTableModel::tableRowRemoved);
    connect(table, &TMemTable::rowChanged, this, &MemTableModel::tableRowChanged);
    connect(table, &TMemTable::stateChanged, this, &MemTableModel::tableStateChanged);
    // With the table gone the model empties, so views stop asking for its rows.
    connect(table, &QObject::destroyed, this, [this] {
        ChangingRows changing(FChangingRows);
        beginResetModel();
        FColumns.clear();
        FRowCount = 0;
        FBufferRow = -1;
        endResetModel();
    });
}

// ---- columns

void MemTableModel::rebuildColumns()
{
    FColumns.clear();
    for (int field = 0; field < FHidden.size(); ++field) {
        // Example: fields 0–2 with field 1 hidden give FColumns [0, 2], so column 1 shows field 2.
        if (!FHidden.at(field))
            FColumns.append(field);
    }
}

void MemTableModel::setColumnLabel(int field, const QString& label)
{
    if (field < 0 || field >= FLabels.size())
        return;
    FLabels[field] = label;
    const int column = columnOfField(field);
    // A hidden field's label changes no header; it is used once the field is shown again.
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void MemTableModel::setColumnHidden(int field, bool hidden)
{
    // An unchanged state returns early and spares the views a reset.
    if (field < 0 || field >= FHidden.size() || FHidden.at(field) == hidden)
        return;
    ChangingRows changing(FChangingRows);
    // A reset, since the column count and every column after the field shift.
    beginResetModel();
    FHidden[field] = hidden;
    rebuildColumns();
    endResetModel();
}

bool MemTableModel::isColumnHidden(int field) const
{
    // A field number out of range counts as hidden.
    return FHidden.value(field, true);
}

void MemTableModel::setColumnAlignment(int field, Qt::Alignment alignment)
{
    if (field < 0 || field >= FAlignment.size())
        return;
    // Stored as an int; 0 means no alignment set, and data() then falls back to the type's
    // default.
    FAlignment[field] = static_cast<int>(alignment);
    const int column = columnOfField(field);
    if (column >= 0 && FRowCount > 0)
        emit dataChanged(index(0, column), index(FRowCount - 1, column), {Qt::TextAlignmentRole});
}

int MemTableModel::fieldOfColumn(int column) const
{
    return FColumns.value(column, -1);
}

int MemTableModel::columnOfField(int field) const
{
    // -1 for a hidden or unknown field.
    return static_cast<int>(FColumns.indexOf(field));
}

void MemTableModel::setReadOnly(bool readOnly)
{
    // No signal: views ask flags() again when an edit starts.
    FReadOnly = readOnly;
}

void MemTableModel::setColumnReadOnly(int field, bool readOnly)
{
    if (field >= 0 && field < FReadOnlyFields.size())
        FReadOnlyFields[field] = readOnly;
}

void MemTableModel::setFormatter(Formatter formatter)
{
    FFormatter = std::move(formatter);
    // A formatter changes every cell's text, so every cell is announced.
    if (FRowCount > 0 && !FColumns.isEmpty())
        emit dataChanged(index(0, 0), index(FRowCount - 1, columnCount() - 1));
}

void MemTableModel::setBooleansAsCheckState(bool on)
{
    FCheckBooleans = on;
    if (FRowCount > 0 && !FColumns.isEmpty())
        emit dataChanged(index(0, 0), index(FRowCount - 1, columnCount() - 1));
}

// ---- following the table

void MemTableModel::resetFromTable()
{
    ChangingRows changing(FChangingRows);
    beginResetModel();
    // A reset ends any pending insert or removal.
    FPending = Pending::None;
    FBufferRow = FTable && FTable->state() == TMemTable::State::Insert ? FTable->recNo() : -1;
    FRowCount = FTable ? FTable->recordCount() + (FBufferRow >= 0 ? 1 : 0) : 0;
    endResetModel();
}

void MemTableModel::tableRowInserted(int row)
{
    if (FBufferRow >= 0) {
        // The post of the inserted record: the rows already have the right numbers, so only this
        // row's values and its "*" header change.
        if (row == FBufferRow && FTable->state() != TMemTable::State::Insert) {
            // The new record landed where its buffer row already stood.
            FBufferRow = -1;
            rowDataChanged(row);
            emit headerDataChanged(Qt::Vertical, row, row);
        } else {
            // Any other insert while the buffer row is shown cannot be matched to a row, so the
            // whole model resets.
            resetFromTable();
        }
        return;
    }
    // A row that does not fit the rows the model knows resets the model instead of confusing the
    // views.
    if (row < 0 || row > FRowCount) {
        resetFromTable();
        return;
    }
    ChangingRows changing(FChangingRows);
    // Set before beginInsertRows: the table already holds the new record while views still read
    // the old layout, and cellValue shifts rows at and after FPendingRow by one to match.
    FPending = Pending::Inserting;
    FPendingRow = row;
    beginInsertRows(QModelIndex(), row, row);
    // Cleared together with the count change, so after this both describe the table as it is.
    FPending = Pending::None;
    ++FRowCount;
    endInsertRows();
}

void MemTableModel::tableRowRemoved(int row)
{
    // With a buffer row the shift is not tracked, so any removal resets the model.
    if (FBufferRow >= 0 || row < 0 || row >= FRowCount) {
        resetFromTable();
        return;
    }
    ChangingRows changing(FChangingRows);
    // During beginRemoveRows the removed record is already gone from the table: cellValue gives
    // the pending row no value and reads later rows one place up.
    FPending = Pending::Removing;
    FPendingRow = row;
    beginRemoveRows(QModelIndex(), row, row);
    FPending = Pending::None;
    --FRowCount;
    endRemoveRows();
}

void MemTableModel::tableRowChanged(int row)
{
    int shown = row;
    // The record being inserted is shown at the buffer row; stored rows from the buffer on sit one
    // lower, e.g. buffer at 3 and stored row 5 show as row 6.
    if (FTable->state() == TMemTable::State::Insert && row == FTable->recNo())
        shown = FBufferRow;
    else if (FBufferRow >= 0 && row >= FBufferRow)
        shown = row + 1;
    if (shown >= 0 && shown < FRowCount)
        rowDataChanged(shown);
}

void MemTableModel::tableStateChanged()
{
    const bool adding = FTable->state() == TMemTable::State::Insert;
    // Entering insert state adds the buffer row where the table's new record stands.
    if (adding && FBufferRow < 0) {
        const int row = FTable->recNo();
        if (row < 0 || row > FRowCount) {
            resetFromTable();
            return;
        }
        ChangingRows changing(FChangingRows);
        beginInsertRows(QModelIndex(), row, row);
        FBufferRow = row;
        ++FRowCount;
        endInsertRows();
    } else if (!adding && FBufferRow >= 0) {
        const int row = FBufferRow;
        ChangingRows changing(FChangingRows);
        beginRemoveRows(QModelIndex(), row, row);
        FBufferRow = -1;
        --FRowCount;
        endRemoveRows();
    } else if (adding && FBufferRow != FTable->recNo()) {
        resetFromTable();
    }
}

void MemTableModel::rowDataChanged(int row)
{
    // Without columns index(row, -1) would be invalid, so nothing is announced.
    if (!FColumns.isEmpty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QVariant MemTableModel::cellValue(int row, int field) const
{
    if (!FTable)
        return {};
    if (FBufferRow >= 0) {
        // The buffer row shows the unposted values, and none once the table has left insert state.
        if (row == FBufferRow)
            return FTable->state() == TMemTable::State::Insert ? FTable->value(field) : QVariant();
        // Rows below the buffer row are stored one place up, e.g. buffer at 2 and row 4 read
        // stored row 3.
        return FTable->valueAt(row > FBufferRow ? row - 1 : row, field);
    }
    int stored = row;
    if (FPending == Pending::Inserting && row >= FPendingRow) {
        stored = row + 1;
    } else if (FPending == Pending::Removing && row >= FPendingRow) {
        if (row == FPendingRow)
            return {};
        stored = row - 1;
    } else if (FTable->state() == TMemTable::State::Edit && row == FTable->recNo()) {
        return FTable->value(field);
    }
    return FTable->valueAt(stored, field);
}

// ---- model interface

int MemTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int MemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QString MemTableModel::displayText(const QVariant& value, const FieldDef& field) const
{
    // A formatter set by the caller replaces every rule below, for every type.
    if (FFormatter)
        return FFormatter(value, field);
    const QLocale locale;
    switch (field.type) {
    case FieldType::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case FieldType::Time:
        return locale.toString(value.toTime(), timeFormat());
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(dt.time(), timeFormat());
    }
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
        // The shortest text that reads back as the same double, not locale-formatted.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Bytes:
        return QStringLiteral("(BLOB)");
    default:
        return value.toString();
    }
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const
{
    if (!FTable || !index.isValid() || index.row() >= FRowCount)
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    const FieldDef& def = FTable->fields().at(field);
    const bool checkBox = FCheckBooleans && def.type == FieldType::Boolean;
    switch (role) {
    case Qt::DisplayRole: {
        // A boolean shown as a check box has no text, only the check state.
        if (checkBox)
            return {};
        const QVariant v = cellValue(index.row(), field);
        // A null value shows no text rather than the formatted default of its type.
        return v.isNull() ? QVariant() : QVariant(displayText(v, def));
    }
    case Qt::EditRole:
    // The value itself, unformatted, for editors and callers.
    case ValueRole:
        return cellValue(index.row(), field);
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        return static_cast<int>(cellValue(index.row(), field).toBool() ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole:
        if (FAlignment.at(field) != 0)
            return FAlignment.at(field);
        if (isNumeric(def.type))
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        const int field = fieldOfColumn(section);
        if (field < 0 || !FTable)
            return {};
        const QString& label = FLabels.at(field);
        return label.isEmpty() ? FTable->fields().at(field).name : label;
    }
    // The row isNewRecordRow reports is marked "*" instead of its number.
    if (isNewRecordRow(section))
        return QStringLiteral("*");
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int field = fieldOfColumn(index.column());
    // Read-only models, hidden or unknown columns and a missing table keep the default flags, so
    // nothing can be edited.
    if (FReadOnly || !FTable || field < 0)
        return f;
    const FieldDef& def = FTable->fields().at(field);
    // Calculated fields and fields set read-only are never editable.
    if (def.calculated || FReadOnlyFields.at(field))
        return f;
    f |= Qt::ItemIsEditable;
    if (FCheckBooleans && def.type == FieldType::Boolean)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool MemTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!FTable || FReadOnly || !index.isValid())
        return false;
    const int field = fieldOfColumn(index.column());
    if (field < 0 || FTable->fields().at(field).calculated || FReadOnlyFields.at(field))
        return false;
    QVariant v = value;
    // A check box change arrives as a check state and is turned into a boolean value.
    if (role == Qt::CheckStateRole) {
        if (!FCheckBooleans || FTable->fields().at(field).type != FieldType::Boolean)
            return false;
        v = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    // The table is moved to the record first, since setValue writes the current record.
    if (!moveToRow(index.row()))
        return false;
    // Editing starts only from browse state; an insert or edit under way is kept.
    const bool startsEdit = FTable->state() == TMemTable::State::Browse;
    if (startsEdit)
        FTable->edit();
    try {
        FTable->setValue(field, v);
    } catch (const std::invalid_argument&) {
        // A value the field cannot hold; leave the record as this call found it.
        if (startsEdit && !FTable->modified())
            FTable->cancel();
        return false;
    }
    return true;
}

bool MemTableModel::submit()
{
    // Returns true without posting, so a view ending an edit leaves the record open.
    return true; // posting waits for the row to change or for the caller
}

bool MemTableModel::moveToRow(int row)
{
    if (!FTable || row < 0 || row >= FRowCount)
        return false;
    if (FBufferRow >= 0 && FTable->state() == TMemTable::State::Insert) {
        if (row == FBufferRow)
            return true;
        // An untouched new record is dropped instead of posted, and the stored rows after it move
        // up one: with the buffer at 2, row 5 becomes stored row 4.
        if (!FTable->modified()) {
            const int buffer = FBufferRow;
            FTable->cancel();
            if (row > buffer)
                --row;
            return row == FTable->recNo() || FTable->moveTo(row);
        }
        // After the post the new record stands at the buffer row, so rows keep their numbers.
        return FTable->moveTo(row);
    }
    return row == FTable->recNo() || FTable->moveTo(row);
}

// ---- view sync

MemTableViewSync::MemTableViewSync(QAbstractItemView* view, MemTableModel* model)
    : QObject(view), FView(view), FModel(model)
{
    // The sync works on the model's own row numbers, so the view must show this model directly.
    Q_ASSERT(view->model() == model);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { viewRowChanged(current); });
    if (TMemTable* table = model->table())
        connect(table, &TMemTable::currentChanged, this, &MemTableViewSync::showCurrentRecord);
    // Runs after the view's own reset handling, which forgets the current index.
    connect(model, &QAbstractItemModel::modelReset, this, &MemTableViewSync::showCurrentRecord);
    // Shows the table's current record at once, before any signal arrives.
    showCurrentRecord();
}

void MemTableViewSync::viewRowChanged(const QModelIndex& current)
{
    // Selection changes made by showCurrentRecord or during a row change of the model are not user
    // moves and are ignored.
    if (FUpdating || !FModel || FModel->isChangingRows() || !current.isValid() || !FModel->table())
        return;
    bool moved = false;
    const int rowsBefore = FModel->rowCount();
    {
        // Clears FUpdating on every way out of the block, also when moveToRow throws.
        struct Guard
        {
            bool& flag;
            ~Guard() { flag = false; }
        } guard{FUpdating};
        FUpdating = true;
        try {
            moved = FModel->moveToRow(current.row());
        } catch (...) {
            // Without a handler the error goes on to the caller.
            if (!FErrorHandler)
                throw;
            FErrorHandler(std::current_exception());
            moved = false;
        }
    }
    // A refused move leaves the grid elsewhere, and after one that dropped a new row the
    // mouse press goes on to select by position in the shifted rows; put it right once the
    // click has finished.
    if (!moved || FModel->rowCount() != rowsBefore || FView->currentIndex().row() != FModel->table()->recNo())
        showCurrentRecordLater();
}

void MemTableViewSync::showCurrentRecord()
{
    QItemSelectionModel* selection = FView->selectionModel();
    if (FUpdating || !FModel || !selection)
        return;
    // The table's record number is used as the model row.
    const int row = FModel->table() ? FModel->table()->recNo() : -1;
    FUpdating = true;
    // No record, a row past the end or no columns leave no current cell.
    if (row < 0 || row >= FModel->rowCount() || FModel->columnCount() == 0) {
        selection->clearCurrentIndex();
    } else {
        // Keeps the view's current column, clamped to the columns there are, so moving rows does
        // not jump back to column 0.
        const int column = std::max(FView->currentIndex().column(), 0);
        const QModelIndex target = FModel->index(row, std::min(column, FModel->columnCount() - 1));
        QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
        // Row-selecting views get the whole row selected.
        if (FView->selectionBehavior() == QAbstractItemView::SelectRows)
            how |= QItemSelectionModel::Rows;
        selection->setCurrentIndex(target, how);
    }
    // Reset only after the selection has changed, so the currentRowChanged it emits does not move
    // the table back.
    FUpdating = false;
}

void MemTableViewSync::showCurrentRecordLater()
{
    // Queued, so it runs after the mouse press that triggered it has finished selecting.
    QMetaObject::invokeMethod(this, &MemTableViewSync::showCurrentRecord, Qt::QueuedConnection);
}

// ---- cell drawing

MemTableCellDelegate::MemTableCellDelegate(DrawCellFn drawCell, QObject* parent)
    : QStyledItemDelegate(parent), FDrawCell(std::move(drawCell))
{
}

void MemTableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // The option is filled with the index's text, check state and alignment before the callback
    // sees it.
    initStyleOption(&opt, index);
    // A callback returning true has drawn the cell itself; otherwise the style draws it.
    if (FDrawCell && FDrawCell(painter, opt, index))
        return;
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}
