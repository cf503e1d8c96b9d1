#include "networkCamera.h"
#include "ffmpegNetworkCamera.h"
#include "ffmpegPicture.h"

#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>
#include <QTimer>

#ifdef VISTREL_CAMERA_MANAGER
#include "StreamAddress.h"
#include "myNetCamDialog.h"
#endif

namespace {
constexpr int kCaptureMs = 15;
constexpr int kOpenAttempts = 2;
constexpr unsigned long kThreadQuitWaitMs = 1000;
}

networkCamera::networkCamera(QObject* parent) : QObject(parent), picture(new ffmpegPicture(nullptr, QSize(320, 240)))
{
    picture->setSource(nullptr);
    moveToThread(&thread);
    thread.start(QThread::InheritPriority);
    // Both run in the GUI thread, where the picture lives: the stall watchdog
    // directly, a loss seen by the capture thread queued.
    connect(picture, &ffmpegPicture::signalStopNetworkCamera, picture, [this] { slotStopNetworkCamera(); });
    connect(this, &networkCamera::signalStreamLost, picture, [this](quint64 number) { onStreamLost(number); });
}

networkCamera::~networkCamera()
{
    slotStopNetworkCamera();
    delete picture;
    // The timer lives in the capture thread: stopped there, before it ends.
    if (captureTimer && thread.isRunning())
        QMetaObject::invokeMethod(captureTimer, &QTimer::stop, Qt::BlockingQueuedConnection);
    if (thread.isRunning()) {
        thread.quit();
        if (!thread.wait(kThreadQuitWaitMs)) {
            thread.terminate();
            thread.wait();
        }
    }
    delete captureTimer;
    const std::lock_guard<std::mutex> lock(encoderMutex);
    delete encoder;
}

void networkCamera::tellCannotConnect()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Network Camera Manager"),
                    QString::fromUtf8("Can\u00B4t connect to camera!"));
    box.exec();
}

bool networkCamera::isStreamAddress(const QString& streamUrl)
{
#ifdef VISTREL_CAMERA_MANAGER
    return isRtspStreamAddress(streamUrl);
#else
    return streamUrl.startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive);
#endif
}

bool networkCamera::openCameraManager()
{
#ifdef VISTREL_CAMERA_MANAGER
    myNetCamDialog manager(nullptr);
    // Should the manager ever ask for a connection itself, the stream is
    // still opened in the GUI thread, where the picture lives.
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
    if (slotInitNetworkStream(manager.streamUrl))
        return true;
    tellCannotConnect();
    return false;
#else
    qDebug() << "network camera: this build has no camera manager";
    return false;
#endif
}

bool networkCamera::slotInitNetworkStream(QString streamUrl)
{
    if (QThread::currentThread() != picture->thread()) {
        qDebug() << "network camera: a stream is opened in the GUI thread only";
        return false;
    }
    slotStopNetworkCamera();  // the panel normally has done so already
    if (!isStreamAddress(streamUrl)) {
        qDebug() << "network camera: the address is no RTSP stream address";
        url.clear();
        return false;
    }

    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        auto* client = new ffmpegNetworkCamera;
        if (!client->openStream(streamUrl)) {
            delete client;
            continue;
        }
        url = streamUrl;
        {
            const std::lock_guard<std::mutex> lock(streamMutex);
            stream = client;
            ++streamNumber;
        }
        streaming = true;
        picture->setSource(client);
        picture->update();
        createVideoEncoder();
        const QSize size = client->getPictureSize();
        emit signalSendImageSize(size.width(), size.height());
        slotSetupNetworkCamera();
        return true;
    }
    url.clear();
    return false;
}

void networkCamera::slotSetupNetworkCamera()
{
    if (!captureTimer) {
        captureTimer = new QTimer;
        captureTimer->setInterval(kCaptureMs);
        captureTimer->moveToThread(&thread);
        connect(captureTimer, &QTimer::timeout, this, &networkCamera::slotCaptureFrame);
        connect(this, &networkCamera::signalTimerStop, captureTimer, &QTimer::stop);
        connect(this, &networkCamera::signalTimerStart, captureTimer, QOverload<>::of(&QTimer::start));
    }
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
    if (!stream->captureFrame()) {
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
    if (same)
        slotStopNetworkCamera();
}

void networkCamera::slotStopNetworkCamera()
{
    if (QThread::currentThread() != picture->thread()) {
        // Whoever asks, the GUI thread does it.
        QMetaObject::invokeMethod(picture, [this] { slotStopNetworkCamera(); }, Qt::QueuedConnection);
        return;
    }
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
    if (stream) {
        const QSize size = stream->getPictureSize();
        emit signalSendImageSize(size.width(), size.height());
    }
}

VideoStopResult networkCamera::slotStopEncoding(QString fileName)
{
    VideoStopResult result;
    {
        const std::lock_guard<std::mutex> lock(encoderMutex);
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

void networkCamera::slotEncode()
{
    if (!streaming)
        return;
    image = picture->currentImage();
    const std::lock_guard<std::mutex> lock(encoderMutex);
    if (encoder)
        encoder->encodeFrame(image);
}
