/*
 * Holds the process-wide Firebird master and util interfaces and turns a client status vector into
 * fb::Error: messages, SQLCODE, GDS codes and SQLSTATE. Status::throwError uses this to raise
 * whatever error its status holds.
 */
#include "FbApi.h"

#include "FbCharset.h"
#include "FbLaterMessages.h"

#include <ibase.h>

namespace fb::detail {

Firebird::IMaster* master()
{
    // Fetched on the first call; the function-local static makes every later call reuse it.
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

Error errorFromVector(const intptr_t* vector)
{
    QList<qint64> codes;
    // Each entry is a tag followed by its arguments. isc_arg_cstring carries a length and a
    // pointer, so it takes three slots; other tags take two. Only isc_arg_gds codes are kept.
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t tag = *p;
        if (tag == isc_arg_gds)
            codes.append(p[1]);
        p += (tag == isc_arg_cstring) ? 3 : 2;
    }

    QString message;
    const ISC_STATUS* cursor = vector;
    char line[1024];
    // At each position a message from laterServerMessage is preferred over fb_interpret's text.
    // Parts are joined with a newline and a dash, so "A" and "B" give "A\n-B".
    for (;;) {
        QString part;
        if (const auto later = laterServerMessage(cursor))
            part = *later;
        else if (fb_interpret(line, sizeof line, &cursor) > 0)
            part = TextCodec::none().decode(line, qstrlen(line));
        else
            break;
        if (!message.isEmpty())
            message += QStringLiteral("\n-");
        message += part;
    }

    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector);
    return Error(message, isc_sqlcode(vector), codes, QString::fromLatin1(state));
}

void Status::throwError()
{
    // The error is built before clear() reinitializes the wrapper, since clearing wipes the vector
    // it is read from.
    Error error = errorFromVector(FWrapper.getErrors());
    clear();
    throw error;
}

} // namespace fb::detail
