// Transaction lifetime: start/commit/rollback, implicit commit, lock conflicts.

#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QtTest>
#include <ibase.h>
#include <iberror.h>

using fb::Value;

// Shares one connection, FConnection, across all tests. init attaches it again when an earlier
// test left it detached and empties T.
class TestFbTransaction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startCommitRollback();
    void rollbackDiscards();
    void commitKeeps();
    void retainingKeepsTransactionActive();
    void destructionCommits();
    void detachCommitsActiveTransactions();
    void connectionDestroyedFirst();
    void nowaitUpdateConflict();
    void readOnlyRefusesWrites();
    void startedBySetTransaction_data();
    void startedBySetTransaction();

private:
    // commitKeeps relies on this count not seeing the test transaction's uncommitted rows.
    int rowCount();
    // Each call prepares, binds and runs its own statement. V is always 0.
    void insert(fb::Connection& connection, fb::Transaction& transaction, int id);

    FbTestEnv FEnv;
    QString FDatabase;
    fb::Connection FConnection;
};

void TestFbTransaction::initTestCase()
{
    QVERIFY(FEnv.isValid());
    FDatabase = FEnv.createDatabase();
    FConnection.attach(FDatabase, FbTestEnv::params());
    FbTestEnv::run(FConnection,
                   {QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER)")});
}

void TestFbTransaction::init()
{
    // Reattaches when a test left FConnection detached, so every test starts attached.
    if (!FConnection.isAttached())
        FConnection.attach(FDatabase, FbTestEnv::params());
    FbTestEnv::run(FConnection, {QStringLiteral("DELETE FROM T")});
}

int TestFbTransaction::rowCount()
{
    return FbTestEnv::firstColumn(FConnection, QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt();
}

void TestFbTransaction::insert(fb::Connection& connection, fb::Transaction& transaction, int id)
{
    fb::Statement s(connection, transaction);
    s.prepare(QStringLiteral("INSERT INTO T (ID, V) VALUES (?, 0)"));
    s.setParameter(0, Value::fromInt(id));
    s.execute();
}

void TestFbTransaction::startCommitRollback()
{
    fb::Transaction t(FConnection);
    QVERIFY(!t.isActive());
    QCOMPARE(t.connection(), &FConnection);
    // commit() and rollback() throw before start(), and start() throws while the transaction is
    // already active.
    QVERIFY_THROWS_EXCEPTION(fb::Error, t.commit());
    QVERIFY_THROWS_EXCEPTION(fb::Error, t.rollback());
    t.start();
    QVERIFY(t.isActive());
    QVERIFY(t.handle());
    QVERIFY_THROWS_EXCEPTION(fb::Error, t.start());
    t.commit();
    QVERIFY(!t.isActive());
    t.start(); // the same object runs a new transaction
    QVERIFY(t.isActive());
    t.rollback();
    QVERIFY(!t.isActive());
}

void TestFbTransaction::rollbackDiscards()
{
    fb::Transaction t(FConnection);
    t.start();
    insert(FConnection, t, 1);
    insert(FConnection, t, 2);
    t.rollback();
    QCOMPARE(rowCount(), 0);
}

void TestFbTransaction::commitKeeps()
{
    fb::Transaction t(FConnection);
    t.start();
    insert(FConnection, t, 1);
    QCOMPARE(rowCount(), 0); // not visible to others before the commit
    t.commit();
    QCOMPARE(rowCount(), 1);
}

void TestFbTransaction::retainingKeepsTransactionActive()
{
    fb::Transaction t(FConnection);
    t.start();
    insert(FConnection, t, 1);
    // Makes row 1 visible to others while t stays active.
    t.commitRetaining();
    QVERIFY(t.isActive());
    QCOMPARE(rowCount(), 1);
    insert(FConnection, t, 2);
    // Undoes row 2 only. The final rollback has nothing left to undo, so one row remains.
    t.rollbackRetaining();
    QVERIFY(t.isActive());
    t.rollback();
    QCOMPARE(rowCount(), 1);
}

void TestFbTransaction::destructionCommits()
{
    {
        fb::Transaction t(FConnection);
        t.start();
        // t is destroyed while still active at the end of this block, and its insert is committed.
        insert(FConnection, t, 1);
    }
    QCOMPARE(rowCount(), 1);
}

void TestFbTransaction::detachCommitsActiveTransactions()
{
    fb::Transaction t(FConnection);
    t.start();
    insert(FConnection, t, 7);
    // Detaching ends t with a commit, which the count after the reattach shows as row 7.
    FConnection.detach();
    QVERIFY(!FConnection.isAttached());
    QVERIFY(!t.isActive());
    FConnection.attach(FDatabase, FbTestEnv::params());
    QCOMPARE(FbTestEnv::firstColumn(FConnection, QStringLiteral("SELECT ID FROM T")), QStringList{"7"});
}

void TestFbTransaction::connectionDestroyedFirst()
{
    auto connection = std::make_unique<fb::Connection>();
    connection->attach(FDatabase, FbTestEnv::params());
    fb::Transaction t(*connection);
    t.start();
    insert(*connection, t, 8);
    // Destroying the connection first leaves t inactive with no connection. start() then throws,
    // and row 8 has been committed.
    connection.reset();
    QVERIFY(!t.isActive());
    QCOMPARE(t.connection(), nullptr);
    QVERIFY_THROWS_EXCEPTION(fb::Error, t.start());
    QCOMPARE(FbTestEnv::firstColumn(FConnection, QStringLiteral("SELECT ID FROM T")), QStringList{"8"});
}

void TestFbTransaction::nowaitUpdateConflict()
{
    // Committed in advance so that both connections see row 1.
    FbTestEnv::run(FConnection, {QStringLiteral("INSERT INTO T VALUES (1, 0)")});
    fb::Connection other;
    other.attach(FDatabase, FbTestEnv::params());

    fb::Transaction first(FConnection);
    first.start();
    fb::Statement update1(FConnection, first);
    update1.prepare(QStringLiteral("UPDATE T SET V = 1 WHERE ID = 1"));
    QCOMPARE(update1.execute(), 1);

    fb::Transaction second(other);
    second.start();
    fb::Statement update2(other, second);
    update2.prepare(QStringLiteral("UPDATE T SET V = 2 WHERE ID = 1"));
    try {
        update2.execute();
        QFAIL("a concurrent update of the same row went through");
    } catch (const fb::Error& e) {
        // Firebird 3 reports a nowait row conflict as a deadlock with the update conflict below it.
        QVERIFY2(e.message().startsWith(QLatin1String("deadlock\n-update conflicts with concurrent update\n"
                                                      "-concurrent transaction number is ")),
                 qPrintable(e.message()));
        // The leading code is isc_deadlock, with isc_update_conflict further down the same error.
        QCOMPARE(e.gdsCode(), isc_deadlock);
        QVERIFY(e.hasGdsCode(isc_update_conflict));
        QCOMPARE(e.sqlCode(), -913);
    }
    QVERIFY(second.isActive()); // the failed statement leaves the transaction usable
    second.rollback();
    // Only the first transaction's update persists, so V reads 1.
    first.commit();
    QCOMPARE(FbTestEnv::firstColumn(FConnection, QStringLiteral("SELECT V FROM T")), QStringList{"1"});
}

void TestFbTransaction::readOnlyRefusesWrites()
{
    fb::Transaction t(FConnection);
    fb::TransactionOptions options;
    options.readOnly = true;
    options.isolation = fb::TransactionOptions::Isolation::Snapshot;
    t.start(options);
    try {
        insert(FConnection, t, 1);
        QFAIL("a read-only transaction inserted a row");
    } catch (const fb::Error& e) {
        QVERIFY2(e.message().contains(QLatin1String("read-only")), qPrintable(e.message()));
    }
    t.rollback();
}

void TestFbTransaction::startedBySetTransaction_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("seen"); // isolation mode | lock timeout | read only, as MON$ shows them
    QTest::newRow("snapshot, wait") << "SET TRANSACTION"
                                    << "1|-1|0";
    QTest::newRow("read committed, lock timeout")
        << "set transaction read only isolation level read committed record_version lock timeout 7"
        << "2|7|1";
    QTest::newRow("table stability, no wait")
        << "SET TRANSACTION NO WAIT ISOLATION LEVEL SNAPSHOT TABLE STABILITY"
        << "0|0|0";
}

void TestFbTransaction::startedBySetTransaction()
{
    QFETCH(QString, sql);
    fb::Transaction t(FConnection);
    // Starts from the text of a SET TRANSACTION statement. Keywords are matched regardless of
    // case, as the second row shows.
    t.start(sql);
    QVERIFY(t.isActive());
    {
        fb::Statement s(FConnection, t);
        s.prepare(
            QStringLiteral("SELECT MON$ISOLATION_MODE || '|' || MON$LOCK_TIMEOUT || '|' || MON$READ_ONLY "
                           "FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION"));
        s.open();
        QVERIFY(s.fetch());
        // Compares against the "seen" column of the current data row.
        QTEST(s.value(0).toString(), "seen");
    }
    t.commit();
    // An invalid statement throws and leaves t inactive, after the earlier commit had already
    // ended it.
    QVERIFY_THROWS_EXCEPTION(fb::Error, t.start(QStringLiteral("SET TRANSACTION ISOLATION LEVEL NONSENSE")));
    QVERIFY(!t.isActive());
}

QTEST_GUILESS_MAIN(TestFbTransaction)
#include "tst_fb_transaction.moc"
