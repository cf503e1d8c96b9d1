#include "networkCamera.h"
#include "ffmpegPicture.h"
#include "lostCameraPicture.h"
#include "steadyClock.h"

#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#include "StreamAddress.h"
#include "myNetCamDialog.h"

namespace {
constexpr int kCaptureMs = 15;
constexpr int kOpenAttempts = 2;
constexpr unsigned long kThreadQuitWaitMs = 1000;
// A picture older than this is not recorded as the camera's: the camera is lost.
constexpr qint64 kLostAfterMs = 1000;
}

networkCamera::networkCamera(QObject* parent) : QObject(parent), picture(new ffmpegPicture(nullptr, QSize(320, 240)))
{
    picture->setSource(nullptr);
    moveToThread(&thread);
    thread.start(QThread::InheritPriority);
    // All run in the GUI thread, where the picture lives: the stall watchdog
    // directly, a loss and a new picture seen by the capture thread queued.
    connect(picture, &ffmpegPicture::signalStopNetworkCamera, picture, [this] {
        slotStopNetworkCamera();
        picture->showConnectionLost();
    });
    connect(this, &networkCamera::signalStreamLost, picture, [this](quint64 number) { onStreamLost(number); });
    connect(this, &networkCamera::signalNewPicture, picture, &ffmpegPicture::slotRefreshImage);
    connect(this, &networkCamera::signalOpeningEnded, picture, [this] { finishOpening(); });
    connect(this, &networkCamera::signalStopAsked, picture, [this] { slotStopNetworkCamera(); });
    // Made here, living in the camera thread: the destructor stops it there,
    // which is also how it waits for that thread.
    captureTimer = new QTimer;
    captureTimer->setInterval(kCaptureMs);
    captureTimer->moveToThread(&thread);
    connect(captureTimer, &QTimer::timeout, this, &networkCamera::slotCaptureFrame);
    connect(this, &networkCamera::signalTimerStop, captureTimer, &QTimer::stop);
    connect(this, &networkCamera::signalTimerStart, captureTimer, QOverload<>::of(&QTimer::start));
    // There from the start: in the panel's network mode every recorded frame
    // gets a picture, also before a stream has opened.
    createVideoEncoder();
}

networkCamera::~networkCamera()
{
    slotStopNetworkCamera();
    // The timer lives in the capture thread: stopped there, before it ends.
    // This also waits for an opening there, which has been cancelled and
    // tells its end to the picture: before the picture goes.
    if (thread.isRunning())
        QMetaObject::invokeMethod(captureTimer, &QTimer::stop, Qt::BlockingQueuedConnection);
    delete picture;
    if (thread.isRunning()) {
        thread.quit();
        if (!thread.wait(kThreadQuitWaitMs)) {
            thread.terminate();
            thread.wait();
        }
    }
    delete captureTimer;
    delete openedClient;
    const std::lock_guard<std::mutex> lock(encoderMutex);
    delete encoder;
}

QString networkCamera::failureText(ffmpegNetworkCamera::Failure failure)
{
    switch (failure) {
    case ffmpegNetworkCamera::RefusedLogin:
        return QStringLiteral("The camera refused the user name or password.");
    case ffmpegNetworkCamera::NoAnswer:
        return QStringLiteral("The camera did not answer.");
    case ffmpegNetworkCamera::NoStreamThere:
        return QStringLiteral("The camera has no stream at this address.");
    case ffmpegNetworkCamera::NoPicture:
        return QStringLiteral("The camera answered, but its stream has no picture.");
    default:
        return QString();
    }
}

void networkCamera::tellCannotConnect(const QString& reason)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Network Camera Manager"),
                    QString::fromUtf8("Can\u00B4t connect to camera!"));
    box.setInformativeText(reason);
    box.exec();
}

bool networkCamera::isStreamAddress(const QString& streamUrl)
{
    return isRtspStreamAddress(streamUrl);
}

