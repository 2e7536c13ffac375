// Key and value operations of SettingsStore / SettingsHandle, as the program uses them.
#include "SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <climits>
#include <memory>

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file compares equal to an empty
// one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every key and value below the handle's open key, as "\Key\Sub" and "\Key\Sub:Value" lines.
void flatten(SettingsHandle& h, QStringList& out)
{
    // At the root, here is empty, so child lines start with a single backslash. Each key's values
    // come before its subkeys, and subkeys are walked depth-first.
    const QString here = h.currentPath() == u"\\" ? QString() : h.currentPath();
    for (const QString& value : h.valueNames())
        out << here + u':' + value;
    for (const QString& sub : h.subKeyNames()) {
        out << here + u'\\' + sub;
        // This open is relative to the current key. The recursive call moves the handle, so the
        // parent is opened again afterwards by its absolute path.
        QVERIFY(h.openKey(sub, false));
        flatten(h, out);
        QVERIFY(h.openKey(here.isEmpty() ? QStringLiteral("\\") : here, false));
    }
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private:
    // Recreated per test function and per data row, so each case starts without a settings file.
    std::unique_ptr<QTemporaryDir> FConfig;

    QString settingsFile() const { return FConfig->filePath(QStringLiteral("tarnwick/settings.json")); }

    // \Software\Tarnwick\Databases\00 (with a value and a subkey) and \01, \Software\Other.
    void seedTree()
    {
        // Builds the tree through a store of its own and flushes, so the file exists before the
        // test's own store loads it.
        SettingsStore store;
        SettingsHandle h(store);
        // Create makes every missing level on the way down to Tables.
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\00\\Tables"), true));
        // 00 already exists, so it opens without create.
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\00"), false));
        h.writeString(QStringLiteral("Path"), QStringLiteral("/data/employee.fdb"));
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\01"), true));
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Other"), true));
        h.flush();
    }

private slots:
    void init()
    {
        FConfig = std::make_unique<QTemporaryDir>();
        QVERIFY(FConfig->isValid());
        // Set before any store exists; SettingsStore places its file under this folder, as the
        // first test checks.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    }

    // Deletes the temporary folder and any settings file in it.
    void cleanup() { FConfig.reset(); }

    void firstRunStartsEmptyAndCreatesTheRootKey()
    {
        SettingsStore store;
        // The file path follows from XDG_CONFIG_HOME alone, and nothing has been created yet.
        QCOMPARE(store.filePath(), settingsFile());
        {
            SettingsHandle h(store);
            QVERIFY(h.subKeyNames().isEmpty());
            QVERIFY(!h.keyExists(QStringLiteral("\\Software")));
            // The trailing separator is dropped from the current path.
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\"), true));
            QCOMPARE(h.currentPath(), QStringLiteral("\\Software\\Tarnwick"));
            // The key was just created and holds no values.
            QVERIFY(!h.valueExists(QStringLiteral("Filter")));
            // A missing value reads as empty text, but readInteger throws.
            QCOMPARE(h.readString(QStringLiteral("Filter")), QString());
            QVERIFY_THROWS_EXCEPTION(SettingsError, h.readInteger(QStringLiteral("Filter")));
            QVERIFY(!QFile::exists(settingsFile())); // written on release, not before
        }
        QCOMPARE(store.takeRecoveryNotice(), QString());
        QCOMPARE(store.takeWriteError(), QString());
        SettingsStore again;
        SettingsHandle h(again);
        // A new handle starts at the root, so this path without a leading backslash is resolved
        // from there.
        QVERIFY(h.keyExists(QStringLiteral("Software\\Tarnwick")));
    }

    void openKey_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("fileChanged");

        const QString tarnwick = QStringLiteral("\\Software\\Tarnwick");
        const QString databases = QStringLiteral("\\Software\\Tarnwick\\Databases");
        const QString none; // no key opened first
        QTest::newRow("absolute") << none << tarnwick << false << true << tarnwick << false;
        QTest::newRow("other letter case keeps stored case")
            << none << "\\SOFTWARE\\tarnwick\\databases" << false << true << databases << false;
        QTest::newRow("trailing separator")
            << none << "\\Software\\Tarnwick\\" << false << true << tarnwick << false;
        // Opening "\\" makes the root current, shown as a single backslash.
        QTest::newRow("root") << tarnwick << "\\" << false << true << "\\" << false;
        QTest::newRow("relative to the open key")
            << tarnwick << "Databases\\01" << false << true << databases + "\\01" << false;
        QTest::newRow("relative with no key open starts at root")
            << none << "Software\\Tarnwick" << false << true << tarnwick << false;
        QTest::newRow("absolute ignores the open key")
            << databases << "\\Software" << false << true << "\\Software" << false;
        // From Tarnwick this looks for Tarnwick\Software, which does not exist; the failed open
        // leaves the current key where it was.
        QTest::newRow("relative does not fall back to root")
            << tarnwick << "Software" << false << false << tarnwick << false;
        // A new handle starts at the root and stays there when the open fails.
        QTest::newRow("missing without create")
            << none << "\\Software\\Tarnwick\\Missing\\Deeper" << false << false << "\\" << false;
        QTest::newRow("missing with create makes each level")
            << none << "\\Software\\Tarnwick\\Servers\\Local" << true << true << tarnwick + "\\Servers\\Local"
            << true;
        QTest::newRow("create relative") << databases << "02" << true << true << databases + "\\02" << true;
        // Every level matches in another letter case, so nothing is created and the file is not
        // rewritten.
        QTest::newRow("create on existing changes nothing")
            << none << "\\software\\TARNWICK" << true << true << tarnwick << false;
        // SOFTWARE matches the stored Software and only New is added, so the file changes.
        QTest::newRow("create keeps the case of existing levels")
            << none << "\\SOFTWARE\\New" << true << true << "\\Software\\New" << true;
    }

    void openKey()
    {
        QFETCH(QString, start);
        QFETCH(QString, path);
        QFETCH(bool, create);
        QFETCH(bool, opened);
        QFETCH(QString, current);
        QFETCH(bool, fileChanged);
        // The seeded file is written before the store under test loads it, so every row starts
        // from the same tree.
        seedTree();
        const QByteArray before = fileBytes(settingsFile());

        SettingsStore store;
        {
            SettingsHandle h(store);
            if (!start.isEmpty())
                QVERIFY(h.openKey(start, false));
            QCOMPARE(h.openKey(path, create), opened);
            QCOMPARE(h.currentPath(), current);
        }
        // The file changes only when a level had to be created.
        QCOMPARE(fileBytes(settingsFile()) != before, fileChanged);

        // A second handle of the same store checks the tree in memory, resolving path from start
        // just as the first handle did.
        SettingsHandle reread(store);
        if (!start.isEmpty())
            QVERIFY(reread.openKey(start, false));
        // keyExists agrees with openKey's result, and a key created in the first handle is visible
        // to the second.
        QCOMPARE(reread.keyExists(path), opened);
    }

    void values_data()
    {
        QTest::addColumn<QString>("kind"); // text, integer or bool
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written"); // decimal for integer and bool
        QTest::addColumn<QString>("readName");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<QVariant>("asInteger"); // null: readInteger and readBool throw

        // An invalid QVariant marks the rows where readInteger and readBool must throw.
        const QVariant throws;
        auto row = [](const char* tag, const char* kind, const QString& name, const QString& written,
                      const QString& readName, bool exists, const QString& asText,
                      const QVariant& asInteger) {
            QTest::newRow(tag) << QString::fromLatin1(kind) << name << written << readName << exists << asText
                               << asInteger;
        };
        // Each row writes one value of its kind, then reads it back under readName.
        row("text", "text", "Filter", "RDB$%", "Filter", true, "RDB$%", throws);
        // Lookup ignores letter case, and the non-ASCII row does the same with Cyrillic letters.
        row("other letter case", "text", "CaseSensitive", "x", "Casesensitive", true, "x", throws);
        row("missing", "text", "Filter", "x", "DefaultDB", false, "", throws);
        row("empty text", "text", "DefaultTable", "", "DefaultTable", true, "", throws);
        row("non-ASCII", "text", "Описание", "Ünïcødé 数据库 🐦", "описание", true, "Ünïcødé 数据库 🐦",
            throws);
        // Text with surrounding spaces still reads as the integer 12, yet isIntegerValue stays
        // false because the value is stored as text.
        row("text holding an integer", "text", "Count", " 12 ", "Count", true, " 12 ", 12);
        row("integer reads as decimal text", "integer", "TopIndex", "42", "TOPINDEX", true, "42", 42);
        row("negative integer", "integer", "Delta", "-17", "Delta", true, "-17", -17);
        row("largest integer", "integer", "Big", "2147483647", "Big", true, "2147483647", INT_MAX);
        row("smallest integer", "integer", "Small", "-2147483648", "Small", true, "-2147483648", INT_MIN);
        // Any nonzero integer reads as true: 2 gives a readBool of true while readInteger still
        // returns 2.
        row("two is a true value", "integer", "Flag", "2", "Flag", true, "2", 2);
        // A bool is stored as the integer 1 or 0, so it reads back as "1" or "0" and
        // isIntegerValue is true.
        row("true", "bool", "InternalTables", "1", "InternalTables", true, "1", 1);
        row("false", "bool", "InternalTables", "0", "InternalTables", true, "0", 0);
    }

    // Read in the writing handle, then again through a new store object after the file was written.
    void values()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QString, readName);
        QFETCH(bool, exists);
        QFETCH(QString, asText);
        QFETCH(QVariant, asInteger);

        const QString key = QStringLiteral("\\Software\\Tarnwick");
        // The lambda runs twice, so a value must read the same before and after the file round
        // trip.
        auto check = [&](SettingsHandle& h) {
            QCOMPARE(h.valueExists(readName), exists);
            QCOMPARE(h.readString(readName), asText);
            // Integer and bool rows both store an integer, while text rows and missing names
            // report false.
            QCOMPARE(h.isIntegerValue(readName), exists && kind != u"text");
            if (asInteger.isValid()) {
                QCOMPARE(h.readInteger(readName), asInteger.toInt());
                QCOMPARE(h.readBool(readName), asInteger.toInt() != 0);
            } else {
                QVERIFY_THROWS_EXCEPTION(SettingsError, h.readInteger(readName));
                QVERIFY_THROWS_EXCEPTION(SettingsError, h.readBool(readName));
            }
        };
        {
            SettingsStore store;
            SettingsHandle h(store);
            QVERIFY(h.openKey(key, true));
            if (kind == u"text")
                h.writeString(name, written);
            else if (kind == u"bool")
                h.writeBool(name, written.toInt() != 0);
            else
                h.writeInteger(name, written.toInt());
            check(h);
            // A failed QCOMPARE inside the lambda returns only from the lambda, so the failure is
            // checked here to stop before the reload.
            if (QTest::currentTestFailed())
                return;
        }
        // A new store loads what the first store's release wrote.
        SettingsStore reloaded;
        SettingsHandle h(reloaded);
        QVERIFY(h.openKey(key, false));
        check(h);
    }

    void namesKeepFirstCaseAndOrder()
    {
        {
            SettingsStore store;
            SettingsHandle h(store);
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
            // The keys are created as Zeta, alpha, Mid to show that subkeys keep creation order
            // rather than being sorted.
            for (const char* name : {"Zeta", "alpha", "Mid"})
                QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\") + QLatin1String(name), true));
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), false));
            h.writeString(QStringLiteral("Gamma"), QStringLiteral("g"));
            h.writeInteger(QStringLiteral("beta"), 2);
            h.writeString(QStringLiteral("Alpha"), QStringLiteral("a"));
            h.writeInteger(QStringLiteral("GAMMA"), 3); // replaces in place, new type, old name
            // MID matches the existing Mid, so no fourth subkey is made and Mid keeps its case.
            QVERIFY(h.openKey(QStringLiteral("MID"), true));
        }
        SettingsStore store;
        SettingsHandle h(store);
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), false));
        QCOMPARE(h.valueNames(), (QStringList{"Gamma", "beta", "Alpha"}));
        QVERIFY(h.isIntegerValue(QStringLiteral("gamma")));
        QCOMPARE(h.readInteger(QStringLiteral("gamma")), 3);
        // Subkeys likewise keep creation order and the case of their first spelling.
        QCOMPARE(h.subKeyNames(), (QStringList{"Zeta", "alpha", "Mid"}));
    }

    void deleteKey_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("remaining");

        // This is what flatten yields for the seeded tree: each key's values before its subkeys,
        // walked depth-first.
        const QStringList all{"\\Software",
                              "\\Software\\Tarnwick",
                              "\\Software\\Tarnwick\\Databases",
                              "\\Software\\Tarnwick\\Databases\\00",
                              "\\Software\\Tarnwick\\Databases\\00:Path",
                              "\\Software\\Tarnwick\\Databases\\00\\Tables",
                              "\\Software\\Tarnwick\\Databases\\01",
                              "\\Software\\Other"};
        const QStringList withoutDatabases{"\\Software", "\\Software\\Tarnwick", "\\Software\\Other"};
        QStringList without00 = all;
        // Removes the three entries starting at index 3, which are 00, its Path value and
        // 00\Tables, leaving 01.
        without00.remove(3, 3);

        QTest::newRow("subtree with values") << "\\Software\\Tarnwick"
                                             << "Databases" << true << withoutDatabases;
        QTest::newRow("other letter case") << "\\Software\\Tarnwick"
                                           << "DATABASES" << true << withoutDatabases;
        QTest::newRow("relative path") << "\\Software\\Tarnwick"
                                       << "Databases\\00" << true << without00;
        // An absolute path deletes by the full path, whatever key is open.
        QTest::newRow("absolute path") << "\\Software\\Other"
                                       << "\\Software\\Tarnwick\\Databases\\00" << true << without00;
        QTest::newRow("missing") << "\\Software\\Tarnwick"
                                 << "Nothing" << false << all;
        // Only the key at the end of the path is deleted, and a missing level on the way fails
        // without creating anything.
        QTest::newRow("missing parent") << "\\Software\\Tarnwick"
                                        << "Nothing\\00" << false << all;
        // An empty name deletes nothing, and the open key itself stays.
        QTest::newRow("empty name") << "\\Software\\Tarnwick"
                                    << "" << false << all;
    }

    void deleteKey()
    {
        QFETCH(QString, start);
        QFETCH(QString, name);
        QFETCH(bool, deleted);
        QFETCH(QStringList, remaining);
        seedTree();
        const QByteArray before = fileBytes(settingsFile());

        SettingsStore store;
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(start, false));
            QCOMPARE(h.deleteKey(name), deleted);
            // The handle stays on its open key, whatever was deleted.
            QCOMPARE(h.currentPath(), start);
        }
        // Only a successful delete changes the file.
        QCOMPARE(fileBytes(settingsFile()) != before, deleted);
        // Another handle of the same store walks the whole tree from the root.
        SettingsHandle h(store);
        QStringList found;
        flatten(h, found);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(found, remaining);
    }

    void numberedSubkeyScan_data()
    {
        QTest::addColumn<QStringList>("present"); // in the order written
        QTest::addColumn<QStringList>("found");

        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("contiguous") << QStringList{"00", "01", "02"} << QStringList{"00", "01", "02"};
        QTest::newRow("a gap is passed over")
            << QStringList{"00", "01", "03"} << QStringList{"00", "01", "03"};
        QTest::newRow("no 00") << QStringList{"01", "02"} << QStringList{"01", "02"};
        // Names are sorted by value, so 9 comes between 02 and 10, although as text it would sort
        // last.
        QTest::newRow("by number, not as written")
            << QStringList{"10", "02", "00", "9"} << QStringList{"00", "02", "9", "10"};
        // Only names made wholly of digits count; Default, 0a and -1 are left out.
        QTest::newRow("other names are not numbered")
            << QStringList{"00", "Default", "0a", "-1", "01"} << QStringList{"00", "01"};
    }

    // How the program lists its stored databases and editors: every numbered key, in order.
    void numberedSubkeyScan()
    {
        QFETCH(QStringList, present);
        QFETCH(QStringList, found);
        SettingsStore store;
        {
            SettingsHandle h(store);
            // Each numbered key is created under Databases in the row's order.
            for (const QString& name : present)
                QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\") + name, true));
        }
        SettingsHandle h(store);
        // Opened with create, so the empty row still has a Databases key to scan.
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases"), true));
        QCOMPARE(h.numberedSubKeyNames(), found);
    }

    void valuesPersistAcrossHandlesOfOneStore()
    {
        SettingsStore store;
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
            // The value stays in the store after the handle goes and is written to the file at
            // release.
            h.writeString(QStringLiteral("DefaultDB"), QStringLiteral("employee"));
        }
        {
            SettingsHandle h(store);
            // Resolved from a new handle's root, and the value is then read under a name in other
            // letter case.
            QVERIFY(h.openKey(QStringLiteral("Software\\Tarnwick"), false));
            QCOMPARE(h.readString(QStringLiteral("defaultdb")), QStringLiteral("employee"));
            h.writeString(QStringLiteral("DefaultDB"), QStringLiteral("security"));
        }
        SettingsHandle h(store);
        QVERIFY(h.openKey(QStringLiteral("Software\\Tarnwick"), false));
        // The second handle's write replaced the value instead of adding a second one under the
        // same name.
        QCOMPARE(h.readString(QStringLiteral("DefaultDB")), QStringLiteral("security"));
    }

    // A handle made while another is alive (a nested call) sees its changes; the file is written
    // when the outer one goes.
    void nestedHandlesShareChanges()
    {
        SettingsStore store;
        {
            SettingsHandle outer(store);
            QVERIFY(outer.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
            outer.writeInteger(QStringLiteral("Outer"), 1);
            {
                SettingsHandle inner(store);
                // A nested handle starts at the root, not at the outer handle's key.
                QCOMPARE(inner.currentPath(), QStringLiteral("\\"));
                QVERIFY(inner.openKey(QStringLiteral("Software\\Tarnwick"), false));
                QCOMPARE(inner.readInteger(QStringLiteral("Outer")), 1);
                inner.writeInteger(QStringLiteral("Inner"), 2);
            }
            // The file is written only when the outermost handle goes; the inner handle's release
            // writes nothing.
            QVERIFY(!QFile::exists(settingsFile()));
            QCOMPARE(outer.readInteger(QStringLiteral("Inner")), 2);
        }
        SettingsStore other;
        SettingsHandle h(other);
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), false));
        // Both values reached the file in the order they were written.
        QCOMPARE(h.valueNames(), (QStringList{"Outer", "Inner"}));
    }

    void writeToKeyDeletedByNestedHandleRecreatesIt()
    {
        SettingsStore store;
        {
            SettingsHandle outer(store);
            QVERIFY(outer.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\00"), true));
            outer.writeString(QStringLiteral("Path"), QStringLiteral("old"));
            {
                SettingsHandle inner(store);
                // Deletes the outer handle's key together with its parent.
                QVERIFY(inner.deleteKey(QStringLiteral("\\Software\\Tarnwick\\Databases")));
            }
            // The outer handle keeps its path but now finds nothing there.
            QVERIFY(!outer.valueExists(QStringLiteral("Path")));
            QVERIFY(outer.subKeyNames().isEmpty());
            // Writing to the deleted key creates Databases and 00 again, holding only this value.
            outer.writeString(QStringLiteral("Alias"), QStringLiteral("new"));
        }
        SettingsHandle h(store);
        QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick\\Databases\\00"), false));
        // The old Path value went with the deletion.
        QCOMPARE(h.valueNames(), QStringList{"Alias"});
    }

    // Rewriting a value with what it holds must not touch the file: another program's copy
    // may be the newer one by then.
    void unchangedValuesDoNotRewriteTheFile()
    {
        SettingsStore store;
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
            h.writeString(QStringLiteral("Filter"), QStringLiteral("A"));
            h.writeInteger(QStringLiteral("Top"), 5);
        }
        const QByteArray written = fileBytes(settingsFile());
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
            // The same values are written under names in other letter case, and the explicit flush
            // finds nothing changed.
            h.writeString(QStringLiteral("FILTER"), QStringLiteral("A"));
            h.writeInteger(QStringLiteral("top"), 5);
            h.flush();
        }
        // No write happened at all, so the bytes are identical.
        QCOMPARE(fileBytes(settingsFile()), written);
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Tarnwick"), true));
            // A real change is written at release.
            h.writeInteger(QStringLiteral("Top"), 6);
        }
        QVERIFY(fileBytes(settingsFile()) != written);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
