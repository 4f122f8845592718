#pragma once
// Screens with pages, windows and text items for the tests of the play
// control and the timers: the real play control, timers and engine on the
// virtual clock, the windows replaced by a record of what was asked of them.
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "engine/playstep.h"
#include "engine/tests/engine_fixture.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "mainwin/playcmd.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

namespace qm::test {

class PlayTest : public ::testing::Test {
protected:
    uint64_t t0 = 1000000;
    QStringList boxes; // message boxes: title|text
    QStringList calls; // what the play control asked of the windows, in order

    void SetUp() override
    {
        clock::useVirtualClock(t0);
        sys().Sys_WorkMode = 1;
        layoutHooks().Screen_Size = [](int16_t s) {
            const mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec.at(s);
            return QSize(r.Width, r.Height);
        };
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        QM_Render_Install();
        mainwin::PlayControl_Install();
        recordWindows();
    }

    // Nothing of the play ran the event loop, and no play step ran inside
    // another.
    void TearDown() override
    {
        EXPECT_EQ(play::playState().Step_Nested, 0) << "a play step ran inside another";
        EXPECT_EQ(play::playState().Loop_Nested, 0) << "the event loop ran inside the play";
    }

    void recordWindows()
    {
        using namespace mainwin;
        PlayControlHooks &h = playControlHooks();
        auto rect = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        h.Playing_Show = [this, rect](int16_t s, const QRect &r, bool top) {
            calls << QStringLiteral("show %1 %2%3")
                         .arg(s)
                         .arg(rect(r), top ? QStringLiteral(" top") : QString());
        };
        h.Playing_Hide = [this](int16_t s) { calls << QStringLiteral("hide %1").arg(s); };
        h.Playing_Move = [this](int16_t s, int x, int y) {
            calls << QStringLiteral("move %1 %2,%3").arg(s).arg(x).arg(y);
        };
        h.Cover_Black = [this](int16_t s) { calls << QStringLiteral("black %1").arg(s); };
        h.Main_Hide = [this] { calls << QStringLiteral("main hide"); };
        h.Main_Show = [this] { calls << QStringLiteral("main show"); };
        h.Controls_Enable = [this](bool on, bool simple) {
            calls << QStringLiteral("controls %1%2").arg(on ? "on" : "off", simple ? " simple" : "");
        };
        h.Primary_Width = [] { return 1920; };
    }

    // `count` screens of `size` at (100 * s, 0), `pages` play pages each.
    void screens(int16_t count, int16_t pages, QSize size = QSize(160, 40))
    {
        LayoutState &lay = layout();
        lay.Screen_Count = count;
        lay.Cur_Screen = 1;
        QM_Global_Screen_Redim();
        screenTables().Screen_Resized = 0; // as after the first refresh tick
        for (int16_t s = 1; s <= count; ++s) {
            mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[s];
            r.Left = 100 * s;
            r.Top = 0;
            r.Width = size.width();
            r.Height = size.height();
            lay.Screen_PageCount(s) = pages;
            lay.Screen_CurPage[size_t(s)] = 1;
            for (int16_t p = 1; p <= pages + 4; ++p)
                lay.Page_Rec(p, s).PageInfo = pageText(PageSetup());
        }
    }
    void disable(int16_t s) { col::put(mainwin::cfg().Screen_Rec[s].ScreenInfo, 25, 1, QStringLiteral("1")); }
    void setPage(int16_t p, const PageSetup &params, int16_t s = 1)
    {
        layout().Page_Rec(p, s).PageInfo = pageText(params);
    }

    // Window w of page p (40 x 20 at (w * 40, 0)) with `items` text items.
    void window(int16_t p, int16_t w, int items, const MoveParams &m = MoveParams(), int16_t s = 1)
    {
        LayoutState &lay = layout();
        PageRecord &rec = lay.Page_Rec(p, s);
        rec.WinInfo(w) = QString(50, u' ');
        rec.WinLeft(w) = w * 40;
        rec.WinTop(w) = 0;
        rec.WinWidth(w) = 40;
        rec.WinHeight(w) = 20;
        lay.Page_WinCount(p, s) = std::max<int16_t>(lay.Page_WinCount(p, s), int16_t(w + 1));
        lay.Win_FileCount(w, p, s) = int16_t(items);
        for (int i = 0; i < items; ++i) {
            ItemTexts &it = lay.Page_Rec(p, s).item(itemSlot(i, w));
            it.FileInfo = cols(200, {{1, QStringLiteral("01")}, {4, QStringLiteral("00000000")}});
            it.FileMove = moveText(m);
            it.FileText = QStringLiteral("p%1w%2i%3").arg(p).arg(w).arg(i);
        }
    }
    // The same window on every page of every screen.
    void everywhere(const MoveParams &m = MoveParams())
    {
        for (int16_t s = 1; s <= layout().Screen_Count; ++s)
            for (int16_t p = 1; p <= layout().Screen_PageCount(s); ++p)
                window(p, 0, 1, m, s);
    }

    // The page and service timers on, as the start-up leaves them.
    void timersOn()
    {
        mainwin::TimerPlayPage_Enable();
        mainwin::Timers_Enable();
    }
    void run(uint64_t ms) { mainwin::Timers_Run(ms); }
    uint64_t now() const { return clock::tick64() - t0; }
    int16_t curPage(int16_t s) const { return layout().Screen_CurPage.at(size_t(s)); }
    bool timerOn(int16_t s) const { return mainwin::timers().playOn.at(size_t(s)); }
    bool shown(int16_t s, int16_t w = 0, int16_t L = 1) const
    {
        const WinContainer *box = Win_Controls(w, L, s).WinBox;
        return box && box->visible();
    }
    // Runs until cond holds (at most limit ms); the time from the start, or -1.
    template <class F> int64_t runUntilTrue(F &&cond, uint64_t limit = 60000)
    {
        const uint64_t end = clock::tick64() + limit;
        while (clock::tick64() < end) {
            if (cond())
                return int64_t(now());
            run(1);
        }
        return cond() ? int64_t(now()) : -1;
    }
};

} // namespace qm::test
