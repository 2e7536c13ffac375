#pragma once

#include "BusyCursor.h"

#include <QString>
#include <functional>

class QLabel;
class QMainWindow;
class QsciScintilla;
class ScriptLines;

// Putting generated scripts into an editor in one piece: no copy per line and no undo
// history of the generated text, so a script of a million lines costs its text once.
namespace ScriptEditor {

// Replaces the editor's text with the lines.
void setLines(QsciScintilla& editor, const ScriptLines& lines);
// Appends the lines after the editor's text, on a line of their own.
void appendLines(QsciScintilla& editor, const ScriptLines& lines);

} // namespace ScriptEditor

// While it lives: the busy cursor, and once a walk gets long, the count of rows written in
// the window's status bar, painted at once (no events are processed meanwhile).
class ScriptProgressGuard
{
public:
    explicit ScriptProgressGuard(QMainWindow* window);
    ~ScriptProgressGuard();
    ScriptProgressGuard(const ScriptProgressGuard&) = delete;
    ScriptProgressGuard& operator=(const ScriptProgressGuard&) = delete;

    // For the generators' progress callback.
    std::function<void(qint64)> callback();
    void show(qint64 rows);

private:
    BusyCursor FBusy;
    QMainWindow* FWindow;
    QLabel* FLabel = nullptr;
};
