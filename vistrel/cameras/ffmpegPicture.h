// Shows the network camera's stream: copies the client's latest picture on a
// 30 ms timer in the GUI thread, keeps it for the recording video, and asks
// for the stream to be stopped when it stalls.
#pragma once

#include <QImage>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <mutex>

class QLabel;
class ffmpegNetworkCamera;

class ffmpegPicture : public QWidget
{
    Q_OBJECT

public:
    explicit ffmpegPicture(QWidget* parent = nullptr, QSize initialSize = QSize(320, 240));

    // GUI thread only. Null detaches: the refresh stops and nothing of the
    // old client is touched afterwards.
    void setSource(ffmpegNetworkCamera* source);
    ffmpegNetworkCamera* source() const { return stream; }
    // A copy of the current picture; any thread.
    QImage currentImage();
    void clear();
    int stallCount() const { return stalls; }
    QLabel* pictureLabel() const { return label; }

signals:
    void signalStopNetworkCamera();

public slots:
    void slotRefreshImage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ffmpegNetworkCamera* stream = nullptr;
    QImage image;
    QTimer refreshTimer;
    QLabel* label;
    QSize targetSize;
    quint8 stalls = 0;
    std::mutex imageMutex;  // `image`, GUI thread against the encode path
};
