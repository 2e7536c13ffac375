#pragma once

#include <QWidget>

// Shown while the main window is created, which may connect and prompt for a login.
class TfrmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Shows the window and paints it now: the event loop is not running yet.
    void showAndPaint();

protected:
    void paintEvent(QPaintEvent* event) override;
};
