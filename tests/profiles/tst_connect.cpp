// Connecting and disconnecting profiles against real Firebird: embedded files and the
// TCP test server.
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ProfilesController.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TDm.h"
#include "TfrmLogin.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

namespace {

// The window title while disconnected. A connected profile appends " - [name]" to it.
const QString kCaption = QStringLiteral("Tarnwick - FireBird Database Manager Tool");
// The fixed error text shown for every refused connection, whatever the server reported. The
// server's own message goes into the details.
const QString kRefused = QStringLiteral("Error connecting Database. Check user name and password.");

// Plain field values that addProfile copies into cdsDatabases.
struct Profile
{
    QString name, type, server, database, user, password, charset;
};

} // namespace

// The test object itself implements the four interfaces the controller needs and passes *this for
// each of them. It keeps results and catalog out of the way while still recording button state.
class TestConnect : public QObject,
                    public PendingEdits,
                    public ResultsHiding,
                    public CatalogReading,
                    public RunCommandsRefresh
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FLocalDb;
    QString FServerDb; // path on the server
    std::unique_ptr<SettingsStore> FStore;
    std::unique_ptr<PasswordProtector> FProtector;
    std::unique_ptr<TDm> FDm;
    std::unique_ptr<QWidget> FWindow;
    QLabel* FName = nullptr;
    QLabel* FString = nullptr;
    QMenu* FPopup = nullptr;
    QAction* FUpdate = nullptr;
    QWidget *FExecute = nullptr, *FCommit = nullptr, *FRollback = nullptr;
    ScriptedPrompt FPrompt;
    ProfilesController* FController = nullptr;
    bool FUpdatesApplied = true; // what "Apply updates ?" answers: false is Cancel

public:
    // The other subsystems as the connection sees them: no results and no catalog here;
    // Execute and Commit follow the profile and the transaction as in the window.
    void closeCellEditors() override {}
    // Lets a test answer the "Apply updates ?" question. False plays the part of Cancel.
    bool applyUpdates() override { return FUpdatesApplied; }
    void hideResults() override {}
    void clearCatalog() override {}
    void readCatalog() override {}
    // Commit is enabled only while the default transaction is active, and Execute only while a
    // default profile is set.
    void refreshRunCommands() override
    {
        FCommit->setEnabled(FDm->IBTransaction.isActive());
        FExecute->setEnabled(!FController->defaultDB().isEmpty());
    }

private:
    // Appends and posts one profile row through the attached rules. The protocol is never set, so
    // it keeps the default those rules give a new row.
    void addProfile(const Profile& p)
    {
        TMemTable& t = FDm->cdsDatabases;
        t.append();
        t.setValue(QStringLiteral("DbName"), p.name);
        t.setValue(QStringLiteral("DbType"), p.type);
        t.setValue(QStringLiteral("DbServer"), p.server);
        t.setValue(QStringLiteral("DbDatabase"), p.database);
        t.setValue(QStringLiteral("DbUserName"), p.user);
        t.setValue(QStringLiteral("DbPassword"), p.password);
        t.setValue(QStringLiteral("DbCharacterSet"), p.charset);
        QVERIFY(t.post());
    }

    // A remote profile whose server field is "host/port" and whose database is the file's path on
    // the server. The connection label then reads "host/port:path", as
    // serverProfileWithPasswordConnects checks.
    Profile serverProfile(const QString& name, const QString& password)
    {
        const FbTestEnv::Server s = FbTestEnv::server();
        return {name,
                QStringLiteral("R"),
                QStringLiteral("%1/%2").arg(s.host).arg(s.port),
                FServerDb,
                QStringLiteral("SYSDBA"),
                password,
                QStringLiteral("UTF8")};
    }

    // The state expected after any disconnect or refused connection: the disconnected caption in
    // the name label, no connection text, the bare window title and no open connection.
    void expectDisconnectedView()
    {
        QCOMPARE(FName->text(), QStringLiteral("<< Disconnected >>"));
        QVERIFY(FString->text().isEmpty());
        QCOMPARE(FWindow->windowTitle(), kCaption);
        QVERIFY(!FDm->isConnected());
    }

