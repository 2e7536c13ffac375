/*
 * Keeps a TMemTable copy of a ResultQuery's rows, with FRows holding one RowInfo per record that
 * says what the database holds for it and whether it waits for a write. open() loads the copy from
 * the query's shared RowStore and describes the write target. The table's post, delete and cancel
 * hooks keep FRows parallel to the records and mark changed rows pending. A delete goes to the
 * database at once through CopyWriter, while writePending() writes pending rows in the order they
 * were first changed and refreshes each from what the database returned. Whenever the copy moves
 * or edits its own records, FSilent is set through SilentGuard so the hooks do bookkeeping only.
 */
#include "EditableCopy.h"

#include "FbSession.h"

#include "CopyValues.h"
#include "FbTransaction.h"
#include "FreedMemory.h"
#include "MemTable.h"
#include "ResultQuery.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

// Sets the flag for its lifetime and restores the value it had before, so a guard nested inside
// another leaves the outer true in place.
struct SilentGuard
{
    explicit SilentGuard(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~SilentGuard() { FFlag = FWas; }
    SilentGuard(const SilentGuard&) = delete;
    SilentGuard& operator=(const SilentGuard&) = delete;
    bool& FFlag;
    bool FWas;
};

// Gives each column a field name unique regardless of case: an empty label becomes FIELD plus its
// 1-based position, and a repeat gets _2, _3 and so on. For example, labels ID, id, ID give ID,
// id_2 and ID_3, because ID_2 is already taken when the third is named.
QList<FieldDef> fieldsFor(const QList<fb::ColumnInfo>& columns)
{
    QList<FieldDef> fields;
    QSet<QString> used;
    for (int i = 0; i < columns.size(); ++i) {
        QString name = columns.at(i).label();
        if (name.isEmpty())
            name = QStringLiteral("FIELD%1").arg(i + 1);
        const QString base = name;
        for (int n = 2; used.contains(name.toUpper()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        used.insert(name.toUpper());
        fields.append(CopyValues::fieldFor(columns.at(i), name));
    }
    return fields;
}

} // namespace

// The writer starts with a default WriteTarget until open() describes a query.
EditableCopy::EditableCopy(fb::Session& session, fb::Transaction& transaction, QObject* parent)
    : QObject(parent), FSession(session), FConnection(session.connection()), FTransaction(transaction),
      FWriter(std::make_unique<CopyWriter>(FConnection, transaction, WriteTarget{}))
{
}

EditableCopy::~EditableCopy() = default;

// The table goes before the row info and the store it reads from. Swapping with an empty vector
// releases FRows' capacity as well as its elements, and memory is handed back only when rows were
// held. The writer is reset so a data-file copy keeps no target of an earlier query.
void EditableCopy::close()
{
    const bool held = !FRows.empty();
    FTable.reset();
    std::vector<RowInfo>().swap(FRows);
    FStore.reset();
    if (held)
        giveBackFreedMemory();
    FColumns.clear();
    FWriter = std::make_unique<CopyWriter>(FConnection, FTransaction, WriteTarget{});
    emit pendingChanged();
}

void EditableCopy::open(ResultQuery& query)
{
    close();
    // Every row is fetched first so rowCount() covers the whole result.
    query.fetchAll();
    // A data file has no SQL to describe, so its writer keeps the default target close() left.
    if (!query.isDataFile()) {
        WriteTarget target;
        FSession.run(QStringLiteral("Reading what the rows can be written to"),
                     [&, sql = query.sql(), columns = query.columns()] {
                         if (!FTransaction.isActive())
                             FTransaction.start();
                         target = CopyWriter::describe(FConnection, FTransaction, columns, sql);
                     });
        FWriter = std::make_unique<CopyWriter>(FConnection, FTransaction, std::move(target));
    }
    FColumns = query.columns();
    auto table = std::make_unique<TMemTable>(QStringLiteral("cdsQuery"), fieldsFor(FColumns));
    table->setKeepsEmptyText(true);
    // Rows nobody edits are read from the query's own store, not copied.
    FStore = query.rows();
    // Without a store the copy is empty.
    const int rows = FStore ? query.rowCount() : 0;
    std::shared_ptr<const RowStore> store = FStore;
    // The lambda holds its own pointer to the store, so the cells stay readable even when the
    // query drops its rows.
    table->loadShared(rows,
                      [store](int row, int field) { return CopyValues::toField(store->value(row, field)); });
    // Record r starts as query row r, already in the database, with no values of its own.
    FRows.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        FRows[size_t(r)].shared = r;
        FRows[size_t(r)].inDb = true;
    }
    table->first();
    FTable = std::move(table);
    attachEvents();
    emit pendingChanged();
}

void EditableCopy::attachEvents()
{
    TMemTable& t = *FTable;
    // AfterPost reads these two to learn where the posted record is and whether it is new.
    t.BeforePost = [this](TMemTable& table) {
        FPostingRow = table.recNo();
        FPostingInsert = table.state() == TMemTable::State::Insert;
        return true;
    };
    // A new record gets its RowInfo even while silent, so FRows stays parallel. It has all-null
    // stored values and inDb false. Only a row's first change takes an order number, so editing a
    // pending row again keeps its place in the write order.
    t.AfterPost = [this](TMemTable&) {
        const size_t row = size_t(FPostingRow);
        if (FPostingInsert) {
            RowInfo info;
            info.stored = std::make_unique<std::vector<fb::Value>>(size_t(FColumns.size()));
            FRows.insert(FRows.begin() + qsizetype(row), std::move(info));
        }
        if (FSilent)
            return;
        FPostedRow = FPostingRow;
        RowInfo& info = FRows[row];
        if (info.pending == Pending::None) {
            info.refusal.clear();
            info.pending = info.inDb ? Pending::Update : Pending::Insert;
            info.order = ++FOrder;
        }
        emit pendingChanged();
        if (AfterPost)
            AfterPost();
    };
    // The stored values are taken before the record goes, so the delete matches the row as the
    // database holds it, not as edited. A new row never written just leaves the copy.
    t.BeforeDelete = [this](TMemTable& table) {
        FDeletingRow = table.recNo();
        const RowInfo& info = FRows[size_t(FDeletingRow)];
        // Written first: a refused delete leaves the row where it is.
        if (!FSilent && info.inDb) {
            FSession.run(
                QStringLiteral("Deleting a row"),
                [writer = FWriter.get(), stored = original(FDeletingRow)] { writer->remove(stored); });
            emit written();
        }
        return true;
    };
    // FRows shrinks with the records even while silent. FPostedRow becomes -1 so applyPosted()
    // matches no refusal to a shifted index.
    t.AfterDelete = [this](TMemTable&) {
        FRows.erase(FRows.begin() + FDeletingRow);
        if (FSilent)
            return;
        FPostedRow = -1;
        emit pendingChanged();
        if (AfterPost)
            AfterPost();
    };
    // For an insert FEditRow is -1, so the cancel hook's cancelRow() does nothing for it.
    connect(&t, &TMemTable::stateChanged, this, [this] {
        if (FTable->state() == TMemTable::State::Edit)
            FEditRow = FTable->recNo();
        else if (FTable->state() == TMemTable::State::Insert)
            FEditRow = -1;
    });
    t.AfterCancel = [this](TMemTable&) {
        if (FSilent)
            return;
        // Only the cancelled row goes back to what the database holds.
        cancelRow(FEditRow);
        if (AfterCancel)
            AfterCancel();
    };
}

bool EditableCopy::isEditableField(int field) const
{
    // Field indices follow the target's columns; a column with no name is not written back.
    if (!FTable || field < 0 || field >= target().columns.size())
        return false;
    const WriteColumn& column = target().columns.at(field);
    return !column.name.isEmpty() && column.info.kind != fb::ValueKind::Octets &&
           column.info.kind != fb::ValueKind::BinaryBlob;
}

bool EditableCopy::isPendingRow(int row) const
{
    return row >= 0 && size_t(row) < FRows.size() && FRows[size_t(row)].pending != Pending::None;
}

int EditableCopy::pendingCount() const
{
    return int(std::count_if(FRows.begin(), FRows.end(),
                             [](const RowInfo& r) { return r.pending != Pending::None; }));
}

// Reads by record index through valueAt, without moving the table's cursor.
std::vector<QVariant> EditableCopy::currentValues(int row) const
{
    std::vector<QVariant> values(size_t(FTable->fieldCount()));
    for (int f = 0; f < FTable->fieldCount(); ++f)
        values[size_t(f)] = FTable->valueAt(row, f);
    return values;
}

QString EditableCopy::refusalOf(int row) const
{
    return isPendingRow(row) ? FRows[size_t(row)].refusal : QString();
}

// A failed write is caught per row: its message is kept on the row and in the result, and the loop
// goes on. After a success, the values the writer returned become the row's own stored values, and
// refreshRow() shows them.
QList<EditableCopy::Refusal> EditableCopy::writePending()
{
    QList<Refusal> refused;
    if (!FTable)
        return refused;
    std::vector<int> rows;
    for (size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r].pending != Pending::None)
            rows.push_back(int(r));
    // Sorting by order writes, for example, an edit of row 7 made before an insert at row 2 first.
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return FRows[size_t(a)].order < FRows[size_t(b)].order; });
    // After a Commit the rows kept for the user go into a new transaction.
    if (!rows.empty() && !FTransaction.isActive())
        FSession.run(QStringLiteral("Starting the transaction"), [this] {
            if (!FTransaction.isActive())
                FTransaction.start();
        });
    for (int r : rows) {
        RowInfo& info = FRows[size_t(r)];
        const std::vector<QVariant> values = currentValues(r);
        try {
            std::vector<fb::Value> inDatabase;
            if (info.pending == Pending::Insert) {
                FSession.run(QStringLiteral("Writing a row"),
                             [&, writer = FWriter.get()] { inDatabase = writer->insert(values); });
                // From now on an edit of this row is written as an update.
                setOriginal(r, std::move(inDatabase));
                info.inDb = true;
            } else {
                FSession.run(QStringLiteral("Writing a row"),
                             [&, writer = FWriter.get(), stored = original(r)] {
                                 inDatabase = writer->update(stored, values);
                             });
                setOriginal(r, std::move(inDatabase));
            }
        } catch (const std::exception& e) {
            info.refusal = QString::fromUtf8(e.what());
            refused.append({r, info.refusal, std::current_exception()});
            continue;
        }
        info.pending = Pending::None;
        info.refusal.clear();
        emit written();
        // Runs under FSilent, so its post does not mark the row pending again.
        refreshRow(r);
    }
    emit pendingChanged();
    return refused;
}

