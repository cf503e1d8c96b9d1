// The plot draws the same few short texts over and over (labels, tick
// numbers); laying each out once per font saves most of the drawing time.
#pragma once

#include <QFont>
#include <QHash>
#include <QPair>
#include <QRect>
#include <QStaticText>
#include <QString>

class PlotTextCache
{
public:
    struct Entry {
        QStaticText text;
        qreal ascent = 0.0;
        QRect ink; // relative to the baseline point, with room to spare
    };

    // The plot's font: "times" at a pixel size of at least 1.
    static QFont font(int pixelSize, bool bold = false);

    const Entry& entry(const QFont& font, const QString& text);

private:
    static constexpr int maxEntries = 4096;
    QHash<QPair<int, QString>, Entry> entries;
};
