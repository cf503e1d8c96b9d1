// Asks for the serial port that the firmware flasher is to use.
#pragma once

#include <QDialog>
#include <QMultiMap>
#include <QString>

namespace Ui {
class COMDialog;
}

class COMDialog : public QDialog
{
    Q_OBJECT

public:
    explicit COMDialog(QWidget* parent = nullptr);
    ~COMDialog() override;

    // Set when the dialog is accepted; empty until then.
    QString selectedPort;

private slots:
    void on_buttonBox_accepted();
    void on_comboBox_COMPortList_currentTextChanged(QString arg1);

private:
    friend class TestChoosers;
    Ui::COMDialog* ui;
    QMultiMap<QString, QString> portsByManufacturer;
};
