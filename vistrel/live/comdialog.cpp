#include "comdialog.h"
#include "ui_comdialog.h"

#include "serialportlist.h"

COMDialog::COMDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::COMDialog)
{
    // setupUi binds the slots by name; its own accept/reject wiring is added
    // here because the form carries no connections.
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Filled only now, so that the tool tip follows the first current entry.
    SerialPortList::fill(ui->comboBox_COMPortList, portsByManufacturer);
}

COMDialog::~COMDialog()
{
    delete ui;
}

void COMDialog::on_buttonBox_accepted()
{
    selectedPort = ui->comboBox_COMPortList->currentText();
}

void COMDialog::on_comboBox_COMPortList_currentTextChanged(QString arg1)
{
    ui->comboBox_COMPortList->setToolTip(portsByManufacturer.key(arg1, QString()));
}
