#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// The metadata extractor: the DDL of the whole database, one table or one procedure,
// as lines of a script. It reads in the transaction it is given: when that is not
// active it starts it and commits it afterwards, so the caller's state is as before;
// when it is active the reads run inside it and it stays active.
class MetadataExtractor
{
public:
    enum class ObjectKind { Database, Table, Procedure };

    MetadataExtractor(fb::Connection& connection, fb::Transaction& transaction);

    // System objects follow the user objects of a whole-database script, in a comment.
    void setIncludeSystem(bool include) { FIncludeSystem = include; }

    // The name is the catalog's (case as stored); it is not used for the whole database.
    QStringList ExtractObject(ObjectKind kind, const QString& name = {});
    const QStringList& Items() const { return FItems; }

    // Statements sent by the last extraction.
    qint64 statementsSent() const { return FStatementsSent; }

private:
    fb::Connection& FConnection;
    fb::Transaction& FTransaction;
    bool FIncludeSystem = true;
    QStringList FItems;
    qint64 FStatementsSent = 0;
};
