/*
 * Draws an analogue clock face over whatever the window's picture already holds: first the marks,
 * then the hands, then the centre dot, each painting over the one before. The entry point at the
 * end collects the item's attributes, the drawing rectangle and the present time into one input
 * record. The drawing works from that record alone and gets its points from a geometry that maps
 * an angle and a relative length to a place on the ellipse. Exceptions do not leave either of the
 * two: they become a text, which the entry point reports.
 */
#include "render/clockface.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/clockdraw.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <cmath>
#include <stdexcept>

namespace qm {

namespace {

// The constants of the face, as the clock has always drawn it.
constexpr double MarkLength = 0.95;
// Hand lengths are fractions of the half-axes, before the item's own hand size is applied.
constexpr double HourHandLength = 0.5;
constexpr double MinuteHandLength = 0.7;
constexpr double SecondHandLength = 0.95;
// Rounded values of pi / 6 and pi / 30: 30 degrees for an hour and 6 for a minute or second.
constexpr double RadiansPerHour = 0.5236;
constexpr double RadiansPerMinute = 0.1047;
constexpr int CentreDotRadius = 4;
// Larger drawing rectangles than this draw no face (no picture is that large).
constexpr int32_t MaxFaceSide = 32767;

// Zero and negative percentages mean full size, so a face never shrinks to a point or turns inside
// out.
double percentFactor(const QString &field)
{
    const double f = textValue(field) / 100.0;
    return f > 0 ? f : 1.0;
}

ColorRef colourField(const QString &fileInfo, int col)
{
    return colourValue(columns(fileInfo, col, 8));
}

// An explicit 1 or 2 in column 126 is taken as it is and any other non-zero value gives full dots.
// Zero goes by size: a window 100 wide and 40 high gets style 2, one 52 or higher gets full dots.
int markStyleFor(const ClockFaceInput &in)
{
    const double v = textValue(columns(in.fileInfo, 126, 1));
    if (v == 1)
        return 1;
    if (v == 2)
        return 2;
    if (v != 0)
        return 0;
    // Automatic, from the window's size in the layout.
    const int32_t h = in.layoutHeight, w = in.layoutWidth;
    if (h < 28)
        return (w >= 32 && columns(in.fileInfo, 31, 1) == u"1") ? 2 : 1;
    if (h < 52)
        return w >= 20 ? 2 : 1;
    return 0;
}

} // namespace

// Angle 0 points right, and as y grows downwards, larger angles run clockwise. With k = 0 the
// result is the centre; with x0 = 0, rx = 49 and k = 0.95, angle 0 gives x = 49 x 1.95 = 95.55.
QPointF ClockFaceGeometry::at(double angle, double k) const
{
    return QPointF(x0 + rx * (std::cos(angle) * k + 1), y0 + ry * (std::sin(angle) * k + 1));
}

ClockFaceGeometry QM_Clock_Face_Geometry(const ClockFaceInput &in)
{
    ClockFaceGeometry g;
    g.x0 = in.left;
    g.y0 = in.top;
    // The same half-sizes as in QM_Clock_Disc, rounded the same way, so face and disc share a
    // centre. A change in one place needs the same change in the other.
    g.rx = nearestInt(in.width / 2.0 - 1);
    g.ry = nearestInt(in.height / 2.0 - 1);
    if (columns(in.fileInfo, 31, 1) == u"2") {
        // A circle centred in the drawing rectangle: the shift is added to
        // the rectangle's own origin (inside the frame), as the face disc does.
        if (in.width > in.height) {
            // For 100 x 60 the half-axes are 49 and 29, so the origin moves by 20 before both
            // become 29. The shift needs the old rx and so comes first.
            g.x0 += g.rx - g.ry;
            g.rx = g.ry;
        } else {
            g.y0 += g.ry - g.rx;
            g.ry = g.rx;
        }
    }
    g.markStyle = markStyleFor(in);
    return g;
}

QString QM_Clock_Face_Draw(PictureBox &target, const ClockFaceInput &in)
{
    QString error;
    try {
        if (in.width > MaxFaceSide || in.height > MaxFaceSide)
            throw std::runtime_error("Overflow");
        const ClockFaceGeometry g = QM_Clock_Face_Geometry(in);
        const QString &fi = in.fileInfo;
        const ColorRef hourHand = colourField(fi, 32);
        const ColorRef minuteHand = colourField(fi, 40);
        const ColorRef secondHand = colourField(fi, 48);
        const ColorRef hourMark = colourField(fi, 56);
        const ColorRef minuteMark = colourField(fi, 64);

        // Marks.
        const double k = percentFactor(columns(fi, 123, 3)) * MarkLength;
        const int base = (in.width < 130 || in.height < 130) ? 2 : 3;
        // Dot sizes follow the zoom but never fall below 1: base 2 at zoom 1.5 gives 3, and at
        // zoom 0.1 it would round to 0.
        const int dh = std::max(1, nearestInt(in.zoom * base));
        const int dm = std::max(1, nearestInt(in.zoom * 1));
        target.setDrawStyle(PictureBox::Solid);
        target.setFillStyle(PictureBox::FillSolid);
        target.setDrawWidth(1);
        for (int i = 0; i < 60; ++i) {
            // atan(1) is pi / 4, so this equals i x pi / 30 and 60 steps make one full turn. Mark
            // 0 lies at three o'clock, and each fifth mark is an hour mark.
            const double angle = (i * 2) * std::atan(1.0) / 15;
            const QPointF p = g.at(angle, k);
            const int px = nearestInt(p.x()), py = nearestInt(p.y());
            if (i % 5 != 0) {
                if (minuteMark == Color_None)
                    continue;
                target.setFillColor(minuteMark);
                if (g.markStyle == 2)
                    target.pset(px, py, minuteMark);
                else if (g.markStyle != 1)
                    target.circle(px, py, dm, minuteMark);
            } else {
                if (hourMark == Color_None)
                    continue;
                target.setFillColor(hourMark);
                if (g.markStyle == 1)
                    target.pset(px, py, hourMark);
                else if (g.markStyle == 2)
                    target.circle(px, py, 1, hourMark);
                else
                    target.circle(px, py, dh, hourMark);
            }
        }

        // Hands: not on the match clock's first window in the score console.
        if (!(in.workMode == 7 && in.page == 1 && in.window == 1)) {
            // An offset that holds no time throws here, after the marks are drawn: they stay on
            // the picture, without hands or dot.
            const QDateTime t = QM_Clock_FaceTime(fi, in.now);
            const double hour = t.time().hour();
            const double minute = t.time().minute();
            const double second = t.time().second();
            // Hands have their own size in columns 120-122, apart from the size in columns 123-125
            // that places the marks.
            const double z = percentFactor(columns(fi, 120, 3));
            const QPointF c = g.centre();
            const int cx = nearestInt(c.x()), cy = nearestInt(c.y());
            auto hand = [&](ColorRef colour, double angle, double length) {
                if (colour == Color_None)
                    return;
                const QPointF e = g.at(angle, z * length);
                target.line(cx, cy, nearestInt(e.x()), nearestInt(e.y()), colour);
            };
            target.setFillStyle(PictureBox::FillTransparent);
            target.setDrawWidth(3);
            // At 3:00 this is 12 x -30 = -360 degrees, pointing right; at 12:00 it is -90,
            // pointing up. Hours above 12 need no reduction, since 12 hours make a full turn. The
            // minutes move the hand on between the hours.
            hand(hourHand, (15 - (hour + minute / 60)) * -RadiansPerHour, HourHandLength);
            // 75 is 60 + 15: minute 0 gives -450 degrees, which points up like -90, and minute 15
            // gives -360, to the right.
            hand(minuteHand, (75 - (minute + second / 60)) * -RadiansPerMinute, MinuteHandLength);
            target.setDrawWidth(1);
            hand(secondHand, (75 - second) * -RadiansPerMinute, SecondHandLength);

            // Centre dot, whatever its colours.
            target.setFillStyle(PictureBox::FillSolid);
            target.setFillColor(secondHand);
            target.circle(cx, cy, CentreDotRadius, hourMark);
        }
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    // Reached after an error as well, so a face that broke off leaves no fill or thick pen to
    // later drawing.
    target.setFillStyle(PictureBox::FillTransparent);
    target.setDrawWidth(1);
    return error;
}

} // namespace qm

void QM_Program_Clock_Face(int16_t &screen, int16_t &layer, int16_t &page, int16_t &window, int16_t &item,
                           int16_t &mode)
{
    using namespace qm;
    QString error;
    try {
        // Both indexes are checked before they are combined into an item slot.
        checkWin(window);
        if (item < 0 || item >= ItemsPerWin)
            throw std::out_of_range("item index out of range");
        WinControlSet &set = Win_Controls(window, layer, screen);
        PictureBox *target = mode == 1 ? static_cast<PictureBox *>(set.WinPicBox) : set.WinBox;
        // A window's record is empty until its controls are built, and again once they are
        // removed.
        if (!target)
            throw std::runtime_error("the window has no picture box");
        const PageRecord &rec = layout().Page_Rec(page, screen);
        const ScreenTables &t = screenTables();
        ClockFaceInput in;
        in.fileInfo = rec.FileInfo(itemSlot(item, window));
        // at() throws for a missing entry, and a negative index turns into a huge one, so both end
        // as an error text.
        in.left = t.Win_DrawLeft.at(size_t(screen)).at(size_t(layer)).at(size_t(window));
        in.top = t.Win_DrawTop.at(size_t(screen)).at(size_t(layer)).at(size_t(window));
        in.width = t.Win_DrawWidth.at(size_t(screen)).at(size_t(layer)).at(size_t(window));
        in.height = t.Win_DrawHeight.at(size_t(screen)).at(size_t(layer)).at(size_t(window));
        in.layoutWidth = rec.WinWidth(window);
        in.layoutHeight = rec.WinHeight(window);
        in.zoom = sys().Play_Zoom;
        in.workMode = sys().Sys_WorkMode;
        in.page = page;
        in.window = window;
        // The time is read once, so all three hands show the same moment.
        in.now = fieldNow();
        error = QM_Clock_Face_Draw(*target, in);
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    // Errors from the drawing and from the lookups above meet here, so a failure is reported once.
    // A good drawing does not clear Item_DrawError.
    if (!error.isEmpty()) {
        itemDraw().Item_DrawError = 1;
        Item_ErrorBox(window, error + QStringLiteral("\r\n"));
    }
}
