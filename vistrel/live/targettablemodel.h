// The target table's model: 32 rows of five columns, always showing exactly
// the targets of the last list the plot drew. Sorting by a header does not
// move the model's rows: the rows are rewritten from that list in the order
// asked for, so that rows of an older list can never be sorted into view.
#pragma once

#include "VRD5300.h"

#include <QPointer>
#include <QStandardItemModel>

class QTableView;

class TargetTableModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit TargetTableModel(QObject* parent = nullptr);

    // Shows the table in the view, sortable by a header click, sized to its
    // contents once.
    void showIn(QTableView* view);

    // Rows of this list; targets that arrive are current, wherever they come
    // from, and an empty list only empties the table.
    void setTargetList(const VRD5300_TargetList_t& list);
    const VRD5300_TargetList_t& targetList() const { return list; }
    // Targets that are no longer current are shown greyed.
    void setDataStale(bool stale);

    void sort(int column, Qt::SortOrder order) override;

private:
    void fill();
    // The list's target indices in the order the user asked for.
    QVector<int> rowOrder(int count) const;

    // The view whose notifications are held back while the rows are written.
    QPointer<QTableView> view;
    VRD5300_TargetList_t list {};
    bool dataStale = false;
    bool userSorted = false;
    int sortColumn = 0;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
