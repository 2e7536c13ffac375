#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QWidget;
class TMemTable;

// Edits the current record of a table through plain widgets, the way data-aware
// controls do: each bound control shows its field of the current record, and the
// first change the user makes puts the record into editing and writes the value.
// A pending edit is completed the usual way: posted when the table counts it as
// changed, dropped otherwise.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Edit, Show };

    explicit FieldBinding(TMemTable& table, QObject* parent = nullptr);

    // Text fields limit the edit to the field's width.
    void bind(QLineEdit* edit, const QString& field, Mode mode = Mode::Edit);
    // An editable combo edits its text; a fixed one writes the chosen item.
    void bind(QComboBox* combo, const QString& field, Mode mode = Mode::Edit);
    // Button id i stands for values[i]; a value none stands for checks no button.
    // Shown only: what a click means is the owner's business.
    void bind(QButtonGroup* group, const QString& field, const QStringList& values);

    // Shows the current record in every control. Skipped while the table's controls
    // are disabled; the reset that follows brings the controls up to date.
    void refresh();
    // True while refresh() changes controls, so change handlers can tell a user's
    // change from a new record being shown.
    bool refreshing() const { return FRefreshing; }

    // Puts the current record into editing when it is in browse state (an empty table
    // gets its first record), then sets the field.
    void setField(const QString& field, const QVariant& value);

    // Ends a pending edit: posts it when changed, cancels it otherwise. False when the
    // post was refused; the record then stays in editing.
    bool completeEdit();

signals:
    // A user change was written to the record.
    void edited(const QString& field);

private:
    struct Control
    {
        QWidget* widget = nullptr; // QLineEdit or QComboBox
        QButtonGroup* group = nullptr;
        QString field = {};
        QStringList values = {}; // radio groups only
    };

    void userChanged(const QString& field, const QString& text);
    void show(const Control& control);

    TMemTable& FTable;
    QList<Control> FControls;
    bool FRefreshing = false;
    bool FWriting = false;
};
