#include "CellEditors.h"

#include "CellText.h"
#include "CopyValues.h"
#include "DeferredErrors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QValidator>
#include <limits>
#include <stdexcept>

namespace {

const char* const kInitialText = "tarnwickInitialText";

// Anything may be typed; only a value of the column's type is complete.
class CellValidator : public QValidator
{
public:
    CellValidator(const fb::ColumnInfo& column, QObject* parent) : QValidator(parent), FColumn(column) {}
    State validate(QString& input, int&) const override
    {
        return CellText::parse(input, FColumn) ? Acceptable : Intermediate;
    }

private:
    fb::ColumnInfo FColumn;
};

} // namespace

CellEditorDelegate::CellEditorDelegate(DrawCellFn drawCell, ColumnOf columnOf, QObject* parent)
    : MemTableCellDelegate(std::move(drawCell), parent), FColumnOf(std::move(columnOf))
{
}

QWidget* CellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    const fb::ColumnInfo* column = FColumnOf ? FColumnOf(index) : nullptr;
    if (!column)
        return MemTableCellDelegate::createEditor(parent, option, index);
    if (column->kind == fb::ValueKind::TextBlob) {
        // Several lines and no length limit; Enter makes a new line, Tab closes.
        auto* memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("CellEditor"));
        memo->setFrameShape(QFrame::NoFrame);
        memo->setTabChangesFocus(true);
        return memo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("CellEditor"));
    edit->setFrame(false);
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setValidator(new CellValidator(*column, edit));
    if (fb::isNumberKind(column->kind))
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QString CellEditorDelegate::editorText(const QWidget* editor)
{
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
        return memo->toPlainText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return {};
}

void CellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const fb::ColumnInfo* column = FColumnOf ? FColumnOf(index) : nullptr;
    if (!column) {
        MemTableCellDelegate::setEditorData(editor, index);
        return;
    }
    // A refresh of the row while the user types must not take the typing away.
    const QVariant initial = editor->property(kInitialText);
    if (initial.isValid() && editorText(editor) != initial.toString())
        return;
    const QString text = CopyValues::displayText(index.data(MemTableModel::ValueRole), *column);
    editor->setProperty(kInitialText, text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(text);
        memo->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        edit->selectAll();
    }
}

void CellEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const fb::ColumnInfo* column = FColumnOf ? FColumnOf(index) : nullptr;
    if (!column) {
        MemTableCellDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = editorText(editor);
    if (text == editor->property(kInitialText).toString())
        return; // nothing typed: the value stays as it is, bit for bit
    // Called from the view's own event handling: errors are reported once it has returned.
    runDeferringErrors(const_cast<CellEditorDelegate*>(this), [&] {
        const auto value = CellText::parse(text, *column);
        if (!value)
            throw std::invalid_argument(CellText::invalidMessage(text, *column).toStdString());
        model->setData(index, CopyValues::toField(*value), Qt::EditRole);
        editor->setProperty(kInitialText, text);
    });
}
