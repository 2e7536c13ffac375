/*
 * Builds the profile records in an in-memory table with the profile rules attached, saves them
 * through Profiles::save with a password protector, and then writes the start-up name under the
 * settings key the main window reads. storeStartupProfile wraps a single profile built from a name
 * and a database path.
 */
#include "StoredProfiles.h"

#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "SettingsStore.h"

bool storeProfiles(SettingsStore& store, const QList<QVariantMap>& profiles, const QString& startupName)
{
    TMemTable t(QStringLiteral("p"), TableDefs::profiles());
    Profiles::attachRules(t, [] { return QStringLiteral("x"); });
    for (const QVariantMap& profile : profiles) {
        t.append();
        for (auto it = profile.begin(); it != profile.end(); ++it)
            t.setValue(it.key(), it.value());
        // A refused post returns before Profiles::save, so nothing is stored.
        if (!t.post())
            return false;
    }
    PasswordProtector protector;
    Profiles::save(store, protector, t);
    SettingsHandle reg(store);
    if (!reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true))
        return false;
    reg.writeString(QStringLiteral("DefaultDB"), startupName);
    return true;
}

bool storeStartupProfile(SettingsStore& store, const QString& name, const QString& database, QVariantMap more)
{
    // The name and database overwrite any DbName or DbDatabase keys already in more.
    more.insert(QStringLiteral("DbName"), name);
    more.insert(QStringLiteral("DbDatabase"), database);
    return storeProfiles(store, {more}, name);
}
