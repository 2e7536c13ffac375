// tarnwick-cli as a user runs it: the built executable started as a process, against embedded
// databases and the TCP test server; files it writes are read back by independent readers.
#include "CliRun.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "MemTable.h"
#include "MetaFixture.h"
#include "MetadataExtractor.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "SettingsStore.h"
#include "SheetReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QtTest>
#include <csignal>
#include <stdexcept>

namespace {

// Table T is used by the script tests, by the progress test and by the shared server database,
// where it gets one row with ID 7.
const QString kTableT = QStringLiteral("create table T (ID integer not null primary key, NAME varchar(20))");

// Types an export treats differently: text with the CSV separator and quotes, an exact
// numeric, a BIGINT past 2^53, a date, a text BLOB and a BOOLEAN (neither offered for CSV).
const QStringList kExportSchema{
    QStringLiteral("create table E (ID integer not null primary key, NAME varchar(30), AMOUNT numeric(18,4), "
                   "BIG bigint, D date, NOTE blob sub_type text, FLAG boolean)"),
    QStringLiteral(
        "insert into E values (1, 'a|b \"q\"', 1.2345, 9007199254740993, '2024-02-29', 'note', true)"),
    QStringLiteral("insert into E values (2, null, -0.5, null, null, null, null)"),
};

// Every row of E as one text, so a copy can be compared value for value.
const QString kRowsOfE = QStringLiteral(
    "select ID || ';' || coalesce(NAME, '-') || ';' || coalesce(AMOUNT, '-') || ';' || coalesce(BIG, '-') || "
    "';' "
    "|| coalesce(D, '-') || ';' || coalesce(NOTE, '-') || ';' || coalesce(FLAG, '-') from E order by ID");

// Reads the whole file with fileBytes and decodes it as UTF-8.
QString read(const QString& path)
{
    return QString::fromUtf8(fileBytes(path));
}

// If the file cannot be opened, QVERIFY2 records a test failure and returns without writing
// anything. The caller still goes on to its next line.
void write(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(text.toUtf8());
}

// Splits each "KEY=VALUE" at its first '=' only, so "A=b=c" gives key A and value "b=c". An empty
// list gives an empty environment, so runCli adds nothing to the system environment.
QProcessEnvironment envOf(const QStringList& pairs)
{
    QProcessEnvironment env;
    for (const QString& pair : pairs)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return env;
}

} // namespace

// Each test slot wraps its ...Body method in FB_GUARDED, and the body holds the checks. init gives
// every test a fresh FbTestEnv, whose directory holds that test's databases, scripts and exports.
// The one server database made in initTestCase is shared by the connection and profile tests.
class TestCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<FbTestEnv> FEnv;
    // Holds only the file name. server.databaseName turns it into a connection string, while
    // profileBody joins it with server.dataDir to get the path a profile stores.
    QString FServerFile;    // a database on the test server, made once
    QString FServerProblem; // why it could not be made

    // A new embedded database with the statements run.
    QString database(const QStringList& statements, const QString& name = QStringLiteral("cli.fdb"))
    {
        // The database file is created in this test's FbTestEnv directory. Two calls with
        // different names, such as "copy.fdb", give two separate databases in one test.
        const QString path = FEnv->createDatabase(name);
        fb::Connection c;
        c.attach(path, FbTestEnv::params());
        // An empty list, as in the interrupted-export test, leaves a database with no user tables.
        FbTestEnv::run(c, statements);
        return path;
    }
    // Opens its own attachment on every call, so the result reflects the database only after the
    // CLI process has ended and written to it.
    static QStringList column(const QString& db, const QString& select)
    {
        fb::Connection c;
        c.attach(db, FbTestEnv::params());
        return FbTestEnv::firstColumn(c, select);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void linksNoWidgetLibrary() { FB_GUARDED(linksNoWidgetLibraryBody()); }
    void usage_data();
    void usage() { FB_GUARDED(usageBody()); }
    void script_data();
    void script() { FB_GUARDED(scriptBody()); }
    void progressOnlyOnATerminal() { FB_GUARDED(progressOnlyOnATerminalBody()); }
    void extract_data();
    void extract() { FB_GUARDED(extractBody()); }
    void exportCsv_data();
    void exportCsv() { FB_GUARDED(exportCsvBody()); }
    void exportSheets_data();
    void exportSheets() { FB_GUARDED(exportSheetsBody()); }
    void exportSqlRecreatesTheRows() { FB_GUARDED(exportSqlRecreatesTheRowsBody()); }
    void exportRunsOnlyQueries_data();
    void exportRunsOnlyQueries() { FB_GUARDED(exportRunsOnlyQueriesBody()); }
    void interruptedExportLeavesTheOldFile_data();
    void interruptedExportLeavesTheOldFile() { FB_GUARDED(interruptedExportLeavesTheOldFileBody()); }
    void interruptedScriptStopsBetweenStatements()
    {
        FB_GUARDED(interruptedScriptStopsBetweenStatementsBody());
    }
    void connectionFailures_data();
    void connectionFailures() { FB_GUARDED(connectionFailuresBody()); }
    void profile_data();
    void profile() { FB_GUARDED(profileBody()); }
    void profileWhenTheSettingsCannotBeRead_data();
    // Runs its checks directly, not through FB_GUARDED.
    void profileWhenTheSettingsCannotBeRead();

private:
    // Throws, so that the guard fails the test, when the server's database could not be made.
    void requireServerDatabase() const
    {
        if (FServerFile.isEmpty())
            throw std::runtime_error(
                ("The test database on the server could not be made: " + FServerProblem).toStdString());
    }

    // The bodies run guarded: an exception fails its own test only.
    void linksNoWidgetLibraryBody();
    void usageBody();
    void scriptBody();
    void progressOnlyOnATerminalBody();
    void extractBody();
    void exportCsvBody();
    void exportSheetsBody();
    void exportSqlRecreatesTheRowsBody();
    void exportRunsOnlyQueriesBody();
    void interruptedExportLeavesTheOldFileBody();
    void interruptedScriptStopsBetweenStatementsBody();
    void connectionFailuresBody();
    void profileBody();
};

