// Recording the module's frames to a stream file, and playing recordings
// back into the plot and the table.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "serialread.h"
#include "swplot.h"
#include "myCamera.h"
#include "qVideoDecoder.h"
#include "CameraSink.h"
#include "PlaybackWiring.h"
#include "VideoPosition.h"
#include "playbackControl.h"
#include "playbackThread.h"
#include "qRecordData.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

CameraSink* MainWindow::recordingCamera() const
{
    return cameraPanel;
}

VideoPosition* MainWindow::playbackVideo() const
{
    return videoDecoder;
}

void MainWindow::updateRecordAction()
{
    // A recording can be stopped whether or not its module is still there.
    ui->actionRecord->setEnabled(serialRead || recorder);
}

void MainWindow::endRecording(bool keepUnsaved)
{
    recordSizeTimer.stop();
    disconnect(&recordSizeTimer, &QTimer::timeout, this, &MainWindow::slotSetFileSize);
    // Detaching waits for a running cycle, so no frame is being written
    // when the recorder goes.
    if (serialRead)
        serialRead->setRecorder(nullptr);
    qRecordData* finishing = recorder;
    recorder = nullptr;
    if (!finishing)
        return;
    if (keepUnsaved)
        finishing->keepUnsaved();
    // Its save dialog may still be open when the program is told to end.
    finishingRecorder = finishing;
    delete finishing;
    finishingRecorder = nullptr;
}

void MainWindow::stopRecording(bool keepUnsaved)
{
    {
        const QSignalBlocker block(ui->actionRecord);
        ui->actionRecord->setChecked(false);
    }
    endRecording(keepUnsaved);
    statusLabelMessage->setText(QString());
    ui->actionRecord->setText(QStringLiteral("Start Recording"));
    ui->actionPlayback->setEnabled(true);
    ui->checkBoxRawDataMode->setEnabled(handle != nullptr);
    updateRecordAction();
}

void MainWindow::on_actionRecord_toggled(bool checked)
{
    if (recorder)
        stopRecording(false);
    if (!checked)
        return;

    // The worker's mode, not the box: the frames it hands over must fit the header.
    const uint32_t frameSize = serialRead ? serialRead->recordSize()
                               : ui->checkBoxRawDataMode->isChecked() ? uint32_t(sizeof(VRD5300_RawData_t))
                                                                      : uint32_t(sizeof(VRD5300_TargetList_t));
    recorder = new qRecordData(PlaybackSystemInfo::forViewerRecording(frameSize), recordingCamera());
    if (!recorder->problem().isEmpty()) {
        const QString problem = recorder->problem();
        stopRecording(false);
        showCritical(QStringLiteral("Error: the recording cannot be started.\n\n") + problem);
        return;
    }
    recordFile.setFileName(recorder->getFileName());
    if (serialRead)
        serialRead->setRecorder(recorder);

    statusLabelMessage->setText(QStringLiteral("Recording active: 0.0 MB"));
    recordSizeTimer.setInterval(1000);
    connect(&recordSizeTimer, &QTimer::timeout, this, &MainWindow::slotSetFileSize);
    recordSizeTimer.start();

    ui->actionRecord->setText(QStringLiteral("Stop Recording"));
    ui->actionPlayback->setEnabled(false);
    ui->checkBoxRawDataMode->setEnabled(false);
    updateRecordAction();
}

void MainWindow::slotSetFileSize()
{
    // A message of the worker (a frame that was not stored) stays in view
    // for its time.
    if (!recordFile.exists() || statusTimer->isActive())
        return;
    statusLabelMessage->setText(QStringLiteral("Recording active: ")
                                + QString::number(double(recordFile.size()) / 1048576.0, 'f', 1) + QStringLiteral(" MB"));
}

void MainWindow::on_actionPlayback_triggered(bool)
{
    on_actionDisconnect_triggered();
    showPlaybackVideo(true);

    if (!playbackControlWindow) {
        playbackControlWindow = new playbackControl;
        playbackControlWindow->show();
        connect(playbackControlWindow, &playbackControl::signalPlaybackClose, this, &MainWindow::slotPlaybackClose);
    }
    if (!playbackWorker) {
        playbackWorker = new playbackThread(playbackVideo());
        connectPlaybackWindow(playbackControlWindow, playbackWorker);
        connect(playbackWorker, &playbackThread::signalPlotTargetData, plot, &swplot::slotPlotTargetData);
        connect(this, &MainWindow::signalSetReadyForNextFrameFlag, playbackWorker,
                &playbackThread::slotSetReadyForNextFrameFlag);
        connect(plot, &swplot::signalSetReadyForNextFrameFlag, playbackWorker,
                &playbackThread::slotSetReadyForNextFrameFlag);
        connect(playbackWorker, &playbackThread::signalSystemInformation, this,
                &MainWindow::slotShowRecordingInformation);
    }
    emit signalSetReadyForNextFrameFlag(true);
}

void MainWindow::slotShowRecordingInformation(PlaybackSystemInfo info)
{
    // What the file says of the module it was recorded from.
    ui->labelProductCodeValue->setText(productText(info.productCode));
    ui->labelSensorFirmwareValueMaster->setText(firmwareVersionText(info.fwVersionMajor, info.fwVersionMinor));
    ui->labelSerialNoValueMaster->setText(QString::number(info.serialNumber));
}

void MainWindow::slotPlaybackClose()
{
    delete playbackWorker;
    playbackWorker = nullptr;
    if (playbackControlWindow) {
        // A window that asked for this from its own close event is deleted
        // once that event is over.
        playbackControl* window = playbackControlWindow;
        playbackControlWindow = nullptr;
        window->disconnect(this);
        if (sender() == window) {
            window->hide();
            window->deleteLater();
        } else {
            delete window;
        }
    }
    showPlaybackVideo(false);
}
