/*
 * Edits connection profiles held in a memory table that the caller owns. setupUi builds the
 * widgets, then FormCreate binds them to table fields through FieldBinding, shows only the names
 * in the grid, and chains the table's AfterScroll and BeforePost handlers; the destructor restores
 * those handlers through FormDestroy. Every action that leaves the current record first calls
 * finishEdit and stops when the post is refused: New, the moves, registering a created database
 * and closing. After each change of record, FBinding->refresh followed by UpdateControlState
 * brings the controls back in step with the record and its Local/Remote type. A move swaps the
 * field values of two rows, and each row keeps its id.
 */
#include "TfrmDatabases.h"

#include "BusyCursor.h"
#include "DialogFrame.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FieldBinding.h"
#include "MemTable.h"
#include "MemTableModel.h"
#include "PlacementKeeper.h"
#include "Profiles.h"
#include "Prompt.h"
#include "TfrmDatabasesCreate.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Field names of the profile records, used both by the bindings and by the direct reads and writes
// below.
const QString kName = QStringLiteral("DbName");
const QString kType = QStringLiteral("DbType");
const QString kServer = QStringLiteral("DbServer");
const QString kProtocol = QStringLiteral("DbProtocol");
const QString kDatabase = QStringLiteral("DbDatabase");
const QString kUserName = QStringLiteral("DbUserName");
const QString kPassword = QStringLiteral("DbPassword");
const QString kCharacterSet = QStringLiteral("DbCharacterSet");
const QString kConnectionString = QStringLiteral("DataBaseName");
const QString kId = QStringLiteral("id");
// The two stored values of the type field, in the order of the button ids: kLocal goes with id 0
// (Local) and kRemote with id 1 (Remote).
const QString kLocal = QStringLiteral("L");
const QString kRemote = QStringLiteral("R");

// Keeps the bound controls still while a move shuffles records, also when it fails.
class ControlsOff
{
public:
    explicit ControlsOff(TMemTable& table) : FTable(table) { FTable.disableControls(); }
    ~ControlsOff() { FTable.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    TMemTable& FTable;
};

// Any state other than Browse counts as a pending edit, whether it is an insert or a change to an
// existing record.
bool editing(const TMemTable& table)
{
    return table.state() != TMemTable::State::Browse;
}

} // namespace

// File dialogs match patterns with case; both spellings of each extension are listed.
const QString TfrmDatabases::FileFilter =
    QStringLiteral("Banco de dados (ib, gdb, fdb) (*.IB *.GDB *.FDB *.ib *.gdb *.fdb);;All files (*.*) (*)");

// The widgets exist before sizing and placement, and the bindings come last, so FormCreate finds
// every control in place.
TfrmDatabases::TfrmDatabases(TMemTable& cdsDatabases, Prompt& prompt, SettingsStore& store, QWidget* parent)
    : QDialog(parent), FTable(cdsDatabases), FPrompt(prompt), FStore(store)
{
    setupUi();
    DialogFrame::fixAndCentre(*this, 540, 407);
    PlacementKeeper::keep(FStore, *this, QStringLiteral("Databases\\"), 2);
    FormCreate();
}

TfrmDatabases::~TfrmDatabases()
{
    // No control may write to the table while the children are torn down.
    delete FBinding;
    FBinding = nullptr;
    // Hands the table back its own AfterScroll and BeforePost, so the table no longer calls into
    // this dialog.
    FormDestroy();
}

