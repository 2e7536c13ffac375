/*
 * Appends lines into one UTF-8 buffer and records the byte offset where each line starts.
 */
#include "ScriptLines.h"

void ScriptLines::append(const QString& line)
{
    FStarts.push_back(FText.size());
    FText += line.toUtf8();
    FText += '\n';
    ++FCount;
}

QStringList ScriptLines::lines() const
{
    QStringList out;
    out.reserve(FCount);
    for (size_t i = 0; i < FStarts.size(); ++i) {
        const qsizetype start = FStarts[i];
        const qsizetype end = i + 1 < FStarts.size() ? FStarts[i + 1] : FText.size();
        // The length leaves out the line break that append added after each line.
        out << QString::fromUtf8(FText.constData() + start, end - start - 1);
    }
    return out;
}
