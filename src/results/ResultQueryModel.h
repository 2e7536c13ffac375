#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class ResultQuery;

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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QPointer<ResultQuery> FQuery;
};
