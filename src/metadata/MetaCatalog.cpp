/*
 * Reads a database's catalog from the server's RDB$ system tables into MetaCatalog's lists, for a
 * whole database, one table or one procedure. read() keeps the connection and transaction and
 * calls the readers in an order that later ones rely on. readFacts fills the character sets,
 * collations and array bounds that TypeInfo and the collation lookups use. readRelations builds
 * FRelationIndex, which constraints and indexes use to drop rows of relations left out, and
 * readSequences then fills the identity values of columns already read. Every statement goes
 * through MetaQuery; several readers merge kinds of rows into one union with a kind column K, and
 * short blob texts arrive inline as bytes in a companion "_S" column.
 */
#include "MetaCatalog.h"

#include "FbConnection.h"
#include "FbStatement.h"
#include "SqlIdentifiers.h"
#include "SqlNames.h"

#include <algorithm>

namespace meta {

namespace {

// RDB$<digits>: the domain the server made for one column or parameter.
bool implicitDomain(const QString& name)
{
    // "RDB$" alone and any name with a different prefix are not implicit; the bare prefix would
    // otherwise pass the digit loop with nothing to check.
    if (!name.startsWith(QLatin1String("RDB$")) || name.size() == 4)
        return false;
    // Every character after the prefix must be a digit: "RDB$1234" is implicit, while "RDB$USER"
    // is not and stays a named domain.
    for (qsizetype i = 4; i < name.size(); ++i)
        if (!name.at(i).isDigit())
            return false;
    return true;
}

// The type columns of an RDB$FIELDS row aliased f; TypeInfo reads them back by alias.
const QString kTypeColumns = QStringLiteral(
    "f.rdb$field_type FT, f.rdb$field_sub_type FST, f.rdb$field_length FL, f.rdb$field_scale FSC, "
    "f.rdb$field_precision FP, f.rdb$character_length FCL, f.rdb$character_set_id FCS, "
    "f.rdb$collation_id FCO, f.rdb$segment_length FSEG, f.rdb$field_name FNAME");

// RDB$SQL_SECURITY: true DEFINER, false INVOKER, null when not set.
QString securityText(const fb::Value& v)
{
    // A null flag gives an empty string, so callers can tell "not set" apart from either setting.
    if (v.isNull())
        return {};
    return v.toBool() ? QStringLiteral("DEFINER") : QStringLiteral("INVOKER");
}

} // namespace

// One catalog statement in the extraction's transaction; every statement sent is counted.
class MetaQuery
{
public:
    // Opening the statement in the constructor means a MetaQuery is ready to fetch as soon as it
    // exists; all the readers just loop on next().
    MetaQuery(MetaCatalog& catalog, const QString& sql, const QString& parameter = {})
        : FCatalog(catalog), FStatement(*catalog.FConnection, *catalog.FTransaction)
    {
        // Every parameter marker receives the same text, so the SQL may repeat "?" in several
        // union branches and each one is filtered on the same name. An empty parameter is bound
        // when the statement has markers but the caller passed nothing.
        FStatement.prepare(sql);
        // Unions filter each branch on the same name.
        for (int i = 0; i < FStatement.parameterCount(); ++i)
            FStatement.setParameter(i, fb::Value::fromText(parameter));
        // Raised once for each MetaQuery, before the open, so FStatements counts the statements
        // this extraction sends.
        ++FCatalog.FStatements;
        FStatement.open();
    }

    // Returns false once the result set is exhausted; the readers loop on it until then.
    bool next() { return FStatement.fetch(); }

    QString text(QStringView column) const
    {
        // Catalog names are fixed-width CHAR columns padded with blanks, so they are trimmed on
        // the right before use or comparison.
        return SqlNames::trimRight(FStatement.value(column).toString());
    }
    // Blob sources keep their leading blanks and line breaks. A short one comes inline, as
    // the bytes of column_S (see inlineText), decoded as the blob would be.
    QString source(QStringView column) const
    {
        // columnIndex is checked against zero, so a column with no "_S" companion falls through to
        // the plain blob read.
        const int inlined = FStatement.columnIndex(column.toString() + QLatin1String("_S"));
        // Example: a 40-byte default has DEF null and DEF_S holding its 40 bytes, which are
        // decoded with the character set of the DEF column. A 300-byte default has DEF_S null and
        // is read from the blob in DEF.
        if (inlined >= 0 && !FStatement.isNull(inlined))
            return SqlNames::trimRight(
                FStatement.decodeAs(FStatement.columnIndex(column), FStatement.value(inlined).toBytes()));
        const fb::Value v = FStatement.value(column);
        // A null blob (no default, no description) gives an empty string, as does a source whose
        // inline and blob columns are both null.
        return v.isNull() ? QString() : SqlNames::trimRight(v.toString());
    }
    // A null column yields ifNull, so callers choose the value that stands for "not set" in the
    // catalog, for example 1 for an absent increment.
    qint64 number(QStringView column, qint64 ifNull = 0) const
    {
        const fb::Value v = FStatement.value(column);
        return v.isNull() ? ifNull : v.toInt64();
    }
    // Narrows the 64-bit value to int; it is used for flags, ids, sizes and positions.
    int integer(QStringView column, int ifNull = 0) const { return int(number(column, ifNull)); }
    bool isNull(QStringView column) const { return FStatement.value(column).isNull(); }
    QString security(QStringView column) const { return securityText(FStatement.value(column)); }

