// The network camera manager: the user's list of network cameras, kept in
// the settings store with each password in the credential store. Connect
// hands the chosen camera's stream address, credentials inserted, to the
// caller in `streamUrl`; that address is never shown, logged or stored.
#pragma once

#include "NetworkCameraRecord.h"

#include <QDialog>
#include <QHash>
#include <QList>

class CameraCredentials;
class QListWidgetItem;

namespace Ui {
class myNetCamDialog;
}

class myNetCamDialog : public QDialog
{
    Q_OBJECT

public:
    // Passwords go to the desktop's credential store.
    explicit myNetCamDialog(QWidget* parent = nullptr);
    myNetCamDialog(QWidget* parent, CameraCredentials& credentials);
    ~myNetCamDialog() override;

    QList<NetworkCameraRecord> cameraList;
    // Set by Connect; empty means there is nothing to connect.
    QString streamUrl;

    static constexpr int maxCameras = 256;

signals:
    void signalTryToConnect(QString url);

private slots:
    void on_pushButtonCancel_clicked();
    void on_pushButtonAdd_clicked();
    void on_pushButtonEdit_clicked();
    void on_pushButtonRemove_clicked();
    void on_pushButtonConnect_clicked();
    void on_listWidgetDeviceList_itemDoubleClicked(QListWidgetItem* item);

private:
    void loadCameraList();
    void saveCameraList();
    void updateDeviceList();
    QString buildStreamUrl() const;
    // Runs the editor; true when it changed the list.
    bool runEditor(int entryIndex, const QString& title, const QString& okText);
    // Tells the user, once, that passwords are kept for this run only.
    void reportUnreachableStore();
    int selectedRow() const; // -1 when no row is selected
    QString selectedName() const;

    Ui::myNetCamDialog* ui;
    CameraCredentials& credentials;
    // What the credential store holds, by camera name, as far as we know.
    QHash<QString, QString> storedPasswords;
    // Passwords still written in a settings line by an earlier version, by
    // camera name, until the credential store takes them.
    QHash<QString, QString> passwordsInLine;
    // Set while the list is saved. The credential store is waited for in an
    // event loop; Add, Edit and Remove do nothing meanwhile, so that neither
    // the list nor the two tables change under the save.
    bool saving = false;
};
