// The one lexer of Firebird SQL: tokens, and the isql-style statement reader over them.
#include "ScriptReader.h"
#include "SqlLexer.h"

#include <QTest>

namespace {

// Maps each token kind to the short label used in describe's output; the final return gives an
// empty label for a value outside the listed kinds.
QString kindName(sql::Token::Kind kind)
{
    switch (kind) {
    case sql::Token::Kind::Blank:
        return QStringLiteral("blank");
    case sql::Token::Kind::LineComment:
        return QStringLiteral("line-comment");
    case sql::Token::Kind::BlockComment:
        return QStringLiteral("block-comment");
    case sql::Token::Kind::String:
        return QStringLiteral("string");
    case sql::Token::Kind::QuotedName:
        return QStringLiteral("name");
    case sql::Token::Kind::Word:
        return QStringLiteral("word");
    case sql::Token::Kind::Number:
        return QStringLiteral("number");
    case sql::Token::Kind::Symbol:
        return QStringLiteral("symbol");
    }
    return {};
}

// "kind text" per token, blanks left out; "(open)" marks a token the text ends inside.
QStringList describe(const QString& text)
{
    QStringList out;
    qsizetype covered = 0;
    for (const sql::Token& t : sql::tokens(text)) {
        // Tokens must tile the text: each one starts where the previous one ended, and the first
        // starts at 0. One gap replaces the whole result with a single entry, so a failing row
        // points straight at the offset.
        if (t.start != covered)
            return {QStringLiteral("gap before %1").arg(t.start)};
        // Blanks still advance the covered position before they are skipped, so leaving them out
        // of the output cannot hide a gap.
        covered = t.end();
        if (t.kind == sql::Token::Kind::Blank)
            continue;
        out << kindName(t.kind) + QLatin1Char(' ') + text.mid(t.start, t.length) +
                   (t.closed ? QString() : QStringLiteral(" (open)"));
    }
    // A tail after the last token that no token covers is reported as a separate marker entry.
    if (covered != text.size())
        out << QStringLiteral("text not covered");
    return out;
}

QString problemName(sql::ScriptReader::Problem problem)
{
    switch (problem) {
    // None has no name, because read only calls this for a statement that carries a problem.
    case sql::ScriptReader::Problem::None:
        return {};
    case sql::ScriptReader::Problem::UnclosedString:
        return QStringLiteral("unclosed string");
    case sql::ScriptReader::Problem::UnclosedName:
        return QStringLiteral("unclosed name");
    case sql::ScriptReader::Problem::UnclosedComment:
        return QStringLiteral("unclosed comment");
    case sql::ScriptReader::Problem::BodyWithoutEnd:
        return QStringLiteral("body without END");
    }
    return {};
}

// "line: text" per statement, "[term]" for SET TERM, "!problem at line" for a problem.
QStringList read(const QString& script, const QString& terminator = QStringLiteral(";"))
{
    QStringList out;
    sql::ScriptReader reader(script, terminator);
    // Only the first statement that carries a problem is written out, because the loop breaks on
    // it. Any text after it is not checked.
    while (const auto s = reader.next()) {
        QString line = QStringLiteral("%1: %2").arg(s->line).arg(s->text);
        if (s->setsTerminator)
            line += QStringLiteral(" [term %1]").arg(reader.terminator());
        if (s->problem != sql::ScriptReader::Problem::None) {
            out << line + QStringLiteral(" !%1 at %2").arg(problemName(s->problem)).arg(s->problemLine);
            break;
        }
        out << line;
    }
    return out;
}

} // namespace

// Checks the lexer's tokens, ScriptReader's statement splitting, line counting and problem
// reports, and the leadingWords and endsInLineComment helpers.
class TestSqlLexer : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void statements_data();
    void statements();
    void returningOutsideBodiesOnly();
    void leadingWords_data();
    void leadingWords();
    void endsInLineComment_data();
    void endsInLineComment();
};

