// Stored connection passwords: sealed with the per-user, per-machine key, and nothing else opens them.
#include "PasswordProtector.h"
#include "SettingsError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>

namespace {

// Returns only the permission bits, or -1 when stat fails, for comparison with 0600 and 0700.
int modeOf(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// An unreadable or missing file gives an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each way a stored value is spoiled is applied in the switch of foreignOrDamagedValuesDoNotOpen.
enum class Damage {
    FlipVersion,
    FlipNonce,
    FlipSealed,
    FlipLastByte,
    DropLastByte,
    KeepHeaderOnly,
    AppendByte,
    Empty,
    NotBase64,
    RandomBase64,
    OtherKeyFile,
    OtherMachine,
};

} // namespace

Q_DECLARE_METATYPE(Damage)

class TestPasswordProtector : public QObject
{
    Q_OBJECT

private:
    // A fresh directory for each test, pointed to by XDG_CONFIG_HOME in init.
    std::unique_ptr<QTemporaryDir> FConfig;

    // The default key file must lie here under the config home, as roundTrip checks through
    // keyFilePath.
    QString keyFile() const { return FConfig->filePath(QStringLiteral("tarnwick/key")); }

private slots:
    void init()
    {
        FConfig = std::make_unique<QTemporaryDir>();
        QVERIFY(FConfig->isValid());
        // Set before any protector is made, so the default key file of every test lands inside
        // this temporary directory.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig->path()));
    }

    void cleanup() { FConfig.reset(); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("masterkey");
        // An empty password must also round-trip. The Base64 pattern below still needs at least
        // one character.
        QTest::newRow("empty") << QString();
        QTest::newRow("non-ASCII") << QStringLiteral("pässwörd 密码 🔑");
        QTest::newRow("separators and quotes") << QStringLiteral("a\\b\"c'd;e=f\n\t");
        QTest::newRow("long") << QString(4000, u'Z');
    }

