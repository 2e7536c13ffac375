#pragma once

#include <QStringList>
#include <optional>

class Prompt;
class QWidget;

// The UPDATE script's column chooser: every column, in order, in the left list "&Campos
// (update)"; the user moves the condition columns to the right list "&Condição do comando".
// Returns the right list, or nullopt when cancelled. Starts empty every time.
std::optional<QStringList> JvDualListDialogUpdate(Prompt& prompt, const QStringList& columns,
                                                  QWidget* parent = nullptr);
