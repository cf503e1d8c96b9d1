// Reaches the main window's members for the sensor-action and configuration
// tests; the window names it among its friends.
#pragma once

#include "mainwindow.h"
#include "ui_mainwindow.h"

class FirmwareUpdate;
class serialread;
class swplot;
class wizard;

class MainWindowAccess
{
public:
    static Ui::MainWindow* ui(MainWindow& w) { return w.ui; }
    static swplot* plot(MainWindow& w) { return w.plot; }
    static wizard* configDialog(MainWindow& w) { return w.configDialog; }
    static serialread* worker(MainWindow& w) { return w.serialRead; }
    static FirmwareUpdate* firmwareUpdate(MainWindow& w) { return w.firmwareUpdate; }
    static VRD5300Handle* handle(MainWindow& w) { return w.handle; }
};
