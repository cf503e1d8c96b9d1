// The local camera: opens a device through Qt Multimedia, shows its pictures
// in its display, keeps the last one for the recording video and encodes it
// when the recorder asks for a video frame.
#pragma once

#include "qVideoEncoder.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <mutex>

class CameraFrameGrabber;
class QCamera;
class videolabelclass;

class camera : public QObject
{
    Q_OBJECT

public:
    explicit camera(QObject* parent = nullptr);
    ~camera() override;

    // The panel puts it on its picture stack.
    videolabelclass* display() const { return displayLabel; }
    // True from the first completed activation on, also while the device is
    // stopped for a network camera (the video then repeats the last picture).
    bool isActive() const { return active; }
    QByteArray currentDeviceName() const { return deviceName; }
    CameraFrameGrabber* viewfinder() const { return grabber; }
    // Stops the device, keeping `active` and the last picture.
    void stopDevice();

signals:
    void signalCameraError(QString error);

public slots:
    void activateCamera(QString cameraName);
    void activateCamera(QVariant cameraName);
    void activateCamera(QByteArray cameraName);
    void slotEncode();
    VideoStopResult slotStopEncoding(QString fileName);
    void slotCamTimeout(QImage Image);

private slots:
    void slotCameraError();

private:
    QCamera* cameraDevice = nullptr;
    qVideoEncoder* encoder;
    CameraFrameGrabber* grabber;
    QByteArray deviceName;
    std::atomic<bool> active {false};  // read by the acquisition thread
    videolabelclass* displayLabel;
    std::mutex imageMutex;  // the display's kept image, GUI thread against acquisition thread
};