// Every pending row is tried before the first refusal is thrown.
void EditableCopy::applyUpdates()
{
    const QList<Refusal> refused = writePending();
    if (!refused.isEmpty())
        std::rethrow_exception(refused.first().error);
}

// Only the refusal of the row the user just posted is thrown. For example, if row 2 was refused
// before and row 5 is now posted and taken, nothing is thrown though row 2 is refused again.
// Nothing is thrown while writeAll() holds FKeepRefusal.
void EditableCopy::applyPosted()
{
    const int posted = FPostedRow;
    const QList<Refusal> refused = writePending();
    if (FKeepRefusal)
        return;
    for (const Refusal& r : refused)
        if (r.row == posted)
            std::rethrow_exception(r.error);
}

QList<EditableCopy::Refusal> EditableCopy::writeAll()
{
    if (!FTable)
        return {};
    {
        // The guard ends before writePending(), so the flag is restored and the refusals come back
        // as the list.
        SilentGuard keep(FKeepRefusal);
        finishEdit();
    }
    return writePending();
}

QString EditableCopy::describe(const QList<Refusal>& refusals)
{
    QStringList lines;
    for (const Refusal& r : refusals)
        lines.append(QStringLiteral("row %1: %2").arg(r.row + 1).arg(r.message));
    return lines.join(QLatin1Char('\n'));
}

