/*
 * Tests TMemTable, an in-memory table with a cursor, Browse/Edit/Insert states, user callbacks and
 * Qt signals. makeTable fills a fresh table by appending and posting records. run drives it with a
 * small comma-separated script of operation names. EventLog and SignalLog record callbacks and
 * signals as text, and thrownKind names the kind of exception thrown. Each data-driven slot
 * fetches its row, builds a new table, runs a script and compares the cursor, eof/bof, state,
 * stored names or logs. Handlers and spies are attached after the table is set up, so only the
 * script's own effects are counted.
 */
#include "MemTable.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTime>
#include <memory>
#include <stdexcept>

namespace {

// id, a 40-wide name, a 1-wide type and a calculated label cut to 12.
QList<FieldDef> testFields()
{
    // The fourth member marks Label as the only calculated field. The order matters: storedNames
    // reads column 1 as DbName, and several tests read column 3 as Label and column 0 as id.
    return {
        {QStringLiteral("id"), FieldType::Integer, 0, false},
        {QStringLiteral("DbName"), FieldType::String, 40, false},
        {QStringLiteral("DbType"), FieldType::String, 1, false},
        {QStringLiteral("Label"), FieldType::String, 12, true},
    };
}

// Each name becomes a posted record with id i+1 and that DbName; DbType and Label stay null. The
// cursor ends on the last appended record, so three names leave recNo 2, as navigation's "after
// filling" row expects. An empty list gives a table with recNo -1.
std::unique_ptr<TMemTable> makeTable(const QStringList& names)
{
    auto t = std::make_unique<TMemTable>(QStringLiteral("cdsTest"), testFields());
    // append must come before setValue, because setValue outside Edit or Insert throws logic_error
    // (see setValueRejected's "not editing").
    for (int i = 0; i < names.size(); ++i) {
        t->append();
        t->setValue(QStringLiteral("id"), i + 1);
        t->setValue(QStringLiteral("DbName"), names.at(i));
        t->post();
    }
    return t;
}

// Names run r1..rN, so the record at row k is named "r(k+1)"; navigation's expected names rely on
// this.
std::unique_ptr<TMemTable> makeTable(int records)
{
    QStringList names;
    for (int i = 0; i < records; ++i)
        names << QStringLiteral("r%1").arg(i + 1);
    return makeTable(names);
}

// Reads committed values through valueAt, not the edit buffer, so an unposted edit or new record
// never shows here.
QStringList storedNames(const TMemTable& t)
{
    QStringList names;
    for (int row = 0; row < t.recordCount(); ++row)
        names << t.valueAt(row, 1).toString();
    return names;
}

// SkipEmptyParts makes "" an empty list and drops the trailing comma left by joining event strings
// such as added.
QStringList list(const QString& commaSeparated)
{
    return commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Spells a boolean answer for results such as "post=true".
QString tf(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Runs comma-separated table operations; returns the answers of those that give one.
QStringList run(TMemTable& t, const QString& script)
{
    using Op = void (TMemTable::*)();
    // The no-argument operations are called through member pointers; "empty" maps to emptyTable.
    // The hash is static, so it is built once for all calls.
    static const QHash<QString, Op> plain{
        {"append", &TMemTable::append}, {"insert", &TMemTable::insert}, {"edit", &TMemTable::edit},
        {"cancel", &TMemTable::cancel}, {"first", &TMemTable::first},   {"last", &TMemTable::last},
        {"next", &TMemTable::next},     {"prior", &TMemTable::prior},   {"empty", &TMemTable::emptyTable}};
    QStringList results;
    // Each operation is "name" or "name:arg". section(':', 1) keeps everything after the first
    // colon, so a value containing ':' stays whole. For set and locate, the argument splits at the
    // first '=': "set:DbName=" sets DbName to empty text, and "locate:DbName=c" searches for "c".
    for (const QString& op : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = op.section(QLatin1Char(':'), 0, 0);
        const QString arg = op.section(QLatin1Char(':'), 1);
        // Plain operations give no answer; post, delete, goto and locate each add
        // "name=true|false". An unknown name throws, so a mistyped data row cannot quietly do
        // nothing.
        if (plain.contains(name))
            (t.*plain.value(name))();
        else if (name == QLatin1String("post"))
            results << QStringLiteral("post=") + tf(t.post());
        else if (name == QLatin1String("delete"))
            results << QStringLiteral("delete=") + tf(t.deleteRecord());
        else if (name == QLatin1String("goto"))
            results << QStringLiteral("goto=") + tf(t.moveTo(arg.toInt()));
        else if (name == QLatin1String("locate"))
            results << QStringLiteral("locate=") + tf(t.locate(arg.section(QLatin1Char('='), 0, 0),
                                                               arg.section(QLatin1Char('='), 1)));
        else if (name == QLatin1String("set"))
            t.setValue(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1));
        else
            throw std::runtime_error("unknown operation in test data: " + op.toStdString());
    }
    // Only the answering operations appear here, in script order, to match a row's results column.
    return results;
}

// The calculated label: type, colon, name.
void typeAndName(TMemTable& t)
{
    // The OnCalcFields body writes Label from DbType and DbName. A null DbType reads as empty text
    // (fieldAccess checks this), so a record with only a name gets a label like ":d". Label is 12
    // wide, so longer labels are cut.
    t.setValue(QStringLiteral("Label"), t.asString(QStringLiteral("DbType")) + QLatin1Char(':') +
                                            t.asString(QStringLiteral("DbName")));
}

// Every callback of the table, logged by name; refusals on request.
struct EventLog
{
    // Callback names in the order the table called them.
    QStringList events;
    // When set, BeforePost returns false; the table then stays in Edit or Insert, and post answers
    // false.
    bool refusePost = false;
    // When set, BeforeDelete returns false; the record stays and delete answers false.
    bool refuseDelete = false;

    // Replaces any handlers already on the table. The lambdas capture this, so the log must stay
    // alive as long as the table may call them.
    void attach(TMemTable& t)
    {
        t.BeforePost = [this](TMemTable&) {
            events << QStringLiteral("BeforePost");
            return !refusePost;
        };
        t.BeforeDelete = [this](TMemTable&) {
            events << QStringLiteral("BeforeDelete");
            return !refuseDelete;
        };
        t.OnNewRecord = [this](TMemTable&) { events << QStringLiteral("OnNewRecord"); };
        // OnCalcFields also fills Label, so the stored label can be checked. The log shows one
        // calculation per data setValue and one at each post.
        t.OnCalcFields = [this](TMemTable& table) {
            events << QStringLiteral("OnCalcFields");
            typeAndName(table);
        };
        t.AfterScroll = [this](TMemTable&) { events << QStringLiteral("AfterScroll"); };
        t.AfterPost = [this](TMemTable&) { events << QStringLiteral("AfterPost"); };
        t.AfterDelete = [this](TMemTable&) { events << QStringLiteral("AfterDelete"); };
        t.AfterCancel = [this](TMemTable&) { events << QStringLiteral("AfterCancel"); };
    }
};

// The table's signals as text, in the order they came.
struct SignalLog
{
    // Entries are a signal name, optionally followed by its row, e.g. "currentChanged 3".
    QStringList signalsSeen;

    void attach(TMemTable& t)
    {
        // name points to a string literal, so capturing the pointer stays valid. plain serves
        // signals without arguments, and withRow adds the int argument.
        const auto plain = [this](const char* name) { return [this, name] { signalsSeen << name; }; };
        const auto withRow = [this](const char* name) {
            return [this, name](int row) {
                signalsSeen << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(row);
            };
        };
        // The connections have no context object, so they last until the table is destroyed.
        QObject::connect(&t, &TMemTable::modelReset, plain("modelReset"));
        QObject::connect(&t, &TMemTable::stateChanged, plain("stateChanged"));
        QObject::connect(&t, &TMemTable::rowInserted, withRow("rowInserted"));
        QObject::connect(&t, &TMemTable::rowRemoved, withRow("rowRemoved"));
        QObject::connect(&t, &TMemTable::rowChanged, withRow("rowChanged"));
        QObject::connect(&t, &TMemTable::currentChanged, withRow("currentChanged"));
    }
};

// The catch order matters: invalid_argument and out_of_range both derive from logic_error, so they
// must be tried first or they would report as "logic_error". Returns "none" if f does not throw.
template <typename F> QString thrownKind(F f)
{
    try {
        f();
    } catch (const std::invalid_argument&) {
        return QStringLiteral("invalid_argument");
    } catch (const std::out_of_range&) {
        return QStringLiteral("out_of_range");
    } catch (const std::logic_error&) {
        return QStringLiteral("logic_error");
    } catch (...) {
        return QStringLiteral("other");
    }
    return QStringLiteral("none");
}

} // namespace

// Registers State and FieldType so they can be QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(TMemTable::State)
Q_DECLARE_METATYPE(FieldType)

class TestMemTable : public QObject
{
    Q_OBJECT

private slots:
    // Each *_data slot adds rows, and QtTest runs the same-named slot once per row.
    void navigation_data();
    void navigation();
    void firstWhileNotEofVisitsEachRecordOnce_data();
    void firstWhileNotEofVisitsEachRecordOnce();
    void editing_data();
    void editing();
    void signalOrder_data();
    void signalOrder();
    void newRecordDefaults();
    void calculatedFields();
    void setValueRejected_data();
    void setValueRejected();
    void conversions_data();
    void conversions();
    void widthCut_data();
    void widthCut();
    void locate_data();
    void locate();
    void controlsDisabled_data();
    void controlsDisabled();
    void emptyTable_data();
    void emptyTable();
    void fieldAccess();
    void sharedRows_data();
    void sharedRows();
};

// scrolls counts only AfterScroll calls made by the script, since the handler is set after
// filling. name is empty when there is no current record.
void TestMemTable::navigation_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<int>("scrolls");
    QTest::addColumn<QString>("name"); // of the current record

