// The result grid's comforts, through the real window: copying cells as tab-separated text,
// columns that fit the rows in view as more arrive, and the menu of a cell of the copy.
#include "ExecFixture.h"
#include "MemTable.h"
#include "StatementRunner.h"
#include "TfrmSelect.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Runs queries in one shown result window and drives its grid with real mouse and key events. Each
// test row gets a fresh fixture from init. It creates wide, fills t with four names (one holding a
// tab and quotes, one null, one empty), and fills wide with 3000 rows whose last eleven hold long
// values. Cleanup fails on any unscripted prompt. One test checks the clipboard text Ctrl+C leaves
// in read-only and edit mode, and the other checks column widths after jumping to rows fetched
// later.
class TestResultGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<ExecFixture> F;

    TfrmSelect* w() { return F->window(1); }
    QTableView* view() { return w()->DBGridConsulta; }
    QModelIndex cell(int row, int column) { return view()->model()->index(row, column); }

private slots:
    void init();
    void cleanup();
    void ctrlCCopiesTheSelection_data();
    void ctrlCCopiesTheSelection();
    void columnsFitRowsThatArriveLater_data();
    void columnsFitRowsThatArriveLater();
};

void TestResultGrid::init()
{
    F = std::make_unique<ExecFixture>();
    EXEC_FIXTURE_SET_UP_SHOWN(
        *F,
        {QStringLiteral("create table wide (id bigint not null primary key, amount numeric(18,4), "
                        "note varchar(200))")},
        {QStringLiteral("insert into t values (1, 'plain')"),
         QStringLiteral("insert into t values (2, 'tab' || ascii_char(9) || 'and \"quote\"')"),
         QStringLiteral("insert into t values (3, null)"), QStringLiteral("insert into t values (4, '')"),
         QStringLiteral("execute block as declare i integer = 0; begin while (i < 3000) do begin "
                        "i = i + 1; insert into wide values (iif(:i < 2990, :i, 900000000000000 + :i), "
                        "iif(:i < 2990, 1, 99999999999999.9999), iif(:i < 2990, 'x', rpad('', 150, 'y'))); "
                        "end end")},
        QSize(900, 600));
}

void TestResultGrid::cleanup()
{
    QVERIFY2(F->prompt.unexpectedCalls().isEmpty(),
             qPrintable(ScriptedPrompt::describe(F->prompt.unexpectedCalls())));
    F.reset();
}

void TestResultGrid::ctrlCCopiesTheSelection_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("selection"); // "cells": (1,1)-(3,1); "rows": rows 0 and 2 whole
    QTest::addColumn<QString>("expected");
    // Cells (1,1)-(3,1): the header NAME, then the tab-and-quote value wrapped in quotes with its
    // inner quotes doubled, then empty lines for the null and the empty string. Every line ends in
    // CRLF.
    const QString cells = QStringLiteral("NAME\r\n\"tab\tand \"\"quote\"\"\"\r\n\r\n\r\n");
    // Rows 0 and 2 whole: ID and NAME separated by a tab, then 1 with plain, then 3 with an empty
    // name for its null.
    const QString rows = QStringLiteral("ID\tNAME\r\n1\tplain\r\n3\t\r\n");
    // The same expectations hold in read-only and edit mode, giving four rows.
    for (const bool editable : {false, true}) {
        const QString mode = editable ? QStringLiteral("copy") : QStringLiteral("read-only");
        QTest::newRow(qPrintable(mode + QStringLiteral(", cells"))) << editable << "cells" << cells;
        QTest::newRow(qPrintable(mode + QStringLiteral(", rows"))) << editable << "rows" << rows;
    }
}

void TestResultGrid::ctrlCCopiesTheSelection()
{
    QFETCH(bool, editable);
    QFETCH(QString, selection);
    F->runner().ExecSQL(QStringLiteral("select id, name from t order by id"));
    QVERIFY(w());
    if (editable)
        w()->BtnAllowModify->click();
    // The clipboard is cleared first, so a Ctrl+C that copied nothing cannot pass on old text.
    QGuiApplication::clipboard()->clear();
    view()->setFocus();
    QItemSelectionModel* selected = view()->selectionModel();
    if (selection == QLatin1String("cells")) {
        // A click on row 1, then Shift+Down twice, extends the selection to row 3 in the name
        // column.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(cell(1, 1)).center());
        QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(view(), Qt::Key_Down, Qt::ShiftModifier);
    } else {
        // Clicks on the row headers, the second with Ctrl.
        QHeaderView* rows = view()->verticalHeader();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(0) + 5));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          QPoint(rows->width() / 2, rows->sectionViewportPosition(2) + 5));
    }
    QVERIFY(selected->hasSelection());
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(reportedError(), QString());
    QTEST(QGuiApplication::clipboard()->text(), "expected");
}

void TestResultGrid::columnsFitRowsThatArriveLater_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Last") << "last";
    QTest::newRow("Ctrl+End") << "ctrl+end";
}

// The first rows hold short values, the last ones long: after going to the end, numbers show
// whole and the text column widens up to its cap.
void TestResultGrid::columnsFitRowsThatArriveLater()
{
    QFETCH(QString, how);
    F->runner().ExecSQL(QStringLiteral("select id, amount, note from wide order by id"));
    QVERIFY(w());
    const QFontMetrics metrics = view()->fontMetrics();
    const int longId = metrics.horizontalAdvance(QStringLiteral("900000000002999"));
    const int longAmount = metrics.horizontalAdvance(QStringLiteral("99999999999999.9999"));
    // The widths first fit only the short early values, so neither long number fits yet.
    QVERIFY(view()->columnWidth(0) < longId);
    QVERIFY(view()->columnWidth(1) < longAmount);
    if (how == QLatin1String("last")) {
        w()->NavLast->click();
    } else {
        view()->setFocus();
        QTest::keyClick(view(), Qt::Key_End, Qt::ControlModifier);
    }
    // The rest comes in the background; the grid lands on the last row once it has come.
    QTRY_COMPARE(view()->currentIndex().row(), 2999);
    // Lets the width update that follows the last rows run before measuring.
    QCoreApplication::processEvents();
    QCOMPARE(reportedError(), QString());
    QVERIFY2(view()->columnWidth(0) > longId, qPrintable(QString::number(view()->columnWidth(0))));
    QVERIFY2(view()->columnWidth(1) > longAmount, qPrintable(QString::number(view()->columnWidth(1))));
    const int note = view()->columnWidth(2);
    // note reaches 150 y's in the last rows, so it must grow wider than 30 y's but stop at 400
    // pixels.
    QVERIFY2(note > metrics.horizontalAdvance(QString(30, QLatin1Char('y'))) && note <= 400,
             qPrintable(QString::number(note)));
}

QTEST_MAIN(TestResultGrid)
#include "tst_resultgrid.moc"
