#pragma once
// Screens, pages, windows and items for the play engine's tests, on the
// virtual clock, with a stand-in effect step that draws the item through
// the real item drawing and completes after a set number of steps.
#include "engine/effectframe.h"
#include "engine/playdriver.h"
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/playstep.h"
#include "engine/stay.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "mainwin/enginelink.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace qm::test {

// A text of `width` blanks with the given columns (1-based) written in.
inline QString cols(int width, std::initializer_list<std::pair<int, QString>> fields)
{
    QString s(width, u' ');
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// The page text of a play page.
struct PageSetup {
    QString mode = QStringLiteral("0");     // 11: "0" count, "1" seconds, "2" repeat
    QString rounds = QStringLiteral("01");  // 12-13
    QString seconds{};                      // 14-21
    bool top = false, bottom = false;       // 22, 23
    QString hold = QStringLiteral("00");    // 24-25
    QString mainWin = QStringLiteral("00"); // 26-27
    QString rule = QStringLiteral("000");   // 28-30
};

inline QString pageText(const PageSetup &p)
{
    return cols(100, {{11, p.mode},
                      {12, p.rounds},
                      {14, p.seconds.isEmpty() ? QString(8, u' ') : p.seconds},
                      {22, p.top ? QStringLiteral("1") : QStringLiteral("0")},
                      {23, p.bottom ? QStringLiteral("1") : QStringLiteral("0")},
                      {24, p.hold},
                      {26, p.mainWin},
                      {28, p.rule}});
}

// The animation text of an item.
struct MoveParams {
    int effect = 1;   // 1-4
    int stayMode = 0; // 9-12: 1 blink, 10 hold
    int interval = 0; // 13-16 ms
    int seconds = 1;  // 21-26
    int pixels = 1;   // 27-30
    int count = 0;    // 32-35
};

inline QString moveText(const MoveParams &m)
{
    auto d = [](int v, int w) { return QStringLiteral("%1").arg(v, w, 10, QLatin1Char('0')); };
    return cols(50, {{1, d(m.effect, 4)},
                     {9, d(m.stayMode, 4)},
                     {13, d(m.interval, 4)},
                     {21, d(m.seconds, 6)},
                     {27, d(m.pixels, 4)},
                     {31, QStringLiteral("0")},
                     {32, d(m.count, 4)}});
}

class EngineTest : public ::testing::Test {
protected:
    // Steps of the stand-in effect before it completes (1: at its first step).
    int effectSteps = 1;
    // Calls of the stand-in effect that started an effect, per (layer, window) of screen 1.
    int effectStarts(int16_t L, int16_t w, int16_t s = 1) const
    {
        int n = 0;
        for (const auto &e : starts)
            n += e.s == s && e.L == L && e.w == w;
        return n;
    }
    struct Start {
        int16_t s, L, p, w, item;
        uint64_t at;
    };
    std::vector<Start> starts;
    QStringList boxes;
    uint64_t t0 = 1000000;
    play::PlayDriver driver;

    void SetUp() override
    {
        clock::useVirtualClock(t0);
        sys().Sys_WorkMode = 1;
        sys().Play_Showing = 1;
        layoutHooks().Screen_Size = [](int16_t) { return QSize(640, 480); };
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        QM_Render_Install();
        mainwin::Engine_Link_Install();
        useStandInEffect();
    }
    // No play step ever ran inside another (nothing under a step ran the
    // event loop).
    void TearDown() override
    {
        EXPECT_EQ(play::playState().Step_Nested, 0) << "a play step ran inside another";
        EXPECT_EQ(play::playState().Loop_Nested, 0) << "the event loop ran inside the play";
    }

    // A layout of `screens` screens with `pages` play pages each.
    void screens(int16_t count, int16_t pages)
    {
        LayoutState &lay = layout();
        lay.Screen_Count = count;
        QM_Global_Screen_Redim();
        for (int16_t s = 1; s <= count; ++s) {
            lay.Screen_PageCount(s) = pages;
            lay.Screen_CurPage[size_t(s)] = 1;
            for (int16_t p = 1; p <= pages + 4; ++p)
                lay.Page_Rec(p, s).PageInfo = pageText(PageSetup());
        }
    }
    void setPage(int16_t p, const PageSetup &params, int16_t s = 1)
    {
        layout().Page_Rec(p, s).PageInfo = pageText(params);
    }

    // Adds window w (40 x 20 at (w * 50, 0)) to page p with `items` text items.
    void window(int16_t p, int16_t w, int items, const MoveParams &m = MoveParams(), int16_t s = 1)
    {
        LayoutState &lay = layout();
        PageRecord &rec = lay.Page_Rec(p, s);
        rec.WinInfo(w) = QString(50, u' ');
        rec.WinLeft(w) = w * 50;
        rec.WinTop(w) = 0;
        rec.WinWidth(w) = 40;
        rec.WinHeight(w) = 20;
        lay.Page_WinCount(p, s) = std::max<int16_t>(lay.Page_WinCount(p, s), int16_t(w + 1));
        lay.Win_FileCount(w, p, s) = int16_t(items);
        for (int i = 0; i < items; ++i)
            item(p, w, i, m, QStringLiteral("01"), s);
    }
    ItemTexts &item(int16_t p, int16_t w, int i, const MoveParams &m,
                    const QString &kind = QStringLiteral("01"), int16_t s = 1)
    {
        ItemTexts &it = layout().Page_Rec(p, s).item(itemSlot(i, w));
        it.FileInfo = cols(200, {{1, kind}, {4, QStringLiteral("00000000")}});
        it.FileMove = moveText(m);
        it.FileText = QStringLiteral("x");
        return it;
    }

    // Builds the controls of every screen on the play-out windows and starts them.
    void play(int16_t playState = 1)
    {
        std::vector<int16_t> list;
        for (int16_t s = 1; s <= layout().Screen_Count; ++s) {
            QM_Program_Screen_Controls(s, 0);
            list.push_back(s);
        }
        driver.start(list, playState);
    }
    void run(uint64_t ms) { driver.run(ms); }
    void runTo(uint64_t msFromStart) { driver.runUntil(t0 + msFromStart); }
    uint64_t now() const { return clock::tick64() - t0; }
    int16_t curPage(int16_t s = 1) const { return layout().Screen_CurPage.at(size_t(s)); }

    // Runs until cond holds (at most limit ms); the time from the start, or -1.
    template <class F> int64_t runUntilTrue(F &&cond, uint64_t limit = 60000)
    {
        const uint64_t end = clock::tick64() + limit;
        while (clock::tick64() < end) {
            if (cond())
                return int64_t(now());
            driver.run(1);
        }
        return cond() ? int64_t(now()) : -1;
    }

    // The stand-in effect: at its start it draws the item for its entry
    // (mode 1) unless an exit move runs; it completes after effectSteps
    // steps paced by the item's interval, and then sets up the stay as the
    // effect frame does.
    void useStandInEffect()
    {
        play::playState().effectStep = [this](int16_t s, int16_t L, int16_t p, int16_t w, int16_t i) {
            using namespace play;
            WinValues &v = winValues(w, L, s);
            const PageRecord &rec = layout().Page_Rec(p, s);
            const QString &fileMove = rec.FileMove(itemSlot(i, w));
            const int32_t code = Effect_StoredCode(fileMove);
            QString &ws = Win_State(w, L, s);
            fillTo(ws, 100);
            bool finished = false;
            if (v.Win_Step == 0) {
                if (code / 100 == 1 && columns(ws, 14, 1) == u"1")
                    setColumns(ws, 14, 1, QStringLiteral("2"));
                if (columns(ws, 14, 1) != u"2") {
                    starts.push_back({s, L, p, w, i, clock::tick64() - t0});
                    int16_t mode = 1;
                    QM_Program_Item_Draw(s, p, w, i, mode);
                    finished = Win_FileState(w, L, s) == -1;
                }
                v.Win_Step = 1;
                v.Win_EffectPos = 0;
                v.Win_EffectTime = 0;
                v.Win_EffectEnd = code == 1 ? 1 : effectSteps;
            }
            if (!finished) {
                v.Win_EffectInterval = Column_Number(fileMove, 13, 4);
                if (double(clock::tick64()) - v.Win_EffectTime < v.Win_EffectInterval)
                    return;
                v.Win_EffectTime = double(clock::tick64());
                v.Win_EffectPos += 1;
                if (v.Win_EffectPos < v.Win_EffectEnd)
                    return;
            }
            v.Win_Phase = 1;
            v.Win_Step = 0;
            if (columns(ws, 14, 1) == u"2") {
                v.Win_Phase = 2;
                return;
            }
            v.Win_StayLeft = float(2 * Column_Number(fileMove, 21, 6));
            if (v.Win_StayLeft == 0 && layout().Win_FileCount(w, p, s) == 1 && code == 1) {
                v.Win_StayLeft = 999999;
                if (columns(rec.PageInfo, 11, 1) != u"2" && layout().Screen_PageCount(s) > 1)
                    Win_Run(w, L, s) = -1;
            }
            if (Column_Number(fileMove, 9, 4) == Stay_Blink) {
                v.Win_Step = 0;
                v.Win_Blink = 1;
                v.Win_StayLeft += 1;
            }
        };
    }
};

} // namespace qm::test