    // On an empty table, no move changes recNo from -1, eof and bof stay true, and AfterScroll
    // never fires.
    QTest::newRow("empty: first") << 0 << "first" << -1 << true << true << 0 << "";
    QTest::newRow("empty: last") << 0 << "last" << -1 << true << true << 0 << "";
    QTest::newRow("empty: next and prior") << 0 << "next,prior" << -1 << true << true << 0 << "";
    QTest::newRow("empty: goto") << 0 << "goto:0" << -1 << true << true << 0 << "";
    QTest::newRow("one: first") << 1 << "first" << 0 << false << true << 1 << "r1";
    // Moving past the end sets eof but keeps the cursor on row 0 and fires no AfterScroll.
    QTest::newRow("one: next past the end") << 1 << "first,next" << 0 << true << false << 1 << "r1";
    QTest::newRow("one: last") << 1 << "last" << 0 << true << false << 1 << "r1";
    QTest::newRow("one: prior before the start") << 1 << "last,prior" << 0 << false << true << 1 << "r1";
    // Filling leaves the cursor on the last row with eof still false, since no move past the end
    // was made.
    QTest::newRow("three: after filling") << 3 << "" << 2 << false << false << 0 << "r3";
    QTest::newRow("three: next from the last") << 3 << "next" << 2 << true << false << 0 << "r3";
    QTest::newRow("three: first, next, next") << 3 << "first,next,next" << 2 << false << false << 3 << "r3";
    QTest::newRow("three: next past the end")
        << 3 << "first,next,next,next,next" << 2 << true << false << 3 << "r3";
    QTest::newRow("three: back from the end") << 3 << "last,prior" << 1 << false << false << 2 << "r2";
    QTest::newRow("three: prior before the start")
        << 3 << "first,prior,prior" << 0 << false << true << 1 << "r1";
    // first fires AfterScroll even when the cursor is already on row 0.
    QTest::newRow("three: first twice scrolls twice")
        << 3 << "first,first" << 0 << false << true << 2 << "r1";
    QTest::newRow("three: goto") << 3 << "first,goto:1" << 1 << false << false << 2 << "r2";
    // goto:3 and goto:-1 both fail without scrolling, so the state left by first stays: recNo 0
    // and bof true.
    QTest::newRow("three: goto outside keeps all")
        << 3 << "first,goto:3,goto:-1" << 0 << false << true << 1 << "r1";
    // A delete moves to the next record, or onto the new last one (at the end).
    QTest::newRow("delete in the middle") << 3 << "goto:1,delete" << 1 << false << false << 2 << "r3";
    QTest::newRow("delete the first") << 3 << "first,delete" << 0 << false << false << 2 << "r2";
    // Deleting the last row moves onto the new last row, 1, and sets eof.
    QTest::newRow("delete the last") << 3 << "last,delete" << 1 << true << false << 2 << "r2";
    QTest::newRow("delete the only one") << 1 << "delete" << -1 << true << true << 1 << "";
    QTest::newRow("delete all from the first")
        << 3 << "first,delete,delete,delete" << -1 << true << true << 4 << "";
}

