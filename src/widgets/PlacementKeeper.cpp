#include "PlacementKeeper.h"

#include <QEvent>
#include <QWidget>
#include <exception>

PlacementKeeper::PlacementKeeper(SettingsStore& store, WindowPlacement placement)
    : QObject(&placement.window()), FStore(store), FPlacement(std::move(placement))
{
    FPlacement.window().installEventFilter(this);
}

PlacementKeeper* PlacementKeeper::keep(SettingsStore& store, QWidget& window, const QString& subPath,
                                       int version, QList<ExtraHeight> extraHeights)
{
    return new PlacementKeeper(store, WindowPlacement(window, subPath, version, std::move(extraHeights)));
}

bool PlacementKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous show/hide events come from the window system (minimising,
    // restoring), not from the program opening or closing the window.
    if (watched == &FPlacement.window() && !event->spontaneous()) {
        try {
            if (event->type() == QEvent::Show && !FApplied) {
                FApplied = true;
                FPlacement.apply(FStore);
            } else if (event->type() == QEvent::Hide && FApplied) {
                FPlacement.store(FStore);
            }
        } catch (const std::exception&) {
            // SettingsError and friends: see the class comment.
        }
    }
    return QObject::eventFilter(watched, event);
}
