#include "labelclass.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

#include <cmath>

labelclass::labelclass(QWidget* parent)
    : QLabel(parent)
{
    // The label paints every pixel of itself: the canvas, and its own
    // background around it. Nothing behind it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect labelclass::pictureRect(const QSize& size) const
{
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    return QStyle::alignedRect(layoutDirection(), QStyle::visualAlignment(layoutDirection(), alignment()), size, area);
}

void labelclass::setPixmapQuietly(const QPixmap& pixmap)
{
    // Repaints asked for while updates are off are dropped; a label whose
    // updates someone else switched off is repainted whole when they are
    // switched on again anyway.
    if (!updatesEnabled()) {
        setPixmap(pixmap);
        return;
    }
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setPixmap(pixmap);
    setAttribute(Qt::WA_UpdatesDisabled, false);
}

void labelclass::releaseCanvas()
{
    setPixmapQuietly(QPixmap());
}

void labelclass::showCanvas(const QPixmap& canvas, const QVector<QRect>& changed)
{
    const qreal ratio = canvas.devicePixelRatio();
    const QSize size = canvas.size() / ratio;
    if (size != shownSize || ratio != shownRatio) {
        shownSize = size;
        shownRatio = ratio;
        setPixmap(canvas);
        return;
    }
    setPixmapQuietly(canvas);
    const QPoint origin = pictureRect(size).topLeft();
    QRegion region;
    for (const QRect& r : changed)
        region += r.translated(origin);
    update(region);
}

void labelclass::paintEvent(QPaintEvent* event)
{
    const QPixmap shown = pixmap(Qt::ReturnByValue);
    // A disabled label greys its picture; a frame, scaling or a screen ratio
    // that is no whole number leaves it to QLabel's painting of all of it.
    const qreal ratio = shown.devicePixelRatio();
    if (shown.isNull() || !isEnabled() || frameWidth() != 0 || hasScaledContents() || ratio != std::floor(ratio)) {
        paintBackground(event->region());
        QLabel::paintEvent(event);
        return;
    }
    const QRect picture = pictureRect(shown.size() / ratio);
    paintBackground(event->region() - picture);
    // Rectangle by rectangle: a picture drawn under a clip of many
    // rectangles costs as much as all of it.
    QPainter painter(this);
    for (const QRect& r : event->region() & picture) {
        const QRect source = QRectF(QPointF(r.topLeft() - picture.topLeft()) * ratio, QSizeF(r.size()) * ratio)
                                 .toAlignedRect()
                             & shown.rect();
        painter.drawPixmap(QRectF(r), shown, QRectF(source));
    }
}

void labelclass::paintBackground(const QRegion& region)
{
    if (region.isEmpty())
        return;
    // What the widget's own background painting would have put there.
    QPainter painter(this);
    painter.setClipRegion(region);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    if (testAttribute(Qt::WA_StyledBackground)) {
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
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
