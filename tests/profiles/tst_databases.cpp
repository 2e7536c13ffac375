// The database manager over a profile table in memory, with the profile rules attached.
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "ScriptedPrompt.h"
#include "SettingsStore.h"
#include "TfrmDatabases.h"
#include "TfrmDatabasesCreate.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using Kind = ScriptedPrompt::Kind;

namespace {

// Field values for one profile row. Defaults describe a local profile on localhost over TCP with
// the usual administrator login, so a test names only the fields it changes through designated
// initializers.
struct Profile
{
    int id = -1; // -1: no id, as for a profile added during the run
    QString name = {};
    QString type = QStringLiteral("L");
    QString server = QStringLiteral("localhost");
    QString protocol = QStringLiteral("TCP");
    QString database = {};
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("masterkey");
    QString charset = {};
};

// Remembers the filter of every file dialog, which ScriptedPrompt does not record.
class FilterPrompt : public ScriptedPrompt
{
public:
    // One entry per file dialog call, in call order. browseForDatabase reads the first entry with
    // value(0), and browseFiltersMatchBothCases copies the whole list out of a Manager.
    QStringList filters;

    // Records the filter before delegating, so the filter is kept even when the scripted answer is
    // an empty string, as in a cancelled dialog.
    QString openFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        filters << filter;
        return ScriptedPrompt::openFileName(title, dir, filter);
    }
    QString saveFileName(const QString& title, const QString& dir, const QString& filter) override
    {
        filters << filter;
        return ScriptedPrompt::saveFileName(title, dir, filter);
    }
};

// A manager shown (not modal) over a table; the dialog goes before the table it hooks.
struct Manager
{
    // Members are destroyed in reverse order of declaration, so dialog, declared after table and
    // prompt, is destroyed first and can still undo its hooks on a live table. Declaring dialog
    // above table would reverse that.
    TMemTable table{QStringLiteral("cdsDatabases"), TableDefs::profiles()};
    FilterPrompt prompt;
    std::unique_ptr<TfrmDatabases> dialog;
    // Counts calls of the refusal callback given to attachRules. emptyNameBlocksClosing only
    // checks that it is above zero, not an exact count.
    int nameRefusals = 0;

    // The order matters. Rules go on before any row is added, so each post in add is checked by
    // them. Rows and the starting position come before the dialog, so it opens on the chosen
    // profile. moveTo is skipped on an empty list.
    Manager(SettingsStore& store, const QList<Profile>& profiles, int current = 0)
    {
        // The first callback supplies the password a new profile starts with: after New, the
        // password box shows "plumbrook". The second counts each refusal of a name.
        Profiles::attachRules(
            table, [] { return QStringLiteral("plumbrook"); }, [this] { ++nameRefusals; });
        for (const Profile& p : profiles)
            add(p);
        if (!profiles.isEmpty())
            table.moveTo(current);
        dialog = std::make_unique<TfrmDatabases>(table, prompt, store);
        dialog->show();
    }

    // Appends, fills every field, then posts. id is written only when it is zero or more, so the
    // default -1 leaves it to the table. A refused post, such as an empty DbName under the rules,
    // aborts the whole run with qFatal rather than failing one test.
    void add(const Profile& p)
    {
        table.append();
        if (p.id >= 0)
            table.setValue(QStringLiteral("id"), p.id);
        table.setValue(QStringLiteral("DbName"), p.name);
        table.setValue(QStringLiteral("DbType"), p.type);
        table.setValue(QStringLiteral("DbServer"), p.server);
        table.setValue(QStringLiteral("DbProtocol"), p.protocol);
        table.setValue(QStringLiteral("DbDatabase"), p.database);
        table.setValue(QStringLiteral("DbUserName"), p.user);
        table.setValue(QStringLiteral("DbPassword"), p.password);
        table.setValue(QStringLiteral("DbCharacterSet"), p.charset);
        if (!table.post())
            qFatal("test profile refused");
    }

    // Reads one field from every row by row index, in table order, each value converted to a
    // string. An empty table gives an empty list, and numeric ids come back as "0", "1", "2".
    QStringList column(const QString& field) const
    {
        QStringList values;
        for (int row = 0; row < table.recordCount(); ++row)
            values << table.valueAt(row, table.fieldIndex(field)).toString();
        return values;
    }

    // Value of the field in the row the table is currently on, as a string.
    QString current(const QString& field) const { return table.asString(field); }

