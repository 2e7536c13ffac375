/*
 * Supplies the cell editors of an editable result grid: a QPlainTextEdit for text BLOB columns and
 * a validated QLineEdit for every other column. Each editor keeps its cell as a persistent index
 * in a dynamic property. setEditorData records what the editor first showed (its text, its NULL
 * state and the value's own text), and setModelData compares against that record so an untouched
 * cell is never written. Any other text is turned into a value by valueOf, and errors are reported
 * through runDeferringErrors. The event filter adds Ctrl+Shift+N and Ctrl+Enter, and keeps an
 * editor open while its text is no value. Cells for which ColumnOf gives no column fall through to
 * MemTableCellDelegate.
 */
#include "CellEditors.h"

#include "CellText.h"
#include "CopyValues.h"
#include "DeferredErrors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QValidator>
#include <limits>
#include <stdexcept>

namespace {

// The text as the editor showed it first: what its widget made of the value's text.
const char* const kShownText = "tarnwickShownText";
// The value's own text, line breaks as stored.
const char* const kOriginalText = "tarnwickOriginalText";
// Whether the editor's empty text stands for NULL right now; setNullShown sets it, and the first
// typed character clears it.
const char* const kNull = "tarnwickNull";
// The NULL state when the editor was filled; untouched compares it together with kShownText.
const char* const kShownNull = "tarnwickShownNull";
// Lets refusal and eventFilter, which get only the widget, find the cell's column; a persistent
// index follows rows that are inserted or removed above it.
const char* const kIndex = "tarnwickIndex";
// Shown greyed as the placeholder, so it is visible only while an editor standing for NULL is
// empty.
const QString kNullText = QStringLiteral("<null>");

bool isTextKind(fb::ValueKind kind)
{
    return kind == fb::ValueKind::Text || kind == fb::ValueKind::TextBlob;
}

// Anything may be typed; only a value of the column's type is complete.
class CellValidator : public QValidator
{
public:
    CellValidator(const fb::ColumnInfo& column, QObject* parent) : QValidator(parent), FColumn(column) {}
    // Intermediate rather than Invalid: QLineEdit blocks any keystroke whose result is Invalid, so
    // this still lets a half-typed value be entered on the way to one that parses.
    State validate(QString& input, int&) const override
    {
        return CellText::parse(input, FColumn) ? Acceptable : Intermediate;
    }

private:
    fb::ColumnInfo FColumn;
};

// Empty text of a column that has no empty value is NULL, whatever the flag says.
bool standsForNull(const QWidget* editor, const QString& text, const fb::ColumnInfo& column)
{
    // For example, empty text in a number column is NULL even after typing has cleared kNull; in a
    // text column it is NULL only while kNull is set.
    return text.isEmpty() && (editor->property(kNull).toBool() || !isTextKind(column.kind));
}

// The editor stands for the value it showed first: the user changed nothing.
bool untouched(const QWidget* editor, const QString& text, const fb::ColumnInfo& column)
{
    // Both parts must match. For example, a text cell shown as empty text has kShownText "" and
    // kShownNull false; after Ctrl+Shift+N the text is still "" but it now stands for NULL, so the
    // cell counts as changed and NULL is written.
    return text == editor->property(kShownText).toString() &&
           standsForNull(editor, text, column) == editor->property(kShownNull).toBool();
}

void setNullShown(QWidget* editor, bool null)
{
    editor->setProperty(kNull, null);
    const QString placeholder = null ? kNullText : QString();
    // Only the placeholder shows the NULL state; the widget's text stays empty.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setPlaceholderText(placeholder);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setPlaceholderText(placeholder);
}

} // namespace

CellEditorDelegate::CellEditorDelegate(DrawCellFn drawCell, ColumnOf columnOf, QObject* parent)
    : MemTableCellDelegate(std::move(drawCell), parent), FColumnOf(std::move(columnOf))
{
}

