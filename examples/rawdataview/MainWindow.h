// The raw-data viewer's window: two charts of the real and imaginary samples
// of both raw-data blocks and the port row.
#pragma once

#include "serialread.h"

#include <QMainWindow>
#include <QString>
#include <QtCharts/QChartGlobal>

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
class QLineSeries;
QT_CHARTS_END_NAMESPACE

class MainWindowForm;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

signals:
    bool signalCreateSerialPort(QString ComPortName);
    bool signalCloseSerialPort();

public slots:
    void slotPlotRawData(VRD5300_RawData_t data);

private slots:
    void on_pushButtonConnect_clicked();

private:
    QtCharts::QChart* createChart(QtCharts::QLineSeries* real, QtCharts::QLineSeries* imag, const QString& title);

    MainWindowForm* form;
    QtCharts::QLineSeries* seriesFaReal;
    QtCharts::QLineSeries* seriesFaImag;
    QtCharts::QChart* chartFa;
    QtCharts::QLineSeries* seriesFbReal;
    QtCharts::QLineSeries* seriesFbImag;
    QtCharts::QChart* chartFb;
    serialread* worker;
};
