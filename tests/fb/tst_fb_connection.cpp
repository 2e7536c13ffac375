// Attaching embedded (file path) and over TCP (host/port:path), and what fails how.

#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"

#include <QElapsedTimer>
#include <QtTest>
#include <arpa/inet.h>
#include <ibase.h>
#include <iberror.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Each slot attaches in one way or fails to attach in one way. The test checks both the outcome
// and the exact error the caller sees, and whether the object can be used afterwards.
class TestFbConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void embeddedAttachDetach();
    void paramLines_data();
    void paramLines();
    void attachTwiceRaises();
    void detachWithOpenCursor();
    void missingFileRaises();
    void unknownCharsetRaises();
    void createDatabaseNeedsCreateStatement();
    void tcpCreateAttachDrop();
    void tcpWrongPassword();
    void silentServerEndsTheAttach_data();
    void silentServerEndsTheAttach();

private:
    FbTestEnv FEnv;
    QString FDatabase;
};

// The AUDITOR role and its grant to SYSDBA exist for the "role" row of paramLines, which checks
// that CURRENT_ROLE reports it.
void TestFbConnection::initTestCase()
{
    QVERIFY(FEnv.isValid());
    FDatabase = FEnv.createDatabase();
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params());
    FbTestEnv::run(c, {QStringLiteral("CREATE ROLE AUDITOR"), QStringLiteral("GRANT AUDITOR TO SYSDBA")});
}

// Covers one attach and detach in full: values before attach, while attached, and after detach.
void TestFbConnection::embeddedAttachDetach()
{
    fb::Connection c;
    QVERIFY(!c.isAttached());
    // An object that has never been attached already reports NONE as its set.
    QCOMPARE(c.charsetName(), QStringLiteral("NONE"));
    c.attach(FDatabase, FbTestEnv::params());
    QVERIFY(c.isAttached());
    QVERIFY(c.handle());
    QCOMPARE(c.databaseName(), FDatabase);
    QCOMPARE(c.charsetName(), QStringLiteral("UTF8"));
    const QStringList version = c.serverVersion();
    QVERIFY2(version.join(QLatin1Char('\n')).contains(QLatin1String("Firebird 3.0")),
             qPrintable(version.join('\n')));
    // MON$REMOTE_PROTOCOL is NULL for an embedded attachment, and firstColumn gives that back as a
    // null QString.
    QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS"
                                                      " WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
             QStringList{QString()}); // no protocol: embedded
    c.detach();
    QVERIFY(!c.isAttached());
    QVERIFY(c.databaseName().isEmpty());
    // Calling detach a second time on a detached object must not throw. Calls that need the
    // server, such as serverVersion, still must throw.
    c.detach(); // harmless when not attached
    QVERIFY_THROWS_EXCEPTION(fb::Error, c.serverVersion());
}

// Parameter lines are key=value text. These rows require that keys ignore case, an isc_dpb_ prefix
// and surrounding spaces, and that LATIN1 comes back as ISO8859_1. An empty sql_role_name must act
// as no role. Lines that do not set user, role or charset, lines with no "=", and a value that
// holds "=" must not change the outcome or stop the attach.
void TestFbConnection::paramLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("role");

    QTest::newRow("plain") << QStringList{"user_name=SYSDBA", "password=x", "lc_ctype=UTF8"} << "UTF8"
                           << "SYSDBA"
                           << "NONE";
    QTest::newRow("no lc_ctype") << QStringList{"user_name=SYSDBA"} << "NONE"
                                 << "SYSDBA"
                                 << "NONE";
    QTest::newRow("prefixed keys, spaces, case")
        << QStringList{" ISC_DPB_USER_NAME = SYSDBA ", "Lc_Ctype=win1252"} << "WIN1252"
        << "SYSDBA"
        << "NONE";
    QTest::newRow("unknown and malformed lines ignored")
        << QStringList{"user_name=SYSDBA", "page_buffers=2048", "not a pair", "", "lc_ctype=UTF8"} << "UTF8"
        << "SYSDBA"
        << "NONE";
    QTest::newRow("charset alias") << QStringList{"user_name=SYSDBA", "lc_ctype=LATIN1"} << "ISO8859_1"
                                   << "SYSDBA"
                                   << "NONE";
    QTest::newRow("role") << QStringList{"user_name=SYSDBA", "sql_role_name=AUDITOR"} << "NONE"
                          << "SYSDBA"
                          << "AUDITOR";
    QTest::newRow("empty role") << QStringList{"user_name=SYSDBA", "sql_role_name="} << "NONE"
                                << "SYSDBA"
                                << "NONE";
    QTest::newRow("value with '='") << QStringList{"user_name=SYSDBA", "password=a=b"} << "NONE"
                                    << "SYSDBA"
                                    << "NONE";
}

