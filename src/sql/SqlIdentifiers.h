#pragma once

#include <QString>
#include <QStringView>

// How SQL writes a name and a text: one rule for every statement the program writes (DDL,
// INSERT/UPDATE scripts, catalog reads, the data search), so a script written by one part
// loads where another part's script loads.
namespace sql {

// A reserved word of Firebird 3 or Firebird 4 (upper case): a name so spelled only works
// delimited. A script must load on both servers, so the later list counts too.
bool isReservedWord(QStringView word);
// An upper-case regular identifier: A-Z, then A-Z, 0-9, "_" and "$".
bool isRegularIdentifier(QStringView name);
// True when the name cannot be written bare: not a regular upper-case identifier (lower or
// mixed case, blanks, other letters, empty) or a reserved word.
bool needsDelimiting(QStringView name);
// "name" with every double quote inside doubled.
QString delimited(QStringView name);
// The name as SQL must write it: bare when it can be, else delimited.
QString identifier(QStringView name);
// 'text' with every single quote inside doubled.
QString stringLiteral(QStringView text);

} // namespace sql
