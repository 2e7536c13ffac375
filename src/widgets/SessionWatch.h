#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QAction;
class QEvent;
class QLabel;
class QStatusBar;
class QTimer;
class QToolButton;
class QWidget;

namespace fb {
class Session;
}

// Shows what the database is doing while it works: the running job, its time and rows in the
// status bar, refreshed five times a second, with Cancel beside it; Esc cancels too. While
// the session works, the commands that need the connection are disabled, so nothing clicked
// in impatience runs afterwards.
class SessionWatch : public QObject
{
    Q_OBJECT
public:
    SessionWatch(fb::Session& session, QWidget* window, QStatusBar* bar, QObject* parent = nullptr);

    // Disabled while the session works; given back as they were when it is idle again.
    void guard(QAction* action);
    void guard(QWidget* widget);

    // "Running the query  0:03.2  1,234 rows".
    static QString describe(const QString& work, qint64 elapsedMs, qint64 rows);

    QLabel* LabelWork = nullptr;
    QToolButton* BtnCancelWork = nullptr;

signals:
    // The session is idle and the guarded commands are back: states that depend on more
    // than the session are set again.
    void idleAgain();

protected:
    // Esc anywhere in the window while work runs, also in an editor that keeps Esc for itself.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void busyChanged(bool busy);
    void refresh();

    fb::Session& FSession;
    QTimer* FTimer;
    QWidget* FWindow;
    std::vector<QPointer<QAction>> FActions;
    std::vector<QPointer<QWidget>> FWidgets;
    std::vector<QPointer<QObject>> FDisabled; // what this watch disabled
};
