// Draws the viewer's icons, pictures and the start-up animation into the
// resource folder given on the command line. Everything is drawn here from
// simple shapes so that the resources carry no outside artwork.
#include "GifWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// Set by main() before anything is drawn; save() and splash() put it in front of their relative
// paths.
QString g_root;

using Painter = std::function<void(QPainter&, double s)>;

// Painters work on a 48 x 48 grid whatever the pixel size: at size 64 the scale is 1.33, so grid
// point 24 lands on pixel 32. One set of coordinates thus serves icons of 48, 64 and 128 pixels.
QImage draw(int size, const Painter& paint)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    paint(p, 48.0);
    return img;
}

// path is relative to g_root and its folder must exist already, since the writer creates none. A
// failure is printed and returned, and the caller carries on with the next picture.
bool save(const QImage& img, const QString& path, const char* format)
{
    QImageWriter writer(g_root + QLatin1Char('/') + path, format);
    if (!writer.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

// A rounded tile with a vertical gradient; most icons sit on one.
void tile(QPainter& p, QColor top, QColor bottom)
{
    QLinearGradient g(0, 2, 0, 46);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // The 1.5 wide outline lies half outside the rectangle, from 2.25 to 45.75, and so stays
    // within the 48 grid.
    p.setPen(QPen(bottom.darker(140), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
}

void arrow(QPainter& p, bool up, QColor color)
{
    // Drawn pointing up; the downward one is its mirror image above the bar.
    QPainterPath path;
    path.moveTo(24, 9);
    path.lineTo(37, 23);
    path.lineTo(29, 23);
    path.lineTo(29, 35);
    path.lineTo(19, 35);
    path.lineTo(19, 23);
    path.lineTo(11, 23);
    path.closeSubpath();
    // Maps y to 44 - y: the tip moves from 9 to 35 and the shaft's end from 35 to 9. Both
    // directions fill the same height, and the bar at 38 stays clear of them.
    if (!up)
        path = QTransform(1, 0, 0, -1, 0, 44).map(path);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.fillRect(QRectF(11, 38, 26, 3), color);
}

// Leaves the painter without a pen and with color as its brush; a caller that wants an outline
// afterwards has to set its pen again.
void triangle(QPainter& p, QPointF a, QPointF b, QPointF c, QColor color)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

// Two plug halves; `joined` draws them pushed together.
void plug(QPainter& p, bool joined)
{
    // Apart, the left half ends at 18.5 instead of 21 and the right one begins at 29.5 instead of
    // 27. The outer edges at 8 and 40 do not move, so the cable stubs fit both states.
    const double gap = joined ? 0 : 5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 240, 240));
    p.drawRoundedRect(QRectF(8, 18, 13 - gap / 2, 12), 2, 2);
    p.drawRoundedRect(QRectF(27 + gap / 2, 18, 13 - gap / 2, 12), 2, 2);
    // The prongs start at the left half's moving edge and end at 25 either way: 21 + 4 when
    // joined, 18.5 + 6.5 when apart.
    p.fillRect(QRectF(21 - gap / 2, 20.5, 4 + gap / 2, 2.5), QColor(240, 240, 240));
    p.fillRect(QRectF(21 - gap / 2, 25, 4 + gap / 2, 2.5), QColor(240, 240, 240));
    p.fillRect(QRectF(3, 22.5, 5, 3), QColor(240, 240, 240));
    p.fillRect(QRectF(40, 22.5, 5, 3), QColor(240, 240, 240));
}

// Three arcs at a third, two thirds and the whole of radius, opening upwards from centre, with a
// dot there whose size follows the line width.
void radarMark(QPainter& p, QPointF centre, double radius, QColor color, double width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= 3; ++i) {
        const double r = radius * i / 3.0;
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right: start 45°,
        // span 90°, so the fan is symmetrical about the vertical.
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, width * 1.2, width * 1.2);
}

// Fills x 5 to 43 and y 15 to 35 in the painter's current units. The icon uses it on the 48 grid,
// onvifBadge() directly in pixels.
void camera(QPainter& p, QColor body)
{
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(5, 15, 28, 20), 3, 3);
    // One corner touches the body's right edge at 33 and the other two open away from it. The call
    // also leaves the pen off for the ellipses below.
    triangle(p, QPointF(33, 25), QPointF(43, 17), QPointF(43, 33), body);
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QPointF(15, 25), 5, 5);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QPointF(28, 19), 1.8, 1.8);
}

