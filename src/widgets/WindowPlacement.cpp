/*
 * Saves and restores a window's placement record through a SettingsHandle. store() reads the
 * normal geometry and state from the widget and writes each value, then Version, into the key.
 * apply() reads the values back, refuses a record older than the window's version, and then sets
 * geometry, state and extra heights in that order. The overloads that take a SettingsStore wrap it
 * in a temporary SettingsHandle, and only store's overload flushes it. Extra heights go through
 * the caller's get and set functions, so the widgets they measure stay outside this code.
 */
#include "WindowPlacement.h"

#include "SettingsStore.h"
#include "SettingsValues.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

const QString LeftName = QStringLiteral("Left");
const QString TopName = QStringLiteral("Top");
const QString WidthName = QStringLiteral("Width");
const QString HeightName = QStringLiteral("Height");
const QString MaximizedName = QStringLiteral("Maximized");
const QString MinimizedName = QStringLiteral("Minimized");
const QString VersionName = QStringLiteral("Version");

QString extraHeightName(const ExtraHeight& extra)
{
    return QStringLiteral("Height.") + extra.name;
}

// A record written on a since-removed monitor would put the window out of reach;
// keep the size but bring it to the primary screen unless a usable part shows.
QRect onSomeScreen(QRect rect)
{
    // A record counts as reachable when some screen's available area shows at least 50×20 of it,
    // or all of it if it is smaller. For example, an 800×600 record needs a 50×20 corner, and a
    // 30×10 record needs its whole 30×10.
    const int needWidth = qMin(rect.width(), 50);
    const int needHeight = qMin(rect.height(), 20);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect shown = screen->availableGeometry().intersected(rect);
        if (shown.width() >= needWidth && shown.height() >= needHeight)
            return rect;
    }
    // No screen shows enough of it, so the top-left moves to the primary screen's available area
    // and the size stays. With no primary screen, the rectangle comes back as stored.
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        rect.moveTopLeft(primary->availableGeometry().topLeft());
    return rect;
}

QRect normalGeometry(const QWidget& window)
{
    // While the window is maximized or full screen, geometry() is the enlarged frame.
    // normalGeometry() is the size it restores to, and it is used when Qt reports a valid one.
    if (window.isMaximized() || window.isFullScreen()) {
        const QRect normal = window.normalGeometry();
        if (normal.isValid())
            return normal;
    }
    return window.geometry();
}

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, QString subPath, int version,
                                 QList<ExtraHeight> extraHeights)
    : FWindow(&window), FSubPath(std::move(subPath)), FVersion(version),
      FExtraHeights(std::move(extraHeights))
{
}

QString WindowPlacement::rootPath()
{
    return QStringLiteral("\\Software\\Tarnwick\\");
}

QString WindowPlacement::keyPath() const
{
    return rootPath() + FSubPath;
}

QString WindowPlacement::openPath() const
{
    // The trailing separator is only the written convention; the key has no empty last part.
    QString path = keyPath();
    // For example, "\Software\Tarnwick\Main\" opens as "\Software\Tarnwick\Main". It is a loop so
    // that a run of several separators is removed too.
    while (path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

bool WindowPlacement::apply(SettingsStore& store) const
{
    SettingsHandle handle(store);
    return apply(handle);
}

bool WindowPlacement::apply(SettingsHandle& handle) const
{
    using SettingsValues::readTruth;
    using SettingsValues::readWhole;

    // Opened without creating, so a missing key returns false and leaves the window as designed.
    if (!handle.openKey(openPath(), false))
        return false;
    // A record with Version 2 under a window at version 3 is refused, and so is a record without
    // Version (read as 0) under any version above 0. The key is closed here so that the handle is
    // left with none open on this path too.
    if (readWhole(handle, VersionName).value_or(0) < FVersion) {
        handle.closeKey();
        return false;
    }

    // Every value is read into a local and the key is closed before any widget is touched. Each
    // value is optional, so a missing or unreadable one is simply absent.
    const auto left = readWhole(handle, LeftName);
    const auto top = readWhole(handle, TopName);
    const auto width = readWhole(handle, WidthName);
    const auto height = readWhole(handle, HeightName);
    Qt::WindowStates state;
    if (readTruth(handle, MaximizedName).value_or(false))
        state |= Qt::WindowMaximized;
    if (readTruth(handle, MinimizedName).value_or(false))
        state |= Qt::WindowMinimized;
    // These pointers refer into FExtraHeights, which apply does not change.
    QList<std::pair<const ExtraHeight*, int>> heights;
    for (const ExtraHeight& extra : FExtraHeights) {
        if (const auto value = readWhole(handle, extraHeightName(extra)))
            heights.append({&extra, *value});
    }
    handle.closeKey();

    // Back to normal first, so the geometry lands as the normal geometry.
    FWindow->setWindowState(FWindow->windowState() &
                            ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    // Geometry is set only when all four values are present and the size is positive. Otherwise
    // the current geometry stays, but the stored state below is still applied.
    if (left && top && width && height && *width > 0 && *height > 0)
        FWindow->setGeometry(onSomeScreen(QRect(*left, *top, *width, *height)));
    // The stored maximized and minimized bits go on top of the normal geometry set just above, so
    // restoring later returns to that geometry.
    FWindow->setWindowState(FWindow->windowState() | state);
    for (const auto& [extra, value] : heights) {
        // An extra height without a set function is read but has no effect.
        if (extra->set)
            extra->set(value);
    }
    return true;
}

void WindowPlacement::store(SettingsStore& store) const
{
    SettingsHandle handle(store);
    this->store(handle);
    // Only this overload flushes; the SettingsHandle overload leaves that to whoever owns the
    // handle.
    handle.flush();
}

void WindowPlacement::store(SettingsHandle& handle) const
{
    // Taken before the key opens. If the open fails, nothing is written and the call returns
    // quietly.
    const QRect normal = normalGeometry(*FWindow);
    if (!handle.openKey(openPath(), true))
        return;
    handle.writeInteger(LeftName, normal.x());
    handle.writeInteger(TopName, normal.y());
    handle.writeInteger(WidthName, normal.width());
    handle.writeInteger(HeightName, normal.height());
    handle.writeBool(MaximizedName, FWindow->isMaximized());
    handle.writeBool(MinimizedName, FWindow->isMinimized());
    for (const ExtraHeight& extra : FExtraHeights) {
        // Only heights with a get function are written; the others get no value here.
        if (extra.get)
            handle.writeInteger(extraHeightName(extra), extra.get());
    }
    // Version is written after every other value of the record.
    handle.writeInteger(VersionName, FVersion);
    handle.closeKey();
}
