// Profile records, their storage in the settings file, and the texts made from a profile.
#include "MemTable.h"
#include "PasswordProtector.h"
#include "Profiles.h"
#include "SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a profile in the older fixed-width form. The field widths 10, 40, 1, 20, 10, 100, 20, 20
// and 10 add up to 231 characters. The leading 10-character field is left blank. Type, protocol,
// user and character set are fixed at R, TCP, SYSDBA and WIN1252, so loading the record should
// yield a remote TCP profile with that character set.
QString older231(const QString& name, const QString& server, const QString& database,
                 const QString& passwordSlot)
{
    using Profiles::FixSize;
    // FixSize pads with spaces or cuts to the exact width, so each field lands at a fixed offset
    // however long the argument is. For example, a 3-character server still takes 20 characters.
    return FixSize(QString(), 10) + FixSize(name, 40) + QStringLiteral("R") + FixSize(server, 20) +
           FixSize(QStringLiteral("TCP"), 10) + FixSize(database, 100) +
           FixSize(QStringLiteral("SYSDBA"), 20) + FixSize(passwordSlot, 20) +
           FixSize(QStringLiteral("WIN1252"), 10);
}

// Builds a profile in the current form through encodeRecord, then writes passwordSlot into the 20
// characters at offset 261. encodeRecord leaves those characters blank, as recordRoundTrip checks.
// With the default empty slot, FixSize yields 20 spaces, so the record stays exactly as encoded.
QString record291(const QString& name, const QString& database, const QString& passwordSlot = {})
{
    Profiles::Record r;
    r.name = name;
    r.type = QStringLiteral("L");
    r.server = QStringLiteral("localhost");
    r.protocol = QStringLiteral("TCP");
    r.database = database;
    r.userName = QStringLiteral("SYSDBA");
    QString text = Profiles::encodeRecord(r);
    // The replaced span and its replacement are both 20 characters, so the record keeps the length
    // encodeRecord gave it.
    text.replace(261, 20, Profiles::FixSize(passwordSlot, 20));
    return text;
}

} // namespace

