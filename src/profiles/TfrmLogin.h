#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the user name and password of one connection when the profile lacks
// them. Enter in either box moves on to the next control instead of closing.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;

    QLineEdit* EditUsuario = nullptr;
    QLineEdit* EditSenha = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    bool EditUsuarioKeyPress(QKeyEvent* event);
};
