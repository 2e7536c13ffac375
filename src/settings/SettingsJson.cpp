/*
 * Converts a settings tree to and from the JSON file form. write first streams the tree through
 * CompactWriter straight into bytes. It builds a QJsonDocument through keyToJson only when that
 * output is small or the writer gave up on a string, and then lets Qt serialize it, indented when
 * small and compact otherwise. read parses with QJsonDocument and checks the format marker,
 * version and root object. keyFromJson then walks the object recursively, filling an existing
 * SettingsKey through ensureSubKey and setValue, while valueData turns each typed value back into
 * text or a 32-bit integer.
 */
#include "SettingsJson.h"

#include "SettingsKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// Member names and type tags shared by keyToJson, valueData and keyFromJson; CompactWriter spells
// the same names as literal bytes, so a rename must change both places.
const QString KeyName = QStringLiteral("name");
const QString KeyKeys = QStringLiteral("keys");
const QString KeyValues = QStringLiteral("values");
const QString KeyType = QStringLiteral("type");
const QString KeyData = QStringLiteral("data");
const QString TypeText = QStringLiteral("text");
const QString TypeInteger = QStringLiteral("integer");

// Builds the object for one key without its own name: the caller inserts "name" into each child's
// object, so the root gets none. Recurses depth-first over subkeys in stored order; any content
// that is not text is written as an integer.
QJsonObject keyToJson(const SettingsKey& key)
{
    QJsonArray keys;
    for (const auto& sub : key.subKeys()) {
        QJsonObject o = keyToJson(*sub);
        o.insert(KeyName, sub->name());
        keys.append(o);
    }
    QJsonArray values;
    for (const SettingsValue& v : key.values()) {
        QJsonObject o{{KeyName, v.Name}};
        if (const auto* text = std::get_if<QString>(&v.Content)) {
            o.insert(KeyType, TypeText);
            o.insert(KeyData, *text);
        } else {
            o.insert(KeyType, TypeInteger);
            o.insert(KeyData, std::get<qint32>(v.Content));
        }
        values.append(o);
    }
    return QJsonObject{{KeyKeys, keys}, {KeyValues, values}};
}

// Returns the content, or nullopt when type and data disagree. JSON numbers arrive as doubles, so
// an integer is accepted only when whole and within qint32: 3.0 gives 3, while 3.5, 2147483648 or
// the text "3" under type integer give nullopt.
std::optional<SettingsValue::Data> valueData(const QJsonObject& o)
{
    const QString type = o.value(KeyType).toString();
    const QJsonValue data = o.value(KeyData);
    if (type == TypeText && data.isString())
        return data.toString();
    if (type == TypeInteger && data.isDouble()) {
        const double d = data.toDouble();
        if (d == std::trunc(d) && d >= std::numeric_limits<qint32>::min() &&
            d <= std::numeric_limits<qint32>::max())
            return static_cast<qint32>(d);
    }
    return std::nullopt;
}

// Fills key from o, recursing into subkeys. An absent "keys" or "values" reads as an empty array,
// but a present non-array one fails the read. A subkey needs a non-empty name without a backslash,
// since the backslash separates path parts. The first failure sets problem and stops, leaving what
// was already added in place.
bool keyFromJson(const QJsonObject& o, SettingsKey& key, QString* problem)
{
    const QJsonValue keys = o.value(KeyKeys);
    const QJsonValue values = o.value(KeyValues);
    if ((!keys.isUndefined() && !keys.isArray()) || (!values.isUndefined() && !values.isArray())) {
        *problem = QStringLiteral("key \"%1\" has no list of keys or values").arg(key.name());
        return false;
    }
    for (const QJsonValue& sub : keys.toArray()) {
        const QJsonObject so = sub.toObject();
        const QString name = so.value(KeyName).toString();
        if (!sub.isObject() || name.isEmpty() || name.contains(u'\\')) {
            *problem = QStringLiteral("a subkey of \"%1\" has no valid name").arg(key.name());
            return false;
        }
        // A name repeated in another case (edited by hand) merges into the first one.
        if (!keyFromJson(so, key.ensureSubKey(name), problem))
            return false;
    }
    // A value is skipped when its name is not a string, its data does not match its type, or a
    // value of that name in any case already exists, so the first occurrence wins.
    for (const QJsonValue& v : values.toArray()) {
        const QJsonObject vo = v.toObject();
        const QJsonValue name = vo.value(KeyName);
        const auto data = valueData(vo);
        // Skipped rather than fatal: one odd value should not cost the whole file.
        if (!name.isString() || !data || key.value(name.toString()))
            continue;
        key.setValue(name.toString(), *data);
    }
    return true;
}

