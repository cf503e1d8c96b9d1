#include "myCamera.h"
#include "camera.h"
#include "ffmpegPicture.h"
#include "networkCamera.h"
#include "ui_myCamera.h"
#include "videolabelclass.h"

#include <QCameraInfo>
#include <QDebug>

myCamera::myCamera(QWidget* parent)
    : QWidget(parent), netCamera(new networkCamera(nullptr)), ui(new Ui::myCamera), localCamera(new camera(nullptr))
{
    ui->setupUi(this);
    showButtons(false);
    mode = NetworkDisconnected;

    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    for (const QCameraInfo& info : cameras)
        ui->comboBoxCameraSelection->addItem(info.description(), info.deviceName().toUtf8());
    nrOfLocalCameras = cameras.size();
    ui->comboBoxCameraSelection->addItem(QStringLiteral("choose network camera..."), QVariant());
    ui->comboBoxCameraSelection->setCurrentIndex(0);

    ui->stackedWidget->addWidget(localCamera->display());
    ui->stackedWidget->addWidget(netCamera->pictureWidget());
    localCamera->activateCamera(ui->comboBoxCameraSelection->currentData());
    mode = LocalCamera;
}

myCamera::~myCamera()
{
    // The sources delete their displays, which the stack holds: before the form.
    delete localCamera;
    delete netCamera;
    delete ui;
}

void myCamera::showButtons(bool shown)
{
    ui->pushButtonDisconnect->setEnabled(shown);
    ui->pushButtonDisconnect->setVisible(shown);
    ui->pushButtonReconnect->setEnabled(shown);
    ui->pushButtonReconnect->setVisible(shown);
}

void myCamera::on_comboBoxCameraSelection_activated(int index)
{
    slotSetCamera(index);
}

void myCamera::slotSetCamera(int index)
{
    if (ui->stackedWidget->count() == 0)
        return;
    if (index < nrOfLocalCameras) {
        netCamera->slotStopNetworkCamera();
        localCamera->activateCamera(ui->comboBoxCameraSelection->currentData());
        ui->stackedWidget->setCurrentIndex(0);
        mode = LocalCamera;
        showButtons(false);
        return;
    }
    if (localCamera->isActive())
        localCamera->stopDevice();
    netCamera->slotStopNetworkCamera();
    if (netCamera->openCameraManager()) {
        networkUrl = netCamera->currentUrl();
        ui->stackedWidget->setCurrentIndex(1);
        mode = NetworkCamera;
        showButtons(true);
    }
}

bool myCamera::connectNetworkCamera(QString url)
{
    const bool ok = netCamera->slotInitNetworkStream(url);
    ui->stackedWidget->setCurrentIndex(1);
    mode = NetworkCamera;
    if (ok) {
        networkUrl = url;
        showButtons(true);
    }
    return ok;
}

void myCamera::disconnectNetworkCamera()
{
    netCamera->slotStopNetworkCamera();
    netCamera->pictureWidget()->clear();
    mode = NetworkDisconnected;
    showButtons(false);
}

void myCamera::on_pushButtonDisconnect_clicked()
{
    disconnectNetworkCamera();
}

void myCamera::on_pushButtonReconnect_clicked()
{
    if (networkUrl.isEmpty())
        return;
    disconnectNetworkCamera();
    if (!connectNetworkCamera(networkUrl))
        networkCamera::tellCannotConnect();
}

void myCamera::slotEncode()
{
    switch (mode) {
    case LocalCamera:
        localEncoded = true;
        lastEncoded = LocalCamera;
        localCamera->slotEncode();
        break;
    case NetworkCamera:
        networkEncoded = true;
        lastEncoded = NetworkCamera;
        netCamera->slotEncode();
        break;
    default:
        break;
    }
}

QString myCamera::slotStopEncoder(QString filename)
{
    // The video goes to the encoder that took the recording's last picture,
    // also when the network camera has been disconnected since.
    int source = lastEncoded.exchange(-1);
    const bool local = localEncoded.exchange(false);
    const bool network = networkEncoded.exchange(false);
    if (source < 0)
        source = mode == LocalCamera ? LocalCamera : NetworkCamera;

    VideoStopResult result;
    if (source == LocalCamera) {
        result = localCamera->slotStopEncoding(filename);
        if (network)
            netCamera->slotStopEncoding(QString());
    } else {
        result = netCamera->slotStopEncoding(filename);
        if (local)
            localCamera->slotStopEncoding(QString());
    }
    // A switch of camera during the recording leaves the other source's part
    // without a name; it is not carried into the next recording.
    if ((source == LocalCamera && network) || (source != LocalCamera && local))
        qDebug() << "The pictures of the camera used before the switch were not kept";
    if (!result.error.isEmpty())
        qDebug().noquote() << "The recording video may be incomplete:" << result.error;
    lastVideoProblem = filename.isEmpty() ? QString() : result.error;
    return result.keptVideo;
}

QString myCamera::videoProblem() const
{
    return lastVideoProblem;
}
