// Which shared libraries a run of tarnwick-cli maps, as the dynamic loader reports them
// (LD_DEBUG=files): the spreadsheet writers and the password cipher only in the runs that use
// them, and a clear message, not a crash, when one of them cannot be loaded.
#include "CliRun.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "SettingsStore.h"
#include "SheetReader.h"
#include "TableDefs.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <dlfcn.h>
#include <link.h>

namespace {

const QString kXlsxWriter = QStringLiteral(XLSXWRITER_SONAME);
const QString kZip = QStringLiteral(LIBZIP_SONAME);
const QString kSodium = QStringLiteral(SODIUM_SONAME);
const QString kSelect = QStringLiteral("select 1 as A, 'x' as B from rdb$database");
const QList<QStringList> kSheetRows{{"text:A", "text:B"}, {"number:1.0", "text:x"}};

// The file the loader finds for a library name, or empty.
QString libraryPath(const QString& soname)
{
    void* handle = dlopen(soname.toUtf8().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        handle = dlopen(soname.toUtf8().constData(), RTLD_LAZY);
    if (!handle)
        return {};
    link_map* map = nullptr;
    QString path;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map)
        path = QString::fromLocal8Bit(map->l_name);
    dlclose(handle);
    return path;
}

} // namespace

class TestCliLoading : public QObject
{
    Q_OBJECT

    std::unique_ptr<FbTestEnv> FEnv;
    QString FDb;
    QString FConfig;

private slots:
    void init();
    void cleanup();
    void librariesOfARun_data();
    // The work sits in a separate Body method so that all of it runs inside FB_GUARDED.
    void librariesOfARun() { FB_GUARDED(librariesOfARunBody()); }
    void libraryThatCannotBeLoaded_data();
    void libraryThatCannotBeLoaded() { FB_GUARDED(libraryThatCannotBeLoadedBody()); }

private:
    void librariesOfARunBody();
    void libraryThatCannotBeLoadedBody();

    // A database with table T, and a profile "Local" on it with a stored password.
    void makeDatabaseAndProfile()
    {
        // The path is kept in FDb, which arguments() puts in place of %db and checkOutput
        // reattaches to.
        FDb = FEnv->createDatabase(QStringLiteral("loading.fdb"));
        fb::Connection c;
        c.attach(FDb, FbTestEnv::params());
        FbTestEnv::run(c, {QStringLiteral("create table T (ID integer not null primary key)"),
                           QStringLiteral("insert into T values (1)")});
        // The settings file and key go under FConfig/tarnwick, and environment() points
        // XDG_CONFIG_HOME at FConfig, so each CLI run finds the "Local" profile saved here.
        FConfig = FEnv->path(QStringLiteral("config"));
        SettingsStore store(FConfig + QStringLiteral("/tarnwick/settings.json"));
        const PasswordProtector protector(FConfig + QStringLiteral("/tarnwick/key"));
        TMemTable profiles(QStringLiteral("cdsDatabases"), TableDefs::profiles());
        Profiles::attachRules(profiles, {});
        profiles.append();
        profiles.setValue(QStringLiteral("DbName"), QStringLiteral("Local"));
        profiles.setValue(QStringLiteral("DbType"), QStringLiteral("L"));
        profiles.setValue(QStringLiteral("DbDatabase"), FDb);
        profiles.setValue(QStringLiteral("DbUserName"), QStringLiteral("SYSDBA"));
        // This stored password is what the "stored password" rows depend on: they expect the
        // cipher library to be mapped, or its absence to be reported.
        profiles.setValue(QStringLiteral("DbPassword"), QStringLiteral("stored secret"));
        profiles.setValue(QStringLiteral("DbCharacterSet"), QStringLiteral("UTF8"));
        // The row must post before Profiles::save, or it is not in the table that gets saved.
        QVERIFY(profiles.post());
        Profiles::save(store, protector, profiles);
    }
    // The arguments with %db and %out filled in.
    QStringList arguments(const QStringList& pattern, const QString& out) const
    {
        QStringList result;
        // Each argument is taken by value so replace() edits a copy; e.g. {"-o", "%out"} with out
        // "/t/e.csv" gives {"-o", "/t/e.csv"}, and arguments without either placeholder pass
        // unchanged.
        for (QString a : pattern)
            result << a.replace(QStringLiteral("%db"), FDb).replace(QStringLiteral("%out"), out);
        return result;
    }
    QProcessEnvironment environment() const
    {
        // This is built empty, not from the system environment; only the config folder is set.
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FConfig);
        return env;
    }
    // What the run was to give: the sheet, the CSV file, the table's DDL, the script's row.
    void checkOutput(const CliRun& run, const QString& out)
    {
        // The case is chosen by out: empty means extract printed DDL on standard output, .csv is
        // checked for its header, .sql for the script's effect, and anything else is read back as
        // a spreadsheet.
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        if (out.isEmpty()) {
            QVERIFY2(run.out.startsWith("CREATE TABLE T ("), run.out.constData());
        } else if (out.endsWith(QLatin1String(".csv"))) {
            QVERIFY2(fileBytes(out).startsWith("A"), fileBytes(out).constData());
        } else if (out.endsWith(QLatin1String(".sql"))) {
            fb::Connection c;
            c.attach(FDb, FbTestEnv::params());
            // Row 1 comes from makeDatabaseAndProfile and row 2 from the script the body writes,
            // so the count is 2 only if the script ran.
            QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("select count(*) from T")), QStringList{"2"});
        } else {
            QString problem;
            const QList<ReadSheet> sheets = readSheets(out, &problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(sheets.size(), 1);
            // The select gives one row (1, 'x'), so the sheet holds a header row of text cells,
            // then 1 as number:1.0 and x as text.
            QCOMPARE(sheets.at(0).rows, kSheetRows);
        }
    }
};