bool networkCamera::openCameraManager()
{
    myNetCamDialog manager(nullptr);
    // Should the manager ever ask for a connection itself, the opening is
    // still started from the GUI thread, where the picture lives.
    connect(&manager, &myNetCamDialog::signalTryToConnect, picture,
            [this](QString streamUrl) { slotInitNetworkStream(streamUrl); });
    // exec() shows it: shown before, it would not be modal.
    if (manager.exec() != QDialog::Accepted || manager.streamUrl.isEmpty())
        return false;
    // The address came from the camera list, which a camera's answers have
    // filled: checked again before FFmpeg is given it.
    if (!isStreamAddress(manager.streamUrl)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Network Camera Manager"), notRtspAddressText());
        box.exec();
        return false;
    }
    return slotInitNetworkStream(manager.streamUrl);
}

bool networkCamera::slotInitNetworkStream(QString streamUrl)
{
    if (QThread::currentThread() != picture->thread()) {
        qDebug() << "network camera: a stream is opened from the GUI thread only";
        return false;
    }
    slotStopNetworkCamera();  // the panel normally has done so already
    if (!isStreamAddress(streamUrl)) {
        qDebug() << "network camera: the address is no RTSP stream address";
        url.clear();
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(openingMutex);
        wantedOpening = ++openingsStarted;
        wantedUrl = streamUrl;
    }
    openingUrl = streamUrl;
    opening = true;
    picture->showConnecting();
    QMetaObject::invokeMethod(this, "slotOpenWanted", Qt::QueuedConnection);
    return true;
}

void networkCamera::slotOpenWanted()
{
    quint64 number;
    QString streamUrl;
    {
        const std::lock_guard<std::mutex> lock(openingMutex);
        number = wantedOpening;
        streamUrl = wantedUrl;
        if (!number || number == startedOpening)
            return;  // cancelled before it began, or begun by an earlier call
        startedOpening = number;
    }
    ffmpegNetworkCamera::Failure failure = ffmpegNetworkCamera::Cancelled;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        auto* client = new ffmpegNetworkCamera;
        {
            const std::lock_guard<std::mutex> lock(openingMutex);
            if (wantedOpening != number) {
                delete client;
                failure = ffmpegNetworkCamera::Cancelled;
                break;
            }
            openingClient = client;
        }
        const bool ok = client->openStream(streamUrl);
        {
            const std::lock_guard<std::mutex> lock(openingMutex);
            openingClient = nullptr;
            if (ok && wantedOpening == number) {
                delete openedClient;
                openedClient = client;
                failure = ffmpegNetworkCamera::NoFailure;
                break;
            }
        }
        failure = ok ? ffmpegNetworkCamera::Cancelled : client->failure();
        delete client;
        if (failure == ffmpegNetworkCamera::Cancelled)
            break;
    }
    {
        const std::lock_guard<std::mutex> lock(openingMutex);
        endedOpening = number;
        endedFailure = failure;
    }
    emit signalOpeningEnded();
}

void networkCamera::finishOpening()
{
    ffmpegNetworkCamera* client = nullptr;
    ffmpegNetworkCamera::Failure failure;
    {
        const std::lock_guard<std::mutex> lock(openingMutex);
        if (!wantedOpening || wantedOpening != endedOpening)
            return;  // cancelled meanwhile, or another opening is on its way
        wantedOpening = 0;
        failure = endedFailure;
        client = openedClient;
        openedClient = nullptr;
    }
    opening = false;
    if (!client) {
        url.clear();
        picture->showConnectionLost();
        emit signalStreamOpened(false, failureText(failure));
        return;
    }
    url = openingUrl;
    {
        const std::lock_guard<std::mutex> lock(streamMutex);
        stream = client;
        ++streamNumber;
    }
    streaming = true;
    picture->setSource(client);
    picture->update();
    // The encoder stays: a recording going on goes on into the same video,
    // its pictures scaled to the size that video was opened with.
    const QSize size = client->getPictureSize();
    emit signalSendImageSize(size.width(), size.height());
    slotSetupNetworkCamera();
    emit signalStreamOpened(true, QString());
}

void networkCamera::cancelOpening()
{
    {
        const std::lock_guard<std::mutex> lock(openingMutex);
        wantedOpening = 0;
        if (openingClient)
            openingClient->requestAbort();
        delete openedClient;
        openedClient = nullptr;
    }
    opening = false;
}

