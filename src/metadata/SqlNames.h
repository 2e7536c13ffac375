#pragma once

#include <QString>

// How SQL writes names and texts taken from the catalog.
namespace SqlNames {

// 'text' with embedded single quotes doubled.
QString literal(const QString& text);
// "name" with embedded double quotes doubled.
QString delimited(const QString& name);
// True when the name cannot be written bare: anything but an upper-case regular
// identifier, or a Firebird 3 reserved word.
bool needsDelimiting(const QString& name);
// The name as SQL must write it: bare when it can be, else delimited.
QString quoted(const QString& name);
// Catalog names come padded with blanks on the right.
QString trimRight(const QString& text);
// Stored source (a body, a default, a check) as text that other SQL may follow: without
// its outer blanks, and ending on a new line when its last line ends in a -- comment.
QString source(const QString& text);

} // namespace SqlNames
