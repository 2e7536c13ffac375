/*
 * An in-memory table with a cursor and an edit buffer. Each record either owns its values or names
 * a row of a shared source callback set by loadShared, so a large result is shown without copying
 * it. Moving the cursor first posts any pending edit, and edit, insert and append fill FBuffer,
 * which setValue fills with values converted to the field's type. post stores the buffer as an
 * owned record and cancel drops it. Optional callbacks run at fixed points around these steps, and
 * signals for bound views go out only when notifying() allows. After disableControls, the matching
 * last enableControls emits a full reset.
 */
#include "MemTable.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Used by every converter and by asInteger; it names both the rejected value and the field.
[[noreturn]] void badValue(const FieldDef& def, const QVariant& v)
{
    throw std::invalid_argument(
        QStringLiteral("\"%1\" is not a valid value for field %2").arg(v.toString(), def.name).toStdString());
}

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Cuts at the width, but never between the halves of a surrogate pair.
QString cutToWidth(const QString& s, int width)
{
    // A width of zero or less means no limit. For "ab" followed by an emoji's surrogate pair at
    // width 3, the cut would fall inside the pair, so it backs up and returns "ab".
    if (width <= 0 || s.size() <= width)
        return s;
    qsizetype n = width;
    if (s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate())
        --n;
    return s.left(n); // a fresh copy, so the stored text holds no spare capacity
}

// Only String fields are cut to size; Memo text is kept whole. Empty text becomes null unless
// keepEmpty is set, in which case an empty string is stored instead.
QVariant toText(const FieldDef& def, const QVariant& v, bool cut, bool keepEmpty)
{
    if (!v.canConvert<QString>())
        badValue(def, v);
    QString s = v.toString();
    if (cut && def.type == FieldType::String)
        s = cutToWidth(s, def.size);
    if (s.isEmpty())
        return keepEmpty ? QVariant(QString(QLatin1String(""))) : QVariant();
    return QVariant(s);
}

QVariant toWhole(const FieldDef& def, const QVariant& v)
{
    // Integer fields hold an int; LargeInt fields hold a qint64.
    const bool small = def.type == FieldType::Integer;
    bool ok = false;
    qint64 n = 0;
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // Parses whole decimal numbers only, so text such as "1.5" fails and throws.
        n = s.toLongLong(&ok);
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        // Only whole numbers in range; the bounds test comes first, a wild cast is undefined.
        const double d = v.toDouble();
        // 2^63 is exact as a double, so the upper bound is exclusive. For example 3.0 gives 3,
        // while 2.5 and 1e19 are rejected.
        ok = std::isfinite(d) && d == std::trunc(d) && d >= -9223372036854775808.0 &&
             d < 9223372036854775808.0;
        if (ok)
            n = static_cast<qint64>(d);
    } else {
        n = v.toLongLong(&ok);
    }
    // 3000000000 fits a LargeInt field but throws for an Integer field.
    if (!ok || (small && (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())))
        badValue(def, v);
    return small ? QVariant(static_cast<int>(n)) : QVariant(n);
}

QVariant toFloat(const FieldDef& def, const QVariant& v)
{
    bool ok = false;
    double d = 0;
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // Tries the C locale first and the system locale second, so "1,5" can still be read where
        // the comma is the decimal sign.
        d = s.toDouble(&ok);
        if (!ok)
            d = QLocale().toDouble(s, &ok);
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok)
        badValue(def, v);
    return d;
}

QVariant toBoolean(const FieldDef& def, const QVariant& v)
{
    // Text accepts true, false, 1 or 0 in any case, and other text such as "yes" throws. Numbers
    // map nonzero to true, so 2 gives true.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isText(v)) {
        const QString s = v.toString().trimmed().toLower();
        if (s.isEmpty())
            return {};
        if (s == QLatin1String("true") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0"))
            return false;
        badValue(def, v);
    }
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        badValue(def, v);
    return n != 0;
}

