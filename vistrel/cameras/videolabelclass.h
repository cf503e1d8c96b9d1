// A label that keeps the last picture unscaled and shows it fitted to its own
// size, starting again from the unscaled picture on every resize.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>

class videolabelclass : public QLabel
{
    Q_OBJECT

public:
    explicit videolabelclass(QWidget* parent = nullptr);

    // Written by the label's owner; `image` is the RGB888 copy the recording
    // video is made from.
    QPixmap pixmap;
    QImage image;

    // Shows `pixmap` fitted to the label (aspect ratio kept, fast scaling).
    void showPicture();
    // Empties the display and both members.
    void clearPicture();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