// Runs once before all tests. If the server is unusable it returns with FServerFile empty, and
// requireServerDatabase then fails only the tests that need it.
void TestCli::initTestCase()
{
    // Only the tests on the server's database need it: a failure here is kept for them, and the
    // others run.
    const FbTestEnv::Server server = FbTestEnv::server();
    if (!server.isUsable())
        return;
    try {
        const QString file = FbTestEnv::Server::uniqueFileName(QStringLiteral("cli"));
        fb::Connection::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'")
                                           .arg(server.databaseName(file), server.password));
        // Set right after the database exists and before the table is made, so cleanupTestCase
        // drops the file even if creating T or inserting into it throws.
        FServerFile = file;
        fb::Connection c;
        c.attach(server.databaseName(FServerFile), server.params());
        FbTestEnv::run(c, {kTableT, QStringLiteral("insert into T values (7, 'seven')")});
    } catch (const std::exception& e) {
        // Kept for requireServerDatabase's message instead of failing here, so the tests that use
        // embedded databases still run.
        FServerProblem = QString::fromUtf8(e.what());
    }
}

// Drops the shared server database only when it was made. A failure while dropping is caught by
// the guard, so it cannot abort the run.
void TestCli::cleanupTestCase()
{
    const FbTestEnv::Server server = FbTestEnv::server();
    if (server.isUsable() && !FServerFile.isEmpty()) {
        FB_GUARDED({
            fb::Connection c;
            c.attach(server.databaseName(FServerFile), server.params());
            c.dropDatabase();
        });
    }
}

void TestCli::init()
{
    // A new environment for every test function and every data row, so files from one row never
    // affect the next.
    FEnv = std::make_unique<FbTestEnv>();
    QVERIFY(FEnv->isValid());
}

void TestCli::cleanup()
{
    FEnv.reset();
}

// Lists the executable's shared libraries with ldd. It checks that Qt Core and the Firebird client
// are linked, and that no GUI, widget, editor, OpenGL or X11 library is. The match is
// case-insensitive, so "QScintilla" is also caught.
void TestCli::linksNoWidgetLibraryBody()
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(TARNWICK_CLI)});
    QVERIFY(ldd.waitForFinished(30000));
    QCOMPARE(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    QVERIFY2(libraries.contains(QStringLiteral("libQt6Core.so")), qPrintable(libraries));
    QVERIFY2(libraries.contains(QStringLiteral("libfbclient.so")), qPrintable(libraries));
    for (const QString& widgetSide :
         {QStringLiteral("libQt6Gui"), QStringLiteral("libQt6Widgets"), QStringLiteral("qscintilla"),
          QStringLiteral("libGL.so"), QStringLiteral("libOpenGL"), QStringLiteral("libxcb")})
        QVERIFY2(!libraries.contains(widgetSide, Qt::CaseInsensitive), qPrintable(widgetSide));
}

