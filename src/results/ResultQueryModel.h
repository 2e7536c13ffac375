#pragma once

#include "ResultQuery.h"

#include <QAbstractTableModel>
#include <QPointer>

// The read-only grid over a result query. Rows come from the open cursor in batches as the
// view scrolls towards them (canFetchMore/fetchMore), so a huge result opens at once.
class ResultQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int BatchSize = 256;
    // The cell's fb::Value, for callers that need more than the display text.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit ResultQueryModel(ResultQuery* query, QObject* parent = nullptr);

    ResultQuery* query() const { return FQuery; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The next batch is asked of the session; its rows arrive later, so the view never waits.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // While held (a scroll bar being dragged) the view asks for no more rows, so the bar's
    // range stays put under the mouse.
    void setFetchHeld(bool held) { FHeld = held; }

private:
    QPointer<ResultQuery> FQuery;
    bool FHeld = false;
};
