// The editable copy's cell editors, driven through the real grid and delegate: values the
// user did not change stay bit for bit as the database holds them, typed values arrive
// exactly, and both grids show a value in the same form.
#include "CellEditors.h"
#include "CellText.h"
#include "EditableCopy.h"
#include "ExecFixture.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "MemTable.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"

#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

namespace {

// Its column order matches kColumns, which cell uses to turn a column name into the model's column
// index.
const QString kSelect = QStringLiteral("select id, d, f, n, b, t, ts, dt, o, m, name from kinds order by id");
const QStringList kColumns{"ID", "D", "F", "N", "B", "T", "TS", "DT", "O", "M", "NAME"};
// init's insert writes 4 × 8000 + 7997 + 3 for END = 40000 characters into M.
constexpr int kLongText = 40000;

// Rebuilds the M value of init's insert: five 8000-character runs of a to e, with the last three
// characters replaced by END, so the length stays 40000.
QString longText()
{
    QString text;
    for (const char c : {'a', 'b', 'c', 'd', 'e'})
        text += QString(8000, QLatin1Char(c));
    text.chop(3);
    return text + QStringLiteral("END");
}

} // namespace

class TestCellEditors : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;

    // Result window 1 is the one init's ExecSQL opens on kinds.
    TfrmSelect* w() { return F->window(1); }
    QTableView* view() { return w()->DBGridConsulta; }
    QModelIndex cell(int row, const QString& column)
    {
        return view()->model()->index(row, int(kColumns.indexOf(column)));
    }

    // The committed row as a second connection reads it.
    std::vector<fb::Value> stored(int id)
    {
        // Reads in its own transaction on the second connection, committed after the read, so the
        // user's uncommitted edits are not part of the result.
        fb::Transaction t(*F->other);
        t.start();
        fb::Statement s(*F->other, t);
        s.prepare(
            QStringLiteral("select id, d, f, n, b, t, ts, dt, o, m, name from kinds where id = %1").arg(id));
        s.open();
        // Left empty when no row has this id; callers compare its size with kColumns first.
        std::vector<fb::Value> row;
        if (s.fetch())
            for (int i = 0; i < kColumns.size(); ++i)
                row.push_back(s.value(i));
        s.close();
        t.commit();
        return row;
    }

    QWidget* openEditor(const QModelIndex& index) { return openCellEditor(view(), index); }

    // Commits the editor by key or by moving the focus away; leaves no editor open.
    bool commitEditor(QWidget* editor, const QString& how)
    {
        // Taken before the commit, since Tab moves the current cell on.
        const QModelIndex at = view()->currentIndex();
        if (how == QLatin1String("tab")) {
            QTest::keyClick(editor, Qt::Key_Tab);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            F->ui.Editors->MemoSql->setFocus();
        }
        QCoreApplication::processEvents();
        // Tab goes on to edit the next cell; leave that one without a change.
        if (QWidget* next = view()->indexWidget(view()->currentIndex()); next && next != editor)
            QTest::keyClick(next, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // True when the edited cell has no editor left.
        return !view()->indexWidget(at);
    }

    void typeInto(QWidget* editor, const QString& text) { typeIntoEditor(editor, text); }

    void commitTransaction()
    {
        F->ui.ActionCommit->trigger();
        QCoreApplication::sendPostedEvents(); // an error of the command would surface here
    }

private slots:
    void init();
    void cleanup();
    void untypedValuesStayExact_data();
    void untypedValuesStayExact();
    void typedValuesArriveExactly_data();
    void typedValuesArriveExactly();
    void longTextIsNotCut();
    void textThatIsNoValueKeepsTheEditorOpen_data();
    void textThatIsNoValueKeepsTheEditorOpen();
    void lineBreaksStayAsStored_data();
    void lineBreaksStayAsStored();
    void nullApartFromEmptyText_data();
    void nullApartFromEmptyText();
    void largerEditorKeepsTheText_data();
    void largerEditorKeepsTheText();
};

