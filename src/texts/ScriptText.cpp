/*
 * Keeps the Script tab's lines as numbered string values under one settings key. save measures the
 * lines with storedSize first, always deletes the old key so no stale higher-numbered values
 * remain, and then either throws SettingsError or writes Line000, Line001, … and flushes. load
 * reads consecutive names from Line000 until the first one that is missing.
 */
#include "ScriptText.h"

#include "SettingsError.h"
#include "SettingsStore.h"

#include <QCoreApplication>

#include <algorithm>

namespace ScriptText {

namespace {
const QString RootKey = QStringLiteral("\\Software\\Tarnwick\\");
const QString ScriptKey = QStringLiteral("\\Software\\Tarnwick\\Script");
} // namespace

qint64 maxStoredSize()
{
    return SettingsStore::maxFileSize() / 2;
}

qint64 storedSize(const QStringList& lines)
{
    // {"data":"…","name":"Line000123","type":"text"}, around each line's text (the file of a
    // long script has no indentation), and one more byte for each character escaped.
    constexpr qint64 perLine = 48;
    qint64 size = 0;
    for (const QString& line : lines) {
        // UTF-8 bytes, since the settings file stores the text as UTF-8.
        size += perLine + line.toUtf8().size();
        for (const QChar c : line)
            if (c == u'"' || c == u'\\' || c.unicode() < 0x20)
                size += c.unicode() < 0x20 && c != u'\t' ? 5 : 1;
    }
    return size;
}

QString valueName(int line)
{
    // "Line000", "Line001", … "Line1000": at least three digits.
    const QString digits = QString::number(line);
    QString name = QStringLiteral("Line");
    name.reserve(4 + std::max<qsizetype>(3, digits.size()));
    for (qsizetype i = digits.size(); i < 3; ++i)
        name += QLatin1Char('0');
    return name + digits;
}

QStringList load(SettingsStore& store)
{
    QStringList lines;
    SettingsHandle reg(store);
    reg.openKey(ScriptKey, true);
    // A gap in the numbering ends the text there; values after it are never read.
    for (int i = 0; reg.valueExists(valueName(i)); ++i)
        lines << reg.readString(valueName(i));
    reg.closeKey();
    return lines;
}

void save(SettingsStore& store, const QStringList& lines)
{
    const qint64 size = storedSize(lines);
    SettingsHandle reg(store);
    reg.openKey(RootKey, true);
    // Deleting the whole key first means a shorter text leaves no old lines behind for load to
    // append.
    reg.deleteKey(QStringLiteral("Script"));
    reg.closeKey();
    if (size > maxStoredSize()) {
        // Flushed before throwing so the removal and the rest of the settings reach the file even
        // though the script is not stored.
        reg.flush();
        const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1); };
        throw SettingsError(QCoreApplication::translate(
                                "ScriptText", "The Script tab's text takes %1 MB, more than the %2 MB "
                                              "the settings keep of it: it is kept in its editor's "
                                              "file only.")
                                .arg(mb(size), mb(maxStoredSize())));
    }
    reg.openKey(ScriptKey, true);
    for (int i = 0; i < lines.size(); ++i)
        reg.writeString(valueName(i), lines.at(i));
    reg.closeKey();
    reg.flush();
}

} // namespace ScriptText
