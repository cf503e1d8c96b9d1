#include "CameraFrameGrabber.h"

#include <QVideoSurfaceFormat>

CameraFrameGrabber::CameraFrameGrabber(QObject* parent) : QAbstractVideoSurface(parent) {}

QList<QVideoFrame::PixelFormat> CameraFrameGrabber::supportedPixelFormats(
    QAbstractVideoBuffer::HandleType handleType) const
{
    if (handleType != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB565, QVideoFrame::Format_RGB555};
}

bool CameraFrameGrabber::present(const QVideoFrame& frame)
{
    if (!frame.isValid())
        return false;
    if (!supportedPixelFormats(frame.handleType()).contains(frame.pixelFormat()))
        return false;
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
    QVideoFrame mapped(frame);
    if (format == QImage::Format_Invalid || !mapped.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    // Rows as the frame lays them out, not as QImage would pad them.
    QImage image(mapped.bits(), mapped.width(), mapped.height(), mapped.bytesPerLine(), format);
    // Sources that store the bottom row first say so in the surface format.
    if (surfaceFormat().scanLineDirection() == QVideoSurfaceFormat::BottomToTop)
        image = image.mirrored(false, true);
    emit frameAvailable(image);
    mapped.unmap();
    return true;
}
