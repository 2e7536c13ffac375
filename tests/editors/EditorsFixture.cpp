/*
 * Builds a test copy of the main window's editor workspace, with a table list beside the real
 * editor area and a position label in the status bar. The constructor copies the area's widgets
 * into public fields so tests can reach them. It then fills an EditorsView with those widgets and
 * the actions, and hands it, with the settings store, scripted prompt and recording key targets,
 * to an EditorsController. showWithKeys installs the controller's key handler on the application,
 * and the destructor removes it again before destroying the controller.
 */
#include "EditorsFixture.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The action is parented to the window so the window deletes it, and it is added to the window so
// its shortcut fires while the window is active.
QAction* action(QMainWindow& window, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, &window);
    a->setShortcut(key);
    window.addAction(a);
    return a;
}

} // namespace

EditorsWindow::EditorsWindow()
{
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    ListTables = new QListWidget;
    layout->addWidget(ListTables);
    // The real editor area, without the result area the statement runner would place in it.
    area = new EditorAreaPanel;
    layout->addWidget(area, 1);
    window.setCentralWidget(central);
    LabelPosicao = new QLabel;
    window.statusBar()->addWidget(LabelPosicao);

    PageControlScript = area->PageControlScript;
    TabSheetSql = area->TabSheetSql;
    SpeedBarSql = area->SpeedBarSql;
    MemoSql = area->MemoSql;
    PanelParamBy = area->PanelParamBy;
    PanelParamBy->setMinimumHeight(30);
    TabSheetScript = area->TabSheetScript;
    SpeedBarScript = area->SpeedBarScript;
    MemoScript = area->MemoScript;
    TabSheetMetadata = area->TabSheetMetadata;
    MemoMetadata = area->MemoMetadata;
    TabSheetInsertUpdate = area->TabSheetInsertUpdate;
    MemoInsertUpdate = area->MemoInsertUpdate;

    // With the shortcuts the real window gives them, so a key must not run twice.
    ActionExecute = action(window, QStringLiteral("Execute"), QKeySequence(Qt::CTRL | Qt::Key_E));
    ActionDetails = action(window, QStringLiteral("&Details"), {});
    ActionFind = action(window, QStringLiteral("New Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionFindNext = action(window, QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    ActionUpdate = action(window, QStringLiteral("&Update"), QKeySequence(Qt::Key_F5));
    window.resize(900, 600);

    // The area fills its own widgets into the view first, and the window's own widgets and actions
    // are set after. The controller is created last, so it receives a complete view.
    EditorsView view;
    view.window = &window;
    area->fill(view);
    view.LabelPosicao = LabelPosicao;
    view.ListTables = ListTables;
    view.ActionExecute = ActionExecute;
    view.ActionDetails = ActionDetails;
    view.ActionFind = ActionFind;
    view.ActionFindNext = ActionFindNext;
    view.ActionUpdate = ActionUpdate;
    editors = std::make_unique<EditorsController>(store, prompt, view, keyTargets);
}

EditorsWindow::~EditorsWindow()
{
    // The handler is removed first so that no application event reaches it after the controller
    // that owns it is gone.
    qApp->removeEventFilter(&editors->keyHandler());
    // The controller goes before the widgets it works on.
    editors.reset();
}

void EditorsWindow::start()
{
    editors->LoadScript();
    editors->LoadSpeedBarSql();
    editors->LoadSpeedBarScript();
}

void EditorsWindow::shutdown()
{
    editors->SaveScript();
    editors->SaveSpeedBarSql();
    editors->SaveSpeedBarScript();
}

bool EditorsWindow::showWithKeys()
{
    qApp->installEventFilter(&editors->keyHandler());
    window.show();
    window.activateWindow();
    // Returns false if the window does not become active within QTest's default wait, which leaves
    // key tests without working shortcuts.
    return QTest::qWaitForWindowActive(&window);
}

int EditorsWindow::numberOf(const EditorBar& bar, const QString& caption)
{
    // Empty slots have no button and are skipped. The first slot whose caption matches wins.
    for (int i = 0; i < bar.slotCount(); ++i)
        if (bar.button(i) && bar.caption(i) == caption)
            return i;
    return -1;
}

QToolButton* EditorsWindow::buttonOf(const EditorBar& bar, const QString& caption)
{
    return bar.button(numberOf(bar, caption));
}

QString EditorsWindow::text(const QsciScintilla* editor)
{
    return editor->text();
}

QStringList EditorsWindow::downCaptions(const EditorBar& bar)
{
    QStringList down;
    // Captions are collected in slot order, so two checked buttons in slots 1 and 3 give their
    // captions in that order.
    for (int i = 0; i < bar.slotCount(); ++i)
        if (bar.button(i) && bar.button(i)->isChecked())
            down << bar.caption(i);
    return down;
}
