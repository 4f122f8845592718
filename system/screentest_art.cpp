/*
 * Paints the small square pictures for the tool bar, the window icon and the mode and sequence
 * buttons. The drawings start from a transparent picture, choose their shapes by number and are
 * returned by value, with nothing kept between calls. An unknown number gives an empty picture for
 * tools and list images, a plain red face for modes and the five-colour run for sequences. Many
 * coordinates are fixed pixels laid out for a size of 24, so changing the size means adjusting the
 * shapes too.
 */
#include "system/screentest_art.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <vector>

namespace qm::system {

namespace {

constexpr int S = SysTest_PictureSize;

QImage blank()
{
    QImage p(S, S, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before shapes that leave parts
    // uncovered are drawn.
    p.fill(Qt::transparent);
    return p;
}

// A small screen: a dark frame on a foot, its face in `face`.
void monitor(QPainter &g, const QColor &face)
{
    g.setPen(QPen(QColor(40, 40, 40), 2));
    g.setBrush(face);
    g.drawRect(2, 3, S - 5, S - 9);
    // The pen stays off and the brush dark when this returns, so a caller that goes on drawing
    // must set its own.
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(40, 40, 40));
    g.drawRect(S / 2 - 2, S - 6, 4, 3);
    g.drawRect(S / 2 - 6, S - 3, 12, 2);
}

// The colour stops of the five sequences (C drawn as red).
std::vector<QColor> stops(int sequence)
{
    // Every list needs at least two colours, since SysTest_SequencePicture divides by the count
    // less one.
    const QColor c(255, 0, 0), black(0, 0, 0), white(255, 255, 255);
    switch (sequence) {
    case 0:
        return {c, black};
    case 1:
        return {white, c};
    case 2:
        return {white, c, black};
    case 3:
        return {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0)};
    default:
        return {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 0, 255),
                QColor(255, 0, 255)};
    }
}

} // namespace

QImage SysTest_ToolPicture(int button)
{
    // Button 8 changes between start and stop; its picture here is the one for a stopped test.
    if (button == 8)
        return SysTest_ListImage(3);
    QImage p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (button) {
    case 1: { // colour: four swatches
        const QColor c[4] = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255), QColor(255, 255, 255)};
        g.setPen(QPen(QColor(60, 60, 60), 1));
        for (int i = 0; i < 4; ++i) {
            g.setBrush(c[i]);
            g.drawRect(2 + (i % 2) * 10, 2 + (i / 2) * 10, 9, 9);
        }
        break;
    }
    case 2: // colour values: red, green and blue bars of three heights
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(255, 0, 0));
        // Top and height are paired so that the bars share a bottom edge: 6 + 16, 11 + 11 and 3 +
        // 19 all give 22.
        g.drawRect(3, 6, 5, S - 8);
        g.setBrush(QColor(0, 200, 0));
        g.drawRect(10, 11, 5, S - 13);
        g.setBrush(QColor(0, 0, 255));
        g.drawRect(17, 3, 5, S - 5);
        break;
    case 3: // grid
        g.fillRect(2, 2, S - 4, S - 4, Qt::black);
        g.setPen(QPen(QColor(255, 0, 0), 1));
        // At size 24 the lines fall at 5, 10, 15 and 20, inside the black field.
        for (int v = 5; v < S - 2; v += 5) {
            g.drawLine(2, v, S - 3, v);
            g.drawLine(v, 2, v, S - 3);
        }
        break;
    case 4: { // effect: concentric rings
        // The gradient's radius of 11 equals that of the disc below, so black is reached just at
        // the rim.
        QRadialGradient r(S / 2.0, S / 2.0, S / 2.0 - 1);
        r.setColorAt(0, QColor(255, 255, 255));
        r.setColorAt(0.5, QColor(255, 0, 0));
        r.setColorAt(1, QColor(0, 0, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(r);
        g.drawEllipse(1, 1, S - 2, S - 2);
        break;
    }
    case 5: // the colour panel away: a triangle pointing up
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(60, 60, 60));
        g.drawPolygon(QPolygonF({QPointF(4, 16), QPointF(S / 2.0, 6), QPointF(S - 4, 16)}));
        break;
    case 6: // the colour under the mouse: a cross-hair over a screen
        monitor(g, QColor(0, 0, 128));
        g.setPen(QPen(QColor(255, 255, 255), 1));
        g.drawLine(4, 10, S - 5, 10);
        g.drawLine(12, 4, 12, S - 8);
        break;
    case 7: // help: a question mark on a disc
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(30, 90, 200));
        g.drawEllipse(2, 2, S - 4, S - 4);
        g.setPen(QPen(QColor(255, 255, 255), 2.5, Qt::SolidLine, Qt::RoundCap));
        g.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, with negative spans clockwise: this one runs
        // from the left point over the top and the right side to the bottom at 12, 13, where the
        // stem begins.
        g.drawArc(QRectF(8, 5, 8, 8), 180 * 16, -270 * 16);
        g.drawLine(QPointF(12, 13), QPointF(12, 15));
        g.drawPoint(QPointF(12, 18.5));
        break;
    default:
        break;
    }
    return p;
}

