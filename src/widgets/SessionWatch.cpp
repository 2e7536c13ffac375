/*
 * Ties a fb::Session to a status-bar label and a Cancel button. busyChanged(true) disables the
 * guarded actions and widgets and installs an application-wide Esc filter. It also starts a 200 ms
 * timer whose refresh rewrites the label. busyChanged(false) stops the timer, hides both widgets,
 * re-enables only what this watch disabled, and emits idleAgain. FDisabled records just those
 * objects, so anything disabled elsewhere stays disabled.
 */
#include "SessionWatch.h"

#include "FbSession.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

SessionWatch::SessionWatch(fb::Session& session, QWidget* window, QStatusBar* bar, QObject* parent)
    : QObject(parent), FSession(session), FTimer(new QTimer(this)), FWindow(window)
{
    // Parented to the bar, so the bar owns and deletes them.
    LabelWork = new QLabel(bar);
    LabelWork->setObjectName(QStringLiteral("LabelWork"));
    BtnCancelWork = new QToolButton(bar);
    BtnCancelWork->setObjectName(QStringLiteral("BtnCancelWork"));
    BtnCancelWork->setText(QStringLiteral("Cancel"));
    BtnCancelWork->setToolTip(QStringLiteral("Stop what the database is doing (Esc)"));
    bar->addPermanentWidget(LabelWork);
    bar->addPermanentWidget(BtnCancelWork);
    // Hidden until refresh runs while the session is busy.
    LabelWork->hide();
    BtnCancelWork->hide();

    connect(BtnCancelWork, &QToolButton::clicked, &FSession, &fb::Session::cancel);

    FTimer->setInterval(200);
    connect(FTimer, &QTimer::timeout, this, &SessionWatch::refresh);
    connect(&FSession, &fb::Session::busyChanged, this, &SessionWatch::busyChanged);
    connect(&FSession, &fb::Session::jobStarted, this, &SessionWatch::refresh);
    // The bar is the connection's context object, so the lambda is disconnected once the bar is
    // destroyed.
    connect(&FSession, &fb::Session::jobEnded, bar, [bar](const QString& work, bool cancelled) {
        if (cancelled)
            bar->showMessage(QStringLiteral("%1: cancelled by the user").arg(work), 8000);
    });
}

void SessionWatch::guard(QAction* action)
{
    FActions.emplace_back(action);
    // Guarding during work disables the target at once and records it, so the next idle gives it
    // back. A target that was already disabled is not recorded and stays disabled.
    if (FSession.isBusy() && action->isEnabled()) {
        action->setEnabled(false);
        FDisabled.emplace_back(action);
    }
}

void SessionWatch::guard(QWidget* widget)
{
    FWidgets.emplace_back(widget);
    if (FSession.isBusy() && widget->isEnabled()) {
        widget->setEnabled(false);
        FDisabled.emplace_back(widget);
    }
}

QString SessionWatch::describe(const QString& work, qint64 elapsedMs, qint64 rows)
{
    // Worked example: 3250 ms gives 32 tenths, shown as 0 minutes (32/600), "03" seconds
    // (32/10%60, zero-padded) and 2 tenths, so "0:03.2". Minutes do not wrap: 3,600,000 ms shows
    // "60:00.0".
    const qint64 tenths = elapsedMs / 100;
    QString text = QStringLiteral("%1  %2:%3.%4")
                       .arg(work)
                       .arg(tenths / 600)
                       .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
                       .arg(tenths % 10);
    if (rows > 0)
        text += QStringLiteral("  %1 rows").arg(QLocale().toString(rows));
    return text;
}

bool SessionWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FSession.isBusy()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a plain Esc counts, and only in widgets of this window. Returning true consumes the
        // key, so an editor that handles Esc itself never sees it.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget &&
            widget->window() == FWindow) {
            FSession.cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SessionWatch::busyChanged(bool busy)
{
    // Esc belongs to editors and completion lists until there is something to stop.
    if (busy)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (busy) {
        for (const QPointer<QAction>& a : FActions)
            if (a && a->isEnabled()) {
                a->setEnabled(false);
                FDisabled.emplace_back(a.data());
            }
        for (const QPointer<QWidget>& w : FWidgets)
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                FDisabled.emplace_back(w.data());
            }
        refresh();
        FTimer->start();
        return;
    }
    FTimer->stop();
    LabelWork->hide();
    BtnCancelWork->hide();
    // FDisabled is emptied before any re-enabling, so the next busy period starts with a clear
    // record.
    std::vector<QPointer<QObject>> disabled;
    disabled.swap(FDisabled);
    // Entries whose object was deleted are null QPointers. qobject_cast of null gives null, so
    // both branches skip them.
    for (const QPointer<QObject>& o : disabled) {
        if (auto* a = qobject_cast<QAction*>(o.data()))
            a->setEnabled(true);
        else if (auto* w = qobject_cast<QWidget*>(o.data()))
            w->setEnabled(true);
    }
    // Emitted after the guarded commands are enabled again, so listeners can disable some of them
    // once more.
    emit idleAgain();
}

void SessionWatch::refresh()
{
    // A timer tick that arrives after the session went idle changes nothing.
    if (!FSession.isBusy())
        return;
    LabelWork->setText(describe(FSession.work(), FSession.elapsed(), FSession.rows()));
    LabelWork->show();
    BtnCancelWork->show();
}
