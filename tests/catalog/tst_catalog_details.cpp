// Domains, generators and procedures read from a real embedded database.
#include "CatalogDetails.h"
#include "CatalogFixture.h"
#include "CatalogQuery.h"
#include "FbError.h"
#include "FbTestEnv.h"
#include "TDm.h"

#include <QtTest>

namespace {

QStringList column(const TMemTable& table, const QString& field)
{
    QStringList values;
    const int f = table.fieldIndex(field);
    for (int row = 0; row < table.recordCount(); ++row)
        values.append(table.valueAt(row, f).toString());
    return values;
}

QString padded(const QString& name, int width)
{
    return name.leftJustified(width, QLatin1Char(' '));
}

} // namespace

class TestCatalogDetails : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FPath;
    QString FEmptyPath;
    std::unique_ptr<TDm> FDm;
    CatalogStats FStats;

    void connectTo(const QString& path)
    {
        FDm->disconnect();
        FDm->IBDatabase.attach(path, FbTestEnv::params());
    }
    // The disconnect step of a connection empties these before the next read.
    void emptyCatalogTables()
    {
        for (TMemTable* t : {&FDm->cdsDomains, &FDm->cdsGenerators, &FDm->cdsStoreProcedure})
            t->emptyTable();
    }

private slots:
    void initTestCase()
    {
        try {
            FPath = CatalogFixture::create(FEnv);
            FEmptyPath = CatalogFixture::createEmpty(FEnv);
        } catch (const fb::Error& e) {
            QFAIL(qPrintable(QStringLiteral("Embedded Firebird is not usable: ") + e.message()));
        }
    }
    void init()
    {
        FDm = std::make_unique<TDm>();
        FDm->DataModuleCreate();
    }
    void cleanup() { FDm.reset(); }

    void notConnectedDoesNothing()
    {
        FDm->cdsDomains.append();
        FDm->cdsDomains.setValue(QStringLiteral("DbName"), QStringLiteral("KEPT"));
        QVERIFY(FDm->cdsDomains.post());
        CatalogDetails(*FDm, FStats).GetDetails();
        QCOMPARE(column(FDm->cdsDomains, QStringLiteral("DbName")), QStringList{QStringLiteral("KEPT")});
        QVERIFY(!FDm->IBTransactionInternal.isActive());
    }

    void noObjectsGivesEmptyTables()
    {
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
        QCOMPARE(column(t, QStringLiteral("DbName")),
                 (QStringList{QStringLiteral("DM_CODIGO"), QStringLiteral("DM_NOME"),
                              QStringLiteral("DM_VALOR")}));
        QVERIFY(t.locate(QStringLiteral("DbName"), name));
        QCOMPARE(t.asString(QStringLiteral("DbType")), type);
        QCOMPARE(t.asString(QStringLiteral("DbSize")), size);
        QCOMPARE(t.asString(QStringLiteral("DbNotNull")), notNull);
    }

    void generatorsWithWholeValues()
    {
        connectTo(FPath);
        const qint64 before = FStats.statementsSent;
        CatalogDetails(*FDm, FStats).GetDetails();
        TMemTable& t = FDm->cdsGenerators;
        // Names as read, padding included; RDB$ and SQL$ ones are left out.
        QCOMPARE(column(t, QStringLiteral("DbName")),
                 (QStringList{padded(QStringLiteral("GEN_CLIENTES"), 31),
                              padded(QStringLiteral("GEN_PEDIDOS"), 31),
                              padded(QStringLiteral("MixedCase_Gen"), 31)}));
        const int value = t.fieldIndex(QStringLiteral("DbValue"));
        QCOMPARE(t.valueAt(0, value).toLongLong(), Q_INT64_C(5000000000));
        QCOMPARE(t.valueAt(1, value).toLongLong(), Q_INT64_C(7));
        QCOMPARE(t.valueAt(2, value).toLongLong(), Q_INT64_C(42)); // delimited, mixed case
        QCOMPARE(t.recNo(), 0);
        // Three catalog reads and one per generator.
        QCOMPARE(FStats.statementsSent - before, 3 + 3);
        QVERIFY(!FDm->IBTransactionInternal.isActive());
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
        QCOMPARE(FDm->cdsGenerators.recordCount(), 6);
        QCOMPARE(FDm->cdsDomains.recordCount(), 3);
        QCOMPARE(FDm->cdsStoreProcedure.recordCount(), 1);
    }

    void failingGeneratorRaisesAndReleases()
    {
        // A generator the server does not know (left from another database) fails its read.
        connectTo(FPath);
        FDm->cdsGenerators.append();
        FDm->cdsGenerators.setValue(QStringLiteral("DbName"), QStringLiteral("NO_SUCH_GENERATOR"));
        QVERIFY(FDm->cdsGenerators.post());
        QVERIFY_THROWS_EXCEPTION(fb::Error, CatalogDetails(*FDm, FStats).GetDetails());
        QVERIFY(!FDm->IBTransactionInternal.isActive());
        // What was read before the failure stays.
        QCOMPARE(FDm->cdsDomains.recordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestCatalogDetails)
#include "tst_catalog_details.moc"
