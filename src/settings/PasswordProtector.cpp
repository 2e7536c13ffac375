/*
 * Seals passwords with libsodium's secretbox under a key derived per machine. loadKey reads, or
 * when asked creates, a 32-byte random key file and hashes the machine identity with those bytes
 * as hash key into FKey, which is cached for the object's life and wiped on destruction. encrypt
 * and decrypt both go through loadKey; only encrypt may create the key file. The library is loaded
 * on first use through sodium(), whose outcome, success or failure, is kept for the whole process.
 */
#include "PasswordProtector.h"

#include "FileSafety.h"
#include "SettingsError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <sodium.h>
#include <type_traits>
#include <unistd.h>

namespace {

constexpr qsizetype KeyFileSize = 32;
// A sealed value is laid out as one version byte, the nonce, then the MAC and cipher text
// together.
constexpr qsizetype HeaderSize = 1 + crypto_secretbox_NONCEBYTES;
// The hash in loadKey fills all of FKey, 32 bytes, and that is what secretbox takes as its key.
static_assert(crypto_secretbox_KEYBYTES == 32);

QString tr(const char* text)
{
    return QCoreApplication::translate("PasswordProtector", text);
}

// libsodium is opened when a password is first stored or read, not at every start of the
// programs: most runs of tarnwick-cli never touch one.
struct Sodium
{
    QString problem; // why it cannot be used; the functions are set when empty
    decltype(&::randombytes_buf) randombytes_buf = nullptr;
    decltype(&::crypto_generichash) crypto_generichash = nullptr;
    decltype(&::crypto_secretbox_easy) crypto_secretbox_easy = nullptr;
    decltype(&::crypto_secretbox_open_easy) crypto_secretbox_open_easy = nullptr;
};

const Sodium& sodium()
{
    // Built once per process on the first call; a failure is kept as well, so the load is not
    // retried.
    static const Sodium functions = [] {
        Sodium f;
        QLibrary library(QStringLiteral(TARNWICK_SODIUM_SONAME));
        const auto failed = [&](const QString& reason) {
            f.problem = tr("the library %1 cannot be loaded (%2)")
                            .arg(QStringLiteral(TARNWICK_SODIUM_SONAME), reason);
            return f;
        };
        if (!library.load())
            return failed(library.errorString());
        decltype(&::sodium_init) init = nullptr;
        bool resolved = true;
        // Each symbol is still looked up after one is missing; resolved stays false once any
        // lookup fails.
        const auto resolve = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(library.resolve(name));
            resolved = resolved && slot;
        };
#define TARNWICK_RESOLVE(name) resolve(f.name, #name)
        TARNWICK_RESOLVE(randombytes_buf);
        TARNWICK_RESOLVE(crypto_generichash);
        TARNWICK_RESOLVE(crypto_secretbox_easy);
        TARNWICK_RESOLVE(crypto_secretbox_open_easy);
#undef TARNWICK_RESOLVE
        resolve(init, "sodium_init");
        if (!resolved)
            return failed(library.errorString());
        // sodium_init returns -1 on failure, 0 or 1 when ready.
        if (init() < 0)
            return failed(tr("it does not start"));
        return f; // the library stays loaded: QLibrary unloads only when told
    }();
    return functions;
}

// Clears a buffer that held secret bytes before it is freed (the compiler may not drop it).
class Wiper
{
public:
    explicit Wiper(QByteArray& bytes) : FBytes(bytes) {}
    // explicit_bzero runs on each exit from the scope, early returns included.
    ~Wiper() { explicit_bzero(FBytes.data(), size_t(FBytes.size())); }
    Wiper(const Wiper&) = delete;
    Wiper& operator=(const Wiper&) = delete;

private:
    QByteArray& FBytes;
};

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 1024 bytes are read and surrounding white space is dropped, so the newline ending a
    // machine-id file is not part of the identity.
    return file.read(1024).trimmed();
}

} // namespace

PasswordProtector::PasswordProtector(QString keyFilePath)
    : PasswordProtector(std::move(keyFilePath), machineIdentity())
{
}

PasswordProtector::PasswordProtector(QString keyFilePath, QByteArray machineIdentity)
    : FKeyFilePath(std::move(keyFilePath)), FMachineIdentity(std::move(machineIdentity))
{
}

PasswordProtector::~PasswordProtector()
{
    explicit_bzero(FKey.data(), FKey.size());
}

QString PasswordProtector::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarnwick/key");
}

QByteArray PasswordProtector::machineIdentity()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const QByteArray id = readSmallFile(QString::fromLatin1(path));
        if (!id.isEmpty())
            return id;
    }
    return QSysInfo::machineHostName().toUtf8();
}

