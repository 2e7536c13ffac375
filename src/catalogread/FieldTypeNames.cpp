/*
 * Maps the catalog's type names to the captions the browser shows, and appends a length to
 * character types.
 */
#include "FieldTypeNames.h"

#include <array>
#include <utility>

QString FieldTypeName(const QString& catalogTypeName)
{
    // INT128 holds NUMERIC(19..38) as INT64 holds NUMERIC(10..18), and is shown alike.
    static const std::array<std::pair<QLatin1String, QLatin1String>, 10> shown{{
        {QLatin1String("VARYING"), QLatin1String("VarChar")},
        {QLatin1String("TEXT"), QLatin1String("Char")},
        {QLatin1String("LONG"), QLatin1String("Integer")},
        {QLatin1String("SHORT"), QLatin1String("SmallInt")},
        {QLatin1String("INT64"), QLatin1String("Numeric")},
        {QLatin1String("INT128"), QLatin1String("Numeric")},
        {QLatin1String("DATE"), QLatin1String("Date")},
        {QLatin1String("TIME"), QLatin1String("Time")},
        {QLatin1String("TIMESTAMP"), QLatin1String("TimesTamp")},
        {QLatin1String("BLOB"), QLatin1String("Memo")},
    }};
    // Trimmed only for the comparison; an unmapped padded name is returned with its padding.
    const QString name = catalogTypeName.trimmed();
    for (const auto& [catalog, friendly] : shown)
        if (name == catalog)
            return friendly;
    return catalogTypeName;
}

QString SizedFieldTypeName(const QString& catalogTypeName, qint64 fieldLength)
{
    const QString name = FieldTypeName(catalogTypeName);
    // Matched case-insensitively on CHAR, so both VarChar and Char get the length. For example,
    // TEXT with length 10 gives "Char (10)", while LONG gives "Integer" alone.
    if (!name.toUpper().contains(QLatin1String("CHAR")))
        return name;
    return name + QStringLiteral(" (") + QString::number(fieldLength) + QLatin1Char(')');
}
