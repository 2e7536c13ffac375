// Prints how long a result window takes to show its first rows for 1,000,000 and 10,000
// rows, what "Allow modify" costs in time and memory on 100,000 rows, the raw client
// fetch of those rows, and the memory per row of the read-only grid and of the editable
// copy on 1,000,000 rows beside the rows' raw size, and what the main window's Commit, re-run
// and disconnect give back of it. Runs on an embedded database in a temporary folder.
// Memory figures mean something only in a build without sanitizers.
#include "BenchSupport.h"
#include "EditableCopy.h"
#include "ExecController.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "MainWindowUi.h"
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ProfilesController.h"
#include "Prompt.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::resetPeak;
using bench::runSql;
using bench::statusKiB;
const QStringList kParams = bench::embeddedParams();

void fill(fb::Connection& connection, const QString& table, int rows)
{
    runSql(connection, QStringLiteral("create table %1 (id integer not null primary key, name varchar(30), "
                                      "amount numeric(18,4), created timestamp, note varchar(60))")
                           .arg(table));
    runSql(connection, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                      "i = i + 1; insert into %2 values (:i, 'name ' || :i, :i * 1.2345, "
                                      "dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
                                      "'a note of some length for row ' || :i); end end")
                           .arg(rows)
                           .arg(table));
}

// Bytes of one value as the client fetched it: the width of fixed-size kinds, the bytes of
// texts and binaries (UTF-8 as sent), nothing for NULL.
qint64 rawSize(const fb::Value& v)
{
    if (v.isNull())
        return 0;
    switch (v.kind()) {
    case fb::ValueKind::Boolean:
        return 1;
    case fb::ValueKind::SmallInt:
        return 2;
    case fb::ValueKind::Integer:
    case fb::ValueKind::Float:
    case fb::ValueKind::Date:
    case fb::ValueKind::Time:
        return 4;
    case fb::ValueKind::BigInt:
    case fb::ValueKind::Numeric:
    case fb::ValueKind::Double:
    case fb::ValueKind::Timestamp:
        return 8;
    case fb::ValueKind::Text:
    case fb::ValueKind::TextBlob:
        return v.toString().toUtf8().size();
    default:
        return v.toBytes().size();
    }
}

double perRow(long kib, int rows)
{
    return rows > 0 ? kib * 1024.0 / rows : 0;
}

// Answers every question No and takes every message silently: the measured actions ask none.
class SilentPrompt : public Prompt
{
public:
    bool askYesNo(const QString&) override { return false; }
    bool askYesNoDefaultNo(const QString&) override { return false; }
    Answer askYesNoCancel(const QString&) override { return Answer::No; }
    void information(const QString&) override {}
    void warning(const QString&, const QString&) override {}
    void error(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "unexpected error: %s\n", qPrintable(text));
    }
    std::optional<QString> inputText(const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QStringList> chooseItems(const QString&, const QStringList&, const QStringList&) override
    {
        return std::nullopt;
    }
    int runModal(QDialog&) override { return QDialog::Rejected; }
};

// What the window's event loop does after an action: deferred deletes, then the memory goes back.
long settledKiB()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return statusKiB("VmRSS:");
}

// The main window on the database through a stored profile, as a user starts it.
std::unique_ptr<TAppMain> startApp(SettingsStore& store, Prompt& prompt, const QString& path)
{
    TMemTable profiles(QStringLiteral("p"), TableDefs::profiles());
    Profiles::attachRules(profiles, [] { return QStringLiteral("x"); });
    profiles.append();
    profiles.setValue(QStringLiteral("DbName"), QStringLiteral("Bench"));
    profiles.setValue(QStringLiteral("DbDatabase"), path);
    profiles.setValue(QStringLiteral("DbCharacterSet"), QStringLiteral("UTF8"));
    profiles.post();
    Profiles::save(store, PasswordProtector(), profiles);
    SettingsHandle reg(store);
    reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true);
    reg.writeString(QStringLiteral("DefaultDB"), QStringLiteral("Bench"));
    auto app = std::make_unique<TAppMain>(store, prompt, QString());
    app->show(); // connects the startup profile
    QCoreApplication::processEvents();
    if (!app->dm().isConnected())
        throw std::runtime_error("the main window did not connect");
    return app;
}

