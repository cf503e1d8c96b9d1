#include "labelclass.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWheelEvent>

#include <QHash>

#include <cmath>

namespace {

// The rectangles of a region, with those that lie exactly on top of one
// another in neighbouring bands joined again.
QVector<QRect> joinedBands(const QRegion& region)
{
    QVector<QRect> parts;
    // The part that ends just above a row, by its left and right edges.
    QHash<quint64, int> open;
    const auto key = [](int left, int right, int bottom) {
        return (quint64(quint32(left)) << 40) ^ (quint64(quint32(right)) << 20) ^ quint64(quint32(bottom));
    };
    for (const QRect& r : region) {
        const auto above = open.find(key(r.left(), r.right(), r.top() - 1));
        if (above != open.end() && parts[*above].left() == r.left() && parts[*above].right() == r.right()
            && parts[*above].bottom() == r.top() - 1) {
            const int i = *above;
            open.erase(above);
            parts[i].setBottom(r.bottom());
            open.insert(key(r.left(), r.right(), r.bottom()), i);
            continue;
        }
        open.insert(key(r.left(), r.right(), r.bottom()), parts.size());
        parts.append(r);
    }
    return parts;
}

} // namespace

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
    // Rectangle by rectangle, each under a clip of itself alone: under the
    // clip of the whole region, many rectangles, a copy goes pixel run by
    // pixel run instead of row by row. A region cuts what was asked for into
    // bands, a stem into a piece per band; they are joined again first, so
    // that each clip is one rectangle and each copy is a large one.
    const QVector<QRect> parts = joinedBands(event->region() & picture);
    QPainter painter(this);
    for (const QRect& r : qAsConst(parts)) {
        painter.setClipRect(r);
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
