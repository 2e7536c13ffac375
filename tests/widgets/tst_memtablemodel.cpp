/*
 * Tests MemTableModel over a TMemTable. The model's rows, columns and roles follow the table's
 * records and its open edit buffer. setData writes into that buffer, and a record is posted only
 * when the current row is left. MemTableViewSync keeps a QTableView's current row and the table's
 * current record in step in both directions. Most tests start from a Fixture: records a, b, c with
 * b current, and the model under a QAbstractItemModelTester that stops at the first fault. Grid
 * tests add a shown view. Table operations come from short scripts run by run.
 */
#include "MemTableModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// Field positions in testFields order; tests also use them as column numbers, which holds only
// while no column is hidden.
enum Field { Id, Name, Born, Active, Label };

// DbName has a width of 40, which the truncation case relies on. Label, the only field flagged
// true, is filled by OnCalcFields and is treated as the calculated, non-editable column.
QList<FieldDef> testFields()
{
    return {
        {QStringLiteral("id"), FieldType::Integer, 0, false},
        {QStringLiteral("DbName"), FieldType::String, 40, false},
        {QStringLiteral("Born"), FieldType::Date, 0, false},
        {QStringLiteral("Active"), FieldType::Boolean, 0, false},
        {QStringLiteral("Label"), FieldType::String, 20, true},
    };
}

// Records get ids from 1 upward and each is posted as it is added; OnCalcFields gives every record
// Label "#" plus its DbName, so "b" shows "#b".
std::unique_ptr<TMemTable> makeTable(const QStringList& names)
{
    auto t = std::make_unique<TMemTable>(QStringLiteral("cdsTest"), testFields());
    t->OnCalcFields = [](TMemTable& table) {
        table.setValue(QStringLiteral("Label"),
                       QStringLiteral("#") + table.asString(QStringLiteral("DbName")));
    };
    for (int i = 0; i < names.size(); ++i) {
        t->append();
        t->setValue(QStringLiteral("id"), i + 1);
        t->setValue(QStringLiteral("DbName"), names.at(i));
        t->post();
    }
    return t;
}

// What the grid shows in one column, top to bottom.
QStringList shown(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Ops are separated by commas and take the form name:arg; section(':', 1) keeps everything after
// the first colon. For example, "goto:2" calls moveTo(2), and "set:DbName=d" sets DbName to "d".
// An unknown name throws, so a typo in test data cannot pass silently.
void run(TMemTable& t, const QString& script)
{
    for (const QString& op : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = op.section(QLatin1Char(':'), 0, 0);
        const QString arg = op.section(QLatin1Char(':'), 1);
        if (name == QLatin1String("append"))
            t.append();
        else if (name == QLatin1String("insert"))
            t.insert();
        else if (name == QLatin1String("edit"))
            t.edit();
        else if (name == QLatin1String("post"))
            t.post();
        else if (name == QLatin1String("cancel"))
            t.cancel();
        else if (name == QLatin1String("delete"))
            t.deleteRecord();
        else if (name == QLatin1String("first"))
            t.first();
        else if (name == QLatin1String("last"))
            t.last();
        else if (name == QLatin1String("next"))
            t.next();
        else if (name == QLatin1String("goto"))
            t.moveTo(arg.toInt());
        else if (name == QLatin1String("empty"))
            t.emptyTable();
        else if (name == QLatin1String("disable"))
            t.disableControls();
        else if (name == QLatin1String("enable"))
            t.enableControls();
        else if (name == QLatin1String("set"))
            t.setValue(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1));
        else
            throw std::runtime_error("unknown operation in test data: " + op.toStdString());
    }
}

// A table of a, b, c (current: b), its model under the model tester, and optionally a grid.
struct Fixture
{
    // The members are built in declaration order, table, then model, then tester, so the model
    // sees a live table and the tester watches the model from its first signal.
    std::unique_ptr<TMemTable> table = makeTable(QStringList{"a", "b", "c"});
    MemTableModel model{table.get()};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    // With b current, insert places the new record at row 1, before b.
    Fixture() { table->moveTo(1); }
};

struct Grid
{
    QTableView view;
    MemTableViewSync* sync = nullptr;

