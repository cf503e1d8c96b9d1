// The camera dock: the camera panel, which the recorder asks for the
// recording video's pictures, and the video decoder's display, which shows
// a recording's pictures during playback.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "CameraDockFit.h"
#include "myCamera.h"
#include "qVideoDecoder.h"
#include "videolabelclass.h"

#include <QGridLayout>

namespace {
// The decoder's spacing of recording pictures until a video tells its own.
constexpr int decoderCycleTimeMs = 120;
}

void MainWindow::setUpCameraDock()
{
    cameraPanel = new myCamera(nullptr);
    ui->gridLayout_9->addWidget(cameraPanel);
    cameraPanel->show();
    videoDecoder = new qVideoDecoder(decoderCycleTimeMs);
    videolabelclass* display = videoDecoder->getVideoLabel();
    ui->gridLayout_9->addWidget(display);
    // The display takes the panel's place during playback only.
    display->hide();
    videoDecoder->hide();
    new CameraDockFit(this, ui->dockCamera, cameraPanel->pictureArea());
}

void MainWindow::showPlaybackVideo(bool shown)
{
    if (cameraPanel)
        cameraPanel->setVisible(!shown);
    if (videoDecoder) {
        videoDecoder->getVideoLabel()->setVisible(shown);
        videoDecoder->hide();
    }
}