// The script's answers are not checked here; only the position, flags, scroll count and current
// name are.
void TestMemTable::navigation()
{
    QFETCH(int, records);
    QFETCH(QString, script);
    QFETCH(int, recNo);
    QFETCH(bool, eof);
    QFETCH(bool, bof);
    QFETCH(int, scrolls);
    QFETCH(QString, name);

    auto t = makeTable(records);
    int scrolled = 0;
    t->AfterScroll = [&](TMemTable&) { ++scrolled; };
    run(*t, script);
    QCOMPARE(t->recNo(), recNo);
    QCOMPARE(t->eof(), eof);
    QCOMPARE(t->bof(), bof);
    QCOMPARE(scrolled, scrolls);
    QCOMPARE(t->state(), TMemTable::State::Browse);
    QCOMPARE(t->asString(QStringLiteral("DbName")), name);
}

// The rows cover zero, one and three records.
void TestMemTable::firstWhileNotEofVisitsEachRecordOnce_data()
{
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

// The QVERIFY2 guard fails the test as soon as more records are visited than exist, so a next that
// never sets eof cannot loop forever. Afterwards recNo is records-1: row 2 for three records, -1
// for an empty table.
void TestMemTable::firstWhileNotEofVisitsEachRecordOnce()
{
    QFETCH(int, records);
    auto t = makeTable(records);
    QList<int> visited;
    t->first();
    while (!t->eof()) {
        visited << t->asInteger(QStringLiteral("id"));
        QVERIFY2(visited.size() <= records, "the loop does not end");
        t->next();
    }
    QList<int> expected;
    for (int i = 1; i <= records; ++i)
        expected << i;
    QCOMPARE(visited, expected);
    QCOMPARE(t->recNo(), records - 1);
}

// refuse is "post", "delete" or empty, and sets the matching EventLog flag. editing() moves to row
// 1 before the script runs.
void TestMemTable::editing_data()
{
    // Lists are comma-separated: the records before, the callbacks run, the answers of
    // post/delete/goto, and the records after.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("results");
    QTest::addColumn<QString>("names");
    QTest::addColumn<TMemTable::State>("state");
    QTest::addColumn<int>("recNo");

    // Converting each const char* to QString keeps the values' types equal to the declared QString
    // columns, which QTest checks.
    const auto row = [](const char* name, const char* start, const char* script, const char* refuse,
                        const QString& events, const char* results, const char* names, TMemTable::State state,
                        int recNo) {
        QTest::newRow(name) << QString(start) << QString(script) << QString(refuse) << events
                            << QString(results) << QString(names) << state << recNo;
    };
    const auto browse = TMemTable::State::Browse;
    // Adding a record runs OnNewRecord, then OnCalcFields, then AfterScroll. Posting runs
    // BeforePost, OnCalcFields, AfterPost. The trailing commas let strings be joined, and list()
    // drops the empty part at the end.
    const QString added = "OnNewRecord,OnCalcFields,AfterScroll,";
    const QString posted = "BeforePost,OnCalcFields,AfterPost,";

    // Traced: append gives added, set gives OnCalcFields, post gives posted. The new record lands
    // at row 3.
    row("append and post", "a,b,c", "append,set:DbName=d,post", "", added + "OnCalcFields," + posted,
        "post=true", "a,b,c,d", browse, 3);
    // insert places the new record at the cursor's row 1, shifting b and c down.
    row("insert lands before the current record", "a,b,c", "insert,set:DbName=x,post", "",
        added + "OnCalcFields," + posted, "post=true", "a,x,b,c", browse, 1);
    row("edit and post", "a,b,c", "edit,set:DbName=B,post", "", "OnCalcFields," + posted, "post=true",
        "a,B,c", browse, 1);
    row("cancel an edit", "a,b,c", "edit,set:DbName=B,cancel", "", "OnCalcFields,AfterCancel", "", "a,b,c",
        browse, 1);
    // Cancelling a new record fires AfterCancel, then AfterScroll back to row 1, where the cursor
    // was.
    row("cancel a new record", "a,b,c", "append,set:DbName=d,cancel", "",
        added + "OnCalcFields,AfterCancel,AfterScroll", "", "a,b,c", browse, 1);
    // BeforePost refuses, so neither OnCalcFields nor AfterPost follow; the row stays in Edit and
    // keeps its stored "b".
    row("refused post keeps the edit", "a,b,c", "edit,set:DbName=,post", "post", "OnCalcFields,BeforePost",
        "post=false", "a,b,c", TMemTable::State::Edit, 1);
    row("refused post keeps the new record", "a,b,c", "append,post", "post", added + "BeforePost",
        "post=false", "a,b,c", TMemTable::State::Insert, 3);
    // next posts the pending edit before moving, so the posted events come before AfterScroll.
    row("a move posts first", "a,b,c", "edit,set:DbName=B,next", "", "OnCalcFields," + posted + "AfterScroll",
        "", "a,B,c", browse, 2);
    // next answers nothing but asks BeforePost, which refuses. goto:0 asks again, is refused and
    // answers false. The cursor stays on row 1 in Edit.
    row("a refused post blocks moves", "a,b,c", "edit,set:DbName=B,next,goto:0", "post",
        "OnCalcFields,BeforePost,BeforePost", "goto=false", "a,b,c", TMemTable::State::Edit, 1);
    row("locate posts first", "a,b,c", "edit,set:DbName=B,locate:DbName=c", "",
        "OnCalcFields," + posted + "AfterScroll", "locate=true", "a,B,c", browse, 2);
    row("a refused post blocks locate", "a,b,c", "edit,set:DbName=B,locate:DbName=c", "post",
        "OnCalcFields,BeforePost", "locate=false", "a,b,c", TMemTable::State::Edit, 1);
    // append posts the pending edit of b before adding, so posted precedes added.
    row("append posts a pending edit first", "a,b,c", "edit,set:DbName=B,append", "",
        "OnCalcFields," + posted + added, "", "a,B,c", TMemTable::State::Insert, 3);
    row("delete", "a,b,c", "delete", "", "BeforeDelete,AfterDelete,AfterScroll", "delete=true", "a,c", browse,
        1);
    row("refused delete", "a,b,c", "delete", "delete", "BeforeDelete", "delete=false", "a,b,c", browse, 1);
    // delete discards the pending edit without asking BeforePost.
    row("delete drops a pending edit", "a,b,c", "edit,set:DbName=B,delete", "",
        "OnCalcFields,BeforeDelete,AfterDelete,AfterScroll", "delete=true", "a,c", browse, 1);
    // Deleting an unposted record only cancels it: delete answers true, but BeforeDelete and
    // AfterDelete never run.
    row("delete of a new record cancels it", "a,b,c", "append,delete", "", added + "AfterCancel,AfterScroll",
        "delete=true", "a,b,c", browse, 1);
    // With nothing pending, post answers true without any callback.
    row("post with nothing pending", "a,b,c", "post", "", "", "post=true", "a,b,c", browse, 1);
    // edit on an empty table behaves like append: state Insert and recNo 0, though no record is
    // stored.
    row("edit on an empty table appends", "", "edit", "", added, "", "", TMemTable::State::Insert, 0);
    row("insert into an empty table", "", "insert,set:DbName=x,post", "", added + "OnCalcFields," + posted,
        "post=true", "x", browse, 0);
    // delete on an empty table answers false and runs no callback.
    row("delete on an empty table", "", "delete", "", "", "delete=false", "", browse, -1);
}

// moveTo(1) runs before the log is attached, so its scroll is not logged. It is skipped for an
// empty start, where moveTo answers false.
void TestMemTable::editing()
{
    QFETCH(QString, start);
    QFETCH(QString, script);
    QFETCH(QString, refuse);
    QFETCH(QString, events);
    QFETCH(QString, results);
    QFETCH(QString, names);
    QFETCH(TMemTable::State, state);
    QFETCH(int, recNo);

    auto t = makeTable(list(start));
    if (!start.isEmpty())
        QVERIFY(t->moveTo(1));
    EventLog log;
    log.refusePost = refuse == QLatin1String("post");
    log.refuseDelete = refuse == QLatin1String("delete");
    log.attach(*t);

    QCOMPARE(run(*t, script), list(results));
    QCOMPARE(log.events, list(events));
    QCOMPARE(storedNames(*t), list(names));
    QCOMPARE(t->state(), state);
    QCOMPARE(t->recNo(), recNo);
}

// The table holds a,b,c with the cursor on row 1. An appended record's buffer sits at row 3, and
// rowInserted comes only at post. edit itself emits only stateChanged; each set and the post or
// cancel emits rowChanged.
void TestMemTable::signalOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected"); // comma-separated

    QTest::newRow("append") << "append"
                            << "stateChanged,currentChanged 3";
    QTest::newRow("set while adding") << "append,set:DbName=d"
                                      << "stateChanged,currentChanged 3,rowChanged 3";
    QTest::newRow("post a new record") << "append,post"
                                       << "stateChanged,currentChanged 3,rowInserted 3,stateChanged";
    QTest::newRow("insert and post") << "insert,post"
                                     << "stateChanged,currentChanged 1,rowInserted 1,stateChanged";
    QTest::newRow("cancel a new record") << "append,cancel"
                                         << "stateChanged,currentChanged 3,stateChanged,currentChanged 1";
    QTest::newRow("edit, set, post") << "edit,set:DbName=x,post"
                                     << "stateChanged,rowChanged 1,rowChanged 1,stateChanged";
    QTest::newRow("cancel an edit") << "edit,cancel"
                                    << "stateChanged,rowChanged 1,stateChanged";
    // After a delete, currentChanged repeats row 1, which now holds c.
    QTest::newRow("delete") << "delete"
                            << "rowRemoved 1,currentChanged 1";
    // The second next is at the end, so it emits nothing; first then reports row 0.
    QTest::newRow("moves") << "next,next,first"
                           << "currentChanged 2,currentChanged 0";
}

