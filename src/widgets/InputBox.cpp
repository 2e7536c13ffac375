/*
 * Builds the dialog in one pass. The label's buddy is the field, so its mnemonic focuses it; the
 * initial text is fully selected, so typing replaces it; OK and Cancel map to accept and reject.
 * text() reads the field once the dialog has closed.
 */
#include "InputBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

InputBox::InputBox(const QString& label, const QString& initial, QWidget* parent)
    : QDialog(parent), FLabel(new QLabel(label, this)), FEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Tarnwick"));
    // Limit first: setText then truncates an over-long initial value instead of keeping it.
    FEdit->setMaxLength(MaxLength);
    FEdit->setText(initial);
    FEdit->selectAll();
    FLabel->setBuddy(FEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FLabel);
    layout->addWidget(FEdit);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QString InputBox::text() const
{
    return FEdit->text();
}
