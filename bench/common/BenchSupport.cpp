/*
 * Holds the helpers the benchmarks share: the embedded attach parameters, creating a database,
 * running one committed statement, and reading or resetting the process's resident memory figures
 * from /proc.
 */
#include "BenchSupport.h"

#include "FbConnection.h"
#include "FbStatement.h"
#include "FbTransaction.h"

#include <QFile>

namespace bench {

QStringList embeddedParams()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
}

void createDatabase(const QString& path)
{
    fb::Connection::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
            .arg(path));
}

void runSql(fb::Connection& connection, const QString& sql)
{
    fb::Transaction transaction(connection);
    transaction.start();
    fb::Statement statement(connection, transaction);
    statement.prepare(sql);
    statement.execute();
    statement.close();
    transaction.commit();
}

// For "VmRSS:   12345 kB" the key is cut off, the rest is trimmed to "12345 kB", and the first
// word gives 12345; a key that is not found gives -1.
long statusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets VmHWM; the result is true only when the one byte is
    // written.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace bench
