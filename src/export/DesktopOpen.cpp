/*
 * Checks with xdg-mime, waiting up to 5 and then 10 seconds, that the type has a default
 * application, then starts xdg-open detached.
 */
#include "DesktopOpen.h"

#include <QProcess>

bool openWithDesktop(const QString& path, const QString& mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForStarted(5000) || !query.waitForFinished(10000) || query.exitCode() != 0)
        return false;
    if (QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty())
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}