    // Types into a box the way a user does, so the box's edit signals fire.
    static void retype(QLineEdit* edit, const QString& text)
    {
        // Focus and select-all come first, so the single Backspace removes the whole old text.
        // With an empty text only the Backspace is sent, which is how tests clear a box and
        // trigger the empty-name rule.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Clicks the centre of the row's first cell on the viewport, as a mouse would, so the grid's
    // own selection handling runs rather than a direct move of the table.
    void clickRow(int row)
    {
        QTableView* grid = dialog->DBGrid1;
        const QModelIndex index = grid->model()->index(row, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        // A refused move puts the grid back once the click is over.
        QCoreApplication::processEvents();
    }
};

// Three local profiles with ids 0, 1 and 2, named Alpha, Beta and Gamma, each with its own
// database path under /data.
QList<Profile> threeProfiles()
{
    return {{.id = 0, .name = QStringLiteral("Alpha"), .database = QStringLiteral("/data/alpha.fdb")},
            {.id = 1, .name = QStringLiteral("Beta"), .database = QStringLiteral("/data/beta.fdb")},
            {.id = 2, .name = QStringLiteral("Gamma"), .database = QStringLiteral("/data/gamma.fdb")}};
}

// Formats every recorded prompt call into text for QVERIFY2 failure messages.
QString describe(const ScriptedPrompt& prompt)
{
    return ScriptedPrompt::describe(prompt.calls());
}

// The ways a dialog can be told to close.
void closeBy(TfrmDatabases& dialog, const QString& how)
{
    // "enter" presses Return in the name box, relying on BtnConnect being the default button.
    // "window" calls close() directly. Any other word aborts the run, so a misspelt data row
    // cannot pass silently.
    if (how == QLatin1String("save"))
        dialog.BtnConnect->click();
    else if (how == QLatin1String("cancel"))
        dialog.BtnCancel->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(dialog.EditName, Qt::Key_Return);
    else if (how == QLatin1String("window"))
        dialog.close();
    else
        qFatal("unknown way of closing");
}

} // namespace

// init and cleanup rebuild FDir and FStore around every test function and every data row, so no
// settings file or created file is shared between them.
class TestDatabases : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Backed by a settings file inside FDir, so it must not outlive that folder.
    std::unique_ptr<SettingsStore> FStore;

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>(); // a fresh folder: no file or setting carries over
        QVERIFY(FDir->isValid());
        // The settings file lives in the fresh folder, so every placement, version and profile
        // list starts absent.
        FStore = std::make_unique<SettingsStore>(FDir->filePath(QStringLiteral("settings.json")));
    }
    void cleanup()
    {
        // The store is dropped before the folder, so it is gone before QTemporaryDir removes the
        // directory holding its file.
        FStore.reset();
        FDir.reset();
    }

    void showsTheFormAndTheCurrentProfile();
    void newProfileIsKeptOnlyWhenTouched_data();
    void newProfileIsKeptOnlyWhenTouched();
    void editPendingAtOpenIsPosted_data();
    void editPendingAtOpenIsPosted();
    void upAndDown_data();
    void upAndDown();
    void newProfilesMoveBeforeASave_data();
    void newProfilesMoveBeforeASave();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void emptyNameBlocksClosing_data();
    void emptyNameBlocksClosing();
    void emptyNameBlocksLeavingTheProfile_data();
    void emptyNameBlocksLeavingTheProfile();
    void gridRowChoosesProfile();
    void typeSwitch_data();
    void typeSwitch();
    void protocolChoiceIsWritten();
    void settingsBox_data();
    void settingsBox();
    void doubleClickActsAsSave();
    void browseForDatabase_data();
    void browseForDatabase();
    void browseFiltersMatchBothCases_data();
    void browseFiltersMatchBothCases();
    void placementKeptUnderDatabases();
    void emptyList_data();
    void emptyList();
    void tableHooksRestoredWhenClosed();
};

