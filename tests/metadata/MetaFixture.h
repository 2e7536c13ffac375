#pragma once

#include "FbTestEnv.h"

#include <QString>
#include <QStringList>

// A database with one or more objects of every kind the extractor writes: a user
// collation, domains with CHECK and DEFAULT and a per-column character set, sequences
// with start, increment and a value above 2^31, identity and computed columns, mixed-case
// delimited names and a reserved word as a column, an expression and a descending index,
// cascading foreign keys, a view on a view and one on a procedure, two procedures that
// call each other, a package, a PSQL function used by a computed column, an external
// function, an exception, table, database and DDL triggers (one inactive), a global
// temporary table, a role with grants and a member, and comments.
namespace MetaFixture {

QStringList schema();
// Rows and sequence steps, so the current values are not the start values.
QStringList data();
// Creates the database in env's folder (UTF8, page size 4096) and returns its path.
QString create(const FbTestEnv& env, const QString& fileName = QStringLiteral("meta.fdb"));

} // namespace MetaFixture
