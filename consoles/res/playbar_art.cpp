/*
 * Paints the play bar's pictures at run time, so that no image files are needed. The skin is one
 * united outline filled over the key colour without smoothing, while the keys, animation frames
 * and icons are smoothed. Each call makes a new picture, and no state is shared between calls.
 */
#include "consoles/res/playbar_art.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace qm::consoles {

namespace {

constexpr int Width = 250;
constexpr int Height = 40;

QColor keyColor()
{
    // Red sits in the lowest byte: 0x004080 gives 0x80 = 128, then 0x40 = 64, then 0.
    return QColor(PlayBar_KeyColor & 0xFF, (PlayBar_KeyColor >> 8) & 0xFF, (PlayBar_KeyColor >> 16) & 0xFF);
}

// The outline is drawn without smoothing: every pixel is either the key
// colour or the bar's own, so the cut follows the outline exactly.
QPainterPath body()
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill); // the parts overlap: their union
    p.addRoundedRect(QRectF(2, 4, Width - 4, Height - 6), 12, 12);
    // The circle fills all 40 rows, so it stands out above and below the bar, which covers rows 4
    // to 38.
    p.addEllipse(QRectF(50, 0, 40, 40));
    // Tabs behind the page counter and the exit key, which rise above the bar.
    p.addRoundedRect(QRectF(6, 0, 42, 18), 5, 5);
    p.addRoundedRect(QRectF(83, 0, 20, 16), 5, 5);
    // Merges the overlapping parts into a single outline without inner edges.
    return p.simplified();
}

// Coordinates assume a 16 x 16 picture. An unknown key draws nothing.
void glyph(QPainter &g, int key, const QColor &ink)
{
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    switch (key) {
    case 0: // play
        g.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
        break;
    case 1: // pause
        g.drawRect(3, 2, 4, 12);
        g.drawRect(9, 2, 4, 12);
        break;
    case 2: // stop
        g.drawRect(3, 3, 10, 10);
        break;
    case 3: // page back
        g.drawPolygon(QPolygonF({QPointF(2, 8), QPointF(8, 2), QPointF(8, 14)}));
        g.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(14, 2), QPointF(14, 14)}));
        break;
    case 4: // page forward
        g.drawPolygon(QPolygonF({QPointF(14, 8), QPointF(8, 2), QPointF(8, 14)}));
        g.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(2, 2), QPointF(2, 14)}));
        break;
    case 5: { // close: a cross
        QPen pen(ink, 3);
        g.setPen(pen);
        g.drawLine(4, 4, 12, 12);
        g.drawLine(12, 4, 4, 12);
        break;
    }
    case 6: // minimise: a bar at the bottom
        g.drawRect(3, 7, 10, 3);
        break;
    case 7: { // exit: a switch sign
        QPen pen(ink, 2);
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        // Qt counts in sixteenths of a degree, anticlockwise from three o'clock: from 120 over 300
        // degrees ends at 60, leaving a gap at the top for the upright line.
        g.drawArc(QRectF(3, 4, 10, 10), 120 * 16, 300 * 16);
        g.drawLine(8, 2, 8, 8);
        break;
    }
    case 8: // tools: three dots
        for (int x : {2, 7, 12})
            g.drawEllipse(QRectF(x, 6, 3, 3));
        break;
    default:
        break;
    }
}

} // namespace

QImage PlayBar_Skin()
{
    QImage img(Width, Height, QImage::Format_RGB32);
    img.fill(keyColor());
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing, false);
    // Red runs from 70 down to 20 and never reaches the key colour's 128, so no pixel inside the
    // outline can be cut out by mistake.
    QLinearGradient shade(0, 0, 0, Height);
    shade.setColorAt(0, QColor(70, 80, 96));
    shade.setColorAt(1, QColor(20, 24, 32));
    g.setPen(Qt::NoPen);
    g.setBrush(shade);
    g.drawPath(body());
    return img;
}

QPixmap PlayBar_KeyPicture(int key, bool hover)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing, true);
    if (hover) {
        g.setPen(Qt::NoPen);
        // A faint white plate, 60 of 255 opaque, laid before the sign so that it stays behind it.
        g.setBrush(QColor(255, 255, 255, 60));
        g.drawRoundedRect(QRectF(0, 0, 16, 16), 3, 3);
    }
    glyph(g, key, hover ? QColor(255, 210, 60) : QColor(225, 230, 240));
    return pm;
}

QPixmap PlayBar_MovePicture(int frame)
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing, true);
    // The 3 pixel pen reaches from 1.5 to 38.5, so the ring is not clipped. Any frame but 0 is
    // green.
    g.setPen(QPen(frame == 0 ? QColor(90, 110, 140) : QColor(60, 170, 90), 3));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRectF(3, 3, 34, 34));
    return pm;
}

QPixmap PlayBar_Icon(int phase)
{
    QPixmap pm(32, 32);
    // Filled completely, unlike the keys and animation frames, which keep a transparent ground.
    pm.fill(phase == 0 ? QColor(30, 40, 60) : QColor(60, 170, 90));
    QPainter g(&pm);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(240, 240, 240));
    g.drawPolygon(QPolygonF({QPointF(10, 6), QPointF(26, 16), QPointF(10, 26)}));
    return pm;
}

} // namespace qm::consoles
