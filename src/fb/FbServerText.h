#pragma once

// Firebird 4 types (INT128, NUMERIC/DECIMAL(19..38), DECFLOAT, time zones) that the 3.0 client
// library cannot decode. Every attachment asks the server to send them as text; the catalog
// tells which table and view columns they really are.

#include "FbStatement.h"

#include <QHash>
#include <QString>

namespace fb {
class Transaction;
}

namespace fb::detail {

// isc_dpb_set_bind, unknown to the 3.0 headers; a 3.0 engine skips it.
constexpr unsigned char dpbSetBind = 93;
inline constexpr char serverTextBinding[] = "int128 to varchar;decfloat to varchar;time zone to varchar";

// Types of RDB$FIELDS.RDB$FIELD_TYPE.
enum CatalogType : int {
    catalogDecFloat16 = 24,
    catalogDecFloat34 = 25,
    catalogInt128 = 26,
    catalogTimeTz = 28,
    catalogTimestampTz = 29,
};

// The declared types of one connection's table and view columns that arrive as text,
// read once per relation and only on databases of on-disk format 13 (Firebird 4) or later.
class DeclaredTypes
{
public:
    // Marks the columns of `columns` that are such types with their kind and declared type.
    void apply(Connection& connection, Transaction& transaction, QList<ColumnInfo>& columns);
    // After DDL: types may have changed.
    void clear() { FRelations.clear(); }

private:
    struct Declared
    {
        int type = 0;
        int subType = 0;
        int scale = 0;
        int precision = 0;
    };
    using Fields = QHash<QString, Declared>;
    const Fields& fieldsOf(Connection& connection, Transaction& transaction, const QString& relation);

    int FOds = -1; // unknown until a candidate column shows up
    bool FReading = false;
    QHash<QString, Fields> FRelations;
};

// A 4.0 server writes a TIMESTAMP WITH TIME ZONE of a RETURNING clause as "03-FEB-2001 4:05:06.7000
// zone" and of a SELECT as "2001-02-03 04:05:06.7000 zone": the first is rewritten as the second.
QString isoTimestampText(const QString& text);

// The on-disk format's major version of the attached database.
int odsMajor(const Connection& connection);

} // namespace fb::detail