QString PasswordProtector::createKeyFile() const
{
    const QString problem = FileSafety::ensurePrivateFolder(QFileInfo(FKeyFilePath).absolutePath());
    if (!problem.isEmpty())
        return problem;
    // Written in full under a temporary name (0600), then renamed into place unless another
    // copy of the program got there first; then its key is the one.
    QTemporaryFile temp(FKeyFilePath + QStringLiteral(".new-XXXXXX"));
    if (!temp.open())
        return tr("cannot create %1: %2").arg(temp.fileTemplate(), temp.errorString());
    // Left uninitialized because randombytes_buf fills each byte next; sodium() is usable here
    // since loadKey checks its problem first.
    QByteArray bytes(KeyFileSize, Qt::Uninitialized);
    const Wiper wipe{bytes};
    sodium().randombytes_buf(bytes.data(), size_t(bytes.size()));
    // The key is flushed and synced before its name appears, so a crash cannot leave a named but
    // empty key file.
    if (temp.write(bytes) != bytes.size() || !temp.flush() || ::fsync(temp.handle()) != 0)
        return tr("cannot write %1: %2").arg(temp.fileName(), temp.errorString());
    int err = 0;
    const QString renameProblem = FileSafety::renameNoReplace(temp.fileName(), FKeyFilePath, &err);
    // After the rename the temporary name no longer exists, so auto-removal is turned off; on
    // EEXIST the temporary file goes away with temp and the key already in place is used.
    if (renameProblem.isEmpty())
        temp.setAutoRemove(false);
    else if (err != EEXIST)
        return renameProblem;
    return {};
}

QString PasswordProtector::loadKey(bool create) const
{
    if (FHaveKey)
        return {};
    if (const QString& problem = sodium().problem; !problem.isEmpty())
        return problem;
    QFile file(FKeyFilePath);
    if (!file.exists()) {
        if (!create)
            return tr("there is no key file %1").arg(FKeyFilePath);
        const QString problem = createKeyFile();
        if (!problem.isEmpty())
            return problem;
    }
    if (!file.open(QIODevice::ReadOnly))
        return tr("cannot read %1: %2").arg(FKeyFilePath, file.errorString());
    // One byte more than needed is asked for: a 33-byte file then reads as 33 and counts as
    // damaged instead of being cut to 32.
    QByteArray bytes = file.read(KeyFileSize + 1);
    const Wiper wipe{bytes};
    file.close();
    if (bytes.size() != KeyFileSize) {
        if (!create)
            return tr("the key file %1 is damaged").arg(FKeyFilePath);
        // What it sealed is lost either way; keep the bytes for inspection and start a new key.
        QString problem;
        // moveAside returns an empty path on failure; once the file is moved, the recursive call
        // finds none and creates a fresh key.
        if (FileSafety::moveAside(FKeyFilePath, QStringLiteral("damaged"), QDateTime::currentDateTime(),
                                  &problem)
                .isEmpty())
            return problem;
        return loadKey(create);
    }
    static constexpr char Context[] = "tarnwick-password-key-v1:";
    const QByteArray message = QByteArray(Context) + FMachineIdentity;
    // Keyed hash: the file bytes are the key and the context plus machine identity the message, so
    // the same key file gives another key on another machine.
    sodium().crypto_generichash(
        FKey.data(), FKey.size(), reinterpret_cast<const unsigned char*>(message.constData()),
        size_t(message.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
        size_t(bytes.size()));
    // Set only here, after the key is complete, so a failed load is tried again on the next call.
    FHaveKey = true;
    return {};
}

QString PasswordProtector::encrypt(const QString& password) const
{
    const QString problem = loadKey(true);
    if (!problem.isEmpty())
        throw SettingsError(tr("The password cannot be stored: %1.").arg(problem));
    QByteArray plain = password.toUtf8();
    const Wiper wipe{plain};
    // Example: an 8-byte UTF-8 password gives 1 + 24 + 16 + 8 = 49 bytes, 68 characters of base64.
    QByteArray box(HeaderSize + crypto_secretbox_MACBYTES + plain.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    out[0] = FormatVersion;
    // A new random nonce per call, so storing the same password twice yields different text.
    sodium().randombytes_buf(out + 1, crypto_secretbox_NONCEBYTES);
    sodium().crypto_secretbox_easy(out + HeaderSize,
                                   reinterpret_cast<const unsigned char*>(plain.constData()),
                                   size_t(plain.size()), out + 1, FKey.data());
    return QString::fromLatin1(box.toBase64());
}

std::optional<QString> PasswordProtector::decrypt(const QString& stored) const
{
    // Without the library no password is known: said, rather than taken for no password.
    if (const QString& problem = sodium().problem; !problem.isEmpty())
        throw SettingsError(tr("The stored password cannot be read: %1.").arg(problem));
    // decrypt never creates a key file; with none, or a damaged one, each stored value reads as
    // unknown.
    if (!loadKey(false).isEmpty())
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& box = *decoded;
    // Checked before the size subtraction below, so plain is never given a negative length.
    if (box.size() < HeaderSize + qsizetype(crypto_secretbox_MACBYTES) || uchar(box.at(0)) != FormatVersion)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray plain(box.size() - HeaderSize - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const Wiper wipe{plain};
    // The MAC is verified here; a different key, machine identity or any altered byte makes this
    // fail.
    if (sodium().crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + HeaderSize,
                                            size_t(box.size() - HeaderSize), in + 1, FKey.data()) != 0)
        return std::nullopt;
    // Bytes that are not valid UTF-8 count as not decryptable rather than being replaced.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(plain);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}
