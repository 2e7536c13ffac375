// Running SQL and browsing its rows through the real main window: the editor keys, the
// result grid's navigator, keys and scroll bar, the Update key, and data files that
// must not be read.
#include "ExecController.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "MainWindowFixture.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ResultQuery.h"
#include "ResultWindows.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StatementRunner.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// Rows put into big by the execute block in initTestCase. The navigator, Ctrl+End and scroll-bar
// tests expect the last row at index kBigRows - 1 to hold the value kBigRows; for example, row
// 2999 shows "3000".
constexpr int kBigRows = 3000;

} // namespace

// Each slot gets a window opened and shown by init and closed by cleanup. The database made once
// in initTestCase is shared by all slots. FWindow, FPrompt and FEnv are not declared here; they
// come from MainWindowFixture.
class TestResultApp : public QObject, MainWindowFixture
{
    Q_OBJECT

    const MainWindowUi& ui() const { return FWindow->ui(); }
    ResultWindows& results() { return FWindow->exec().results(); }
    // The tests ask for window 1 to get the result window of a run's first query.
    TfrmSelect* window(int n) { return results().window(n); }

    // Lists the texts of the result tabs that are shown, in tab order. Tabs that are present but
    // hidden do not count, so the comparisons see what the user sees.
    QStringList visibleTabs() const
    {
        QStringList tabs;
        QTabWidget* pages = ui().Results;
        for (int i = 0; i < pages->count(); ++i)
            if (pages->isTabVisible(i))
                tabs << pages->tabText(i);
        return tabs;
    }

    // The tests take an empty error memo to mean the run reported no error.
    QString errorLog() { return FWindow->exec().runner().MemoErros->toPlainText(); }

    // Types the text into the SQL editor and presses Ctrl+E there.
    void execute(const QString& text)
    {
        QsciScintilla* memo = ui().Editors->MemoSql;
        memo->setText(text);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_E, Qt::ControlModifier);
    }

    // Reads the first column of each row through the window's own database and transaction, so it
    // also sees work that transaction has not committed yet.
    QStringList seenHere(const QString& select)
    {
        fb::Statement s(FWindow->dm().IBDatabase, FWindow->dm().IBTransaction);
        s.prepare(select);
        s.open();
        QStringList values;
        // Once fetch returns false the loop ends; a select with no rows gives an empty list.
        while (s.fetch())
            values << s.value(0).toString();
        return values;
    }

