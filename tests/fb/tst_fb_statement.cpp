// Preparing, describing, parameterizing, executing and fetching statements; errors.

#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QtTest>
#include <ibase.h>
#include <iberror.h>

// Registers fb::Value with Qt's meta-type system, which QTest::addColumn<Value> and QFETCH(Value,
// ...) in textForTypedParameter need to hold it in data rows.
Q_DECLARE_METATYPE(fb::Value)

using fb::StatementType;
using fb::Value;
using fb::ValueKind;

// Shares one connection for the whole case, attached in initTestCase. Each test function gets
// ITEMS reset to three rows and a fresh transaction from init, and cleanup drops that transaction.
class TestFbStatement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void planOfSelect();
    void noPlanForInsert();
    void statementTypes_data();
    void statementTypes();
    void columnDescriptions();
    void valueByName();
    void parameterDescriptions();
    void parameterizedWriteBack();
    void textForTypedParameter_data();
    void textForTypedParameter();
    void unsetParameterRaises();
    void returningRow();
    void fetchInBatches();
    void blobNeedsActiveTransaction();
    void unknownTableError();
    void reprepareAndReuse();

private:
    // Appends the optional clause after "FROM ITEMS " and counts through FTransaction, so it sees
    // the current test's uncommitted changes.
    int count(const QString& where = {});

    FbTestEnv FEnv;
    fb::Connection FConnection;
    // Held by pointer so init can create a new transaction and cleanup can destroy it for every
    // test function.
    std::unique_ptr<fb::Transaction> FTransaction;
};

// Builds the schema once. DOUBLE_IT returns a single row, COUNT_TO is selectable because it uses
// SUSPEND, and SEQ exists only for the SET GENERATOR row of statementTypes.
void TestFbStatement::initTestCase()
{
    QVERIFY(FEnv.isValid());
    FConnection.attach(FEnv.createDatabase(), FbTestEnv::params());
    FbTestEnv::run(
        FConnection,
        {QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(30) NOT NULL,"
                        " PRICE NUMERIC(15,2), BORN DATE, NOTE BLOB SUB_TYPE TEXT, CODE CHAR(3))"),
         QStringLiteral("CREATE PROCEDURE DOUBLE_IT (X INTEGER) RETURNS (Y INTEGER) AS BEGIN Y = X * 2; END"),
         QStringLiteral("CREATE PROCEDURE COUNT_TO (N INTEGER) RETURNS (I INTEGER) AS"
                        " BEGIN I = 1; WHILE (I <= N) DO BEGIN SUSPEND; I = I + 1; END END"),
         QStringLiteral("CREATE SEQUENCE SEQ")});
}

// Runs through FbTestEnv::run, separately from FTransaction, before the test's transaction starts.
// Row 1 fills every column, row 2 has no BORN or NOTE, and row 3 also has no CODE;
// parameterizedWriteBack relies on that last NULL.
void TestFbStatement::init()
{
    FbTestEnv::run(
        FConnection,
        {QStringLiteral("DELETE FROM ITEMS"),
         QStringLiteral("INSERT INTO ITEMS VALUES (1, 'Bolt', 0.25, DATE '2020-01-02', 'steel', 'B1')"),
         QStringLiteral("INSERT INTO ITEMS VALUES (2, 'Nut', 0.10, NULL, NULL, 'N1')"),
         QStringLiteral("INSERT INTO ITEMS VALUES (3, 'Gear', 12.50, NULL, NULL, NULL)")});
    FTransaction = std::make_unique<fb::Transaction>(FConnection);
    FTransaction->start();
}

void TestFbStatement::cleanup()
{
    FTransaction.reset();
}

int TestFbStatement::count(const QString& where)
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT COUNT(*) FROM ITEMS ") + where);
    s.open();
    // Returns -1 when no row comes back, so a failed fetch can't be taken for a count of zero.
    return s.fetch() ? s.value(0).toInt() : -1;
}

