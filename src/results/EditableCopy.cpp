/*
 * Keeps an editable in-memory copy of a query result. FRows runs parallel to the table's records
 * and holds, for each row, the values last read from or written to the database, whether the row
 * exists there, and any pending insert or update with its change order. TMemTable hooks keep FRows
 * aligned with the table and mark changed rows. Deletes are written at once through CopyWriter,
 * while inserts and updates wait for applyUpdates. While FSilent is set, as it is during refreshes
 * and cancels the copy makes itself, the hooks only keep FRows aligned and record nothing. open
 * must come before editing; close replaces the writer with one for an empty WriteTarget.
 */
#include "EditableCopy.h"

#include "CopyValues.h"
#include "FbTransaction.h"
#include "MemTable.h"
#include "ResultQuery.h"

#include <QSet>
#include <algorithm>

namespace {

struct SilentGuard
{
    // The previous value is restored on destruction, so nested guards and exceptions both leave
    // the flag as it was.
    explicit SilentGuard(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
    ~SilentGuard() { FFlag = FWas; }
    SilentGuard(const SilentGuard&) = delete;
    SilentGuard& operator=(const SilentGuard&) = delete;
    bool& FFlag;
    bool FWas;
};

QList<FieldDef> fieldsFor(const QList<fb::ColumnInfo>& columns)
{
    QList<FieldDef> fields;
    QSet<QString> used;
    for (int i = 0; i < columns.size(); ++i) {
        QString name = columns.at(i).label();
        if (name.isEmpty())
            name = QStringLiteral("FIELD%1").arg(i + 1);
        const QString base = name;
        // Names are made unique regardless of case. For example, labels "ID", "id" and an empty
        // third label give ID, id_2 and FIELD3.
        for (int n = 2; used.contains(name.toUpper()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        used.insert(name.toUpper());
        fields.append(CopyValues::fieldFor(columns.at(i), name));
    }
    return fields;
}

} // namespace

EditableCopy::EditableCopy(fb::Connection& connection, fb::Transaction& transaction, QObject* parent)
    : QObject(parent), FConnection(connection), FTransaction(transaction),
      FWriter(std::make_unique<CopyWriter>(connection, transaction, WriteTarget{}))
{
}

EditableCopy::~EditableCopy() = default;

void EditableCopy::close()
{
    FTable.reset();
    FRows.clear();
    FColumns.clear();
    FWriter = std::make_unique<CopyWriter>(FConnection, FTransaction, WriteTarget{});
    emit pendingChanged();
}

void EditableCopy::open(ResultQuery& query)
{
    close();
    // All rows are fetched before rowCount is read, so the whole result is copied.
    query.fetchAll();
    // A data file has no database behind it, so its writer keeps the empty target.
    if (!query.isDataFile()) {
        if (!FTransaction.isActive())
            FTransaction.start();
        FWriter = std::make_unique<CopyWriter>(
            FConnection, FTransaction,
            CopyWriter::describe(FConnection, FTransaction, query.columns(), query.sql()));
    }
    FColumns = query.columns();
    auto table = std::make_unique<TMemTable>(QStringLiteral("cdsQuery"), fieldsFor(FColumns));
    const int columns = query.columnCount();
    const int rows = query.rowCount();
    FRows.resize(size_t(rows));
    table->disableControls();
    for (int r = 0; r < rows; ++r) {
        const std::vector<fb::Value> row = query.row(r);
        const fb::Value* cells = row.data();
        table->append();
        for (int c = 0; c < columns; ++c) {
            // NULL cells are skipped and left as the appended record holds them.
            if (!cells[c].isNull())
                table->setValue(c, CopyValues::toField(cells[c]));
        }
        table->post();
        RowInfo& info = FRows[size_t(r)];
        info.original = row;
        info.inDb = true;
    }
    table->first();
    table->enableControls();
    FTable = std::move(table);
    // The hooks are attached only after filling; attached earlier, every append above would insert
    // an extra RowInfo into FRows, which was already sized.
    attachEvents();
    emit pendingChanged();
}

void EditableCopy::attachEvents()
{
    TMemTable& t = *FTable;
    t.BeforePost = [this](TMemTable& table) {
        // Row and state must be read before posting, because the post returns the table to Browse.
        FPostingRow = table.recNo();
        FPostingInsert = table.state() == TMemTable::State::Insert;
        return true;
    };
    t.AfterPost = [this](TMemTable&) {
        const size_t row = size_t(FPostingRow);
        if (FPostingInsert) {
            RowInfo info;
            info.original.resize(size_t(FColumns.size()));
            // The new row is inserted even when silent, so FRows stays aligned; its original has
            // one default value per column and it is not in the database.
            FRows.insert(FRows.begin() + qsizetype(row), std::move(info));
        }
        if (FSilent)
            return;
        RowInfo& info = FRows[row];
        // Only the first change sets the order, and an inserted row stays an insert when edited
        // again. applyUpdates therefore writes rows in the order they were first changed.
        if (info.pending == Pending::None) {
            info.pending = info.inDb ? Pending::Update : Pending::Insert;
            info.order = ++FOrder;
        }
        emit pendingChanged();
        if (AfterPost)
            AfterPost();
    };
    t.BeforeDelete = [this](TMemTable& table) {
        FDeletingRow = table.recNo();
        const RowInfo& info = FRows[size_t(FDeletingRow)];
        // Written first: a refused delete leaves the row where it is.
        if (!FSilent && info.inDb) {
            // A row that exists only in the copy is simply dropped; silent deletes, as in
            // cancelUpdates, never reach the database.
            FWriter->remove(info.original);
            emit written();
        }
        return true;
    };
    t.AfterDelete = [this](TMemTable&) {
        // The entry is erased even when silent, to keep FRows aligned with the table.
        FRows.erase(FRows.begin() + FDeletingRow);
        if (FSilent)
            return;
        emit pendingChanged();
        if (AfterPost)
            AfterPost();
    };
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
    // A field is editable only if the write target names a column for it and the column holds no
    // binary data.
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

std::vector<QVariant> EditableCopy::currentValues(int row) const
{
    std::vector<QVariant> values(size_t(FTable->fieldCount()));
    for (int f = 0; f < FTable->fieldCount(); ++f)
        values[size_t(f)] = FTable->valueAt(row, f);
    return values;
}

void EditableCopy::applyUpdates()
{
    if (!FTable)
        return;
    std::vector<int> rows;
    for (size_t r = 0; r < FRows.size(); ++r)
        if (FRows[r].pending != Pending::None)
            rows.push_back(int(r));
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return FRows[size_t(a)].order < FRows[size_t(b)].order; });
    // Only the first failure is kept, and the remaining rows are still tried. For example, if rows
    // 3 and 5 are pending and row 3 fails, row 5 is written, row 3 stays pending and row 3's error
    // is thrown at the end.
    std::exception_ptr refused;
    for (int r : rows) {
        RowInfo& info = FRows[size_t(r)];
        const std::vector<QVariant> values = currentValues(r);
        try {
            if (info.pending == Pending::Insert) {
                info.original = FWriter->insert(values);
                // From now on, changes to this row are updates and deleting it reaches the
                // database.
                info.inDb = true;
            } else {
                info.original = FWriter->update(info.original, values);
            }
        } catch (...) {
            if (!refused)
                refused = std::current_exception();
            continue;
        }
        info.pending = Pending::None;
        emit written();
        refreshRow(r);
    }
    emit pendingChanged();
    if (refused)
        std::rethrow_exception(refused);
}

// Shows what the database stored (a trigger's key, a value rounded to its scale).
void EditableCopy::refreshRow(int row)
{
    TMemTable& t = *FTable;
    // Skipped while a row is being edited or inserted, so rewriting fields does not disturb that
    // edit.
    if (t.state() != TMemTable::State::Browse)
        return;
    const RowInfo& info = FRows[size_t(row)];
    QList<int> differing;
    for (int f = 0; f < t.fieldCount(); ++f) {
        // Columns without a target name are never written, so their shown values stay as typed.
        if (target().columns.at(f).name.isEmpty())
            continue;
        const QVariant stored = CopyValues::toField(info.original[size_t(f)]);
        const QVariant shown = t.valueAt(row, f);
        // NULL is compared on its own, so a stored NULL differs from a shown 0 or empty text.
        if (stored.isNull() != shown.isNull() || (!stored.isNull() && stored != shown))
            differing.append(f);
    }
    if (differing.isEmpty())
        return;
    // Silent, so posting the stored values does not mark the row pending again.
    SilentGuard guard(FSilent);
    const int current = t.recNo();
    t.moveTo(row);
    t.edit();
    for (int f : differing)
        t.setValue(f, CopyValues::toField(info.original[size_t(f)]));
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
    // Going backwards, each delete leaves the indices of the pending inserts still to visit
    // unchanged; AfterDelete erases the matching FRows entries.
    for (int r = int(FRows.size()) - 1; r >= 0; --r) {
        if (FRows[size_t(r)].pending == Pending::Insert && t.moveTo(r))
            t.deleteRecord();
    }
    for (size_t r = 0; r < FRows.size(); ++r) {
        RowInfo& info = FRows[r];
        if (info.pending != Pending::Update)
            continue;
        // These indices are read after the deletes above, so they match the remaining rows.
        t.moveTo(int(r));
        t.edit();
        for (int f = 0; f < t.fieldCount(); ++f)
            t.setValue(f, CopyValues::toField(info.original[size_t(f)]));
        t.post();
        info.pending = Pending::None;
    }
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
    // AfterCancel calls this once the table is back in Browse; during an edit or insert, nothing
    // is reverted.
    if (info.pending == Pending::None || t.state() != TMemTable::State::Browse)
        return;
    SilentGuard guard(FSilent);
    const int current = t.recNo();
    t.moveTo(row);
    if (info.pending == Pending::Insert) {
        // A pending insert was never written, so the silent delete touches only the table and
        // FRows.
        t.deleteRecord();
    } else {
        t.edit();
        for (int f = 0; f < t.fieldCount(); ++f)
            t.setValue(f, CopyValues::toField(info.original[size_t(f)]));
        t.post();
        info.pending = Pending::None;
    }
    if (t.recordCount() > 0)
        t.moveTo(std::clamp(current, 0, t.recordCount() - 1));
    emit pendingChanged();
}

void EditableCopy::finishEdit()
{
    if (!FTable || FTable->state() == TMemTable::State::Browse)
        return;
    if (FTable->modified()) {
        // Posting runs AfterPost, which marks the row pending.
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
    // The open edit is posted first, so it becomes pending and is written by the same apply.
    finishEdit();
    applyUpdates();
}

void EditableCopy::cancelAll()
{
    if (!FTable)
        return;
    if (FTable->state() != TMemTable::State::Browse)
        FTable->cancel();
    cancelUpdates();
}
