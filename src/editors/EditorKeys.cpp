/*
 * Turns key presses in one window into actions: menu shortcuts first (Ctrl+E, Ctrl+F, F3, F5),
 * then window keys such as F7 and F8 through the table list, F9, F12, Ctrl+Shift+Up/Down and
 * Ctrl+digit. eventFilter acts on the ShortcutOverride event that comes before each key press, and
 * taking it keeps application shortcuts from firing for that key. The outcome then decides the
 * following KeyPress: Consumed records the key in FSwallowKey so that press is dropped, PassOn
 * lets it reach the focused widget, and None leaves both events alone.
 */
#include "EditorKeys.h"

#include "WordFinder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QWindow>

namespace {

// Keypad digits count as digits; the keypad flag is no modifier key.
Qt::KeyboardModifiers keysHeld(Qt::KeyboardModifiers shift)
{
    return shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// True only for exactly these modifiers with no mouse button held, so Ctrl+Shift+E does not count
// as Ctrl+E.
bool only(Qt::KeyboardModifiers shift, Qt::KeyboardModifiers wanted)
{
    return keysHeld(shift) == wanted && QGuiApplication::mouseButtons() == Qt::NoButton;
}

// A missing or disabled action does nothing and gives false, so menuShortcut returns None and the
// key goes on to windowKey.
bool runEnabled(QAction* action)
{
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool isDigit(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

} // namespace

EditorKeys::EditorKeys(EditorKeysView view, WordFinder& finder, EditorKeyTargets& targets, QObject* parent)
    : QObject(parent), FView(view), FFinder(finder), FTargets(targets)
{
}

EditorKeys::Outcome EditorKeys::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    const Outcome menu = menuShortcut(key, shift);
    return menu != Outcome::None ? menu : windowKey(key, shift);
}

EditorKeys::Outcome EditorKeys::menuShortcut(int key, Qt::KeyboardModifiers shift)
{
    // A key with the keypad flag never matches a menu shortcut.
    if (shift & Qt::KeypadModifier)
        return Outcome::None;
    const bool ctrl = only(shift, Qt::ControlModifier);
    const bool plain = only(shift, Qt::NoModifier);
    // Example: Ctrl+E with ActionExecute disabled gives None here; windowKey then tries the same
    // action and returns PassOn.
    if (ctrl && key == Qt::Key_E)
        return runEnabled(FView.ActionExecute) ? Outcome::Consumed : Outcome::None;
    if (ctrl && key == Qt::Key_F)
        return runEnabled(FView.ActionFind) ? Outcome::Consumed : Outcome::None;
    if (plain && key == Qt::Key_F3)
        return runEnabled(FView.ActionFindNext) ? Outcome::Consumed : Outcome::None;
    if (plain && key == Qt::Key_F5)
        return runEnabled(FView.ActionUpdate) ? Outcome::Consumed : Outcome::None;
    return Outcome::None;
}

EditorKeys::Outcome EditorKeys::windowKey(int key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = only(shift, Qt::ControlModifier);
    const bool ctrlShift = only(shift, Qt::ControlModifier | Qt::ShiftModifier);
    // The Ctrl combinations need exactly their modifiers, while F7, F8, F9 and F12 below match
    // with any modifiers or mouse buttons.
    if (ctrlShift && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        FFinder.LocalizaPalavraCursor(key == Qt::Key_Up);
    } else if (ctrl && key == Qt::Key_E) {
        runEnabled(FView.ActionExecute);
    } else if (key == Qt::Key_F12) {
        runEnabled(FView.ActionDetails);
    } else if (key == Qt::Key_F7) {
        moveInTables(-1);
    } else if (key == Qt::Key_F8) {
        moveInTables(1);
    } else if (key == Qt::Key_F9) {
        runEnabled(FView.ActionExecute);
    } else if (ctrl && isDigit(key)) {
        FTargets.runLine(key - Qt::Key_0);
        // Also the SQL editor menu's shortcuts; and an editor would type the digit.
        return Outcome::Consumed;
    } else {
        return Outcome::None;
    }
    // The key was handled, but it still goes on to the focused widget as a key press.
    return Outcome::PassOn;
}

void EditorKeys::moveInTables(int step)
{
    QListWidget* list = FView.ListTables;
    if (!list)
        return;
    const int row = list->currentRow();
    // Moves one row without wrapping: with 3 rows, F8 at row 2 and F7 at row 0 do nothing, and F8
    // with no row selected picks row 0.
    int target = -1;
    if (step < 0 && row > 0)
        target = row - 1;
    else if (step > 0 && row < 0 && list->count() > 0)
        target = 0;
    else if (step > 0 && row >= 0 && row < list->count() - 1)
        target = row + 1;
    if (target < 0)
        return;
    list->setCurrentRow(target);
    // The table is shown only when the row changed.
    FTargets.showSelectedTable();
}

bool EditorKeys::inWindow(QObject* object) const
{
    if (!FView.window)
        return false;
    // A widget counts when its top-level window is the view's window; any other object counts only
    // when it is that window's QWindow.
    if (object->isWidgetType())
        return static_cast<QWidget*>(object)->window() == FView.window;
    return object == FView.window->windowHandle();
}

bool EditorKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    if (!inWindow(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyPress) {
        // Every key press in the window clears FSwallowKey, so a recorded key is dropped at most
        // once, and only when it is the next press seen.
        const bool swallow = FSwallowKey != 0 && key->key() == FSwallowKey;
        FSwallowKey = 0;
        return swallow;
    }
    // Seen once per key, by its first receiver: taking it here ends its way up the parents.
    const Outcome outcome = FormKeyDown(key->key(), key->modifiers());
    if (outcome == Outcome::None)
        return false;
    // Accepting the override stops shortcuts for this key and lets it come on as a KeyPress.
    FSwallowKey = outcome == Outcome::Consumed ? key->key() : 0;
    key->accept();
    return true;
}
