// Database creation from the manager, against embedded Firebird in a temporary folder.
#include "FbConnection.h"
#include "FbTestEnv.h"
#include "MemTable.h"
#include "Profiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TfrmDatabases.h"
#include "TfrmDatabasesCreate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompt::Kind;

namespace {

// What the user puts into the creation dialog.
struct Entry
{
    QString name = {};
    QString database = {};
    // These defaults match what verifyInitial expects of a new dialog when no password is stored.
    // An entry that sets only a name and a path therefore types the initial values back in, and
    // the empty name and database clear those boxes.
    QString pageSize = QStringLiteral("1024");
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("plumbrook");
    QString charset = {};
    bool registerIt = false;
};

// Records the filter of every save-file request and then gives the scripted answer, so
// browseForNewFile can check that both browses offer the same filter.
class FilterPrompt : public ScriptedPrompt
{
public:
    QStringList filters;

    QString saveFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        filters << filter;
        return ScriptedPrompt::saveFileName(title, dir, filter);
    }
};

// Selects all and presses Backspace before typing, so the old text is replaced rather than added
// to. Typing through key events makes the boxes react as they do to a user: the settings box
// updates, and userAndPasswordHoldWhatAProfileHolds sees long text cut. An empty text leaves the
// box empty.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The page size is chosen with findText, so a size missing from the list gives index -1 and no
// current item. The character set is typed into the combo's own line edit, so a name outside the
// list, such as NOSUCHSET, can still be entered.
void fill(TfrmDatabasesCreate& d, const Entry& e)
{
    typeInto(d.cEditName, e.name);
    typeInto(d.cEditDatabase, e.database);
    d.cComboBoxPageSize->setCurrentIndex(d.cComboBoxPageSize->findText(e.pageSize));
    typeInto(d.cEditUserName, e.user);
    typeInto(d.cEditPassword, e.password);
    typeInto(d.cEditCharacterSet->lineEdit(), e.charset);
    d.CheckBoxRegister->setChecked(e.registerIt);
}

// The boxes as a new dialog shows them.
void verifyInitial(TfrmDatabasesCreate& d, const QString& password)
{
    // A new dialog shows 1024 as the page size out of five choices, and one character-set entry
    // per name from Profiles::characterSets(). Its settings box masks the password with one
    // asterisk per character: "plumbrook" has nine characters, so it shows "password=*********".
    QCOMPARE(d.windowTitle(), QStringLiteral("Databases Create"));
    QVERIFY(d.cEditName->text().isEmpty());
    QVERIFY(d.cEditDatabase->text().isEmpty());
    QCOMPARE(d.cComboBoxPageSize->currentText(), QStringLiteral("1024"));
    QCOMPARE(d.cComboBoxPageSize->count(), 5);
    QCOMPARE(d.cEditUserName->text(), QStringLiteral("SYSDBA"));
    QCOMPARE(d.cEditPassword->text(), password);
    QCOMPARE(d.cEditPassword->echoMode(), QLineEdit::Password);
    QVERIFY(d.cEditCharacterSet->currentText().isEmpty());
    QCOMPARE(d.cEditCharacterSet->count(), Profiles::characterSets().size());
    QVERIFY(!d.CheckBoxRegister->isChecked());
    QCOMPARE(d.EditMemo->toPlainText(),
             QStringLiteral("user_name=SYSDBA\npassword=") + QString(password.size(), u'*'));
}

// Trims the value because fixed-length text columns come back padded with blanks. Any row count
// other than one returns "<n rows>", so a failed QCOMPARE shows how many rows came instead of a
// value.
QString oneValue(fb::Connection& connection, const QString& select)
{
    const QStringList values = FbTestEnv::firstColumn(connection, select);
    return values.size() == 1 ? values.first().trimmed() : QStringLiteral("<%1 rows>").arg(values.size());
}

// createStatement spreads its clauses over several lines, as the "'\n" check after PASSWORD shows.
// Line breaks become blanks and runs of blanks collapse, so the table rows can give the statement
// on one line.
QString singleLine(QString statement)
{
    return statement.replace(u'\n', u' ').simplified();
}

} // namespace