void TestCli::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Exit code 0 rows are looked up in standard output. Every other row is looked up in standard
    // error, which must also carry the program prefix and the --help hint.
    QTest::addColumn<QString>("expected"); // in standard output (0) or standard error (2)

    const QString sel = QStringLiteral("select 1 from rdb$database");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "tarnwick-cli export  DB \"SELECT ...\" --format";
    // The adjacent literals join with the TARNWICK_VERSION macro into one string, so the whole
    // version line, newline included, must appear.
    QTest::newRow("version") << QStringList{"-V"} << 0 << "tarnwick-cli " TARNWICK_VERSION "\n";
    QTest::newRow("no command") << QStringList{} << 2 << "No command given";
    QTest::newRow("unknown command") << QStringList{"drop", "x.fdb"} << 2 << "Unknown command \"drop\"";
    QTest::newRow("unknown option") << QStringList{"extract", "x.fdb", "--frob"} << 2
                                    << "Unknown option 'frob'";
    QTest::newRow("no database") << QStringList{"extract"} << 2 << "No database given";
    QTest::newRow("script without file") << QStringList{"script", "x.fdb"} << 2 << "No script file given";
    QTest::newRow("extra argument") << QStringList{"extract", "x.fdb", "more"} << 2
                                    << "Unexpected argument \"more\"";
    QTest::newRow("export without format")
        << QStringList{"export", "x.fdb", sel, "-o", "f.csv"} << 2 << "No --format given";
    QTest::newRow("unknown format") << QStringList{"export", "x.fdb", sel, "--format", "pdf", "-o", "f"} << 2
                                    << "Unknown format \"pdf\"";
    QTest::newRow("export without file")
        << QStringList{"export", "x.fdb", sel, "--format", "csv"} << 2 << "No output file given";
    // --no-commit is a real option, but of the script command, so extract refuses it with a
    // pointer to where it belongs.
    QTest::newRow("option of another command") << QStringList{"extract", "x.fdb", "--no-commit"} << 2
                                               << "--no-commit belongs to the script command.";
    QTest::newRow("table and procedure")
        << QStringList{"extract", "x.fdb", "--table", "T", "--procedure", "P"} << 2
        << "either --table or --procedure";
    QTest::newRow("columns with a sheet")
        << QStringList{"export", "x.fdb", sel, "--format", "xlsx", "-o", "f", "--columns", "A"} << 2
        << "--columns goes with --format csv only.";
    // --profile stands in for the database argument, so a database name given after it is counted
    // as an extra argument.
    QTest::newRow("profile and a database")
        << QStringList{"extract", "--profile", "P", "x.fdb"} << 2 << "Unexpected argument \"x.fdb\"";
}

// Runs in the test directory, so a relative "x.fdb" would be created there. The final check proves
// that no usage error opened or created a database.
void TestCli::usageBody()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const CliRun run = runCli(arguments, {}, FEnv->dir());
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(QString::fromUtf8(run.out).contains(expected), run.out.constData());
        QVERIFY(run.err.isEmpty());
    } else {
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith(QStringLiteral("tarnwick-cli: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(expected), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Try 'tarnwick-cli --help'.")));
    }
    // Nothing was touched: no database file appeared.
    QVERIFY(!QFile::exists(FEnv->path(QStringLiteral("x.fdb"))));
}

void TestCli::script_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages"); // each in standard error
    QTest::addColumn<QStringList>("idsAfter"); // rows of T afterwards
    QTest::addColumn<bool>("tableUAfter");

    // Two inserts into T with a table definition and its own insert between them, and no commit
    // anywhere.
    const QString work = QStringLiteral("insert into T values (1, 'a');\ncreate table U (X integer);\n"
                                        "insert into U values (5);\ninsert into T values (2, 'b');\n");
    QTest::newRow("pending work committed at the end")
        << work << QStringList{} << 0 << QStringList{} << QStringList{"1", "2"} << true;
    // With --no-commit the inserts into T are gone while U still exists. The definition outlives
    // the rollback that discards the data.
    QTest::newRow("--no-commit: definitions stay, the rest is rolled back")
        << work << QStringList{"--no-commit"} << 0 << QStringList{} << QStringList{} << true;
    QTest::newRow("failure: line and server message, pending work rolled back")
        << QStringLiteral("insert into T values (1, 'a');\ncommit;\ninsert into T values (2, 'b');\n"
                          "create table U (X integer);\n\ninsert into T values (1, 'dup');\n"
                          "insert into T values (3, 'c');\n")
        << QStringList{} << 1
        << QStringList{"tarnwick-cli: s.sql:6: violation of PRIMARY or UNIQUE KEY constraint",
                       "The statement at line 6 failed.", "The work not yet committed was rolled back."}
        << QStringList{"1"} << true;
    QTest::newRow("failure of a definition")
        << QStringLiteral("insert into T values (1, 'a');\n\ncreate table T (A integer);\n") << QStringList{}
        << 1 << QStringList{"s.sql:3:", "Table T already exists"} << QStringList{} << false;
    QTest::newRow("script that cannot be read runs nothing")
        << QStringLiteral("insert into T values (1, 'a');\ncreate table U (X integer);\n"
                          "insert into T values (2, 'b\n")
        << QStringList{} << 1 << QStringList{"s.sql:3: Line 3:", "Nothing was run."} << QStringList{}
        << false;
    QTest::newRow("refused isql command runs nothing")
        << QStringLiteral("insert into T values (1, 'a');\nshell ls;\n") << QStringList{} << 1
        << QStringList{"s.sql:2:"} << QStringList{} << false;
    // The procedure body contains semicolons, so SET TERM switches the terminator to ^ and then
    // back. The 'p;x' literal checks that a ';' inside a string does not end the insert. The final
    // select must not write to standard output, as scriptBody requires it to be empty.
    QTest::newRow("SET TERM, a procedure and a select from it")
        << QStringLiteral(
               "set term ^ ;\ncreate procedure P returns (N integer) as\nbegin\n  N = 4; suspend;\n"
               "end^\nset term ; ^\ninsert into T select N, 'p;x' from P;\nselect * from T;\n")
        << QStringList{} << 0 << QStringList{} << QStringList{"4"} << false;
}

