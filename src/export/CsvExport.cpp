#include "CsvExport.h"

#include "ExportValues.h"
#include "RowSource.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <langinfo.h>
#include <unistd.h>

namespace {

constexpr qsizetype FlushBytes = 256 * 1024;

// The file's bytes, gathered in one buffer that is reused and written out in large pieces.
// Numbers, dates and times are written as ASCII straight from the value; only text goes
// through the encoder, with no string or byte array made per line or per value.
class CsvOut
{
public:
    CsvOut(QFile& file, const QString& path)
        : FFile(file), FPath(path), FEncode(localeEncoder())
    {
        // Digits, signs and the separators may be copied as they are only where the locale's
        // encoding writes them as ASCII does (all the usual ones).
        const QString ascii = QStringLiteral("0123456789+-.:|\"\r\n eEinfaTRUEFALS");
        FAsciiDigits = FEncode.encode(ascii) == ascii.toLatin1() && !FEncode.hasError();
        FBuffer.resize(FlushBytes + 4096);
    }

    void separator() { ascii("|", 1); }
    void lineEnd() { ascii("\r\n", 2); }

    // A field from text, quoted when it must be.
    void text(QStringView text)
    {
        if (!ExportValues::needsCsvQuotes(text)) {
            encode(text);
            return;
        }
        ascii("\"", 1);
        qsizetype from = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('"')) {
                encode(text.mid(from, i + 1 - from));
                ascii("\"", 1);
                from = i + 1;
            }
        }
        encode(text.mid(from));
        ascii("\"", 1);
    }

    // A field from a value: its display text, empty for null.
    void value(const fb::Value& value)
    {
        if (value.isNull())
            return;
        if (FAsciiDigits) {
            char* at = room(ExportValues::AsciiTextRoom);
            if (char* end = ExportValues::writeAsciiText(value, at)) {
                FUsed = end - FBuffer.data();
                return;
            }
        }
        text(value.toString());
    }

    void flush()
    {
        if (FUsed > 0 && FFile.write(FBuffer.constData(), FUsed) != FUsed)
            throw ExportError(PendingFile::cannotWrite(FPath, FFile.errorString()));
        FUsed = 0;
    }
    void flushWhenFull()
    {
        if (FUsed >= FlushBytes)
            flush();
    }

private:
    // A pointer to at least n free bytes at the end of what is gathered.
    char* room(qsizetype n)
    {
        if (FBuffer.size() - FUsed < n) {
            flush();
            if (FBuffer.size() < n)
                FBuffer.resize(n);
        }
        return FBuffer.data() + FUsed;
    }
    void ascii(const char* bytes, qsizetype n)
    {
        if (!FAsciiDigits) {
            encode(QLatin1StringView(bytes, n));
            return;
        }
        FUsed = std::copy_n(bytes, n, room(n)) - FBuffer.data();
    }
    void encode(QLatin1StringView text) { encode(QString(text)); }
    void encode(QStringView text)
    {
        char* at = room(FEncode.requiredSpace(text.size()));
        FUsed = FEncode.appendToBuffer(at, text) - FBuffer.data();
    }

    QFile& FFile;
    const QString& FPath;
    QStringEncoder FEncode;
    bool FAsciiDigits = false;
    QByteArray FBuffer;
    qsizetype FUsed = 0;
};

} // namespace

QList<int> csvOfferedColumns(const QList<fb::ColumnInfo>& columns)
{
    QList<int> offered;
    for (int c = 0; c < columns.size(); ++c) {
        if (ExportValues::offeredForCsv(columns.at(c)))
            offered << c;
    }
    return offered;
}

QList<int> csvColumnsByName(const QList<fb::ColumnInfo>& columns, const QStringList& labels,
                            const QStringList& names, QStringList* unmatched)
{
    QList<int> indexes;
    for (const QString& name : names) {
        bool found = false;
        for (int c = 0; c < columns.size() && !found; ++c) {
            if (labels.at(c) == name && ExportValues::offeredForCsv(columns.at(c)) && !indexes.contains(c)) {
                indexes << c;
                found = true;
            }
        }
        if (!found && unmatched)
            *unmatched << name;
    }
    return indexes;
}

QStringEncoder localeEncoder()
{
    const QByteArray codeset(nl_langinfo(CODESET));
    // The C locale names ASCII, which holds nothing else; UTF-8 keeps every character.
    // Stateless: every piece is whole, so nothing is held back between the pieces of a line.
    const auto flags = QStringConverter::Flag::Stateless;
    if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset == "US-ASCII" || codeset == "ASCII")
        return QStringEncoder(QStringConverter::Utf8, flags);
    QStringEncoder encoder(codeset.constData(), flags);
    return encoder.isValid() ? std::move(encoder) : QStringEncoder(QStringConverter::Utf8, flags);
}

ExportResult exportCsv(RowSource& source, QList<int> columns, const QString& path, const ExportProgress& progress)
{
    std::sort(columns.begin(), columns.end());
    PendingFile pending(path);
    QFile file(pending.tempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw ExportError(PendingFile::cannotWrite(path, file.errorString()));
    CsvOut out(file, path);

    const QStringList labels = source.labels();
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.separator();
        out.text(labels.value(columns.at(i)));
    }
    out.lineEnd();

    qint64 rows = 0;
    while (source.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                out.separator();
            out.value(source.value(columns.at(i)));
        }
        out.lineEnd();
        out.flushWhenFull();
        ++rows;
        if (progress && rows % ExportProgressStep == 0 && !progress(rows))
            return ExportResult::Cancelled;
    }
    out.flush();
    if (::fsync(file.handle()) != 0)
        throw ExportError(PendingFile::cannotWrite(path, qt_error_string(errno)));
    file.close();
    pending.commit();
    if (progress)
        progress(rows);
    return ExportResult::Written;
}