// The charset is checked twice: as the object reports it, and as the server records it, through
// MON$ATTACHMENTS joined to RDB$CHARACTER_SETS.
void TestFbConnection::paramLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, charset);
    QFETCH(QString, user);
    QFETCH(QString, role);

    fb::Connection c;
    c.attach(FDatabase, lines);
    QCOMPARE(c.charsetName(), charset);
    // UNION ALL returns CURRENT_USER and CURRENT_ROLE as two rows of one column, in that order,
    // which firstColumn turns into a two-item list.
    const QStringList who = FbTestEnv::firstColumn(
        c, QStringLiteral(
               "SELECT CURRENT_USER FROM RDB$DATABASE UNION ALL SELECT CURRENT_ROLE FROM RDB$DATABASE"));
    QCOMPARE(who, (QStringList{user, role}));
    QCOMPARE(FbTestEnv::firstColumn(
                 c, QStringLiteral("SELECT TRIM(c.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS a"
                                   " JOIN RDB$CHARACTER_SETS c ON c.RDB$CHARACTER_SET_ID ="
                                   " a.MON$CHARACTER_SET_ID"
                                   " WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
             QStringList{charset});
}

// A second attach on an attached object must throw and keep the first attachment working.
void TestFbConnection::attachTwiceRaises()
{
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params());
    QVERIFY_THROWS_EXCEPTION(fb::Error, c.attach(FDatabase, FbTestEnv::params()));
    QVERIFY(c.isAttached());
}

// Statements and transactions left open are ended by detach; destroying them later is harmless.
void TestFbConnection::detachWithOpenCursor()
{
    fb::Connection c;
    c.attach(FDatabase, FbTestEnv::params());
    FbTestEnv::run(c, {QStringLiteral("RECREATE TABLE D (ID INTEGER)")});
    // Held by unique_ptr so that each object can be destroyed at a chosen point relative to detach
    // and to its connection.
    auto transaction = std::make_unique<fb::Transaction>(c);
    transaction->start();
    auto insert = std::make_unique<fb::Statement>(c, *transaction);
    insert->prepare(QStringLiteral("INSERT INTO D VALUES (1)"));
    insert->execute();
    auto select = std::make_unique<fb::Statement>(c, *transaction);
    select->prepare(QStringLiteral("SELECT ID FROM D"));
    select->open();
    QVERIFY(select->fetch());

    c.detach();
    QVERIFY(!c.isAttached());
    QVERIFY(!transaction->isActive());
    QVERIFY(!select->isPrepared());
    QVERIFY(!select->isOpen());
    // The insert statement is destroyed only after its attachment has ended. Its destructor must
    // cope with that.
    insert.reset();

    // The same objects work again on a new attachment.
    c.attach(FDatabase, FbTestEnv::params());
    transaction->start();
    select->prepare(QStringLiteral("SELECT ID FROM D"));
    select->open();
    QVERIFY(select->fetch());
    QCOMPARE(select->value(0).toInt(), 1);

    // Destroying the connection first leaves the statement unprepared, not dangling.
    auto gone = std::make_unique<fb::Connection>();
    gone->attach(FDatabase, FbTestEnv::params());
    fb::Transaction orphanTransaction(*gone);
    orphanTransaction.start();
    fb::Statement orphan(*gone, orphanTransaction);
    orphan.prepare(QStringLiteral("SELECT ID FROM D"));
    orphan.open();
    // The connection is destroyed while orphan still has an open cursor. orphanTransaction
    // outlives it as well and is destroyed at the end of the function.
    gone.reset();
    QVERIFY(!orphan.isPrepared());
    QVERIFY_THROWS_EXCEPTION(fb::Error, orphan.prepare(QStringLiteral("SELECT ID FROM D")));
}

void TestFbConnection::missingFileRaises()
{
    // A path under a directory that does not exist makes the open fail, with the system's "No such
    // file or directory" as the last line.
    const QString missing = FEnv.path(QStringLiteral("no-such-dir/missing.fdb"));
    fb::Connection c;
    try {
        c.attach(missing, FbTestEnv::params());
        QFAIL("attached to a missing file");
    } catch (const fb::Error& e) {
        // The message is the full error text: the first line, then one "-" line per further status
        // entry, joined by newlines.
        QCOMPARE(e.message(), QStringLiteral("I/O error during \"open\" operation for file \"%1\"\n"
                                             "-Error while trying to open file\n"
                                             "-No such file or directory")
                                  .arg(missing));
        QCOMPARE(e.gdsCode(), isc_io_error);
        QCOMPARE(e.sqlCode(), -902);
    }
    QVERIFY(!c.isAttached());
    // A failed attach leaves nothing half-open, so the same object can attach afterwards.
    c.attach(FDatabase, FbTestEnv::params()); // the object is still usable
    QVERIFY(c.isAttached());
}

void TestFbConnection::unknownCharsetRaises()
{
    fb::Connection c;
    try {
        c.attach(FDatabase, FbTestEnv::params(QStringLiteral("KLINGON")));
        QFAIL("attached with an unknown character set");
    } catch (const fb::Error& e) {
        QVERIFY2(e.message().contains(QLatin1String("KLINGON")), qPrintable(e.message()));
        // A nonzero gdsCode means the server refused the set. Unknown names are not caught on the
        // client side, where errors carry 0, as unrepresentableCharacter shows.
        QVERIFY(e.gdsCode() != 0); // the server's refusal, not ours
    }
    QVERIFY(!c.isAttached());
}