// The script is written as s.sql in the test directory and passed by that relative name, which
// resolves only because runCli starts the CLI in FEnv->dir(). The database is inspected afterwards
// through fresh attachments.
void TestCli::scriptBody()
{
    QFETCH(QString, script);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, idsAfter);
    QFETCH(bool, tableUAfter);
    const QString db = database({kTableT});
    write(FEnv->path(QStringLiteral("s.sql")), script);
    const CliRun run = runCli(QStringList{"script", db, "s.sql"} + options, {}, FEnv->dir());
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    if (exitCode == 0)
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    for (const QString& message : messages)
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Compares the table's IDs in order against the row's expected list. An empty list means T was
    // left empty.
    QCOMPARE(column(db, QStringLiteral("select ID from T order by ID")), idsAfter);
    QCOMPARE(column(db, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'U'")),
             QStringList{tableUAfter ? "1" : "0"});
}

// Runs the same two-statement script twice: once with standard error on a pseudo-terminal, where
// progress lines are expected, and once piped, where standard error must stay empty.
void TestCli::progressOnlyOnATerminalBody()
{
    const QString db = database({kTableT});
    write(FEnv->path(QStringLiteral("s.sql")),
          QStringLiteral("insert into T values (1, 'a');\ninsert into T values (2, 'b');\n"));
    // Through a pseudo-terminal (util-linux script, essential on Debian), standard error is one.
    QProcess tty;
    tty.setWorkingDirectory(FEnv->dir());
    // script's -e passes the child's exit code on, -q drops its own banner, and /dev/null discards
    // its typescript file. The terminal output comes back on script's standard output.
    tty.start(QStringLiteral("script"),
              {"-q", "-e", "-c", QStringLiteral("'%1' script '%2' s.sql --no-commit").arg(TARNWICK_CLI, db),
               "/dev/null"});
    QVERIFY(tty.waitForFinished(120000));
    QCOMPARE(tty.exitCode(), 0);
    const QString shown = QString::fromUtf8(tty.readAllStandardOutput());
    // Each progress line starts with a carriage return, so it overwrites the previous one on the
    // terminal.
    QVERIFY2(shown.contains(QStringLiteral("\rStatement 1 of 2")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("\rStatement 2 of 2")), qPrintable(shown));

    const CliRun piped = runCli({"script", db, "s.sql"}, {}, FEnv->dir());
    QCOMPARE(piped.exitCode, 0);
    QCOMPARE(piped.err, QString());
    // The terminal run used --no-commit, so its rows were rolled back. Only the piped run's commit
    // left 1 and 2, with no duplicate key.
    QCOMPARE(column(db, QStringLiteral("select ID from T order by ID")), (QStringList{"1", "2"}));
}

// The kind is stored as int because the data row carries MetadataExtractor::ObjectKind as an int.
// extractBody casts it back.
void TestCli::extract_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    using K = MetadataExtractor::ObjectKind;
    QTest::newRow("database") << int(K::Database) << QString() << QStringList{};
    QTest::newRow("table") << int(K::Table) << "CUSTOMERS" << QStringList{"--table", "CUSTOMERS"};
    QTest::newRow("table with a delimited name")
        << int(K::Table) << "Order Lines" << QStringList{"--table", "Order Lines"};
    QTest::newRow("procedure") << int(K::Procedure) << "P_ODD" << QStringList{"--procedure", "P_ODD"};
    // The extractor returns no lines for a table that does not exist, and that empty result
    // selects the failure branch in extractBody.
    QTest::newRow("missing table") << int(K::Table) << "NOPE" << QStringList{"--table", "NOPE"};
}

// The expected output is not written out by hand. It comes from running MetadataExtractor on the
// same database, and the CLI output must equal its lines joined by newlines plus one final
// newline.
void TestCli::extractBody()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    const QString db = MetaFixture::create(*FEnv);
    const CliRun run = runCli(QStringList{"extract", db} + options);
    QVERIFY(!run.crashed);

    // What the Metadata tab shows: the data module's extractor (system objects included)
    // in the user's transaction, its lines joined.
    fb::Connection c;
    c.attach(db, FbTestEnv::params());
    fb::Transaction user(c);
    MetadataExtractor extractor(c, user);
    const QStringList lines = extractor.ExtractObject(MetadataExtractor::ObjectKind(kind), name);
    // Detached before the checks, so an early return from a failed QCOMPARE does not leave the
    // attachment open.
    c.detach();
    if (lines.isEmpty()) {
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        // The expected message is built from the row's name, so only a missing table is covered by
        // this branch.
        QCOMPARE(run.err, QStringLiteral("tarnwick-cli: No table named \"%1\" in the database.\n").arg(name));
        return;
    }
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QCOMPARE(QString::fromUtf8(run.out), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void TestCli::exportCsv_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expected"); // the file; empty: none written
    QTest::addColumn<QString>("message");

    // The separator is '|', so "a|b "q"" is quoted and its quotes are doubled. AMOUNT keeps the
    // scale of 4 ("-0.5000"), and the BIGINT past 2^53 is written exactly. NULLs become empty
    // fields and lines end in CRLF. The NOTE blob and the FLAG boolean are left out.
    QTest::newRow("the columns a CSV export offers")
        << QStringList{} << 0
        << QByteArray("ID|NAME|AMOUNT|BIG|D\r\n1|\"a|b \"\"q\"\"\"|1.2345|9007199254740993|2024-02-29\r\n"
                      "2||-0.5000||\r\n")
        << QString();
    // --columns picks the columns, but they are written in the result's order, so "D,ID" still
    // gives ID first.
    QTest::newRow("named columns, written in the result's order")
        << QStringList{"--columns", "D,ID"} << 0 << QByteArray("ID|D\r\n1|2024-02-29\r\n2|\r\n") << QString();
    // Repeated --columns options are combined. NOTE exists but is not offered for CSV, and NOPE
    // does not exist, so both are reported, the export exits with 2 and no file is written.
    QTest::newRow("a column a CSV export does not write")
        << QStringList{"--columns", "ID", "--columns", "NOTE,NOPE"} << 2 << QByteArray()
        << "No column to write as NOTE, NOPE in the result (columns a CSV export writes: ID, NAME, AMOUNT, "
           "BIG, D).";
}

