// Reading scripts in isql's dialect: where statements end, what each one is, the lines
// they start on, and the commands that are done here, ignored or refused.
#include "ScriptParser.h"

#include <QTest>

namespace {

// Gives the word the expected lists use for each kind; a value outside the switch gives an empty
// string.
QString kindName(ScriptStatement::Kind kind)
{
    switch (kind) {
    case ScriptStatement::Kind::Sql:
        return QStringLiteral("sql");
    case ScriptStatement::Kind::Ddl:
        return QStringLiteral("ddl");
    case ScriptStatement::Kind::Query:
        return QStringLiteral("query");
    case ScriptStatement::Kind::Commit:
        return QStringLiteral("commit");
    case ScriptStatement::Kind::Rollback:
        return QStringLiteral("rollback");
    case ScriptStatement::Kind::CommitRetaining:
        return QStringLiteral("commit retaining");
    case ScriptStatement::Kind::RollbackRetaining:
        return QStringLiteral("rollback retaining");
    case ScriptStatement::Kind::Prepare:
        return QStringLiteral("prepare");
    case ScriptStatement::Kind::SetTransaction:
        return QStringLiteral("set transaction");
    case ScriptStatement::Kind::KeepTransaction:
        return QStringLiteral("keep");
    case ScriptStatement::Kind::Note:
        return QStringLiteral("note");
    }
    return {};
}

// "kind line: text" per statement.
QStringList describe(const QList<ScriptStatement>& statements)
{
    QStringList out;
    // A nonzero maxRows adds its limit, so SET ROWCOUNT 2 followed by a select gives 'query 2:
    // select * from p [2 rows]'; a zero limit adds nothing.
    for (const ScriptStatement& s : statements)
        out.append(QStringLiteral("%1 %2: %3%4")
                       .arg(kindName(s.kind))
                       .arg(s.line)
                       .arg(s.text, s.maxRows ? QStringLiteral(" [%1 rows]").arg(s.maxRows) : QString()));
    return out;
}

} // namespace

class TestScriptParser : public QObject
{
    Q_OBJECT

private slots:
    void statements_data();
    void statements();
    void refused_data();
    void refused();
    void startingTerminatorAndAutoDdl();
    void charsetOfTheScript_data();
    void charsetOfTheScript();
};

