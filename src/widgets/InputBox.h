#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The one-line input box behind Prompt::inputText: caption "Tarnwick", a label,
// a field that takes at most MaxLength characters, OK/Cancel.
class InputBox : public QDialog
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 255;

    InputBox(const QString& label, const QString& initial, QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* lineEdit() const { return FEdit; }
    QLabel* label() const { return FLabel; }

private:
    QLabel* FLabel;
    QLineEdit* FEdit;
};
