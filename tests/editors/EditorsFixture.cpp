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

QWidget* page(QTabWidget* tabs, const QString& caption)
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs->addTab(w, caption);
    return w;
}

QWidget* strip(QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    parent->layout()->addWidget(w);
    return w;
}

QsciScintilla* editor(QWidget* parent)
{
    auto* e = new QsciScintilla(parent);
    e->setUtf8(true);
    parent->layout()->addWidget(e);
    return e;
}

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
    PageControlScript = new QTabWidget;
    layout->addWidget(PageControlScript, 1);
    window.setCentralWidget(central);
    LabelPosicao = new QLabel;
    window.statusBar()->addWidget(LabelPosicao);

    TabSheetSql = page(PageControlScript, QStringLiteral("SQL Editor"));
    SpeedBarSql = strip(TabSheetSql);
    MemoSql = editor(TabSheetSql);
    PanelParamBy = new QWidget(TabSheetSql);
    PanelParamBy->setMinimumHeight(30);
    TabSheetSql->layout()->addWidget(PanelParamBy);
    TabSheetScript = page(PageControlScript, QStringLiteral("Script"));
    SpeedBarScript = strip(TabSheetScript);
    MemoScript = editor(TabSheetScript);
    TabSheetMetadata = page(PageControlScript, QStringLiteral("Metadata"));
    MemoMetadata = editor(TabSheetMetadata);
    TabSheetInsertUpdate = page(PageControlScript, QStringLiteral("Script Insert/Update"));
    MemoInsertUpdate = editor(TabSheetInsertUpdate);

    // With the shortcuts the real window gives them, so a key must not run twice.
    ActionExecute = action(window, QStringLiteral("Execute"), QKeySequence(Qt::CTRL | Qt::Key_E));
    ActionDetails = action(window, QStringLiteral("&Details"), {});
    ActionFind = action(window, QStringLiteral("New Find"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionFindNext = action(window, QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3));
    ActionUpdate = action(window, QStringLiteral("&Update"), QKeySequence(Qt::Key_F5));
    window.resize(900, 600);

    EditorsView view;
    view.window = &window;
    view.PageControlScript = PageControlScript;
    view.TabSheetSql = TabSheetSql;
    view.TabSheetScript = TabSheetScript;
    view.TabSheetMetadata = TabSheetMetadata;
    view.SpeedBarSql = SpeedBarSql;
    view.SpeedBarScript = SpeedBarScript;
    view.PanelParamBy = PanelParamBy;
    view.MemoSql = MemoSql;
    view.MemoScript = MemoScript;
    view.MemoMetadata = MemoMetadata;
    view.MemoInsertUpdate = MemoInsertUpdate;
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
    return QTest::qWaitForWindowActive(&window);
}

int EditorsWindow::numberOf(const EditorBar& bar, const QString& caption)
{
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
    for (int i = 0; i < bar.slotCount(); ++i)
        if (bar.button(i) && bar.button(i)->isChecked())
            down << bar.caption(i);
    return down;
}
