#pragma once

#include <QString>
#include <QStringList>

// Filter modes of the table list, as the mode box lists them.
enum class TableFilterMode { Begins = 0, Contains = 1, Field = 2 };

// The filter text cut at ";" (runs of ";" and ones at either end make no word), each word
// stripped of blanks. A text without any word gives one empty word.
QStringList FilterWords(const QString& filterText);

// The catalog's name (padding included) passes when some word begins it (Begins) or
// occurs in it (Contains), letter case ignored. An empty word begins every name and
// occurs in none.
bool TableMatchesFilter(const QString& catalogName, const QStringList& words, TableFilterMode mode);

// The first occurrence of each word, found without regard to case, wrapped in <b>...</b>
// with the word as typed. Words "b"/"B" are never marked: they would match the tags.
QString MarkUpTableName(const QString& name, const QStringList& words);

// The item text of a table: the marked-up name, lower-cased as a whole.
QString TableListItemText(const QString& strippedName, const QStringList& words);
