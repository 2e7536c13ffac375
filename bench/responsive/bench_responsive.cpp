// Drives the real main window through long work on an embedded database and prints, for
// each: the longest gap between two ticks of a 10 ms timer on the window's thread (while the
// work runs to its end), the time from Cancel to an idle window (a second run, stopped half
// way), and the throughput beside the same work done on one thread without a window (what
// the window did before its database work moved to the session's thread).
//   bench_responsive [rows]   (default 1,000,000; the script has rows / 100 statements)
#include "BenchSupport.h"
#include "CsvExport.h"
#include "ExecController.h"
#include "FbConnection.h"
#include "FbSession.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ResultExports.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "RowSource.h"
#include "RowStore.h"
#include "ScriptExecutor.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"
#include "TwoListChooser.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <functional>

namespace {

// Shared embedded parameters, used for the database setup and the baseline connection.
const QStringList kParams = bench::embeddedParams();

// The longest time the window's thread went without serving its 10 ms timer.
class GapMeter
{
public:
    // The timer only fires while this thread serves its event loop, so work that blocks the thread
    // shows as one long gap between ticks.
    GapMeter()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { tick(); });
        FTimer.start(10);
        FClock.start();
    }
    // Sets the last tick to now, so idle time before the measured work is not counted.
    void restart()
    {
        FLongest = 0;
        FLast = FClock.elapsed();
    }
    // Ticks once more, so a block that lasted until now counts even if the timer has not fired
    // since: if the last tick was at 100 ms and the work held the thread until 900 ms, this
    // returns 800.
    qint64 longest()
    {
        tick();
        return FLongest;
    }

private:
    void tick()
    {
        const qint64 now = FClock.elapsed();
        FLongest = std::max(FLongest, now - FLast);
        FLast = now;
    }
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FLongest = 0;
};

// Serves events, waiting up to 50 ms at a time, so timers and signals queued from the session
// still get delivered; it returns once done() holds.
void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Cancels once the session has worked for the given time; returns the ms from the cancel
// until the window is idle again.
struct CancelLater
{
    QElapsedTimer sinceCancel;
    qint64 toIdle = -1;

    // The single shot fires on this thread after afterMs. The session is captured by reference and
    // must outlive it.
    void arm(fb::Session& session, int afterMs)
    {
        QTimer::singleShot(afterMs, [this, &session] {
            sinceCancel.start();
            // Connected before cancel() is called, so a busyChanged(false) emitted at once is not
            // missed; the connection drops after its first signal.
            QObject::connect(
                &session, &fb::Session::busyChanged, &session,
                [this](bool busy) {
                    // The toIdle < 0 check keeps the first idle time; any later one leaves it as
                    // it is.
                    if (!busy && toIdle < 0)
                        toIdle = sinceCancel.elapsed();
                },
                Qt::SingleShotConnection);
            session.cancel();
        });
    }
};

