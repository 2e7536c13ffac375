#pragma once

#include <QObject>

class QAction;
class QListWidget;
class QWidget;

// The main window's controls and commands the window shortcuts reach.
struct EditorKeysView
{
    QWidget* window = nullptr; // keys pressed in this window only, not in its dialogs
    QListWidget* ListTables = nullptr;
    QAction* ActionExecute = nullptr;
    QAction* ActionDetails = nullptr;
    QAction* ActionFind = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionUpdate = nullptr;
};

class WordFinder;

// Work of other subsystems the window's keys start.
class EditorKeyTargets
{
public:
    virtual ~EditorKeyTargets() = default;
    // 0: the caret line of MemoSql; 1..9: that line (Ctrl+0 .. Ctrl+9).
    virtual void runLine(int line) = 0;
    // F7 and F8 moved the table list's selection: the table is shown.
    virtual void showSelectedTable() = 0;
};

// The window's key preview: sees every key pressed in the main window before the focused
// control does. Install it on the application object (qApp->installEventFilter). It works at
// the shortcut stage, so a key it takes never fires a menu shortcut a second time.
class EditorKeys : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        None,     // not a key of the window
        PassOn,   // handled; the focused control gets the key as well
        Consumed, // a menu shortcut, or a line to run: the key ends here
    };

    EditorKeys(EditorKeysView view, WordFinder& finder, EditorKeyTargets& targets, QObject* parent = nullptr);

    // The menu shortcuts first, then the window's own keys in their fixed order.
    Outcome FormKeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Outcome menuShortcut(int key, Qt::KeyboardModifiers shift);
    Outcome windowKey(int key, Qt::KeyboardModifiers shift);
    bool inWindow(QObject* object) const;
    void moveInTables(int step);

    EditorKeysView FView;
    WordFinder& FFinder;
    EditorKeyTargets& FTargets;
    int FSwallowKey = 0; // the key press that follows a consumed shortcut
};