void TestFbStatement::planOfSelect()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT NAME FROM ITEMS WHERE ID = 1"));
    QVERIFY2(s.rawPlan().startsWith(QLatin1Char('\n')), qPrintable(s.rawPlan()));
    QVERIFY(s.rawPlan().contains(QLatin1String("PLAN")));
    // plan() is rawPlan() without its leading newline.
    QCOMPARE(s.plan(), s.rawPlan().mid(1));
    QCOMPARE(s.plan(), QStringLiteral("PLAN (ITEMS INDEX (RDB$PRIMARY1))"));
}

void TestFbStatement::noPlanForInsert()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("INSERT INTO ITEMS (ID, NAME) VALUES (10, 'x')"));
    // A statement without a read plan yields empty text from both accessors.
    QVERIFY(s.rawPlan().isEmpty());
    QVERIFY(s.plan().isEmpty());
}

void TestFbStatement::statementTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cursor");

    QTest::newRow("select") << "SELECT * FROM ITEMS" << int(StatementType::Select) << true;
    QTest::newRow("select for update")
        << "SELECT * FROM ITEMS FOR UPDATE" << int(StatementType::SelectForUpdate) << true;
    QTest::newRow("insert") << "INSERT INTO ITEMS (ID, NAME) VALUES (9, 'x')" << int(StatementType::Insert)
                            << false;
    QTest::newRow("update") << "UPDATE ITEMS SET NAME = 'y'" << int(StatementType::Update) << false;
    QTest::newRow("delete") << "DELETE FROM ITEMS" << int(StatementType::Delete) << false;
    QTest::newRow("ddl") << "CREATE TABLE T2 (A INTEGER)" << int(StatementType::Ddl) << false;
    QTest::newRow("execute procedure")
        << "EXECUTE PROCEDURE DOUBLE_IT(2)" << int(StatementType::ExecProcedure) << false;
    // INSERT ... RETURNING is reported as ExecProcedure without a cursor; its single row comes
    // from execute(), as returningRow shows.
    QTest::newRow("insert returning") << "INSERT INTO ITEMS (ID, NAME) VALUES (9, 'x') RETURNING ID"
                                      << int(StatementType::ExecProcedure) << false;
    // A selectable procedure is a plain SELECT with a cursor, unlike DOUBLE_IT run through EXECUTE
    // PROCEDURE.
    QTest::newRow("selectable procedure")
        << "SELECT I FROM COUNT_TO(3)" << int(StatementType::Select) << true;
    QTest::newRow("set generator") << "SET GENERATOR SEQ TO 5" << int(StatementType::SetGenerator) << false;
    QTest::newRow("savepoint") << "SAVEPOINT SP1" << int(StatementType::Savepoint) << false;
    QTest::newRow("commit") << "COMMIT" << int(StatementType::Commit) << false;
    QTest::newRow("execute block") << "EXECUTE BLOCK AS BEGIN END" << int(StatementType::ExecProcedure)
                                   << false;
}

void TestFbStatement::statementTypes()
{
    QFETCH(QString, sql);
    QFETCH(int, type);
    QFETCH(bool, cursor);

    fb::Statement s(FConnection, *FTransaction);
    s.prepare(sql);
    QVERIFY(s.isPrepared());
    QCOMPARE(int(s.type()), type);
    QCOMPARE(s.hasCursor(), cursor);
}

