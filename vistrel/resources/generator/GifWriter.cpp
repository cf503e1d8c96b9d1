/*
 * Builds an animated GIF in memory, in m_out, which the constructor starts with the header and
 * colour table. addFrame() turns a picture into palette indexes, compares them with m_previous and
 * has writeImage() append the differing rectangle, packed by lzw(). m_previous is what a player
 * shows at that moment, so a partial picture laid over it gives the full new one. Frames must
 * therefore come in display order, and finish() comes once, after the last of them.
 */
#include "GifWriter.h"

#include <QHash>

namespace {

// Low byte first, as GIF stores its numbers: 480 (0x01E0) becomes E0 01.
void putWord(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Packs variable-width codes least significant bit first, as the format wants.
class BitPacker
{
public:
    void put(int code, int width)
    {
        // Fewer than 8 bits are left over from the last call, so even a 12-bit code fills at most
        // 19 of the 32. Code 16 then code 3, both 5 bits wide, give 16 + (3 << 5) = 0x70 as the
        // first byte, with 2 bits waiting.
        m_acc |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_acc & 0xFF));
            m_acc >>= 8;
            m_count -= 8;
        }
    }
    QByteArray take()
    {
        // The last byte is filled up with zero bits; without this step the end code could be lost.
        if (m_count > 0)
            m_bytes.append(char(m_acc & 0xFF));
        m_acc = 0;
        m_count = 0;
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_acc = 0;
    int m_count = 0;
};

} // namespace

GifWriter::GifWriter(int width, int height, const QVector<QRgb>& palette)
    : m_width(width), m_height(height), m_palette(palette)
{
    // The format knows only tables of 2, 4, 8 ... 256 colours, so the palette is padded with
    // black: 5 colours give m_bits 3 and 8 entries.
    while ((1 << m_bits) < m_palette.size())
        ++m_bits;
    while (m_palette.size() < (1 << m_bits))
        m_palette.append(qRgb(0, 0, 0));

    m_out.append("GIF89a");
    putWord(m_out, m_width);
    putWord(m_out, m_height);
    m_out.append(char(0x80 | ((m_bits - 1) << 4) | (m_bits - 1))); // global table
    m_out.append(char(0)); // background index
    m_out.append(char(0)); // aspect
    for (QRgb c : m_palette) {
        m_out.append(char(qRed(c)));
        m_out.append(char(qGreen(c)));
        m_out.append(char(qBlue(c)));
    }
}

QImage GifWriter::toIndexed(const QImage& frame) const
{
    QImage indexed(m_width, m_height, QImage::Format_Indexed8);
    indexed.setColorTable(m_palette);
    const QImage src = frame.convertToFormat(QImage::Format_RGB32);
    // Remembers the index found for each colour, so the search through the palette runs once per
    // distinct colour and not once per pixel.
    QHash<QRgb, uchar> cache;
    for (int y = 0; y < m_height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* dst = indexed.scanLine(y);
        for (int x = 0; x < m_width; ++x) {
            const QRgb c = line[x] | 0xFF000000u;
            auto hit = cache.constFind(c);
            if (hit != cache.constEnd()) {
                dst[x] = *hit;
                continue;
            }
            int best = 0;
            int bestDist = INT_MAX;
            for (int i = 0; i < m_palette.size(); ++i) {
                const int dr = qRed(c) - qRed(m_palette[i]);
                const int dg = qGreen(c) - qGreen(m_palette[i]);
                const int db = qBlue(c) - qBlue(m_palette[i]);
                const int d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lowest index on a tie, so a padding black never
                // replaces an equal colour of the caller's.
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
            cache.insert(c, uchar(best));
            dst[x] = uchar(best);
        }
    }
    return indexed;
}

void GifWriter::addFrame(const QImage& frame, int delayMs)
{
    // Scaling to the exact size, without keeping the aspect ratio, guarantees toIndexed() enough
    // rows and columns to read.
    const QImage indexed = toIndexed(frame.scaled(m_width, m_height));
    QRect changed(0, 0, m_width, m_height);
    if (!m_previous.isNull()) {
        int left = m_width, right = -1, top = m_height, bottom = -1;
        for (int y = 0; y < m_height; ++y) {
            const uchar* a = indexed.constScanLine(y);
            const uchar* b = m_previous.constScanLine(y);
            for (int x = 0; x < m_width; ++x) {
                if (a[x] != b[x]) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        }
        // An unchanged frame still needs one pixel to carry its delay.
        changed = right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
    }
    writeImage(indexed, changed, delayMs);
    m_previous = indexed;
}

void GifWriter::writeImage(const QImage& indexed, const QRect& rect, int delayMs)
{
    // Graphic control extension: keep the previous frame below (disposal 1).
    m_out.append(char(0x21));
    m_out.append(char(0xF9));
    m_out.append(char(4));
    m_out.append(char(1 << 2));
    // Rounded to hundredths of a second: 44 ms gives 4, 45 ms gives 5.
    putWord(m_out, (delayMs + 5) / 10);
    m_out.append(char(0));
    m_out.append(char(0));

    m_out.append(char(0x2C));
    putWord(m_out, rect.x());
    putWord(m_out, rect.y());
    putWord(m_out, rect.width());
    putWord(m_out, rect.height());
    m_out.append(char(0)); // no local table, not interlaced

    QByteArray pixels;
    pixels.reserve(rect.width() * rect.height());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        pixels.append(reinterpret_cast<const char*>(indexed.constScanLine(y)) + rect.x(), rect.width());

    // GIF allows no code size below 2, even for a two-colour palette.
    const int minCodeSize = qMax(2, m_bits);
    m_out.append(char(minCodeSize));
    const QByteArray data = lzw(pixels, minCodeSize);
    // Image data goes out in blocks of at most 255 bytes, each after its length; the zero byte
    // behind the loop ends the list.
    for (int i = 0; i < data.size(); i += 255) {
        const int n = qMin(255, data.size() - i);
        m_out.append(char(n));
        m_out.append(data.constData() + i, n);
    }
    m_out.append(char(0));
}

QByteArray GifWriter::lzw(const QByteArray& pixels, int minCodeSize)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    BitPacker out;
    QHash<quint32, int> dict; // (prefix code << 8 | byte) -> code
    int width = minCodeSize + 1;
    int next = endCode + 1;
    out.put(clearCode, width);
    if (pixels.isEmpty()) {
        out.put(endCode, width);
        return out.take();
    }
    int prefix = uchar(pixels[0]);
    for (int i = 1; i < pixels.size(); ++i) {
        const uchar k = uchar(pixels[i]);
        const quint32 key = (quint32(prefix) << 8) | k;
        auto hit = dict.constFind(key);
        if (hit != dict.constEnd()) {
            prefix = *hit;
            continue;
        }
        out.put(prefix, width);
        if (next < 4096) {
            dict.insert(key, next++);
            // The decoder learns each entry one code later than it is made here, so the width
            // grows only once the code 1 << width itself is assigned. With 16 colours entries
            // start at 18 and width 5; assigning 32 makes next 33, and width becomes 6.
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            // All 4096 codes are taken: the clear code, still at the old width, makes the decoder
            // start over together with this dictionary.
            out.put(clearCode, width);
            dict.clear();
            width = minCodeSize + 1;
            next = endCode + 1;
        }
        prefix = k;
    }
    out.put(prefix, width);
    out.put(endCode, width);
    return out.take();
}

QByteArray GifWriter::finish()
{
    m_out.append(char(0x3B));
    return m_out;
}
