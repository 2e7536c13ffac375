// Time and statement count of reading a large catalog: connecting with the catalog reads
// (readCatalog: details, completion and table list) and selecting one table (structure,
// indexes, dependencies and the table's DDL, as the main window shows them).
//
// usage: bench_catalog [--tcp] [database-file]
// With --tcp the same rounds also run against the TCP test server (TARNWICK_TEST_FB_HOST, _PORT,
// _PASSWORD, _DATADIR as the tests take them): the file is copied into the server's folder. Then
// they run once more through a relay that holds every packet back 10 ms each way, as a server
// 20 ms away would: the relay counts the real round trips, and the times show what they cost.
// The schema (2,000 tables of 10 columns with a primary key and an index each, 500
// generators, 200 procedures, 300 triggers) is built into the file once and reused.
#include "CatalogController.h"
#include "CatalogQuery.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbStatement.h"
#include "FbTransaction.h"
#include "LatencyRelay.h"
#include "MetadataExtractor.h"
#include "TDm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <pwd.h>
#include <unistd.h>

namespace {

// The four counts size the schema that buildSchema writes once; kTables also sets the list row
// that round clicks (kTables / 2 = 1000).
constexpr int kTables = 2000;
constexpr int kGenerators = 500;
constexpr int kProcedures = 200;
constexpr int kTriggers = 300;

// Attach parameters for the embedded rounds carry no password; main builds a separate list with
// one for the TCP server.
const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};

// Pads the number to four digits, so 7 gives T0007 and 2000 gives T2000, and names of the same
// width sort in number order.
QString table(int n)
{
    return QStringLiteral("T%1").arg(n, 4, 10, QLatin1Char('0'));
}

// Yields two statements per table (the table with its primary key, then the index on NAME), then
// the sequences, procedures and triggers: 4,000 + 500 + 200 + 300 = 5,000 statements. Procedure p
// reads table(p) and trigger t sits on table(t), so they must come after every table and
// kProcedures and kTriggers must not exceed kTables.
QStringList schemaStatements()
{
    QStringList sql;
    for (int t = 1; t <= kTables; ++t) {
        sql.append(
            QStringLiteral(
                "CREATE TABLE %1 (ID INTEGER NOT NULL, NAME VARCHAR(60), CODE CHAR(10), "
                "AMOUNT NUMERIC(15,2), QTY SMALLINT, CREATED TIMESTAMP, BORN DATE, NOTE BLOB SUB_TYPE TEXT, "
                "RATE DOUBLE PRECISION, REF BIGINT, CONSTRAINT PK_%1 PRIMARY KEY (ID))")
                .arg(table(t)));
        sql.append(QStringLiteral("CREATE INDEX IX_%1 ON %1 (NAME)").arg(table(t)));
    }
    for (int g = 1; g <= kGenerators; ++g)
        sql.append(QStringLiteral("CREATE SEQUENCE G%1").arg(g, 4, 10, QLatin1Char('0')));
    for (int p = 1; p <= kProcedures; ++p)
        sql.append(QStringLiteral("CREATE PROCEDURE P%1 RETURNS (N INTEGER) AS BEGIN "
                                  "SELECT COUNT(ID) FROM %2 INTO :N; SUSPEND; END")
                       .arg(p, 4, 10, QLatin1Char('0'))
                       .arg(table(p)));
    for (int t = 1; t <= kTriggers; ++t)
        sql.append(QStringLiteral("CREATE TRIGGER TR%1 FOR %2 BEFORE INSERT AS BEGIN "
                                  "IF (NEW.QTY IS NULL) THEN NEW.QTY = 0; END")
                       .arg(t, 4, 10, QLatin1Char('0'))
                       .arg(table(t)));
    return sql;
}

// Builds under path + ".building" and renames only after the last commit, so a run stopped part
// way leaves nothing at path for main's exists check to reuse.
void buildSchema(const QString& path)
{
    const QString building = path + QStringLiteral(".building");
    // Clears a file left by an earlier build that was stopped, so CREATE DATABASE starts on no
    // file.
    QFile::remove(building);
    fb::Connection::createDatabase(
        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
            .arg(building));
    fb::Connection connection;
    connection.attach(building, kParams);
    const QStringList sql = schemaStatements();
    QElapsedTimer timer;
    timer.start();
    // Many definitions per transaction: one commit each would take far longer.
    for (qsizetype at = 0; at < sql.size();) {
        // Each transaction is a fresh object for its batch; the statement is bound to it, so it is
        // created inside the loop as well.
        fb::Transaction transaction(connection);
        transaction.start();
        fb::Statement statement(connection, transaction);
        // Batches of 100: the 5,000 statements make 50 transactions; `at` carries over between
        // batches, so the outer loop has no increment of its own.
        for (qsizetype end = qMin(at + 100, sql.size()); at < end; ++at) {
            statement.prepare(sql.at(at));
            statement.execute();
        }
        // The statement is closed before its transaction commits.
        statement.close();
        transaction.commit();
        // The leading \r rewrites one progress line on stderr after each commit.
        std::fprintf(stderr, "\rbuilding the schema: %lld of %lld statements", qlonglong(at),
                     qlonglong(sql.size()));
    }
    connection.detach();
    std::fprintf(stderr, "\nschema built in %.1f s\n", double(timer.elapsed()) / 1000.0);
    // A failed rename throws; main catches fb::Error and exits with 1.
    if (!QFile::rename(building, path))
        throw fb::Error(QStringLiteral("Cannot rename %1 to %2").arg(building, path));
}