private slots:
    // createDatabase returns an empty string on success and a description of the problem
    // otherwise, which QVERIFY2 prints. orders starts with one row, which
    // unclosedLiteralStopsTheRun counts.
    void initTestCase()
    {
        const QString problem = createDatabase(
            QStringLiteral("tarnwick-resultapp"), QStringLiteral("app.fdb"),
            {QStringLiteral("create table orders (id integer not null primary key, name varchar(20))"),
             QStringLiteral("create table stock (id integer not null primary key, x integer)"),
             QStringLiteral("create table big (id integer not null primary key)"),
             QStringLiteral("create table wide (d double precision, f float, ts timestamp, "
                            "n numeric(18,4), t varchar(40))"),
             QStringLiteral("insert into orders values (1, 'first')"),
             QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                            "i = i + 1; insert into big values (:i); end end")
                 .arg(kBigRows),
             QStringLiteral("insert into wide values (3.14159265358979, 1.2345678, "
                            "timestamp '2024-05-06 07:08:09.1234', 12345678901234.5678, "
                            "'a text of some length here')")});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init()
    {
        const QString problem = openWindow(QStringLiteral("App"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(showWindow());
    }

    // Every slot closes its window here, whatever state it left in the editors, so the next init
    // starts from a new window.
    void cleanup() { closeWindow(Closing::ByUser); }

    // The Execute key runs the selection only while text is selected.
    void executeTakesTheSelectionOfNow_data()
    {
        // QScintilla counts lines from 0, so 1 selects the second line.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectLine"); // -1: the whole text
        QTest::addColumn<QString>("typed");  // typed over the selection
        QTest::addColumn<QStringList>("tabs");

        QTest::newRow("typed over the whole text")
            << "select id from orders" << -1 << "select id from big" << QStringList{"Query1 (big)"};
        QTest::newRow("typed over one line")
            << "select id from orders;\nselect id from stock" << 1 << "select id from big"
            << QStringList{"Query1 (orders)", "Query2 (big)"};
        // With nothing typed, the selected second line runs alone and the first statement gives no
        // tab.
        QTest::newRow("a selection runs alone")
            << "select id from orders;\nselect id from big" << 1 << "" << QStringList{"Query1 (big)"};
    }

    void executeTakesTheSelectionOfNow()
    {
        QFETCH(QString, text);
        QFETCH(int, selectLine);
        QFETCH(QString, typed);
        QsciScintilla* memo = ui().Editors->MemoSql;
        memo->setText(text);
        memo->setFocus();
        if (selectLine < 0)
            memo->selectAll();
        else
            memo->setSelection(selectLine, 0, selectLine, memo->text(selectLine).size());
        // An empty typed string types nothing, so the selection is still in place when Ctrl+E is
        // pressed.
        QTest::keyClicks(memo, typed);
        QTest::keyClick(memo, Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(errorLog().isEmpty(), qPrintable(errorLog()));
        // QTEST compares against the "tabs" column of the current data row.
        QTEST(visibleTabs(), "tabs");
    }

    // The statements before an unclosed literal run; nothing from it on is sent.
    void unclosedLiteralStopsTheRun()
    {
        execute(QStringLiteral("insert into stock values (1, 1);\n"
                               "insert into orders values (2, 'it;s);\n"
                               "insert into stock values (2, 2);"));
        // One command ran and one error was reported; no query tab appears.
        QCOMPARE(visibleTabs(), (QStringList{"1 Commands", "1 Error"}));
        // Only the first stock insert reached the database. The third statement comes after the
        // literal and was never sent.
        QCOMPARE(seenHere(QStringLiteral("select id from stock order by id")), QStringList{"1"});
        // orders still holds just the row inserted by initTestCase.
        QCOMPARE(seenHere(QStringLiteral("select count(*) from orders")), QStringList{"1"});
        QVERIFY2(errorLog().contains(QLatin1String("Statement 2 holds a string literal")),
                 qPrintable(errorLog()));
        QVERIFY(errorLog().contains(QLatin1String("insert into orders values (2, 'it;s);")));
    }

    // F5 reconnects: the result windows' cursors are gone, so their tabs go too.
    void updateKeyHidesTheResults()
    {
        execute(QStringLiteral("select id from big"));
        QCOMPARE(visibleTabs(), QStringList{"Query1 (big)"});
        TfrmSelect* w = window(1);
        QVERIFY(w->Query()->isOpen());
        // F5 is pressed in the SQL editor, as a user would press it there.
        QTest::keyClick(ui().Editors->MemoSql, Qt::Key_F5);
        QVERIFY(FWindow->dm().isConnected());
        QCOMPARE(visibleTabs(), QStringList{});
        QVERIFY(!w->Query()->isOpen());
        // Reconnecting with results open asks the user nothing.
        QVERIFY(FPrompt->calls().isEmpty());
        // A new run works on the new connection.
        execute(QStringLiteral("select id from big"));
        // The test relies on window 1 being the same object after the new run, so its NavLast
        // works on the new cursor.
        QTest::mouseClick(w->NavLast, Qt::LeftButton);
        QTRY_COMPARE(w->DBGridConsulta->currentIndex().row(), kBigRows - 1);
        QVERIFY2(errorLog().isEmpty(), qPrintable(errorLog()));
    }

    // Right after a query the navigator moves from the first row; Last is the real last one.
    void navigatorRightAfterAQuery_data()
    {
        // buttons holds object names that are looked up under the select window's page control.
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("row");
        QTest::newRow("Next") << QStringList{"NavNext"} << 1;
        QTest::newRow("Next Next Prior") << QStringList{"NavNext", "NavNext", "NavPrior"} << 1;
        QTest::newRow("Prior stays on the first") << QStringList{"NavPrior"} << 0;
        QTest::newRow("Last") << QStringList{"NavLast"} << kBigRows - 1;
        QTest::newRow("Last First") << QStringList{"NavLast", "NavFirst"} << 0;
        // Next pressed on the last row keeps the current row there.
        QTest::newRow("Last Next stays") << QStringList{"NavLast", "NavNext"} << kBigRows - 1;
    }

    void navigatorRightAfterAQuery()
    {
        QFETCH(QStringList, buttons);
        execute(QStringLiteral("select id from big order by id"));
        TfrmSelect* w = window(1);
        for (const QString& name : buttons) {
            auto* button = w->PageControlSelect->findChild<QToolButton*>(name);
            QVERIFY(button);
            // Last fetches in the background; the next button waits for it as a user would.
            QTRY_VERIFY2(button->isEnabled() && !w->Query()->isFetching(), qPrintable(name));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(!w->Query()->isFetching());
        // Grid rows count from 0 while the ids start at 1, so the current cell shows row + 1. For
        // example, Last gives row 2999 holding "3000".
        QTEST(w->DBGridConsulta->currentIndex().row(), "row");
        const QModelIndex current = w->DBGridConsulta->currentIndex();
        QFETCH(int, row);
        QCOMPARE(current.data().toString(), QString::number(row + 1));
    }

    void ctrlEndGoesToTheRealLastRow()
    {
        execute(QStringLiteral("select id from big order by id"));
        QTableView* grid = window(1)->DBGridConsulta;
        grid->setFocus();
        // Ctrl+End must make the model grow to all kBigRows rows before the current index can land
        // on the last one.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_COMPARE(grid->model()->rowCount(), kBigRows);
        QTRY_COMPARE(grid->currentIndex().row(), kBigRows - 1);
        QCOMPARE(grid->currentIndex().data().toString(), QString::number(kBigRows));
    }

    // Dragging the scroll bar's handle to the bottom shows the last row.
    void scrollBarDraggedToTheBottomReachesTheEnd()
    {
        execute(QStringLiteral("select id from big order by id"));
        QTableView* grid = window(1)->DBGridConsulta;
        QScrollBar* bar = grid->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        // The option is filled from the bar's live state so that the style reports where the
        // handle is drawn. The press must start on the handle for the move to count as a drag.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = bar->invertedAppearance();
        const QRect handle =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QVERIFY(handle.isValid());
        QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
        // The move goes 50 pixels below the bar's bottom with the left button held, past the end
        // of the track, so the handle is dragged to the maximum. sendEvent delivers it at once.
        QMouseEvent move(QEvent::MouseMove, QPointF(handle.center().x(), bar->height() + 50),
                         bar->mapToGlobal(QPointF(handle.center().x(), bar->height() + 50)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        // While dragged the bar's range stays put: the bottom is reached by the mouse, not
        // pushed away by batches fetched on the way.
        QCOMPARE(grid->model()->rowCount(), 256);
        QCOMPARE(bar->value(), bar->maximum());
        // Releasing ends the drag. Only then do the fetched rows arrive and the range grow, and
        // the value must follow to the new maximum.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), bar->height() - 1));
        QTRY_COMPARE(grid->model()->rowCount(), kBigRows);
        QTRY_COMPARE(bar->value(), bar->maximum());
        // A point 2 pixels above the viewport's bottom edge hits the bottom visible row, which
        // must hold kBigRows.
        const QModelIndex bottom = grid->indexAt(QPoint(1, grid->viewport()->height() - 2));
        QCOMPARE(bottom.data().toString(), QString::number(kBigRows));
    }

    // Columns are as wide as their header and first rows need; the result pane gets room.
    void columnsFitTheirFirstRows()
    {
        execute(QStringLiteral("select d, f, ts, n, t from wide"));
        QTableView* grid = window(1)->DBGridConsulta;
        QCOMPARE(grid->model()->rowCount(), 1);
        const QFontMetrics fm(grid->font());
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString text = grid->model()->index(0, c).data().toString();
            const QString header = grid->model()->headerData(c, Qt::Horizontal).toString();
            // Adds the focus frame margin plus one pixel on each side; for example, a margin of 2
            // adds 6 px to the text's advance.
            const int margins =
                2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            QVERIFY2(grid->columnWidth(c) >= fm.horizontalAdvance(text) + margins,
                     qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(grid->columnWidth(c))));
            // Each column must also be at least as wide as its header asks for.
            QVERIFY2(grid->columnWidth(c) >= grid->horizontalHeader()->sectionSizeHint(c),
                     qPrintable(header));
        }
    }

    void resultPaneHasAUsableShareOnFirstStart()
    {
        // As a window manager does when it maximizes the window after it was shown.
        FWindow->setWindowState(Qt::WindowNoState);
        FWindow->resize(700, 500);
        QTest::qWait(50);
        FWindow->resize(1200, 1000);
        // QTRY waits until the layout has caught up with the resize.
        QTRY_VERIFY(ui().Editors->SplitterSql->height() > 600);
        const QList<int> sizes = ui().Editors->SplitterSql->sizes();
        QCOMPARE(sizes.size(), 2);
        // Each pane must get at least a third of the two sizes' sum; with a total of 900, both
        // need 300 or more.
        const int total = sizes.at(0) + sizes.at(1);
        QVERIFY2(sizes.at(1) >= total / 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(sizes.at(1)).arg(total)));
        QVERIFY2(sizes.at(0) >= total / 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(sizes.at(0)).arg(total)));
    }

    // A ".XML" statement naming something that is not a small regular file is refused
    // before it is read, with a message saying why.
    void dataFileThatMustNotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("link to /dev/zero") << "zero.xml"
                                           << "is not a regular file";
        QTest::newRow("named pipe") << "pipe.xml"
                                    << "is not a regular file";
        QTest::newRow("huge file") << "huge.xml"
                                   << "is too large to show";
    }

    void dataFileThatMustNotBeRead()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Files left by an earlier row or run are reused rather than created again.
        const QString path = FEnv.path(name);
        if (!QFileInfo::exists(path)) {
            if (name == QLatin1String("zero.xml")) {
                // A symbolic link to /dev/zero, a character device whose reads never end.
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
            } else if (name == QLatin1String("pipe.xml")) {
                // mkfifo with mode 0600 makes a named pipe that only its owner may read and write;
                // reading it would block until something writes.
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else {
                QFile huge(path);
                QVERIFY(huge.open(QIODevice::WriteOnly));
                QVERIFY(huge.write("<DATAPACKET>") > 0);
                // 300 << 20 is 314572800 bytes, so the file is 300 MiB long.
                QVERIFY(huge.resize(qint64(300) << 20)); // sparse: takes no room on disk
            }
        }
        // The statement is just the file's path followed by a semicolon.
        execute(path + QLatin1Char(';'));
        QCOMPARE(visibleTabs(), QStringList{"1 Error"});
        QVERIFY2(errorLog().contains(message), qPrintable(errorLog()));
    }
};

// QTEST_MAIN creates the application object and runs each private slot. The moc include is needed
// because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestResultApp)
#include "tst_resultapp.moc"
