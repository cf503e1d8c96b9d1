/*
 * The panel switches between a local and a network camera: page 0 of the stack goes with local
 * mode, page 1 with the network camera. Opening a stream only starts here; its end arrives later
 * in onStreamOpened, which keeps the new state or goes back to the one saved in `before`. For each
 * recorded frame slotEncode hands the work to the source that `mode` names and notes which one it
 * was. Stopping a recording follows those notes, as the mode may have changed since the last
 * picture.
 */
#include "myCamera.h"
#include "camera.h"
#include "ffmpegPicture.h"
#include "networkCamera.h"
#include "ui_myCamera.h"
#include "videolabelclass.h"
#include "lostCameraPicture.h"

#include <QCameraInfo>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

// The network camera moves itself to its own thread, which Qt refuses for an object with a parent;
// hence the null parent and the delete in the destructor.
myCamera::myCamera(QWidget* parent)
    : QWidget(parent), netCamera(new networkCamera(nullptr)), ui(new Ui::myCamera), localCamera(new camera(nullptr))
{
    ui->setupUi(this);
    showButtons(false);
    mode = NetworkDisconnected;

    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    for (const QCameraInfo& info : cameras)
        ui->comboBoxCameraSelection->addItem(info.description(), info.deviceName().toUtf8());
    // Splits the box's entries: with 2 local cameras, 0 and 1 are local and 2 opens the manager.
    // With none, entry 0 is already the network one.
    nrOfLocalCameras = cameras.size();
    ui->comboBoxCameraSelection->addItem(QStringLiteral("choose network camera..."), QVariant());
    ui->comboBoxCameraSelection->setCurrentIndex(0);

    // The order of these two calls sets the page numbers used as 0 and 1 further down.
    ui->stackedWidget->addWidget(localCamera->display());
    ui->stackedWidget->addWidget(netCamera->pictureWidget());
    localCamera->activateCamera(ui->comboBoxCameraSelection->currentData());
    mode = LocalCamera;
    // The signal is emitted in the GUI thread, so the slot runs directly, although the sender
    // object lives in the camera thread.
    connect(netCamera, &networkCamera::signalStreamOpened, this, &myCamera::onStreamOpened);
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

QWidget* myCamera::pictureArea() const
{
    return ui->stackedWidget;
}

// Asks for enabled, not visible: isVisible() is also false while the panel itself is hidden.
bool myCamera::buttonsShown() const
{
    return ui->pushButtonDisconnect->isEnabled();
}

// Qt sends activated for a user's choice only, also when the same entry is picked again, so the
// manager can be reopened from its own entry.
void myCamera::on_comboBoxCameraSelection_activated(int index)
{
    slotSetCamera(index);
}

void myCamera::slotSetCamera(int index)
{
    if (ui->stackedWidget->count() == 0)
        return;
    if (index < nrOfLocalCameras) {
        // Also cancels an opening under way, so no late onStreamOpened changes the panel after the
        // switch.
        netCamera->slotStopNetworkCamera();
        // The device name is read from the box's current entry, so `index` has to be that entry.
        localCamera->activateCamera(ui->comboBoxCameraSelection->currentData());
        ui->stackedWidget->setCurrentIndex(0);
        mode = LocalCamera;
        showButtons(false);
        return;
    }
    if (localCamera->isActive())
        localCamera->stopDevice();
    netCamera->slotStopNetworkCamera();
    // Taken before the manager's event loop runs. Coming from a local camera it holds mode 0, page
    // 0 and hidden buttons.
    const Before was {true, mode, ui->stackedWidget->currentIndex(), buttonsShown()};
    if (netCamera->openCameraManager()) {
        // Early enough although the opening has already started: its end is queued to the GUI
        // thread and waits until this slot has returned.
        before = was;
        ui->stackedWidget->setCurrentIndex(1);
        mode = NetworkCamera;
        // Disconnect cancels the opening.
        showButtons(true);
    }
}

bool myCamera::connectNetworkCamera(QString url)
{
    // A failure of this opening is not to go back to an older page, so the saved state is dropped
    // first.
    before = Before();
    const bool started = netCamera->slotInitNetworkStream(url);
    ui->stackedWidget->setCurrentIndex(1);
    mode = NetworkCamera;
    // An address refused at once brings no signalStreamOpened, so the buttons are settled here.
    showButtons(started);
    return started;
}

void myCamera::onStreamOpened(bool ok, const QString& reason)
{
    if (ok) {
        // Kept on success only. If camera A was streaming and B cannot be reached, this is still
        // A's address, and Reconnect returns to A.
        networkUrl = netCamera->currentUrl();
        before = Before();
        showButtons(true);
        return;
    }
    if (before.restore) {
        // A camera chosen in the manager that cannot be reached changes nothing.
        ui->stackedWidget->setCurrentIndex(before.page);
        mode = before.mode;
        showButtons(before.buttons);
        before = Before();
    } else {
        // Mode and page stay with the network camera, so a running recording still gets a picture
        // for each frame.
        showButtons(false);
    }
    // Last, because the box runs an event loop in which the user can already work with the panel.
    networkCamera::tellCannotConnect(reason);
}

void myCamera::disconnectNetworkCamera()
{
    netCamera->slotStopNetworkCamera();
    netCamera->pictureWidget()->clear();
    // In this mode slotEncode adds nothing, unlike a lost stream, for which marked pictures are
    // recorded.
    mode = NetworkDisconnected;
    showButtons(false);
}

void myCamera::on_pushButtonDisconnect_clicked()
{
    disconnectNetworkCamera();
}

void myCamera::on_pushButtonReconnect_clicked()
{
    // Empty until a stream has opened once. The buttons already show during the first opening, so
    // a click can come here; that opening then goes on.
    if (networkUrl.isEmpty())
        return;
    // The panel stays with the network camera while it is reached again, so
    // that a recording goes on with a picture for every frame.
    netCamera->slotStopNetworkCamera();
    connectNetworkCamera(networkUrl);
}

void myCamera::slotEncode()
{
    switch (mode) {
    case LocalCamera:
        // Noted before the picture is handed over, so a stop arriving in between already counts
        // this source.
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

void myCamera::slotStartVideo(QString streamFile)
{
    qVideoEncoder::setRecordingStreamFile(streamFile);
}

QString myCamera::slotStopEncoder(QString filename)
{
    // The video goes to the encoder that took the recording's last picture,
    // also when the network camera has been disconnected since.
    int source = lastEncoded.exchange(-1);
    // Reading and clearing in one step keeps a mark that slotEncode sets from another thread from
    // being lost between the two.
    const bool local = localEncoded.exchange(false);
    const bool network = networkEncoded.exchange(false);
    // No picture since the last stop: the mode decides, and a disconnected panel counts as
    // network.
    if (source < 0)
        source = mode == LocalCamera ? LocalCamera : NetworkCamera;

    // Local, then network: source is 1 and the local part is split off. Local, network, local
    // again: source is 0, the network part is split off, and both local stretches go to the local
    // encoder.
    QStringList problems;
    // A switch between the local and the network camera during the
    // recording: the pictures of the camera used before are another video.
    if ((source == LocalCamera && network) || (source != LocalCamera && local))
        problems << keepPartBeforeSwitch(filename, source);

    VideoStopResult result;
    // Filled by the network camera only; for a local source it keeps its defaults and adds no
    // text.
    networkCamera::CameraGap gap;
    if (source == LocalCamera)
        result = localCamera->slotStopEncoding(filename);
    else
        result = netCamera->slotStopEncoding(filename, &gap);
    if (!result.error.isEmpty())
        qDebug().noquote() << "The recording video may be incomplete:" << result.error;
    // Puts the main video's own problem ahead of the note on the switch. Empty texts are dropped
    // below, before joining.
    problems.prepend(result.error);
    if (gap.pictures > 0)
        problems << QStringLiteral("for %1 s of it the network camera was lost, and its %2 pictures of that time "
                                   "show \"%3\"")
                        .arg(QString::number(gap.ms / 1000.0, 'f', 1), QString::number(gap.pictures),
                             cameraLostText());
    problems.removeAll(QString());
    // Without a name no video is kept, so there is nothing to report and an older text is cleared
    // too.
    lastVideoProblem = filename.isEmpty() ? QString() : problems.join(QStringLiteral("; "));
    return result.keptVideo;
}

// The other camera's part of the recording, under the video's name with
// "-before-switch"; what the user is told about it, empty when there is
// nothing to tell.
QString myCamera::keepPartBeforeSwitch(const QString& fileName, int source)
{
    const QFileInfo video(fileName);
    // completeBaseName() cuts at the last dot only: run.1.avi becomes run.1-before-switch.avi in
    // the same folder.
    const QString partName = fileName.isEmpty()
        ? QString()
        : video.absolutePath() + QLatin1Char('/') + video.completeBaseName() + QStringLiteral("-before-switch.")
            + video.suffix();
    // `source` is the camera whose video gets the real name, so the other one is stopped here. It
    // is stopped for an empty name too, so that its recording ends with this one.
    const VideoStopResult part = source == LocalCamera ? netCamera->slotStopEncoding(partName)
                                                       : localCamera->slotStopEncoding(partName);
    if (partName.isEmpty())
        return QString();
    const QString kept = part.keptVideo.isEmpty() ? partName : part.keptVideo;
    // The user is told only of a part that is really on the disk.
    if (!QFile::exists(kept))
        return QString();
    qDebug() << "The pictures of the camera used before the switch are a video of their own";
    return QStringLiteral("the camera was switched during the recording; its pictures from before the switch are "
                          "kept as %1")
        .arg(QDir::toNativeSeparators(kept));
}

QString myCamera::videoProblem() const
{
    return lastVideoProblem;
}
