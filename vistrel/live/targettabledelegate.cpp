#include "targettabledelegate.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

void TargetTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    const QVariant value = index.data(Qt::DisplayRole);
    const QString text = value.isValid() ? displayText(value, option.locale) : QString();
    const QVariant background = index.data(Qt::BackgroundRole);
    const bool filled = background.canConvert<QBrush>();
    if (!filled && text.isEmpty())
        return;

    // The cell alone, as the style clips it: the view paints under the clip
    // of all it repaints, many cells apart, and each fill and glyph under
    // such a clip is drawn run by run instead of row by row.
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    if (filled)
        painter->fillRect(option.rect, background.value<QBrush>());
    if (!text.isEmpty())
        drawText(painter, option, index, text);
    painter->restore();
}

void TargetTableDelegate::drawText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                   const QString& text) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // the style's text margin of an item view cell
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);

    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
    painter->setFont(option.font);
    painter->setPen(foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color()
                                                     : option.palette.color(group, QPalette::Text));
    const QFontMetrics& metrics = option.fontMetrics;
    const QString shown = metrics.horizontalAdvance(text) > textRect.width()
                              ? metrics.elidedText(text, option.textElideMode, textRect.width())
                              : text;
    // One line, left aligned and centred vertically as the style places it,
    // drawn from its baseline: no line layout for a single short line.
    const QFontMetricsF exact(option.font, painter->device());
    const qreal top = textRect.top() + (textRect.height() - (exact.ascent() + exact.descent())) / 2;
    painter->drawText(QPointF(textRect.left(), top + exact.ascent()), shown);
}