// Adds a tab with an empty vertical layout and returns it; callers add the tab's widgets through
// w->layout(), which the constructor of Window relies on.
QWidget* page(QTabWidget* tabs, const QString& caption)
{
    auto* w = new QWidget;
    new QVBoxLayout(w);
    tabs->addTab(w, caption);
    return w;
}

// The main window's catalog pieces, bare.
struct Window
{
    // Top-level widget whose layout holds the table tabs and the SQL editor; the actions below are
    // parented to it, so they go when it does.
    QWidget root;
    // Filled in by the constructor with the widgets that CatalogController reads and writes.
    CatalogView view;

    Window()
    {
        auto* layout = new QVBoxLayout(&root);
        view.PageControlPrincipal = new QTabWidget;
        layout->addWidget(view.PageControlPrincipal);
        view.TabSheetTables = page(view.PageControlPrincipal, QStringLiteral("Tables"));
        view.TabSheetDomains = page(view.PageControlPrincipal, QStringLiteral("Domains"));
        view.TabSheetGenerators = page(view.PageControlPrincipal, QStringLiteral("Generators"));
        view.TabSheetStoredProcedures = page(view.PageControlPrincipal, QStringLiteral("Stored Procedures"));
        view.comboFilter = new QComboBox;
        // Item 0 is made current at the end of the constructor.
        view.comboFilter->addItems({QStringLiteral("Filter on the Tables (Inicio)"),
                                    QStringLiteral("Filter on the Tables (contem)"),
                                    QStringLiteral("Filter on the Field")});
        view.EditFilter = new QLineEdit;
        view.LabelTables = new QLabel;
        view.ListTables = new QListWidget;
        view.PageControlTables = new QTabWidget;
        // The casts give the initializer list one element type; each widget goes into the Tables
        // tab's layout in this order.
        for (QWidget* w : {static_cast<QWidget*>(view.comboFilter), static_cast<QWidget*>(view.EditFilter),
                           static_cast<QWidget*>(view.LabelTables), static_cast<QWidget*>(view.ListTables),
                           static_cast<QWidget*>(view.PageControlTables)})
            view.TabSheetTables->layout()->addWidget(w);
        view.TabSheetStructure = page(view.PageControlTables, QStringLiteral("Structure"));
        view.TabSheetIndexes = page(view.PageControlTables, QStringLiteral("Indexes"));
        view.TabSheetDependencies = page(view.PageControlTables, QStringLiteral("Dependencies"));
        view.MemoSql = new QsciScintilla;
        layout->addWidget(view.MemoSql);
        // Only InternalTables1 is checkable; the actions exist so the controller finds every field
        // set, and none is triggered here.
        view.InternalTables1 = new QAction(&root);
        view.InternalTables1->setCheckable(true);
        view.ActionUpdate = new QAction(&root);
        view.mDetails = new QAction(&root);
        view.comboFilter->setCurrentIndex(0);
    }
};

// A table click's DDL is read as the window's metadata panel reads it; the other links are
// not used here.
struct Links : StatementRunning, ProfileInUse, PendingEdits, Reconnecting, TableMetadataShowing
{
    // dm is held by reference and must outlive the object; relay is null in the embedded and plain
    // TCP rounds, and every count it feeds then stays 0.
    Links(TDm& dm, const LatencyRelay* relay) : dm(dm), relay(relay) {}
    void runStatements(const QString&) override {}
    QString profileInUse() const override { return QString(); }
    void closeCellEditors() override {}
    bool applyUpdates() override { return true; }
    void reconnect() override {}
    // Reads the DDL with the transaction that ddlReadTransaction gives for dm and takes relay
    // round trips as the difference around the extraction. The three figures are overwritten on
    // each call, so they always describe the last table shown.
    void showTableMetadata(const QString& table) override
    {
        const qint64 before = relay ? relay->roundTrips() : 0;
        MetadataExtractor extract(dm.IBDatabase, ddlReadTransaction(dm));
        ddlLines = extract.ExtractObject(MetadataExtractor::ObjectKind::Table, table).size();
        ddlStatements = extract.statementsSent();
        ddlRoundTrips = relay ? relay->roundTrips() - before : 0;
    }

