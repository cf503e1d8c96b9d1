/*
 * Runs one local camera device and keeps its last picture in the display label, where the encoder
 * picks it up. The activateCamera overloads end in the QByteArray one, which replaces the device
 * and makes the grabber its viewfinder. The grabber's signal brings images to slotCamTimeout,
 * which stores them under imageMutex; slotEncode reads them back under the same lock.
 */
#include "camera.h"
#include "CameraFrameGrabber.h"
#include "videolabelclass.h"

#include <QCamera>
#include <QCameraInfo>
#include <QDebug>

camera::camera(QObject* parent)
    : QObject(parent), encoder(new qVideoEncoder(nullptr, 640, 480)), grabber(new CameraFrameGrabber),
      displayLabel(new videolabelclass)
{
    connect(grabber, &CameraFrameGrabber::frameAvailable, this, &camera::slotCamTimeout);
}

camera::~camera()
{
    // The device goes before the grabber it delivers its pictures to.
    delete cameraDevice;
    delete encoder;
    delete displayLabel;
    delete grabber;
}

void camera::activateCamera(QString cameraName)
{
    active = false;
    // A name that is not among the available cameras leaves the present device as it was, with
    // active false.
    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    for (const QCameraInfo& info : cameras) {
        if (info.deviceName() == cameraName)
            activateCamera(info.deviceName().toUtf8());
    }
}

void camera::activateCamera(QVariant cameraName)
{
    activateCamera(cameraName.toByteArray());
}

void camera::activateCamera(QByteArray cameraName)
{
    active = false;
    if (cameraDevice) {
        cameraDevice->stop();
        cameraDevice->unload();
        delete cameraDevice;
        cameraDevice = nullptr;
    }
    deviceName = cameraName;
    cameraDevice = new QCamera(deviceName);
    connect(cameraDevice, QOverload<QCamera::Error>::of(&QCamera::error), this, &camera::slotCameraError);
    if (cameraDevice->error() != QCamera::NoError) {
        // A missing device has said so at construction, before anyone listened.
        slotCameraError();
    } else {
        cameraDevice->setViewfinder(grabber);
        cameraDevice->start();
    }
    active = true;
}

void camera::stopDevice()
{
    if (cameraDevice)
        cameraDevice->stop();
}

void camera::slotCameraError()
{
    const QString text = cameraDevice ? cameraDevice->errorString() : QString();
    qDebug().noquote() << "camera start error " + text;
    emit signalCameraError(text);
}

void camera::slotCamTimeout(QImage Image)
{
    if (Image.isNull())
        return;
    // None of the grabber's formats is RGB888, so its images are converted into new memory here.
    // That matters because the frame is unmapped once the signal returns.
    const QImage kept = Image.convertToFormat(QImage::Format_RGB888);
    const QPixmap pixmap = QPixmap::fromImage(kept);
    {
        const std::lock_guard<std::mutex> lock(imageMutex);
        displayLabel->image = kept;
        displayLabel->pixmap = pixmap;
    }
    displayLabel->showPicture();
}

void camera::slotEncode()
{
    if (!active)
        return;
    QImage picture;
    {
        // Only the image handle is taken under the lock; encoding runs outside it and does not
        // hold up the GUI thread.
        const std::lock_guard<std::mutex> lock(imageMutex);
        picture = displayLabel->image;
    }
    encoder->encodeFrame(picture);
}

VideoStopResult camera::slotStopEncoding(QString fileName)
{
    return encoder->stopEncoding(fileName);
}
