/*
 * Implements case-insensitive lookup for the settings tree. Each key owns its subkeys in an
 * ordered vector of unique_ptr and its values in an ordered vector. Two hashes map the folded name
 * to the subkey pointer and to the value's index. Every lookup and insertion goes through folded,
 * so each vector and its hash must be changed together.
 */
#include "SettingsKey.h"

#include <algorithm>

QString SettingsKey::folded(const QString& name)
{
    // Names are nearly always ASCII ("Line001234"): folding them is lowering A-Z, and a name
    // without capitals is its own folded form (shared, not copied).
    bool upper = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A single non-ASCII character sends the whole name to full Unicode case folding.
        if (u >= 0x80)
            return name.toCaseFolded();
        upper = upper || (u >= 'A' && u <= 'Z');
    }
    if (!upper)
        return name;
    // Only A-Z change: "Line001234" becomes "line001234".
    QString lowered = name;
    for (QChar& c : lowered) {
        const char16_t u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            c = QChar(char16_t(u + ('a' - 'A')));
    }
    return lowered;
}

SettingsKey* SettingsKey::subKey(const QString& name) const
{
    return FSubKeyIndex.value(folded(name), nullptr);
}

// created tells callers whether a key was added, so they can mark the session changed. A new
// subkey keeps the case given here, and later lookups in any case reach it.
SettingsKey& SettingsKey::ensureSubKey(const QString& name, bool* created)
{
    SettingsKey* existing = subKey(name);
    if (created)
        *created = existing == nullptr;
    if (existing)
        return *existing;
    FSubKeys.push_back(std::make_unique<SettingsKey>(name));
    FSubKeyIndex.insert(folded(name), FSubKeys.back().get());
    return *FSubKeys.back();
}

bool SettingsKey::removeSubKey(const QString& name)
{
    // take removes the index entry and returns the pointer. Erasing the owning unique_ptr then
    // destroys the subkey and everything under it, so pointers into it go stale.
    SettingsKey* key = FSubKeyIndex.take(folded(name));
    if (!key)
        return false;
    FSubKeys.erase(
        std::find_if(FSubKeys.begin(), FSubKeys.end(), [key](const auto& k) { return k.get() == key; }));
    return true;
}

const SettingsValue* SettingsKey::value(const QString& name) const
{
    const auto it = FValueIndex.constFind(folded(name));
    return it == FValueIndex.cend() ? nullptr : &FValues[*it];
}

bool SettingsKey::setValue(const QString& name, const SettingsValue::Data& content)
{
    const QString key = folded(name);
    const auto it = FValueIndex.constFind(key);
    if (it == FValueIndex.cend()) {
        // The new index is the vector size before push_back. It stays valid because no method of
        // this class erases from FValues.
        FValueIndex.insert(key, FValues.size());
        FValues.push_back({name, content});
        return true;
    }
    // The name keeps the case it was first written with.
    SettingsValue& existing = FValues[*it];
    // Comparing variants also compares the alternative, so replacing integer 1 with text "1"
    // counts as a change.
    if (existing.Content == content)
        return false;
    existing.Content = content;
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
    // Leading, doubled and trailing backslashes yield no empty parts: a backslash, A, two
    // backslashes, B gives Absolute true and parts A and B.
    result.Parts = path.split(u'\\', Qt::SkipEmptyParts);
    return result;
}
