/*
 * Builds a resizable modal editor for one text value: a fixed-width plain-text memo filled with
 * the given text, above Ok and Cancel buttons wired to accept and reject, and text() reads the
 * memo back.
 */
#include "LongTextDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

LongTextDialog::LongTextDialog(const QString& title, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LongTextDialog"));
    setWindowTitle(title);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo->setPlainText(text);
    // Read back from the memo rather than kept from the argument, so a caller comparing text()
    // with shownText() sees no change when the user edits nothing, even if the memo altered the
    // text it was given.
    FShown = Memo->toPlainText();
    layout->addWidget(Memo, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 420);
}

QString LongTextDialog::text() const
{
    return Memo->toPlainText();
}