void TestFbStatement::columnDescriptions()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT ID, NAME AS LABEL, PRICE, NOTE, CODE, BORN, ID + 1 FROM ITEMS"));
    QCOMPARE(s.columnCount(), 7);
    const fb::ColumnInfo& id = s.columns().at(0);
    QCOMPARE(id.name, QStringLiteral("ID"));
    QCOMPARE(id.alias, QStringLiteral("ID"));
    QCOMPARE(id.relation, QStringLiteral("ITEMS"));
    QCOMPARE(id.sqlType, unsigned(SQL_LONG));
    QCOMPARE(id.nullable, false);
    QCOMPARE(int(id.kind), int(ValueKind::Integer));
    QCOMPARE(id.typeName(), QStringLiteral("INTEGER"));

    const fb::ColumnInfo& name = s.columns().at(1);
    QCOMPARE(name.name, QStringLiteral("NAME"));
    QCOMPARE(name.alias, QStringLiteral("LABEL"));
    QCOMPARE(name.label(), QStringLiteral("LABEL"));
    QCOMPARE(name.sqlType, unsigned(SQL_VARYING));
    QCOMPARE(name.charSetId, 4u); // UTF8, the connection's set
    QCOMPARE(name.length, 120u);  // bytes: 30 characters of up to 4 bytes
    // The length in characters, 120 bytes / 4 bytes per UTF8 character = 30.
    QCOMPARE(name.charLength, 30);
    QCOMPARE(name.typeName(), QStringLiteral("VARCHAR(30)"));

    const fb::ColumnInfo& price = s.columns().at(2);
    // NUMERIC(15,2) is stored as a 64-bit integer with scale -2. typeName() therefore reports
    // NUMERIC(18,2), from the storage type and not from the declared precision.
    QCOMPARE(price.sqlType, unsigned(SQL_INT64));
    QCOMPARE(price.scale, -2);
    QCOMPARE(price.nullable, true);
    QCOMPARE(int(price.kind), int(ValueKind::Numeric));
    QCOMPARE(price.typeName(), QStringLiteral("NUMERIC(18,2)"));

    const fb::ColumnInfo& note = s.columns().at(3);
    QCOMPARE(note.sqlType, unsigned(SQL_BLOB));
    // Subtype 1 is what typeName() renders as SUB_TYPE TEXT.
    QCOMPARE(note.subType, 1);
    QCOMPARE(note.typeName(), QStringLiteral("BLOB SUB_TYPE TEXT"));

    QCOMPARE(s.columns().at(4).sqlType, unsigned(SQL_TEXT));
    QCOMPARE(s.columns().at(4).typeName(), QStringLiteral("CHAR(3)"));
    QCOMPARE(int(s.columns().at(5).kind), int(ValueKind::Date));

    const fb::ColumnInfo& expression = s.columns().at(6);
    // The ID + 1 column has no source field, so it also has no relation.
    QCOMPARE(expression.name, QStringLiteral("ADD")); // the server names expressions itself
    QCOMPARE(expression.alias, QStringLiteral("ADD"));
    QVERIFY(expression.relation.isEmpty());
}

void TestFbStatement::valueByName()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT ID, NAME AS \"Label\", CODE FROM ITEMS WHERE ID = 2"));
    // An exact match on the quoted, mixed-case alias.
    QCOMPARE(s.columnIndex(u"Label"), 1);
    QCOMPARE(s.columnIndex(u"LABEL"), 1); // case-insensitive fallback
    QCOMPARE(s.columnIndex(u"NAME"), 1);  // field name when no alias matches
    QCOMPARE(s.columnIndex(u"missing"), -1);
    s.open();
    QVERIFY(s.fetch());
    // "id" matches ID only through the case-insensitive lookup.
    QCOMPARE(s.value(u"id").toInt(), 2);
    QCOMPARE(s.value(u"Label").toString(), QStringLiteral("Nut"));
    // CHAR(3) pads 'N1' with a trailing space to three characters.
    QCOMPARE(s.value(u"CODE").toString(), QStringLiteral("N1 "));
    QVERIFY(!s.isNull(2));
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.value(u"missing"));
    // Only indexes 0 to 2 exist in this three-column row.
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.value(3));
    QVERIFY(!s.fetch());
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.value(0)); // no current row
}

void TestFbStatement::parameterDescriptions()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("UPDATE ITEMS SET NAME = ?, PRICE = ?, NOTE = ? WHERE ID = ?"));
    QCOMPARE(s.parameterCount(), 4);
    QCOMPARE(s.parameters().at(0).sqlType, unsigned(SQL_VARYING));
    QCOMPARE(s.parameters().at(1).scale, -2);
    QCOMPARE(int(s.parameters().at(2).kind), int(ValueKind::TextBlob));
    QCOMPARE(int(s.parameters().at(3).kind), int(ValueKind::Integer));
    // Indexes are zero-based, so 4 is one past the last of the four parameters.
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.setParameter(4, Value::fromInt(1)));
}

