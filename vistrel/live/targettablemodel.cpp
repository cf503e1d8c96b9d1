#include "targettablemodel.h"
#include "targettabledelegate.h"

#include <QTableView>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr int tableRows = 32;
constexpr int tableColumns = 5;

QColor velocityColour(float velocity)
{
    if (velocity > FLT_MIN)
        return Qt::green;
    if (velocity < -FLT_MIN)
        return Qt::red;
    return Qt::black;
}

} // namespace

TargetTableModel::TargetTableModel(QObject* parent)
    : QStandardItemModel(tableRows, tableColumns, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Target Number"), QStringLiteral("Range (m)"),
                               QStringLiteral("Velocity (m/s)"), QStringLiteral("Signal (dB)"),
                               QStringLiteral("Estimated Time of Arrival (s)")});
}

void TargetTableModel::showIn(QTableView* tableView)
{
    view = tableView;
    // Sorting is switched on before the view has this model, so that it
    // does not sort the empty table at once.
    view->setSortingEnabled(true);
    view->setModel(this);
    view->setItemDelegate(new TargetTableDelegate(view));
    view->resizeColumnsToContents();
    view->resizeRowsToContents();
}

void TargetTableModel::setTargetList(const VRD5300_TargetList_t& targets)
{
    list = targets;
    if (list.nrOfTargets > 0)
        dataStale = false;
    fill();
}

void TargetTableModel::setDataStale(bool stale)
{
    if (stale == dataStale)
        return;
    dataStale = stale;
    fill();
}

void TargetTableModel::sort(int column, Qt::SortOrder order)
{
    userSorted = true;
    sortColumn = column;
    sortOrder = order;
    fill();
}

QVector<int> TargetTableModel::rowOrder(int count) const
{
    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    if (!userSorted)
        return order;
    auto key = [this](int i) -> double {
        const VRD5300_Target_t& t = list.targets[i];
        switch (sortColumn) {
        case 1: return double(t.range);
        case 2: return double(t.velocity);
        case 3: return double(t.signal);
        case 4: return double(t.timeOfArrival);
        default: return double(i);
        }
    };
    // A value that is not a number (a garbled record) sorts after all
    // others, so that the order stays strict and the sort well-defined.
    auto less = [](double x, double y) {
        if (std::isnan(x))
            return false;
        return std::isnan(y) || x < y;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sortOrder == Qt::AscendingOrder ? less(key(a), key(b)) : less(key(b), key(a));
    });
    return order;
}

void TargetTableModel::fill()
{
    // The count comes from the module; the record holds no more than 20.
    const int count = qMin<int>(list.nrOfTargets, VRD5300_MAX_TARGETS);
    const QVector<int> order = rowOrder(count);

    // Neither the view nor its sorting reacts to each of the cell writes.
    // A cell is written only when its content changes, and afterwards the
    // view hears of those cells alone: with 20 moving targets some cells keep
    // their text, and the rows below the list rarely change, so the view
    // repaints only part of itself instead of all of it for every list.
    const bool viewBlocked = view ? view->blockSignals(true) : false;
    const bool modelBlocked = blockSignals(true);

    QVector<QModelIndex> changed;
    const auto write = [this, &changed](int row, int column, const QVariant& value, int role) {
        const QModelIndex cell = index(row, column);
        if (cell.data(role) == value)
            return;
        setData(cell, value, role);
        if (changed.isEmpty() || changed.last() != cell)
            changed.append(cell);
    };
    for (int row = 0; row < count; ++row) {
        const int i = order[row];
        const VRD5300_Target_t& t = list.targets[i];
        const QColor colour = dataStale ? QColor(Qt::gray) : velocityColour(t.velocity);
        const QVariant values[tableColumns] = {i, t.range, t.velocity, t.signal, t.timeOfArrival};
        for (int column = 0; column < tableColumns; ++column) {
            write(row, column, colour, Qt::ForegroundRole);
            write(row, column, values[column], Qt::DisplayRole);
        }
    }
    // Every row past the list is emptied: after a sort the empty rows need
    // not be the last ones any more.
    for (int row = count; row < rowCount(); ++row) {
        for (int column = 0; column < tableColumns; ++column) {
            write(row, column, QString(), Qt::DisplayRole);
            write(row, column, QColor(Qt::transparent), Qt::BackgroundRole);
        }
    }

    blockSignals(modelBlocked);
    if (view)
        view->blockSignals(viewBlocked);
    // One notification per cell: the view repaints all of itself for one
    // that spans more than a cell.
    for (const QModelIndex& cell : qAsConst(changed))
        emit dataChanged(cell, cell);
}
