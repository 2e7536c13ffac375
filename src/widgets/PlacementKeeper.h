#pragma once

#include "WindowPlacement.h"

#include <QObject>

class SettingsStore;

// Lets a dialog keep its placement without code of its own: applies the record when
// the window is first shown and stores it whenever the program hides it (accept,
// reject, close). Settings failures are swallowed: a lost placement is not worth an
// error box, and exceptions must not cross Qt's event dispatch.
// Extra-height getters may run inside QWidget's destructor (a window destroyed while
// visible hides then), so they should touch only the window's child widgets.
class PlacementKeeper : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the placement's window, which owns it. The store must
    // outlive the window.
    PlacementKeeper(SettingsStore& store, WindowPlacement placement);

    static PlacementKeeper* keep(SettingsStore& store, QWidget& window, const QString& subPath, int version,
                                 QList<ExtraHeight> extraHeights = {});

    const WindowPlacement& placement() const { return FPlacement; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsStore& FStore;
    WindowPlacement FPlacement;
    bool FApplied = false;
};
