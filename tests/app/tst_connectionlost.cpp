// The real main window connected to the TCP test server through a relay of the test's own:
// stopping the relay takes the link away, starting it again brings the server back.
#include "CatalogController.h"
#include "FbConnection.h"
#include "FbError.h"
#include "FbTestEnv.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ProfilesController.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TarnwickApplication.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QToolButton>

namespace {

// Forwards every connection made to 127.0.0.1:<port> to the server. Runs in a thread of its
// own, since the client library blocks the test's thread while it waits for an answer.
class RelayWorker : public QObject
{
public:
    RelayWorker(QString host, quint16 target) : FHost(std::move(host)), FTarget(target) {}

    bool open(quint16 port)
    {
        FServer = new QTcpServer(this);
        QObject::connect(FServer, &QTcpServer::newConnection, this, [this] { accept(); });
        return FServer->listen(QHostAddress::LocalHost, port);
    }

    quint16 port() const { return FServer ? FServer->serverPort() : 0; }

    // Drops the listening socket and every forwarded connection, as a server going away does.
    void close()
    {
        for (QTcpSocket* s : std::as_const(FSockets)) {
            s->disconnect(this);
            s->abort();
            s->deleteLater();
        }
        FSockets.clear();
        delete FServer;
        FServer = nullptr;
    }

private:
    void accept()
    {
        while (QTcpSocket* in = FServer->nextPendingConnection()) {
            in->setParent(this); // outlives the listening socket
            auto* out = new QTcpSocket(this);
            FSockets << in << out;
            QObject::connect(in, &QTcpSocket::readyRead, this, [in, out] { out->write(in->readAll()); });
            QObject::connect(out, &QTcpSocket::readyRead, this, [in, out] { in->write(out->readAll()); });
            QObject::connect(in, &QTcpSocket::disconnected, this, [out] { out->disconnectFromHost(); });
            QObject::connect(out, &QTcpSocket::disconnected, this, [in] { in->disconnectFromHost(); });
            out->connectToHost(FHost, FTarget);
        }
    }

    QString FHost;
    quint16 FTarget;
    QTcpServer* FServer = nullptr;
    QList<QTcpSocket*> FSockets;
};

class Relay
{
public:
    Relay(const QString& host, quint16 target) : FWorker(new RelayWorker(host, target))
    {
        FWorker->moveToThread(&FThread);
        QObject::connect(&FThread, &QThread::finished, FWorker, &QObject::deleteLater);
        FThread.start();
    }
    ~Relay()
    {
        stop();
        FThread.quit();
        FThread.wait();
    }

    // The first start takes a free port; later starts take the same one again.
    bool start()
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            FWorker,
            [this, &ok] {
                ok = FWorker->open(FPort);
                FPort = FWorker->port();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    void stop()
    {
        QMetaObject::invokeMethod(
            FWorker, [this] { FWorker->close(); }, Qt::BlockingQueuedConnection);
    }
    quint16 port() const { return FPort; }

private:
    QThread FThread;
    RelayWorker* FWorker;
    quint16 FPort = 0;
};

const QString kLost = QStringLiteral(
    "The connection to the database was lost. Press F5 (Update) to reconnect when the server is back.");

QStringList errorTexts(const ScriptedPrompt& prompt)
{
    QStringList texts;
    for (const ScriptedPrompt::Call& c : prompt.calls())
        if (c.kind == ScriptedPrompt::Kind::Error)
            texts << c.text;
    return texts;
}

} // namespace

class TestConnectionLost : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    QString FServerFile;
    QString FLocalDb;
    std::unique_ptr<Relay> FRelay;
    std::unique_ptr<SettingsStore> FStore;

    // "Remote" through the relay (remembered as the one in use), "Local" an embedded file.
    void storeProfiles(const FbTestEnv::Server& server)
    {
        const QVariantMap remote{
            {QStringLiteral("DbName"), QStringLiteral("Remote")},
            {QStringLiteral("DbType"), QStringLiteral("R")},
            {QStringLiteral("DbServer"), QStringLiteral("127.0.0.1/%1").arg(FRelay->port())},
            {QStringLiteral("DbDatabase"), server.dataDir + QLatin1Char('/') + FServerFile},
            {QStringLiteral("DbPassword"), server.password}};
        const QVariantMap local{{QStringLiteral("DbName"), QStringLiteral("Local")},
                                {QStringLiteral("DbDatabase"), FLocalDb},
                                {QStringLiteral("DbPassword"), QStringLiteral("x")}};
        QVERIFY(::storeProfiles(*FStore, {remote, local}, QStringLiteral("Remote")));
    }

    static QString caption(const QString& suffix)
    {
        return QStringLiteral("Tarnwick - FireBird Database Manager Tool") + suffix;
    }

