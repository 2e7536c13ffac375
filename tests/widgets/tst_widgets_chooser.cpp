/*
 * Tests for TwoListChooser that drive it only through its two list widgets, its four move buttons
 * and its item getters. startingLists checks how the constructor splits the offered and chosen
 * names. moves replays a table of step strings, each turned into a selection plus a button click
 * or into a double click, then compares both lists. buttonsFollowTheLists checks which buttons are
 * enabled as the selection and the lists change. The helpers return false when a name is not in
 * the list, so QVERIFY2 can fail the row and print the step that went wrong.
 */
#include "TwoListChooser.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Selects exactly the named items of a list; false when one is missing.
bool selectItems(QListWidget* list, const QStringList& names)
{
    // Clearing first makes the selection exactly the given names, not whatever an earlier step
    // left selected.
    list->clearSelection();
    for (const QString& name : names) {
        // MatchExactly keeps "ID" from matching a longer name; if a name occurs twice, only the
        // first match is selected.
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        found.first()->setSelected(true);
    }
    return true;
}

// Double-clicks the centre of the named item's rect; false when the name is absent. The hit only
// lands if the list has been shown and laid out.
bool doubleClick(QListWidget* list, const QString& name)
{
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    const QPoint at = list->visualItemRect(found.first()).center();
    // A real double click starts with a plain click; QTest's mouseDClick sends only
    // the second half, which item views ignore unless the first press hit the item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    return true;
}

} // namespace

// Each slot builds its own chooser, so no state carries over between rows or slots.
class TestChooser : public QObject
{
    Q_OBJECT

private slots:
    void startingLists_data();
    void startingLists();
    void moves_data();
    void moves();
    void buttonsFollowTheLists();
};

void TestChooser::startingLists_data()
{
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("expectedAvailable");
    QTest::addColumn<QStringList>("expectedChosen");

    QTest::newRow("separate lists kept as given") << QStringList{"B", "A", "C"} << QStringList{"Z", "Y"}
                                                  << QStringList{"B", "A", "C"} << QStringList{"Z", "Y"};
    // A and C are in both inputs, so available keeps only B, while chosen keeps its given order C,
    // A.
    QTest::newRow("an item in both starts chosen only")
        << QStringList{"A", "B", "C"} << QStringList{"C", "A"} << QStringList{"B"} << QStringList{"C", "A"};
    QTest::newRow("nothing chosen") << QStringList{"A", "B"} << QStringList{} << QStringList{"A", "B"}
                                    << QStringList{};
    QTest::newRow("nothing offered") << QStringList{} << QStringList{} << QStringList{} << QStringList{};
}

void TestChooser::startingLists()
{
    QFETCH(QStringList, available);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expectedAvailable);
    QFETCH(QStringList, expectedChosen);

    TwoListChooser chooser(QStringLiteral("Columns"), available, chosen);
    QCOMPARE(chooser.windowTitle(), QStringLiteral("Columns"));
    QCOMPARE(chooser.availableItems(), expectedAvailable);
    QCOMPARE(chooser.chosenItems(), expectedChosen);
}

