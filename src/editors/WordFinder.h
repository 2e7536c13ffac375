#pragma once

#include <QString>

class QsciScintilla;
class TMemTable;

// Jumps to the next or previous occurrence, in the SQL editor, of the selected text or of the
// word at the caret. The occurrences' positions are kept in the data module's cdsSetFind.
class WordFinder
{
public:
    WordFinder(QsciScintilla& memoSql, TMemTable& cdsSetFind) : FMemoSql(memoSql), FSetFind(cdsSetFind) {}

    // cima: true for the previous occurrence.
    void LocalizaPalavraCursor(bool cima);

    // Selects the occurrence after (isProximo) or before the selection start among the positions
    // of PesqPosicao, which holds at least one record. Always true.
    static bool DoFindProxAnt(bool isProximo, const QString& Text, QsciScintilla& PesqEditor,
                              TMemTable& PesqPosicao);

    // The text looked for: the selection, or else the word at the caret; upper-cased.
    static QString searchText(const QsciScintilla& editor);

private:
    QsciScintilla& FMemoSql;
    TMemTable& FSetFind;
};
