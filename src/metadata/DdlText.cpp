/*
 * Turns the records of a catalog read into single DDL and GRANT statements as text, one method per
 * kind of object, each returning a string with no terminator. typeText and collateText are the
 * building blocks that domains, columns, parameters and external function declarations share. They
 * read character set names, bytes per character, the database's default charset and its on-disk
 * version from FCatalog. Some methods pair up for two passes: a column written with a computed
 * placeholder can be finished by alterComputed, and a routineStub header with a trivial body can
 * later be replaced by routineBody with alter set. grant returns an empty string for a privilege
 * it cannot express.
 */
#include "DdlText.h"

#include "SqlIdentifiers.h"
#include "SqlNames.h"

namespace meta {

using sql::identifier;
using sql::stringLiteral;

namespace {

// A computed column cannot be declared with a COLLATE: one it has came from its expression
// (UPPER(NAME) of a NAME with a collation), so its type is left for the server to take
// from the expression again; written out, the collation would be lost.
bool typeFromExpression(const Column& c)
{
    return c.type.collationId > 0;
}

// These are the field type codes held in TypeInfo::fieldType; typeText switches on them, and
// isTextType tests them to find the character kinds.
enum FieldType {
    SmallInt = 7,
    Integer = 8,
    Quad = 9,
    Float = 10,
    Date = 12,
    Time = 13,
    Char = 14,
    BigInt = 16,
    Boolean = 23,
    DecFloat16 = 24,
    DecFloat34 = 25,
    Int128 = 26,
    Double = 27,
    TimeTz = 28,
    TimestampTz = 29,
    Timestamp = 35,
    VarChar = 37,
    CString = 40,
    Blob = 261,
};

// Quotes each name through identifier and joins them with ", ", giving the column lists of
// constraints and indexes; an empty list gives an empty string, so the caller's parentheses come
// out as "()".
QString names(const QStringList& list)
{
    QStringList q;
    for (const QString& n : list)
        q.append(identifier(n));
    return q.join(QStringLiteral(", "));
}

// Names the server made up itself are left for the new database to make up again.
bool serverNamed(const QString& constraintName)
{
    return constraintName.startsWith(QLatin1String("INTEG_"));
}

// Empty input gives an empty string, which is why callers test sqlSecurity first and add their own
// separator only when there is a clause.
QString securityClause(const QString& security)
{
    return security.isEmpty() ? QString() : QStringLiteral("SQL SECURITY ") + security;
}

// A BLOB of sub-type 1 counts as text here, so typeText can give it a CHARACTER SET clause just as
// it does for CHAR, VARCHAR and CSTRING.
bool isTextType(const TypeInfo& t)
{
    return t.fieldType == Char || t.fieldType == VarChar || t.fieldType == CString ||
           (t.fieldType == Blob && t.subType == 1);
}

QString dimensionsText(const TypeInfo& t)
{
    // An array bound whose lower bound is 1 is written as its upper bound alone, and any other
    // bound as lower:upper, so bounds (1,10) and (0,5) give " [10, 0:5]", with a leading space to
    // follow the type.
    if (t.dimensions.isEmpty())
        return {};
    QStringList parts;
    for (const auto& [lower, upper] : t.dimensions)
        parts.append(lower == 1 ? QString::number(upper) : QStringLiteral("%1:%2").arg(lower).arg(upper));
    return QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The index into this table is the bit number in a DDL trigger's type. triggerTypeText reads bits
// 1 and up through it and skips the null slots, which name no event; bit 0 is not an event,
// because it chooses BEFORE or AFTER.
const char* const kDdlEvents[] = {
    nullptr,
    "CREATE TABLE",
    "ALTER TABLE",
    "DROP TABLE",
    "CREATE PROCEDURE",
    "ALTER PROCEDURE",
    "DROP PROCEDURE",
    "CREATE FUNCTION",
    "ALTER FUNCTION",
    "DROP FUNCTION",
    "CREATE TRIGGER",
    "ALTER TRIGGER",
    "DROP TRIGGER",
    nullptr,
    nullptr,
    nullptr,
    "CREATE EXCEPTION",
    "ALTER EXCEPTION",
    "DROP EXCEPTION",
    "CREATE VIEW",
    "ALTER VIEW",
    "DROP VIEW",
    "CREATE DOMAIN",
    "ALTER DOMAIN",
    "DROP DOMAIN",
    "CREATE ROLE",
    "ALTER ROLE",
    "DROP ROLE",
    "CREATE INDEX",
    "ALTER INDEX",
    "DROP INDEX",
    "CREATE SEQUENCE",
    "ALTER SEQUENCE",
    "DROP SEQUENCE",
    "CREATE USER",
    "ALTER USER",
    "DROP USER",
    "CREATE COLLATION",
    "DROP COLLATION",
    "ALTER CHARACTER SET",
    "CREATE PACKAGE",
    "ALTER PACKAGE",
    "DROP PACKAGE",
    "CREATE PACKAGE BODY",
    "DROP PACKAGE BODY",
    "CREATE MAPPING",
    "ALTER MAPPING",
    "DROP MAPPING",
};

// Flag bits of a trigger type: kTriggerDb marks a database-event trigger and kTriggerDdl a DDL
// trigger. kAnyDdl is compared whole in triggerTypeText, with bit 0 ignored, to write ANY DDL
// STATEMENT.
constexpr quint64 kTriggerDb = 0x2000;
constexpr quint64 kTriggerDdl = 0x4000;
constexpr quint64 kAnyDdl = 0x7FFFFFFFFFFFDFFEULL;

QString grantee(const Privilege& p)
{
    // Picks the grantee keyword from the grantee's user type. Any code not listed is written as a
    // USER, except the name PUBLIC, which is written bare and unquoted.
    switch (p.userType) {
    case 13:
        return QStringLiteral("ROLE ") + identifier(p.user);
    case 5:
        return QStringLiteral("PROCEDURE ") + identifier(p.user);
    case 15:
        return QStringLiteral("FUNCTION ") + identifier(p.user);
    case 18:
        return QStringLiteral("PACKAGE ") + identifier(p.user);
    case 2:
        return QStringLiteral("TRIGGER ") + identifier(p.user);
    case 1:
        return QStringLiteral("VIEW ") + identifier(p.user);
    default:
        return p.user == QLatin1String("PUBLIC") ? p.user : QStringLiteral("USER ") + identifier(p.user);
    }
}

// Maps the object name stored with a CREATE, ALTER ANY or DROP ANY privilege to the object kind
// word of the GRANT. An object that is not in the table gives an empty string, and grant then
// writes nothing.
QString ddlObjectKind(const QString& object)
{
    static const QHash<QString, QString> kinds{
        {QStringLiteral("SQL$TABLES"), QStringLiteral("TABLE")},
        {QStringLiteral("SQL$VIEWS"), QStringLiteral("VIEW")},
        {QStringLiteral("SQL$PROCEDURES"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("SQL$FUNCTIONS"), QStringLiteral("FUNCTION")},
        {QStringLiteral("SQL$PACKAGES"), QStringLiteral("PACKAGE")},
        {QStringLiteral("SQL$GENERATORS"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("SQL$DOMAINS"), QStringLiteral("DOMAIN")},
        {QStringLiteral("SQL$EXCEPTIONS"), QStringLiteral("EXCEPTION")},
        {QStringLiteral("SQL$ROLES"), QStringLiteral("ROLE")},
        {QStringLiteral("SQL$CHARSETS"), QStringLiteral("CHARACTER SET")},
        {QStringLiteral("SQL$COLLATIONS"), QStringLiteral("COLLATION")},
        {QStringLiteral("SQL$FILTERS"), QStringLiteral("FILTER")},
    };
    return kinds.value(object);
}

} // namespace

// A whole-number type is written as NUMERIC or DECIMAL when its sub-type is 1 or 2 or its scale is
// negative, and its precision falls back to the widest for that type. For example, an INTEGER with
// sub-type 2, precision 0 and scale -2 gives DECIMAL(9, 2). forceCharset adds the character set
// even where it equals the database's own.
QString DdlText::typeText(const TypeInfo& t, bool forceCharset) const
{
    QString text;
    const bool exact = t.subType == 1 || t.subType == 2 || t.scale < 0;
    auto numeric = [&](int defaultPrecision) {
        const int precision = t.precision > 0 ? t.precision : defaultPrecision;
        return QStringLiteral("%1(%2, %3)")
            .arg(t.subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
            .arg(precision)
            .arg(-t.scale);
    };
    // Firebird 4 keeps BINARY and VARBINARY as OCTETS text of sub-type 1.
    const bool binary = FCatalog.database.onDiskMajor >= 13 && t.charsetId == 1 && t.subType == 1;
    // The character length falls back to the byte length divided by the set's bytes per character,
    // so 40 bytes in a set of 4 bytes per character gives CHAR(10).
    const int bpc = FCatalog.bytesPerCharacter(t.charsetId);
    const int chars = t.charLength > 0 ? t.charLength : t.length / bpc;
    switch (t.fieldType) {
    case SmallInt:
        text = exact ? numeric(4) : QStringLiteral("SMALLINT");
        break;
    case Integer:
        text = exact ? numeric(9) : QStringLiteral("INTEGER");
        break;
    case BigInt:
        text = exact ? numeric(18) : QStringLiteral("BIGINT");
        break;
    case Int128:
        text = exact ? numeric(38) : QStringLiteral("INT128");
        break;
    case DecFloat16:
        text = QStringLiteral("DECFLOAT(16)");
        break;
    case DecFloat34:
        text = QStringLiteral("DECFLOAT(34)");
        break;
    case TimeTz:
        text = QStringLiteral("TIME WITH TIME ZONE");
        break;
    case TimestampTz:
        text = QStringLiteral("TIMESTAMP WITH TIME ZONE");
        break;
    case Double:
        // For DOUBLE, only a negative scale turns it into NUMERIC, with a default precision of 15;
        // unlike the integer kinds, its sub-type alone does not.
        text = t.scale < 0 ? numeric(15) : QStringLiteral("DOUBLE PRECISION");
        break;
    case Float:
        text = QStringLiteral("FLOAT");
        break;
    case Date:
        text = QStringLiteral("DATE");
        break;
    case Time:
        text = QStringLiteral("TIME");
        break;
    case Timestamp:
        text = QStringLiteral("TIMESTAMP");
        break;
    case Boolean:
        text = QStringLiteral("BOOLEAN");
        break;
    case Char:
        // BINARY and VARBINARY are written with the byte length and return at once, so they never
        // get a CHARACTER SET clause.
        if (binary)
            return QStringLiteral("BINARY(%1)").arg(t.length) + dimensionsText(t);
        text = QStringLiteral("CHAR(%1)").arg(chars);
        break;
    case VarChar:
        if (binary)
            return QStringLiteral("VARBINARY(%1)").arg(t.length) + dimensionsText(t);
        text = QStringLiteral("VARCHAR(%1)").arg(chars);
        break;
    case CString:
        text = QStringLiteral("CSTRING(%1)").arg(chars);
        break;
    case Blob:
        text = t.subType == 0   ? QStringLiteral("BLOB SUB_TYPE BINARY")
               : t.subType == 1 ? QStringLiteral("BLOB SUB_TYPE TEXT")
                                : QStringLiteral("BLOB SUB_TYPE %1").arg(t.subType);
        // A segment length of 80 is left out, as is zero or a negative one.
        if (t.segmentLength > 0 && t.segmentLength != 80)
            text += QStringLiteral(" SEGMENT SIZE %1").arg(t.segmentLength);
        break;
    case Quad:
        text = QStringLiteral("QUAD");
        break;
    default:
        text = QStringLiteral("UNKNOWN(%1)").arg(t.fieldType);
        break;
    }
    text += dimensionsText(t);
    // The character set is added only to text types whose set id is known and whose name resolves.
    // Even then it is added only when forced or when it differs from the database's default
    // charset.
    if (isTextType(t) && t.charsetId >= 0) {
        const QString cs = FCatalog.charsetName(t.charsetId);
        if (!cs.isEmpty() && (forceCharset || cs != FCatalog.database.charset))
            text += QStringLiteral(" CHARACTER SET ") + cs;
    }
    return text;
}

QString DdlText::collateText(int charsetId, int collationId) const
{
    // Gives an empty string for a collation id of 0 or below, for a negative charset id, or when
    // the catalog has no name for the pair. Otherwise it gives the clause with a leading space,
    // ready to append.
    if (collationId <= 0 || charsetId < 0)
        return {};
    const QString name = FCatalog.collationName(charsetId, collationId);
    return name.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + identifier(name);
}

QString DdlText::createCollation(const Collation& c) const
{
    // Without a base the server takes the collation of that name from its own list.
    QString s = QStringLiteral("CREATE COLLATION %1 FOR %2").arg(identifier(c.name), c.charsetName);
    if (!c.baseName.isEmpty())
        s += QStringLiteral(" FROM EXTERNAL (%1)").arg(stringLiteral(c.baseName));
    // Attribute bit 1 picks PAD SPACE over NO PAD, bit 2 adds CASE INSENSITIVE and bit 4 adds
    // ACCENT INSENSITIVE, so attributes 3 give " PAD SPACE CASE INSENSITIVE".
    s += (c.attributes & 1) ? QStringLiteral(" PAD SPACE") : QStringLiteral(" NO PAD");
    if (c.attributes & 2)
        s += QStringLiteral(" CASE INSENSITIVE");
    if (c.attributes & 4)
        s += QStringLiteral(" ACCENT INSENSITIVE");
    // Specific attributes go last, as one quoted string.
    if (!c.specificAttributes.isEmpty())
        s += QLatin1Char(' ') + stringLiteral(c.specificAttributes);
    return s;
}

QString DdlText::createDomain(const Domain& d) const
{
    // The domain's COLLATE goes after its default and NOT NULL, taken from the ids of its own
    // type.
    QString s = QStringLiteral("CREATE DOMAIN %1 AS %2").arg(identifier(d.name), typeText(d.type));
    if (!d.defaultSource.isEmpty())
        s += QLatin1Char(' ') + SqlNames::source(d.defaultSource);
    if (d.notNull)
        s += QStringLiteral(" NOT NULL");
    s += collateText(d.type.charsetId, d.type.collationId);
    return s;
}

// A computed column stops after its COMPUTED BY clause, so it never gets a default, NOT NULL or
// COLLATE. With computedPlaceholder set, the type is always written and the expression becomes
// (NULL), which keeps the column's type while alterComputed can supply the real expression later.
QString DdlText::columnDefinition(const Column& c, bool computedPlaceholder) const
{
    QString s = identifier(c.name) + QLatin1Char(' ');
    if (!c.computedSource.isEmpty()) {
        if (computedPlaceholder || !typeFromExpression(c))
            s += typeText(c.type) + QLatin1Char(' ');
        s += QStringLiteral("COMPUTED BY ") +
             (computedPlaceholder ? QStringLiteral("(NULL)") : SqlNames::source(c.computedSource));
        return s;
    }
    // A column on a user domain names the domain instead of a type; identity clauses are written
    // only for columns that have a type of their own.
    if (c.userDomain) {
        s += identifier(c.domain);
    } else {
        s += typeText(c.type);
        if (!c.identitySequence.isEmpty()) {
            s += c.identityAlways ? QStringLiteral(" GENERATED ALWAYS AS IDENTITY")
                                  : QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            QStringList options;
            // Firebird 4 starts at 1 by default, 3.0 at 0; 4.0's isql always names the start.
            if (c.identityStart != 0 || FCatalog.database.onDiskMajor >= 13)
                options << QStringLiteral("START WITH %1").arg(c.identityStart);
            // INCREMENT is written only when it is not 1. With start 0 and increment 1 on an
            // on-disk version below 13, the options stay empty and no parentheses are written.
            if (c.identityIncrement != 1)
                options << QStringLiteral("INCREMENT %1").arg(c.identityIncrement);
            if (!options.isEmpty())
                s += QStringLiteral(" (") + options.join(QLatin1Char(' ')) + QLatin1Char(')');
        }
    }
    if (!c.defaultSource.isEmpty())
        s += QLatin1Char(' ') + SqlNames::source(c.defaultSource);
    if (c.notNull)
        s += QStringLiteral(" NOT NULL");
    // A column's own collation is kept only where it differs from its domain's.
    if (c.collationId >= 0 && !(c.userDomain && c.collationId == c.type.collationId))
        s += collateText(c.type.charsetId, c.collationId);
    else if (!c.userDomain)
        s += collateText(c.type.charsetId, c.type.collationId);
    return s;
}

// Sets a computed column's real expression once the table exists. The TYPE clause is dropped when
// the column carries a collation, for the reason typeFromExpression gives, so that the server
// derives the type again.
QString DdlText::alterComputed(const Relation& r, const Column& c) const
{
    const QString type = typeFromExpression(c) ? QString() : QStringLiteral(" TYPE ") + typeText(c.type);
    return QStringLiteral("ALTER TABLE %1 ALTER %2%3 COMPUTED BY %4")
        .arg(identifier(r.name), identifier(c.name), type, SqlNames::source(c.computedSource));
}

QString DdlText::constraintClause(const Constraint& c) const
{
    // Constraint names starting with INTEG_ get no CONSTRAINT prefix, so the new database names
    // those constraints itself.
    QString s = serverNamed(c.name) ? QString()
                                    : QStringLiteral("CONSTRAINT ") + identifier(c.name) + QLatin1Char(' ');
    // A CHECK returns its stored source as it is and takes no column list and no USING INDEX
    // clause.
    if (c.type == QLatin1String("CHECK"))
        return s + SqlNames::source(c.checkSource);
    s += c.type + QStringLiteral(" (") + names(c.columns) + QLatin1Char(')');
    if (c.type == QLatin1String("FOREIGN KEY")) {
        s += QStringLiteral(" REFERENCES ") + identifier(c.refTable) + QStringLiteral(" (") +
             names(c.refColumns) + QLatin1Char(')');
        // Empty and RESTRICT rules are not written.
        if (!c.updateRule.isEmpty() && c.updateRule != QLatin1String("RESTRICT"))
            s += QStringLiteral(" ON UPDATE ") + c.updateRule;
        if (!c.deleteRule.isEmpty() && c.deleteRule != QLatin1String("RESTRICT"))
            s += QStringLiteral(" ON DELETE ") + c.deleteRule;
    }
    // An index name is written only when it differs from the constraint's name and does not start
    // with RDB$, and a descending index is always written. So a primary key PK_A on an ascending
    // index PK_A gets no USING clause.
    const bool ownIndexName =
        !c.indexName.isEmpty() && c.indexName != c.name && !c.indexName.startsWith(QLatin1String("RDB$"));
    if (ownIndexName || c.descending)
        s += QStringLiteral(" USING ") + (c.descending ? QStringLiteral("DESCENDING ") : QString()) +
             QStringLiteral("INDEX ") + identifier(c.indexName);
    return s;
}

// Constraints follow all columns, kind by kind in the order of constraintKinds, each matched on
// Constraint::type. A constraint whose kind is not listed is left out of this statement.
QString DdlText::createTable(const Relation& r, bool computedPlaceholders,
                             const QStringList& constraintKinds) const
{
    QStringList parts;
    for (const Column& c : r.columns)
        parts.append(columnDefinition(c, computedPlaceholders));
    for (const QString& kind : constraintKinds)
        for (const Constraint& c : r.constraints)
            if (c.type == kind)
                parts.append(constraintClause(c));
    QString s = QStringLiteral("CREATE ");
    // Relation types 4 and 5 make a global temporary table: 4 adds ON COMMIT PRESERVE ROWS and 5
    // adds ON COMMIT DELETE ROWS after the column list.
    if (r.relationType == 4 || r.relationType == 5)
        s += QStringLiteral("GLOBAL TEMPORARY ");
    s += QStringLiteral("TABLE ") + identifier(r.name);
    if (!r.externalFile.isEmpty())
        s += QStringLiteral(" EXTERNAL FILE ") + stringLiteral(r.externalFile);
    // Each column and constraint goes on its own line, indented by four spaces.
    s += QStringLiteral(" (\n    ") + parts.join(QStringLiteral(",\n    ")) + QLatin1Char(')');
    if (r.relationType == 4)
        s += QStringLiteral("\nON COMMIT PRESERVE ROWS");
    else if (r.relationType == 5)
        s += QStringLiteral("\nON COMMIT DELETE ROWS");
    if (!r.sqlSecurity.isEmpty())
        s += QLatin1Char('\n') + securityClause(r.sqlSecurity);
    return s;
}

QString DdlText::createView(const Relation& r) const
{
    // A view always lists every column's name explicitly, followed by its stored select text.
    QStringList cols;
    for (const Column& c : r.columns)
        cols.append(identifier(c.name));
    return QStringLiteral("CREATE VIEW %1 (%2) AS\n%3")
        .arg(identifier(r.name), cols.join(QStringLiteral(", ")), SqlNames::source(r.viewSource));
}

QString DdlText::createIndex(const Index& ix) const
{
    QString s = QStringLiteral("CREATE ");
    if (ix.unique)
        s += QStringLiteral("UNIQUE ");
    if (ix.descending)
        s += QStringLiteral("DESCENDING ");
    s += QStringLiteral("INDEX ") + identifier(ix.name) + QStringLiteral(" ON ") + identifier(ix.relation);
    // An expression index appends its expression unchanged, without SqlNames::source, and writes
    // no column list.
    if (!ix.expression.isEmpty())
        return s + QStringLiteral(" COMPUTED BY ") + ix.expression;
    return s + QStringLiteral(" (") + names(ix.columns) + QLatin1Char(')');
}

QString DdlText::createSequence(const Sequence& s) const
{
    QString text = QStringLiteral("CREATE SEQUENCE ") + identifier(s.name);
    // Only a start other than 0 and an increment other than 1 are written.
    if (s.initialValue != 0)
        text += QStringLiteral(" START WITH %1").arg(s.initialValue);
    if (s.increment != 1)
        text += QStringLiteral(" INCREMENT BY %1").arg(s.increment);
    return text;
}

QString DdlText::createException(const Exception& e) const
{
    return QStringLiteral("CREATE EXCEPTION %1 %2").arg(identifier(e.name), stringLiteral(e.message));
}

// When returnArgument is non-zero, that argument stays in the argument list and RETURNS PARAMETER
// names its position. When it is zero, the argument at position 0 is the result: it is taken out
// of the list and its type is written after RETURNS.
QString DdlText::declareExternalFunction(const Routine& f) const
{
    QStringList args;
    const Argument* result = nullptr;
    for (const Argument& a : f.arguments) {
        if (a.position == f.returnArgument && (f.returnArgument != 0 || a.position == 0)) {
            if (a.position == 0)
                result = &a;
            if (f.returnArgument == 0)
                continue;
        }
        QString t = typeText(a.type);
        // Mechanism 0 adds BY VALUE, 2 adds BY DESCRIPTOR and 5 adds NULL; any other mechanism
        // adds nothing.
        if (a.mechanism == 0)
            t += QStringLiteral(" BY VALUE");
        else if (a.mechanism == 2)
            t += QStringLiteral(" BY DESCRIPTOR");
        else if (a.mechanism == 5)
            t += QStringLiteral(" NULL");
        args.append(t);
    }
    QString s = QStringLiteral("DECLARE EXTERNAL FUNCTION ") + identifier(f.name);
    if (!args.isEmpty())
        s += QStringLiteral("\n    ") + args.join(QStringLiteral(", "));
    if (f.returnArgument != 0) {
        s += QStringLiteral("\nRETURNS PARAMETER %1").arg(f.returnArgument);
    } else if (result) {
        s += QStringLiteral("\nRETURNS ") + typeText(result->type);
        // A negative mechanism on the result adds FREE_IT, and its absolute value picks the
        // passing clause, so -2 gives BY DESCRIPTOR FREE_IT.
        const int m = result->mechanism < 0 ? -result->mechanism : result->mechanism;
        if (m == 0)
            s += QStringLiteral(" BY VALUE");
        else if (m == 2)
            s += QStringLiteral(" BY DESCRIPTOR");
        if (result->mechanism < 0)
            s += QStringLiteral(" FREE_IT");
    }
    // The entry point and the module are always written as quoted strings, even when they are
    // empty.
    s += QStringLiteral("\nENTRY_POINT %1 MODULE_NAME %2")
             .arg(stringLiteral(f.entryPoint), stringLiteral(f.moduleName));
    return s;
}

// Writes TYPE OF COLUMN when both relation and field are set, else the domain (prefixed with TYPE
// OF when typeOf is set), else the plain type. A nameless argument starts with its type, as a
// function result does. A default is written only when withDefault is set.
QString DdlText::argumentText(const Argument& a, bool withDefault) const
{
    QString s = a.name.isEmpty() ? QString() : identifier(a.name) + QLatin1Char(' ');
    if (!a.relationName.isEmpty() && !a.fieldName.isEmpty())
        s += QStringLiteral("TYPE OF COLUMN ") + identifier(a.relationName) + QLatin1Char('.') +
             identifier(a.fieldName);
    else if (a.userDomain)
        s += (a.typeOf ? QStringLiteral("TYPE OF ") : QString()) + identifier(a.domain);
    else
        s += typeText(a.type);
    if (a.notNull)
        s += QStringLiteral(" NOT NULL");
    // As for columns: the parameter's own collation, else the one its implicit domain keeps.
    if (a.collationId >= 0 && !(a.userDomain && a.collationId == a.type.collationId))
        s += collateText(a.type.charsetId, a.collationId);
    else if (!a.userDomain && a.relationName.isEmpty())
        s += collateText(a.type.charsetId, a.type.collationId);
    if (withDefault && !a.defaultSource.isEmpty())
        s += QLatin1Char(' ') + SqlNames::source(a.defaultSource);
    return s;
}

// routineStub and routineBody both build on this header, so the two write the same signature. For
// a function, the argument at position 0 is the result; inputs keep their defaults and outputs
// never do. Output parameters are written only when no function result was found.
QString DdlText::routineHeader(const Routine& r) const
{
    QStringList inputs, outputs;
    const Argument* result = nullptr;
    for (const Argument& a : r.arguments) {
        if (r.isFunction && a.position == 0)
            result = &a;
        else if (a.output)
            outputs.append(argumentText(a, false));
        else
            inputs.append(argumentText(a, true));
    }
    QString s =
        (r.isFunction ? QStringLiteral("FUNCTION ") : QStringLiteral("PROCEDURE ")) + identifier(r.name);
    if (!inputs.isEmpty())
        s += QStringLiteral(" (") + inputs.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (r.isFunction && result) {
        s += QStringLiteral("\nRETURNS ") + argumentText(*result, false);
        if (r.deterministic)
            s += QStringLiteral(" DETERMINISTIC");
    } else if (!outputs.isEmpty()) {
        s += QStringLiteral("\nRETURNS (") + outputs.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!r.sqlSecurity.isEmpty())
        s += QLatin1Char('\n') + securityClause(r.sqlSecurity);
    return s;
}

QString DdlText::routineStub(const Routine& r) const
{
    // The stub body is EXIT, or SUSPEND for a procedure of procedureType 1. This gives a routine
    // with its full header whose body uses no other object.
    QString body = QStringLiteral("AS\nBEGIN\n  EXIT;\nEND");
    if (!r.isFunction && r.procedureType == 1)
        body = QStringLiteral("AS\nBEGIN\n  SUSPEND;\nEND");
    return QStringLiteral("CREATE ") + routineHeader(r) + QLatin1Char('\n') + body;
}

QString DdlText::routineBody(const Routine& r, bool alter) const
{
    QString s =
        (alter ? QStringLiteral("ALTER ") : QStringLiteral("CREATE ")) + routineHeader(r) + QLatin1Char('\n');
    // A routine with an engine is external: its body is EXTERNAL NAME with the entry point, and
    // r.source is not used.
    if (!r.engine.isEmpty())
        return s + QStringLiteral("EXTERNAL NAME %1 ENGINE %2")
                       .arg(stringLiteral(r.entryPoint), identifier(r.engine));
    return s + QStringLiteral("AS\n") + SqlNames::source(r.source);
}

QString DdlText::createPackage(const Package& p) const
{
    // The SQL SECURITY clause goes on the CREATE PACKAGE line itself, before AS.
    const QString security =
        p.sqlSecurity.isEmpty() ? QString() : QLatin1Char(' ') + securityClause(p.sqlSecurity);
    return QStringLiteral("CREATE PACKAGE %1%2\nAS\n%3")
        .arg(identifier(p.name), security, SqlNames::source(p.headerSource));
}

QString DdlText::createPackageBody(const Package& p) const
{
    return QStringLiteral("CREATE PACKAGE BODY %1\nAS\n%2")
        .arg(identifier(p.name), SqlNames::source(p.bodySource));
}

QString DdlText::triggerTypeText(quint64 type)
{
    // This branch handles DDL triggers: bit 0 chooses AFTER, and each other set bit names an event
    // from kDdlEvents. A type with the top bit set falls through to the other branches.
    if ((type & kTriggerDdl) && !(type & kTriggerDb) && type < (quint64(1) << 63)) {
        const QString when = (type & 1) ? QStringLiteral("AFTER") : QStringLiteral("BEFORE");
        // Setting bit 0 on both sides makes the full mask match for BEFORE and AFTER alike.
        if ((type | 1) == (kAnyDdl | 1))
            return when + QStringLiteral(" ANY DDL STATEMENT");
        QStringList events;
        for (int bit = 1; bit < int(std::size(kDdlEvents)); ++bit)
            if (kDdlEvents[bit] && (type & (quint64(1) << bit)))
                events.append(QLatin1String(kDdlEvents[bit]));
        return when + QLatin1Char(' ') + events.join(QStringLiteral(" OR "));
    }
    if (type & kTriggerDb) {
        static const char* const db[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                         "TRANSACTION ROLLBACK"};
        // For a database trigger, the type without the kTriggerDb bit indexes the event list, so
        // 0x2000 gives ON CONNECT and 0x2002 gives ON TRANSACTION START.
        const quint64 n = type & ~kTriggerDb;
        return QStringLiteral("ON ") + QLatin1String(n < std::size(db) ? db[n] : "CONNECT");
    }
    static const char* const actions[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    // Table trigger types are decoded from type + 1. Bit 0 of that value picks AFTER, and each
    // two-bit slot from bit 1 up names an action (1 INSERT, 2 UPDATE, 3 DELETE). For example, type
    // 17 gives v = 18, binary 10010: bit 0 is clear, slot 1 holds 1 and slot 2 holds 2, so the
    // result is BEFORE INSERT OR UPDATE.
    const quint64 v = type + 1;
    QStringList events;
    for (int slot = 1; slot <= 3; ++slot) {
        const quint64 action = (v >> (slot * 2 - 1)) & 3;
        if (action)
            events.append(QLatin1String(actions[action]));
    }
    return ((v & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ")) +
           events.join(QStringLiteral(" OR "));
}

QString DdlText::createTrigger(const Trigger& t) const
{
    QString s = QStringLiteral("CREATE TRIGGER ") + identifier(t.name);
    // Only a trigger with a relation gets a FOR clause.
    if (!t.relation.isEmpty())
        s += QStringLiteral(" FOR ") + identifier(t.relation);
    // Every trigger states ACTIVE or INACTIVE and its POSITION explicitly.
    s += QLatin1Char('\n') + (t.inactive ? QStringLiteral("INACTIVE ") : QStringLiteral("ACTIVE ")) +
         triggerTypeText(t.type) + QStringLiteral(" POSITION %1\n").arg(t.position);
    if (!t.sqlSecurity.isEmpty())
        s += securityClause(t.sqlSecurity) + QLatin1Char('\n');
    if (!t.engine.isEmpty())
        return s + QStringLiteral("EXTERNAL NAME %1 ENGINE %2")
                       .arg(stringLiteral(t.entryPoint), identifier(t.engine));
    return s + SqlNames::source(t.source);
}

// The statement is chosen first by the first letter of the privilege code, then by the object
// type, and an empty result means no statement for that privilege. For example, code U with field
// PRICE on table ITEMS gives GRANT UPDATE (PRICE) ON ITEMS followed by the grantee.
QString DdlText::grant(const Privilege& p) const
{
    const QString to = QStringLiteral(" TO ") + grantee(p);
    const QString withGrant = p.grantOption == 1 ? QStringLiteral(" WITH GRANT OPTION") : QString();
    const QChar code = p.privilege.isEmpty() ? QChar() : p.privilege.front();
    // Code M is role membership, with the object as the role. Any non-zero grant option adds WITH
    // ADMIN OPTION, whereas the other cases add WITH GRANT OPTION only for exactly 1.
    if (code == u'M')
        return QStringLiteral("GRANT ") + identifier(p.object) + to +
               (p.grantOption != 0 ? QStringLiteral(" WITH ADMIN OPTION") : QString());
    if (code == u'C' || code == u'L' || code == u'O') {
        const QString kind = ddlObjectKind(p.object);
        if (kind.isEmpty())
            return {};
        const QString verb = code == u'C'   ? QStringLiteral("CREATE ")
                             : code == u'L' ? QStringLiteral("ALTER ANY ")
                                            : QStringLiteral("DROP ANY ");
        return QStringLiteral("GRANT ") + verb + kind + to + withGrant;
    }
    // Object types 0 and 1 take the letters S, I, U, D and R, each optionally limited to one
    // column; any other letter on them gives an empty string.
    switch (p.objectType) {
    case 0:
    case 1: {
        static const QHash<QChar, QString> verbs{{u'S', QStringLiteral("SELECT")},
                                                 {u'I', QStringLiteral("INSERT")},
                                                 {u'U', QStringLiteral("UPDATE")},
                                                 {u'D', QStringLiteral("DELETE")},
                                                 {u'R', QStringLiteral("REFERENCES")}};
        QString verb = verbs.value(code);
        if (verb.isEmpty())
            return {};
        if (!p.field.isEmpty())
            verb += QStringLiteral(" (") + identifier(p.field) + QLatin1Char(')');
        return QStringLiteral("GRANT ") + verb + QStringLiteral(" ON ") + identifier(p.object) + to +
               withGrant;
    }
    // The procedure, function, package, sequence and exception cases ignore the privilege letter
    // and write EXECUTE or USAGE.
    case 5:
        return QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + identifier(p.object) + to + withGrant;
    case 15:
        return QStringLiteral("GRANT EXECUTE ON FUNCTION ") + identifier(p.object) + to + withGrant;
    case 18:
        return QStringLiteral("GRANT EXECUTE ON PACKAGE ") + identifier(p.object) + to + withGrant;
    case 14:
        return QStringLiteral("GRANT USAGE ON SEQUENCE ") + identifier(p.object) + to + withGrant;
    case 7:
        return QStringLiteral("GRANT USAGE ON EXCEPTION ") + identifier(p.object) + to + withGrant;
    default:
        return {};
    }
}

QString DdlText::comment(const QString& kind, const QString& name, const QString& text) const
{
    // With an empty name the kind stands alone after COMMENT ON, and the text is always written as
    // a quoted string.
    const QString target = name.isEmpty() ? kind : kind + QLatin1Char(' ') + name;
    return QStringLiteral("COMMENT ON %1 IS %2").arg(target, stringLiteral(text));
}

} // namespace meta
