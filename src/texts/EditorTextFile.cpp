/*
 * Reads and writes the text file behind one editor. load checks the path, readBytes reads it
 * whole, and decode picks the encoding from a byte-order mark or from whether the bytes are valid
 * UTF-8, then splits the lines. write turns lines into CR LF UTF-8 and hands the bytes to
 * FileSafety, which first makes the folder private and only then replaces the file. read folds
 * load's three outcomes into present or absent, while load keeps Missing apart from Unreadable so
 * a caller can refuse to overwrite a file it could not read.
 */
#include "EditorTextFile.h"

#include "FileSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace EditorTextFile {

QString fileName(const QString& prefix, int position)
{
    // Example: prefix "Sql" and position 7 give "Sql007.txt"; 1234 gives "Sql1234.txt", never cut.
    return prefix + QStringLiteral("%1.txt").arg(position, 3, 10, QLatin1Char('0'));
}

QByteArray encode(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

namespace {

QString decodeText(const QByteArray& bytes)
{
    // The mark is dropped so it never shows as a character at the start of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps every byte to a character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

} // namespace

QStringList decode(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines;
    // An empty file gives no lines at all, matching encode of an empty list.
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break: the LF is skipped so it does not end a second, empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break is always added, so "a\r\nb\n" gives "a", "b" and "", and encode
    // writes back the same break at the end.
    lines << text.mid(start);
    return lines;
}

std::optional<QByteArray> readBytes(const QString& path, QString* problem)
{
    auto fail = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("it does not exist"));
    // A link to a device or a pipe would never end or never give the same text twice.
    if (!info.isFile())
        return fail(QStringLiteral("it is not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const qint64 size = file.size();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    // Comparing with the size taken before reading catches a file that shrank or grew while it was
    // read.
    if (bytes.size() != size)
        return fail(QStringLiteral("only %1 of its %2 bytes could be read").arg(bytes.size()).arg(size));
    return bytes;
}

ReadResult load(const QString& path)
{
    ReadResult result;
    const QFileInfo info(path);
    // A dangling link counts as present: something is there that we did not make.
    if (!info.exists() && !info.isSymLink())
        return result;
    // A dangling link reaches readBytes, which reports "it does not exist", so it ends as
    // Unreadable rather than Missing.
    std::optional<QByteArray> bytes = readBytes(path, &result.problem);
    if (!bytes) {
        result.status = ReadResult::Status::Unreadable;
        return result;
    }
    result.status = ReadResult::Status::Read;
    result.lines = decode(*bytes);
    return result;
}

std::optional<QStringList> read(const QString& path)
{
    ReadResult result = load(path);
    if (result.status != ReadResult::Status::Read)
        return std::nullopt;
    return std::move(result.lines);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString problem = FileSafety::ensurePrivateFolder(folder);
    // When the folder cannot be made private the file is not written at all.
    if (problem.isEmpty())
        problem = FileSafety::writeAtomically(path, bytes);
    if (!problem.isEmpty())
        throw EditorFileError(
            QStringLiteral("The file %1 could not be written: %2.").arg(path, problem).toStdString());
}

void write(const QString& path, const QStringList& lines)
{
    writeBytes(path, encode(lines));
}

} // namespace EditorTextFile
