// The viewer's main window: menus, tool bar, the five docks, the status bar,
// the connection to one module and the objects that live as long as it does.
// One class; its implementation is split by concern, each part in the file
// named below beside its members.
#pragma once

#include "VRD5300.h"
#include "targetlistmetatype.h"
#include "StreamFileHeader.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class AboutDialog;
class CameraSink;
class EngineeringCommands;
class EngineeringParameters;
class FirmwareUpdate;
class QCloseEvent;
class QLabel;
class QShortcut;
class serialread;
class swplot;
class TargetTableModel;
class myCamera;
class qVideoDecoder;
class VideoPosition;
class playbackControl;
class playbackThread;
class qRecordData;
class wizard;

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // -- connect and disconnect (mainwindow_connection.cpp) --
    // The Windows form opens a port by its number: "COM7" gives 7. False for
    // a number that does not fit the library's 8 bits.
    static bool comPortNumber(const QString& portText, uint8_t* number);
    // Longest wait for the acquisition worker to finish its request.
    static constexpr qint64 busyWaitLimitMs = 5000;

    // How the Information panel shows a product code and a firmware version.
    static QString productText(uint32_t productCode);
    static QString firmwareVersionText(uint16_t major, uint16_t minor);
    // Connects to the port as Connect does with that port chosen, and starts
    // recording as Start Recording does (for the tests that end a recording
    // viewer from outside).
    void connectAndRecord(const QString& portText);

public slots:
    // SIGTERM, SIGINT or SIGHUP (mainwindow.cpp).
    void slotTerminationRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

signals:
    void signalChangePointSize(double size);
    void signalLoadSettingsFromSwPlot();
    void signalSetRawDataMode(bool enable);
    void signalSetAcquisition(bool enable);
    void signalStartTimer();
    void signalSetReadyForNextFrameFlag(bool state);

private slots:
    // -- the frame (mainwindow.cpp) --
    void slotEngineeringMode();
    void on_actionExit_triggered();

    // -- connect and disconnect, raw-data mode (mainwindow_connection.cpp) --
    void on_actionConnect_triggered();
    void on_actionDisconnect_triggered();
    void on_checkBoxRawDataMode_toggled(bool checked);
    // From the acquisition worker of this connection.
    void slotReadFailing(bool failing);
    void slotTargetDataStale(bool stale);
    void slotPortGone();

    // -- target table and status bar (mainwindow_table.cpp) --
    void slotWriteStatusbar(QString Status);
    void slotClearStatusLabel();
    void slotWriteElapsedTime(uint32_t ElapsedTime);
    void slotSetDataGrid(VRD5300_TargetList_t TargetList, QList<QColor> colors);
    void on_doubleSpinPointSize_valueChanged(double size);

    // -- sensor configuration (mainwindow_configuration.cpp) --
    void slotSendSettingsToSystem();
    void on_actionSend_Configuration_to_System_triggered();
    void on_actionRead_Configuration_from_System_triggered();
    void on_actionConfiguration_triggered();

    // -- engineering actions (mainwindow_engineering.cpp) --
    void on_pB_writeParamToEeprom_clicked();
    void on_pB_readParamFromEeprom_clicked();
    void on_sB_setDAC_editingFinished();
    void on_pB_setSerialNumber_clicked();
    void on_pB_setCwFrequency_clicked();
    void on_pB_readBlokageLevel_clicked();
    void on_pushButtonEnable_clicked();
    void on_pushButtonDisable_clicked();
    void on_pB_getDspTemperature_clicked();
    void on_cB_frequencyRegulating_clicked(bool checked);
    void on_cb_startAcquisition_clicked(bool checked);

    // -- firmware update (mainwindow_firmware.cpp) --
    void on_actionUpdate_Firmware_triggered();

    // -- about window (mainwindow_about.cpp) --
    void on_actionAbout_triggered();

    // -- recording and playback (mainwindow_recording.cpp) --
    void on_actionRecord_toggled(bool checked);
    void slotSetFileSize();
    void slotShowRecordingInformation(PlaybackSystemInfo info);
    void on_actionPlayback_triggered(bool checked);
    void slotPlaybackClose();

