#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CliArguments
{
    enum class Command { Script, Extract, Export };
    Command command = Command::Script;

    // The database: a path or host:path, or the name of a stored profile.
    QString database;
    QString profile;
    QString user;     // empty: the profile's, else ISC_USER
    QString password; // empty: the profile's, else ISC_PASSWORD
    QString charset;  // empty: the profile's, else UTF8

    QString scriptFile; // script
    bool noCommit = false;

    QString table;     // extract: one table ...
    QString procedure; // ... or one procedure; neither: the whole database

    QString select; // export
    QString format; // csv, xlsx, ods or sql
    QString output;
    QStringList columns; // csv: names; empty: every column the CSV export offers
};

struct ParsedCommandLine
{
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Error;
    QString error; // Outcome::Error
    CliArguments arguments;
};

// arguments as QCoreApplication::arguments() gives them (program name first).
ParsedCommandLine parseCommandLine(const QStringList& arguments);
QString helpText();