// Shows what the database stored (a trigger's key, a value rounded to its scale).
void EditableCopy::refreshRow(int row)
{
    TMemTable& t = *FTable;
    // Moving and editing during the user's own edit would disturb it, so only a browsing table is
    // refreshed.
    if (t.state() != TMemTable::State::Browse)
        return;
    const std::vector<fb::Value> stored = original(row);
    QList<int> differing;
    for (int f = 0; f < t.fieldCount(); ++f) {
        if (target().columns.at(f).name.isEmpty())
            continue;
        const QVariant value = CopyValues::toField(stored[size_t(f)]);
        const QVariant shown = t.valueAt(row, f);
        // A null against a non-null value counts as different, so a key a trigger filled in for a
        // new row is shown.
        if (value.isNull() != shown.isNull() || (!value.isNull() && value != shown))
            differing.append(f);
    }
    if (differing.isEmpty())
        return;
    // Only the differing fields are set, and under FSilent the post marks nothing pending.
    SilentGuard guard(FSilent);
    const int current = t.recNo();
    t.moveTo(row);
    t.edit();
    for (int f : differing)
        t.setValue(f, CopyValues::toField(stored[size_t(f)]));
    t.post();
    t.moveTo(current);
}

void EditableCopy::cancelUpdates()
{
    if (!FTable)
        return;
    TMemTable& t = *FTable;
    SilentGuard guard(FSilent);
    const int current = t.recNo();
    // Back to front, because each silent delete also erases from FRows and would shift the rows
    // still to visit.
    for (int r = int(FRows.size()) - 1; r >= 0; --r) {
        if (FRows[size_t(r)].pending == Pending::Insert && t.moveTo(r))
            t.deleteRecord();
    }
    for (size_t r = 0; r < FRows.size(); ++r) {
        RowInfo& info = FRows[r];
        if (info.pending != Pending::Update)
            continue;
        t.moveTo(int(r));
        t.edit();
        const std::vector<fb::Value> stored = original(int(r));
        for (int f = 0; f < t.fieldCount(); ++f)
            t.setValue(f, CopyValues::toField(stored[size_t(f)]));
        t.post();
        info.pending = Pending::None;
    }
    // The deletes may have shrunk the copy, so the old position is clamped, e.g. 9 in a copy now
    // of 5 records becomes 4.
    if (t.recordCount() > 0)
        t.moveTo(std::clamp(current, 0, t.recordCount() - 1));
    emit pendingChanged();
}

