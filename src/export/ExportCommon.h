#pragma once

#include <QFile>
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

// Where an export's bytes go.
// - A regular file, or a new one, is written under a temporary name beside it and renamed
//   over it only when complete, so a failed or stopped export leaves an existing file as it
//   was. A symbolic link is followed: the file it names is the one replaced, beside which
//   the temporary file is made. A new file gets the permissions the umask leaves of 0666
//   (as other programs' files); a replaced one keeps its own.
// - A FIFO, a character device (/dev/null, a terminal) and standard output ("-",
//   /dev/stdout, /dev/fd/1) take no rename: the bytes go there straight.
// - A folder is refused.
class PendingFile
{
public:
    // Throws ExportError when the path is a folder, names a link loop, or the folder of the
    // file takes no new file.
    explicit PendingFile(const QString& target);
    ~PendingFile(); // removes the temporary files unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& target() const { return FTarget; }
    // True when the bytes go straight into a FIFO, a device or standard output.
    bool isStream() const { return FStreamFd >= 0; }

    // The file to write in order, open for writing: the temporary file, or the stream itself.
    QFile& sequential();
    // A file for writers that seek in their output by name (the spreadsheet packers): the
    // temporary file beside the target; for a stream, a private one copied into it on commit.
    const QString& tempPath();

    // Completes the file: on disk and renamed over the target, or flushed into the stream.
    // Throws ExportError.
    void commit();

    // "Cannot write the file ...: reason".
    static QString cannotWrite(const QString& path, const QString& reason);

private:
    void fail(const QString& reason) const;
    void copyIntoStream();

    QString FTarget;   // as given
    QString FResolved; // the file replaced: links followed
    QString FTemp;     // temporary file beside FResolved, or private for a stream
    int FStreamFd = -1;
    bool FOwnsStreamFd = false;
    QFile FFile;
    bool FCommitted = false;
};
