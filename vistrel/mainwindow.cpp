// The main window's frame: its widgets and their start state, the objects
// that live as long as it does, closing and destruction. The window's actions
// live beside it, one file per concern (mainwindow_<concern>.cpp).
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "myCamera.h"
#include "qVideoDecoder.h"
#include "serialread.h"
#include "swplot.h"
#include "playbackControl.h"
#include "playbackThread.h"
#include "qRecordData.h"
#include "EngineeringCommands.h"
#include "EngineeringParameters.h"
#include "FirmwareUpdate.h"
#include "aboutdialog.h"
#include "vistrelversion.h"
#include "wizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>

namespace {

const char* const messageTitle = "Vistrel - VRD-5300";

// Every widget that can talk to the module once it is connected, apart from
// the engineering parameters' editors (see EngineeringParameters).
QList<QWidget*> connectedWidgets(Ui::MainWindow* ui)
{
    return {ui->cb_startAcquisition, ui->sB_setDAC, ui->cB_frequencyRegulating, ui->dSB_setCwFrequency,
            ui->sB_setSerialNumber, ui->checkBoxRawDataMode};
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , statusTimer(new QTimer)
{
    ui->setupUi(this);

    ui->dockInformation->setWindowTitle(QStringLiteral("VRD-5300"));
    ui->actionConnect->setText(QStringLiteral("Connect"));
    ui->actionDisconnect->setText(QStringLiteral("Disconnect"));

    ui->actionRecord->setVisible(true);
    ui->actionRecord->setEnabled(false);
    ui->actionPlayback->setVisible(true);
    ui->gbSensorInfo->setVisible(true);
    ui->dockInformation->setVisible(true);
    ui->actionRead_Configuration_from_System->setEnabled(false);
    ui->actionSend_Configuration_to_System->setEnabled(false);
    ui->menuFrequency_Channel->setEnabled(false);
    ui->dockView->hide();
    ui->dockWidgetEngineering->hide();
    ui->widgetEngineering->hide();
    ui->gbSensorInfo->setEnabled(true);

    ui->dockObject->setWindowTitle(QStringLiteral("Target List"));
    ui->labelVistrelVersionValue->setText(vistrelVersionText());

    setUpEngineering();
    setConnectedWidgetState(false);

    registerAcquisitionMetaTypes();

    statusLabelConnection = new QLabel(QStringLiteral("UART: Disconnected"));
    statusLabelSpare = new QLabel;
    statusLabelMessage = new QLabel;
    statusLabelElapsed = new QLabel;
    for (QLabel* label : {statusLabelConnection, statusLabelSpare, statusLabelMessage, statusLabelElapsed}) {
        label->setFrameStyle(QFrame::StyledPanel);
        ui->statusBar->addPermanentWidget(label, 1);
    }

    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui->toolBar->addWidget(spacer);
    ui->actionDisconnect->setEnabled(false);

    engineeringShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")), this);
    engineeringShortcut->setContext(Qt::WindowShortcut);
    connect(engineeringShortcut, &QShortcut::activated, this, &MainWindow::slotEngineeringMode);

    statusTimer->setInterval(5000);
    connect(statusTimer, &QTimer::timeout, this, &MainWindow::slotClearStatusLabel);

    setWindowTitle(QStringLiteral("Vistrel - VRD-5300 v.") + vistrelVersionText());
    showMaximized();

    setUpCameraDock();
    setUpTargetTable();

    plot = new swplot(nullptr);
    // The plot's widgets move into the window; the plot itself stays hidden.
    if (QLayout* plotLayout = plot->layout())
        ui->plotWidget2->setLayout(plotLayout);

    configDialog = new wizard(nullptr, plot);

    connect(this, &MainWindow::signalChangePointSize, plot, &swplot::slotChangePointSize);
    connect(plot, &swplot::signalSetDataGrid, this, &MainWindow::slotSetDataGrid);
    connect(this, &MainWindow::signalLoadSettingsFromSwPlot, configDialog, &wizard::slotLoadSettingsFromSwPlot);

    ui->menuOptions->menuAction()->setVisible(false);
    ui->doubleSpinPointSize->setValue(0.1);
}

MainWindow::~MainWindow()
{
    // A recording still running is finished first, its save dialog answered
    // while the window is whole (the dialog's event loop still delivers the
    // worker's lists to the plot and the table) and the camera panel is
    // still there to finish the video.
    endRecording(false);
    delete ui;
    ui = nullptr;
    delete aboutDialog;
    delete serialRead;
    serialRead = nullptr;
    // After the recording, whose video it finished.
    delete cameraPanel;
    cameraPanel = nullptr;
    delete firmwareUpdate;
    releaseModule();
    // The playback worker before the video decoder it steers.
    delete playbackWorker;
    playbackWorker = nullptr;
    delete playbackControlWindow;
    playbackControlWindow = nullptr;
    delete videoDecoder;
    videoDecoder = nullptr;
    delete configDialog;
    delete plot;
    delete statusTimer;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A running recording is saved while everything still runs: its save
    // dialog needs the event loop that quitting ends.
    if (recorder)
        ui->actionRecord->setChecked(false);
    QApplication::quit();
    event->accept();
}

void MainWindow::slotEngineeringMode()
{
    // The engineering widget (raw-data mode, DAC, CW frequency, serial
    // number, ...) sits in the same dock; hidden on its own it would leave
    // those actions out of every user's reach.
    const bool show = ui->dockWidgetEngineering->isHidden();
    ui->widgetEngineering->setVisible(show);
    ui->dockWidgetEngineering->setVisible(show);
}

void MainWindow::on_actionExit_triggered()
{
    if (recorder)
        ui->actionRecord->setChecked(false);
    QApplication::quit();
}

void MainWindow::slotTerminationRequested()
{
    // As Quit, but nobody is there to answer a dialog: the recording stays
    // whole in the folder of unsaved recordings, and is offered at the next
    // start. Leaving every event loop closes any dialog that is open.
    if (recorder)
        stopRecording(true);
    else if (finishingRecorder)
        finishingRecorder->keepUnsaved();
    QApplication::exit(0);
}

void MainWindow::showCritical(const QString& text)
{
    showMessage(QMessageBox::Critical, text);
}

void MainWindow::setConnectedWidgetState(bool connected)
{
    for (QWidget* widget : connectedWidgets(ui))
        widget->setEnabled(connected);
    updateRecordAction();
    engineeringParameters->connectionChanged(connected);
}

void MainWindow::centreOnWindow(QWidget* window) const
{
    // The size the window will be shown at, before it is shown.
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    QRect placed = window->frameGeometry();
    placed.moveCenter(frameGeometry().center());
    window->move(placed.topLeft());
}

void MainWindow::showMessage(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setWindowTitle(QString::fromLatin1(messageTitle));
    box.setText(text);
    box.setWindowFlags(Qt::WindowStaysOnTopHint);
    box.exec();
}

