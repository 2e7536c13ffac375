#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <exception>

namespace fb {
class Connection;
}

// Shared fixture for tests that use a real Firebird: a temporary folder for embedded
// databases and the coordinates of the TCP test server, taken from
// TARNWICK_TEST_FB_HOST, TARNWICK_TEST_FB_PORT, TARNWICK_TEST_FB_PASSWORD and
// TARNWICK_TEST_FB_DATADIR (a folder the server's user may create databases in).
class FbTestEnv
{
public:
    FbTestEnv();

    bool isValid() const { return FDir.isValid(); }
    QString dir() const { return FDir.path(); }
    QString path(const QString& fileName) const { return FDir.filePath(fileName); }

    // Creates a new embedded database file (dialect 3, page size 4096) and returns its path.
    // Throws fb::Error when Firebird refuses.
    QString createDatabase(const QString& fileName = QStringLiteral("test.fdb"),
                           const QString& defaultCharset = QStringLiteral("UTF8")) const;

    // Attach parameter lines for SYSDBA.
    static QStringList params(const QString& lcCtype = QStringLiteral("UTF8"), const QString& password = {});

    // Runs each statement in its own transaction and commits.
    static void run(fb::Connection& connection, const QStringList& statements);
    // Display text of the first column of every row.
    static QStringList firstColumn(fb::Connection& connection, const QString& select);

    struct Server
    {
        QString host;
        int port = 0;
        QString password;
        QString dataDir;
        QString root;    // Firebird 4 only: the Debian root it runs from (its isql-fb is there)
        QString problem; // what is missing; empty when usable

        bool isUsable() const { return problem.isEmpty(); }
        // "host/port:<dataDir>/<fileName>"
        QString databaseName(const QString& fileName) const;
        QStringList params(const QString& lcCtype = QStringLiteral("UTF8")) const;
        // A file name no other test run uses.
        static QString uniqueFileName(const QString& stem);
    };
    static Server server();
    // The Firebird 4 server of scripts/firebird4-server.sh: TARNWICK_TEST_FB4_HOST, _PORT, _PASSWORD,
    // _DATADIR (a folder inside its root) and _ROOT.
    static Server server4();
    // "CREATE DATABASE '<name>' USER 'SYSDBA' PASSWORD '...' ..." on a server; returns the name.
    static QString createServerDatabase(const Server& server, const QString& stem);

private:
    QTemporaryDir FDir;
};

// Runs a test's body; an exception fails that test with its message instead of ending the binary.
template <class Body> void fbGuarded(Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
    }
}

// Declares `var` as the Firebird 4 server coordinates, or fails the test loudly when they are missing.
#define FB_REQUIRE_SERVER4(var)                                                                              \
    const FbTestEnv::Server var = FbTestEnv::server4();                                                      \
    if (!var.isUsable())                                                                                     \
        QFAIL(qPrintable(QStringLiteral("The Firebird 4 test server is not configured: ") + var.problem));

// Declares `var` as the server coordinates, or fails the test loudly when they are missing.
#define FB_REQUIRE_SERVER(var)                                                                               \
    const FbTestEnv::Server var = FbTestEnv::server();                                                       \
    if (!var.isUsable())                                                                                     \
        QFAIL(qPrintable(QStringLiteral("The Firebird TCP test server is not configured: ") + var.problem));

// Runs a test's body and turns an exception escaping it (a database refused the set-up, the shared
// server restarted) into that test's failure: the other tests of the binary still run.
// An empty text: the body ran; otherwise what escaped, already reported through QFAIL's log.
template <typename Body> QString runGuarded(Body&& body, const char* file, int line)
{
    QString escaped;
    try {
        body();
        return {};
    } catch (const std::exception& e) {
        escaped = QString::fromUtf8(e.what());
    } catch (...) {
        escaped = QStringLiteral("an unknown exception");
    }
    if (escaped.isEmpty())
        escaped = QStringLiteral("an exception without a message");
    QTest::qFail(qPrintable(QStringLiteral("Escaped the test: ") + escaped), file, line);
    return escaped;
}

#define FB_GUARDED(...) runGuarded([&] { __VA_ARGS__; }, __FILE__, __LINE__)
