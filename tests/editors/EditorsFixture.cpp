#include "EditorsFixture.h"

#include "EditorTextFile.h"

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

TempHome::TempHome() : FOldConfig(qgetenv("XDG_CONFIG_HOME")), FOldData(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("data"))));
}

TempHome::~TempHome()
{
    for (const auto& [name, old] :
         {std::pair{"XDG_CONFIG_HOME", FOldConfig}, std::pair{"XDG_DATA_HOME", FOldData}}) {
        if (old.isNull())
            qunsetenv(name);
        else
            qputenv(name, old);
    }
}

QString TempHome::dataFolder() const
{
    return FDir.filePath(QStringLiteral("data/tarnwick"));
}

std::optional<QString> TempHome::readText(const QString& name) const
{
    const std::optional<QStringList> lines = EditorTextFile::read(textFile(name));
    if (!lines)
        return std::nullopt;
    return lines->join(QLatin1Char('\n'));
}

void TempHome::writeRaw(const QString& name, const QByteArray& bytes) const
{
    QDir().mkpath(dataFolder());
    QFile file(textFile(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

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

namespace StoreView {

namespace {
const QString Root = QStringLiteral("\\Software\\Tarnwick\\");
}

QStringList captions(SettingsStore& store, const QString& key)
{
    QStringList names;
    SettingsHandle reg(store);
    for (int k = 0; reg.openKey(Root + key + QStringLiteral("\\%1").arg(k, 2, 10, QLatin1Char('0')), false);
         ++k)
        names << (reg.valueExists(QStringLiteral("Caption")) ? reg.readString(QStringLiteral("Caption"))
                                                             : QStringLiteral("(no caption)"));
    return names;
}

std::optional<int> defaultValue(SettingsStore& store, const QString& key)
{
    SettingsHandle reg(store);
    if (!reg.openKey(Root + key, false) || !reg.valueExists(QStringLiteral("Default")))
        return std::nullopt;
    return reg.readInteger(QStringLiteral("Default"));
}

QStringList subKeys(SettingsStore& store, const QString& path)
{
    SettingsHandle reg(store);
    return reg.openKey(Root + path, false) ? reg.subKeyNames() : QStringList();
}

QStringList valueNames(SettingsStore& store, const QString& path)
{
    SettingsHandle reg(store);
    return reg.openKey(Root + path, false) ? reg.valueNames() : QStringList();
}

QString readString(SettingsStore& store, const QString& path, const QString& name)
{
    SettingsHandle reg(store);
    return reg.openKey(Root + path, false) ? reg.readString(name) : QString();
}

bool keyExists(SettingsStore& store, const QString& path)
{
    SettingsHandle reg(store);
    return reg.keyExists(Root + path);
}

void seedBar(SettingsStore& store, const QString& key, const Subkeys& subkeys,
             std::optional<int> defaultValue)
{
    SettingsHandle reg(store);
    reg.openKey(Root, true);
    reg.deleteKey(key);
    for (const auto& [name, caption] : subkeys) {
        reg.openKey(Root + key + QLatin1Char('\\') + name, true);
        if (caption)
            reg.writeString(QStringLiteral("Caption"), *caption);
    }
    reg.openKey(Root + key, true);
    if (defaultValue)
        reg.writeInteger(QStringLiteral("Default"), *defaultValue);
    reg.flush();
}

void seedValues(SettingsStore& store, const QString& path, const std::map<QString, QString>& values)
{
    SettingsHandle reg(store);
    reg.openKey(Root + path, true);
    for (const auto& [name, value] : values)
        reg.writeString(name, value);
    reg.flush();
}

} // namespace StoreView
