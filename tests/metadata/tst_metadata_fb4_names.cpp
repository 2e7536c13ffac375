// Names that Firebird 4 reserves but Firebird 3 does not (DECFLOAT, WINDOW, LATERAL ...) on the
// Firebird 4 server: a table's extracted DDL and an INSERT script of its rows must both load into
// an empty Firebird 4 database, which refuses such a name written bare.
#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "MetadataExtractor.h"
#include "ScriptExecutor.h"
#include "ScriptGenerator.h"

#include <QTest>

namespace {

// The catalog stores the name in this form, so ExtractObject gets it unquoted, while every SQL
// text below writes it between double quotes.
const QString Table = QStringLiteral("WINDOW");
// Five columns and two named indexes; the primary key's index gets a system name starting with
// RDB$, which structureOf leaves out, and "Mixed" is a mixed-case delimited name with a default.
const QStringList Schema{
    "CREATE TABLE \"WINDOW\" (ID INTEGER NOT NULL PRIMARY KEY, \"DECFLOAT\" DECFLOAT(16), "
    "\"LATERAL\" VARCHAR(20), \"TIMEZONE_HOUR\" INTEGER, \"Mixed\" VARCHAR(5) DEFAULT 'x')",
    "CREATE INDEX \"LOCAL\" ON \"WINDOW\" (\"LATERAL\")",
    "CREATE DESCENDING INDEX \"UNBOUNDED\" ON \"WINDOW\" (\"DECFLOAT\", \"TIMEZONE_HOUR\")",
};
// Row 1 carries a doubled quote inside a string and a negative number; row 2 holds NULL in every
// nullable column, so a generated script must write NULL for each.
const QStringList Rows{
    "INSERT INTO \"WINDOW\" VALUES (1, 1.5, 'it''s', -3, 'a')",
    "INSERT INTO \"WINDOW\" VALUES (2, NULL, NULL, NULL, NULL)",
};
// Ordering by ID lets the rows of two databases be compared list to list.
const QString Select = QStringLiteral("select * from \"WINDOW\" order by ID");

// Every row as "value|value|..." ("<null>" for NULL), in ID order.
QStringList rowsOf(fb::Connection& c)
{
    fb::Transaction t(c);
    t.start();
    fb::Statement st(c, t);
    st.prepare(Select);
    st.open();
    QStringList rows;
    while (st.fetch()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << (st.value(i).isNull() ? QStringLiteral("<null>") : st.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    t.commit();
    return rows;
}

// The table's columns and indexes as the catalog holds them.
QStringList structureOf(fb::Connection& c)
{
    fb::Transaction t(c);
    t.start();
    fb::Statement st(c, t);
    // Under order by 1, 'column ...' sorts before 'index ...', so the five columns come first;
    // trim drops the padding of the catalog's names, and coalesce turns a missing index type into
    // 0.
    st.prepare(QStringLiteral(
        "select 'column ' || trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = "
        "'WINDOW' "
        "union all select 'index ' || trim(rdb$index_name) || ' ' || coalesce(rdb$index_type, 0) from "
        "rdb$indices where rdb$relation_name = 'WINDOW' and rdb$index_name not starting 'RDB$' order by 1"));
    st.open();
    QStringList items;
    while (st.fetch())
        items << st.value(0).toString();
    t.commit();
    return items;
}

void runScript(fb::Connection& c, const QString& script)
{
    fb::Transaction t(c);
    DirectScriptSteps steps(t);
    ScriptExecutor runner(c, t, steps);
    runner.setScript(script);
    runner.ExecuteScript();
    // The script may already have ended the transaction; only one still open is committed here, so
    // its statements persist.
    if (t.isActive())
        t.commit();
}

} // namespace

class TestMetadataFb4Names : public QObject
{
    Q_OBJECT

    QStringList FDatabases;
    QString FSource;

    QString newDatabase(const FbTestEnv::Server& server, const QString& stem)
    {
        // Each database made here is recorded so cleanupTestCase can drop it, whichever test
        // created it.
        FDatabases << FbTestEnv::createServerDatabase(server, stem);
        return FDatabases.last();
    }

private slots:
    void initTestCase()
    {
        FB_REQUIRE_SERVER4(server);
        fbGuarded([&] {
            FSource = newDatabase(server, QStringLiteral("names4"));
            fb::Connection c;
            c.attach(FSource, server.params());
            // Builds the table, both indexes and both rows in the source that every test extracts
            // from.
            FbTestEnv::run(c, Schema + Rows);
        });
    }

    void cleanupTestCase()
    {
        const FbTestEnv::Server server = FbTestEnv::server4();
        for (const QString& name : FDatabases) {
            // A failed drop is swallowed so the remaining databases are still dropped.
            try {
                fb::Connection c;
                c.attach(name, server.params());
                c.dropDatabase();
            } catch (const std::exception&) {
            }
        }
    }

    void extractedDdlLoadsIntoAnEmptyDatabase_data()
    {
        QTest::addColumn<bool>("wholeDatabase");
        QTest::addColumn<int>("items"); // columns, and indexes where the script has them
        // The table's DDL recreates only the five columns; the whole database also brings LOCAL
        // and UNBOUNDED, giving 7 lines from structureOf.
        QTest::newRow("the table's DDL") << false << 5;
        QTest::newRow("the database's DDL") << true << 7;
    }

    void extractedDdlLoadsIntoAnEmptyDatabase()
    {
        QFETCH(bool, wholeDatabase);
        QFETCH(int, items);
        FB_REQUIRE_SERVER4(server);
        // An empty path means initTestCase did not build the source, so there is nothing to
        // extract.
        QVERIFY(!FSource.isEmpty());
        fbGuarded([&] {
            fb::Connection source;
            source.attach(FSource, server.params());
            QStringList ddl;
            {
                fb::Transaction t(source);
                MetadataExtractor x(source, t);
                ddl = wholeDatabase ? x.ExtractObject(MetadataExtractor::ObjectKind::Database)
                                    : x.ExtractObject(MetadataExtractor::ObjectKind::Table, Table);
            }
            fb::Connection target;
            target.attach(newDatabase(server, QStringLiteral("names4-ddl")), server.params());
            runScript(target, ddl.join(QLatin1Char('\n')));
            const QStringList loaded = structureOf(target);
            QCOMPARE(loaded.size(), items);
            // Since columns sort first, mid(0, 5) takes exactly the source's columns, and mid(0,
            // 7) all of its lines.
            QCOMPARE(loaded, structureOf(source).mid(0, items));
        });
    }

    void insertScriptLoadsIntoTheTable()
    {
        FB_REQUIRE_SERVER4(server);
        QVERIFY(!FSource.isEmpty());
        fbGuarded([&] {
            fb::Connection source;
            source.attach(FSource, server.params());
            QStringList inserts;
            {
                fb::Transaction t(source);
                t.start();
                fb::Statement st(source, t);
                st.prepare(Select);
                st.open();
                StatementRows rows(st);
                // One INSERT line per fetched row is expected, two here, as checked just after.
                inserts = MontacomandoInsert(rows, scriptTableName(Select)).lines();
                t.commit();
            }
            QCOMPARE(inserts.size(), Rows.size());
            fb::Connection target;
            target.attach(newDatabase(server, QStringLiteral("names4-rows")), server.params());
            // The target gets only the CREATE TABLE, without the indexes.
            FbTestEnv::run(target, {Schema.first()});
            runScript(target, inserts.join(QLatin1Char('\n')));
            // Both sides are read in ID order with NULL marked, so the quoted string, the negative
            // number and the all-NULL row must come through unchanged.
            QCOMPARE(rowsOf(target), rowsOf(source));
        });
    }
};

QTEST_GUILESS_MAIN(TestMetadataFb4Names)
#include "tst_metadata_fb4_names.moc"
