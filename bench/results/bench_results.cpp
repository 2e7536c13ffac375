// Prints how long a result window takes to show its first rows for 1,000,000 and 10,000
// rows, what "Allow modify" costs in time and memory on 100,000 rows, and the raw client
// fetch of those rows. Runs on an embedded database in a temporary folder.
#include "EditableCopy.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "MemTable.h"
#include "ResultQuery.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};

void run(fb::Connection& connection, const QString& sql)
{
    fb::Transaction transaction(connection);
    transaction.start();
    fb::Statement statement(connection, transaction);
    statement.prepare(sql);
    statement.execute();
    statement.close();
    transaction.commit();
}

void fill(fb::Connection& connection, const QString& table, int rows)
{
    run(connection, QStringLiteral("create table %1 (id integer not null primary key, name varchar(30), "
                                   "amount numeric(18,4), created timestamp, note varchar(60))")
                        .arg(table));
    run(connection, QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                                   "i = i + 1; insert into %2 values (:i, 'name ' || :i, :i * 1.2345, "
                                   "dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
                                   "'a note of some length for row ' || :i); end end")
                        .arg(rows)
                        .arg(table));
}

// Resident and peak resident memory of this process, in KiB.
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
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
        fb::Connection::createDatabase(
            QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                .arg(path));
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
        TfrmSelect window(dm);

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
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
