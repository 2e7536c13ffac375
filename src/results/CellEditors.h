#pragma once

#include "FbStatement.h"
#include "MemTableModel.h"

#include <functional>

// The editable copy's cell editors: one text editor per cell that starts with the value's
// exact text (CellText) and gives back exactly what was typed. A cell whose text was not
// changed is not written to the model at all, so opening an editor and leaving it never
// changes a value. Text that is no value of the column keeps Enter and Tab from closing
// the editor; leaving it by focus reports the error and keeps the old value.
class CellEditorDelegate : public MemTableCellDelegate
{
    Q_OBJECT
public:
    // The query column behind a cell; null where the cell has no editor of ours.
    using ColumnOf = std::function<const fb::ColumnInfo*(const QModelIndex& index)>;

    CellEditorDelegate(DrawCellFn drawCell, ColumnOf columnOf, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The text an editor shows now.
    static QString editorText(const QWidget* editor);

private:
    ColumnOf FColumnOf;
};