// Opens on the second profile, a remote one using NamedPipe, and checks the labels, limits and
// widget states, then moves to the local profile by a grid click.
void TestDatabases::showsTheFormAndTheCurrentProfile()
{
    Manager m(*FStore,
              {{.id = 0, .name = QStringLiteral("Local one"), .database = QStringLiteral("/d/one.fdb")},
               {.id = 1,
                .name = QStringLiteral("Remote one"),
                .type = QStringLiteral("R"),
                .server = QStringLiteral("db1"),
                .protocol = QStringLiteral("NamedPipe"),
                .database = QStringLiteral("C:\\data\\shop.fdb"),
                .charset = QStringLiteral("WIN1252")}},
              1);
    TfrmDatabases& d = *m.dialog;
    // Showing profiles is no change to them.
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    // recNo is 1 because the Manager was given 1 as the current row.
    QCOMPARE(m.table.recNo(), 1);
    QCOMPARE(d.windowTitle(), QStringLiteral("Databases"));
    QCOMPARE(d.GroupConnection->title(), QStringLiteral(" Connection "));
    QCOMPARE(d.GroupParameters->title(), QStringLiteral(" Database Parameters "));
    QCOMPARE(d.BtnConnect->text(), QStringLiteral("Save"));
    QCOMPARE(d.BtnCancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(d.BtnNew->text(), QStringLiteral("New"));
    QCOMPARE(d.BtnDelete->text(), QStringLiteral("Delete"));
    QCOMPARE(d.BtnCreate->text(), QStringLiteral("Create"));
    QCOMPARE(d.EditTypeLocal->text(), QStringLiteral("&Local"));
    QCOMPARE(d.EditTypeRemote->text(), QStringLiteral("&Remote"));
    QVERIFY(d.BtnConnect->isDefault());
    // The grid shows a single column headed "Databases", one row per profile.
    QCOMPARE(d.DBGrid1->model()->columnCount(), 1);
    QCOMPARE(d.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Databases"));
    QCOMPARE(d.DBGrid1->model()->rowCount(), 2);
    QCOMPARE(d.DBGrid1->currentIndex().row(), 1);
    QCOMPARE(d.EditName->maxLength(), 40);
    QCOMPARE(d.EditCharacterSet->lineEdit()->maxLength(), 10);
    // The character-set list holds exactly the entries of Profiles::characterSets, and the
    // protocol list holds three choices.
    QCOMPARE(d.EditCharacterSet->count(), Profiles::characterSets().size());
    QCOMPARE(d.EditProtocol->count(), 3);
    QCOMPARE(d.EditPassword->echoMode(), QLineEdit::Password);
    QVERIFY(d.DBEdit1->isReadOnly());

    // The remote profile is shown and its server boxes are open.
    QCOMPARE(d.EditName->text(), QStringLiteral("Remote one"));
    QVERIFY(d.EditTypeRemote->isChecked());
    QCOMPARE(d.EditServer->text(), QStringLiteral("db1"));
    QCOMPARE(d.EditProtocol->currentText(), QStringLiteral("NamedPipe"));
    QCOMPARE(d.EditCharacterSet->currentText(), QStringLiteral("WIN1252"));
    // The connection line for a remote NamedPipe profile is two backslashes, the server, one
    // backslash, then the database. Server db1 with C:\data\shop.fdb gives \\db1\C:\data\shop.fdb.
    QCOMPARE(d.DBEdit1->text(), QStringLiteral("\\\\db1\\C:\\data\\shop.fdb"));
    QVERIFY(d.EditServer->isEnabled());
    QVERIFY(d.EditProtocol->isEnabled());
    // The browse button's icon is entry 1 of images() for a remote profile and entry 0 for a local
    // one, compared by cacheKey.
    QCOMPARE(d.EditDatabaseButton->icon().cacheKey(), d.images().at(1).cacheKey());

    // Another row shows the other profile, with the server boxes locked.
    m.clickRow(0);
    QCOMPARE(m.table.recNo(), 0);
    QCOMPARE(d.EditName->text(), QStringLiteral("Local one"));
    QVERIFY(d.EditTypeLocal->isChecked());
    // For a local profile the connection line is just the database path.
    QCOMPARE(d.DBEdit1->text(), QStringLiteral("/d/one.fdb"));
    QVERIFY(!d.EditServer->isEnabled());
    QVERIFY(!d.EditProtocol->isEnabled());
    QCOMPARE(d.EditDatabaseButton->icon().cacheKey(), d.images().at(0).cacheKey());
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    // Nothing in this test may raise a prompt. The recorded calls are printed if one does.
    QVERIFY2(m.prompt.calls().isEmpty(), qPrintable(describe(m.prompt)));
}

// typed empty means the name is left alone. closing is a word understood by closeBy. names is the
// expected DbName column after closing.
void TestDatabases::newProfileIsKeptOnlyWhenTouched_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QStringList>("names");

    const QStringList two{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    QTest::newRow("untouched, save") << QString() << "save" << two;
    QTest::newRow("untouched, cancel") << QString() << "cancel" << two;
    QTest::newRow("named, save") << "Shop"
                                 << "save" << (two + QStringList{QStringLiteral("Shop")});
    QTest::newRow("named, escape") << "Shop"
                                   << "escape" << (two + QStringList{QStringLiteral("Shop")});
}

// New must start an insert with defaults and focus on the name. An untouched new row is dropped on
// any close. A named row is kept even when the dialog is left with Escape. A named row without a
// database cannot be saved.
void TestDatabases::newProfileIsKeptOnlyWhenTouched()
{
    QFETCH(QString, typed);
    QFETCH(QString, closing);
    QFETCH(QStringList, names);

    Manager m(*FStore, threeProfiles().mid(0, 2));
    TfrmDatabases& d = *m.dialog;
    d.BtnNew->click();
    QCOMPARE(m.table.state(), TMemTable::State::Insert);
    QCOMPARE(d.focusWidget(), d.EditName);
    // A new profile's default name is "Untiteled".
    QCOMPARE(d.EditName->text(), QStringLiteral("Untiteled"));
    QVERIFY(d.EditTypeLocal->isChecked());
    QCOMPARE(d.EditServer->text(), QStringLiteral("localhost"));
    QCOMPARE(d.EditPassword->text(), QStringLiteral("plumbrook"));
    // Two profiles but three grid rows: the pending new row is shown in the grid.
    QCOMPARE(d.DBGrid1->model()->rowCount(), 3);
    if (!typed.isEmpty())
        Manager::retype(d.EditName, typed);

    closeBy(d, closing);
    // Only a named profile closed with Save reaches this branch, since Escape keeps the row
    // without the warning.
    if (!typed.isEmpty() && closing == QLatin1String("save")) {
        // Saved without a database there is nothing to connect to: the dialog says so and stays.
        QVERIFY(d.isVisible());
        QCOMPARE(m.prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Warning});
        QCOMPARE(m.column(QStringLiteral("DbName")), names);
        return;
    }
    QVERIFY(!d.isVisible());
    // Save gives Accepted; cancel and escape give Rejected.
    QCOMPARE(d.result(), int(closing == QLatin1String("save") ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    QCOMPARE(m.column(QStringLiteral("DbName")), names);
    QVERIFY2(m.prompt.calls().isEmpty(), qPrintable(describe(m.prompt)));
}

void TestDatabases::editPendingAtOpenIsPosted_data()
{
    QTest::addColumn<QString>("closing");
    QTest::newRow("save") << "save";
    QTest::newRow("cancel") << "cancel";
}

// Builds the table by hand instead of using Manager, because the insert must still be pending when
// the dialog opens, and Manager::add posts every row.
void TestDatabases::editPendingAtOpenIsPosted()
{
    QFETCH(QString, closing);
    // How the manager is opened on a database file without a profile: a new profile,
    // its database set, still in editing.
    TMemTable table(QStringLiteral("cdsDatabases"), TableDefs::profiles());
    // Only the default-password callback is given here, since this test does not count refusals.
    Profiles::attachRules(table, [] { return QStringLiteral("plumbrook"); });
    table.append();
    table.setValue(QStringLiteral("DbDatabase"), QStringLiteral("/srv/new.fdb"));
    FilterPrompt prompt;
    {
        // The inner scope destroys the dialog before the table is checked, so the checks see the
        // table as the dialog leaves it.
        TfrmDatabases d(table, prompt, *FStore);
        d.show();
        QCOMPARE(d.EditName->text(), QStringLiteral("Untiteled"));
        QCOMPARE(d.EditDatabase->text(), QStringLiteral("/srv/new.fdb"));
        closeBy(d, closing);
        QVERIFY(!d.isVisible());
    }
    // With Save or Cancel alike, the pending row ends up posted: one record, browsing.
    QCOMPARE(table.state(), TMemTable::State::Browse);
    QCOMPARE(table.recordCount(), 1);
    // DataBaseName holds the connection line. For a local profile it equals the database path, as
    // here.
    QCOMPARE(table.asString(QStringLiteral("DataBaseName")), QStringLiteral("/srv/new.fdb"));
}

// moves is a string of U and D clicks. order is the expected names afterwards, and current the
// expected recNo. For example, "UU" from row 2 moves Gamma to row 1, then to row 0.
void TestDatabases::upAndDown_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("current");

    const QList<int> numbered{0, 1, 2};
    QTest::newRow("third up twice becomes first")
        << numbered << 2 << "UU" << QStringList{"Gamma", "Alpha", "Beta"} << 0;
    QTest::newRow("third up once") << numbered << 2 << "U" << QStringList{"Alpha", "Gamma", "Beta"} << 1;
    QTest::newRow("first down") << numbered << 0 << "D" << QStringList{"Beta", "Alpha", "Gamma"} << 1;
    QTest::newRow("up on first") << numbered << 0 << "U" << QStringList{"Alpha", "Beta", "Gamma"} << 0;
    QTest::newRow("down on last") << numbered << 2 << "D" << QStringList{"Alpha", "Beta", "Gamma"} << 2;
    QTest::newRow("there and back") << numbered << 1 << "DU" << QStringList{"Alpha", "Beta", "Gamma"} << 1;
    // Equal numbers (as a store edited by hand may hold) keep their order.
    QTest::newRow("equal numbers stay")
        << QList<int>{0, 1, 1} << 2 << "U" << QStringList{"Alpha", "Beta", "Gamma"} << 2;
}

void TestDatabases::upAndDown()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, start);
    QFETCH(QString, moves);
    QFETCH(QStringList, order);
    QFETCH(int, current);

    QList<Profile> profiles = threeProfiles();
    // Overrides each profile's id with the data row's numbers before the Manager posts them.
    for (int i = 0; i < profiles.size(); ++i)
        profiles[i].id = ids.at(i);
    Manager m(*FStore, profiles, start);
    const QStringList databasesBefore = m.column(QStringLiteral("DbDatabase"));
    const QStringList idsBefore = m.column(QStringLiteral("id"));
    const QString moved = m.current(QStringLiteral("DbName"));

    // Each character clicks one button: U clicks BtnUp, anything else clicks BtnDown.
    for (const QChar move : moves)
        (move == u'U' ? m.dialog->BtnUp : m.dialog->BtnDown)->click();

    QCOMPARE(m.column(QStringLiteral("DbName")), order);
    QCOMPARE(m.table.recNo(), current);
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    // Whole profiles travel; each place keeps its number, so saving stores the new order.
    QCOMPARE(m.column(QStringLiteral("id")), idsBefore);
    // The database column must follow its name. Each row's path is looked up by the name's place
    // in the original Alpha, Beta, Gamma order.
    const QStringList original{"Alpha", "Beta", "Gamma"};
    for (int row = 0; row < order.size(); ++row)
        QCOMPARE(m.column(QStringLiteral("DbDatabase")).at(row),
                 databasesBefore.at(original.indexOf(order.at(row))));
    QCOMPARE(m.dialog->EditName->text(), order.at(current));
    QCOMPARE(m.dialog->DBGrid1->currentIndex().row(), current);
    QCOMPARE(order.at(current), moved); // the profile moved stays current

    // "Save", then the list stored and read back: the new order holds, numbered from 00.
    m.dialog->BtnConnect->click();
    QVERIFY(!m.dialog->isVisible());
    // The protector keeps its key file in the temporary folder and uses fixed machine bytes, so
    // save and load below use the same key.
    const PasswordProtector protector(FDir->filePath(QStringLiteral("key")), QByteArray("test machine"));
    Profiles::save(*FStore, protector, m.table);
    TMemTable reloaded(QStringLiteral("cdsDatabases"), TableDefs::profiles());
    // The reloaded table gets the same rules as the caller's table before load fills it.
    Profiles::attachRules(reloaded, [] { return QStringLiteral("plumbrook"); });
    Profiles::load(*FStore, protector, reloaded);
    QStringList names;
    QStringList numbers;
    for (int row = 0; row < reloaded.recordCount(); ++row) {
        names << reloaded.valueAt(row, reloaded.fieldIndex(QStringLiteral("DbName"))).toString();
        numbers << reloaded.valueAt(row, reloaded.fieldIndex(QStringLiteral("id"))).toString();
    }
    QCOMPARE(names, order);
    // After a reload the ids are 0, 1, 2 in row order, even for the row that started with equal
    // numbers.
    QCOMPARE(numbers, (QStringList{"0", "1", "2"}));
}

