#include "ExportCommon.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The descriptor a path names when it stands for one of this process's own (standard output
// first of all); -1 for any other path.
int ownDescriptor(const QString& path)
{
    if (path == QLatin1String("-") || path == QLatin1String("/dev/stdout"))
        return STDOUT_FILENO;
    if (path == QLatin1String("/dev/stderr"))
        return STDERR_FILENO;
    static const QRegularExpression fd(QStringLiteral("^/(?:dev|proc/self)/fd/([0-9]{1,4})$"));
    const QRegularExpressionMatch match = fd.match(path);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The path with its last component's links followed, also to a file that does not exist yet.
QString followLinks(const QString& path, const QString& given)
{
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        at = QDir::cleanPath(info.symLinkTarget());
    }
    throw ExportError(PendingFile::cannotWrite(given, QStringLiteral("too many levels of symbolic links")));
}

// Opens a new file named after stem with a random tail, exclusively; -1 with errno set.
int createUnique(const QString& stem, mode_t mode, QString* name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(QFile::encodeName(*name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

PendingFile::PendingFile(const QString& target) : FTarget(target)
{
    const int own = ownDescriptor(target);
    if (own >= 0) {
        FStreamFd = own;
        return;
    }
    FResolved = followLinks(target, target);
    struct stat existing
    {
    };
    const bool exists = ::stat(QFile::encodeName(FResolved).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        fail(QStringLiteral("it is a folder"));
    if (exists && !S_ISREG(existing.st_mode)) {
        // A FIFO or a device: what is written reaches it as it comes.
        FStreamFd = ::open(QFile::encodeName(FResolved).constData(), O_WRONLY | O_CLOEXEC);
        if (FStreamFd < 0)
            fail(systemError(errno));
        FOwnsStreamFd = true;
        return;
    }
    const QFileInfo resolved(FResolved);
    // 0666 less the umask for a new file, as other programs make them.
    const int fd =
        createUnique(resolved.absolutePath() + QStringLiteral("/.") + resolved.fileName() + QLatin1Char('.'),
                     0666, &FTemp);
    if (fd < 0) {
        const int error = errno;
        FTemp.clear();
        fail(QStringLiteral("its folder takes no new file (%1)").arg(systemError(error)));
    }
    if (exists) {
        // The replaced file's owner where it may be given (root), and its permissions.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
            // Not ours to give: the new file is the writer's, as the old one's folder allows.
        }
        ::fchmod(fd, existing.st_mode & 07777);
    }
    ::close(fd); // opened again by whoever writes it: the packers replace it by name
}

PendingFile::~PendingFile()
{
    FFile.close();
    if (FOwnsStreamFd)
        ::close(FStreamFd);
    if (!FTemp.isEmpty() && (!FCommitted || isStream()))
        QFile::remove(FTemp);
}

QFile& PendingFile::sequential()
{
    if (FFile.isOpen())
        return FFile;
    bool opened = false;
    if (isStream()) {
        opened =
            FFile.open(FStreamFd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    } else {
        FFile.setFileName(FTemp);
        opened = FFile.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    if (!opened)
        fail(FFile.errorString());
    return FFile;
}

const QString& PendingFile::tempPath()
{
    if (isStream() && FTemp.isEmpty()) {
        // Private: it holds the data until it goes into the stream.
        const int fd = createUnique(QDir::tempPath() + QStringLiteral("/tarnwick-export-"), 0600, &FTemp);
        if (fd < 0) {
            const int error = errno;
            FTemp.clear();
            fail(QStringLiteral("no temporary file could be made (%1)").arg(systemError(error)));
        }
        ::close(fd);
    }
    return FTemp;
}

void PendingFile::commit()
{
    if (isStream()) {
        if (FFile.isOpen() && !FFile.flush())
            fail(FFile.errorString());
        if (!FTemp.isEmpty())
            copyIntoStream();
        FCommitted = true;
        return;
    }
    // On disk before the rename, so a crash leaves the old file or the whole new one. The
    // writers that write by name closed their own handle; the data is the file's all the same.
    if (FFile.isOpen() && !FFile.flush())
        fail(FFile.errorString());
    const int fd =
        FFile.isOpen() ? FFile.handle() : ::open(QFile::encodeName(FTemp).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (!FFile.isOpen() && fd >= 0)
        ::close(fd);
    FFile.close();
    if (!synced)
        fail(systemError(error));
    if (std::rename(QFile::encodeName(FTemp).constData(), QFile::encodeName(FResolved).constData()) != 0)
        fail(systemError(errno));
    FCommitted = true;
}

void PendingFile::copyIntoStream()
{
    QFile from(FTemp);
    if (!from.open(QIODevice::ReadOnly))
        fail(from.errorString());
    QFile& to = sequential();
    QByteArray chunk;
    while (!(chunk = from.read(1 << 20)).isEmpty()) {
        if (to.write(chunk) != chunk.size())
            fail(to.errorString());
    }
    if (from.error() != QFileDevice::NoError)
        fail(from.errorString());
}

void PendingFile::fail(const QString& reason) const
{
    throw ExportError(cannotWrite(FTarget, reason));
}

QString PendingFile::cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write the file \"%1\": %2").arg(path, reason);
}
