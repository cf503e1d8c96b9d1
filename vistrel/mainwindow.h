// The viewer's main window: menus, tool bar, the five docks, the status bar,
// the connection to one module and the objects that live as long as it does.
#pragma once

#include "VRD5300.h"

#include <QColor>
#include <QFile>
#include <QList>
#include <QMainWindow>
#include <QMetaType>
#include <QString>
#include <QTimer>

#include <cstdint>

#ifndef VISTREL_TARGETLIST_METATYPE
#define VISTREL_TARGETLIST_METATYPE
Q_DECLARE_METATYPE(VRD5300_TargetList_t)
#endif

class AboutDialog;
class QCloseEvent;
class QLabel;
class QShortcut;
class QStandardItemModel;
class serialread;
class swplot;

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

private:
    friend class TestMainWindow;

    void showCritical(const QString& text);
    // Widgets that only make sense while a module is connected.
    void setConnectedWidgetState(bool connected);
    void fillTargetTable();
    void sortTargetTable(int column, Qt::SortOrder order);

    VRD5300Handle* handle = nullptr;
    Ui::MainWindow* ui;
    AboutDialog* aboutDialog = nullptr;
    serialread* serialRead = nullptr;
    QLabel* statusLabelConnection = nullptr;
    QLabel* statusLabelSpare = nullptr;
    QLabel* statusLabelMessage = nullptr;
    QLabel* statusLabelElapsed = nullptr;
    QStandardItemModel* targetModel = nullptr;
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