private slots:
    // The local database file is shared by all tests. The server database gets a unique file name,
    // and its path on the server is kept for the profiles and for cleanupTestCase.
    void initTestCase()
    {
        QVERIFY(FEnv.isValid());
        FLocalDb = FEnv.createDatabase(QStringLiteral("local.fdb"));
        FB_REQUIRE_SERVER(server);
        const QString file = FbTestEnv::Server::uniqueFileName(QStringLiteral("connect"));
        FServerDb = server.dataDir + QLatin1Char('/') + file;
        fb::Connection::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'")
                                           .arg(server.databaseName(file), server.password));
    }

    // The server database is dropped only when a server is usable and a database was created. The
    // file name is recovered as the last '/' section of FServerDb.
    void cleanupTestCase()
    {
        const FbTestEnv::Server server = FbTestEnv::server();
        if (server.isUsable() && !FServerDb.isEmpty()) {
            fb::Connection c;
            c.attach(server.databaseName(FServerDb.section(QLatin1Char('/'), -1)), server.params());
            c.dropDatabase();
        }
    }

    // Every test starts with fresh settings, a fresh data module and a fresh window. The label,
    // menu, action and button widgets are children of FWindow. The prompt script and the "Apply
    // updates ?" answer are reset before the controller is built.
    void init()
    {
        FStore = std::make_unique<SettingsStore>(FEnv.path(QStringLiteral("config/settings.json")));
        FProtector =
            std::make_unique<PasswordProtector>(FEnv.path(QStringLiteral("config/key")), QByteArray("m"));
        FDm = std::make_unique<TDm>();
        FDm->DataModuleCreate();
        Profiles::attachRules(FDm->cdsDatabases, [] { return QStringLiteral("plumbrook"); });
        FWindow = std::make_unique<QWidget>();
        FName = new QLabel(FWindow.get());
        FString = new QLabel(FWindow.get());
        FPopup = new QMenu(FWindow.get());
        FUpdate = new QAction(FWindow.get());
        FExecute = new QWidget(FWindow.get());
        FCommit = new QWidget(FWindow.get());
        FRollback = new QWidget(FWindow.get());
        ConnectionView view{FWindow.get(), FName, FString, FPopup, FUpdate, nullptr};
        FPrompt = ScriptedPrompt();
        FUpdatesApplied = true;
        // The controller is parented to FWindow, so resetting the window deletes it. DisconnectDB
        // puts the view into its disconnected state before any test runs.
        FController = new ProfilesController(*FDm, *FStore, FPrompt, *FProtector, view, *this, *this, *this,
                                             *this, FWindow.get());
        FController->DisconnectDB();
    }

    // The window, and with it the controller, goes first, because the controller holds references
    // to the data module, store and protector released after it.
    void cleanup()
    {
        FWindow.reset();
        FDm.reset();
        FProtector.reset();
        FStore.reset();
    }

    // An embedded connection with an empty server needs no prompt. The WIN1252 character set
    // reaches the database, and the default transaction is committed by the end. The Update action
    // and Execute are enabled, while Commit stays disabled.
    void completeLocalProfileConnects()
    {
        addProfile({QStringLiteral("Local"), QStringLiteral("L"), QString(), FLocalDb,
                    QStringLiteral("SYSDBA"), QStringLiteral("any"), QStringLiteral("WIN1252")});
        FController->ConnectDB(QStringLiteral("Local"));
        QVERIFY2(FPrompt.calls().isEmpty(), qPrintable(FPrompt.describe(FPrompt.calls())));
        QVERIFY(FDm->isConnected());
        QCOMPARE(FDm->IBDatabase.charsetName(), QStringLiteral("WIN1252"));
        QCOMPARE(FName->text(), QStringLiteral("Local"));
        QCOMPARE(FString->text(), FLocalDb);
        QCOMPARE(FWindow->windowTitle(), kCaption + QStringLiteral(" - [Local]"));
        QCOMPARE(FController->defaultDB(), QStringLiteral("Local"));
        QVERIFY2(!FDm->IBTransaction.isActive(), "a connection ends with the default transaction committed");
        QVERIFY(FUpdate->isEnabled());
        QVERIFY(FExecute->isEnabled());
        QVERIFY(!FCommit->isEnabled());
    }

    // An empty character set connects as NONE. Asking again for the profile already in use keeps
    // the connection.
    void reconnectingTheProfileInUse()
    {
        addProfile({QStringLiteral("Local"), QStringLiteral("L"), QString(), FLocalDb,
                    QStringLiteral("SYSDBA"), QStringLiteral("any"), QString()});
        FController->ConnectDB(QStringLiteral("Local"));
        QVERIFY(FDm->isConnected());
        QCOMPARE(FDm->IBDatabase.charsetName(), QStringLiteral("NONE"));
        FController->ConnectDB(QStringLiteral("Local"));
        QVERIFY(FDm->isConnected());
        QCOMPARE(FName->text(), QStringLiteral("Local"));

        // Pending result edits: cancelling the question keeps everything as it was.
        FDm->FCommitRollback = true;
        FUpdatesApplied = false;
        FController->ConnectDB(QStringLiteral("Local"));
        QVERIFY(FDm->isConnected());
        QCOMPARE(FController->defaultDB(), QStringLiteral("Local"));
    }

    // Both profiles carry the same name, and the second points at a file that does not exist. The
    // menu holds the disconnect item, a separator, and then one item per profile in table order.
    void disconnectedItemOfTheDropDown()
    {
        addProfile({QStringLiteral("Local"), QStringLiteral("L"), QString(), FLocalDb,
                    QStringLiteral("SYSDBA"), QStringLiteral("x"), QString()});
        addProfile({QStringLiteral("Local"), QStringLiteral("L"), QString(),
                    FEnv.path(QStringLiteral("missing.fdb")), QStringLiteral("SYSDBA"), QStringLiteral("x"),
                    QString()});
        FController->CreatePopupDB();
        QStringList captions;
        for (QAction* a : FPopup->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{QStringLiteral("<< Disconnected >>"), QStringLiteral("-"),
                                        QStringLiteral("Local"), QStringLiteral("Local")}));
        // Each item of a doubled name connects its own profile, not the first of that name.
        FPopup->actions().at(2)->trigger();
        QVERIFY(FDm->isConnected());
        QCOMPARE(FString->text(), FLocalDb);
        QVERIFY(FPrompt.calls().isEmpty());
        // The last item belongs to the missing file, so it is refused with the fixed text, and the
        // details name the file.
        FPopup->actions().last()->trigger();
        QVERIFY(!FDm->isConnected());
        QCOMPARE(FPrompt.calls().size(), 1);
        QCOMPARE(FPrompt.calls().first().text, kRefused);
        QVERIFY2(FPrompt.calls().first().details.contains(QStringLiteral("missing.fdb")),
                 qPrintable(FPrompt.calls().first().details));
        // The first item disconnects, clears the default profile and disables Execute.
        FPopup->actions().first()->trigger();
        expectDisconnectedView();
        QVERIFY(FController->defaultDB().isEmpty());
        QVERIFY(!FExecute->isEnabled());
    }

    void refusedConnectionShowsFixedTextWithServerDetails_data()
    {
        QTest::addColumn<bool>("overTcp");
        QTest::newRow("missing file") << false;
        QTest::newRow("wrong password") << true;
    }

    // A profile that cannot connect, either a missing local file or a wrong server password,
    // yields one error prompt. It shows the fixed text and a non-empty server message that never
    // contains the password. The view ends up disconnected, yet the default profile still names
    // the refused one.
    void refusedConnectionShowsFixedTextWithServerDetails()
    {
        QFETCH(bool, overTcp);
        addProfile({QStringLiteral("First"), QStringLiteral("L"), QString(), FLocalDb,
                    QStringLiteral("SYSDBA"), QStringLiteral("x"), QString()});
        if (overTcp)
            addProfile(serverProfile(QStringLiteral("Bad"), QStringLiteral("wrong-password")));
        else
            addProfile({QStringLiteral("Bad"), QStringLiteral("L"), QString(),
                        FEnv.path(QStringLiteral("nope.fdb")), QStringLiteral("SYSDBA"), QStringLiteral("x"),
                        QString()});
        FController->ConnectDB(QStringLiteral("Bad"));
        QCOMPARE(FPrompt.calls().size(), 1);
        const ScriptedPrompt::Call call = FPrompt.calls().first();
        QCOMPARE(call.kind, ScriptedPrompt::Kind::Error);
        QCOMPARE(call.text, kRefused);
        QVERIFY2(!call.details.isEmpty(), "the server's own message is offered");
        QVERIFY2(!call.details.contains(QStringLiteral("wrong-password")), "no password in a message");
        if (overTcp)
            QVERIFY2(call.details.contains(QStringLiteral("user name and password")),
                     qPrintable(call.details));
        else
            QVERIFY2(call.details.contains(QStringLiteral("nope.fdb")), qPrintable(call.details));
        expectDisconnectedView();
        QCOMPARE(FController->defaultDB(), QStringLiteral("Bad"));
        // The table cursor ends on "First" rather than on the refused profile that was posted
        // last.
        QCOMPARE(FDm->cdsDatabases.asString(QStringLiteral("DbName")), QStringLiteral("First"));
        QVERIFY2(!FExecute->isEnabled(), "no button state after a failure");
    }

    // With a stored password no login prompt appears, and the connection label shows server, port
    // and path.
    void serverProfileWithPasswordConnects()
    {
        FB_REQUIRE_SERVER(server);
        addProfile(serverProfile(QStringLiteral("Remote"), server.password));
        FController->ConnectDB(QStringLiteral("Remote"));
        QVERIFY2(FPrompt.calls().isEmpty(), qPrintable(FPrompt.describe(FPrompt.calls())));
        QVERIFY(FDm->isConnected());
        QCOMPARE(FString->text(),
                 QStringLiteral("%1/%2:%3").arg(server.host).arg(server.port).arg(FServerDb));
    }

    void loginPromptForMissingPassword_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("answered") << true;
        QTest::newRow("cancelled") << false;
    }

    // A remote profile without a password opens the login dialog. The script either fills in user
    // and password and accepts, or rejects. A rejection is followed by the fixed refusal text as a
    // second prompt.
    void loginPromptForMissingPassword()
    {
        QFETCH(bool, answer);
        FB_REQUIRE_SERVER(server);
        addProfile(serverProfile(QStringLiteral("NoPassword"), QString()));
        const QString password = server.password;
        FPrompt.expectModal([answer, password](QDialog& d) {
            auto& login = dynamic_cast<TfrmLogin&>(d);
            if (!answer)
                return int(QDialog::Rejected);
            login.EditUsuario->setText(QStringLiteral("SYSDBA"));
            login.EditSenha->setText(password);
            return int(QDialog::Accepted);
        });
        FController->ConnectDB(QStringLiteral("NoPassword"));
        QVERIFY(FPrompt.unexpectedCalls().isEmpty());
        QCOMPARE(FPrompt.calls().first().kind, ScriptedPrompt::Kind::Modal);
        QCOMPARE(FDm->isConnected(), answer);
        if (!answer) {
            QCOMPARE(FPrompt.calls().size(), 2);
            QCOMPARE(FPrompt.calls().at(1).text, kRefused);
        }
        // The answer is for this connection only; the profile keeps no password.
        QVERIFY(FDm->cdsDatabases.asString(QStringLiteral("DbPassword")).isEmpty());
    }

    // Without a database path the name is still shown, but no connection is tried, no prompt
    // appears, and the default profile stays empty.
    void profileWithoutDatabaseIsShownButNotConnected()
    {
        addProfile({QStringLiteral("Empty"), QStringLiteral("L"), QString(), QString(),
                    QStringLiteral("SYSDBA"), QStringLiteral("x"), QString()});
        FController->ConnectDB(QStringLiteral("Empty"));
        QVERIFY(FPrompt.calls().isEmpty());
        QVERIFY(!FDm->isConnected());
        QCOMPARE(FName->text(), QStringLiteral("Empty"));
        QVERIFY(FController->defaultDB().isEmpty());
    }

    // A name matching no profile leaves the open connection and its label untouched.
    void unknownNameChangesNothing()
    {
        addProfile({QStringLiteral("Local"), QStringLiteral("L"), QString(), FLocalDb,
                    QStringLiteral("SYSDBA"), QStringLiteral("x"), QString()});
        FController->ConnectDB(QStringLiteral("Local"));
        FController->ConnectDB(QStringLiteral("Nobody"));
        QVERIFY(FDm->isConnected());
        QCOMPARE(FName->text(), QStringLiteral("Local"));
    }
};

QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
