// Time of a schema load (a few hundred data definitions, procedures and triggers between
// SET TERM statements, 100,000 INSERTs with COMMITs) run through the script executor and
// through isql -i, each into a fresh embedded database, in the same run.
//
// usage: bench_script [rounds] [inserts]
//        bench_script --write FILE [inserts]   (only writes the script, for other runners)
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "ScriptExecutor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The schema sizes drive both the script and the summary line in main: 20 domains, 20 sequences,
// 100 tables with three statements each, 30 procedures and a trigger on every third table give 404
// data definitions, and a COMMIT follows every 10,000th INSERT.
constexpr int kTables = 100;
constexpr int kDomains = 20;
constexpr int kSequences = 20;
constexpr int kProcedures = 30;
constexpr int kCommitEvery = 10000;

// The executor run and the row count both attach as SYSDBA with a UTF8 client character set, the
// same user and character set isql gets on its command line.
const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};

// The number is zero-padded to three digits, so 7 gives T007 and 100 gives T100.
QString table(int n)
{
    return QStringLiteral("T%1").arg(n, 3, 10, QLatin1Char('0'));
}

// ddlCount is reset, then raised once per data definition written. The reserve estimates about 110
// characters per INSERT plus 200,000 for the definitions, so the string rarely reallocates.
QString generate(int inserts, int& ddlCount)
{
    QString s;
    s.reserve(inserts * 110 + 200000);
    ddlCount = 0;
    s += QStringLiteral("SET SQL DIALECT 3;\nSET AUTODDL ON;\n\n/* Domains */\n");
    for (int d = 1; d <= kDomains; ++d, ++ddlCount)
        s += QStringLiteral("CREATE DOMAIN D%1 AS VARCHAR(%2) CHECK (VALUE <> '');\n").arg(d).arg(10 + d);
    for (int g = 1; g <= kSequences; ++g, ++ddlCount)
        s += QStringLiteral("CREATE SEQUENCE G%1;\n").arg(g);
    // Each table's NAME uses domain D(1 + t % 20), so T001 gets D2 and T020 gets D1, which keeps
    // every domain number between 1 and 20.
    for (int t = 1; t <= kTables; ++t) {
        s += QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL, NAME D%2, AMOUNT NUMERIC(15,2), "
                            "CREATED TIMESTAMP, NOTE VARCHAR(60), CONSTRAINT PK_%1 PRIMARY KEY (ID));\n")
                 .arg(table(t))
                 .arg(1 + t % kDomains);
        s += QStringLiteral("CREATE INDEX IX_%1_NAME ON %1 (NAME);\n").arg(table(t));
        s += QStringLiteral("COMMENT ON TABLE %1 IS 'Table number %2; loaded by the benchmark';\n")
                 .arg(table(t))
                 .arg(t);
        ddlCount += 3;
    }
    // Procedure and trigger bodies contain semicolons, so ^ ends statements until SET TERM ; ^
    // restores the semicolon.
    s += QStringLiteral("\nSET TERM ^ ;\n");
    for (int p = 1; p <= kProcedures; ++p, ++ddlCount)
        s += QStringLiteral("CREATE PROCEDURE P%1 (A INTEGER) RETURNS (N INTEGER) AS\n"
                            "  DECLARE VARIABLE X INTEGER;\nBEGIN\n"
                            "  SELECT COUNT(*) FROM %2 WHERE ID > :A INTO :X;\n  N = X; -- counted\n"
                            "  SUSPEND;\nEND^\n")
                 .arg(p)
                 .arg(table(p));
    // t runs 1, 4, …, 100, which is 34 triggers, the same count as (kTables + 2) / 3 in main.
    for (int t = 1; t <= kTables; t += 3, ++ddlCount)
        s += QStringLiteral("CREATE TRIGGER %1_BI FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS\nBEGIN\n"
                            "  IF (NEW.CREATED IS NULL) THEN NEW.CREATED = '2024-01-01 10:00:00';\nEND^\n")
                 .arg(table(t));
    s += QStringLiteral("SET TERM ; ^\nCOMMIT;\n\n");
    // Row i goes to table 1 + i % 100, so i = 1 lands in T002 and i = 100 in T001. IDs stay unique
    // because each i is used once. The NOTE literal holds a doubled quote and a semicolon, so
    // statement splitting must respect quotes. For i = 1234 the amount is 234.34.
    for (int i = 1; i <= inserts; ++i) {
        const int t = 1 + i % kTables;
        s += QStringLiteral(
                 "INSERT INTO %1 (ID, NAME, AMOUNT, NOTE) VALUES (%2, 'Name %2', %3.%4, 'it''s; row %2');\n")
                 .arg(table(t))
                 .arg(i)
                 .arg(i % 1000)
                 .arg(i % 100, 2, 10, QLatin1Char('0'));
        // With 100,000 inserts this writes 10 COMMITs here. Together with the one after SET TERM
        // and the final one, that makes the inserts / 10000 + 2 = 12 reported in main.
        if (i % kCommitEvery == 0)
            s += QStringLiteral("COMMIT;\n");
    }
    s += QStringLiteral("COMMIT;\n");
    return s;
}