class TestDatabasesCreate : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // The settings live in a file inside the temporary folder, so a test sees a stored
    // DefaultPassword only if it writes one itself.
    std::unique_ptr<SettingsStore> FStore;
    // Built only by manager(), so it stays null in tests that make the creation dialog on its own.
    std::unique_ptr<TMemTable> FTable;

    // The manager over one stored profile.
    std::unique_ptr<TfrmDatabases> manager(Prompt& prompt)
    {
        // Each call starts a fresh table whose rules take the default password from the store when
        // it is asked for. The one posted profile "Existing" is why a registered new profile is
        // numbered 1 after it. If posting fails, qFatal stops the whole run, because no check
        // means anything without this base row.
        FTable = std::make_unique<TMemTable>(QStringLiteral("cdsDatabases"), TableDefs::profiles());
        Profiles::attachRules(*FTable, [this] { return Profiles::defaultPassword(*FStore); });
        FTable->append();
        FTable->setValue(QStringLiteral("DbName"), QStringLiteral("Existing"));
        FTable->setValue(QStringLiteral("DbDatabase"), QStringLiteral("/data/existing.fdb"));
        if (!FTable->post())
            qFatal("test profile refused");
        auto dialog = std::make_unique<TfrmDatabases>(*FTable, prompt, *FStore);
        // Shown, so that focusWidget reports where focus lands after the creation dialog closes.
        dialog->show();
        return dialog;
    }

    QString file(const QString& name) const { return FDir->filePath(name); }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>(); // a fresh folder: no file or setting carries over
        QVERIFY(FDir->isValid());
        // The settings file is inside the temporary folder, so it is removed with the folder.
        FStore = std::make_unique<SettingsStore>(FDir->filePath(QStringLiteral("settings.json")));
    }
    void cleanup()
    {
        // The table goes first, before the store that its password rule reads, and the folder goes
        // last, after everything that uses files in it.
        FTable.reset();
        FStore.reset();
        FDir.reset();
    }

    void createsRealDatabase_data();
    void createsRealDatabase();
    void quoteInUserNameIsDoubled();
    void statementText_data();
    void statementText();
    void refusedCreationShowsError_data();
    void refusedCreationShowsError();
    void cancelCreatesNothing();
    void secondPressStartsFromInitialValues();
    void defaultPasswordFromSettings();
    void settingsBoxFollowsTheBoxes();
    void browseForNewFile();
    void userAndPasswordHoldWhatAProfileHolds();
};

void TestDatabasesCreate::createsRealDatabase_data()
{
    // The same creation runs with and without registering a profile.
    QTest::addColumn<bool>("registerIt");
    QTest::newRow("registered") << true;
    QTest::newRow("not registered") << false;
}

