// Prints time and peak memory of the CSV, .xlsx and .ods exports of a 1,000,000-row x
// 5-column result, beside the raw client fetch with every value converted to text and
// isql-fb printing the same rows to a file, with ratios; then the CSV export of a tenth of
// the rows, to show that memory does not grow with the row count. Embedded database in a
// temporary folder. Usage: bench_export [rows [parts [keep]]], parts a comma list of raw, csv,
// xlsx, ods, isql (all when left out), to time or profile some alone; with keep the folder
// with the files written stays, to compare them between builds.
#include "BenchSupport.h"
#include "CsvExport.h"
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "OdsExport.h"
#include "RowSource.h"
#include "XlsxExport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <sys/resource.h>

namespace {

using bench::runSql;
using bench::statusKiB;
const QStringList Params = bench::embeddedParams();

struct Figure
{
    double seconds = 0;
    long peakKiB = 0; // peak resident size during the run
    long growKiB = 0; // peak above the resident size at the start
    qint64 bytes = 0; // size of the file written
};

Figure measure(const std::function<QString()>& work)
{
    bench::resetPeak();
    const long before = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const QString file = work();
    Figure f;
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    f.peakKiB = statusKiB("VmHWM:");
    f.growKiB = f.peakKiB - before;
    f.bytes = file.isEmpty() ? 0 : QFileInfo(file).size();
    return f;
}

constexpr int Rounds = 3;

// The figure of middle time.
std::optional<Figure> median(std::vector<Figure> figures)
{
    if (figures.empty())
        return std::nullopt;
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
    return figures[figures.size() / 2];
}

void print(const char* name, const Figure& f, double rawSeconds)
{
    std::printf("%-34s %8.2f s  %6.2fx raw  peak RSS %7ld KiB (+%6ld KiB)  file %9.1f MiB\n", name, f.seconds,
                f.seconds / rawSeconds, f.peakKiB, f.growKiB, double(f.bytes) / (1024.0 * 1024.0));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QStringList parts =
        QString::fromLocal8Bit(argc > 2 ? argv[2] : "raw,csv,xlsx,ods,isql").split(u',');
    QTemporaryDir dir;
    if (argc > 3 && qstrcmp(argv[3], "keep") == 0) {
        dir.setAutoRemove(false);
        std::printf("files kept in %s\n", qPrintable(dir.path()));
    }
    const QString db = dir.filePath(QStringLiteral("bench.fdb"));
    const QString select = QStringLiteral("select id, name, amount, created, note from big order by id");
    const QString selectTenth = select.left(select.indexOf(QLatin1String(" order"))) +
                                QStringLiteral(" where id <= %1 order by id").arg(rows / 10);
    {
        bench::createDatabase(db);
        fb::Connection connection;
        connection.attach(db, Params);
        runSql(connection,
               QStringLiteral("create table big (id integer not null primary key, name varchar(30), "
                              "amount numeric(18,4), created timestamp, note varchar(60))"));
        runSql(connection,
               QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                              "i = i + 1; insert into big values (:i, 'name ' || :i, :i * 1.2345, "
                              "dateadd(:i second to timestamp '2024-01-01 00:00:00'), "
                              "'a note of some length for row ' || :i); end end")
                   .arg(rows));
        connection.detach();
    }
    std::printf("%d rows x 5 columns (INTEGER, VARCHAR(30), NUMERIC(18,4), TIMESTAMP, VARCHAR(60))\n", rows);

