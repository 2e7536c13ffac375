/*
 * Loads and saves the main window's six values under the settings root key through a
 * SettingsHandle. read starts from the struct's defaults and replaces only the values that are
 * stored and readable. write stores all six and flushes the store after closing the key.
 */
#include "MainWindowValues.h"

#include "SettingsStore.h"

#include <exception>

namespace {

// A value of another type than we write (edited by hand) keeps the default instead of stopping start-up.
template <typename T, typename Read>
void readIfPresent(const SettingsHandle& reg, const QString& name, T& out, Read read)
{
    // A value that is not stored leaves out untouched, so it keeps its default.
    if (!reg.valueExists(name))
        return;
    try {
        // Only exceptions derived from std::exception are swallowed; any other kind still
        // propagates.
        out = read(name);
    } catch (const std::exception&) {
    }
}

} // namespace

MainWindowValues MainWindowValues::read(SettingsStore& store)
{
    MainWindowValues v;
    SettingsHandle reg(store);
    // If the root key cannot be opened, every value comes back as its default.
    if (!reg.openKey(settingsRootKey(), true))
        return v;
    auto text = [&reg](const QString& n) { return reg.readString(n); };
    auto integer = [&reg](const QString& n) { return reg.readInteger(n); };
    auto truth = [&reg](const QString& n) { return reg.readBool(n); };
    readIfPresent(reg, QStringLiteral("Filter"), v.Filter, text);
    readIfPresent(reg, QStringLiteral("DefaultTable"), v.DefaultTable, text);
    readIfPresent(reg, QStringLiteral("DefaultTableTopIndex"), v.DefaultTableTopIndex, integer);
    readIfPresent(reg, QStringLiteral("DefaultDB"), v.DefaultDB, text);
    readIfPresent(reg, QStringLiteral("InternalTables"), v.InternalTables, truth);
    readIfPresent(reg, QStringLiteral("DefaultComboFilter"), v.DefaultComboFilter, integer);
    reg.closeKey();
    return v;
}

void MainWindowValues::write(SettingsStore& store) const
{
    SettingsHandle reg(store);
    // Here the result of openKey is not checked.
    reg.openKey(settingsRootKey(), true);
    reg.writeString(QStringLiteral("Filter"), Filter);
    reg.writeString(QStringLiteral("DefaultTable"), DefaultTable);
    reg.writeInteger(QStringLiteral("DefaultTableTopIndex"), DefaultTableTopIndex);
    reg.writeString(QStringLiteral("DefaultDB"), DefaultDB);
    reg.writeBool(QStringLiteral("InternalTables"), InternalTables);
    reg.writeInteger(QStringLiteral("DefaultComboFilter"), DefaultComboFilter);
    reg.closeKey();
    // Flushing after closeKey sends the written values on to the store at once.
    reg.flush();
}
