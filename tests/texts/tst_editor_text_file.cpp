// The editors' text files: names, encodings, line ends, and replacing a file whole.
#include "EditorTextFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Each slot checks one static function of EditorTextFile; the `_data` slots feed rows to the slot
// of the same name, and every temporary folder is dropped when the slot returns.
class TestEditorTextFile : public QObject
{
    Q_OBJECT

    static int mode(const QString& path)
    {
        struct stat st = {};
        // Only the low twelve bits are kept (rwx for owner, group and others plus setuid, setgid
        // and sticky), so the checks compare against octal literals such as 0600; stat follows
        // links, and -1 for a path that cannot be stat'd makes a missing file fail any comparison.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private slots:
    void fileNames_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");

        // The position is added straight after the prefix, padded to three digits; the 1001st row
        // shows that a fourth digit is added rather than cut off, giving "1000".
        QTest::newRow("first") << 0 << "/d/TarnwickSelect000.txt";
        QTest::newRow("third") << 2 << "/d/TarnwickSelect002.txt";
        QTest::newRow("101st") << 100 << "/d/TarnwickSelect100.txt";
        QTest::newRow("1001st") << 1000 << "/d/TarnwickSelect1000.txt";
    }

    void fileNames()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QCOMPARE(EditorTextFile::fileName(QStringLiteral("/d/TarnwickSelect"), position), name);
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");

