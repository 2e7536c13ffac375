#pragma once

#include <QString>

// What the crash writer stores for generation g. The length cycles from 1 KiB up to about
// 100 KiB, so a file cut short or mixed from two writes shows as a mismatch.
inline QString crashPayload(int generation)
{
    const qsizetype length = 1024 + (generation % 50) * 2048;
    QString text = QString::number(generation) + u':';
    text.reserve(length);
    while (text.size() < length)
        text += QChar(u'a' + generation % 26);
    return text;
}
