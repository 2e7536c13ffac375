#include "ExportCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

PendingFile::PendingFile(const QString& target) : FTarget(target)
{
    const QFileInfo info(target);
    if (info.isDir())
        throw ExportError(cannotWrite(target, QStringLiteral("it is a folder")));
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throw ExportError(cannotWrite(target, temp.errorString()));
    FTemp = temp.fileName();
    temp.close();
    // The user's file, not a private one: keep the old file's permissions, else the usual ones.
    const QFileDevice::Permissions permissions =
        info.exists() ? QFile::permissions(target)
                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                            QFileDevice::ReadOther;
    QFile::setPermissions(FTemp, permissions);
}

PendingFile::~PendingFile()
{
    if (!FCommitted && !FTemp.isEmpty())
        QFile::remove(FTemp);
}

void PendingFile::commit()
{
    if (std::rename(QFile::encodeName(FTemp).constData(), QFile::encodeName(FTarget).constData()) != 0)
        throw ExportError(cannotWrite(FTarget, QString::fromLocal8Bit(std::strerror(errno))));
    FCommitted = true;
}

QString PendingFile::cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write the file \"%1\": %2").arg(path, reason);
}
