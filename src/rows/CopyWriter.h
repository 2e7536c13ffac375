#pragma once

#include "FbStatement.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace fb {
class Connection;
class Transaction;
} // namespace fb

// Where the copy's fields go: one entry per field of the copy, in field order.
struct WriteColumn
{
    QString name; // column of the table; empty when the field is not written (expression, other table)
    fb::ColumnInfo info;
    bool key = false; // part of the table's primary key
};

struct WriteTarget
{
    QString table; // as the catalog names it
    QList<WriteColumn> columns;

    bool hasKey() const;
    bool writesAnything() const;
};

// Writes single rows of an editable copy back to the table its query reads, with
// parameters only (values never become SQL text). An UPDATE or DELETE finds its row by the
// primary key when the copy holds all of it, otherwise by every original non-BLOB value,
// and must touch exactly one row: anything else is undone and reported.
class CopyWriter
{
public:
    CopyWriter(fb::Connection& connection, fb::Transaction& transaction, WriteTarget target);

    // Works out the table of a query from its columns (the one PegaNomeTable names, else
    // the first column's) and reads its primary key and computed columns from the catalog.
    static WriteTarget describe(fb::Connection& connection, fb::Transaction& transaction,
                                const QList<fb::ColumnInfo>& columns, const QString& sql);

    const WriteTarget& target() const { return FTarget; }

    // Each returns the row's values as the database now holds them (one per field), to find
    // the row next time. Throws fb::Error, or std::runtime_error/invalid_argument with a
    // message for the user.
    std::vector<fb::Value> update(const std::vector<fb::Value>& original,
                                  const std::vector<QVariant>& current);
    std::vector<fb::Value> insert(const std::vector<QVariant>& current);
    void remove(const std::vector<fb::Value>& original);

    // A statement that finds one row; "?" marks every value.
    struct Located
    {
        QString sql;
        QString where; // " where ...", for counting the rows it finds
        bool byKey = false;
        QList<int> whereFields; // fields whose original values fill the WHERE's marks
        QList<int> returning;   // fields the statement returns
    };
    Located updateStatement(const std::vector<fb::Value>& original, const QList<int>& changed) const;
    Located deleteStatement(const std::vector<fb::Value>& original) const;

private:
    QString whereClause(const std::vector<fb::Value>& original, bool& byKey, QList<int>& whereFields) const;
    QList<int> returningFields() const;
    void requireTable() const;
    void throwUnlessOne(qint64 count) const;
    void runLocated(const Located& located, const QList<fb::Value>& parameters,
                    std::vector<fb::Value>* returned);

    fb::Connection& FConnection;
    fb::Transaction& FTransaction;
    WriteTarget FTarget;
};

// "name" with embedded double quotes doubled.
QString quotedIdentifier(const QString& name);
