#pragma once

#include <QList>
#include <QStyledItemDelegate>

// One run of an item text: plain or bold.
struct MarkupRun
{
    QString text;
    bool bold = false;

    bool operator==(const MarkupRun&) const = default;
};

// Cuts "<b>" ... "</b>" mark-up into runs; the tags themselves are dropped. An unclosed
// "<b>" makes the rest bold.
QList<MarkupRun> MarkupRuns(const QString& text);

// Draws list items whose text carries "<b>" ... "</b>": the marked part bold, no tags.
class BoldMarkupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
