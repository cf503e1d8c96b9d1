#include "lostCameraPicture.h"

#include <QFont>
#include <QPainter>

QString cameraLostText()
{
    return QStringLiteral("Camera connection lost");
}

QString cameraConnectingText()
{
    return QStringLiteral("Connecting...");
}

QImage lostCameraPicture(const QImage& last)
{
    // The copy may still share its data with `last`; QImage detaches it when painted on, so the
    // caller's picture stays as it was.
    QImage picture = last.isNull() ? QImage(640, 360, QImage::Format_RGB888)
                                   : last.convertToFormat(QImage::Format_RGB888);
    if (last.isNull())
        picture.fill(QColor(48, 48, 48));
    QPainter painter(&picture);
    // Darkened to well under half, so that it cannot be taken for a live picture.
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 150));
    QFont font = painter.font();
    // 360 rows give 30 pixels; 96 rows give 10, not 8.
    font.setPixelSize(qMax(10, picture.height() / 12));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, cameraLostText());
    return picture;
}