    TDm& dm;
    const LatencyRelay* relay;
    qsizetype ddlLines = 0;
    qint64 ddlRoundTrips = 0;
    qint64 ddlStatements = 0;
};

// One round per call on a fresh TDm, window and controller, so no cached catalog carries over
// between rounds.
void round(const QString& label, const QString& path, const QStringList& params, int number,
           const LatencyRelay* relay = nullptr)
{
    // The relay counts across every round and callCosts, so each phase below is reported as a
    // difference from this starting value.
    const qint64 relayedAtStart = relay ? relay->roundTrips() : 0;
    TDm dm;
    dm.DataModuleCreate();
    Window window;
    Links links(dm, relay);
    // The one Links object serves as all five interfaces the controller takes.
    CatalogController catalog(dm, window.view, links, links, links, links, links);
    // References, so whatever showTableMetadata has last written is what the printfs read.
    const qsizetype& ddlLines = links.ddlLines;
    const qint64& ddlRoundTrips = links.ddlRoundTrips;
    const qint64& ddlStatements = links.ddlStatements;

    QElapsedTimer timer;
    timer.start();
    // The connect time covers the attach as well as readCatalog.
    dm.IBDatabase.attach(path, params);
    // The user's transaction is started around the reads and committed after them, as the
    // window's start-up leaves it; clicks then read the DDL in the catalog read's transaction.
    dm.IBTransaction.start();
    catalog.readCatalog();
    dm.IBTransaction.commit();
    // Taken before the click, so connectMs includes the first table's DDL read but not the click.
    const qint64 connectMs = timer.elapsed();
    const qint64 connectStatements = catalog.statementsSent();
    // Snapshots of the connection's counters; the click's figures are atClick minus atConnect.
    const fb::Connection::Traffic atConnect = dm.IBDatabase.traffic();
    const qint64 relayedAtConnect = relay ? relay->roundTrips() : 0;

    // The row is set before the timer restarts, so only ListTablesClick is timed, on row 1000.
    window.view.ListTables->setCurrentRow(kTables / 2);
    timer.restart();
    catalog.ListTablesClick();
    const qint64 clickMs = timer.elapsed();

    const fb::Connection::Traffic atClick = dm.IBDatabase.traffic();
    const qint64 relayedAtClick = relay ? relay->roundTrips() : 0;
    // The first table is shown as part of connecting, DDL included, as in the window.
    std::printf(
        "%s round %d: connect + readCatalog with the first table shown: %lld ms, %lld statements, "
        "%lld prepares + runs (catalog %lld, the first table's DDL %lld; %d tables listed, %d generators)\n",
        qPrintable(label), number, qlonglong(connectMs), qlonglong(atConnect.runs),
        qlonglong(atConnect.calls()), qlonglong(connectStatements), qlonglong(ddlStatements),
        window.view.ListTables->count(), dm.cdsGenerators.recordCount());
    std::printf("%s round %d: ListTablesClick (%s, %d columns, %lld DDL lines): %lld ms, %lld statements, "
                "%lld prepares + runs\n",
                qPrintable(label), number, qPrintable(catalog.selectedCatalogName()),
                dm.cdsStructures.recordCount(), qlonglong(ddlLines), qlonglong(clickMs),
                qlonglong(atClick.runs - atConnect.runs), qlonglong(atClick.calls() - atConnect.calls()));
    if (relay)
        std::printf("%s round %d: real round trips counted by the relay: connect + readCatalog with the "
                    "first table %lld, ListTablesClick %lld (the table's DDL %lld)\n",
                    qPrintable(label), number, qlonglong(relayedAtConnect - relayedAtStart),
                    qlonglong(relayedAtClick - relayedAtConnect), qlonglong(ddlRoundTrips));
    std::fflush(stdout);
    // Disconnects before dm goes out of scope, so the next round attaches to a database this one
    // has let go.
    dm.disconnect();
}

