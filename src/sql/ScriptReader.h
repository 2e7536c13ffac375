#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Reads a script statement by statement the way Firebird's isql does: a statement ends at the
// current terminator outside literals, quoted names and comments; while the terminator is ";",
// the PSQL body of EXECUTE BLOCK and of CREATE/ALTER/RECREATE PROCEDURE, TRIGGER, FUNCTION and
// PACKAGE is read whole (BEGIN ... END, nested, CASE ... END inside); SET TERM changes the
// terminator for the statements after it.
namespace sql {

class ScriptReader
{
public:
    enum class Problem {
        None,
        UnclosedString,  // a string literal runs to the end of the text
        UnclosedName,    // a quoted name runs to the end of the text
        UnclosedComment, // a /* comment runs to the end of the text
        BodyWithoutEnd,  // a PSQL body has no END
    };

    struct Statement
    {
        QString text;                // trimmed, without its terminator; leading comments dropped
        int line = 1;                // 1-based line of its first character
        QStringList words;           // its first words (up to 8), upper-cased
        bool returning = false;      // names RETURNING outside a PSQL body
        bool setsTerminator = false; // SET TERM: the reader already uses the new terminator
        Problem problem = Problem::None;
        int problemLine = 0; // where the unclosed literal or comment starts; else line
    };

    explicit ScriptReader(QStringView text, QString terminator = QStringLiteral(";"))
        : FText(text), FTerminator(std::move(terminator))
    {
    }

    const QString& terminator() const { return FTerminator; }
    // The next statement; nothing at the end of the text. A statement with a problem is the
    // last one: it runs to the end of the text.
    std::optional<Statement> next();

private:
    void skipBlanksAndComments(Statement& statement);
    void advanceTo(qsizetype position, int lines);

    QStringView FText;
    QString FTerminator;
    qsizetype FPos = 0;
    int FLine = 1;
};

} // namespace sql