QVariant toDate(const FieldDef& def, const QVariant& v)
{
    QDate d;
    if (v.typeId() == QMetaType::QDate) {
        d = v.toDate();
    } else if (v.typeId() == QMetaType::QDateTime) {
        d = v.toDateTime().date();
    } else if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // ISO format first, then the system locale's short format; if neither parses, the value
        // throws. An invalid QDate passed in directly becomes null rather than throwing.
        d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            d = QLocale().toDate(s, QLocale::ShortFormat);
        if (!d.isValid())
            badValue(def, v);
    } else {
        badValue(def, v);
    }
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant toTime(const FieldDef& def, const QVariant& v)
{
    QTime t;
    if (v.typeId() == QMetaType::QTime) {
        t = v.toTime();
    } else if (v.typeId() == QMetaType::QDateTime) {
        t = v.toDateTime().time();
    } else if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        t = QTime::fromString(s, Qt::ISODateWithMs);
        if (!t.isValid())
            t = QLocale().toTime(s, QLocale::ShortFormat);
        if (!t.isValid())
            badValue(def, v);
    } else {
        badValue(def, v);
    }
    return t.isValid() ? QVariant(t) : QVariant();
}

QVariant toDateTime(const FieldDef& def, const QVariant& v)
{
    QDateTime dt;
    if (v.typeId() == QMetaType::QDateTime) {
        dt = v.toDateTime();
    } else if (v.typeId() == QMetaType::QDate) {
        dt = v.toDate().startOfDay();
    } else if (isText(v)) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // Three attempts in order: an ISO date-time, the locale's short format, then an ISO
        // date-only text taken at its start of day.
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QLocale().toDateTime(s, QLocale::ShortFormat);
        if (!dt.isValid())
            dt = QDate::fromString(s, Qt::ISODate).startOfDay();
        if (!dt.isValid())
            badValue(def, v);
    } else {
        badValue(def, v);
    }
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant toBytes(const FieldDef& def, const QVariant& v)
{
    QByteArray b;
    if (v.typeId() == QMetaType::QByteArray)
        b = v.toByteArray();
    else if (isText(v))
        b = v.toString().toUtf8();
    else
        badValue(def, v);
    // An empty byte array is stored as null.
    return b.isEmpty() ? QVariant() : QVariant(b);
}

// The value as the field stores it; null stays null. cut = false keeps text whole, so a
// search for a longer text does not match its cut-down form.
QVariant toFieldValue(const FieldDef& def, const QVariant& v, bool cut, bool keepEmpty)
{
    // An invalid or null input is null for every field type and never throws.
    if (!v.isValid() || v.isNull())
        return {};
    switch (def.type) {
    case FieldType::String:
    case FieldType::Memo:
        return toText(def, v, cut, keepEmpty);
    case FieldType::Integer:
    case FieldType::LargeInt:
        return toWhole(def, v);
    case FieldType::Float:
        return toFloat(def, v);
    case FieldType::Boolean:
        return toBoolean(def, v);
    case FieldType::Date:
        return toDate(def, v);
    case FieldType::Time:
        return toTime(def, v);
    case FieldType::DateTime:
        return toDateTime(def, v);
    case FieldType::Bytes:
        return toBytes(def, v);
    }
    // Reached only for a type value outside the listed cases.
    return {};
}

// Two nulls match each other, but a null never matches a non-null value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// Clears a flag on every exit, also when a callback throws.
struct FlagGuard
{
    // Sets the flag and clears it on destruction rather than restoring it, which works because
    // calculate refuses to re-enter while FInCalc is set.
    explicit FlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~FlagGuard() { FFlag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    bool& FFlag;
};

} // namespace

TMemTable::TMemTable(QString name, QList<FieldDef> fields, QObject* parent)
    : QObject(parent), FName(std::move(name)), FFields(std::move(fields))
{
}

TMemTable::~TMemTable() = default;

