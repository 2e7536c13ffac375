#pragma once

#include "CopyWriter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace fb {
class Session;
}
class ResultQuery;
class RowStore;
class TMemTable;

// The editable in-memory copy of a query's rows (cdsQuery) and the log of its changes that
// the database has not taken yet. Every posted or deleted row goes to the database through
// CopyWriter at once; a row the database refuses stays in the copy as edited, kept as
// pending (not written) and tried again with the next write.
class EditableCopy : public QObject
{
    Q_OBJECT
public:
    // Every write goes through the session, waiting for it.
    EditableCopy(fb::Session& session, fb::Transaction& transaction, QObject* parent = nullptr);
    ~EditableCopy() override;

    // Reads every row of the query into a new copy; a previous copy is dropped. Throws fb::Error.
    void open(ResultQuery& query);
    void close();
    bool isOpen() const { return bool(FTable); }
    TMemTable* table() const { return FTable.get(); }
    const WriteTarget& target() const { return FWriter->target(); }
    // The query column behind each field of the copy.
    const QList<fb::ColumnInfo>& columns() const { return FColumns; }

    // A field the user may edit: write-back writes its column, and it is not binary (binary
    // values are shown as hex only).
    bool isEditableField(int field) const;

    // A value of a row as the database holds it; null for a new row not written yet.
    fb::Value storedValue(int row, int field) const;
    // A value as the copy holds it, for scripts and exports: what the user typed, or where
    // the copy shows the stored value, that value (empty bytes stay empty, though the copy
    // shows null).
    // Throws std::invalid_argument for typed text that is no value of the column.
    fb::Value value(int row, int field) const;

    bool isPendingRow(int row) const;
    int pendingCount() const;
    // Why the database last refused a pending row; empty when it was not tried or not refused.
    QString refusalOf(int row) const;

    struct Refusal
    {
        int row;
        QString message;
        std::exception_ptr error; // as the writer threw it
    };
    // Writes every pending change in the order it was made. A refused row stays pending, keeps
    // its message (refusalOf) and does not keep the later ones from being written.
    QList<Refusal> writePending();
    // As writePending(); the first refusal is thrown at the end.
    void applyUpdates();
    // After a post or delete of the user's: writes what is pending and throws only when the row
    // just posted was refused. Rows refused before were reported then and are shown as such.
    void applyPosted();
    // Finishes an edit in progress (a refusal of it is kept, not thrown) and writes what is
    // pending; the rows still not written.
    QList<Refusal> writeAll();
    // "row 3: <why>" lines, one for each refusal.
    static QString describe(const QList<Refusal>& refusals);
    // Puts every pending row back as the database holds it; new rows not written go.
    void cancelUpdates();
    // Puts one pending row back (a new row not written goes); other rows keep their edits.
    void cancelRow(int row);
    // An edit in progress: post it when a value changed, drop it otherwise (a new row
    // nobody typed into is never written).
    void finishEdit();
    // An edit in progress that changed a value and is not posted yet.
    bool hasChangedEdit() const;
    // Finishes an edit in progress as finishEdit() does, then writes what is pending.
    void applyAll();
    // Drops an edit in progress and everything pending.
    void cancelAll();

    // The window's handlers, run after the copy's own bookkeeping: after a post or delete,
    // and after a cancel. Not run while the copy rearranges itself.
    std::function<void()> AfterPost;
    std::function<void()> AfterCancel;

signals:
    void pendingChanged();
    // The database took a row (insert, update or delete).
    void written();

private:
    enum class Pending { None, Insert, Update };
    struct RowInfo
    {
        // The row as the database holds it: the query's row shared, until a write or a
        // new row gives it values of its own.
        std::unique_ptr<std::vector<fb::Value>> stored;
        int shared = -1;
        bool inDb = false;
        Pending pending = Pending::None;
        quint64 order = 0;
        QString refusal;
    };

    void attachEvents();
    std::vector<fb::Value> original(int row) const;
    void setOriginal(int row, std::vector<fb::Value> values);
    std::vector<QVariant> currentValues(int row) const;
    void refreshRow(int row);

    fb::Session& FSession;
    fb::Connection& FConnection;
    fb::Transaction& FTransaction;
    std::shared_ptr<const RowStore> FStore; // the query's rows the copy reads from
    std::unique_ptr<TMemTable> FTable;
    std::unique_ptr<CopyWriter> FWriter;
    QList<fb::ColumnInfo> FColumns;
    std::vector<RowInfo> FRows; // parallel to the copy's records
    quint64 FOrder = 0;
    bool FSilent = false; // the copy is being put back; write nothing
    int FPostingRow = -1;
    bool FPostingInsert = false;
    int FPostedRow = -1;       // the row of the user's last post; -1 after a delete
    bool FKeepRefusal = false; // writeAll(): a refused post is kept, not thrown
    int FDeletingRow = -1;
    int FEditRow = -1; // the stored row being edited; -1 while a new one is added
};