private:
    friend class TestMainWindow;
    friend class MainWindowAccess;
    friend class TestViewerE2E;
    friend class TestMainWindowRecording;
    friend class TestRecordingE2E;
    friend class TestRecordingGui;
    friend class TestRecordingSignals;
    friend class TestCameraE2E;
    friend class TestCameraFaultsE2E;

    // -- the frame (mainwindow.cpp) --
    void showMessage(QMessageBox::Icon icon, const QString& text);
    void showCritical(const QString& text);
    // Widgets that only make sense while a module is connected.
    void setConnectedWidgetState(bool connected);
    // Places a window of its own over the middle of this one.
    void centreOnWindow(QWidget* window) const;

    // -- connect and disconnect (mainwindow_connection.cpp) --
    void connectToPort(const QString& portText);
    // Releases the module's device address and closes the port, if one is open.
    void releaseModule();
    // Switches the worker's requests off and waits until the line is free;
    // `settle` adds the wait that lets the switch-off reach the worker.
    void pauseAcquisition(bool settle);
    // Creates the acquisition worker for the open port and wires it up.
    void startAcquisitionWorker(const QString& portText);
    // Marks what the plot and the table show as current or not.
    void setTargetDataStale(bool stale);

    // -- target table (mainwindow_table.cpp) --
    void setUpTargetTable();

    // -- sensor configuration (mainwindow_configuration.cpp) --
    // Start of sending or reading the configuration: false when no module is connected.
    bool beginConfigurationTransfer(bool settle);
    void hideConfigDialog();

    // -- engineering actions (mainwindow_engineering.cpp) --
    // The sensor room's side of the engineering dock, bound to its widgets.
    void setUpEngineering();

    // -- recording and playback (mainwindow_recording.cpp) --
    // The camera panel as the recorder sees it, and the video decoder as the
    // stream-file reader sees it; none while the viewer has no camera side,
    // and recording and playback then go on without video.
    CameraSink* recordingCamera() const;
    VideoPosition* playbackVideo() const;
    // Ends a running recording: the worker lets go of it first, then it is
    // finished with its save dialog, or kept unsaved without one.
    void endRecording(bool keepUnsaved);
    // The same, and the window shows that no recording runs.
    void stopRecording(bool keepUnsaved);
    void updateRecordAction();

    // -- the camera dock (mainwindow_cameras.cpp) --
    void setUpCameraDock();
    // The decoder's display in the dock in place of the camera panel, or back.
    void showPlaybackVideo(bool shown);

    VRD5300Handle* handle = nullptr;
    Ui::MainWindow* ui;
    AboutDialog* aboutDialog = nullptr;
    serialread* serialRead = nullptr;
    QLabel* statusLabelConnection = nullptr;
    QLabel* statusLabelSpare = nullptr;
    QLabel* statusLabelMessage = nullptr;
    QLabel* statusLabelElapsed = nullptr;
    TargetTableModel* targetModel = nullptr;
    QShortcut* engineeringShortcut = nullptr;
    QTimer* statusTimer;
    FirmwareUpdate* firmwareUpdate = nullptr;
    swplot* plot = nullptr;
    wizard* configDialog = nullptr;
    // The port as the user chose it, while connected.
    QString connectedPort;

    std::unique_ptr<EngineeringParameters> engineeringParameters;
    std::unique_ptr<EngineeringCommands> engineeringCommands;

    // -- recording and playback (mainwindow_recording.cpp) --
    qRecordData* recorder = nullptr;
    // The recorder being finished, while its save dialog may be open.
    qRecordData* finishingRecorder = nullptr;
    // Names the stream file being recorded; only its size is read.
    QFile recordFile;
    QTimer recordSizeTimer;
    playbackControl* playbackControlWindow = nullptr;
    playbackThread* playbackWorker = nullptr;

    // -- the camera dock (mainwindow_cameras.cpp) --
    myCamera* cameraPanel = nullptr;
    qVideoDecoder* videoDecoder = nullptr;
};
