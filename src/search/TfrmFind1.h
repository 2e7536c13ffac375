#pragma once

#include "FindOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;
class SettingsStore;

// The find dialog. Made once and kept, so the text and the choices stay as the user left them;
// three options persist in the settings store, written only when "&Find" is pressed.
class TfrmFind1 : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFind1(SettingsStore& store, QWidget* parent = nullptr);

    QString FindText() const;
    TFindOptions SelectedOptions() const;
    bool advancedActive() const;

    QTabWidget* PageControlFind = nullptr;
    QWidget* TabFind = nullptr;
    QWidget* TabSheetAdvanced = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* EditFind = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckCaseSensitive = nullptr;
    QCheckBox* CheckWholeWord = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RBGlobal = nullptr;
    QRadioButton* RBSelected = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QRadioButton* RBForward = nullptr;
    QRadioButton* RBBackward = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QRadioButton* RBFromCursor = nullptr;
    QRadioButton* RBEntire = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QRadioButton* RBLocalSqlScript = nullptr;
    QRadioButton* RBLocalDados = nullptr;
    QPushButton* BtnFind = nullptr;
    QPushButton* BtnCancel = nullptr;

    static const QString KeyPath;

public slots:
    void PageControlFindChange();
    void BtnFindClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setupUi();
    void FormShow();

    SettingsStore& FStore;
    QWidget* FShared = nullptr; // label, text box and options: they go to the active tab
    QVBoxLayout* FFindSlot = nullptr;
    QVBoxLayout* FAdvancedSlot = nullptr;
};
