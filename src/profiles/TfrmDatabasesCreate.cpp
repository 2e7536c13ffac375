/*
 * Collects the name, path, page size, user, password and character set for a new database, and
 * shows the settings lines they produce. The caller runs it modally; on acceptance it takes
 * createStatement for the creation and reads the c-prefixed boxes and CheckBoxRegister to register
 * a profile. setupUi builds and connects the widgets, then FormCreate fills in the defaults with
 * signals blocked and builds the settings text once. databaseFile strips one pair of surrounding
 * quotes from the typed path, and both the browse button and createStatement read the path through
 * it.
 */
#include "TfrmDatabasesCreate.h"

#include "DialogFrame.h"
#include "MemTable.h"
#include "PlacementKeeper.h"
#include "Profiles.h"
#include "Prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// File dialogs match patterns with case; both spellings of each extension are listed.
const QString TfrmDatabasesCreate::FileFilter =
    QStringLiteral("Database File (*.fdb *.ib *.gdb *.FDB *.IB *.GDB)");

// The defaults are filled in before sizing, and placement is kept under the same prefix the
// manager uses.
TfrmDatabasesCreate::TfrmDatabasesCreate(Prompt& prompt, SettingsStore& store, QWidget* parent)
    : QDialog(parent), FPrompt(prompt), FStore(store)
{
    setupUi();
    FormCreate();
    DialogFrame::fixAndCentre(*this, 339, 340);
    PlacementKeeper::keep(FStore, *this, QStringLiteral("Databases\\"), 1);
}