// The compact form written straight into bytes, as QJsonDocument writes it (members in name
// order, the same escapes), without building a document: a long script is hundreds of
// thousands of values. Strings QJsonDocument would mend (a lone surrogate) make it give up.
class CompactWriter
{
public:
    // {"keys":[…],"name":"…","values":[…]}: members in name order; the root has no name.
    bool key(const SettingsKey& key, const QString* name = nullptr)
    {
        // Inside each value the members also come in name order (data, name, type), so the bytes
        // match the compact form the document path would produce.
        FOut += "{\"keys\":[";
        bool first = true;
        // Each child gets its stored name. A failure anywhere down the tree returns false at once
        // and leaves FOut partial; write then replaces that output.
        for (const auto& sub : key.subKeys()) {
            if (!first)
                FOut += ',';
            first = false;
            if (!this->key(*sub, &sub->name()))
                return false;
        }
        FOut += "],";
        if (name) {
            FOut += "\"name\":";
            if (!string(*name))
                return false;
            FOut += ',';
        }
        FOut += "\"values\":[";
        first = true;
        for (const SettingsValue& v : key.values()) {
            if (!first)
                FOut += ',';
            first = false;
            FOut += "{\"data\":";
            const auto* text = std::get_if<QString>(&v.Content);
            if (text) {
                if (!string(*text))
                    return false;
            } else {
                // Integers are written as plain decimal digits without quotes, e.g. -42.
                FOut += QByteArray::number(std::get<qint32>(v.Content));
            }
            FOut += ",\"name\":";
            if (!string(v.Name))
                return false;
            FOut += text ? ",\"type\":\"text\"}" : ",\"type\":\"integer\"}";
        }
        FOut += "]}";
        return true;
    }

    // Moves the buffer out rather than copying what may be many megabytes.
    QByteArray take() { return std::move(FOut); }
    // Appends a NUL-terminated literal unchanged; write uses it for the envelope around the root
    // key.
    void raw(const char* text) { FOut += text; }

private:
    // Writes text as a quoted JSON string, or returns false without writing when it holds a
    // surrogate that is not part of a valid pair.
    bool string(const QString& text)
    {
        // A lone surrogate has no UTF-8; QJsonDocument mends it, so it writes such a tree.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!c.isSurrogate())
                continue;
            // A high surrogate must be followed directly by a low one, and the pair is then
            // skipped as one character. A lone low surrogate, or a high one at the end, returns
            // false.
            if (!c.isHighSurrogate() || i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        }
        static const char hex[] = "0123456789abcdef";
        const QByteArray utf8 = text.toUtf8();
        const char* p = utf8.constData();
        const char* end = p + utf8.size();
        FOut += '"';
        while (p != end) {
            const char* run = p;
            // Copies the longest run that needs no escape in one append. Bytes of multi-byte UTF-8
            // sequences are all 0x80 or more, so they pass through unescaped.
            while (p != end && uchar(*p) >= 0x20 && *p != '"' && *p != '\\')
                ++p;
            FOut.append(run, p - run);
            if (p == end)
                break;
            const uchar u = uchar(*p++);
            switch (u) {
            case '"':
                FOut += "\\\"";
                break;
            case '\\':
                FOut += "\\\\";
                break;
            case '\b':
                FOut += "\\b";
                break;
            case '\f':
                FOut += "\\f";
                break;
            case '\n':
                FOut += "\\n";
                break;
            case '\r':
                FOut += "\\r";
                break;
            case '\t':
                FOut += "\\t";
                break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 15], 0};
                FOut += escaped;
            }
            }
        }
        FOut += '"';
        return true;
    }

    QByteArray FOut;
};

} // namespace

namespace SettingsJson {

QByteArray write(const SettingsKey& root)
{
    CompactWriter writer;
    // The envelope is written in name order too: format, root, version.
    writer.raw("{\"format\":\"");
    writer.raw(FormatMarker);
    writer.raw("\",\"root\":");
    // The envelope is finished even when this fails, but the bytes are then replaced by the
    // document's own output below.
    const bool written = writer.key(root);
    writer.raw(",\"version\":");
    writer.raw(QByteArray::number(FormatVersion).constData());
    writer.raw("}");
    QByteArray compact = writer.take();
    // Indented reads well by hand; a tree holding a long script would be mostly blanks (about
    // 250 bytes of them per line), so a large one is written without them.
    if (written && compact.size() > CompactFrom)
        return compact;
    // Reached for small trees, or when CompactWriter refused a string; QJsonDocument mends such
    // strings, so the tree can still be saved.
    const QJsonDocument document(QJsonObject{{QStringLiteral("format"), QLatin1StringView(FormatMarker)},
                                             {QStringLiteral("version"), FormatVersion},
                                             {QStringLiteral("root"), keyToJson(root)}});
    // When the fast path failed, the real size is unknown, so Qt's compact output decides between
    // compact and indented.
    if (!written) {
        compact = document.toJson(QJsonDocument::Compact);
        if (compact.size() > CompactFrom)
            return compact;
    }
    return document.toJson(QJsonDocument::Indented);
}

bool read(const QByteArray& bytes, SettingsKey& root, QString* problem)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (doc.isNull()) {
        *problem =
            QStringLiteral("not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset);
        return false;
    }
    // doc.object() on an array document yields an empty object; the isObject test below rejects
    // that case.
    const QJsonObject top = doc.object();
    if (!doc.isObject() ||
        top.value(QStringLiteral("format")).toString() != QLatin1StringView(FormatMarker)) {
        *problem = QStringLiteral("not a Tarnwick settings file");
        return false;
    }
    const QJsonValue version = top.value(QStringLiteral("version"));
    // The version is compared as a number, so 1.0 passes, while "1" as text or 2 fail.
    if (!version.isDouble() || version.toDouble() != FormatVersion) {
        *problem =
            QStringLiteral("settings format version %1 is not supported").arg(version.toVariant().toString());
        return false;
    }
    const QJsonValue rootValue = top.value(QStringLiteral("root"));
    if (!rootValue.isObject()) {
        *problem = QStringLiteral("the settings tree is missing");
        return false;
    }
    // Members of the top object other than format, version and root are ignored.
    return keyFromJson(rootValue.toObject(), root, problem);
}

} // namespace SettingsJson