// Alpha and Beta are stored, then Delta and Epsilon are added in the dialog, leaving Epsilon
// current. "U" swaps it with Delta, "UUU" carries it to the top, and "D" on the last row changes
// nothing.
void TestDatabases::newProfilesMoveBeforeASave_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("last new up past the other new")
        << "U" << QStringList{"Alpha", "Beta", "Epsilon", "Delta"};
    QTest::newRow("last new up to the top") << "UUU" << QStringList{"Epsilon", "Alpha", "Beta", "Delta"};
    QTest::newRow("down on the last new") << "D" << QStringList{"Alpha", "Beta", "Delta", "Epsilon"};
}

void TestDatabases::newProfilesMoveBeforeASave()
{
    QFETCH(QString, moves);
    QFETCH(QStringList, order);

    Manager m(*FStore, threeProfiles().mid(0, 2));
    TfrmDatabases& d = *m.dialog;
    // Each new profile gets a name and a database, so it is complete and kept when the next New or
    // a move leaves it.
    for (const QString& name : {QStringLiteral("Delta"), QStringLiteral("Epsilon")}) {
        d.BtnNew->click();
        Manager::retype(d.EditName, name);
        Manager::retype(d.EditDatabase, QStringLiteral("/data/") + name.toLower() + QStringLiteral(".fdb"));
    }
    for (const QChar move : moves)
        (move == u'U' ? d.BtnUp : d.BtnDown)->click();

    QCOMPARE(m.column(QStringLiteral("DbName")), order);
    // Whatever the moves, the profile being moved stays current and keeps its database.
    QCOMPARE(m.current(QStringLiteral("DbName")), QStringLiteral("Epsilon"));
    QCOMPARE(d.EditName->text(), QStringLiteral("Epsilon"));
    QCOMPARE(m.current(QStringLiteral("DbDatabase")), QStringLiteral("/data/epsilon.fdb"));

    // Saving after the moves and reading the list back must give the same order, so the moves
    // reach the stored list.
    d.BtnConnect->click();
    QVERIFY(!d.isVisible());
    const PasswordProtector protector(FDir->filePath(QStringLiteral("key")), QByteArray("test machine"));
    Profiles::save(*FStore, protector, m.table);
    TMemTable reloaded(QStringLiteral("cdsDatabases"), TableDefs::profiles());
    Profiles::attachRules(reloaded, [] { return QStringLiteral("plumbrook"); });
    Profiles::load(*FStore, protector, reloaded);
    QStringList names;
    for (int row = 0; row < reloaded.recordCount(); ++row)
        names << reloaded.valueAt(row, reloaded.fieldIndex(QStringLiteral("DbName"))).toString();
    QCOMPARE(names, order);
}

