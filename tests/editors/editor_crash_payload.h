#pragma once

#include <QString>
#include <QStringList>

// What the crash writer puts into editor e at generation g: big enough that a kill often lands
// inside a file's write, and different in every generation, so a mix of two shows.
inline constexpr int CrashEditors = 4;

inline QString crashPayload(int generation, int editor)
{
    QStringList lines{QStringLiteral("-- generation %1 editor %2").arg(generation).arg(editor)};
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("select %1, 'ação %2' from t%3;").arg(i).arg(generation).arg(editor);
    lines << QStringLiteral("-- end %1").arg(generation);
    return lines.join(QLatin1Char('\n'));
}
