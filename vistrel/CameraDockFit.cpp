#include "CameraDockFit.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QTimer>

CameraDockFit::CameraDockFit(QMainWindow* mainWindow, QDockWidget* cameraDock, QWidget* pictureArea)
    : QObject(mainWindow), window(mainWindow), dock(cameraDock), picture(pictureArea)
{
    window->installEventFilter(this);
    dock->installEventFilter(this);
    // The window may be on screen already, at its size.
    fitSoon();
}

void CameraDockFit::fitSoon()
{
    if (userSized || fitting)
        return;
    // After the layout has placed the docks for the new size.
    fitting = true;
    QTimer::singleShot(0, this, [this] { fit(1); });
}

void CameraDockFit::fit(int pass)
{
    fitting = false;
    if (userSized || !dock->isVisible() || picture->width() <= 0)
        return;
    const int shortBy = picture->width() * 9 / 16 - picture->height();
    if (shortBy <= 0)
        return;
    // The layout shares what it is asked for with the docks beside: what
    // is still missing is asked for again, a few times at most.
    window->resizeDocks({dock}, {dock->height() + shortBy}, Qt::Vertical);
    if (pass < 10) {
        fitting = true;
        QTimer::singleShot(0, this, [this, pass] { fit(pass + 1); });
    }
}

bool CameraDockFit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A press on the window itself, not on a widget in it, is on the edge
    // between two docks: from then on the user sizes them.
    if (watched == window && type == QEvent::MouseButtonPress)
        userSized = true;
    if (type == QEvent::Show
        || (type == QEvent::Resize
            && (watched == window
                || static_cast<QResizeEvent*>(event)->size().width()
                    != static_cast<QResizeEvent*>(event)->oldSize().width())))
        fitSoon();
    return false;
}
