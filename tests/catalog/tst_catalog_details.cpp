// Domains, generators and procedures read from a real embedded database.
#include "CatalogDetails.h"
#include "CatalogFixture.h"
#include "CatalogQuery.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbTestEnv.h"
#include "TDm.h"

#include <QtTest>

namespace {

// The field index is looked up once. The values come back in record order, as strings, with a null
// read as an empty string.
QStringList column(const TMemTable& table, const QString& field)
{
    QStringList values;
    const int f = table.fieldIndex(field);
    for (int row = 0; row < table.recordCount(); ++row)
        values.append(table.valueAt(row, f).toString());
    return values;
}

// leftJustified pads with spaces and does not cut longer names, e.g. padded("DOUBLE", 20) is
// DOUBLE followed by 14 blanks.
QString padded(const QString& name, int width)
{
    return name.leftJustified(width, QLatin1Char(' '));
}

} // namespace

class TestCatalogDetails : public QObject, CatalogDatabaseTest
{
    Q_OBJECT

    std::unique_ptr<TDm> FDm;
    CatalogStats FStats;

    void connectTo(const QString& path)
    {
        // Disconnecting first lets tests switch databases on the same data module.
        FDm->disconnect();
        FDm->IBDatabase.attach(path, FbTestEnv::params());
    }
    // The disconnect step of a connection empties these before the next read.
    void emptyCatalogTables()
    {
        // These are the three tables GetDetails fills.
        for (TMemTable* t : {&FDm->cdsDomains, &FDm->cdsGenerators, &FDm->cdsStoreProcedure})
            t->emptyTable();
    }

private slots:
    void init()
    {
        // The true argument also makes the empty database that noObjectsGivesEmptyTables reads.
        QVERIFY2(makeDatabases(true), qPrintable(FWhy));
        FDm = std::make_unique<TDm>();
        FDm->DataModuleCreate();
    }
    void cleanup() { FDm.reset(); }

    void notConnectedDoesNothing()
    {
        FDm->cdsDomains.append();
        FDm->cdsDomains.setValue(QStringLiteral("DbName"), QStringLiteral("KEPT"));
        QVERIFY(FDm->cdsDomains.post());
        // With no attachment GetDetails returns without touching the rows: the hand-posted row
        // stays, and no internal transaction is left open.
        CatalogDetails(*FDm, FStats).GetDetails();
        QCOMPARE(column(FDm->cdsDomains, QStringLiteral("DbName")), QStringList{QStringLiteral("KEPT")});
        QVERIFY(!FDm->IBTransactionInternal.isActive());
    }

    void noObjectsGivesEmptyTables()
    {
        // The empty database holds only system objects, and these are left out, so all three
        // tables stay empty.
        connectTo(FEmptyPath);
        CatalogDetails(*FDm, FStats).GetDetails();
        QCOMPARE(FDm->cdsDomains.recordCount(), 0);
        QCOMPARE(FDm->cdsGenerators.recordCount(), 0);
        QCOMPARE(FDm->cdsStoreProcedure.recordCount(), 0);
        QVERIFY(!FDm->IBTransactionInternal.isActive());
    }