// The scripted prompt answers the manager's modal request by running the lambda on the dialog and
// returning the lambda's result. Pressing the dialog's BtnConnect is what creates the database.
void TestDatabasesCreate::createsRealDatabase()
{
    QFETCH(bool, registerIt);
    const QString path = file(QStringLiteral("shop.fdb"));
    ScriptedPrompt prompt;
    auto d = manager(prompt);
    prompt.expectModal([&](QDialog& dialog) {
        auto& create = static_cast<TfrmDatabasesCreate&>(dialog);
        verifyInitial(create, QStringLiteral("plumbrook"));
        fill(create, {.name = QStringLiteral("Shop"),
                      .database = path,
                      .pageSize = QStringLiteral("4096"),
                      .charset = QStringLiteral("UTF8"),
                      .registerIt = registerIt});
        create.BtnConnect->click();
        return create.result();
    });
    d->BtnCreate->click();

    // Exactly one modal request may happen and nothing unexpected. On failure, the recorded calls
    // are printed.
    QVERIFY2(prompt.unexpectedCalls().isEmpty() && prompt.kinds() == QList<Kind>{Kind::Modal},
             qPrintable(ScriptedPrompt::describe(prompt.calls())));
    QCOMPARE(prompt.calls().at(0).details, QStringLiteral("TfrmDatabasesCreate"));
    QVERIFY(QFile::exists(path));
    {
        // The file is attached with embedded Firebird to read back the page size, character set
        // and SQL dialect it was made with. The braces close the connection before the table
        // checks.
        fb::Connection connection;
        connection.attach(path, FbTestEnv::params(QStringLiteral("NONE")));
        QCOMPARE(oneValue(connection, QStringLiteral("select mon$page_size from mon$database")),
                 QStringLiteral("4096"));
        QCOMPARE(oneValue(connection, QStringLiteral("select rdb$character_set_name from rdb$database")),
                 QStringLiteral("UTF8"));
        QCOMPARE(oneValue(connection, QStringLiteral("select mon$sql_dialect from mon$database")),
                 QStringLiteral("3"));
    }
    // After the creation dialog closes, focus moves to the manager's BtnConnect.
    QCOMPARE(d->focusWidget(), d->BtnConnect);

    if (!registerIt) {
        // Without registration the table stays in browse state, holding only "Existing".
        QCOMPARE(FTable->state(), TMemTable::State::Browse);
        QCOMPARE(FTable->recordCount(), 1);
        return;
    }
    // The new profile waits in editing, shown in the boxes, until the manager closes.
    QCOMPARE(FTable->state(), TMemTable::State::Insert);
    QCOMPARE(d->EditName->text(), QStringLiteral("Shop"));
    QCOMPARE(d->DBEdit1->text(), path);
    // Closing the manager posts the pending insert, which brings the record count to 2. The
    // expected fields show the type, server, protocol and DataBaseName the registration fills in
    // beside the typed values.
    d->BtnConnect->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(FTable->recordCount(), 2);
    QCOMPARE(FTable->recNo(), 1);
    const QList<std::pair<QString, QString>> expected{{"DbName", "Shop"},        {"DbType", "L"},
                                                      {"DbDatabase", path},      {"DataBaseName", path},
                                                      {"DbServer", "localhost"}, {"DbProtocol", "TCP"},
                                                      {"DbUserName", "SYSDBA"},  {"DbPassword", "plumbrook"},
                                                      {"DbCharacterSet", "UTF8"}};
    for (const auto& [field, value] : expected)
        QCOMPARE(FTable->asString(field), value);
    QCOMPARE(FTable->asInteger(QStringLiteral("id")), 1); // numbered at once, after "Existing"
}

void TestDatabasesCreate::quoteInUserNameIsDoubled()
{
    // A quote in the user name and in the path: both reach the server as literals.
    const QString path = file(QStringLiteral("o'brien shop.fdb"));
    ScriptedPrompt prompt;
    auto d = manager(prompt);
    QString statement;
    prompt.expectModal([&](QDialog& dialog) {
        auto& create = static_cast<TfrmDatabasesCreate&>(dialog);
        // The character set is NONE because an empty one makes the server refuse creation, as
        // refusedCreationShowsError's first row shows.
        fill(create,
             {.database = path, .user = QStringLiteral("O'Brien"), .charset = QStringLiteral("NONE")});
        // The statement is read before the click, while the dialog still holds the typed values.
        statement = create.createStatement();
        create.BtnConnect->click();
        return create.result();
    });
    d->BtnCreate->click();

    QVERIFY2(prompt.kinds() == QList<Kind>{Kind::Modal},
             qPrintable(ScriptedPrompt::describe(prompt.calls())));
    QVERIFY2(statement.contains(QStringLiteral("USER 'O''Brien'")), qPrintable(statement));
    // The quote in the file name is doubled inside the quoted path, which starts with the
    // temporary folder's path.
    QVERIFY2(statement.startsWith(QStringLiteral("CREATE DATABASE '") + FDir->path() +
                                  QStringLiteral("/o''brien shop.fdb' ")),
             qPrintable(statement));
    QVERIFY(QFile::exists(path));
    fb::Connection connection;
    connection.attach(path, FbTestEnv::params(QStringLiteral("NONE")));
    // The owner comes back upper-cased: "O'BRIEN" for the typed "O'Brien".
    QCOMPARE(oneValue(connection, QStringLiteral("select mon$owner from mon$database")),
             QStringLiteral("O'BRIEN"));
}