// Throughput is amount / seconds and ratio is seconds / baseline: 1,000,000 rows in 4 s print
// 250000 rows/s, and a baseline of 2 s gives a ratio of 2.00.
void row(const char* what, qint64 gapMs, qint64 cancelMs, double seconds, double baseline, const char* unit,
         double amount)
{
    std::printf(
        "%-34s gap %5lld ms   cancel->idle %5lld ms   %8.2f s (%9.0f %s/s)   alone %8.2f s   ratio %.2f\n",
        what, static_cast<long long>(gapMs), static_cast<long long>(cancelMs), seconds, amount / seconds,
        unit, baseline, seconds / baseline);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // At least 1,000 rows and 100 statements: the default 1,000,000 rows give a script of 10,000
    // inserts.
    const int rows = argc > 1 ? std::max(1000, QString::fromLatin1(argv[1]).toInt()) : 1000000;
    const int statements = std::max(100, rows / 100);
    QTemporaryDir dir;
    // Settings and profiles go to the temporary folder, so the window never reads or writes the
    // user's own and they are removed with it.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    const QString db = dir.filePath(QStringLiteral("responsive.fdb"));
    bench::createDatabase(db);
    {
        fb::Connection c;
        c.attach(db, kParams);
        bench::runSql(c,
                      QStringLiteral("create table big (id integer not null primary key, name varchar(30), "
                                     "amount numeric(18,4), created timestamp, note varchar(60))"));
        bench::runSql(c,
                      QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                     "i = i + 1; insert into big values (:i, 'name ' || :i, :i * 1.2345, "
                                     "dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
                                     "'a note of some length for row ' || :i); end end")
                          .arg(rows));
        // Table s is where the script's inserts go.
        bench::runSql(c, QStringLiteral("create table s (id integer, name varchar(30))"));
    }
    QString script;
    for (int i = 1; i <= statements; ++i)
        script += QStringLiteral("insert into s values (%1, 'row %1');\n").arg(i);
    const QString select = QStringLiteral("select * from big");
    std::printf("%d rows, a script of %d statements; embedded\n", rows, statements);

    // The same work on one thread, no window.
    double fetchAlone = 0, scriptAlone = 0, csvAlone = 0;
    {
        // The baseline connection is a separate object and is detached when this block ends,
        // before the window attaches.
        fb::Connection c;
        c.attach(db, kParams);
        fb::Transaction t(c);
        t.start();
        QElapsedTimer clock;
        clock.start();
        fb::Statement s(c, t);
        s.prepare(select);
        s.open();
        RowStore store(s.columnCount());
        std::vector<fb::Value> cells(size_t(s.columnCount()));
        while (s.fetch()) {
            for (int col = 0; col < s.columnCount(); ++col)
                cells[size_t(col)] = s.value(col);
            store.append(cells.data());
        }
        fetchAlone = clock.elapsed() / 1000.0;
        clock.restart();
        // The script runs on the same transaction; the rollback afterwards empties s again for the
        // window's runs, and a new start serves the CSV export.
        DirectScriptSteps steps(t);
        ScriptExecutor executor(c, t, steps);
        executor.setScript(script);
        executor.ExecuteScript();
        scriptAlone = clock.elapsed() / 1000.0;
        t.rollback();
        t.start();
        clock.restart();
        StatementRowSource source(c, t, select);
        exportCsv(source, {0, 1, 2, 3, 4}, dir.filePath(QStringLiteral("alone.csv")));
        csvAlone = clock.elapsed() / 1000.0;
        t.rollback();
    }

    SettingsStore store;
    // Stores a profile for db so the window connects to it as it starts.
    if (!storeStartupProfile(store, QStringLiteral("Bench"), db)) {
        std::fprintf(stderr, "cannot store the profile\n");
        return 1;
    }
    ScriptedPrompt prompt;
    TAppMain window(store, prompt, QString());
    // On failure, the prompts the window raised are printed to show why.
    if (!window.dm().isConnected()) {
        std::fprintf(stderr, "the window did not connect: %s\n",
                     qPrintable(ScriptedPrompt::describe(prompt.calls())));
        return 1;
    }
    window.show();
    fb::Session& session = window.dm().session;
    const MainWindowUi& ui = window.ui();
    GapMeter gaps;
    // Puts the text in the first script page's editor and triggers Execute, as a user would.
    auto runSql = [&](const QString& text) {
        ui.Editors->PageControlScript->setCurrentIndex(0);
        ui.Editors->MemoSql->setText(text);
        ui.ActionExecute->trigger();
    };

    // A long statement: the gap while it runs to its end, then the cancel of a second run.
    {
        const QString longCount = QStringLiteral("select count(*) from big a join big b on b.id = a.id");
        QElapsedTimer clock;
        clock.start();
        gaps.restart();
        runSql(longCount);
        const double seconds = clock.elapsed() / 1000.0;
        const qint64 gap = gaps.longest();
        CancelLater cancel;
        // Armed at half the first run's time, so the second, identical run is cancelled about half
        // way.
        cancel.arm(session, int(clock.elapsed() / 2));
        runSql(longCount);
        waitUntil([&] { return !session.isBusy(); });
        // The statement has no windowless run to compare with, so its own time is the baseline and
        // the ratio is 1.
        row("long statement (join count)", gap, cancel.toIdle, seconds, seconds, "rows", rows);
    }

    // Last on the whole result.
    {
        runSql(select);
        // window(1) is the result window that the select just opened.
        TfrmSelect* result = window.exec().results().window(1);
        QElapsedTimer clock;
        clock.start();
        gaps.restart();
        result->NavLast->click();
        // Done only when the query has reached its last row and the session is idle.
        waitUntil([&] { return result->Query()->atEnd() && !session.isBusy(); });
        const double seconds = clock.elapsed() / 1000.0;
        const qint64 gap = gaps.longest();
        runSql(select);
        result = window.exec().results().window(1);
        CancelLater cancel;
        cancel.arm(session, int(clock.elapsed() / 2));
        result->NavLast->click();
        // Waits for the cancel to be seen as well, since the second Last may become idle only
        // after the shot has fired.
        waitUntil([&] { return cancel.toIdle >= 0 && !session.isBusy(); });
        row("Last", gap, cancel.toIdle, seconds, fetchAlone, "rows", rows);
    }

    // A script in the Script tab.
    {
        ui.Editors->PageControlScript->setCurrentIndex(1);
        ui.Editors->MemoScript->setText(script);
        QElapsedTimer clock;
        clock.start();
        gaps.restart();
        ui.ActionExecute->trigger();
        const double seconds = clock.elapsed() / 1000.0;
        const qint64 gap = gaps.longest();
        // Undoes the script's inserts, so the cancelled run starts from the same empty table s.
        window.dm().rollbackTransaction();
        CancelLater cancel;
        cancel.arm(session, int(clock.elapsed() / 2));
        ui.ActionExecute->trigger();
        waitUntil([&] { return !session.isBusy(); });
        window.dm().rollbackTransaction();
        row("script", gap, cancel.toIdle, seconds, scriptAlone, "statements", statements);
    }

    // CSV of the whole result, from a grid that holds its first rows only.
    {
        auto exportCsvNow = [&](const QString& file) {
            runSql(select);
            TfrmSelect* result = window.exec().results().window(1);
            // The answers are queued before the click: the column chooser takes every column and
            // is confirmed, and the file dialog gets the path.
            prompt.expectModal([](QDialog& d) {
                auto& chooser = dynamic_cast<TwoListChooser&>(d);
                chooser.addAllButton()->click();
                chooser.okButton()->click();
                return d.result();
            });
            prompt.expectFile(dir.filePath(file));
            result->BtnCSV->click();
        };
        QElapsedTimer clock;
        clock.start();
        gaps.restart();
        exportCsvNow(QStringLiteral("window.csv"));
        const double seconds = clock.elapsed() / 1000.0;
        const qint64 gap = gaps.longest();
        CancelLater cancel;
        cancel.arm(session, int(clock.elapsed() / 2));
        exportCsvNow(QStringLiteral("cancelled.csv"));
        waitUntil([&] { return !session.isBusy(); });
        row("CSV export", gap, cancel.toIdle, seconds, csvAlone, "rows", rows);
    }
    window.dm().FCommitRollback = false;
    window.close();
    return 0;
}
