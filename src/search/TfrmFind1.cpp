/*
 * Builds and runs the find dialog. It has two tabs, Find and Find Advanced, which share one block
 * holding the text box and the case and whole-word checks; the block moves into whichever tab is
 * current. SelectedOptions turns the checked controls into TFindOptions flags, and advancedActive
 * tells which tab is current. Each show by the program reads the case, whole-word and direction
 * choices back from the settings store and brings the Find tab forward. Pressing Find resets scope
 * and origin, writes those three choices back and accepts. Settings errors are swallowed both
 * ways.
 */
#include "TfrmFind1.h"

#include "PlacementKeeper.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// The settings key holding CaseSensitive, WholeWord and BackWard; it is opened with its second
// argument true on both read and write.
const QString TfrmFind1::KeyPath = QStringLiteral("\\Software\\Tarnwick\\Find");

namespace {

// Returns the same pointer, so a widget can be created and named in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Fills both out-references and checks the first button, so every group starts with a defined
// choice.
QGroupBox* radioGroup(const char* name, const QString& title, QRadioButton*& first, const QString& firstText,
                      const char* firstName, QRadioButton*& second, const QString& secondText,
                      const char* secondName)
{
    auto* box = named(new QGroupBox(title), name);
    auto* layout = new QVBoxLayout(box);
    first = named(new QRadioButton(firstText, box), firstName);
    second = named(new QRadioButton(secondText, box), secondName);
    first->setChecked(true);
    layout->addWidget(first);
    layout->addWidget(second);
    return box;
}

} // namespace

TfrmFind1::TfrmFind1(SettingsStore& store, QWidget* parent) : QDialog(parent), FStore(store)
{
    setupUi();
    PlacementKeeper::keep(FStore, *this, QStringLiteral("Find\\"), 1);
}

void TfrmFind1::setupUi()
{
    setObjectName(QStringLiteral("frmFind1"));
    setWindowTitle(QStringLiteral("Find"));
    setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);

    PageControlFind = named(new QTabWidget(this), "PageControlFind");
    TabFind = named(new QWidget, "TabFind");
    TabSheetAdvanced = named(new QWidget, "TabSheetAdvanced");
    PageControlFind->addTab(TabFind, QStringLiteral("Find"));
    PageControlFind->addTab(TabSheetAdvanced, QStringLiteral("Find Advanced"));
    layout->addWidget(PageControlFind);

    // Built without a parent; PageControlFindChange puts it into a tab.
    FShared = new QWidget;
    auto* shared = new QVBoxLayout(FShared);
    shared->setContentsMargins(0, 0, 0, 0);
    auto* textRow = new QHBoxLayout;
    Label1 = named(new QLabel(QStringLiteral("&Text to find:")), "Label1");
    EditFind = named(new QComboBox, "EditFind");
    EditFind->setEditable(true);
    // Typed text is not added to the combo's list.
    EditFind->setInsertPolicy(QComboBox::NoInsert);
    EditFind->setMinimumWidth(240);
    Label1->setBuddy(EditFind);
    textRow->addWidget(Label1);
    textRow->addWidget(EditFind, 1);
    shared->addLayout(textRow);
    GroupBox1 = named(new QGroupBox(QStringLiteral(" Options ")), "GroupBox1");
    auto* options = new QVBoxLayout(GroupBox1);
    CheckCaseSensitive = named(new QCheckBox(QStringLiteral("&Case sensitive")), "CheckCaseSensitive");
    CheckWholeWord = named(new QCheckBox(QStringLiteral("&Whole word")), "CheckWholeWord");
    options->addWidget(CheckCaseSensitive);
    options->addWidget(CheckWholeWord);
    shared->addWidget(GroupBox1);

    auto* findPage = new QVBoxLayout(TabFind);
    // An empty layout at the top of each page, reserved for FShared.
    FFindSlot = new QVBoxLayout;
    findPage->addLayout(FFindSlot);
    auto* grid = new QGridLayout;
    GroupBox2 = radioGroup("GroupBox2", QStringLiteral(" Scope "), RBGlobal, QStringLiteral("&Global"),
                           "RBGlobal", RBSelected, QStringLiteral("&Selected text"), "RBSelected");
    GroupBox3 = radioGroup("GroupBox3", QStringLiteral(" Direction "), RBForward, QStringLiteral("&Forward"),
                           "RBForward", RBBackward, QStringLiteral("&Backward"), "RBBackward");
    GroupBox4 =
        radioGroup("GroupBox4", QStringLiteral(" Orientation "), RBFromCursor, QStringLiteral("From &cursor"),
                   "RBFromCursor", RBEntire, QStringLiteral("&Entire scope"), "RBEntire");
    grid->addWidget(GroupBox2, 0, 0);
    grid->addWidget(GroupBox3, 0, 1);
    grid->addWidget(GroupBox4, 1, 0);
    findPage->addLayout(grid);
    findPage->addStretch(1);

    auto* advancedPage = new QVBoxLayout(TabSheetAdvanced);
    FAdvancedSlot = new QVBoxLayout;
    advancedPage->addLayout(FAdvancedSlot);
    GroupBox5 = radioGroup("GroupBox5", QStringLiteral(" Local "), RBLocalSqlScript,
                           QStringLiteral("&Instruções Sql / Script"), "RBLocalSqlScript", RBLocalDados,
                           QStringLiteral("&Dados das Tabelas"), "RBLocalDados");
    advancedPage->addWidget(GroupBox5);
    advancedPage->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted signal is not connected, so the dialog closes only through BtnFindClick.
    BtnFind = named(buttons->addButton(QStringLiteral("&Find"), QDialogButtonBox::AcceptRole), "BtnFind");
    BtnCancel =
        named(buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), "BtnCancel");
    BtnFind->setDefault(true);
    layout->addWidget(buttons);

    connect(BtnFind, &QPushButton::clicked, this, &TfrmFind1::BtnFindClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(PageControlFind, &QTabWidget::currentChanged, this, &TfrmFind1::PageControlFindChange);
    // Places the shared block before the first show.
    PageControlFindChange();
}

