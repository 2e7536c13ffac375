// The statement runner's text rules: cutting a text into statements and SET parameters.
#include "MemTable.h"
#include "SqlStatements.h"
#include "TableDefs.h"

#include <QtTest>

using SqlStatements::Parameter;

// Data-driven tests of the SqlStatements functions: splitting text into statements, recognising
// SET parameters, substituting them, storing them in a memory table, and spotting transaction
// control statements.
class TestSqlStatements : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void splitKeepsUnclosedApart_data();
    void splitKeepsUnclosedApart();
    void parameterDefinition_data();
    void parameterDefinition();
    void substitute_data();
    void substitute();
    void defineReplacesByNameWithoutCase();
    void defineRefusesWhatDoesNotFit_data();
    void defineRefusesWhatDoesNotFit();
    void parameterLine();
    void transactionControl_data();
    void transactionControl();
};

void TestSqlStatements::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");

    // When there are several pieces, the last one keeps its text as written, without a semicolon
    // added.
    QTest::newRow("three, last without ;")
        << "select id from orders; update stock set x = 1; select id from items"
        << QStringList{"select id from orders;", "update stock set x = 1;", "select id from items"};
    // A text holding a single statement without a semicolon gets one appended, after trimming.
    QTest::newRow("no ; gets one") << "  select 1 from rdb$database \n"
                                   << QStringList{"select 1 from rdb$database;"};
    // Even an empty text yields one statement, a lone ";".
    QTest::newRow("empty text runs ;") << "" << QStringList{";"};
    // The empty stretch between two semicolons is kept as its own ";" piece, not dropped.
    QTest::newRow(";; gives a lone ;") << "a;;b;" << QStringList{"a;", ";", "b;"};
    QTest::newRow("; in a literal") << "insert into t values ('a;b');"
                                    << QStringList{"insert into t values ('a;b');"};
    // Inside a literal, '' is an escaped quote, so the ; after it is still inside the string.
    QTest::newRow("doubled quote stays in the literal")
        << "insert into t values ('it''s;1'); select 1 from rdb$database;"
        << QStringList{"insert into t values ('it''s;1');", "select 1 from rdb$database;"};
    QTest::newRow("; in a quoted identifier")
        << "select \"a;b\" from t; x;" << QStringList{"select \"a;b\" from t;", "x;"};
    // A -- comment runs to the end of its line, so a ; inside it does not split; the next line
    // continues the same statement.
    QTest::newRow("; in a line comment")
        << "select 1 -- one; two\nfrom t; x" << QStringList{"select 1 -- one; two\nfrom t;", "x"};
    QTest::newRow("; in a block comment")
        << "select /* a; b */ 1 from t; x;" << QStringList{"select /* a; b */ 1 from t;", "x;"};
    // In q'{...}', a lone quote does not close the literal, so "a;'b" stays whole.
    QTest::newRow("; in q'{..}'") << "insert into t values (q'{a;'b}'); x;"
                                  << QStringList{"insert into t values (q'{a;'b}');", "x;"};
    // The q here ends the name "aq", so ';' is an ordinary literal and does not start a q-literal.
    QTest::newRow("q ending a name starts no q-literal")
        << "select aq';' from t; x;" << QStringList{"select aq';' from t;", "x;"};
    // The literal never closes, so it swallows the final ; and the whole text is one statement.
    QTest::newRow("unterminated literal runs to the end")
        << "insert into t values ('a;b);" << QStringList{"insert into t values ('a;b);"};
    // Each piece is trimmed of blanks, tabs, CR and LF at both ends, and the trailing newline
    // produces no empty piece.
    QTest::newRow("pieces trimmed of control characters") << "\t a ;\r\n\t b ;\n"
                                                          << QStringList{"a ;", "b ;"};
}

void TestSqlStatements::split()
{
    QFETCH(QString, text);
    QFETCH(QStringList, statements);
    QCOMPARE(SqlStatements::split(text), statements);
}