    // Sealed by one object, opened by a new one reading the same key file.
    void roundTrip()
    {
        QFETCH(QString, password);
        QString stored;
        {
            // The sealing object is destroyed before reading, so the reader can rely only on the
            // key file.
            PasswordProtector protector;
            QCOMPARE(protector.keyFilePath(), keyFile());
            stored = protector.encrypt(password);
        }
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9+/]+=*$")).match(stored).hasMatch(),
                 qPrintable(stored));
        // Skipped for an empty password, since every string contains the empty string.
        if (!password.isEmpty())
            QVERIFY(!stored.contains(password));
        const PasswordProtector reader;
        QCOMPARE(reader.decrypt(stored), std::optional<QString>(password));
    }

    void sameTextSealsDifferentlyEachTime()
    {
        const PasswordProtector protector;
        const QString first = protector.encrypt(QStringLiteral("masterkey"));
        const QString second = protector.encrypt(QStringLiteral("masterkey"));
        // Equal passwords give different stored texts, yet each still opens.
        QVERIFY(first != second);
        QCOMPARE(protector.decrypt(first), std::optional<QString>(QStringLiteral("masterkey")));
        QCOMPARE(protector.decrypt(second), std::optional<QString>(QStringLiteral("masterkey")));
    }

    void keyFileIsPrivateAndMadeOnce()
    {
        const PasswordProtector protector;
        // Opening with no key file fails and must not create one.
        QVERIFY(!protector.decrypt(QStringLiteral("AAAA")));
        QVERIFY(!QFile::exists(keyFile())); // opening never makes a key
        protector.encrypt(QStringLiteral("x"));
        // After the first seal, the key is readable by the owner only and its directory is
        // owner-only.
        QCOMPARE(modeOf(keyFile()), 0600);
        QCOMPARE(modeOf(QFileInfo(keyFile()).path()), 0700);
        const QByteArray key = fileBytes(keyFile());
        QCOMPARE(key.size(), 32);
        // A second protector reuses the existing 32-byte key. Listing hidden files too shows that
        // nothing else, such as a temporary file, is left beside it.
        PasswordProtector().encrypt(QStringLiteral("y"));
        QCOMPARE(fileBytes(keyFile()), key);
        QCOMPARE(QDir(QFileInfo(keyFile()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"key"});
    }

    void foreignOrDamagedValuesDoNotOpen_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::newRow("unknown version") << Damage::FlipVersion;
        QTest::newRow("nonce changed") << Damage::FlipNonce;
        QTest::newRow("sealed text changed") << Damage::FlipSealed;
        QTest::newRow("last byte changed") << Damage::FlipLastByte;
        QTest::newRow("cut by one byte") << Damage::DropLastByte;
        QTest::newRow("header only") << Damage::KeepHeaderOnly;
        QTest::newRow("byte added") << Damage::AppendByte;
        QTest::newRow("empty") << Damage::Empty;
        QTest::newRow("not Base64") << Damage::NotBase64;
        QTest::newRow("random Base64") << Damage::RandomBase64;
        QTest::newRow("made under another key file") << Damage::OtherKeyFile;
        QTest::newRow("made on another machine") << Damage::OtherMachine;
    }

    void foreignOrDamagedValuesDoNotOpen()
    {
        QFETCH(Damage, damage);
        // An explicit key path and identity let OtherKeyFile and OtherMachine each change exactly
        // one input.
        const QByteArray machine = PasswordProtector::machineIdentity();
        const PasswordProtector protector(keyFile(), machine);
        const QString password = QStringLiteral("masterkey");
        const QString good = protector.encrypt(password);
        QCOMPARE(protector.decrypt(good), std::optional<QString>(password));

        // The offsets follow the row names: byte 0 is the version, byte 5 lies in the nonce, the
        // first 25 bytes are the header and byte 40 lies in the sealed text.
        QByteArray box = QByteArray::fromBase64(good.toLatin1());
        QString stored;
        switch (damage) {
        case Damage::FlipVersion:
            box[0] = char(box[0] + 1);
            break;
        case Damage::FlipNonce:
            box[5] = char(box[5] ^ 0x01);
            break;
        case Damage::FlipSealed:
            box[40] = char(box[40] ^ 0x80);
            break;
        case Damage::FlipLastByte:
            box[box.size() - 1] = char(box[box.size() - 1] ^ 0x01);
            break;
        case Damage::DropLastByte:
            box.chop(1);
            break;
        case Damage::KeepHeaderOnly:
            box.truncate(25);
            break;
        case Damage::AppendByte:
            box.append('\0');
            break;
        case Damage::Empty:
            box.clear();
            break;
        case Damage::NotBase64:
            stored = QStringLiteral("!!not*base64~~");
            break;
        case Damage::RandomBase64:
            // Same length, filled with one byte, but with a valid version, so rejection must come
            // after the version check.
            box.fill('\x5a');
            box[0] = char(PasswordProtector::FormatVersion);
            break;
        case Damage::OtherKeyFile:
            stored =
                PasswordProtector(FConfig->filePath(QStringLiteral("other/key")), machine).encrypt(password);
            break;
        case Damage::OtherMachine:
            // The same key file under another identity must not open, so the identity takes part
            // in sealing.
            stored = PasswordProtector(keyFile(), machine + "-elsewhere").encrypt(password);
            break;
        }
        // Only the cases that changed the bytes are re-encoded here.
        if (stored.isEmpty())
            stored = QString::fromLatin1(box.toBase64());
        // Guards against a damage case that leaves the value unchanged.
        QVERIFY(stored != good);
        // Every damaged form must give no value rather than throw or return wrong text.
        QCOMPARE(protector.decrypt(stored), std::nullopt);
    }

    // A key file cut short cannot open anything; the next password gets a new key, and the old
    // bytes stay beside it for inspection.
    void damagedKeyFileIsReplacedOnNextSeal()
    {
        QString old;
        {
            const PasswordProtector protector;
            old = protector.encrypt(QStringLiteral("before"));
        }
        QFile key(keyFile());
        // Overwrites the key with 5 bytes, far short of the 32 a key holds.
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(key.write("short"), 5);
        key.close();

        const PasswordProtector protector;
        QCOMPARE(protector.decrypt(old), std::nullopt);
        // Sealing after a damaged key writes a new 32-byte key and moves the old bytes to a
        // key.damaged-* file.
        const QString fresh = protector.encrypt(QStringLiteral("after"));
        QCOMPARE(protector.decrypt(fresh), std::optional<QString>(QStringLiteral("after")));
        QCOMPARE(fileBytes(keyFile()).size(), 32);
        const QStringList aside = QDir(QFileInfo(keyFile()).path()).entryList({"key.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(QFileInfo(keyFile()).dir().filePath(aside[0])), QByteArray("short"));
    }

    void sealingFailsLoudlyWithoutAKey()
    {
        // A plain file named "tarnwick" stands where the key directory must be made.
        QFile blocker(FConfig->filePath(QStringLiteral("tarnwick")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const PasswordProtector protector;
        // Encrypting throws SettingsError, while decrypting still just returns no value.
        QVERIFY_THROWS_EXCEPTION(SettingsError, protector.encrypt(QStringLiteral("x")));
        QCOMPARE(protector.decrypt(QStringLiteral("AAAA")), std::nullopt);
    }

    void machineIdentityPrefersMachineId()
    {
        // Trimmed to drop the trailing newline. The test is skipped when the file is absent or
        // empty.
        const QByteArray id = fileBytes(QStringLiteral("/etc/machine-id")).trimmed();
        if (id.isEmpty())
            QSKIP("no /etc/machine-id here");
        QCOMPARE(PasswordProtector::machineIdentity(), id);
    }
};

QTEST_GUILESS_MAIN(TestPasswordProtector)
#include "tst_password_protector.moc"