    explicit Grid(MemTableModel& model)
    {
        view.setModel(&model);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.resize(500, 300);
        sync = new MemTableViewSync(&view, &model);
        view.show();
    }

    void click(int row)
    {
        // Clicks the centre of column 1 in that row.
        const QRect cell = view.visualRect(view.model()->index(row, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    }
    int currentRow() const { return view.currentIndex().row(); }
    bool rowSelected(int row) const { return view.selectionModel()->isRowSelected(row, QModelIndex()); }
};

} // namespace

class TestMemTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsTable_data();
    void followsTable();
    void columns_data();
    void columns();
    void roles_data();
    void roles();
    void formatterAndCheckBoxes();
    void newRecordRow();
    void setDataRoundTrip_data();
    void setDataRoundTrip();
    void leavingARowPostsIt();
    void untouchedNewRecordIsDropped();
    void tableMovesSelectRow_data();
    void tableMovesSelectRow();
    void gridMovesTable_data();
    void gridMovesTable();
    void refusedMoveKeepsGrid();
    void cellDrawingHook();
    void tableDestroyedFirst();
};

void TestMemTableModel::initTestCase()
{
    // A fixed locale, so the short date format is known.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// newRow is the row the model marks as the new record, or -1 for none. resets counts modelReset
// signals: a reset is expected only for emptying, or for changes made while controls are disabled.
void TestMemTableModel::followsTable_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("newRow");
    QTest::addColumn<int>(
        "resets"); // a grid loses its place on a reset; only wholesale changes may cause one

    const QStringList abc{"a", "b", "c"};
    // Example: with b current at row 1, insert puts x at row 1 and pushes b and c down, so the new
    // row is 1.
    QTest::newRow("nothing") << "" << abc << -1 << 0;
    QTest::newRow("append shows the new record last")
        << "append,set:DbName=d" << QStringList{"a", "b", "c", "d"} << 3 << 0;
    QTest::newRow("append and post") << "append,set:DbName=d,post" << QStringList{"a", "b", "c", "d"} << -1
                                     << 0;
    QTest::newRow("insert shows it before the current")
        << "insert,set:DbName=x" << QStringList{"a", "x", "b", "c"} << 1 << 0;
    QTest::newRow("insert and post") << "insert,set:DbName=x,post" << QStringList{"a", "x", "b", "c"} << -1
                                     << 0;
    QTest::newRow("insert at the top and post")
        << "first,insert,set:DbName=x,post" << QStringList{"x", "a", "b", "c"} << -1 << 0;
    QTest::newRow("cancel a new record") << "insert,set:DbName=x,cancel" << abc << -1 << 0;
    QTest::newRow("a move posts the new record")
        << "append,set:DbName=d,first" << QStringList{"a", "b", "c", "d"} << -1 << 0;
    QTest::newRow("edit shows the buffer") << "edit,set:DbName=B" << QStringList{"a", "B", "c"} << -1 << 0;
    QTest::newRow("cancel an edit") << "edit,set:DbName=B,cancel" << abc << -1 << 0;
    QTest::newRow("delete") << "delete" << QStringList{"a", "c"} << -1 << 0;
    QTest::newRow("delete the first") << "first,delete" << QStringList{"b", "c"} << -1 << 0;
    QTest::newRow("delete the last") << "last,delete" << QStringList{"a", "b"} << -1 << 0;
    QTest::newRow("delete everything") << "first,delete,delete,delete" << QStringList{} << -1 << 0;
    QTest::newRow("empty") << "empty" << QStringList{} << -1 << 1;
    QTest::newRow("empty while adding") << "append,empty" << QStringList{} << -1 << 1;
    // Many changes made while disabled come out as a single reset when controls are enabled again.
    QTest::newRow("refill while disabled")
        << "disable,empty,append,set:DbName=y,post,append,set:DbName=z,post,enable" << QStringList{"y", "z"}
        << -1 << 1;
    // The append still open at enable is shown as the new row, at row 0 after the empty.
    QTest::newRow("still adding when enabled")
        << "disable,empty,append,set:DbName=z,enable" << QStringList{"z"} << 0 << 1;
    // Only one append was made while disabled, yet the enable still resets once, and the later
    // post causes no second reset.
    QTest::newRow("posted after enabling")
        << "disable,append,set:DbName=z,enable,post" << QStringList{"a", "b", "c", "z"} << -1 << 1;
}

