/*
 * Probes go out over one UDP socket on a timer, and the sender of each valid datagram that comes
 * back is listed. Select takes the typed address or else the list entry, asks for the login and
 * runs the ONVIF calls in a fixed order; the results land in the public fields. Those calls keep
 * the event loop turning, so probing and listing go on meanwhile, and the `querying` flag and the
 * disabled buttons hold the dialog open until the chain has returned.
 */
#include "searchdialog.h"

#include "vistrelresources.h"
#include "ManagerMessage.h"
#include "logindialog.h"
#include "onvif.h"
#include "ui_searchdialog.h"

#include <QMessageBox>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

namespace {
// The field's starting text. Select treats it like an empty field, so the list selection counts
// until something else is typed.
const QString unsetAddress = QStringLiteral("0.0.0.0");
// Datagrams taken per readyRead, so that a flood cannot hold up the window.
constexpr int datagramsPerRead = 64;
} // namespace

searchdialog::searchdialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::searchdialog)
{
    vistrelInitResources();
    ui->setupUi(this);
    // Before the first probe, which writes through this socket. That probe is sent at once because
    // the timer first fires after a whole interval.
    initSocket();
    slotSendDiscoveryMessage();
    probeTimer.setInterval(probeIntervalMs);
    connect(&probeTimer, &QTimer::timeout, this, &searchdialog::slotSendDiscoveryMessage);
    probeTimer.start();
    ui->lineEditIpAddress->setText(unsetAddress);
}

searchdialog::~searchdialog()
{
    probeTimer.stop();
    udpSocket->close();
    // The socket is also a child of the dialog; deleting it here takes it out of the parent's
    // children, so it is not deleted twice.
    delete udpSocket;
    delete ui;
}

void searchdialog::initSocket()
{
    udpSocket = new QUdpSocket(this);
    multicastGroup = QHostAddress(QStringLiteral("239.255.255.250"));
    // Port 0 lets the system pick a free port, to which the answers return; only the probes'
    // target port is fixed. When the bind fails no reading is connected: the list stays empty, and
    // a typed address can still be queried.
    if (udpSocket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        udpSocket->joinMulticastGroup(multicastGroup);
        connect(udpSocket, &QUdpSocket::readyRead, this, &searchdialog::slotReadPendingDatagrams);
    }
}

QByteArray searchdialog::probeMessage(const QString& typeNamespace, const QString& typeName)
{
    const QString discoveryNs = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
    const QString addressingNs = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
    // The type is a qualified name, so its prefix dp0 has to be bound to the type's own namespace
    // on the same element. The single arg() call fills all places in one pass, so a percent sign
    // inside a value is not taken for a place.
    return QStringLiteral(
               "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:a=\"%1\"><s:Header>"
               "<a:Action s:mustUnderstand=\"1\">%2/Probe</a:Action>"
               "<a:MessageID>uuid:%3</a:MessageID>"
               "<a:ReplyTo><a:Address>%1/role/anonymous</a:Address></a:ReplyTo>"
               "<a:To s:mustUnderstand=\"1\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"
               "</s:Header><s:Body><Probe xmlns=\"%2\">"
               "<d:Types xmlns:d=\"%2\" xmlns:dp0=\"%4\">dp0:%5</d:Types>"
               "</Probe></s:Body></s:Envelope>")
        .arg(addressingNs, discoveryNs, QUuid::createUuid().toString(), typeNamespace, typeName)
        .toUtf8();
}

void searchdialog::slotSendDiscoveryMessage()
{
    sending = true;
    const QString networkNs = QStringLiteral("http://www.onvif.org/ver10/network/wsdl");
    const QString deviceNs = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
    const std::pair<QString, const char*> types[] = {{networkNs, "NetworkVideoTransmitter"},
                                                     {networkNs, "NetworkVideoDisplay"},
                                                     {deviceNs, "Device"}};
    // A camera may answer more than one of these probes, and again at the next tick; listDevice
    // keeps it to one entry.
    for (const auto& [ns, name] : types) {
        udpSocket->writeDatagram(probeMessage(ns, QLatin1String(name)), multicastGroup, discoveryPort);
        udpSocket->flush();
    }
    qDebug() << "Discovery Message sent!";
    sending = false;
}

