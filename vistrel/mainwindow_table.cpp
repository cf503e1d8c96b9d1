// The target table, handed every list the plot has drawn (its model fills
// and sorts the rows), and the status bar's message and processing-time fields.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "targettablemodel.h"

#include <QLabel>

void MainWindow::setUpTargetTable()
{
    targetModel = new TargetTableModel(this);
    targetModel->showIn(ui->tableViewObjectlist);
}

void MainWindow::slotSetDataGrid(VRD5300_TargetList_t TargetList, QList<QColor> colors)
{
    Q_UNUSED(colors)
    targetModel->setTargetList(TargetList);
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
