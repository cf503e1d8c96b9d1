// Updating the module's firmware: the main window lets go of the module and
// hands the chosen port to the firmware-update window.
#include "mainwindow.h"

#include "comdialog.h"
#include "FirmwareUpdate.h"

void MainWindow::on_actionUpdate_Firmware_triggered()
{
    COMDialog chooser;
    on_actionDisconnect_triggered();
    hideConfigDialog();
    if (chooser.exec() != QDialog::Accepted)
        return;
    if (!firmwareUpdate)
        firmwareUpdate = new FirmwareUpdate(nullptr);
    firmwareUpdate->setComPort(chooser.selectedPort);
    firmwareUpdate->setWindowModality(Qt::ApplicationModal);
    centreOnWindow(firmwareUpdate);
    firmwareUpdate->show();
}
