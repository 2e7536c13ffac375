#pragma once

#include <QString>

class SettingsStore;

// The six values the main window keeps in the root key between runs.
struct MainWindowValues
{
    QString Filter;
    QString DefaultTable;
    int DefaultTableTopIndex = 0;
    QString DefaultDB;
    bool InternalTables = false;
    int DefaultComboFilter = 0;

    // Reads each value only when it is stored; absent ones keep the defaults above.
    static MainWindowValues read(SettingsStore& store);
    // Writes all six, in their fixed order, whether changed or not.
    void write(SettingsStore& store) const;
};

// The settings root every key of the program lives under.
inline QString settingsRootKey()
{
    return QStringLiteral("\\Software\\Tarnwick\\");
}
