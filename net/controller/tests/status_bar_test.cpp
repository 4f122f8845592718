// The status bar's hot zones and clicks, the relay poll timer and the job
// abandon before a settings dialog, headless; the relay skip rule.
#include "mainwin/variant.h"
#include "net/controller/ctlstate.h"
#include "net/controller/relayrun.h"
#include "net/controller/run.h"
#include "net/controller/startstop.h"
#include "net/controller/status.h"
#include "net/link/ftp.h"
#include "net/link/relayctl.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;

namespace {

// Feeds pointer moves, clicks and timer ticks to the status bar code without a window, and records
// through hooks which pointer and which window it asks for. A move stores the hot panel and a
// click uses it up, so a test moves first and clicks afterwards. The relay tests share the running
// and waiting flags and the poll timer, whose ticks arrive while the event loop is being run. The
// last test stands apart: it puts a table of cases to the rule that decides whether a file may be
// left out.
class StatusBar : public ::testing::Test {
protected:
    std::vector<int16_t> pointers;
    std::vector<QString> opened;

    void SetUp() override
    {
        // Reset comes first, so that the link set-up and the hooks below are made on the fresh
        // context.
        ctx().reset();
        net::Net_Link_Dim();
        NetStatusHooks &h = netStatus().hooks;
        h.Pointer_Style = [this](int16_t s) { pointers.push_back(s); };
        h.Net_Params = [this] { opened.push_back(QStringLiteral("params")); };
        h.Update_Demo = [this] { opened.push_back(QStringLiteral("demo")); };
        h.About_Show = [this] { opened.push_back(QStringLiteral("about")); };
        // Panels 1, 2, 3 start at pixels 0, 100 and 200: zones (100, 500),
        // (1600, 2000) and (3100, 3500) in twips, both ends outside.
        netStatus().Bar_PanelLeft = {0, 0, 100, 200};
    }
    // The hooks hold a pointer to this fixture, so the context is reset while the fixture still
    // exists.
    void TearDown() override { ctx().reset(); }
};

// A pixel is 15 twips here. Panel 2 starts at pixel 100, that is 1500 twips, so its zone lies
// between 1600 and 2000: 1601 and 1999 are hot, 1600 and 2000 are not.
TEST_F(StatusBar, HotZonesLieWithin400TwipsFrom100AfterThePanelsEdge)
{
    struct Case {
        int32_t x;
        int16_t hot;
    };
    for (const Case c : {Case{0, 0}, Case{100, 0}, Case{101, 1}, Case{499, 1}, Case{500, 0}, Case{1500, 0},
                         Case{1600, 0}, Case{1601, 2}, Case{1999, 2}, Case{2000, 0}, Case{3101, 3},
                         Case{3499, 3}, Case{3500, 0}, Case{-5, 0}}) {
        pointers.clear();
        EXPECT_EQ(StatusBarList_MouseMove(0, 0, c.x, 10), c.hot) << c.x;
        EXPECT_EQ(netStatus().Bar_HotPanel, c.hot) << c.x;
        // Exactly one pointer call per move, also when the move hits no zone, so the normal
        // pointer comes back.
        ASSERT_EQ(pointers.size(), 1u) << c.x;
        EXPECT_EQ(pointers[0], c.hot ? Bar_PointerCustom : Bar_PointerDefault) << c.x;
    }
}

TEST_F(StatusBar, ClicksActOnlyInAHotZoneAndPanelTwoFollowsTheVariant)
{
    struct Case {
        const char *name;
        int32_t x;          // the pointer's last place
        int16_t panel;      // the panel clicked
        int32_t variant;    // Sys_Variant
        int16_t switch5;    // Sys_VariantFlags element 5
        BarAction action;
        const char *window; // what opened ("" nothing)
    };
    // Position 1550 is inside panel 2, which starts at 1500, but short of its zone at 1600. The
    // row for panel 1 does lie in a zone: the pointer changes there, yet the click opens nothing.
    // Switch 5 brings variant 2 back to the parameters window.
    const std::vector<Case> cases{
        {"panel 2, variant 0", 1700, 2, 0, 0, BarAction::NetParams, "params"},
        {"panel 2, variant 2", 1700, 2, 2, 0, BarAction::UpdateDemo, "demo"},
        {"panel 2, variant 2 with switch 5", 1700, 2, 2, 1, BarAction::NetParams, "params"},
        {"panel 2 outside its zone", 1550, 2, 0, 0, BarAction::None, ""},
        {"panel 3", 3200, 3, 0, 0, BarAction::About, "about"},
        {"panel 1 does nothing", 200, 1, 0, 0, BarAction::None, ""},
    };
    for (const Case &c : cases) {
        opened.clear();
        sys().Sys_Variant = c.variant;
        mainwin::variant().Sys_VariantFlags[5] = c.switch5;
        // The click handler gets just the panel number, so the position has to come from a move
        // before it.
        StatusBarList_MouseMove(0, 0, c.x, 0);
        EXPECT_EQ(StatusBarList_PanelClick(c.panel), c.action) << c.name;
        EXPECT_EQ(opened.empty() ? QString() : opened[0], QString::fromLatin1(c.window)) << c.name;
        // The click consumed the hot panel: a second click does nothing.
        EXPECT_EQ(netStatus().Bar_HotPanel, 0) << c.name;
        // Emptied so that a window opened by the second click would show.
        opened.clear();
        EXPECT_EQ(StatusBarList_PanelClick(c.panel), BarAction::None) << c.name;
        EXPECT_TRUE(opened.empty()) << c.name;
    }
    // The pointer went into the zone and left it again before the click.
    StatusBarList_MouseMove(0, 0, 1700, 0);
    // 2100 is past the end of the zone at 2000, so this move takes back the hot panel set by the
    // one before.
    StatusBarList_MouseMove(0, 0, 2100, 0);
    EXPECT_EQ(StatusBarList_PanelClick(2), BarAction::None);
}

TEST_F(StatusBar, RelayTimerTicksThePollOnlyWhileARunWaits)
{
    NetStatus_Install();
    // The link-mode switch gives the timer the relay poll seconds and leaves it off.
    net::netSettings().Net_RelayRefresh = 7;
    Net_LinkMode() = 2;
    // Switched on first, or the later check that it is off would prove nothing.
    TimerFTP_Enable(true);
    QM_ZNet_LIST_UpDn_ShowForm();
    EXPECT_EQ(netStatus().TimerFTP_Interval, 7000);
    EXPECT_FALSE(netStatus().TimerFTP_Enabled);

    // A short interval, so that several ticks would fall into the 200 ms wait below if they were
    // counted.
    TimerFTP_SetInterval(20);
    TimerFTP_Enable(true);
    // Runs the event loop for the given time; a plain sleep would deliver no timer events.
    auto spin = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // No run waits: the ticks do nothing, not even a login.
    netCtl().Net_RelayWait = 0;
    spin(200);
    EXPECT_EQ(netStatus().TimerFTP_Ticks, 0);
    // An empty command shows that no login was tried.
    EXPECT_TRUE(net::ftp().Ftp_Command.isEmpty());
    // A run waits (no relay server here: each poll fails to log in and the timer goes on).
    netCtl().Net_RelayWait = 1;
    QElapsedTimer t;
    t.start();
    // The time limit is generous because a tick includes a login attempt that has to fail first.
    // Two ticks show that the timer survives the first failure.
    while (netStatus().TimerFTP_Ticks < 2 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(netStatus().TimerFTP_Ticks, 2);
    EXPECT_TRUE(netStatus().TimerFTP_Enabled);
    // Ends the wait before the timer goes off, so nothing is left waiting for the poll.
    netCtl().Net_RelayWait = 0;
    TimerFTP_Enable(false);
}

TEST_F(StatusBar, AbandoningTheJobClearsTheFlagsAndInRelayModeTheWait)
{
    for (const int16_t mode : {int16_t(0), int16_t(2)}) {
        net::netLink().Net_LinkMode = mode;
        // Mode 2 uses slot 1 and mode 0 slot 0, so the busy flag is seen to be cleared in the slot
        // in use.
        net::netLink().Net_Slot = mode == 2 ? 1 : 0;
        net::Net_LinkAt(net::netLink().Net_Slot).Busy = 1;
        netCtl().Net_Running = 1;
        netCtl().Net_RelayWait = 1;
        relayRun().waiting = true;
        TimerFTP_Enable(true);
        QM_ZNet_NetBusy_Clear();
        EXPECT_EQ(netCtl().Net_Running, 0) << mode;
        EXPECT_EQ(net::Net_LinkAt(net::netLink().Net_Slot).Busy, 0) << mode;
        // In mode 0 the relay wait and its timer are left as they were; in mode 2 both end with
        // the job.
        EXPECT_EQ(netCtl().Net_RelayWait, mode == 2 ? 0 : 1) << mode;
        EXPECT_EQ(netStatus().TimerFTP_Enabled, mode != 2) << mode;
        TimerFTP_Enable(false);
    }
}

// The run's end (which lets the next due task start) comes once, when the
// relay wait ends, whether by the poll or by a stop.
TEST_F(StatusBar, AStopDuringTheRelayWaitEndsTheRunOnce)
{
    NetStatus_Install();
    int ended = 0;
    netRun().hooks.Run_End = [&ended](bool) { ++ended; };
    relayRun().waiting = true;
    netCtl().Net_Running = 1;
    // Together with the two flags above, this puts the state where a run has sent its files and
    // waits for the relay.
    netCtl().Net_RelayWait = 1;
    TimerFTP_Enable(true);
    // The second pass stops a run that has already ended; the counter must stay at 1.
    for (int i = 0; i < 2; ++i) {
        NetSend_CloseDo(0);
        // Events are run twice, so an end that is posted to the loop, or posted again from there,
        // would still be counted.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(ended, 1) << i;
        EXPECT_EQ(netCtl().Net_Running, 0) << i;
        EXPECT_EQ(netCtl().Net_RelayWait, 0) << i;
        EXPECT_FALSE(netStatus().TimerFTP_Enabled) << i;
    }
    const int ticks = netStatus().TimerFTP_Ticks;
    // A tick called by hand after the stop finds no wait and must not count.
    TimerFTP_Timer();
    EXPECT_EQ(netStatus().TimerFTP_Ticks, ticks);
}

TEST(RelaySkip, AFileIsLeftOutOnlyWhenTheServerAndTheLastManifestAgree)
{
    // The entry has a full path while the manifest lists bare names, so the match goes by the file
    // name clip.mp4.
    net::NetFileEntry f;
    f.Path = QStringLiteral("/media/show/clip.mp4");
    f.Size = 5000;
    f.FileDate = QStringLiteral("2026-07-15 12:34:56");
    net::RelayManifest m;
    // Another file comes first, so the search has to go past the first entry.
    m.files.push_back({QStringLiteral("other.jpg"), 10, QStringLiteral("2026-07-15 12:00:00"), 1, {}});
    m.files.push_back({QStringLiteral("clip.mp4"), 5000, QStringLiteral("2026-07-15 12:34:56"), 1, {}});
    // The variants differ from the matching manifest in one point each, so a wrong answer points
    // to the comparison that failed.
    net::RelayManifest older = m;
    older.files[1].fileDate = QStringLiteral("2026-07-14 12:34:56");
    net::RelayManifest resized = m;
    resized.files[1].size = 4999;
    net::RelayManifest without;
    without.files.push_back(m.files[0]);
    struct Case {
        const char *name;
        bool last;
        // In the cases below 1 comes with a size, 2 means not on the server and 0 no answer. The
        // row without an answer still carries the matching 5000, so the code alone must prevent
        // the skip.
        int16_t sizeAnswer;
        qint64 serverSize;
        const net::RelayManifest *manifest;
        bool skip;
    };
    for (const Case &c : {Case{"server and manifest agree", false, 1, 5000, &m, true},
                          Case{"the layout document always goes", true, 1, 5000, &m, false},
                          Case{"not on the server", false, 2, 0, &m, false},
                          Case{"no answer to SIZE", false, 0, 5000, &m, false},
                          Case{"another size on the server", false, 1, 4000, &m, false},
                          Case{"no manifest before", false, 1, 5000, nullptr, false},
                          Case{"the manifest has another time", false, 1, 5000, &older, false},
                          Case{"the manifest has another size", false, 1, 5000, &resized, false},
                          Case{"the manifest lacks the file", false, 1, 5000, &without, false}})
        EXPECT_EQ(Relay_FileSkip(f, c.last, c.sizeAnswer, c.serverSize, c.manifest), c.skip) << c.name;
}

} // namespace
