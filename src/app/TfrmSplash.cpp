/*
 * Splash window with a fixed size, centred on the primary screen and painted by hand. After
 * showAndPaint sets FWanted, an application-wide event filter watches every other top-level
 * window's show and hide. The splash hides while a dialog or modal window is visible and shows
 * again, painted at once, when none is left, because start-up continues without a running event
 * loop.
 */
#include "TfrmSplash.h"

#include <QApplication>
#include <QEvent>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(532, 209);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Filters events for every object until the destructor removes the filter.
    qApp->installEventFilter(this);
}

TfrmSplash::~TfrmSplash()
{
    qApp->removeEventFilter(this);
}

// The window being hidden is passed as except, since during its Hide event it can still count as
// visible.
bool TfrmSplash::isDialogUp(const QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [except](const QWidget* w) {
        return w != except && w->isVisible() && (w->windowType() == Qt::Dialog || w->isModal());
    });
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event)
{
    // Until the first showAndPaint, FWanted is false and show or hide events of other windows are
    // ignored.
    if (FWanted && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != this && w->isWindow())
            followDialogs(event->type() == QEvent::Hide ? w : nullptr);
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmSplash::followDialogs(const QWidget* closing)
{
    if (isDialogUp(closing)) {
        hide();
    } else if (isHidden()) {
        // Start-up goes on without an event loop after the dialog: paint at once again.
        showAndPaint();
    }
}

void TfrmSplash::showAndPaint()
{
    FWanted = true;
    show();
    // The window system maps the window asynchronously; wait briefly for it so the
    // paint is not lost while the main window is built without an event loop.
    QElapsedTimer waited;
    waited.start();
    // Waits at most 500 ms, in slices of up to 20 ms, for the window to be exposed; user input is
    // held back meanwhile.
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 500)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaint();
    // Delivers the paint and any pending events before start-up goes on.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont title(QStringLiteral("Times New Roman"), 44);
    title.setStyleHint(QFont::Serif);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    const QRect titleRect(24, 18, width() - 48, 80);
    p.setPen(QColor(0x80, 0x80, 0x80));
    // A grey copy offset by 4 pixels is drawn first and the white title on top of it, giving a
    // shadow.
    p.drawText(titleRect.translated(4, 4), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnwick"));
    p.setPen(Qt::white);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnwick"));

    QFont text(font());
    text.setPointSize(11);
    p.setFont(text);
    p.drawText(QRect(28, 104, width() - 56, 24), Qt::AlignLeft,
               QStringLiteral("Manutenção em banco da dados - Firebird"));
    p.drawText(QRect(28, 130, width() - 56, 24), Qt::AlignLeft, QStringLiteral("Versão 1.00"));
    p.setPen(QColor(0xa0, 0xc0, 0xff));
    p.drawText(QRect(28, 168, width() - 56, 20), Qt::AlignLeft, QStringLiteral("https://firebirdsql.org"));
    // Same rectangle as the line above: one url is left-aligned and the other right-aligned on a
    // single line.
    p.drawText(QRect(28, 168, width() - 56, 20), Qt::AlignRight, QStringLiteral("https://www.qt.io"));
}
