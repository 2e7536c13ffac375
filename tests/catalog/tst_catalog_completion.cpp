// The SQL editor's completion lists: table identifiers and the columns of the table just
// completed, through the keys and through the apply event.
#include "CatalogWindow.h"
#include "SqlCompletion.h"
#include "StructurePanel.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Each entry is "inserted==shown". The delimited table is inserted with its quotes and shown
// without them. Entries are ordered by the shown name ("Order Items" falls between EXPEDICAO and
// PEDIDOS), and the view is included.
const QStringList kIdentifiers{"BOLETOS==BOLETOS",     "CLIENTES==CLIENTES",
                               "EXPEDICAO==EXPEDICAO", "\"Order Items\"==Order Items",
                               "PEDIDOS==PEDIDOS",     "V_CLIENTES==V_CLIENTES"};
// Each entry is "type==shown==inserted", in column order. The type is the column's underlying one,
// so CIDADE over DM_NOME reads "VarChar (60)" and ID over DM_CODIGO reads "Integer".
const QStringList kClientesTemplates{"Integer==ID==ID", "VarChar (60)==NOME==NOME",
                                     "VarChar (60)==CIDADE==CIDADE", "Integer==CODIGO==CODIGO"};

} // namespace

class TestCatalogCompletion : public QObject, CatalogWindowTest
{
    Q_OBJECT

    CatalogController& controller() { return *FWin->controller; }
    SqlCompletion& completion() { return FWin->controller->completion(); }
    QsciScintilla* editor() { return FWin->view.MemoSql; }

    // Text with the caret at its end, the editor focused in a shown window.
    void type(const QString& text)
    {
        editor()->setText(text);
        // Row is the last line and column is that line's length, so the caret sits after the final
        // typed character, e.g. column 17 for "select * from cli".
        editor()->setCursorPosition(editor()->lines() - 1, editor()->text(editor()->lines() - 1).size());
    }
    void showWindow()
    {
        FWin->window->show();
        // Key clicks reach the editor only when its window is exposed and it has focus.
        QVERIFY(QTest::qWaitForWindowExposed(FWin->window));
        editor()->setFocus();
    }

private slots:
    // Read::Catalog fills the identifiers before every test, so each test starts with them already
    // listed.
    void init() { QVERIFY2(openWindow(Read::Catalog), qPrintable(FWhy)); }
    void cleanup() { FWin.reset(); }

    void identifiersInOrder()
    {
        QCOMPARE(completion().identifiers(), kIdentifiers);
        // No templates exist until a table has been completed.
        QVERIFY(completion().templates().isEmpty());
    }

    void identifiersIgnoreFilterAndLaterSwitch()
    {
        // InternalTables1 is checkable, so trigger turns the switch on. The identifiers already
        // read are not changed by it.
        FWin->view.InternalTables1->trigger(); // the list now shows system tables
        QCOMPARE(completion().identifiers(), kIdentifiers);
        controller().clearCatalog(); // a disconnect keeps them
        FWin->dm.disconnect();
        controller().UpdateAutoComplete();
        QCOMPARE(completion().identifiers(), kIdentifiers);
        FWin->attach(FPath); // the next connection reads them with the switch on
        controller().UpdateAutoComplete();
        // Only a read after the new attach takes the switch into account, adding system tables
        // such as RDB$RELATIONS.
        QVERIFY(completion().identifiers().contains(QStringLiteral("RDB$RELATIONS==RDB$RELATIONS")));
    }

    void applyFillsTemplates_data()
    {
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QStringList>("templates");
        QTest::newRow("table") << "CLIENTES" << kClientesTemplates;
        // The tags and the blank are stripped before the lookup, so "<b>CLI</b>EN TES" becomes
        // CLIENTES and gives its four templates.
        QTest::newRow("blanks and tags removed") << "<b>CLI</b>EN TES" << kClientesTemplates;
        QTest::newRow("delimited") << "\"Order Items\""
                                   << QStringList{"Integer==Line No==\"Line No\"", "Integer==QTY==QTY"};
        QTest::newRow("not a table") << "NOT_A_TABLE" << QStringList{};
        // A text that names no table, short or long, leaves the templates empty rather than
        // failing.
        QTest::newRow("a long text") << QString(100, QLatin1Char('X')) << QStringList{};
    }
    void applyFillsTemplates()
    {
        QFETCH(QString, applied);
        QFETCH(QStringList, templates);
        // A leftover template shows that applying replaces the list; it does not add to it.
        completion().addTemplate(QStringLiteral("left==over==over"));
        QString newText = applied;
        controller().MemoSqlCompletionApply(editor(), QString(), newText);
        QCOMPARE(newText, applied); // left unchanged
        QCOMPARE(completion().templates(), templates);
        // oldCompletion keeps the raw applied text, with tags and blanks included.
        QCOMPARE(controller().oldCompletion(), applied);
    }

    void nothingToApply()
    {
        completion().addTemplate(QStringLiteral("kept==kept==kept"));
        QString empty;
        // Nothing has been completed yet, so an empty text leaves the templates exactly as they
        // were.
        controller().MemoSqlCompletionApply(editor(), QString(), empty);
        QCOMPARE(completion().templates(), QStringList{QStringLiteral("kept==kept==kept")});
        // Once something was completed, an empty text clears the templates.
        QString table = QStringLiteral("BOLETOS");
        controller().MemoSqlCompletionApply(editor(), QString(), table);
        controller().MemoSqlCompletionApply(editor(), QString(), empty);
        QVERIFY(completion().templates().isEmpty());
    }

