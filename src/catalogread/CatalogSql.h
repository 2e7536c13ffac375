#pragma once

#include <QString>

// Text rules for the SQL the catalog browser writes and for names read from the catalog.
namespace CatalogSql {

// 'text' with embedded single quotes doubled.
QString literal(const QString& text);
// "name" with embedded double quotes doubled.
QString delimited(const QString& name);
// True when the name cannot be written bare: anything but an upper-case regular
// identifier, or a reserved word.
bool needsDelimiting(const QString& name);
// The name as SQL must write it: bare when it can be, else delimited.
QString identifier(const QString& name);

// A text parameter compared with a catalog name. Bound as plain "?", the server would
// give it the column's width and fail on a longer text instead of finding nothing.
inline constexpr char kTextParam[] = "cast(? as varchar(8191))";

// Catalog names come padded with blanks on the right.
QString trimRight(const QString& text);
// Letter case changed in the ASCII range only; other characters are kept.
QString upperAscii(const QString& text);
// DM_CODIGO -> Dm_codigo (ASCII letters only).
QString domainCaption(const QString& domainName);
// " (Trigger)" etc. for RDB$DEPENDENT_TYPE; empty for kinds without a caption.
QString dependencyKindSuffix(int kind);

} // namespace CatalogSql