void TestSqlLexer::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("string with doubled quotes") << "'it''s' x" << QStringList{"string 'it''s'", "word x"};
    QTest::newRow("empty string and doubled quote alone")
        << "'' ''''" << QStringList{"string ''", "string ''''"};
    QTest::newRow("q-literal brackets close with their partners")
        << "q'(a)' q'[b]' Q'{c}' q'<d>'"
        << QStringList{"string q'(a)'", "string q'[b]'", "string Q'{c}'", "string q'<d>'"};
    QTest::newRow("q-literal with any other delimiter")
        << "q'!a'b!' q'#;#'" << QStringList{"string q'!a'b!'", "string q'#;#'"};
    // A q-literal closes only where its closing partner is followed by a quote, so the earlier }
    // characters stay in the text.
    QTest::newRow("q-literal ends at the delimiter before a quote only")
        << "q'{a}b}c}'" << QStringList{"string q'{a}b}c}'"};
    QTest::newRow("quote and comment marks inside a q-literal")
        << "q'{it's -- /* }' x" << QStringList{"string q'{it's -- /* }'", "word x"};
    // A q directly after other word characters is part of that word, so the quote that follows
    // starts an ordinary string.
    QTest::newRow("q ending a word starts no q-literal") << "aq';'" << QStringList{"word aq", "string ';'"};
    QTest::newRow("delimited name with doubled quote")
        << "\"A\"\"B\".\"c d\"" << QStringList{"name \"A\"\"B\"", "symbol .", "name \"c d\""};
    QTest::newRow("line comment to the line end")
        << "a -- b; 'c\nd" << QStringList{"word a", "line-comment -- b; 'c", "word d"};
    QTest::newRow("block comment across lines")
        << "a /* b;\n 'c */ d" << QStringList{"word a", "block-comment /* b;\n 'c */", "word d"};
    QTest::newRow("quotes inside a comment and comments inside a string")
        << "/* it's */ '--x' '/*y'"
        << QStringList{"block-comment /* it's */", "string '--x'", "string '/*y'"};
    // The _utf8 introducer is its own word, and the string after it is a separate token. 1.5e3 is
    // one number, and the + ends it, so .5 is a second number.
    QTest::newRow("words, introducer, numbers and symbols")
        << "RDB$DB_KEY _utf8'x' 1.5e3+.5;"
        << QStringList{"word RDB$DB_KEY", "word _utf8", "string 'x'", "number 1.5e3",
                       "symbol +",        "number .5",  "symbol ;"};
    QTest::newRow("letters beyond ASCII form words")
        << "ação=1" << QStringList{"word ação", "symbol =", "number 1"};
    QTest::newRow("minus and slash alone are symbols")
        << "a-b/c" << QStringList{"word a", "symbol -", "word b", "symbol /", "word c"};
    QTest::newRow("unclosed string at the end") << "x 'abc;" << QStringList{"word x", "string 'abc; (open)"};
    // The last two quotes read as a doubled quote inside the string, so no closing quote is left.
    QTest::newRow("doubled quote at the end stays open") << "'x''" << QStringList{"string 'x'' (open)"};
    QTest::newRow("unclosed name") << "\"ab" << QStringList{"name \"ab (open)"};
    QTest::newRow("unclosed block comment")
        << "a /* b */ /* c;" << QStringList{"word a", "block-comment /* b */", "block-comment /* c; (open)"};
    QTest::newRow("/*/ does not close itself") << "/*/" << QStringList{"block-comment /*/ (open)"};
    QTest::newRow("unclosed q-literal") << "q'{a;'" << QStringList{"string q'{a;' (open)"};
    QTest::newRow("q and quote at the very end") << "q'" << QStringList{"string q' (open)"};
    // A line comment that reaches the end of the text without a line break still counts as closed.
    QTest::newRow("line comment at the end is closed") << "a --" << QStringList{"word a", "line-comment --"};
}

void TestSqlLexer::tokens()
{
    QFETCH(QString, text);
    QTEST(describe(text), "expected");
}

