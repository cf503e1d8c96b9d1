// Gives the camera dock room for its picture: at 16:9 of the dock's width,
// above the panel's chooser and buttons, as long as the user has not sized
// the dock by hand. The main window's other docks share its area and would
// otherwise leave the picture no height at all.
#pragma once

#include <QObject>

class QDockWidget;
class QMainWindow;
class QWidget;

class CameraDockFit : public QObject
{
public:
    // picture: the part of the dock that shows the camera's picture.
    CameraDockFit(QMainWindow* window, QDockWidget* dock, QWidget* picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitSoon();
    void fit(int pass);

    QMainWindow* window;
    QDockWidget* dock;
    QWidget* picture;
    bool userSized = false;
    bool fitting = false;
};
