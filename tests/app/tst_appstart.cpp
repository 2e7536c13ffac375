// Start-up of the real main window with a database argument and stored profiles.
#include "CatalogController.h"
#include "FbConnection.h"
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
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Drives the real main window TAppMain through its start-up with a settings store, a scripted
// prompt and an optional database argument, then checks which profile it connects, what it shows
// and what it writes back. Each test first writes profiles and a DefaultDB value into a fresh
// SettingsStore with storeProfiles. It then builds a TAppMain, whose constructor runs the whole
// start-up; dialogs it expects are answered by callbacks queued on ScriptedPrompt, and every
// message box lands in the prompt's call list. storedNames and storedDatabase read the store back
// once the window has closed.
class TestAppStart : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FDir; // with capitals, as a home folder may have them
    // Full paths of the two databases after initTestCase moved them into FDir; the tests compare
    // them character for character, capitals included.
    QString FDbA, FDbB;
    // Recreated in init and dropped in cleanup, so each test works on a store whose file was
    // deleted just before it was opened.
    std::unique_ptr<SettingsStore> FStore;

    // One profile to write; an empty charset leaves DbCharacterSet empty in the posted row.
    struct Stored
    {
        QString name;
        QString database;
        QString charset = {};
    };

    // Fills an in-memory table with Profiles' rules attached and posts each row. It saves the
    // table through Profiles::save with a PasswordProtector, then writes DefaultDB, the profile
    // name start-up should pick. Without a list it writes Alpha for FDbA and Stored for FDbB in
    // that order, which storedDatabase later finds as entries 0 and 1.
    void storeProfiles(const QString& defaultDB, QList<Stored> profiles = {})
    {
        if (profiles.isEmpty())
            profiles = {{QStringLiteral("Alpha"), FDbA}, {QStringLiteral("Stored"), FDbB}};
        TMemTable t(QStringLiteral("p"), TableDefs::profiles());
        Profiles::attachRules(t, [] { return QStringLiteral("x"); });
        for (const Stored& p : profiles) {
            t.append();
            t.setValue(QStringLiteral("DbName"), p.name);
            t.setValue(QStringLiteral("DbDatabase"), p.database);
            t.setValue(QStringLiteral("DbCharacterSet"), p.charset);
            // QVERIFY in a helper marks the test failed and returns from the helper, so nothing is
            // saved after a refused row.
            QVERIFY(t.post());
        }
        PasswordProtector protector;
        Profiles::save(*FStore, protector, t);
        SettingsHandle reg(*FStore);
        // Opened with creation allowed, since a fresh store may not hold this key yet.
        reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true);
        reg.writeString(QStringLiteral("DefaultDB"), defaultDB);
    }

    // Loads the stored profiles into a fresh table and lists DbName row by row in stored order;
    // tests compare this list to see that nothing was lost, added or reordered.
    QStringList storedNames()
    {
        TMemTable t(QStringLiteral("p"), TableDefs::profiles());
        Profiles::attachRules(t, [] { return QString(); });
        Profiles::load(*FStore, PasswordProtector(), t);
        QStringList names;
        for (int row = 0; row < t.recordCount(); ++row)
            names << t.valueAt(row, t.fieldIndex(QStringLiteral("DbName"))).toString();
        return names;
    }

    // The entry key is n padded to two digits, so 0 reads entry 00 and 1 reads 01. Only the
    // database path of the decoded record is returned; a missing key gives an empty string.
    QString storedDatabase(int n)
    {
        SettingsHandle reg(*FStore);
        if (!reg.openKey(
                QStringLiteral("\\Software\\Tarnwick\\Databases\\%1").arg(n, 2, 10, QLatin1Char('0')), false))
            return {};
        return Profiles::decodeRecord(reg.readString(QStringLiteral("DB"))).database;
    }

