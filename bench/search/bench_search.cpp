// The data search over a database of 200 tables and 1,000,000 rows in all: total time, time
// to the first result, and peak memory. Runs on an embedded database in a temporary folder.
#include "BenchSupport.h"
#include "DataSearch.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "TDm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

using bench::resetPeak;
using bench::runSql;
using bench::statusKiB;
const QStringList kParams = bench::embeddedParams();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // 200 tables of 5,000 rows give the 1,000,000 rows searched.
    const int tables = 200;
    const int rowsPerTable = 5000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("search.fdb"));
    TDm dm;
    try {
        fb::Connection::createDatabase(QStringLiteral("create database '%1' user 'SYSDBA' page_size 8192 "
                                                      "default character set UTF8")
                                           .arg(path));
        dm.IBDatabase.attach(path, kParams);
        QElapsedTimer fillTimer;
        fillTimer.start();
        QStringList names;
        for (int t = 0; t < tables; ++t) {
            // The names run from T000 to T199, and the same list is the set of tables handed to
            // the search.
            const QString name = QStringLiteral("T%1").arg(t, 3, 10, QLatin1Char('0'));
            names << name;
            runSql(dm.IBDatabase,
                   QStringLiteral("create table %1 (id integer not null primary key, name varchar(30), "
                                  "amount numeric(18,4), created timestamp, note varchar(60))")
                       .arg(name));
            // Each table gets ids 1 to 5000 with names 'name 1' to 'name 5000'. Because ids and
            // names follow the same counter, the same name occurs exactly once per table.
            runSql(dm.IBDatabase,
                   QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do "
                                  "begin i = i + 1; insert into %2 values (:i, 'name ' || :i, "
                                  ":i * 1.2345, dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
                                  "'a note of some length for row ' || :i); end end")
                       .arg(rowsPerTable)
                       .arg(name));
        }
        std::printf("filled %d tables x %d rows in %.1f s\n", tables, rowsPerTable,
                    fillTimer.elapsed() / 1000.0);
        // Resident memory is read after the fill and printed beside VmHWM, the process's
        // high-water mark, which resetPeak is not called to clear here.
        const long rssBefore = statusKiB("VmRSS:");

        DataSearch search(dm);
        qint64 firstResultMs = -1;
        int matches = 0;
        QElapsedTimer timer;
        timer.start();
        // "name 4242" stands once in every table.
        search.run(
            names, QStringLiteral("NAME 4242"), false,
            [&](const QString&, const QString&) {
                if (firstResultMs < 0)
                    firstResultMs = timer.elapsed();
                ++matches;
            },
            [](const DataSearch::Progress&) { return true; });
        // qMax keeps the divisor at least 1 ms. For example, 4,000 ms gives 250,000 rows/s.
        const qint64 totalMs = timer.elapsed();
        std::printf("data search: %d tables, %d rows, %d matches\n", tables, tables * rowsPerTable, matches);
        std::printf("  total %.2f s (%.0f rows/s), first result after %lld ms\n", totalMs / 1000.0,
                    tables * rowsPerTable * 1000.0 / qMax<qint64>(totalMs, 1),
                    static_cast<long long>(firstResultMs));
        std::printf("  resident before %ld KiB, peak resident %ld KiB\n", rssBefore, statusKiB("VmHWM:"));
        // The search used the data module's transaction, so it is committed before the database is
        // detached.
        dm.IBTransaction.commit();
        dm.IBDatabase.detach();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
