// The metadata extractor against real embedded databases, with isql as the judge of
// the whole-database script.
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "MetaFixture.h"
#include "MetadataExtractor.h"
#include "ScriptExecutor.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

struct ToolRun
{
    // -1 remains when the process times out or fails to start, so callers that require a zero exit
    // code treat that as failure.
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // Waits up to 120000 ms, which is two minutes, for the tool. On timeout, only the error text
    // is filled in.
    if (!p.waitForFinished(120000)) {
        r.err = QStringLiteral("%1 did not finish: %2").arg(program, p.errorString());
        return r;
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// isql's own extraction, without the commented CREATE DATABASE line that names the file.
QStringList isqlExtract(const QString& path)
{
    const ToolRun r = runTool(QStringLiteral("isql-fb"), {QStringLiteral("-x"), QStringLiteral("-user"),
                                                          QStringLiteral("SYSDBA"), path});
    // Any stderr output counts as failure as well, and the error comes back as a one-line list, so
    // a later comparison fails and shows it.
    if (r.exitCode != 0 || !r.err.isEmpty())
        return {QStringLiteral("isql -x failed: ") + r.err};
    QStringList lines = r.out.split(QLatin1Char('\n'));
    // The dropped line names the database file, which differs between source and target and would
    // make every comparison fail.
    lines.removeIf([](const QString& l) { return l.startsWith(QLatin1String("/* CREATE DATABASE")); });
    return lines;
}

QString firstDifference(const QStringList& a, const QStringList& b)
{
    // The shorter list is padded with "<end>", so a missing trailing line is reported as a
    // difference. Equal lists give an empty string.
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const QString x = a.value(i, QStringLiteral("<end>"));
        const QString y = b.value(i, QStringLiteral("<end>"));
        if (x != y)
            return QStringLiteral("line %1:\n  source: %2\n  loaded: %3").arg(i + 1).arg(x, y);
    }
    return {};
}

// Current values of the user sequences and of every identity column, by name.
QMap<QString, QString> sequenceValues(const QString& path)
{
    fb::Connection c;
    c.attach(path, FbTestEnv::params());
    QMap<QString, QString> values;
    // rdb$system_flag = 0 keeps only user sequences, and trim removes the CHAR padding of the
    // system table's name column.
    const QStringList names = FbTestEnv::firstColumn(
        c, QStringLiteral("select trim(rdb$generator_name) from rdb$generators where rdb$system_flag = 0"));
    for (const QString& n : names)
        values.insert(n,
                      FbTestEnv::firstColumn(c, QStringLiteral("select gen_id(\"%1\", 0) from rdb$database")
                                                    .arg(QString(n).replace(u'"', QStringLiteral("\"\""))))
                          .value(0));
    // Each row has the form TABLE.FIELD=GENERATOR, which is split on '=' below, so an identity is
    // keyed by its column rather than by its generator's name.
    const QStringList identities = FbTestEnv::firstColumn(
        c, QStringLiteral(
               "select trim(rdb$relation_name) || '.' || trim(rdb$field_name) || '=' || "
               "trim(rdb$generator_name) from rdb$relation_fields where rdb$generator_name is not null"));
    for (const QString& id : identities) {
        const QStringList parts = id.split(u'=');
        values.insert(parts.at(0), FbTestEnv::firstColumn(c, QStringLiteral("select gen_id(\"%1\", 0) from "
                                                                            "rdb$database")
                                                                 .arg(parts.at(1)))
                                       .value(0));
    }
    c.detach();
    return values;
}

QStringList extract(const QString& path, MetadataExtractor::ObjectKind kind, const QString& name = {},
                    qint64* statements = nullptr)
{
    fb::Connection c;
    c.attach(path, FbTestEnv::params());
    // The transaction is not started here. transactionIsLeftAsFound shows that the extractor
    // starts one and commits it when given an inactive transaction.
    fb::Transaction t(c);
    MetadataExtractor x(c, t);
    const QStringList lines = x.ExtractObject(kind, name);
    // statementsSent is read before detaching, for statementCountDoesNotGrowWithObjects.
    if (statements)
        *statements = x.statementsSent();
    c.detach();
    return lines;
}

} // namespace

