// Where tarnwick-cli writes, run as a user runs it: a symbolic link's target is replaced and
// the link kept, FIFOs, devices and standard output are written straight, folders and
// read-only folders are refused with a message, new files follow the umask, a full disk on
// standard output fails the command, a script comes from standard input with "-", and CSV
// is UTF-8 whatever the locale.
#include "CliRun.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "SheetReader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QStringList kSchema{
    QStringLiteral(
        "create table E (ID integer not null primary key, NAME varchar(30), AMOUNT double precision)"),
    QStringLiteral("insert into E values (1, 'ação | \"q\"', 1.5)"),
    QStringLiteral("insert into E values (2, 'emoji \U0001F600 and \u00e7', -0.25)"),
};
const QString kSelect = QStringLiteral("select * from E order by ID");

// Runs the CLI with standard input from bytes, standard output into a file (else kept), and a
// umask (else the test's own).
struct Redirect
{
    QByteArray input;
    QString outputFile;
    int umask = -1;
    QProcessEnvironment env;
};

CliRun runWith(const QStringList& arguments, const Redirect& how)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    for (const QString& key : how.env.keys())
        env.insert(key, how.env.value(key));
    process.setProcessEnvironment(env);
    if (!how.outputFile.isEmpty())
        process.setStandardOutputFile(how.outputFile, QIODevice::Truncate);
    if (how.umask >= 0) {
        const mode_t mask = mode_t(how.umask);
        process.setChildProcessModifier([mask] { ::umask(mask); });
    }
    process.start(QStringLiteral(TARNWICK_CLI), arguments);
    CliRun run;
    if (!process.waitForStarted(30000)) {
        run.crashed = true;
        return run;
    }
    process.write(how.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// What a file holds, as a reader sees it: the bytes of CSV and SQL, the cells of a spreadsheet
// (their bytes hold the time they were made).
QByteArray contentOf(const QString& path, const QString& format)
{
    if (format == QLatin1String("csv") || format == QLatin1String("sql"))
        return fileBytes(path);
    QFile::remove(path + QStringLiteral(".copy.") + format);
    QFile::copy(path, path + QStringLiteral(".copy.") + format); // the reader goes by the name's ending
    QString problem;
    QByteArray cells;
    for (const ReadSheet& sheet : readSheets(path + QStringLiteral(".copy.") + format, &problem)) {
        cells += sheet.name.toUtf8() + '\n';
        for (const QStringList& row : sheet.rows)
            cells += row.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    QFile::remove(path + QStringLiteral(".copy.") + format);
    return cells.isEmpty() ? problem.toUtf8() : cells;
}

// Files in a folder, hidden ones (temporary files) included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A character device like /dev/null or /dev/full made in the test's folder, so a program that
// wrongly replaced it would not touch the system's; the system's own where no device may be made.
QString device(const QString& folder, const QString& name, int minor)
{
    const QString path = folder + QLatin1Char('/') + name;
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0)
        return path;
    return QStringLiteral("/dev/") + name;
}

bool isCharDevice(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

class TestCliPaths : public QObject
{
    Q_OBJECT

    std::unique_ptr<FbTestEnv> FEnv;
    QString FDb;
    QString FReadOnly; // a folder made read-only, given back its rights at cleanup

    QStringList exportArgs(const QString& format, const QString& output) const
    {
        return {"export", FDb, kSelect, "--format", format, "-o", output};
    }
    // What a plain export to a new file holds, as the reference (every test's database
    // holds the same rows).
    QByteArray reference(const QString& format)
    {
        static QHash<QString, QByteArray> made;
        if (!made.contains(format)) {
            const QString path = FEnv->path(QStringLiteral("reference.") + format);
            const CliRun run = runCli(exportArgs(format, path));
            if (run.exitCode != 0)
                return run.err.toUtf8();
            made.insert(format, contentOf(path, format));
        }
        return made.value(format);
    }

private slots:
    void init()
    {
        FEnv = std::make_unique<FbTestEnv>();
        try {
            FDb = FEnv->createDatabase();
            fb::Connection c;
            c.attach(FDb, FbTestEnv::params());
            FbTestEnv::run(c, kSchema);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
    void cleanup()
    {
        if (!FReadOnly.isEmpty()) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), FReadOnly});
            QFile::setPermissions(FReadOnly,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            FReadOnly.clear();
        }
        FEnv.reset();
    }

    void symbolicLinks_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("relative");
        for (const char* format : {"csv", "sql", "xlsx", "ods"}) {
            QTest::addRow("%s, to an existing file", format) << format << true << false;
            QTest::addRow("%s, relative, to a file not made yet", format) << format << false << true;
        }
    }
    // The link stays; the file it names gets the export, its temporary file made beside it.
    void symbolicLinks()
    {
        QFETCH(QString, format);
        QFETCH(bool, targetExists);
        QFETCH(bool, relative);
        const QByteArray expected = reference(format);
        QVERIFY(QDir(FEnv->dir()).mkpath(QStringLiteral("links")) &&
                QDir(FEnv->dir()).mkpath(QStringLiteral("data")));
        const QString target = FEnv->path(QStringLiteral("data/target.") + format);
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        const QString link = FEnv->path(QStringLiteral("links/link.") + format);
        QVERIFY(QFile::link(relative ? QStringLiteral("../data/target.") + format : target, link));

        const CliRun run = runCli(exportArgs(format, link));
        QVERIFY(!run.crashed);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentOf(target, format), expected);
        QCOMPARE(filesIn(FEnv->path(QStringLiteral("links"))), QStringList{"link." + format});
        QCOMPARE(filesIn(FEnv->path(QStringLiteral("data"))), QStringList{"target." + format});
    }

    void streams_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("kind");
        for (const char* format : {"csv", "sql", "xlsx", "ods"}) {
            QTest::addRow("%s into a FIFO", format) << format << "fifo";
            QTest::addRow("%s to -", format) << format << "-";
            QTest::addRow("%s to /dev/stdout", format) << format << "/dev/stdout";
        }
        QTest::addRow("csv to /dev/fd/1") << "csv"
                                          << "/dev/fd/1";
    }
    // Written straight: the reader gets the whole file, and the FIFO stays a FIFO.
    void streams()
    {
        QFETCH(QString, format);
        QFETCH(QString, kind);
        const QByteArray expected = reference(format);
        const QString received = FEnv->path(QStringLiteral("received.") + format);
        CliRun run;
        if (kind == QLatin1String("fifo")) {
            const QString fifo = FEnv->path(QStringLiteral("pipe"));
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QProcess reader;
            reader.setStandardOutputFile(received);
            reader.start(QStringLiteral("cat"), {fifo});
            QVERIFY(reader.waitForStarted());
            run = runCli(exportArgs(format, fifo));
            QVERIFY(reader.waitForFinished(60000));
            struct stat st
            {
            };
            QVERIFY(::stat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        } else {
            Redirect how;
            how.outputFile = received;
            run = runWith(exportArgs(format, kind), how);
        }
        QVERIFY(!run.crashed);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(contentOf(received, format), expected);
        QCOMPARE(filesIn(FEnv->dir()).filter(QRegularExpression(QStringLiteral("^\\."))), QStringList{});
        QVERIFY(QFileInfo(QStringLiteral("/dev/stdout")).isSymLink());
    }

    void devices_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        for (const char* format : {"csv", "sql", "xlsx", "ods"}) {
            QTest::addRow("%s into null", format) << format << 3 << 0 << QString();
            QTest::addRow("%s into full", format) << format << 7 << 1 << "No space left on device";
        }
    }
    // A device is written, not replaced; a full one fails the export with the system's word.
    void devices()
    {
        QFETCH(QString, format);
        QFETCH(int, minor);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString dev =
            device(FEnv->dir(), minor == 3 ? QStringLiteral("null") : QStringLiteral("full"), minor);
        const CliRun run = runCli(exportArgs(format, dev));
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, exitCode);
        if (message.isEmpty())
            QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        else
            QVERIFY2(run.err.contains(QStringLiteral("Cannot write the file \"%1\": ").arg(dev)) &&
                         run.err.contains(message),
                     qPrintable(run.err));
        QVERIFY(isCharDevice(dev));
        QCOMPARE(
            filesIn(FEnv->dir()).filter(QStringLiteral(".") + QFileInfo(dev).fileName() + QLatin1Char('.')),
            QStringList{});
    }

    // A folder is refused, and so is a folder that takes no new file; nothing in them changes.
    void refusedPlaces()
    {
        const QString folder = FEnv->path(QStringLiteral("folder"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        CliRun run = runCli(exportArgs(QStringLiteral("csv"), folder));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Cannot write the file \"%1\": it is a folder").arg(folder)),
                 qPrintable(run.err));
        QVERIFY(QFileInfo(folder).isDir());

        const QString old = folder + QStringLiteral("/old.csv");
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kept");
        }
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        FReadOnly = folder;
        if (::geteuid() == 0) // the owner's rights do not hold root back; an immutable folder does
            QCOMPARE(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}), 0);
        for (const QString& name : {QStringLiteral("old.csv"), QStringLiteral("new.csv")}) {
            run = runCli(exportArgs(QStringLiteral("csv"), folder + QLatin1Char('/') + name));
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(
                         QStringLiteral("Cannot write the file \"%1/%2\": its folder takes no new file")
                             .arg(folder, name)),
                     qPrintable(run.err));
        }
        QCOMPARE(fileBytes(old), QByteArray("kept"));
        QCOMPARE(filesIn(folder), QStringList{"old.csv"});
    }

    void permissions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("existingMode"); // -1: a new file
        QTest::addColumn<int>("expectedMode");
        for (const char* format : {"csv", "sql", "xlsx", "ods"}) {
            QTest::addRow("%s, new, umask 077", format) << format << 077 << -1 << 0600;
            QTest::addRow("%s, new, umask 022", format) << format << 022 << -1 << 0644;
            QTest::addRow("%s, replacing a 0640 file, umask 077", format) << format << 077 << 0640 << 0640;
        }
    }
    // New files get what the umask leaves of 0666, as isql's; a replaced file keeps its mode.
    void permissions()
    {
        QFETCH(QString, format);
        QFETCH(int, umask);
        QFETCH(int, existingMode);
        QFETCH(int, expectedMode);
        const QString path = FEnv->path(QStringLiteral("out.") + format);
        if (existingMode >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)), 0);
        }
        Redirect how;
        how.umask = umask;
        const CliRun run = runWith(exportArgs(format, path), how);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), expectedMode);
        QVERIFY(st.st_size > 0);
    }

    void fullStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("extract") << QStringList{"extract", "<db>"};
        QTest::newRow("export to -") << QStringList{"export", "<db>", kSelect, "--format", "csv", "-o", "-"};
        QTest::newRow("help") << QStringList{"--help"};
    }
    // Nothing that goes to standard output is lost without a word.
    void fullStandardOutput()
    {
        QFETCH(QStringList, arguments);
        arguments.replaceInStrings(QStringLiteral("<db>"), FDb);
        Redirect how;
        how.outputFile = device(FEnv->dir(), QStringLiteral("full"), 7);
        const CliRun run = runWith(arguments, how);
        QVERIFY(!run.crashed);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("No space left on device")), qPrintable(run.err));
    }

    // "-" reads the script from standard input; its failures name it as isql's do.
    void scriptFromStandardInput()
    {
        Redirect how;
        how.input = "create table S (A integer);\ninsert into S values (41);\nupdate S set A = A + 1;\n";
        CliRun run = runWith({"script", FDb, "-"}, how);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        fb::Connection c;
        c.attach(FDb, FbTestEnv::params());
        QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("select A from S")), QStringList{"42"});
        c.detach();

        how.input = "insert into S values (1);\n\ninsert into NOPE values (2);\n";
        run = runWith({"script", FDb, "-"}, how);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("<stdin>:3: ")), qPrintable(run.err));
        c.attach(FDb, FbTestEnv::params());
        QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("select count(*) from S")), QStringList{"1"});
    }

    // Under a Latin-1 locale the CSV is still UTF-8, every character kept, and the .xlsx
    // numbers are still numbers (the locale's decimal comma stays out of the file).
    void localeDoesNotChangeTheFiles()
    {
        const QString locales = FEnv->path(QStringLiteral("locales"));
        QVERIFY(QDir().mkpath(locales));
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {"-i", "pt_BR", "-f", "ISO-8859-1", locales + QStringLiteral("/pt_BR.ISO-8859-1")});
        QVERIFY2(localedef.waitForFinished(120000), "localedef did not finish");
        QVERIFY2(QFileInfo::exists(locales + QStringLiteral("/pt_BR.ISO-8859-1/LC_CTYPE")),
                 qPrintable(QString::fromLocal8Bit(localedef.readAllStandardError())));
        Redirect how;
        how.env.insert(QStringLiteral("LOCPATH"), locales);
        how.env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.ISO-8859-1"));
        QProcess charmap;
        charmap.setProcessEnvironment([&] {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("LOCPATH"), locales);
            env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.ISO-8859-1"));
            return env;
        }());
        charmap.start(QStringLiteral("locale"), {QStringLiteral("charmap"), QStringLiteral("decimal_point")});
        QVERIFY(charmap.waitForFinished(30000));
        QCOMPARE(QString::fromLatin1(charmap.readAllStandardOutput()).split(QLatin1Char('\n')).mid(0, 2),
                 (QStringList{"ISO-8859-1", ","}));

        const QString csv = FEnv->path(QStringLiteral("latin.csv"));
        CliRun run = runWith(exportArgs(QStringLiteral("csv"), csv), how);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(
            QString::fromUtf8(fileBytes(csv)),
            QStringLiteral(
                "ID|NAME|AMOUNT\r\n1|\"ação | \"\"q\"\"\"|1.5\r\n2|emoji \U0001F600 and \u00e7|-0.25\r\n"));

        const QString xlsx = FEnv->path(QStringLiteral("latin.xlsx"));
        run = runWith(exportArgs(QStringLiteral("xlsx"), xlsx), how);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QString problem;
        const QList<ReadSheet> sheets = readSheets(xlsx, &problem);
        QVERIFY2(sheets.size() == 1, qPrintable(problem));
        QCOMPARE(sheets.at(0).rows.value(1).value(2), QStringLiteral("number:1.5"));
        QCOMPARE(sheets.at(0).rows.value(2).value(2), QStringLiteral("number:-0.25"));
    }
};

QTEST_GUILESS_MAIN(TestCliPaths)
#include "tst_cli_paths.moc"
