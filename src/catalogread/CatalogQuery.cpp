/*
 * Wraps one fb::Statement on IBDatabase and IBTransactionInternal, counting every open in
 * CatalogStats and throwing when a named column is missing. InternalReadGuard and CatalogReadBatch
 * each start the internal transaction only when it is inactive, and end only what they started.
 * Guards nested inside a batch therefore share its transaction. copyRecords moves a scratch
 * table's rows into a shown one with grid refreshes and AfterScroll held back.
 */
#include "CatalogQuery.h"

#include "MemTable.h"

#include <utility>

#include "FbError.h"
#include "TDm.h"

namespace {

// An inactive transaction is left alone. A failed commit falls back to rollback, and a failed
// rollback is swallowed so destructors stay quiet.
void endQuietly(fb::Transaction& t)
{
    if (!t.isActive())
        return;
    try {
        t.commit();
    } catch (const fb::Error&) {
        try {
            t.rollback();
        } catch (const fb::Error&) {
            // The connection is gone; detaching ends the transaction anyway.
        }
    }
}

} // namespace

// FStarted is computed before the start, so a guard inside a batch sees the batch's transaction
// active, starts nothing and commits nothing.
InternalReadGuard::InternalReadGuard(TDm& dm) : FDm(dm), FStarted(!dm.IBTransactionInternal.isActive())
{
    if (FStarted)
        FDm.IBTransactionInternal.start();
}

InternalReadGuard::~InternalReadGuard()
{
    if (FStarted)
        endQuietly(FDm.IBTransactionInternal);
}

CatalogReadBatch::CatalogReadBatch(TDm& dm) : FDm(dm)
{
    // Disconnected: FStarted stays false and the destructor does nothing.
    if (!FDm.isConnected())
        return;
    FDm.session.run(QStringLiteral("Reading the catalog"), [this] {
        FStarted = !FDm.IBTransactionInternal.isActive();
        if (FStarted)
            FDm.IBTransactionInternal.start();
    });
}

CatalogReadBatch::~CatalogReadBatch()
{
    if (!FStarted)
        return;
    fb::Transaction& t = FDm.IBTransactionInternal;
    try {
        FDm.session.run(QStringLiteral("Reading the catalog"), [&t] { endQuietly(t); });
    } catch (...) {
        // Refused or stopped: it still ends, after whatever runs now.
        FDm.session.postCleanup([&t] { endQuietly(t); });
    }
}

CatalogQuery::CatalogQuery(TDm& dm, CatalogStats& stats)
    : FStatement(dm.IBDatabase, dm.IBTransactionInternal), FStats(stats)
{
}

void CatalogQuery::prepare(const QStringList& lines)
{
    FStatement.close();
    FSql = lines.join(QLatin1Char('\n'));
    FStatement.prepare(FSql);
}

void CatalogQuery::setText(int parameter, const QString& value)
{
    FStatement.setParameter(parameter, fb::Value::fromText(value));
}

// Counted before opening, so an open that fails still counts as sent. The close lets a query be
// reopened with new parameters without an explicit close.
void CatalogQuery::open()
{
    FStatement.close();
    ++FStats.statementsSent;
    FStatement.open();
}

bool CatalogQuery::fetch()
{
    return FStatement.fetch();
}

void CatalogQuery::close()
{
    FStatement.close();
}

int CatalogQuery::requireColumn(QStringView column) const
{
    const int index = FStatement.columnIndex(column);
    if (index < 0)
        throw fb::Error(QStringLiteral("Column %1 not found in the catalog query").arg(column));
    return index;
}

QString CatalogQuery::text(int column) const
{
    const fb::Value v = FStatement.value(column);
    return v.isNull() ? QString() : v.toString();
}

QString CatalogQuery::text(QStringView column) const
{
    return text(requireColumn(column));
}

qint64 CatalogQuery::int64(int column) const
{
    return FStatement.value(column).toInt64();
}

qint64 CatalogQuery::int64(QStringView column) const
{
    return int64(requireColumn(column));
}

bool CatalogQuery::isNull(QStringView column) const
{
    return FStatement.isNull(requireColumn(column));
}

fb::Transaction& ddlReadTransaction(TDm& dm)
{
    if (!dm.IBTransaction.isActive() && dm.IBTransactionInternal.isActive())
        return dm.IBTransactionInternal;
    return dm.IBTransaction;
}

void copyRecords(TMemTable& from, TMemTable& to, bool append)
{
    // AfterScroll is detached during the copy and restored before first(), so it fires for that
    // move alone. Fields are matched by index, so both tables need the same field order; target
    // calculated fields and null source values are skipped, leaving those fields unset.
    const auto afterScroll = std::exchange(to.AfterScroll, nullptr);
    to.disableControls();
    if (!append)
        to.emptyTable();
    for (int row = 0; row < from.recordCount(); ++row) {
        to.append();
        for (int field = 0; field < from.fieldCount(); ++field)
            if (!to.fields().at(field).calculated && !from.valueAt(row, field).isNull())
                to.setValue(field, from.valueAt(row, field));
        to.post();
    }
    to.enableControls();
    to.AfterScroll = afterScroll;
    to.first();
}
