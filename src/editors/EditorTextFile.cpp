/*
 * Reads and writes the editors' text files as lists of lines. Writing joins the lines with CRLF
 * and encodes them as UTF-8 with no byte-order mark. Reading detects a UTF-8 or UTF-16 byte-order
 * mark; otherwise it tries UTF-8 and falls back to Latin-1, then splits on CRLF, LF or a lone CR.
 * write first creates the folder, then goes through QSaveFile, so a failed write leaves any
 * existing file untouched.
 */
#include "EditorTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace EditorTextFile {

QString fileName(const QString& prefix, int position)
{
    // The number is zero-padded to three digits: prefix p with position 7 gives p007.txt, and
    // position 1000 gives p1000.txt.
    return prefix + QStringLiteral("%1.txt").arg(position, 3, 10, QLatin1Char('0'));
}

QByteArray encode(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

namespace {

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                          : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(bytes);
    // Invalid UTF-8 sets the decoder's error flag. The bytes are then read as Latin-1, which maps
    // every byte to a character, so decoding never fails on content.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

QStringList decode(const QByteArray& bytes)
{
    const QString text = decodeText(bytes);
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        // CRLF counts as one break: "a\r\nb" gives ["a","b"], while "a\n\rb" gives ["a","","b"]
        // because a CR after an LF is a break of its own.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The text after the last break is always added, so "a\n" gives ["a",""]: a trailing line end
    // yields an empty last line.
    lines << text.mid(start);
    return lines;
}

std::optional<QStringList> read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

void write(const QString& path, const QStringList& lines)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EditorFileError(
            QStringLiteral("The folder %1 could not be created.").arg(folder).toStdString());
    QSaveFile file(path);
    const QByteArray bytes = encode(lines);
    // A short write counts as a failure too. Without commit, QSaveFile discards its temporary file
    // and the target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EditorFileError(QStringLiteral("The file %1 could not be written: %2")
                                  .arg(path, file.errorString())
                                  .toStdString());
}

} // namespace EditorTextFile