QWidget* CellEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    // Without a ColumnOf function, or for a cell it gives no column, the base delegate supplies
    // the editor.
    const fb::ColumnInfo* column = FColumnOf ? FColumnOf(index) : nullptr;
    if (!column)
        return MemTableCellDelegate::createEditor(parent, option, index);
    QWidget* editor = nullptr;
    if (column->kind == fb::ValueKind::TextBlob) {
        // Several lines and no length limit; Enter makes a new line, Tab closes.
        auto* memo = new QPlainTextEdit(parent);
        memo->setFrameShape(QFrame::NoFrame);
        // Tab moves focus instead of being typed into the text, so it passes through the leaving
        // check in eventFilter.
        memo->setTabChangesFocus(true);
        // Typing ends NULL; the text goes on standing for a value.
        connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
            // textChanged also fires from setPlainText and clear, and an empty document must not
            // end NULL. setEditorData sets the real NULL state after setPlainText, so the state
            // this sets during filling is overwritten.
            if (!memo->document()->isEmpty())
                setNullShown(memo, false);
        });
        editor = memo;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        // QLineEdit's default limit of 32767 characters would silently cut a longer value.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setValidator(new CellValidator(*column, edit));
        if (fb::isNumberKind(column->kind))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // textEdited fires only for user edits, not for setText, so filling the editor does not
        // clear its NULL state.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            if (!text.isEmpty())
                setNullShown(edit, false);
        });
        editor = edit;
    }
    editor->setObjectName(QStringLiteral("CellEditor"));
    // columnOfEditor reads this property back.
    editor->setProperty(kIndex, QVariant::fromValue(QPersistentModelIndex(index)));
    return editor;
}

const fb::ColumnInfo* CellEditorDelegate::columnOfEditor(const QWidget* editor) const
{
    const auto index = editor->property(kIndex).value<QPersistentModelIndex>();
    // Once the row is gone the index is invalid, and the editor is treated like one without a
    // column.
    return index.isValid() && FColumnOf ? FColumnOf(index) : nullptr;
}

QString CellEditorDelegate::editorText(const QWidget* editor)
{
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
        return memo->toPlainText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    return {};
}

void CellEditorDelegate::setEditorNull(QWidget* editor, bool null)
{
    // clear() emits no textEdited, and the memo's textChanged sees an empty document, so neither
    // handler resets the flag set below.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->clear();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->clear();
    setNullShown(editor, null);
}

void CellEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const fb::ColumnInfo* column = FColumnOf ? FColumnOf(index) : nullptr;
    if (!column) {
        MemTableCellDelegate::setEditorData(editor, index);
        return;
    }
    // A refresh of the row while the user types must not take the typing away.
    if (editor->property(kShownText).isValid() && !untouched(editor, editorText(editor), *column))
        return;
    const QVariant value = index.data(MemTableModel::ValueRole);
    const QString text = CopyValues::displayText(value, *column);
    editor->setProperty(kOriginalText, text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
        memo->setPlainText(text);
        memo->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(text);
        edit->selectAll();
    }
    // This comes after the text is set because the memo's textChanged handler would otherwise
    // overwrite the NULL state.
    setNullShown(editor, value.isNull());
    // Compared later with what the widget made of the text, not with the text itself: a
    // plain-text widget gives CR LF back as LF.
    editor->setProperty(kShownText, editorText(editor));
    editor->setProperty(kShownNull, standsForNull(editor, editorText(editor), *column));
}

QString CellEditorDelegate::withLineBreaksOf(const QString& typed, const QString& original)
{
    // For example, with original "a\r\nb", typed "a\nb\nc" becomes "a\r\nb\r\nc"; with original
    // "a\rb" each "\n" becomes "\r". If the original has both kinds, CR LF wins as soon as one is
    // found.
    const qsizetype crlf = original.indexOf(QLatin1String("\r\n"));
    QString breaks;
    if (crlf >= 0)
        breaks = QStringLiteral("\r\n");
    else if (original.contains(QLatin1Char('\r')))
        breaks = QStringLiteral("\r");
    else
        return typed;
    QString text = typed;
    text.replace(QLatin1Char('\n'), breaks);
    return text;
}

std::optional<fb::Value> CellEditorDelegate::valueOf(const QString& text, bool null,
                                                     const fb::ColumnInfo& column)
{
    // Empty text is NULL when it was marked so, or when the column is not text, where no empty
    // value exists.
    if (text.isEmpty() && (null || !isTextKind(column.kind)))
        return fb::Value::null(column.kind);
    // Empty text that is not NULL in a text column becomes an empty string of that column's own
    // kind.
    if (text.isEmpty())
        return column.kind == fb::ValueKind::TextBlob ? fb::Value::fromTextBlob(text)
                                                      : fb::Value::fromText(text);
    return CellText::parse(text, column);
}