QImage SysTest_ListImage(int image)
{
    QImage p = blank();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (image) {
    case 1: // the blinking icon: a screen in red, then in blue
        monitor(g, QColor(255, 0, 0));
        break;
    case 2:
        monitor(g, QColor(0, 0, 255));
        break;
    case 3: // start: a green triangle
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0, 170, 0));
        g.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(S - 3, S / 2.0), QPointF(6, S - 3)}));
        break;
    case 4: // stop: a red square
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(210, 0, 0));
        g.drawRoundedRect(QRectF(4, 4, S - 8, S - 8), 2, 2);
        break;
    default:
        break;
    }
    return p;
}

QImage SysTest_ModePicture(int mode)
{
    QImage p = blank();
    QPainter g(&p);
    const QRect face(2, 2, S - 4, S - 4);
    switch (mode) {
    case 1:
    case 2: {
        // Mode 1 runs the colours downwards, which gives horizontal bands; mode 2 runs them to the
        // right.
        QLinearGradient l(face.topLeft(), mode == 1 ? face.bottomLeft() : face.topRight());
        l.setColorAt(0, QColor(255, 0, 0));
        l.setColorAt(1, QColor(0, 0, 0));
        g.fillRect(face, l);
        break;
    }
    case 3:
    case 4: {
        g.fillRect(face, Qt::black);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(Qt::NoBrush);
        for (int k = 1; k <= 3; ++k) {
            // Green rises through 0, 85 and 170, so the rings turn from red to orange outwards. At
            // k = 3 the radii are 9 and 9 for circles, 9 and 6 for ellipses.
            g.setPen(QPen(QColor(255, 85 * (k - 1), 0), 1.5));
            const double rx = 3.0 * k, ry = mode == 3 ? rx : 2.0 * k;
            g.drawEllipse(QPointF(S / 2.0, S / 2.0), rx, ry);
        }
        break;
    }
    default:
        g.fillRect(face, QColor(255, 0, 0));
        break;
    }
    g.setPen(QPen(QColor(60, 60, 60), 1));
    g.setBrush(Qt::NoBrush);
    // A one pixel pen draws a rectangle one pixel wider and higher than its size; the adjustment
    // keeps the frame within the face.
    g.drawRect(face.adjusted(0, 0, -1, -1));
    return p;
}

QImage SysTest_SequencePicture(int sequence)
{
    QImage p = blank();
    QPainter g(&p);
    const QRect face(2, 2, S - 4, S - 4);
    QLinearGradient l(face.topLeft(), face.bottomLeft());
    const std::vector<QColor> c = stops(sequence);
    for (size_t i = 0; i < c.size(); ++i)
        l.setColorAt(double(i) / double(c.size() - 1), c[i]);
    g.fillRect(face, l);
    g.setPen(QPen(QColor(60, 60, 60), 1));
    g.drawRect(face.adjusted(0, 0, -1, -1));
    return p;
}

} // namespace qm::system
