// Finds ONVIF cameras on the local network by WS-Discovery probes, lists the
// addresses that answer, and on Select logs in to the chosen one and asks it
// for its stream address and device information.
#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QTimer>

class QUdpSocket;

namespace Ui {
class searchdialog;
}

class searchdialog : public QDialog
{
    Q_OBJECT

public:
    explicit searchdialog(QWidget* parent = nullptr);
    ~searchdialog() override;

    // The results of the last query chain, read by the caller after Accepted.
    QString address;
    QString username;
    QString password;
    QString streamUri;
    QString manufacturer;
    QString model;
    QString firmwareVersion;
    QString serialNumber;
    QString hardwareId;

    // The two places a camera's services are asked for, first with port 8080,
    // then without a port; empty strings for a host that is no host.
    static QStringList serviceAddresses(const QString& host);

    // One probe datagram asking for devices of the given type.
    static QByteArray probeMessage(const QString& typeNamespace, const QString& typeName);

    static constexpr int probeIntervalMs = 5000;
    static constexpr quint16 discoveryPort = 3702;
    // A flood of answers cannot grow the list past this.
    static constexpr int maxDevices = 256;

public slots:
    void slotSendDiscoveryMessage();
    void slotReadPendingDatagrams();
    // Escape and the window's close button end up here; while a query chain
    // waits for a camera they do nothing, so the chain never returns into a
    // closed dialog.
    void reject() override;

private slots:
    void on_pushButtonSelect_clicked();
    void on_pushButtonCancel_clicked();

private:
    void initSocket();
    void listDevice(const QString& deviceAddress);
    // False after the message that says why; true when the results are in.
    bool queryDevice();
    void setButtonsEnabled(bool enabled);

    Ui::searchdialog* ui;
    QUdpSocket* udpSocket = nullptr;
    QHostAddress multicastGroup;
    QTimer probeTimer;
    bool sending = false;
    bool querying = false;
};
