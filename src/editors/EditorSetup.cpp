#include "EditorSetup.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace EditorSetup {

QFont editorFont()
{
    // Where the face is missing, the font matcher picks a fixed-pitch one that stands in for it
    // (on Linux usually a metric-compatible one).
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QScintilla sizes its styles in points; a pixel size would read as -1 there.
    font.setPointSize(10);
    return font;
}

void apply(QsciScintilla& editor, Strings strings)
{
    const QFont font = editorFont();
    QFont italic = font;
    italic.setItalic(true);
    QFont bold = font;
    bold.setBold(true);
    const QColor text = editor.palette().color(QPalette::Text);
    const QColor paper = editor.palette().color(QPalette::Base);

    auto* lexer = new QsciLexerSQL(&editor);
    // Double quotes delimit identifiers in Firebird, not strings.
    lexer->setQuotedIdentifiers(true);
    lexer->setDefaultFont(font);
    lexer->setDefaultColor(text);
    lexer->setDefaultPaper(paper);
    lexer->setFont(font, -1);
    lexer->setColor(text, -1);
    lexer->setPaper(paper, -1);
    for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine, QsciLexerSQL::CommentDoc,
                      QsciLexerSQL::PlusComment, QsciLexerSQL::CommentLineHash,
                      QsciLexerSQL::CommentDocKeyword, QsciLexerSQL::CommentDocKeywordError}) {
        lexer->setColor(Olive, style);
        lexer->setFont(italic, style);
    }
    lexer->setColor(Navy, QsciLexerSQL::Number);
    const QColor stringColour = strings == Strings::Maroon ? Maroon : Purple;
    lexer->setColor(stringColour, QsciLexerSQL::SingleQuotedString);
    lexer->setColor(stringColour, QsciLexerSQL::DoubleQuotedString);
    lexer->setColor(Blue, QsciLexerSQL::Operator);
    lexer->setColor(Blue, QsciLexerSQL::QuotedOperator);
    for (int style : {QsciLexerSQL::Keyword, QsciLexerSQL::KeywordSet5, QsciLexerSQL::KeywordSet6,
                      QsciLexerSQL::KeywordSet7, QsciLexerSQL::KeywordSet8, QsciLexerSQL::PlusKeyword})
        lexer->setFont(bold, style);
    // SQL has no preprocessor; SQL*Plus prompts are the nearest thing.
    lexer->setColor(Green, QsciLexerSQL::PlusPrompt);

    editor.setUtf8(true);
    editor.setLexer(lexer);
    editor.setFont(font);

    editor.setMarginType(0, QsciScintilla::NumberMargin);
    editor.setMarginLineNumbers(0, true);
    editor.setMarginWidth(0, GutterWidth);
    editor.setMarginsFont(font);
    // Wider than the usual 40 pixels only when the numbers need it (a long generated script).
    QObject::connect(&editor, &QsciScintilla::linesChanged, &editor, [&editor, font] {
        const QString widest(QString::number(editor.lines()).size(), QLatin1Char('9'));
        const int width = std::max(GutterWidth, QFontMetrics(font).horizontalAdvance(widest) + GutterPadding);
        if (editor.marginWidth(0) != width)
            editor.setMarginWidth(0, width);
    });
    for (int margin = 1; margin < 3; ++margin)
        editor.setMarginWidth(margin, 0);

    editor.setTabWidth(TabWidth);
    editor.setBraceMatching(QsciScintilla::SloppyBraceMatch);
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCSETMAXHEIGHT, CompletionRows);
    editor.viewport()->setCursor(Qt::IBeamCursor);
}

} // namespace EditorSetup
