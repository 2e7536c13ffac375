/*
 * Turns the tarnwick-cli command line into a ParsedCommandLine: help, version, one error message,
 * or the checked arguments of one of the three commands. parseCommandLine checks in a fixed order:
 * option syntax, help, version, the command word, the database or profile, the count of positional
 * arguments, options given with the wrong command, then each command's own options. The first
 * problem found ends the parse, so only one message comes back. helpText sets out the same rules
 * for the user.
 */
#include "CliArguments.h"

#include <QCommandLineParser>

namespace {

// Compared after --format is lower-cased, so "CSV" passes.
const QStringList kFormats{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("ods"),
                           QStringLiteral("sql")};

// Only the message is set; outcome keeps its default, Error.
ParsedCommandLine failure(const QString& message)
{
    ParsedCommandLine parsed;
    parsed.error = message;
    return parsed;
}

} // namespace

QString helpText()
{
    // The exit statuses listed here are the values of ExitCode.
    return QStringLiteral(
        "Usage:\n"
        "  tarnwick-cli script  DB FILE.sql|- [--no-commit]\n"
        "  tarnwick-cli extract DB [--table T | --procedure P]\n"
        "  tarnwick-cli export  DB \"SELECT ...\" --format csv|xlsx|ods|sql -o FILE [--columns A,B,...]\n"
        "\n"
        "DB is a database path, host:path or host/port:path; with --profile NAME it is left out\n"
        "and the stored profile of the desktop program is used, its protected password included.\n"
        "\n"
        "Commands:\n"
        "  script   runs a script written for isql, as the Script tab does: data definitions are\n"
        "           committed as they run; the rest is committed at the end (rolled back with\n"
        "           --no-commit). The first failing statement ends the run with its line and the\n"
        "           server's message; the work not yet committed is then rolled back. As isql,\n"
        "           it connects with the script's SET NAMES, else --charset, else NONE; its\n"
        "           transaction is isql's SNAPSHOT WAIT (the Script tab's is READ COMMITTED)\n"
        "           until the script says SET TRANSACTION. SHOW is skipped with a note on\n"
        "           standard error. With \"-\" the script is read from standard input.\n"
        "  extract  writes the DDL of the database, one table or one procedure to standard output.\n"
        "  export   writes the rows of a SELECT to FILE: csv (\"|\"-separated, the columns a CSV\n"
        "           export offers unless --columns names them), xlsx, ods, or sql (one INSERT per row).\n"
        "\n"
        "Options:\n"
        "  --profile NAME       use the stored connection profile NAME\n"
        "  -u, --user USER      user name (default: the profile's, else ISC_USER)\n"
        "  -p, --password PW    password (default: the profile's, else ISC_PASSWORD)\n"
        "  --charset CS         connection character set (default: the profile's, else UTF8;\n"
        "                       script: the script's SET NAMES, else this, else NONE)\n"
        "  --no-commit          script: roll back the pending work instead of committing it\n"
        "  --table T            extract: only table T (name as the catalog stores it)\n"
        "  --procedure P        extract: only procedure P\n"
        "  --format F           export: csv, xlsx, ods or sql\n"
        "  -o, --output FILE    export: the file to write (replaced only by a complete new one;\n"
        "                       a link's target is the file replaced; \"-\", a FIFO or a device\n"
        "                       is written straight)\n"
        "  --columns A,B        export csv: the columns to write, by header name (repeatable)\n"
        "  -h, --help           show this help\n"
        "  -V, --version        show the version\n"
        "\n"
        "Results go to standard output or FILE, messages to standard error; progress is shown on\n"
        "standard error when it is a terminal. Ctrl+C stops between statements or rows.\n"
        "Exit status: 0 done, 1 failed (database, server or file), 2 wrong usage or input,\n"
        "130 stopped by Ctrl+C.\n");
}

ParsedCommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // A single-dash word such as -profile is read as --profile, not as a run of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Descriptions are left empty; the usage text comes from helpText.
    const QCommandLineOption profile(QStringLiteral("profile"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption user({QStringLiteral("u"), QStringLiteral("user")}, QString(),
                                  QStringLiteral("USER"));
    const QCommandLineOption password({QStringLiteral("p"), QStringLiteral("password")}, QString(),
                                      QStringLiteral("PW"));
    const QCommandLineOption charset(QStringLiteral("charset"), QString(), QStringLiteral("CS"));
    // --no-commit, help and version are flags that take no value.
    const QCommandLineOption noCommit(QStringLiteral("no-commit"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("T"));
    const QCommandLineOption procedure(QStringLiteral("procedure"), QString(), QStringLiteral("P"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("F"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("FILE"));
    const QCommandLineOption columns(QStringLiteral("columns"), QString(), QStringLiteral("A,B"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("V"), QStringLiteral("version")});
    parser.addOptions({profile, user, password, charset, noCommit, table, procedure, format, output, columns,
                       help, version});
    // Unknown options and missing option values end here with the parser's own message.
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    ParsedCommandLine parsed;
    // Help comes before version, and both come before every other check, so --help with a wrong
    // command still shows help.
    if (parser.isSet(help)) {
        parsed.outcome = ParsedCommandLine::Outcome::Help;
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.outcome = ParsedCommandLine::Outcome::Version;
        return parsed;
    }

    // parse takes the first argument as the program name, so positional starts with the command
    // word.
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return failure(QStringLiteral("No command given (script, extract or export)."));
    CliArguments& a = parsed.arguments;
    const QString command = positional.takeFirst();
    // Script expects FILE, export expects the SELECT, and extract expects nothing.
    int expected = 0; // positional arguments after DB
    if (command == QLatin1String("script")) {
        a.command = CliArguments::Command::Script;
        expected = 1;
    } else if (command == QLatin1String("extract")) {
        a.command = CliArguments::Command::Extract;
    } else if (command == QLatin1String("export")) {
        a.command = CliArguments::Command::Export;
        expected = 1;
    } else {
        return failure(QStringLiteral("Unknown command \"%1\" (script, extract or export).").arg(command));
    }

    a.profile = parser.value(profile);
    // --profile with an empty value is refused rather than read as no profile.
    if (parser.isSet(profile) && a.profile.isEmpty())
        return failure(QStringLiteral("--profile needs a profile name."));
    // With a profile, DB is not taken. "export --profile P 'SELECT 1'" leaves the SELECT as the
    // one expected argument, while a DB given as well would be taken as the SELECT, and the SELECT
    // would be reported as unexpected.
    if (a.profile.isEmpty()) {
        if (positional.isEmpty())
            return failure(QStringLiteral("No database given (a path, host:path, or --profile NAME)."));
        a.database = positional.takeFirst();
    }
    // Extract expects 0, so it never reaches this message.
    if (positional.size() < expected)
        return failure(a.command == CliArguments::Command::Script
                           ? QStringLiteral("No script file given.")
                           : QStringLiteral("No SELECT statement given."));
    // Only the first surplus argument is named.
    if (positional.size() > expected)
        return failure(QStringLiteral("Unexpected argument \"%1\".").arg(positional.at(expected)));

    a.user = parser.value(user);
    a.password = parser.value(password);
    // Upper-cased here; an empty value stays empty so that connectTarget can fall back to the
    // profile's character set or UTF8.
    a.charset = parser.value(charset).toUpper();

    // onlyFor returns a message when the option was given with a command other than owner, naming
    // the option by its last name ("output" for -o); otherwise it returns an empty string.
    auto onlyFor = [&](const QCommandLineOption& option, CliArguments::Command owner, const char* ownerName) {
        return parser.isSet(option) && a.command != owner
                   ? QStringLiteral("--%1 belongs to the %2 command.")
                         .arg(option.names().constLast(), QLatin1String(ownerName))
                   : QString();
    };
    using C = CliArguments::Command;
    // All messages are built first; the first non-empty one in this order is reported, so a stray
    // --no-commit is named before a stray --table.
    for (const QString& wrong :
         {onlyFor(noCommit, C::Script, "script"), onlyFor(table, C::Extract, "extract"),
          onlyFor(procedure, C::Extract, "extract"), onlyFor(format, C::Export, "export"),
          onlyFor(output, C::Export, "export"), onlyFor(columns, C::Export, "export")}) {
        if (!wrong.isEmpty())
            return failure(wrong);
    }

    switch (a.command) {
    case C::Script:
        // Kept as given, "-" included.
        a.scriptFile = positional.at(0);
        a.noCommit = parser.isSet(noCommit);
        break;
    case C::Extract:
        a.table = parser.value(table);
        a.procedure = parser.value(procedure);
        // Neither option means the whole database; both together are refused.
        if (parser.isSet(table) && parser.isSet(procedure))
            return failure(QStringLiteral("Give either --table or --procedure, not both."));
        // A name given as an empty value, as in --table=, is refused.
        if ((parser.isSet(table) && a.table.isEmpty()) || (parser.isSet(procedure) && a.procedure.isEmpty()))
            return failure(QStringLiteral("--table and --procedure need a name."));
        break;
    case C::Export:
        a.select = positional.at(0);
        // Lower-cased for the check; the error message shows the value as typed.
        a.format = parser.value(format).toLower();
        a.output = parser.value(output);
        // The checks run in this order: format given, format known, output given. A command
        // missing both format and output reports the format only.
        if (!parser.isSet(format))
            return failure(QStringLiteral("No --format given (csv, xlsx, ods or sql)."));
        if (!kFormats.contains(a.format))
            return failure(
                QStringLiteral("Unknown format \"%1\" (csv, xlsx, ods or sql).").arg(parser.value(format)));
        if (a.output.isEmpty())
            return failure(QStringLiteral("No output file given (-o FILE)."));
        // Each --columns occurrence is split at commas, empty parts are dropped and each name is
        // trimmed: "--columns A,,B --columns ' C'" gives A, B, C.
        for (const QString& list : parser.values(columns)) {
            for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                a.columns << name.trimmed();
        }
        // --columns with any format but csv is refused, even when its list is empty.
        if (parser.isSet(columns) && a.format != QLatin1String("csv"))
            return failure(QStringLiteral("--columns goes with --format csv only."));
        // "--columns ," leaves no name and is refused.
        if (parser.isSet(columns) && a.columns.isEmpty())
            return failure(QStringLiteral("--columns needs at least one column name."));
        break;
    }
    // Run is set only after every check has passed.
    parsed.outcome = ParsedCommandLine::Outcome::Run;
    return parsed;
}
