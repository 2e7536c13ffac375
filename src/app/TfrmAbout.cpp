/*
 * Frameless About dialog. A box frame fills the dialog and holds the product name in a large bold
 * italic font, a description line, the version, three links that open through the desktop, and a
 * default OK button that accepts the dialog.
 */
#include "TfrmAbout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* link(const QString& url, const QString& text, QWidget* parent)
{
    // Rich-text links open through the desktop's handler for web pages and mail addresses.
    auto* l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text.toHtmlEscaped()), parent);
    l->setOpenExternalLinks(true);
    l->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return l;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    // Zero margins make the frame's box border the dialog's edge, since the window itself has no
    // frame.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    auto* product = new QLabel(QStringLiteral("Tarnwick"), frame);
    product->setObjectName(QStringLiteral("LabelProduct"));
    QFont big = product->font();
    // Twice the base size plus 4: a 9 point font becomes 22 points.
    big.setPointSize(big.pointSize() * 2 + 4);
    big.setBold(true);
    big.setItalic(true);
    product->setFont(big);
    layout->addWidget(product);
    layout->addWidget(new QLabel(QStringLiteral("Manutenção em banco da dados - Firebird"), frame));
    auto* version = new QLabel(QStringLiteral("Version 0.4"), frame);
    version->setObjectName(QStringLiteral("LabelVersion"));
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(
        link(QStringLiteral("https://firebirdsql.org"), QStringLiteral("firebirdsql.org"), frame));
    layout->addWidget(link(QStringLiteral("https://www.qt.io"), QStringLiteral("www.qt.io"), frame));
    layout->addWidget(
        link(QStringLiteral("mailto:tarnwick@localhost"), QStringLiteral("tarnwick@localhost"), frame));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), frame);
    ok->setObjectName(QStringLiteral("BtnOk"));
    // As the default button, it accepts the dialog on Enter.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}