// Besides the names, each vertical header must show "*" on the new row and the 1-based number
// everywhere else; for newRow 3 of four rows that is 1, 2, 3, *.
void TestMemTableModel::followsTable()
{
    QFETCH(QString, script);
    QFETCH(QStringList, names);
    QFETCH(int, newRow);
    QFETCH(int, resets);

    Fixture f;
    int resetCount = 0;
    connect(&f.model, &QAbstractItemModel::modelReset, this, [&] { ++resetCount; });
    run(*f.table, script);
    QCOMPARE(resetCount, resets);
    QCOMPARE(shown(f.model, Name), names);
    QCOMPARE(f.model.rowCount(), names.size());
    for (int row = 0; row < f.model.rowCount(); ++row) {
        QCOMPARE(f.model.isNewRecordRow(row), row == newRow);
        QCOMPARE(f.model.headerData(row, Qt::Vertical).toString(),
                 row == newRow ? QStringLiteral("*") : QString::number(row + 1));
    }
    // The calculated column follows the same rows.
    QStringList labels;
    for (const QString& n : names)
        labels << QStringLiteral("#") + n;
    QCOMPARE(shown(f.model, Label), labels);
}

void TestMemTableModel::columns_data()
{
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QStringList>("headers");

    QTest::newRow("all shown") << QList<int>{} << QStringList{"id", "Name", "Born", "Active", "Label"};
    QTest::newRow("some hidden") << QList<int>{Id, Label} << QStringList{"Name", "Born", "Active"};
    QTest::newRow("only the name") << QList<int>{Id, Born, Active, Label} << QStringList{"Name"};
    QTest::newRow("none left") << QList<int>{Id, Name, Born, Active, Label} << QStringList{};
}

// Hidden fields lose their columns and the rest close up in field order; setColumnLabel replaces
// the DbName header with "Name".
void TestMemTableModel::columns()
{
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, headers);

    Fixture f;
    f.model.setColumnLabel(Name, QStringLiteral("Name"));
    for (int field : hidden)
        f.model.setColumnHidden(field, true);

    QCOMPARE(f.model.columnCount(), headers.size());
    QStringList seen;
    for (int c = 0; c < f.model.columnCount(); ++c) {
        seen << f.model.headerData(c, Qt::Horizontal).toString();
        // fieldOfColumn and columnOfField must undo each other; for example, with Id and Label
        // hidden, Name is column 0, Born 1 and Active 2.
        QCOMPARE(f.model.columnOfField(f.model.fieldOfColumn(c)), c);
    }
    QCOMPARE(seen, headers);
    for (int field = Id; field <= Label; ++field) {
        QCOMPARE(f.model.isColumnHidden(field), hidden.contains(field));
        // A hidden field maps to a negative column.
        QCOMPARE(f.model.columnOfField(field) < 0, hidden.contains(field));
    }
    const int nameColumn = f.model.columnOfField(Name);
    if (nameColumn >= 0)
        QCOMPARE(shown(f.model, nameColumn), (QStringList{"a", "b", "c"}));

    // Shown again, a column comes back in field order.
    f.model.setColumnHidden(Name, false);
    QCOMPARE(f.model.headerData(f.model.columnOfField(Name), Qt::Horizontal).toString(),
             QStringLiteral("Name"));
    QCOMPARE(shown(f.model, f.model.columnOfField(Name)), (QStringList{"a", "b", "c"}));
}

