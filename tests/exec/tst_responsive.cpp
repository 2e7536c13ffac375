// Long database work through the real main window: the window goes on while it runs (a
// timer keeps ticking, an editor takes typed text), the commands that need the connection
// are disabled, and Esc stops the work leaving the transaction usable and the rows fetched.
#include "ExecController.h"
#include "FbConnection.h"
#include "FbSession.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "MainWindowFixture.h"
#include "ResultExports.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "ScriptedPrompt.h"
#include "SessionWatch.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kSlowRows = 60000;
// Runs for hours unless stopped.
const QString kEndless = QStringLiteral(
    "select count(*) from rdb$types a cross join rdb$types b cross join rdb$types c cross join rdb$types d");
// Every row costs a small subquery: slow enough to stop half way.
const QString kSlowSelect =
    QStringLiteral("select b.id, (select count(*) from rdb$types t where t.rdb$type <= b.id) from big b");

// Counts the ticks of a 10 ms timer on the window's thread: they come only while the
// window's event loop turns.
struct Ticker
{
    QTimer timer;
    int ticks = 0;

    Ticker()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        timer.start(10);
    }
};

} // namespace

class TestResponsive : public QObject, MainWindowFixture
{
    Q_OBJECT

    const MainWindowUi& ui() const { return FWindow->ui(); }
    fb::Session& session() { return FWindow->dm().session; }
    TfrmSelect* window(int n) { return FWindow->exec().results().window(n); }
    QString errorLog() { return FWindow->exec().runner().MemoErros->toPlainText(); }

    QStringList seenByOthers(const QString& select)
    {
        fb::Connection c;
        c.attach(FDb, FbTestEnv::params());
        return FbTestEnv::firstColumn(c, select);
    }

    // Presses Ctrl+E in the editor of the given page; returns once the run has ended.
    void execute(QsciScintilla* memo, const QString& text)
    {
        memo->setText(text);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_E, Qt::ControlModifier);
    }

    // Presses Esc once the session has been busy with the given work for a moment.
    void escapeWhenRunning(const QString& work, std::function<void()> whileRunning = {})
    {
        auto* poll = new QTimer(this);
        auto since = std::make_shared<QElapsedTimer>();
        connect(poll, &QTimer::timeout, this, [this, poll, since, work, whileRunning] {
            if (!session().isBusy() || !session().work().contains(work)) {
                since->invalidate();
                return;
            }
            if (!since->isValid())
                since->start();
            if (since->elapsed() < 400)
                return;
            poll->stop();
            poll->deleteLater();
            if (whileRunning)
                whileRunning();
            // Where the user is: an editor that keeps Esc for itself still lets it stop the work.
            QWidget* target = QApplication::focusWidget();
            if (!target || target->window() != FWindow.get())
                target = FWindow.get();
            QTest::keyClick(target, Qt::Key_Escape);
        });
        poll->start(20);
    }

