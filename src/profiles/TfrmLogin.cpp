/*
 * Builds a small tool-window dialog that asks for a user name and a password and hands the two
 * texts back through userName and password. Key presses in both boxes pass through the dialog's
 * own event filter. There, Enter or Return moves focus along the tab chain instead of reaching the
 * default OK button, so the dialog accepts only once focus has left the boxes or OK is clicked.
 * Each time the dialog is shown, focus goes back to the user box.
 */
#include "TfrmLogin.h"

#include "DialogFrame.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));

    auto* product = new QLabel(QStringLiteral("Tarnwick"), this);
    product->setObjectName(QStringLiteral("LabelProduct"));
    // The heading font is derived from the label's own font, so it scales with the platform
    // default; for example, a 9 point default becomes 15 point bold italic.
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    big.setItalic(true);
    product->setFont(big);
    auto* line = new QLabel(QStringLiteral("Manutenção em banco da dados - Firebird"), this);
    auto* site1 = new QLabel(QStringLiteral("https://firebirdsql.org"), this);
    auto* site2 = new QLabel(QStringLiteral("https://www.qt.io"), this);

    EditUsuario = new QLineEdit(this);
    EditUsuario->setObjectName(QStringLiteral("EditUsuario"));
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName(QStringLiteral("EditSenha"));
    EditSenha->setEchoMode(QLineEdit::Password);
    // The filter sends key presses in both boxes to eventFilter before the line edit sees them.
    // Without it, Enter would reach the dialog and fire BtnOk as the default button.
    EditUsuario->installEventFilter(this);
    EditSenha->installEventFilter(this);

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // Enter from the two boxes is taken by the event filter, so this default applies only when
    // focus is elsewhere in the dialog.
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    auto* labelUser = new QLabel(QStringLiteral("Usuário"), this);
    labelUser->setObjectName(QStringLiteral("LabelUsuario"));
    labelUser->setBuddy(EditUsuario);
    auto* labelPassword = new QLabel(QStringLiteral("Password"), this);
    labelPassword->setObjectName(QStringLiteral("LabelSenha"));
    labelPassword->setBuddy(EditSenha);
    form->addRow(labelUser, EditUsuario);
    form->addRow(labelPassword, EditSenha);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(product);
    root->addWidget(line);
    root->addWidget(site1);
    root->addWidget(site2);
    root->addSpacing(8);
    root->addLayout(form);
    root->addLayout(buttons);

    // focusNextChild in EditUsuarioKeyPress follows this chain, so Enter in the user box goes to
    // the password box and Enter there goes to OK.
    setTabOrder(EditUsuario, EditSenha);
    setTabOrder(EditSenha, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    DialogFrame::fixAndCentre(*this, 320, 0);
}

QString TfrmLogin::userName() const
{
    return EditUsuario->text();
}

QString TfrmLogin::password() const
{
    return EditSenha->text();
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    // The base class runs first so the dialog is visible when FormShow sets focus; focus set on a
    // hidden widget would not take.
    QDialog::showEvent(event);
    FormShow();
}

void TfrmLogin::FormShow()
{
    EditUsuario->setFocus(Qt::OtherFocusReason);
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the two boxes are handled here; every other event and widget goes to the
    // base filter.
    if ((watched == EditUsuario || watched == EditSenha) && event->type() == QEvent::KeyPress)
        return EditUsuarioKeyPress(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TfrmLogin::EditUsuarioKeyPress(QKeyEvent* event)
{
    // Returning false lets every other key reach the box as usual.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Enter walks the boxes like Tab; it must not reach the default button.
    focusNextChild();
    return true;
}
