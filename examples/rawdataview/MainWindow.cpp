#include "MainWindow.h"

#include "MainWindowForm.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVector>

using namespace QtCharts;

namespace {

const QColor RealColour(0, 255, 0);
const QColor ImagColour(255, 100, 0);

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , form(new MainWindowForm)
{
    form->setupForm(this);
    worker = nullptr;
    qRegisterMetaType<VRD5300_RawData_t>("VRD5300_RawData_t");

    seriesFaReal = new QLineSeries;
    seriesFaImag = new QLineSeries;
    seriesFbReal = new QLineSeries;
    seriesFbImag = new QLineSeries;
    chartFa = createChart(seriesFaReal, seriesFaImag, QStringLiteral("RawData Fa"));
    chartFb = createChart(seriesFbReal, seriesFbImag, QStringLiteral("RawData Fb"));

    auto* viewFa = new QChartView(chartFa);
    viewFa->setRenderHint(QPainter::Antialiasing);
    form->horizontalLayout->addWidget(viewFa);
    auto* viewFb = new QChartView(chartFb);
    viewFb->setRenderHint(QPainter::Antialiasing);
    form->horizontalLayout_2->addWidget(viewFb);

    chartFa->setTheme(QChart::ChartThemeDark);
    chartFb->setTheme(QChart::ChartThemeDark);
    // After the theme, which would otherwise repaint them.
    for (QLineSeries* real : {seriesFaReal, seriesFbReal}) {
        real->setColor(RealColour);
        real->setName(QStringLiteral("Rx1 Real"));
    }
    for (QLineSeries* imag : {seriesFaImag, seriesFbImag}) {
        imag->setColor(ImagColour);
        imag->setName(QStringLiteral("Rx1 Imag"));
    }

    worker = new serialread;
    connect(worker, &serialread::signalSendDataToPlot, this, &MainWindow::slotPlotRawData);
    connect(this, &MainWindow::signalCreateSerialPort, worker, &serialread::slotCreateSerialPort, Qt::DirectConnection);
    connect(this, &MainWindow::signalCloseSerialPort, worker, &serialread::slotCloseSerialPort, Qt::DirectConnection);

    form->comboBoxPorts->clear();
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& port : ports)
        form->comboBoxPorts->addItem(port.portName());
}

MainWindow::~MainWindow()
{
    // The worker first: it releases the module while the window still exists.
    delete worker;
    delete form;
}

QChart* MainWindow::createChart(QLineSeries* real, QLineSeries* imag, const QString& title)
{
    auto* chart = new QChart;
    chart->addSeries(real);
    chart->addSeries(imag);
    chart->createDefaultAxes();
    chart->setTitle(title);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const QList<QAbstractAxis*> axes = chart->axes();
    axes.at(0)->setRange(0, 255);
    axes.at(1)->setRange(-800, 800);
    return chart;
}

void MainWindow::on_pushButtonConnect_clicked()
{
    form->pushButtonConnect->setEnabled(false);
    // Show the button disabled during the blocking call.
    QCoreApplication::processEvents();

    if (form->pushButtonConnect->text() == QLatin1String("Connect")) {
        if (emit signalCreateSerialPort(form->comboBoxPorts->currentText())) {
            form->pushButtonConnect->setText(QStringLiteral("Disconnect"));
        } else {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Connection"),
                            QStringLiteral("Can\u00b4t connect to VRD-5300 sensor!"), QMessageBox::Ok);
            box.exec();
        }
    } else if (emit signalCloseSerialPort()) {
        form->pushButtonConnect->setText(QStringLiteral("Connect"));
    }

    form->pushButtonConnect->setEnabled(true);
}

void MainWindow::slotPlotRawData(VRD5300_RawData_t data)
{
    const int count = qMin(int(data.nrOfSamples), VRD5300_MAX_RAW_SAMPLES);
    QVector<QPointF> faReal(count);
    QVector<QPointF> faImag(count);
    QVector<QPointF> fbReal(count);
    QVector<QPointF> fbImag(count);
    for (int i = 0; i < count; ++i) {
        faReal[i] = QPointF(i, data.fa[i].real);
        faImag[i] = QPointF(i, data.fa[i].imag);
        fbReal[i] = QPointF(i, data.fb[i].real);
        fbImag[i] = QPointF(i, data.fb[i].imag);
    }
    // replace() clears and refills in one go, with one repaint per series.
    seriesFaReal->replace(faReal);
    seriesFaImag->replace(faImag);
    seriesFbReal->replace(fbReal);
    seriesFbImag->replace(fbImag);
}