// Each test gets its own settings file and key file under one temporary directory, plus a fresh
// profile table with the profile rules attached.
class TestProfiles : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Recreated in init for every test, so no settings written by one test are seen by another.
    std::unique_ptr<SettingsStore> FStore;
    std::unique_ptr<PasswordProtector> FProtector;
    std::unique_ptr<TMemTable> FTable;

    // Writes a record under Databases\NN, with n zero-padded to two digits: n=3 gives "03" and
    // n=12 gives "12". The Password value is written only when protectedPassword is non-empty, so
    // most records carry no such value at all.
    void storeProfile(int n, const QString& record, const QString& protectedPassword = {})
    {
        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(
            QStringLiteral("\\Software\\Tarnwick\\Databases\\%1").arg(n, 2, 10, QLatin1Char('0')), true));
        reg.writeString(QStringLiteral("DB"), record);
        if (!protectedPassword.isEmpty())
            reg.writeString(QStringLiteral("Password"), protectedPassword);
    }

    // Lists the profile keys that save actually left behind. Returns an empty list when the
    // Databases key cannot be opened.
    QStringList storedKeys()
    {
        SettingsHandle reg(*FStore);
        if (!reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases"), false))
            return {};
        return reg.subKeyNames();
    }

    // Walks the table from first to eof and joins the DbName values with commas. It leaves the
    // cursor past the last row, so callers must move it with first() or locate() before reading
    // fields.
    QString names()
    {
        QStringList l;
        FTable->first();
        while (!FTable->eof()) {
            l << FTable->asString(QStringLiteral("DbName"));
            FTable->next();
        }
        return l.join(QLatin1Char(','));
    }

private slots:
    // The per-test directory "c" plus the test function name keeps each test's files apart inside
    // the shared temporary directory.
    void init()
    {
        QVERIFY(FDir.isValid());
        const QString config = FDir.filePath(QStringLiteral("c%1").arg(QTest::currentTestFunction()));
        FStore = std::make_unique<SettingsStore>(config + QStringLiteral("/settings.json"));
        FProtector =
            std::make_unique<PasswordProtector>(config + QStringLiteral("/key"), QByteArray("machine-a"));
        FTable = std::make_unique<TMemTable>(QStringLiteral("cdsDatabases"), TableDefs::profiles());
        // The callback's text becomes the password of a newly appended profile, as
        // newProfileDefaultsAndRules checks.
        Profiles::attachRules(*FTable, [] { return QStringLiteral("plumbrook"); });
    }

    // Released in reverse order of creation, so the table goes before the objects created ahead of
    // it.
    void cleanup()
    {
        FTable.reset();
        FProtector.reset();
        FStore.reset();
    }

    void fixSize_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<int>("len");
        QTest::addColumn<QString>("out");
        // Inputs shorter than len are padded with trailing spaces, and longer ones are cut from
        // the right: "abcdef" with 4 keeps "abcd". An empty input becomes len spaces.
        QTest::newRow("pad") << "ab" << 4 << "ab  ";
        QTest::newRow("exact") << "abcd" << 4 << "abcd";
        QTest::newRow("cut") << "abcdef" << 4 << "abcd";
        QTest::newRow("empty") << "" << 3 << "   ";
    }

    void fixSize()
    {
        QFETCH(QString, in);
        QFETCH(int, len);
        QFETCH(QString, out);
        QCOMPARE(Profiles::FixSize(in, len), out);
    }

    // Only an upper-case "L" type is local, and it yields the bare path whatever the protocol is,
    // while "l" is treated as remote. Protocol names are matched case by case: "tcp" matches
    // nothing and yields a null string. TCP gives server:path, NamedPipe gives \\server\path, and
    // SPX gives server@path.
    void connectionString_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("local") << "L"
                               << "SPX"
                               << "C:\\data\\shop.fdb" << false;
        QTest::newRow("tcp") << "R"
                             << "TCP"
                             << "db1:C:\\data\\shop.fdb" << false;
        QTest::newRow("pipe") << "R"
                              << "NamedPipe"
                              << "\\\\db1\\C:\\data\\shop.fdb" << false;
        QTest::newRow("spx") << "R"
                             << "SPX"
                             << "db1@C:\\data\\shop.fdb" << false;
        QTest::newRow("unknown protocol") << "R"
                                          << "tcp"
                                          << "" << true;
        QTest::newRow("lower type is remote") << "l"
                                              << "TCP"
                                              << "db1:C:\\data\\shop.fdb" << false;
    }

    void connectionString()
    {
        QFETCH(QString, type);
        QFETCH(QString, protocol);
        QFETCH(QString, expected);
        QFETCH(bool, isNull);
        const QString cs = Profiles::connectionString(type, protocol, QStringLiteral("db1"),
                                                      QStringLiteral("C:\\data\\shop.fdb"));
        // isNull is checked on its own because a null and an empty QString compare equal. The
        // "unknown protocol" row would pass a plain comparison even if an empty string came back.
        QCOMPARE(cs.isNull(), isNull);
        if (!isNull)
            QCOMPARE(cs, expected);
    }

    // lc_ctype is appended unless the charset is exactly "NONE" or empty. The check is
    // case-sensitive, so "none" is sent as given.
    void connectionParams_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QStringList>("params");
        const QStringList base{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=pw")};
        QTest::newRow("NONE adds nothing") << "NONE" << base;
        QTest::newRow("empty adds nothing") << "" << base;
        QTest::newRow("WIN1252") << "WIN1252" << (base + QStringList{QStringLiteral("lc_ctype=WIN1252")});
        QTest::newRow("lower-case none is sent")
            << "none" << (base + QStringList{QStringLiteral("lc_ctype=none")});
    }

    void connectionParams()
    {
        QFETCH(QString, charset);
        QFETCH(QStringList, params);
        QCOMPARE(Profiles::connectionParams(QStringLiteral("SYSDBA"), QStringLiteral("pw"), charset), params);
    }

    // The password is replaced by as many asterisks as it has characters: "masterkey" has 9, so 9
    // asterisks appear. Unlike connectionParams, the NONE character set is still listed here.
    void settingsLinesMaskThePassword()
    {
        const QStringList lines = Profiles::settingsLines(
            QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QStringLiteral("NONE"));
        QCOMPARE(lines, (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=*********"),
                                     QStringLiteral("lc_ctype=NONE")}));
    }

    // Each single quote inside a literal is doubled, as in o'neil becoming o''neil. An empty
    // character set leaves "DEFAULT CHARACTER SET " with nothing after it.
    void createStatementQuotesLiterals()
    {
        const QString sql =
            Profiles::createDatabaseSql(QStringLiteral("/tmp/o'neil db.fdb"), QStringLiteral("o'neil"),
                                        QStringLiteral("pw'x"), QStringLiteral("4096"), QString());
        QCOMPARE(sql,
                 QStringLiteral("CREATE DATABASE '/tmp/o''neil db.fdb' USER 'o''neil'\nPASSWORD 'pw''x'\n"
                                "PAGE_SIZE 4096\nDEFAULT CHARACTER SET \n"));
    }

    // The 41-character name comes back cut to 40. The server loses its surrounding spaces, while
    // the database path keeps its case. The encoded record has exactly RecordLength characters,
    // with a blank password slot.
    void recordRoundTrip()
    {
        Profiles::Record r;
        r.id = QStringLiteral("3");
        r.name = QString(41, QLatin1Char('N'));
        r.type = QStringLiteral("R");
        r.server = QStringLiteral("  db1  ");
        r.protocol = QStringLiteral("TCP");
        r.database = QStringLiteral("C:\\Data\\Shop.FDB");
        r.userName = QStringLiteral("SYSDBA");
        r.characterSet = QStringLiteral("UTF8");
        const QString text = Profiles::encodeRecord(r);
        QCOMPARE(text.size(), Profiles::RecordLength);
        QCOMPARE(text.mid(261, 20), QString(20, QLatin1Char(' ')));
        // Starts as true so the test can see decodeRecord clear it for a current-form record.
        bool older = true;
        const Profiles::Record back = Profiles::decodeRecord(text, &older);
        QVERIFY(!older);
        QCOMPARE(back.name, QString(40, QLatin1Char('N')));
        QCOMPARE(back.server, QStringLiteral("db1"));
        QCOMPARE(back.database, QStringLiteral("C:\\Data\\Shop.FDB")); // paths keep their case
        QCOMPARE(back.characterSet, QStringLiteral("UTF8"));
    }

    // Key 00 holds an older record and key 01 a current one. load returns true when at least one
    // older record is read. The older record's fields arrive intact, and DataBaseName is derived
    // from R plus TCP as "srv20:/DB/Old.FDB". After save, both keys hold records of the current
    // length.
    void loadReadsBothFormsAndRewritesOlderOnes()
    {
        storeProfile(0, older231(QStringLiteral("Old"), QStringLiteral("srv20"),
                                 QStringLiteral("/DB/Old.FDB"), QString()));
        storeProfile(1, record291(QStringLiteral("New"), QStringLiteral("/db/new.fdb")));
        const bool older = Profiles::load(*FStore, *FProtector, *FTable);
        QVERIFY(older);
        QCOMPARE(names(), QStringLiteral("Old,New"));
        FTable->first();
        QCOMPARE(FTable->asString(QStringLiteral("DbServer")), QStringLiteral("srv20"));
        QCOMPARE(FTable->asString(QStringLiteral("DbDatabase")), QStringLiteral("/DB/Old.FDB"));
        QCOMPARE(FTable->asString(QStringLiteral("DbCharacterSet")), QStringLiteral("WIN1252"));
        QCOMPARE(FTable->asString(QStringLiteral("DataBaseName")), QStringLiteral("srv20:/DB/Old.FDB"));
        Profiles::save(*FStore, *FProtector, *FTable);
        SettingsHandle reg(*FStore);
        for (const char* key : {"00", "01"}) {
            QVERIFY(
                reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\") + QLatin1String(key), false));
            QCOMPARE(reg.readString(QStringLiteral("DB")).size(), Profiles::RecordLength);
        }
    }

    // Key 02 is missing, key 04 is empty, and key 12 lies far beyond the gap. load still reads
    // every named profile in key order. save renumbers them consecutively from 00, and a second
    // load gives the same order.
    void gapKeepsTheProfilesAfterIt()
    {
        storeProfile(0, record291(QStringLiteral("A"), QStringLiteral("/a.fdb")));
        storeProfile(1, record291(QStringLiteral("B"), QStringLiteral("/b.fdb")));
        storeProfile(3, record291(QStringLiteral("D"), QStringLiteral("/d.fdb")));
        storeProfile(4, QString()); // no name: dropped, not fatal
        storeProfile(12, record291(QStringLiteral("M"), QStringLiteral("/m.fdb")));
        // No record is in the older form, so load asks for no rewrite.
        QVERIFY(!Profiles::load(*FStore, *FProtector, *FTable));
        QCOMPARE(names(), QStringLiteral("A,B,D,M"));
        QVERIFY(FTable->locate(QStringLiteral("DbName"), QStringLiteral("M")));
        QCOMPARE(FTable->asString(QStringLiteral("DbDatabase")), QStringLiteral("/m.fdb"));
        Profiles::save(*FStore, *FProtector, *FTable);
        QCOMPARE(storedKeys(), (QStringList{"00", "01", "02", "03"}));
        QVERIFY(!Profiles::load(*FStore, *FProtector, *FTable));
        QCOMPARE(names(), QStringLiteral("A,B,D,M"));
    }

    // An empty first record is skipped without ending the loop, so the profile at 01 is still
    // read.
    void emptyRecordIsDroppedAndLoadingGoesOn()
    {
        storeProfile(0, QString());
        storeProfile(1, record291(QStringLiteral("B"), QStringLiteral("/b.fdb")));
        Profiles::load(*FStore, *FProtector, *FTable);
        QCOMPARE(names(), QStringLiteral("B"));
    }

    // The record is current, but its slot holds a clear password. The loaded table uses that
    // password, and save moves it into the protected Password value. The slot is blanked and the
    // clear text no longer appears anywhere in the file.
    void plainPasswordIsUsedThenProtected()
    {
        storeProfile(0,
                     record291(QStringLiteral("A"), QStringLiteral("/a.fdb"), QStringLiteral("s3cr3t-pw")));
        // A current record with a password in clear asks for the rewrite at once.
        QVERIFY(Profiles::load(*FStore, *FProtector, *FTable));
        FTable->first();
        QCOMPARE(FTable->asString(QStringLiteral("DbPassword")), QStringLiteral("s3cr3t-pw"));
        Profiles::save(*FStore, *FProtector, *FTable);

        QFile file(FStore->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains("s3cr3t-pw"), "a password stands in clear in the settings file");
        SettingsHandle reg(*FStore);
        QVERIFY(reg.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\00"), false));
        QCOMPARE(reg.readString(QStringLiteral("DB")).mid(261, 20), QString(20, QLatin1Char(' ')));
        QCOMPARE(FProtector->decrypt(reg.readString(QStringLiteral("Password"))),
                 std::optional<QString>(QStringLiteral("s3cr3t-pw")));
    }

    // The Password value is encrypted with another key file and machine id, so FProtector cannot
    // decrypt it. The profile then loads with an empty password, and the text in the record's slot
    // is not taken instead.
    void unreadablePasswordCountsAsNone()
    {
        PasswordProtector otherMachine(FDir.filePath(QStringLiteral("other/key")), QByteArray("machine-b"));
        storeProfile(0,
                     record291(QStringLiteral("A"), QStringLiteral("/a.fdb"), QStringLiteral("slot-ignored")),
                     otherMachine.encrypt(QStringLiteral("pw")));
        Profiles::load(*FStore, *FProtector, *FTable);
        FTable->first();
        QVERIFY(FTable->asString(QStringLiteral("DbPassword")).isEmpty());
    }

    // append fills in defaults, and the password default comes from the callback given to
    // attachRules. A post with an empty name fails and leaves the row open for editing. For a
    // local profile, DataBaseName is the bare path.
    void newProfileDefaultsAndRules()
    {
        FTable->append();
        QCOMPARE(FTable->asString(QStringLiteral("DbName")), QStringLiteral("Untiteled"));
        QCOMPARE(FTable->asString(QStringLiteral("DbType")), QStringLiteral("L"));
        QCOMPARE(FTable->asString(QStringLiteral("DbServer")), QStringLiteral("localhost"));
        QCOMPARE(FTable->asString(QStringLiteral("DbProtocol")), QStringLiteral("TCP"));
        QCOMPARE(FTable->asString(QStringLiteral("DbUserName")), QStringLiteral("SYSDBA"));
        QCOMPARE(FTable->asString(QStringLiteral("DbPassword")), QStringLiteral("plumbrook"));
        QCOMPARE(FTable->asInteger(QStringLiteral("id")), 0); // numbered at once: it can be moved
        FTable->setValue(QStringLiteral("DbName"), QString());
        QVERIFY2(!FTable->post(), "an empty name is refused");
        FTable->setValue(QStringLiteral("DbName"), QStringLiteral("X"));
        FTable->setValue(QStringLiteral("DbDatabase"), QStringLiteral("/x.fdb"));
        QVERIFY(FTable->post());
        QCOMPARE(FTable->asString(QStringLiteral("DataBaseName")), QStringLiteral("/x.fdb"));
        // The next one follows the highest number in the list, wherever it stands.
        FTable->first();
        FTable->edit();
        FTable->setValue(QStringLiteral("id"), 7);
        QVERIFY(FTable->post());
        FTable->append();
        QCOMPARE(FTable->asInteger(QStringLiteral("id")), 8);
        // cancel drops the appended row, so only "X" remains and the default name "Untiteled" is
        // still free for the loop below.
        FTable->cancel();
        // A new profile never takes a name another one has: profiles are chosen by name.
        QStringList names;
        // Each appended row is posted before the next append. The name check therefore sees the
        // earlier ones and yields "Untiteled", then "Untiteled 2", then "Untiteled 3".
        for (int n = 0; n < 3; ++n) {
            FTable->append();
            names.append(FTable->asString(QStringLiteral("DbName")));
            FTable->setValue(QStringLiteral("DbDatabase"), QStringLiteral("/n%1.fdb").arg(n));
            QVERIFY(FTable->post());
        }
        QCOMPARE(names, (QStringList{"Untiteled", "Untiteled 2", "Untiteled 3"}));
    }

    // Protecting a password fails on the third profile (no key can be had): the stored
    // list stays as it was, no profile dropped, nothing half-written.
    void failedSaveKeepsTheStoredListWhole()
    {
        for (int n = 0; n < 4; ++n)
            storeProfile(n, record291(QStringLiteral("P%1").arg(n), QStringLiteral("/p%1.fdb").arg(n)));
        // All four records are current with blank slots, so load asks for no rewrite.
        QVERIFY(!Profiles::load(*FStore, *FProtector, *FTable));
        QFile blocker(FDir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The key file would have to live below a plain file: it can be neither read nor made.
        const PasswordProtector broken(blocker.fileName() + QStringLiteral("/key"), QByteArray("machine-a"));
        // The edited row gets both a new password, which save must protect with the broken
        // protector, and a new name, so the check below can tell whether any part of the edit
        // reached the file.
        FTable->moveTo(2);
        FTable->edit();
        FTable->setValue(QStringLiteral("DbPassword"), QStringLiteral("new-pw"));
        FTable->setValue(QStringLiteral("DbName"), QStringLiteral("Renamed"));
        QVERIFY(FTable->post());
        QVERIFY_THROWS_EXCEPTION(SettingsError, Profiles::save(*FStore, broken, *FTable));

        // The stored list is read into a separate table so the unsaved rename in FTable cannot
        // hide what is actually on disk.
        TMemTable reloaded(QStringLiteral("cdsDatabases"), TableDefs::profiles());
        Profiles::attachRules(reloaded, [] { return QString(); });
        QVERIFY(!Profiles::load(*FStore, *FProtector, reloaded));
        QStringList stored;
        // Rows are read by index with valueAt, so the check does not depend on the reloaded
        // table's cursor.
        for (int row = 0; row < reloaded.recordCount(); ++row)
            stored << reloaded.valueAt(row, reloaded.fieldIndex(QStringLiteral("DbName"))).toString();
        QCOMPARE(stored, (QStringList{"P0", "P1", "P2", "P3"}));
    }
};

QTEST_GUILESS_MAIN(TestProfiles)
#include "tst_profiles.moc"
