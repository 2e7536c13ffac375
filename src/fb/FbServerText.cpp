/*
 * Recovers the declared types of columns that the server sends as text, and rewrites one timestamp
 * layout into another. apply walks a statement's columns and keeps only VARCHAR columns that name
 * a table column. It reads the database's on-disk major version once, then asks fieldsOf for that
 * relation's fields of the five CatalogType codes and copies their type, subtype, scale and
 * precision onto the column. fieldsOf caches each relation's result until clear(). FReading makes
 * apply return at once while fieldsOf's own lookup statement is running.
 */
#include "FbServerText.h"

#include "FbApi.h"
#include "FbConnection.h"
#include "FbTransaction.h"

#include <QRegularExpression>

namespace fb::detail {

namespace {

// Codes other than the five catalog types give Null.
ValueKind kindOfDeclared(int type)
{
    switch (type) {
    case catalogDecFloat16:
    case catalogDecFloat34:
        return ValueKind::DecFloat;
    case catalogInt128:
        return ValueKind::Int128;
    case catalogTimeTz:
        return ValueKind::TimeTz;
    case catalogTimestampTz:
        return ValueKind::TimestampTz;
    default:
        return ValueKind::Null;
    }
}

// Builds a SQL string literal by doubling each single quote, so a'b becomes 'a''b'.
QString quotedName(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace

QString isoTimestampText(const QString& text)
{
    // Captures day, three-letter uppercase month, year, hour, minutes, seconds, an optional
    // fraction and an optional rest such as the zone; text that does not match comes back
    // unchanged.
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})-([A-Z]{3})-(\\d{1,4}) (\\d{1,2}):(\\d{2}):(\\d{2})(\\.\\d+)?( .*)?$"));
    const QRegularExpressionMatch m = dayFirst.match(text);
    if (!m.hasMatch())
        return text;
    static const QStringList months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // An abbreviation outside the list, such as FOO, also leaves the text unchanged.
    const qsizetype month = months.indexOf(m.captured(2));
    if (month < 0)
        return text;
    // For "03-FEB-2001 4:05:06.7000 zone", the year is padded to 4 digits, FEB (index 1) becomes
    // 02, and day and hour are padded to 2 digits. Minutes, seconds, ".7000" and " zone" are
    // copied as they are, giving "2001-02-03 04:05:06.7000 zone".
    return QStringLiteral("%1-%2-%3 %4:%5:%6%7%8")
        .arg(m.captured(3).toInt(), 4, 10, QLatin1Char('0'))
        .arg(month + 1, 2, 10, QLatin1Char('0'))
        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(4).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(5), m.captured(6), m.captured(7), m.captured(8));
}

int odsMajor(const Connection& connection)
{
    Firebird::IAttachment* attachment = connection.handle();
    if (!attachment)
        return 0;
    Status st;
    const unsigned char items[] = {isc_info_ods_version, isc_info_end};
    unsigned char buffer[32] = {};
    attachment->getInfo(st.get(), sizeof items, items, sizeof buffer, buffer);
    st.check();
    // Returns 0 when there is no attachment or the reply does not start with the requested item.
    if (buffer[0] != isc_info_ods_version)
        return 0;
    // The reply is the item tag, a two-byte little-endian length, then that many little-endian
    // value bytes, of which at most four are read. For example, bytes tag,2,0,13,0 give 13.
    const int length = buffer[1] | (buffer[2] << 8);
    int value = 0;
    for (int i = 0; i < length && i < 4; ++i)
        value |= buffer[3 + i] << (8 * i);
    return value;
}

void DeclaredTypes::apply(Connection& connection, Transaction& transaction, QList<ColumnInfo>& columns)
{
    // FOds of 0 means the version is known to be below 13, so every later call returns here.
    if (FReading || FOds == 0)
        return;
    for (ColumnInfo& c : columns) {
        // Only text columns tied to a relation and a column name can be such types.
        if (c.sqlType != SQL_VARYING || c.relation.isEmpty() || c.name.isEmpty())
            continue;
        // The version is fetched only when the first candidate column appears, then kept.
        if (FOds < 0)
            FOds = connection.onDiskMajor();
        if (FOds < 13) {
            FOds = 0; // 3.0 databases have none of these types
            return;
        }
        const Fields& fields = fieldsOf(connection, transaction, c.relation);
        const auto found = fields.constFind(c.name);
        // Columns absent from the lookup are not of these types and keep what the statement
        // described.
        if (found == fields.constEnd())
            continue;
        c.kind = kindOfDeclared(found->type);
        c.declaredType = found->type;
        c.subType = found->subType;
        c.scale = found->scale;
        c.precision = found->precision;
    }
}

const DeclaredTypes::Fields& DeclaredTypes::fieldsOf(Connection& connection, Transaction& transaction,
                                                     const QString& relation)
{
    // A relation without such columns caches an empty hash, so it is not queried again until
    // clear().
    auto cached = FRelations.constFind(relation);
    if (cached != FRelations.constEnd())
        return *cached;
    Fields fields;
    // FReading is reset on both the normal and the throwing path. A failed lookup caches nothing
    // and rethrows, so the next apply queries again.
    FReading = true;
    try {
        Statement lookup(connection, transaction);
        lookup.prepare(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                           "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_SCALE, 0), "
                           "COALESCE(F.RDB$FIELD_PRECISION, 0) "
                           "FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE RF.RDB$RELATION_NAME = %1 AND F.RDB$FIELD_TYPE IN (24, 25, 26, 28, 29)")
                .arg(quotedName(relation)));
        lookup.open();
        while (lookup.fetch()) {
            Declared d;
            d.type = lookup.value(1).toInt();
            d.subType = lookup.value(2).toInt();
            d.scale = lookup.value(3).toInt();
            d.precision = lookup.value(4).toInt();
            fields.insert(lookup.value(0).toString(), d);
        }
        lookup.close();
    } catch (...) {
        FReading = false;
        throw;
    }
    FReading = false;
    return *FRelations.insert(relation, fields);
}

} // namespace fb::detail
