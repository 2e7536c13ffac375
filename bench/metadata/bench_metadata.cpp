// Whole-database extraction beside isql's own (isql-fb -x) on the same files in the same run:
// the 2,000-table schema that bench_catalog builds, and a small database with every kind
// of object.
//
// usage: bench_metadata [catalog-database-file]
// The catalog database defaults to the file bench_catalog builds and reuses; run that first.
#include "FbConnection.h"
#include "FbError.h"
#include "FbTransaction.h"
#include "MetaFixture.h"
#include "MetadataExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>

namespace {

const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
constexpr int kRounds = 3;

// Statements in a script: lines that end with a terminator, comments and SET TERM aside.
int scriptStatements(const QStringList& lines)
{
    int n = 0;
    bool inComment = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("/*")))
            inComment = !line.endsWith(QLatin1String("*/"));
        else if (inComment)
            inComment = !line.endsWith(QLatin1String("*/"));
        else if (!line.startsWith(QLatin1String("SET TERM")) &&
                 (line.endsWith(QLatin1Char(';')) || line.endsWith(QLatin1Char('^'))))
            ++n;
    }
    return n;
}

struct Figures
{
    qint64 ms = 0;
    int statements = 0;      // in the script
    qint64 catalogReads = 0; // statements sent to read the catalog (ours only)
    int lines = 0;
};

// Attaching and detaching count, as they do in isql's time.
Figures extractOnce(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    fb::Connection c;
    c.attach(path, kParams);
    fb::Transaction t(c);
    MetadataExtractor x(c, t);
    x.setIncludeSystem(false); // isql -x leaves the system objects out too
    const QStringList lines = x.ExtractObject(MetadataExtractor::ObjectKind::Database);
    c.detach();
    Figures f;
    f.ms = timer.elapsed();
    f.statements = scriptStatements(lines);
    f.catalogReads = x.statementsSent();
    f.lines = int(lines.size());
    return f;
}

Figures isqlOnce(const QString& path)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-x"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        throw fb::Error(QStringLiteral("isql-fb -x failed: ") + QString::fromUtf8(p.readAllStandardError()));
    Figures f;
    f.ms = timer.elapsed();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    f.statements = scriptStatements(lines);
    f.lines = int(lines.size());
    return f;
}

qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

void compare(const QString& title, const QString& path)
{
    QList<qint64> ours, theirs;
    Figures lastOurs, lastTheirs;
    for (int round = 1; round <= kRounds; ++round) {
        lastOurs = extractOnce(path);
        lastTheirs = isqlOnce(path);
        ours.append(lastOurs.ms);
        theirs.append(lastTheirs.ms);
        std::printf("%s, round %d: extractor %lld ms, isql-fb -x %lld ms\n", qPrintable(title), round,
                    qlonglong(lastOurs.ms), qlonglong(lastTheirs.ms));
    }
    const qint64 a = median(ours), b = median(theirs);
    std::printf("%s: extractor median %lld ms, %d statements in %d lines, %lld catalog statements sent\n",
                qPrintable(title), qlonglong(a), lastOurs.statements, lastOurs.lines,
                qlonglong(lastOurs.catalogReads));
    std::printf("%s: isql-fb -x median %lld ms, %d statements in %d lines\n", qPrintable(title), qlonglong(b),
                lastTheirs.statements, lastTheirs.lines);
    std::printf("%s: time ratio extractor / isql-fb -x = %.2f\n\n", qPrintable(title),
                b > 0 ? double(a) / double(b) : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString catalogDb = args.size() > 1
                                  ? QFileInfo(args.at(1)).absoluteFilePath()
                                  : QDir::temp().filePath(QStringLiteral("tarnwick-bench-catalog.fdb"));
    try {
        FbTestEnv env;
        const QString kinds = MetaFixture::create(env, QStringLiteral("every-kind.fdb"));
        compare(QStringLiteral("every object kind"), kinds);
        if (!QFile::exists(catalogDb)) {
            std::fprintf(stderr, "bench_metadata: %s does not exist; run bench_catalog to build it\n",
                         qPrintable(catalogDb));
            return 1;
        }
        compare(QStringLiteral("2,000 tables"), catalogDb);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "bench_metadata: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
