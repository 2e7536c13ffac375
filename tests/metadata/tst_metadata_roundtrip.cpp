// Extraction round trips judged by isql: a schema is built with isql -i, extracted by ours,
// loaded into an empty database with isql -i again, and `isql -x` of both must be equal.
// One small schema per way an extraction went wrong, then Firebird's employee sample.
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "FbTransaction.h"
#include "IsqlJudge.h"
#include "MetadataExtractor.h"

#include <QTest>

#include <algorithm>

class TestMetadataRoundTrip : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // Counts roundTrip calls so each call's databases and files carry their own number.
    int FRun = 0;

private slots:
    void reloadsAsIsqlSeesIt_data();
    void reloadsAsIsqlSeesIt();
    void employeeSample();

private:
    // Builds the schema, extracts and reloads it, compares `isql -x` of both when asked;
    // returns the extracted script and, in `reloaded`, isql -x of the reloaded database.
    QStringList roundTrip(const QString& schema, bool compare, QStringList* reloaded = nullptr);
};

QStringList TestMetadataRoundTrip::roundTrip(const QString& schema, bool compare, QStringList* reloaded)
{
    // The first call gives run 1: source-1.fdb, schema-1.sql, target-1.fdb and extracted-1.sql.
    const int run = ++FRun;
    const QString source = FEnv.createDatabase(QStringLiteral("source-%1.fdb").arg(run));
    const QString schemaFile = FEnv.path(QStringLiteral("schema-%1.sql").arg(run));
    if (!IsqlJudge::writeFile(schemaFile, schema))
        throw std::runtime_error("cannot write the schema file");
    // The files are UTF-8; isql reads text beyond ASCII as such only when told.
    const auto charset = [](const QString& text) {
        // No arguments when every character is ASCII; a single character at or above 0x80, such as
        // a cedilla in the inline-limit row, adds -ch UTF8 to the isql command.
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })
                   ? QStringList()
                   : QStringList{QStringLiteral("-ch"), QStringLiteral("UTF8")};
    };
    // The source is built by isql, so the schema is read by isql's parser and not by this program.
    const IsqlJudge::Run built = IsqlJudge::runScript(schemaFile, source, charset(schema));
    if (built.exitCode != 0)
        throw std::runtime_error(qPrintable(QStringLiteral("isql could not build the schema: ") + built.err));

    QStringList script;
    {
        fb::Connection c;
        c.attach(source, FbTestEnv::params());
        fb::Transaction t(c);
        MetadataExtractor x(c, t);
        // System objects stay out, so the script recreates only what the schema file added.
        x.setIncludeSystem(false);
        script = x.ExtractObject(MetadataExtractor::ObjectKind::Database);
        // Ends this attachment before isql extracts the same database further down.
        c.detach();
    }
    const QString target = FEnv.createDatabase(QStringLiteral("target-%1.fdb").arg(run));
    const QString scriptFile = FEnv.path(QStringLiteral("extracted-%1.sql").arg(run));
    if (!IsqlJudge::writeFile(scriptFile, script.join(QLatin1Char('\n'))))
        throw std::runtime_error("cannot write the extracted script");
    const IsqlJudge::Run loaded =
        IsqlJudge::runScript(scriptFile, target, charset(script.join(QLatin1Char('\n'))));
    // A zero exit code is not enough: any text on isql's error output also fails, because isql can
    // go on after a failed statement in an input file.
    if (loaded.exitCode != 0 || !loaded.err.isEmpty())
        throw std::runtime_error(
            qPrintable(QStringLiteral("the extracted script does not load: ") + loaded.err + loaded.out));
    // isql -x of both databases is the measure; the extracted script is judged only through what
    // isql reads back from the target.
    const QStringList before = IsqlJudge::extract(source);
    const QStringList after = IsqlJudge::extract(target);
    // Filled even when compare is false, so a caller can inspect what did load where the two
    // extracts cannot match.
    if (reloaded)
        *reloaded = after;
    // The message names the first place where the two extracts part.
    if (compare && before != after)
        throw std::runtime_error(
            qPrintable(QStringLiteral("isql -x differs at ") + IsqlJudge::firstDifference(before, after)));
    // Returned as a list of lines, so callers can look for one exact line with contains.
    return script;
}

