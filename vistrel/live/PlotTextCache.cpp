/*
 * Lays out a text on first use and returns the stored entry afterwards. The reference holds only
 * until the next call, which may empty the cache.
 */
#include "PlotTextCache.h"

#include <QFontMetricsF>

#include <algorithm>

QFont PlotTextCache::font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("times"));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setPixelSize(std::max(1, pixelSize));
    return f;
}

const PlotTextCache::Entry& PlotTextCache::entry(const QFont& font, const QString& text)
{
    // Only size and weight enter the key (12 pixels bold gives 25), so fonts passed in must not
    // differ otherwise.
    const QPair<int, QString> key(font.pixelSize() * 2 + (font.bold() ? 1 : 0), text);
    auto it = entries.constFind(key);
    if (it != entries.constEnd())
        return *it;
    if (entries.size() >= maxEntries)
        entries.clear();
    Entry e;
    e.text.setText(text);
    e.text.setTextFormat(Qt::PlainText);
    const QFontMetricsF metrics(font);
    e.ascent = metrics.ascent();
    const QRectF box(0.0, -metrics.ascent(), metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
    const int margin = 2 + font.pixelSize() / 8;
    // Joins glyph bounds and advance box, since glyphs can overhang either; 16 pixels adds a
    // margin of 4.
    e.ink = metrics.boundingRect(text).united(box).toAlignedRect().adjusted(-margin, -margin, margin, margin);
    return *entries.insert(key, e);
}
