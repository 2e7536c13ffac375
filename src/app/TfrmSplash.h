#pragma once

#include <QWidget>

// Shown while the main window is created, which may connect and prompt for a login.
// It stays on top of the desktop but steps aside while any dialog of the program is up (the
// database manager, the login prompt, a message box), so it never hides a question.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Shows the window and paints it now: the event loop is not running yet.
    void showAndPaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool isDialogUp(const QWidget* except);
    void followDialogs(const QWidget* closing);
    bool FWanted = false; // shown by showAndPaint, not yet closed
};