QString TfrmFind1::FindText() const
{
    return EditFind->currentText();
}

// Each checked control adds one flag: Case sensitive with Backward gives foCaseSensitive |
// foBackward.
TFindOptions TfrmFind1::SelectedOptions() const
{
    TFindOptions options;
    if (CheckCaseSensitive->isChecked())
        options |= foCaseSensitive;
    if (CheckWholeWord->isChecked())
        options |= foWholeWord;
    if (RBBackward->isChecked())
        options |= foBackward;
    if (RBSelected->isChecked())
        options |= foSelected;
    if (RBFromCursor->isChecked())
        options |= foFromCursor;
    if (RBLocalDados->isChecked())
        options |= foFindInDados;
    return options;
}

bool TfrmFind1::advancedActive() const
{
    return PageControlFind->currentWidget() == TabSheetAdvanced;
}

void TfrmFind1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for reload the options, not spontaneous ones such as restoring
    // from minimized.
    if (!event->spontaneous())
        FormShow();
}

void TfrmFind1::FormShow()
{
    try {
        SettingsHandle handle(FStore);
        // When the key cannot be opened or a value is missing, the controls keep their current
        // state.
        if (handle.openKey(KeyPath, true)) {
            if (handle.valueExists(QStringLiteral("CaseSensitive")))
                CheckCaseSensitive->setChecked(handle.readBool(QStringLiteral("CaseSensitive")));
            if (handle.valueExists(QStringLiteral("WholeWord")))
                CheckWholeWord->setChecked(handle.readBool(QStringLiteral("WholeWord")));
            if (handle.valueExists(QStringLiteral("BackWard"))) {
                const bool backward = handle.readBool(QStringLiteral("BackWard"));
                (backward ? RBBackward : RBForward)->setChecked(true);
            }
        }
    } catch (const SettingsError&) {
        // Options that cannot be read start as they are; a box here would block the search.
    }
    // The dialog always opens on the plain Find tab.
    PageControlFind->setCurrentWidget(TabFind);
    PageControlFindChange();
}

void TfrmFind1::PageControlFindChange()
{
    QVBoxLayout* slot = advancedActive() ? FAdvancedSlot : FFindSlot;
    // setParent hides a widget, so it is shown again after the move; the move happens only when
    // the block sits in the other tab.
    if (FShared->parentWidget() != slot->parentWidget()) {
        FShared->setParent(slot->parentWidget());
        slot->addWidget(FShared);
        FShared->show();
    }
    // Whole word is off on the advanced page; the advanced editor search passes only case
    // sensitivity.
    CheckWholeWord->setEnabled(!advancedActive());
    // Focus is set only while visible, so the first placement during setupUi does not take focus.
    if (isVisible() && EditFind->isEnabled())
        EditFind->setFocus();
}

void TfrmFind1::BtnFindClick()
{
    // Reset before saving and accepting, so SelectedOptions read afterwards never carries
    // foSelected and always carries foFromCursor.
    RBFromCursor->setChecked(true);
    RBGlobal->setChecked(true);
    try {
        SettingsHandle handle(FStore);
        // The result of openKey is not checked; a failure while writing is caught below.
        handle.openKey(KeyPath, true);
        handle.writeBool(QStringLiteral("CaseSensitive"), CheckCaseSensitive->isChecked());
        handle.writeBool(QStringLiteral("WholeWord"), CheckWholeWord->isChecked());
        handle.writeBool(QStringLiteral("BackWard"), RBBackward->isChecked());
        handle.flush();
    } catch (const SettingsError&) {
        // The search still runs; only the remembered options are lost.
    }
    accept();
}
