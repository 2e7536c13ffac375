/*
 * Presents a ResultQuery to Qt's item views. The query's reset and append signals are forwarded to
 * the model's begin and end reset and insert calls, and data reads each cell as an fb::Value,
 * giving display text, the raw value or right alignment for number columns. fetchMore asks the
 * query for a batch whose rows arrive later and reports a failure afterwards.
 */
#include "ResultQueryModel.h"

#include "CellText.h"
#include "DeferredErrors.h"
#include "FbSession.h"
#include "ResultQuery.h"

#include <QVariant>

ResultQueryModel::ResultQueryModel(ResultQuery* query, QObject* parent)
    : QAbstractTableModel(parent), FQuery(query)
{
    connect(query, &ResultQuery::aboutToReset, this, [this] { beginResetModel(); });
    connect(query, &ResultQuery::wasReset, this, [this] { endResetModel(); });
    connect(query, &ResultQuery::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(query, &ResultQuery::rowsAppended, this, [this] { endInsertRows(); });
}

int ResultQueryModel::rowCount(const QModelIndex& parent) const
{
    // A destroyed query leaves the QPointer null, which reads as an empty table.
    return parent.isValid() || !FQuery ? 0 : FQuery->rowCount();
}

int ResultQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FQuery ? 0 : FQuery->columnCount();
}

QVariant ResultQueryModel::data(const QModelIndex& index, int role) const
{
    if (!FQuery || !index.isValid() || index.row() >= FQuery->rowCount() ||
        index.column() >= FQuery->columnCount())
        return {};
    const fb::Value v = FQuery->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // NULL gives an invalid QVariant so the delegate can tell it from empty text and draw its
        // own marker.
        if (v.isNull())
            return {};
        return CellText::display(v);
    case ValueRole:
        return QVariant::fromValue(v);
    case Qt::TextAlignmentRole:
        if (fb::isNumberKind(FQuery->columns().at(index.column()).kind))
            return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ResultQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && FQuery && section < FQuery->columnCount())
        return FQuery->columns().at(section).label();
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ResultQueryModel::canFetchMore(const QModelIndex& parent) const
{
    // No new batch while one is in flight or while held, so scrolling cannot queue requests on top
    // of each other.
    return !parent.isValid() && FQuery && !FHeld && !FQuery->atEnd() && !FQuery->isFetching();
}

void ResultQueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The view asks from inside its layout code: a failing cursor is reported afterwards.
    FQuery->requestRows(BatchSize, [this](std::exception_ptr failure) {
        // A cancellation is dropped without a message.
        if (failure && !fb::Session::isCancellation(failure))
            runDeferringErrors(this, [failure] { std::rethrow_exception(failure); });
    });
}
