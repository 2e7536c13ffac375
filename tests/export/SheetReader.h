#pragma once

// Reading exported files back: the bytes, and spreadsheets through the Python readers
// (openpyxl, odfpy) that SHEET_READER names.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A sheet as the real reader (openpyxl or odfpy) sees it: "type:value" per cell.
struct ReadSheet
{
    QString name;
    QList<QStringList> rows;
};

// Runs the Python reader on the file; an empty list with *problem set when it failed.
inline QList<ReadSheet> readSheets(const QString& path, QString* problem)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SHEET_READER), path});
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        *problem = QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    QList<ReadSheet> sheets;
    for (const QJsonValue& sheet : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        ReadSheet s;
        s.name = sheet[QLatin1String("name")].toString();
        for (const QJsonValue& row : sheet[QLatin1String("rows")].toArray()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            s.rows << cells;
        }
        sheets << s;
    }
    return sheets;
}