// The display date uses the short format of the locale set in initTestCase. ValueRole returns the
// typed stored value: text "7" put into the Integer field comes back as int 7. Booleans show as
// "True"; numbers align right, while text columns return no alignment, leaving the view's default.
void TestMemTableModel::roles_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const QDate leap(2024, 2, 29);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("date shown in the short format")
        << int(Born) << QVariant(leap) << int(Qt::DisplayRole) << QVariant("2/29/24");
    QTest::newRow("date edited as a date")
        << int(Born) << QVariant(leap) << int(Qt::EditRole) << QVariant(leap);
    QTest::newRow("null shows nothing") << int(Born) << QVariant() << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("stored value role")
        << int(Id) << QVariant("7") << int(MemTableModel::ValueRole) << QVariant(7);
    QTest::newRow("boolean as text") << int(Active) << QVariant(true) << int(Qt::DisplayRole)
                                     << QVariant("True");
    QTest::newRow("no check box unless asked")
        << int(Active) << QVariant(true) << int(Qt::CheckStateRole) << QVariant();
    QTest::newRow("numbers align right")
        << int(Id) << QVariant(7) << int(Qt::TextAlignmentRole) << QVariant(right);
    QTest::newRow("text keeps the default alignment")
        << int(Name) << QVariant("x") << int(Qt::TextAlignmentRole) << QVariant();
}

// Row 1, the current record b, is edited and posted, then read back through the model under the
// role of the case.
void TestMemTableModel::roles()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(int, role);
    QFETCH(QVariant, expected);

    Fixture f;
    f.table->edit();
    f.table->setValue(field, value);
    QVERIFY(f.table->post());
    const QVariant got = f.model.index(1, f.model.columnOfField(field)).data(role);
    QCOMPARE(got.isValid(), expected.isValid());
    QCOMPARE(got, expected);
}

