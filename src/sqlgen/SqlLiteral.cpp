#include "SqlLiteral.h"

#include "DoubleLiteral.h"
#include "ValueText.h"

#include <QSet>

namespace SqlLiteral {

namespace {

// Reserved words of Firebird 3, and those of later versions: quoting an upper-case name
// that need not be quoted changes nothing, so the list may be generous.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = [] {
        const char* const list[] = {
            "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
            "BINARY", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH",
            "CHARACTER", "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMENT", "COMMIT", "CONNECT",
            "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT",
            "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
            "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC", "DECFLOAT", "DECIMAL",
            "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE",
            "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH",
            "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT",
            "GROUP", "HAVING", "HOUR", "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT",
            "INT128", "INTEGER", "INTO", "IS", "JOIN", "LATERAL", "LEADING", "LEFT", "LIKE", "LOCAL",
            "LOCALTIME", "LOCALTIMESTAMP", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN", "MINUTE",
            "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH", "OF",
            "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN", "POSITION",
            "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "PUBLICATION", "RDB$DB_KEY",
            "RDB$ERROR", "RDB$GET_CONTEXT", "RDB$GET_TRANSACTION_CN", "RDB$RECORD_VERSION",
            "RDB$ROLE_IN_USE", "RDB$SET_CONTEXT", "RDB$SYSTEM_PRIVILEGE", "REAL", "RECORD_VERSION",
            "RECREATE", "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT",
            "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RESETTING", "RETURN",
            "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS",
            "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME",
            "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME",
            "TIMESTAMP", "TIMEZONE_HOUR", "TIMEZONE_MINUTE", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE",
            "UNBOUNDED", "UNION", "UNIQUE", "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE",
            "VALUES", "VAR_POP", "VAR_SAMP", "VARBINARY", "VARCHAR", "VARIABLE", "VARYING", "VIEW", "WHEN",
            "WHERE", "WHILE", "WINDOW", "WITH", "WITHOUT", "YEAR"};
        QSet<QString> set;
        for (const char* w : list)
            set.insert(QLatin1String(w));
        return set;
    }();
    return words;
}

bool isRegularStart(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isRegularPart(QChar c)
{
    return isRegularStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('$');
}

// Pieces of at most maxChars characters each; a surrogate pair is never cut.
QList<QStringView> textPieces(QStringView text, qsizetype maxChars)
{
    QList<QStringView> pieces;
    qsizetype start = 0;
    qsizetype chars = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (QChar::isLowSurrogate(text.at(at).unicode()) && at > start)
            continue; // second half of a pair: counted with the first
        if (chars == maxChars) {
            pieces << text.mid(start, at - start);
            start = at;
            chars = 0;
        }
        ++chars;
    }
    pieces << text.mid(start);
    return pieces;
}

QString textLiteral(QStringView text)
{
    if (text.size() <= TextPieceChars)
        return quoted(text);
    const QList<QStringView> pieces = textPieces(text, TextPieceChars);
    if (pieces.size() == 1)
        return quoted(text);
    QString out = QStringLiteral("CAST(") + quoted(pieces.first()) + QStringLiteral(" AS BLOB SUB_TYPE TEXT)");
    for (qsizetype i = 1; i < pieces.size(); ++i)
        out += QStringLiteral(" || ") + quoted(pieces.at(i));
    return out;
}

QString hexLiteral(const QByteArray& bytes)
{
    return QStringLiteral("x'") + ValueText::hex(bytes) + QLatin1Char('\'');
}

QString binaryLiteral(const QByteArray& bytes, bool blob)
{
    if (bytes.size() <= BinaryPieceBytes)
        return hexLiteral(bytes);
    QString out;
    for (qsizetype at = 0; at < bytes.size(); at += BinaryPieceBytes) {
        const QString piece = hexLiteral(bytes.mid(at, BinaryPieceBytes));
        if (at == 0)
            out = blob ? QStringLiteral("CAST(") + piece + QStringLiteral(" AS BLOB SUB_TYPE BINARY)") : piece;
        else
            out += QStringLiteral(" || ") + piece;
    }
    return out;
}

} // namespace

QString quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

bool needsDelimiting(const QString& name)
{
    if (name.isEmpty() || !isRegularStart(name.front()))
        return true;
    for (QChar c : name) {
        if (!isRegularPart(c))
            return true;
    }
    return reservedWords().contains(name);
}

QString identifier(const QString& name)
{
    if (!needsDelimiting(name))
        return name;
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

std::optional<QString> value(const fb::Value& v, Use use, QString* reason)
{
    auto refuse = [reason](const QString& why) -> std::optional<QString> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (v.isNull())
        return QStringLiteral("null");
    switch (v.kind()) {
    case fb::ValueKind::Text:
    case fb::ValueKind::TextBlob:
        return textLiteral(v.toString());
    case fb::ValueKind::Octets:
        return binaryLiteral(v.toBytes(), false);
    case fb::ValueKind::BinaryBlob:
        return binaryLiteral(v.toBytes(), true);
    case fb::ValueKind::SmallInt:
    case fb::ValueKind::Integer:
    case fb::ValueKind::BigInt:
    case fb::ValueKind::Numeric:
        return quoted(ValueText::number(v));
    case fb::ValueKind::Float:
    case fb::ValueKind::Double:
        if (ValueText::isNonFinite(v))
            return refuse(QStringLiteral("%1 has no SQL literal").arg(v.toString()));
        // The server compares a FLOAT with a literal as doubles.
        if (v.kind() == fb::ValueKind::Float && use == Use::Value)
            return DoubleLiteral::literal(float(v.toDouble()));
        return DoubleLiteral::literal(v.toDouble());
    case fb::ValueKind::Date:
        return quoted(ValueText::date(v));
    case fb::ValueKind::Time:
        return quoted(ValueText::time(v));
    case fb::ValueKind::Timestamp:
        return quoted(ValueText::timestamp(v));
    case fb::ValueKind::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case fb::ValueKind::Int128:
    case fb::ValueKind::DecFloat:
    case fb::ValueKind::TimeTz:
    case fb::ValueKind::TimestampTz:
        // The server's own text, which it converts back exactly (NaN and zone names too).
        return quoted(v.toString());
    case fb::ValueKind::Array:
        return refuse(QStringLiteral("arrays cannot be written as SQL"));
    case fb::ValueKind::Null:
    case fb::ValueKind::Unsupported:
        break;
    }
    return refuse(QStringLiteral("its type cannot be read"));
}

} // namespace SqlLiteral
