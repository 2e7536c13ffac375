/*
 * Builds the main window in code. setupUi makes the actions first, because the strip buttons and
 * the menus bind to them. It then builds a splitter holding the left panel (command strip,
 * connection box and catalog panel) and the editor area, then the status bar with its position
 * label, and last the menus. The work area sits inside an outer vertical layout kept in
 * FBelowWork, so placeBelowWork can add panels under it only after setupUi has run. Every widget
 * and action is created with the window or one of its children as parent.
 */
#include "MainWindowUi.h"

#include "CatalogPanel.h"
#include "NamedWidgets.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A strip button that runs an action but keeps a caption of its own.
void bindButton(QToolButton* button, QAction* action, const QString& caption)
{
    // Icon, hint and enabled state are copied once. Afterwards only the enabled state follows the
    // action, through enabledChanged. The hint drops the mnemonic marker, so "&Commit" becomes
    // "Commit". Unlike setDefaultAction, this keeps the button's own caption.
    button->setText(caption);
    button->setIcon(action->icon());
    button->setToolTip(action->text().remove(QLatin1Char('&')));
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
}

// Shared look for strip buttons. setupLeftPanel later overrides the text-under-icon style for each
// group.
QToolButton* stripButton(const char* name, QWidget* parent)
{
    auto* b = named(new QToolButton(parent), name);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

} // namespace

void MainWindowUi::setupUi(QMainWindow* window)
{
    window->setObjectName(QStringLiteral("AppMain"));
    // Actions must exist before the panels and menus, which bind buttons and menu items to them.
    setupActions(window);

    auto* central = new QWidget(window);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* mainSplitter = named(new QSplitter(Qt::Horizontal, central), "SplitterMain");
    layout->addWidget(mainSplitter);
    setupLeftPanel(mainSplitter);
    setupRightArea(mainSplitter);
    // When the window is resized, the left panel keeps its width and the editor area takes the
    // rest. The left panel cannot be collapsed away.
    mainSplitter->setStretchFactor(0, 0);
    mainSplitter->setStretchFactor(1, 1);
    mainSplitter->setCollapsible(0, false);

    auto* outer = new QWidget(window);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);
    // The work area gets stretch 1; panels added later through placeBelowWork get the default
    // stretch 0, so they keep their preferred height.
    outerLayout->addWidget(central, 1);
    // The find results' panel goes below it (placeBelowWork).
    FBelowWork = outerLayout;
    window->setCentralWidget(outer);

    auto* status = named(new QStatusBar(window), "StatusBar");
    LabelPosicao = named(new QLabel(status), "LabelPosicao");
    LabelPosicao->setMinimumWidth(90);
    status->addWidget(LabelPosicao);
    window->setStatusBar(status);

    setupMenus(window);
}

