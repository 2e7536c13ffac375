#pragma once

#include "FbStatement.h"
#include "MemTableModel.h"

#include <functional>
#include <optional>

// The editable copy's cell editors: one text editor per cell that starts with the value's
// exact text (CellText) and gives back exactly what was typed. A cell whose editor was left
// as it showed the value is not written to the model at all, so opening an editor and
// leaving it never changes a value, whatever line breaks the editor's widget normalises.
// Text that is no value of the column keeps the editor open (Enter, Tab, clicking elsewhere)
// and says why at the cell until it is corrected or Esc drops it. In a text column empty
// text is empty text; Ctrl+Shift+N makes the cell NULL.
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
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The text an editor shows now.
    static QString editorText(const QWidget* editor);
    // Empties an open editor; null: it stands for NULL ("<null>" shown greyed), else for empty
    // text.
    static void setEditorNull(QWidget* editor, bool null = true);
    // Why the editor's text is no value of its column; empty when it is one.
    QString refusal(const QWidget* editor) const;
    // Says at the editor why its text is refused (tooltip at the cell).
    static void showRefusal(QWidget* editor, const QString& message);

    // Text from an editor that normalises line breaks to "\n", given back with the line
    // breaks of the value it replaces (CR LF, or CR alone) so that only typing changes them.
    static QString withLineBreaksOf(const QString& typed, const QString& original);
    // The value an edit stands for: NULL, empty text of a text column, or the parsed text;
    // nullopt when the text is no value of the column.
    static std::optional<fb::Value> valueOf(const QString& text, bool null, const fb::ColumnInfo& column);
    // Columns that get the larger text editor (Ctrl+Enter): text BLOBs and long VARCHARs.
    static bool isLongText(const fb::ColumnInfo& column);
    static constexpr int LongTextChars = 100;

    // The tooltip of a cell (e.g. why its row was not written); empty for none.
    std::function<QString(const QModelIndex& index)> ToolTipOf;

signals:
    // Ctrl+Enter in an editor of a long-text column.
    void longTextRequested(QWidget* editor, const QModelIndex& index);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const fb::ColumnInfo* columnOfEditor(const QWidget* editor) const;

    ColumnOf FColumnOf;
};
