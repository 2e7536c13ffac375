#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class SettingsHandle;
class SettingsStore;

// A height the window keeps besides its geometry (a page control, an editor pane).
// The caller decides how it is measured and applied, e.g. through splitter sizes.
struct ExtraHeight
{
    QString name;
    std::function<int()> get;
    std::function<void(int)> set;
};

// Stores and applies a window's placement record in the key
// "\Software\Tarnwick\" + subPath (subPath like "Main\", "Databases\", "Find\").
// Values in the record:
//   Left, Top, Width, Height  integers: the normal (restored) geometry, client area
//   Maximized, Minimized      truth values: the window state
//   Height.<name>             integer: one per extra height
//   Version                   integer: the version of the window that wrote the record
// A record is applied only when its Version >= the window's version; a record without
// Version counts as 0, so a window at version 1 or more ignores it and stays as designed.
// Value reading is lenient (see SettingsValues): missing or unreadable values are skipped.
// Deleting the key is the caller's job: keyPath() names it.
class WindowPlacement
{
public:
    WindowPlacement(QWidget& window, QString subPath, int version, QList<ExtraHeight> extraHeights = {});

    static QString rootPath(); // "\Software\Tarnwick\"
    QString keyPath() const;   // rootPath() + subPath
    QWidget& window() const { return *FWindow; }
    int version() const { return FVersion; }

    // True when a record was found and applied. Geometry first, then state, then the
    // extra heights. A position no screen shows is moved onto the primary screen.
    bool apply(SettingsStore& store) const;
    bool apply(SettingsHandle& handle) const; // leaves the handle with no key open

    // Writes the whole record with this window's version, replacing an older one.
    // Throws what SettingsHandle throws when the file cannot be written.
    void store(SettingsStore& store) const;
    void store(SettingsHandle& handle) const; // leaves the handle with no key open

private:
    QString openPath() const;

    QWidget* FWindow;
    QString FSubPath;
    int FVersion;
    QList<ExtraHeight> FExtraHeights;
};
