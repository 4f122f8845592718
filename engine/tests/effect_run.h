#pragma once
// Helpers of the display, cover and rotate family tests: a family step on
// small labelled pictures, a pixel map of which source each pixel of the
// drawing rectangle came from, and a small playing window whose effect runs
// through the effect frame to its end picture.
#include "engine/effectframe.h"
#include "engine/tests/effect_pictures.h"
#include "engine/tests/effect_window.h"

#include <string>
#include <vector>

namespace qm::test {

// Sources of a step test: p shown background, q shown overlay, P new
// background, Q new overlay; masks hold source 7 left by another window.
inline const QString StepLetters = QStringLiteral("pqPQ");

// The pictures of one family step, 2 pixels larger than the drawing
// rectangle (L, T) = (1, 2) on every side but the top-left.
struct StepPictures {
    PictureBox shownBg, shownOv, newBg, newOv, bgWork, ovWork, bgMask, ovMask;
    EffectStep st;

    StepPictures(int32_t F, int32_t V, int32_t W, int32_t H, double P, const char *kind = "01", int32_t S = 1)
    {
        const int pw = W + 3, ph = H + 4;
        for (PictureBox *p : {&shownBg, &shownOv, &newBg, &newOv, &bgWork, &ovWork, &bgMask, &ovMask})
            p->resize(pw, ph);
        fillSource(shownBg, 1);
        fillSource(shownOv, 2);
        fillSource(newBg, 3);
        fillSource(newOv, 4);
        fillSource(bgMask, 7);
        fillSource(ovMask, 7);
        st.F = F;
        st.V = V;
        st.L = 1;
        st.T = 2;
        st.W = W;
        st.H = H;
        st.S = S;
        st.P = P;
        st.kind = QString::fromLatin1(kind);
        st.bgWork = &bgWork;
        st.ovWork = &ovWork;
        st.bgMask = &bgMask;
        st.ovMask = &ovMask;
        st.shownBg = &shownBg;
        st.shownOv = &shownOv;
        st.newBg = &newBg;
        st.newOv = &newOv;
        prepare();
    }

    // What the frame does before the family step: the shown pictures over D
    // into the work pictures.
    void prepare()
    {
        bgWork.bitBlt(st.L, st.T, st.W, st.H, shownBg, st.L, st.T);
        ovWork.bitBlt(st.L, st.T, st.W, st.H, shownOv, st.L, st.T);
    }
};

// The rows of (L, T, W, H), '/' between them: per pixel the letter of its
// source when it is that source's pixel of the same place, else "?".
inline std::string sourceMap(const PictureBox &p, const QString &letters, int L, int T, int W, int H)
{
    QStringList out;
    for (int y = T; y < T + H; ++y) {
        QString row;
        for (int x = L; x < L + W; ++x) {
            const ColorRef c = p.point(x, y);
            const int id = (c >> 16) & 0xFF;
            const bool own = (c & 0xFF) == x && ((c >> 8) & 0xFF) == y;
            row += own && id >= 1 && id <= letters.size() ? letters.at(id - 1) : QChar(u'?');
        }
        out << row;
    }
    return out.join(u'/').toStdString();
}

// The rows of (L, T, W, H), '/' between them: per pixel its source letter
// and the source's column and row relative to (L, T), as "Q01", blanks
// between the pixels; "?" for no source.
inline std::string placeMap(const PictureBox &p, const QString &letters, int L, int T, int W, int H)
{
    QStringList out;
    for (int y = T; y < T + H; ++y) {
        QStringList row;
        for (int x = L; x < L + W; ++x) {
            const ColorRef c = p.point(x, y);
            const int id = (c >> 16) & 0xFF;
            if (id < 1 || id > letters.size()) {
                row << QStringLiteral("?");
                continue;
            }
            row << letters.at(id - 1) + QString::number((c & 0xFF) - L) +
                       QString::number(((c >> 8) & 0xFF) - T);
        }
        out << row.join(u' ');
    }
    return out.join(u'/').toStdString();
}

// Screen 1 playing one page with window 0 at (0, 0), W x H, holding one
// item. The item's draw paints its background with source 1 (a) and its
// overlay with source 2 (A), and leaves its background in the shown
// background under a clear shown overlay: the window shows a before the
// effect and A after it.
class EffectRunTest : public EffectWindowFixture {
protected:
    EffectRunTest()
    {
        Letters = QStringLiteral("aA");
        W = 4;
        H = 4;
    }

    void SetUp() override
    {
        EffectWindowFixture::SetUp();
        ItemDrawSteps &st = itemDraw().steps;
        st.backFill = [](ItemDrawCall &c) { fillSource(*c.target, 1); };
        st.text = [](ItemDrawCall &c) { fillSource(*c.target, 2); };
    }

    // One item with its effect code and step size, a step every 10 ms; the
    // frame's play pictures hold what another window left.
    void setItem(const char *code, const char *pixels = "0001", const char *kind = "01")
    {
        EffectWindowFixture::setItem(code, pixels, kind);
        for (PictureBox &p : effectFrame().PicUsePlay)
            fillSource(p, 7);
    }

    std::string shown() { return sourceMap(box(), Letters, 0, 0, W, H); }

    // Runs the effect to its end, one call every 10 ms: the picture of
    // every step drawn (the last one is the end picture).
    std::vector<std::string> run()
    {
        std::vector<std::string> frames;
        runEffect([&](double) { frames.push_back(shown()); });
        return frames;
    }
};

} // namespace qm::test
