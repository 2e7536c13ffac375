/*
 * Reads an XML data packet into column descriptions and a flat list of cells. The root DATAPACKET
 * holds METADATA, whose FIELDS give each FIELD's name and type, and ROWDATA, whose ROW elements
 * carry one attribute per field. typeOf maps each declared type to a local Type, kindOf maps that
 * Type to a value kind, and parse turns each attribute's text into a value. parseStream walks the
 * XML once and needs the fields before the rows. The two public readers feed it an in-memory
 * buffer or a regular file with a byte limit, and any defect throws std::runtime_error naming the
 * source.
 */
#include "DataPacket.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <stdexcept>

namespace {

enum class Type { Text, Integer, BigInt, Exact, Real, Date, Time, DateTime, Boolean, TextBlob, BinaryBlob };

struct Field
{
    QString name;
    Type type = Type::Text;
};

// Never returns, which lets the lambdas that call it declare a value return type.
[[noreturn]] void fail(const QString& source, const QString& what)
{
    throw std::runtime_error(
        QStringLiteral("%1 is not a readable data packet: %2").arg(source, what).toStdString());
}

Type typeOf(const QString& fieldType, const QString& subType)
{
    const QString t = fieldType.toLower();
    // Declared types match in any letter case; any type starting with "string" is text.
    if (t.startsWith(QLatin1String("string")) || t == QLatin1String("wstring"))
        return Type::Text;
    // These types fit an int; ui4 can exceed that range, so it goes with i8 to BigInt.
    if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4") ||
        t == QLatin1String("ui1") || t == QLatin1String("ui2"))
        return Type::Integer;
    if (t == QLatin1String("i8") || t == QLatin1String("ui4"))
        return Type::BigInt;
    if (t.startsWith(QLatin1String("fixed")))
        return Type::Exact;
    if (t == QLatin1String("r8") || t == QLatin1String("r4") || t == QLatin1String("r10"))
        return Type::Real;
    if (t == QLatin1String("date"))
        return Type::Date;
    if (t == QLatin1String("time"))
        return Type::Time;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime"))
        return Type::DateTime;
    if (t == QLatin1String("boolean"))
        return Type::Boolean;
    // Binary columns carry a SUBTYPE: Text or WideText marks a text BLOB, and anything else marks
    // a binary one.
    if (t == QLatin1String("bin.hex"))
        return subType.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
                       subType.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0
                   ? Type::TextBlob
                   : Type::BinaryBlob;
    // Unknown types keep their text instead of failing.
    return Type::Text; // shown as written
}

fb::ValueKind kindOf(Type type)
{
    switch (type) {
    case Type::Text:
        return fb::ValueKind::Text;
    case Type::Integer:
        return fb::ValueKind::Integer;
    case Type::BigInt:
        return fb::ValueKind::BigInt;
    case Type::Exact:
        return fb::ValueKind::Numeric;
    case Type::Real:
        return fb::ValueKind::Double;
    case Type::Date:
        return fb::ValueKind::Date;
    case Type::Time:
        return fb::ValueKind::Time;
    case Type::DateTime:
        return fb::ValueKind::Timestamp;
    case Type::Boolean:
        return fb::ValueKind::Boolean;
    case Type::TextBlob:
        return fb::ValueKind::TextBlob;
    case Type::BinaryBlob:
        return fb::ValueKind::BinaryBlob;
    }
    return fb::ValueKind::Text;
}

// Times are written as "hh:mm:ss" with optional milliseconds glued on ("12:30:05250").
QTime parseTime(const QString& s)
{
    // The first eight characters must be hh:mm:ss, and any tail is read as milliseconds. For
    // example, "12:30:05250" and "12:30:05.250" both add 250 ms, and a longer tail is cut to its
    // first three digits.
    QTime t = QTime::fromString(s.left(8), QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        return t;
    const QString rest = s.mid(8);
    if (!rest.isEmpty()) {
        bool ok = false;
        const int ms = QString(rest).remove(QLatin1Char('.')).left(3).toInt(&ok);
        // A tail with non-digits makes the whole time invalid.
        if (!ok)
            return QTime();
        t = t.addMSecs(ms);
    }
    return t;
}

fb::Value parse(const Field& field, const QString& text, const QString& source)
{
    // Always throws through fail, naming the field and its text.
    auto bad = [&]() -> fb::Value {
        fail(source, QStringLiteral("\"%1\" is not a valid value for field %2").arg(text, field.name));
    };
    bool ok = false;
    switch (field.type) {
    case Type::Text:
        return fb::Value::fromText(text);
    case Type::Integer: {
        const int n = text.toInt(&ok);
        return ok ? fb::Value::fromInt(n) : bad();
    }
    case Type::BigInt: {
        const qint64 n = text.toLongLong(&ok);
        return ok ? fb::Value::fromBigInt(n) : bad();
    }
    case Type::Exact: {
        const auto v = fb::Value::parseNumeric(text);
        return v ? *v : bad();
    }
    case Type::Real: {
        const double d = text.toDouble(&ok);
        return ok ? fb::Value::fromDouble(d) : bad();
    }
    case Type::Date: {
        // Dates are eight digits, year first, with no separators.
        const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? fb::Value::fromDate(d) : bad();
    }
    case Type::Time: {
        const QTime t = parseTime(text);
        return t.isValid() ? fb::Value::fromTime(t) : bad();
    }
    case Type::DateTime: {
        // A date and a time joined by T; without T the value is the date at midnight.
        const qsizetype sep = text.indexOf(QLatin1Char('T'));
        const QDate d = QDate::fromString(sep < 0 ? text : text.left(sep), QStringLiteral("yyyyMMdd"));
        const QTime t = sep < 0 ? QTime(0, 0) : parseTime(text.mid(sep + 1));
        return d.isValid() && t.isValid() ? fb::Value::fromTimestamp(QDateTime(d, t)) : bad();
    }
    case Type::Boolean: {
        // TRUE and FALSE are accepted in any letter case; anything else, including 1 and 0, is
        // rejected.
        const QString b = text.toUpper();
        if (b == QLatin1String("TRUE"))
            return fb::Value::fromBool(true);
        if (b == QLatin1String("FALSE"))
            return fb::Value::fromBool(false);
        return bad();
    }
    case Type::TextBlob: {
        // BLOB values are base64 text; text BLOBs are decoded as UTF-8, and malformed base64
        // fails.
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1());
        return decoded ? fb::Value::fromTextBlob(QString::fromUtf8(*decoded)) : bad();
    }
    case Type::BinaryBlob: {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1());
        return decoded ? fb::Value::fromBinaryBlob(*decoded) : bad();
    }
    }
    // Reached only for a Type value outside the enumeration.
    return bad();
}

} // namespace

