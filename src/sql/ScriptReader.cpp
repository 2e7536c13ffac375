/*
 * Splits a script into statements one call at a time. next first skips blanks and comments, then
 * lexes from the reader's position until the current terminator appears at a token boundary, and
 * finally moves the position and line count past what it read. While the terminator is ";", the
 * stored words decide whether a routine header is being read; after its AS, BEGIN (and CASE inside
 * a block) raise a depth and END lowers it, so semicolons in the body do not end the statement.
 * Position, line and terminator are the state carried between calls, and a SET TERM statement
 * replaces the terminator for the calls after it.
 */
#include "ScriptReader.h"

#include "SqlLexer.h"

namespace sql {

namespace {

// Also the reserve size: words after the eighth are still scanned for AS, BEGIN and END but are
// not stored.
constexpr int kWordsKept = 8; // only the first words decide what a statement is

// Case-insensitive, so a lexed 'begin' or 'Begin' matches "BEGIN".
bool is(QStringView word, const char* keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// CREATE/ALTER/RECREATE [OR ALTER] PROCEDURE|TRIGGER|FUNCTION|PACKAGE, and EXECUTE BLOCK:
// a PSQL body follows their AS.
bool startsRoutine(const QStringList& w)
{
    // The words arrive upper-cased, so plain equality suffices. It is called again after each
    // stored word, so it answers on a prefix: [CREATE] gives false until PROCEDURE arrives.
    if (w.size() >= 2 && w[0] == QLatin1String("EXECUTE") && w[1] == QLatin1String("BLOCK"))
        return true;
    if (w.isEmpty() || !(w[0] == QLatin1String("CREATE") || w[0] == QLatin1String("RECREATE") ||
                         w[0] == QLatin1String("ALTER")))
        return false;
    int i = 1;
    // With CREATE OR ALTER the kind is the fourth word: [CREATE, OR, ALTER, TRIGGER] sets i to 3.
    if (w.size() >= 3 && w[1] == QLatin1String("OR") && w[2] == QLatin1String("ALTER"))
        i = 3;
    // A prefix that ends before the kind, like [CREATE, OR], is not a routine yet; a later call
    // sees more words.
    if (w.size() <= i)
        return false;
    const QString& kind = w[i];
    return kind == QLatin1String("PROCEDURE") || kind == QLatin1String("TRIGGER") ||
           kind == QLatin1String("FUNCTION") || kind == QLatin1String("PACKAGE");
}

// Block comments are the only other kind the lexer can leave open, so they take the default.
ScriptReader::Problem unclosed(Token::Kind kind)
{
    switch (kind) {
    case Token::Kind::String:
        return ScriptReader::Problem::UnclosedString;
    case Token::Kind::QuotedName:
        return ScriptReader::Problem::UnclosedName;
    default:
        return ScriptReader::Problem::UnclosedComment;
    }
}

// Only blanks, block comments, literals and quoted names can hold a line break.
int lineBreaks(QStringView text, const Token& token)
{
    // Only \n is counted, so \r\n counts once. A line comment stops before its break, which lands
    // in the following Blank token, so line comments need no count.
    switch (token.kind) {
    case Token::Kind::Blank:
    case Token::Kind::BlockComment:
    case Token::Kind::String:
    case Token::Kind::QuotedName:
        return int(text.mid(token.start, token.length).count(QLatin1Char('\n')));
    default:
        return 0;
    }
}

} // namespace

// Callers pass the breaks in the text between the old and the new position, which keeps the
// 1-based line count matched to the position.
void ScriptReader::advanceTo(qsizetype position, int lines)
{
    FLine += lines;
    FPos = position;
}

// Leaves the position on the first significant token, so the statement's start and line point at
// it. An unclosed block comment here becomes the statement's problem, and the jump to the end
// makes the following call return nothing.
void ScriptReader::skipBlanksAndComments(Statement& statement)
{
    Lexer lexer(FText, FPos);
    while (!lexer.atEnd()) {
        const Token token = lexer.next();
        if (!token.isSkippable())
            return;
        if (!token.closed) {
            statement.problem = Problem::UnclosedComment;
            statement.problemLine = FLine;
            advanceTo(FText.size(), lineBreaks(FText, token));
            return;
        }
        advanceTo(token.end(), lineBreaks(FText, token));
    }
}

std::optional<ScriptReader::Statement> ScriptReader::next()
{
    Statement statement;
    skipBlanksAndComments(statement);
    if (statement.problem != Problem::None) {
        statement.line = statement.problemLine;
        // The comment's problem ends the script: the text stays empty, and the line is where the
        // comment began.
        return statement;
    }
    // Only blanks and comments were left, or the text was already consumed.
    if (FPos >= FText.size())
        return std::nullopt;

    const qsizetype start = FPos;
    statement.line = FLine;
    statement.words.reserve(kWordsKept); // one allocation, not one per word
    bool routine = false;
    bool sawAs = false;
    bool bodyClosed = false;
    int depth = 0;
    // Body tracking works only with ";". Under another terminator, such as ^, the body's
    // semicolons cannot end the statement anyway.
    const bool plainTerminator = FTerminator == QLatin1String(";");
    qsizetype end = FText.size();
    // With no terminator found, the statement runs to the end of the text and the reader resumes
    // there.
    qsizetype resume = FText.size();
    int lines = 0; // line breaks read so far
    Lexer lexer(FText, FPos);
    while (!lexer.atEnd()) {
        // Inside a nested block, or after a routine's AS and before its closing END, the
        // terminator is not looked for at all.
        const bool insideBody = plainTerminator && (depth > 0 || (routine && sawAs && !bodyClosed));
        const qsizetype at = lexer.position();
        // Checked before each token and never inside one, so a ";" in a string, quoted name or
        // comment never ends the statement.
        if (!insideBody && FText.mid(at).startsWith(FTerminator)) {
            end = at;
            resume = at + FTerminator.size();
            break;
        }
        const Token token = lexer.next();
        // The problem line is taken before this token's breaks are added, so it is the line where
        // the unclosed token begins.
        if (!token.closed) {
            statement.problem = unclosed(token.kind);
            statement.problemLine = FLine + lines;
        }
        lines += lineBreaks(FText, token);
        if (!token.closed)
            break;
        if (token.kind != Token::Kind::Word)
            continue;
        const QStringView word = lexer.text(token);
        // A RETURNING word in a PSQL body belongs to that body, so it is noted only while no
        // routine header has been seen.
        if (!routine && is(word, "RETURNING"))
            statement.returning = true;
        // EXECUTE BLOCK is recognised after two words, and CREATE OR ALTER PROCEDURE after four.
        if (statement.words.size() < kWordsKept) {
            statement.words.append(word.toString().toUpper());
            if (!routine)
                routine = startsRoutine(statement.words);
        }
        if (!routine)
            continue;
        // Only the first AS at depth zero opens the body. A later AS, such as in CAST(x AS
        // INTEGER) within the body, changes nothing.
        if (!sawAs && depth == 0 && is(word, "AS")) {
            sawAs = true;
        } else if (sawAs) {
            // CASE counts only inside a block, where its END would otherwise close the block
            // early. Example: BEGIN CASE ... END END gives depths 1, 2, 1, 0, and the second END
            // closes the body.
            if (is(word, "BEGIN") || (depth > 0 && is(word, "CASE")))
                ++depth;
            else if (depth > 0 && is(word, "END") && --depth == 0)
                bodyClosed = true;
        }
    }
    // Reaching the end of the text with the body still open means its END is missing. The problem
    // is reported at the statement's first line, unless an unclosed token was already reported.
    if (statement.problem == Problem::None && end == FText.size() && (depth > 0 || (sawAs && !bodyClosed))) {
        statement.problem = Problem::BodyWithoutEnd;
        statement.problemLine = statement.line;
    }
    // Runs from the first significant token to just before the terminator. Comments after the
    // start stay in.
    statement.text = FText.mid(start, end - start).trimmed().toString();
    // The reader resumes past the terminator, and lines counts the breaks up to the terminator
    // only.
    advanceTo(resume, lines);

    if (statement.words.size() >= 2 && statement.words[0] == QLatin1String("SET") &&
        (statement.words[1] == QLatin1String("TERM") || statement.words[1] == QLatin1String("TERMINATOR"))) {
        // Without a new one (SET TERM ^ while ^ ends statements) isql goes back to ";".
        const QStringList parts = statement.text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Under ";" the text of "SET TERM ^ ;" is "SET TERM ^", whose parts are [SET, TERM, ^], so
        // ^ becomes the terminator. With only two parts, ";" is restored.
        FTerminator = parts.size() < 3 ? QStringLiteral(";") : parts.at(2);
        statement.setsTerminator = true;
    }
    return statement;
}

} // namespace sql