void TestFbConnection::createDatabaseNeedsCreateStatement()
{
    // createDatabase accepts only a CREATE DATABASE statement; any other SQL is refused with
    // fb::Error.
    QVERIFY_THROWS_EXCEPTION(fb::Error,
                             fb::Connection::createDatabase(QStringLiteral("SELECT 1 FROM RDB$DATABASE")));
    try {
        // FDatabase was created in initTestCase, so creating it again must fail with a message
        // that mentions "exists".
        fb::Connection::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA'").arg(FDatabase));
        QFAIL("created over an existing database");
    } catch (const fb::Error& e) {
        QVERIFY2(e.message().contains(QLatin1String("exists")), qPrintable(e.message()));
    }
}

void TestFbConnection::tcpCreateAttachDrop()
{
    FB_REQUIRE_SERVER(server);
    // The name combines the server's address with a unique file name, so repeated runs do not
    // collide with databases left over from earlier runs.
    const QString name = server.databaseName(FbTestEnv::Server::uniqueFileName(QStringLiteral("conn")));
    fb::Connection::createDatabase(
        QStringLiteral(
            "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' PAGE_SIZE 4096 DEFAULT CHARACTER SET UTF8")
            .arg(name, server.password));
    fb::Connection c;
    c.attach(name, server.params());
    QVERIFY(c.isAttached());
    QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS"
                                                      " WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
             QStringList{QStringLiteral("TCPv4")});
    // RDB$CHARACTER_SET_NAME is a fixed-length field padded with spaces, so it is trimmed before
    // the compare.
    QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"))
                 .value(0)
                 .trimmed(),
             QStringLiteral("UTF8"));
    // The VARCHAR column has no set of its own and takes the database default, UTF8, so "ação" is
    // stored as it was written.
    FbTestEnv::run(c, {QStringLiteral("CREATE TABLE T (S VARCHAR(10))"),
                       QStringLiteral("INSERT INTO T VALUES ('ação')")});
    QCOMPARE(FbTestEnv::firstColumn(c, QStringLiteral("SELECT S FROM T")),
             QStringList{QStringLiteral("ação")});
    // Dropping the database also detaches, and the file is gone, so a new attach by the same name
    // must fail.
    c.dropDatabase();
    QVERIFY(!c.isAttached());
    QVERIFY_THROWS_EXCEPTION(fb::Error, c.attach(name, server.params()));
}

void TestFbConnection::tcpWrongPassword()
{
    FB_REQUIRE_SERVER(server);
    const QString name = server.databaseName(FbTestEnv::Server::uniqueFileName(QStringLiteral("auth")));
    fb::Connection::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'").arg(name, server.password));
    fb::Connection c;
    try {
        // params is given the charset and a password that differs from the server's, so only the
        // password is wrong.
        c.attach(name, FbTestEnv::params(QStringLiteral("UTF8"), server.password + QStringLiteral("-wrong")));
        QFAIL("attached with a wrong password");
    } catch (const fb::Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Your user name and password are not defined. Ask your database "
                                             "administrator to set up a Firebird login."));
        QCOMPARE(e.gdsCode(), isc_login);
        QCOMPARE(e.sqlState(), QStringLiteral("28000"));
    }
    QVERIFY(!c.isAttached());
    // Attaching with the right password after the failure also shows the object is still usable.
    // The dropDatabase call then removes the test database.
    c.attach(name, server.params());
    c.dropDatabase();
}

// One row depends on the program's default connect timeout and the other on connect_timeout=2 in
// the lines. Both must end well before the client library's own limit.
void TestFbConnection::silentServerEndsTheAttach_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("the program's timeout") << QStringList{"user_name=SYSDBA", "password=x"};
    QTest::newRow("a timeout of the profile")
        << QStringList{"user_name=SYSDBA", "password=x", "connect_timeout=2"};
}

// A server that takes the connection and never answers: the attach ends with an error after the
// connect timeout, not after the client library's three minutes.
void TestFbConnection::silentServerEndsTheAttach()
{
    QFETCH(QStringList, lines);
    // Port 0 lets the kernel choose a free loopback port, and getsockname reads back the port it
    // chose. listen alone completes incoming connections; accept is never called, so nothing ever
    // answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    // The guard closes the socket on every exit, including the early returns of a failed QVERIFY.
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0);
    QVERIFY(::listen(listener, 4) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    // The kernel completes the connection; nobody ever reads from it or answers.
    const QString database = QStringLiteral("127.0.0.1/%1:/nowhere/silent.fdb").arg(ntohs(address.sin_port));

    QElapsedTimer clock;
    clock.start();
    fb::Connection c;
    QVERIFY_THROWS_EXCEPTION(fb::Error, c.attach(database, lines));
    QVERIFY(!c.isAttached());
    // Generous bound: what matters is that it is far below the library's 180 s.
    QVERIFY2(clock.elapsed() < 90000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestFbConnection)
#include "tst_fb_connection.moc"
