/*
 * Holds one Firebird attachment and the state tied to it. attach turns "key=value" lines into a
 * DPB, attaches through the dispatcher and settles on a text codec, asking the server when the
 * lc_ctype name is not known locally. detach and dropDatabase first reset every registered
 * statement and end every registered transaction, so no statement or cursor call reaches the
 * client library after the handle is gone. The destructor detaches without throwing and unhooks
 * its dependents. Calls made off the owner thread go into one process-wide count.
 */
#include "FbConnection.h"

#include "FbApi.h"
#include "FbCharset.h"
#include "FbParams.h"
#include "FbServerText.h"
#include "FbShutdown.h"
#include "FbStatement.h"
#include "FbTransaction.h"

#include <QHash>
#include <QThread>

namespace fb {

using namespace detail;

namespace {

// Maps a key, already lowercased and stripped of any isc_dpb_ prefix, to its string DPB tag; built
// once on first use. attach ignores keys that are neither here nor numeric.
const QHash<QString, unsigned char>& dpbTags()
{
    static const QHash<QString, unsigned char> tags = {
        {QStringLiteral("user_name"), isc_dpb_user_name},
        {QStringLiteral("password"), isc_dpb_password},
        {QStringLiteral("lc_ctype"), isc_dpb_lc_ctype},
        {QStringLiteral("sql_role_name"), isc_dpb_sql_role_name},
    };
    return tags;
}

// Prepares a one-column text SELECT: its output charset is the attachment's.
unsigned attachmentCharsetId(Firebird::IAttachment* attachment)
{
    Status st;
    static const char sql[] = "SELECT CAST('' AS VARCHAR(1)) FROM RDB$DATABASE";
    // A throwaway transaction is needed only so the statement can be prepared; the statement is
    // never executed.
    Ref<Firebird::ITransaction> tra(attachment->startTransaction(st.get(), 0, nullptr));
    st.check();
    Ref<Firebird::IStatement> stmt(
        attachment->prepare(st.get(), tra.get(), sizeof sql - 1, sql, SQL_DIALECT_V6, 0));
    st.check();
    Ref<Firebird::IMessageMetadata> meta(stmt->getOutputMetadata(st.get()));
    st.check();
    const unsigned id = meta->getCharSet(st.get(), 0);
    st.check();
    tra->rollback(st.get());
    if (!st.failed())
        tra.drop();
    // Only the low byte names the character set and the higher bits carry the collation, so 0x0304
    // gives 4.
    return id & 0xFF;
}

// Gathers the lines getFbVersion passes to callback, decoding each with the NONE codec, which
// reads valid UTF-8 as UTF-8 and other bytes as Latin-1.
class VersionCollector : public Firebird::IVersionCallbackImpl<VersionCollector, Firebird::CheckStatusWrapper>
{
public:
    QStringList lines;
    void callback(Firebird::CheckStatusWrapper*, const char* text) override
    {
        lines.append(TextCodec::none().decode(text, qstrlen(text)));
    }
};

} // namespace

namespace {
std::atomic<qint64> gForeignThreadCalls{0};
} // namespace

Connection::Connection() : FCodec(&TextCodec::none()), FDeclaredTypes(std::make_unique<DeclaredTypes>()) {}

qint64 Connection::foreignThreadCalls()
{
    return gForeignThreadCalls.load();
}

void Connection::noteCall() const
{
    QThread* owner = FOwnerThread.load(std::memory_order_relaxed);
    if (owner && QThread::currentThread() != owner)
        gForeignThreadCalls.fetch_add(1);
}

void Connection::cancelOperation() noexcept
{
    Firebird::IAttachment* attachment = FAttachment;
    if (!attachment)
        return;
    Status st;
    // The status is never checked, so a cancel with nothing running, or any other failure, is
    // dropped.
    attachment->cancelOperation(st.get(), fb_cancel_raise);
}

void Connection::clearPendingCancel() noexcept
{
    if (!FAttachment)
        return;
    // Disabling drops a pending raise; enabling again drops it once more and restores delivery.
    Status st;
    FAttachment->cancelOperation(st.get(), fb_cancel_disable);
    st.clear();
    FAttachment->cancelOperation(st.get(), fb_cancel_enable);
}

Connection::~Connection()
{
    // detach() may throw, for instance on open transactions; the error is swallowed and, if the
    // handle survived, it is released without detaching.
    if (FAttachment) {
        try {
            detach();
        } catch (...) {
        }
        if (FAttachment) {
            FAttachment->release();
            FAttachment = nullptr;
        }
    }
    // Transactions and statements may outlive the connection; their FConnection is cleared so they
    // no longer point at it, and each statement is reset before that.
    for (Transaction* t : FTransactions)
        t->FConnection = nullptr;
    for (Statement* s : FStatements) {
        s->reset();
        s->FConnection = nullptr;
    }
}

void Connection::attach(const QString& databaseName, const QStringList& paramLines)
{
    noteCall();
    if (FAttachment)
        throw Error(QStringLiteral("The connection is already attached to %1").arg(FDatabaseName));

    Status st;
    Ref<Firebird::IXpbBuilder> dpb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
    st.check();
    // Stays NONE unless an lc_ctype line gives a non-empty value, which is then uppercased for the
    // codec lookup.
    QString charset = QStringLiteral("NONE");
    for (const QString& line : paramLines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Keys are normalised, e.g. " ISC_DPB_User_Name " becomes "user_name"; lines without '='
        // were already skipped.
        QString key = line.left(eq).trimmed().toLower();
        if (key.startsWith(QLatin1String("isc_dpb_")))
            key = key.mid(8);
        // Numeric keys are tried first; a value that is not a number goes in as 0 through toInt.
        if (const unsigned char numeric = numericAttachTag(key)) {
            dpb->insertInt(st.get(), numeric, line.mid(eq + 1).trimmed().toInt());
            st.check();
            continue;
        }
        const auto tag = dpbTags().constFind(key);
        // Passwords may start or end with blanks; the other values may not.
        const QString value = (tag != dpbTags().constEnd() && *tag == isc_dpb_password)
                                  ? line.mid(eq + 1)
                                  : line.mid(eq + 1).trimmed();
        // Unknown keys and empty values send nothing; a password of only blanks is not empty,
        // since it was not trimmed.
        if (tag == dpbTags().constEnd() || value.isEmpty())
            continue;
        if (*tag == isc_dpb_lc_ctype)
            charset = value.toUpper();
        dpb->insertString(st.get(), *tag, value.toUtf8().constData());
        st.check();
    }
    // Adds connect-timeout and keep-alive values unless the lines already named those keys.
    addNetworkDefaults(dpb.get(), paramLines);
    // Firebird 4 types reach the 3.0 client library as text; 3.0 servers skip the tag.
    dpb->insertString(st.get(), dpbSetBind, serverTextBinding);
    st.check();
    const unsigned char* buffer = dpb->getBuffer(st.get());
    st.check();
    const unsigned length = dpb->getBufferLength(st.get());
    st.check();

    Ref<Firebird::IProvider> provider(master()->getDispatcher());
    const QByteArray name = databaseName.toUtf8();
    Ref<Firebird::IAttachment> attachment(
        provider->attachDatabase(st.get(), name.constData(), length, buffer));
    detail::claimShutdownSignals(); // the first attach (even a failed one) installs the library's handlers
    st.check();

    const TextCodec* codec = TextCodec::find(charset);
    try {
        // A name the server knows under an alias: ask it which set it chose.
        if (!codec)
            codec = TextCodec::find(attachmentCharsetId(attachment.get()));
        if (!codec)
            throw Error(QStringLiteral("Character set %1 is not supported").arg(charset));
    } catch (...) {
        // If the codec cannot be settled, the fresh attachment is detached before rethrowing; the
        // Ref is dropped only when that detach succeeded.
        attachment->detach(st.get());
        if (!st.failed())
            attachment.drop();
        throw;
    }

    // The handle now lives in FAttachment and the Ref is dropped so it no longer holds it.
    FAttachment = attachment.get();
    attachment.drop();
    FDatabaseName = databaseName;
    FCodec = codec;
    *FDeclaredTypes = DeclaredTypes();
    // Per-attachment caches start over: declared types are cleared and FOdsMajor at 0 makes
    // onDiskMajor ask again.
    FOdsMajor = 0;
}

void Connection::endDependents()
{
    for (Statement* s : FStatements)
        s->reset();
    for (Transaction* t : FTransactions)
        t->endImplicitly();
}

void Connection::detach()
{
    if (!FAttachment)
        return;
    noteCall();
    endDependents();
    Status st;
    FAttachment->detach(st.get());
    if (st.failed()) {
        Error error = errorFromVector(st.get()->getErrors());
        // Open transactions keep the attachment usable; anything else (dead link,
        // shutdown) leaves nothing to detach from, so the attachment ends here.
        if (!error.hasGdsCode(isc_open_trans)) {
            FAttachment->release();
            FAttachment = nullptr;
            FDatabaseName.clear();
        }
        // The error is thrown in both cases; only with open transactions does isAttached stay
        // true.
        throw error;
    }
    FAttachment = nullptr;
    FDatabaseName.clear();
}

void Connection::dropDatabase()
{
    if (!FAttachment)
        throw Error(QStringLiteral("The connection is not attached"));
    endDependents();
    Status st;
    FAttachment->dropDatabase(st.get());
    st.check();
    FAttachment = nullptr;
    FDatabaseName.clear();
}

QString Connection::charsetName() const
{
    return FCodec->name();
}

QStringList Connection::serverVersion() const
{
    if (!FAttachment)
        throw Error(QStringLiteral("The connection is not attached"));
    Status st;
    VersionCollector collector;
    util()->getFbVersion(st.get(), FAttachment, &collector);
    st.check();
    return collector.lines;
}

int Connection::onDiskMajor() const
{
    if (!FAttachment)
        throw Error(QStringLiteral("The connection is not attached"));
    // Fixed while attached; asking is a round trip on a remote server.
    if (FOdsMajor == 0)
        FOdsMajor = odsMajor(*this);
    return FOdsMajor;
}

// Needs no Connection: the statement itself names the database, and executeCreateDatabase reports
// through isCreate whether it was a CREATE DATABASE.
void Connection::createDatabase(const QString& createStatementSql)
{
    Status st;
    const QByteArray sql = createStatementSql.toUtf8();
    FB_BOOLEAN isCreate = FB_FALSE;
    Ref<Firebird::IAttachment> attachment(util()->executeCreateDatabase(
        st.get(), unsigned(sql.size()), sql.constData(), SQL_DIALECT_V6, &isCreate));
    detail::claimShutdownSignals();
    st.check();
    if (!isCreate)
        throw Error(QStringLiteral("Not a CREATE DATABASE statement"));
    // The attachment the create opened is closed at once, so the caller must attach separately.
    attachment->detach(st.get());
    st.check();
    attachment.drop();
}

} // namespace fb
