// The target table's model. Sorting by a header does not move the model's
// rows: the table is always rewritten from the last target list in the
// order asked for, so that rows of an older list cannot be sorted into view.
#pragma once

#include <QStandardItemModel>

class TargetTableModel : public QStandardItemModel
{
    Q_OBJECT

public:
    using QStandardItemModel::QStandardItemModel;

    void sort(int column, Qt::SortOrder order) override { emit signalSortRequested(column, order); }

signals:
    void signalSortRequested(int column, Qt::SortOrder order);
};
