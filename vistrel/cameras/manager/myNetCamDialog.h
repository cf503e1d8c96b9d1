// The network camera manager: the user's list of network cameras, kept in
// the settings store with each password in the credential store. Connect
// hands the chosen camera's stream address, credentials inserted, to the
// caller in `streamUrl`; that address is never shown, logged or stored.
#pragma once

#include "CameraCredentials.h"
#include "NetworkCameraRecord.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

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
    QString buildStreamUrl(const QString& name) const;
    // Asks the credential store for the passwords of these cameras, without
    // holding up the window; list changes and Connect wait meanwhile. Runs
    // `then` once every answer is in.
    void readPasswords(const QStringList& names, const std::function<void()>& then);
    void takePassword(const QString& name, const QString& password, CameraCredentials::Source source);
    // Moves passwords still written in the clear in a stored line into the
    // store, and writes those lines anew without them.
    void moveClearTextLines();
    // Puts the entry's password into the store unless it is there already,
    // before the list is written; gives what the entry's line must carry
    // (empty, unless the store could not take a password the line had).
    QString storePassword(const NetworkCameraRecord& entry);
    void connectTo(const QString& name);
    // Runs the editor; true when it changed the list.
    bool runEditor(int entryIndex, const QString& title, const QString& okText);
    // Tells the user, once, that passwords are kept for this run only.
    void reportUnreachableStore();
    void reportUnreadPasswords(const QStringList& names);
    bool busy() const { return saving || reading; }
    void updateButtons();
    int selectedRow() const; // -1 when no row is selected
    QString selectedName() const;

    // A stored line that held user information in its address or a password
    // in its fourth field.
    struct LineInClear {
        int line;  // its index in the settings
        int entry; // its index in cameraList
    };

    Ui::myNetCamDialog* ui;
    CameraCredentials& credentials;
    // What the credential store holds, by camera name, as far as we know.
    QHash<QString, QString> storedPasswords;
    // Passwords still written in a settings line by an earlier version, by
    // camera name, until the credential store takes them.
    QHash<QString, QString> passwordsInLine;
    // Cameras whose password the store holds but did not give, as it stayed
    // locked: their items are left as they are.
    QSet<QString> unreadPasswords;
    QList<LineInClear> linesInClear;
    // Set while the list is saved, or passwords are read. The credential
    // store is waited for; Add, Edit, Remove and Connect do nothing
    // meanwhile, so that neither the list nor the tables change under it.
    bool saving = false;
    bool reading = false;
};