// splitText returns the closed statements before the first literal, quoted name or comment that
// never closes, and gives everything from that statement onwards as `unclosed`.
void TestSqlStatements::splitKeepsUnclosedApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("unclosed");

    QTest::newRow("all closed") << "select 1 from t; select 'a' from t"
                                << QStringList{"select 1 from t;", "select 'a' from t"} << "";
    // The first statement is closed; the quote opened at 'it never closes, so the rest, including
    // the third line, goes to `unclosed`, with the leading "\n " trimmed off.
    QTest::newRow("literal in the second of three")
        << "select 1 from t;\n insert into t values ('it;s);\nselect 2 from t;"
        << QStringList{"select 1 from t;"} << "insert into t values ('it;s);\nselect 2 from t;";
    // When the only statement is open, no statements are returned at all.
    QTest::newRow("only statement, no ;") << "select 'abc from t" << QStringList{} << "select 'abc from t";
    // The final '' counts as an escaped quote, so the literal is still open at the end.
    QTest::newRow("doubled quote at the end stays open")
        << "a; select 'x'' from t;" << QStringList{"a;"} << "select 'x'' from t;";
    QTest::newRow("quoted name") << "a; select \"b from t; c;" << QStringList{"a;"}
                                 << "select \"b from t; c;";
    QTest::newRow("q-literal") << "a; select q'{x;' from t" << QStringList{"a;"} << "select q'{x;' from t";
    QTest::newRow("block comment") << "a; /* b; c" << QStringList{"a;"} << "/* b; c";
    QTest::newRow("line comment at the end is no literal")
        << "a; b -- c" << QStringList{"a;", "b -- c"} << "";
    // A quote inside a block comment opens no literal.
    QTest::newRow("quote inside a comment is no literal")
        << "a; /* it's */ b; c" << QStringList{"a;", "/* it's */ b;", "c"} << "";
}

void TestSqlStatements::splitKeepsUnclosedApart()
{
    QFETCH(QString, text);
    const SqlStatements::Pieces pieces = SqlStatements::splitText(text);
    QTEST(pieces.statements, "statements");
    QTEST(pieces.unclosed, "unclosed");
}

// parameterDefinition recognises a client-side "SET name=value" statement and returns an empty
// optional for anything else.
void TestSqlStatements::parameterDefinition_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("defines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    // The name is upper-cased and the value keeps its case.
    QTest::newRow("plain") << "SET ID=5;" << true << "ID"
                           << "5";
    QTest::newRow("lower case name is stored upper") << "set x=abc;" << true << "X"
                                                     << "abc";
    QTest::newRow("value keeps its case") << "SET NOME='Maria';" << true << "NOME"
                                          << "'Maria'";
    // Nothing is trimmed around "=": "SET ID = 5;" yields name "ID " and value " 5".
    QTest::newRow("blanks around = belong to name and value") << "SET ID = 5;" << true << "ID "
                                                              << " 5";
    // Only the first "=" splits the text, so "a=b" becomes the whole value.
    QTest::newRow("only the first = splits") << "SET F=a=b;" << true << "F"
                                             << "a=b";
    // The trailing ; is removed; without one, the last character is kept as part of the value.
    QTest::newRow("last statement without ; keeps its last character") << "SET X=2" << true << "X"
                                                                       << "2";
    // Statements with no "=" are not parameters and are left for the server.
    QTest::newRow("SET GENERATOR goes to the server") << "SET GENERATOR G TO 5;" << false << ""
                                                      << "";
    QTest::newRow("SET STATISTICS goes to the server") << "SET STATISTICS INDEX I1;" << false << ""
                                                       << "";
    // A name that is empty or blank after SET is refused.
    QTest::newRow("empty name is never a parameter") << "SET =5;" << false << ""
                                                     << "";
    QTest::newRow("blank name is never a parameter") << "SET   =5;" << false << ""
                                                     << "";
    // SET must stand alone as a whole word at the start of the statement.
    QTest::newRow("SETX is no SET") << "SETX=1;" << false << ""
                                    << "";
    QTest::newRow("update with = is no SET") << "update t set x=1;" << false << ""
                                             << "";
}

void TestSqlStatements::parameterDefinition()
{
    QFETCH(QString, statement);
    QFETCH(bool, defines);
    const auto p = SqlStatements::parameterDefinition(statement);
    QCOMPARE(p.has_value(), defines);
    if (defines) {
        QTEST(p->name, "name");
        QTEST(p->value, "value");
    }
}

// substitute replaces :name and %name% with the values, matching names in any case.
void TestSqlStatements::substitute_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    QTest::newRow(":name, any case") << "select name from t where id = :id;"
                                     << "select name from t where id = 5;";
    QTest::newRow("%name%, any case") << "select * from %Tab% where id = :ID;"
                                      << "select * from Orders where id = 5;";
    // The case of the rest of the statement, literals included, is left as it is.
    QTest::newRow("literals keep their case") << "insert into t values (:id, 'MiXed Case');"
                                              << "insert into t values (5, 'MiXed Case');";
    // Parameters are applied in list order: ":q" becomes "':TAB'", and the later TAB entry then
    // turns that into "'Orders'", even inside the quotes.
    QTest::newRow("in table order: a value may hold a later name") << "select :q from t;"
                                                                   << "select 'Orders' from t;";
    QTest::newRow("without placeholders nothing changes") << "select Name from T;"
                                                          << "select Name from T;";
}

