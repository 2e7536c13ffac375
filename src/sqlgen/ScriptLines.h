#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The lines of a generated script (one statement each), kept as one UTF-8 text with a line
// break after every line: a script of a million rows is one buffer, handed to an editor
// without copies per line. A value may hold line breaks itself, so where each line starts
// is kept apart.
class ScriptLines
{
public:
    void append(const QString& line);
    qsizetype count() const { return FCount; }
    bool isEmpty() const { return FCount == 0; }
    // Every line followed by "\n".
    const QByteArray& utf8() const { return FText; }
    // The lines as appended (line breaks inside values kept).
    QStringList lines() const;

private:
    QByteArray FText;
    std::vector<qsizetype> FStarts;
    qsizetype FCount = 0;
};