void TestCellEditors::init()
{
    // A fresh fixture and database for each test function and each data row, so no test sees
    // another's edits.
    F = std::make_unique<ExecFixture>();
    EXEC_FIXTURE_SET_UP_SHOWN(
        *F,
        {QStringLiteral("create table kinds (id integer not null primary key, d double precision, "
                        "f float, n numeric(18,4), b bigint, t time, ts timestamp, dt date, "
                        "o char(4) character set octets, m blob sub_type text, name varchar(20))")},
        {QStringLiteral(
            "insert into kinds values (1, 3.14159, 1.2345, 12345678901234.5678, 9007199254740993, "
            "'12:34:56.7891', "
            "'1999-12-31 23:59:59.9999', '1600-03-01', x'00FF10AB', "
            "cast(rpad('', 8000, 'a') as blob sub_type text) || rpad('', 8000, 'b') || "
            "rpad('', 8000, 'c') || rpad('', 8000, 'd') || rpad('', 7997, 'e') || 'END', 'before')")},
        QSize(1200, 700));
    // Opens the window w() reads. An empty error log shows the query ran.
    F->runner().ExecSQL(kSelect);
    QVERIFY(w());
    QCOMPARE(F->errorLog(), QString());
}

void TestCellEditors::cleanup()
{
    // Any modal dialog that came without a matching expectModal fails the test, and the message
    // lists the unexpected calls.
    QVERIFY2(F->prompt.unexpectedCalls().isEmpty(),
             qPrintable(ScriptedPrompt::describe(F->prompt.unexpectedCalls())));
    F.reset();
}

void TestCellEditors::untypedValuesStayExact_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("how");
    // O is left out because it cannot be edited (see longTextIsNotCut), and NAME is the column the
    // test types into. Eight columns with three ways each, less one, give 23 rows.
    const QStringList editable{"D", "F", "N", "B", "T", "TS", "DT", "M"};
    for (const QString& column : editable) {
        for (const QString& how : {QStringLiteral("tab"), QStringLiteral("enter"), QStringLiteral("focus")}) {
            if (column == QLatin1String("M") && how == QLatin1String("enter"))
                continue; // Enter makes a new line in a text BLOB's editor
            QTest::newRow(qPrintable(column + QLatin1Char(' ') + how)) << column << how;
        }
    }
}

void TestCellEditors::untypedValuesStayExact()
{
    QFETCH(QString, column);
    QFETCH(QString, how);
    // Read through the second connection before any edit, to compare value by value after the
    // commit.
    const std::vector<fb::Value> before = stored(1);
    // An empty row would mean id 1 was missing.
    QCOMPARE(int(before.size()), kColumns.size());
    QStringList readOnlyTexts;
    // Texts of the read-only grid, taken before BtnAllowModify switches to the editable copy.
    for (int c = 0; c < kColumns.size(); ++c)
        readOnlyTexts.append(cell(0, kColumns.at(c)).data().toString());
    // The read-only grid holds the whole 40000-character BLOB, not a cut one.
    QCOMPARE(readOnlyTexts.at(int(kColumns.indexOf("M"))).size(), kLongText);

    w()->BtnAllowModify->click();
    QVERIFY(w()->isEditMode());
    TMemTable* copy = w()->cdsQuery();
    // Both grids show every value in the same form.
    for (int c = 0; c < kColumns.size(); ++c)
        QCOMPARE(cell(0, kColumns.at(c)).data().toString(), readOnlyTexts.at(c));

    QWidget* editor = openEditor(cell(0, column));
    QVERIFY(editor);
    // The editor opens on exactly the text the grid shows, so leaving it untouched gives nothing
    // to write.
    QCOMPARE(CellEditorDelegate::editorText(editor), readOnlyTexts.at(int(kColumns.indexOf(column))));
    QVERIFY(commitEditor(editor, how));
    QCOMPARE(copy->state(), TMemTable::State::Browse); // nothing was marked as changed

    // Another column of the row is typed into and the row posted and committed.
    editor = openEditor(cell(0, QStringLiteral("NAME")));
    QVERIFY(editor);
    typeInto(editor, QStringLiteral("after"));
    QVERIFY(commitEditor(editor, QStringLiteral("enter")));
    // NavPost writes the row with NAME changed. Any other column the editor had altered would be
    // written too and fail the comparison below.
    w()->NavPost->click();
    QCoreApplication::sendPostedEvents();
    commitTransaction();

    const std::vector<fb::Value> after = stored(1);
    QCOMPARE(int(after.size()), kColumns.size());
    QCOMPARE(after.back().toString(), QStringLiteral("after"));
    // c + 1 < size skips NAME, the last column, which was changed on purpose.
    for (int c = 0; c + 1 < kColumns.size(); ++c)
        QVERIFY2(after.at(size_t(c)) == before.at(size_t(c)),
                 qPrintable(kColumns.at(c) + QStringLiteral(": ") + CellText::display(before.at(size_t(c))) +
                            QStringLiteral(" became ") + CellText::display(after.at(size_t(c)))));
}

