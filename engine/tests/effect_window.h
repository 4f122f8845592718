#pragma once
// A small playing window for the tests that go through the effect frame:
// screen 1 playing `pages` pages, window 0 of page 1 at (0, 0), W x H. The
// n-th item draw paints its background with source 2n + 1 and its overlay
// with source 2n + 2 (a/A for the first draw, b/B for the second ...); the
// overlay's clear colour is Key, which no labelled pixel has.
#include "engine/effectframe.h"
#include "engine/playstate.h"
#include "engine/tests/effect_pictures.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qm::test {

class EffectWindowFixture : public ::testing::Test {
protected:
    static constexpr int16_t S = 1, Lyr = 1, Pg = 1, Wn = 0;
    static constexpr ColorRef Key = 0xFEFEFE;
    QString Letters = QStringLiteral("aAbBcCdD");
    int W = 3, H = 3;
    int pages = 1;
    int draws = 0; // item draws in play mode
    // Called by the text drawing after it painted the overlay.
    std::function<void()> onText;

    void SetUp() override
    {
        clock::useVirtualClock(100000);
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layout().Screen_PageCount(S) = int16_t(pages);
        layout().Screen_CurPage[S] = Pg;
        layout().Page_WinCount(Pg, S) = 1;
        sys().Play_State = 1;
        sys().Play_Showing = 1;
        play::Screen_Playing(S) = 1;
        play::Layer_PageLeft(Lyr, S) = 1;
        ItemDrawSteps &st = itemDraw().steps;
        st.shape = nullptr;
        st.backPicture = nullptr;
        st.frame = nullptr;
        st.backColour = [](ItemDrawCall &c) {
            itemDraw().Play_ClearColor = Key;
            c.backColor = Key;
        };
        st.backFill = [this](ItemDrawCall &c) { fillSource(*c.target, 2 * draws + 1); };
        st.text = [this](ItemDrawCall &c) {
            fillSource(*c.target, 2 * draws + 2);
            ++draws;
            if (onText)
                onText();
        };
    }

    void TearDown() override { clock::useRealClock(); }

    // A text of `width` blanks with columns (1-based) written in.
    static QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
    {
        QString s(width, QLatin1Char(' '));
        for (const auto &[col, text] : fields)
            setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
        return s;
    }

    PageRecord &rec() { return layout().Page_Rec(Pg, S); }

    // One item of kind `kind` with its effect code and step size, every 10 ms.
    void setItem(const char *code, const char *pixels = "0001", const char *kind = "01")
    {
        rec().WinWidth(Wn) = W;
        rec().WinHeight(Wn) = H;
        const int k = itemSlot(0, Wn);
        rec().FileInfo(k) = columnsText(200, {{1, kind}, {4, "00FEFEFE"}});
        rec().FileMove(k) = columnsText(50, {{1, code}, {13, "0010"}, {21, "000001"}, {27, pixels}});
        layout().Win_FileCount(Wn, Pg, S) = 1;
        QM_Program_Screen_Controls(S, 0);
        int16_t mode = 0;
        QM_Program_Item_Draw(S, Pg, Wn, 0, mode);
        play::Win_FileState(Wn, Lyr, S) = 0;
        play::Win_EffectMode(Wn, Lyr, S) = 0;
        play::Win_Phase(Wn, Lyr, S) = 0;
        play::Win_Step(Wn, Lyr, S) = 0;
        play::Win_Kind(Wn, Lyr, S) = QString::fromLatin1(kind);
        play::Win_State(Wn, Lyr, S) = fixedWidth(QStringLiteral("00010001001"), 100);
        play::Win_CurFile(Wn, Lyr, S) = 0;
    }

    WinContainer &box() { return *play::Win_Controls(Wn, Lyr, S).WinBox; }
    QStringList rows() { return rowLabels(box(), Letters, 0, 0, W, H); }

    // Runs the effect to its end, one call every 10 ms; `drawn(before)` for
    // every step drawn, with the progress before it (0 for the first).
    template <class Drawn> void runEffect(Drawn drawn)
    {
        for (int guard = 0; guard < 1000 && play::Win_Phase(Wn, Lyr, S) == 0; ++guard) {
            const double before = play::Win_EffectPos(Wn, Lyr, S);
            const int32_t stepBefore = play::Win_Step(Wn, Lyr, S);
            QM_ZPlaying_Window_Effect(S, Lyr, Pg, Wn, 0);
            if (play::Win_EffectPos(Wn, Lyr, S) != before || stepBefore == 0)
                drawn(stepBefore == 0 ? 0 : before);
            clock::advance(10);
        }
    }
};

class EffectWindowTest : public EffectWindowFixture {
protected:
    // Runs the effect to its end; the progress of every step drawn.
    std::vector<double> run()
    {
        std::vector<double> steps;
        runEffect([&](double before) { steps.push_back(before); });
        return steps;
    }
};

} // namespace qm::test
