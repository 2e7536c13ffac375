#include "SettingsKey.h"

#include <algorithm>

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SettingsKey* SettingsKey::subKey(const QString& name) const
{
    const auto it = std::find_if(FSubKeys.begin(), FSubKeys.end(),
                                 [&](const auto& k) { return sameName(k->FName, name); });
    return it == FSubKeys.end() ? nullptr : it->get();
}

SettingsKey& SettingsKey::ensureSubKey(const QString& name, bool* created)
{
    SettingsKey* existing = subKey(name);
    if (created)
        *created = existing == nullptr;
    if (existing)
        return *existing;
    FSubKeys.push_back(std::make_unique<SettingsKey>(name));
    return *FSubKeys.back();
}

bool SettingsKey::removeSubKey(const QString& name)
{
    const auto it = std::find_if(FSubKeys.begin(), FSubKeys.end(),
                                 [&](const auto& k) { return sameName(k->FName, name); });
    if (it == FSubKeys.end())
        return false;
    FSubKeys.erase(it);
    return true;
}

const SettingsValue* SettingsKey::value(const QString& name) const
{
    const auto it = std::find_if(FValues.begin(), FValues.end(),
                                 [&](const SettingsValue& v) { return sameName(v.Name, name); });
    return it == FValues.end() ? nullptr : &*it;
}

bool SettingsKey::setValue(const QString& name, const SettingsValue::Data& content)
{
    const auto it = std::find_if(FValues.begin(), FValues.end(),
                                 [&](const SettingsValue& v) { return sameName(v.Name, name); });
    if (it == FValues.end()) {
        FValues.push_back({name, content});
        return true;
    }
    // The name keeps the case it was first written with.
    if (it->Content == content)
        return false;
    it->Content = content;
    return true;
}

QStringList SettingsKey::subKeyNames() const
{
    QStringList names;
    names.reserve(qsizetype(FSubKeys.size()));
    for (const auto& k : FSubKeys)
        names << k->FName;
    return names;
}

QStringList SettingsKey::valueNames() const
{
    QStringList names;
    names.reserve(qsizetype(FValues.size()));
    for (const auto& v : FValues)
        names << v.Name;
    return names;
}

SettingsPath SettingsPath::parse(const QString& path)
{
    SettingsPath result;
    result.Absolute = path.startsWith(u'\\');
    result.Parts = path.split(u'\\', Qt::SkipEmptyParts);
    return result;
}
