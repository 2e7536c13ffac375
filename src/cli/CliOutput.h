#pragma once

#include <QByteArray>
#include <QString>

// Standard output for results, standard error for messages and progress.
namespace CliOutput {

// Throws CliError (exit status 1) when standard output takes not every byte.
void writeOut(const QByteArray& bytes);
// "tarnwick-cli: message" and a line break.
void error(const QString& message);
void note(const QString& message);

// Progress shows only when standard error is a terminal; it is one line, rewritten in place.
bool progressShown();
void progress(const QString& text);
// Clears the progress line, if one was written.
void endProgress();

} // namespace CliOutput
