/*
 * Fills a picture box with one colour and, when a shape is set, draws a gradient over it one line
 * or ring at a time. Callers first fill the record that windowBack() returns from the current
 * context; QM_Program_Window_Back then reads it. The frame style gives the inset, the shape gives
 * the last step b, and the scheme gives the colour stops, between which the loop blends from step
 * 0 to b.
 */
#include "render/background.h"

#include "platform/context.h"

#include <array>
#include <cmath>

namespace qm {

WindowBackState &windowBack()
{
    return ctx().get<WindowBackState>();
}

} // namespace qm

using namespace qm;

namespace {

// Pixels left free at each side for the frame. Style 2 turns a box of 400 x 300 into a gradient
// area of 392 x 292 that starts at 4, 4.
int gradientInset(int32_t borderStyle)
{
    switch (borderStyle) {
    case 1:
    case 4:
        return 1;
    case 2:
        return 4;
    case 3:
        return 2;
    default:
        return 0;
    }
}

} // namespace

void QM_Program_Window_Back(PictureBox &box)
{
    const WindowBackState &st = windowBack();
    const int a = gradientInset(st.Win_BorderStyle);
    const int W = box.width(), H = box.height();
    const int g = W - 2 * a, h = H - 2 * a;

    box.setBackColor(st.Back_Color);
    if (st.Back_GradShape == 0)
        return;

    box.setFillStyle(PictureBox::FillTransparent);
    box.setDrawWidth(1);
    box.setDrawStyle(PictureBox::Solid);

    const int shape = st.Back_GradShape;
    int b = 0, cx = 0, cy = 0;
    switch (shape) {
    case 2:
        b = g - 1;
        break;
    case 3:
        // The last circle has to reach the corners: an area of 400 x 300 without inset gives the
        // centre 199, 149 and b 249. The wider pen makes neighbouring circles overlap, so no gaps
        // show between them.
        cx = nearestInt(g / 2.0 - 1);
        cy = nearestInt(h / 2.0 - 1);
        b = nearestInt(std::sqrt(double(cx) * cx + double(cy) * cy) + a);
        box.setDrawWidth(3);
        break;
    case 4:
        cx = nearestInt(g / 2.0 - 1);
        cy = nearestInt(h / 2.0 - 1);
        b = cx + cy;
        box.setDrawWidth(3);
        break;
    default:
        b = h - 1;
        break;
    }

    std::array<ColorRef, 11> stops{}; // entries past the last stop read as black
    int n = 1;
    const ColorRef c = st.Back_Color;
    switch (st.Back_GradColors) {
    case 0:
        n = 1;
        stops[0] = c;
        stops[1] = 0;
        break;
    case 1:
        n = 1;
        stops[0] = 0xFFFFFF;
        stops[1] = c;
        break;
    case 2:
        n = 2;
        stops[0] = 0xFFFFFF;
        stops[1] = c;
        stops[2] = 0;
        break;
    case 3:
        n = 2;
        stops[0] = 0xFF;
        stops[1] = 0xFFFF;
        stops[2] = 0xFF00;
        break;
    case 4:
        n = 4;
        stops[0] = 0xFF;
        stops[1] = 0xFFFF;
        stops[2] = 0xFF00;
        stops[3] = 0xFF0000;
        stops[4] = 0xFF00FF;
        break;
    default:
        n = 1;
        break;
    }
    if (st.Back_GradReverse == 1) {
        // n counts segments, so the stops are 0 .. n. The division by 2.0 matters: with n 1 an
        // integer division would give 0 and swap nothing. With n 4 stops 0 and 4 and stops 1 and 3
        // change places, and 2 stays.
        for (int i = 0; i < n / 2.0; ++i)
            std::swap(stops[size_t(i)], stops[size_t(n - i)]);
    }

    // Steps per segment, rounded: b 97 with n 4 gives 24, so step 96 already starts a fifth
    // segment, which runs towards the black after the last stop.
    const int r = nearestInt(double(b) / n);
    // Bands thinner than one step per segment (and boxes without an inner
    // area) have no gradient to draw: the plain colour stays.
    if (r < 1 || g < 1 || h < 1)
        return;

    auto stopAt = [&stops](int i) {
        return i >= 0 && i < int(stops.size()) ? stops[size_t(i)] : ColorRef(0);
    };
    int s = 1;
    ColorRef startC = stopAt(0), endC = stopAt(1);
    const double aspect = double(h) / double(g);
    for (int f = 0; f <= b; ++f) {
        const int t = f % r;
        // t falls back to 0 here, so the segment must move on in the same step; otherwise the
        // colour would jump back to the start of the old segment.
        if (f == r * s) {
            startC = endC;
            ++s;
            endC = stopAt(s);
        }
        // Blends one channel: from 255 to 0 with r 100, step 25 gives 191. The sum is done in
        // double, so falling channels work as well as rising ones.
        auto channel = [t, r](int from, int to) { return nearestInt(from + double(t * (to - from)) / r); };
        const ColorRef col = colorFromRgbParts(channel(colorRed(startC), colorRed(endC)),
                                               channel(colorGreen(startC), colorGreen(endC)),
                                               channel(colorBlue(startC), colorBlue(endC)));
        switch (shape) {
        case 2:
            box.line(a + f, a, a + f, a + h, col);
            break;
        case 3:
            box.circle(a + cx, a + cy, f < 1 ? 1 : f, col);
            break;
        case 4:
            box.circle(a + cx, a + cy, f < 1 ? 1 : f, col, aspect);
            break;
        default:
            box.line(a, a + f, a + g, a + f, col);
            break;
        }
    }
}
