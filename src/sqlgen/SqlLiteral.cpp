/*
 * Builds SQL literals for values read from the server, choosing a form by value kind. Long text is
 * cut into quoted pieces of at most TextPieceChars characters, and long binary data into hex
 * pieces of BinaryPieceBytes bytes, joined with ||. Floating values go through DoubleLiteral. NaN,
 * infinities, arrays and unreadable kinds are refused, with the reason passed back.
 */
#include "SqlLiteral.h"

#include "DoubleLiteral.h"
#include "SqlIdentifiers.h"
#include "ValueText.h"

namespace SqlLiteral {

namespace {

// Pieces of at most maxChars characters each; a surrogate pair is never cut.
QList<QStringView> textPieces(QStringView text, qsizetype maxChars)
{
    QList<QStringView> pieces;
    qsizetype start = 0;
    qsizetype chars = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // A low surrogate is not counted and never starts a piece, unless it is the first unit of
        // a piece. With maxChars 2, "a😀b" cuts after the emoji: the pair counts as one character.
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
    // One piece is still possible here, because text of more than 8000 UTF-16 units can hold at
    // most 8000 characters when it has surrogate pairs.
    if (pieces.size() == 1)
        return quoted(text);
    QString out =
        QStringLiteral("CAST(") + quoted(pieces.first()) + QStringLiteral(" AS BLOB SUB_TYPE TEXT)");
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
    // Octets pieces are joined without a cast, and only a binary BLOB's first piece is cast to
    // BLOB.
    if (bytes.size() <= BinaryPieceBytes)
        return hexLiteral(bytes);
    QString out;
    for (qsizetype at = 0; at < bytes.size(); at += BinaryPieceBytes) {
        const QString piece = hexLiteral(bytes.mid(at, BinaryPieceBytes));
        if (at == 0)
            out =
                blob ? QStringLiteral("CAST(") + piece + QStringLiteral(" AS BLOB SUB_TYPE BINARY)") : piece;
        else
            out += QStringLiteral(" || ") + piece;
    }
    return out;
}

} // namespace

QString quoted(QStringView text)
{
    return sql::stringLiteral(text);
}

QString identifier(const QString& name)
{
    return sql::identifier(name);
}

std::optional<QString> value(const fb::Value& v, Use use, QString* reason)
{
    // Writes the reason only when the caller asked for one, and always returns nullopt.
    auto refuse = [reason](const QString& why) -> std::optional<QString> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // Null is checked before the kind, so a null of any type, an array included, gives "null".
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
    // These kinds, and any kind the switch does not list, fall out of the switch and are refused
    // as unreadable.
    case fb::ValueKind::Null:
    case fb::ValueKind::Unsupported:
        break;
    }
    return refuse(QStringLiteral("its type cannot be read"));
}

} // namespace SqlLiteral
