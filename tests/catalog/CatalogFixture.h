#pragma once

#include "FbTestEnv.h"

#include <QString>
#include <QStringList>

// The schema the catalog tests browse, made in a new embedded database:
//   domains DM_CODIGO (INTEGER NOT NULL), DM_NOME (VARCHAR(60)), DM_VALOR (DOUBLE PRECISION),
//     RDBX_CODE (hidden: begins with RDB);
//   tables BOLETOS, CLIENTES, EXPEDICAO, PEDIDOS (two-column key, unique and expression
//     indexes, two triggers), "Order Items" (delimited), view V_CLIENTES;
//   generators GEN_CLIENTES (above 2^31), GEN_PEDIDOS, "MixedCase_Gen";
//   procedure PR_TOTAL and function F_CONTA.
// The default character set is ISO8859_1, so a VARCHAR(60) is 60 bytes long.
namespace CatalogFixture {

QStringList schema();
// Creates the database file in env's folder and returns its path; fails the test when
// Firebird cannot be reached.
QString create(const FbTestEnv& env, const QString& fileName = QStringLiteral("catalog.fdb"));
// A database with no object of its own.
QString createEmpty(const FbTestEnv& env, const QString& fileName = QStringLiteral("empty.fdb"));

} // namespace CatalogFixture

// What the catalog tests start from: the schema database (and, when asked, the empty one),
// made by the first test that asks in its init and kept for the others. A set-up that fails
// fails only the test that asked: QVERIFY2(makeDatabases(), qPrintable(FWhy)).
class CatalogDatabaseTest
{
protected:
    bool makeDatabases(bool withEmpty = false);

    FbTestEnv FEnv;
    QString FPath;
    QString FEmptyPath;
    QString FWhy; // why the last set-up failed
};