// The shape of a grid's write-back: UPDATE and DELETE keyed by the row's old values.
void TestFbStatement::parameterizedWriteBack()
{
    fb::Statement update(FConnection, *FTransaction);
    update.prepare(QStringLiteral("UPDATE ITEMS SET NAME = ?, PRICE = ?, BORN = ?, NOTE = ?, CODE = ?"
                                  " WHERE ID = ? AND PRICE = ?"));
    update.setParameter(0, Value::fromText(QStringLiteral("Manutenção")));
    // parseNumeric returns an optional, which is dereferenced here. "-0.05" matches the column's
    // scale of -2.
    update.setParameter(1, *Value::parseNumeric(u"-0.05"));
    update.setParameter(2, Value::fromDate(QDate(1999, 12, 31)));
    update.setParameter(3, Value::fromTextBlob(QStringLiteral("nota ação")));
    update.setNull(4);
    update.setParameter(5, Value::fromInt(1));
    // 25 at scale -2 is 0.25, row 1's current price, so the WHERE clause matches.
    update.setParameter(6, Value::fromNumeric(25, -2));
    QCOMPARE(update.execute(), 1);
    // The other parameters keep their values between executions. PRICE = 0.25 no longer holds,
    // because row 1 now has -0.05.
    update.setParameter(5, Value::fromInt(1)); // old price no longer matches
    QCOMPARE(update.execute(), 0);

    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT NAME, PRICE, BORN, NOTE, CODE FROM ITEMS WHERE ID = 1"));
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), QStringLiteral("Manutenção"));
    // The numeric text keeps both decimals of scale -2.
    QCOMPARE(s.value(1).toString(), QStringLiteral("-0.05"));
    QCOMPARE(s.value(2).toDate(), QDate(1999, 12, 31));
    QCOMPARE(s.value(3).toString(), QStringLiteral("nota ação"));
    QVERIFY(s.value(4).isNull());
    s.close();

    fb::Statement remove(FConnection, *FTransaction);
    // IS NOT DISTINCT FROM treats a NULL parameter as matching NULL codes, which plain = would
    // not.
    remove.prepare(QStringLiteral("DELETE FROM ITEMS WHERE CODE IS NOT DISTINCT FROM ?"));
    remove.setNull(0);
    QCOMPARE(remove.execute(), 2); // rows 1 (just nulled) and 3
    // Only row 2, 'N1', remains.
    QCOMPARE(count(), 1);
}

void TestFbStatement::textForTypedParameter_data()
{
    QTest::addColumn<QString>("cast");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("expected"); // empty: a conversion error is expected

    QTest::newRow("text to date") << "DATE" << Value::fromText(QStringLiteral("2024-01-02")) << "2024-01-02";
    QTest::newRow("text to numeric") << "NUMERIC(9,3)" << Value::fromText(QStringLiteral("-12.345"))
                                     << "-12.345";
    // The smallest 64-bit value, converted from text without loss.
    QTest::newRow("text to bigint") << "BIGINT" << Value::fromText(QStringLiteral("-9223372036854775808"))
                                    << "-9223372036854775808";
    // All four fractional digits survive, because Firebird timestamps have a resolution of 1/10000
    // s.
    QTest::newRow("text to timestamp")
        << "TIMESTAMP" << Value::fromText(QStringLiteral("2024-01-02 03:04:05.6789"))
        << "2024-01-02 03:04:05.6789";
    QTest::newRow("integer to varchar") << "VARCHAR(10)" << Value::fromInt(-42) << "-42";
    // 15 at scale -1 is 1.5.
    QTest::newRow("numeric to double") << "DOUBLE PRECISION" << Value::fromNumeric(15, -1) << "1.5";
    QTest::newRow("boolean") << "BOOLEAN" << Value::fromBool(true) << "TRUE";
    QTest::newRow("bad number") << "INTEGER" << Value::fromText(QStringLiteral("abc")) << "";
    // A well-formed date string naming a day that doesn't exist.
    QTest::newRow("bad date") << "DATE" << Value::fromText(QStringLiteral("2024-02-30")) << "";
}

