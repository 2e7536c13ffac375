/*
 * Builds the embedded databases for the catalog tests. schema() lists the DDL, and create() makes
 * an empty database through createEmpty() and runs that DDL on it.
 * CatalogDatabaseTest::makeDatabases() creates each database at most once per test object and
 * turns any failure into a reason string instead of an exception.
 */
#include "CatalogFixture.h"

#include "FbConnection.h"
#include "FbError.h"

namespace CatalogFixture {

// The order matters: domains come before the tables that use them, and tables come before the
// indexes, view, triggers, procedure and function that refer to them. Each ALTER SEQUENCE follows
// its own CREATE.
QStringList schema()
{
    // The list mixes quoted names that contain spaces or mixed case, a composite primary key, a
    // computed-by index, and a sequence restarted at 5000000000, beyond the 32-bit integer range,
    // beside small restarts of 7 and 42.
    return {
        QStringLiteral("CREATE DOMAIN DM_CODIGO AS INTEGER NOT NULL"),
        QStringLiteral("CREATE DOMAIN DM_NOME AS VARCHAR(60)"),
        QStringLiteral("CREATE DOMAIN DM_VALOR AS DOUBLE PRECISION"),
        QStringLiteral("CREATE DOMAIN RDBX_CODE AS INTEGER"),
        QStringLiteral("CREATE TABLE BOLETOS (ID INTEGER)"),
        QStringLiteral("CREATE TABLE CLIENTES (ID DM_CODIGO, NOME VARCHAR(60), CIDADE DM_NOME NOT NULL, "
                       "CODIGO INTEGER, CONSTRAINT PK_CLIENTES PRIMARY KEY (ID))"),
        QStringLiteral("CREATE TABLE EXPEDICAO (CODIGO INTEGER, DATA DATE)"),
        QStringLiteral(
            "CREATE TABLE PEDIDOS (NUMERO INTEGER NOT NULL, ITEM SMALLINT NOT NULL, CODIGO INTEGER, "
            "CLIENTE_ID INTEGER, TOTAL DM_VALOR, CONSTRAINT PK_PEDIDOS PRIMARY KEY (NUMERO, ITEM))"),
        QStringLiteral("CREATE UNIQUE INDEX UQ_PEDIDOS_CLIENTE ON PEDIDOS (CLIENTE_ID)"),
        QStringLiteral("CREATE INDEX IX_PEDIDOS_EXPR ON PEDIDOS COMPUTED BY (NUMERO * 2)"),
        QStringLiteral("CREATE TABLE \"Order Items\" (\"Line No\" INTEGER NOT NULL, QTY INTEGER, "
                       "CONSTRAINT PK_ORDER_ITEMS PRIMARY KEY (\"Line No\"))"),
        QStringLiteral("CREATE VIEW V_CLIENTES (ID, NOME) AS SELECT ID, NOME FROM CLIENTES"),
        QStringLiteral("CREATE TRIGGER TR_PEDIDOS_A FOR PEDIDOS BEFORE INSERT AS BEGIN "
                       "IF (NEW.NUMERO IS NULL) THEN NEW.ITEM = 1; END"),
        QStringLiteral("CREATE TRIGGER TR_PEDIDOS_B FOR PEDIDOS BEFORE UPDATE AS BEGIN "
                       "IF (NEW.CODIGO IS NULL) THEN NEW.TOTAL = 0; END"),
        QStringLiteral("CREATE PROCEDURE PR_TOTAL RETURNS (T DOUBLE PRECISION) AS BEGIN "
                       "SELECT SUM(TOTAL) FROM PEDIDOS INTO :T; SUSPEND; END"),
        QStringLiteral("CREATE FUNCTION F_CONTA RETURNS INTEGER AS DECLARE N INTEGER; BEGIN "
                       "SELECT COUNT(CODIGO) FROM EXPEDICAO INTO :N; RETURN N; END"),
        QStringLiteral("CREATE SEQUENCE GEN_CLIENTES"),
        QStringLiteral("ALTER SEQUENCE GEN_CLIENTES RESTART WITH 5000000000"),
        QStringLiteral("CREATE SEQUENCE GEN_PEDIDOS"),
        QStringLiteral("ALTER SEQUENCE GEN_PEDIDOS RESTART WITH 7"),
        QStringLiteral("CREATE SEQUENCE \"MixedCase_Gen\""),
        QStringLiteral("ALTER SEQUENCE \"MixedCase_Gen\" RESTART WITH 42"),
    };
}

QString create(const FbTestEnv& env, const QString& fileName)
{
    const QString path = createEmpty(env, fileName);
    fb::Connection connection;
    // The empty database gets its schema over this connection.
    connection.attach(path, FbTestEnv::params());
    FbTestEnv::run(connection, schema());
    // Detaching releases this connection before the path is returned to the caller.
    connection.detach();
    return path;
}

QString createEmpty(const FbTestEnv& env, const QString& fileName)
{
    // This fb::Error is caught by makeDatabases like any other creation failure.
    if (!env.isValid())
        throw fb::Error(QStringLiteral("No temporary folder for the test database"));
    // The database is created with the ISO8859_1 character set.
    return env.createDatabase(fileName, QStringLiteral("ISO8859_1"));
}

} // namespace CatalogFixture

bool CatalogDatabaseTest::makeDatabases(bool withEmpty)
{
    try {
        // A path is filled only while empty, so later calls reuse it. A failed creation leaves it
        // empty, and the next call tries again.
        if (FPath.isEmpty())
            FPath = CatalogFixture::create(FEnv);
        if (withEmpty && FEmptyPath.isEmpty())
            FEmptyPath = CatalogFixture::createEmpty(FEnv);
        return true;
    } catch (const std::exception& e) {
        FWhy = QStringLiteral("Embedded Firebird is not usable: ") + QString::fromUtf8(e.what());
        return false;
    }
}