void TestSqlLexer::statements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("terminators inside literals, names and comments")
        << "insert into t values ('a;b', q'{;}', \"c;\"); -- x;\n/* y; */ select 1 from t;"
        << QStringList{"1: insert into t values ('a;b', q'{;}', \"c;\")", "2: select 1 from t"};
    QTest::newRow("last statement without a terminator") << "a;\n\n  b  " << QStringList{"1: a", "3: b"};
    // Each terminator ends a statement, even one with no text, and the empty statement is returned
    // rather than skipped.
    QTest::newRow("empty statements come back empty") << ";;\n;" << QStringList{"1: ", "1: ", "2: "};
    // Terminators inside BEGIN ... END are not statement ends. Nested BEGIN blocks are counted, so
    // only the outermost END closes the body.
    QTest::newRow("nested BEGIN END in EXECUTE BLOCK")
        << "execute block as begin if (1 = 1) then begin x = 1; end while (x < 2) do begin x = x + 1; end "
           "end;\nselect 1 from t;"
        << QStringList{
               "1: execute block as begin if (1 = 1) then begin x = 1; end while (x < 2) do begin x = x "
               "+ 1; end end",
               "2: select 1 from t"};
    // Declarations between AS and BEGIN stay in the statement, and the END of a CASE expression
    // does not close a BEGIN.
    QTest::newRow("declarations before BEGIN and CASE END inside")
        << "create or alter procedure p returns (n int) as\ndeclare x int = 1;\nbegin\n"
           "  n = case x when 1 then 1 else 2 end;\n  suspend;\nend;\ndrop procedure q;"
        << QStringList{"1: create or alter procedure p returns (n int) as\ndeclare x int = 1;\nbegin\n"
                       "  n = case x when 1 then 1 else 2 end;\n  suspend;\nend",
                       "7: drop procedure q"};
    QTest::newRow("trigger, function and recreate")
        << "create trigger tr for t before insert as begin new.a = 1; end;\n"
           "create function f (a int) returns int as begin return a; end;\n"
           "recreate procedure p as begin end;"
        << QStringList{"1: create trigger tr for t before insert as begin new.a = 1; end",
                       "2: create function f (a int) returns int as begin return a; end",
                       "3: recreate procedure p as begin end"};
    QTest::newRow("package and package body")
        << "create package pk as begin procedure p1; function f1 returns int; end;\n"
           "create package body pk as begin procedure p1 as begin end function f1 returns int as begin "
           "return 1; end end;\nx;"
        << QStringList{
               "1: create package pk as begin procedure p1; function f1 returns int; end",
               "2: create package body pk as begin procedure p1 as begin end function f1 returns int as "
               "begin return 1; end end",
               "3: x"};
    // Routine statements that open no body end at the first terminator, and "as begin" inside a
    // string does not open one.
    QTest::newRow("routine statements without a body end at the terminator")
        << "alter trigger tr inactive;\ndrop function f;\ncomment on procedure p is 'as begin';"
        << QStringList{"1: alter trigger tr inactive", "2: drop function f",
                       "3: comment on procedure p is 'as begin'"};
    QTest::newRow("BEGIN and END in a literal or comment of a body do not count")
        << "execute block as begin x = 'end;'; /* end; */ -- end;\nend;\ny;"
        << QStringList{"1: execute block as begin x = 'end;'; /* end; */ -- end;\nend", "3: y"};
    QTest::newRow("SET TERM around a procedure and back")
        << "set term ^ ;\ncreate procedure p as\nbegin\n  x = 1;\nend^\nset term ; ^\ninsert into t values "
           "(1);"
        << QStringList{"1: set term ^ [term ^]", "2: create procedure p as\nbegin\n  x = 1;\nend",
                       "6: set term ; [term ;]", "7: insert into t values (1)"};
    // Under a new terminator, ";" is ordinary text and stays in the statement, while "!!" inside a
    // literal still does not end it.
    QTest::newRow("a new terminator ends any statement, literals still protect it")
        << "SET TERMINATOR !! ;\ninsert into t values ('!!');!!\nselect 1 from t!!"
        << QStringList{"1: SET TERMINATOR !! [term !!]", "2: insert into t values ('!!');",
                       "3: select 1 from t"};
    QTest::newRow("SET TERM to the terminator in use goes back to ;")
        << "set term ^ ;\nset term ^ ;\na; b;"
        << QStringList{"1: set term ^ [term ^]", "2: set term [term ;]", "2: ", "3: a", "3: b"};
    QTest::newRow("SET TERM inside a comment is no command")
        << "/* set term ^ ; */ a; b;" << QStringList{"1: a", "1: b"};
    QTest::newRow("q-literal with the terminator under SET TERM")
        << "set term ^;\nexecute block as begin x = q'{^;}'; end^"
        << QStringList{"1: set term ^ [term ^]", "2: execute block as begin x = q'{^;}'; end"};
    QTest::newRow("CRLF counts one line") << "a;\r\n\r\nb;" << QStringList{"1: a", "3: b"};
    // An unclosed literal takes the rest of the script into one statement, and the problem line is
    // where the literal opens.
    QTest::newRow("unterminated literal at the end")
        << "a;\nb;\ninsert into t values ('x);\nc;"
        << QStringList{"1: a", "2: b", "3: insert into t values ('x);\nc; !unclosed string at 3"};
    // The problem line is the line of the opening quote, 3, not the line the statement starts on,
    // 1.
    QTest::newRow("unterminated literal on a later line of its statement")
        << "insert into t\nvalues (\n\"x);"
        << QStringList{"1: insert into t\nvalues (\n\"x); !unclosed name at 3"};
    // A comment that is never closed between statements yields an empty statement on the comment's
    // line, which carries the problem.
    QTest::newRow("unterminated comment between statements")
        << "a;\n\n/* never closed;\nb;" << QStringList{"1: a", "3:  !unclosed comment at 3"};
    QTest::newRow("unterminated comment inside a statement")
        << "a /* b;" << QStringList{"1: a /* b; !unclosed comment at 1"};
    QTest::newRow("body without END")
        << "x;\ncreate procedure p as begin\n  y = 1;\n"
        << QStringList{"1: x", "2: create procedure p as begin\n  y = 1; !body without END at 2"};
    // A terminator other than ";" ends the statement even while a body is open, and no problem is
    // reported.
    QTest::newRow("a body without END may end at a new terminator")
        << "set term ^;\ncreate procedure p as begin^"
        << QStringList{"1: set term ^ [term ^]", "2: create procedure p as begin"};
}

