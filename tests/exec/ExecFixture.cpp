/*
 * Builds, for each test, the real main window's widgets, a data module attached to the database
 * and a second Firebird connection, and wires an ExecController over them. setUp or setUpOn must
 * run before any other member, since they create the window, dm, other and exec that the rest
 * dereference. The second connection runs the set-up statements and commits rows; seenHere reads
 * through the data module's own transaction instead. The tab, log and window helpers read straight
 * from the widgets the controller drives. The free functions open and type into a grid's cell
 * editor and turn an error a command posted into text.
 */
#include "ExecFixture.h"

#include "FbStatement.h"
#include "FbTransaction.h"
#include "ResultWindows.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"
#include "TransactionController.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <stdexcept>

QStringList ExecFixture::schema()
{
    return {QStringLiteral("create table orders (id integer not null primary key, name varchar(20))"),
            QStringLiteral("create table stock (id integer not null primary key, x integer)"),
            QStringLiteral("create table items (id integer not null primary key, name varchar(20), "
                           "price numeric(18,4), note blob sub_type text)"),
            QStringLiteral("create table t (id integer, name varchar(30))"),
            QStringLiteral("create sequence g")};
}

ExecFixture::ExecFixture() = default;

// exec goes first, as it was built over dm and the window's widgets; dm and the second connection
// follow, and the window with its widgets goes last.
ExecFixture::~ExecFixture()
{
    // The result windows hold statements of the connection; the window holds the widgets.
    exec.reset();
    dm.reset();
    other.reset();
    mainWindow.reset();
}

void ExecFixture::setUp(const QStringList& statements)
{
    setUpOn(env.createDatabase(), FbTestEnv::params(), statements);
}

void ExecFixture::setUpOn(const QString& databaseName, const QStringList& params,
                          const QStringList& statements)
{
    // A new window on each call; setupUi creates the widgets the view below points to.
    mainWindow = std::make_unique<QMainWindow>();
    ui.setupUi(mainWindow.get());
    dm = std::make_unique<TDm>();
    dm->DataModuleCreate();
    database = databaseName;
    other = std::make_unique<fb::Connection>();
    other->attach(database, params);
    // The statements go through the second connection before the data module's database attaches.
    FbTestEnv::run(*other, statements);
    dm->IBDatabase.attach(database, params);

    ExecView view;
    view.window = mainWindow.get();
    view.MemoSql = ui.Editors->MemoSql;
    view.MemoScript = ui.Editors->MemoScript;
    view.PageControlScript = ui.Editors->PageControlScript;
    view.PanelParamBy = ui.Editors->PanelParamBy;
    // The results page fills the view's result-side fields; the buttons and actions are set after
    // it.
    ui.Results->fill(view);
    view.BtnExecute = ui.BtnExecute;
    view.BtnCommit = ui.BtnCommit;
    view.BtnRollback = ui.BtnRollback;
    view.ActionExecute = ui.ActionExecute;
    view.ActionCommit = ui.ActionCommit;
    view.ActionRollback = ui.ActionRollback;
    // prompt, connection and resultCommands are fixture members, so they outlive exec, which the
    // destructor resets first.
    exec = std::make_unique<ExecController>(*dm, prompt, view, connection, resultCommands);
    exec->connectActions();
    ui.Editors->PanelParamBy->hide();
    exec->runner().HideResults();
    exec->runCommands().refreshRunCommands();
}

void ExecFixture::setUpShown(const QStringList& tables, const QStringList& rows, QSize size)
{
    // The fixture's own tables are always created, then the test's.
    setUp(schema() + tables);
    commitOther(rows);
    mainWindow->resize(size);
    mainWindow->show();
    // A failure throws rather than fails the test, so EXEC_FIXTURE_SET_UP_SHOWN can report it.
    if (!QTest::qWaitForWindowActive(mainWindow.get()))
        throw std::runtime_error("the main window did not become active");
}

void ExecFixture::commitOther(const QStringList& statements)
{
    FbTestEnv::run(*other, statements);
}

QStringList ExecFixture::seenByOthers(const QString& select)
{
    return FbTestEnv::firstColumn(*other, select);
}

QStringList ExecFixture::seenHere(const QString& select)
{
    // own is only used when the data module has no active transaction. When the user has one, the
    // read goes through it and includes its uncommitted work.
    fb::Transaction own(dm->IBDatabase);
    fb::Transaction& transaction = dm->IBTransaction.isActive() ? dm->IBTransaction : own;
    if (!transaction.isActive())
        transaction.start();
    QStringList values;
    {
        fb::Statement statement(dm->IBDatabase, transaction);
        statement.prepare(select);
        statement.open();
        while (statement.fetch())
            values.append(statement.value(0).toString());
    }
    // own is active only when it was the one started above.
    if (own.isActive())
        own.commit();
    return values;
}

QStringList ExecFixture::visibleTabs() const
{
    QStringList captions;
    QTabWidget* pages = ui.Results;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            captions.append(pages->tabText(i));
    return captions;
}

QString ExecFixture::activeTab() const
{
    QTabWidget* pages = ui.Results;
    const int at = pages->currentIndex();
    // currentIndex is -1 when there are no tabs; a hidden current tab also gives empty text.
    return at >= 0 && pages->isTabVisible(at) ? pages->tabText(at) : QString();
}

bool ExecFixture::tabVisible(QWidget* tab) const
{
    return ui.Results->isTabVisible(ui.Results->indexOf(tab));
}

QString ExecFixture::tabText(QWidget* tab) const
{
    return ui.Results->tabText(ui.Results->indexOf(tab));
}

QString ExecFixture::commandsLog() const
{
    return exec->runner().MemoRealSQL->toPlainText();
}

QString ExecFixture::errorLog() const
{
    return exec->runner().MemoErros->toPlainText();
}

TfrmSelect* ExecFixture::window(int number)
{
    return exec->results().window(number);
}

QWidget* openCellEditor(QAbstractItemView* view, const QModelIndex& index)
{
    view->setFocus();
    view->scrollTo(index);
    view->setCurrentIndex(index);
    QTest::keyClick(view, Qt::Key_F2);
    // indexWidget is null when F2 opened no editor on this cell.
    return view->indexWidget(index);
}

void typeIntoEditor(QWidget* editor, const QString& text)
{
    // Selecting all first makes the typed text replace the old; other editor kinds get the keys as
    // they are.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->selectAll();
    QTest::keyClicks(editor, text);
}

QString reportedError()
{
    try {
        // An exception thrown from a posted event comes out of sendPostedEvents here and is
        // returned as its message.
        QCoreApplication::sendPostedEvents();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}