void TestChooser::moves_data()
{
    QTest::addColumn<QStringList>("available");
    QTest::addColumn<QStringList>("chosen");
    // Each step: ">:A,B" selects A and B in the available list and clicks ">";
    // "<:A" likewise in the chosen list with "<"; ">>" and "<<" click those;
    // "dbl>:A" double-clicks A in the available list, "dbl<:A" in the chosen list.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expectedAvailable");
    QTest::addColumn<QStringList>("expectedChosen");

    const QStringList columns{"ID", "NAME", "PRICE", "QTY", "NOTE"};
    // Selecting PRICE then ID still yields chosen ID, PRICE: a single move follows the available
    // list's row order, not the selection order.
    QTest::newRow("selected items move in row order")
        << columns << QStringList{} << QStringList{">:PRICE,ID"} << QStringList{"NAME", "QTY", "NOTE"}
        << QStringList{"ID", "PRICE"};
    QTest::newRow("chosen order is the picking order")
        << columns << QStringList{} << QStringList{">:QTY", ">:ID", ">:NOTE"} << QStringList{"NAME", "PRICE"}
        << QStringList{"QTY", "ID", "NOTE"};
    QTest::newRow("add all appends the rest in list order")
        << columns << QStringList{} << QStringList{">:PRICE", ">>"} << QStringList{}
        << QStringList{"PRICE", "ID", "NAME", "QTY", "NOTE"};
    // After ">>" all five are chosen; removing QTY and ID puts them back as ID, QTY, the order
    // they had in the offering.
    QTest::newRow("removed items return to their original place")
        << columns << QStringList{} << QStringList{">>", "<:QTY,ID"} << QStringList{"ID", "QTY"}
        << QStringList{"NAME", "PRICE", "NOTE"};
    QTest::newRow("remove all restores the offering")
        << columns << QStringList{} << QStringList{">:NOTE", ">:ID", "<<"} << columns << QStringList{};
    QTest::newRow("double click moves either way")
        << columns << QStringList{} << QStringList{"dbl>:PRICE", "dbl>:ID", "dbl<:PRICE"}
        << QStringList{"NAME", "PRICE", "QTY", "NOTE"} << QStringList{"ID"};
    // ">:" and "<:" split to an empty name list, so selectItems only clears the selection and the
    // clicks run with nothing selected.
    QTest::newRow("nothing selected moves nothing")
        << columns << QStringList{"X"} << QStringList{">:", "<:"} << columns << QStringList{"X"};
    // C was never offered, so after "<:C" it lands after A and B, giving A, B, C; moving A then
    // leaves B, C and appends A to chosen D.
    QTest::newRow("an item chosen at the start goes back after the offered ones")
        << QStringList{"A", "B"} << QStringList{"C", "D"} << QStringList{"<:C", ">:A"}
        << QStringList{"B", "C"} << QStringList{"D", "A"};
}

void TestChooser::moves()
{
    QFETCH(QStringList, available);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expectedAvailable);
    QFETCH(QStringList, expectedChosen);

    TwoListChooser chooser(QStringLiteral("Columns"), available, chosen);
    chooser.show(); // double clicks need laid-out, visible items

    for (const QString& step : steps) {
        // The text before the first colon is the action; ">>" and "<<" have no colon, so action is
        // the whole step and names is empty.
        const QString action = step.section(u':', 0, 0);
        const QStringList names = step.section(u':', 1).split(u',', Qt::SkipEmptyParts);
        if (action == u">") {
            QVERIFY2(selectItems(chooser.availableList(), names), qPrintable(step));
            chooser.addButton()->click();
        } else if (action == u"<") {
            QVERIFY2(selectItems(chooser.chosenList(), names), qPrintable(step));
            chooser.removeButton()->click();
        } else if (action == u">>") {
            chooser.addAllButton()->click();
        } else if (action == u"<<") {
            chooser.removeAllButton()->click();
        } else if (action == u"dbl>") {
            // value(0) gives an empty string instead of reading past the end when a step names
            // nothing.
            QVERIFY2(doubleClick(chooser.availableList(), names.value(0)), qPrintable(step));
        } else if (action == u"dbl<") {
            QVERIFY2(doubleClick(chooser.chosenList(), names.value(0)), qPrintable(step));
        } else {
            // An unknown action fails the row and names the step, so a typo in the table cannot
            // pass silently.
            QFAIL(qPrintable(QStringLiteral("bad step ") + step));
        }
    }

    QCOMPARE(chooser.availableItems(), expectedAvailable);
    QCOMPARE(chooser.chosenItems(), expectedChosen);
}

void TestChooser::buttonsFollowTheLists()
{
    // At the start nothing is selected and chosen is empty, so only add-all may be enabled.
    TwoListChooser chooser(QStringLiteral("Columns"), {"A", "B"}, {});
    QVERIFY(!chooser.addButton()->isEnabled());
    QVERIFY(chooser.addAllButton()->isEnabled());
    QVERIFY(!chooser.removeButton()->isEnabled());
    QVERIFY(!chooser.removeAllButton()->isEnabled());

    QVERIFY(selectItems(chooser.availableList(), {"B"}));
    QVERIFY(chooser.addButton()->isEnabled());
    chooser.addButton()->click();
    QVERIFY(!chooser.addButton()->isEnabled()); // the moved item does not stay selected
    QVERIFY(chooser.removeAllButton()->isEnabled());

    // After B was moved, add-all appends A, giving B, A; with available now empty, add-all turns
    // disabled.
    chooser.addAllButton()->click();
    QVERIFY(!chooser.addAllButton()->isEnabled());
    QVERIFY(selectItems(chooser.chosenList(), {"A"}));
    QVERIFY(chooser.removeButton()->isEnabled());
    QCOMPARE(chooser.chosenItems(), (QStringList{"B", "A"}));
}

QTEST_MAIN(TestChooser)
#include "tst_widgets_chooser.moc"