    // Reads the columns named in kTypeColumns, so the statement must select them under those
    // aliases. Array bounds are looked up by the field's name (FNAME) in the map built by
    // readFacts; a non-array field gets an empty list.
    TypeInfo type(const QHash<QString, QList<QPair<int, int>>>& dimensions) const
    {
        TypeInfo t;
        t.fieldType = integer(u"FT");
        t.subType = integer(u"FST");
        t.length = integer(u"FL");
        t.scale = integer(u"FSC");
        t.precision = integer(u"FP");
        t.charLength = integer(u"FCL");
        // A null character set becomes -1 rather than 0, so "no character set" is not mistaken for
        // the set whose id is 0.
        t.charsetId = integer(u"FCS", -1);
        t.collationId = integer(u"FCO");
        t.segmentLength = integer(u"FSEG");
        t.dimensions = dimensions.value(text(u"FNAME"));
        return t;
    }

private:
    MetaCatalog& FCatalog;
    fb::Statement FStatement;
};

namespace {

// The condition is appended after a space, so it must carry its own "where" or "and" to fit the
// SQL before it.
QString scoped(const QString& sql, const QString& condition, bool apply)
{
    return apply ? sql + QLatin1Char(' ') + condition : sql;
}

// Reading a blob costs two round trips on a remote server, and a table's defaults, checks and
// comments are mostly short: those come as bytes in alias_S (OCTETS: the server leaves them
// untouched), and the blob column alias holds only the long ones.
constexpr int kInlineBytes = 255;

// Selects the blob only when it is longer than kInlineBytes; a null blob has a null length, so
// this column and its "_S" partner are both null.
QString inlineText(const QString& blob, const QString& alias)
{
    return QStringLiteral("case when octet_length(%1) > %3 then %1 end %2")
        .arg(blob, alias)
        .arg(kInlineBytes);
}

// The cast to OCTETS keeps the bytes as the server stores them; MetaQuery::source later decodes
// them with the blob column's character set. Example: a 255-byte text is inlined, a 256-byte one
// is not.
QString inlineBytes(const QString& blob, const QString& alias)
{
    return QStringLiteral(
               "case when octet_length(%1) <= %3 then cast(%1 as varchar(%3) character set octets) end %2_S")
        .arg(blob, alias)
        .arg(kInlineBytes);
}

// Fills the "_S" slot of a union branch that has no inline text, keeping the branches' column
// lists the same in count and type.
QString noInlineBytes(const QString& alias)
{
    return QStringLiteral("cast(null as varchar(%2) character set octets) %1_S").arg(alias).arg(kInlineBytes);
}

} // namespace

// The connection and transaction are stored first because every MetaQuery takes them from here.
// The on-disk major version is set before any reader runs, since laterColumn checks it while the
// SQL is being built.
void MetaCatalog::read(fb::Connection& connection, fb::Transaction& transaction, const Scope& scope)
{
    FConnection = &connection;
    FTransaction = &transaction;
    database.onDiskMajor = connection.onDiskMajor();
    // Runs first in every scope: the character sets, collations and array bounds it fills are used
    // while reading columns, parameters and collations.
    readFacts(scope);
    switch (scope.kind) {
    case Scope::Kind::Table:
        // Relations come before constraints because readConstraints uses FRelationIndex to keep
        // only the rows of relations that were read.
        readRelations(scope);
        readConstraints(scope);
        break;
    // One procedure needs only its own routine data; readRoutines narrows its statements to that
    // name.
    case Scope::Kind::Procedure:
        readRoutines(scope);
        break;
    case Scope::Kind::Database:
        readDomains();
        readRelations(scope);
        readConstraints(scope);
        // Indexes, like constraints, need FRelationIndex; sequences come after relations so
        // identity columns already exist when their current values are set.
        readIndexes();
        readSequences(scope);
        readExceptions();
        readRoutines(scope);
        readPackages();
        readTriggers();
        readRoles();
        readPrivileges();
        readViewDependencies();
        break;
    }
}

// Lists the character sets whose default collation differs from the set's own name, as (set,
// collation) pairs sorted by set name and then collation. Sets with no default collation are
// skipped.
QList<QPair<QString, QString>> MetaCatalog::changedDefaultCollations() const
{
    QList<QPair<QString, QString>> out;
    for (const Charset& c : FCharsets)
        if (!c.defaultCollation.isEmpty() && c.defaultCollation != c.name)
            out.append({c.name, c.defaultCollation});
    std::sort(out.begin(), out.end());
    return out;
}

int MetaCatalog::bytesPerCharacter(int id) const
{
    // An id missing from FCharsets, or a stored count of zero, still gives 1, so callers can
    // divide by the result or multiply by it safely.
    return std::max(1, FCharsets.value(id).bytesPerCharacter);
}

QString MetaCatalog::collationName(int charsetId, int collationId) const
{
    // Linear search: a collation is found only by its pair of set id and collation id. The result
    // is empty when no pair matches.
    for (const Collation& c : collations)
        if (c.charsetId == charsetId && c.id == collationId)
            return c.name;
    return {};
}

QString MetaCatalog::laterColumn(const QString& column, const QString& null) const
{
    // Yields a column that exists only from on-disk major 13, or the given null expression for
    // older files, so one statement text works on both. Example: with major 12,
    // "d.rdb$sql_security" is replaced by "cast(null as boolean)".
    return database.onDiskMajor >= 13 ? column : null;
}

const Relation* MetaCatalog::relation(const QString& name) const
{
    const auto it = FRelationIndex.find(name);
    // Returns a pointer into relations, or null for a relation that was not read in this scope.
    return it == FRelationIndex.end() ? nullptr : &relations.at(*it);
}

void MetaCatalog::readFacts(const Scope& scope)
{
    const bool wholeDatabase = scope.kind == Scope::Kind::Database;
    const bool oneTable = scope.kind == Scope::Kind::Table;
    // The database row, character sets, collations and array bounds in one statement: a
    // table's DDL needs them all, and each statement is a round trip on a remote server.
    enum Kind { DatabaseRow, CharsetRow, CollationRow, DimensionRow };
    // The file, page size, dialect and comment head the whole database's script only; the
    // monitoring snapshot that gives them is not taken for one table or procedure.
    const QString databaseRow =
        wholeDatabase
            ? QStringLiteral(
                  "select 0 K, d.rdb$character_set_name NM, m.mon$page_size I1, m.mon$sql_dialect I2, "
                  "cast(null as integer) I3, cast(null as integer) I4, m.mon$database_name S1, "
                  "d.rdb$description B1, cast(null as blob sub_type text character set unicode_fss) B2, "
                  "%1 SEC, cast(null as varchar(255) character set unicode_fss) S2 "
                  "from rdb$database d cross join mon$database m ")
            : QStringLiteral("select 0 K, d.rdb$character_set_name NM, cast(null as integer) I1, "
                             "cast(null as integer) I2, cast(null as integer) I3, cast(null as integer) I4, "
                             "cast(null as varchar(255) character set unicode_fss) S1, "
                             "cast(null as blob sub_type text character set unicode_fss) B1, "
                             "cast(null as blob sub_type text character set unicode_fss) B2, %1 SEC, "
                             "cast(null as varchar(255) character set unicode_fss) S2 from rdb$database d ");
    // One table's DDL needs only the character sets, collations and bounds of its own columns
    // (and the database's character set): the other rows would cost more fetches.
    const QString columnSets =
        QStringLiteral("(select f.rdb$character_set_id from rdb$relation_fields rf join rdb$fields f on "
                       "f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = cast(? as "
                       "varchar(255)))");
    // For one table, the database's own character set is also fetched, because typeText compares a
    // column's set with it.
    const QString tableCharsets =
        QStringLiteral("where rdb$character_set_id in %1 or rdb$character_set_name = (select "
                       "rdb$character_set_name from rdb$database) ")
            .arg(columnSets);
    const QString tableCollations = QStringLiteral("where rdb$character_set_id in %1 ").arg(columnSets);
    const QString tableFields =
        QStringLiteral("where rdb$field_name in (select rf.rdb$field_source from rdb$relation_fields rf "
                       "where rf.rdb$relation_name = cast(? as varchar(255))) ");
    // All four row kinds share one column layout; each branch places its values at the aliases
    // that the switch below reads for that kind. The three scope filters are added only for one
    // table, and each one holds a "?" that is bound to the table name.
    MetaQuery q(
        *this,
        databaseRow.arg(
            laterColumn(QStringLiteral("d.rdb$sql_security"), QStringLiteral("cast(null as boolean)"))) +
            QStringLiteral(
                "union all select 1, rdb$character_set_name, rdb$character_set_id, rdb$bytes_per_character, "
                "null, null, rdb$default_collate_name, null, null, null, null from rdb$character_sets %1"
                "union all select 2, rdb$collation_name, rdb$collation_id, rdb$character_set_id, "
                "rdb$collation_attributes, coalesce(rdb$system_flag, 0), rdb$base_collation_name, "
                "rdb$description, "
                "case when octet_length(rdb$specific_attributes) > 255 then rdb$specific_attributes end, "
                "null, "
                "case when octet_length(rdb$specific_attributes) <= 255 "
                "then cast(rdb$specific_attributes as varchar(255) character set unicode_fss) end "
                "from rdb$collations %2"
                "union all select 3, rdb$field_name, rdb$lower_bound, rdb$upper_bound, rdb$dimension, null, "
                "null, null, null, null, null from rdb$field_dimensions %3"
                "order by 1, 2, 5")
                .arg(oneTable ? tableCharsets : QString(), oneTable ? tableCollations : QString(),
                     oneTable ? tableFields : QString()),
        oneTable ? scope.name : QString());
    // Rows are ordered by kind, then name, then I3, so character sets arrive before collations,
    // and a field's bounds come in dimension order. Example: field RDB$12 with two dimensions
    // gives its first and second bound pairs in that order.
    while (q.next()) {
        // The kind value from column K selects how the row's shared columns are read; the enum
        // order matches the numbers used in the SQL.
        switch (q.integer(u"K")) {
        case DatabaseRow:
            database.charset = q.text(u"NM");
            // A database with no default character set is treated as NONE, so typeText always has
            // a name to compare with.
            if (database.charset.isEmpty())
                database.charset = QStringLiteral("NONE");
            // Page size, dialect, file name and description are null outside whole-database scope;
            // dialect then falls back to 3 and page size to 0.
            database.description = q.source(u"B1");
            database.pageSize = q.integer(u"I1");
            database.dialect = q.integer(u"I2", 3);
            database.fileName = q.text(u"S1");
            database.sqlSecurity = q.security(u"SEC");
            break;
        case CharsetRow: {
            Charset c;
            c.id = q.integer(u"I1");
            c.name = q.text(u"NM");
            // A null byte count is read as 1.
            c.bytesPerCharacter = q.integer(u"I2", 1);
            c.defaultCollation = q.text(u"S1");
            FCharsets.insert(c.id, c);
            break;
        }
        case CollationRow: {
            Collation c;
            c.name = q.text(u"NM");
            c.id = q.integer(u"I1");
            c.charsetId = q.integer(u"I2");
            // The charsets' rows have already been read because of the order by kind, so the name
            // lookup can find this collation's set.
            c.charsetName = charsetName(c.charsetId); // the character sets' rows come first
            c.baseName = q.text(u"S1");
            c.attributes = q.integer(u"I3");
            // Short attributes come inline: a blob is two more round trips on a remote server.
            c.specificAttributes = q.isNull(u"S2") ? q.source(u"B2") : q.text(u"S2");
            c.description = q.source(u"B1");
            c.system = q.integer(u"I4") != 0;
            collations.append(c);
            break;
        }
        case DimensionRow:
            // FDimensions maps a field name to its (lower, upper) bounds, one pair per dimension,
            // in the order fetched; type() looks fields up by name here.
            FDimensions[q.text(u"NM")].append({q.integer(u"I1"), q.integer(u"I2")});
            break;
        }
    }
}

// Domains made by the server (named RDB$...) and system domains are left out of the query; only
// user-made domains are read.
void MetaCatalog::readDomains()
{
    MetaQuery q(*this, QStringLiteral("select ") + kTypeColumns +
                           QStringLiteral(", f.rdb$null_flag NN, f.rdb$default_source DEF, "
                                          "f.rdb$validation_source CHK, f.rdb$computed_source CMP, "
                                          "f.rdb$description DSC from rdb$fields f "
                                          "where coalesce(f.rdb$system_flag, 0) = 0 and f.rdb$field_name "
                                          "not starting 'RDB$' order by f.rdb$field_name"));
    while (q.next()) {
        Domain d;
        d.name = q.text(u"FNAME");
        // Uses FDimensions, so array domains get their bounds; readFacts must have run before
        // this.
        d.type = q.type(FDimensions);
        d.notNull = q.integer(u"NN") != 0;
        d.defaultSource = q.source(u"DEF");
        d.checkSource = q.source(u"CHK");
        d.computedSource = q.source(u"CMP");
        d.description = q.source(u"DSC");
        domains.append(d);
    }
}

// Relation rows have K 0 and column rows K 1; ordering by name, then kind, then position puts each
// relation's row just before its columns, in position order. For one table, both branches are
// filtered on its name.
void MetaCatalog::readRelations(const Scope& scope)
{
    // Each relation's row, then its columns: one statement for both. The relation's blobs
    // are read once, not on every column's row as a join would read them.
    const bool one = scope.kind == Scope::Kind::Table;
    // %1 takes the alias of the branch's table, so each branch of the union is filtered on its own
    // relation_name column.
    const QString byName = QStringLiteral("where %1.rdb$relation_name = cast(? as varchar(255))");
    MetaQuery q(
        *this,
        scoped(
            QStringLiteral(
                "select 1 K, rf.rdb$relation_name REL, rf.rdb$field_position POS, "
                "cast(null as integer) RT, cast(null as blob sub_type text character set unicode_fss) VS, "
                "cast(null as varchar(255) character set unicode_fss) EF, "
                "cast(null as integer) SYS, rf.rdb$field_name NM, "
                "rf.rdb$field_source SRC, rf.rdb$collation_id RCO, rf.rdb$null_flag NN, "
                "%1, %2, rf.rdb$generator_name GEN, g.rdb$initial_value GINIT, %3, %4, "
                "coalesce(f.rdb$system_flag, 0) FSYS, ")
                    .arg(inlineText(QStringLiteral("rf.rdb$default_source"), QStringLiteral("DEF")),
                         inlineText(QStringLiteral("rf.rdb$description"), QStringLiteral("DSC")),
                         inlineText(QStringLiteral("f.rdb$computed_source"), QStringLiteral("CMP")),
                         inlineText(QStringLiteral("f.rdb$default_source"), QStringLiteral("FDEF"))) +
                kTypeColumns + QLatin1String(", ") +
                laterColumn(QStringLiteral("rf.rdb$identity_type"),
                            QStringLiteral("cast(null as smallint)")) +
                QStringLiteral(" IDT, ") +
                laterColumn(QStringLiteral("g.rdb$generator_increment"),
                            QStringLiteral("cast(null as integer)")) +
                QStringLiteral(" GINC, cast(null as boolean) SEC, ") +
                QStringList{inlineBytes(QStringLiteral("rf.rdb$default_source"), QStringLiteral("DEF")),
                            inlineBytes(QStringLiteral("rf.rdb$description"), QStringLiteral("DSC")),
                            inlineBytes(QStringLiteral("f.rdb$computed_source"), QStringLiteral("CMP")),
                            inlineBytes(QStringLiteral("f.rdb$default_source"), QStringLiteral("FDEF"))}
                    .join(QStringLiteral(", ")) +
                QStringLiteral(" from rdb$relation_fields rf "
                               "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                               "left join rdb$generators g on g.rdb$generator_name = rf.rdb$generator_name"),
            byName.arg(QStringLiteral("rf")), one) +
            scoped(QStringLiteral(
                       " union all select 0, r.rdb$relation_name, null, coalesce(r.rdb$relation_type, 0), "
                       "r.rdb$view_source, r.rdb$external_file, coalesce(r.rdb$system_flag, 0), "
                       "null, null, null, null, null, %1, null, null, null, null, null, "
                       "null, null, null, null, null, null, null, null, null, null, null, null, ")
                           .arg(inlineText(QStringLiteral("r.rdb$description"), QStringLiteral("DSC"))) +
                       laterColumn(QStringLiteral("r.rdb$sql_security"), QStringLiteral("null")) +
                       QStringLiteral(", null, %1, null, null from rdb$relations r")
                           .arg(inlineBytes(QStringLiteral("r.rdb$description"), QStringLiteral("DSC"))),
                   byName.arg(QStringLiteral("r")), one) +
            QStringLiteral(" order by 2, 1, 3"),
        scope.name);
    // Index into relations of the relation whose columns are being read; -1 while the current
    // relation is being skipped.
    int current = -1;
    while (q.next()) {
        // Relation rows read their own columns (RT, VS, EF, SYS, SEC); the column-only slots of
        // these rows are null.
        if (q.integer(u"K") == 0) {
            Relation r;
            r.name = q.text(u"REL");
            r.relationType = q.integer(u"RT");
            r.viewSource = q.source(u"VS");
            r.externalFile = q.text(u"EF");
            r.description = q.source(u"DSC");
            r.system = q.integer(u"SYS") != 0;
            r.sqlSecurity = q.security(u"SEC");
            // Cleared before the skip test so the columns of a skipped relation do not attach to
            // the previous one.
            current = -1;
            // System relations are kept only when the scope asks for system objects, or when that
            // one table was asked for by name.
            if (r.system && !scope.system && !one)
                continue;
            current = int(relations.size());
            // FRelationIndex maps a name to its position in relations; readConstraints,
            // readIndexes and relation() rely on it.
            FRelationIndex.insert(r.name, current);
            relations.append(r);
            continue;
        }
        // Columns of a relation left out, or of none at all.
        if (current < 0 || relations.at(current).name != q.text(u"REL"))
            continue;
        Column c;
        c.name = q.text(u"NM");
        c.domain = q.text(u"SRC");
        // A user table's column may take a system domain (RDB$USER): written by its name too.
        c.userDomain =
            !implicitDomain(c.domain) && (q.integer(u"FSYS") == 0 || !relations.at(current).system);
        c.type = q.type(FDimensions);
        // A column with no collation of its own gets -1, which keeps "unset" apart from collation
        // 0.
        c.collationId = q.integer(u"RCO", -1);
        c.notNull = q.integer(u"NN") != 0;
        c.defaultSource = q.source(u"DEF");
        // A column without its own default takes its domain's default only when the domain is not
        // written by name, since a named domain would carry that default itself.
        if (c.defaultSource.isEmpty() && !c.userDomain)
            c.defaultSource = q.source(u"FDEF");
        c.computedSource = q.source(u"CMP");
        c.identitySequence = q.text(u"GEN");
        // Non-identity columns get 0 here, since the left join leaves GINIT null.
        c.identityStart = q.number(u"GINIT");
        // A null IDT (no identity, or an older file) defaults to 1, so identityAlways is false;
        // only 0 sets it.
        c.identityAlways = q.integer(u"IDT", 1) == 0;
        // Older files have no increment column, so GINC is null there and the increment is read as
        // 1.
        c.identityIncrement = q.integer(u"GINC", 1);
        c.description = q.source(u"DSC");
        relations[current].columns.append(c);
    }
}

// Segment rows come first (kind 0) so each key row can look up the columns of its own index and of
// the index it references. Keys and checks of relations not in FRelationIndex are dropped.
void MetaCatalog::readConstraints(const Scope& scope)
{
    // Key index segments, keys and checks in one statement; the segments come first so the
    // keys find their columns and those of the keys they reference.
    enum Kind { SegmentRow, KeyRow, CheckRow };
    // For one table, each branch is filtered on its name; the branch of referenced segments binds
    // the same name twice.
    const bool one = scope.kind == Scope::Kind::Table;
    const QString relFilter = QStringLiteral("and rc.rdb$relation_name = cast(? as varchar(255))");
    MetaQuery q(
        *this,
        scoped(QStringLiteral(
                   "select 0 K, s.rdb$index_name O1, s.rdb$field_position O2, "
                   "cast(null as varchar(63) character set unicode_fss) O3, s.rdb$field_name FN, "
                   "cast(null as varchar(63) character set unicode_fss) CT, cast(null as integer) IT, "
                   "cast(null as varchar(63) character set unicode_fss) UR, "
                   "cast(null as varchar(63) character set unicode_fss) DR, "
                   "cast(null as varchar(63) character set unicode_fss) RREL, "
                   "cast(null as varchar(63) character set unicode_fss) RIX, "
                   "cast(null as blob sub_type text character set unicode_fss) SRC, %1 "
                   "from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                   "where coalesce(i.rdb$system_flag, 0) = 0")
                   .arg(noInlineBytes(QStringLiteral("SRC"))),
               QStringLiteral("and i.rdb$relation_name = cast(? as varchar(255))"), one) +
            // One table's foreign keys also need the columns of the keys they reference, each once;
            // an OR of both in one condition would read every segment of the database.
            (one ? QStringLiteral(
                       " union all select 0, s.rdb$index_name, s.rdb$field_position, null, "
                       "s.rdb$field_name, null, null, null, null, null, null, null, null from "
                       "(select distinct uq.rdb$index_name IX from rdb$relation_constraints fk "
                       "join rdb$ref_constraints refc on refc.rdb$constraint_name = fk.rdb$constraint_name "
                       "join rdb$relation_constraints uq on uq.rdb$constraint_name = refc.rdb$const_name_uq "
                       "where fk.rdb$relation_name = cast(? as varchar(255)) "
                       "and uq.rdb$relation_name <> cast(? as varchar(255))) r "
                       "join rdb$index_segments s on s.rdb$index_name = r.IX")
                 : QString()) +
            scoped(
                QStringLiteral(
                    " union all select 1, rc.rdb$relation_name, case rc.rdb$constraint_type when 'PRIMARY "
                    "KEY' "
                    "then 0 when 'UNIQUE' then 1 else 2 end, rc.rdb$constraint_name, rc.rdb$index_name, "
                    "rc.rdb$constraint_type, coalesce(i.rdb$index_type, 0), refc.rdb$update_rule, "
                    "refc.rdb$delete_rule, ri.rdb$relation_name, ri.rdb$index_name, null, null "
                    "from rdb$relation_constraints rc "
                    "left join rdb$indices i on i.rdb$index_name = rc.rdb$index_name "
                    "left join rdb$ref_constraints refc on refc.rdb$constraint_name = rc.rdb$constraint_name "
                    "left join rdb$relation_constraints uq on uq.rdb$constraint_name = "
                    "refc.rdb$const_name_uq "
                    "left join rdb$indices ri on ri.rdb$index_name = uq.rdb$index_name "
                    "where rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')"),
                relFilter, one) +
            // A check is kept as two triggers; the one before insert carries its text.
            scoped(QStringLiteral(
                       " union all select 2, rc.rdb$relation_name, 0, rc.rdb$constraint_name, null, "
                       "null, null, null, null, null, null, %1, %2 "
                       "from rdb$relation_constraints rc "
                       "join rdb$check_constraints cc on cc.rdb$constraint_name = rc.rdb$constraint_name "
                       "join rdb$triggers t on t.rdb$trigger_name = cc.rdb$trigger_name "
                       "where rc.rdb$constraint_type = 'CHECK' and t.rdb$trigger_type = 1")
                       .arg(inlineText(QStringLiteral("t.rdb$trigger_source"), QStringLiteral("SRC")),
                            inlineBytes(QStringLiteral("t.rdb$trigger_source"), QStringLiteral("SRC"))),
                   relFilter, one) +
            QStringLiteral(" order by 1, 2, 3, 4"),
        scope.name);
    // Maps an index name to its column names, in field-position order as the rows arrive.
    QHash<QString, QStringList> segments;
    // Ordered by kind, then relation name, then 0/1/2 for primary key, unique and foreign key,
    // then constraint name, so each relation's primary key is listed before its unique keys and
    // foreign keys.
    while (q.next()) {
        const int kind = q.integer(u"K");
        if (kind == SegmentRow) {
            // O1 holds the index name for segment rows, and the relation name for key and check
            // rows.
            segments[q.text(u"O1")].append(q.text(u"FN"));
            continue;
        }
        // Key and check rows of relations not read (a skipped system table, say) are dropped here.
        const auto it = FRelationIndex.find(q.text(u"O1"));
        if (it == FRelationIndex.end())
            continue;
        Constraint c;
        c.name = q.text(u"O3");
        if (kind == CheckRow) {
            c.type = QStringLiteral("CHECK");
            // The check's text comes from its trigger's source, inline when short.
            c.checkSource = q.source(u"SRC");
        } else {
            c.type = q.text(u"CT");
            // For key rows, FN carries the constraint's index name, not a field name.
            c.indexName = q.text(u"FN");
            // Index type 1 marks a descending index; the null case was turned into 0 in the SQL.
            c.descending = q.integer(u"IT") == 1;
            c.columns = segments.value(c.indexName);
            c.refTable = q.text(u"RREL");
            // The referenced key's columns come from its index's segments, which the one-table
            // statement adds for other tables. For primary and unique keys RIX is null, so
            // refColumns is empty.
            c.refColumns = segments.value(q.text(u"RIX"));
            c.updateRule = q.text(u"UR");
            c.deleteRule = q.text(u"DR");
        }
        relations[*it].constraints.append(c);
    }
}

// Reads user indexes that back no constraint; constraint indexes are written with their keys.
// Segments are read first in their own statement, ordered by position, so each index gets its
// columns in order.
void MetaCatalog::readIndexes()
{
    QHash<QString, QStringList> segments;
    {
        MetaQuery q(
            *this, QStringLiteral("select s.rdb$index_name IX, s.rdb$field_name FN from rdb$index_segments s "
                                  "join rdb$indices i on i.rdb$index_name = s.rdb$index_name "
                                  "where coalesce(i.rdb$system_flag, 0) = 0 and not exists (select 1 from "
                                  "rdb$relation_constraints rc where rc.rdb$index_name = i.rdb$index_name) "
                                  "order by s.rdb$index_name, s.rdb$field_position"));
        while (q.next())
            segments[q.text(u"IX")].append(q.text(u"FN"));
    }
    MetaQuery q(*this,
                QStringLiteral("select i.rdb$index_name NM, i.rdb$relation_name REL, i.rdb$unique_flag UQ, "
                               "i.rdb$index_type IT, i.rdb$index_inactive INA, i.rdb$expression_source EXPR, "
                               "i.rdb$description DSC from rdb$indices i "
                               "where coalesce(i.rdb$system_flag, 0) = 0 and not exists (select 1 from "
                               "rdb$relation_constraints rc where rc.rdb$index_name = i.rdb$index_name) "
                               "order by 2, 1"));
    while (q.next()) {
        Index ix;
        ix.name = q.text(u"NM");
        ix.relation = q.text(u"REL");
        // Indexes on relations that were not read, such as skipped system tables, are dropped.
        if (!FRelationIndex.contains(ix.relation))
            continue;
        ix.unique = q.integer(u"UQ") == 1;
        ix.descending = q.integer(u"IT") == 1;
        ix.inactive = q.integer(u"INA") == 1;
        // An expression index keeps its text here; its column list from segments is then usually
        // empty.
        ix.expression = q.source(u"EXPR");
        ix.columns = segments.value(ix.name);
        ix.description = q.source(u"DSC");
        indexes.append(ix);
    }
}

// The execute block reads every sequence with its current value in one statement. System flag 1
// rows are included only when the scope asks for system objects.
void MetaCatalog::readSequences(const Scope& scope)
{
    // GEN_ID takes the sequence as an identifier; the server runs one inner query per
    // sequence, so the values still cost a single statement from here.
    MetaQuery q(
        *this,
        QStringLiteral(
            "execute block returns (NM varchar(63) character set unicode_fss, INI bigint, INC integer, "
            "SYS integer, DSC blob sub_type text character set unicode_fss, VAL bigint) as "
            "begin "
            "  for select rdb$generator_name, rdb$initial_value, rdb$generator_increment, "
            "      coalesce(rdb$system_flag, 0), rdb$description from rdb$generators "
            "      where coalesce(rdb$system_flag, 0) <> 1 or %1 = 1 order by 1 "
            "      into :NM, :INI, :INC, :SYS, :DSC do "
            "  begin "
            "    NM = trim(trailing from NM); "
            "    VAL = null; "
            "    if (SYS <> 1) then "
            "      execute statement 'select gen_id(\"' || replace(NM, '\"', '\"\"') || '\", 0) "
            "from rdb$database' into :VAL; "
            "    suspend; "
            "  end "
            "end")
            .arg(scope.system ? 1 : 0));
    // Current values by sequence name, kept also for identity sequences that are not listed, so
    // their columns can be given values below.
    QHash<QString, qint64> values;
    while (q.next()) {
        Sequence s;
        s.name = q.text(u"NM");
        s.initialValue = q.number(u"INI");
        s.increment = q.integer(u"INC", 1);
        // VAL stays null for system-flag-1 sequences, whose value is not read, and is then taken
        // as 0.
        s.value = q.number(u"VAL");
        s.description = q.source(u"DSC");
        const int sys = q.integer(u"SYS");
        s.system = sys != 0;
        values.insert(s.name, s.value);
        // Identity sequences belong to their columns.
        if (sys != 6)
            sequences.append(s);
    }
    // Runs after readRelations so every identity column already exists; a column whose sequence
    // was not read gets 0.
    for (Relation& r : relations)
        for (Column& c : r.columns)
            if (!c.identitySequence.isEmpty())
                c.identityValue = values.value(c.identitySequence);
}

// Exceptions with a system flag other than 0 are not read; the message is trimmed text, the
// description may be a long blob.
void MetaCatalog::readExceptions()
{
    MetaQuery q(*this,
                QStringLiteral("select rdb$exception_name NM, rdb$message MSG, rdb$description DSC "
                               "from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0 order by 1"));
    while (q.next())
        exceptions.append({q.text(u"NM"), q.text(u"MSG"), q.source(u"DSC")});
}

void MetaCatalog::readRoutines(const Scope& scope)
{
    // For one procedure, functions are not read at all and the procedure statements are filtered
    // on its name.
    const bool one = scope.kind == Scope::Kind::Procedure;
    // %1 is the mechanism column, which differs between function arguments and procedure
    // parameters; AM is then read as typeOf.
    const QString argumentColumns = QStringLiteral(
        "a.rdb$default_source DEF, a.rdb$collation_id ACO, a.rdb$null_flag NN, a.rdb$field_name CFN, "
        "a.rdb$relation_name CREL, a.rdb$description DSC, coalesce(a.%1, 0) AM, ");
    // Arguments are kept under "F:" or "P:" plus the routine's name, so a function and a procedure
    // with the same name keep separate lists.
    QHash<QString, QList<Argument>> arguments;
    auto readArgument = [this](const MetaQuery& q, bool userDomain) {
        Argument a;
        a.name = q.text(u"NM");
        a.position = q.integer(u"POS");
        a.domain = q.text(u"FNAME");
        // Only a named, non-implicit domain counts as a user domain; a legacy argument with no
        // field source gets an empty domain and so false.
        a.userDomain = userDomain && !a.domain.isEmpty() && !implicitDomain(a.domain);
        a.relationName = q.text(u"CREL");
        a.fieldName = q.text(u"CFN");
        // Mechanism value 1 sets typeOf; together with relationName and fieldName it describes an
        // argument typed after a table column.
        a.typeOf = q.integer(u"AM") == 1;
        a.type = q.type(FDimensions);
        a.collationId = q.integer(u"ACO", -1);
        a.notNull = q.integer(u"NN") != 0;
        a.defaultSource = q.source(u"DEF");
        a.description = q.source(u"DSC");
        return a;
    };
    // Legacy and PSQL functions outside packages; a legacy argument with no field source has no
    // domain row, so coalesce falls back to the argument row's own type columns.
    if (!one) {
        // A legacy function keeps its argument types in the argument row itself.
        MetaQuery q(
            *this,
            QStringLiteral(
                "select a.rdb$function_name RN, a.rdb$argument_position POS, a.rdb$mechanism MECH, "
                "a.rdb$argument_name NM, ") +
                argumentColumns.arg(QStringLiteral("rdb$argument_mechanism")) +
                QStringLiteral(
                    "coalesce(f.rdb$field_type, a.rdb$field_type) FT, "
                    "coalesce(f.rdb$field_sub_type, a.rdb$field_sub_type) FST, "
                    "coalesce(f.rdb$field_length, a.rdb$field_length) FL, "
                    "coalesce(f.rdb$field_scale, a.rdb$field_scale) FSC, "
                    "coalesce(f.rdb$field_precision, a.rdb$field_precision) FP, "
                    "coalesce(f.rdb$character_length, a.rdb$character_length) FCL, "
                    "coalesce(f.rdb$character_set_id, a.rdb$character_set_id) FCS, f.rdb$collation_id FCO, "
                    "f.rdb$segment_length FSEG, a.rdb$field_source FNAME from rdb$function_arguments a "
                    "left join rdb$fields f on f.rdb$field_name = a.rdb$field_source "
                    "where a.rdb$package_name is null and coalesce(a.rdb$system_flag, 0) = 0 "
                    "order by a.rdb$function_name, a.rdb$argument_position"));
        while (q.next()) {
            Argument a = readArgument(q, true);
            // Only function arguments carry a passing mechanism; procedure parameters have none.
            a.mechanism = q.integer(u"MECH");
            arguments[QStringLiteral("F:") + q.text(u"RN")].append(a);
        }
        // Functions are read after their arguments so each routine can take its list from the
        // arguments map at once.
        MetaQuery f(
            *this,
            QStringLiteral("select rdb$function_name NM, rdb$module_name MODN, rdb$entrypoint EP, "
                           "rdb$return_argument RA, rdb$function_source SRC, rdb$engine_name ENG, "
                           "coalesce(rdb$legacy_flag, 0) LEG, coalesce(rdb$deterministic_flag, 0) DET, "
                           "rdb$description DSC, ") +
                laterColumn(QStringLiteral("rdb$sql_security"), QStringLiteral("cast(null as boolean)")) +
                QStringLiteral(" SEC from rdb$functions where rdb$package_name is null and "
                               "coalesce(rdb$system_flag, 0) = 0 order by 1"));
        while (f.next()) {
            Routine r;
            r.isFunction = true;
            r.name = f.text(u"NM");
            r.moduleName = f.text(u"MODN");
            r.entryPoint = f.text(u"EP");
            // The return argument's position; for legacy functions it names which argument row is
            // the result.
            r.returnArgument = f.integer(u"RA");
            r.source = f.source(u"SRC");
            r.engine = f.text(u"ENG");
            r.legacy = f.integer(u"LEG") == 1;
            r.deterministic = f.integer(u"DET") == 1;
            r.description = f.source(u"DSC");
            r.sqlSecurity = f.security(u"SEC");
            r.arguments = arguments.value(QStringLiteral("F:") + r.name);
            functions.append(r);
        }
    }
    // Added to the parameters' and procedures' statements only for one procedure; both filter on
    // alias p.
    const QString procFilter = QStringLiteral("and p.rdb$procedure_name = cast(? as varchar(255))");
    {
        // The join on procedures with "is not distinct from" on package names keeps only
        // parameters of package-less procedures, matching where two packages share a procedure
        // name.
        MetaQuery q(
            *this,
            scoped(QStringLiteral("select a.rdb$procedure_name RN, a.rdb$parameter_number POS, "
                                  "a.rdb$parameter_type PTY, a.rdb$parameter_name NM, ") +
                       argumentColumns.arg(QStringLiteral("rdb$parameter_mechanism")) + kTypeColumns +
                       QStringLiteral(" from rdb$procedure_parameters a "
                                      "join rdb$fields f on f.rdb$field_name = a.rdb$field_source "
                                      "join rdb$procedures p on p.rdb$procedure_name = a.rdb$procedure_name "
                                      "and p.rdb$package_name is not distinct from a.rdb$package_name "
                                      "where a.rdb$package_name is null"),
                   procFilter, one) +
                QStringLiteral(" order by a.rdb$procedure_name, a.rdb$parameter_type, "
                               "a.rdb$parameter_number"),
            scope.name);
        // Ordered by name, then parameter type, then number: each procedure's inputs come before
        // its outputs, each in position order.
        while (q.next()) {
            Argument a = readArgument(q, true);
            // Parameter type 1 marks an output; anything else is an input.
            a.output = q.integer(u"PTY") == 1;
            arguments[QStringLiteral("P:") + q.text(u"RN")].append(a);
        }
    }
    // Read after all parameters so each procedure takes its list from the arguments map; a
    // procedure without parameters gets an empty list.
    MetaQuery p(
        *this,
        scoped(
            QStringLiteral("select p.rdb$procedure_name NM, coalesce(p.rdb$procedure_type, 0) PT, "
                           "p.rdb$procedure_source SRC, p.rdb$engine_name ENG, p.rdb$entrypoint EP, "
                           "p.rdb$description DSC, ") +
                laterColumn(QStringLiteral("p.rdb$sql_security"), QStringLiteral("cast(null as boolean)")) +
                QStringLiteral(" SEC from rdb$procedures p where p.rdb$package_name is null "
                               "and coalesce(p.rdb$system_flag, 0) = 0"),
            procFilter, one) +
            QStringLiteral(" order by 1"),
        scope.name);
    while (p.next()) {
        Routine r;
        r.name = p.text(u"NM");
        // A null procedure type is read as 0.
        r.procedureType = p.integer(u"PT");
        r.source = p.source(u"SRC");
        r.engine = p.text(u"ENG");
        r.entryPoint = p.text(u"EP");
        r.description = p.source(u"DSC");
        r.sqlSecurity = p.security(u"SEC");
        r.arguments = arguments.value(QStringLiteral("P:") + r.name);
        procedures.append(r);
    }
}

// Packages are read first, then one union collects comments on their procedures, functions and
// parameters. Each comment row is attached to its package through byName, which holds a position
// in packages.
void MetaCatalog::readPackages()
{
    MetaQuery q(
        *this,
        QStringLiteral("select rdb$package_name NM, rdb$package_header_source HS, "
                       "rdb$package_body_source BS, rdb$description DSC, "
                       "coalesce(rdb$valid_body_flag, 0) VB, ") +
            laterColumn(QStringLiteral("rdb$sql_security"), QStringLiteral("cast(null as boolean)")) +
            QStringLiteral(" SEC from rdb$packages where coalesce(rdb$system_flag, 0) = 0 order by 1"));
    QHash<QString, qsizetype> byName;
    while (q.next()) {
        byName.insert(q.text(u"NM"), packages.size());
        // Field order follows Package's members: name, header, body, description, valid-body flag,
        // an empty comments list filled below, and SQL security.
        packages.append({q.text(u"NM"),
                         q.source(u"HS"),
                         q.source(u"BS"),
                         q.source(u"DSC"),
                         q.integer(u"VB") != 0,
                         {},
                         q.security(u"SEC")});
    }
    // Comments on what the packages hold, all in one statement.
    MetaQuery c(
        *this,
        QStringLiteral(
            "select rdb$package_name PK, 0 K, rdb$procedure_name RN, "
            "cast(null as varchar(63) character set unicode_fss) AN, rdb$description DSC "
            "from rdb$procedures where rdb$package_name is not null and rdb$description is not null "
            "union all select rdb$package_name, 1, rdb$function_name, null, rdb$description "
            "from rdb$functions where rdb$package_name is not null and rdb$description is not null "
            "union all select rdb$package_name, 2, rdb$procedure_name, rdb$parameter_name, rdb$description "
            "from rdb$procedure_parameters where rdb$package_name is not null "
            "and rdb$description is not null "
            "union all select rdb$package_name, 3, rdb$function_name, rdb$argument_name, rdb$description "
            "from rdb$function_arguments where rdb$package_name is not null and rdb$description is not null "
            "and rdb$argument_name is not null order by 1, 2, 3, 4"));
    // Indexed by the K value of each comment row: 0 procedure, 1 function, 2 procedure parameter,
    // 3 function argument.
    static const char* const kinds[] = {"PROCEDURE", "FUNCTION", "PROCEDURE PARAMETER", "PARAMETER"};
    while (c.next()) {
        const auto it = byName.constFind(c.text(u"PK"));
        const int kind = c.integer(u"K");
        // Rows of unread packages or of an unexpected kind are skipped before the array is
        // indexed.
        if (it == byName.cend() || kind < 0 || kind > 3)
            continue;
        // Parts are quoted through sql::identifier and joined by dots: "PKG"."PROC", and for
        // parameters a third part, "PKG"."PROC"."A".
        QString name = sql::identifier(c.text(u"PK")) + QLatin1Char('.') + sql::identifier(c.text(u"RN"));
        if (kind >= 2)
            name += QLatin1Char('.') + sql::identifier(c.text(u"AN"));
        packages[*it].comments.append({QLatin1String(kinds[kind]), name, c.source(u"DSC")});
    }
}

// User triggers of all kinds, ordered by relation, type and sequence so triggers on one relation
// stay together in firing order; database triggers have a null relation.
void MetaCatalog::readTriggers()
{
    MetaQuery q(*this,
                QStringLiteral("select rdb$trigger_name NM, rdb$relation_name REL, rdb$trigger_sequence SEQ, "
                               "rdb$trigger_type TT, rdb$trigger_inactive INA, rdb$trigger_source SRC, "
                               "rdb$engine_name ENG, rdb$entrypoint EP, rdb$description DSC, ") +
                    laterColumn(QStringLiteral("rdb$sql_security"), QStringLiteral("cast(null as boolean)")) +
                    QStringLiteral(" SEC from rdb$triggers where coalesce(rdb$system_flag, 0) = 0 "
                                   "order by rdb$relation_name, rdb$trigger_type, rdb$trigger_sequence, 1"));
    while (q.next()) {
        Trigger t;
        t.name = q.text(u"NM");
        t.relation = q.text(u"REL");
        t.position = q.integer(u"SEQ");
        // The type is read as 64 bits and kept unsigned; triggerTypeText turns it into text.
        t.type = quint64(q.number(u"TT"));
        t.inactive = q.integer(u"INA") == 1;
        t.source = q.source(u"SRC");
        t.engine = q.text(u"ENG");
        t.entryPoint = q.text(u"EP");
        t.description = q.source(u"DSC");
        t.sqlSecurity = q.security(u"SEC");
        triggers.append(t);
    }
}

// System roles are also read, flagged by the system field, so the writer can decide to leave them
// out.
void MetaCatalog::readRoles()
{
    MetaQuery q(*this, QStringLiteral(
                           "select rdb$role_name NM, rdb$description DSC, coalesce(rdb$system_flag, 0) SYS "
                           "from rdb$roles order by 1"));
    while (q.next())
        roles.append({q.text(u"NM"), q.source(u"DSC"), q.integer(u"SYS") != 0});
}

// Rows with no grantor are left out, as are grants a user gave himself, except for rows whose
// privilege is 'M'.
void MetaCatalog::readPrivileges()
{
    // The grants an owner holds on his own objects come with the objects.
    MetaQuery q(*this,
                QStringLiteral(
                    "select rdb$user U, rdb$user_type UT, rdb$privilege P, rdb$grant_option GO, "
                    "rdb$relation_name OBJ, rdb$field_name FN, rdb$object_type OT "
                    "from rdb$user_privileges where rdb$grantor is not null and "
                    "(rdb$user <> rdb$grantor or rdb$privilege = 'M') order by rdb$relation_name, rdb$user, "
                    "rdb$privilege, rdb$field_name"));
    while (q.next()) {
        Privilege p;
        p.user = q.text(u"U");
        p.userType = q.integer(u"UT");
        p.privilege = q.text(u"P");
        p.grantOption = q.integer(u"GO");
        p.object = q.text(u"OBJ");
        p.field = q.text(u"FN");
        // Object type and user type are kept as raw numbers; DdlText::grant returns empty for
        // privileges it does not handle.
        p.objectType = q.integer(u"OT");
        privileges.append(p);
    }
}

// Maps each dependent name to the distinct names it depends on, sorted, for the dependent type
// selected here.
void MetaCatalog::readViewDependencies()
{
    MetaQuery q(*this, QStringLiteral("select distinct rdb$dependent_name V, rdb$depended_on_name D from "
                                      "rdb$dependencies where rdb$dependent_type = 1 order by 1, 2"));
    while (q.next())
        viewDependencies[q.text(u"V")].append(q.text(u"D"));
}

} // namespace meta