// Each row pairs a script with its statements, in order, as describe writes them.
void TestScriptParser::statements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("terminator inside string literals")
        << "insert into t values ('a;b');\ninsert into t values ('x''y;');"
        << QStringList{"sql 1: insert into t values ('a;b')", "sql 2: insert into t values ('x''y;')"};
    QTest::newRow("terminator inside a q-string")
        << "insert into t values (q'{a;'b}');\ninsert into t values (q'!;!');"
        << QStringList{"sql 1: insert into t values (q'{a;'b}')", "sql 2: insert into t values (q'!;!')"};
    QTest::newRow("terminator inside a quoted identifier")
        << "create table \"a;b\" (\"c\"\";\" int);\nselect 1 from rdb$database;"
        << QStringList{"ddl 1: create table \"a;b\" (\"c\"\";\" int)", "query 2: select 1 from rdb$database"};
    QTest::newRow("terminator inside comments")
        << "insert into t /* ; */ values (1); -- not; a statement\n/* x;\n y; */ insert into t values (2);"
        << QStringList{"sql 1: insert into t /* ; */ values (1)", "sql 3: insert into t values (2)"};
    // Empty statements and text that is only comments produce no statement at all.
    QTest::newRow("empty statements and comments only")
        << ";;\n  ;\n-- nothing here;\n/* nor; here */" << QStringList{};
    QTest::newRow("last statement without terminator runs")
        << "insert into t values (1);\n\n  update t set a = 2  "
        << QStringList{"sql 1: insert into t values (1)", "sql 3: update t set a = 2"};
    QTest::newRow("SET TERM around a procedure and back")
        << "set term ^ ;\ncreate procedure p as\nbegin\n  x = 1;\nend^\nset term ; ^\ninsert into t values "
           "(1);"
        << QStringList{"ddl 2: create procedure p as\nbegin\n  x = 1;\nend",
                       "sql 7: insert into t values (1)"};
    QTest::newRow("SET TERMINATOR with a two-character terminator and a trigger")
        << "SET TERMINATOR !! ;\nCREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END!!\n"
           "SET TERM ;!!\nCOMMIT;"
        << QStringList{"ddl 2: CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END",
                       "commit 4: COMMIT"};
    QTest::newRow("PSQL body without SET TERM")
        << "create or alter procedure p returns (n int) as\ndeclare variable x int;\nbegin\n"
           "  n = case when 1 = 1 then 1 else 2 end;\n  if (n = 1) then begin suspend; end\nend;\n"
           "insert into t values (';');"
        << QStringList{
               "ddl 1: create or alter procedure p returns (n int) as\ndeclare variable x int;\nbegin\n"
               "  n = case when 1 = 1 then 1 else 2 end;\n  if (n = 1) then begin suspend; end\nend",
               "sql 7: insert into t values (';')"};
    // EXECUTE BLOCK is reported as a query even when written without SET TERM.
    QTest::newRow("EXECUTE BLOCK without SET TERM")
        << "execute block as begin insert into t values (1); end;\nselect 1 from rdb$database;"
        << QStringList{"query 1: execute block as begin insert into t values (1); end",
                       "query 2: select 1 from rdb$database"};
    // RETURNING makes a query only as a clause: a column named returning_x stays sql, and a
    // RETURNING inside a procedure body leaves the statement ddl.
    QTest::newRow("statements that may return values are queries")
        << "execute procedure p;\ninsert into t values (1) returning id;\nupdate or insert into t values (2) "
           "matching (id) returning id;\ndelete from t where id = 1 returning id;\ninsert into t values "
           "(1);\n"
           "update t set returning_x = 1;\ncreate procedure q returns (a int) as begin insert into t values "
           "(1) "
           "returning id into :a; end;"
        << QStringList{
               "query 1: execute procedure p",
               "query 2: insert into t values (1) returning id",
               "query 3: update or insert into t values (2) matching (id) returning id",
               "query 4: delete from t where id = 1 returning id",
               "sql 5: insert into t values (1)",
               "sql 6: update t set returning_x = 1",
               "ddl 7: create procedure q returns (a int) as begin insert into t values (1) returning "
               "id into :a; end"};
    QTest::newRow("SET PLANONLY prepares everything sent until it is off")
        << "set planonly;\ndelete from t;\ncreate table t2 (i int);\ncommit;\nset transaction;\n"
           "set planonly off;\ndelete from t;\nset planonly on;\nset plan off;\ncommit;\nset planonly;\n"
           "set planonly;\ninsert into t values (1);"
        << QStringList{"prepare 2: delete from t",
                       "prepare 3: create table t2 (i int)",
                       "prepare 4: commit",
                       "set transaction 5: set transaction",
                       "sql 7: delete from t",
                       "commit 10: commit",
                       "sql 13: insert into t values (1)"};
    // The limit applies to every following query until a bare SET MAXROWS clears it, so the last
    // select carries no row mark.
    QTest::newRow("SET ROWCOUNT limits the rows read")
        << "set rowcount 2;\nselect * from p;\nexecute procedure p;\nset maxrows;\nselect * from p;"
        << QStringList{"query 2: select * from p [2 rows]", "query 3: execute procedure p [2 rows]",
                       "query 5: select * from p"};
    // A bare SET KEEP_TRAN_PARAMS and the short KEEP_TRAN ON both give ON; the statement's text
    // becomes just ON or OFF.
    QTest::newRow("SET TRANSACTION and KEEP_TRAN_PARAMS are handed on")
        << "SET TRANS read committed;\nset keep_tran_params;\nset keep_tran on;\nSET KEEP_TRAN_PARAMS OFF;"
        << QStringList{"set transaction 1: SET TRANS read committed", "keep 2: ON", "keep 3: ON",
                       "keep 4: OFF"};
    // The note repeats the statement with its whitespace collapsed, so 'SHOW  TABLE\n t' becomes
    // 'SHOW TABLE t', and names the line it began on.
    QTest::newRow("SHOW is skipped with a note")
        << "show tables;\nSHOW  TABLE\n t;\ninsert into t values (1);"
        << QStringList{"note 1: Line 1: show tables was skipped: SHOW only prints in isql.",
                       "note 2: Line 2: SHOW TABLE t was skipped: SHOW only prints in isql.",
                       "sql 4: insert into t values (1)"};
    QTest::newRow("SET TERM to the terminator in use goes back to ;")
        << "set term ^ ;\nset term ^ ;\ninsert into t values (1);\nset term !! ;\nset term !!\n"
           "insert into t values (2);"
        << QStringList{"sql 3: insert into t values (1)", "sql 6: insert into t values (2)"};
    // Statements that name a routine but carry no body end at the first terminator outside a
    // literal.
    QTest::newRow("routine statements without a body end at the terminator")
        << "alter trigger tr inactive;\ndrop procedure p;\ncomment on procedure p is 'x; y';"
        << QStringList{"ddl 1: alter trigger tr inactive", "ddl 2: drop procedure p",
                       "ddl 3: comment on procedure p is 'x; y'"};
    // WORK is optional; ROLLBACK TO SAVEPOINT does not end the transaction and goes to the server
    // as plain sql.
    QTest::newRow("COMMIT and ROLLBACK forms")
        << "commit;\nCOMMIT WORK;\nrollback;\nrollback work;\ncommit retaining;\nrollback work retaining;\n"
           "rollback to savepoint s1;"
        << QStringList{"commit 1: commit",
                       "commit 2: COMMIT WORK",
                       "rollback 3: rollback",
                       "rollback 4: rollback work",
                       "commit retaining 5: commit retaining",
                       "rollback retaining 6: rollback work retaining",
                       "sql 7: rollback to savepoint s1"};
    QTest::newRow("SET AUTODDL OFF and ON")
        << "set autoddl off;\ncreate table a (x int);\nset autoddl on;\ncreate table b (x int);\n"
           "set auto;\ndrop table a;"
        << QStringList{"sql 2: create table a (x int)", "ddl 4: create table b (x int)",
                       "sql 6: drop table a"};
    QTest::newRow("display settings are accepted and ignored")
        << "set echo on; set bail on; set stats; set count on; set list on; set plan off;\n"
           "set planonly off; set time on; set width name 10; set heading off; set blob all;\n"
           "set warnings on; set statistics; output out.txt; output;\nselect 1 from rdb$database;"
        << QStringList{"query 4: select 1 from rdb$database"};
    // Both are accepted only because they agree with the parse options: dialect 3, and the UTF8
    // connection charset that statements() sets.
    QTest::newRow("dialect 3 and matching names are accepted")
        << "SET SQL DIALECT 3;\nSET NAMES utf8;\ninsert into t values (1);"
        << QStringList{"sql 3: insert into t values (1)"};
    // SET statements the parser does not take as its own go through: generator and index
    // statistics as ddl, time zone and role as sql.
    QTest::newRow("SQL statements beginning with SET go to the server")
        << "set generator g to 5;\nset statistics index ix_a;\nset time zone 'UTC';\nset role r;"
        << QStringList{"ddl 1: set generator g to 5", "ddl 2: set statistics index ix_a",
                       "sql 3: set time zone 'UTC'", "sql 4: set role r"};
    QTest::newRow("data definitions of every kind")
        << "recreate table a (x int); declare external function f returns int by value entry_point 'f' "
           "module_name 'm'; grant select on a to public; revoke select on a from public; alter table a add "
           "y int; drop table a;"
        << QStringList{
               "ddl 1: recreate table a (x int)",
               "ddl 1: declare external function f returns int by value entry_point 'f' module_name 'm'",
               "ddl 1: grant select on a to public",
               "ddl 1: revoke select on a from public",
               "ddl 1: alter table a add y int",
               "ddl 1: drop table a"};
    QTest::newRow("QUIT ends the script there")
        << "insert into t values (1);\nquit;\nthis is not sql 'and not closed"
        << QStringList{"sql 1: insert into t values (1)"};
    QTest::newRow("EXIT ends the script there")
        << "insert into t values (1);\nEXIT;\ninsert into t values (2);"
        << QStringList{"sql 1: insert into t values (1)"};
    QTest::newRow("CRLF line ends count once")
        << "insert into t values (1);\r\n\r\ninsert into t values (2);"
        << QStringList{"sql 1: insert into t values (1)", "sql 3: insert into t values (2)"};
}