void TfrmDatabasesCreate::setupUi()
{
    setObjectName(QStringLiteral("frmDatabasesCreate"));
    setWindowTitle(QStringLiteral("Databases Create"));

    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    cEditName = new QLineEdit(this);
    named(cEditName, "cEditName");
    cEditDatabase = new QLineEdit(this);
    named(cEditDatabase, "cEditDatabase");
    cEditDatabaseButton = DialogFrame::addBrowseButton(*cEditDatabase, QStringLiteral("cEditDatabaseButton"));
    cComboBoxPageSize = new QComboBox(this);
    named(cComboBoxPageSize, "cComboBoxPageSize");
    // The chosen text goes into the create statement as it is; FormCreate selects index 0, 1024,
    // as the default.
    cComboBoxPageSize->addItems({QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                                 QStringLiteral("8192"), QStringLiteral("16384")});

    GroupParameters = new QGroupBox(QStringLiteral(" Database Parameters "), this);
    named(GroupParameters, "GroupParameters");
    cEditUserName = new QLineEdit(GroupParameters);
    named(cEditUserName, "cEditUserName");
    cEditPassword = new QLineEdit(GroupParameters);
    named(cEditPassword, "cEditPassword");
    cEditPassword->setEchoMode(QLineEdit::Password);
    // A registered profile holds no more than its fields' widths, as the manager's boxes do.
    for (const FieldDef& f : TableDefs::profiles()) {
        if (f.name == QLatin1String("DbUserName"))
            cEditUserName->setMaxLength(f.size);
        else if (f.name == QLatin1String("DbPassword"))
            cEditPassword->setMaxLength(f.size);
    }
    cEditCharacterSet = new QComboBox(GroupParameters);
    named(cEditCharacterSet, "cEditCharacterSet");
    cEditCharacterSet->setEditable(true);
    // Typed text is not added to the list, but currentText still carries it into the statement and
    // the settings.
    cEditCharacterSet->setInsertPolicy(QComboBox::NoInsert);
    cEditCharacterSet->addItems(Profiles::characterSets());

    EditMemo = new QPlainTextEdit(this);
    named(EditMemo, "EditMemo");
    EditMemo->setReadOnly(true);
    EditMemo->setTabChangesFocus(true);
    EditMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditMemo->setMinimumHeight(EditMemo->fontMetrics().lineSpacing() * 3 + 2 * EditMemo->frameWidth() + 8);
    CheckBoxRegister = new QCheckBox(QStringLiteral("Register Database after creating"), this);
    named(CheckBoxRegister, "CheckBoxRegister");
    BtnConnect = new QPushButton(QStringLiteral("Create"), this);
    named(BtnConnect, "BtnConnect");
    // Enter presses Create, and Cancel never becomes the default through focus.
    BtnConnect->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    named(BtnCancel, "BtnCancel");
    BtnCancel->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), cEditName);
    form->addRow(QStringLiteral("Database"), cEditDatabase);
    form->addRow(QStringLiteral("Page size"), cComboBoxPageSize);

    auto* parameters = new QFormLayout(GroupParameters);
    parameters->addRow(QStringLiteral("User name"), cEditUserName);
    parameters->addRow(QStringLiteral("Password"), cEditPassword);
    parameters->addRow(QStringLiteral("Character Set"), cEditCharacterSet);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnConnect);
    buttons->addWidget(BtnCancel);

    for (QFormLayout* f : {form, parameters})
        f->setVerticalSpacing(4);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addLayout(form);
    root->addWidget(GroupParameters);
    root->addWidget(new QLabel(QStringLiteral("Settings"), this));
    root->addWidget(EditMemo, 1);
    root->addWidget(CheckBoxRegister);
    root->addLayout(buttons);

    connect(cEditUserName, &QLineEdit::textChanged, this, &TfrmDatabasesCreate::cEditUserNameChange);
    connect(cEditPassword, &QLineEdit::textChanged, this, &TfrmDatabasesCreate::cEditUserNameChange);
    connect(cEditCharacterSet, &QComboBox::editTextChanged, this, &TfrmDatabasesCreate::cEditUserNameChange);
    connect(cEditDatabaseButton, &QAction::triggered, this, &TfrmDatabasesCreate::cEditDatabaseButtonClick);
    connect(BtnConnect, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDatabasesCreate::FormCreate()
{
    // The blockers stop each assignment below from rebuilding the settings text; the explicit call
    // at the end does it once.
    const QSignalBlocker blockUser(cEditUserName);
    const QSignalBlocker blockPassword(cEditPassword);
    const QSignalBlocker blockCharacterSet(cEditCharacterSet);
    cComboBoxPageSize->setCurrentIndex(0);
    cEditUserName->setText(QStringLiteral("SYSDBA"));
    cEditPassword->setText(Profiles::defaultPassword(FStore));
    // Index -1 with empty text starts the character set blank.
    cEditCharacterSet->setCurrentIndex(-1);
    cEditCharacterSet->setEditText(QString());
    CheckBoxRegister->setChecked(false);
    cEditUserNameChange();
}

void TfrmDatabasesCreate::cEditUserNameChange()
{
    EditMemo->setPlainText(Profiles::settingsLines(cEditUserName->text(), cEditPassword->text(),
                                                   cEditCharacterSet->currentText())
                               .join(QLatin1Char('\n')));
}

void TfrmDatabasesCreate::cEditDatabaseButtonClick()
{
    // The save dialog starts in the folder of the current path, after the quotes are stripped.
    const QString current = databaseFile();
    const QString dir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    // A save dialog, since the file is to be created rather than opened.
    const QString file = FPrompt.saveFileName(QStringLiteral("Database"), dir, FileFilter);
    if (!file.isEmpty())
        cEditDatabase->setText(QFileInfo(file).absoluteFilePath());
}

QString TfrmDatabasesCreate::databaseFile() const
{
    const QString text = cEditDatabase->text();
    // Strips one pair of surrounding quotes, so "/data/a.fdb" gives /data/a.fdb. A single quote
    // mark, or quotes on one side only, are returned unchanged.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString TfrmDatabasesCreate::createStatement() const
{
    // Passes the unquoted path, and the page size and character set as shown; the SQL text itself
    // comes from Profiles::createDatabaseSql.
    return Profiles::createDatabaseSql(databaseFile(), cEditUserName->text(), cEditPassword->text(),
                                       cComboBoxPageSize->currentText(), cEditCharacterSet->currentText());
}