void TestCellEditors::typedValuesArriveExactly_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("double, small") << "D"
                                   << "0.000123"
                                   << "0.000123";
    QTest::newRow("double, many digits") << "D"
                                         << "3.141592653589793"
                                         << "3.141592653589793";
    QTest::newRow("float") << "F"
                           << "1.2345"
                           << "1.2345";
    QTest::newRow("numeric, full scale") << "N"
                                         << "-12345678901234.5678"
                                         << "-12345678901234.5678";
    // NUMERIC(18,4) keeps four decimals, so 0.00005 is stored as 0.0001.
    QTest::newRow("numeric, rounded to its scale") << "N"
                                                   << "0.00005"
                                                   << "0.0001";
    // 9007199254740995 is 2^53 + 3, which a double cannot hold exactly, so only an exact integer
    // path stores it unchanged.
    QTest::newRow("bigint above 2^53") << "B"
                                       << "9007199254740995"
                                       << "9007199254740995";
    // The lowest BIGINT, -2^63.
    QTest::newRow("bigint, lowest") << "B"
                                    << "-9223372036854775808"
                                    << "-9223372036854775808";
    QTest::newRow("time with fraction") << "T"
                                        << "01:02:03.0004"
                                        << "01:02:03.0004";
    QTest::newRow("timestamp with fraction") << "TS"
                                             << "0800-01-02 03:04:05.0006"
                                             << "0800-01-02 03:04:05.0006";
    QTest::newRow("date before 1752") << "DT"
                                      << "1500-06-15"
                                      << "1500-06-15";
    // Emptying a D cell is expected to show empty text, both in the copy and in CellText::display
    // of the stored value.
    QTest::newRow("empty is null") << "D"
                                   << ""
                                   << "";
    QTest::newRow("text blob") << "M"
                               << "short"
                               << "short";
}

// Each row types one value into row 1. The value is checked in the copy after posting and again as
// stored after the commit.
void TestCellEditors::typedValuesArriveExactly()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    w()->BtnAllowModify->click();
    QWidget* editor = openEditor(cell(0, column));
    QVERIFY(editor);
    typeInto(editor, typed);
    // typeInto with empty text only selects all, so Delete is what empties the editor.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    // Tab commits the editor; commitEditor presses Esc on the next cell that Tab opens.
    QVERIFY(commitEditor(editor, QStringLiteral("tab")));
    w()->NavPost->click();
    QCoreApplication::sendPostedEvents();
    // After NavPost nothing is left pending in the copy.
    QCOMPARE(w()->copy().pendingCount(), 0);
    // The copy shows what the database stored, as the read-only grid would.
    QCOMPARE(cell(0, column).data().toString(), stored);
    commitTransaction();
    // this-> is needed because the local QString stored hides the member function.
    const std::vector<fb::Value> row = this->stored(1);
    QCOMPARE(int(row.size()), kColumns.size());
    QCOMPARE(CellText::display(row.at(size_t(kColumns.indexOf(column)))), stored);
}