// Draws and saves the whole table of icons. A failed one makes the result false but does not keep
// the others from being written.
bool icons()
{
    // size is the picture's side in pixels; paint ignores it and draws on draw()'s 48 grid. path
    // also decides the folder, see the loop below the table.
    struct Entry {
        const char* path;
        const char* format;
        int size;
        Painter paint;
    };
    const QColor white(250, 250, 250);
    const Entry entries[] = {
        {"icons/tracker.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(40, 70, 120), QColor(15, 30, 60));
             // With the centre at y 38 and radius 27 the outer arc peaks at y 11, inside the tile.
             radarMark(p, QPointF(24, 38), 27, QColor(90, 230, 120), 2.5);
             p.setBrush(QColor(255, 210, 60));
             // The target lies 7 right of and 18 above the fan's centre, about 19.3 away: between
             // the middle arc (18) and the outer one (27).
             p.drawEllipse(QPointF(31, 20), 2.5, 2.5);
         }},
        {"icons/Play.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(90, 200, 110), QColor(30, 120, 50));
             triangle(p, QPointF(17, 12), QPointF(36, 24), QPointF(17, 36), QColor(250, 250, 250));
         }},
        {"icons/Info.ico", "ico", 48, [](QPainter& p, double) {
             p.setPen(QPen(QColor(20, 60, 140), 1.5));
             // The gradient's centre is up and left of the disc's, which makes the disc look like
             // a ball lit from there.
             QRadialGradient g(20, 16, 26);
             g.setColorAt(0, QColor(120, 170, 250));
             g.setColorAt(1, QColor(30, 80, 180));
             p.setBrush(g);
             p.drawEllipse(QPointF(24, 24), 20, 20);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(250, 250, 250));
             p.drawEllipse(QPointF(24, 14), 3, 3);
             p.drawRoundedRect(QRectF(21, 20, 6, 16), 2, 2);
         }},
        {"icons/Upload.ico", "ico", 48, [white](QPainter& p, double) {
             tile(p, QColor(250, 170, 60), QColor(200, 100, 20));
             arrow(p, true, white);
         }},
        {"icons/Download.ico", "ico", 48, [white](QPainter& p, double) {
             tile(p, QColor(80, 170, 240), QColor(20, 90, 180));
             arrow(p, false, white);
         }},
        {"icons/Close.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(240, 90, 80), QColor(170, 30, 30));
             p.setPen(QPen(QColor(250, 250, 250), 6, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(15, 15), QPointF(33, 33));
             p.drawLine(QPointF(33, 15), QPointF(15, 33));
         }},
        {"icons/Start.ico", "ico", 48, [](QPainter& p, double) {
             p.setPen(QPen(QColor(20, 110, 40), 1.5));
             p.setBrush(QColor(60, 180, 80));
             p.drawEllipse(QPointF(24, 24), 20, 20);
             // The corners' mean x, (18 + 18 + 36) / 3 = 24, puts the triangle's centre of gravity
             // on the disc's centre.
             triangle(p, QPointF(18, 13), QPointF(36, 24), QPointF(18, 35), QColor(250, 250, 250));
         }},
        {"icons/Stop.ico", "ico", 48, [](QPainter& p, double) {
             p.setPen(QPen(QColor(130, 20, 20), 1.5));
             p.setBrush(QColor(210, 50, 50));
             p.drawEllipse(QPointF(24, 24), 20, 20);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(250, 250, 250));
             p.drawRoundedRect(QRectF(15, 15, 18, 18), 2, 2);
         }},
        {"icons/update.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(130, 110, 220), QColor(70, 50, 160));
             p.setPen(QPen(QColor(250, 250, 250), 4, Qt::SolidLine, Qt::FlatCap));
             p.setBrush(Qt::NoBrush);
             // Runs anticlockwise from 60° through 270° to 330° and leaves the upper right open
             // for the arrowhead.
             p.drawArc(QRectF(12, 12, 24, 24), 60 * 16, 270 * 16);
             // Covers the arc's start at about (30, 13.6) and points to the right, so the arrow
             // turns clockwise. The flat pen cap above keeps the line's end hidden under it.
             triangle(p, QPointF(26, 7), QPointF(35, 14), QPointF(25, 18), QColor(250, 250, 250));
         }},
        {"icons/Orvi.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(230, 230, 235), QColor(170, 175, 190));
             p.setPen(QPen(QColor(20, 90, 160), 5));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(24, 24), 12, 12);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(230, 120, 20));
             // 9 right and 9 up is about 12.7 from the centre, so the dot sits on the ring of
             // radius 12.
             p.drawEllipse(QPointF(33, 15), 4, 4);
         }},
        {"icons/Connect.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(90, 200, 110), QColor(30, 120, 50));
             plug(p, true);
         }},
        {"icons/Disconnect.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(240, 90, 80), QColor(170, 30, 30));
             plug(p, false);
         }},
        {"icons/Config.ico", "ico", 48, [](QPainter& p, double) {
             tile(p, QColor(170, 175, 185), QColor(90, 95, 110));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(245, 245, 245));
             for (int i = 0; i < 8; ++i) {
                 // Each tooth is the same rectangle, turned about the icon's centre. Without save
                 // and restore the shifts and turns would add up from tooth to tooth.
                 p.save();
                 p.translate(24, 24);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-3, -16, 6, 8));
                 p.restore();
             }
             // Painted after the teeth: radius 10 covers their inner ends at 8, which joins them
             // to the wheel. The hub hole has to come last.
             p.drawEllipse(QPointF(24, 24), 10, 10);
             p.setBrush(QColor(110, 115, 130));
             p.drawEllipse(QPointF(24, 24), 4.5, 4.5);
         }},
        {"icons/fast_backwrad.png", "png", 64, [](QPainter& p, double) {
             // The exact mirror of fast_forward.png about x 24; a change of shape belongs in both.
             triangle(p, QPointF(24, 10), QPointF(24, 38), QPointF(4, 24), QColor(40, 90, 170));
             triangle(p, QPointF(44, 10), QPointF(44, 38), QPointF(24, 24), QColor(40, 90, 170));
         }},
        {"icons/fast_forward.png", "png", 64, [](QPainter& p, double) {
             triangle(p, QPointF(4, 10), QPointF(4, 38), QPointF(24, 24), QColor(40, 90, 170));
             triangle(p, QPointF(24, 10), QPointF(24, 38), QPointF(44, 24), QColor(40, 90, 170));
         }},
        {"icons/button_skip_music_play_backward_first-512.png", "png", 128, [](QPainter& p, double) {
             p.fillRect(QRectF(8, 10, 5, 28), QColor(40, 90, 170));
             // The tip stops at 14, one unit short of the bar's edge at 13, so that the two stay
             // separate shapes.
             triangle(p, QPointF(40, 10), QPointF(40, 38), QPointF(14, 24), QColor(40, 90, 170));
         }},
        {"icons/warning-icon.png", "png", 64, [](QPainter& p, double) {
             // Built by hand because triangle() draws no outline; the round join softens the three
             // outlined corners.
             QPainterPath path;
             path.moveTo(24, 4);
             path.lineTo(45, 42);
             path.lineTo(3, 42);
             path.closeSubpath();
             p.setPen(QPen(QColor(60, 40, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(QColor(255, 200, 30));
             p.drawPath(path);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(40, 30, 0));
             p.drawRoundedRect(QRectF(21.5, 15, 5, 16), 2, 2);
             p.drawEllipse(QPointF(24, 36), 2.8, 2.8);
         }},
        {"icons/player_record.png", "png", 64, [](QPainter& p, double) {
             QRadialGradient g(19, 18, 24);
             g.setColorAt(0, QColor(255, 120, 110));
             g.setColorAt(1, QColor(190, 20, 20));
             p.setPen(QPen(QColor(120, 10, 10), 1.5));
             p.setBrush(g);
             p.drawEllipse(QPointF(24, 24), 17, 17);
         }},
        {"camera-626069.ico", "ico", 48, [](QPainter& p, double) { camera(p, QColor(60, 65, 80)); }},
        {"Search.ico", "ico", 48, [](QPainter& p, double) {
             p.setPen(QPen(QColor(60, 65, 80), 5));
             p.setBrush(QColor(210, 235, 255));
             p.drawEllipse(QPointF(20, 20), 12, 12);
             p.setPen(QPen(QColor(60, 65, 80), 7, Qt::SolidLine, Qt::RoundCap));
             // Starts at the ring's lower right edge, where 20 + 12 · cos 45° is about 28.5, so no
             // gap shows between glass and handle.
             p.drawLine(QPointF(29, 29), QPointF(41, 41));
         }},
    };
    bool ok = true;
    for (const Entry& e : entries) {
        QString path = QString::fromLatin1(e.path);
        // Entries outside icons/ belong to the camera pictures: Search.ico is written as
        // cameras/Search.ico.
        if (!path.startsWith(QLatin1String("icons/")))
            path.prepend(QLatin1String("cameras/"));
        // save() stands before ok on purpose: the other way round, the first failure would skip
        // all the icons after it.
        ok = save(draw(e.size, e.paint), path, e.format) && ok;
    }
    return ok;
}

