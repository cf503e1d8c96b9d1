// The editor of one entry of the network camera list.
#pragma once

#include "NetworkCameraRecord.h"

#include <QDialog>
#include <QList>
#include <QMessageBox>

namespace Ui {
class editcam;
}

class editcam : public QDialog
{
    Q_OBJECT

public:
    // `entryIndex` -1 adds a new entry to `cameraList`, otherwise that entry is edited.
    editcam(QWidget* parent, QList<NetworkCameraRecord>& cameraList, int entryIndex);
    ~editcam() override;

    void setOkButtonText(const QString& text);

    // Shown under the address once its user information was moved out.
    static QString addressNoteText();

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonSearch_clicked();

private:
    struct Refusal {
        QString text; // empty when the fields can be taken
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // The first reason the fields cannot be taken.
    Refusal refusal(const NetworkCameraRecord& fields) const;
    NetworkCameraRecord fields() const;
    // Moves "user:password@" out of the address into the user name and
    // password fields, and says so under the address; false when the
    // address held none.
    bool takeUserInfoFromAddress();

    Ui::editcam* ui;
    QList<NetworkCameraRecord>& cameraList;
    int entryIndex;
};