void TestScriptParser::statements()
{
    QFETCH(QString, script);
    ScriptParseOptions options;
    // SET NAMES utf8 in the scripts must agree with this charset.
    options.connectionCharset = QStringLiteral("UTF8");
    QTEST(describe(parseScript(script, options)), "expected");
}

void TestScriptParser::refused_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("words"); // what the message must name

    // Two good statements come first, so each error's line shows where the problem is and not
    // where the script starts.
    const QString ok = QStringLiteral("create table a (x int);\ninsert into a values (1);\n");
    QTest::newRow("unterminated literal")
        << ok + "insert into a values ('x);\ncommit;" << 3 << "string literal";
    QTest::newRow("unterminated identifier")
        << ok + "\ncreate table \"b (x int);" << 4 << "quoted identifier";
    // The line reported is the one where the comment opens.
    QTest::newRow("unterminated comment") << ok + "/* never closed;\ncommit;" << 3 << "*/";
    QTest::newRow("PSQL body without END") << ok + "create procedure p as begin\n  x = 1;\n" << 3 << "END";
    QTest::newRow("SET PLANONLY with a word not ON or OFF") << ok + "set planonly yes;" << 3 << "ON or OFF";
    QTest::newRow("SET ROWCOUNT without a number") << ok + "set rowcount all;" << 3 << "number of rows";
    QTest::newRow("SET BULK_INSERT") << ok + "set bulk_insert insert into a values (?);" << 3
                                     << "BULK_INSERT";
    QTest::newRow("another dialect") << ok + "SET SQL DIALECT 1;" << 3 << "dialect 3";
    // WIN1252 differs from the UTF8 connection charset set in refused(), so it is refused, and the
    // message names it.
    QTest::newRow("other names") << ok + "SET NAMES WIN1252;" << 3 << "WIN1252";
    QTest::newRow("CREATE DATABASE") << "create database 'x.fdb';\n" + ok << 1 << "CREATE DATABASE";
    QTest::newRow("CONNECT") << ok + "connect 'x.fdb';" << 3 << "CONNECT";
    QTest::newRow("INPUT") << ok + "input other.sql;" << 3 << "INPUT";
    QTest::newRow("SHELL") << ok + "shell ls;" << 3 << "SHELL";
}