void searchdialog::slotReadPendingDatagrams()
{
    qDebug() << "Received Datagrams!";
    // What is left after datagramsPerRead makes the socket signal again once
    // the window had its turn.
    for (int taken = 0; taken < datagramsPerRead && udpSocket->hasPendingDatagrams(); ++taken) {
        // Any answer counts; its content is not needed, only who sent it.
        const QNetworkDatagram datagram = udpSocket->receiveDatagram();
        if (datagram.isValid())
            listDevice(datagram.senderAddress().toString());
    }
}

// The match is on the whole text, so an address ending in .1 does not hide one ending in .10.
void searchdialog::listDevice(const QString& deviceAddress)
{
    if (ui->listWidgetDeviceList->count() >= maxDevices
        || !ui->listWidgetDeviceList->findItems(deviceAddress, Qt::MatchExactly).isEmpty())
        return;
    ui->listWidgetDeviceList->addItem(deviceAddress);
}

QStringList searchdialog::serviceAddresses(const QString& host)
{
    QStringList addresses;
    // Both entries are there even when empty, so queryDevice can take index 0 and 1 unchecked.
    // Host cam gives cam:8080/onvif/services, then cam/onvif/services.
    for (const bool withPort : {true, false}) {
        // QUrl brackets an IPv6 address and refuses what is no host name.
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(host, QUrl::StrictMode);
        if (withPort)
            url.setPort(8080);
        url.setPath(QStringLiteral("/onvif/services"));
        addresses << (url.isValid() && !url.host().isEmpty() ? url.toString() : QString());
    }
    return addresses;
}

void searchdialog::reject()
{
    if (querying)
        return;
    QDialog::reject();
}

// Goes through reject() so that the `querying` guard holds for the button too.
void searchdialog::on_pushButtonCancel_clicked()
{
    reject();
}

void searchdialog::setButtonsEnabled(bool enabled)
{
    ui->pushButtonSelect->setEnabled(enabled);
    ui->pushButtonCancel->setEnabled(enabled);
}

void searchdialog::on_pushButtonSelect_clicked()
{
    const QString typed = ui->lineEditIpAddress->text();
    const bool typedAddress = !typed.isEmpty() && typed != unsetAddress;
    const QList<QListWidgetItem*> selected = ui->listWidgetDeviceList->selectedItems();
    if (!typedAddress && selected.isEmpty())
        return;

    // Asked before any field changes, so a cancelled login leaves the earlier results as they
    // were.
    logindialog login;
    if (login.exec() != QDialog::Accepted)
        return;

    // The calls below run local event loops that still deliver clicks; an enabled Select could
    // start a second chain inside the first.
    setButtonsEnabled(false);
    // The selected items are still there after the login dialog's event loop, since listDevice
    // only adds entries.
    address = typedAddress ? typed : selected.constFirst()->text();
    username = login.username;
    password = login.password;
    querying = true;
    const bool found = queryDevice();
    querying = false;
    setButtonsEnabled(true);
    if (found)
        accept();
}

bool searchdialog::queryDevice()
{
    // One client serves the whole chain because clockOffset and profileToken are kept in it: the
    // clock is asked before the calls that log in, the profiles before the stream address.
    onvif client;
    const QStringList services = serviceAddresses(address);
    QString service = services.at(0);
    if (!client.getSystemDateAndTime(service)) {
        // Whichever place answers is used for all later calls. Two silent ones take up to 2 x 5000
        // ms before the user is told.
        service = services.at(1);
        if (!client.getSystemDateAndTime(service)) {
            tellManagerUser(QMessageBox::Warning, QStringLiteral("Unable to receive Camera DateTime Information! "
                                                                 "No connection or connection refused."));
            return false;
        }
    }
    if (!client.getProfiles(service, username, password)) {
        tellManagerUser(QMessageBox::Warning, QStringLiteral("Unable to receive Camera Profile Information! "
                                                             "No connection or connection refused."));
        return false;
    }
    // Once the profiles are in, the dialog is accepted whatever these two calls bring, so Accepted
    // alone does not say that streamUri is filled.
    streamUri = client.getStreamUri(service, username, password);
    client.getDeviceInformation(service, username, password, manufacturer, model, firmwareVersion, serialNumber,
                                hardwareId);
    return true;
}