void TestCliLoading::init()
{
    // Each data row gets a fresh environment, which cleanup() destroys, so rows share no database
    // or config.
    FEnv = std::make_unique<FbTestEnv>();
    QVERIFY(FEnv->isValid());
}

void TestCliLoading::cleanup()
{
    FEnv.reset();
}

void TestCliLoading::librariesOfARun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("mapped"); // of the three, those the run maps

    QTest::newRow("script") << QStringList{"script", "%db", "%out"} << "one.sql" << QStringList{};
    QTest::newRow("csv export") << QStringList{"export", "%db", kSelect, "--format", "csv", "-o", "%out"}
                                << "e.csv" << QStringList{};
    QTest::newRow("extract without a profile")
        << QStringList{"extract", "%db", "--table", "T"} << QString() << QStringList{};
    QTest::newRow("xlsx export") << QStringList{"export", "%db", kSelect, "--format", "xlsx", "-o", "%out"}
                                 << "e.xlsx" << QStringList{kXlsxWriter};
    QTest::newRow("ods export") << QStringList{"export", "%db", kSelect, "--format", "ods", "-o", "%out"}
                                << "e.ods" << QStringList{kZip};
    QTest::newRow("profile with a stored password")
        << QStringList{"extract", "--profile", "Local", "--table", "T"} << QString() << QStringList{kSodium};
}

void TestCliLoading::librariesOfARunBody()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QStringList, mapped);
    makeDatabaseAndProfile();
    // An empty output means the results go to standard output, so %out never occurs in that row's
    // arguments.
    const QString out = output.isEmpty() ? QString() : FEnv->path(output);
    // For the script row, the file must exist before the run, holding the insert that checkOutput
    // counts.
    if (output.endsWith(QLatin1String(".sql"))) {
        QFile script(out);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("insert into T values (2);\n");
    }

    const QString log = FEnv->path(QStringLiteral("ld"));
    QProcessEnvironment env = environment();
    // LD_DEBUG=files makes the loader log each object it opens, and LD_DEBUG_OUTPUT sends that log
    // to files named log.PID, one per process, hence the "ld.*" pattern below.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
    const CliRun run = runCli(this->arguments(arguments, out), env);
    QVERIFY(!run.crashed);
    QCOMPARE(run.exitCode, 0);
    checkOutput(run, out);

    // Every object the loader mapped into the process, by the name it was asked for.
    QSet<QString> loaded;
    const QDir dir(FEnv->dir());
    // A line such as "file=/usr/lib/libfoo.so.1 [0];  generating link map" captures the path;
    // fileName() then reduces it to "libfoo.so.1" so it can be compared with the sonames.
    static const QRegularExpression mapping(QStringLiteral(R"(file=(\S+) \[\d+\];\s+generating link map)"));
    for (const QString& name : dir.entryList({QStringLiteral("ld.*")}, QDir::Files)) {
        const QString text = QString::fromLocal8Bit(fileBytes(dir.filePath(name)));
        for (const QRegularExpressionMatch& m : mapping.globalMatch(text))
            loaded << QFileInfo(m.captured(1)).fileName();
    }
    // The report is read right: the client library is always there.
    QVERIFY2(loaded.contains(QStringLiteral("libfbclient.so.2")),
             qPrintable(QStringList(loaded.values()).join(' ')));
    // Each of the three must be mapped exactly when the row lists it; the message names the
    // direction that failed, e.g. "<soname> mapped" for a library the row did not expect.
    for (const QString& library : {kXlsxWriter, kZip, kSodium})
        QVERIFY2(loaded.contains(library) == mapped.contains(library),
                 qPrintable(library + (mapped.contains(library) ? " not mapped" : " mapped")));
}

