#pragma once

#include <QString>

class QAction;
class QDialog;
class QLineEdit;
class QWidget;

namespace DialogFrame {

// A fixed-size dialog of the given client size (grown when its contents need more),
// centred on the screen it opens on. A stored placement, applied at show, wins.
void fixAndCentre(QDialog& dialog, int width, int height);

// Paints an edit's background: enabled boxes in the window colour, locked ones in
// the button-face colour.
void paintBase(QWidget& widget, bool windowColour);

// A browse button inside the right end of a line edit.
QAction* addBrowseButton(QLineEdit& edit, const QString& objectName);

} // namespace DialogFrame
