/*
 * Gives the 3.0 client text for a handful of Firebird 4 error codes: laterServerMessage matches
 * one status-vector entry against a fixed table, gathers the arguments after it, fills them into
 * the @n placeholders and moves the caller's cursor past what it used.
 */
#include "FbLaterMessages.h"

#include "FbCharset.h"

#include <QStringList>
#include <ibase.h>

namespace fb::detail {

namespace {

struct LaterMessage
{
    ISC_STATUS code;
    const char* text;
};

// From Firebird 4.0's message file; only codes that a 4.0 server sends for what this program
// does (identity columns, DECFLOAT, time zones).
constexpr LaterMessage laterMessages[] = {
    {335545137, "OVERRIDING clause should be used when an identity column defined as 'GENERATED ALWAYS' is "
                "present in the INSERT's field list for table table/view @1"},
    {335545139, "Decimal float divide by zero.  The code attempted to divide a DECFLOAT value by zero."},
    {335545141, "Decimal float invalid operation.  An indeterminant error occurred during an operation."},
    {335545142, "Decimal float overflow.  The exponent of a result is greater than the magnitude allowed."},
    {335545213,
     "Invalid time zone offset: @1 - must use format +/-hours:minutes and be between -14:00 and +14:00"},
    {335545214, "Invalid time zone region: @1"},
};

} // namespace

std::optional<QString> laterServerMessage(const ISC_STATUS*& cursor)
{
    if (cursor[0] != isc_arg_gds)
        return std::nullopt;
    // With no match nothing is read past the code and the cursor stays put.
    const LaterMessage* found = nullptr;
    for (const LaterMessage& m : laterMessages)
        if (m.code == cursor[1])
            found = &m;
    if (!found)
        return std::nullopt;

    QStringList args;
    const ISC_STATUS* p = cursor + 2;
    // Arguments run until the next message, warning, interpreted text, SQLSTATE or end.
    while (*p != isc_arg_end && *p != isc_arg_gds && *p != isc_arg_warning && *p != isc_arg_interpreted &&
           *p != isc_arg_sql_state) {
        // A counted string takes three slots (tag, length, pointer); the other argument kinds take
        // two.
        if (*p == isc_arg_cstring) {
            args.append(TextCodec::none().decode(reinterpret_cast<const char*>(p[2]), qsizetype(p[1])));
            p += 3;
            continue;
        }
        if (*p == isc_arg_string)
            args.append(TextCodec::none().decode(reinterpret_cast<const char*>(p[1]),
                                                 qstrlen(reinterpret_cast<const char*>(p[1]))));
        else if (*p == isc_arg_number)
            args.append(QString::number(qint64(p[1])));
        p += 2;
    }
    // The SQLSTATE entry belongs to the message before it, as fb_interpret reads it.
    while (*p == isc_arg_sql_state)
        p += 2;
    // cursor now points at the next message entry or the end.
    cursor = p;

    // With arguments "a" and "b", @2 is replaced by "b" before @1 by "a"; placeholders beyond the
    // argument count stay as written.
    QString text = QString::fromLatin1(found->text);
    for (qsizetype i = args.size(); i >= 1; --i) // @10 before @1
        text.replace(QStringLiteral("@%1").arg(i), args.at(i - 1));
    return text;
}

} // namespace fb::detail
