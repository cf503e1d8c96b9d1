// The camera panel of the main window's camera dock: picks a local camera or
// a network camera, shows its picture, and is where the recorder asks for the
// recording video's pictures and finishes that video.
#pragma once

#include "CameraSink.h"

#include <QString>
#include <QWidget>

#include <atomic>

namespace Ui {
class myCamera;
}
class camera;
class networkCamera;

class myCamera : public QWidget, public CameraSink
{
    Q_OBJECT

public:
    enum Mode { LocalCamera = 0, NetworkCamera = 1, NetworkDisconnected = 2 };

    explicit myCamera(QWidget* parent = nullptr);
    ~myCamera() override;

    int currentMode() const { return mode; }
    camera* localCameraSource() const { return localCamera; }
    networkCamera* networkCameraSource() const { return netCamera; }
    // Where the camera's picture is shown.
    QWidget* pictureArea() const;

public slots:
    void slotSetCamera(int index);
    void slotStartVideo(QString streamFile) override;
    QString slotStopEncoder(QString filename) override;
    QString videoProblem() const override;
    void slotEncode() override;

private slots:
    void on_comboBoxCameraSelection_activated(int index);
    void on_pushButtonReconnect_clicked();
    void on_pushButtonDisconnect_clicked();

private:
    friend class tst_myCamera;

    // Starts opening the stream; false when its address is refused at once.
    bool connectNetworkCamera(QString url);
    void disconnectNetworkCamera();
    void showButtons(bool shown);
    bool buttonsShown() const;
    void onStreamOpened(bool ok, const QString& reason);
    QString keepPartBeforeSwitch(const QString& fileName, int source);

    // What a failed opening of a camera chosen in the manager goes back to.
    struct Before {
        bool restore = false;
        int mode = LocalCamera;
        int page = 0;
        bool buttons = false;
    } before;

    networkCamera* netCamera;
    Ui::myCamera* ui;
    std::atomic<int> mode {NetworkDisconnected};  // read by the acquisition thread
    int nrOfLocalCameras = 0;
    camera* localCamera;
    QString networkUrl;  // credentials included: memory only

    // Which source got pictures since the last stop, so the stop reaches the
    // encoder that holds them whatever the mode is by then.
    std::atomic<bool> localEncoded {false};
    std::atomic<bool> networkEncoded {false};
    std::atomic<int> lastEncoded {-1};
    // Why the last video finished under a name may be incomplete (GUI thread).
    QString lastVideoProblem;
};