        // WriteBom puts a byte order mark in front, so the UTF-16 rows check that decode finds the
        // encoding from that mark.
        auto utf16 = [](QStringConverter::Encoding encoding, const QString& text) {
            QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
            return QByteArray(encoder(text));
        };
        QTest::newRow("CR LF") << QByteArray("select 1\r\nfrom t") << QStringList{"select 1", "from t"};
        QTest::newRow("LF and CR") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
        // A line end at the very end still opens one more, empty, line, so "a\r\n" is two lines.
        QTest::newRow("line end at the end") << QByteArray("a\r\n") << QStringList{"a", ""};
        // Each lone CR is a line end of its own, so two of them make three empty lines.
        QTest::newRow("two CRs") << QByteArray("\r\r") << QStringList{"", "", ""};
        // No bytes give no lines at all, not one empty line.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("UTF-8") << QByteArray("a\xc3\xa7\xc3\xa3o") << QStringList{"ação"};
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf\xc3\xa9\r\nx") << QStringList{"é", "x"};
        // The emoji lies outside the Basic Multilingual Plane, so this row checks that a UTF-16
        // surrogate pair is decoded whole.
        QTest::newRow("UTF-16 LE with BOM")
            << utf16(QStringConverter::Utf16LE, "é 😀\r\nx") << QStringList{"é 😀", "x"};
        QTest::newRow("UTF-16 BE with BOM")
            << utf16(QStringConverter::Utf16BE, "é\nx") << QStringList{"é", "x"};
        // These bytes are not valid UTF-8; the expected "ação" shows they are read one byte per
        // character.
        QTest::newRow("older 8-bit text") << QByteArray("a\xe7\xe3o") << QStringList{"ação"};
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(EditorTextFile::decode(bytes), lines);
    }

    void encodeWritesUtf8WithCrLfAndNoBom()
    {
        // Lines are joined by CR LF with none after the last line and no BOM; an empty list gives
        // no bytes, matching decode's empty-file row so that a round trip keeps the lines.
        QCOMPARE(EditorTextFile::encode({"é", "", "x"}), QByteArray("\xc3\xa9\r\n\r\nx"));
        QCOMPARE(EditorTextFile::encode({}), QByteArray());
    }

    void writeThenRead_data()
    {
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("text") << QStringList{"select 'ação', '😀'", "", "from t;"};
        QTest::newRow("empty") << QStringList{};
        // The trailing empty line must survive encode and decode; it is written as a final CR LF.
        QTest::newRow("line end at the end") << QStringList{"a", ""};
    }

    void writeThenRead()
    {
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        // The path runs through folders that do not exist yet, so write must make them.
        const QString path = dir.filePath(QStringLiteral("new/folder/TarnwickScript000.txt"));
        // read gives nullopt for a file that is not there, which differs from an empty list.
        QCOMPARE(EditorTextFile::read(path), std::optional<QStringList>());
        // Older text is written first, so the second write replaces a file that already exists.
        EditorTextFile::write(path, {"older", "text"});
        EditorTextFile::write(path, lines);
        QCOMPARE(EditorTextFile::read(path), std::optional<QStringList>(lines));
        // Only the file itself is left: the new text went in by a rename.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("new/folder"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"TarnwickScript000.txt"});
    }

    void textsArePrivate()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("tarnwick"));
        // A folder made open by an older version is closed at the next write.
        QVERIFY(QDir().mkpath(folder));
        // This makes the folder 0755, readable by group and others.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther));
        const QString path = folder + QStringLiteral("/TarnwickSelect000.txt");
        EditorTextFile::write(path, {"select 'secret'"});
        // The file is written owner-only, and the folder that already existed is narrowed to 0700.
        QCOMPARE(mode(path), 0600);
        QCOMPARE(mode(folder), 0700);

        // Two folder levels are made here; only the file's own folder is checked for 0700.
        const QString fresh = dir.filePath(QStringLiteral("new/tarnwick/TarnwickScript000.txt"));
        EditorTextFile::write(fresh, {"x"});
        QCOMPARE(mode(fresh), 0600);
        QCOMPARE(mode(QFileInfo(fresh).absolutePath()), 0700);
    }

    void loadTellsMissingFromUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");

        using S = EditorTextFile::ReadResult::Status;
        QTest::newRow("missing") << "missing" << int(S::Missing);
        QTest::newRow("plain file") << "file" << int(S::Read);
        QTest::newRow("link to a file") << "link to file" << int(S::Read);
        // Only a path with nothing at it is Missing; a link to a folder, a dangling link, a device
        // and a folder all count as Unreadable, so a missing text is told apart from one that
        // cannot be read.
        QTest::newRow("link to a folder") << "link to folder" << int(S::Unreadable);
        QTest::newRow("dangling link") << "dangling link" << int(S::Unreadable);
        QTest::newRow("link to a device") << "link to /dev/zero" << int(S::Unreadable);
        QTest::newRow("folder") << "folder" << int(S::Unreadable);
        QTest::newRow("no read right") << "no rights" << int(S::Unreadable);
    }

    void loadTellsMissingFromUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TarnwickSelect000.txt"));
        const QString other = dir.filePath(QStringLiteral("other"));
        auto makeFile = [](const QString& at, const QByteArray& bytes) {
            QFile f(at);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (kind == "file") {
            makeFile(path, "a\nb");
        } else if (kind == "link to file") {
            makeFile(other, "a\nb");
            QVERIFY(QFile::link(other, path));
        } else if (kind == "link to folder") {
            QVERIFY(QDir().mkpath(other));
            QVERIFY(QFile::link(other, path));
        } else if (kind == "dangling link") {
            QVERIFY(QFile::link(other, path));
        } else if (kind == "link to /dev/zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "no rights") {
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            makeFile(path, "a");
            // Leaves write right only (0200), so opening for reading fails.
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        }
        const EditorTextFile::ReadResult result = EditorTextFile::load(path);
        QCOMPARE(int(result.status), status);
        if (result.status == EditorTextFile::ReadResult::Status::Read)
            QCOMPARE(result.lines, QStringList({"a", "b"}));
        // A problem text is set exactly when the status is Unreadable, and it is empty for both
        // Read and Missing.
        QCOMPARE(result.problem.isEmpty(), result.status != EditorTextFile::ReadResult::Status::Unreadable);
    }

    void writeFailureLeavesTheOldText()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("plain-file"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The parent path is a plain file, so no folder can be made under it; write reports this
        // by throwing EditorFileError, not by a return value.
        QVERIFY_THROWS_EXCEPTION(EditorFileError,
                                 EditorTextFile::write(blocker + "/TarnwickSelect000.txt", {"x"}));

        // A folder where the file should be cannot be replaced by a file.
        const QString path = dir.filePath(QStringLiteral("TarnwickSelect001.txt"));
        QVERIFY(QDir().mkpath(path));
        QVERIFY_THROWS_EXCEPTION(EditorFileError, EditorTextFile::write(path, {"x"}));
        // The folder is still there after the throw: write does not remove what stands at the
        // path.
        QVERIFY(QFileInfo(path).isDir());
    }
};

// No QCoreApplication is made, so the functions under test run without an application object.
QTEST_APPLESS_MAIN(TestEditorTextFile)
#include "tst_editor_text_file.moc"