// "database" is the text typed into the box and "file" is what databaseFile() must make of it.
// Surrounding double quotes are removed, while a lone leading one stays. Single quotes are doubled
// in the path, user and password alike. An empty character set leaves "DEFAULT CHARACTER SET" with
// nothing after it.
void TestDatabasesCreate::statementText_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("statement");

    QTest::newRow("initial values, NONE") << "/db/a.fdb"
                                          << "1024"
                                          << "SYSDBA"
                                          << "plumbrook"
                                          << "NONE"
                                          << "/db/a.fdb"
                                          << "CREATE DATABASE '/db/a.fdb' USER 'SYSDBA' PASSWORD 'plumbrook' "
                                             "PAGE_SIZE 1024 DEFAULT CHARACTER SET NONE";
    QTest::newRow("quotes around a path with blanks")
        << "\"/db/my data/a.fdb\""
        << "8192"
        << "SYSDBA"
        << "pw"
        << "WIN1252"
        << "/db/my data/a.fdb"
        << "CREATE DATABASE '/db/my data/a.fdb' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 8192 DEFAULT CHARACTER "
           "SET WIN1252";
    QTest::newRow("single quotes doubled") << "/db/it's.fdb"
                                           << "16384"
                                           << "O'Brien"
                                           << "it's"
                                           << "UTF8"
                                           << "/db/it's.fdb"
                                           << "CREATE DATABASE '/db/it''s.fdb' USER 'O''Brien' PASSWORD "
                                              "'it''s' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";
    QTest::newRow("one quote only is kept")
        << "\"/db/a.fdb"
        << "2048"
        << "U"
        << "P"
        << "NONE"
        << "\"/db/a.fdb"
        << "CREATE DATABASE '\"/db/a.fdb' USER 'U' PASSWORD 'P' PAGE_SIZE 2048 "
           "DEFAULT CHARACTER SET NONE";
    QTest::newRow("empty character set")
        << "/db/a.fdb"
        << "4096"
        << "SYSDBA"
        << "pw" << QString() << "/db/a.fdb"
        << "CREATE DATABASE '/db/a.fdb' USER 'SYSDBA' PASSWORD 'pw' PAGE_SIZE 4096 "
           "DEFAULT CHARACTER SET";
}

void TestDatabasesCreate::statementText()
{
    QFETCH(QString, database);
    QFETCH(QString, pageSize);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, charset);
    QFETCH(QString, file);
    QFETCH(QString, statement);

    ScriptedPrompt prompt;
    // The dialog is built without the manager or the table, so only the text of the statement is
    // checked and no database is made.
    TfrmDatabasesCreate d(prompt, *FStore);
    fill(
        d,
        {.database = database, .pageSize = pageSize, .user = user, .password = password, .charset = charset});
    QCOMPARE(d.databaseFile(), file);
    QCOMPARE(singleLine(d.createStatement()), statement);
    // The single-line comparison hides line breaks, so this check makes sure the raw text begins
    // with "CREATE DATABASE " before any break.
    QVERIFY(d.createStatement().startsWith(QStringLiteral("CREATE DATABASE ")));
}

// Three ways the server refuses creation: an empty character set, an unknown character set, and a
// file already at the path. The second row also registers, to show that registration still happens
// after a refusal.
void TestDatabasesCreate::refusedCreationShowsError_data()
{
    QTest::addColumn<QString>("charset");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("registerIt");

    QTest::newRow("empty character set") << QString() << false << false;
    QTest::newRow("unknown character set, registered anyway") << "NOSUCHSET" << false << true;
    QTest::newRow("file exists") << "UTF8" << true << false;
}