void TestMemTable::signalOrder()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);

    // The move to row 1 happens before the log is attached, so only the script's signals are
    // compared.
    auto t = makeTable(QStringList{"a", "b", "c"});
    QVERIFY(t->moveTo(1));
    SignalLog log;
    log.attach(*t);
    run(*t, script);
    QCOMPARE(log.signalsSeen, list(expected));
}

// OnNewRecord's defaults reach the buffer, but they leave modified false and run OnCalcFields
// once, after all defaults. The buffer is not stored until post, which adds row 1 with the
// calculated Label at column 3.
void TestMemTable::newRecordDefaults()
{
    auto t = makeTable(QStringList{"a"});
    t->OnNewRecord = [](TMemTable& table) {
        table.setValue(QStringLiteral("DbName"), QStringLiteral("Untitled"));
        table.setValue(QStringLiteral("DbType"), QStringLiteral("L"));
    };
    int calcRuns = 0;
    t->OnCalcFields = [&](TMemTable& table) {
        ++calcRuns;
        typeAndName(table);
    };

    t->append();
    QCOMPARE(t->state(), TMemTable::State::Insert);
    QCOMPARE(t->asString(QStringLiteral("DbName")), QStringLiteral("Untitled"));
    QCOMPARE(t->asString(QStringLiteral("DbType")), QStringLiteral("L"));
    QVERIFY(t->isNull(QStringLiteral("id")));
    QCOMPARE(calcRuns, 1); // once after the defaults, not per default
    QCOMPARE(t->asString(QStringLiteral("Label")), QStringLiteral("L:Untitled"));
    QVERIFY2(!t->modified(), "defaults do not count as changes");
    QCOMPARE(t->recordCount(), 1); // the buffer is not a record yet
    QCOMPARE(t->valueAt(1, 1), QVariant());

    t->setValue(QStringLiteral("id"), 7);
    QVERIFY(t->modified());
    QVERIFY(t->post());
    QVERIFY(!t->modified());
    QCOMPARE(t->recordCount(), 2);
    QCOMPARE(t->valueAt(1, 0), QVariant(7));
    QCOMPARE(t->valueAt(1, 1), QVariant(QStringLiteral("Untitled")));
    QCOMPARE(t->valueAt(1, 3), QVariant(QStringLiteral("L:Untitled")));
}