    void completingWhileDisconnected()
    {
        FWin->dm.disconnect();
        completion().addTemplate(QStringLiteral("old==old==old"));
        QString table = QStringLiteral("CLIENTES");
        controller().MemoSqlCompletionApply(editor(), QString(), table);
        // Without a connection the templates are cleared, while the identifiers from the earlier
        // read are kept.
        QVERIFY(completion().templates().isEmpty());
        QCOMPARE(completion().identifiers(), kIdentifiers);
    }

    void applyReplacesDependenciesOnly()
    {
        FWin->view.ListTables->setCurrentRow(4); // pedidos
        controller().ListTablesClick();
        const int gridRows = FWin->dm.cdsStructures.recordCount();
        QString table = QStringLiteral("CLIENTES");
        controller().MemoSqlCompletionApply(editor(), QString(), table);
        // Applying a table reads only what the completion needs: the grid keeps PEDIDOS's rows,
        // while the dependency tree switches to CLIENTES's view.
        QCOMPARE(FWin->dm.cdsStructures.recordCount(), gridRows);
        QCOMPARE(controller().structure().TreeDependencies->topLevelItem(0)->text(0),
                 QStringLiteral("V_CLIENTES (View)"));
    }

    void ctrlSpaceCompletesATable()
    {
        showWindow();
        type(QStringLiteral("select * from cli"));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(editor()->isListActive());
        // The list holds all six identifiers whatever word is typed. Return then takes the one
        // matching "cli" and replaces the word with it.
        QCOMPARE(completion().shownItems().size(), kIdentifiers.size());
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(!editor()->isListActive());
        QCOMPARE(editor()->text(), QStringLiteral("select * from CLIENTES"));
        // Choosing from the list raises the apply event, so the templates fill just as they do
        // through MemoSqlCompletionApply.
        QCOMPARE(completion().templates(), kClientesTemplates);
        QCOMPARE(controller().oldCompletion(), QStringLiteral("CLIENTES"));
    }

    void ctrlSpaceInsertsADelimitedName()
    {
        showWindow();
        type(QStringLiteral("select * from ord"));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(editor()->text(), QStringLiteral("select * from \"Order Items\""));
        // "Order Items" has two columns, Line No and QTY.
        QCOMPARE(completion().templates().size(), 2);
    }

    void ctrlSpaceWithAnUnknownWordKeepsTheList()
    {
        showWindow();
        type(QStringLiteral("select * from zz"));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        // An unmatched word still opens the full list. Escape closes it and leaves the text and
        // the templates untouched.
        QVERIFY(editor()->isListActive());
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(!editor()->isListActive());
        QCOMPARE(editor()->text(), QStringLiteral("select * from zz"));
        QVERIFY(completion().templates().isEmpty());
    }

    void ctrlJListsMatchingTemplates()
    {
        showWindow();
        QString table = QStringLiteral("CLIENTES");
        controller().MemoSqlCompletionApply(editor(), QString(), table);
        type(QStringLiteral("select var"));
        QTest::keyClick(editor(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(editor()->isListActive());
        // "var" matches the types of templates 1 and 2, NOME and CIDADE. Down moves from NOME to
        // CIDADE, and Return inserts that template's inserted part.
        QCOMPARE(completion().shownItems(), (QList<int>{1, 2}));
        QTest::keyClick(editor(), Qt::Key_Down);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(editor()->text(), QStringLiteral("select CIDADE"));
        QCOMPARE(controller().oldCompletion(), QStringLiteral("CLIENTES")); // templates raise no event
    }

    void ctrlJAppliesAnExactMatchAtOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("listed");
        // "integer" equals the type of ID and CODIGO when case is ignored. The first match, ID,
        // replaces the word straight away, and no list is shown.
        QTest::newRow("exact, case ignored") << "select integer"
                                             << "select ID" << 0;
        QTest::newRow("no match lists all") << "select zz"
                                            << "select zz" << 4;
        // With no match, or no word at all, all four CLIENTES templates are listed and the text
        // stays as it is.
        QTest::newRow("no word lists all") << "select "
                                           << "select " << 4;
    }
    void ctrlJAppliesAnExactMatchAtOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, listed);
        showWindow();
        QString table = QStringLiteral("CLIENTES");
        controller().MemoSqlCompletionApply(editor(), QString(), table);
        type(typed);
        QTest::keyClick(editor(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(editor()->text(), result);
        QCOMPARE(completion().shownItems().size(), listed);
    }

    void keysBeatAWindowShortcut()
    {
        // A window action on the same key must not take it from the editor.
        auto* clash = new QAction(FWin->window);
        clash->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
        int fired = 0;
        // fired is captured by reference; this is sound because the test body outlives every
        // trigger.
        connect(clash, &QAction::triggered, this, [&fired] { ++fired; });
        FWin->window->addAction(clash);
        showWindow();
        QString table = QStringLiteral("CLIENTES");
        controller().MemoSqlCompletionApply(editor(), QString(), table);
        type(QStringLiteral("select "));
        QTest::keyClick(editor(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(editor()->isListActive());
        // The list opened and the action's count stayed at zero, so the editor took Ctrl+J first.
        QCOMPARE(fired, 0);
    }
};

QTEST_MAIN(TestCatalogCompletion)
#include "tst_catalog_completion.moc"
