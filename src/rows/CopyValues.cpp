/*
 * Converts between database values, the fields of the editable in-memory copy and the parameters
 * written back. fieldFor picks a field type for a column, and toField turns a fetched value into
 * what that field stores. toParameter turns a stored or typed value back into a value of the
 * column's kind, and throws when it does not fit. displayText runs toParameter and then
 * CellText::display, so an edited cell looks like a fetched one. isWritable and canCompare decide
 * which columns a writer may set and which may locate a row.
 */
#include "CopyValues.h"

#include "CellText.h"

#include <stdexcept>

namespace CopyValues {

// Kinds not listed, among them Numeric, Time, Timestamp and Text, become String fields, which
// matches the default branch of toField that stores their text.
FieldDef fieldFor(const fb::ColumnInfo& column, const QString& fieldName)
{
    FieldDef def;
    def.name = fieldName;
    switch (column.kind) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
        def.type = FieldType::Integer;
        break;
    case fb::ValueKind::BigInt:
        def.type = FieldType::LargeInt;
        break;
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
        def.type = FieldType::Float;
        break;
    case fb::ValueKind::Date:
        def.type = FieldType::Date;
        break;
    case fb::ValueKind::Boolean:
        def.type = FieldType::Boolean;
        break;
    case fb::ValueKind::TextBlob:
        def.type = FieldType::Memo;
        break;
    case fb::ValueKind::Octets:
    case fb::ValueKind::BinaryBlob:
        def.type = FieldType::Bytes;
        break;
    default: // text, exact numerics and times as text, and what cannot be edited
        def.type = FieldType::String;
        break;
    }
    return def;
}

QVariant toField(const fb::Value& value)
{
    if (value.isNull())
        return {};
    switch (value.kind()) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
        // The unscaled integer is stored; BigInt needs the wider qint64 below.
        return int(value.unscaled());
    case fb::ValueKind::BigInt:
        return qint64(value.unscaled());
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
        return value.toDouble();
    case fb::ValueKind::Date:
        return value.toDate();
    case fb::ValueKind::Boolean:
        return value.toBool();
    case fb::ValueKind::Octets:
    case fb::ValueKind::BinaryBlob: {
        const QByteArray bytes = value.toBytes();
        // Empty bytes become NULL, so an empty OCTETS or BLOB value reads back from the copy as
        // NULL.
        return bytes.isEmpty() ? QVariant() : QVariant(bytes);
    }
    default: {
        // Text, exact numerics and times keep their text (times with all four fraction
        // digits); empty text stays empty text, apart from null.
        const QString text = value.toString();
        // Empty text of a text kind becomes a non-null empty string, so it stays apart from NULL;
        // for other kinds, such as an exact numeric, empty text has no value and is stored as
        // NULL.
        if (text.isEmpty())
            return value.kind() == fb::ValueKind::Text || value.kind() == fb::ValueKind::TextBlob
                       ? QVariant(QString(QLatin1String("")))
                       : QVariant();
        return QVariant(text);
    }
    }
}

fb::Value toParameter(const QVariant& value, const fb::ColumnInfo& column)
{
    if (!value.isValid() || value.isNull())
        return fb::Value();
    // Declared to return fb::Value so it fits either branch of the conditionals below; it always
    // throws, and the message names the column's type and label.
    auto bad = [&]() -> fb::Value {
        throw std::invalid_argument(QStringLiteral("\"%1\" is not a valid %2 value for column %3")
                                        .arg(value.toString(), column.typeName(), column.label())
                                        .toStdString());
    };
    bool ok = true;
    switch (column.kind) {
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer: {
        const int n = value.toInt(&ok);
        return ok ? fb::Value::fromInt(n) : bad();
    }
    case fb::ValueKind::BigInt: {
        const qint64 n = value.toLongLong(&ok);
        return ok ? fb::Value::fromBigInt(n) : bad();
    }
    case fb::ValueKind::Numeric: {
        const auto exact = fb::Value::parseNumeric(value.toString());
        return exact ? *exact : bad();
    }
    case fb::ValueKind::Float: {
        // The copy holds a FLOAT as the double it converts to exactly.
        const double d = value.toDouble(&ok);
        return ok ? fb::Value::fromFloat(float(d)) : bad();
    }
    case fb::ValueKind::Double: {
        const double d = value.toDouble(&ok);
        return ok ? fb::Value::fromDouble(d) : bad();
    }
    case fb::ValueKind::Date:
        // Any variant that does not convert to a valid QDate, such as arbitrary text, is rejected.
        return value.toDate().isValid() ? fb::Value::fromDate(value.toDate()) : bad();
    case fb::ValueKind::Time:
    case fb::ValueKind::Timestamp: {
        // A null result means the text was empty, which is no value here because NULL was handled
        // above; for example "" for a TIME column throws.
        const auto parsed = CellText::parse(value.toString(), column);
        return parsed && !parsed->isNull() ? *parsed : bad();
    }
    case fb::ValueKind::Boolean:
        return fb::Value::fromBool(value.toBool());
    case fb::ValueKind::TextBlob:
        return fb::Value::fromTextBlob(value.toString());
    case fb::ValueKind::Octets:
        return fb::Value::fromOctets(value.toByteArray());
    case fb::ValueKind::BinaryBlob:
        return fb::Value::fromBinaryBlob(value.toByteArray());
    case fb::ValueKind::Text:
        return fb::Value::fromText(value.toString());
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz: {
        // These kinds live as text in String fields, so they are parsed back the same way as
        // times.
        const auto parsed = CellText::parse(value.toString(), column);
        return parsed && !parsed->isNull() ? *parsed : bad();
    }
    default:
        // Kinds not handled above, such as Array and Unsupported, always throw.
        return bad();
    }
}

QString displayText(const QVariant& value, const fb::ColumnInfo& column)
{
    if (!value.isValid() || value.isNull())
        return {};
    // The value goes through the column's kind, so a stored double shows as its shortest exact
    // text, just as the read-only grid shows it.
    try {
        return CellText::display(toParameter(value, column));
    } catch (const std::invalid_argument&) {
        return value.toString(); // typed text not yet known to be valid is shown as typed
    }
}

bool isWritable(const fb::ColumnInfo& column)
{
    return column.kind != fb::ValueKind::Array && column.kind != fb::ValueKind::Unsupported &&
           column.kind != fb::ValueKind::Null;
}

// BLOB columns are writable but cannot appear in an equality WHERE, so writers leave them out of
// row lookup and RETURNING.
bool canCompare(const fb::ColumnInfo& column)
{
    return isWritable(column) && column.kind != fb::ValueKind::TextBlob &&
           column.kind != fb::ValueKind::BinaryBlob;
}

} // namespace CopyValues
