#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The small prompt for a generator's new value. The box takes any whole number a
// generator holds (the full BIGINT range); Ok stays off while the text is not one.
class TfrmGeneratorValue : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGeneratorValue(QWidget* parent = nullptr);

    void setGeneratorName(const QString& name);
    void setValue(qint64 value);
    // nullopt while the box does not hold a whole number in range.
    std::optional<qint64> value() const;

    QLabel* LabelTitle = nullptr;
    QLabel* JvLabel1 = nullptr;
    QLineEdit* valor = nullptr;
    QLabel* LabelInvalid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void valorChange();
};
