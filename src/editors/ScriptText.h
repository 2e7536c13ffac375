#pragma once

#include <QStringList>

class SettingsStore;

// The Script tab's text kept a second time in the settings store, one value per line
// ("Script" key, values Line000, Line001, …).
namespace ScriptText {

// The stored lines up to the first missing number; creates the key when missing.
QStringList load(SettingsStore& store);
// Rewrites the key with exactly these lines. Throws SettingsError when the store cannot be written.
void save(SettingsStore& store, const QStringList& lines);

QString valueName(int line);

} // namespace ScriptText