// yes is the scripted answer, and database is Beta's database. fresh clicks New first, so the
// question names the new profile. names is the expected list afterwards.
void TestDatabases::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("names");

    const QString beta = QStringLiteral("Deseja apagar o banco de dados Beta ?");
    const QStringList all{"Alpha", "Beta", "Gamma"};
    QTest::newRow("yes") << true << "/data/beta.fdb" << false << beta << QStringList{"Alpha", "Gamma"};
    QTest::newRow("no") << false << "/data/beta.fdb" << false << beta << all;
    // The disconnected entry is never deleted, whatever the answer.
    QTest::newRow("disconnected entry") << true << "<< Disconnected >>" << false << beta << all;
    // A new profile not yet posted goes by being dropped.
    QTest::newRow("new profile") << true << "/data/beta.fdb" << true
                                 << "Deseja apagar o banco de dados Untiteled ?" << all;
}

// Starts on Beta, so the question text names it unless a new profile was started first.
void TestDatabases::deleteAsksFirst()
{
    QFETCH(bool, yes);
    QFETCH(QString, database);
    QFETCH(bool, fresh);
    QFETCH(QString, question);
    QFETCH(QStringList, names);

    QList<Profile> profiles = threeProfiles();
    profiles[1].database = database;
    Manager m(*FStore, profiles, 1);
    if (fresh)
        m.dialog->BtnNew->click();
    // The answer is scripted before the click, since the question is asked during it.
    m.prompt.expectYesNo(yes);
    m.dialog->BtnDelete->click();

    // Exactly one yes/no question, even when the row is kept whatever the answer.
    QCOMPARE(m.prompt.kinds(), QList<Kind>{Kind::YesNo});
    QCOMPARE(m.prompt.calls().at(0).text, question);
    // Every case ends browsing, whether the row was deleted, kept or a pending insert dropped.
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    QCOMPARE(m.column(QStringLiteral("DbName")), names);
    // Grid rows, the name box and the grid's current row must all match the table after the
    // delete.
    QCOMPARE(m.dialog->DBGrid1->model()->rowCount(), names.size());
    QCOMPARE(m.dialog->EditName->text(), m.current(QStringLiteral("DbName")));
    QCOMPARE(m.dialog->DBGrid1->currentIndex().row(), m.table.recNo());
}

void TestDatabases::emptyNameBlocksClosing_data()
{
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("result");
    QTest::newRow("save") << "save" << int(QDialog::Accepted);
    QTest::newRow("enter") << "enter" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "cancel" << int(QDialog::Rejected);
    QTest::newRow("escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("window close") << "window" << int(QDialog::Rejected);
}

// Clears the name of the middle profile, then tries to close. The dialog must stay with the edit
// pending. After a valid name is typed, the same way of closing must work and post the rename.
void TestDatabases::emptyNameBlocksClosing()
{
    QFETCH(QString, closing);
    QFETCH(int, result);

    Manager m(*FStore, threeProfiles(), 1);
    TfrmDatabases& d = *m.dialog;
    // Clearing the name starts an edit with an empty DbName, which the rules refuse to post.
    Manager::retype(d.EditName, QString());
    QCOMPARE(m.table.state(), TMemTable::State::Edit);
    QVERIFY(m.current(QStringLiteral("DbName")).isEmpty());

    // -1 is a result no close gives, so finding it unchanged shows the dialog did not finish at
    // all.
    d.setResult(-1);
    // Focus is moved off the name first, so finding it back on EditName proves the dialog returned
    // it there.
    d.BtnCancel->setFocus();
    closeBy(d, closing);
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), -1);
    QCOMPARE(d.focusWidget(), d.EditName);
    QCOMPARE(m.table.state(), TMemTable::State::Edit);
    // The refusal reaches the Manager's callback and not the prompt, which records no call.
    QVERIFY(m.nameRefusals > 0);
    QVERIFY2(m.prompt.calls().isEmpty(), qPrintable(describe(m.prompt)));

    Manager::retype(d.EditName, QStringLiteral("Renamed"));
    closeBy(d, closing);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), result);
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    // Cancel, Escape and closing the window also keep the rename, since the edit is posted before
    // the dialog closes.
    QCOMPARE(m.column(QStringLiteral("DbName")), (QStringList{"Alpha", "Renamed", "Gamma"}));
}

void TestDatabases::emptyNameBlocksLeavingTheProfile_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("grid row") << "row";
    QTest::newRow("up") << "up";
    QTest::newRow("down") << "down";
    QTest::newRow("new") << "new";
}