void TestMemTable::calculatedFields()
{
    auto t = makeTable(QStringList{"alpha"});
    // Only local entries get a label, so a stale one must be cleared.
    t->OnCalcFields = [](TMemTable& table) {
        if (table.asString(QStringLiteral("DbType")) == QLatin1String("L"))
            table.setValue(QStringLiteral("Label"),
                           QStringLiteral("L:") + table.asString(QStringLiteral("DbName")));
    };

    t->edit();
    t->setValue(QStringLiteral("DbType"), QStringLiteral("L"));
    // Setting DbType recomputes Label in the edit buffer at once; the stored row changes only at
    // post.
    QCOMPARE(t->asString(QStringLiteral("Label")), QStringLiteral("L:alpha"));
    t->setValue(QStringLiteral("DbName"), QStringLiteral("beta"));
    QCOMPARE(t->asString(QStringLiteral("Label")), QStringLiteral("L:beta")); // updates while typing
    QCOMPARE(t->valueAt(0, 3), QVariant());                                   // not stored yet
    QVERIFY(t->post());
    QCOMPARE(t->valueAt(0, 3), QVariant(QStringLiteral("L:beta")));

    t->edit();
    t->setValue(QStringLiteral("DbName"), QStringLiteral("a-much-longer-name"));
    QCOMPARE(t->asString(QStringLiteral("Label")), QStringLiteral("L:a-much-lon")); // cut to 12
    t->setValue(QStringLiteral("DbType"), QStringLiteral("R"));
    // The handler wrote nothing for type R, and the expected null means the old "L:a-much-lon"
    // does not carry over.
    QVERIFY(t->isNull(QStringLiteral("Label")));
    QVERIFY(t->post());
    QCOMPARE(t->valueAt(0, 3), QVariant());

    // Posting computes too, even when nothing was set since edit().
    int runs = 0;
    t->OnCalcFields = [&](TMemTable& table) {
        ++runs;
        table.setValue(QStringLiteral("Label"), QStringLiteral("posted"));
    };
    t->edit();
    QVERIFY(t->post());
    QCOMPARE(runs, 1);
    QCOMPARE(t->valueAt(0, 3), QVariant(QStringLiteral("posted")));

    // A handler that breaks the rules throws, and the table is not left inside it.
    t->OnCalcFields = [](TMemTable& table) { table.setValue(QStringLiteral("DbName"), QStringLiteral("x")); };
    t->edit();
    // The handler writes the non-calculated DbName, which throws logic_error out of the setValue
    // on DbType that triggered it.
    QCOMPARE(thrownKind([&] { t->setValue(QStringLiteral("DbType"), QStringLiteral("L")); }),
             QStringLiteral("logic_error"));
    t->OnCalcFields = nullptr;
    // With no handler installed, writing Label throws. The DbName write that follows succeeds, so
    // the earlier throw did not leave the table inside the handler, where DbName was refused.
    QCOMPARE(thrownKind([&] { t->setValue(QStringLiteral("Label"), QStringLiteral("x")); }),
             QStringLiteral("logic_error"));
    t->setValue(QStringLiteral("DbName"), QStringLiteral("fine"));
    QCOMPARE(t->asString(QStringLiteral("DbName")), QStringLiteral("fine"));
}

// setup is a run script; "" leaves the table browsing. Outside editing and on calculated fields
// the throw is logic_error; for an unknown field or unconvertible text it is invalid_argument.
void TestMemTable::setValueRejected_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("thrown");

    QTest::newRow("not editing") << ""
                                 << "DbName" << QVariant("x") << "logic_error";
    QTest::newRow("calculated field while editing") << "edit"
                                                    << "Label" << QVariant("x") << "logic_error";
    QTest::newRow("calculated field while adding") << "append"
                                                   << "Label" << QVariant("x") << "logic_error";
    QTest::newRow("unknown field") << "edit"
                                   << "Nope" << QVariant("x") << "invalid_argument";
    QTest::newRow("text that is no integer") << "edit"
                                             << "id" << QVariant("abc") << "invalid_argument";
}

