/*
 * Uses isql-fb as the reference for a test's own script handling. prepare makes two fresh embedded
 * databases, writes the script to a file and runs it through isql into one; the test fills the
 * other itself. difference then compares the two, first by the rows and sequence values that
 * contents reads through the fb API, and only when those agree by extract's isql -x DDL.
 * firstDifference reports the first line that differs. runProgram wraps QProcess with a ten-minute
 * limit for isql and gzip, and employeeScript supplies a large sample script with its CREATE
 * DATABASE removed.
 */
#include "IsqlJudge.h"

#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <stdexcept>

namespace IsqlJudge {

namespace {

// Waits up to 600000 ms (ten minutes). On timeout, err carries the reason and exitCode stays -1;
// the process is killed and waited for so it does not outlive the call.
Run runProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(600000)) {
        r.err = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash reports -1 rather than an exit code that means nothing.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString quotedName(QString name)
{
    // Inner quotes are doubled, so my"t becomes "my""t". Mixed-case names and names with quotes
    // then reach the table as written.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
}

Run runScript(const QString& scriptFile, const QString& database, const QStringList& extra)
{
    // -q and -b make isql quiet and stop at the first error. The extra options are placed before
    // -i and the database.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                     QStringLiteral("SYSDBA")};
    args << extra << QStringLiteral("-i") << scriptFile << database;
    return runProgram(program(), args);
}

QStringList extract(const QString& database)
{
    const Run r = runProgram(
        program(), {QStringLiteral("-x"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
    // Any stderr output counts as failure even with exit code 0. The failure comes back as a
    // one-line list, so a comparison shows it instead of throwing.
    if (r.exitCode != 0 || !r.err.isEmpty())
        return {QStringLiteral("isql -x failed: ") + r.err};
    QStringList lines = r.out.split(QLatin1Char('\n'));
    // This commented line names the database file, which differs between the two databases being
    // compared.
    lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("/* CREATE DATABASE")); });
    return lines;
}

QStringList contents(const QString& database)
{
    fb::Connection c;
    c.attach(database, FbTestEnv::params());
    QStringList out;
    {
        // Each table's rows are read in this one transaction; firstColumn starts its own for the
        // name lists.
        fb::Transaction t(c);
        t.start();
        const QStringList tables = FbTestEnv::firstColumn(
            c, QStringLiteral(
                   "select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) "
                   "= 0 and rdb$view_blr is null order by 1"));
        for (const QString& table : tables) {
            fb::Statement s(c, t);
            s.prepare(QStringLiteral("select * from ") + quotedName(table));
            s.open();
            QStringList rows;
            while (s.fetch()) {
                QStringList values;
                for (int i = 0; i < s.columnCount(); ++i)
                    values.append(s.isNull(i) ? QStringLiteral("<null>") : s.value(i).toString());
                rows.append(table + QLatin1String(": ") + values.join(QLatin1Char('|')));
            }
            // select * has no order, so rows are sorted per table to make storage order
            // irrelevant. Tables keep their name order from the catalogue query.
            rows.sort();
            out += rows;
        }
        const QStringList sequences = FbTestEnv::firstColumn(
            c, QStringLiteral(
                   "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, "
                   "0) = 0 order by 1"));
        // gen_id(name, 0) reads a sequence's value without moving it; value(0) yields an empty
        // string if no row comes back.
        for (const QString& q : sequences)
            out.append(
                QStringLiteral("sequence %1 = %2")
                    .arg(q,
                         FbTestEnv::firstColumn(
                             c, QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(quotedName(q)))
                             .value(0)));
        t.commit();
    }
    c.detach();
    return out;
}

QString firstDifference(const QStringList& a, const QStringList& b)
{
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = a.value(i, QStringLiteral("<end>"));
        const QString y = b.value(i, QStringLiteral("<end>"));
        if (x != y)
            return QStringLiteral("line %1:\n  isql: %2\n  ours: %3").arg(i + 1).arg(x, y);
    }
    return {};
}

Case prepare(const FbTestEnv& env, int run, const QString& ours, const QString& script,
             const QString& charset, const QStringList& isqlOptions)
{
    Case c;
    // Both databases get the same character set so they start identical. The run number keeps
    // several cases in one folder apart.
    c.theirs = env.createDatabase(QStringLiteral("isql-%1.fdb").arg(run), charset);
    c.ours = env.createDatabase(QStringLiteral("%1-%2.fdb").arg(ours).arg(run), charset);
    c.file = env.path(QStringLiteral("%1-%2.sql").arg(ours).arg(run));
    if (!writeFile(c.file, script))
        throw std::runtime_error(qPrintable(QStringLiteral("cannot write ") + c.file));
    const Run isql = runScript(c.file, c.theirs, isqlOptions);
    // Only the exit code is checked here; stderr text with exit code 0 is accepted.
    if (isql.exitCode != 0)
        throw std::runtime_error(qPrintable(QStringLiteral("isql failed: ") + isql.out + isql.err));
    return c;
}

QString difference(const QString& theirs, const QString& ours)
{
    // Rows and sequences are compared first; DDL is compared only when the data agree.
    const QString rows = firstDifference(contents(theirs), contents(ours));
    if (!rows.isEmpty())
        return rows;
    const QStringList ddl = extract(theirs);
    // Three lines or fewer means isql -x gave at most a header or extract's one-line failure. That
    // output is returned as the difference rather than compared.
    if (ddl.size() <= 3)
        return QStringLiteral("isql -x printed next to nothing:\n") + ddl.join(QLatin1Char('\n'));
    return firstDifference(ddl, extract(ours));
}

QString employeeScript(QString* problem)
{
    const QString path = QStringLiteral("/usr/share/doc/firebird3.0-common-doc/examples/employee.sql.gz");
    if (!QFile::exists(path)) {
        *problem = path + QStringLiteral(" is missing: install firebird3.0-examples (scripts/deps.sh)");
        return {};
    }
    const Run r = runProgram(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (r.exitCode != 0) {
        *problem = QStringLiteral("gzip -dc %1 failed: %2").arg(path, r.err);
        return {};
    }
    QString text = r.out;
    // Both runs go into a database made beforehand.
    text.replace(
        QRegularExpression(QStringLiteral("^create database [^;]*;"),
                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption),
        QString());
    return text;
}

bool writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // write returns -1 on error, which becomes false; QFile closes the file when it goes out of
    // scope.
    return f.write(text.toUtf8()) >= 0;
}

} // namespace IsqlJudge
