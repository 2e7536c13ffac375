#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <variant>
#include <vector>

// A named value inside a key: text or a signed 32-bit integer.
struct SettingsValue
{
    using Data = std::variant<QString, qint32>;
    QString Name;
    Data Content;
};

// One key of the settings tree. Children and values keep the order and letter case in which
// they were first written; lookups ignore case, as users edit names by hand. Both are indexed by
// their case-folded name: the Script tab alone may hold hundreds of thousands of values.
class SettingsKey
{
public:
    explicit SettingsKey(QString name = {}) : FName(std::move(name)) {}

    const QString& name() const { return FName; }

    SettingsKey* subKey(const QString& name) const;
    // Returns the existing subkey of that name, or a new one appended at the end.
    SettingsKey& ensureSubKey(const QString& name, bool* created = nullptr);
    bool removeSubKey(const QString& name);
    const std::vector<std::unique_ptr<SettingsKey>>& subKeys() const { return FSubKeys; }

    const SettingsValue* value(const QString& name) const;
    // Creates or replaces; returns false when the value was already exactly this.
    bool setValue(const QString& name, const SettingsValue::Data& content);
    const std::vector<SettingsValue>& values() const { return FValues; }

    QStringList subKeyNames() const;
    QStringList valueNames() const;

private:
    static QString folded(const QString& name);

    QString FName;
    std::vector<std::unique_ptr<SettingsKey>> FSubKeys;
    std::vector<SettingsValue> FValues;
    QHash<QString, SettingsKey*> FSubKeyIndex;
    QHash<QString, std::size_t> FValueIndex;
};

// A parsed key path: "\A\B" is absolute, "A\B" relative. Empty parts ("A\\B", a trailing "\") are ignored.
struct SettingsPath
{
    bool Absolute = false;
    QStringList Parts;

    static SettingsPath parse(const QString& path);
};