// The field's old value is read only when the field exists, and it must be unchanged after the
// throw; modified must stay false in every case.
void TestMemTable::setValueRejected()
{
    QFETCH(QString, setup);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, thrown);

    auto t = makeTable(QStringList{"a"});
    run(*t, setup);
    const int index = t->fieldIndex(field);
    const QVariant before = index >= 0 ? t->value(index) : QVariant();
    QCOMPARE(thrownKind([&] { t->setValue(field, value); }), thrown);
    if (index >= 0)
        QCOMPARE(t->value(index), before);
    QVERIFY(!t->modified());
}

// The row lambda defaults to accepted and size 0; size is given only where a width applies. null
// is a default-constructed QVariant.
void TestMemTable::conversions_data()
{
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored"); // ignored when rejected
    QTest::addColumn<bool>("rejected");

    const auto row = [](const char* name, FieldType type, const QVariant& input, const QVariant& stored,
                        bool rejected = false,
                        int size = 0) { QTest::newRow(name) << type << size << input << stored << rejected; };
    using F = FieldType;
    const QVariant null;
    const QDate leap(2024, 2, 29);
    // Text is trimmed before conversion (" 7 " gives 7). Empty text stores null.
    row("integer from text", F::Integer, "12", 12);
    row("integer from padded text", F::Integer, " 7 ", 7);
    row("integer from empty text is null", F::Integer, "", null);
    row("integer from a whole double", F::Integer, 3.0, 3);
    row("integer from a fraction", F::Integer, "12.5", null, true);
    // 3000000000 is above 2147483647, so Integer rejects it while LargeInt accepts 9000000000 as a
    // qint64.
    row("integer out of range", F::Integer, "3000000000", null, true);
    row("huge double into a large integer", F::LargeInt, 1e300, null, true);
    row("null stays null", F::Integer, null, null);
    row("large integer from text", F::LargeInt, "9000000000", qint64(9000000000));
    row("float from text", F::Float, "1.5", 1.5);
    row("float from words", F::Float, "abc", null, true);
    row("boolean from text", F::Boolean, "True", true);
    row("boolean from 0", F::Boolean, "0", false);
    // Any nonzero number gives true; text other than a recognised boolean word is rejected.
    row("boolean from a number", F::Boolean, 2, true);
    row("boolean from other text", F::Boolean, "maybe", null, true);
    row("date from ISO text", F::Date, "2024-02-29", leap);
    row("date from a timestamp", F::Date, QDateTime(leap, QTime(13, 5)), leap);
    // 2023 is not a leap year, so February 29 is rejected. leap is 2024-02-29.
    row("date that does not exist", F::Date, "2023-02-29", null, true);
    row("time from text", F::Time, "13:05:09", QTime(13, 5, 9));
    row("timestamp from a date", F::DateTime, leap, QDateTime(leap, QTime(0, 0)));
    row("timestamp from ISO text", F::DateTime, "2024-02-29T13:05:09", QDateTime(leap, QTime(13, 5, 9)));
    row("text from a number", F::String, 12, "12", false, 10);
    row("empty text is null", F::String, "", null, false, 10);
    // A Memo with size 3 still stores the full text.
    row("memo ignores the width", F::Memo, "longer than three", "longer than three", false, 3);
    row("bytes from text", F::Bytes, "abc", QByteArray("abc"));
}

// The one-field table is in Insert after append. A rejected value leaves the field null. An
// accepted value is posted and read back; typeId is compared too, so, e.g., Integer must store an
// int and not the text "12".
void TestMemTable::conversions()
{
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);
    QFETCH(bool, rejected);

    TMemTable t(QStringLiteral("cdsOne"), {{QStringLiteral("v"), type, size, false}});
    t.append();
    if (rejected) {
        QCOMPARE(thrownKind([&] { t.setValue(0, input); }), QStringLiteral("invalid_argument"));
        QCOMPARE(t.value(0), QVariant());
        return;
    }
    t.setValue(0, input);
    QVERIFY(t.post());
    const QVariant v = t.valueAt(0, 0);
    QCOMPARE(v.typeId(), stored.typeId());
    QCOMPARE(v, stored);
}

// The width counts UTF-16 units, and a surrogate pair that would cross the cut is dropped whole.
// Traced: 39 n's plus the two-unit smile is 41 units; the pair would take units 40 and 41, so only
// 39 n's remain. With 38 n's, the pair ends exactly at 40 and stays.
void TestMemTable::widthCut_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected"); // null = no value

    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    QTest::newRow("41 characters into 40") << 40 << QString(41, 'n') << QString(40, 'n');
    QTest::newRow("exactly the width") << 40 << QString(40, 'n') << QString(40, 'n');
    QTest::newRow("a pair across the cut goes whole") << 40 << QString(39, 'n') + smile << QString(39, 'n');
    QTest::newRow("a pair that fits stays") << 40 << QString(38, 'n') + smile << QString(38, 'n') + smile;
    QTest::newRow("a pair just after the cut") << 40 << QString(40, 'n') + smile << QString(40, 'n');
    // The pair does not fit in width 1 and is dropped; the x after it is cut by the width, leaving
    // empty text, which is stored as null.
    QTest::newRow("width one and a pair leaves nothing") << 1 << smile + "x" << QString();
    QTest::newRow("no width keeps everything") << 0 << QString(500, 'n') << QString(500, 'n');
}

void TestMemTable::widthCut()
{
    QFETCH(int, size);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    TMemTable t(QStringLiteral("cdsOne"), {{QStringLiteral("v"), FieldType::String, size, false}});
    t.append();
    t.setValue(0, input);
    QVERIFY(t.post());
    const QVariant v = t.valueAt(0, 0);
    // isNull is compared separately because QString() and "" both read back as empty text.
    QCOMPARE(v.isNull(), expected.isNull());
    QCOMPARE(v.toString(), expected);
    QVERIFY(v.toString().isValidUtf16());
}