void TestCellEditors::longTextIsNotCut()
{
    w()->BtnAllowModify->click();
    // Binary values are shown as hex and cannot be edited.
    const QModelIndex octets = cell(0, QStringLiteral("O"));
    QCOMPARE(octets.data().toString(), QStringLiteral("00FF10AB"));
    QVERIFY(!(octets.flags() & Qt::ItemIsEditable));
    QVERIFY(!openEditor(octets));

    QWidget* editor = openEditor(cell(0, QStringLiteral("M")));
    auto* memo = qobject_cast<QPlainTextEdit*>(editor);
    QVERIFY(memo);
    QCOMPARE(memo->toPlainText().size(), kLongText);
    // Ctrl+End moves to the end of the whole text, after END, so the single "!" follows the last
    // character.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo, QStringLiteral("!"));
    QVERIFY(commitEditor(editor, QStringLiteral("focus")));
    w()->NavPost->click();
    QCoreApplication::sendPostedEvents();
    commitTransaction();
    // Compared with the fully rebuilt text, so a cut at any length would show.
    QCOMPARE(stored(1).at(size_t(kColumns.indexOf("M"))).toString(), longText() + QStringLiteral("!"));
}

void TestCellEditors::textThatIsNoValueKeepsTheEditorOpen_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("before");
    QTest::newRow("double") << "D"
                            << "12abc"
                            << "3.14159";
    QTest::newRow("double, two points") << "D"
                                        << "3.1.4"
                                        << "3.14159";
    QTest::newRow("date that does not exist") << "DT"
                                              << "2024-02-31"
                                              << "1600-03-01";
    QTest::newRow("bigint with a fraction") << "B"
                                            << "1.5"
                                            << "9007199254740993";
}

// Enter, Tab, a click on another cell and a click outside the grid all keep the text and say
// why it is refused; only Esc drops it.
void TestCellEditors::textThatIsNoValueKeepsTheEditorOpen()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, before);
    w()->BtnAllowModify->click();
    const QModelIndex at = cell(0, column);
    QWidget* editor = openEditor(at);
    QVERIFY(editor);
    typeInto(editor, text);
    // After each attempt, checks that the same editor is still on the cell with the typed text and
    // that its tool tip names that text. Clearing the tip means the next check needs a new one.
    const auto stillOpen = [&](const char* after) {
        QCoreApplication::processEvents();
        QVERIFY2(view()->indexWidget(at) == editor, after);
        QCOMPARE(CellEditorDelegate::editorText(editor), text);
        QVERIFY2(editor->toolTip().contains(text), qPrintable(editor->toolTip()));
        editor->setToolTip(QString());
    };
    QTest::keyClick(editor, Qt::Key_Return);
    stillOpen("Enter");
    QTest::keyClick(editor, Qt::Key_Tab);
    stillOpen("Tab");
    // Clicking NAME must not move the current cell while the text is refused.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(0, "NAME")).center());
    stillOpen("a click on another cell");
    QCOMPARE(view()->currentIndex(), at);
    // Moving the focus out of the grid stands for a click outside it.
    F->ui.Editors->MemoSql->setFocus();
    stillOpen("a click outside the grid");
    editor->setFocus();
    // After Esc the editor closes, the row stays in Browse and the cell keeps its stored value.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!view()->indexWidget(at));
    QCOMPARE(w()->cdsQuery()->state(), TMemTable::State::Browse);
    QCOMPARE(at.data().toString(), before);
    // The refusals posted no error.
    QCOMPARE(reportedError(), QString());
}

namespace {

// The value as SQL text: line breaks as ascii_char calls.
QString sqlText(const QString& value)
{
    // Builds a quoted literal for each run between line breaks and an ascii_char call for each CR
    // or LF. For example, l1\r\nl2 gives 'l1' || ascii_char(13) || ascii_char(10) || 'l2'.
    QStringList parts;
    QString run;
    for (const QChar c : value) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!run.isEmpty())
                parts.append(QLatin1Char('\'') + run + QLatin1Char('\''));
            run.clear();
            parts.append(QStringLiteral("ascii_char(%1)").arg(c.unicode()));
        } else {
            run += c;
        }
    }
    if (!run.isEmpty())
        parts.append(QLatin1Char('\'') + run + QLatin1Char('\''));
    return parts.join(QStringLiteral(" || "));
}

} // namespace

