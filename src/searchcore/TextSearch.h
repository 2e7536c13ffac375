#pragma once

#include "FindOptions.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Text rules of the searches, free of widgets. Offsets count UTF-16 units.
namespace TextSearch {

// Upper case that keeps every offset where it was, so a match found in the folded text
// selects the same characters in the original.
QString fold(const QString& text);

// A letter, digit, "_" or "$": what may not stand next to a whole word.
bool isWordChar(QChar c);

struct Match
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Searches text for pattern as the in-editor find does: from the end of the selection forwards,
// or up to its start backwards (with foFromCursor), else through the whole text.
// With foWholeWord only occurrences with no word character on either side count.
std::optional<Match> find(const QString& text, const QString& pattern, qsizetype selectionStart,
                          qsizetype selectionLength, TFindOptions options);

// One named editor's stored text, for the search across editors.
struct EditorText
{
    int index = 0; // the editor's number on its bar
    QString name;
    QStringList lines;
};

// One occurrence in an editor: the list item, its position key ("02 17") and where it lies.
struct EditorHit
{
    QString item;
    QString key;
    int editor = 0;
    int line = 0;   // from 0
    int column = 0; // from 1, as the key shows it
    int length = 0;
    QString found; // the occurrence as it stood
};

// Every occurrence, overlapping ones too, editor by editor and line by line.
QList<EditorHit> findInEditors(const QList<EditorText>& editors, const QString& text, bool caseSensitive);

// "Table = T Campo = C Valor = 'text'"
QString dataItem(const QString& table, const QString& column, const QString& text);

} // namespace TextSearch