void TestMemTable::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("recNo");

    // Records: 1 "a" L, 2 "B" L, 3 "c" (no type), 4 "a" L, 5 forty n's L; the cursor starts on 2.
    QTest::newRow("text") << "DbName" << QVariant("c") << true << 2;
    // The search starts at the first record, not at the cursor, so the first "a" on row 0 is found
    // while the cursor sits on row 1.
    QTest::newRow("the first of two equal") << "DbName" << QVariant("a") << true << 0;
    QTest::newRow("letter case counts") << "DbName" << QVariant("b") << false << 1;
    QTest::newRow("field name in any case") << "dbname" << QVariant("c") << true << 2;
    QTest::newRow("integer given as text") << "id" << QVariant("4") << true << 3;
    QTest::newRow("integer") << "id" << QVariant(5) << true << 4;
    QTest::newRow("not there keeps the position") << "id" << QVariant(9) << false << 1;
    // Text that the integer field cannot hold is simply not found, without a throw.
    QTest::newRow("a value the field cannot hold") << "id" << QVariant("x") << false << 1;
    QTest::newRow("full width") << "DbName" << QVariant(QString(40, 'n')) << true << 4;
    // Stored names are cut to 40, but the search value is not, so 41 n's match nothing.
    QTest::newRow("longer than the width matches nothing")
        << "DbName" << QVariant(QString(41, 'n')) << false << 1;
    QTest::newRow("null finds an unset field") << "DbType" << QVariant() << true << 2;
    QTest::newRow("empty text counts as unset") << "DbType" << QVariant("") << true << 2;
}

// The loop gives type L to rows 0, 1, 3 and 4 and leaves row 2 unset. AfterScroll is installed
// after moving to row 1, so exactly one scroll is expected on a hit and none on a miss, which
// keeps the position.
void TestMemTable::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(int, recNo);

    auto t = makeTable(QStringList{"a", "B", "c", "a", QString(40, 'n')});
    for (int row : {0, 1, 3, 4}) {
        QVERIFY(t->moveTo(row));
        t->edit();
        t->setValue(QStringLiteral("DbType"), QStringLiteral("L"));
        QVERIFY(t->post());
    }
    QVERIFY(t->moveTo(1));
    int scrolled = 0;
    t->AfterScroll = [&](TMemTable&) { ++scrolled; };

    QCOMPARE(t->locate(field, value), found);
    QCOMPARE(t->recNo(), recNo);
    QCOMPARE(scrolled, found ? 1 : 0);
}

// scrolls counts callbacks made while the signals are silenced. Traced for "deletes and moves":
// deleting row 2 scrolls to row 1, first scrolls to row 0, and next scrolls to row 1, giving 3.
// stateChanges is 1 when the script ends outside Browse, the state before disabling.
void TestMemTable::controlsDisabled_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("stateChanges");
    QTest::addColumn<int>("scrolls");
    QTest::addColumn<int>("recNo");

    QTest::newRow("nothing") << "" << 0 << 0 << 2;
    QTest::newRow("refill") << "empty,append,set:DbName=x,post,append,set:DbName=y,post,first" << 0 << 3 << 0;
    QTest::newRow("left editing") << "edit,set:DbName=x" << 1 << 0 << 2;
    QTest::newRow("left adding") << "append" << 1 << 1 << 3;
    QTest::newRow("deletes and moves") << "delete,first,next" << 0 << 3 << 1;
}

// makeTable leaves the cursor on row 2. disableControls nests: two calls need two enableControls,
// and an enable with no disable pending is ignored. While disabled, no signal is emitted but the
// callbacks run. The last enable sends one modelReset and one currentChanged with the current row,
// and no row-level signals.
void TestMemTable::controlsDisabled()
{
    QFETCH(QString, script);
    QFETCH(int, stateChanges);
    QFETCH(int, scrolls);
    QFETCH(int, recNo);

    auto t = makeTable(QStringList{"a", "b", "c"});
    int scrolled = 0;
    t->AfterScroll = [&](TMemTable&) { ++scrolled; };
    QSignalSpy reset(t.get(), &TMemTable::modelReset);
    QSignalSpy current(t.get(), &TMemTable::currentChanged);
    QSignalSpy state(t.get(), &TMemTable::stateChanged);
    QSignalSpy inserted(t.get(), &TMemTable::rowInserted);
    QSignalSpy removed(t.get(), &TMemTable::rowRemoved);
    QSignalSpy changed(t.get(), &TMemTable::rowChanged);

    t->enableControls(); // unbalanced: ignored
    QCOMPARE(reset.count(), 0);

    t->disableControls();
    t->disableControls();
    QVERIFY(t->controlsDisabled());
    run(*t, script);
    t->enableControls();
    QVERIFY(t->controlsDisabled());
    const int silent = reset.count() + current.count() + state.count() + inserted.count() + removed.count() +
                       changed.count();
    QCOMPARE(silent, 0);
    QCOMPARE(scrolled, scrolls); // the callbacks still run

    t->enableControls();
    QVERIFY(!t->controlsDisabled());
    QCOMPARE(reset.count(), 1);
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.first().first().toInt(), recNo);
    QCOMPARE(t->recNo(), recNo);
    QCOMPARE(state.count(), stateChanges);
    QCOMPARE(inserted.count() + removed.count() + changed.count(), 0);
}

// When editing or adding, emptying drops back to Browse, so stateChanged comes between modelReset
// and currentChanged -1.
void TestMemTable::emptyTable_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("expected"); // signals, comma-separated

    QTest::newRow("browsing") << ""
                              << "modelReset,currentChanged -1";
    QTest::newRow("editing") << "edit,set:DbName=x"
                             << "modelReset,stateChanged,currentChanged -1";
    QTest::newRow("adding") << "append,set:DbName=x"
                            << "modelReset,stateChanged,currentChanged -1";
}