void MainWindowUi::setupActions(QMainWindow* window)
{
    // Adding each action to the window makes its shortcut work even when no visible menu or button
    // shows it. An empty key leaves the action without a shortcut.
    auto make = [window](const char* name, const QString& text, const QKeySequence& key = {}) {
        auto* a = named(new QAction(text, window), name);
        if (!key.isEmpty())
            a->setShortcut(key);
        window->addAction(a);
        return a;
    };
    QStyle* style = window->style();
    ActionDataBase = make("ActionDataBase", QStringLiteral("&DataBase"));
    ActionDataBase->setIcon(style->standardIcon(QStyle::SP_DriveNetIcon));
    ActionExportAll = make("ActionExportAll", QStringLiteral("&Export all selected datasets"));
    ActionClose = make("ActionClose", QStringLiteral("Exit"));
    // The object name is "ActionNewFind", not the member's name, so any lookup by name must use
    // "ActionNewFind".
    ActionFind = make("ActionNewFind", QStringLiteral("New Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionFindNext = make("ActionFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    ActionCommit = make("ActionCommit", QStringLiteral("&Commit"));
    ActionCommit->setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
    ActionRollback = make("ActionRollback", QStringLiteral("&Rollback"));
    ActionRollback->setIcon(style->standardIcon(QStyle::SP_DialogCancelButton));
    ActionExecute = make("ActionExecute", QStringLiteral("Execute"), QKeySequence(Qt::CTRL | Qt::Key_E));
    // Menus show "Execute" beside the key; the button names the key in its caption.
    ActionExecute->setIconText(QStringLiteral("Execute ( Ctrl + E )"));
    // The hint repeats the key as well, because the strip button shows only the icon.
    ActionExecute->setToolTip(QStringLiteral("Execute ( Ctrl + E )"));
    ActionExecute->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    ActionUpdate = make("ActionUpdate", QStringLiteral("&Update"), QKeySequence(Qt::Key_F5));
    ActionUpdate->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    ActionDetails = make("ActionDetails", QStringLiteral("&Details"));
    ActionDetails->setCheckable(true);
    mDetails = ActionDetails;
    InternalTables1 = make("InternalTables1", QStringLiteral("&Internal Tables"));
    InternalTables1->setCheckable(true);
    ActionMetadata = make("ActionMetadata", QStringLiteral("&Metadata Database"));
    ActionAbout = make("ActionAbout", QStringLiteral("About"));
}

void MainWindowUi::setupMenus(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    MenuFile = named(bar->addMenu(QStringLiteral("&File")), "MenuFile");
    // A separate menu item forwards to ActionDataBase, so the menu can read "DataBase Manager"
    // while the button shows the action's own text.
    auto* managerItem = MenuFile->addAction(QStringLiteral("&DataBase Manager"));
    managerItem->setObjectName(QStringLiteral("mDataBaseManager"));
    QObject::connect(managerItem, &QAction::triggered, ActionDataBase, &QAction::trigger);
    MenuFile->addAction(ActionExportAll);
    MenuFile->addSeparator();
    MenuFile->addAction(ActionClose);

    MenuEdit = named(bar->addMenu(QStringLiteral("&Edit")), "MenuEdit");
    MenuEdit->addAction(ActionFind);
    MenuEdit->addAction(ActionFindNext);
    MenuEdit->addSeparator();
    MenuEdit->addAction(ActionCommit);
    MenuEdit->addAction(ActionRollback);
    MenuEdit->addAction(ActionExecute);
    MenuEdit->addAction(ActionUpdate);

    MenuView = named(bar->addMenu(QStringLiteral("&View")), "MenuView");
    MenuView->addAction(ActionDetails);
    MenuView->addAction(InternalTables1);
    MenuView->addAction(ActionMetadata);

    MenuAbout = named(bar->addMenu(QStringLiteral("&About")), "MenuAbout");
    MenuAbout->addAction(ActionAbout);
}

void MainWindowUi::placeBelowWork(QWidget* panel)
{
    // FBelowWork is null until setupUi has run.
    FBelowWork->addWidget(panel);
}

void MainWindowUi::setupLeftPanel(QWidget* parent)
{
    ScrollBoxFixed = named(new QFrame(parent), "ScrollBoxFixed");
    ScrollBoxFixed->setMinimumWidth(200);
    auto* layout = new QVBoxLayout(ScrollBoxFixed);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* strip = named(new QWidget(ScrollBoxFixed), "PanelButtons");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(1);
    BtnDatabases = stripButton("BtnDatabases", strip);
    // The main part of the button triggers ActionDataBase and follows its icon and text; in
    // MenuButtonPopup mode, the arrow opens PopupDB.
    BtnDatabases->setDefaultAction(ActionDataBase);
    PopupDB = named(new QMenu(BtnDatabases), "PopupDB");
    BtnDatabases->setMenu(PopupDB);
    BtnDatabases->setPopupMode(QToolButton::MenuButtonPopup);
    // No action is bound to this button here, so its caption, hint and icon are set directly.
    BtnExportTo = stripButton("BtnExportTo", strip);
    BtnExportTo->setText(QStringLiteral("Export"));
    BtnExportTo->setToolTip(QStringLiteral("Export"));
    BtnExportTo->setIcon(strip->style()->standardIcon(QStyle::SP_DialogSaveButton));
    BtnUpdate = stripButton("BtnUpdate", strip);
    BtnUpdate->setDefaultAction(ActionUpdate);
    BtnExecute = stripButton("BtnExecute", strip);
    BtnExecute->setDefaultAction(ActionExecute);
    BtnCommit = stripButton("BtnCommit", strip);
    // Short captions fit the narrow strip, while the buttons still run the commit and rollback
    // actions and follow their enabled state.
    bindButton(BtnCommit, ActionCommit, QStringLiteral("Ok"));
    BtnRollback = stripButton("BtnRollback", strip);
    bindButton(BtnRollback, ActionRollback, QStringLiteral("Canc"));
    // The panel is narrow: picture buttons with hints, the two transaction buttons with their captions.
    for (QToolButton* b : {BtnDatabases, BtnExportTo, BtnUpdate, BtnExecute}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(22, 22));
        stripLayout->addWidget(b);
    }
    for (QToolButton* b : {BtnCommit, BtnRollback}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        stripLayout->addWidget(b);
    }
    // The stretch keeps the buttons packed at the left edge.
    stripLayout->addStretch(1);
    layout->addWidget(strip);

    auto* box = named(new QFrame(ScrollBoxFixed), "PanelConnection");
    box->setFrameShape(QFrame::StyledPanel);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 2, 4, 2);
    boxLayout->setSpacing(0);
    LabelDBName = named(new QLabel(box), "LabelDBName");
    QFont bold = LabelDBName->font();
    bold.setBold(true);
    LabelDBName->setFont(bold);
    LabelDBString = named(new QLabel(box), "LabelDBString");
    // Selectable, so the connection text can be copied with the mouse.
    LabelDBString->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxLayout->addWidget(LabelDBName);
    boxLayout->addWidget(LabelDBString);
    layout->addWidget(box);

    Catalog = new CatalogPanel(ScrollBoxFixed);
    // Stretch 1 lets the catalog fill the height left below the strip and the connection box.
    layout->addWidget(Catalog, 1);
}

void MainWindowUi::setupRightArea(QWidget* parent)
{
    // Parented to the splitter, this panel becomes its second part, the one given stretch 1 above.
    // The result area is made without a parent, and placeResults puts it below the SQL editor.
    Editors = new EditorAreaPanel(parent);
    Results = new ResultAreaPanel;
    Editors->placeResults(Results);
}
