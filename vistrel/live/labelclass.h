// The plot's canvas: a label that hands its mouse and wheel events to the
// plot instead of handling them itself.
#pragma once

#include <QLabel>

class QMouseEvent;
class QWheelEvent;

class labelclass : public QLabel
{
    Q_OBJECT

public:
    explicit labelclass(QWidget* parent = nullptr);

signals:
    void signalMouseDoubleClick(QMouseEvent* event);
    void signalMousePressed(QMouseEvent* event);
    void signalMouseMove(QMouseEvent* event);
    void signalMouseWheel(QWheelEvent* event);
    void signalMouseRelease(QMouseEvent* event);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
