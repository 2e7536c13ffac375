#pragma once

#include "SettingsStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <optional>

// A home folder of its own for one test: XDG_CONFIG_HOME and XDG_DATA_HOME point into a
// temporary folder while it lives, so the real settings file and editor files are used there.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    bool isValid() const { return FDir.isValid(); }
    QString dataFolder() const; // <XDG data>/tarnwick
    QString textFile(const QString& name) const { return dataFolder() + QLatin1Char('/') + name; }
    // The text of an editor file as the program reads it; nullopt when missing.
    std::optional<QString> readText(const QString& name) const;
    void writeRaw(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir FDir;
    QByteArray FOldConfig;
    QByteArray FOldData;
};

// Reading and seeding the settings store the way a test states its cases.
namespace StoreView {

// The "Caption" of subkeys "00", "01", … of the key, up to the first missing subkey;
// "(no caption)" for a subkey without one.
QStringList captions(SettingsStore& store, const QString& key);
std::optional<int> defaultValue(SettingsStore& store, const QString& key);
QStringList subKeys(SettingsStore& store, const QString& path);
QStringList valueNames(SettingsStore& store, const QString& path);
QString readString(SettingsStore& store, const QString& path, const QString& name);
bool keyExists(SettingsStore& store, const QString& path);

// A stored bar: subkey name → caption (nullopt: a subkey without "Caption").
using Subkeys = std::map<QString, std::optional<QString>>;
void seedBar(SettingsStore& store, const QString& key, const Subkeys& subkeys,
             std::optional<int> defaultValue);
void seedValues(SettingsStore& store, const QString& path, const std::map<QString, QString>& values);

} // namespace StoreView