    static void runSelect(TAppMain& w)
    {
        w.ui().Editors->MemoSql->setText(QStringLiteral("select rdb$relation_id from rdb$database;"));
        w.ui().ActionExecute->trigger();
        QCoreApplication::processEvents(); // deferred command errors surface here
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FEnv.isValid());
        FB_REQUIRE_SERVER(server);
        FServerFile = FbTestEnv::Server::uniqueFileName(QStringLiteral("lost"));
        fb::Connection::createDatabase(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2'")
                                           .arg(server.databaseName(FServerFile), server.password));
        {
            fb::Connection c;
            c.attach(server.databaseName(FServerFile), server.params());
            FbTestEnv::run(c, {QStringLiteral("CREATE TABLE ITEMS (ID INTEGER)")});
        }
        FLocalDb = FEnv.createDatabase(QStringLiteral("local.fdb"));
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
    }

    void cleanupTestCase()
    {
        const FbTestEnv::Server server = FbTestEnv::server();
        if (server.isUsable() && !FServerFile.isEmpty()) {
            fb::Connection c;
            c.attach(server.databaseName(FServerFile), server.params());
            c.dropDatabase();
        }
    }

    void init()
    {
        FB_REQUIRE_SERVER(server);
        FRelay = std::make_unique<Relay>(server.host, quint16(server.port));
        QVERIFY(FRelay->start());
        QFile::remove(SettingsStore::defaultFilePath());
        FStore = std::make_unique<SettingsStore>();
        storeProfiles(server);
    }

    void cleanup()
    {
        FStore.reset();
        FRelay.reset();
    }

    // A select on a dead link: the user is told once, the window shows the loss, only
    // Update stays usable; F5 with the server still away says so; F5 once it is back
    // reconnects the same profile.
    void lostLinkIsShownAndF5Reconnects()
    {
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.windowTitle(), caption(QStringLiteral(" - [Remote]")));
        const QString connectionString = w.ui().LabelDBString->text();
        QCOMPARE(w.ui().Catalog->ListTables->count(), 1);

        FRelay->stop();
        runSelect(w);
        QCOMPARE(errorTexts(prompt), QStringList{kLost});
        QVERIFY2(!prompt.calls().last().details.isEmpty(), "the client's own words are offered");
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Remote - connection lost"));
        QCOMPARE(w.ui().LabelDBString->text(), connectionString);
        QCOMPARE(w.windowTitle(), caption(QStringLiteral(" - [Remote] - connection lost")));
        QVERIFY(!w.dm().isConnected());
        QVERIFY(!w.ui().BtnExecute->isEnabled());
        QVERIFY(!w.ui().BtnCommit->isEnabled());
        QVERIFY(!w.ui().BtnRollback->isEnabled());
        QVERIFY(w.ui().ActionUpdate->isEnabled());
        QVERIFY(w.ui().BtnUpdate->isEnabled());
        QCOMPARE(w.defaultDB(), QStringLiteral("Remote"));

        // Nothing runs now, and nothing more is said.
        runSelect(w);
        QCOMPARE(errorTexts(prompt).size(), 1);

        // F5 while the server is still away: its own error, the loss stays shown.
        QVERIFY_THROWS_EXCEPTION(fb::Error, w.catalog().ActionUpdateExecute());
        QVERIFY(!w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Remote - connection lost"));

        QVERIFY(FRelay->start());
        w.ui().ActionUpdate->trigger();
        QVERIFY(w.dm().isConnected());
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Remote"));
        QCOMPARE(w.ui().LabelDBString->text(), connectionString);
        QCOMPARE(w.windowTitle(), caption(QStringLiteral(" - [Remote]")));
        QVERIFY(w.ui().BtnExecute->isEnabled());
        QCOMPARE(w.ui().Catalog->ListTables->count(), 1); // the list is read again

        runSelect(w);
        QCOMPARE(errorTexts(prompt).size(), 1);
        const QTabWidget* tabs = w.ui().Results;
        QVERIFY(!tabs->isTabVisible(tabs->indexOf(w.ui().Results->TabSheetError)));
        QVERIFY(tabs->tabText(tabs->currentIndex()).startsWith(QStringLiteral("Query1")));
    }

    // A loss met outside a statement run (F5's work with the link gone, from the event loop)
    // reaches the application's handler, which asks the window first: the user is told of the
    // loss, not of the client's network error. (Not through the action: unwinding through Qt's
    // own frames leaves its guards behind, which the leak checker reports.)
    void lossReachingTheApplicationIsShownAsLost()
    {
        auto* app = qobject_cast<TarnwickApplication*>(qApp);
        QVERIFY(app);
        ScriptedPrompt prompt;
        app->setPrompt(&prompt);
        const auto unset = qScopeGuard([app] { app->setPrompt(nullptr); });
        TAppMain w(*FStore, prompt, QString());
        QVERIFY(w.dm().isConnected());

        FRelay->stop();
        QMetaObject::invokeMethod(&w.catalog(), &CatalogController::ActionUpdateExecute,
                                  Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(errorTexts(prompt), QStringList{kLost});
        QCOMPARE(w.ui().LabelDBName->text(), QStringLiteral("Remote - connection lost"));
        QVERIFY(!w.dm().isConnected());
    }

    // Leaving a link that died unnoticed: the choice still ends where it should, without
    // the client's network error.
    void leavingADeadLink_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("connected");
        QTest::newRow("disconnected") << "<< Disconnected >>"
                                      << "<< Disconnected >>" << false;
        QTest::newRow("another profile") << "Local"
                                         << "Local" << true;
    }

    void leavingADeadLink()
    {
        QFETCH(QString, choice);
        QFETCH(QString, shown);
        QFETCH(bool, connected);
        ScriptedPrompt prompt;
        TAppMain w(*FStore, prompt, QString());
        QVERIFY(w.dm().isConnected());
        FRelay->stop();
        QAction* item = nullptr;
        for (QAction* a : w.ui().PopupDB->actions())
            if (a->text() == choice)
                item = a;
        QVERIFY(item);
        item->trigger();
        QVERIFY2(prompt.calls().isEmpty(), qPrintable(prompt.describe(prompt.calls())));
        QCOMPARE(w.ui().LabelDBName->text(), shown);
        QCOMPARE(w.dm().isConnected(), connected);
        QCOMPARE(w.defaultDB(), connected ? shown : QString());
        QCOMPARE(w.ui().ActionUpdate->isEnabled(), connected);
    }
};

int main(int argc, char** argv)
{
    TarnwickApplication app(argc, argv);
    TestConnectionLost test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_connectionlost.moc"