void networkCamera::slotSetupNetworkCamera()
{
    emit signalTimerStart();
}

void networkCamera::slotCaptureFrame()
{
    const std::lock_guard<std::mutex> lock(streamMutex);
    if (!stream)
        return;
    if (stream->isCaptureRunning()) {
        qDebug() << "ffmpeg capture still running";
        return;
    }
    const bool usable = stream->captureFrame();
    const ffmpegNetworkCamera::Picture taken = stream->newest();
    bool isNew = false;
    {
        const std::lock_guard<std::mutex> newestLock(newestMutex);
        if (taken.number != newest.number || taken.image.cacheKey() != newest.image.cacheKey()) {
            newest = taken;
            isNew = !taken.image.isNull();
        }
    }
    if (isNew)
        emit signalNewPicture();
    if (!usable) {
        qDebug() << "Network camera stopped";
        captureTimer->stop();
        emit signalStreamLost(streamNumber);
    }
}

void networkCamera::onStreamLost(quint64 number)
{
    bool same;
    {
        const std::lock_guard<std::mutex> lock(streamMutex);
        same = stream && number == streamNumber;
    }
    if (!same)
        return;
    slotStopNetworkCamera();
    picture->showConnectionLost();
}

void networkCamera::slotStopNetworkCamera()
{
    if (QThread::currentThread() != picture->thread()) {
        // Whoever asks, the GUI thread does it.
        emit signalStopAsked();
        return;
    }
    cancelOpening();
    if (!stream)
        return;
    // A capture blocked in a read or a reconnect pause gives up at once ...
    stream->requestAbort();
    emit signalTimerStop();
    ffmpegNetworkCamera* old;
    {
        // ... and is over once this lock is held.
        const std::lock_guard<std::mutex> lock(streamMutex);
        old = stream;
        stream = nullptr;
    }
    streaming = false;
    picture->setSource(nullptr);
    delete old;
}

void networkCamera::createVideoEncoder()
{
    const std::lock_guard<std::mutex> lock(encoderMutex);
    delete encoder;
    encoder = new qVideoEncoder(nullptr, 640, 480);
    connect(this, &networkCamera::signalSendImageSize, encoder, &qVideoEncoder::slotSetImageSize,
            Qt::DirectConnection);
    gap = CameraGap();
    lastEncodeMs = 0;
    if (stream) {
        const QSize size = stream->getPictureSize();
        emit signalSendImageSize(size.width(), size.height());
    }
}

VideoStopResult networkCamera::slotStopEncoding(QString fileName, CameraGap* cameraGap)
{
    VideoStopResult result;
    {
        const std::lock_guard<std::mutex> lock(encoderMutex);
        if (cameraGap)
            *cameraGap = gap;
        if (!encoder) {
            // Never streamed, so nothing recorded: no older video of that
            // name stays beside the new stream file.
            if (!fileName.isEmpty())
                QFile::remove(fileName);
            return result;
        }
        result = encoder->stopEncoding(fileName);
    }
    createVideoEncoder();
    return result;
}

// The newest picture of the stream while it is fresh; else the last one,
// marked as lost (or a blank one), so that the video keeps one picture for
// every recorded frame.
QImage networkCamera::pictureToRecord()
{
    ffmpegNetworkCamera::Picture taken;
    {
        const std::lock_guard<std::mutex> lock(newestMutex);
        taken = newest;
    }
    const qint64 now = steadyMs();
    const bool fresh = streaming && !taken.image.isNull() && now - taken.takenMs <= kLostAfterMs;
    if (fresh) {
        lastEncodeMs = now;
        return taken.image;
    }
    if (lostPicture.isNull() || lostPictureOf != taken.image.cacheKey()) {
        lostPicture = lostCameraPicture(taken.image);
        lostPictureOf = taken.image.cacheKey();
    }
    ++gap.pictures;
    if (lastEncodeMs)
        gap.ms += now - lastEncodeMs;
    lastEncodeMs = now;
    return lostPicture;
}

void networkCamera::slotEncode()
{
    const std::lock_guard<std::mutex> lock(encoderMutex);
    image = pictureToRecord();
    encoder->encodeFrame(image);
}
