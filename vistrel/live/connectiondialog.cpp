/*
 * Fills the port list, fixes the dialog's size, and leaves the choice in the widgets for the
 * creator to read after accept().
 */
#include "connectiondialog.h"
#include "ui_connectiondialog.h"

#include "serialportlist.h"

connectiondialog::connectiondialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::connectiondialog)
{
    ui->setupUi(this);
#ifndef _WIN32
    // Ports the system does not list (a pseudo-terminal, say) can be typed in.
    ui->comboBox_COMPortList->setEditable(true);
    ui->comboBox_COMPortList->setInsertPolicy(QComboBox::NoInsert);
    ui->comboBox_COMPortList->setMinimumContentsLength(16);
#endif
    // Filled before adjustSize(), so that the entries can count in the size that setFixedSize()
    // then freezes.
    SerialPortList::fill(ui->comboBox_COMPortList, portsByManufacturer);
    adjustSize();
    ui->radioButtonUART->setChecked(true);
    setFixedSize(size());
}

connectiondialog::~connectiondialog()
{
    // The widgets' values must be read before the dialog is destroyed.
    delete ui;
}

void connectiondialog::on_pushButtonOk_clicked()
{
    accept();
}

void connectiondialog::on_pushButtonCancel_clicked()
{
    reject();
}