// With the name cleared on the middle profile, each way of leaving it must fail. The table stays
// on row 1 in Edit with three rows, and focus comes back to the name.
void TestDatabases::emptyNameBlocksLeavingTheProfile()
{
    QFETCH(QString, action);

    Manager m(*FStore, threeProfiles(), 1);
    TfrmDatabases& d = *m.dialog;
    Manager::retype(d.EditName, QString());
    // Focus is moved to the grid, so the later focus check shows the dialog moved it back.
    d.DBGrid1->setFocus();
    if (action == QLatin1String("row"))
        m.clickRow(2);
    else if (action == QLatin1String("up"))
        d.BtnUp->click();
    else if (action == QLatin1String("down"))
        d.BtnDown->click();
    else
        d.BtnNew->click();

    QCOMPARE(m.table.recNo(), 1);
    QCOMPARE(m.table.state(), TMemTable::State::Edit);
    QCOMPARE(m.table.recordCount(), 3);
    QCOMPARE(d.DBGrid1->currentIndex().row(), 1);
    QCOMPARE(d.focusWidget(), d.EditName);
    QVERIFY2(m.prompt.calls().isEmpty(), qPrintable(describe(m.prompt)));
}

void TestDatabases::gridRowChoosesProfile()
{
    Manager m(*FStore, threeProfiles(), 0);
    TfrmDatabases& d = *m.dialog;
    // An edit is posted when another row is chosen; an untouched new profile is dropped.
    Manager::retype(d.EditDatabase, QStringLiteral("/data/alpha2.fdb"));
    QCOMPARE(d.DBEdit1->text(), QStringLiteral("/data/alpha2.fdb"));
    m.clickRow(2);
    QCOMPARE(m.table.recNo(), 2);
    QCOMPARE(d.EditName->text(), QStringLiteral("Gamma"));
    QCOMPARE(m.column(QStringLiteral("DbDatabase")).at(0), QStringLiteral("/data/alpha2.fdb"));

    // recordCount stays 3 while the new row is pending. Clicking another row drops the untouched
    // new row and leaves the count at 3.
    d.BtnNew->click();
    QCOMPARE(m.table.recordCount(), 3);
    m.clickRow(1);
    QCOMPARE(m.table.recordCount(), 3);
    QCOMPARE(m.table.recNo(), 1);
    QCOMPARE(d.EditName->text(), QStringLiteral("Beta"));
}

// Switching to local resets the server to localhost. Switching to remote keeps db1, and the TCP
// connection line is the server, a colon, then the path: db1:/data/beta.fdb.
void TestDatabases::typeSwitch_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("editFirst");
    QTest::addColumn<QString>("newType");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("connection");

    QTest::newRow("remote to local while editing") << "R" << true << "L"
                                                   << "localhost"
                                                   << "/data/beta.fdb";
    QTest::newRow("remote to local from browsing") << "R" << false << "L"
                                                   << "localhost"
                                                   << "/data/beta.fdb";
    QTest::newRow("local to remote") << "L" << false << "R"
                                     << "db1"
                                     << "db1:/data/beta.fdb";
}

void TestDatabases::typeSwitch()
{
    QFETCH(QString, type);
    QFETCH(bool, editFirst);
    QFETCH(QString, newType);
    QFETCH(QString, server);
    QFETCH(QString, connection);

    QList<Profile> profiles = threeProfiles();
    // Beta gets server db1 whatever its type, so the switch shows whether the server is reset or
    // kept.
    profiles[1].type = type;
    profiles[1].server = QStringLiteral("db1");
    Manager m(*FStore, profiles, 1);
    TfrmDatabases& d = *m.dialog;
    QCOMPARE(d.EditServer->isEnabled(), type == QLatin1String("R"));
    // Starting an edit first covers a switch made while editing as well as one made while
    // browsing.
    if (editFirst)
        Manager::retype(d.EditUserName, QStringLiteral("ADMIN"));

    const bool remote = newType == QLatin1String("R");
    (remote ? d.EditTypeRemote : d.EditTypeLocal)->click();
    // The switch itself starts an edit when the table was browsing.
    QCOMPARE(m.table.state(), TMemTable::State::Edit);
    QCOMPARE(m.current(QStringLiteral("DbType")), newType);
    QCOMPARE(m.current(QStringLiteral("DbServer")), server);
    QCOMPARE(d.EditServer->text(), server);
    QCOMPARE(d.EditServer->isEnabled(), remote);
    QCOMPARE(d.EditProtocol->isEnabled(), remote);
    QCOMPARE(d.DBEdit1->text(), connection);
    QCOMPARE(d.EditDatabaseButton->icon().cacheKey(), d.images().at(remote ? 1 : 0).cacheKey());

    // After Save, the type, server and connection line are all written to the row.
    d.BtnConnect->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(m.column(QStringLiteral("DbType")).at(1), newType);
    QCOMPARE(m.column(QStringLiteral("DbServer")).at(1), server);
    QCOMPARE(m.column(QStringLiteral("DataBaseName")).at(1), connection);
}

void TestDatabases::protocolChoiceIsWritten()
{
    QList<Profile> profiles = threeProfiles();
    profiles[0].type = QStringLiteral("R");
    profiles[0].server = QStringLiteral("db1");
    Manager m(*FStore, profiles, 0);
    TfrmDatabases& d = *m.dialog;
    // The combo needs focus for the Down key to reach it.
    d.EditProtocol->setFocus();
    QTest::keyClick(d.EditProtocol, Qt::Key_Down); // TCP -> NamedPipe, as the user chooses it
    QCOMPARE(d.EditProtocol->currentText(), QStringLiteral("NamedPipe"));
    QCOMPARE(m.table.state(), TMemTable::State::Edit);
    QCOMPARE(m.current(QStringLiteral("DbProtocol")), QStringLiteral("NamedPipe"));
    // Changing the protocol to NamedPipe rewrites the connection line in the backslash form, with
    // the Unix path left as is: \\db1\/data/alpha.fdb.
    QCOMPARE(d.DBEdit1->text(), QStringLiteral("\\\\db1\\/data/alpha.fdb"));
}