void TestCli::exportCsvBody()
{
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);
    const QString db = database(kExportSchema);
    const QString out = FEnv->path(QStringLiteral("e.csv"));
    // LC_ALL is fixed so that number and date text do not depend on the locale of the machine
    // running the test.
    const CliRun run = runCli(
        QStringList{"export", db, "select * from E order by ID", "--format", "csv", "-o", out} + options,
        envOf({"LC_ALL=C.UTF-8"}));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    if (message.isEmpty())
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    else
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // An empty expected value means that no file may exist at all, not even an empty one.
    QCOMPARE(QFile::exists(out), !expected.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(fileBytes(out), expected);
    // No temporary file is left beside it.
    QCOMPARE(QDir(FEnv->dir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("e.csv")).size(),
             expected.isEmpty() ? 0 : 1);
}

// Each cell is expected as "type:value" as readSheets reports it. The header is text in both
// formats. The two formats differ in the date and boolean columns: xlsx keeps a date and a bool,
// ods gets text.
void TestCli::exportSheets_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<QStringList>>("rows");
    const QStringList header{"text:ID", "text:NAME", "text:AMOUNT", "text:BIG",
                             "text:D",  "text:NOTE", "text:FLAG"};
    // BIG stays text even in the sheet, so 9007199254740993 is not rounded as a double would round
    // it.
    QTest::newRow("xlsx") << "xlsx"
                          << QList<QStringList>{header,
                                                {"number:1.0", "text:a|b \"q\"", "number:1.2345",
                                                 "text:9007199254740993", "date:2024-02-29T00:00:00.000",
                                                 "text:note", "bool:True"},
                                                {"number:2.0", "empty:", "number:-0.5",
                                                 "empty:", "empty:", "empty:", "empty:"}};
    QTest::newRow("ods") << "ods"
                         << QList<QStringList>{header,
                                               {"number:1.0", "text:a|b \"q\"", "number:1.2345",
                                                "text:9007199254740993", "text:2024-02-29", "text:note",
                                                "text:TRUE"},
                                               {"number:2.0", "empty:", "number:-0.5",
                                                "empty:", "empty:", "empty:", "empty:"}};
}

void TestCli::exportSheetsBody()
{
    QFETCH(QString, format);
    QFETCH(QList<QStringList>, rows);
    const QString db = database(kExportSchema);
    const QString out = FEnv->path(QStringLiteral("e.") + format);
    const CliRun run = runCli({"export", db, "select * from E order by ID", "--format", format, "-o", out});
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QString problem;
    // Reads the written file back with the independent SheetReader instead of the CLI's own code,
    // and must find exactly one sheet with the fixed name.
    const QList<ReadSheet> sheets = readSheets(out, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.at(0).name, QStringLiteral("Planilha1"));
    QList<QStringList> read = sheets.at(0).rows;
    // Each row is brought to the header's width: trailing "empty:" cells beyond it are dropped,
    // and short rows are padded. Row 2, reported as {number:2.0, empty:, number:-0.5} by one
    // reader, then matches the expected seven cells.
    for (QStringList& row : read) {
        // A reader may report the row's trailing empty cells or not.
        while (row.size() > rows.at(0).size() && row.constLast() == QLatin1String("empty:"))
            row.removeLast();
        while (row.size() < rows.at(0).size())
            row << QStringLiteral("empty:");
    }
    QCOMPARE(read, rows);
}

