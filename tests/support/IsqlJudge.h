#pragma once

// Firebird's own isql as the judge of scripts and extractions: it runs a script into one
// database, and what two databases hold is compared as `isql -x` prints their DDL and as
// their tables' rows and sequences read.
#include <QString>
#include <QStringList>

class FbTestEnv;

namespace IsqlJudge {

// isql-fb's path; empty when it is not installed.
QString program();

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// isql -q -b -user SYSDBA [extra] -i script database: stops at the first error, as we do.
Run runScript(const QString& scriptFile, const QString& database, const QStringList& extra = {});

// isql -x of the database without the commented CREATE DATABASE line that names its file.
QStringList extract(const QString& database);

// Every user table's rows (sorted, values joined by "|") and every user sequence's value.
// Throws fb::Error when the database cannot be read.
QStringList contents(const QString& database);

// "line N: a / b" of the first line that differs; empty when equal.
QString firstDifference(const QStringList& a, const QStringList& b);

// One script run by isql into one new database and by the test's own way into another.
struct Case
{
    QString theirs; // the database isql ran the script into
    QString ours;   // the database for the test's own run
    QString file;   // the script as a file
};
// Makes isql-<run>.fdb and <ours>-<run>.fdb in env's folder with this default character set,
// writes the script to <ours>-<run>.sql and runs it with isql (these options) into theirs.
// Throws std::runtime_error with isql's output when that fails, fb::Error when Firebird does.
Case prepare(const FbTestEnv& env, int run, const QString& ours, const QString& script,
             const QString& charset = QStringLiteral("UTF8"), const QStringList& isqlOptions = {});
// How ours differs from theirs: the first differing line of their rows and sequences, else of
// isql -x (which must print more than a header). Empty when they hold the same. Throws
// fb::Error when one cannot be read.
QString difference(const QString& theirs, const QString& ours);

// Firebird's employee sample (Debian's firebird3.0-examples) without its CREATE DATABASE
// line; empty with `problem` set when it is not installed.
QString employeeScript(QString* problem);

// Writes UTF-8 text to a file; false when it cannot.
bool writeFile(const QString& path, const QString& text);

} // namespace IsqlJudge
