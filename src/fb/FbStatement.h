#pragma once

#include "FbValue.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace fb {

class Connection;
class Transaction;
class TextCodec;

enum class StatementType {
    Unknown,
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure, // also INSERT/UPDATE/DELETE ... RETURNING
    StartTransaction,
    Commit,
    Rollback,
    SetGenerator,
    Savepoint,
    Other,
};

// Description of one result column or input parameter.
struct ColumnInfo
{
    QString name;  // source field; for expressions the server's own name (e.g. ADD)
    QString alias; // the column label
    QString relation;
    QString owner;
    unsigned sqlType = 0; // SQL_TEXT, SQL_VARYING, ... (nullable bit cleared)
    int subType = 0;
    int scale = 0;
    unsigned length = 0; // bytes in the message
    unsigned charSetId = 0;
    bool nullable = true;
    ValueKind kind = ValueKind::Null;
    int charLength = 0; // declared characters of CHAR/VARCHAR, else 0
    // A Firebird 4 type the server sends as text (kind Int128, DecFloat, TimeTz, TimestampTz):
    // its RDB$FIELD_TYPE (24, 25, 26, 28, 29), with subType, scale and precision as declared.
    int declaredType = 0;
    int precision = 0;

    // The label a grid shows: alias, else field name.
    const QString& label() const { return alias.isEmpty() ? name : alias; }
    // SQL-like type text, e.g. "VARCHAR(20)", "NUMERIC(18,4)" (precision from the storage size),
    // "BLOB SUB_TYPE TEXT".
    QString typeName() const;
};

// A prepared DSQL statement (dialect 3) on a connection, run in a transaction.
// Rows are fetched one by one into a message buffer and decoded only when a value is
// asked for. Blob columns are read when value() is called for them on the current row,
// so the transaction must still be active then; the content is kept until the next fetch.
// The transaction object must outlive the statement; when the connection detaches or is
// destroyed first, the statement is reset (unprepared) and the connection forgets it.
class Statement
{
public:
    Statement(Connection& connection, Transaction& transaction);
    ~Statement(); // never throws
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The SQL text is sent in the connection's character set.
    void prepare(const QString& sql);
    // Prepared in another transaction of the same connection (one that sees the metadata
    // committed since this one's snapshot began); run in this statement's own.
    void prepare(const QString& sql, Transaction& prepareIn);
    bool isPrepared() const;
    StatementType type() const { return FType; }
    bool hasCursor() const { return FHasCursor; }

    // The plan as the client returns it (with its leading line break); empty when none.
    // Fetched from the server on first use.
    const QString& rawPlan() const;
    // The plan without the leading line break.
    QString plan() const;

    const QList<ColumnInfo>& columns() const { return FColumns; }
    int columnCount() const { return int(FColumns.size()); }
    // By alias, then field name; exact case first, then ignoring case. -1 if none.
    int columnIndex(QStringView name) const;

    const QList<ColumnInfo>& parameters() const { return FParameters; }
    int parameterCount() const { return int(FParameters.size()); }
    // Values are sent in a type that fits the value (text in the parameter's character set,
    // which is the connection's unless that is NONE; exact numerics as scaled BIGINT, ...)
    // and the server converts them to the parameter's type, so text works for any type.
    // Text or bytes for a BLOB parameter are written into a new blob at execute()/open().
    // Parameters keep their values across executions until prepare() or clearParameters().
    void setParameter(int index, const Value& value);
    void setNull(int index) { setParameter(index, Value()); }
    void clearParameters();

    // Runs a statement without a cursor and returns the rows it changed (-1 when the
    // type has no count). EXECUTE PROCEDURE and ... RETURNING leave their single output
    // row readable through value(). For a SELECT this opens the cursor like open().
    qint64 execute();

    void open();
    // Next row into the buffer; false at the end.
    bool fetch();
    void close(); // never throws
    bool isOpen() const;
    bool hasRow() const { return FHasRow; }

    Value value(int index) const;
    Value value(QStringView columnName) const;
    bool isNull(int index) const;
    // Bytes decoded as the text of column index is (its character set's codec): for a text
    // fetched as OCTETS beside the column it stands for.
    QString decodeAs(int index, const QByteArray& bytes) const;

private:
    friend class Connection;
    struct Field;
    struct Handles;

    void reset() noexcept;
    void requirePrepared() const;
    void requireRow(int index) const;
    Value decode(int index) const;

    Connection* FConnection;
    Transaction* FTransaction;
    std::unique_ptr<Handles> FHandles;
    StatementType FType = StatementType::Unknown;
    bool FHasCursor = false;
    bool FHasRow = false;
    bool FAtEnd = false;
    mutable std::optional<QString> FRawPlan;
    QList<ColumnInfo> FColumns;
    QList<ColumnInfo> FParameters;
    std::vector<Field> FFields;
    std::vector<unsigned char> FRow;
    std::vector<std::optional<Value>> FParamValues;
    bool FHasBlobs = false;
    mutable std::vector<std::optional<Value>> FBlobCache;
};

} // namespace fb
