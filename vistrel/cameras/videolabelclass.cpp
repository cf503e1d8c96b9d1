/*
 * Scales each fitted picture from the untouched `pixmap` member, so repeated resizes never
 * compound the loss.
 */
#include "videolabelclass.h"

#include <QResizeEvent>

videolabelclass::videolabelclass(QWidget* parent) : QLabel(parent)
{
    // With the size hint ignored, a fitted picture cannot push the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAlignment(Qt::AlignCenter);
}

void videolabelclass::showPicture()
{
    if (pixmap.isNull()) {
        QLabel::clear();
        return;
    }
    setPixmap(pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

void videolabelclass::clearPicture()
{
    pixmap = QPixmap();
    image = QImage();
    QLabel::clear();
}

void videolabelclass::resizeEvent(QResizeEvent* event)
{
    // A display emptied by QLabel::clear() stays empty on resize, even if `pixmap` still holds a
    // picture.
    if (!QLabel::pixmap(Qt::ReturnByValue).isNull() && !pixmap.isNull())
        setPixmap(pixmap.scaled(event->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
    QLabel::resizeEvent(event);
}