// Each row gives Gamma's user, password and character set, and the settings lines expected. The
// password shows as one star per character; an empty user or character set leaves out its line,
// and all empty leaves the box empty.
void TestDatabases::settingsBox_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("nine-character password, NONE")
        << "SYSDBA"
        << "ninechars"
        << "NONE" << QStringList{"user_name=SYSDBA", "password=*********", "lc_ctype=NONE"};
    QTest::newRow("no character set") << "SYSDBA"
                                      << "pw" << QString() << QStringList{"user_name=SYSDBA", "password=**"};
    QTest::newRow("no user") << QString() << "pw"
                             << "UTF8" << QStringList{"password=**", "lc_ctype=UTF8"};
    QTest::newRow("nothing") << QString() << QString() << QString() << QStringList{};
}

// Starts on Alpha and checks its settings box, then moves to Gamma and checks the box there.
// Typing one more password character must lengthen the stars by one.
void TestDatabases::settingsBox()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, charset);
    QFETCH(QStringList, lines);

    QList<Profile> profiles = threeProfiles();
    profiles[2].user = user;
    profiles[2].password = password;
    profiles[2].charset = charset;
    Manager m(*FStore, profiles, 0);
    TfrmDatabases& d = *m.dialog;
    // Alpha keeps the defaults: the nine-character default password gives nine stars, and no
    // lc_ctype line appears because the character set is empty.
    QCOMPARE(d.EditMemo->toPlainText(), QStringLiteral("user_name=SYSDBA\npassword=*********"));

    // The box follows the profile shown, and the user's typing.
    m.clickRow(2);
    QCOMPARE(d.EditMemo->toPlainText(), lines.join(u'\n'));
    // keyClicks types at the cursor without clearing, so the password grows by one. An empty
    // password becomes "x", shown as one star.
    QTest::keyClicks(d.EditPassword, QStringLiteral("x"));
    const QStringList typed = d.EditMemo->toPlainText().split(u'\n');
    // Only the password line is checked, so the other lines may be in any state.
    QVERIFY2(typed.contains(QStringLiteral("password=") + QString(password.size() + 1, u'*')),
             qPrintable(typed.join(u'|')));
}

void TestDatabases::doubleClickActsAsSave()
{
    Manager m(*FStore, threeProfiles(), 0);
    TfrmDatabases& d = *m.dialog;
    // The pending rename on Alpha must be posted by the row change that the click causes, before
    // the double click accepts.
    Manager::retype(d.EditName, QStringLiteral("Alpha 2"));
    QTableView* grid = d.DBGrid1;
    const QPoint at = grid->visualRect(grid->model()->index(1, 0)).center();
    // What the window system sends for a double click: press, release, double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);

    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The dialog closes on the double-clicked row, not on the row that was being edited.
    QCOMPARE(m.table.recNo(), 1);
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    QCOMPARE(m.column(QStringLiteral("DbName")), (QStringList{"Alpha 2", "Beta", "Gamma"}));
}

// A local profile asks for a file and takes the chosen path as given, capitals included. An empty
// answer stands for a cancel and leaves the path alone. A remote profile asks nothing.
void TestDatabases::browseForDatabase_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("database");

    QTest::newRow("local, file chosen") << "L"
                                        << "/srv/db/other.FDB" << true << "/srv/db/other.FDB";
    QTest::newRow("local, cancelled") << "L" << QString() << true << "/data/beta.fdb";
    QTest::newRow("remote") << "R"
                            << "/srv/db/other.fdb" << false << "/data/beta.fdb";
}

void TestDatabases::browseForDatabase()
{
    QFETCH(QString, type);
    QFETCH(QString, chosen);
    QFETCH(bool, asked);
    QFETCH(QString, database);

    QList<Profile> profiles = threeProfiles();
    profiles[1].type = type;
    Manager m(*FStore, profiles, 1);
    // The file answer is scripted before the trigger, since the question is asked during it.
    m.prompt.expectFile(chosen);
    m.dialog->EditDatabaseButton->trigger();

    QCOMPARE(m.prompt.kinds(), asked ? QList<Kind>{Kind::OpenFile} : QList<Kind>{});
    QCOMPARE(m.current(QStringLiteral("DbDatabase")), database);
    QCOMPARE(m.dialog->EditDatabase->text(), database);
    // The table is in Edit only when a local profile took a file; a cancel or no question leaves
    // it browsing.
    QCOMPARE(m.table.state(), chosen.isEmpty() || !asked ? TMemTable::State::Browse : TMemTable::State::Edit);
    if (!asked)
        return;
    // The dialog starts in /data, the folder of Beta's current database.
    QCOMPARE(m.prompt.calls().at(0).details, QStringLiteral("/data"));
    // Two entries in the file dialog: the database files, then everything.
    QFileDialog fileDialog;
    fileDialog.setNameFilter(m.prompt.filters.value(0));
    QCOMPARE(fileDialog.nameFilters().size(), 2);
    QVERIFY(fileDialog.nameFilters().at(0).startsWith(QStringLiteral("Banco de dados (ib, gdb, fdb) (")));
    QCOMPARE(fileDialog.nameFilters().at(1), QStringLiteral("All files (*.*) (*)"));
}

void TestDatabases::browseFiltersMatchBothCases_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("manager") << "manager";
    QTest::newRow("creation") << "creation";
}

