#include "CsvExport.h"

#include "ExportValues.h"
#include "RowSource.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>

namespace {

constexpr qsizetype FlushBytes = 256 * 1024;

// The file's bytes, gathered in one buffer that is reused and written out in large pieces.
// Numbers, dates and times are written as ASCII straight from the value; only text goes
// through the encoder, with no string or byte array made per line or per value.
class CsvOut
{
public:
    CsvOut(QFile& file, const QString& path)
        : FFile(file), FPath(path), FEncode(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
    {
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
        // Numbers, dates and times are ASCII, which UTF-8 writes as it is.
        char* at = room(ExportValues::AsciiTextRoom);
        if (char* end = ExportValues::writeAsciiText(value, at)) {
            FUsed = end - FBuffer.data();
            return;
        }
        text(value.toString());
    }

    void flush()
    {
        // A text with a lone surrogate (a broken character) would be written changed.
        if (FEncode.hasError())
            throw ExportError(PendingFile::cannotWrite(
                FPath, QStringLiteral("a text holds a broken character, which UTF-8 cannot carry")));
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
    void ascii(const char* bytes, qsizetype n) { FUsed = std::copy_n(bytes, n, room(n)) - FBuffer.data(); }
    void encode(QStringView text)
    {
        char* at = room(FEncode.requiredSpace(text.size()));
        FUsed = FEncode.appendToBuffer(at, text) - FBuffer.data();
    }

    QFile& FFile;
    const QString& FPath;
    QStringEncoder FEncode;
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

ExportResult exportCsv(RowSource& source, QList<int> columns, const QString& path,
                       const ExportProgress& progress)
{
    std::sort(columns.begin(), columns.end());
    PendingFile pending(path);
    CsvOut out(pending.sequential(), path);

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
    pending.commit();
    if (progress)
        progress(rows);
    return ExportResult::Written;
}
