#pragma once

#include <QDialog>

class Prompt;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SettingsStore;

// Collects what a new database file needs. Made anew for every use, so it always
// starts from the initial values; the creation itself is the manager's job.
class TfrmDatabasesCreate : public QDialog
{
    Q_OBJECT
public:
    static const QString FileFilter;

    TfrmDatabasesCreate(Prompt& prompt, SettingsStore& store, QWidget* parent = nullptr);

    // The file to create: the box's text without the double quotes around a path
    // with blanks.
    QString databaseFile() const;
    // The CREATE DATABASE statement for the boxes' values.
    QString createStatement() const;

    QLineEdit* cEditName = nullptr;
    QLineEdit* cEditDatabase = nullptr;
    QAction* cEditDatabaseButton = nullptr;
    QComboBox* cComboBoxPageSize = nullptr;
    QGroupBox* GroupParameters = nullptr;
    QLineEdit* cEditUserName = nullptr;
    QLineEdit* cEditPassword = nullptr;
    QComboBox* cEditCharacterSet = nullptr;
    QPlainTextEdit* EditMemo = nullptr;
    QCheckBox* CheckBoxRegister = nullptr;
    QPushButton* BtnConnect = nullptr;
    QPushButton* BtnCancel = nullptr;

private slots:
    void cEditUserNameChange();
    void cEditDatabaseButtonClick();

private:
    void setupUi();
    void FormCreate();

    Prompt& FPrompt;
    SettingsStore& FStore;
};
