/*
 * File steps for private, crash-safe storage on a POSIX system: a folder limited to its owner,
 * whole-file replacement through a temporary file, and renames that refuse to overwrite, on which
 * moveAside builds numbered spare names. Failures come back as readable reasons.
 */
#include "FileSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace FileSafety {

QString ensurePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        // Made open by an older version or by hand: close it, as far as it is ours to close.
        const auto open = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                          QFile::WriteOther | QFile::ExeOther;
        // Group and other bits are cleared only when any is set, and success is returned whether
        // or not setPermissions takes effect.
        if (info.permissions().testAnyFlags(open))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return {};
    }
    if (info.exists())
        return QStringLiteral("%1 exists but is not a folder").arg(folder);
    const QString parent = info.absolutePath();
    // Parents come from mkpath with default modes; only the last folder is made with mode 0700.
    if (!QDir().mkpath(parent) ||
        !QDir().mkdir(info.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        // Another process may have made it meanwhile.
        if (QFileInfo(folder).isDir())
            return {};
        return QStringLiteral("cannot create the folder %1").arg(folder);
    }
    return {};
}

QString writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Never fall back to writing the old file in place: a crash then would leave half a file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot create a new %1: %2").arg(path, file.errorString());
    // The mode is set on the temporary file before any byte goes in, so the content never sits in
    // a file others can read.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot make %1 private: %2").arg(path, reason);
    }
    // A short write discards the temporary file, leaving path untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("cannot write %1: %2").arg(path, reason);
    }
    // commit renames the finished file over path; until then the old content stays.
    if (!file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

QString renameNoReplace(const QString& from, const QString& to, int* errnoOut)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    // RENAME_NOREPLACE makes the existence check and the rename one step, failing with EEXIST when
    // to exists.
    int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without RENAME_NOREPLACE: a hard link fails the same way when "to" exists.
        rc = ::link(src.constData(), dst.constData());
        if (rc == 0)
            ::unlink(src.constData());
    }
    // errno is taken at once, before another call can change it.
    const int err = rc == 0 ? 0 : errno;
    if (errnoOut)
        *errnoOut = err;
    if (err == 0)
        return {};
    return QStringLiteral("cannot rename %1 to %2: %3")
        .arg(from, to, QString::fromLocal8Bit(std::strerror(err)));
}

QString moveAside(const QString& path, const QString& tag, const QDateTime& when, QString* error)
{
    const QString base =
        QStringLiteral("%1.%2-%3").arg(path, tag, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Only EEXIST leads on to the next suffix; after 999 names the search gives up. error must
    // point to a string, since each failure writes it.
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        int err = 0;
        const QString reason = renameNoReplace(path, target, &err);
        if (reason.isEmpty())
            return target;
        if (err != EEXIST) {
            *error = reason;
            return {};
        }
    }
    *error = QStringLiteral("cannot find a free name beside %1").arg(path);
    return {};
}

} // namespace FileSafety
