/*
 * Draws list items that carry "<b>" ... "</b>" mark-up. MarkupRuns cuts the text into plain and
 * bold runs by looking for each tag in turn. paint lets the style draw the item without its text,
 * then draws the runs left to right inside the style's text rectangle. sizeHint measures the same
 * runs and adds their width to the size the base delegate gives a one-space item.
 */
#include "BoldMarkupDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {

const QLatin1String kOpen("<b>");
const QLatin1String kClose("</b>");

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

// The tag looked for alternates, so a stray "</b>" in plain text is kept as text. Example
// "a<b>bc</b>d": "a" plain, "bc" bold, "d" plain. Empty stretches such as "<b></b>" add no run.
QList<MarkupRun> MarkupRuns(const QString& text)
{
    QList<MarkupRun> runs;
    bool bold = false;
    qsizetype at = 0;
    while (at < text.size()) {
        const QLatin1String tag = bold ? kClose : kOpen;
        const qsizetype next = text.indexOf(tag, at);
        const qsizetype end = next < 0 ? text.size() : next;
        if (end > at)
            runs.append({text.mid(at, end - at), bold});
        if (next < 0)
            break;
        at = next + tag.size();
        bold = !bold;
    }
    return runs;
}

void BoldMarkupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // With the text cleared, the style still draws the background, selection, icon and focus, but
    // not the raw tags.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role =
        opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setClipRect(textRect);
    painter->setPen(opt.palette.color(group, role));
    // One pixel more than the focus frame margin, so the runs do not touch the frame's edge.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    int x = textRect.left() + margin;
    for (const MarkupRun& run : MarkupRuns(text)) {
        const QFont font = run.bold ? boldOf(opt.font) : opt.font;
        painter->setFont(font);
        const QFontMetrics metrics(font);
        // Each run gets the width left up to the rectangle's right edge; the clip set above cuts
        // anything longer.
        painter->drawText(QRect(x, textRect.top(), textRect.right() - x + 1, textRect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run.text);
        x += metrics.horizontalAdvance(run.text);
    }
    painter->restore();
}

QSize BoldMarkupDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    int width = 0;
    for (const MarkupRun& run : MarkupRuns(opt.text))
        width += QFontMetrics(run.bold ? boldOf(opt.font) : opt.font).horizontalAdvance(run.text);
    // A single space makes the base delegate count one text line's height and margins; the runs'
    // widths are then added to its width.
    opt.text = QString(QLatin1Char(' '));
    QSize size = QStyledItemDelegate::sizeHint(opt, index);
    size.setWidth(size.width() + width);
    return size;
}