private slots:
    void initTestCase()
    {
        const QString problem = createDatabase(
            QStringLiteral("tarnwick-responsive"), QStringLiteral("app.fdb"),
            {QStringLiteral("create table orders (id integer not null primary key, name varchar(20))"),
             QStringLiteral("create table big (id integer not null primary key)"),
             QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                            "begin i = i + 1; insert into big values (:i); end end")
                 .arg(kSlowRows)});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init()
    {
        const QString problem = openWindow(QStringLiteral("App"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(showWindow());
    }

    void cleanup()
    {
        if (!FWindow)
            return;
        // Work still running is stopped first; its transaction is rolled back on the session.
        session().cancel();
        session().waitIdle();
        if (FWindow->dm().IBTransaction.isActive())
            FWindow->dm().rollbackTransaction();
        closeWindow(Closing::ByUser);
        fb::Connection c;
        c.attach(FDb, FbTestEnv::params());
        FbTestEnv::run(c, {QStringLiteral("delete from orders")});
    }

    void longStatementLeavesTheWindowFreeAndStopsOnEsc()
    {
        const qint64 foreignBefore = fb::Connection::foreignThreadCalls();
        Ticker ticker;
        bool commitEnabled = true;
        bool executeEnabled = true;
        QString typed;
        QString status;
        escapeWhenRunning(QStringLiteral("query"), [&] {
            commitEnabled = ui().BtnCommit->isEnabled() || ui().ActionCommit->isEnabled();
            executeEnabled = ui().ActionExecute->isEnabled();
            status = FWindow->findChild<QLabel*>(QStringLiteral("LabelWork"))->text();
            // Impatient clicks are not kept for later.
            QTest::mouseClick(ui().BtnCommit, Qt::LeftButton);
            ui().ActionCommit->trigger();
            // Another editor takes typing meanwhile.
            ui().Editors->MemoScript->setFocus();
            QTest::keyClicks(ui().Editors->MemoScript, QStringLiteral("typed"));
            typed = ui().Editors->MemoScript->text();
        });
        execute(ui().Editors->MemoSql,
                QStringLiteral("insert into orders values (2, 'kept');\n") + kEndless + QLatin1Char(';'));

        QVERIFY2(ticker.ticks > 5, qPrintable(QString::number(ticker.ticks)));
        QVERIFY(!commitEnabled);
        QVERIFY(!executeEnabled);
        QCOMPARE(typed, QStringLiteral("typed"));
        QVERIFY2(status.startsWith(QStringLiteral("Running the query")), qPrintable(status));
        QVERIFY2(errorLog().contains(QStringLiteral("Cancelled by the user")), qPrintable(errorLog()));
        QVERIFY2(errorLog().contains(QStringLiteral("transaction is still active")), qPrintable(errorLog()));
        QCOMPARE(fb::Connection::foreignThreadCalls(), foreignBefore);

        // The click on Commit while it ran did not commit; the transaction is usable.
        QCOMPARE(seenByOthers(QStringLiteral("select name from orders")), QStringList{});
        QVERIFY(ui().BtnCommit->isEnabled());
        QTest::mouseClick(ui().BtnCommit, Qt::LeftButton);
        QCOMPARE(seenByOthers(QStringLiteral("select name from orders")),
                 QStringList{QStringLiteral("kept")});
    }

    void closingWhileRunningAsksThenCancelsAndCloses()
    {
        bool closedAtOnce = true;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [&, poll] {
            if (!session().isBusy() || session().elapsed() < 300)
                return;
            poll->stop();
            poll->deleteLater();
            FPrompt->expectYesNo(true);
            closedAtOnce = FWindow->close();
        });
        poll->start(20);
        execute(ui().Editors->MemoSql, kEndless);
        QVERIFY(!closedAtOnce); // the close waits for the work to stop
        QVERIFY(!FPrompt->calls().isEmpty());
        QCOMPARE(FPrompt->calls().first().kind, ScriptedPrompt::Kind::YesNo);
        QVERIFY2(FPrompt->calls().first().text.contains(QStringLiteral("Cancel it and close?")),
                 qPrintable(FPrompt->calls().first().text));
        QVERIFY2(errorLog().contains(QStringLiteral("Cancelled by the user")), qPrintable(errorLog()));
        QTRY_VERIFY(!FWindow->isVisible());
    }

    void lastStopsOnEscKeepingTheRowsAndResumes()
    {
        const qint64 foreignBefore = fb::Connection::foreignThreadCalls();
        execute(ui().Editors->MemoSql, kSlowSelect);
        TfrmSelect* w = window(1);
        QVERIFY(w);
        ResultQuery* query = w->Query();
        QCOMPARE(query->rowCount(), 256);

        Ticker ticker;
        QTest::mouseClick(w->NavLast, Qt::LeftButton);
        // Last returns at once: the rows come in batches while the window goes on.
        QVERIFY(query->isFetching());
        QVERIFY(w->BtnCancelFetch->isVisible());
        QTRY_VERIFY2_WITH_TIMEOUT(query->rowCount() > 256 + ResultQuery::HandOverRows,
                                  qPrintable(QStringLiteral("%1 rows, fetching %2, %3")
                                                 .arg(query->rowCount())
                                                 .arg(query->isFetching())
                                                 .arg(session().work())),
                                  20000);
        QVERIFY(!ui().ActionExecute->isEnabled());
        QTest::keyClick(FWindow.get(), Qt::Key_Escape);
        QTRY_VERIFY(!query->isFetching());
        const int kept = query->rowCount();
        QVERIFY2(kept > 256 && kept < kSlowRows, qPrintable(QString::number(kept)));
        QVERIFY(!query->atEnd());
        QVERIFY2(w->PanelRows->text().contains(QStringLiteral("cancelled")),
                 qPrintable(w->PanelRows->text()));
        QVERIFY2(ticker.ticks > 5, qPrintable(QString::number(ticker.ticks)));
        QVERIFY(ui().ActionExecute->isEnabled());

        // Last again fetches the rest and lands on the last row.
        QTest::mouseClick(w->NavLast, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(query->atEnd(), 60000);
        QCOMPARE(query->rowCount(), kSlowRows);
        QTRY_COMPARE(w->DBGridConsulta->currentIndex().row(), kSlowRows - 1);
        QCOMPARE(query->value(kSlowRows - 1, 0).toString(), QString::number(kSlowRows));
        QVERIFY2(w->PanelRows->text().contains(QStringLiteral("(all)")), qPrintable(w->PanelRows->text()));
        // The grid and its model read only what was handed over; the client library saw only
        // the session's thread.
        QCOMPARE(fb::Connection::foreignThreadCalls(), foreignBefore);
    }

    void scriptStopsOnEsc()
    {
        ui().Editors->PageControlScript->setCurrentIndex(1);
        Ticker ticker;
        escapeWhenRunning(QStringLiteral("Script"));
        execute(ui().Editors->MemoScript, QStringLiteral("insert into orders values (3, 'script');\n"
                                                         "execute block as declare i bigint = 0; begin "
                                                         "while (i < 10000000000) do i = i + 1; end;\n"
                                                         "insert into orders values (4, 'never');\n"));
        ui().Editors->PageControlScript->setCurrentIndex(0);
        QVERIFY2(ticker.ticks > 5, qPrintable(QString::number(ticker.ticks)));
        QVERIFY(!FPrompt->calls().isEmpty());
        const ScriptedPrompt::Call said = FPrompt->calls().last();
        QCOMPARE(said.kind, ScriptedPrompt::Kind::Warning);
        QVERIFY2(said.text.contains(QStringLiteral("statement 2 of 3")), qPrintable(said.text));
        // What ran before waits in the transaction; what came after never ran.
        QCOMPARE(seenByOthers(QStringLiteral("select name from orders")), QStringList{});
        QVERIFY(ui().BtnCommit->isEnabled());
        QTest::mouseClick(ui().BtnCommit, Qt::LeftButton);
        QCOMPARE(seenByOthers(QStringLiteral("select name from orders")),
                 QStringList{QStringLiteral("script")});
    }

    void exportFetchesTheSameCursorAndStopsOnEsc()
    {
        execute(ui().Editors->MemoSql, kSlowSelect);
        TfrmSelect* w = window(1);
        QVERIFY(w);
        const QString path = FEnv.path(QStringLiteral("stopped.xlsx"));
        FPrompt->expectFile(path);
        escapeWhenRunning(QStringLiteral("Fetching"));
        QTest::mouseClick(w->BtnToExcel, Qt::LeftButton);
        QTRY_VERIFY(!session().isBusy());
        QVERIFY(!QFile::exists(path));
        for (const ScriptedPrompt::Call& call : FPrompt->calls())
            QVERIFY2(call.kind != ScriptedPrompt::Kind::Error, qPrintable(call.text));
        // The rows fetched for the export stay in the grid.
        QVERIFY(w->Query()->rowCount() > 256);
        QVERIFY(w->Query()->rowCount() < kSlowRows);
        QVERIFY(ui().BtnExecute->isEnabled());
    }
};

QTEST_MAIN(TestResponsive)
#include "tst_responsive.moc"