void TestScriptParser::refused()
{
    QFETCH(QString, script);
    QFETCH(int, line);
    QFETCH(QString, words);
    ScriptParseOptions options;
    options.connectionCharset = QStringLiteral("UTF8");
    // Each refusal must be a ScriptError whose message starts with 'Line N: ' for its line,
    // contains the row's words and ends with 'Nothing was run.'.
    try {
        parseScript(script, options);
        // Reached only if parseScript returns normally, which a refused script must not do.
        QFAIL("the script was accepted");
    } catch (const ScriptError& e) {
        QCOMPARE(e.line(), line);
        QVERIFY2(e.message().startsWith(QStringLiteral("Line %1: ").arg(line)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(QStringLiteral("Nothing was run.")), qPrintable(e.message()));
    }
}

// With GO as the starting terminator, ; is ordinary text, so the table definition stays whole, and
// GO right after ')' still ends the insert; with autoDdl false the CREATE is reported as sql.
void TestScriptParser::startingTerminatorAndAutoDdl()
{
    ScriptParseOptions options;
    options.terminator = QStringLiteral("GO");
    options.autoDdl = false;
    QCOMPARE(describe(parseScript(
                 QStringLiteral("create table a (x int; y int)\nGO\ninsert into a values (1)GO"), options)),
             (QStringList{"sql 1: create table a (x int; y int)", "sql 3: insert into a values (1)"}));
}

// Each row gives the charset a script declares, read straight from the text.
void TestScriptParser::charsetOfTheScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("charset");
    QTest::newRow("none") << "insert into t values (1);" << QString();
    // Only the first SET NAMES counts, and its name comes back in upper case.
    QTest::newRow("the first SET NAMES") << "set names win1252;\nset names utf8;"
                                         << "WIN1252";
    QTest::newRow("quoted, after statements") << "insert into t values (1);\nSET NAMES 'utf8';"
                                              << "UTF8";
    // SET NAMES without a name means NONE.
    QTest::newRow("bare SET NAMES is NONE") << "set names;"
                                            << "NONE";
    // A SET NAMES inside a comment is ignored, leaving the null string that means no charset was
    // declared.
    QTest::newRow("inside a comment it is no command")
        << "/* set names utf8; */ select 1 from x;" << QString();
}

void TestScriptParser::charsetOfTheScript()
{
    QFETCH(QString, script);
    QTEST(scriptCharset(script), "charset");
}

QTEST_APPLESS_MAIN(TestScriptParser)
#include "tst_script_parser.moc"