void EditableCopy::cancelRow(int row)
{
    if (!FTable || row < 0 || size_t(row) >= FRows.size())
        return;
    TMemTable& t = *FTable;
    RowInfo& info = FRows[size_t(row)];
    // The table must be browsing, since the row is moved to and edited here.
    if (info.pending == Pending::None || t.state() != TMemTable::State::Browse)
        return;
    SilentGuard guard(FSilent);
    const int current = t.recNo();
    t.moveTo(row);
    if (info.pending == Pending::Insert) {
        // A new row is not in the database and, under FSilent, nothing is written for it.
        t.deleteRecord();
    } else {
        t.edit();
        const std::vector<fb::Value> stored = original(row);
        for (int f = 0; f < t.fieldCount(); ++f)
            t.setValue(f, CopyValues::toField(stored[size_t(f)]));
        t.post();
        info.pending = Pending::None;
    }
    if (t.recordCount() > 0)
        t.moveTo(std::clamp(current, 0, t.recordCount() - 1));
    emit pendingChanged();
}

// The row's own values come first, then the shared query row, and otherwise one null per column.
std::vector<fb::Value> EditableCopy::original(int row) const
{
    const RowInfo& info = FRows[size_t(row)];
    if (info.stored)
        return *info.stored;
    if (FStore && info.shared >= 0)
        return FStore->row(info.shared);
    return std::vector<fb::Value>(size_t(FColumns.size()));
}

fb::Value EditableCopy::storedValue(int row, int field) const
{
    // Out of range gives a null value rather than throwing.
    if (row < 0 || size_t(row) >= FRows.size() || field < 0 || field >= FColumns.size())
        return {};
    const RowInfo& info = FRows[size_t(row)];
    if (info.stored)
        return info.stored->at(size_t(field));
    if (FStore && info.shared >= 0)
        return FStore->value(info.shared, field);
    return {};
}

fb::Value EditableCopy::value(int row, int field) const
{
    if (!FTable || field < 0 || field >= FColumns.size())
        return {};
    const QVariant cell = FTable->valueAt(row, field);
    // The copy shows empty bytes as null, so a null cell over a stored value that the copy also
    // shows as null returns the stored value.
    if (cell.isNull()) {
        // The copy keeps empty bytes as null; the database may hold exactly those.
        const fb::Value stored = storedValue(row, field);
        if (!stored.isNull() && CopyValues::toField(stored).isNull())
            return stored;
    }
    return CopyValues::toParameter(cell, FColumns.at(field));
}

void EditableCopy::setOriginal(int row, std::vector<fb::Value> values)
{
    // Own values take precedence over the shared index, which is left unchanged but no longer
    // read.
    FRows[size_t(row)].stored = std::make_unique<std::vector<fb::Value>>(std::move(values));
}

void EditableCopy::finishEdit()
{
    if (!FTable || FTable->state() == TMemTable::State::Browse)
        return;
    // An untouched edit is cancelled under FSilent, so the cancel hook puts nothing back.
    if (FTable->modified()) {
        FTable->post();
    } else {
        // Dropping an untouched edit is no cancel of the user's: nothing is put back.
        SilentGuard guard(FSilent);
        FTable->cancel();
    }
}

bool EditableCopy::hasChangedEdit() const
{
    return FTable && FTable->state() != TMemTable::State::Browse && FTable->modified();
}

void EditableCopy::applyAll()
{
    if (!FTable)
        return;
    // The edit is posted first so its row is among those written.
    finishEdit();
    applyUpdates();
}

void EditableCopy::cancelAll()
{
    if (!FTable)
        return;
    // This cancel is not silenced, so the cancel hook and the window's AfterCancel run for it
    // before the pending rows are put back.
    if (FTable->state() != TMemTable::State::Browse)
        FTable->cancel();
    cancelUpdates();
}