    void domains_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("notNull");
        // Sizes are in bytes, and "Ok" is the NOT NULL mark. VARCHAR(60) gives 60 bytes because
        // the default character set is single-byte.
        QTest::newRow("NOT NULL integer") << "DM_CODIGO"
                                          << "Integer"
                                          << "4"
                                          << "Ok";
        QTest::newRow("varchar(60)") << "DM_NOME"
                                     << "VarChar"
                                     << "60"
                                     << "";
        // The catalog's name padded to its width, cut to the field's 20 characters.
        QTest::newRow("double keeps the catalog name")
            << "DM_VALOR" << padded(QStringLiteral("DOUBLE"), 20) << "8"
            << "";
    }
    void domains()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, size);
        QFETCH(QString, notNull);
        connectTo(FPath);
        CatalogDetails(*FDm, FStats).GetDetails();
        TMemTable& t = FDm->cdsDomains;
        // Only the fixture's three domains appear, in name order and trimmed; RDBX_CODE is not
        // listed.
        QCOMPARE(column(t, QStringLiteral("DbName")),
                 (QStringList{QStringLiteral("DM_CODIGO"), QStringLiteral("DM_NOME"),
                              QStringLiteral("DM_VALOR")}));
        // locate makes the named domain's row current, so the asString calls that follow read that
        // row.
        QVERIFY(t.locate(QStringLiteral("DbName"), name));
        QCOMPARE(t.asString(QStringLiteral("DbType")), type);
        QCOMPARE(t.asString(QStringLiteral("DbSize")), size);
        QCOMPARE(t.asString(QStringLiteral("DbNotNull")), notNull);
    }

    void generatorsWithWholeValues()
    {
        connectTo(FPath);
        // statementsSent accumulates across reads, so only its difference across this one call is
        // compared.
        const qint64 before = FStats.statementsSent;
        CatalogDetails(*FDm, FStats).GetDetails();
        TMemTable& t = FDm->cdsGenerators;
        // Names as read, padding included; RDB$ and SQL$ ones are left out.
        QCOMPARE(column(t, QStringLiteral("DbName")),
                 (QStringList{padded(QStringLiteral("GEN_CLIENTES"), 31),
                              padded(QStringLiteral("GEN_PEDIDOS"), 31),
                              padded(QStringLiteral("MixedCase_Gen"), 31)}));
        const int value = t.fieldIndex(QStringLiteral("DbValue"));
        // 5000000000 is above 2^31, so the value must be held and read as a 64-bit integer.
        QCOMPARE(t.valueAt(0, value).toLongLong(), Q_INT64_C(5000000000));
        QCOMPARE(t.valueAt(1, value).toLongLong(), Q_INT64_C(7));
        QCOMPARE(t.valueAt(2, value).toLongLong(), Q_INT64_C(42)); // delimited, mixed case
        // The current row is left at the first generator.
        QCOMPARE(t.recNo(), 0);
        // Domains, procedures, and the generators with their values: one statement, however many.
        QCOMPARE(FStats.statementsSent - before, 1);
        QVERIFY(!FDm->IBTransactionInternal.isActive());
    }

    void generatorWithoutUsageLeavesItsValueEmpty()
    {
        FB_REQUIRE_SERVER(server);
        // The test makes a database of its own on the server, with a user that is granted USAGE on
        // S_OK only, and then reads as that user.
        const QString db = server.databaseName(FbTestEnv::Server::uniqueFileName(QStringLiteral("nousage")));
        const QString user = QStringLiteral("TW_NOUSAGE");
        const QString password = QStringLiteral("nu-pass-1");
        try {
            fb::Connection::createDatabase(
                QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'").arg(db, server.password));
            fb::Connection admin;
            admin.attach(db, server.params());
            FbTestEnv::run(admin,
                           {QStringLiteral("CREATE OR ALTER USER %1 PASSWORD '%2'").arg(user, password),
                            QStringLiteral("CREATE SEQUENCE S_NO"), QStringLiteral("CREATE SEQUENCE S_OK"),
                            QStringLiteral("ALTER SEQUENCE S_OK RESTART WITH 9"),
                            QStringLiteral("GRANT USAGE ON SEQUENCE S_OK TO %1").arg(user)});
            admin.detach();
            FDm->disconnect();
            FDm->IBDatabase.attach(db,
                                   {QStringLiteral("user_name=") + user,
                                    QStringLiteral("password=") + password, QStringLiteral("lc_ctype=UTF8")});
            // The tables are emptied as a connection's disconnect step would empty them before
            // reading.
            emptyCatalogTables();
            CatalogDetails(*FDm, FStats).GetDetails();
        } catch (const fb::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        TMemTable& t = FDm->cdsGenerators;
        // Both sequences are listed even though this user can read only one of them.
        QCOMPARE(column(t, QStringLiteral("DbName")).size(), 2);
        const int value = t.fieldIndex(QStringLiteral("DbValue"));
        // The unreadable value is left null, and the whole read still succeeds.
        QVERIFY(t.valueAt(0, value).isNull()); // S_NO: not readable by this user
        QCOMPARE(t.valueAt(1, value).toLongLong(), Q_INT64_C(9));
        FDm->disconnect();
        fb::Connection admin;
        admin.attach(db, server.params());
        FbTestEnv::run(admin, {QStringLiteral("DROP USER %1").arg(user)});
        admin.dropDatabase();
    }

    void namesAreKeptWhole()
    {
        // Firebird 4 names run to 63 characters; the lists must not cut them before use.
        const QString name = QString(63, QLatin1Char('G'));
        for (TMemTable* t : {&FDm->cdsGenerators, &FDm->cdsDomains, &FDm->cdsStoreProcedure}) {
            t->emptyTable();
            t->append();
            t->setValue(QStringLiteral("DbName"), name);
            QVERIFY(t->post());
            QCOMPARE(t->asString(QStringLiteral("DbName")), name);
        }
    }

    void proceduresAsRead()
    {
        connectTo(FPath);
        CatalogDetails(*FDm, FStats).GetDetails();
        QCOMPARE(column(FDm->cdsStoreProcedure, QStringLiteral("DbName")),
                 QStringList{padded(QStringLiteral("PR_TOTAL"), 31)});
        QCOMPARE(FDm->cdsStoreProcedure.recNo(), 0);
    }

    void userTransactionUntouched()
    {
        connectTo(FPath);
        // The details use the internal transaction and end it. The user's transaction is still
        // active afterwards and is committed here.
        FDm->IBTransaction.start();
        CatalogDetails(*FDm, FStats).GetDetails();
        QVERIFY(FDm->IBTransaction.isActive());
        QVERIFY(!FDm->IBTransactionInternal.isActive());
        FDm->IBTransaction.commit();
    }

    void secondConnectionListsEachGeneratorOnce()
    {
        connectTo(FPath);
        CatalogDetails(*FDm, FStats).GetDetails();
        // Emptying between the two connections, as the disconnect step does, keeps one row for
        // each generator: 3 rather than 6.
        emptyCatalogTables();
        connectTo(FPath);
        CatalogDetails(*FDm, FStats).GetDetails();
        QCOMPARE(FDm->cdsGenerators.recordCount(), 3);
        QCOMPARE(FDm->cdsDomains.recordCount(), 3);
    }

    void generatorsAppendWithoutTheDisconnectStep()
    {
        // Only the domains and procedures are refilled; the generators rely on the caller.
        connectTo(FPath);
        CatalogDetails(*FDm, FStats).GetDetails();
        CatalogDetails(*FDm, FStats).GetDetails();
        // Two reads without emptying give 3 + 3 generator rows, while domains (3) and procedures
        // (1) are refilled each time.
        QCOMPARE(FDm->cdsGenerators.recordCount(), 6);
        QCOMPARE(FDm->cdsDomains.recordCount(), 3);
        QCOMPARE(FDm->cdsStoreProcedure.recordCount(), 1);
    }

    void leftoverGeneratorRowIsNotRead()
    {
        // Values come with the server's own list; a row left from another database is not looked up.
        connectTo(FPath);
        FDm->cdsGenerators.append();
        FDm->cdsGenerators.setValue(QStringLiteral("DbName"), QStringLiteral("NO_SUCH_GENERATOR"));
        QVERIFY(FDm->cdsGenerators.post());
        CatalogDetails(*FDm, FStats).GetDetails();
        // The leftover row stays and the three real generators follow it. Its value is never
        // queried, so the read ends cleanly with the transaction closed.
        QCOMPARE(FDm->cdsGenerators.recordCount(), 1 + 3);
        QVERIFY(!FDm->IBTransactionInternal.isActive());
        QCOMPARE(FDm->cdsDomains.recordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCatalogDetails)
#include "tst_catalog_details.moc"
