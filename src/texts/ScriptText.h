#pragma once

#include <QStringList>

class SettingsStore;

// The Script tab's text kept a second time in the settings store, one value per line
// ("Script" key, values Line000, Line001, …).
namespace ScriptText {

// The stored lines up to the first missing number; creates the key when missing.
QStringList load(SettingsStore& store);
// Rewrites the key with exactly these lines. Throws SettingsError when the store cannot be written,
// or when the lines would take more than maxStoredSize() of the settings file: the key is then
// removed (the editor's own file keeps the text) and the rest of the settings saved.
void save(SettingsStore& store, const QStringList& lines);

// Half of the settings file: profiles and editor names keep their room beside a long script.
qint64 maxStoredSize();
// What the lines take in the settings file, near enough.
qint64 storedSize(const QStringList& lines);

QString valueName(int line);

} // namespace ScriptText