void TestDatabasesCreate::refusedCreationShowsError()
{
    QFETCH(QString, charset);
    QFETCH(bool, existing);
    QFETCH(bool, registerIt);

    const QString path = file(QStringLiteral("refused.fdb"));
    // The existing file holds known bytes, so the test can show afterwards that the failed
    // creation left it as it was.
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    ScriptedPrompt prompt;
    auto d = manager(prompt);
    prompt.expectModal([&](QDialog& dialog) {
        auto& create = static_cast<TfrmDatabasesCreate&>(dialog);
        fill(create, {.name = QStringLiteral("Refused"),
                      .database = path,
                      .charset = charset,
                      .registerIt = registerIt});
        create.BtnConnect->click();
        return create.result();
    });
    d->BtnCreate->click();

    // A refusal adds one error prompt after the modal one, with fixed text.
    QCOMPARE(prompt.kinds(), (QList<Kind>{Kind::Modal, Kind::Error}));
    QCOMPARE(prompt.calls().at(1).text, QStringLiteral("Error creating Database."));
    // The server's own words ride along as details.
    QVERIFY(!prompt.calls().at(1).details.trimmed().isEmpty());
    QCOMPARE(QFile::exists(path), existing);
    if (existing) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a database"));
    }
    // A pending insert counts as one more record. With registration the table holds "Existing"
    // plus the refused profile, whether that profile is posted or still being inserted, and
    // "Refused" is the current record.
    QCOMPARE(FTable->recordCount() + (FTable->state() == TMemTable::State::Insert ? 1 : 0),
             registerIt ? 2 : 1);
    if (registerIt)
        QCOMPARE(FTable->asString(QStringLiteral("DbName")), QStringLiteral("Refused"));
    QCOMPARE(d->focusWidget(), d->BtnConnect);
}

void TestDatabasesCreate::cancelCreatesNothing()
{
    const QString path = file(QStringLiteral("cancelled.fdb"));
    ScriptedPrompt prompt;
    auto d = manager(prompt);
    // Focus starts in EditName, so the last check shows that focus moves to BtnConnect even when
    // the dialog is cancelled.
    d->EditName->setFocus();
    prompt.expectModal([&](QDialog& dialog) {
        auto& create = static_cast<TfrmDatabasesCreate&>(dialog);
        fill(create, {.name = QStringLiteral("Never"),
                      .database = path,
                      .charset = QStringLiteral("UTF8"),
                      .registerIt = true});
        create.BtnCancel->click();
        return create.result();
    });
    d->BtnCreate->click();

    QCOMPARE(prompt.kinds(), QList<Kind>{Kind::Modal});
    // Cancel makes no file and leaves the table untouched.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(FTable->state(), TMemTable::State::Browse);
    QCOMPARE(FTable->recordCount(), 1);
    QCOMPARE(d->focusWidget(), d->BtnConnect);
}

void TestDatabasesCreate::secondPressStartsFromInitialValues()
{
    ScriptedPrompt prompt;
    auto d = manager(prompt);
    prompt.expectModal([&](QDialog& dialog) {
        auto& create = static_cast<TfrmDatabasesCreate&>(dialog);
        fill(create, {.name = QStringLiteral("First"),
                      .database = file(QStringLiteral("first.fdb")),
                      .pageSize = QStringLiteral("8192"),
                      .user = QStringLiteral("ALICE"),
                      .password = QStringLiteral("other"),
                      .charset = QStringLiteral("WIN1252"),
                      .registerIt = true});
        create.BtnCancel->click();
        return create.result();
    });
    bool secondChecked = false;
    // verifyInitial's checks return early from it on failure without ending the lambda, so the
    // lambda reads the failure flag instead. secondChecked stays false if the second dialog never
    // appears.
    prompt.expectModal([&](QDialog& dialog) {
        verifyInitial(static_cast<TfrmDatabasesCreate&>(dialog), QStringLiteral("plumbrook"));
        secondChecked = !QTest::currentTestFailed();
        // Rejected is returned without pressing any button, as if the dialog had been closed.
        return int(QDialog::Rejected);
    });
    d->BtnCreate->click();
    d->BtnCreate->click();
    QCOMPARE(prompt.kinds(), (QList<Kind>{Kind::Modal, Kind::Modal}));
    QVERIFY(secondChecked);
}

void TestDatabasesCreate::defaultPasswordFromSettings()
{
    {
        // The password is written through a handle on the same store the dialog reads. The braces
        // end the handle before the dialog is built.
        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true));
        reg.writeString(QStringLiteral("DefaultPassword"), QStringLiteral("s3cret"));
    }
    ScriptedPrompt prompt;
    TfrmDatabasesCreate d(prompt, *FStore);
    // "s3cret" shows in the password box, and as six asterisks in the settings box.
    verifyInitial(d, QStringLiteral("s3cret"));
}