// The logs are attached after the setup script, so the empty events list shows that emptyTable
// drops a pending edit or new record without BeforePost, AfterCancel or any other callback.
// value(1) is null because no buffer is left.
void TestMemTable::emptyTable()
{
    QFETCH(QString, before);
    QFETCH(QString, expected);

    auto t = makeTable(QStringList{"a", "b", "c"});
    run(*t, before);
    EventLog events;
    events.attach(*t);
    SignalLog signalLog;
    signalLog.attach(*t);

    t->emptyTable();
    QCOMPARE(t->recordCount(), 0);
    QVERIFY(t->isEmpty());
    QCOMPARE(t->recNo(), -1);
    QVERIFY(t->eof());
    QVERIFY(t->bof());
    QCOMPARE(t->state(), TMemTable::State::Browse);
    QCOMPARE(t->value(1), QVariant());
    QCOMPARE(events.events, QStringList{});
    QCOMPARE(signalLog.signalsSeen, list(expected));

    // Still usable afterwards.
    t->OnNewRecord = nullptr;
    t->append();
    t->setValue(QStringLiteral("DbName"), QStringLiteral("again"));
    QVERIFY(t->post());
    QCOMPARE(storedNames(*t), QStringList{"again"});
    QCOMPARE(t->recNo(), 0);
}

// makeTable leaves id 1 and 2 and DbName "12" and "x". DbName "12" reads as integer 12, while "x"
// throws. A null DbType reads as empty text and 0. An unknown name throws invalid_argument and
// index 4 throws out_of_range, since fields are 0..3; valueAt outside the table returns null
// instead.
void TestMemTable::fieldAccess()
{
    auto t = makeTable(QStringList{"12", "x"});
    QCOMPARE(t->name(), QStringLiteral("cdsTest"));
    QCOMPARE(t->fieldCount(), 4);
    QCOMPARE(t->fieldIndex(QStringLiteral("DBNAME")), 1);
    QCOMPARE(t->fieldIndex(QStringLiteral("nope")), -1);

    QVERIFY(t->moveTo(0));
    QCOMPARE(t->asInteger(QStringLiteral("DbName")), 12);
    QVERIFY(t->isNull(QStringLiteral("DbType")));
    QCOMPARE(t->asString(QStringLiteral("DbType")), QString());
    QCOMPARE(t->asInteger(QStringLiteral("DbType")), 0);
    QVERIFY(t->moveTo(1));
    QCOMPARE(thrownKind([&] { t->asInteger(QStringLiteral("DbName")); }), QStringLiteral("invalid_argument"));
    QCOMPARE(thrownKind([&] { t->value(QStringLiteral("nope")); }), QStringLiteral("invalid_argument"));
    QCOMPARE(thrownKind([&] { t->value(4); }), QStringLiteral("out_of_range"));
    QCOMPARE(t->valueAt(2, 0), QVariant());
    QCOMPARE(t->valueAt(0, 4), QVariant());
    QCOMPARE(t->valueAt(-1, 0), QVariant());
}

// loadShared puts records in place that read their values from a source callback. sharedRow gives
// each record's source row, or -1 once it holds its own values: after a posted edit, or for an
// inserted record. A cancelled edit stays shared.
void TestMemTable::sharedRows_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("names");  // stored names afterwards
    QTest::addColumn<QString>("shared"); // source row of each record, -1 = own values

    QTest::newRow("read from the source") << ""
                                          << "s1,s2,s3,s4"
                                          << "0,1,2,3";
    QTest::newRow("an edit gets its own values") << "goto:1,edit,set:DbName=x,post"
                                                 << "s1,x,s3,s4"
                                                 << "0,-1,2,3";
    QTest::newRow("a cancelled edit stays shared") << "goto:2,edit,set:DbName=x,cancel"
                                                   << "s1,s2,s3,s4"
                                                   << "0,1,2,3";
    // Traced: inserting n at row 1 gives s1,n,s2,s3,s4 with sources 0,-1,1,2,3. goto:3 is s3, and
    // deleting it leaves 0,-1,1,3.
    QTest::newRow("insert and delete move the others") << "goto:1,insert,set:DbName=n,post,goto:3,delete"
                                                       << "s1,n,s2,s4"
                                                       << "0,-1,1,3";
    // Only DbType is written, yet the whole record becomes its own; its DbName s4 and id 4 still
    // come through, which the check on id below confirms.
    QTest::newRow("an untouched field keeps its value") << "goto:3,edit,set:DbType=T,post"
                                                        << "s1,s2,s3,s4"
                                                        << "0,1,2,-1";
    QTest::newRow("locate finds shared values") << "locate:DbName=s3,edit,set:id=30,post"
                                                << "s1,s2,s3,s4"
                                                << "0,1,-1,3";
    QTest::newRow("emptying drops the source") << "empty"
                                               << ""
                                               << "";
}

// loadShared replaces the single "old" record with four source rows. ids are row+1, names are "s"
// plus row+1, and other fields are null. It emits modelReset then currentChanged 0 and puts the
// cursor on row 0.
void TestMemTable::sharedRows()
{
    QFETCH(QString, script);
    QFETCH(QString, names);
    QFETCH(QString, shared);

    auto t = makeTable(QStringList{"old"});
    SignalLog signalLog;
    signalLog.attach(*t);
    t->loadShared(4, [](int row, int field) -> QVariant {
        if (field == 0)
            return row + 1;
        return field == 1 ? QVariant(QStringLiteral("s%1").arg(row + 1)) : QVariant();
    });
    QCOMPARE(signalLog.signalsSeen, QStringList({"modelReset", "currentChanged 0"}));
    QCOMPARE(t->recNo(), 0);

    run(*t, script);
    QCOMPARE(storedNames(*t), list(names));
    QStringList rows;
    for (int row = 0; row < t->recordCount(); ++row)
        rows << QString::number(t->sharedRow(row));
    QCOMPARE(rows, list(shared));
    // Values other than the edited one come through an edit unchanged.
    if (t->recordCount() == 4)
        QCOMPARE(t->valueAt(3, 0).toInt(), 4);
}

// TestMemTable is a Q_OBJECT class defined in this .cpp, so the moc output included after it
// supplies its meta-object; the guiless main runs every slot without a GUI application.
QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
