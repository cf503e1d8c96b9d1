// Paints the target table's cells. The table is repainted for every list,
// about ten times a second; the style's own item painting lays each text out
// two or three times over (size, elision, drawing), which made the table the
// largest part of the viewer's CPU time. A plain cell is drawn here with its
// text shaped once and drawn from its baseline, without a line layout,
// looking the same; a selected or focused cell keeps the style's full
// drawing.
#pragma once

#include <QStyledItemDelegate>

class TargetTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void drawText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QString& text) const;
};
