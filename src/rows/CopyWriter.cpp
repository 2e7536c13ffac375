/*
 * Writes single edited rows of a copy back to one table with parameterised UPDATE, INSERT and
 * DELETE statements. describe maps each field of the query to a column of a chosen table, and
 * reads the table's primary key and computed columns from the catalog. A CopyWriter built on that
 * target builds statements with whereClause and returningFields. runLocated executes UPDATE and
 * DELETE; a statement that touches other than one row is taken back through a savepoint and
 * reported. Each public write starts the shared transaction if it is not active and returns the
 * row as stored, so the next write can find the row by those values.
 */
#include "CopyWriter.h"

#include "CopyValues.h"
#include "FbError.h"
#include "FbTransaction.h"
#include "QueryText.h"
#include "SqlIdentifiers.h"

#include <QSet>
#include <stdexcept>

namespace {

const QString kSavepoint = QStringLiteral("TARNWICK_ROW");

// Runs a one-parameter catalog query and collects the first column of each row, trimmed of blanks
// so the names compare equal to the query's column names.
QStringList readNames(fb::Connection& connection, fb::Transaction& transaction, const QString& sql,
                      const QString& table)
{
    fb::Statement statement(connection, transaction);
    statement.prepare(sql);
    statement.setParameter(0, fb::Value::fromText(table));
    statement.open();
    QStringList names;
    while (statement.fetch())
        names.append(statement.value(0).toString().trimmed());
    statement.close();
    return names;
}

// Used for statements without parameters or results, such as the savepoint commands.
void runPlain(fb::Connection& connection, fb::Transaction& transaction, const QString& sql)
{
    fb::Statement statement(connection, transaction);
    statement.prepare(sql);
    statement.execute();
}

// The name as written in a FROM clause, without quotes or a trailing comma, for comparing.
QString bareName(QString name)
{
    // Trailing commas and closing parentheses go first, then the quotes are undone; for example
    // "Order""s"), becomes Order"s.
    while (name.endsWith(QLatin1Char(',')) || name.endsWith(QLatin1Char(')')))
        name.chop(1);
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

} // namespace

QString quotedIdentifier(const QString& name)
{
    return sql::delimited(name);
}

bool WriteTarget::hasKey() const
{
    bool any = false;
    for (const WriteColumn& c : columns)
        any = any || c.key;
    return any;
}

bool WriteTarget::writesAnything() const
{
    for (const WriteColumn& c : columns)
        if (!c.name.isEmpty())
            return true;
    return false;
}

CopyWriter::CopyWriter(fb::Connection& connection, fb::Transaction& transaction, WriteTarget target)
    : FConnection(connection), FTransaction(transaction), FTarget(std::move(target))
{
}

WriteTarget CopyWriter::describe(fb::Connection& connection, fb::Transaction& transaction,
                                 const QList<fb::ColumnInfo>& columns, const QString& sql)
{
    WriteTarget target;
    // The table the query names wins when some column comes from it; otherwise the first column
    // with any relation decides. For example, columns from ITEMS then ORDERS, with ORDERS named,
    // give ORDERS.
    const QString named = bareName(PegaNomeTable(sql));
    for (const fb::ColumnInfo& c : columns) {
        if (c.relation.isEmpty())
            continue;
        if (target.table.isEmpty())
            target.table = c.relation;
        if (c.relation.compare(named, Qt::CaseInsensitive) == 0) {
            target.table = c.relation;
            break;
        }
    }
    QStringList keys;
    QSet<QString> computed;
    // Without a table nothing is read, and every field stays unwritten.
    if (!target.table.isEmpty()) {
        keys = readNames(
            connection, transaction,
            QStringLiteral("select s.rdb$field_name from rdb$relation_constraints c "
                           "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                           "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
                           "order by s.rdb$field_position"),
            target.table);
        const QStringList computedList =
            readNames(connection, transaction,
                      QStringLiteral("select rf.rdb$field_name from rdb$relation_fields rf "
                                     "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                     "where rf.rdb$relation_name = ? and f.rdb$computed_blr is not null"),
                      target.table);
        // Computed columns cannot be assigned, so they are excluded below.
        computed = QSet<QString>(computedList.begin(), computedList.end());
    }
    QSet<QString> taken;
    QSet<QString> keysPresent;
    for (const fb::ColumnInfo& c : columns) {
        WriteColumn w;
        w.info = c;
        // A field is written only when it is a plain, writable, non-computed column of the chosen
        // table that is not yet taken. A column selected twice is written through its first field
        // only, so an UPDATE never sets it twice.
        if (!target.table.isEmpty() && c.relation == target.table && !c.name.isEmpty() &&
            !computed.contains(c.name) && !taken.contains(c.name) && CopyValues::isWritable(c)) {
            w.name = c.name;
            w.key = keys.contains(c.name);
            taken.insert(c.name);
            if (w.key)
                keysPresent.insert(c.name);
        }
        target.columns.append(w);
    }
    // A key the copy does not hold in full cannot find rows; fall back to all values.
    if (keysPresent.size() != keys.size()) {
        for (WriteColumn& w : target.columns)
            w.key = false;
    }
    return target;
}

void CopyWriter::requireTable() const
{
    if (!FTarget.writesAnything())
        throw std::runtime_error("The rows cannot be written back: the query reads no column of a table.");
}

// The key is preferred, but if any key field's original value is NULL, every comparable original
// value is used instead. NULL originals become "is null" terms with no mark, so whereFields lists
// only the fields that fill "?" marks, in order.
QString CopyWriter::whereClause(const std::vector<fb::Value>& original, bool& byKey,
                                QList<int>& whereFields) const
{
    byKey = FTarget.hasKey();
    if (byKey) {
        for (int i = 0; i < FTarget.columns.size(); ++i)
            if (FTarget.columns.at(i).key && original.at(size_t(i)).isNull())
                byKey = false; // a key value that is NULL finds nothing
    }
    QStringList terms;
    whereFields.clear();
    for (int i = 0; i < FTarget.columns.size(); ++i) {
        const WriteColumn& c = FTarget.columns.at(i);
        if (c.name.isEmpty() || (byKey ? !c.key : !CopyValues::canCompare(c.info)))
            continue;
        if (original.at(size_t(i)).isNull()) {
            terms.append(quotedIdentifier(c.name) + QStringLiteral(" is null"));
        } else {
            terms.append(quotedIdentifier(c.name) + QStringLiteral(" = ?"));
            whereFields.append(i);
        }
    }
    // Happens when no written column can be compared, for example when a copy holds only BLOB
    // columns and is located by value.
    if (terms.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The row of %1 cannot be found again: it has no value to compare.")
                .arg(FTarget.table)
                .toStdString());
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}

// Every written non-BLOB column, in field order, so the stored values can replace the ones used to
// locate the row.
QList<int> CopyWriter::returningFields() const
{
    QList<int> fields;
    for (int i = 0; i < FTarget.columns.size(); ++i) {
        const WriteColumn& c = FTarget.columns.at(i);
        if (!c.name.isEmpty() && CopyValues::canCompare(c.info))
            fields.append(i);
    }
    return fields;
}

CopyWriter::Located CopyWriter::updateStatement(const std::vector<fb::Value>& original,
                                                const QList<int>& changed) const
{
    QStringList sets;
    for (int i : changed)
        sets.append(quotedIdentifier(FTarget.columns.at(i).name) + QStringLiteral(" = ?"));
    Located located;
    located.where = whereClause(original, located.byKey, located.whereFields);
    located.sql = QStringLiteral("update ") + quotedIdentifier(FTarget.table) + QStringLiteral(" set ") +
                  sets.join(QStringLiteral(", ")) + located.where;
    // The row as the database stored it (rounding, triggers) is what finds it next time.
    // Without a key the row is counted first (runLocated), so this returns one row too.
    located.returning = returningFields();
    if (!located.returning.isEmpty()) {
        QStringList names;
        for (int i : located.returning)
            names.append(quotedIdentifier(FTarget.columns.at(i).name));
        located.sql += QStringLiteral(" returning ") + names.join(QStringLiteral(", "));
    }
    return located;
}

CopyWriter::Located CopyWriter::deleteStatement(const std::vector<fb::Value>& original) const
{
    Located located;
    located.where = whereClause(original, located.byKey, located.whereFields);
    located.sql = QStringLiteral("delete from ") + quotedIdentifier(FTarget.table) + located.where;
    return located;
}

// parameters holds the SET values, if any, followed by the WHERE values; the count query takes
// only the trailing WHERE part.
void CopyWriter::runLocated(const Located& located, const QList<fb::Value>& parameters,
                            std::vector<fb::Value>* returned)
{
    const bool byKey = located.byKey;
    if (!byKey) {
        // Equal values may find several rows; only one may change.
        fb::Statement count(FConnection, FTransaction);
        count.prepare(QStringLiteral("select count(*) from ") + quotedIdentifier(FTarget.table) +
                      located.where);
        // For example, two changed columns and three WHERE marks give five parameters, and the
        // WHERE values start at index 2; for a delete this index is 0.
        const qsizetype whereFrom = parameters.size() - located.whereFields.size();
        for (int i = 0; i < located.whereFields.size(); ++i)
            count.setParameter(i, parameters.at(whereFrom + i));
        count.open();
        const qint64 found = count.fetch() ? count.value(0).toInt64() : 0;
        count.close();
        // Stops before any write when the values find no row or several rows.
        throwUnlessOne(found);
    }
    // A key finds one row at most; equal values may find several, so those run under a
    // savepoint that takes back a statement which touched more than one.
    if (!byKey)
        runPlain(FConnection, FTransaction, QStringLiteral("savepoint ") + kSavepoint);
    qint64 count = 0;
    try {
        fb::Statement statement(FConnection, FTransaction);
        statement.prepare(located.sql);
        for (int i = 0; i < parameters.size(); ++i)
            statement.setParameter(i, parameters.at(i));
        count = statement.execute();
        // Only a statement that touched exactly one row has returned values to copy back, each
        // into its field index.
        if (count == 1 && returned) {
            for (int j = 0; j < located.returning.size(); ++j)
                (*returned)[size_t(located.returning.at(j))] = statement.value(j);
        }
    } catch (...) {
        // Takes back a partly applied statement under a value lookup. A failing rollback is
        // ignored, so the first error is the one that reaches the caller.
        if (!byKey) {
            try {
                runPlain(FConnection, FTransaction, QStringLiteral("rollback to savepoint ") + kSavepoint);
            } catch (...) {
            }
        }
        throw;
    }
    // The savepoint is released only when exactly one row changed; otherwise the change is undone
    // before the error below.
    if (!byKey) {
        runPlain(
            FConnection, FTransaction,
            (count == 1 ? QStringLiteral("release savepoint ") : QStringLiteral("rollback to savepoint ")) +
                kSavepoint);
    }
    // Under a key lookup nothing is undone here, but a count of 0 still reports the row as gone.
    throwUnlessOne(count);
}

void CopyWriter::throwUnlessOne(qint64 count) const
{
    if (count == 0)
        throw std::runtime_error(QStringLiteral("The row was not written: no row of %1 matches it any more "
                                                "(changed or deleted by another user?).")
                                     .arg(FTarget.table)
                                     .toStdString());
    if (count != 1)
        throw std::runtime_error(
            QStringLiteral("The row was not written: %1 rows of %2 match it, and only one may change.")
                .arg(count)
                .arg(FTarget.table)
                .toStdString());
}

std::vector<fb::Value> CopyWriter::update(const std::vector<fb::Value>& original,
                                          const std::vector<QVariant>& current)
{
    requireTable();
    if (!FTransaction.isActive())
        FTransaction.start();
    // Fields that are not written keep their original values in the result.
    std::vector<fb::Value> result = original;
    QList<int> changed;
    QList<fb::Value> parameters;
    for (int i = 0; i < FTarget.columns.size(); ++i) {
        const WriteColumn& c = FTarget.columns.at(i);
        if (c.name.isEmpty())
            continue;
        const QVariant was = CopyValues::toField(original.at(size_t(i)));
        const QVariant now = current.at(size_t(i));
        // Skipped when both are NULL, or both are non-NULL and equal as the copy stores them. The
        // comparison is on the stored form, so NUMERIC text "1.50" against "1.5" counts as a
        // change.
        if (was.isNull() == now.isNull() && (was.isNull() || was == now))
            continue;
        changed.append(i);
        // toParameter may throw invalid_argument here, before anything is sent, which leaves the
        // table untouched.
        result[size_t(i)] = CopyValues::toParameter(now, c.info);
        parameters.append(result[size_t(i)]);
    }
    // Nothing changed, so no statement runs and the original values come back.
    if (changed.isEmpty())
        return result;
    const Located located = updateStatement(original, changed);
    for (int i : located.whereFields)
        parameters.append(original.at(size_t(i)));
    runLocated(located, parameters, &result);
    return result;
}

std::vector<fb::Value> CopyWriter::insert(const std::vector<QVariant>& current)
{
    requireTable();
    if (!FTransaction.isActive())
        FTransaction.start();
    // One entry per field; fields that are not written stay default-constructed unless RETURNING
    // fills them.
    std::vector<fb::Value> result(size_t(FTarget.columns.size()));
    QStringList names;
    QStringList marks;
    QList<fb::Value> parameters;
    for (int i = 0; i < FTarget.columns.size(); ++i) {
        const WriteColumn& c = FTarget.columns.at(i);
        if (c.name.isEmpty())
            continue;
        result[size_t(i)] = CopyValues::toParameter(current.at(size_t(i)), c.info);
        // Unset columns are left out, so defaults and triggers fill them.
        if (result[size_t(i)].isNull())
            continue;
        names.append(quotedIdentifier(c.name));
        marks.append(QStringLiteral("?"));
        parameters.append(result[size_t(i)]);
    }
    const QList<int> returning = returningFields();
    QStringList returned;
    for (int i : returning)
        returned.append(quotedIdentifier(FTarget.columns.at(i).name));
    QString sql = QStringLiteral("insert into ") + quotedIdentifier(FTarget.table);
    // When every written value is NULL, all columns take their defaults.
    sql += names.isEmpty()
               ? QStringLiteral(" default values")
               : QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                     marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!returning.isEmpty())
        sql += QStringLiteral(" returning ") + returned.join(QStringLiteral(", "));
    fb::Statement statement(FConnection, FTransaction);
    statement.prepare(sql);
    for (int i = 0; i < parameters.size(); ++i)
        statement.setParameter(i, parameters.at(i));
    statement.execute();
    // The stored values, including those set by defaults and triggers, replace the inserted ones
    // so the row can be found later.
    for (int j = 0; j < returning.size(); ++j)
        result[size_t(returning.at(j))] = statement.value(j);
    return result;
}

void CopyWriter::remove(const std::vector<fb::Value>& original)
{
    requireTable();
    if (!FTransaction.isActive())
        FTransaction.start();
    const Located located = deleteStatement(original);
    QList<fb::Value> parameters;
    for (int i : located.whereFields)
        parameters.append(original.at(size_t(i)));
    // A delete needs no returned values.
    runLocated(located, parameters, nullptr);
}