class TestMetadataExtract : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // The fixture database is built once in initTestCase and shared by every test.
    // procedureExtractionRunsAsItIs alters it and relies on the result being identical.
    QString FSource;

private slots:
    void initTestCase()
    {
        QVERIFY(FEnv.isValid());
        FSource = MetaFixture::create(FEnv);
    }

    void wholeDatabaseLoadsIntoEmptyDatabaseAsIsqlSeesIt_data()
    {
        QTest::addColumn<bool>("ourRunner");
        QTest::newRow("loaded by isql") << false;
        QTest::newRow("loaded by our script runner") << true;
    }

    void wholeDatabaseLoadsIntoEmptyDatabaseAsIsqlSeesIt()
    {
        QFETCH(bool, ourRunner);
        // The extracted script is loaded into a fresh UTF8 database in two ways: by isql from a
        // file, or by ScriptExecutor from text.
        const QStringList script = extract(FSource, MetadataExtractor::ObjectKind::Database);
        QVERIFY(script.size() > 50);
        const QString scriptPath = FEnv.path(QStringLiteral("meta.sql"));
        QFile f(scriptPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(script.join(QLatin1Char('\n')).toUtf8());
        f.close();

        const QString target = FEnv.createDatabase(ourRunner ? QStringLiteral("loaded-runner.fdb")
                                                             : QStringLiteral("loaded-isql.fdb"),
                                                   QStringLiteral("UTF8"));
        if (ourRunner) {
            fb::Connection c;
            c.attach(target, FbTestEnv::params());
            fb::Transaction t(c);
            DirectScriptSteps steps(t);
            ScriptExecutor runner(c, t, steps);
            runner.setScript(script.join(QLatin1Char('\n')));
            try {
                // A script error surfaces as an exception, which is turned into a test failure
                // with its message.
                runner.ExecuteScript();
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
            // The script may leave its last work uncommitted, so the commit happens here and the
            // target holds everything before isql reads it.
            if (t.isActive())
                t.commit();
            c.detach();
        } else {
            const ToolRun load =
                runTool(QStringLiteral("isql-fb"),
                        {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-user"),
                         QStringLiteral("SYSDBA"), QStringLiteral("-i"), scriptPath, target});
            QVERIFY2(load.exitCode == 0 && load.err.isEmpty(), qPrintable(load.err + load.out));
        }

        // isql's own extraction of both databases must match line for line, and the first
        // differing line is printed on failure.
        const QStringList before = isqlExtract(FSource);
        const QStringList after = isqlExtract(target);
        QVERIFY2(before.size() > 100, qPrintable(before.join(u'\n')));
        QVERIFY2(before == after, qPrintable(firstDifference(before, after)));

        const QMap<QString, QString> values = sequenceValues(FSource);
        // The fixture advances sequences past their start values. 5000000000 exceeds 2^31, which
        // checks that 64-bit values survive in the script.
        QCOMPARE(values.value(QStringLiteral("SEQ_BIG")), QStringLiteral("5000000000"));
        QCOMPARE(values.value(QStringLiteral("CUSTOMERS.ID")), QStringLiteral("3"));
        // Every user sequence and identity of the loaded database must hold the same current value
        // as the source.
        QCOMPARE(sequenceValues(target), values);
    }

    void systemObjectsFollowInOneComment()
    {
        const QStringList script = extract(FSource, MetadataExtractor::ObjectKind::Database);
        // The system section is one block comment that opens on this line and closes with the
        // script's last line.
        const qsizetype start = script.indexOf(QRegularExpression(QStringLiteral("/\\* System objects.*")));
        QVERIFY(start > 0);
        QCOMPARE(script.last(), QStringLiteral("*/"));
        const QStringList inner = script.mid(start + 1, script.size() - start - 2);
        QVERIFY(inner.contains(QStringLiteral("CREATE TABLE RDB$RELATIONS (")));
        QVERIFY(inner.contains(QStringLiteral("CREATE ROLE RDB$ADMIN;")));
        for (const QString& line : inner)
            QVERIFY2(!line.contains(QLatin1String("*/")), qPrintable(line));
    }

    void statementCountDoesNotGrowWithObjects()
    {
        qint64 full = 0;
        qint64 empty = 0;
        extract(FSource, MetadataExtractor::ObjectKind::Database, {}, &full);
        const QString bare = FEnv.createDatabase(QStringLiteral("bare.fdb"), QStringLiteral("UTF8"));
        extract(bare, MetadataExtractor::ObjectKind::Database, {}, &empty);
        QVERIFY(full > 0);
        // The full fixture and an empty database need the same number of statements, so the
        // extractor queries per kind of object rather than per object.
        QCOMPARE(full, empty);

        // One table or procedure: the same few statements whatever it holds, or when it does not exist.
        qint64 wide = 0, none = 0, procedure = 0, noProcedure = 0;
        extract(FSource, MetadataExtractor::ObjectKind::Table, QStringLiteral("CUSTOMERS"), &wide);
        extract(FSource, MetadataExtractor::ObjectKind::Table, QStringLiteral("NO_SUCH"), &none);
        extract(FSource, MetadataExtractor::ObjectKind::Procedure, QStringLiteral("P_LIST"), &procedure);
        extract(FSource, MetadataExtractor::ObjectKind::Procedure, QStringLiteral("NO_SUCH"), &noProcedure);
        // Both equalities compare an object that exists with one that does not, so missing objects
        // cost no extra statements.
        QCOMPARE(wide, none);
        QCOMPARE(procedure, noProcedure);
        QVERIFY2(wide <= 3 && procedure <= 3, qPrintable(QStringLiteral("%1, %2").arg(wide).arg(procedure)));
    }

    void tableExtraction_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("identity, domain, computed, keys, key to itself")
            << "CUSTOMERS"
            << QStringList{"CREATE TABLE CUSTOMERS (",
                           "ID INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL",
                           "NAME \"Dm Name\" NOT NULL",
                           "CITY VARCHAR(30) COLLATE UNICODE_CI_X",
                           "QTY DM_QTY",
                           "TWICE INTEGER COMPUTED BY (F_DOUBLE(QTY))",
                           "NICK VARCHAR(10) CHARACTER SET WIN1252",
                           "CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID)",
                           "CONSTRAINT UQ_CUST_NAME UNIQUE (NAME)",
                           "CONSTRAINT FK_CUST_REFERRER FOREIGN KEY (REFERRER) REFERENCES CUSTOMERS (ID)"}
            << QStringList{"CREATE INDEX", "CREATE TRIGGER", "GRANT", "SET GENERATOR", "RESTART"};
        QTest::newRow("delimited names, cascading key, check")
            << "Order Lines"
            << QStringList{"CREATE TABLE \"Order Lines\" (",
                           "\"Line Id\" BIGINT NOT NULL",
                           "\"select\" INTEGER",
                           "PRIMARY KEY (\"Line Id\")",
                           "FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID) ON UPDATE CASCADE ON DELETE "
                           "CASCADE",
                           "CHECK (AMOUNT > 0)",
                           "AMOUNT NUMERIC(15, 2)"}
            << QStringList{"INTEG_", "IX_LINES_AMOUNT", "TR_LINES_ALL"};
        QTest::newRow("array bounds, key to a delimited table, named check")
            << "ORDER_NOTES"
            << QStringList{"GRID INTEGER [3, 0:4]",
                           "CONSTRAINT FK_NOTES_LINE FOREIGN KEY (LINE_ID) REFERENCES "
                           "\"Order Lines\" (\"Line Id\") ON DELETE SET NULL",
                           "CONSTRAINT CK_NOTES_ID CHECK (ID > 0)"}
            << QStringList{"IX_NOTES_ID", "CUSTOMERS"};
        QTest::newRow("temporary table")
            << "TMP_WORK"
            << QStringList{"CREATE GLOBAL TEMPORARY TABLE TMP_WORK (", "ON COMMIT PRESERVE ROWS;"}
            << QStringList{};
        // An unknown table yields no CREATE at all, and the present list is empty.
        QTest::newRow("unknown table") << "NO_SUCH" << QStringList{} << QStringList{"CREATE"};
    }

    void tableExtraction()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Lines are joined so that each expected fragment is found by substring, wherever it falls
        // in a line.
        const QString text = extract(FSource, MetadataExtractor::ObjectKind::Table, table).join(u'\n');
        for (const QString& p : present)
            QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral("\nin:\n") + text));
        for (const QString& a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a + QStringLiteral("\nin:\n") + text));
    }

    // The procedure's text, run again as CREATE OR ALTER, leaves the database as it was.
    void procedureExtractionRunsAsItIs_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("header");
        QTest::newRow("calls another") << "P_EVEN"
                                       << "CREATE PROCEDURE P_EVEN (N INTEGER)";
        QTest::newRow("default and TYPE OF") << "P_LIST"
                                             << "CREATE PROCEDURE P_LIST (MIN_ID INTEGER = 0)";
    }

    void procedureExtractionRunsAsItIs()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, header);
        const QStringList lines = extract(FSource, MetadataExtractor::ObjectKind::Procedure, procedure);
        QVERIFY(lines.size() >= 4);
        // The procedure is wrapped in SET TERM so that its body's semicolons do not end the
        // statement.
        QCOMPARE(lines.first(), QStringLiteral("SET TERM ^ ;"));
        QCOMPARE(lines.last(), QStringLiteral("SET TERM ; ^"));
        QVERIFY2(lines.contains(header), qPrintable(lines.join(u'\n')));
        const QStringList before = isqlExtract(FSource);
        // The SET TERM lines are dropped and the trailing " ^" terminator is cut, leaving one
        // statement that can be run directly.
        QString body = lines.mid(1, lines.size() - 2).join(u'\n').trimmed();
        QVERIFY(body.endsWith(QLatin1String(" ^")));
        body.chop(2);
        // The procedure already exists in the source, so plain CREATE would fail. CREATE OR ALTER
        // replaces it with itself.
        body.replace(QStringLiteral("CREATE PROCEDURE"), QStringLiteral("CREATE OR ALTER PROCEDURE"));
        {
            fb::Connection c;
            c.attach(FSource, FbTestEnv::params());
            FbTestEnv::run(c, {body});
            c.detach();
        }
        const QStringList after = isqlExtract(FSource);
        // If the extracted text differed from the stored definition, isql's view of the database
        // would change here.
        QVERIFY2(before == after, qPrintable(firstDifference(before, after)));
        QVERIFY(
            extract(FSource, MetadataExtractor::ObjectKind::Procedure, QStringLiteral("NO_SUCH")).isEmpty());
    }

    void transactionIsLeftAsFound()
    {
        fb::Connection c;
        c.attach(FSource, FbTestEnv::params());
        fb::Transaction t(c);
        MetadataExtractor x(c, t);
        x.ExtractObject(MetadataExtractor::ObjectKind::Table, QStringLiteral("CUSTOMERS"));
        QVERIFY2(!t.isActive(), "started for the extraction and committed");

        // The caller's own transaction now holds work. The extraction below must use it without
        // committing or rolling it back.
        t.start();
        {
            fb::Statement s(c, t);
            // TMP_WORK is a global temporary table, so the inserted row is private to this
            // connection and affects no other test.
            s.prepare(QStringLiteral("INSERT INTO TMP_WORK (K) VALUES (1)"));
            s.execute();
        }
        const QStringList lines =
            x.ExtractObject(MetadataExtractor::ObjectKind::Procedure, QStringLiteral("P_ODD"));
        QVERIFY(!lines.isEmpty());
        QVERIFY2(t.isActive(), "the user's transaction stays open");
        t.rollback();
        // A count of 0 proves the extraction did not commit the insert; had it committed, the
        // rollback would have left the row in place.
        QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("select count(*) from tmp_work")),
                 QStringList{"0"});
        c.detach();
    }
};

QTEST_GUILESS_MAIN(TestMetadataExtract)
#include "tst_metadata_extract.moc"
