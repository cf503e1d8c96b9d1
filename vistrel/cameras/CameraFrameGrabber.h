// A video surface that hands every picture presented to it on as an image,
// upright whatever the scan-line order of the source. The local camera's
// viewfinder and the recording video player's output.
#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QList>
#include <QVideoFrame>

class CameraFrameGrabber : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit CameraFrameGrabber(QObject* parent = nullptr);

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType handleType = QAbstractVideoBuffer::NoHandle) const override;
    bool present(const QVideoFrame& frame) override;

signals:
    // The image may share the frame's memory: receivers copy what they keep
    // before they return.
    void frameAvailable(QImage frame);
};