// Read-only grid after Last, the editable copy on top of it, and what the user's own Commit,
// re-run and disconnect give back, through the main window's commands.
void memoryPerRow(TAppMain& app, const QString& table)
{
    qint64 raw = 0;
    int rows = 0;
    {
        TDm& dm = app.dm();
        fb::Transaction transaction(dm.IBDatabase);
        transaction.start();
        fb::Statement statement(dm.IBDatabase, transaction);
        statement.prepare(QStringLiteral("select * from ") + table);
        statement.open();
        while (statement.fetch()) {
            for (int c = 0; c < statement.columnCount(); ++c)
                raw += rawSize(statement.value(c));
            ++rows;
        }
        statement.close();
        transaction.commit();
    }
    const double rawPerRow = rows > 0 ? double(raw) / rows : 0;
    const QString select = QStringLiteral("select * from %1;").arg(table);
    StatementRunner& runner = app.exec().runner();
    const long start = settledKiB();
    // Runs the query, goes to its last row and turns it into the editable copy.
    auto openCopy = [&](long* grid, long* peak) {
        runner.ExecSQL(select);
        TfrmSelect* window = app.exec().results().window(1);
        window->NavLast->click();
        if (grid)
            *grid = settledKiB();
        const bool reset = resetPeak();
        window->BtnAllowModify->click();
        if (peak)
            *peak = reset ? statusKiB("VmHWM:") : -1;
        return settledKiB();
    };
    long grid = 0;
    long peak = 0;
    const long copy = openCopy(&grid, &peak);
    const int columns = app.exec().results().window(1)->Query()->columnCount();
    app.ui().ActionCommit->trigger();
    const long afterCommit = settledKiB();
    openCopy(nullptr, nullptr);
    runner.ExecSQL(QStringLiteral("select 1 from rdb$database"));
    const long afterRerun = settledKiB();
    openCopy(nullptr, nullptr);
    app.profiles().DisconnectDB();
    const long afterDisconnect = settledKiB();
    std::printf("memory on %d rows x %d columns: raw size %.0f bytes/row; read-only grid after Last %.0f "
                "bytes/row (%.2fx raw); Allow modify %.0f bytes/row more (%.2fx the grid), peak %s bytes/row "
                "over the grid\n",
                rows, columns, rawPerRow, perRow(grid - start, rows),
                rawPerRow > 0 ? perRow(grid - start, rows) / rawPerRow : 0, perRow(copy - grid, rows),
                grid > start ? double(copy - grid) / double(grid - start) : 0,
                peak >= 0 ? qPrintable(QString::number(perRow(peak - grid, rows), 'f', 0))
                          : "? (peak not reset)");
    std::printf(
        "resident memory over the start with the copy open %+ld KiB; after the user's Commit %+ld KiB, "
        "re-run %+ld KiB, disconnect %+ld KiB\n",
        copy - start, afterCommit - start, afterRerun - start, afterDisconnect - start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Time from Consulta to the first rows in the grid model, best of a few runs (median).
double firstRows(TDm& dm, TfrmSelect& window, const QString& sql, int& shown)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        if (dm.IBTransaction.isActive())
            dm.IBTransaction.commit();
        dm.IBTransaction.start();
        QElapsedTimer timer;
        timer.start();
        window.Consulta(sql);
        shown = window.DBGridConsulta->model()->rowCount();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    window.closeQuery();
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    try {
        bench::createDatabase(path);
        {
            fb::Connection setup;
            setup.attach(path, kParams);
            QElapsedTimer timer;
            timer.start();
            fill(setup, QStringLiteral("million"), 1000000);
            fill(setup, QStringLiteral("tenk"), 10000);
            fill(setup, QStringLiteral("hundredk"), 100000);
            std::printf("filled 1,000,000 + 10,000 + 100,000 rows in %.1f s\n", timer.elapsed() / 1000.0);
        }

        TDm dm;
        dm.DataModuleCreate();
        dm.IBDatabase.attach(path, kParams);
        // Only the grid is measured: the script and export buttons are not pressed.
        struct NoCommands : ResultCommands
        {
            void insertScript(TfrmSelect&) override {}
            void updateScript(TfrmSelect&) override {}
            void exportCsv(TfrmSelect&) override {}
            void exportXlsx(TfrmSelect&) override {}
            void exportOds(TfrmSelect&) override {}
        } commands;
        TfrmSelect window(dm, commands);

        int shown = 0;
        const double million = firstRows(dm, window, QStringLiteral("select * from million;"), shown);
        std::printf("Consulta to first rows, 1,000,000-row table: %8.2f ms (%d rows in the grid model)\n",
                    million, shown);
        const double tenk = firstRows(dm, window, QStringLiteral("select * from tenk;"), shown);
        std::printf("Consulta to first rows,    10,000-row table: %8.2f ms (%d rows in the grid model)\n",
                    tenk, shown);

        // Raw client fetch: every row and every value decoded, nothing kept.
        {
            if (dm.IBTransaction.isActive())
                dm.IBTransaction.commit();
            dm.IBTransaction.start();
            QElapsedTimer timer;
            timer.start();
            fb::Statement statement(dm.IBDatabase, dm.IBTransaction);
            statement.prepare(QStringLiteral("select * from hundredk"));
            statement.open();
            int rows = 0;
            qsizetype chars = 0;
            while (statement.fetch()) {
                for (int c = 0; c < statement.columnCount(); ++c)
                    chars += statement.value(c).toString().size();
                ++rows;
            }
            std::printf("raw client fetch of %d rows (values decoded): %8.1f ms\n", rows,
                        timer.nsecsElapsed() / 1e6);
            Q_UNUSED(chars);
        }

        // Allow modify: the whole result read into the editable copy.
        dm.IBTransaction.commit();
        dm.IBTransaction.start();
        window.Consulta(QStringLiteral("select * from hundredk;"));
        const long before = statusKiB("VmRSS:");
        const bool peakReset = resetPeak();
        QElapsedTimer timer;
        timer.start();
        window.Query()->fetchAll(); // what Allow modify does first, timed on its own
        const double fetch = timer.nsecsElapsed() / 1e6;
        window.BtnAllowModifyClick();
        const double modify = timer.nsecsElapsed() / 1e6;
        const long peak = statusKiB("VmHWM:");
        const long after = statusKiB("VmRSS:");
        std::printf("Allow modify on %d rows: %8.1f ms (fetching the rest of the cursor %.1f ms, building "
                    "the copy %.1f "
                    "ms); resident memory %+ld KiB after, peak %+ld KiB over the start%s\n",
                    window.cdsQuery()->recordCount(), modify, fetch, modify - fetch, after - before,
                    peak - before, peakReset ? "" : " (peak not reset: process-wide high-water mark)");
        window.closeQuery();
        window.copy().close();
        dm.IBTransaction.commit();

        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", config.filePath(QStringLiteral("data")).toUtf8());
        SettingsStore store;
        SilentPrompt prompt;
        std::unique_ptr<TAppMain> main = startApp(store, prompt, path);
        memoryPerRow(*main, QStringLiteral("million"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
