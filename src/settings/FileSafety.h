#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// File steps shared by the settings file and the password key file. Each returns an empty
// text on success, or a reason fit for a message to the user.
namespace FileSafety {

// Creates the folder (with its parents) when missing; the folder itself is made private (0700),
// also when it already exists.
QString ensurePrivateFolder(const QString& folder);

// Replaces path by a new file holding bytes, mode 0600: written beside it, then renamed over it,
// so readers see the old or the new content, never a part.
QString writeAtomically(const QString& path, const QByteArray& bytes);

// Renames from to to unless to exists; errnoOut gets EEXIST when it does.
QString renameNoReplace(const QString& from, const QString& to, int* errnoOut = nullptr);

// Moves path to "<path>.<tag>-yyyyMMdd-HHmmss" (with "-2", "-3", ... when taken), never replacing
// another file. Returns the new path, or an empty text with *error set.
QString moveAside(const QString& path, const QString& tag, const QDateTime& when, QString* error);

} // namespace FileSafety
