// The search in table data on its own, over an embedded database: whole values only, folded
// or exact case, delimited table names, the progress it reports and a stop asked through it,
// and a value the server cannot compute.
#include "DataSearch.h"
#include "FbError.h"
#include "FbTestEnv.h"
#include "TDm.h"

#include <QTest>

namespace {

// One progress report copied out of DataSearch::Progress. The defaulted == lets a whole expected
// list be compared at once.
struct Progressed
{
    QString table;
    int tableNumber;
    int tableCount;
    qint64 rows;
    bool operator==(const Progressed&) const = default;
};

// Builds the failure message for a mismatched progress list, one "TABLE n/count rows" entry per
// step. For example, {"PEDIDOS", 1, 2, 0} gives "PEDIDOS 1/2 0".
QString described(const QList<Progressed>& steps)
{
    QStringList texts;
    for (const Progressed& p : steps)
        texts << QStringLiteral("%1 %2/%3 %4").arg(p.table).arg(p.tableNumber).arg(p.tableCount).arg(p.rows);
    return texts.join(QStringLiteral(", "));
}

} // namespace

class TestDataSearch : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // Made once in initTestCase and shared by every test, so all tests search the same rows
    // through the same attached database.
    std::unique_ptr<TDm> FDm;

    // "TABLE.COLUMN" of each match, in the order reported.
    QStringList search(const QStringList& tables, const QString& text, bool caseSensitive)
    {
        // A fresh DataSearch runs over the shared module with no progress callback. Matches are
        // gathered as they are reported, so the list keeps the search's own order.
        QStringList found;
        DataSearch(*FDm).run(tables, text, caseSensitive,
                             [&found](const QString& table, const QString& column) {
                                 found << table + QLatin1Char('.') + column;
                             });
        return found;
    }

