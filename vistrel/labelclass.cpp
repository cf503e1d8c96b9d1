#include "labelclass.h"

#include <QMouseEvent>
#include <QWheelEvent>

labelclass::labelclass(QWidget* parent)
    : QLabel(parent)
{
}

// The events stay accepted and go no further: the surrounding scroll area
// must not scroll on the wheel the plot uses for zooming.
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
}

void labelclass::mouseReleaseEvent(QMouseEvent* event)
{
    emit signalMouseRelease(event);
}