void TestDatabasesCreate::settingsBoxFollowsTheBoxes()
{
    ScriptedPrompt prompt;
    TfrmDatabasesCreate d(prompt, *FStore);
    // A character set adds an lc_ctype line: "NONE" here, after the nine-asterisk default
    // password.
    typeInto(d.cEditCharacterSet->lineEdit(), QStringLiteral("NONE"));
    QCOMPARE(d.EditMemo->toPlainText(),
             QStringLiteral("user_name=SYSDBA\npassword=*********\nlc_ctype=NONE"));
    // An empty user name drops the user_name line. The three-letter password "abc" shows as three
    // asterisks.
    typeInto(d.cEditUserName, QString());
    typeInto(d.cEditPassword, QStringLiteral("abc"));
    QCOMPARE(d.EditMemo->toPlainText(), QStringLiteral("password=***\nlc_ctype=NONE"));
    // Choosing from the list updates the settings box just as typing does.
    d.cEditCharacterSet->setCurrentIndex(d.cEditCharacterSet->findText(QStringLiteral("KOI8R")));
    QCOMPARE(d.EditMemo->toPlainText(), QStringLiteral("password=***\nlc_ctype=KOI8R"));
}

void TestDatabasesCreate::browseForNewFile()
{
    FilterPrompt prompt;
    TfrmDatabasesCreate d(prompt, *FStore);
    // The first browse sets the box to the picked file. The second returns an empty name, as on
    // cancel, and the box keeps its text.
    prompt.expectFile(file(QStringLiteral("picked.fdb")));
    d.cEditDatabaseButton->trigger();
    QCOMPARE(d.cEditDatabase->text(), file(QStringLiteral("picked.fdb")));
    prompt.expectFile(QString());
    d.cEditDatabaseButton->trigger();
    QCOMPARE(d.cEditDatabase->text(), file(QStringLiteral("picked.fdb")));

    QCOMPARE(prompt.kinds(), (QList<Kind>{Kind::SaveFile, Kind::SaveFile}));
    // The details of a save-file call hold the starting folder. It is empty the first time,
    // because the box was empty then.
    QVERIFY(prompt.calls().at(0).details.isEmpty());
    QCOMPARE(prompt.calls().at(1).details, FDir->path()); // starts where the last file is
    QCOMPARE(prompt.filters, QStringList(2, TfrmDatabasesCreate::FileFilter));
}

// Typed longer than a profile's 20 characters, the user name and password are cut in the
// boxes, so the database is made with what the registered profile then holds.
void TestDatabasesCreate::userAndPasswordHoldWhatAProfileHolds()
{
    const QString path = file(QStringLiteral("long.fdb"));
    const QString longUser = QStringLiteral("SYSDBA_WITH_A_LONG_NAME_X"); // 25 characters
    // The password is 25 characters, like the user name.
    const QString longPassword = QStringLiteral("abcdefghijklmnopqrstuvwxy");
    ScriptedPrompt prompt;
    auto d = manager(prompt);
    QString user, password, statement;
    prompt.expectModal([&](QDialog& dialog) {
        auto& create = static_cast<TfrmDatabasesCreate&>(dialog);
        fill(create, {.name = QStringLiteral("Long"),
                      .database = path,
                      .user = longUser,
                      .password = longPassword,
                      .charset = QStringLiteral("NONE"),
                      .registerIt = true});
        user = create.cEditUserName->text();
        password = create.cEditPassword->text();
        statement = create.createStatement();
        create.BtnConnect->click();
        return create.result();
    });
    d->BtnCreate->click();

    // Only the first 20 characters of each reach the boxes.
    QCOMPARE(user, longUser.left(20));
    QCOMPARE(password, longPassword.left(20));
    // The cut password closes its quote and then ends the statement's line.
    QVERIFY2(statement.contains(QStringLiteral("PASSWORD '") + longPassword.left(20) + QStringLiteral("'\n")),
             qPrintable(statement));
    // The registered profile holds the same cut user name and password that the database was
    // created with.
    QCOMPARE(FTable->asString(QStringLiteral("DbUserName")), user);
    QCOMPARE(FTable->asString(QStringLiteral("DbPassword")), password);
}

// QTEST_MAIN builds a full application object, which the dialogs need.
QTEST_MAIN(TestDatabasesCreate)
#include "tst_databasescreate.moc"
