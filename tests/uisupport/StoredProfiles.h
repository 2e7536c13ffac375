#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class SettingsStore;

// Stores profiles as the manager would (passwords protected) and remembers startupName as
// the one the main window opens at start-up. Each profile maps field names ("DbName",
// "DbDatabase", ...) to values. Returns false when a record is refused.
bool storeProfiles(SettingsStore& store, const QList<QVariantMap>& profiles, const QString& startupName);

// One embedded profile of that name for the database, opened at start-up.
bool storeStartupProfile(SettingsStore& store, const QString& name, const QString& database,
                         QVariantMap more = {});
