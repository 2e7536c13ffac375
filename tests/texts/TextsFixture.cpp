/*
 * Test fixtures for text and settings storage. TempHome points XDG_CONFIG_HOME and XDG_DATA_HOME
 * into FDir's folder for its lifetime and restores the old values when destroyed. It also reads
 * and writes named text files in its data folder. The StoreView functions read and seed keys under
 * one fixed settings root; each opens its own SettingsHandle, and the seeding functions flush
 * before returning.
 */
#include "TextsFixture.h"

#include "EditorTextFile.h"

#include <QDir>
#include <QFile>

// The old values are captured in the initializer list, before the body overwrites the variables.
TempHome::TempHome() : FOldConfig(qgetenv("XDG_CONFIG_HOME")), FOldData(qgetenv("XDG_DATA_HOME"))
{
    // encodeName converts the path to the local filesystem encoding the environment expects.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(FDir.filePath(QStringLiteral("data"))));
}

TempHome::~TempHome()
{
    for (const auto& [name, old] :
         {std::pair{"XDG_CONFIG_HOME", FOldConfig}, std::pair{"XDG_DATA_HOME", FOldData}}) {
        // A null saved value is restored by unsetting the variable, otherwise by setting it back.
        if (old.isNull())
            qunsetenv(name);
        else
            qputenv(name, old);
    }
}

QString TempHome::dataFolder() const
{
    // Lies under the data folder that XDG_DATA_HOME was pointed to.
    return FDir.filePath(QStringLiteral("data/tarnwick"));
}

std::optional<QString> TempHome::readText(const QString& name) const
{
    // Returns nullopt when EditorTextFile::read gives nothing; otherwise the lines are joined with
    // '\n'.
    const std::optional<QStringList> lines = EditorTextFile::read(textFile(name));
    if (!lines)
        return std::nullopt;
    return lines->join(QLatin1Char('\n'));
}

void TempHome::writeRaw(const QString& name, const QByteArray& bytes) const
{
    // The folder is created first, since the fixture starts without it.
    QDir().mkpath(dataFolder());
    QFile file(textFile(name));
    // Failing to open the file, or writing fewer bytes than given, aborts the test binary through
    // qFatal.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

namespace StoreView {

namespace {
const QString Root = QStringLiteral("\\Software\\Tarnwick\\");
}

QStringList captions(SettingsStore& store, const QString& key)
{
    QStringList names;
    SettingsHandle reg(store);
    // Subkeys are numbered 00, 01, 02 and so on, zero-padded to two digits (k = 3 gives "03").
    // Counting stops at the first missing number, so subkeys after a gap are not listed.
    for (int k = 0; reg.openKey(Root + key + QStringLiteral("\\%1").arg(k, 2, 10, QLatin1Char('0')), false);
         ++k)
        names << (reg.valueExists(QStringLiteral("Caption")) ? reg.readString(QStringLiteral("Caption"))
                                                             : QStringLiteral("(no caption)"));
    return names;
}

std::optional<int> defaultValue(SettingsStore& store, const QString& key)
{
    SettingsHandle reg(store);
    // Returns nullopt when either the key or its Default value is missing.
    if (!reg.openKey(Root + key, false) || !reg.valueExists(QStringLiteral("Default")))
        return std::nullopt;
    return reg.readInteger(QStringLiteral("Default"));
}

QStringList subKeys(SettingsStore& store, const QString& path)
{
    SettingsHandle reg(store);
    // A missing key gives an empty list rather than failing.
    return reg.openKey(Root + path, false) ? reg.subKeyNames() : QStringList();
}

QStringList valueNames(SettingsStore& store, const QString& path)
{
    SettingsHandle reg(store);
    return reg.openKey(Root + path, false) ? reg.valueNames() : QStringList();
}

QString readString(SettingsStore& store, const QString& path, const QString& name)
{
    SettingsHandle reg(store);
    return reg.openKey(Root + path, false) ? reg.readString(name) : QString();
}

bool keyExists(SettingsStore& store, const QString& path)
{
    SettingsHandle reg(store);
    // Checks the full path without opening it.
    return reg.keyExists(Root + path);
}

void seedBar(SettingsStore& store, const QString& key, const Subkeys& subkeys,
             std::optional<int> defaultValue)
{
    SettingsHandle reg(store);
    // The root is opened, created if needed, before key is deleted, so the bar is rebuilt from
    // nothing.
    reg.openKey(Root, true);
    reg.deleteKey(key);
    for (const auto& [name, caption] : subkeys) {
        reg.openKey(Root + key + QLatin1Char('\\') + name, true);
        // A nullopt caption leaves a subkey without Caption, which captions() then shows as "(no
        // caption)".
        if (caption)
            reg.writeString(QStringLiteral("Caption"), *caption);
    }
    // The bar key is reopened so Default lands on it and not on the last subkey; it exists even
    // with no subkeys.
    reg.openKey(Root + key, true);
    if (defaultValue)
        reg.writeInteger(QStringLiteral("Default"), *defaultValue);
    reg.flush();
}

void seedValues(SettingsStore& store, const QString& path, const std::map<QString, QString>& values)
{
    SettingsHandle reg(store);
    reg.openKey(Root + path, true);
    // std::map writes the values in name order.
    for (const auto& [name, value] : values)
        reg.writeString(name, value);
    reg.flush();
}

} // namespace StoreView