void TestFbStatement::textForTypedParameter()
{
    QFETCH(QString, cast);
    QFETCH(Value, value);
    QFETCH(QString, expected);

    fb::Statement s(FConnection, *FTransaction);
    // The CAST gives the parameter a concrete type, so the supplied Value must be converted to it.
    s.prepare(QStringLiteral("SELECT CAST(? AS %1) FROM RDB$DATABASE").arg(cast));
    s.setParameter(0, value);
    if (expected.isEmpty()) {
        try {
            // The conversion error can surface at open or at fetch, so both calls sit inside the
            // try block.
            s.open();
            s.fetch();
            QFAIL("the server accepted an invalid value");
        } catch (const fb::Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("conversion error")), qPrintable(e.message()));
            QCOMPARE(e.sqlCode(), -303);
            // gdsCode() is the leading code, while hasGdsCode() also finds codes further down the
            // error, such as isc_convert_error here.
            QCOMPARE(e.gdsCode(), isc_dsql_error);
            QVERIFY(e.hasGdsCode(isc_convert_error));
        }
        return;
    }
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), expected);
}

void TestFbStatement::unsetParameterRaises()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("DELETE FROM ITEMS WHERE ID = ? OR NAME = ?"));
    s.setParameter(0, Value::fromInt(1));
    try {
        s.execute();
        QFAIL("executed with a parameter missing");
    } catch (const fb::Error& e) {
        // Messages number parameters from 1, so index 1 appears as "Parameter 2".
        QCOMPARE(e.message(), QStringLiteral("Parameter 2 has no value"));
    }
    s.setParameter(1, Value::fromText(QStringLiteral("Gear")));
    // ID = 1 OR NAME = 'Gear' deletes rows 1 and 3.
    QCOMPARE(s.execute(), 2);
    s.clearParameters();
    // clearParameters drops every value, so the missing-value check fires again.
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.execute());
}

void TestFbStatement::returningRow()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(
        QStringLiteral("UPDATE ITEMS SET PRICE = PRICE * 2 WHERE ID = ? RETURNING OLD.PRICE, NEW.PRICE"));
    s.setParameter(0, Value::fromInt(3));
    QCOMPARE(s.execute(), 1);
    // The RETURNING row is available right after execute(), with no fetch.
    QVERIFY(s.hasRow());
    QCOMPARE(s.value(0).toString(), QStringLiteral("12.50"));
    // 12.50 × 2 = 25.00, and the scale-2 formatting keeps the trailing zeros.
    QCOMPARE(s.value(1).toString(), QStringLiteral("25.00"));

    // The same object is prepared again for a different statement. The output Y is read by name:
    // 21 × 2 = 42.
    s.prepare(QStringLiteral("EXECUTE PROCEDURE DOUBLE_IT(?)"));
    s.setParameter(0, Value::fromInt(21));
    s.execute();
    QCOMPARE(s.value(u"Y").toInt(), 42);
}