// Takes its size from the box's height and sits at its left edge; the width plays no part. A box
// at (10, 20) of height 100 gives centre (60, 70), radius 50, a white disc of 27.5 and a dot of 14
// at (95, 35), all within the square.
void logoMark(QPainter& p, const QRectF& box)
{
    const double r = box.height() / 2;
    const QPointF c(box.left() + r, box.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 90, 160));
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(c, r * 0.55, r * 0.55);
    p.setBrush(QColor(230, 120, 20));
    p.drawEllipse(QPointF(c.x() + r * 0.7, c.y() - r * 0.7), r * 0.28, r * 0.28);
}

// Both versions share size and positions, so one can replace the other without moving the sharp
// drawing.
QImage logo(bool shadow)
{
    QImage img(420, 140, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, not points, keeps the lettering independent of the screen's resolution.
    font.setPixelSize(86);
    font.setBold(true);
    // The shadow goes first so that the sharp drawing covers it. Shifted by 5, the text box ends
    // at 420 and 135, still within the picture.
    if (shadow) {
        p.translate(5, 5);
        p.setOpacity(0.3);
        logoMark(p, QRectF(10, 20, 100, 100));
        p.setPen(Qt::black);
        p.setFont(font);
        p.drawText(QRectF(125, 10, 290, 120), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ORVI"));
        // Shift and opacity must both be undone, or the real logo would come out displaced and
        // faint as well.
        p.resetTransform();
        p.setOpacity(1);
    }
    logoMark(p, QRectF(10, 20, 100, 100));
    p.setPen(QColor(20, 90, 160));
    p.setFont(font);
    p.drawText(QRectF(125, 10, 290, 120), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ORVI"));
    return img;
}

// Laid out in pixels without draw(), because the badge is not square.
QImage onvifBadge()
{
    QImage img(160, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 60, 100), 2));
    p.setBrush(QColor(235, 240, 250));
    // The 2 wide outline is centred on this rectangle and so reaches exactly to the picture's
    // edges, 0 to 160 and 0 to 64.
    p.drawRoundedRect(QRectF(1, 1, 158, 62), 10, 10);
    p.save();
    // Moves the camera to x 11 to 49, left of the lettering that begins at 56. The restore below
    // brings back the badge's own coordinates for the text.
    p.translate(6, 8);
    p.scale(1.0, 1.0);
    camera(p, QColor(40, 60, 100));
    p.restore();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(40, 60, 100));
    p.drawText(QRectF(56, 0, 100, 64), Qt::AlignCenter, QStringLiteral("ONVIF"));
    return img;
}

