/*
 * Holds one settings file open while handles use it. The constructor checks the folder, tries the
 * lock and loads the tree, and write later saves it. FRefusal gathers why saving is not allowed:
 * the constructor and load both set it, and write throws it instead of touching the file. A file
 * that cannot be parsed is moved aside only while the lock is held, and the tree then starts
 * empty.
 */
#include "SettingsSession.h"

#include "FileSafety.h"
#include "SettingsError.h"
#include "SettingsJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

// Translates under the SettingsStore context, so these messages share one catalogue with the
// store's own.
QString tr(const char* text)
{
    return QCoreApplication::translate("SettingsStore", text);
}

// One decimal place in mebibytes: 67108864 bytes gives "64.0".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

// The stored size of a key's own values, roughly as the file holds them.
qint64 ownSize(const SettingsKey& key)
{
    qint64 size = 0;
    for (const SettingsValue& v : key.values()) {
        // The 48 bytes per value approximate the JSON around it. Integer data counts 11, the
        // length of the longest qint32 text, -2147483648, and text counts its UTF-8 bytes without
        // escapes.
        size += 48 + v.Name.size();
        if (const auto* text = std::get_if<QString>(&v.Content))
            size += text->toUtf8().size();
        else
            size += 11;
    }
    return size;
}

// The key whose own values take the most room: what a user can act on when the file is too large.
void largestKey(const SettingsKey& key, const QString& path, QString* largest, qint64* largestSize)
{
    const qint64 size = ownSize(key);
    // Strict > keeps the first key found at equal size, in depth-first stored order. The root is
    // reported as a single backslash.
    if (size > *largestSize) {
        *largestSize = size;
        *largest = path.isEmpty() ? QStringLiteral("\\") : path;
    }
    for (const auto& sub : key.subKeys())
        largestKey(*sub, path + u'\\' + sub->name(), largest, largestSize);
}

} // namespace

SettingsSession::SettingsSession(const QString& filePath, const Options& options, QString* recoveryNotice)
    : FFilePath(filePath)
{
    // A folder problem leaves FLock empty, so load will not move an unreadable file aside.
    const QString folderProblem = FileSafety::ensurePrivateFolder(QFileInfo(filePath).absolutePath());
    if (!folderProblem.isEmpty()) {
        FRefusal = tr("The settings cannot be saved: %1.").arg(folderProblem);
    } else {
        FLock = std::make_unique<QLockFile>(filePath + QStringLiteral(".lock"));
        // setStaleLockTime takes int milliseconds, so the duration is narrowed; tryLock takes
        // LockWaitTime as a duration.
        FLock->setStaleLockTime(int(options.StaleLockTime.count()));
        if (!FLock->tryLock(options.LockWaitTime)) {
            FRefusal =
                FLock->error() == QLockFile::LockFailedError
                    ? tr("The settings cannot be saved: %1 is locked by another program.").arg(filePath)
                    : tr("The settings cannot be saved: cannot create the lock file %1.")
                          .arg(FLock->fileName());
            // Without the lock the session still loads, so reads work; only saving is refused.
            FLock.reset();
        }
    }
    load(recoveryNotice);
}

SettingsSession::~SettingsSession() = default;

void SettingsSession::load(QString* recoveryNotice)
{
    const QFileInfo info(FFilePath);
    // A dangling symbolic link does not count as absent: it falls through to the
    // not-a-regular-file check.
    if (!info.exists() && !info.isSymLink())
        return;
    auto unreadable = [this](const QString& why) {
        FReadProblem = tr("The settings file %1 cannot be read: %2.").arg(FFilePath, why);
        FRefusal =
            tr("The settings file %1 cannot be read: %2; changes will not be saved.").arg(FFilePath, why);
    };
    // A link to a device or a pipe would never end; a huge file is not ours.
    if (!info.isFile())
        return unreadable(tr("it is not a regular file"));
    if (info.size() > MaxFileSize)
        return unreadable(tr("it is larger than %1 MB").arg(MaxFileSize / (1024 * 1024)));
    QFile file(FFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    if (bytes.size() > MaxFileSize)
        return unreadable(tr("it is larger than %1 MB").arg(MaxFileSize / (1024 * 1024)));
    file.close();
    QString problem;
    if (SettingsJson::read(bytes, FRoot, &problem))
        return;
    // Discards whatever read had already put into the root before it failed.
    FRoot = SettingsKey();
    FReadProblem = tr("The settings file %1 cannot be read (%2).").arg(FFilePath, problem);
    if (!FLock) {
        // Without the lock the file may be replaced under us: leave it where it is.
        FRefusal += tr(" The settings file %1 cannot be read (%2).").arg(FFilePath, problem);
        return;
    }
    // The moved file keeps the unreadable contents. A move failure leaves the original in place
    // and refuses saving, so it is never overwritten.
    QString moveProblem;
    const QString aside = FileSafety::moveAside(FFilePath, QStringLiteral("corrupt"),
                                                QDateTime::currentDateTime(), &moveProblem);
    if (aside.isEmpty()) {
        FRefusal =
            tr("The settings file %1 cannot be read (%2) nor moved aside (%3); changes will not be saved.")
                .arg(FFilePath, problem, moveProblem);
        return;
    }
    *recoveryNotice = tr("The settings file could not be read (%1). It was moved to %2, and the settings "
                         "start empty.")
                          .arg(problem, aside);
}

void SettingsSession::write()
{
    // Cleared before the refusal and size checks, so each batch of changes raises its error at
    // most once.
    if (!FChanged)
        return;
    FChanged = false;
    if (!FRefusal.isEmpty())
        throw SettingsError(FRefusal.trimmed());
    const QByteArray bytes = SettingsJson::write(FRoot);
    // Measured on the serialized bytes, the same limit load applies, so a file written here can
    // always be read back in.
    if (bytes.size() > MaxFileSize) {
        QString largest;
        qint64 largestSize = 0;
        largestKey(FRoot, QString(), &largest, &largestSize);
        throw SettingsError(
            tr("The settings cannot be saved: they would take %1 MB, more than the %2 MB a "
               "settings file may hold; most of it (%3 MB) is in %4. The previous settings "
               "file is kept as it was.")
                .arg(megabytes(bytes.size()), megabytes(MaxFileSize), megabytes(largestSize), largest));
    }
    const QString problem = FileSafety::writeAtomically(FFilePath, bytes);
    if (!problem.isEmpty())
        throw SettingsError(tr("The settings cannot be saved: %1.").arg(problem));
}
