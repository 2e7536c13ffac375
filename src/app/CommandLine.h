#pragma once

#include <QString>

// What the program's first argument asks for. The tests look anywhere in the upper-cased
// text, ".XML" before ".FDB", so "dump.xml.fdb" is a data file and "x.fdb.bak" a database.
enum class ArgumentKind { None, DataFile, DatabaseFile };

inline ArgumentKind classifyArgument(const QString& argument)
{
    const QString upper = argument.toUpper();
    if (upper.contains(QLatin1String(".XML")))
        return ArgumentKind::DataFile;
    if (upper.contains(QLatin1String(".FDB")))
        return ArgumentKind::DatabaseFile;
    return ArgumentKind::None;
}