// The execute block inserts IDs 3 through 10000, and with the two rows of kExportSchema that makes
// 10000 rows. The SQL export must hold one INSERT per row, and running it as a script must
// reproduce every row exactly.
void TestCli::exportSqlRecreatesTheRowsBody()
{
    // More rows than the script is written in at a time.
    const QString db =
        database(kExportSchema +
                 QStringList{QStringLiteral("execute block as declare i integer = 3; begin "
                                            "while (i <= 10000) do begin insert into E (ID, NAME, AMOUNT) "
                                            "values (:i, 'r' || :i, :i / 7.0); i = i + 1; end end")});
    const QString out = FEnv->path(QStringLiteral("e.sql"));
    const CliRun run = runCli({"export", db, "select * from E", "--format", "sql", "-o", out});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    const QString text = read(out);
    QCOMPARE(text.count(QStringLiteral("INSERT INTO E ")), 10000);

    // The script, run by the CLI into an empty copy of the table, gives the same rows.
    const QString copy = database({kExportSchema.at(0)}, QStringLiteral("copy.fdb"));
    // The script path is absolute and no working directory is set, so the file is found wherever
    // the CLI starts.
    const CliRun load = runCli({"script", copy, out});
    QCOMPARE(load.exitCode, 0);
    QVERIFY2(load.err.isEmpty(), qPrintable(load.err));
    // kRowsOfE joins every column with ';' and replaces NULLs with '-', so a lost NULL, a rounded
    // AMOUNT or a changed BIGINT would show up as a different string.
    const QStringList original = column(db, kRowsOfE);
    QCOMPARE(original.size(), 10000);
    QCOMPARE(column(copy, kRowsOfE), original);
}

// Statements that are not queries are refused with exit 2 before anything runs. A query the server
// rejects gives exit 1 and the server's message.
void TestCli::exportRunsOnlyQueries_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString notQuery = QStringLiteral("Only a statement that returns rows (a SELECT) can be exported.");
    QTest::newRow("DELETE to csv") << "delete from E"
                                   << "csv" << 2 << notQuery;
    QTest::newRow("UPDATE to sql") << "update E set NAME = 'x'"
                                   << "sql" << 2 << notQuery;
    QTest::newRow("SQL error") << "select NOPE from E"
                               << "xlsx" << 1 << "Column unknown";
}

void TestCli::exportRunsOnlyQueriesBody()
{
    QFETCH(QString, sql);
    QFETCH(QString, format);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString db = database(kExportSchema);
    // The rows are taken before the run, so the final comparison proves that the DELETE or UPDATE
    // changed nothing.
    const QString before = column(db, kRowsOfE).join(u'\n');
    const QString out = FEnv->path(QStringLiteral("x.") + format);
    const CliRun run = runCli({"export", db, sql, "--format", format, "-o", out});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(!QFile::exists(out));
    QCOMPARE(column(db, kRowsOfE).join(u'\n'), before);
}

void TestCli::interruptedExportLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("sql") << "sql";
}

// The target file already holds "old\n". The export is stopped with SIGINT while it is writing,
// and afterwards the target must be unchanged and the temporary file gone.
void TestCli::interruptedExportLeavesTheOldFileBody()
{
    QFETCH(QString, format);
    const QString db = database({});
    const QString out = FEnv->path(QStringLiteral("big.") + format);
    write(out, QStringLiteral("old\n"));
    // Ten million rows, far more than are written before the signal comes.
    const QString select = QStringLiteral(
        "with recursive d(n) as (select 0 from rdb$database union all select n + 1 from d where n < 9) "
        "select a.n || b.n || c.n || e.n || f.n || g.n || h.n as N from d a, d b, d c, d e, d f, d g, d h");
    QProcess process;
    process.start(QStringLiteral(TARNWICK_CLI), {"export", db, select, "--format", format, "-o", out});
    QVERIFY(process.waitForStarted());
    // The export has begun once its temporary file is there.
    QElapsedTimer clock;
    clock.start();
    // Matches any file whose name contains "big.<format>." followed by more text, which is how the
    // export's temporary file is recognised. The finished "big.csv" itself does not match.
    const QStringList pending{QStringLiteral("*big.%1.*").arg(format)};
    // Polls every 20 ms for up to 60 s. The check after the loop fails the test if the temporary
    // file never appeared.
    while (QDir(FEnv->dir()).entryList(pending, QDir::Files | QDir::Hidden).isEmpty() &&
           clock.elapsed() < 60000)
        QTest::qWait(20);
    QVERIFY(!QDir(FEnv->dir()).entryList(pending, QDir::Files | QDir::Hidden).isEmpty());
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // 130 is 128 plus SIGINT's number 2, the shell convention for a process ended by that signal.
    // Here it comes with a normal exit, so the CLI handled the signal and returned on its own.
    QCOMPARE(process.exitCode(), 130);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Stopped;")));
    QCOMPARE(read(out), QStringLiteral("old\n"));
    QVERIFY(QDir(FEnv->dir()).entryList(pending, QDir::Files | QDir::Hidden).isEmpty());
}

