// Asks for the module's serial port when connecting.
#pragma once

#include <QDialog>
#include <QMultiMap>
#include <QString>

namespace Ui {
class connectiondialog;
}

class connectiondialog : public QDialog
{
    Q_OBJECT

public:
    explicit connectiondialog(QWidget* parent = nullptr);
    ~connectiondialog() override;

    // The creator reads the radio button and the port list directly.
    Ui::connectiondialog* ui;

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    friend class TestChoosers;
    QMultiMap<QString, QString> portsByManufacturer;
};
