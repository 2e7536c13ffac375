// The export buttons of a result window in the real main window: after "Allow modify" each
// button exports the editable copy once; the spreadsheet is opened by the desktop's default
// application, or the file stays and the message says where.
#include "ExecController.h"
#include "ExportTestSupport.h"
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ResultWindows.h"
#include "SettingsStore.h"
#include "StoredProfiles.h"
#include "TAppMain.h"
#include "TDm.h"
#include "TfrmSelect.h"

#include <QAction>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

// The one database and its stored profile are made once in initTestCase, so every check runs
// against the same table E; cleanupTestCase removes the database's whole folder afterwards.
class TestExportApp : public QObject
{
    Q_OBJECT

    FbTestEnv FEnv;
    // Path of the database file, kept outside FEnv's folder; cleanupTestCase deletes the folder
    // that holds it.
    QString FDb;
    std::unique_ptr<SettingsStore> FStore;

private slots:
    void initTestCase()
    {
        // Both variables are set before the SettingsStore below is constructed, so any location
        // derived from them lies inside the test environment.
        qputenv("XDG_CONFIG_HOME", FEnv.path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", FEnv.path(QStringLiteral("data")).toUtf8());
        // Any exception while creating or filling the database becomes a test failure through
        // QFAIL instead of ending the run.
        try {
            // Outside the private test folder, where a profile's connection can open it.
            const QString folder =
                QDir::tempPath() +
                QStringLiteral("/tarnwick-exportapp-%1").arg(QCoreApplication::applicationPid());
            QVERIFY(QDir().mkpath(folder));
            FDb = folder + QStringLiteral("/app.fdb");
            // The folder name carries the process id, so the rename target is fresh for each run.
            QVERIFY(QFile::rename(FEnv.createDatabase(QStringLiteral("app.fdb")), FDb));
            fb::Connection c;
            c.attach(FDb, FbTestEnv::params());
            // Row 1's N, 9007199254740993, is 2^53 + 1, which no double can hold, so the exports
            // must keep it exactly or write it as text.
            FbTestEnv::run(c,
                           {QStringLiteral("create table E (ID integer not null primary key, A varchar(10), "
                                           "N bigint)"),
                            QStringLiteral("insert into E values (1, 'one', 9007199254740993)"),
                            QStringLiteral("insert into E values (2, 'two', 5)")});
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        FStore = std::make_unique<SettingsStore>();
        // The window built in the test connects through this remembered profile, so it must be
        // stored before that window exists.
        QVERIFY(storeStartupProfile(*FStore, QStringLiteral("App"), FDb));
    }

    void cleanupTestCase() { QDir(QFileInfo(FDb).absolutePath()).removeRecursively(); }
    void buttonsExportTheCopyOnce();
};

void TestExportApp::buttonsExportTheCopyOnce()
{
    // The prompt answers each dialog from the queued expectations in order; calls() keeps a record
    // of them for the checks at the end.
    ScriptedPrompt prompt;
    TAppMain w(*FStore, prompt, QString()); // connects the remembered profile
    QVERIFY2(w.dm().isConnected(), qPrintable(prompt.describe(prompt.calls())));
    w.ui().Editors->MemoSql->setText(QStringLiteral("select ID, A, N from E order by ID;"));
    w.ui().ActionExecute->trigger();
    // Window 1 is the result window of the statement just executed.
    TfrmSelect* form = w.exec().results().window(1);
    QVERIFY(form);
    // After this click every export reads the editable copy, not the query.
    QTest::mouseClick(form->BtnAllowModify, Qt::LeftButton);
    QVERIFY(form->isEditMode());
    // Committed after the copy was read: the query would see it, the copy does not.
    {
        fb::Connection other;
        other.attach(FDb, FbTestEnv::params());
        FbTestEnv::run(other, {QStringLiteral("insert into E values (3, 'later', 7)")});
    }

    const QString csv = FEnv.path(QStringLiteral("e.csv"));
    ChooserRun chooser;
    // Only A and N are moved to the chosen list, so ID is left out of the CSV while N keeps all of
    // its digits.
    prompt.expectModal(chooser.driver({"A", "N"}, true));
    prompt.expectFile(csv);
    QTest::mouseClick(form->BtnCSV, Qt::LeftButton);
    QCOMPARE(fileBytes(csv), QByteArray("A|N\r\none|9007199254740993\r\ntwo|5\r\n"));

    const QString xlsx = FEnv.path(QStringLiteral("e.xlsx"));
    const QString opened = FEnv.path(QStringLiteral("opened"));
    // The spreadsheet buttons open no chooser, so only the save path is queued; the kinds checked
    // at the end show a single Modal call.
    prompt.expectFile(xlsx);
    {
        // With a default application named, the file is handed to the fake xdg-open, which writes
        // the path it received into `opened`.
        FakeDesktop desktop(QStringLiteral("calc.desktop"), opened);
        QTest::mouseClick(form->BtnToExcel, Qt::LeftButton);
        // Handed to the default application; the stand-in must exist until its shell has read it.
        QTRY_COMPARE(fileBytes(opened), xlsx.toUtf8());
    }

    const QString ods = FEnv.path(QStringLiteral("e.ods"));
    prompt.expectFile(ods);
    {
        // An empty application means no default, so the file stays where it is and a warning is
        // shown; leaving the block restores PATH.
        FakeDesktop desktop(QString(), opened);
        QTest::mouseClick(form->BtnToOpen, Qt::LeftButton);
    }

    // The expected prompts are one chooser for the CSV, a save dialog for each of the three
    // buttons, and the warning for the ODS.
    QCOMPARE(prompt.kinds(),
             (QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Modal, ScriptedPrompt::Kind::SaveFile,
                                          ScriptedPrompt::Kind::SaveFile, ScriptedPrompt::Kind::SaveFile,
                                          ScriptedPrompt::Kind::Warning}));
    QCOMPARE(prompt.calls().last().text,
             QStringLiteral("Não foi localizado o Open Office nesta máquina.\n\nO arquivo foi salvo em: ") +
                 ods);
    // Both spreadsheets carry all three columns, with the header as text and 9007199254740993 as
    // text while 5 is a number; row 3 is missing, which shows that the copy was exported.
    const QList<QStringList> rows{{"text:ID", "text:A", "text:N"},
                                  {"number:1.0", "text:one", "text:9007199254740993"},
                                  {"number:2.0", "text:two", "number:5.0"}};
    for (const QString& path : {xlsx, ods}) {
        QString problem;
        const QList<ReadSheet> sheets = readSheets(path, &problem);
        QVERIFY2(sheets.size() == 1, qPrintable(path + QLatin1Char(' ') + problem));
        QCOMPARE(sheets.first().name, QStringLiteral("Planilha1"));
        QCOMPARE(sheets.first().rows, rows);
    }
}

QTEST_MAIN(TestExportApp)
#include "tst_export_app.moc"
