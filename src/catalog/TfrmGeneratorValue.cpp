/*
 * Builds, in code, a tool-window dialog that asks for a generator's new value: a title, the
 * generator's name, a prompt, a right-aligned edit box, a hidden red error line and Ok/Cancel. The
 * caller sets the name and the current value, runs the dialog and reads value(). Every text
 * change, including the one setValue causes, reruns value() to switch Ok on or off and to show or
 * hide the error line. On showing, the box takes focus with its text selected, so typing replaces
 * it.
 */
#include "TfrmGeneratorValue.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

TfrmGeneratorValue::TfrmGeneratorValue(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    // The style sheet below selects the dialog by this object name, so renaming it loses the white
    // background.
    setObjectName(QStringLiteral("frmGeneratorValue"));
    setWindowTitle(QStringLiteral("Generator Value"));
    // The style paints dialogs in its own colour unless a sheet says otherwise.
    setStyleSheet(QStringLiteral("QDialog#frmGeneratorValue { background-color: white; }"));

    LabelTitle = new QLabel(QStringLiteral("Tarnwick"), this);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    QFont big = LabelTitle->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    big.setItalic(true);
    LabelTitle->setFont(big);

    // Empty until setGeneratorName fills it.
    JvLabel1 = new QLabel(this);
    JvLabel1->setObjectName(QStringLiteral("JvLabel1"));
    QFont bold = JvLabel1->font();
    bold.setBold(true);
    JvLabel1->setFont(bold);
    auto* ask = new QLabel(QStringLiteral("Informe o novo valor para o generator"), this);
    ask->setObjectName(QStringLiteral("Label1"));

    valor = new QLineEdit(this);
    valor->setObjectName(QStringLiteral("valor"));
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits with an optional sign; the range is checked on every change.
    valor->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,19}")), valor));
    ask->setBuddy(valor);
    // Shown only while value() fails.
    LabelInvalid = new QLabel(QStringLiteral("Informe um número inteiro entre -9223372036854775808 e "
                                             "9223372036854775807"),
                              this);
    LabelInvalid->setObjectName(QStringLiteral("LabelInvalid"));
    LabelInvalid->setWordWrap(true);
    QPalette red = LabelInvalid->palette();
    red.setColor(QPalette::WindowText, Qt::darkRed);
    LabelInvalid->setPalette(red);
    LabelInvalid->hide();

    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires for setText, so setValue updates Ok and the error line too.
    connect(valor, &QLineEdit::textChanged, this, &TfrmGeneratorValue::valorChange);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(LabelTitle);
    root->addWidget(JvLabel1);
    root->addWidget(ask);
    root->addWidget(valor);
    root->addWidget(LabelInvalid);
    root->addLayout(buttons);
    setTabOrder(valor, BtnOk);
    setTabOrder(BtnOk, BtnCancel);

    // The width is fixed and the error line wraps within it. adjustSize then sets the height from
    // the layout before the dialog is centred on the primary screen's available area, when there
    // is a screen.
    setFixedWidth(340);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmGeneratorValue::setGeneratorName(const QString& name)
{
    JvLabel1->setText(QStringLiteral("Generator: ") + name);
}

void TfrmGeneratorValue::setValue(qint64 value)
{
    valor->setText(QString::number(value));
}

std::optional<qint64> TfrmGeneratorValue::value() const
{
    bool ok = false;
    // toLongLong fails on an empty box, on a lone minus sign, and on digits the validator lets
    // through but qint64 cannot hold, such as nineteen nines.
    const qint64 v = valor->text().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

void TfrmGeneratorValue::valorChange()
{
    const bool valid = value().has_value();
    BtnOk->setEnabled(valid);
    LabelInvalid->setVisible(!valid);
}

void TfrmGeneratorValue::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmGeneratorValue::FormShow()
{
    // Selecting all lets the first keystroke replace the shown value.
    valor->setFocus(Qt::OtherFocusReason);
    valor->selectAll();
}
