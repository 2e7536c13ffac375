#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

namespace bench {

// Attach parameters of the benchmarks' embedded databases.
QStringList embeddedParams();

// Creates an empty UTF8 database of 8 KiB pages at path (embedded, SYSDBA).
void createDatabase(const QString& path);

// Runs one statement in a transaction of its own and commits it.
void runSql(fb::Connection& connection, const QString& sql);

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
long statusKiB(const char* key);

// Starts the peak resident size (VmHWM) afresh; false when the kernel does not allow it.
bool resetPeak();

} // namespace bench
