#include "CameraDockFit.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

CameraDockFit::CameraDockFit(QMainWindow* mainWindow, QDockWidget* cameraDock, QWidget* pictureArea)
    : QObject(mainWindow), window(mainWindow), dock(cameraDock), picture(pictureArea)
{
    window->installEventFilter(this);
    dock->installEventFilter(this);
}

int CameraDockFit::wantedDockHeight() const
{
    // What the dock holds besides the picture (title, chooser, buttons, margins).
    const int around = dock->height() - picture->height();
    return picture->width() * 9 / 16 + qMax(0, around);
}

void CameraDockFit::fit()
{
    fitting = false;
    if (userSized || !dock->isVisible() || picture->width() <= 0)
        return;
    const int wanted = wantedDockHeight();
    if (dock->height() < wanted)
        window->resizeDocks({dock}, {wanted}, Qt::Vertical);
    windowSizeAtFit = window->size();
    dockHeightAtFit = dock->height();
}

bool CameraDockFit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Resize && type != QEvent::Show)
        return false;
    if (watched == dock && type == QEvent::Resize && dockHeightAtFit >= 0 && window->size() == windowSizeAtFit
        && dock->height() != dockHeightAtFit) {
        // The window kept its size: the user moved the dock's edge.
        userSized = true;
    }
    if (!userSized && !fitting && (watched == window || type == QEvent::Show)) {
        // After the layout has placed the docks for the new size.
        fitting = true;
        QTimer::singleShot(0, this, [this] { fit(); });
    }
    return false;
}
