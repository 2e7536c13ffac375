/*
 * Finds the occurrences of the search text in the SQL editor and selects the next or previous one
 * relative to the selection start. LocalizaPalavraCursor refills FSetFind with the positions
 * WordJump reports. DoFindProxAnt then walks those positions to the bound, converts the chosen one
 * back to editor byte positions and selects it.
 */
#include "WordFinder.h"

#include "MemTable.h"
#include "ScintillaText.h"
#include "TableDefs.h"
#include "WordJump.h"

#include <Qsci/qsciscintilla.h>

namespace {
const QString Posicao = QStringLiteral("posicao");
}

WordFinder::WordFinder(QsciScintilla& memoSql)
    : FMemoSql(memoSql), FSetFind(QStringLiteral("cdsSetFind"), TableDefs::setFind())
{
}

QString WordFinder::searchText(const QsciScintilla& editor)
{
    // A selection takes precedence over the word at the caret.
    if (editor.hasSelectedText())
        return WordJump::upperSameLength(editor.selectedText());
    const QStringList lines = ScintillaText::lines(editor);
    if (lines.isEmpty())
        return {};
    const ScintillaText::LineColumn caret = ScintillaText::caret(editor);
    return WordJump::wordAt(lines.value(caret.line), caret.column);
}

void WordFinder::LocalizaPalavraCursor(bool cima)
{
    const QString text = searchText(FMemoSql);
    const QList<int> found = WordJump::positions(ScintillaText::lines(FMemoSql), text);
    FSetFind.emptyTable();
    for (int position : found) {
        FSetFind.append();
        FSetFind.setValue(Posicao, position);
        FSetFind.post();
    }
    // With no occurrence, the selection stays as it is; DoFindProxAnt is only reached with at
    // least one record.
    if (FSetFind.isEmpty())
        return;
    DoFindProxAnt(!cima, text, FMemoSql, FSetFind);
}

bool WordFinder::DoFindProxAnt(bool isProximo, const QString& Text, QsciScintilla& PesqEditor,
                               TMemTable& PesqPosicao)
{
    const QStringList lines = ScintillaText::lines(PesqEditor);
    const ScintillaText::LineColumn start =
        ScintillaText::lineColumn(PesqEditor, ScintillaText::selectionStart(PesqEditor));
    const int s = WordJump::offsetOf(lines, start.line, start.column);
    // d moves the bound so that going forward skips an occurrence starting exactly at the
    // selection start. Going back, the walk stops at the first position not below s, and prior
    // steps one back. Example: with positions 10 and 30 and s = 20, forward selects 30 and
    // backward selects 10.
    const int d = isProximo ? 1 : 0;

    PesqPosicao.first();
    while (!PesqPosicao.eof() && PesqPosicao.asInteger(Posicao) < s + d)
        PesqPosicao.next();
    if (!isProximo)
        PesqPosicao.prior();

    const WordJump::LineColumn at = WordJump::lineColumnOf(lines, PesqPosicao.asInteger(Posicao));
    const int from = ScintillaText::position(PesqEditor, at.line, at.column);
    // The end column is the start column plus the text's length in UTF-16 units, converted to
    // bytes through the line in the same way as the start.
    const int to = ScintillaText::position(PesqEditor, at.line, at.column + static_cast<int>(Text.size()));
    ScintillaText::select(PesqEditor, from, to);
    PesqEditor.setFocus();
    return true;
}