bool CellEditorDelegate::isLongText(const fb::ColumnInfo& column)
{
    // For example, a text column of 100 characters gets no larger editor, while one of 101 does.
    return column.kind == fb::ValueKind::TextBlob ||
           (column.kind == fb::ValueKind::Text && column.charLength > LongTextChars);
}

QString CellEditorDelegate::refusal(const QWidget* editor) const
{
    const fb::ColumnInfo* column = columnOfEditor(editor);
    // An editor without a column is never refused.
    if (!column)
        return {};
    const QString text = editorText(editor);
    if (valueOf(text, standsForNull(editor, text, *column), *column))
        return {};
    return CellText::invalidMessage(text, *column);
}

void CellEditorDelegate::showRefusal(QWidget* editor, const QString& message)
{
    editor->setToolTip(message);
    // The popup is placed below the editor's bottom-left corner. The tooltip property keeps the
    // message on hover after the popup has faded.
    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), message, editor);
}

void CellEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const
{
    const fb::ColumnInfo* column = FColumnOf ? FColumnOf(index) : nullptr;
    if (!column) {
        MemTableCellDelegate::setModelData(editor, model, index);
        return;
    }
    const QString text = editorText(editor);
    // This also covers a NULL shown as empty and left empty, which is not turned into empty text.
    if (untouched(editor, text, *column))
        return; // nothing typed: the value stays as it is, bit for bit
    const bool null = standsForNull(editor, text, *column);
    // Only the plain-text editor normalises line breaks; a line edit's text is used as it stands.
    const QString typed = qobject_cast<QPlainTextEdit*>(editor)
                              ? withLineBreaksOf(text, editor->property(kOriginalText).toString())
                              : text;
    // Called from the view's own event handling: errors are reported once it has returned.
    runDeferringErrors(const_cast<CellEditorDelegate*>(this), [&] {
        const auto value = valueOf(typed, null, *column);
        if (!value)
            throw std::invalid_argument(CellText::invalidMessage(text, *column).toStdString());
        model->setData(index, CopyValues::toField(*value), Qt::EditRole);
        // These are reached only after setData returned, so the written text becomes the editor's
        // new baseline. A failed write leaves the old baseline, and the editor keeps counting as
        // changed.
        editor->setProperty(kShownText, text);
        editor->setProperty(kShownNull, null);
        editor->setProperty(kOriginalText, typed);
    });
}

bool CellEditorDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // A non-empty tip from ToolTipOf replaces the base tooltip; an empty one falls through to it.
    if (event->type() == QEvent::ToolTip && ToolTipOf) {
        const QString tip = ToolTipOf(index);
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return MemTableCellDelegate::helpEvent(event, view, option, index);
}

bool CellEditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    // Only widgets that carry kIndex, that is, editors made here, get a column; other watched
    // objects go to the base filter.
    const fb::ColumnInfo* column = editor ? columnOfEditor(editor) : nullptr;
    if (!column)
        return MemTableCellDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Masking to these four keeps, for example, the keypad flag on keypad Enter from spoiling
        // the Ctrl check.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_N && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            setEditorNull(editor);
            // The key is consumed, so no N is typed.
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Ctrl+Enter is consumed in every column, so it neither closes a line edit nor adds a line
        // to the memo, even where no larger editor is offered.
        if (enter && mods == Qt::ControlModifier) {
            if (isLongText(*column))
                emit longTextRequested(editor, editor->property(kIndex).value<QPersistentModelIndex>());
            return true;
        }
        const bool leaves = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                            (enter && !qobject_cast<QPlainTextEdit*>(editor));
        if (leaves) {
            const QString why = refusal(editor);
            if (!why.isEmpty()) {
                showRefusal(editor, why);
                // Consuming the key keeps the editor open; passed on, the base delegate would
                // commit and close it.
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        const QWidget* now = QApplication::focusWidget();
        const bool inside = now && (now == editor || editor->isAncestorOf(now));
        // A popup such as a context menu takes focus without ending the edit, and neither does
        // focus moving to a child of the editor.
        if (focus->reason() != Qt::PopupFocusReason && !inside) {
            // Clicking elsewhere keeps text that is no value: it waits for a correction or Esc.
            const QString why = refusal(editor);
            if (!why.isEmpty()) {
                showRefusal(editor, why);
                // Hiding the FocusOut from the base delegate stops it from committing and closing
                // the editor.
                return true;
            }
        }
    }
    return MemTableCellDelegate::eventFilter(object, event);
}