// The start-up animation: a radar fan sweeps over a dark field, targets light
// up as the beam passes them, and the program's name appears.
bool splash()
{
    // An odd number of frames lets one of them, frame 60, fall exactly on the turning point; 121
    // frames of 50 ms last about 6 seconds.
    const int w = 480, h = 270, frames = 121;
    // The code below picks colours by position in this list, so its order matters. The smooth
    // edges Qt paints are mapped to the nearest of these 16 when a frame is added.
    const QVector<QRgb> palette = {
        qRgb(8, 18, 36),    qRgb(16, 40, 70),   qRgb(20, 70, 60),   qRgb(30, 120, 80),
        qRgb(60, 200, 110), qRgb(150, 255, 170), qRgb(250, 250, 250), qRgb(150, 170, 200),
        qRgb(255, 200, 60), qRgb(230, 120, 20), qRgb(60, 110, 170), qRgb(40, 60, 100),
        qRgb(200, 60, 60),  qRgb(100, 130, 160), qRgb(12, 28, 52),   qRgb(0, 0, 0)};
    GifWriter gif(w, h, palette);
    // 20 pixels above the lower edge; with radius 200 the outermost arc peaks at y 50.
    const QPointF origin(w / 2.0, h - 20.0);
    const double radius = 200;
    // x is a direction, 50° to the right of vertical per unit, and y a fraction of the radius.
    // (-0.9, 0.55) lies at 135°, 110 pixels out. Directions have to stay between 30° and 150° for
    // the beam to reach them.
    const QList<QPointF> targets = {{-0.9, 0.55}, {-0.35, 0.8}, {0.2, 0.45}, {0.65, 0.7}, {1.1, 0.9}};
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(44);
    title.setBold(true);
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(16);

    for (int f = 0; f < frames; ++f) {
        QImage img(w, h, QImage::Format_RGB32);
        // Every frame is drawn afresh and in full, as a new QImage holds no defined pixels; the
        // GIF writer works out what changed.
        img.fill(palette[0]);
        QPainter p(&img);
        // The beam goes from the left edge (150°) to the right one (30°) and back.
        const double t = f / double(frames - 1);
        // Rises from 0 to 1 and falls back: frame 30 gives 0.5 and a beam at 90°, frame 60 gives 1
        // and 30°, frame 120 is at 150° again.
        const double phase = t < 0.5 ? t * 2 : 2 - t * 2;
        const double beam = qDegreesToRadians(150.0 - 120.0 * phase);

        p.setPen(QPen(QColor(palette[1]), 1));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 4; ++i) {
            const double r = radius * i / 4;
            p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
        }
        for (int a = 30; a <= 150; a += 30) {
            const double ra = qDegreesToRadians(double(a));
            // The sine is negated because y grows downwards on the picture while angles are
            // counted upwards.
            p.drawLine(origin, origin + QPointF(std::cos(ra), -std::sin(ra)) * radius);
        }
        p.setPen(QPen(QColor(palette[4]), 2));
        p.drawLine(origin, origin + QPointF(std::cos(beam), -std::sin(beam)) * radius);

        for (int i = 0; i < targets.size(); ++i) {
            // The first target, at 135°, lights up in frame 8 and the last, at 35°, in frame 58,
            // shortly before the beam turns.
            const double ta = qDegreesToRadians(90.0 - targets[i].x() * 50);
            const QPointF at = origin + QPointF(std::cos(ta), -std::sin(ta)) * radius * targets[i].y();
            // A target stays lit once the beam has passed it on the way out.
            const bool seen = t >= 0.5 || beam <= ta;
            if (!seen)
                continue;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(palette[i % 2 ? 8 : 5]));
            p.drawEllipse(at, 4, 4);
        }

        // The name appears after 2 seconds and the line below it after 3, when the beam turns;
        // both then stay to the end.
        if (f >= 40) {
            p.setFont(title);
            p.setPen(QColor(palette[6]));
            p.drawText(QRectF(0, 40, w, 60), Qt::AlignCenter, QStringLiteral("Vistrel"));
        }
        if (f >= 60) {
            p.setFont(sub);
            p.setPen(QColor(palette[7]));
            p.drawText(QRectF(0, 98, w, 24), Qt::AlignCenter, QStringLiteral("VRD-5300 target viewer"));
        }
        // Painting has to be finished before the picture is handed on to be read.
        p.end();
        gif.addFrame(img, 50);
    }
    QFile file(g_root + QStringLiteral("/intro/logo.gif"));
    // The file is opened first, so finish() is called only when there is somewhere to write to.
    if (!file.open(QIODevice::WriteOnly) || file.write(gif.finish()) < 0) {
        std::fprintf(stderr, "cannot write intro/logo.gif\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object, so it comes before any picture. It also takes
    // Qt's own options, such as -platform, out of argc and argv, which is why the count is checked
    // afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESOURCE-FOLDER\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent folders too and accepts folders that exist. It must precede the
    // saving, which creates none.
    for (const char* sub : {"icons", "intro", "cameras"})
        QDir(g_root).mkpath(QString::fromLatin1(sub));
    // Each step is run before its result is joined with ok, so one failure does not stop the rest.
    // The exit code is 1 if any of them failed, against 2 for a wrong call.
    bool ok = icons();
    ok = save(logo(false), QStringLiteral("icons/Logo Orvi cmyk__ohne_Schatten.png"), "png") && ok;
    ok = save(logo(true), QStringLiteral("icons/Logo Orvi cmyk.png"), "png") && ok;
    ok = save(onvifBadge(), QStringLiteral("cameras/ONVIF.png"), "png") && ok;
    ok = splash() && ok;
    return ok ? 0 : 1;
}
