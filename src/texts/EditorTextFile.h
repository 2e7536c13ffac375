#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// A text file of an editor could not be written; the message names the file and the reason.
class EditorFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text file that holds one named editor's lines.
namespace EditorTextFile {

// prefix + position with at least three digits + ".txt".
QString fileName(const QString& prefix, int position);

// Lines separated by CR LF, UTF-8 without a byte-order mark; no line end after the last line,
// so the text reads back exactly. An empty list is an empty file.
QByteArray encode(const QStringList& lines);
// A UTF-8 or UTF-16 byte-order mark selects that encoding; otherwise UTF-8, or Latin-1 for bytes
// that are not valid UTF-8 (files from older versions). CR, LF and CR LF all end a line.
QStringList decode(const QByteArray& bytes);

// What reading a text file found. A file that exists but could not be read whole (no rights,
// not a regular file, a short read) is Unreadable: its text is unknown and it must not be
// written over.
struct ReadResult
{
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    QStringList lines;
    QString problem; // why an Unreadable file could not be read
};
ReadResult load(const QString& path);

// The file's bytes; nullopt (with *problem set) when it is missing or cannot be read whole.
std::optional<QByteArray> readBytes(const QString& path, QString* problem = nullptr);

// nullopt when the file does not exist or cannot be read.
std::optional<QStringList> read(const QString& path);
// Replaces the file through a new file renamed over it, so a crash leaves the old or the new
// text, never a part. The file is private (0600) in a private folder (0700), made when missing:
// editor texts often hold passwords. Throws EditorFileError.
void write(const QString& path, const QStringList& lines);
void writeBytes(const QString& path, const QByteArray& bytes);

} // namespace EditorTextFile
