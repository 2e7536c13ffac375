/*
 * Reads and writes a whole blob in segments of at most 32768 bytes through one IBlob opened in the
 * caller's transaction.
 */
#include "FbApi.h"

namespace fb::detail {

namespace {
constexpr unsigned segmentSize = 32768;
}

QByteArray readBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, ISC_QUAD id)
{
    Status st;
    // If any later check throws, Ref releases the open blob on the way out.
    Ref<Firebird::IBlob> blob(attachment->openBlob(st.get(), transaction, &id, 0, nullptr));
    st.check();
    QByteArray content;
    char buffer[segmentSize];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(st.get(), segmentSize, buffer, &got);
        st.check();
        // The result code is tested only after check(), so an error is thrown rather than taken as
        // the end of data.
        if (rc == Firebird::IStatus::RESULT_NO_DATA)
            break;
        content.append(buffer, got);
    }
    blob->close(st.get());
    st.check();
    // close() releases the interface on success, so drop() keeps Ref from releasing it a second
    // time.
    blob.drop();
    return content;
}

ISC_QUAD writeBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   const QByteArray& bytes)
{
    Status st;
    ISC_QUAD id{};
    Ref<Firebird::IBlob> blob(attachment->createBlob(st.get(), transaction, &id, 0, nullptr));
    st.check();
    // 70000 bytes go out as 32768, 32768 and 4464. Empty input writes no segment and yields an
    // empty blob.
    for (qsizetype pos = 0; pos < bytes.size(); pos += segmentSize) {
        const unsigned length = unsigned(qMin<qsizetype>(segmentSize, bytes.size() - pos));
        blob->putSegment(st.get(), length, bytes.constData() + pos);
        st.check();
    }
    blob->close(st.get());
    st.check();
    blob.drop();
    return id;
}

} // namespace fb::detail
