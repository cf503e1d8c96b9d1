#include "labelclass.h"

#include <QMouseEvent>
#include <QWheelEvent>

labelclass::labelclass(QWidget* parent)
    : QLabel(parent)
{
}

// The plot handles every event; none goes on to the label's own handling.
void labelclass::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit signalMouseDoubleClick(event);
}

void labelclass::mousePressEvent(QMouseEvent* event)
{
    emit signalMousePressed(event);
}

void labelclass::mouseMoveEvent(QMouseEvent* event)
{
    emit signalMouseMove(event);
}

void labelclass::wheelEvent(QWheelEvent* event)
{
    emit signalMouseWheel(event);
    // The wheel zooms the plot; the surrounding scroll area must not scroll as well.
    event->accept();
}

void labelclass::mouseReleaseEvent(QMouseEvent* event)
{
    emit signalMouseRelease(event);
}
