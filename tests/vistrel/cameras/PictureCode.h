// Pictures that carry a number, readable after a lossy codec: the width is
// split into four vertical bands, band 0 the most significant; each band is
// one base-8 digit, bit 2 red, bit 1 green, bit 0 blue, each channel 0 or 255.
// The loopback RTSP camera (peers/rtsp/rtsp_server.py) draws the same code.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

namespace picturecode {

constexpr int kBands = 4;
constexpr int kModulo = 8 * 8 * 8 * 8;

inline QImage make(int number, int width, int height, QImage::Format format = QImage::Format_RGB888)
{
    QImage image(width, height, format);
    QPainter painter(&image);
    number %= kModulo;
    for (int band = 0; band < kBands; ++band) {
        const int digit = (number >> (3 * (kBands - 1 - band))) & 7;
        const QColor colour(digit & 4 ? 255 : 0, digit & 2 ? 255 : 0, digit & 1 ? 255 : 0);
        const int start = band * width / kBands;
        const int end = (band + 1) * width / kBands;
        painter.fillRect(start, 0, end - start, height, colour);
    }
    return image;
}

// The number in `bands` bands at rows around `rowFraction` of the height;
// -1 for a null image.
inline qint64 readBands(const QImage& picture, double rowFraction, int bands)
{
    if (picture.isNull())
        return -1;
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    const int y0 = qBound(0, int(image.height() * rowFraction), image.height() - 1);
    qint64 number = 0;
    for (int band = 0; band < bands; ++band) {
        const int x0 = (2 * band + 1) * image.width() / (2 * bands);
        long r = 0, g = 0, b = 0, n = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = qBound(0, x0 + dx, image.width() - 1);
                const int y = qBound(0, y0 + dy, image.height() - 1);
                const QRgb px = image.pixel(x, y);
                r += qRed(px);
                g += qGreen(px);
                b += qBlue(px);
                ++n;
            }
        }
        const int digit = (r / n > 127 ? 4 : 0) | (g / n > 127 ? 2 : 0) | (b / n > 127 ? 1 : 0);
        number = number * 8 + digit;
    }
    return number;
}

inline int read(const QImage& picture, double rowFraction = 0.5)
{
    return int(readBands(picture, rowFraction, kBands));
}

// A picture that stands for a lost camera: the last one darkened, so that
// no band reaches full brightness (read near the top, away from its text).
inline bool isMarkedLost(const QImage& picture)
{
    if (picture.isNull())
        return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB888);
    int brightest = 0;
    for (int band = 0; band < kBands; ++band) {
        const QRgb px = image.pixel((2 * band + 1) * image.width() / (2 * kBands), image.height() / 5);
        brightest = qMax(brightest, qMax(qRed(px), qMax(qGreen(px), qBlue(px))));
    }
    return brightest < 170;
}

// Pictures of the loopback camera started with --time-code: the number in
// the upper half, the wall-clock time it was made in the lower half, in
// milliseconds modulo 8^8.
constexpr int kTimeBands = 8;
constexpr qint64 kTimeModulo = qint64(1) << (3 * kTimeBands);

inline int readNumber(const QImage& picture)
{
    return read(picture, 0.25);
}

inline qint64 readTime(const QImage& picture)
{
    return readBands(picture, 0.75, kTimeBands);
}

// How old the picture is at the wall-clock time nowMs (ms since the epoch).
inline qint64 ageMs(const QImage& picture, qint64 nowMs)
{
    const qint64 made = readTime(picture);
    if (made < 0)
        return -1;
    return ((nowMs - made) % kTimeModulo + kTimeModulo) % kTimeModulo;
}

}  // namespace picturecode