void TestCliLoading::libraryThatCannotBeLoaded_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");

    // The expected text stops at "(" because the loader's own reason follows it and differs
    // between systems.
    QTest::newRow("xlsx") << kXlsxWriter
                          << QStringList{"export", "%db", kSelect, "--format", "xlsx", "-o", "%out"}
                          << "e.xlsx"
                          << "No .xlsx file can be written: the library " + kXlsxWriter +
                                 " cannot be loaded (";
    QTest::newRow("ods") << kZip << QStringList{"export", "%db", kSelect, "--format", "ods", "-o", "%out"}
                         << "e.ods"
                         << "No .ods file can be written: the library " + kZip + " cannot be loaded (";
    QTest::newRow("stored password") << kSodium
                                     << QStringList{"extract", "--profile", "Local", "--table", "T"}
                                     << QString()
                                     << "The stored password cannot be read: the library " + kSodium +
                                            " cannot be loaded (";
}

void TestCliLoading::libraryThatCannotBeLoadedBody()
{
    QFETCH(QString, library);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, message);
    makeDatabaseAndProfile();
    // The library must resolve in the test process too, or there is no file to hide and the row
    // fails with its name.
    const QString path = libraryPath(library);
    QVERIFY2(!path.isEmpty(), qPrintable(library));
    const QString out = output.isEmpty() ? QString() : FEnv->path(output);

    // The library's file is hidden behind /dev/null in a mount namespace of the run's own.
    QProcess probe;
    // "unshare -rm true" checks that a user and mount namespace can be made at all; without one
    // the row is skipped, not failed.
    probe.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("no mount namespace can be made here (unshare -rm)");
    QProcess process;
    // This starts from the system environment, unlike environment(), since unshare and sh need
    // PATH.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), FConfig);
    // Other users' files are out of reach in there, the engine's shared lock folder among them.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), FEnv->path(QStringLiteral("lock")));
    process.setProcessEnvironment(env);
    // The shell gets the library path as $0 and the CLI with its arguments as "$@"; it bind-mounts
    // /dev/null over the library only inside the new namespace, then exec replaces the shell, so
    // the exit code and stderr are the CLI's own.
    process.start(QStringLiteral("unshare"),
                  QStringList{"-rm", "sh", "-c", "mount --bind /dev/null \"$0\" && exec \"$@\"", path,
                              QStringLiteral(TARNWICK_CLI)} +
                      this->arguments(arguments, out));
    QVERIFY(process.waitForFinished(300000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Exit code 1 is required, not merely non-zero: a crash would show as an abnormal exit status
    // or another code.
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
    // Stderr must carry no AddressSanitizer report, so a sanitizer's complaint does not pass
    // merely because the message is also present.
    QVERIFY2(!err.contains(QStringLiteral("AddressSanitizer")), qPrintable(err));
    // The glob "*e.xlsx*" also matches hidden temporary names that contain the output name, so any
    // partial file left beside it fails the check.
    if (!out.isEmpty()) // nothing begun: no file, no temporary one beside it
        QCOMPARE(QDir(FEnv->dir()).entryList({"*" + output + "*"}, QDir::Files | QDir::Hidden),
                 QStringList());
}

// The tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestCliLoading)
#include "tst_cli_loading.moc"