private slots:
    void initTestCase()
    {
        try {
            // The database file is made by the test environment and then attached with its
            // parameters.
            const QString path = FEnv.createDatabase(QStringLiteral("search.fdb"));
            FDm = std::make_unique<TDm>();
            FDm->IBDatabase.attach(path, FbTestEnv::params());
            // PEDIDOS holds 42 as an integer in row 1 and as text '42' in row 2, beside 142, which
            // contains 42 without being it. CLIENTES has ID 42 for the stop test and 'Ana'. "lower
            // t" needs quoting for both its table and column names and stores 'ANA' upper-case.
            // ZBAD.B divides by A, which is 0, so reading it fails on the server.
            FbTestEnv::run(
                FDm->IBDatabase,
                {QStringLiteral("create table PEDIDOS (ID integer not null primary key, QTDE integer, "
                                "OBS varchar(20))"),
                 QStringLiteral("create table CLIENTES (ID integer not null primary key, NOME varchar(20))"),
                 QStringLiteral("create table \"lower t\" (\"nome\" varchar(20))"),
                 QStringLiteral("create table ZBAD (A integer, B computed by (1 / A))"),
                 QStringLiteral("insert into PEDIDOS values (1, 42, 'x')"),
                 QStringLiteral("insert into PEDIDOS values (2, 142, '42')"),
                 QStringLiteral("insert into CLIENTES values (42, 'Ana')"),
                 QStringLiteral("insert into \"lower t\" values ('ANA')"),
                 QStringLiteral("insert into ZBAD values (0)")});
        } catch (const std::exception& e) {
            // Any setup error fails the whole case with its message instead of letting later tests
            // run against a half-made database.
            QFAIL(qPrintable(QStringLiteral("Embedded Firebird is not usable: ") +
                             QString::fromUtf8(e.what())));
        }
    }

    void cleanup()
    {
        // Searches leave the transaction open (matches checks this), so each test rolls it back to
        // start without one.
        if (FDm && FDm->IBTransaction.isActive())
            FDm->IBTransaction.rollback();
    }

    void cleanupTestCase()
    {
        if (FDm && FDm->IBDatabase.isAttached())
            FDm->IBDatabase.detach();
        FDm.reset();
    }

    void matches_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QStringList>("found");

        // "42" matches QTDE = 42 and OBS = '42' but not 142. CLIENTES.ID = 42 is absent because
        // only PEDIDOS is listed.
        QTest::newRow("whole values of any type, in the listed tables only")
            << QStringList{"PEDIDOS"} << "42" << false << QStringList{"PEDIDOS.QTDE", "PEDIDOS.OBS"};
        // "ana" must match both 'Ana' and 'ANA', and the quoted lower-case names must come back as
        // written.
        QTest::newRow("folded case, delimited name") << QStringList{"CLIENTES", "lower t"} << "ana" << false
                                                     << QStringList{"CLIENTES.NOME", "lower t.nome"};
        QTest::newRow("exact case") << QStringList{"CLIENTES", "lower t"} << "Ana" << true
                                    << QStringList{"CLIENTES.NOME"};
        // "An" is only the start of 'Ana', and whole-value matching rejects it.
        QTest::newRow("part of a value is no match")
            << QStringList{"PEDIDOS", "CLIENTES"} << "An" << false << QStringList{};
    }

    void matches()
    {
        QFETCH(QStringList, tables);
        QFETCH(QString, text);
        QFETCH(bool, caseSensitive);
        try {
            // QTEST compares with the "found" column. Exceptions are turned into a failure
            // carrying their text.
            QTEST(search(tables, text, caseSensitive), "found");
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        // The user's transaction is started when needed and left open.
        QVERIFY(FDm->IBTransaction.isActive());
    }

    // The server's message stops the search; what was found before stays reported.
    void unreadableRowStopsWithTheServersMessage()
    {
        QStringList found;
        try {
            // CLIENTES is searched before ZBAD, so its match is reported before the failing row
            // throws. The QFAIL below is reached only if run returns normally.
            DataSearch(*FDm).run({QStringLiteral("CLIENTES"), QStringLiteral("ZBAD")}, QStringLiteral("Ana"),
                                 true, [&found](const QString& table, const QString& column) {
                                     found << table + QLatin1Char('.') + column;
                                 });
            QFAIL("a value the server cannot compute was read");
        } catch (const fb::Error& e) {
            // The error must come from the server's division failure, recognised by "divide" in
            // any case.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("divide"), Qt::CaseInsensitive),
                     e.what());
        }
        QCOMPARE(found, QStringList{QStringLiteral("CLIENTES.NOME")});
    }

    void progressComesAtEachTableAndInterval()
    {
        QList<Progressed> steps;
        DataSearch search(*FDm);
        // An interval of 1 reports after every row. Each table first reports 0 rows, then one
        // report per row: PEDIDOS (2 rows) gives 0, 1, 2 and CLIENTES (1 row) gives 0, 1.
        // tableNumber counts from 1 out of tableCount 2.
        search.setProgressInterval(1);
        bool done = false;
        try {
            // "none" matches nothing, so only progress is observed. The callback returns true each
            // time, and run returns true when every table is done.
            done = search.run(
                {QStringLiteral("PEDIDOS"), QStringLiteral("CLIENTES")}, QStringLiteral("none"), false,
                [](const QString&, const QString&) {},
                [&steps](const DataSearch::Progress& p) {
                    steps.append({p.table, p.tableNumber, p.tableCount, p.rows});
                    return true;
                });
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(done);
        const QList<Progressed> expected{{QStringLiteral("PEDIDOS"), 1, 2, 0},
                                         {QStringLiteral("PEDIDOS"), 1, 2, 1},
                                         {QStringLiteral("PEDIDOS"), 1, 2, 2},
                                         {QStringLiteral("CLIENTES"), 2, 2, 0},
                                         {QStringLiteral("CLIENTES"), 2, 2, 1}};
        QVERIFY2(steps == expected, qPrintable(described(steps)));
    }

    void progressCanStopTheSearch()
    {
        QStringList found;
        DataSearch search(*FDm);
        // done starts true so that the later !done proves run itself returned false.
        bool done = true;
        try {
            done = search.run(
                {QStringLiteral("PEDIDOS"), QStringLiteral("CLIENTES")}, QStringLiteral("42"), false,
                [&found](const QString& table, const QString& column) {
                    found << table + QLatin1Char('.') + column;
                },
                [](const DataSearch::Progress& p) { return p.tableNumber < 2; });
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        QVERIFY(!done);
        // CLIENTES.ID = 42 is never reached.
        QCOMPARE(found, (QStringList{QStringLiteral("PEDIDOS.QTDE"), QStringLiteral("PEDIDOS.OBS")}));
    }
};

QTEST_GUILESS_MAIN(TestDataSearch)
#include "tst_data_search.moc"
