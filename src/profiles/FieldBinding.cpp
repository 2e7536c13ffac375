#include "FieldBinding.h"

#include "MemTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Restores a flag on every exit, so a nested refresh cannot clear its caller's guard.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~FlagGuard() { FFlag = FOld; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

FieldBinding::FieldBinding(TMemTable& table, QObject* parent) : QObject(parent), FTable(table)
{
    // Whatever the table does to its current record shows in the controls.
    connect(&FTable, &TMemTable::modelReset, this, &FieldBinding::refresh);
    connect(&FTable, &TMemTable::rowInserted, this, &FieldBinding::refresh);
    connect(&FTable, &TMemTable::rowRemoved, this, &FieldBinding::refresh);
    connect(&FTable, &TMemTable::rowChanged, this, &FieldBinding::refresh);
    connect(&FTable, &TMemTable::currentChanged, this, &FieldBinding::refresh);
    connect(&FTable, &TMemTable::stateChanged, this, &FieldBinding::refresh);
}

void FieldBinding::bind(QLineEdit* edit, const QString& field, Mode mode)
{
    const int index = FTable.fieldIndex(field);
    Q_ASSERT(index >= 0);
    if (FTable.fields().at(index).size > 0)
        edit->setMaxLength(FTable.fields().at(index).size);
    if (mode == Mode::Show)
        edit->setReadOnly(true);
    else
        connect(edit, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { userChanged(field, text); });
    FControls.append({.widget = edit, .field = field});
    refresh();
}

void FieldBinding::bind(QComboBox* combo, const QString& field, Mode mode)
{
    const int index = FTable.fieldIndex(field);
    Q_ASSERT(index >= 0);
    if (combo->isEditable()) {
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (FTable.fields().at(index).size > 0)
            combo->lineEdit()->setMaxLength(FTable.fields().at(index).size);
        // Also catches what the completer adds to the typed text; refresh() sets the
        // text with the guard up, so shown records do not count as changes.
        if (mode == Mode::Edit) {
            connect(combo, &QComboBox::editTextChanged, this,
                    [this, field](const QString& text) { userChanged(field, text); });
        }
    }
    if (mode == Mode::Edit) {
        connect(combo, &QComboBox::activated, this,
                [this, field, combo](int) { userChanged(field, combo->currentText()); });
    }
    FControls.append({.widget = combo, .field = field});
    refresh();
}

void FieldBinding::bind(QButtonGroup* group, const QString& field, const QStringList& values)
{
    Q_ASSERT(FTable.fieldIndex(field) >= 0);
    FControls.append({.group = group, .field = field, .values = values});
    refresh();
}

void FieldBinding::refresh()
{
    // A user's own keystroke is being written: the control already shows it.
    if (FWriting || FTable.controlsDisabled())
        return;
    FlagGuard guard(FRefreshing);
    for (const Control& control : std::as_const(FControls))
        show(control);
}

void FieldBinding::show(const Control& control)
{
    const bool noRecord = FTable.recNo() < 0 && FTable.state() == TMemTable::State::Browse;
    const QString text = noRecord ? QString() : FTable.asString(control.field);

    if (control.group) {
        const int id = control.values.indexOf(text);
        if (QAbstractButton* button = control.group->button(id)) {
            if (!button->isChecked())
                button->setChecked(true);
        } else if (control.group->checkedButton()) {
            // An exclusive group cannot uncheck its last button.
            control.group->setExclusive(false);
            control.group->checkedButton()->setChecked(false);
            control.group->setExclusive(true);
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(control.widget)) {
        // Only on a difference, so a caret in the middle of the text stays put.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control.widget)) {
        if (combo->isEditable()) {
            if (combo->currentText() != text)
                combo->setEditText(text);
        } else {
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
    }
}

void FieldBinding::setField(const QString& field, const QVariant& value)
{
    {
        FlagGuard guard(FWriting);
        // Typing into an empty list starts its first record, as edit() does there.
        FTable.edit();
        FTable.setValue(field, value);
    }
    refresh();
}

void FieldBinding::userChanged(const QString& field, const QString& text)
{
    if (FRefreshing)
        return;
    setField(field, text);
    emit edited(field);
}

bool FieldBinding::completeEdit()
{
    if (FTable.state() == TMemTable::State::Browse)
        return true;
    if (FTable.modified())
        return FTable.post();
    FTable.cancel();
    return true;
}
