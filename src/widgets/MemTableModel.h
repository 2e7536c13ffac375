#pragma once

#include "MemTable.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <exception>
#include <functional>

class QAbstractItemView;

// A grid's view of a TMemTable: one row per record, one column per visible field. While a
// record is being added its edit buffer shows as an extra row where it will land, and the
// row being edited shows its buffer. Editing a cell makes its row current and puts the
// table into editing. The edit is posted when another row becomes current (setData on it,
// moveToRow, the view sync) or when the caller posts (table()->post(), e.g. a Post button);
// a new record nobody touched is dropped instead, as a data grid does. submit(), which
// views call when an editor closes with Enter, does not post: a new row would otherwise be
// written after its first cell.
class MemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The cell's value as stored (null stays null), whatever the display shows.
    static constexpr int ValueRole = Qt::UserRole + 1;
    // Display text of a non-null value; replaces the built-in formatting.
    using Formatter = std::function<QString(const QVariant& value, const FieldDef& field)>;

    explicit MemTableModel(TMemTable* table, QObject* parent = nullptr);

    TMemTable* table() const { return FTable; }

    // Columns are addressed by field number.
    void setColumnLabel(int field, const QString& label); // header text instead of the field name
    void setColumnHidden(int field, bool hidden);
    bool isColumnHidden(int field) const;
    void setColumnAlignment(int field, Qt::Alignment alignment); // numbers align right otherwise
    int fieldOfColumn(int column) const;                         // -1 outside the columns
    int columnOfField(int field) const;                          // -1 when hidden

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return FReadOnly; }
    // One field that the grid shows but never edits.
    void setColumnReadOnly(int field, bool readOnly);
    void setFormatter(Formatter formatter);
    // Boolean fields as check boxes instead of "True"/"False".
    void setBooleansAsCheckState(bool on);

    // Makes the record shown at row current (see the class comment); false when refused.
    bool moveToRow(int row);
    bool isNewRecordRow(int row) const { return FBufferRow >= 0 && row == FBufferRow; }
    // Rows are being added, removed or reset: the view's current index may move on its own.
    bool isChangingRows() const { return FChangingRows > 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool submit() override;

private:
    enum class Pending { None, Inserting, Removing };

    void resetFromTable();
    void tableRowInserted(int row);
    void tableRowRemoved(int row);
    void tableRowChanged(int row);
    void tableStateChanged();
    void rebuildColumns();
    void rowDataChanged(int row);
    QVariant cellValue(int row, int field) const;
    QString displayText(const QVariant& value, const FieldDef& field) const;

    QPointer<TMemTable> FTable;
    QList<QString> FLabels;      // per field; empty = the field name
    QList<bool> FHidden;         // per field
    QList<int> FAlignment;       // per field; 0 = default
    QList<bool> FReadOnlyFields; // per field
    QList<int> FColumns;         // field of each visible column
    Formatter FFormatter;
    bool FReadOnly = false;
    bool FCheckBooleans = false;
    int FRowCount = 0;
    int FBufferRow = -1; // row showing the record being added
    // The table changes before it tells us, so while the view is told "about to", rows
    // from FPendingRow on are read as they were.
    Pending FPending = Pending::None;
    int FPendingRow = -1;
    int FChangingRows = 0;
};

// Keeps a view's current row and the table's current record in step: choosing a row in the
// grid moves the record, moving the record selects its row. Make it after view->setModel();
// it is a child of the view. A refused move puts the grid back on the current record.
class MemTableViewSync : public QObject
{
    Q_OBJECT
public:
    MemTableViewSync(QAbstractItemView* view, MemTableModel* model);

    // Selects the current record's row (also done on every move of the table).
    void showCurrentRecord();
    // Gets what a move chosen in the grid throws (a refused post), so it does not unwind
    // through the view's own code; without one it passes through.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler)
    {
        FErrorHandler = std::move(handler);
    }

private:
    void viewRowChanged(const QModelIndex& current);
    void showCurrentRecordLater();

    QAbstractItemView* FView;
    QPointer<MemTableModel> FModel;
    bool FUpdating = false;
    std::function<void(std::exception_ptr)> FErrorHandler;
};

// The per-cell drawing hook. DrawCell gets the option already filled from the model; it can
// change it (e.g. drop the text, add an icon) and return false to let the cell be drawn
// from it, or paint the cell itself and return true.
class MemTableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using DrawCellFn =
        std::function<bool(QPainter* painter, QStyleOptionViewItem& option, const QModelIndex& index)>;

    explicit MemTableCellDelegate(DrawCellFn drawCell, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DrawCellFn FDrawCell;
};
