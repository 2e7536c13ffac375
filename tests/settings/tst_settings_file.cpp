// The settings file on disk: its format, modes, locking, unreadable files and failed writes.
#include "FileSafety.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare alike.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened, was truncated and took every byte; a short write counts as
// failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Masking with 07777 drops the file-type bits, so the result compares directly with octal modes
// such as 0600; stat follows symbolic links, and a failed call gives -1.
int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Caps the size of files this process may write, so the next write fails as on a full disk
// (tests run as root, where permissions would not stop it).
class FileSizeLimit
{
public:
    // SIGXFSZ is ignored first, so a write past the limit fails with an error the store can report
    // instead of ending the test process. Only the soft limit is lowered and the hard limit stays,
    // which lets the destructor raise it back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = bytes;
        // A refused setrlimit leaves FActive false; callers check isActive, so the test fails
        // rather than passing with no limit in force.
        FActive = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // The limit is restored before the handler, so no write meets the lowered limit without
    // SIGXFSZ being ignored.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    bool isActive() const { return FActive; }

private:
    // The limit in force before construction, which the destructor puts back.
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
    bool FActive = false;
};

// An absolute key path: the leading backslash starts at the root, and backslashes separate the
// levels.
const QString TarnwickKey = QStringLiteral("\\Software\\Tarnwick");

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private:
    // Recreated by init for each test function and each data row, so every case starts with no
    // settings file; cleanup deletes it with its contents.
    std::unique_ptr<QTemporaryDir> FConfig;

    // Both paths follow from XDG_CONFIG_HOME pointing at the temporary folder, which init sets
    // before any store is built.
    QString folder() const { return FConfig->filePath(QStringLiteral("tarnwick")); }
    QString settingsFile() const { return FConfig->filePath(QStringLiteral("tarnwick/settings.json")); }

    // Opens the key with create and flushes at once, so a failed save throws here instead of being
    // kept for takeWriteError at release.
    void writeValue(SettingsStore& store, const QString& name, const QString& value)
    {
        SettingsHandle h(store);
        QVERIFY(h.openKey(TarnwickKey, true));
        h.writeString(name, value);
        h.flush();
    }

    // Uses a store of its own, so the value comes from the file on disk and not from a caller's
    // store; a missing key gives an empty string.
    QString readValue(const QString& name)
    {
        SettingsStore store;
        SettingsHandle h(store);
        return h.openKey(TarnwickKey, false) ? h.readString(name) : QString();
    }

