#pragma once

#include "MemTable.h"

#include <QString>

class QsciScintilla;

// Jumps to the next or previous occurrence, in the SQL editor, of the selected text or of the
// word at the caret. It keeps the occurrences' positions of the last look-up.
class WordFinder
{
public:
    explicit WordFinder(QsciScintilla& memoSql);

    // cima: true for the previous occurrence.
    void LocalizaPalavraCursor(bool cima);

    // Selects the occurrence after (isProximo) or before the selection start among the positions
    // of PesqPosicao, which holds at least one record. Always true.
    static bool DoFindProxAnt(bool isProximo, const QString& Text, QsciScintilla& PesqEditor,
                              TMemTable& PesqPosicao);

    // Positions of the occurrences found by the last look-up ("posicao").
    const TMemTable& positions() const { return FSetFind; }

    // The text looked for: the selection, or else the word at the caret; upper-cased.
    static QString searchText(const QsciScintilla& editor);

private:
    QsciScintilla& FMemoSql;
    TMemTable FSetFind;
};
