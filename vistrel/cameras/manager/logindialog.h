// Asks for the user name and password of a camera found on the network.
#pragma once

#include <QDialog>

namespace Ui {
class logindialog;
}

class logindialog : public QDialog
{
    Q_OBJECT

public:
    explicit logindialog(QWidget* parent = nullptr);
    ~logindialog() override;

    QString username;
    QString password;

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    Ui::logindialog* ui;
};