// Linear search that ignores case; the first field with a matching name wins.
int TMemTable::fieldIndex(const QString& fieldName) const
{
    for (int i = 0; i < FFields.size(); ++i) {
        if (FFields.at(i).name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TMemTable::requireField(const QString& fieldName) const
{
    const int i = fieldIndex(fieldName);
    if (i < 0)
        throw std::invalid_argument(
            QStringLiteral("%1: no field named %2").arg(FName, fieldName).toStdString());
    return i;
}

void TMemTable::checkField(int field) const
{
    if (field < 0 || field >= FFields.size())
        throw std::out_of_range(QStringLiteral("%1: no field number %2").arg(FName).arg(field).toStdString());
}

int TMemTable::recordCount() const
{
    return static_cast<int>(FRows.size());
}

// ---- navigation

void TMemTable::scrolled()
{
    if (notifying())
        emit currentChanged(FCurrent);
    if (AfterScroll)
        AfterScroll(*this);
}

// post can be refused by BeforePost; every navigation call then returns without moving, and the
// edit stays open.
bool TMemTable::postPending()
{
    return FState == State::Browse || post();
}

void TMemTable::first()
{
    if (!postPending())
        return;
    // An empty table sets both flags and the cursor to -1, and does not call scrolled.
    if (FRows.empty()) {
        FCurrent = -1;
        FEof = FBof = true;
        return;
    }
    FCurrent = 0;
    // FBof is set even though the cursor stands on a record; last likewise sets FEof on the last
    // record.
    FBof = true;
    FEof = false;
    scrolled();
}

void TMemTable::last()
{
    if (!postPending())
        return;
    if (FRows.empty()) {
        FCurrent = -1;
        FEof = FBof = true;
        return;
    }
    FCurrent = recordCount() - 1;
    FEof = true;
    FBof = false;
    scrolled();
}

void TMemTable::next()
{
    if (!postPending() || FEof)
        return;
    FBof = false;
    // With 3 records and the cursor on row 2, next sets FEof and leaves the cursor on row 2,
    // without calling scrolled.
    if (FCurrent + 1 >= recordCount()) {
        FEof = true;
        return;
    }
    ++FCurrent;
    scrolled();
}

void TMemTable::prior()
{
    if (!postPending() || FBof)
        return;
    FEof = false;
    if (FCurrent <= 0) {
        FBof = true;
        return;
    }
    --FCurrent;
    scrolled();
}

bool TMemTable::moveTo(int row)
{
    if (!postPending())
        return false;
    // A pending edit has already been posted even when the row is out of range and false is
    // returned.
    if (row < 0 || row >= recordCount())
        return false;
    FCurrent = row;
    FEof = FBof = false;
    scrolled();
    return true;
}

bool TMemTable::locate(const QString& fieldName, const QVariant& value)
{
    // An unknown field throws before the edit is posted, so a pending edit survives that error.
    const int field = requireField(fieldName);
    if (!postPending())
        return false;
    QVariant key;
    try {
        // cut is false, so text longer than a String field's size never matches a stored truncated
        // value.
        key = toFieldValue(FFields.at(field), value, false, FKeepsEmptyText);
    } catch (const std::invalid_argument&) {
        return false; // a value the field cannot hold matches no record
    }
    for (int row = 0; row < recordCount(); ++row) {
        if (sameValue(cell(FRows[row], field), key))
            return moveTo(row);
    }
    return false;
}

// ---- editing

void TMemTable::calculate()
{
    // Skips when there is no handler, or when the handler's own setValue calls lead back here.
    if (!OnCalcFields || FInCalc)
        return;
    // Stale results must not survive a handler that leaves a field unset.
    for (int i = 0; i < FFields.size(); ++i) {
        if (FFields.at(i).calculated)
            FBuffer[i] = QVariant();
    }
    // While the flag is set, setValue accepts only calculated fields and skips its own
    // recalculation.
    FlagGuard guard(FInCalc);
    OnCalcFields(*this);
}

void TMemTable::startNewRecord(int row)
{
    // The old cursor is remembered so that cancel, or a throwing callback, can return to it.
    FCurrentBeforeNew = FCurrent;
    FBuffer.assign(FFields.size(), QVariant());
    FCurrent = row;
    FState = State::Insert;
    FEof = FBof = false;
    try {
        if (OnNewRecord) {
            FlagGuard guard(FInNewRecord);
            OnNewRecord(*this);
        }
        calculate();
    } catch (...) {
        // Leaves the table as it was before the new record and rethrows.
        dropNewRecord();
        throw;
    }
    // Values set by OnNewRecord count as defaults, not as user changes.
    FModified = false;
    if (notifying())
        emit stateChanged();
    scrolled();
}

void TMemTable::dropNewRecord()
{
    FBuffer.clear();
    FState = State::Browse;
    FModified = false;
    // The remembered position is clamped into range; for example, -1 becomes 0 when records exist.
    FCurrent = FRows.empty() ? -1 : std::clamp(FCurrentBeforeNew, 0, recordCount() - 1);
    FEof = FBof = FRows.empty();
}

void TMemTable::append()
{
    if (!postPending())
        return;
    startNewRecord(recordCount());
}

void TMemTable::insert()
{
    if (!postPending())
        return;
    // A new record goes at the cursor's position, shifting later records down, or at 0 when the
    // cursor is -1.
    startNewRecord(std::max(FCurrent, 0));
}

void TMemTable::edit()
{
    if (FState != State::Browse)
        return;
    // Editing an empty table starts a new record instead, leaving the table in Insert state.
    if (FRows.empty()) {
        append();
        return;
    }
    // The buffer copies every field of the current record, shared cells included.
    FBuffer = recordValues(FRows[FCurrent]);
    FState = State::Edit;
    FModified = false;
    if (notifying())
        emit stateChanged();
}

bool TMemTable::post()
{
    if (FState == State::Browse)
        return true;
    // A false result from BeforePost keeps the edit open.
    if (BeforePost && !BeforePost(*this))
        return false;
    if (FState == State::Browse)
        return false; // BeforePost cancelled the edit itself
    calculate();
    const int row = FCurrent;
    const bool adding = FState == State::Insert;
    // An edited shared record is replaced by an owned one, so sharedRow returns -1 for it
    // afterwards.
    if (adding)
        FRows.insert(FRows.begin() + row, toRecord(std::move(FBuffer)));
    else
        FRows[row] = toRecord(std::move(FBuffer));
    FBuffer.clear();
    FState = State::Browse;
    FModified = false;
    if (notifying()) {
        if (adding)
            emit rowInserted(row);
        else
            emit rowChanged(row);
        emit stateChanged();
    }
    // AfterPost runs after the signals, when the table is already back in Browse state.
    if (AfterPost)
        AfterPost(*this);
    return true;
}

void TMemTable::cancel()
{
    if (FState == State::Browse)
        return;
    // Cancelling an edit keeps the cursor where it is, so scrolled is not called. Cancelling a new
    // record moves the cursor back and calls it.
    if (FState == State::Edit) {
        FBuffer.clear();
        FState = State::Browse;
        FModified = false;
        if (notifying()) {
            emit rowChanged(FCurrent); // the grid showed the buffer
            emit stateChanged();
        }
        if (AfterCancel)
            AfterCancel(*this);
        return;
    }
    dropNewRecord();
    if (notifying())
        emit stateChanged();
    if (AfterCancel)
        AfterCancel(*this);
    scrolled();
}

bool TMemTable::deleteRecord()
{
    // A new record that was never posted is only dropped, without calling BeforeDelete.
    if (FState == State::Insert) {
        cancel();
        return true;
    }
    if (FRows.empty())
        return false;
    if (BeforeDelete && !BeforeDelete(*this))
        return false;
    const bool wasEditing = FState == State::Edit;
    FBuffer.clear();
    FState = State::Browse;
    FModified = false;
    const int row = FCurrent;
    // Removes the record at the cursor; a pending edit of that record is discarded first.
    FRows.erase(FRows.begin() + row);
    const int count = recordCount();
    if (count == 0) {
        FCurrent = -1;
        FEof = FBof = true;
    } else if (row >= count) {
        // The last record went: the cursor stands on the new last one, at the end.
        FCurrent = count - 1;
        FEof = true;
        FBof = false;
    } else {
        // The cursor keeps its index and now stands on the record that followed the deleted one.
        FEof = FBof = false;
    }
    if (notifying()) {
        emit rowRemoved(row);
        if (wasEditing)
            emit stateChanged();
    }
    if (AfterDelete)
        AfterDelete(*this);
    scrolled();
    return true;
}

void TMemTable::emptyTable()
{
    // Also drops the shared source, since nullptr replaces FShared.
    replaceRows({}, nullptr);
}

// The table's records swapped for others at once: any edit dropped, the cursor on the first.
void TMemTable::replaceRows(std::vector<Record> records, SharedRows source)
{
    const bool wasEditing = FState != State::Browse;
    FRows.swap(records); // the old ones go with records, memory and all
    FShared = std::move(source);
    FBuffer.clear();
    FState = State::Browse;
    FModified = false;
    FCurrent = FRows.empty() ? -1 : 0;
    FEof = FBof = true;
    if (notifying()) {
        emit modelReset();
        if (wasEditing)
            emit stateChanged();
        emit currentChanged(FCurrent);
    }
}

// ---- values

QVariant TMemTable::value(int field) const
{
    checkField(field);
    // While editing, reads come from the buffer, so they see unposted changes.
    if (FState != State::Browse)
        return FBuffer[field];
    if (FCurrent < 0)
        return {};
    return cell(FRows[FCurrent], field);
}

QVariant TMemTable::value(const QString& fieldName) const
{
    return value(requireField(fieldName));
}

QString TMemTable::asString(const QString& fieldName) const
{
    return value(fieldName).toString();
}

int TMemTable::asInteger(const QString& fieldName) const
{
    // Null reads as 0. Text is trimmed and parsed, and a value that does not fit an int, such as a
    // large LargeInt, throws.
    const QVariant v = value(fieldName);
    if (v.isNull())
        return 0;
    bool ok = false;
    const int n = isText(v) ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
    if (!ok)
        badValue(FFields.at(requireField(fieldName)), v);
    return n;
}

bool TMemTable::isNull(const QString& fieldName) const
{
    return value(fieldName).isNull();
}

void TMemTable::setValue(int field, const QVariant& value)
{
    checkField(field);
    const FieldDef& def = FFields.at(field);
    // Values can be set only in Edit or Insert state.
    if (FState == State::Browse)
        throw std::logic_error(
            QStringLiteral("%1: %2 set while not editing").arg(FName, def.name).toStdString());
    // Calculated fields may be set only inside OnCalcFields, and other fields only outside it.
    if (def.calculated != FInCalc) {
        throw std::logic_error((def.calculated
                                    ? QStringLiteral("%1: calculated field %2 set outside OnCalcFields")
                                    : QStringLiteral("%1: %2 set inside OnCalcFields"))
                                   .arg(FName, def.name)
                                   .toStdString());
    }
    // Converted with cut on, so String text is stored at most def.size characters long.
    FBuffer[field] = toFieldValue(def, value, true, FKeepsEmptyText);
    if (FInCalc || FInNewRecord)
        return; // the caller recomputes and notifies once at the end
    // Each change outside the callbacks marks the record modified, reruns the calculation and
    // repaints the row that shows the buffer.
    FModified = true;
    calculate();
    if (notifying())
        emit rowChanged(FCurrent);
}

void TMemTable::setValue(const QString& fieldName, const QVariant& value)
{
    setValue(requireField(fieldName), value);
}

QVariant TMemTable::valueAt(int row, int field) const
{
    // Out-of-range arguments give null without throwing; reads come from stored records, never
    // from the buffer.
    if (row < 0 || row >= recordCount() || field < 0 || field >= FFields.size())
        return {};
    return cell(FRows[row], field);
}

void TMemTable::loadShared(int rows, SharedRows source)
{
    // A negative count gives no records; each record refers to its shared row r and owns no
    // values.
    std::vector<Record> records(size_t(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r)
        records[size_t(r)].shared = r;
    replaceRows(std::move(records), std::move(source));
}

int TMemTable::sharedRow(int row) const
{
    if (row < 0 || row >= recordCount())
        return -1;
    const Record& record = FRows[size_t(row)];
    // Returns -1 both for a row out of range and for a record that owns its values.
    return record.own ? -1 : record.shared;
}

QVariant TMemTable::cell(const Record& record, int field) const
{
    if (record.own)
        return record.own[size_t(field)];
    // A shared record reads null when no source is set.
    return FShared ? FShared(record.shared, field) : QVariant();
}

std::vector<QVariant> TMemTable::recordValues(const Record& record) const
{
    std::vector<QVariant> values(size_t(FFields.size()));
    for (int f = 0; f < FFields.size(); ++f)
        values[size_t(f)] = cell(record, f);
    return values;
}

TMemTable::Record TMemTable::toRecord(std::vector<QVariant>&& values) const
{
    Record record;
    // One slot per value; the buffer holds one value per field.
    record.own = std::make_unique<QVariant[]>(values.size());
    for (size_t f = 0; f < values.size(); ++f)
        record.own[f] = std::move(values[f]);
    return record;
}

// ---- bound controls

void TMemTable::disableControls()
{
    // Calls nest. Only the first one records the state, so enableControls can tell whether it
    // changed in between.
    if (FDisabled++ == 0)
        FStateWhenDisabled = FState;
}

void TMemTable::enableControls()
{
    // An enable with no matching disable is ignored, and only the last one emits. It sends a
    // reset, stateChanged if the state differs from before, then the current row.
    if (FDisabled == 0 || --FDisabled > 0)
        return;
    emit modelReset();
    if (FState != FStateWhenDisabled)
        emit stateChanged();
    emit currentChanged(FCurrent);
}
