#include "ffmpegPicture.h"
#include "ffmpegNetworkCamera.h"
#include "lockWithin.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int kRefreshMs = 30;
constexpr int kLockWaitMs = 1000;
constexpr qint64 kSlowRefreshMs = 700;
constexpr int kStallsBeforeStop = 9;  // the tenth slow refresh in a row stops the stream
}

ffmpegPicture::ffmpegPicture(QWidget* parent, QSize initialSize) : QWidget(parent), label(new QLabel(this))
{
    resize(initialSize);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, 0);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    targetSize = label->size();
    refreshTimer.setInterval(kRefreshMs);
    connect(&refreshTimer, &QTimer::timeout, this, &ffmpegPicture::slotRefreshImage);
}

void ffmpegPicture::setSource(ffmpegNetworkCamera* source)
{
    // The refresh runs in this same thread, so none is half-way through the
    // old client when it is replaced.
    stream = source;
    targetSize = label->size();
    stalls = 0;
    if (stream)
        refreshTimer.start();
    else
        refreshTimer.stop();
}

QImage ffmpegPicture::currentImage()
{
    if (!lockWithin(imageMutex, kLockWaitMs))
        return QImage();
    const std::lock_guard<std::mutex> lock(imageMutex, std::adopt_lock);
    return image;
}

void ffmpegPicture::clear()
{
    {
        const std::lock_guard<std::mutex> lock(imageMutex);
        image = QImage();
    }
    label->clear();
}

void ffmpegPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    targetSize = label->size();
}

void ffmpegPicture::slotRefreshImage()
{
    QElapsedTimer refresh;
    refresh.start();
    if (!stream) {
        refreshTimer.stop();
        return;
    }
    if (stream->abortRequested() || !isVisible())
        return;

    // Waits while a capture holds the client: that is how a stall shows.
    const QImage picture = stream->copyPicture(kLockWaitMs);
    if (!picture.isNull()) {
        {
            if (lockWithin(imageMutex, kLockWaitMs)) {
                image = picture;
                imageMutex.unlock();
            }
        }
        label->setPixmap(QPixmap::fromImage(picture.scaled(targetSize, Qt::KeepAspectRatio, Qt::FastTransformation)));
    }

    if (refresh.elapsed() > kSlowRefreshMs) {
        if (stalls < 255)
            ++stalls;
        if (stalls > kStallsBeforeStop)
            emit signalStopNetworkCamera();
    } else {
        stalls = 0;
    }
}
