/*
 * Decides how a name or a text value is written into generated SQL. A name stays bare only when it
 * is an upper-case regular identifier and not a reserved word; otherwise it is wrapped in double
 * quotes. A text value is always wrapped in single quotes. Both wrappings share one routine that
 * doubles the quote character inside. The reserved-word set is built once on first use from two
 * static tables and is looked up by exact, case-sensitive match.
 */
#include "SqlIdentifiers.h"

#include <QSet>

namespace sql {

namespace {

// From the Firebird 3.0 and 4.0 Language References, appendix "Reserved Words and Keywords".
const QSet<QStringView>& reservedWords()
{
    // A function-local static, so it is initialised once, on the first call, as the language
    // guarantees. The views point into string literals of static storage.
    static const QSet<QStringView> words = [] {
        // clang-format off
        static const char16_t* const firebird3[] = {
            u"ADD", u"ADMIN", u"ALL", u"ALTER", u"AND", u"ANY", u"AS", u"AT", u"AVG", u"BEGIN", u"BETWEEN",
            u"BIGINT", u"BIT_LENGTH", u"BLOB", u"BOOLEAN", u"BOTH", u"BY", u"CASE", u"CAST", u"CHAR",
            u"CHARACTER", u"CHARACTER_LENGTH", u"CHAR_LENGTH", u"CHECK", u"CLOSE", u"COLLATE", u"COLUMN",
            u"COMMIT", u"CONNECT", u"CONSTRAINT", u"CORR", u"COUNT", u"COVAR_POP", u"COVAR_SAMP", u"CREATE",
            u"CROSS", u"CURRENT", u"CURRENT_CONNECTION", u"CURRENT_DATE", u"CURRENT_ROLE", u"CURRENT_TIME",
            u"CURRENT_TIMESTAMP", u"CURRENT_TRANSACTION", u"CURRENT_USER", u"CURSOR", u"DATE", u"DAY", u"DEC",
            u"DECIMAL", u"DECLARE", u"DEFAULT", u"DELETE", u"DELETING", u"DETERMINISTIC", u"DISCONNECT",
            u"DISTINCT", u"DOUBLE", u"DROP", u"ELSE", u"END", u"ESCAPE", u"EXECUTE", u"EXISTS", u"EXTERNAL",
            u"EXTRACT", u"FALSE", u"FETCH", u"FILTER", u"FLOAT", u"FOR", u"FOREIGN", u"FROM", u"FULL",
            u"FUNCTION", u"GDSCODE", u"GLOBAL", u"GRANT", u"GROUP", u"HAVING", u"HOUR", u"IN", u"INDEX",
            u"INNER", u"INSENSITIVE", u"INSERT", u"INSERTING", u"INT", u"INTEGER", u"INTO", u"IS", u"JOIN",
            u"LEADING", u"LEFT", u"LIKE", u"LONG", u"LOWER", u"MAX", u"MERGE", u"MIN", u"MINUTE", u"MONTH",
            u"NATIONAL", u"NATURAL", u"NCHAR", u"NO", u"NOT", u"NULL", u"NUMERIC", u"OCTET_LENGTH", u"OF",
            u"OFFSET", u"ON", u"ONLY", u"OPEN", u"OR", u"ORDER", u"OUTER", u"OVER", u"PARAMETER", u"PLAN",
            u"POSITION", u"POST_EVENT", u"PRECISION", u"PRIMARY", u"PROCEDURE", u"RDB$DB_KEY",
            u"RDB$RECORD_VERSION", u"REAL", u"RECORD_VERSION", u"RECREATE", u"RECURSIVE", u"REFERENCES",
            u"REGR_AVGX", u"REGR_AVGY", u"REGR_COUNT", u"REGR_INTERCEPT", u"REGR_R2", u"REGR_SLOPE",
            u"REGR_SXX", u"REGR_SXY", u"REGR_SYY", u"RELEASE", u"RETURN", u"RETURNING_VALUES", u"RETURNS",
            u"REVOKE", u"RIGHT", u"ROLLBACK", u"ROW", u"ROWS", u"ROW_COUNT", u"SAVEPOINT", u"SCROLL",
            u"SECOND", u"SELECT", u"SENSITIVE", u"SET", u"SIMILAR", u"SMALLINT", u"SOME", u"SQLCODE",
            u"SQLSTATE", u"START", u"STDDEV_POP", u"STDDEV_SAMP", u"SUM", u"TABLE", u"THEN", u"TIME",
            u"TIMESTAMP", u"TO", u"TRAILING", u"TRIGGER", u"TRIM", u"TRUE", u"UNION", u"UNIQUE", u"UNKNOWN",
            u"UPDATE", u"UPDATING", u"UPPER", u"USER", u"USING", u"VALUE", u"VALUES", u"VARCHAR", u"VARIABLE",
            u"VARYING", u"VAR_POP", u"VAR_SAMP", u"VIEW", u"WHEN", u"WHERE", u"WHILE", u"WITH", u"YEAR"};
        // These go into the same set as the first table. A word listed in both would simply
        // collapse into one entry.
        static const char16_t* const addedByFirebird4[] = {
            u"BINARY", u"COMMENT", u"DECFLOAT", u"INT128", u"LATERAL", u"LOCAL", u"LOCALTIME",
            u"LOCALTIMESTAMP", u"PUBLICATION", u"RDB$ERROR", u"RDB$GET_CONTEXT", u"RDB$GET_TRANSACTION_CN",
            u"RDB$ROLE_IN_USE", u"RDB$SET_CONTEXT", u"RDB$SYSTEM_PRIVILEGE", u"RESETTING", u"TIMEZONE_HOUR",
            u"TIMEZONE_MINUTE", u"UNBOUNDED", u"VARBINARY", u"WINDOW", u"WITHOUT"};
        // clang-format on
        QSet<QStringView> set;
        for (const char16_t* w : firebird3)
            set.insert(QStringView(w));
        for (const char16_t* w : addedByFirebird4)
            set.insert(QStringView(w));
        return set;
    }();
    return words;
}

// Only ASCII A-Z, so lower-case and accented letters make a name irregular and get it delimited.
bool isRegularStart(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isRegularPart(QChar c)
{
    // Digits, "_" and "$" are allowed only after the first character: RDB$X is regular, while $X
    // and 1X are not.
    return isRegularStart(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// Doubles each quote inside the text, so it's with a single quote gives 'it''s'. The reserve fits
// the text when no quote is doubled.
QString quotedWith(QStringView text, QChar quote)
{
    QString out;
    out.reserve(text.size() + 2);
    out.append(quote);
    for (QChar c : text) {
        if (c == quote)
            out.append(quote);
        out.append(c);
    }
    out.append(quote);
    return out;
}

} // namespace

// Exact match: "SELECT" is found, "select" is not.
bool isReservedWord(QStringView word)
{
    return reservedWords().contains(word);
}

bool isRegularIdentifier(QStringView name)
{
    // An empty name is not regular, so identifier writes it as two double quotes.
    if (name.isEmpty() || !isRegularStart(name.front()))
        return false;
    for (QChar c : name)
        if (!isRegularPart(c))
            return false;
    return true;
}

bool needsDelimiting(QStringView name)
{
    // Regularity is checked first, so the set is consulted only for upper-case regular names.
    // ORDER is regular but reserved, so it is delimited; ORDERS is written bare.
    return !isRegularIdentifier(name) || isReservedWord(name);
}

QString delimited(QStringView name)
{
    return quotedWith(name, u'"');
}

QString identifier(QStringView name)
{
    // CUSTOMER stays CUSTOMER, Customer becomes "Customer", and a"b becomes "a""b".
    return needsDelimiting(name) ? delimited(name) : name.toString();
}

QString stringLiteral(QStringView text)
{
    // Applied to every text value, so a quote inside survives loading: it's becomes 'it''s'.
    return quotedWith(text, u'\'');
}

} // namespace sql