// Each run gets its own file in the temporary folder, with 8192-byte pages and UTF8 as the default
// character set.
QString createDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString file = dir.filePath(name);
    fb::Connection::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
            .arg(file));
    return file;
}

// The count is summed over every table, read back through the value's text, and used in main to
// check that each runner stored every INSERT.
qint64 rowCount(const QString& database)
{
    fb::Connection c;
    c.attach(database, kParams);
    fb::Transaction t(c);
    t.start();
    qint64 total = 0;
    fb::Statement s(c, t);
    for (int n = 1; n <= kTables; ++n) {
        s.prepare(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table(n)));
        s.open();
        s.fetch();
        total += s.value(0).toString().toLongLong();
        s.close();
    }
    t.commit();
    return total;
}

// The timer covers attach, execution, the final commit and detach, but not database creation,
// matching what isql's timing includes. The executor and its steps leave scope before any
// still-active default transaction is committed.
double ours(const QTemporaryDir& dir, const QString& script, int round, QString& database)
{
    database = createDatabase(dir, QStringLiteral("ours-%1.fdb").arg(round));
    QElapsedTimer timer;
    timer.start();
    fb::Connection c;
    c.attach(database, kParams);
    fb::Transaction defaultTransaction(c);
    {
        DirectScriptSteps steps(defaultTransaction);
        ScriptExecutor executor(c, defaultTransaction, steps);
        executor.setScript(script);
        executor.ExecuteScript();
    }
    if (defaultTransaction.isActive())
        defaultTransaction.commit();
    c.detach();
    return timer.elapsed() / 1000.0;
}

// Both runners read the same script: this one from the file written in main. waitForFinished(-1)
// waits with no time limit, and a nonzero exit code becomes an fb::Error carrying isql's standard
// error.
double isql(const QTemporaryDir& dir, const QString& scriptFile, int round, QString& database)
{
    database = createDatabase(dir, QStringLiteral("isql-%1.fdb").arg(round));
    QElapsedTimer timer;
    timer.start();
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("isql-fb")),
            {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
             QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptFile, database});
    p.waitForFinished(-1);
    const double seconds = timer.elapsed() / 1000.0;
    if (p.exitCode() != 0)
        throw fb::Error(QStringLiteral("isql failed: ") + QString::fromUtf8(p.readAllStandardError()));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The --write mode only writes the script. The insert count defaults to 100,000 and is at
    // least 1, and the exit code is 0 only when the whole text was written.
    if (argc > 2 && qstrcmp(argv[1], "--write") == 0) {
        int ddl = 0;
        QFile f(QString::fromLocal8Bit(argv[2]));
        const QByteArray text = generate(argc > 3 ? std::max(1, atoi(argv[3])) : 100000, ddl).toUtf8();
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() ? 0 : 1;
    }
    // A missing or non-numeric argument makes atoi return 0, which std::max raises to 1, so rounds
    // defaults to 2 and inserts to 100,000.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 2;
    const int inserts = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty()) {
        std::fprintf(stderr, "isql-fb is not installed\n");
        return 1;
    }
    // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when it goes
    // out of scope.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarnwick-bench-script-XXXXXX"));
    int ddl = 0;
    const QString script = generate(inserts, ddl);
    const QString scriptFile = dir.filePath(QStringLiteral("load.sql"));
    {
        QFile f(scriptFile);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(script.toUtf8());
    }
    std::printf("script: %d data definitions (%d procedures, %d triggers in SET TERM blocks), %d INSERTs, "
                "%d COMMITs, %.1f MB\n",
                ddl, kProcedures, (kTables + 2) / 3, inserts, inserts / kCommitEvery + 2,
                script.toUtf8().size() / 1048576.0);
    try {
        double bestOurs = 1e9, bestIsql = 1e9;
        // Each round creates two fresh databases named by the round number and runs both loaders.
        // A row count other than the INSERT count stops the benchmark. The best times are the
        // minimum over all rounds, and the database files are deleted after each round.
        for (int r = 1; r <= rounds; ++r) {
            QString a, b;
            const double o = ours(dir, script, r, a);
            const double i = isql(dir, scriptFile, r, b);
            const qint64 rowsA = rowCount(a), rowsB = rowCount(b);
            std::printf("round %d: executor %.2f s, isql %.2f s, ratio %.2f (rows %lld / %lld)\n", r, o, i,
                        o / i, static_cast<long long>(rowsA), static_cast<long long>(rowsB));
            if (rowsA != inserts || rowsB != inserts)
                throw fb::Error(QStringLiteral("row counts differ from the script's"));
            bestOurs = std::min(bestOurs, o);
            bestIsql = std::min(bestIsql, i);
            QFile::remove(a);
            QFile::remove(b);
        }
        std::printf("best: executor %.2f s, isql %.2f s, executor/isql %.2f\n", bestOurs, bestIsql,
                    bestOurs / bestIsql);
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