void TfrmDatabases::setupUi()
{
    setObjectName(QStringLiteral("frmDatabases"));
    setWindowTitle(QStringLiteral("Databases"));
    // Index 0 is the icon for a local file and index 1 the icon for a remote one;
    // UpdateControlState picks between them by the Remote button.
    FImages = {style()->standardIcon(QStyle::SP_DirOpenIcon), style()->standardIcon(QStyle::SP_DriveNetIcon)};

    auto named = [](QWidget* w, const char* name) { w->setObjectName(QLatin1String(name)); };

    DBGrid1 = new QTableView(this);
    named(DBGrid1, "DBGrid1");
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid only selects rows; all editing goes through the bound boxes beside it.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setFixedWidth(180);

    BtnUp = new QToolButton(this);
    named(BtnUp, "BtnUp");
    BtnUp->setArrowType(Qt::UpArrow);
    BtnDown = new QToolButton(this);
    named(BtnDown, "BtnDown");
    BtnDown->setArrowType(Qt::DownArrow);

    GroupConnection = new QGroupBox(QStringLiteral(" Connection "), this);
    named(GroupConnection, "GroupConnection");
    EditName = new QLineEdit(GroupConnection);
    named(EditName, "EditName");
    EditType = new QGroupBox(GroupConnection);
    named(EditType, "EditType");
    EditTypeLocal = new QRadioButton(QStringLiteral("&Local"), EditType);
    named(EditTypeLocal, "EditTypeLocal");
    EditTypeRemote = new QRadioButton(QStringLiteral("&Remote"), EditType);
    named(EditTypeRemote, "EditTypeRemote");
    // These ids line up with the value list {kLocal, kRemote} given to the binding in FormCreate.
    FTypeGroup = new QButtonGroup(this);
    FTypeGroup->addButton(EditTypeLocal, 0);
    FTypeGroup->addButton(EditTypeRemote, 1);
    EditType->setFlat(true);
    auto* typeLayout = new QHBoxLayout(EditType);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->addWidget(EditTypeLocal);
    typeLayout->addWidget(EditTypeRemote);
    typeLayout->addStretch(1);
    EditServer = new QLineEdit(GroupConnection);
    named(EditServer, "EditServer");
    EditProtocol = new QComboBox(GroupConnection);
    named(EditProtocol, "EditProtocol");
    EditProtocol->addItems({QStringLiteral("TCP"), QStringLiteral("NamedPipe"), QStringLiteral("SPX")});
    EditDatabase = new QLineEdit(GroupConnection);
    named(EditDatabase, "EditDatabase");
    // The browse action sits inside the database box, and its icon changes with the profile type.
    EditDatabaseButton = DialogFrame::addBrowseButton(*EditDatabase, QStringLiteral("EditDatabaseButton"));
    DBEdit1 = new QLineEdit(GroupConnection);
    named(DBEdit1, "DBEdit1");

    GroupParameters = new QGroupBox(QStringLiteral(" Database Parameters "), GroupConnection);
    named(GroupParameters, "GroupParameters");
    EditUserName = new QLineEdit(GroupParameters);
    named(EditUserName, "EditUserName");
    EditPassword = new QLineEdit(GroupParameters);
    named(EditPassword, "EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    EditCharacterSet = new QComboBox(GroupParameters);
    named(EditCharacterSet, "EditCharacterSet");
    // Editable so that a set not in the list can be typed; editTextChanged then rebuilds the
    // settings text.
    EditCharacterSet->setEditable(true);
    EditCharacterSet->addItems(Profiles::characterSets());
    EditMemo = new QPlainTextEdit(GroupParameters);
    named(EditMemo, "EditMemo");
    EditMemo->setReadOnly(true);
    EditMemo->setTabChangesFocus(true);
    EditMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tall enough for three text lines plus both frame borders and a margin: with 15-pixel line
    // spacing and a 1-pixel frame, 45 + 2 + 8 gives 55 pixels.
    EditMemo->setMinimumHeight(EditMemo->fontMetrics().lineSpacing() * 3 + 2 * EditMemo->frameWidth() + 8);

    BtnNew = new QPushButton(QStringLiteral("New"), this);
    named(BtnNew, "BtnNew");
    BtnDelete = new QPushButton(QStringLiteral("Delete"), this);
    named(BtnDelete, "BtnDelete");
    BtnCreate = new QPushButton(QStringLiteral("Create"), this);
    named(BtnCreate, "BtnCreate");
    BtnConnect = new QPushButton(QStringLiteral("Save"), this);
    named(BtnConnect, "BtnConnect");
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    named(BtnCancel, "BtnCancel");
    // Enter anywhere presses "Save", whichever button had the focus last.
    for (QPushButton* button : {BtnNew, BtnDelete, BtnCreate, BtnCancel})
        button->setAutoDefault(false);
    BtnConnect->setDefault(true);

    auto* parameters = new QFormLayout(GroupParameters);
    parameters->addRow(QStringLiteral("User name"), EditUserName);
    parameters->addRow(QStringLiteral("Password"), EditPassword);
    parameters->addRow(QStringLiteral("Character Set"), EditCharacterSet);
    parameters->addRow(QStringLiteral("Settings"), EditMemo);

    auto* connection = new QFormLayout(GroupConnection);
    connection->addRow(QStringLiteral("Name"), EditName);
    connection->addRow(EditType);
    connection->addRow(QStringLiteral("Server"), EditServer);
    connection->addRow(QStringLiteral("Protocol"), EditProtocol);
    connection->addRow(QStringLiteral("Database"), EditDatabase);
    connection->addRow(QStringLiteral("DataBase Name"), DBEdit1);
    connection->addRow(GroupParameters);

    auto* moves = new QHBoxLayout;
    moves->addWidget(BtnUp);
    moves->addWidget(BtnDown);
    moves->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(DBGrid1, 1);
    left->addLayout(moves);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(GroupConnection, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnNew);
    buttons->addWidget(BtnDelete);
    buttons->addWidget(BtnCreate);
    buttons->addStretch(1);
    buttons->addWidget(BtnConnect);
    buttons->addWidget(BtnCancel);

    for (QFormLayout* form : {parameters, connection})
        form->setVerticalSpacing(4);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addLayout(top, 1);
    root->addLayout(buttons);

    // The tab chain runs from the list down through the form to Save and then Cancel.
    setTabOrder(DBGrid1, EditName);
    setTabOrder(EditName, EditTypeLocal);
    setTabOrder(EditTypeLocal, EditTypeRemote);
    setTabOrder(EditTypeRemote, EditServer);
    setTabOrder(EditServer, EditProtocol);
    setTabOrder(EditProtocol, EditDatabase);
    setTabOrder(EditDatabase, DBEdit1);
    setTabOrder(DBEdit1, EditUserName);
    setTabOrder(EditUserName, EditPassword);
    setTabOrder(EditPassword, EditCharacterSet);
    setTabOrder(EditCharacterSet, EditMemo);
    setTabOrder(EditMemo, BtnConnect);
    setTabOrder(BtnConnect, BtnCancel);
}

// The protocol and connection string boxes are bound in Show mode; the protocol is written to its
// field by EditProtocolClick.
void TfrmDatabases::FormCreate()
{
    FBinding = new FieldBinding(FTable, this);
    FBinding->bind(EditName, kName);
    FBinding->bind(FTypeGroup, kType, {kLocal, kRemote});
    FBinding->bind(EditServer, kServer);
    FBinding->bind(EditProtocol, kProtocol, FieldBinding::Mode::Show);
    FBinding->bind(EditDatabase, kDatabase);
    FBinding->bind(DBEdit1, kConnectionString, FieldBinding::Mode::Show);
    FBinding->bind(EditUserName, kUserName);
    FBinding->bind(EditPassword, kPassword);
    FBinding->bind(EditCharacterSet, kCharacterSet);
    // Names typed into the box stop at 40 characters.
    EditName->setMaxLength(40);

    // The list shows the names only; leaving a row completes its edit (an untouched
    // new profile is dropped), and a refused post keeps the row.
    auto* model = new MemTableModel(&FTable, DBGrid1);
    // Hides every column except the name; if the name is field 0, only column 0 stays visible.
    for (int f = 0; f < FTable.fieldCount(); ++f)
        model->setColumnHidden(f, f != FTable.fieldIndex(kName));
    model->setColumnLabel(FTable.fieldIndex(kName), QStringLiteral("Databases"));
    model->setReadOnly(true);
    DBGrid1->setModel(model);
    auto* sync = new MemTableViewSync(DBGrid1, model);
    sync->showCurrentRecord();

    connect(FTypeGroup, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Unchecking the old button of a click is half a change; a record whose type is
        // neither value unchecks both and needs its state shown all the same.
        if (checked || !FTypeGroup->checkedButton())
            EditTypeChange();
    });
    // activated fires only on a user's choice, so showing another profile never writes a protocol
    // back.
    connect(EditProtocol, &QComboBox::activated, this, &TfrmDatabases::EditProtocolClick);
    // Each of the three parameter boxes rebuilds the read-only settings text when it changes.
    connect(EditUserName, &QLineEdit::textChanged, this, &TfrmDatabases::EditUserNameChange);
    connect(EditPassword, &QLineEdit::textChanged, this, &TfrmDatabases::EditUserNameChange);
    connect(EditCharacterSet, &QComboBox::editTextChanged, this, &TfrmDatabases::EditUserNameChange);
    connect(EditDatabaseButton, &QAction::triggered, this, &TfrmDatabases::EditDatabaseButtonClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfrmDatabases::DBGrid1DblClick);
    connect(BtnNew, &QPushButton::clicked, this, &TfrmDatabases::BtnNewClick);
    connect(BtnDelete, &QPushButton::clicked, this, &TfrmDatabases::BtnDeleteClick);
    connect(BtnUp, &QToolButton::clicked, this, &TfrmDatabases::BtnUpClick);
    // Both arrows share one slot, and BtnUpClick tells them apart by sender().
    connect(BtnDown, &QToolButton::clicked, this, &TfrmDatabases::BtnUpClick);
    connect(BtnCreate, &QPushButton::clicked, this, &TfrmDatabases::BtnCreateClick);
    // Save and Cancel both end in done(), which completes the edit before closing.
    connect(BtnConnect, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The previous handler runs first, so whatever the table already did on scroll still happens
    // before the dialog refreshes its controls.
    FOldAfterScroll = FTable.AfterScroll;
    FTable.AfterScroll = [this](TMemTable& table) {
        if (FOldAfterScroll)
            FOldAfterScroll(table);
        afterScroll();
    };
    FOldBeforePost = FTable.BeforePost;
    // The table's own check decides whether a post goes through, and with no check every post
    // passes. A refusal only moves the focus to the name box.
    FTable.BeforePost = [this](TMemTable& table) {
        const bool ok = !FOldBeforePost || FOldBeforePost(table);
        if (!ok)
            EditName->setFocus();
        return ok;
    };
    // Sets the enabled state for the record shown when the dialog opens.
    UpdateControlState();
}

void TfrmDatabases::FormDestroy()
{
    FTable.AfterScroll = FOldAfterScroll;
    FTable.BeforePost = FOldBeforePost;
}

void TfrmDatabases::done(int result)
{
    // Every way of closing comes here: Save, Cancel, Escape, the window's close button.
    if (!FormClose())
        return;
    // Only Accepted on a nonempty table checks the database field. Cancel closes whatever the
    // field holds, and a path made only of spaces counts as empty.
    if (result == QDialog::Accepted && !FTable.isEmpty() && FTable.asString(kDatabase).trimmed().isEmpty()) {
        // Save connects to the profile shown: without a database there is nothing to connect to.
        FPrompt.warning(QStringLiteral("The profile \"%1\" has no database: enter the database file or alias "
                                       "before saving.")
                            .arg(FTable.asString(kName)));
        EditDatabase->setFocus();
        return;
    }
    QDialog::done(result);
}

bool TfrmDatabases::FormClose()
{
    return finishEdit();
}

bool TfrmDatabases::finishEdit()
{
    if (FBinding->completeEdit())
        return true;
    EditName->setFocus();
    return false;
}

void TfrmDatabases::afterScroll()
{
    // While ControlsOff holds the table, row changes are not shown; moveProfile refreshes once
    // when it finishes.
    if (FTable.controlsDisabled())
        return;
    FBinding->refresh();
    UpdateControlState();
}

// Server and protocol follow the Remote button, and the other boxes stay enabled. With Local
// chosen during an edit, the server is forced to localhost.
void TfrmDatabases::UpdateControlState()
{
    const bool remote = EditTypeRemote->isChecked();
    EditServer->setEnabled(remote);
    EditProtocol->setEnabled(remote);
    for (QWidget* w : std::initializer_list<QWidget*>{EditDatabase, EditType, EditUserName, EditPassword,
                                                      EditCharacterSet, EditMemo})
        w->setEnabled(true);
    EditDatabaseButton->setIcon(FImages.at(remote ? 1 : 0));

    DialogFrame::paintBase(*EditServer, remote);
    DialogFrame::paintBase(*EditProtocol, remote);
    // Applies only during an edit, so browsing a local profile never starts one. The comparison
    // avoids a repeated write once the server already reads localhost.
    if (!remote && editing(FTable) && FTable.asString(kServer) != QLatin1String("localhost")) {
        // A local file has no server to name.
        FTable.setValue(kServer, QStringLiteral("localhost"));
        FBinding->refresh();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{EditDatabase, EditUserName, EditPassword,
                                                      EditCharacterSet, EditMemo})
        DialogFrame::paintBase(*w, true);
    // Ends by rebuilding the settings text from the boxes as they now stand.
    EditUserNameChange();
}

void TfrmDatabases::EditUserNameChange()
{
    // Joins the lines from Profiles::settingsLines with newlines; the memo is display only.
    EditMemo->setPlainText(
        Profiles::settingsLines(EditUserName->text(), EditPassword->text(), EditCharacterSet->currentText())
            .join(QLatin1Char('\n')));
}

void TfrmDatabases::EditTypeChange()
{
    QAbstractButton* chosen = FTypeGroup->checkedButton();
    // refreshing() is true while the binding fills the controls from a record. No checked button
    // means the record's type is neither stored value.
    if (FBinding->refreshing() || !chosen) {
        // Another profile is being shown.
        UpdateControlState();
        return;
    }
    // A click edits the record first, as a bound control does, so the server rule
    // below applies to the profile being changed.
    FBinding->setField(kType, chosen == EditTypeRemote ? kRemote : kLocal);
    UpdateControlState();
}

void TfrmDatabases::EditProtocolClick()
{
    // Only a user's pick reaches this slot, through activated.
    FBinding->setField(kProtocol, EditProtocol->currentText());
}

void TfrmDatabases::EditDatabaseButtonClick()
{
    // The path of a remote database lies on the server: it has to be typed.
    if (FTable.asString(kType) != kLocal)
        return;
    const QString current = FTable.asString(kDatabase);
    // The dialog opens in the folder of the current path, so /data/a.fdb opens /data; with no
    // path, an empty folder is passed.
    const QString dir = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString file = FPrompt.openFileName(QStringLiteral("Open"), dir, FileFilter);
    // An empty result leaves the field as it was.
    if (file.isEmpty())
        return;
    FBinding->setField(kDatabase, QFileInfo(file).absoluteFilePath());
}

void TfrmDatabases::BtnNewClick()
{
    // The current edit is posted or dropped first; append then starts an insert, and the refresh
    // shows it.
    if (!finishEdit())
        return;
    FTable.append();
    FBinding->refresh();
    UpdateControlState();
    EditName->setFocus();
}

void TfrmDatabases::BtnDeleteClick()
{
    // An empty table with no pending insert has nothing to delete. An empty table with an insert
    // in progress still asks before deleting.
    if (FTable.isEmpty() && !editing(FTable))
        return;
    if (!FPrompt.askYesNo(QStringLiteral("Deseja apagar o banco de dados ") + FTable.asString(kName) +
                          QStringLiteral(" ?")))
        return;
    // A profile never posted goes by dropping it; a pending edit is dropped with the record.
    FTable.deleteRecord();
    FBinding->refresh();
    UpdateControlState();
}

void TfrmDatabases::BtnUpClick()
{
    moveProfile(sender() == BtnUp);
}

void TfrmDatabases::moveProfile(bool up)
{
    // The edit is settled first, so the values copied below are the posted ones.
    if (!finishEdit())
        return;
    if (FTable.isEmpty())
        return;
    {
        ControlsOff off(FTable);
        // prior on the first row or next on the last leaves recNo unchanged; then to equals from
        // and nothing moves.
        const int from = FTable.recNo();
        const int remembered = FTable.asInteger(kId);
        if (up)
            FTable.prior();
        else
            FTable.next();
        const int to = FTable.recNo();
        // Example: moving row 4 (id 40) up to row 3 (id 30) copies row 4's fields into row 3 and
        // row 3's into row 4. The ids stay 30 and 40, and the cursor follows to row 3.
        if (to != from && FTable.asInteger(kId) != remembered) {
            // The two profiles trade places and each place keeps its id: the same as
            // trading ids in a list ordered by id.
            const std::vector<QVariant> moving = rowValues(from);
            const std::vector<QVariant> other = rowValues(to);
            overwriteRow(to, moving);
            overwriteRow(from, other);
            FTable.moveTo(to);
        } else if (to != from) {
            // Equal ids keep their order, and the cursor goes back: nothing changes.
            FTable.moveTo(from);
        }
    }
    // The controls are enabled again here, once ControlsOff's destructor has run, so the refresh
    // shows the final record.
    FBinding->refresh();
    UpdateControlState();
}

std::vector<QVariant> TfrmDatabases::rowValues(int row) const
{
    // Reads every field by row and field index, including the id and calculated fields;
    // overwriteRow skips those two kinds.
    std::vector<QVariant> values;
    for (int f = 0; f < FTable.fieldCount(); ++f)
        values.push_back(FTable.valueAt(row, f));
    return values;
}

void TfrmDatabases::overwriteRow(int row, const std::vector<QVariant>& values)
{
    // Writes every field except the id and calculated ones, so each row keeps its id.
    const int idField = FTable.fieldIndex(kId);
    FTable.moveTo(row);
    FTable.edit();
    for (int f = 0; f < FTable.fieldCount(); ++f) {
        if (f != idField && !FTable.fields().at(f).calculated)
            FTable.setValue(f, values.at(size_t(f)));
    }
    // A refused post is cancelled, leaving that row unchanged and the table back in Browse.
    if (!FTable.post())
        FTable.cancel();
}

void TfrmDatabases::DBGrid1DblClick()
{
    // A double-click saves in the same way as the Save button, through done().
    accept();
}

void TfrmDatabases::BtnCreateClick()
{
    {
        // The create dialog lives in this inner scope, so it is destroyed before the focus moves
        // to Save.
        TfrmDatabasesCreate dialog(FPrompt, FStore, this);
        if (FPrompt.runModal(dialog) == QDialog::Accepted) {
            try {
                // The busy cursor lives only for the creation call, including when that call
                // throws.
                BusyCursor busy;
                fb::Connection::createDatabase(dialog.createStatement());
            } catch (const fb::Error& e) {
                FPrompt.error(QStringLiteral("Error creating Database."), e.message());
            } catch (const std::exception& e) {
                FPrompt.error(QStringLiteral("Error creating Database."), QString::fromLocal8Bit(e.what()));
            }
            // A failed creation still registers: the file may be created by other means.
            if (dialog.CheckBoxRegister->isChecked()) {
                // A profile in editing without a name keeps the focus in its name box.
                if (!finishEdit())
                    return;
                // The new profile stays in insert mode. Because its type is local and the record
                // is being edited, UpdateControlState sets its server to localhost.
                FTable.append();
                FTable.setValue(kName, dialog.cEditName->text());
                FTable.setValue(kDatabase, dialog.cEditDatabase->text());
                FTable.setValue(kType, kLocal);
                FTable.setValue(kUserName, dialog.cEditUserName->text());
                FTable.setValue(kPassword, dialog.cEditPassword->text());
                FTable.setValue(kCharacterSet, dialog.cEditCharacterSet->currentText());
                FBinding->refresh();
                UpdateControlState();
            }
        }
    }
    BtnConnect->setFocus();
}
