#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TDm;

// Reads every row of the given tables on the user's transaction and reports each column
// whose whole value, as text, equals the search text. Rows are streamed: only the current
// row is held.
class DataSearch
{
public:
    struct Progress
    {
        QString table;
        int tableNumber = 0; // from 1
        int tableCount = 0;
        qint64 rows = 0; // rows of this table read so far
    };
    using MatchFn = std::function<void(const QString& table, const QString& column)>;
    // Return false to stop the search.
    using ProgressFn = std::function<bool(const Progress&)>;

    explicit DataSearch(TDm& dm) : FDm(dm) {}

    // How many rows pass between two progress calls (one also comes at each table's start).
    void setProgressInterval(qint64 rows) { FInterval = rows > 0 ? rows : 1; }

    // Starts the user's transaction when it is not active and leaves it open. Throws
    // fb::Error when a table cannot be read; what was reported before stays reported.
    // Returns false when progress asked to stop.
    bool run(const QStringList& tables, const QString& text, bool caseSensitive, const MatchFn& onMatch,
             const ProgressFn& onProgress = {});

    // A table name as SQL: always delimited, so names of any case and with any character work.
    static QString quotedName(const QString& table);

private:
    TDm& FDm;
    qint64 FInterval = 2000;
};
