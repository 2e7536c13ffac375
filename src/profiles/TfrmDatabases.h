#pragma once

#include <QDialog>
#include <QIcon>
#include <QVariant>
#include <functional>
#include <vector>

class FieldBinding;
class Prompt;
class QAction;
class QButtonGroup;
class QGroupBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class SettingsStore;
class TMemTable;

// The database manager: creates, edits, reorders and deletes the connection profiles
// of cdsDatabases in place. It stores nothing; its caller saves the list after "Save"
// (Accepted) and reloads it after "Cancel" (Rejected). Whichever way it closes, the
// pending edit of the current profile is completed first: posted when changed (also an
// edit its caller began, such as a new profile for a file), dropped otherwise.
// A refused post (empty name) keeps the dialog open with the focus in EditName.
class TfrmDatabases : public QDialog
{
    Q_OBJECT
public:
    static const QString FileFilter;

    TfrmDatabases(TMemTable& cdsDatabases, Prompt& prompt, SettingsStore& store, QWidget* parent = nullptr);
    ~TfrmDatabases() override;

    void done(int result) override;

    QTableView* DBGrid1 = nullptr;
    QGroupBox* GroupConnection = nullptr;
    QLineEdit* EditName = nullptr;
    QGroupBox* EditType = nullptr;
    QRadioButton* EditTypeLocal = nullptr;
    QRadioButton* EditTypeRemote = nullptr;
    QLineEdit* EditServer = nullptr;
    QComboBox* EditProtocol = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QAction* EditDatabaseButton = nullptr;
    QLineEdit* DBEdit1 = nullptr;
    QGroupBox* GroupParameters = nullptr;
    QLineEdit* EditUserName = nullptr;
    QLineEdit* EditPassword = nullptr;
    QComboBox* EditCharacterSet = nullptr;
    QPlainTextEdit* EditMemo = nullptr;
    QToolButton* BtnUp = nullptr;
    QToolButton* BtnDown = nullptr;
    QPushButton* BtnNew = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnConnect = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnCreate = nullptr;

    // The pictures of the database box button: a local file, a file on a server.
    const QList<QIcon>& images() const { return FImages; }

private slots:
    void BtnNewClick();
    void BtnDeleteClick();
    void BtnUpClick();
    void EditTypeChange();
    void EditProtocolClick();
    void EditUserNameChange();
    void EditDatabaseButtonClick();
    void DBGrid1DblClick();
    void BtnCreateClick();

private:
    void setupUi();
    void FormCreate();
    void FormDestroy();
    // Completes the pending edit; false when the post was refused and the dialog stays.
    bool FormClose();
    // Posts or drops the pending edit; on a refusal the focus goes to the name box.
    bool finishEdit();
    void UpdateControlState();
    void afterScroll();
    void moveProfile(bool up);
    std::vector<QVariant> rowValues(int row) const;
    void overwriteRow(int row, const std::vector<QVariant>& values);

    TMemTable& FTable;
    Prompt& FPrompt;
    SettingsStore& FStore;
    FieldBinding* FBinding = nullptr;
    QButtonGroup* FTypeGroup = nullptr;
    QList<QIcon> FImages;
    // The table's own handlers, chained while the dialog lives and restored after.
    std::function<void(TMemTable&)> FOldAfterScroll;
    std::function<bool(TMemTable&)> FOldBeforePost;
};