// A formatter gets the value and the field definition only for non-null values. Once booleans are
// shown as check states, the boolean column loses its display text, becomes checkable, and takes
// CheckStateRole writes into the edit buffer; other columns refuse them.
void TestMemTableModel::formatterAndCheckBoxes()
{
    Fixture f;
    f.table->edit();
    f.table->setValue(Active, true);
    f.table->setValue(Born, QDate(2024, 2, 29));
    QVERIFY(f.table->post());

    int calls = 0;
    f.model.setFormatter([&](const QVariant& v, const FieldDef& field) {
        ++calls;
        return field.name + QLatin1Char('=') + v.toString();
    });
    // Field numbers serve as columns here because nothing is hidden.
    QCOMPARE(f.model.index(1, Born).data().toString(), QStringLiteral("Born=2024-02-29"));
    calls = 0;
    QCOMPARE(f.model.index(0, Born).data(), QVariant()); // null: the formatter is not asked
    QCOMPARE(calls, 0);
    f.model.setColumnAlignment(Name, Qt::AlignCenter);
    QCOMPARE(f.model.index(0, Name).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    f.model.setBooleansAsCheckState(true);
    const QModelIndex active = f.model.index(1, Active);
    QCOMPARE(active.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(f.model.index(0, Active).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(active.data(Qt::DisplayRole), QVariant());
    QVERIFY(f.model.flags(active).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!f.model.flags(f.model.index(1, Name)).testFlag(Qt::ItemIsUserCheckable));

    // Unchecking opens the record for editing and puts false in the buffer.
    QVERIFY(f.model.setData(active, int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(f.table->state(), TMemTable::State::Edit);
    QCOMPARE(f.table->value(Active), QVariant(false));
    QVERIFY(!f.model.setData(f.model.index(1, Name), int(Qt::Checked), Qt::CheckStateRole));
}

// OnNewRecord defaults and the calculated column show on the new row at once. Only the stored
// field is editable there. After the post the same row is numbered 4 instead of "*".
void TestMemTableModel::newRecordRow()
{
    Fixture f;
    f.table->OnNewRecord = [](TMemTable& t) {
        t.setValue(QStringLiteral("DbName"), QStringLiteral("Untitled"));
    };
    f.table->append();
    QCOMPARE(f.model.rowCount(), 4);
    QCOMPARE(f.model.headerData(3, Qt::Vertical).toString(), QStringLiteral("*"));
    QCOMPARE(f.model.index(3, Name).data().toString(), QStringLiteral("Untitled"));
    QCOMPARE(f.model.index(3, Label).data().toString(), QStringLiteral("#Untitled"));
    QVERIFY(f.model.flags(f.model.index(3, Name)).testFlag(Qt::ItemIsEditable));
    QVERIFY(!f.model.flags(f.model.index(3, Label)).testFlag(Qt::ItemIsEditable));

    QVERIFY(f.table->post());
    QCOMPARE(f.model.rowCount(), 4);
    QCOMPARE(f.model.headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
    QVERIFY(!f.model.isNewRecordRow(3));
    QCOMPARE(f.model.index(3, Name).data().toString(), QStringLiteral("Untitled"));
}

// Values are converted to the field's type before they are stored. Text longer than 40 characters
// is cut to 40, text that is not an integer is refused, and the calculated column and a read-only
// model refuse every value.
void TestMemTableModel::setDataRoundTrip_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("text") << 2 << int(Name) << QVariant("zz") << false << true << QVariant("zz");
    QTest::newRow("integer from text") << 0 << int(Id) << QVariant("42") << false << true << QVariant(42);
    QTest::newRow("date from text") << 1 << int(Born) << QVariant("2024-02-29") << false << true
                                    << QVariant(QDate(2024, 2, 29));
    QTest::newRow("cut to the width")
        << 1 << int(Name) << QVariant(QString(41, 'q')) << false << true << QVariant(QString(40, 'q'));
    QTest::newRow("text that is no integer")
        << 0 << int(Id) << QVariant("abc") << false << false << QVariant();
    QTest::newRow("calculated column") << 0 << int(Label) << QVariant("x") << false << false << QVariant();
    QTest::newRow("read-only grid") << 0 << int(Name) << QVariant("x") << true << false << QVariant();
}

void TestMemTableModel::setDataRoundTrip()
{
    QFETCH(int, row);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(bool, readOnly);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);

    Fixture f;
    f.model.setReadOnly(readOnly);
    const QVariant before = f.table->valueAt(row, field);
    const QModelIndex cell = f.model.index(row, f.model.columnOfField(field));
    // A cell is editable only when the model is not read-only and the field is not the calculated
    // Label.
    QCOMPARE(f.model.flags(cell).testFlag(Qt::ItemIsEditable), !readOnly && field != Label);

    QCOMPARE(f.model.setData(cell, value), accepted);
    // A refused setData must not open an edit or change the stored value.
    if (!accepted) {
        QCOMPARE(f.table->state(), TMemTable::State::Browse);
        QCOMPARE(f.table->valueAt(row, field), before);
        return;
    }
    // An accepted setData moves the table to that row and opens an edit. The new value shows at
    // once but stays in the buffer until the table itself posts.
    QCOMPARE(f.table->recNo(), row);
    QCOMPARE(f.table->state(), TMemTable::State::Edit);
    QCOMPARE(cell.data(Qt::EditRole), stored);      // the grid shows the edit
    QCOMPARE(f.table->valueAt(row, field), before); // not stored before the post
    QVERIFY(f.model.submit());                      // Enter in an editor does not post
    QCOMPARE(f.table->state(), TMemTable::State::Edit);
    QVERIFY(f.table->post());
    QCOMPARE(f.table->valueAt(row, field), stored);
    QCOMPARE(cell.data(Qt::EditRole), stored);
}

// setData on row 0 opens an edit there; setData on row 2 first posts row 0 (one post) and then
// opens row 2. Once BeforePost refuses, neither setData on another row nor moveToRow can leave row
// 2, and its unposted "C" stays shown.
void TestMemTableModel::leavingARowPostsIt()
{
    Fixture f;
    bool refuse = false;
    int posts = 0;
    f.table->BeforePost = [&](TMemTable&) { return !refuse; };
    f.table->AfterPost = [&](TMemTable&) { ++posts; };

    QVERIFY(f.model.setData(f.model.index(0, Name), QStringLiteral("A")));
    QVERIFY(f.model.setData(f.model.index(2, Name), QStringLiteral("C")));
    QCOMPARE(posts, 1);
    QCOMPARE(f.table->valueAt(0, Name), QVariant("A"));
    QCOMPARE(f.table->recNo(), 2);

    refuse = true;
    QVERIFY(!f.model.setData(f.model.index(1, Name), QStringLiteral("B")));
    QVERIFY(!f.model.moveToRow(0));
    QCOMPARE(f.table->recNo(), 2);
    QCOMPARE(f.table->state(), TMemTable::State::Edit);
    QCOMPARE(shown(f.model, Name), (QStringList{"A", "b", "C"}));
    QCOMPARE(posts, 1);
}

// Leaving an untouched new record drops it without a post. After the first insert at row 1, b
// shows at row 2; moving there removes the new row, so b is current again at record 1. A new
// record that was given a value is posted instead and keeps its place.
void TestMemTableModel::untouchedNewRecordIsDropped()
{
    Fixture f;
    int posts = 0;
    f.table->AfterPost = [&](TMemTable&) { ++posts; };

    f.table->insert();             // at row 1
    QVERIFY(f.model.moveToRow(2)); // "b", shown below the new row
    QCOMPARE(posts, 0);
    QCOMPARE(f.model.rowCount(), 3);
    QCOMPARE(f.table->recNo(), 1);
    QCOMPARE(f.table->asString(QStringLiteral("DbName")), QStringLiteral("b"));

    f.table->insert();
    QVERIFY(f.model.setData(f.model.index(1, Name), QStringLiteral("x")));
    QVERIFY(f.model.moveToRow(3)); // "c"; the touched new row is posted and keeps its place
    QCOMPARE(posts, 1);
    QCOMPARE(shown(f.model, Name), (QStringList{"a", "x", "b", "c"}));
    QCOMPARE(f.table->asString(QStringLiteral("DbName")), QStringLiteral("c"));
}

// Each case gives the row expected after the script: deleting the first record makes b row 0, and
// emptying leaves no current row, which is -1.
void TestMemTableModel::tableMovesSelectRow_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("row");

    QTest::newRow("first") << "first" << 0;
    QTest::newRow("last") << "last" << 2;
    QTest::newRow("goto") << "goto:2" << 2;
    QTest::newRow("append selects the new row") << "append" << 3;
    QTest::newRow("insert selects the new row") << "first,insert" << 0;
    QTest::newRow("cancel goes back") << "goto:2,append,cancel" << 2;
    QTest::newRow("delete selects the next") << "first,delete" << 0;
    QTest::newRow("delete the last selects the new last") << "last,delete" << 1;
    QTest::newRow("empty selects nothing") << "empty" << -1;
    QTest::newRow("refilled while disabled") << "disable,empty,append,post,append,post,first,enable" << 0;
}

// The grid takes the table's current row as soon as it is attached. The row is checked right after
// the script, and again after processEvents, to catch any queued move.
void TestMemTableModel::tableMovesSelectRow()
{
    QFETCH(QString, script);
    QFETCH(int, row);

    Fixture f;
    Grid grid(f.model);
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    QCOMPARE(grid.currentRow(), 1); // picked up at once

    run(*f.table, script);
    QCOMPARE(f.table->recNo(), row);
    QCOMPARE(grid.currentRow(), row);
    if (row >= 0)
        QVERIFY(grid.rowSelected(row));
    QCoreApplication::processEvents();
    QCOMPARE(grid.currentRow(), row); // nothing queued moves it afterwards
    QCOMPARE(f.table->recNo(), row);
}

// scrolls counts AfterScroll calls. Clicking the current row moves nothing. Pressing up twice from
// row 1 reaches row 0 and then stays at the top, so there is one scroll.
void TestMemTableModel::gridMovesTable_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<int>("scrolls");

    QTest::newRow("click another row") << "click:0" << 0 << 1;
    QTest::newRow("click the current row") << "click:1" << 1 << 0;
    QTest::newRow("two clicks") << "click:2,click:0" << 0 << 2;
    QTest::newRow("key down") << "key:down" << 2 << 1;
    QTest::newRow("key up twice, past the top") << "key:up,key:up" << 0 << 1;
}

void TestMemTableModel::gridMovesTable()
{
    QFETCH(QString, gesture);
    QFETCH(int, recNo);
    QFETCH(int, scrolls);

    Fixture f;
    Grid grid(f.model);
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    grid.view.setFocus();
    int scrolled = 0;
    f.table->AfterScroll = [&](TMemTable&) { ++scrolled; };

    // Each gesture is click:row or key:down / key:up; anything that is not a click is taken as a
    // key press.
    for (const QString& g : gesture.split(QLatin1Char(','))) {
        const QString arg = g.section(QLatin1Char(':'), 1);
        if (g.startsWith(QLatin1String("click")))
            grid.click(arg.toInt());
        else
            QTest::keyClick(&grid.view, arg == QLatin1String("down") ? Qt::Key_Down : Qt::Key_Up);
    }
    QCoreApplication::processEvents();
    QCOMPARE(f.table->recNo(), recNo);
    QCOMPARE(grid.currentRow(), recNo);
    QVERIFY(grid.rowSelected(recNo));
    QCOMPARE(scrolled, scrolls); // one move per gesture: no echo from the grid
}

// BeforePost refuses an empty DbName, so the click on row 2 cannot post row 1. The table stays
// there in Edit, and the grid's selection is put back on row 1.
void TestMemTableModel::refusedMoveKeepsGrid()
{
    Fixture f;
    Grid grid(f.model);
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    f.table->BeforePost = [](TMemTable& t) { return !t.asString(QStringLiteral("DbName")).isEmpty(); };
    f.table->edit();
    f.table->setValue(QStringLiteral("DbName"), QString());

    grid.click(2);
    QCoreApplication::processEvents(); // the grid is put back once the click is done
    QCOMPARE(f.table->recNo(), 1);
    QCOMPARE(f.table->state(), TMemTable::State::Edit);
    QCOMPARE(grid.currentRow(), 1);
    QVERIFY(grid.rowSelected(1));
    QVERIFY(!grid.rowSelected(2));

    // An untouched new row is dropped when the grid leaves it, and the row clicked is the
    // one that becomes current although the rows below the new one move up.
    f.table->setValue(QStringLiteral("DbName"), QStringLiteral("b"));
    f.table->BeforePost = nullptr;
    f.table->insert();
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(f.model.rowCount(), 4);
    grid.click(3);
    QCoreApplication::processEvents();
    QCOMPARE(f.model.rowCount(), 3);
    QCOMPARE(f.table->asString(QStringLiteral("DbName")), QStringLiteral("c"));
    QCOMPARE(grid.currentRow(), f.table->recNo());
    QVERIFY(grid.rowSelected(f.table->recNo()));
}

// The hook runs before the default painting: returning true (Active) means it painted the cell
// itself in red, and false leaves default painting. It also collects the Name texts it was given.
void TestMemTableModel::cellDrawingHook()
{
    Fixture f;
    QStringList texts;
    Grid grid(f.model);
    auto* delegate = new MemTableCellDelegate(
        [&](QPainter* painter, QStyleOptionViewItem& option, const QModelIndex& index) {
            const int field = f.model.fieldOfColumn(index.column());
            if (field == Name)
                texts << option.text; // filled from the model before the hook runs
            if (field != Active)
                return false;
            painter->fillRect(option.rect, Qt::red);
            return true;
        },
        &grid.view);
    grid.view.setItemDelegate(delegate);
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));

    // The viewport is grabbed to an image and pixels are read at the cell centres; Label's cell
    // must not be red, so only the hooked column was painted.
    const QImage image = grid.view.viewport()->grab().toImage();
    const QPoint active = grid.view.visualRect(f.model.index(0, Active)).center();
    const QPoint name = grid.view.visualRect(f.model.index(0, Label)).center();
    QCOMPARE(image.pixelColor(active), QColor(Qt::red));
    QVERIFY(image.pixelColor(name) != QColor(Qt::red));
    // Cells may be painted more than once, so the collected texts are deduplicated and sorted
    // before they are compared.
    texts.removeDuplicates();
    texts.sort();
    QCOMPARE(texts, (QStringList{"a", "b", "c"}));
}

// With the table destroyed first, the model reports no rows and no columns, refuses moves and
// returns a null table, while the tester checks every signal sent on the way.
void TestMemTableModel::tableDestroyedFirst()
{
    auto table = makeTable(QStringList{"a", "b"});
    MemTableModel model(table.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(model.rowCount(), 2);
    table.reset();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.moveToRow(0));
    QCOMPARE(model.table(), nullptr);
}

QTEST_MAIN(TestMemTableModel)
#include "tst_memtablemodel.moc"
