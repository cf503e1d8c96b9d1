// Shows the network camera's stream: takes the client's newest picture in
// the GUI thread whenever one has come (and on a 30 ms timer, which also
// watches for a stall), keeps it, and asks for the stream to be stopped when
// no picture has come for long. While the camera is being reached, or is
// lost, a line beside the picture says so.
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
    QLabel* statusLabel() const { return status; }

    // "Connecting...": the old picture goes.
    void showConnecting();
    // "Camera connection lost": the last picture stays, marked.
    void showConnectionLost();
    bool showsConnectionLost() const { return lost; }

signals:
    void signalStopNetworkCamera();

public slots:
    void slotRefreshImage();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showStatus(const QString& text);
    void showPicture(const QImage& picture);
    void countStall(qint64 now);

    ffmpegNetworkCamera* stream = nullptr;
    QImage image;
    QTimer refreshTimer;
    QLabel* label;
    QLabel* status;
    QSize targetSize;
    quint8 stalls = 0;
    quint64 shownNumber = 0;    // the client's number of the picture shown
    qint64 lastProgressMs = 0;  // when a new picture came, or a stall was counted
    bool lost = false;
    std::mutex imageMutex;  // `image`, GUI thread against the encode path
};