void TestSqlLexer::statements()
{
    QFETCH(QString, script);
    QTEST(read(script), "expected");
}

// The returning flag is set only when RETURNING appears at statement level: not inside an EXECUTE
// BLOCK body, and not as part of a longer name such as returning_x.
void TestSqlLexer::returningOutsideBodiesOnly()
{
    sql::ScriptReader reader(
        QStringLiteral("insert into t values (1) returning id;\n"
                       "execute block as begin insert into t values (1) returning id into x; end;"
                       "update t set returning_x = 1;"));
    QList<bool> returning;
    QList<QStringList> words;
    while (const auto s = reader.next()) {
        returning << s->returning;
        words << s->words;
    }
    QCOMPARE(returning, (QList<bool>{true, false, false}));
    // Words are kept in upper case, and numbers and symbols are left out: values (1) adds only
    // VALUES.
    QCOMPARE(words.value(0), (QStringList{"INSERT", "INTO", "T", "VALUES", "RETURNING", "ID"}));
    QCOMPARE(words.value(1).size(), 8); // only the first words are kept
}

void TestSqlLexer::leadingWords_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("words");
    // leadingWords skips blanks, comments and empty ";" statements first, then collects up to the
    // given count of upper-cased words.
    QTest::newRow("after blanks, comments and ;")
        << " ;-- x\n/* y */ commit work retain;" << QStringList{"COMMIT", "WORK", "RETAIN"};
    QTest::newRow("stops at a symbol") << "rollback(1)" << QStringList{"ROLLBACK"};
    QTest::newRow("a word in a comment is none") << "/* commit */ insert" << QStringList{"INSERT"};
    // Collection stops at the first token that is not a word, so a leading string yields an empty
    // list.
    QTest::newRow("a string first gives none") << "'commit' x" << QStringList{};
}

void TestSqlLexer::leadingWords()
{
    QFETCH(QString, statement);
    QTEST(sql::leadingWords(statement, 3), "words");
}

// The result is true only when a line comment runs to the very end of the text. Dashes inside
// strings, q-literals, block comments or an unclosed string do not count, and an empty text gives
// false.
void TestSqlLexer::endsInLineComment_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ends");
    QTest::newRow("comment at the end") << "x = 1 -- note" << true;
    QTest::newRow("comment then a line") << "x = 1 -- note\ny = 2" << false;
    QTest::newRow("dashes in a string") << "x = '-- not'" << false;
    QTest::newRow("dashes in a q-literal with a quote") << "x = q'{it's -- no}'" << false;
    QTest::newRow("dashes in a block comment") << "x /* -- */" << false;
    QTest::newRow("quote inside the comment") << "x -- it's" << true;
    QTest::newRow("unclosed string") << "x = '-- y" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSqlLexer::endsInLineComment()
{
    QFETCH(QString, text);
    QTEST(sql::endsInLineComment(text), "ends");
}

QTEST_APPLESS_MAIN(TestSqlLexer)
#include "tst_sql_lexer.moc"
