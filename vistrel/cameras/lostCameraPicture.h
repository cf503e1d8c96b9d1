// What stands for the network camera's picture while its stream is down: in
// the dock, and in the recording video, which still gets one picture for
// every recorded frame so that the frames and the pictures stay in step.
#pragma once

#include <QImage>
#include <QString>

// "Camera connection lost"
QString cameraLostText();
// "Connecting..."
QString cameraConnectingText();

// The last picture, darkened, with cameraLostText() across it; without one,
// a dark 640 x 360 picture with the text.
QImage lostCameraPicture(const QImage& last);