// What each client call costs in real round trips, so the figures above can be read.
void callCosts(const QString& path, const QStringList& params, const LatencyRelay& relay)
{
    // last starts at the relay's running total; each step records the round trips its call added
    // and then moves last forward.
    qint64 last = relay.roundTrips();
    QStringList costs;
    auto step = [&](const char* name, const std::function<void()>& call) {
        call();
        const qint64 now = relay.roundTrips();
        costs << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(now - last);
        last = now;
    };
    fb::Connection connection;
    // The steps run in order of need: attach, start, prepare, open, fetch, close, reopen, commit,
    // detach.
    step("attach", [&] { connection.attach(path, params); });
    fb::Transaction transaction(connection);
    step("start", [&] { transaction.start(); });
    fb::Statement statement(connection, transaction);
    step("prepare", [&] {
        statement.prepare(
            QStringLiteral("select rdb$relation_name from rdb$relations where rdb$relation_name "
                           "starting ?"));
    });
    // Set outside a step because it is local work. "T00" matches T0001 to T0099, 99 rows: the
    // first fetch takes one, and the 99 more take the other 98 plus the end of the data.
    statement.setParameter(0, fb::Value::fromText(QStringLiteral("T00")));
    step("open", [&] { statement.open(); });
    step("first fetch", [&] { statement.fetch(); });
    step("99 more fetches", [&] {
        for (int i = 0; i < 99; ++i)
            statement.fetch();
    });
    step("close", [&] { statement.close(); });
    // Reopens the statement that is already prepared, which shows what running it again costs
    // without a new prepare.
    step("open again", [&] { statement.open(); });
    step("fetch", [&] { statement.fetch(); });
    // The statement is closed before the commit, as in buildSchema.
    step("commit", [&] {
        statement.close();
        transaction.commit();
    });
    step("detach", [&] { connection.detach(); });
    std::printf("tcp, 20 ms per round trip: round trips of each call: %s\n",
                qPrintable(costs.join(QStringLiteral(", "))));
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen unless the caller chose a platform, so the widgets can be created without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // removeAll drops every --tcp, so whatever is left first is the file.
    const bool tcp = args.removeAll(QStringLiteral("--tcp")) > 0;
    // The default file is the one bench_metadata also reads by default.
    const QString path = !args.isEmpty()
                             ? QFileInfo(args.at(0)).absoluteFilePath()
                             : QDir::temp().filePath(QStringLiteral("tarnwick-bench-catalog.fdb"));
    try {
        if (!QFile::exists(path))
            buildSchema(path);
        else
            std::fprintf(stderr, "reusing the schema in %s\n", qPrintable(path));
        for (int n = 1; n <= 3; ++n)
            round(QStringLiteral("embedded"), path, kParams, n);
        if (tcp) {
            const QString host = qEnvironmentVariable("TARNWICK_TEST_FB_HOST", QStringLiteral("127.0.0.1"));
            const QString port = qEnvironmentVariable("TARNWICK_TEST_FB_PORT", QStringLiteral("3050"));
            const QString dir =
                qEnvironmentVariable("TARNWICK_TEST_FB_DATADIR", QStringLiteral("/var/lib/tarnwick-test"));
            const QString served = dir + QStringLiteral("/tarnwick-bench-catalog.fdb");
            // QFile::copy does not overwrite, so a copy left by a stopped run is removed first.
            QFile::remove(served);
            if (!QFile::copy(path, served))
                throw fb::Error(QStringLiteral("Cannot copy the schema to %1").arg(served));
            // Gives the copy to the firebird user when that account exists, so the server can open
            // it; the result of chown is ignored.
            if (const passwd* pw = ::getpwnam("firebird")) [[maybe_unused]]
                int rc = ::chown(QFile::encodeName(served).constData(), pw->pw_uid, pw->pw_gid);
            const QStringList params{QStringLiteral("user_name=SYSDBA"),
                                     QStringLiteral("password=") +
                                         qEnvironmentVariable("TARNWICK_TEST_FB_PASSWORD"),
                                     QStringLiteral("lc_ctype=UTF8")};
            for (int n = 1; n <= 3; ++n)
                round(QStringLiteral("tcp"), host + QLatin1Char('/') + port + QLatin1Char(':') + served,
                      params, n);
            {
                // The block ends the relay's life before the served copy is removed; 10 ms each
                // way makes 20 ms per round trip.
                const LatencyRelay relay(host, port.toUShort(), 10);
                // callCosts runs before the relayed rounds; round only counts differences, so its
                // round trips do not leak into theirs.
                callCosts(QStringLiteral("127.0.0.1/%1:").arg(relay.port()) + served, params, relay);
                for (int n = 1; n <= 2; ++n)
                    round(QStringLiteral("tcp, 20 ms per round trip"),
                          QStringLiteral("127.0.0.1/%1:").arg(relay.port()) + served, params, n, &relay);
            }
            QFile::remove(served);
        }
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "bench_catalog: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
