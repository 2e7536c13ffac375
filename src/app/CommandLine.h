#pragma once

#include <QString>

// What the program's first argument asks for: a data file is a name ending in ".xml", as
// the statement runner takes it (a folder or name with ".xml" inside, "dump.xml.fdb", is
// no data file, and would open nothing); then ".FDB" anywhere, so "x.fdb.bak" is a database.
enum class ArgumentKind { None, DataFile, DatabaseFile };

inline ArgumentKind classifyArgument(const QString& argument)
{
    const QString upper = argument.trimmed().toUpper();
    if (upper.size() > 4 && upper.endsWith(QLatin1String(".XML")))
        return ArgumentKind::DataFile;
    if (upper.contains(QLatin1String(".FDB")))
        return ArgumentKind::DatabaseFile;
    return ArgumentKind::None;
}