    // isql-fb first, on its own: an embedded database is opened by one process at a time.
    const QString isqlOut = dir.filePath(QStringLiteral("isql.txt"));
    std::optional<double> isqlSeconds;
    int isqlExit = -1;
    long isqlPeakKiB = -1;
    if (parts.contains(u"isql")) {
        const QString script = dir.filePath(QStringLiteral("select.sql"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write((select + QStringLiteral(";\n")).toUtf8()) < 0)
            return 1;
        f.close();
        QElapsedTimer isqlTimer;
        isqlTimer.start();
        isqlExit = QProcess::execute(QStringLiteral("isql-fb"),
                                     {QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                      QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-i"),
                                      script, QStringLiteral("-o"), isqlOut, db});
        isqlSeconds = double(isqlTimer.nsecsElapsed()) / 1e9;
        rusage children{};
        if (getrusage(RUSAGE_CHILDREN, &children) == 0)
            isqlPeakKiB = children.ru_maxrss; // the only child
    }

    fb::Connection connection;
    connection.attach(db, Params);
    fb::Transaction transaction(connection);
    transaction.start();

    // Warm the page cache the same way for everybody.
    {
        StatementRowSource source(connection, transaction, select);
        while (source.next()) {
        }
    }
    auto rawFetch = [&] {
        StatementRowSource source(connection, transaction, select);
        qint64 chars = 0;
        while (source.next()) {
            for (int c = 0; c < 5; ++c)
                chars += source.value(c).toString().size();
        }
        if (chars == 0)
            std::printf("no text\n");
        return QString();
    };
    const QList<int> all{0, 1, 2, 3, 4};
    auto csvExport = [&] {
        StatementRowSource source(connection, transaction, select);
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        exportCsv(source, all, path);
        return path;
    };
    // The two that are compared run in turn three times; the median of each counts, so a
    // busy moment of the machine does not decide the ratio.
    std::vector<Figure> raws, csvs;
    for (int round = 0; round < Rounds; ++round) {
        if (parts.contains(u"raw"))
            raws.push_back(measure(rawFetch));
        if (parts.contains(u"csv"))
            csvs.push_back(measure(csvExport));
    }
    const std::optional<Figure> raw = median(raws);
    const std::optional<Figure> csv = median(csvs);
    std::optional<Figure> csvTenth, xlsx, ods;
    if (parts.contains(u"csv")) {
        csvTenth = measure([&] {
            StatementRowSource source(connection, transaction, selectTenth);
            const QString path = dir.filePath(QStringLiteral("tenth.csv"));
            exportCsv(source, all, path);
            return path;
        });
    }
    if (parts.contains(u"xlsx")) {
        xlsx = measure([&] {
            StatementRowSource source(connection, transaction, select);
            const QString path = dir.filePath(QStringLiteral("out.xlsx"));
            exportXlsx(source, path);
            return path;
        });
    }
    if (parts.contains(u"ods")) {
        ods = measure([&] {
            StatementRowSource source(connection, transaction, select);
            const QString path = dir.filePath(QStringLiteral("out.ods"));
            exportOds(source, path);
            return path;
        });
    }
    transaction.commit();

    const double rawSeconds = raw ? raw->seconds : 0;
    if (raw)
        print("raw fetch, values as text", *raw, rawSeconds);
    if (csv)
        print("CSV export", *csv, rawSeconds);
    if (csvTenth)
        print("CSV export, a tenth of the rows", *csvTenth, rawSeconds);
    if (xlsx)
        print(".xlsx export", *xlsx, rawSeconds);
    if (ods)
        print(".ods export", *ods, rawSeconds);
    if (isqlSeconds) {
        std::printf("%-34s %8.2f s  %6.2fx raw  peak RSS %7ld KiB  (exit %d)     file %9.1f MiB\n",
                    "isql-fb to a file", *isqlSeconds, rawSeconds > 0 ? *isqlSeconds / rawSeconds : 0.0,
                    isqlPeakKiB, isqlExit, double(QFileInfo(isqlOut).size()) / (1024.0 * 1024.0));
    }
    if (raw && csv)
        std::printf("CSV / raw fetch: %.2fx (aim <= 1.2x)\n", csv->seconds / raw->seconds);
    if (csv && isqlSeconds)
        std::printf("isql-fb / CSV: %.2fx (aim >= 2x)\n", *isqlSeconds / csv->seconds);
    if (csv && csvTenth)
        std::printf("CSV peak growth: %ld KiB for all rows, %ld KiB for a tenth\n", csv->growKiB,
                    csvTenth->growKiB);
    return 0;
}
