#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

// A file that cannot be written, or a writer library that refused; the text is for the user.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Told the rows written so far, every few hundred rows; returning false stops the export.
using ExportProgress = std::function<bool(qint64 rows)>;

enum class ExportResult { Written, Cancelled };

// How often the progress function hears of the rows.
constexpr qint64 ExportProgressStep = 512;

// A file written under a temporary name beside its target and renamed over the target only
// when complete, so a failed or stopped export leaves an existing file as it was.
class PendingFile
{
public:
    // Reserves the temporary name; throws ExportError when the folder takes no new file.
    explicit PendingFile(const QString& target);
    ~PendingFile(); // removes the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& tempPath() const { return FTemp; }
    const QString& target() const { return FTarget; }
    // Renames the temporary file over the target; throws ExportError.
    void commit();

    // "Cannot write the file ...: reason".
    static QString cannotWrite(const QString& path, const QString& reason);

private:
    QString FTarget;
    QString FTemp;
    bool FCommitted = false;
};