void TestCli::interruptedScriptStopsBetweenStatementsBody()
{
    FB_REQUIRE_SERVER(server);
    const QString file = FbTestEnv::Server::uniqueFileName(QStringLiteral("cli-stop"));
    const QString db = server.databaseName(file);
    // A new database of its own on the server, so dropping it at the end does not touch the shared
    // FServerFile.
    fb::Connection::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'").arg(db, server.password));
    {
        fb::Connection c;
        c.attach(db, server.params());
        FbTestEnv::run(c, {kTableT});
    }
    // U is created first and is followed by 200000 inserts. U's appearance tells the watcher that
    // the inserts have started, and the insert count leaves time to interrupt them.
    QString script = QStringLiteral("create table U (X integer);\n");
    for (int i = 1; i <= 200000; ++i)
        script += QStringLiteral("insert into T values (%1, 'row');\n").arg(i);
    write(FEnv->path(QStringLiteral("long.sql")), script);

    QProcess process;
    // The credentials are passed as options because runCli's ISC_* handling does not apply to this
    // directly started QProcess.
    process.start(QStringLiteral(TARNWICK_CLI), {"script", db, FEnv->path(QStringLiteral("long.sql")), "-u",
                                                 "SYSDBA", "-p", server.password});
    QVERIFY(process.waitForStarted());
    // Once U is there the inserts are running.
    fb::Connection watcher;
    watcher.attach(db, server.params());
    const QString uExists =
        QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'U'");
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for up to 60 s until U is visible to this attachment.
    while (FbTestEnv::firstColumn(watcher, uExists) != QStringList{"1"} && clock.elapsed() < 60000)
        QTest::qWait(20);
    QCOMPARE(FbTestEnv::firstColumn(watcher, uExists), QStringList{"1"});
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(err.contains(QStringLiteral("The script was stopped before statement ")), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("The work not yet committed was rolled back.")), qPrintable(err));
    // The definition stays; the inserts, never committed, are gone.
    QCOMPARE(FbTestEnv::firstColumn(watcher, QStringLiteral("select count(*) from T")), QStringList{"0"});
    watcher.dropDatabase();
}

void TestCli::connectionFailures_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages");

    const FbTestEnv::Server server = FbTestEnv::server();
    // A missing local file must fail to connect with the system's error text. The final check in
    // the body confirms the connection attempt did not create the file.
    QTest::newRow("missing database file")
        << false << QStringList{} << QStringList{} << 1
        << QStringList{"tarnwick-cli: Cannot connect to ", "missing.fdb: ", "No such file or directory"};
    // A wrong -p is refused by the server with its authentication message.
    QTest::newRow("wrong password") << true << QStringList{"-u", "SYSDBA", "-p", "wrong"} << QStringList{}
                                    << 1
                                    << QStringList{"Cannot connect to ",
                                                   "user name and password are not defined"};
    QTest::newRow("no password") << true << QStringList{"-u", "SYSDBA"} << QStringList{} << 1
                                 << QStringList{"Cannot connect to "};
    // With no -u or -p, the user and password come from the environment passed to runCli, which is
    // the only way ISC_* reaches the CLI.
    QTest::newRow("ISC_USER and ISC_PASSWORD")
        << true << QStringList{} << QStringList{"ISC_USER=SYSDBA", "ISC_PASSWORD=" + server.password} << 0
        << QStringList{};
    // Both are given and -p wins: the wrong option password is used instead of the correct
    // ISC_PASSWORD.
    QTest::newRow("the option before ISC_PASSWORD")
        << true << QStringList{"-p", "wrong"}
        << QStringList{"ISC_USER=SYSDBA", "ISC_PASSWORD=" + server.password} << 1
        << QStringList{"user name and password are not defined"};
}

// Each row runs extract on table T of either the shared server database or a missing local file.
// Exit code 0 must give the CREATE TABLE statement on standard output, and any failure must leave
// standard output empty.
void TestCli::connectionFailuresBody()
{
    QFETCH(bool, onServer);
    QFETCH(QStringList, options);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);
    FB_REQUIRE_SERVER(server);
    // Throws when initTestCase could not make the shared database, and the guard turns that into
    // this row's failure.
    if (onServer)
        requireServerDatabase();
    const QString db =
        onServer ? server.databaseName(FServerFile) : FEnv->path(QStringLiteral("missing.fdb"));
    const CliRun run = runCli(QStringList{"extract", db, "--table", "T"} + options, envOf(environment));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, exitCode);
    for (const QString& message : messages)
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    if (exitCode == 0)
        QVERIFY(run.out.startsWith("CREATE TABLE T ("));
    else
        QVERIFY(run.out.isEmpty());
    QVERIFY(!QFile::exists(FEnv->path(QStringLiteral("missing.fdb"))));
}

// Each row saves one profile named "Server db" that points at the shared server database, with or
// without its stored password, and then runs extract through --profile.
void TestCli::profile_data()
{
    QTest::addColumn<bool>("storePassword");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const FbTestEnv::Server server = FbTestEnv::server();
    QTest::newRow("protected password of the profile")
        << true << QStringList{"--profile", "Server db"} << QStringList{} << 0 << QString();
    QTest::newRow("profile without password takes ISC_PASSWORD")
        << false << QStringList{"--profile", "Server db"} << QStringList{"ISC_PASSWORD=" + server.password}
        << 0 << QString();
    QTest::newRow("profile without password and none given")
        << false << QStringList{"--profile", "Server db"} << QStringList{} << 1 << "Cannot connect to ";
    // A -p given on the command line takes precedence over the password stored in the profile.
    QTest::newRow("the option before the profile's password")
        << true << QStringList{"--profile", "Server db", "-p", "wrong"} << QStringList{} << 1
        << "user name and password are not defined";
    // An unknown profile name is a usage error (exit 2), and the message names the settings file
    // that was searched.
    QTest::newRow("unknown profile") << true << QStringList{"--profile", "Elsewhere"} << QStringList{} << 2
                                     << "No connection profile named \"Elsewhere\" in ";
}