private slots:
    void initTestCase()
    {
        // A per-process folder keeps parallel runs apart; Home below it is what cleanupTestCase's
        // "/.." points back to.
        FDir = QDir::tempPath() +
               QStringLiteral("/Tarnwick-AppStart-%1/Home").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(FDir));
        FDbA = FEnv.createDatabase(QStringLiteral("a.fdb"));
        FDbB = FEnv.createDatabase(QStringLiteral("b.fdb"));
        // The databases are moved into the capitalised folder, and the fields are reassigned
        // because the environment returned the old locations.
        QVERIFY(QFile::rename(FDbA, FDir + QStringLiteral("/Alpha.fdb")));
        QVERIFY(QFile::rename(FDbB, FDir + QStringLiteral("/Stored.FDB")));
        FDbA = FDir + QStringLiteral("/Alpha.fdb");
        FDbB = FDir + QStringLiteral("/Stored.FDB");
        // Set before any store or window exists, so later lookups of the standard configuration
        // and data folders point into the test environment instead of the user's home.
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    }

    // Removes the per-process folder above Home, taking both databases with it.
    void cleanupTestCase() { QDir(FDir + QStringLiteral("/..")).removeRecursively(); }

    void init()
    {
        // The file is removed before the store is made, so each test starts from an empty store.
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
    }

    void cleanup() { FStore.reset(); }

    // The argument is compared with the stored paths as typed: on this system a path in
    // other letters names another file, for which the manager opens.
    void argumentMatchesStoredPathExactly_data()
    {
        QTest::addColumn<bool>("sameCase");
        QTest::newRow("as stored") << true;
        QTest::newRow("other case") << false;
    }

    // With the path as stored, the argument matches Alpha and connects it with no dialog. With the
    // lowered path no profile matches, so the manager opens showing that path; rejecting it lets
    // start-up fall back to DefaultDB, which is Stored.
    void argumentMatchesStoredPathExactly()
    {
        QFETCH(bool, sameCase);
        storeProfiles(QStringLiteral("Stored"));
        ScriptedPrompt prompt;
        QString shownDatabase;
        // Only the mismatching case queues a modal answer; a dialog nobody expected would show up
        // in unexpectedCalls.
        if (!sameCase)
            prompt.expectModal([&](QDialog& d) {
                shownDatabase = dynamic_cast<TfrmDatabases&>(d).EditDatabase->text();
                d.done(QDialog::Rejected);
                return d.result();
            });
        // The constructor returns only after start-up, including any modal dialog, has finished.
        TAppMain w(*FStore, prompt, sameCase ? FDbA : FDbA.toLower());
        QVERIFY2(prompt.unexpectedCalls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        using Kinds = QList<ScriptedPrompt::Kind>;
        QCOMPARE(prompt.kinds(), sameCase ? Kinds{} : Kinds{ScriptedPrompt::Kind::Modal});
        QCOMPARE(shownDatabase, sameCase ? QString() : FDbA.toLower());
        QVERIFY(w.dm().isConnected());
        const QString connected = sameCase ? QStringLiteral("Alpha") : QStringLiteral("Stored");
        QCOMPARE(w.ui().LabelDBName->text(), connected);
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Tarnwick - FireBird Database Manager Tool - [%1]").arg(connected));
    }

    // Paths with capitals through a start, a save in the manager, and the next starts.
    void pathsKeepTheirCaseAcrossRuns()
    {
        storeProfiles(QStringLiteral("Alpha"));
        // Runs 0 and 1 start without an argument and connect DefaultDB, Alpha; run 2 passes FDbB,
        // which matches Stored exactly and connects with no prompt.
        for (int run = 0; run < 3; ++run) {
            ScriptedPrompt prompt;
            TAppMain w(*FStore, prompt, run == 2 ? FDbB : QString());
            QVERIFY2(prompt.calls().isEmpty(),
                     qPrintable(QStringLiteral("run %1: ").arg(run) + prompt.describe(prompt.calls())));
            QVERIFY(w.dm().isConnected());
            QCOMPARE(w.ui().LabelDBName->text(),
                     run == 2 ? QStringLiteral("Stored") : QStringLiteral("Alpha"));
            QCOMPARE(w.ui().LabelDBString->text(), run == 2 ? FDbB : FDbA);
            // Only run 1 opens the manager, so run 2 reads a list that the manager rewrote.
            if (run == 1) {
                // "Save" in the manager stores the list again.
                prompt.expectModal([](QDialog& d) {
                    dynamic_cast<TfrmDatabases&>(d).BtnConnect->click();
                    return d.result();
                });
                w.ui().ActionDataBase->trigger();
                QVERIFY2(prompt.unexpectedCalls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
                QVERIFY(w.dm().isConnected());
            }
            // After every close, entries 0 and 1 must still hold FDbA and FDbB with their
            // capitals.
            w.close();
            QCOMPARE(storedDatabase(0), FDbA);
            QCOMPARE(storedDatabase(1), FDbB);
        }
    }

    // The manager opened from the toolbar adds no profile; Save of a profile without a database
    // says what is missing and keeps the manager open.
    void managerAddsNothingAndSaveWithoutDatabaseSaysWhy()
    {
        // An empty DefaultDB leaves the window disconnected after start-up.
        storeProfiles(QString());
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QVERIFY(!w.dm().isConnected());
        // Stays -1 if the dialog never opens, so the count check also proves the callback ran.
        int shownCount = -1;
        bool stayedOpen = false;
        prompt.expectModal([&](QDialog& d) {
            auto& manager = dynamic_cast<TfrmDatabases&>(d);
            shownCount = manager.DBGrid1->model()->rowCount();
            manager.BtnNew->click();
            // selectAll makes the typed text replace whatever name the field held after New; the
            // database field stays empty.
            manager.EditName->selectAll();
            QTest::keyClicks(manager.EditName, QStringLiteral("Named"));
            manager.BtnConnect->click();
            // Read before Cancel, while the refused Save should have left the dialog unfinished.
            stayedOpen = d.result() != QDialog::Accepted;
            manager.BtnCancel->click();
            return d.result();
        });
        w.ui().ActionDataBase->trigger();
        // Two rows, as stored, show that opening the manager added no empty profile.
        QCOMPARE(shownCount, 2);
        QVERIFY(stayedOpen);
        QStringList warnings;
        for (const ScriptedPrompt::Call& c : prompt.calls())
            if (c.kind == ScriptedPrompt::Kind::Warning)
                warnings << c.text;
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QStringLiteral("\"Named\" has no database")),
                 qPrintable(warnings.first()));
        QVERIFY(!w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
        // Cancel must drop the unsaved row both from the window's table and from the store.
        QCOMPARE(w.dm().cdsDatabases.recordCount(), 2);
        QCOMPARE(storedNames(), (QStringList{"Alpha", "Stored"}));
    }

    // Start-up with profiles of an older store (plain passwords): their rewrite keeps the
    // remembered profile, which is the one connected and remembered again at close.
    void olderStoreKeepsTheRememberedProfile()
    {
        storeProfiles(QStringLiteral("Alpha"));
        {
            SettingsHandle reg(*FStore);
            // Rewrites entries 00 and 01 in place, closing each key before the next is opened.
            for (const char* key : {"00", "01"}) {
                const QString path = QStringLiteral("\\Software\\Tarnwick\\Databases\\") + QLatin1String(key);
                QVERIFY(reg.openKey(path, false));
                QString record = reg.readString(QStringLiteral("DB"));
                // FixSize pads the plain text to 20 characters, so replacing 20 characters with 20
                // leaves the record length unchanged.
                record.replace(261, 20, Profiles::FixSize(QStringLiteral("plain-") + QLatin1String(key), 20));
                reg.writeString(QStringLiteral("DB"), record);
                reg.closeKey();
            }
        }
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            QVERIFY(w.dm().isConnected());
            QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Alpha"));
            QCOMPARE(w.dm().IBDatabase.databaseName(), FDbA);
            w.close();
        }
        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick"), false));
        QCOMPARE(reg.readString(QStringLiteral("DefaultDB")), QStringLiteral("Alpha"));
    }

    // A password found in clear in a current record is protected at start, not at a later save.
    void plainPasswordIsProtectedAtStart()
    {
        storeProfiles(QString());
        {
            // As a store of the first versions held it: the password in the record, no
            // protected value beside it.
            SettingsHandle reg(*FStore);
            QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\01"), false));
            QString record = reg.readString(QStringLiteral("DB"));
            // Confirms the stored record has the current full length before it is altered.
            QCOMPARE(record.size(), Profiles::RecordLength);
            record.replace(261, 20, Profiles::FixSize(QStringLiteral("clear-pw-7"), 20));
            reg.closeKey();
            QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases"), false));
            // Deleting and recreating entry 01 drops every other value under it, such as Password,
            // so only the record with its clear text remains.
            QVERIFY(reg.deleteKey(QStringLiteral("01")));
            QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\01"), true));
            reg.writeString(QStringLiteral("DB"), record);
        }
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        // The rewrite must happen silently, without any prompt call.
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        QFile file(FStore->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw settings file is searched, so a clear copy anywhere in the store fails the test.
        QVERIFY2(!file.readAll().contains("clear-pw-7"), "the password still stands in clear");
        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\01"), false));
        // decrypt returns an optional; getting the old text back shows it now sits in the
        // protected Password value.
        QCOMPARE(PasswordProtector().decrypt(reg.readString(QStringLiteral("Password"))),
                 std::optional<QString>(QStringLiteral("clear-pw-7")));
        QCOMPARE(storedNames(), (QStringList{"Alpha", "Stored"}));
    }

    // Protecting the third profile's password fails (the key file cannot be made): the
    // user is told, and the stored list stays whole.
    void failedSaveKeepsTheStoredList()
    {
        storeProfiles(QString(), {{QStringLiteral("P0"), FDbA},
                                  {QStringLiteral("P1"), FDbB},
                                  {QStringLiteral("P2"), FDbA},
                                  {QStringLiteral("P3"), FDbB}});
        // A folder put at the key file's path keeps the protector from creating the file; the
        // scope guard removes the folder on every exit, a failed check included.
        const QString key = PasswordProtector::defaultKeyFilePath();
        QFile::remove(key);
        QVERIFY(QDir().mkpath(key)); // a folder where the key file should be
        const auto removeKey = qScopeGuard([&key] { QDir(key).removeRecursively(); });
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            prompt.expectModal([](QDialog& d) {
                auto& manager = dynamic_cast<TfrmDatabases&>(d);
                // Selects row 2, the profile P2, and types a password, so the save has to protect
                // one.
                manager.DBGrid1->setCurrentIndex(manager.DBGrid1->model()->index(2, 0));
                QTest::keyClicks(manager.EditPassword, QStringLiteral("secret"));
                manager.BtnConnect->click();
                return d.result();
            });
            w.ui().ActionDataBase->trigger();
            QCOMPARE(w.dm().cdsDatabases.recordCount(), 4); // opening the manager adds none
        }
        QStringList errors;
        // Only Error calls are collected; exactly one is expected, with this text.
        for (const ScriptedPrompt::Call& c : prompt.calls())
            if (c.kind == ScriptedPrompt::Kind::Error)
                errors << c.text;
        QCOMPARE(errors, QStringList{QStringLiteral("The connection profiles could not be saved.")});
        // All four names in their order show that the failed save left the stored list untouched.
        QCOMPARE(storedNames(), (QStringList{"P0", "P1", "P2", "P3"}));
    }

    // A profile whose catalog cannot be read (a table name its character set cannot carry):
    // the window says so, naming the profile, and ends disconnected; the profile is not
    // remembered, so the next start does not repeat it.
    void failedCatalogReadEndsDisconnectedAndSaysWhy()
    {
        const QString db = FEnv.createDatabase(QStringLiteral("broken.fdb"));
        {
            // The table is created over a separate connection whose scope ends before the window
            // starts.
            fb::Connection c;
            c.attach(db, FbTestEnv::params());
            FbTestEnv::run(c, {QStringLiteral("CREATE TABLE \"ЦЕНЫ\" (ID INTEGER)")});
        }
        // Broken is remembered and uses WIN1252, which cannot carry the table's non-Latin name, so
        // reading its catalog fails.
        storeProfiles(QStringLiteral("Broken"), {{QStringLiteral("First"), FDbA},
                                                 {QStringLiteral("Broken"), db, QStringLiteral("WIN1252")}});
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            // Exactly one call, an Error, and nothing else.
            QCOMPARE(prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Error});
            const ScriptedPrompt::Call shown = prompt.calls().first();
            QVERIFY2(shown.text.contains(QStringLiteral("\"Broken\"")), qPrintable(shown.text));
            QVERIFY2(shown.details.contains(QStringLiteral("transliterate")), qPrintable(shown.details));
            QVERIFY(!w.dm().isConnected());
            QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
            QVERIFY2(!w.windowTitle().contains(QLatin1Char('[')), qPrintable(w.windowTitle()));
            QVERIFY(!w.ui().ActionUpdate->isEnabled());
            QVERIFY(!w.ui().BtnExecute->isEnabled());
            QCOMPARE(w.ui().Catalog->ListTables->count(), 0);
            // Calls the refresh command directly, since its action is disabled, and checks it does
            // not reconnect.
            w.catalog().ActionUpdateExecute(); // the command itself, as F5 runs it
            QVERIFY(!w.dm().isConnected());
            w.close();
        }
        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick"), false));
        // After close, DefaultDB must name something other than Broken, so the next start does not
        // try it again.
        QVERIFY(reg.readString(QStringLiteral("DefaultDB")) != QStringLiteral("Broken"));
    }

    // A profile name with "&" is shown as it is and chosen like any other.
    void ampersandInAProfileName()
    {
        storeProfiles(QString(), {{QStringLiteral("R&D"), FDbA}, {QStringLiteral("Stored"), FDbB}});
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QAction* item = nullptr;
        // Each menu action keeps the plain profile name in its data; its text is the escaped form
        // shown to the user.
        for (QAction* a : w.ui().PopupDB->actions())
            if (a->data().toString() == QStringLiteral("R&D"))
                item = a;
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("R&&D")); // shown as one "&", no shortcut
        item->trigger();
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("R&D"));
        QCOMPARE(w.dm().IBDatabase.databaseName(), FDbA);
    }

    // A start-up argument longer than a profile holds is refused, not cut to another file;
    // one longer than the older 100 characters is kept whole.
    void longDatabasePaths()
    {
        storeProfiles(QStringLiteral("Stored"));
        // Two 60-character folder levels already give 120 characters before the environment path
        // and file name are added, so the length check below holds.
        const QString deep =
            FEnv.path(QString(60, QLatin1Char('d')) + QLatin1Char('/') + QString(60, QLatin1Char('e')));
        QVERIFY(QDir().mkpath(deep));
        const QString longDb = deep + QStringLiteral("/long.fdb");
        QVERIFY(longDb.size() > 132);
        QVERIFY(QFile::copy(FDbA, longDb));
        {
            ScriptedPrompt prompt;
            QString shownDatabase;
            // The path matches no profile, so the manager opens; it must show the path uncut, and
            // accepting it connects to that file.
            prompt.expectModal([&](QDialog& d) {
                shownDatabase = dynamic_cast<TfrmDatabases&>(d).EditDatabase->text();
                d.done(QDialog::Accepted);
                return d.result();
            });
            TAppMain w(*FStore, prompt, longDb);
            QCOMPARE(shownDatabase, longDb);
            QVERIFY2(w.dm().isConnected(), qPrintable(prompt.describe(prompt.calls())));
            QCOMPARE(w.dm().IBDatabase.databaseName(), longDb);
        }
        // A slash, MaxDatabaseLength x's and ".fdb" give MaxDatabaseLength + 5 characters, more
        // than a profile can hold.
        const QString tooLong = QLatin1Char('/') + QString(Profiles::MaxDatabaseLength, QLatin1Char('x')) +
                                QStringLiteral(".fdb");
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, tooLong);
        QCOMPARE(prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Error});
        QVERIFY2(prompt.calls().first().text.contains(QStringLiteral("characters long")),
                 qPrintable(prompt.calls().first().text));
        // No profile holds the path cut to MaxDatabaseLength, so the refusal did not store a
        // truncated entry.
        QVERIFY(!w.dm().cdsDatabases.locate(QStringLiteral("DbDatabase"),
                                            tooLong.left(Profiles::MaxDatabaseLength)));
    }

    // The remembered table cannot be read at start (an index name the connection's character
    // set cannot carry): the failure is shown in the error box and the window goes on,
    // disconnected.
    void startUpFailureIsShownAndStartContinues()
    {
        const QString db = FEnv.createDatabase(QStringLiteral("prices.fdb"));
        {
            fb::Connection c;
            c.attach(db, FbTestEnv::params());
            // Both table names are plain; only the index name needs characters WIN1252 cannot
            // carry.
            FbTestEnv::run(c, {QStringLiteral("CREATE TABLE ARTICLES (ID INTEGER)"),
                               QStringLiteral("CREATE TABLE PRICES (ID INTEGER)"),
                               QStringLiteral("CREATE INDEX \"ИНДЕКС\" ON PRICES (ID)")});
        }
        // DefaultTable names PRICES, so start-up goes on to read that table after connecting.
        storeProfiles(QStringLiteral("Prices"), {{QStringLiteral("Prices"), db, QStringLiteral("WIN1252")}});
        {
            SettingsHandle reg(*FStore);
            reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true);
            reg.writeString(QStringLiteral("DefaultTable"), QStringLiteral("PRICES"));
        }
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        // A single Error call whose text names the transliteration failure; the window ends
        // disconnected with an empty table list.
        QCOMPARE(prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Error});
        QVERIFY2(prompt.calls().first().text.contains(QStringLiteral("transliterate")),
                 qPrintable(prompt.calls().first().text));
        QVERIFY(!w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
        QVERIFY(!w.ui().ActionUpdate->isEnabled());
        QCOMPARE(w.ui().Catalog->ListTables->count(), 0);
    }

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
        // The menu lists the disconnect item, a separator, then the profiles in stored order.
        QCOMPARE(items, (QStringList{QStringLiteral("<< Disconnected >>"), QStringLiteral("-"),
                                     QStringLiteral("Alpha"), QStringLiteral("Stored")}));
    }

    void unknownDatabaseOpensTheManager_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("connected");
        // Cancelling falls back to DefaultDB; saving connects the new profile under its given
        // name.
        QTest::newRow("cancelled") << false << "Stored";
        QTest::newRow("saved") << true << "Untiteled";
    }

    void unknownDatabaseOpensTheManager()
    {
        QFETCH(bool, save);
        QFETCH(QString, connected);
        storeProfiles(QStringLiteral("Stored"));
        // Each data row gets a database file of its own.
        const QString newDb = FEnv.createDatabase(QStringLiteral("new-%1.fdb").arg(save));
        ScriptedPrompt prompt;
        QString shownDatabase;
        prompt.expectModal([&](QDialog& d) {
            auto& manager = dynamic_cast<TfrmDatabases&>(d);
            shownDatabase = manager.EditDatabase->text();
            // Accepting saves the shown path as a new profile; rejecting adds nothing.
            d.done(save ? QDialog::Accepted : QDialog::Rejected);
            return d.result();
        });
        TAppMain w(*FStore, prompt, newDb);
        QVERIFY(prompt.unexpectedCalls().isEmpty());
        QCOMPARE(shownDatabase, newDb);
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), connected);
        TMemTable& t = w.dm().cdsDatabases;
        // Three rows after a save, two after a cancel.
        QCOMPARE(t.recordCount(), save ? 3 : 2);
        w.close();
        // Reloads the same table from the store; load reports false here, and the row count must
        // match what the window held before close.
        QCOMPARE(Profiles::load(*FStore, PasswordProtector(), t), false);
        QCOMPARE(t.recordCount(), save ? 3 : 2);
    }

    // Two databases started in turn, each saved as a new profile: the second start connects
    // the second database, under a name of its own.
    void secondNewDatabaseConnectsItself()
    {
        storeProfiles(QStringLiteral("Stored"));
        QStringList connected;
        QStringList names;
        for (int n = 0; n < 2; ++n) {
            const QString db = FEnv.createDatabase(QStringLiteral("started-%1.fdb").arg(n));
            ScriptedPrompt prompt;
            // Every run accepts the manager, so each new database becomes a profile.
            prompt.expectModal([](QDialog& d) {
                d.done(QDialog::Accepted);
                return d.result();
            });
            TAppMain w(*FStore, prompt, db);
            QVERIFY(prompt.unexpectedCalls().isEmpty());
            QVERIFY(w.dm().isConnected());
            QCOMPARE(w.dm().IBDatabase.databaseName(), db);
            names.append(w.ui().LabelDBName->text());
            w.close();
        }
        // The second new profile gets a name distinct from the first, showing the second start
        // connected its own database.
        QCOMPARE(names, (QStringList{"Untiteled", "Untiteled 2"}));
    }

    void disconnectedChoiceIsRemembered()
    {
        storeProfiles(QStringLiteral("Stored"));
        ScriptedPrompt prompt;
        {
            TAppMain w(*FStore, prompt, QString());
            QVERIFY(w.dm().isConnected());
            // The first menu action is the disconnect item, as the menu listing in another test
            // shows.
            w.ui().PopupDB->actions().first()->trigger();
            QVERIFY(!w.dm().isConnected());
            w.close();
        }
        // The same prompt is reused; the second start must stay disconnected because the
        // disconnected choice was stored at close.
        TAppMain again(*FStore, prompt, QString());
        QVERIFY(!again.dm().isConnected());
        QCOMPARE(again.ui().LabelDBName->text(), QStringLiteral("<< Disconnected >>"));
    }
};

// Supplies main, which creates the application object and runs each private slot as a test, with
// init and cleanup around each one.
QTEST_MAIN(TestAppStart)
#include "tst_appstart.moc"
