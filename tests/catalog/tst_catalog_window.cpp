// The catalog through the real main window: statements sent at start-up and per table click do
// not grow with the schema, real round trips to a server stay few, and a right press shows
// the table it moves to.
#include "CatalogFixture.h"
#include "FbConnection.h"
#include "FbError.h"
#include "LatencyRelay.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

class TestCatalogWindow : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FDir;
    QString FSmall, FLarge;
    QString FWhy; // why the databases could not be made
    std::unique_ptr<SettingsStore> FStore;

    // Profile "P" on the database, remembered as the one to connect at start.
    void remember(const QString& database)
    {
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
        QVERIFY(storeStartupProfile(*FStore, QStringLiteral("P"), database,
                                    {{QStringLiteral("DbUserName"), QStringLiteral("SYSDBA")}}));
        SettingsHandle reg(*FStore);
        reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true);
        reg.writeString(QStringLiteral("DefaultTable"), QStringLiteral("PEDIDOS"));
    }

    static QListWidgetItem* item(TAppMain& w, const QString& text)
    {
        const auto found = w.ui().Catalog->ListTables->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The two databases, made at the first test that needs them: a failure fails that test with
    // its reason, and the others run.
    bool databasesReady()
    {
        if (!FSmall.isEmpty() || !FWhy.isEmpty())
            return FWhy.isEmpty();
        if (!QDir().mkpath(FDir)) {
            FWhy = QStringLiteral("could not make %1").arg(FDir);
            return false;
        }
        try {
            FSmall = FDir + QStringLiteral("/small.fdb");
            FLarge = FDir + QStringLiteral("/large.fdb");
            for (const auto& [made, name] :
                 {std::pair{QStringLiteral("s.fdb"), FSmall}, {QStringLiteral("l.fdb"), FLarge}})
                if (!QFile::rename(CatalogFixture::create(FEnv, made), name))
                    FWhy = QStringLiteral("could not move the database to %1").arg(name);
            if (!FWhy.isEmpty())
                return false;
            // Many more of every listed kind, and a wide table with many indexes.
            QStringList more;
            for (int i = 0; i < 40; ++i) {
                more << QStringLiteral("CREATE TABLE T%1 (ID INTEGER NOT NULL PRIMARY KEY, A VARCHAR(10))")
                            .arg(i)
                     << QStringLiteral("CREATE SEQUENCE G%1").arg(i)
                     << QStringLiteral("CREATE DOMAIN D%1 AS INTEGER").arg(i)
                     << QStringLiteral("CREATE PROCEDURE P%1 AS BEGIN END").arg(i);
            }
            // Its DDL has keys, references, checks and array bounds for many columns.
            QStringList columns;
            for (int i = 0; i < 60; ++i)
                columns << QStringLiteral("C%1 INTEGER NOT NULL").arg(i);
            for (int i = 0; i < 10; ++i)
                columns << QStringLiteral("R%1 INTEGER REFERENCES T%1 (ID) ON DELETE CASCADE").arg(i)
                        << QStringLiteral("U%1 VARCHAR(20) UNIQUE").arg(i)
                        << QStringLiteral("K%1 INTEGER CHECK (K%1 > 0)").arg(i)
                        << QStringLiteral("M%1 SMALLINT [1:2, 3]").arg(i);
            more << QStringLiteral("CREATE TABLE WIDE (%1, PRIMARY KEY (C0, C1, C2))")
                        .arg(columns.join(QStringLiteral(", ")));
            for (int i = 0; i < 20; ++i)
                more << QStringLiteral("CREATE INDEX IX_W%1 ON WIDE (C%1, C%2)").arg(i).arg(i + 1);
            fb::Connection c;
            c.attach(FLarge, FbTestEnv::params());
            FbTestEnv::run(c, more);
        } catch (const std::exception& e) {
            FWhy = QString::fromUtf8(e.what());
        }
        return FWhy.isEmpty();
    }

private slots:
    void initTestCase()
    {
        // Folder names without capitals: the stored path reads back the same on any version.
        FDir =
            QDir::tempPath() + QStringLiteral("/tarnwick-catwin-%1").arg(QCoreApplication::applicationPid());
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    }

    void cleanupTestCase() { QDir(FDir).removeRecursively(); }
    void cleanup() { FStore.reset(); }

    void startUpAndClicksSendAFixedNumber()
    {
        QVERIFY2(databasesReady(), qPrintable(FWhy));
        QList<qint64> startUp, click;
        for (const QString& db : {FSmall, FLarge}) {
            remember(db);
            ScriptedPrompt prompt;
            TAppMain w(*FStore, prompt, QString());
            QVERIFY(w.dm().isConnected());
            const fb::Connection::Traffic atStart = w.dm().IBDatabase.traffic();
            startUp << atStart.runs;
            QCOMPARE(w.ui().Catalog->ListTables->currentItem()->text(), QStringLiteral("pedidos"));

            // A click on the widest table the database has.
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QListWidgetItem* target =
                item(w, db == FLarge ? QStringLiteral("wide") : QStringLiteral("clientes"));
            QVERIFY(target);
            QListWidget* list = w.ui().Catalog->ListTables;
            list->scrollToItem(target);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(target).center());
            QCOMPARE(list->currentItem(), target);
            click << w.dm().IBDatabase.traffic().runs - atStart.runs;
            QVERIFY(prompt.unexpectedCalls().isEmpty());
            // The click showed the wide table's DDL, all of it.
            const QString ddl = w.ui().Editors->MemoMetadata->text();
            if (db == FLarge)
                for (const QString& part :
                     {QStringLiteral("C59 INTEGER NOT NULL"), QStringLiteral("M9 SMALLINT [2, 3]"),
                      QStringLiteral("PRIMARY KEY (C0, C1, C2)"),
                      QStringLiteral("FOREIGN KEY (R9) REFERENCES T9 (ID) ON DELETE CASCADE"),
                      QStringLiteral("UNIQUE (U9)"), QStringLiteral("CHECK (K9 > 0)")})
                    QVERIFY2(ddl.contains(part), qPrintable(part));
        }
        qInfo("statements: start-up %lld, table click %lld", qlonglong(startUp.at(0)),
              qlonglong(click.at(0)));
        // Start-up: connecting, the catalog lists and the remembered table shown; a click:
        // structure, indexes, dependencies and the DDL. Neither grows with the schema.
        QCOMPARE(startUp.at(1), startUp.at(0));
        QCOMPARE(click.at(1), click.at(0));
        // Start-up: details with the names, the first table's structure and its DDL (3); a click: the
        // structure and the DDL.
        QVERIFY2(startUp.at(0) <= 5, qPrintable(QString::number(startUp.at(0))));
        QVERIFY2(click.at(0) <= 4, qPrintable(QString::number(click.at(0))));
    }

    // Each round trip is what a distant server makes the user wait for: counted by a relay
    // between the window and the TCP server.
    void startUpAndClickOverTcpCostFewRoundTrips()
    {
        FB_REQUIRE_SERVER(server);
        const QString file = FbTestEnv::Server::uniqueFileName(QStringLiteral("catrt"));
        try {
            fb::Connection::createDatabase(
                QStringLiteral(
                    "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' DEFAULT CHARACTER SET ISO8859_1")
                    .arg(server.databaseName(file), server.password));
            fb::Connection c;
            c.attach(server.databaseName(file), server.params());
            // Defaults, a check, a computed column and comments: stored as blobs, read inline.
            FbTestEnv::run(
                c, CatalogFixture::schema() +
                       QStringList{QStringLiteral("CREATE TABLE NOTED (ID INTEGER DEFAULT 0 NOT NULL, "
                                                  "CODE VARCHAR(10) DEFAULT 'A' CHECK (CODE <> ''), "
                                                  "TWICE COMPUTED BY (ID * 2))"),
                                   QStringLiteral("COMMENT ON TABLE NOTED IS 'Kept notes'"),
                                   QStringLiteral("COMMENT ON COLUMN NOTED.ID IS 'The number'")});
        } catch (const fb::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        const LatencyRelay relay(server.host, quint16(server.port), 0);
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
        QVERIFY(
            storeProfiles(*FStore,
                          {{{QStringLiteral("DbName"), QStringLiteral("Remote")},
                            {QStringLiteral("DbType"), QStringLiteral("R")},
                            {QStringLiteral("DbServer"), QStringLiteral("127.0.0.1/%1").arg(relay.port())},
                            {QStringLiteral("DbDatabase"), server.dataDir + QLatin1Char('/') + file},
                            {QStringLiteral("DbPassword"), server.password}}},
                          QStringLiteral("Remote")));
        qint64 startUp = 0;
        qint64 click = 0;
        qint64 notedClick = 0;
        {
            ScriptedPrompt prompt;
            TAppMain w(*FStore, prompt, QString());
            QVERIFY(w.dm().isConnected());
            startUp = relay.roundTrips();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QListWidget* list = w.ui().Catalog->ListTables;
            QListWidgetItem* target = item(w, QStringLiteral("pedidos"));
            QVERIFY(target && list->currentItem() != target);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(target).center());
            QCOMPARE(list->currentItem(), target);
            click = relay.roundTrips() - startUp;
            QVERIFY(w.ui().Editors->MemoMetadata->text().contains(QLatin1String("CREATE TABLE PEDIDOS")));
            QListWidgetItem* noted = item(w, QStringLiteral("noted"));
            QVERIFY(noted);
            const qint64 beforeNoted = relay.roundTrips();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(noted).center());
            QCOMPARE(list->currentItem(), noted);
            notedClick = relay.roundTrips() - beforeNoted;
            const QString ddl = w.ui().Editors->MemoMetadata->text();
            for (const QString& part :
                 {QStringLiteral("ID INTEGER DEFAULT 0 NOT NULL"),
                  QStringLiteral("CODE VARCHAR(10) DEFAULT 'A'"),
                  QStringLiteral("TWICE BIGINT COMPUTED BY (ID * 2)"), QStringLiteral("CHECK (CODE <> '')")})
                QVERIFY2(ddl.contains(part), qPrintable(ddl));
            QVERIFY(prompt.unexpectedCalls().isEmpty());
        }
        try {
            fb::Connection c;
            c.attach(server.databaseName(file), server.params());
            c.dropDatabase();
        } catch (const fb::Error&) {
            // Left for the server folder's clean-up.
        }
        qInfo("real round trips: start-up %lld, table click %lld, with defaults, a check and comments %lld",
              qlonglong(startUp), qlonglong(click), qlonglong(notedClick));
        // Attaching (4), the user's transaction, the catalog lists and the first table with its
        // DDL; a click: its structure and DDL. Each statement added costs two more, and so
        // would each default, check or comment read as a blob.
        QVERIFY2(startUp <= 25, qPrintable(QString::number(startUp)));
        QVERIFY2(click <= 12, qPrintable(QString::number(click)));
        QVERIFY2(notedClick <= click, qPrintable(QString::number(notedClick)));
    }

    void rightPressShowsTheTableItMovesTo()
    {
        QVERIFY2(databasesReady(), qPrintable(FWhy));
        remember(FSmall);
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QListWidget* list = w.ui().Catalog->ListTables;
        QListWidgetItem* clientes = item(w, QStringLiteral("clientes"));
        QVERIFY(clientes && list->currentItem() != clientes);
        // Close the context menu once it shows; the press alone must have shown the table.
        QTimer::singleShot(0, this, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, list->visualItemRect(clientes).center());
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, list->visualItemRect(clientes).center());
        QCOMPARE(list->currentItem(), clientes);
        TMemTable& structure = w.dm().cdsStructures;
        QStringList names;
        const int f = structure.fieldIndex(QStringLiteral("DbName"));
        for (int r = 0; r < structure.recordCount(); ++r)
            names << structure.valueAt(r, f).toString();
        QCOMPARE(names, (QStringList{"ID", "NOME", "CIDADE", "CODIGO"}));
    }
};

QTEST_MAIN(TestCatalogWindow)
#include "tst_catalog_window.moc"
