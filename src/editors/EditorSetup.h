#pragma once

#include <QColor>
#include <QFont>

class QsciScintilla;

// The settings the four editors of the main window share: font, SQL colouring, line numbers
// in the gutter, tab stops, bracket highlighting and the completion list's height.
namespace EditorSetup {

enum class Strings { Maroon, Purple }; // the SQL and script editors, the generated-text editors

// "Courier New" at 13 pixels, or the system's fixed-pitch font where it is missing.
QFont editorFont();

void apply(QsciScintilla& editor, Strings strings);

constexpr int GutterWidth = 40;
constexpr int GutterPadding = 9; // beside the widest line number: 2 pixels before it, 7 after
constexpr int TabWidth = 2;      // tab stops at 3 and 5, then every two columns
constexpr int CompletionRows = 8;

// The colours of the colouring, as the program names them.
inline const QColor Olive{0x80, 0x80, 0x00};
inline const QColor Navy{0x00, 0x00, 0x80};
inline const QColor Maroon{0x80, 0x00, 0x00};
inline const QColor Purple{0x80, 0x00, 0x80};
inline const QColor Blue{0x00, 0x00, 0xFF};
inline const QColor Green{0x00, 0x80, 0x00};

} // namespace EditorSetup
