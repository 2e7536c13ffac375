#pragma once

#include <QString>

// Catalog texts as the extractor writes them. Names and literals follow the one rule of
// SqlIdentifiers.h.
namespace SqlNames {

// Catalog names come padded with blanks on the right.
QString trimRight(const QString& text);
// Stored source (a body, a default, a check) as text that other SQL may follow: without
// its outer blanks, and ending on a new line when its last line ends in a -- comment.
QString source(const QString& text);

} // namespace SqlNames