namespace {

// Reads the packet from the device as a stream; fails once more than limit bytes were read.
DataPacket parseStream(QIODevice& device, const QString& source, qint64 limit)
{
    QXmlStreamReader reader(&device);
    auto checkSize = [&] {
        // Called at the start of each ROWDATA child, against the device position, which counts
        // what the XML reader has pulled in so far.
        if (device.pos() > limit)
            fail(source, QStringLiteral("it grew beyond %1 bytes while being read").arg(limit));
    };
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("DATAPACKET"))
        fail(source, QStringLiteral("no DATAPACKET element"));

    DataPacket packet;
    QList<Field> fields;
    QHash<QString, int> byName;
    bool sawFields = false;
    bool sawRows = false;
    // Top-level children other than METADATA and ROWDATA are skipped.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("METADATA")) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("FIELDS")) {
                    reader.skipCurrentElement();
                    continue;
                }
                sawFields = true;
                while (reader.readNextStartElement()) {
                    if (reader.name() == QLatin1String("FIELD")) {
                        const QXmlStreamAttributes a = reader.attributes();
                        Field f;
                        f.name = a.value(QLatin1String("attrname")).toString();
                        if (f.name.isEmpty())
                            fail(source, QStringLiteral("a FIELD without attrname"));
                        f.type = typeOf(a.value(QLatin1String("fieldtype")).toString(),
                                        a.value(QLatin1String("SUBTYPE")).toString());
                        // A repeated attrname points byName at the later field, so a ROW attribute
                        // fills only that field and the earlier one stays NULL.
                        byName.insert(f.name, int(fields.size()));
                        fields.append(f);
                        fb::ColumnInfo c;
                        c.name = f.name;
                        c.alias = f.name;
                        c.kind = kindOf(f.type);
                        packet.columns.append(c);
                    }
                    // Moves past the FIELD's end so the next sibling can be read; children other
                    // than FIELD are skipped the same way.
                    reader.skipCurrentElement();
                }
            }
        } else if (reader.name() == QLatin1String("ROWDATA")) {
            // Rows can only be decoded once their fields are known.
            if (!sawFields)
                fail(source, QStringLiteral("ROWDATA before the FIELDS of METADATA"));
            sawRows = true;
            while (reader.readNextStartElement()) {
                checkSize();
                if (reader.name() == QLatin1String("ROW")) {
                    const size_t start = packet.cells.size();
                    // Every field starts as NULL of its kind, so an attribute missing from a ROW
                    // gives NULL; cells are stored row after row in field order.
                    for (const Field& f : fields)
                        packet.cells.push_back(fb::Value::null(kindOf(f.type)));
                    for (const QXmlStreamAttribute& a : reader.attributes()) {
                        const auto it = byName.constFind(a.name().toString());
                        // Attributes that name no field are ignored.
                        if (it != byName.constEnd())
                            packet.cells[start + size_t(*it)] =
                                parse(fields.at(*it), a.value().toString(), source);
                    }
                }
                reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // Malformed XML ends the loops early, so the reader's error is reported before the structural
    // checks.
    if (reader.hasError())
        fail(source, reader.errorString());
    // A FIELDS element with no FIELD inside counts as missing.
    if (!sawFields || fields.isEmpty())
        fail(source, QStringLiteral("no FIELDS in METADATA"));
    if (!sawRows)
        fail(source, QStringLiteral("no ROWDATA"));
    return packet;
}

} // namespace

DataPacket parseDataPacket(const QByteArray& xml, const QString& source)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    // The limit is never below the buffer's own size, so an in-memory packet is never refused for
    // its length.
    return parseStream(buffer, source, std::max<qint64>(xml.size(), MaxDataPacketBytes));
}

DataPacket readDataPacket(const QString& fileName)
{
    // A device or pipe (/dev/zero, a FIFO) would be read without end: only files are read,
    // and only when their size is known to fit.
    const QFileInfo info(fileName);
    // Directories, devices and pipes are rejected before anything is opened.
    if (!info.isFile())
        throw std::runtime_error(
            QStringLiteral("%1 cannot be read: it is not a regular file.").arg(fileName).toStdString());
    if (info.size() > MaxDataPacketBytes)
        throw std::runtime_error(QStringLiteral("%1 is too large to show: %2 MiB, at most %3 MiB are read.")
                                     .arg(fileName)
                                     .arg((info.size() + (1 << 20) - 1) >> 20)
                                     .arg(MaxDataPacketBytes >> 20)
                                     .toStdString());
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString()).toStdString());
    // The limit is applied again while reading, in case the file grew after its size was checked.
    return parseStream(file, fileName, MaxDataPacketBytes);
}
