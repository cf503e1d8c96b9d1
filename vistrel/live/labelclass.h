// The plot's canvas: a label that shows the composed picture and hands its
// mouse and wheel events to the plot instead of handling them itself.
#pragma once

#include <QLabel>
#include <QRect>
#include <QVector>

class QMouseEvent;
class QWheelEvent;

class labelclass : public QLabel
{
    Q_OBJECT

public:
    explicit labelclass(QWidget* parent = nullptr);

    // Shows the canvas. A new list changes a few small parts of a picture
    // that covers most of the screen, so when the canvas has the size and
    // ratio of the one shown, only the given rectangles (canvas pixels) are
    // repainted; otherwise all of it is.
    void showCanvas(const QPixmap& canvas, const QVector<QRect>& changed);
    // Lets go of the label's copy of the canvas without repainting anything,
    // so that the canvas can be painted on without being copied first; the
    // next showCanvas() gives it back.
    void releaseCanvas();

signals:
    void signalMouseDoubleClick(QMouseEvent* event);
    void signalMousePressed(QMouseEvent* event);
    void signalMouseMove(QMouseEvent* event);
    void signalMouseWheel(QWheelEvent* event);
    void signalMouseRelease(QMouseEvent* event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where the label draws a picture of the given size (canvas pixels).
    QRect pictureRect(const QSize& size) const;
    // Sets the label's picture without the repaint of its whole area that
    // QLabel makes for every new picture.
    void setPixmapQuietly(const QPixmap& pixmap);
    // The label's own background, where no picture covers it.
    void paintBackground(const QRegion& region);

    QSize shownSize;
    qreal shownRatio = 0.0;
};