void TestCellEditors::lineBreaksStayAsStored_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("typed");
    // Each line-break form in two columns, left untouched or with one character typed: 2 × 6 × 2 =
    // 24 rows.
    const QList<std::pair<const char*, QString>> values{{"CR LF", QStringLiteral("l1\r\nl2")},
                                                        {"lone CR", QStringLiteral("l1\rl2")},
                                                        {"LF", QStringLiteral("l1\nl2")},
                                                        {"trailing LF", QStringLiteral("l1\n")},
                                                        {"trailing CR LF", QStringLiteral("l1\r\n")},
                                                        {"CR LF twice", QStringLiteral("a\r\n\r\nb")}};
    for (const char* column : {"NAME", "M"})
        for (const auto& [name, value] : values)
            for (const bool typed : {false, true})
                QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2, %3")
                        .arg(QLatin1String(column == QLatin1String("M") ? "BLOB" : "VARCHAR"),
                             QLatin1String(name), typed ? QStringLiteral("typed") : QStringLiteral("left"))))
                    << column << value << typed;
}

// Checked against the stored bytes and the record version a second connection reads.
void TestCellEditors::lineBreaksStayAsStored()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, typed);
    // The second connection writes the value and the query runs again, so the window holds exactly
    // what the database has.
    F->commitOther({QStringLiteral("update kinds set %1 = %2 where id = 1").arg(column, sqlText(value))});
    F->runner().ExecSQL(kSelect);
    // rdb$record_version of the row as the second connection reads it; an update of the row gives
    // it a new value.
    const auto version = [&] {
        fb::Transaction t(*F->other);
        t.start();
        fb::Statement s(*F->other, t);
        s.prepare(QStringLiteral("select rdb$record_version from kinds where id = 1"));
        s.open();
        const QString v = s.fetch() ? s.value(0).toString() : QString();
        s.close();
        t.commit();
        return v;
    };
    const QString before = version();
    QVERIFY(!before.isEmpty());
    w()->BtnAllowModify->click();
    QWidget* editor = openEditor(cell(0, column));
    QVERIFY(editor);
    if (typed) {
        // Ctrl+End reaches the end of a multi-line text; in a line edit End is enough.
        if (qobject_cast<QPlainTextEdit*>(editor))
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        else
            QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("!"));
    }
    QVERIFY(commitEditor(editor, QStringLiteral("tab")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    commitTransaction();
    const std::vector<fb::Value> row = stored(1);
    QCOMPARE(int(row.size()), kColumns.size());
    // Each line break must come back as it was, whether CR LF, lone CR or LF, with "!" after it
    // only when typed.
    QCOMPARE(row.at(size_t(kColumns.indexOf(column))).toString(),
             typed ? value + QStringLiteral("!") : value);
    if (!typed)
        QCOMPARE(version(), before); // not written at all
}

void TestCellEditors::nullApartFromEmptyText_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("null");
    QTest::newRow("VARCHAR, Ctrl+Shift+N") << "NAME" << true;
    QTest::newRow("VARCHAR, emptied") << "NAME" << false;
    QTest::newRow("BLOB, Ctrl+Shift+N") << "M" << true;
    QTest::newRow("BLOB, emptied") << "M" << false;
}

