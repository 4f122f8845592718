/*
 * Paints the controller window's small pictures with QPainter, so no image files are needed. Each
 * public function passes a drawing callback to drawn(), which prepares a transparent square with a
 * common pen and runs the callback at once. The tool bar's faces go through face(), which picks
 * the shapes by button number and shares the small helpers for displays, rows of lines and arrows.
 * Pictures are not cached: each call paints anew. As they are pixmaps, the GUI application must
 * exist first.
 */
#include "net/controller/toolicons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>

namespace qm::netctl {

namespace {

// The coordinates in face() are written for this size. A larger value would widen the canvas but
// not the shapes.
constexpr int Face = 24; // tool bar faces are drawn at 24 x 24 pixels

const QColor Ink(60, 64, 72);
const QColor Accent(30, 110, 200);
const QColor Paper(250, 250, 250);

QPixmap drawn(int size, const std::function<void(QPainter &)> &draw)
{
    QPixmap pm(size, size);
    // A new pixmap's content is undefined, so it has to be cleared before anything is painted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return pm;
}

// A display: its frame with a light face and a foot.
void monitor(QPainter &p, const QRectF &r)
{
    // The brush stays set to the light colour after the call, so a caller that wants another fill
    // must set it afterwards. The foot reaches 3 pixels below the frame, and r has to leave room
    // for it.
    p.setBrush(Paper);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.drawLine(QPointF(r.center().x(), r.bottom()), QPointF(r.center().x(), r.bottom() + 3));
    p.drawLine(QPointF(r.center().x() - 4, r.bottom() + 3), QPointF(r.center().x() + 4, r.bottom() + 3));
}

void lines(QPainter &p, qreal left, qreal right, qreal top, int count, qreal step)
{
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// The head's strokes start 4 pixels left of the tip, so x1 must lie to the right of x0.
void arrowRight(QPainter &p, qreal x0, qreal x1, qreal y)
{
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    p.drawLine(QPointF(x1 - 4, y - 4), QPointF(x1, y));
    p.drawLine(QPointF(x1 - 4, y + 4), QPointF(x1, y));
}

// Later shapes cover earlier ones, so the order within a case matters. Pen and brush changes need
// no undoing, as each picture has its own painter.
void face(int button, QPainter &p)
{
    switch (button) {
    case 1: // the player tree
        p.setBrush(Accent);
        p.drawRect(QRectF(3, 3, 6, 5));
        p.drawRect(QRectF(13, 10, 6, 4));
        p.drawRect(QRectF(13, 17, 6, 4));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(6, 8), QPointF(6, 19));
        p.drawLine(QPointF(6, 12), QPointF(13, 12));
        p.drawLine(QPointF(6, 19), QPointF(13, 19));
        break;
    case 2: // the player list
        p.setBrush(Accent);
        for (int i = 0; i < 4; ++i)
            p.drawEllipse(QPointF(5, 5 + i * 5), 1.5, 1.5);
        // The rows fall at 5, 10, 15 and 20, level with the four dots.
        lines(p, 9, 21, 5, 4, 5);
        break;
    case 4: // the groups and players: two people
        p.setBrush(Paper);
        p.drawEllipse(QPointF(8, 8), 3, 3);
        p.drawEllipse(QPointF(16, 8), 3, 3);
        // Qt counts angles in sixteenths of a degree, so this is the upper half of the circle: the
        // shoulders, from 13 down to 19. The rectangle's lower part, beyond the canvas, stays
        // undrawn.
        p.drawChord(QRectF(2, 13, 12, 12), 0, 180 * 16);
        p.setBrush(Accent);
        p.drawChord(QRectF(10, 13, 12, 12), 0, 180 * 16);
        break;
    case 5: { // the network configuration: a gear
        QPainterPath gear;
        // Eight teeth, 45 degrees apart, each a 4 x 4 square centred 8 pixels from the middle. The
        // first spans 18 to 22 across; the disc drawn later covers the inner edges.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            gear.addRect(QRectF(12 + 8 * std::cos(a) - 2, 12 + 8 * std::sin(a) - 2, 4, 4));
        }
        p.setBrush(Ink);
        p.drawPath(gear);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
        break;
    }
    case 7: // the system settings: a display with two sliders
        monitor(p, QRectF(2, 3, 20, 14));
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        p.setBrush(Accent);
        p.drawRect(QRectF(13, 5, 3, 4));
        p.drawRect(QRectF(7, 10, 3, 4));
        break;
    case 8: // screen active: a display lit to the front
        monitor(p, QRectF(2, 5, 17, 12));
        p.setBrush(Accent);
        p.drawRect(QRectF(5, 8, 11, 6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(20, 2), QPointF(23, 2));
        p.drawLine(QPointF(21.5, 0.5), QPointF(21.5, 3.5));
        break;
    case 10: // the distribution tab: files sent to a display
        monitor(p, QRectF(11, 4, 11, 12));
        p.setPen(QPen(Accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        arrowRight(p, 2, 9, 10);
        break;
    case 12: { // the remote-control tab: an eye
        QPainterPath eye;
        eye.moveTo(2, 12);
        // A curve goes only halfway to its control point: with ends at 12 and control at 2 the top
        // lies at 7, and the lower lid at 17. The pupil, 8 to 16, fits between.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.setBrush(Paper);
        p.drawPath(eye);
        p.setBrush(Accent);
        p.drawEllipse(QPointF(12, 12), 4, 4);
        break;
    }
    case 14: { // the play list tab: lines and a play mark
        lines(p, 2, 13, 5, 4, 4.5);
        QPainterPath play;
        play.moveTo(15, 9);
        play.lineTo(22, 14);
        play.lineTo(15, 19);
        play.closeSubpath();
        p.setBrush(Accent);
        p.drawPath(play);
        break;
    }
    case 16: // the log tab: a written page
        p.setBrush(Paper);
        p.drawRect(QRectF(4, 2, 16, 20));
        p.setPen(QPen(Accent, 1.4));
        lines(p, 7, 17, 6.5, 5, 3.5);
        break;
    case 18: { // help
        p.setBrush(Accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(12, 12), 10, 10);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        // Text is drawn with the pen, which was switched off for the disc. Without this line the
        // question mark would not appear.
        p.setPen(Paper);
        p.drawText(QRectF(0, 0, Face, Face), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case 19: // screen show/exit: two displays
        monitor(p, QRectF(1, 3, 13, 10));
        p.setBrush(Accent);
        // Drawn second, so that its filled face hides the corner of the display behind it.
        monitor(p, QRectF(9, 8, 14, 10));
        break;
    default: break;
    }
}

} // namespace

QIcon ZNet_MenuButtonIcon(int button)
{
    switch (button) {
    // These numbers must match the cases in face(). One listed only here would give a blank
    // picture instead of a null icon.
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 12: case 14: case 16: case 18: case 19:
        return QIcon(drawn(Face, [button](QPainter &p) { face(button, p); }));
    default: return {};
    }
}

QPixmap ZNet_IndicatorPicture(int image)
{
    // Keeps the index into the colour table within 1 to 4. Other numbers get a transparent 16 x 16
    // picture, not a null one.
    if (image < 1 || image > 4)
        return drawn(16, [](QPainter &) {});
    return drawn(16, [image](QPainter &p) {
        // Entry 0 is a filler, so that the picture's number can be used directly as the index.
        static const QColor fill[5] = {{}, QColor(170, 170, 170), QColor(40, 180, 60), QColor(170, 170, 170),
                                       QColor(240, 140, 20)};
        p.setBrush(fill[image]);
        if (image <= 2)
            p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        else
            p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    });
}

QIcon ZNet_TimedButtonIcon(int image)
{
    return QIcon(drawn(Face, [image](QPainter &p) {
        // Only 2 gives the orange face; any other number gives the light one.
        p.setBrush(image == 2 ? QColor(240, 140, 20) : Paper);
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        p.drawLine(QPointF(12, 12), QPointF(12, 6));
        p.drawLine(QPointF(12, 12), QPointF(16, 14));
    }));
}

} // namespace qm::netctl
