/*
 * Keeps the script text in the settings store as numbered string values under ScriptKey, one value
 * per line.
 */
#include "ScriptText.h"

#include "SettingsStore.h"

namespace ScriptText {

namespace {
const QString RootKey = QStringLiteral("\\Software\\Tarnwick\\");
const QString ScriptKey = QStringLiteral("\\Software\\Tarnwick\\Script");
} // namespace

QString valueName(int line)
{
    return QStringLiteral("Line%1").arg(line, 3, 10, QLatin1Char('0'));
}

QStringList load(SettingsStore& store)
{
    QStringList lines;
    SettingsHandle reg(store);
    reg.openKey(ScriptKey, true);
    // Reading stops at the first missing name, so a gap in the numbering ends the text.
    for (int i = 0; reg.valueExists(valueName(i)); ++i)
        lines << reg.readString(valueName(i));
    reg.closeKey();
    return lines;
}

void save(SettingsStore& store, const QStringList& lines)
{
    SettingsHandle reg(store);
    reg.openKey(RootKey, true);
    // The key is deleted and recreated so that values left by a longer earlier text do not remain
    // and lengthen the next load.
    reg.deleteKey(QStringLiteral("Script"));
    reg.closeKey();
    reg.openKey(ScriptKey, true);
    for (int i = 0; i < lines.size(); ++i)
        reg.writeString(valueName(i), lines.at(i));
    reg.closeKey();
    reg.flush();
}

} // namespace ScriptText
