// Minimal animated-GIF writer: a fixed global palette, one LZW-coded image per
// frame, and only the rectangle that changed since the previous frame, so that
// an animation with a mostly still background stays small.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

class GifWriter
{
public:
    // palette: at most 256 colours; every frame is mapped onto it.
    GifWriter(int width, int height, const QVector<QRgb>& palette);

    // delayMs is rounded to the format's 10 ms steps.
    void addFrame(const QImage& frame, int delayMs);
    QByteArray finish();

private:
    QImage toIndexed(const QImage& frame) const;
    void writeImage(const QImage& indexed, const QRect& rect, int delayMs);
    static QByteArray lzw(const QByteArray& pixels, int minCodeSize);

    int m_width;
    int m_height;
    QVector<QRgb> m_palette;
    int m_bits = 1;
    QByteArray m_out;
    QImage m_previous;
};
