#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The catalog as the extractor reads it: plain records, names with the catalog's
// padding removed, assembled in memory from one query per object kind.
namespace meta {

// A data type as RDB$FIELDS (or an argument row) describes it.
struct TypeInfo
{
    int fieldType = 0;
    int subType = 0;
    int length = 0;
    int scale = 0;
    int precision = 0;
    int charLength = 0; // 0 when the catalog has none
    int charsetId = -1; // -1: none
    int collationId = 0;
    int segmentLength = 0;
    QList<QPair<int, int>> dimensions; // array bounds, in order
};

struct Domain
{
    QString name;
    TypeInfo type;
    bool notNull = false;
    QString defaultSource; // "DEFAULT ..." as stored
    QString checkSource;   // "CHECK (...)" as stored
    QString computedSource;
    QString description;
    bool system = false;
};

struct Column
{
    QString name;
    QString domain;          // the field source
    bool userDomain = false; // declared by a domain, not an implicit RDB$ one
    TypeInfo type;           // of the field source
    int collationId = -1;    // the column's own collation, -1 when not set
    bool notNull = false;
    QString defaultSource;
    QString computedSource;
    QString identitySequence;    // non-empty for identity columns
    bool identityAlways = false; // GENERATED ALWAYS (Firebird 4); else BY DEFAULT
    qint64 identityStart = 0;
    int identityIncrement = 1;
    qint64 identityValue = 0; // the sequence's current value
    QString description;
};

struct Constraint
{
    QString name;
    QString type; // PRIMARY KEY, UNIQUE, FOREIGN KEY, CHECK
    QString indexName;
    bool descending = false;
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString updateRule; // RESTRICT ...
    QString deleteRule;
    QString checkSource;
};

struct Relation
{
    QString name;
    int relationType = 0; // 0 table, 1 view, 2 external, 3 virtual, 4/5 temporary
    QString viewSource;
    QString externalFile;
    QList<Column> columns; // by position
    QList<Constraint> constraints;
    QString description;
    QString sqlSecurity; // DEFINER, INVOKER, or empty when not set (Firebird 4)
    bool system = false;
    bool isView() const { return relationType == 1; }
};

struct Index
{
    QString name;
    QString relation;
    bool unique = false;
    bool descending = false;
    bool inactive = false;
    QString expression; // "(...)" for expression indexes
    QStringList columns;
    QString description;
};

struct Sequence
{
    QString name;
    qint64 initialValue = 0;
    int increment = 1;
    qint64 value = 0;
    QString description;
    bool system = false;
};

struct Exception
{
    QString name;
    QString message;
    QString description;
};

// A procedure, PSQL function or external function argument.
struct Argument
{
    QString name;
    int position = 0;
    bool output = false;
    QString domain;
    bool userDomain = false;
    bool typeOf = false;  // TYPE OF domain
    QString relationName; // TYPE OF COLUMN relation.field
    QString fieldName;
    TypeInfo type;
    int collationId = -1;
    bool notNull = false;
    QString defaultSource;
    int mechanism = 0; // external functions: 0 by value, 1 reference, 2 descriptor, 5 null; <0 free it
    QString description;
};

struct Routine
{
    QString name;
    QString packageName;
    bool isFunction = false;
    bool legacy = false;   // DECLARE EXTERNAL FUNCTION
    int procedureType = 0; // 1 selectable, 2 executable
    bool deterministic = false;
    QString source;
    QString engine;
    QString entryPoint;
    QString moduleName;
    int returnArgument = 0;
    QList<Argument> arguments; // inputs then outputs; a function's result has position 0
    QString description;
    QString sqlSecurity; // DEFINER, INVOKER, or empty
};

// A comment on a routine or parameter inside a package: COMMENT ON <kind> <name>.
struct PackagedComment
{
    QString kind; // PROCEDURE, FUNCTION, PROCEDURE PARAMETER, PARAMETER
    QString name; // package.routine[.parameter], each part as SQL writes it
    QString text;
};

struct Package
{
    QString name;
    QString headerSource;
    QString bodySource;
    QString description;
    bool validBody = true; // false after its header changed, until the body is compiled again
    QList<PackagedComment> comments;
    QString sqlSecurity; // DEFINER, INVOKER, or empty
};

struct Trigger
{
    QString name;
    QString relation; // empty for database and DDL triggers
    int position = 0;
    quint64 type = 0;
    bool inactive = false;
    QString source;
    QString engine;
    QString entryPoint;
    QString description;
    QString sqlSecurity; // DEFINER, INVOKER, or empty
};

struct Role
{
    QString name;
    QString description;
    bool system = false;
};

struct Privilege
{
    QString user;
    int userType = 8;
    QString privilege; // S, I, U, D, R, X, G, M, C, L, O
    int grantOption = 0;
    QString object;
    QString field;
    int objectType = 0;
};

struct Collation
{
    QString name;
    int id = 0;
    int charsetId = 0;
    QString charsetName;
    QString baseName;
    int attributes = 0;
    QString specificAttributes;
    QString description;
    bool system = false;
};

struct Charset
{
    int id = 0;
    QString name;
    int bytesPerCharacter = 1;
    QString defaultCollation;
};

struct Database
{
    QString fileName;
    int pageSize = 0;
    int dialect = 3;
    QString charset; // default character set; NONE when not set
    QString description;
    QString sqlSecurity;  // the default of new objects: DEFINER, INVOKER, or empty
    int onDiskMajor = 12; // 12: Firebird 3.0 file; 13: 4.0 and 5.0
};

} // namespace meta