private slots:
    void init()
    {
        FConfig = std::make_unique<QTemporaryDir>();
        QVERIFY(FConfig->isValid());
        // Set before any SettingsStore exists, because each store locates its file from this
        // variable.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    }

    void cleanup() { FConfig.reset(); }

    void documentKeepsOrderCaseAndTypes()
    {
        {
            // The inner scope ends the handle and the store, and their release writes the file
            // that is parsed below.
            SettingsStore store;
            SettingsHandle h(store);
            QVERIFY(h.openKey(TarnwickKey, true));
            h.writeString(QStringLiteral("Filter"), QStringLiteral("RDB$"));
            h.writeInteger(QStringLiteral("TopIndex"), -3);
            // Creating a second child of Software after Tarnwick shows that subkeys keep creation
            // order and the letter case they were given.
            QVERIFY(h.openKey(QStringLiteral("\\Software\\aBc"), true));
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(fileBytes(settingsFile()), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonObject top = doc.object();
        QCOMPARE(top.value("format").toString(), QStringLiteral("tarnwick-settings"));
        QCOMPARE(top.value("version").toInt(), 1);
        // Software is the root's first subkey; keys and values are JSON arrays, so the order in
        // the file is the order of creation.
        const QJsonObject software = top.value("root")["keys"][0].toObject();
        QCOMPARE(software.value("name").toString(), QStringLiteral("Software"));
        QCOMPARE(software["keys"][0]["name"].toString(), QStringLiteral("Tarnwick"));
        QCOMPARE(software["keys"][1]["name"].toString(), QStringLiteral("aBc"));
        const QJsonArray values = software["keys"][0]["values"].toArray();
        QCOMPARE(values.size(), 2);
        // A text value is stored with type "text" and its string as data, and an integer with type
        // "integer" and a JSON number, so -3 keeps its sign.
        QCOMPARE(values[0].toObject(), (QJsonObject{{"name", "Filter"}, {"type", "text"}, {"data", "RDB$"}}));
        QCOMPARE(values[1].toObject(),
                 (QJsonObject{{"name", "TopIndex"}, {"type", "integer"}, {"data", -3}}));
    }

    // A large tree (a long script) is written without building a JSON document; its bytes must
    // be those Qt would write, and read back the same, whatever the text holds.
    void largeTreeIsWrittenAsQtWouldWrite_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("insert into t values (1, 'x');");
        QTest::newRow("quote and backslash") << QStringLiteral("say \"hi\" \\ path\\to");
        QTest::newRow("short escapes") << QStringLiteral("a\bb\fc\nd\re\tf");
        QTest::newRow("other controls") << QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f) + QChar(0);
        QTest::newRow("non-ASCII") << QStringLiteral("Ünïcödé – 漢字 ✓");
        QTest::newRow("surrogate pair") << QStringLiteral("smile \U0001F600 end");
        QTest::newRow("lone surrogate") << QStringLiteral("bad ") + QChar(0xD800) + QStringLiteral(" end");
    }

    void largeTreeIsWrittenAsQtWouldWrite()
    {
        QFETCH(QString, text);
        const int count = 20000; // well past the size from which the file is one line
        {
            SettingsStore store;
            SettingsHandle h(store);
            // All 20000 values go into one key, which gives the streamed writer one long array of
            // values.
            QVERIFY(h.openKey(TarnwickKey + QStringLiteral("\\Script"), true));
            for (int i = 0; i < count; ++i)
                h.writeString(QStringLiteral("Line%1").arg(i), text + QString::number(i));
            QVERIFY(h.openKey(QStringLiteral("\\Software\\Ärger"), true));
            // Writing -2147483647 - 1 keeps the expression an int, because the literal 2147483648
            // alone does not fit in int. The key and value names carry non-ASCII letters for the
            // case-insensitive lookups below.
            h.writeInteger(QStringLiteral("Größe"), -2147483647 - 1);
            // Using the row's text as a value name puts every escape case into a name as well as
            // into data.
            h.writeString(text, text);
        }
        const QByteArray bytes = fileBytes(settingsFile());
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Compact output comes from Qt's own serializer, so equal bytes mean the streamed writer
        // escapes and orders everything exactly as Qt does.
        QVERIFY(bytes == doc.toJson(QJsonDocument::Compact));

        SettingsStore store;
        SettingsHandle h(store);
        QVERIFY(h.openKey(TarnwickKey + QStringLiteral("\\Script"), false));
        QCOMPARE(h.valueNames().size(), count);
        const QJsonValue root = doc.object().value(QStringLiteral("root"));
        // Walks root, Software, Tarnwick and Script, each the first entry in its parent's keys.
        const QJsonValue script = root["keys"][0]["keys"][0]["keys"][0];
        QCOMPARE(script["name"].toString(), QStringLiteral("Script"));
        // For every row, the store's reading must agree with Qt's parse of the same bytes.
        QCOMPARE(h.readString(QStringLiteral("Line7")), script["values"][7]["data"].toString());
        // A lone surrogate need not survive encoding, so only rows without one must read back the
        // exact text that was written.
        if (!text.contains(QChar(0xD800)))
            QCOMPARE(h.readString(QStringLiteral("Line7")), text + QStringLiteral("7"));
        // Both lookups differ from the stored names only in letter case, including non-ASCII
        // letters, so matching ignores case beyond ASCII.
        QVERIFY(h.openKey(QStringLiteral("\\Software\\ärger"), false));
        QCOMPARE(h.readInteger(QStringLiteral("GRÖßE")), -2147483647 - 1);
    }

    void fileIsPrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file in a new folder") << false;
        QTest::newRow("existing file readable by all") << true;
    }

    void fileIsPrivate()
    {
        QFETCH(bool, existing);
        // The first write creates the file. Widening it to 0644 checks that a later save narrows
        // an existing file back instead of keeping its mode.
        if (existing) {
            SettingsStore store;
            writeValue(store, QStringLiteral("Filter"), QStringLiteral("a"));
            QVERIFY(::chmod(QFile::encodeName(settingsFile()).constData(), 0644) == 0);
            QCOMPARE(modeOf(settingsFile()), 0644);
        }
        SettingsStore store;
        writeValue(store, QStringLiteral("Filter"), QStringLiteral("b"));
        // The file must allow only owner read and write, and the folder only owner access, whether
        // they were created now or already existed.
        QCOMPARE(modeOf(settingsFile()), 0600);
        QCOMPARE(modeOf(folder()), 0700);
        QCOMPARE(readValue(QStringLiteral("Filter")), QStringLiteral("b"));
    }

    // Two copies of the program: each handle loads the file fresh, so neither loses the other's keys.
    void twoStoresOnOneFileKeepEachOthersKeys()
    {
        // Both stores exist at once, like two running copies; each handle below is created only
        // after the previous one was released.
        SettingsStore first;
        SettingsStore second;
        {
            SettingsHandle h(first);
            QVERIFY(h.openKey(TarnwickKey + "\\Databases\\00", true));
            h.writeString(QStringLiteral("Path"), QStringLiteral("/data/a.fdb"));
        }
        {
            SettingsHandle h(second);
            // This handle loads the file fresh when it is created, so it sees the first store's
            // Databases key and writes it back along with its own.
            QVERIFY(h.openKey(TarnwickKey + "\\Servers\\Local", true));
            h.writeInteger(QStringLiteral("Port"), 3050);
        }
        {
            SettingsHandle h(first);
            QVERIFY(h.openKey(TarnwickKey, false));
            // The first store's earlier view is stale, but its new handle reloads the file, so
            // Servers\Local survives this save.
            h.writeBool(QStringLiteral("InternalTables"), true);
        }
        // A third store reads only from disk, so all three writes must be in the file.
        SettingsStore third;
        SettingsHandle h(third);
        QVERIFY(h.openKey(TarnwickKey + "\\Databases\\00", false));
        QCOMPARE(h.readString(QStringLiteral("Path")), QStringLiteral("/data/a.fdb"));
        QVERIFY(h.openKey(TarnwickKey + "\\Servers\\Local", false));
        QCOMPARE(h.readInteger(QStringLiteral("Port")), 3050);
        QVERIFY(h.openKey(TarnwickKey, false));
        QVERIFY(h.readBool(QStringLiteral("InternalTables")));
    }

    void unreadableFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The closing brace is left off; each row that appends to head supplies the rest of the
        // document.
        const QByteArray head = R"({"format": "tarnwick-settings", "version": 1, "root": )";
        // The explicit length of 20 keeps the bytes after the embedded zero bytes, where the char*
        // constructor alone would stop.
        QTest::newRow("garbage bytes") << QByteArray("\x89PNG\r\n\x1a\n\0\0\xff\xfe garbage", 20);
        // An empty file counts as unreadable too, not as a fresh start.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("cut short") << head + "{\"keys\": [{\"name\": \"Software\", \"ke";
        QTest::newRow("JSON array") << QByteArray("[1, 2, 3]");
        // From here on, each row parses as a JSON object but fails the format, version or tree
        // checks.
        QTest::newRow("no format marker") << QByteArray(R"({"version": 1, "root": {}})");
        QTest::newRow("another program's file")
            << QByteArray(R"({"format": "other-tool", "version": 1, "root": {}})");
        QTest::newRow("newer version")
            << QByteArray(R"({"format": "tarnwick-settings", "version": 2, "root": {}})");
        QTest::newRow("tree missing") << QByteArray(R"({"format": "tarnwick-settings", "version": 1})");
        QTest::newRow("root not a key") << head + "[]}";
        QTest::newRow("keys not a list") << head + R"({"keys": {"Software": {}}}})";
        QTest::newRow("subkey without a name") << head + R"({"keys": [{"keys": []}]}})";
        // In JSON this name is a backslash between a and b, and a backslash is the separator of
        // key paths.
        QTest::newRow("subkey name with separator") << head + R"({"keys": [{"name": "a\\b"}]}})";
    }

    void unreadableFileIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(writeFile(settingsFile(), bytes));

        SettingsStore store;
        {
            SettingsHandle h(store);
            // The bad file is treated as absent: the handle may write and sees an empty tree.
            QVERIFY(h.isWritable());
            QVERIFY(h.subKeyNames().isEmpty());
            QVERIFY(h.valueNames().isEmpty());
        }
        // Moved, not rewritten: a handle without changes writes nothing.
        QVERIFY(!QFile::exists(settingsFile()));
        // Exactly one copy must exist, named settings.json.corrupt- followed by eight date digits,
        // a dash and six time digits, as the pattern below requires.
        const QStringList aside = QDir(folder()).entryList({"settings.json.*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY2(QRegularExpression(R"(^settings\.json\.corrupt-\d{8}-\d{6}$)").match(aside[0]).hasMatch(),
                 qPrintable(aside[0]));
        const QString asidePath = QDir(folder()).filePath(aside[0]);
        // The copy is byte-identical to what was found.
        QCOMPARE(fileBytes(asidePath), bytes);
        // The notice names where the copy went and is handed out once; the second call returns
        // empty.
        const QString notice = store.takeRecoveryNotice();
        QVERIFY2(notice.contains(asidePath), qPrintable(notice));
        QCOMPARE(store.takeRecoveryNotice(), QString());

        // A new file is written where the moved one was, and readValue reads it through its own
        // store.
        writeValue(store, QStringLiteral("Filter"), QStringLiteral("fresh"));
        SettingsStore reopened;
        QCOMPARE(readValue(QStringLiteral("Filter")), QStringLiteral("fresh"));
        // The handle makes reopened load the now-valid file, which raises no notice and leaves the
        // earlier copy untouched.
        SettingsHandle h(reopened);
        QCOMPARE(reopened.takeRecoveryNotice(), QString());
        QCOMPARE(fileBytes(asidePath), bytes);
    }

    void fileThatCannotBeReadIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");

        // Each kind selects one setup branch of the test, and reason is text that the thrown
        // message must contain.
        QTest::newRow("link to an endless device") << "link to /dev/zero"
                                                   << "not a regular file";
        QTest::newRow("folder") << "folder"
                                << "not a regular file";
        QTest::newRow("larger than a settings file gets") << "huge"
                                                          << "larger than 64 MB";
    }

    void fileThatCannotBeReadIsLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(folder()));
        // The three setups are a symbolic link to an endless device, a folder under the file's
        // name, and a sparse file 1 MB past maxFileSize.
        if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), settingsFile()));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(settingsFile()));
        } else {
            QFile huge(settingsFile());
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(SettingsStore::maxFileSize() + 1024 * 1024)); // sparse: costs no disk
        }
        // Captured here to show afterwards that nothing was replaced, resized or turned into a
        // plain file.
        const QFileInfo before(settingsFile());

        SettingsStore store;
        {
            SettingsHandle h(store);
            // Not writable, yet openKey with create and writeString still succeed in memory; only
            // flush refuses.
            QVERIFY(!h.isWritable());
            QVERIFY(h.subKeyNames().isEmpty());
            QVERIFY(h.openKey(TarnwickKey, true));
            h.writeString(QStringLiteral("Filter"), QStringLiteral("lost"));
            try {
                h.flush();
                QFAIL("a file that could not be read was written over");
            } catch (const SettingsError& e) {
                // Said as unreadable, not as a failed save.
                QVERIFY2(e.message().contains(settingsFile() + " cannot be read: ") &&
                             e.message().contains(reason) &&
                             e.message().contains("changes will not be saved"),
                         qPrintable(e.message()));
            }
        }
        // Unlike corrupt content, such a file is neither moved aside nor reported as recovered.
        QCOMPARE(store.takeRecoveryNotice(), QString());
        const QFileInfo after(settingsFile());
        QCOMPARE(after.isSymLink(), before.isSymLink());
        QCOMPARE(after.isDir(), before.isDir());
        QCOMPARE(after.size(), before.size());
        // No moved-aside copy was made either.
        QCOMPARE(QDir(folder()).entryList({"settings.json.*"}, QDir::Files), QStringList());
    }

    void moveAsideNeverReplacesAnEarlierCopy()
    {
        QVERIFY(QDir().mkpath(folder()));
        // One fixed time is used for all three moves, so every later name collides with the first
        // one.
        const QDateTime when(QDate(2026, 12, 16), QTime(12, 15, 0));
        QStringList moved;
        // moveAside takes the file away, so each pass writes a new one under the same name.
        for (const char* content : {"first", "second", "third"}) {
            QVERIFY(writeFile(settingsFile(), content));
            QString error;
            moved << FileSafety::moveAside(settingsFile(), QStringLiteral("corrupt"), when, &error);
            QCOMPARE(error, QString());
        }
        const QString base = settingsFile() + ".corrupt-20261216-121500";
        // The first move gets the plain name, and later ones append -2 and -3 instead of replacing
        // it.
        QCOMPARE(moved, (QStringList{base, base + "-2", base + "-3"}));
        QCOMPARE(fileBytes(base), QByteArray("first"));
        QCOMPARE(fileBytes(base + "-2"), QByteArray("second"));
        QCOMPARE(fileBytes(base + "-3"), QByteArray("third"));
        QVERIFY(!QFile::exists(settingsFile()));
    }

    // One odd value (hand edit, newer program) must not cost the whole file.
    void unreadableValuesAreSkipped()
    {
        QVERIFY(QDir().mkpath(folder()));
        // Only Good and Number are valid. Every other entry is dropped: a binary type, an integer
        // past the 32-bit range, a fraction, a number under type text, a missing name, a
        // non-object, and GOOD, which repeats Good in other letter case, so the first one is kept.
        // The extra comment field at the top is ignored.
        const QByteArray bytes = R"({"format": "tarnwick-settings", "version": 1, "comment": "ignored",
            "root": {"keys": [{"name": "Software", "values": [
                {"name": "Good", "type": "text", "data": "kept"},
                {"name": "Blob", "type": "binary", "data": "AAEC"},
                {"name": "Huge", "type": "integer", "data": 4294967296},
                {"name": "Half", "type": "integer", "data": 1.5},
                {"name": "Mismatch", "type": "text", "data": 12},
                {"type": "text", "data": "no name"},
                "not a value",
                {"name": "GOOD", "type": "text", "data": "same name again"},
                {"name": "Number", "type": "integer", "data": -5}]}]}})";
        QVERIFY(writeFile(settingsFile(), bytes));

        SettingsStore store;
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(QStringLiteral("\\Software"), false));
            // Skipped entries leave no gaps, and the order follows the file.
            QCOMPARE(h.valueNames(), (QStringList{"Good", "Number"}));
            QCOMPARE(h.readString(QStringLiteral("good")), QStringLiteral("kept"));
            QCOMPARE(h.readInteger(QStringLiteral("Number")), -5);
        }
        // Dropping values raises no notice, and a handle that only reads leaves the file's bytes,
        // skipped entries included, untouched.
        QCOMPARE(store.takeRecoveryNotice(), QString());
        QCOMPARE(fileBytes(settingsFile()), bytes);
    }

    void writeFailsWhenTheFolderCannotBeMade()
    {
        // A regular file where the settings folder belongs.
        QVERIFY(writeFile(folder(), "in the way"));
        SettingsStore store;
        {
            SettingsHandle h(store);
            // The folder cannot be created, so the handle is not writable from the start.
            QVERIFY(!h.isWritable());
            QVERIFY(h.openKey(TarnwickKey, true));
            h.writeString(QStringLiteral("Filter"), QStringLiteral("a"));
            // The flush reports the failure by throwing. The write after it is still pending when
            // the handle goes, and the release records that failure in the store instead.
            QVERIFY_THROWS_EXCEPTION(SettingsError, h.flush());
            h.writeString(QStringLiteral("Filter"), QStringLiteral("b"));
        }
        // Handed out once and naming the folder; the next call returns empty.
        const QString error = store.takeWriteError();
        QVERIFY2(error.contains(folder()), qPrintable(error));
        QCOMPARE(store.takeWriteError(), QString());
        // The file sitting in the folder's place keeps its contents.
        QCOMPARE(fileBytes(folder()), QByteArray("in the way"));
        {
            SettingsHandle h(store); // reads only: nothing to report
        }
        // A handle without changes attempts no save and records no error.
        QCOMPARE(store.takeWriteError(), QString());
    }

    void failedWriteKeepsTheOldFile()
    {
        SettingsStore store;
        writeValue(store, QStringLiteral("Filter"), QStringLiteral("old"));
        const QByteArray old = fileBytes(settingsFile());
        // 64 Ki characters of text, far past the 4096-byte write limit below.
        const QString big(64 * 1024, u'x');
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(TarnwickKey, false));
            h.writeString(QStringLiteral("Filter"), big);
            // Declared after the handle, this limit ends before the handle is released, so only
            // the flush meets it.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            QVERIFY_THROWS_EXCEPTION(SettingsError, h.flush());
            // A failed flush leaves the old file's bytes as they were.
            QCOMPARE(fileBytes(settingsFile()), old);
        }
        // Nothing is saved again at release, although the limit is gone by then: the file still
        // equals old further down.
        QCOMPARE(store.takeWriteError(), QString()); // already reported by flush
        {
            // Declared before the handle, this limit outlives it, so the save at release fails and
            // is kept for takeWriteError.
            const FileSizeLimit limit(4096);
            QVERIFY(limit.isActive());
            SettingsHandle h(store);
            QVERIFY(h.openKey(TarnwickKey, false));
            h.writeString(QStringLiteral("Filter"), big); // left for the release, which cannot throw
        }
        const QString error = store.takeWriteError();
        QVERIFY2(error.contains(settingsFile()), qPrintable(error));
        QCOMPARE(store.takeWriteError(), QString());
        QCOMPARE(fileBytes(settingsFile()), old);
        // No half-written copies or lock left behind; the next write goes through.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
        // The same store saves normally once the limit is lifted.
        writeValue(store, QStringLiteral("Filter"), QStringLiteral("new"));
        QCOMPARE(readValue(QStringLiteral("Filter")), QStringLiteral("new"));
    }

    // What is written must be what the next start reads: a tree over the limit is not written.
    void treeTooLargeToReadIsNotWritten()
    {
        SettingsStore store;
        writeValue(store, QStringLiteral("Filter"), QStringLiteral("old"));
        const QByteArray old = fileBytes(settingsFile());
        const qint64 limit = SettingsStore::maxFileSize();
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(TarnwickKey + QStringLiteral("\\Script"), true));
            // Many values, each small: the size is the sum, not one value.
            const QString line(1000, u'x');
            // With L the limit, floor(L / 1000) + 1 values of 1000 characters hold more than L
            // characters; for an L of 10000 that is 11 values and 11000 characters.
            for (int i = 0; i < int(limit / 1000) + 1; ++i)
                h.writeString(QStringLiteral("Line%1").arg(i), line);
            try {
                h.flush();
                QFAIL("a tree over the limit was written");
            } catch (const SettingsError& e) {
                // The message names the key holding the values and gives the limit in whole
                // megabytes.
                QVERIFY2(e.message().contains(QStringLiteral("\\Software\\Tarnwick\\Script")) &&
                             e.message().contains(QString::number(limit / (1024 * 1024))),
                         qPrintable(e.message()));
            }
        }
        // The refused save leaves the old file and its value in place.
        QCOMPARE(fileBytes(settingsFile()), old);
        QCOMPARE(readValue(QStringLiteral("Filter")), QStringLiteral("old"));
        // Just under the limit is written and read back.
        {
            SettingsHandle h(store);
            QVERIFY(h.openKey(TarnwickKey, false));
            // One ASCII value, 4096 characters short of the limit, leaves that much room for names
            // and JSON structure, and it must be written and read back.
            h.writeString(QStringLiteral("Filter"), QString(int(limit) - 4096, u'y'));
            h.flush();
        }
        QVERIFY(QFileInfo(settingsFile()).size() <= limit);
        QCOMPARE(readValue(QStringLiteral("Filter")).size(), int(limit) - 4096);
    }

    // Another copy of the program holds the lock: this one reads the file but must not save.
    void lockHeldElsewhereRefusesToSave()
    {
        SettingsStore first;
        writeValue(first, QStringLiteral("Filter"), QStringLiteral("old"));
        SettingsStore second;
        // The second copy waits at most 100 ms for the lock before it gives up.
        second.setLockWaitTime(100ms);
        {
            // While this handle lives, the first store holds the file's lock.
            SettingsHandle holder(first);
            QVERIFY(holder.isWritable());
            QVERIFY(holder.openKey(TarnwickKey, false));
            holder.writeString(QStringLiteral("Filter"), QStringLiteral("holder"));
            {
                SettingsHandle blocked(second);
                // It cannot get the lock within its wait, so it opens read-only and sees the file
                // on disk, where holder's change is still unsaved.
                QVERIFY(!blocked.isWritable());
                QVERIFY(blocked.openKey(TarnwickKey, false));
                QCOMPARE(blocked.readString(QStringLiteral("Filter")), QStringLiteral("old"));
                blocked.writeString(QStringLiteral("Filter"), QStringLiteral("blocked"));
                // Its flush is refused, and the write after it is reported at release through
                // second.takeWriteError.
                QVERIFY_THROWS_EXCEPTION(SettingsError, blocked.flush());
                blocked.writeString(QStringLiteral("Other"), QStringLiteral("blocked"));
            }
            const QString error = second.takeWriteError();
            QVERIFY2(error.contains(settingsFile()), qPrintable(error));
        }
        // The holder's own save at release goes through without error.
        QCOMPARE(first.takeWriteError(), QString());
        SettingsStore third;
        SettingsHandle h(third);
        QVERIFY(h.openKey(TarnwickKey, false));
        // Only the holder's value is in the file; nothing the blocked handle wrote, not even
        // Other, was saved.
        QCOMPARE(h.valueNames(), QStringList{"Filter"});
        QCOMPARE(h.readString(QStringLiteral("Filter")), QStringLiteral("holder"));
    }

    void staleLock_data()
    {
        QTest::addColumn<bool>("backdated");
        QTest::addColumn<bool>("writable");
        QTest::newRow("fresh lock is respected") << false << false;
        QTest::newRow("lock older than the stale time is broken") << true << true;
    }

    // A lock left by a program that died on another host (shared home folder) cannot be checked
    // by process id; it blocks others only until the stale time.
    void staleLock()
    {
        QFETCH(bool, backdated);
        QFETCH(bool, writable);
        QVERIFY(QDir().mkpath(folder()));
        // A lock file made by hand, the way another host would leave it.
        QFile lock(settingsFile() + ".lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QVERIFY(lock.write("4242\ntarnwick\nsome-other-host\n") > 0);
        QVERIFY(lock.flush()); // before the time is set, or the write would set it again
        if (backdated)
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        lock.close();

        SettingsStore store;
        // The backdated lock is an hour old, past the 60 s stale time. A fresh one is younger, so
        // the store waits its 200 ms and gives up.
        store.setStaleLockTime(60s);
        store.setLockWaitTime(200ms);
        {
            SettingsHandle h(store);
            QCOMPARE(h.isWritable(), writable);
        }
        // A broken lock is taken over and removed when the handle goes, while a respected one
        // stays in place.
        QCOMPARE(QFile::exists(lock.fileName()), !writable);
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