// Emptying a text cell stores empty text, Ctrl+Shift+N stores NULL, and the grid shows the
// two apart.
void TestCellEditors::nullApartFromEmptyText()
{
    QFETCH(QString, column);
    QFETCH(bool, null);
    w()->BtnAllowModify->click();
    QWidget* editor = openEditor(cell(0, column));
    QVERIFY(editor);
    // Ctrl+Shift+N makes the editor hold NULL. The other case types and erases a character, so the
    // editor was changed yet holds empty text.
    if (null) {
        QTest::keyClick(editor, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    } else {
        typeInto(editor, QStringLiteral("x"));
        QTest::keyClick(editor, Qt::Key_Backspace);
    }
    // Both editors show empty text; the two cases differ only in what is stored.
    QCOMPARE(CellEditorDelegate::editorText(editor), QString());
    QVERIFY(commitEditor(editor, QStringLiteral("tab")));
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    QCOMPARE(w()->copy().pendingCount(), 0);
    // Shown as the read-only grid shows it: NULL has no text of its own, empty text has.
    QCOMPARE(!cell(0, column).data(Qt::DisplayRole).isValid(), null);
    commitTransaction();
    const fb::Value stored = this->stored(1).at(size_t(kColumns.indexOf(column)));
    // NULL after Ctrl+Shift+N, a non-null empty value otherwise; toString is empty in both cases.
    QCOMPARE(stored.isNull(), null);
    QCOMPARE(stored.toString(), QString());
    // Run again, so the grid now shows the values read back from the database.
    F->runner().ExecSQL(kSelect);
    QCOMPARE(!cell(0, column).data(Qt::DisplayRole).isValid(), null);
    // NULL is drawn ("<null>", greyed); empty text draws nothing but the cell.
    const auto drawn = [&](const QModelIndex* index) {
        // Paints into a white 120 × 17 image with the view's palette: through the grid's delegate
        // for a cell, or, when index is null, as the style's plain item with no text.
        QImage image(120, 17, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.widget = view();
        option.palette = view()->palette();
        option.state = QStyle::State_Enabled;
        if (index)
            view()->itemDelegate()->paint(&painter, option, *index);
        else
            view()->style()->drawControl(QStyle::CE_ItemViewItem, &option, &painter, view());
        painter.end();
        return image;
    };
    const QModelIndex shownCell = cell(0, column);
    const QImage shown = drawn(&shownCell);
    const QImage blank = drawn(nullptr);
    QCOMPARE(shown != blank, null); // "<null>" is drawn; empty text draws nothing
}

void TestCellEditors::largerEditorKeepsTheText_data()
{
    QTest::addColumn<bool>("fromEditor");
    QTest::addColumn<QString>("typed");
    QTest::newRow("from the cell's editor, typed") << true << "!";
    QTest::newRow("from the grid, typed") << false << "!";
    QTest::newRow("from the grid, left") << false << "";
}

// Ctrl+Enter opens the larger editor with the exact text; OK writes what was typed with the
// value's own line breaks, and nothing when nothing was typed.
void TestCellEditors::largerEditorKeepsTheText()
{
    QFETCH(bool, fromEditor);
    QFETCH(QString, typed);
    // CR LF line breaks, including one at the end.
    const QString value = QStringLiteral("l1\r\nl2\r\n");
    F->commitOther({QStringLiteral("update kinds set m = %1 where id = 1").arg(sqlText(value))});
    F->runner().ExecSQL(kSelect);
    w()->BtnAllowModify->click();
    QString shown;
    // This lambda answers the dialog: it records the memo's text, types at its very end and
    // accepts. Without a Memo child it rejects, and the checks on shown below catch that.
    F->prompt.expectModal([&](QDialog& d) {
        auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
        if (!memo)
            return int(QDialog::Rejected);
        shown = memo->toPlainText();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, typed);
        d.accept();
        return d.result();
    });
    const QModelIndex m = cell(0, QStringLiteral("M"));
    // Ctrl+Enter is pressed either in the open cell editor or on the grid's current cell.
    if (fromEditor) {
        QWidget* editor = openEditor(m);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    } else {
        view()->setFocus();
        view()->setCurrentIndex(m);
        QTest::keyClick(view(), Qt::Key_Return, Qt::ControlModifier);
    }
    QCOMPARE(reportedError(), QString());
    // Exactly one modal dialog was shown.
    QCOMPARE(F->prompt.calls().size(), 1);
    // The memo shows the line breaks as LF.
    QCOMPARE(shown, QStringLiteral("l1\nl2\n"));
    // The row leaves Browse only when something was typed; accepting with no change leaves it as
    // it was.
    QCOMPARE(w()->cdsQuery()->state() != TMemTable::State::Browse, !typed.isEmpty());
    w()->NavPost->click();
    QCOMPARE(reportedError(), QString());
    commitTransaction();
    // The CR LF line breaks are stored as before, with the typed text appended.
    QCOMPARE(stored(1).at(size_t(kColumns.indexOf("M"))).toString(), value + typed);
}

QTEST_MAIN(TestCellEditors)
#include "tst_celleditors.moc"
