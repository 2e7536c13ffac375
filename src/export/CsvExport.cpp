#include "CsvExport.h"

#include "ExportValues.h"
#include "RowSource.h"

#include <QFile>
#include <QStringEncoder>

#include <algorithm>
#include <langinfo.h>
#include <unistd.h>

namespace {

constexpr qsizetype FlushBytes = 256 * 1024;

void writeOut(QFile& file, QByteArray& buffer, const QString& path)
{
    if (buffer.isEmpty())
        return;
    if (file.write(buffer) != buffer.size())
        throw ExportError(PendingFile::cannotWrite(path, file.errorString()));
    buffer.clear();
}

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
    if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset == "US-ASCII" || codeset == "ASCII")
        return QStringEncoder(QStringConverter::Utf8);
    QStringEncoder encoder(codeset.constData());
    return encoder.isValid() ? std::move(encoder) : QStringEncoder(QStringConverter::Utf8);
}

ExportResult exportCsv(RowSource& source, QList<int> columns, const QString& path, const ExportProgress& progress)
{
    std::sort(columns.begin(), columns.end());
    PendingFile pending(path);
    QFile file(pending.tempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ExportError(PendingFile::cannotWrite(path, file.errorString()));
    QStringEncoder encode = localeEncoder();
    const QLatin1StringView lineEnd("\r\n");

    QString line;
    const QStringList labels = source.labels();
    for (int i = 0; i < columns.size(); ++i)
        ExportValues::appendCsvField(line, labels.value(columns.at(i)), i == 0);
    line += lineEnd;
    QByteArray buffer;
    buffer.reserve(FlushBytes + 4096);
    buffer += encode(line);

    qint64 rows = 0;
    while (source.next()) {
        line.clear();
        for (int i = 0; i < columns.size(); ++i)
            ExportValues::appendCsvField(line, ExportValues::displayText(source.value(columns.at(i))), i == 0);
        line += lineEnd;
        buffer += encode(line);
        if (buffer.size() >= FlushBytes)
            writeOut(file, buffer, path);
        ++rows;
        if (progress && rows % ExportProgressStep == 0 && !progress(rows))
            return ExportResult::Cancelled;
    }
    writeOut(file, buffer, path);
    if (!file.flush() || ::fsync(file.handle()) != 0)
        throw ExportError(PendingFile::cannotWrite(path, file.errorString()));
    file.close();
    pending.commit();
    if (progress)
        progress(rows);
    return ExportResult::Written;
}
