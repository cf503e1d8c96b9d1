// The viewer's main window: menus, tool bar, the five docks, the status bar,
// the connection to one module and the objects that live as long as it does.
#pragma once

#include "VRD5300.h"
#include "targetlistmetatype.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <cstdint>

class AboutDialog;
class FirmwareUpdate;
class QDoubleSpinBox;
class QCloseEvent;
class QLabel;
class QShortcut;
class serialread;
class swplot;
class TargetTableModel;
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

    static constexpr double vistrelVersion = 1.028;
    static constexpr uint8_t deviceAddress = 100;
    static QString versionText();
    // The Windows form opens a port by its number: "COM7" gives 7. False for
    // a number that does not fit the library's 8 bits.
    static bool comPortNumber(const QString& portText, uint8_t* number);

    // ---- configuration, engineering actions, firmware update ----
    // How the engineering dock shows the module's raw words.
    static QString dspTemperatureText(int16_t temperature);
    static QString blockageLevelText(int32_t level);
    // The 16-bit word an integer editor's value travels as, and back.
    static uint16_t parameterWord(int editorValue);
    static int parameterEditorValue(uint16_t word, bool signedWord);
    // Longest wait for the acquisition worker to finish its request.
    static constexpr int busyPollLimit = 50;
    // ---- end configuration, engineering actions, firmware update ----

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
    void slotEngineeringMode();
    void on_actionExit_triggered();
    void on_actionConnect_triggered();
    void on_actionDisconnect_triggered();
    void on_actionAbout_triggered();
    void on_checkBoxRawDataMode_clicked(bool checked);
    void slotWriteStatusbar(QString Status);
    void slotClearStatusLabel();
    void slotWriteElapsedTime(uint32_t ElapsedTime);
    void slotSetDataGrid(VRD5300_TargetList_t TargetList, QList<QColor> colors);
    void on_doubleSpinPointSize_valueChanged(double size);

    // ---- configuration, engineering actions, firmware update ----
    void slotSendSettingsToSystem();
    void on_actionSend_Configuration_to_System_triggered();
    void on_actionRead_Configuration_from_System_triggered();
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
    void on_actionUpdate_Firmware_triggered();
    void on_actionConfiguration_triggered();
    // ---- end configuration, engineering actions, firmware update ----

private:
    friend class TestMainWindow;
    friend class TestViewerE2E;

    void showCritical(const QString& text);
    // Releases device address 100 and closes the port, if one is open.
    void releaseModule();
    // Widgets that only make sense while a module is connected.
    void setConnectedWidgetState(bool connected);
    void fillTargetTable();
    void sortTargetTable(int column, Qt::SortOrder order);

    // ---- configuration, engineering actions, firmware update ----
    void setUpSensorActions();
    void showMessage(QMessageBox::Icon icon, const QString& text);
    // Switches the worker's requests off and waits until the line is free;
    // `settle` adds the wait that lets the switch-off reach the worker.
    void pauseAcquisition(bool settle);
    // Start of sending or reading the configuration: false when no module is connected.
    bool beginConfigurationTransfer(bool settle);
    void hideConfigDialog();
    void setTxAntenna(uint8_t enable);
    // The value an F32 editor stands for: the exact value read from the
    // module while the editor still shows it, else the editor's value.
    float parameterFloat(const QDoubleSpinBox* editor) const;
    void showParameterFloat(QDoubleSpinBox* editor, float value);
    QList<QWidget*> parameterEditors() const;

    wizard* configDialog = nullptr;
    FirmwareUpdate* firmwareUpdate = nullptr;
    // Exact values read into the F32 editors, with what each editor showed then.
    QHash<const QDoubleSpinBox*, QPair<double, float>> readFloats;
    // ---- end configuration, engineering actions, firmware update ----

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
    swplot* plot = nullptr;
    QFile* recordFile;
    QTimer* recordSizeTimer;

    // The last list the plot drew, kept so that a sort by the user can be
    // applied to it at once instead of to the table's stale rows.
    VRD5300_TargetList_t lastTargetList {};
    bool userSorted = false;
    int sortColumn = 0;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
