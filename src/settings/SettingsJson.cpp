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

const QString KeyName = QStringLiteral("name");
const QString KeyKeys = QStringLiteral("keys");
const QString KeyValues = QStringLiteral("values");
const QString KeyType = QStringLiteral("type");
const QString KeyData = QStringLiteral("data");
const QString TypeText = QStringLiteral("text");
const QString TypeInteger = QStringLiteral("integer");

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

} // namespace

namespace SettingsJson {

QByteArray write(const SettingsKey& root)
{
    const QJsonObject doc{{QStringLiteral("format"), QLatin1StringView(FormatMarker)},
                          {QStringLiteral("version"), FormatVersion},
                          {QStringLiteral("root"), keyToJson(root)}};
    // Indented reads well by hand; a tree holding a long script would be mostly blanks (about
    // 250 bytes of them per line), so a large one is written without them.
    const QJsonDocument document(doc);
    const QByteArray compact = document.toJson(QJsonDocument::Compact);
    return compact.size() > CompactFrom ? compact : document.toJson(QJsonDocument::Indented);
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
    const QJsonObject top = doc.object();
    if (!doc.isObject() ||
        top.value(QStringLiteral("format")).toString() != QLatin1StringView(FormatMarker)) {
        *problem = QStringLiteral("not a Tarnwick settings file");
        return false;
    }
    const QJsonValue version = top.value(QStringLiteral("version"));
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
    return keyFromJson(rootValue.toObject(), root, problem);
}

} // namespace SettingsJson