// A result grid opens a cursor and pulls rows in batches, with pauses between them.
void TestFbStatement::fetchInBatches()
{
    fb::Statement insert(FConnection, *FTransaction);
    insert.prepare(QStringLiteral("INSERT INTO ITEMS (ID, NAME, PRICE) VALUES (?, ?, ?)"));
    // Inserts 1000 rows, IDs 100 to 1099, each priced at ID/100.
    for (int id = 100; id < 1100; ++id) {
        insert.setParameter(0, Value::fromInt(id));
        insert.setParameter(1, Value::fromText(QStringLiteral("item %1").arg(id)));
        insert.setParameter(2, Value::fromNumeric(id, -2));
        QCOMPARE(insert.execute(), 1);
    }

    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT ID, NAME, PRICE FROM ITEMS WHERE ID >= 100 ORDER BY ID"));
    QCOMPARE(s.execute(), -1); // a SELECT: execute() opens the cursor
    QVERIFY(s.isOpen());
    int expected = 100;
    int batches = 0;
    for (bool more = true; more;) {
        ++batches;
        // 1000 rows at 64 per batch make 15 full batches (960 rows). The 16th batch reads the last
        // 40 rows, then fetch() fails and ends the loop.
        for (int n = 0; n < 64; ++n) {
            if (!s.fetch()) {
                more = false;
                break;
            }
            QCOMPARE(s.value(0).toInt(), expected);
            QCOMPARE(s.value(1).toString(), QStringLiteral("item %1").arg(expected));
            // unscaled() returns the stored integer, which is the ID because each price was built
            // as fromNumeric(id, -2).
            QCOMPARE(s.value(2).unscaled(), qint64(expected));
            ++expected;
        }
    }
    QCOMPARE(expected, 1100);
    QCOMPARE(batches, 16);
    QVERIFY(!s.fetch()); // stays at the end
    s.close();
    QVERIFY(!s.isOpen());
    // fetch() on a closed cursor throws, unlike fetch() at the end of an open one.
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.fetch());
    s.open(); // the same prepared statement runs again
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toInt(), 100);
}

void TestFbStatement::blobNeedsActiveTransaction()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT ID, NOTE FROM ITEMS WHERE ID = 1"));
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(1).toString(), QStringLiteral("steel"));
    // ID = 1 has one row, so this fetch finds none and only exhausts the cursor before the reopen.
    s.fetch();
    s.close();
    s.open();
    QVERIFY(s.fetch());
    // Commits while the fetched row is still held, to show which values outlive the transaction.
    FTransaction->commit();
    QCOMPARE(s.value(0).toInt(), 1); // still in the row buffer
    // The NOTE blob is read only when value() is called, and that read fails once the transaction
    // has ended.
    QVERIFY_THROWS_EXCEPTION(fb::Error, s.value(1));
}

void TestFbStatement::unknownTableError()
{
    fb::Statement s(FConnection, *FTransaction);
    try {
        s.prepare(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
        QFAIL("prepared a SELECT from a missing table");
    } catch (const fb::Error& e) {
        // The status lines are joined with newlines, and every line after the first carries a
        // leading '-'.
        QCOMPARE(e.message(), QStringLiteral("Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n"
                                             "-NO_SUCH_TABLE\n-At line 1, column 15"));
        QCOMPARE(e.sqlCode(), -204);
        QCOMPARE(e.gdsCode(), isc_dsql_error);
        QCOMPARE(e.gdsCode(), 335544569);
        QVERIFY(e.hasGdsCode(isc_dsql_relation_err));
        // The SQLSTATE comes with the same error as the codes.
        QCOMPARE(e.sqlState(), QStringLiteral("42S02"));
        QVERIFY(QString::fromUtf8(e.what()).contains(QLatin1String("Table unknown")));
    }
    // A failed prepare leaves the statement unprepared.
    QVERIFY(!s.isPrepared());
}

void TestFbStatement::reprepareAndReuse()
{
    fb::Statement s(FConnection, *FTransaction);
    s.prepare(QStringLiteral("SELECT NAME FROM ITEMS WHERE ID = ?"));
    s.setParameter(0, Value::fromInt(1));
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toString(), QStringLiteral("Bolt"));
    // Preparing again closes the cursor and forgets parameters and columns.
    s.prepare(QStringLiteral("SELECT COUNT(*), MAX(ID) FROM ITEMS"));
    // Preparing again closes the cursor opened above, drops the ID parameter and describes the two
    // new columns.
    QVERIFY(!s.isOpen());
    QCOMPARE(s.parameterCount(), 0);
    QCOMPARE(s.columnCount(), 2);
    s.open();
    QVERIFY(s.fetch());
    // Three rows remain after init, and the highest ID is 3.
    QCOMPARE(s.value(0).toInt(), 3);
    QCOMPARE(s.value(1).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestFbStatement)
#include "tst_fb_statement.moc"
