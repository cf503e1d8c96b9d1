// The target table, filled from every list the plot has drawn, and the
// status bar's message and processing-time fields.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "live/targettabledelegate.h"
#include "live/targettablemodel.h"

#include <QLabel>
#include <QTableView>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

const QStringList& tableHeaders()
{
    static const QStringList headers = {QStringLiteral("Target Number"), QStringLiteral("Range (m)"),
                                        QStringLiteral("Velocity (m/s)"), QStringLiteral("Signal (dB)"),
                                        QStringLiteral("Estimated Time of Arrival (s)")};
    return headers;
}

QColor velocityColour(float velocity)
{
    if (velocity > FLT_MIN)
        return Qt::green;
    if (velocity < -FLT_MIN)
        return Qt::red;
    return Qt::black;
}

} // namespace

void MainWindow::setUpTargetTable()
{
    ui->tableViewObjectlist->setSortingEnabled(true);
    targetModel = new TargetTableModel(32, 5, this);
    targetModel->setHorizontalHeaderLabels(tableHeaders());
    ui->tableViewObjectlist->setModel(targetModel);
    ui->tableViewObjectlist->setItemDelegate(new TargetTableDelegate(ui->tableViewObjectlist));
    ui->tableViewObjectlist->resizeColumnsToContents();
    ui->tableViewObjectlist->resizeRowsToContents();
    connect(targetModel, &TargetTableModel::signalSortRequested, this, &MainWindow::sortTargetTable);
}

void MainWindow::slotSetDataGrid(VRD5300_TargetList_t TargetList, QList<QColor> colors)
{
    Q_UNUSED(colors)
    lastTargetList = TargetList;
    // Targets that arrive are current, wherever they come from; an empty list
    // only empties the table.
    if (TargetList.nrOfTargets > 0)
        targetDataStale = false;
    fillTargetTable();
}

void MainWindow::sortTargetTable(int column, Qt::SortOrder order)
{
    userSorted = true;
    sortColumn = column;
    sortOrder = order;
    fillTargetTable();
}

void MainWindow::fillTargetTable()
{
    const VRD5300_TargetList_t& list = lastTargetList;
    // The count comes from the module; the record holds no more than 20.
    const int count = qMin<int>(list.nrOfTargets, VRD5300_MAX_TARGETS);

    QVector<int> order(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    if (userSorted) {
        // Rows are written in the order the user asked for, so that the
        // model's own sort of the previous rows never leaves one behind.
        auto key = [&list, this](int i) -> double {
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
    }

    const bool viewBlocked = ui->tableViewObjectlist->blockSignals(true);
    const bool modelBlocked = targetModel->blockSignals(true);

    for (int row = 0; row < count; ++row) {
        const int i = order[row];
        const VRD5300_Target_t& t = list.targets[i];
        // Targets that are no longer current are greyed out.
        const QColor colour = targetDataStale ? QColor(Qt::gray) : velocityColour(t.velocity);
        const QVariant values[5] = {i, t.range, t.velocity, t.signal, t.timeOfArrival};
        for (int column = 0; column < 5; ++column) {
            const QModelIndex index = targetModel->index(row, column);
            targetModel->setData(index, colour, Qt::ForegroundRole);
            targetModel->setData(index, values[column], Qt::DisplayRole);
        }
    }
    // Every row past the list is emptied: after a sort the empty rows need
    // not be the last ones any more.
    for (int row = count; row < targetModel->rowCount(); ++row) {
        for (int column = 0; column < 5; ++column) {
            const QModelIndex index = targetModel->index(row, column);
            targetModel->setData(index, QString(), Qt::DisplayRole);
            targetModel->setData(index, QColor(Qt::transparent), Qt::BackgroundRole);
        }
    }

    targetModel->blockSignals(modelBlocked);
    ui->tableViewObjectlist->blockSignals(viewBlocked);
    emit targetModel->dataChanged(targetModel->index(0, 0), targetModel->index(0, 1));
}

void MainWindow::slotWriteStatusbar(QString Status)
{
    statusLabelMessage->setText(Status);
    statusTimer->start();
}

void MainWindow::slotClearStatusLabel()
{
    statusLabelMessage->setText(QString());
    statusTimer->stop();
}

void MainWindow::slotWriteElapsedTime(uint32_t ElapsedTime)
{
    statusLabelElapsed->setText(QStringLiteral("processing time: ") + QString::number(ElapsedTime)
                                + QStringLiteral(" ms"));
}

void MainWindow::on_doubleSpinPointSize_valueChanged(double size)
{
    emit signalChangePointSize(size);
}