// The patterns of the first filter entry, as a file dialog that minds case applies them.
void TestDatabases::browseFiltersMatchBothCases()
{
    QFETCH(QString, dialog);
    FilterPrompt prompt;
    // An empty answer, so no file is taken and only the filter is of interest.
    prompt.expectFile(QString());
    if (dialog == QLatin1String("manager")) {
        Manager m(*FStore, threeProfiles());
        m.dialog->EditDatabaseButton->trigger();
        // The manager used its own prompt, so its recorded filters are copied into the local one
        // for the shared checks below.
        prompt.filters = m.prompt.filters;
    } else {
        TfrmDatabasesCreate create(prompt, *FStore);
        create.cEditDatabaseButton->trigger();
    }
    QCOMPARE(prompt.filters.size(), 1);
    QFileDialog fileDialog;
    fileDialog.setNameFilter(prompt.filters.first());
    const QString entry = fileDialog.nameFilters().first();
    // The patterns lie between the last "(" and the final ")". For an entry "X (*.a)", open is 2,
    // so mid(3, 7 - 2 - 2) gives "*.a".
    const qsizetype open = entry.lastIndexOf(u'(');
    const QStringList patterns = entry.mid(open + 1, entry.size() - open - 2).split(u' ', Qt::SkipEmptyParts);

    const QStringList files{"employee.fdb", "SHOP.FDB",   "old.gdb",  "OLD2.GDB",
                            "legacy.ib",    "LEGACY2.IB", "notes.txt"};
    for (const QString& f : files) {
        QFile file(FDir->filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Listing with QDir::CaseSensitive means lower- and upper-case files are matched only if the
    // filter holds a pattern for each case.
    QStringList shown = QDir(FDir->path()).entryList(patterns, QDir::Files | QDir::CaseSensitive, QDir::Name);
    // The first six files, both cases of fdb, gdb and ib, must be listed, and notes.txt must not.
    // They are sorted to match the listing's name order.
    QStringList expected = files.mid(0, 6);
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
}

void TestDatabases::placementKeptUnderDatabases()
{
    // Both dialogs keep their placement in the same key; the version tells whose it is.
    auto storedVersion = [this] {
        SettingsHandle reg(*FStore);
        if (!reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases"), false))
            return -1;
        return reg.valueExists(QStringLiteral("Version")) ? reg.readInteger(QStringLiteral("Version")) : -1;
    };
    {
        Manager m(*FStore, threeProfiles());
        // Even a cancelled manager writes its placement, with version 2.
        m.dialog->BtnCancel->click();
    }
    QCOMPARE(storedVersion(), 2);
    FilterPrompt prompt;
    TfrmDatabasesCreate create(prompt, *FStore);
    QCOMPARE(create.windowTitle(), QStringLiteral("Databases Create"));
    create.show();
    create.BtnCancel->click();
    // The creation dialog then writes version 1 under the same key, replacing the manager's value.
    QCOMPARE(storedVersion(), 1);
}

void TestDatabases::emptyList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("left alone") << QString() << QStringList{};
    // Typing into the empty list starts its first profile, from the defaults.
    QTest::newRow("typed into") << "First" << QStringList{"First"};
}

// On an empty list the buttons do nothing and ask nothing. Typing a name starts a first profile
// with default values, and Save on that profile warns because it has no database.
void TestDatabases::emptyList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, names);

    Manager m(*FStore, {});
    TfrmDatabases& d = *m.dialog;
    QCOMPARE(m.table.state(), TMemTable::State::Browse);
    QVERIFY(d.EditName->text().isEmpty());
    QVERIFY(d.EditMemo->toPlainText().isEmpty());
    QVERIFY(!d.EditServer->isEnabled());
    d.BtnUp->click();
    d.BtnDown->click();
    // The up, down and delete clicks must change nothing and record no prompt, as the check at the
    // end of the untouched case shows.
    d.BtnDelete->click(); // nothing to delete: no question either
    if (!typed.isEmpty()) {
        // The box is already empty, so plain keyClicks is enough and the first character starts
        // the insert.
        QTest::keyClicks(d.EditName, typed);
        QCOMPARE(m.table.state(), TMemTable::State::Insert);
        QCOMPARE(d.EditUserName->text(), QStringLiteral("SYSDBA"));
    }
    d.BtnConnect->click();
    if (!typed.isEmpty()) {
        // A profile without a database is not saved: the dialog says what is missing and stays.
        QVERIFY(d.isVisible());
        QCOMPARE(m.prompt.kinds(), QList<ScriptedPrompt::Kind>{ScriptedPrompt::Kind::Warning});
        QCOMPARE(m.column(QStringLiteral("DbName")), names);
        return;
    }
    QVERIFY(!d.isVisible());
    QCOMPARE(m.column(QStringLiteral("DbName")), names);
    QVERIFY2(m.prompt.calls().isEmpty(), qPrintable(describe(m.prompt)));
}

// A handler set by the caller must keep running while the dialog is open and be the only one left
// after it closes. The table's rules must also survive the dialog.
void TestDatabases::tableHooksRestoredWhenClosed()
{
    TMemTable table(QStringLiteral("cdsDatabases"), TableDefs::profiles());
    Profiles::attachRules(table, [] { return QStringLiteral("plumbrook"); });
    int scrolls = 0;
    // The caller's AfterScroll handler is set before the dialog exists.
    table.AfterScroll = [&scrolls](TMemTable&) { ++scrolls; };
    FilterPrompt prompt;
    {
        TfrmDatabases d(table, prompt, *FStore);
        d.show();
        d.BtnNew->click();
        Manager::retype(d.EditName, QStringLiteral("One"));
        // The second New posts "One" and moves to a new row, so at least two scrolls reach the
        // caller's handler.
        d.BtnNew->click();
        QVERIFY(scrolls >= 2); // the caller's handler still runs while the dialog lives
        // Cancel drops the second, untouched new row, so only "One" is left.
        d.BtnCancel->click();
    }
    QCOMPARE(table.recordCount(), 1);
    scrolls = 0;
    // Exactly one scroll is counted, so no handler from the dialog is still chained in.
    table.first(); // the dialog is gone: only the caller's handler may run now
    QCOMPARE(scrolls, 1);
    // The rules still refuse an empty name after the dialog is gone. cancel then leaves the table
    // browsing.
    table.edit();
    table.setValue(QStringLiteral("DbName"), QString());
    QVERIFY(!table.post());
    table.cancel();
}

// Creates the application object and runs every private slot of TestDatabases, with init and
// cleanup around each test function and data row.
QTEST_MAIN(TestDatabases)
#include "tst_databases.moc"