void TestSqlStatements::substitute()
{
    QFETCH(QString, statement);
    // The order here matters for the "a value may hold a later name" row: Q must come before TAB.
    const QList<Parameter> parameters{{"Q", "':TAB'"}, {"ID", "5"}, {"TAB", "Orders"}};
    QTEST(SqlStatements::substitute(statement, parameters), "expected");
}

// Defining a name that is already stored, in any case, replaces its value in place: X keeps its
// first position with value 2, Y is second, and the table ends in Browse.
void TestSqlStatements::defineReplacesByNameWithoutCase()
{
    TMemTable table(QStringLiteral("cdsParamBy"), TableDefs::paramBy());
    SqlStatements::define(table, *SqlStatements::parameterDefinition(QStringLiteral("set x=1;")));
    SqlStatements::define(table, *SqlStatements::parameterDefinition(QStringLiteral("SET Y=a;")));
    SqlStatements::define(table, *SqlStatements::parameterDefinition(QStringLiteral("SET X=2;")));
    const QList<Parameter> stored = SqlStatements::parameters(table);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).name, QStringLiteral("X"));
    QCOMPARE(stored.at(0).value, QStringLiteral("2"));
    QCOMPARE(stored.at(1).name, QStringLiteral("Y"));
    QCOMPARE(table.state(), TMemTable::State::Browse);
}

// The rows exceed the stored widths by one: a name of 31 or a value of 101.
void TestSqlStatements::defineRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("name of 31") << QString(31, 'N') << "1";
    QTest::newRow("value of 101") << "V" << QString(101, 'v');
}

void TestSqlStatements::defineRefusesWhatDoesNotFit()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    TMemTable table(QStringLiteral("cdsParamBy"), TableDefs::paramBy());
    // This fills a row at exactly 30 and 100 characters, which must be accepted.
    SqlStatements::define(table, {QString(30, 'A'), QString(100, 'b')}); // the widths themselves fit
    // An entry too long for its column throws std::length_error, and the table is left with its
    // one earlier row and back in Browse, with no half-done insert.
    QVERIFY_THROWS_EXCEPTION(std::length_error, SqlStatements::define(table, {name, value}));
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.state(), TMemTable::State::Browse);
}

// parameterLine joins "name=value" pairs with " - " and gives an empty string when there are no
// pairs.
void TestSqlStatements::parameterLine()
{
    QCOMPARE(SqlStatements::parameterLine({}), QString());
    QCOMPARE(SqlStatements::parameterLine({{"ID", "5"}}), QStringLiteral("ID=5"));
    QCOMPARE(SqlStatements::parameterLine({{"ID", "5"}, {"N", "'a'"}}), QStringLiteral("ID=5 - N='a'"));
}

// isTransactionControl accepts COMMIT or ROLLBACK, each with optional WORK and RETAIN, and SET
// TRANSACTION, in any case and after blanks and comments.
void TestSqlStatements::transactionControl_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("control");

    QTest::newRow("commit") << "commit;" << true;
    QTest::newRow("COMMIT WORK") << "COMMIT WORK" << true;
    QTest::newRow("commit retain") << "  Commit Retain;" << true;
    QTest::newRow("rollback") << "rollback" << true;
    QTest::newRow("rollback work retain") << "ROLLBACK WORK RETAIN;" << true;
    QTest::newRow("after comments") << "-- end it\n/* now */ commit;" << true;
    QTest::newRow("set transaction") << "set transaction read committed;" << true;
    // A rollback to a savepoint does not end the transaction, so it is not counted.
    QTest::newRow("rollback to savepoint") << "rollback to savepoint s1;" << false;
    QTest::newRow("rollback work to") << "rollback work to s1;" << false;
    // The keyword has to come first, outside comments, and as a whole word.
    QTest::newRow("a column named commit") << "select commit from t;" << false;
    QTest::newRow("word inside a comment") << "/* commit */ insert into t values (1);" << false;
    QTest::newRow("committed as a name") << "committed_rows;" << false;
    QTest::newRow("set generator") << "set generator g to 1;" << false;
    QTest::newRow("empty") << ";" << false;
}

void TestSqlStatements::transactionControl()
{
    QFETCH(QString, statement);
    QFETCH(bool, control);
    QCOMPARE(SqlStatements::isTransactionControl(statement), control);
}

QTEST_GUILESS_MAIN(TestSqlStatements)
#include "tst_sqlstatements.moc"
