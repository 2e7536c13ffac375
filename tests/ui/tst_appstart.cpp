// Start-up of the real main window with a database argument and stored profiles.
#include "FbTestEnv.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmDatabases.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

// Starts the real main window over two embedded databases in a folder whose path has no capitals;
// each test writes the profiles Alpha (first database) and Stored (second database) again, because
// init deletes the settings file before every test.
class TestAppStart : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FDir; // lower-case, so a path can be given upper-cased
    QString FDbA, FDbB;
    // Made new in init and dropped in cleanup, so no profile or start-up choice carries over from
    // one test to the next.
    std::unique_ptr<SettingsStore> FStore;

    // Writes two profiles in this order, Alpha then Stored, and stores defaultDB as the name the
    // window opens at start-up; the popup order checked later follows this order.
    void storeProfiles(const QString& defaultDB)
    {
        TMemTable t(QStringLiteral("p"), Profiles::fields());
        Profiles::attachRules(t, [] { return QStringLiteral("x"); });
        for (const auto& [name, db] : {std::pair{QStringLiteral("Alpha"), FDbA}, std::pair{QStringLiteral("Stored"), FDbB}}) {
            t.append();
            t.setValue(QStringLiteral("DbName"), name);
            t.setValue(QStringLiteral("DbDatabase"), db);
            QVERIFY(t.post());
        }
        PasswordProtector protector;
        Profiles::save(*FStore, protector, t);
        // The start-up name goes into the same store the profiles were saved to, so the window
        // reads both from one settings file.
        SettingsHandle reg(*FStore);
        reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true);
        reg.writeString(QStringLiteral("DefaultDB"), defaultDB);
    }

private slots:
    void initTestCase()
    {
        // The process id in the folder name keeps runs of this test apart when they happen at the
        // same time.
        FDir = QDir::tempPath() + QStringLiteral("/tarnwick-appstart-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(FDir));
        FDbA = FEnv.createDatabase(QStringLiteral("a.fdb"));
        FDbB = FEnv.createDatabase(QStringLiteral("b.fdb"));
        // Databases under a lower-case folder, so an upper-cased argument still names them.
        QVERIFY(QFile::rename(FDbA, FDir + QStringLiteral("/alpha.fdb")));
        QVERIFY(QFile::rename(FDbB, FDir + QStringLiteral("/stored.fdb")));
        // The paths from createDatabase no longer exist after the renames, so both members are
        // pointed at the new names.
        FDbA = FDir + QStringLiteral("/alpha.fdb");
        FDbB = FDir + QStringLiteral("/stored.fdb");
        // The window's settings and data files resolve through these variables, so they land in
        // the test environment's folder and not in the user's.
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    }

    void cleanupTestCase() { QDir(FDir).removeRecursively(); }

    void init()
    {
        // The file is deleted before the store is made, so the store starts empty.
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
    }

    void cleanup() { FStore.reset(); }

    // The argument is the whole path in capitals, and it still matches Alpha's path; it also takes
    // precedence over the remembered Stored, and the window asks nothing on the way.
    void upperCasedArgumentConnectsItsProfile()
    {
        storeProfiles(QStringLiteral("Stored"));
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, FDbA.toUpper());
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Alpha"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarnwick - FireBird Database Manager Tool - [Alpha]"));
    }

    // With no argument, the remembered name picks Stored. The database popup then lists the
    // disconnected entry, a separator, and the profiles in the order they were saved.
    void noArgumentConnectsTheRememberedProfile()
    {
        storeProfiles(QStringLiteral("Stored"));
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Stored"));
        QStringList items;
        for (QAction* a : w.ui().PopupDB->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{QStringLiteral("<< Disconnected >>"), QStringLiteral("-"), QStringLiteral("Alpha"),
                                     QStringLiteral("Stored")}));
    }

    // Cancelling the manager keeps the start-up profile connected, with two records; saving adds
    // the unknown database as a third profile and connects to it under the name the manager gave
    // it.
    void unknownDatabaseOpensTheManager_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("connected");
        QTest::newRow("cancelled") << false << "Stored";
        QTest::newRow("saved") << true << "Untiteled";
    }

    void unknownDatabaseOpensTheManager()
    {
        QFETCH(bool, save);
        QFETCH(QString, connected);
        storeProfiles(QStringLiteral("Stored"));
        // The bool argument turns into 0 or 1, so each data row gets a file of its own.
        const QString newDb = FEnv.createDatabase(QStringLiteral("new-%1.fdb").arg(save));
        ScriptedPrompt prompt;
        QString shownDatabase;
        // The window has to open the profile manager as a modal dialog, with the unknown path
        // already in its database field; the driver records that text and then accepts or rejects
        // the dialog.
        prompt.expectModal([&](QDialog& d) {
            auto& manager = dynamic_cast<TfrmDatabases&>(d);
            shownDatabase = manager.EditDatabase->text();
            d.done(save ? QDialog::Accepted : QDialog::Rejected);
            return d.result();
        });
        TAppMain w(*FStore, prompt, newDb);
        // Only unexpected calls are checked, because the scripted modal call is itself recorded.
        QVERIFY(prompt.unexpectedCalls().isEmpty());
        QCOMPARE(shownDatabase, newDb);
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), connected);
        TMemTable& t = w.dm().cdsDatabases;
        QCOMPARE(t.recordCount(), save ? 3 : 2);
        // After the close, the profiles are read back from the store into the window's table, and
        // the record count must be the same as while the window was open.
        w.close();
        QCOMPARE(Profiles::load(*FStore, PasswordProtector(), t), false);
        QCOMPARE(t.recordCount(), save ? 3 : 2);
    }

    // Picking the disconnected entry is saved as the start-up choice: a second window over the
    // same store starts without a connection.
    void disconnectedChoiceIsRemembered()
    {
        storeProfiles(QStringLiteral("Stored"));
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            QVERIFY(w.dm().isConnected());
            // The first action is the disconnected entry, as the popup order above shows.
            w.ui().PopupDB->actions().first()->trigger();
            QVERIFY(!w.dm().isConnected());
            w.close();
        }
        TAppMain again(*FStore, prompt, QString());
        QVERIFY(!again.dm().isConnected());
        QCOMPARE(again.ui().LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
    }
};

QTEST_MAIN(TestAppStart)
#include "tst_appstart.moc"
