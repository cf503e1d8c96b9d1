/*
 * Shows a network camera's newest picture by polling the client on a timer, and keeps it for other
 * threads under imageMutex. slotRefreshImage compares the client's picture number with the one
 * shown: a new picture goes to showPicture, otherwise the stall count and the picture's age decide
 * what happens. setSource resets these counters and starts or stops the timer. A stream that
 * stalls too long is only reported by signal, not stopped here.
 */
#include "ffmpegPicture.h"
#include "ffmpegNetworkCamera.h"
#include "lostCameraPicture.h"
#include "steadyClock.h"

#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int kRefreshMs = 30;
// Every 700 ms without a new picture count as one slow refresh ...
constexpr qint64 kSlowRefreshMs = 700;
// ... and the tenth in a row stops the stream.
constexpr int kStallsBeforeStop = 9;
// A picture older than this is no longer shown as live.
constexpr qint64 kLostAfterMs = 1000;
}

ffmpegPicture::ffmpegPicture(QWidget* parent, QSize initialSize)
    : QWidget(parent), label(new QLabel(this)), status(new QLabel(this))
{
    resize(initialSize);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label, 0, 0);
    layout->addWidget(status, 1, 0);
    layout->setRowStretch(0, 1);
    label->setAlignment(Qt::AlignCenter);
    // Keeps the pixmap's size out of the layout; otherwise a large picture could stop the widget
    // from shrinking.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    status->setAlignment(Qt::AlignCenter);
    status->hide();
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
    // Clients number their pictures from 1, so with 0 the first picture of a new client counts as
    // new.
    shownNumber = 0;
    lastProgressMs = steadyMs();
    if (stream) {
        lost = false;
        showStatus(QString());
        refreshTimer.start();
    } else {
        refreshTimer.stop();
    }
}

QImage ffmpegPicture::currentImage()
{
    const std::lock_guard<std::mutex> lock(imageMutex);
    return image;
}

void ffmpegPicture::clear()
{
    {
        const std::lock_guard<std::mutex> lock(imageMutex);
        image = QImage();
    }
    lost = false;
    label->clear();
    showStatus(QString());
}

void ffmpegPicture::showStatus(const QString& text)
{
    status->setText(text);
    status->setVisible(!text.isEmpty());
}

void ffmpegPicture::showConnecting()
{
    {
        const std::lock_guard<std::mutex> lock(imageMutex);
        image = QImage();
    }
    lost = false;
    label->clear();
    showStatus(cameraConnectingText());
}

void ffmpegPicture::showConnectionLost()
{
    lost = true;
    showStatus(cameraLostText());
    // The mark goes only on what the label shows; image keeps the plain picture for currentImage.
    const QImage last = currentImage();
    if (!last.isNull())
        label->setPixmap(QPixmap::fromImage(
            lostCameraPicture(last).scaled(targetSize, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void ffmpegPicture::showPicture(const QImage& picture)
{
    {
        const std::lock_guard<std::mutex> lock(imageMutex);
        image = picture;
    }
    label->setPixmap(QPixmap::fromImage(picture.scaled(targetSize, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

void ffmpegPicture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only noted here: the pixmap on show stays as it is, and the next one is scaled to the new
    // size.
    targetSize = label->size();
}

// Counts one stall whenever more than 700 ms have passed since the last progress, then starts the
// clock again. The signal needs more than 9, so the tenth stall in a row, at least 7 s after the
// last picture, is the first to emit it, and further stalls emit it again. The count stops at 255,
// where a quint8 would wrap to 0.
void ffmpegPicture::countStall(qint64 now)
{
    if (now - lastProgressMs <= kSlowRefreshMs)
        return;
    lastProgressMs = now;
    if (stalls < 255)
        ++stalls;
    if (stalls > kStallsBeforeStop)
        emit signalStopNetworkCamera();
}

void ffmpegPicture::slotRefreshImage()
{
    const qint64 now = steadyMs();
    if (!stream) {
        refreshTimer.stop();
        return;
    }
    if (stream->abortRequested() || !isVisible()) {
        // Not watched while hidden: a stall counts from when it is seen.
        lastProgressMs = now;
        return;
    }

    const ffmpegNetworkCamera::Picture newest = stream->newest();
    if (newest.number != shownNumber && !newest.image.isNull()) {
        shownNumber = newest.number;
        stalls = 0;
        lastProgressMs = now;
        if (lost) {
            lost = false;
            showStatus(QString());
        }
        showPicture(newest.image);
        return;
    }
    if (stream->isReconnecting()) {
        // The client is reopening the stream within its own time limits.
        lastProgressMs = now;
        stalls = 0;
    } else {
        countStall(now);
    }
    // Before the first picture number and takenMs are both 0; taken as a time, that would look
    // very old and replace the connecting line with the lost one.
    const qint64 sincePicture = newest.number ? now - newest.takenMs : 0;
    // Testing lost keeps the marked picture from being built again on every refresh.
    if (!lost && (stream->isReconnecting() || sincePicture > kLostAfterMs))
        showConnectionLost();
}