void TestMetadataRoundTrip::reloadsAsIsqlSeesIt_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("written"); // a line the extracted script must hold
    QTest::addColumn<bool>("same");       // isql -x of both equal (not where isql's own cannot be)

    // The script must create T_X before v1, whose PLAN names it, and v1 before v2, or isql cannot
    // load it.
    QTest::newRow("a view whose PLAN names an index, and a view on it")
        << "create table t (x int, y int);\ncreate index t_x on t (x);\n"
           "create view v1 as select x from t where x > 0 plan (t index (t_x));\n"
           "create view v2 as select x from v1;\n"
        << "CREATE INDEX T_X ON T (X);" << true;
    // Each -- comment runs to the end of its line, so the expected line holds the view's source
    // with its comment and nothing after it.
    QTest::newRow("stored source ending in a -- comment")
        << "create table t (x int, c computed by (x + 1) -- plus one\n, d int default 5 -- five\n"
           "not null);\ncreate view v as select x from t -- all rows\n;\n"
           "set term ^;\ncreate procedure p as begin exit; end -- done\n^\nset term ;^\n"
        << "select x from t -- all rows" << true;
    // Four unnamed checks and one named check over two tables, one added later by ALTER, so the
    // extracted order must come out as isql -x gives it.
    QTest::newRow("checks keep isql's order over several tables")
        << "create table b (x int check (x > 0), y int, constraint b_named check (y < 9));\n"
           "create table a (x int check (x <> 5), y int check (y > x));\n"
           "alter table b add check (x < 100);\n"
        << "ALTER TABLE A ADD check (x <> 5);" << true;
    // Comments reach a packaged procedure, a packaged function and their parameters; the role
    // granted to SYSDBA must come out as a GRANT TO USER with admin option.
    QTest::newRow("comments inside a package, a role granted to SYSDBA")
        << "set term ^;\ncreate package pk as begin procedure pp (a int) returns (b int); function ff (x "
           "int) "
           "returns int; end^\ncreate package body pk as begin procedure pp (a int) returns (b int) as begin "
           "b = a; "
           "end function ff (x int) returns int as begin return x; end end^\nset term ;^\n"
           "comment on procedure pk.pp is 'proc';\ncomment on function pk.ff is 'func';\n"
           "comment on procedure parameter pk.pp.a is 'in';\ncomment on procedure parameter pk.pp.b is "
           "'out';\n"
           "comment on parameter pk.ff.x is 'arg';\ncreate role r1;\ngrant r1 to sysdba with admin option;\n"
        << "GRANT R1 TO USER SYSDBA WITH ADMIN OPTION;" << true;
    // Covers a collation built with NO PAD, a character set whose default collation is changed,
    // and procedure parameters with explicit character sets and collations.
    QTest::newRow("collations: a set's default, parameters, a collation without base")
        << "create collation unicode_nopad_ci for utf8 from unicode no pad case insensitive;\n"
           "create collation utf8_ci for utf8 from unicode case insensitive;\n"
           "alter character set utf8 set default collation utf8_ci;\n"
           "set term ^;\ncreate procedure pc (a varchar(10) character set utf8 collate unicode_nopad_ci)\n"
           "returns (b varchar(10) character set win1252 collate pxw_intl) as begin b = a; end^\nset term "
           ";^\n"
           "create table t (n varchar(10) collate unicode_ci_ai);\n"
        << "ALTER CHARACTER SET UTF8 SET DEFAULT COLLATION UTF8_CI;" << true;
    // same is false because the source keeps this body while the extracted script writes the
    // expected comment in its place.
    QTest::newRow("a package body made invalid by a new header")
        << "set term ^;\ncreate package pk as begin function f returns int; end^\n"
           "create package body pk as begin function f returns int as begin return 1; end end^\n"
           "alter package pk as begin function f returns int; function g returns int; end^\nset term ;^\n"
        << "/* Package body: PK is left out: it is invalid since its header changed (as isql -x leaves it) */"
        << false;
    // Short sources come inline, long ones as blobs: both sides of the line, in bytes.
    const QString cedillas127 = QString(127, QChar(0xE7)); // 254 bytes in UTF-8
    // With 127 cedillas at two bytes each, '%1' is 254 bytes, '%1a' 255 and '%1ab' 256, so the
    // default and the column comments sit on both sides of the inline limit; the 300 x's and 255
    // y's put a computed source and a table comment there too.
    QTest::newRow("defaults, checks and comments either side of the inline limit")
        << QStringLiteral("create table t (a varchar(300) character set utf8 default '%1a', "
                          "b int default 1 check (b > 0), c varchar(10), d computed by ('%2'));\n"
                          "comment on table t is '%3';\ncomment on column t.a is '%1a';\n"
                          "comment on column t.c is '%1';\ncomment on column t.b is '%1ab';\n")
               .arg(cedillas127, QString(300, QLatin1Char('x')), QString(255, QLatin1Char('y')))
        << "COMMENT ON COLUMN T.B IS '" + cedillas127 + "ab';" << true;
    // rdb$user and rdb$relation_name are system domains; the expected line keeps the domain's name
    // and NOT NULL.
    QTest::newRow("columns of system domains")
        << "create table t (u rdb$user, r rdb$relation_name not null, n int);\n"
        << "    R RDB$RELATION_NAME NOT NULL," << true;
    // NU has no type of its own and takes its collation from upper(name), while NL states
    // varchar(12).
    QTest::newRow("a computed column takes its collation from its expression")
        << "create table t (name varchar(10) character set utf8 collate unicode_ci, nu computed by "
           "(upper(name)), "
           "nl varchar(12) computed by (lower(name)));\n"
        << "ALTER TABLE T ALTER NU COMPUTED BY (upper(name));" << true;
}

void TestMetadataRoundTrip::reloadsAsIsqlSeesIt()
{
    QFETCH(QString, schema);
    QFETCH(QString, written);
    QFETCH(bool, same);
    // A missing isql fails the test rather than skipping it, since nothing else judges the round
    // trip.
    if (IsqlJudge::program().isEmpty())
        QFAIL("isql-fb is not installed; it judges the extraction");
    QStringList script, reloaded;
    try {
        // same decides whether roundTrip compares isql -x of both databases.
        script = roundTrip(schema, same, &reloaded);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    // QStringList::contains matches a whole element, so written must be one complete line of the
    // script, indentation included.
    QVERIFY2(script.contains(written), qPrintable(script.join(u'\n')));
    // Left out, the invalid body leaves its package's header loaded.
    if (!same)
        QVERIFY2(reloaded.contains(QStringLiteral("CREATE PACKAGE PK AS")), qPrintable(reloaded.join(u'\n')));
}

void TestMetadataRoundTrip::employeeSample()
{
    QString problem;
    // Empty when the sample script cannot be had; problem then holds the reason.
    const QString schema = IsqlJudge::employeeScript(&problem);
    if (schema.isEmpty())
        QFAIL(qPrintable(problem));
    try {
        // Compared in full; the returned script is not needed here.
        roundTrip(schema, true);
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
}

QTEST_GUILESS_MAIN(TestMetadataRoundTrip)
#include "tst_metadata_roundtrip.moc"