// Writes the profile through the same SettingsStore, PasswordProtector and Profiles code as the
// desktop program, into a config folder inside the test directory. XDG_CONFIG_HOME then points the
// CLI there.
void TestCli::profileBody()
{
    QFETCH(bool, storePassword);
    QFETCH(QStringList, options);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    FB_REQUIRE_SERVER(server);
    requireServerDatabase();

    // The profile as the desktop program stores it, in a configuration folder of its own.
    const QString config = FEnv->path(QStringLiteral("config"));
    {
        SettingsStore store(config + QStringLiteral("/tarnwick/settings.json"));
        PasswordProtector protector(config + QStringLiteral("/tarnwick/key"));
        TMemTable profiles(QStringLiteral("cdsDatabases"), TableDefs::profiles());
        Profiles::attachRules(profiles, {});
        profiles.append();
        profiles.setValue(QStringLiteral("DbName"), QStringLiteral("Server db"));
        profiles.setValue(QStringLiteral("DbType"), QStringLiteral("R"));
        profiles.setValue(QStringLiteral("DbProtocol"), QStringLiteral("TCP"));
        // The server and port are joined as "host/port" in a single field.
        profiles.setValue(QStringLiteral("DbServer"),
                          server.host + QLatin1Char('/') + QString::number(server.port));
        // The path is built from the server's data directory and the file name, not from
        // server.databaseName, because the server part is already in DbServer.
        profiles.setValue(QStringLiteral("DbDatabase"), server.dataDir + QLatin1Char('/') + FServerFile);
        profiles.setValue(QStringLiteral("DbUserName"), QStringLiteral("SYSDBA"));
        // An empty password makes the profile carry none, which the rows without a stored password
        // rely on.
        profiles.setValue(QStringLiteral("DbPassword"), storePassword ? server.password : QString());
        profiles.setValue(QStringLiteral("DbCharacterSet"), QStringLiteral("UTF8"));
        // Profiles::save runs only after post succeeds, so the row must pass the rules attached by
        // attachRules.
        QVERIFY(profiles.post());
        Profiles::save(store, protector, profiles);
    }
    const QByteArray stored = fileBytes(config + QStringLiteral("/tarnwick/settings.json"));
    QVERIFY(stored.contains("Server db"));
    // The plain password must not appear as a quoted JSON string, so what was saved is protected
    // text.
    QVERIFY(!stored.contains('"' + server.password.toUtf8() + '"')); // protected, not plain

    // No database argument is given: --profile supplies it, and XDG_CONFIG_HOME makes the CLI read
    // this test's settings.
    const CliRun run = runCli(QStringList{"extract", "--table", "T"} + options,
                              envOf(QStringList{"XDG_CONFIG_HOME=" + config} + environment));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(run.out.startsWith("CREATE TABLE T ("));
    } else {
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
    // The CLI only reads the settings.
    QCOMPARE(fileBytes(config + QStringLiteral("/tarnwick/settings.json")), stored);
}

// Two things that can stand at the settings path: a directory, or a file whose text is not JSON.
void TestCli::profileWhenTheSettingsCannotBeRead_data()
{
    QTest::addColumn<QString>("settings"); // what stands where the settings file belongs
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder") << "folder"
                              << "not a regular file";
    QTest::newRow("not a settings file") << "text"
                                         << "not valid JSON";
}

// In both cases the lookup itself fails. The exit code must be 1, the message must name the
// profile, the file path and the reason, and it must not be mistaken for an unknown profile (exit
// 2).
void TestCli::profileWhenTheSettingsCannotBeRead()
{
    QFETCH(QString, settings);
    QFETCH(QString, reason);
    const QString config = FEnv->path(QStringLiteral("config"));
    const QString file = config + QStringLiteral("/tarnwick/settings.json");
    QVERIFY(QDir().mkpath(config + QStringLiteral("/tarnwick")));
    // mkpath makes settings.json a directory, so the path exists but is not a regular file.
    if (settings == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(file));
    else
        write(file, QStringLiteral("profiles: Alpha"));

    const CliRun run =
        runCli({"extract", "--table", "T", "--profile", "Alpha"}, envOf({"XDG_CONFIG_HOME=" + config}));
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("\"Alpha\" cannot be looked up")) && run.err.contains(file) &&
                 run.err.contains(reason),
             qPrintable(run.err));
    QVERIFY2(!run.err.contains(QStringLiteral("No connection profile")), qPrintable(run.err));
}

// Runs the tests with a QCoreApplication, so the test itself, like the CLI, needs no GUI.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
