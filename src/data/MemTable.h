#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// Field types the in-memory tables hold. Text fields have a width in characters
// (UTF-16 units); longer text is cut to it when set.
enum class FieldType { String, Integer, LargeInt, Float, Boolean, Date, Time, DateTime, Memo, Bytes };

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;            // width of String fields; 0 = unlimited
    bool calculated = false; // filled by OnCalcFields, never stored by the user
};

// An ordered list of records with named, typed fields and a current record, as the
// program's catalog lists, profiles, parameters and editable result copies need it.
// Single-threaded. Row numbers are 0-based; the current record is -1 when the table is empty.
class TMemTable : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    TMemTable(QString name, QList<FieldDef> fields, QObject* parent = nullptr);
    ~TMemTable() override;

    const QString& name() const { return FName; }
    const QList<FieldDef>& fields() const { return FFields; }
    int fieldCount() const { return FFields.size(); }
    int fieldIndex(const QString& fieldName) const; // case-insensitive; -1 when unknown

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return FCurrent; }
    State state() const { return FState; }

    // Navigation. A move posts a pending edit first (like a grid leaving a row); if the post
    // is refused the move does not happen. Every move that lands on a record runs AfterScroll,
    // and so do append/insert (the new record is current), cancelling them, and a delete.
    // While a new record is being added, recNo() is the row it will take.
    void first();
    void last();
    void next();  // past the last record: stays on it and sets eof()
    void prior(); // before the first: stays on it and sets bof()
    bool eof() const { return FEof; }
    bool bof() const { return FBof; }
    bool moveTo(int row);
    // Makes the first record whose field equals value (exact; text compared case-sensitively)
    // current; returns false and keeps the position when there is none.
    bool locate(const QString& fieldName, const QVariant& value);

    // Editing. append() adds an edit buffer after the last record (insert(): before the
    // current one) and runs OnNewRecord; post() runs BeforePost, which may refuse (the
    // record then stays in editing), computes calculated fields, stores the record and
    // runs AfterPost. cancel() drops the buffer and runs AfterCancel. deleteRecord() runs
    // BeforeDelete, which may refuse, and AfterDelete.
    void append();
    void insert();
    void edit(); // on an empty table: append()
    bool post();
    void cancel();
    bool deleteRecord(); // while adding a record: cancel(); a pending edit is dropped
    // A value was set since edit()/append() (OnNewRecord's defaults do not count), so a
    // caller can drop an untouched new record instead of posting it.
    bool modified() const { return FModified; }
    void emptyTable(); // all records gone, state Browse, no events but a reset

    // Values of the current record (the edit buffer while editing). Null when unset.
    QVariant value(int field) const;
    QVariant value(const QString& fieldName) const;
    QString asString(const QString& fieldName) const; // null shows as empty text
    int asInteger(const QString& fieldName) const;    // null reads as 0
    bool isNull(const QString& fieldName) const;
    // Needs Edit or Insert state (throws std::logic_error otherwise); calculated fields
    // may be set only while OnCalcFields runs, and only they. Text is cut to the field's
    // width; empty text and bytes are stored as null. Values are converted to the field's
    // type (integer from "12", date from ISO or short local text); std::invalid_argument
    // when that makes no sense. An unknown field name throws std::invalid_argument.
    void setValue(int field, const QVariant& value);
    void setValue(const QString& fieldName, const QVariant& value);

    // Any stored record, without moving the cursor (what a bound grid reads); null
    // outside the table.
    QVariant valueAt(int row, int field) const;

    // Empties the table and fills it with rows records that read their values from source
    // until they are edited: a large copy of rows held elsewhere then costs a few bytes a
    // record. source(row, field) gives a value as setValue would store it; it must stay
    // valid while such records are in the table. No events but a reset.
    using SharedRows = std::function<QVariant(int row, int field)>;
    void loadShared(int rows, SharedRows source);
    // The source row a record still reads from; -1 once it holds values of its own.
    int sharedRow(int row) const;

    // Text fields keep empty text as a value of its own instead of making it null, for
    // tables whose nulls and empty texts mean different things (a database's rows).
    void setKeepsEmptyText(bool keep) { FKeepsEmptyText = keep; }

    // While disabled, bound grids are not refreshed; enabling again resets them once.
    // Nests like a counter. The event callbacks still run.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return FDisabled > 0; }

    // Events. BeforePost and BeforeDelete return false to refuse silently.
    std::function<bool(TMemTable&)> BeforePost;
    std::function<bool(TMemTable&)> BeforeDelete;
    std::function<void(TMemTable&)> OnNewRecord;
    std::function<void(TMemTable&)> OnCalcFields;
    std::function<void(TMemTable&)> AfterScroll;
    std::function<void(TMemTable&)> AfterPost;
    std::function<void(TMemTable&)> AfterDelete;
    std::function<void(TMemTable&)> AfterCancel;

signals:
    // For bound grids; none is emitted while controls are disabled (a reset follows).
    // rowChanged also reports a change of the edit buffer: the edited row, or while adding
    // a record, recNo() (the new record is not stored yet). Posting a new record emits
    // rowInserted and then stateChanged; append/insert emit stateChanged then currentChanged.
    void modelReset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    bool FKeepsEmptyText = false;
    int requireField(const QString& fieldName) const;
    void checkField(int field) const;
    bool postPending();
    void startNewRecord(int row);
    void dropNewRecord();
    void calculate();
    void scrolled();
    bool notifying() const { return FDisabled == 0; }

    // A record holds its values, or reads them from FShared while nobody changed it.
    struct Record
    {
        std::unique_ptr<QVariant[]> own;
        int shared = -1;
    };
    QVariant cell(const Record& record, int field) const;
    std::vector<QVariant> recordValues(const Record& record) const;
    Record toRecord(std::vector<QVariant>&& values) const;
    void replaceRows(std::vector<Record> records, SharedRows source);

    QString FName;
    QList<FieldDef> FFields;
    std::vector<Record> FRows;
    SharedRows FShared;
    std::vector<QVariant> FBuffer; // the record being edited or added
    int FCurrent = -1;
    int FCurrentBeforeNew = -1; // where cancelling a new record returns to
    State FState = State::Browse;
    State FStateWhenDisabled = State::Browse;
    bool FEof = true;
    bool FBof = true;
    bool FModified = false;
    int FDisabled = 0;
    bool FInCalc = false;
    bool FInNewRecord = false;
};
