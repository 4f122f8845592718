// The refresh timer's checks of one hosted window, case by case: hold and
// resume, the end of the content (not running, gone back, at its end less
// one), and at the stay's end play again against close.
#include "hosted/refresh.h"
#include "mainwin/tests/play_fixture.h"

#include <vector>

using namespace qm;
using qm::test::MoveParams;

namespace {

// Each reason is set through its own flag in the test: Request as Screen_PlayRequest 1, Suspend as
// Win_Suspend 1 and Notice as Screen_NoticeOnly 1.
enum class Hold { None, Request, Suspend, Notice };

// The defaults describe a window that plays on untouched: position 150 has moved past the 100 seen
// before and is short of the end at 1000. A case names only what differs from that, in its input
// and in its expected result.
struct CheckCase {
    const char *name;
    const char *kind = "09";
    int16_t layer = 1;
    // 0 means the stay is over, -1 that it lasts until the content ends; the until_end cases pair
    // -1 with content that no longer runs.
    float stay = 6; // Win_StayLeft at the visit
    bool running = true;
    double position = 150;
    double seen = 100; // Win_TimeStart before
    // Playing again is due from one below this value: with 1000, position 999 plays again while
    // 998.9 runs on.
    int end = 1000;    // Win_State 47-54
    Hold hold = Hold::None;
    int32_t hostPaused = 0;
    int items = 1;
    bool list = false; // a play list of two files
    int32_t playCount = 0;
    int32_t turnLeft = 0;
    int16_t playState = 1;
    // Expected.
    std::vector<int16_t> modes{};
    // The check does not count the stay down, so 6 stays 6 unless the item is marked finished
    // (file state -1) and its stay is loaded anew as 10.
    float stayAfter = 6;
    int32_t fileState = 3;
    // Takes the probed position when the content was checked. It keeps the earlier value when the
    // window is held, is just resumed, has its stay over or has a kind without a probe.
    double seenAfter = 150;
    int32_t pausedAfter = 0;
};

// The item's stay is 5 s (a reload gives 10 half seconds).
const CheckCase Cases[] = {
    {.name = "runs_on"},
    {.name = "went_back", .position = 50, .modes = {4}, .seenAfter = 50},
    {.name = "at_end_less_one", .position = 999, .modes = {4}, .seenAfter = 999},
    {.name = "just_before_end", .position = 998.9, .seenAfter = 998.9},
    {.name = "not_running", .running = false, .modes = {4}},
    {.name = "video_not_running", .kind = "07", .running = false, .modes = {4}},
    {.name = "until_end_replays_single",
     .stay = -1,
     .running = false,
     .modes = {4},
     .stayAfter = 10,
     .fileState = -1},
    {.name = "until_end_closes_one_of_two",
     .stay = -1,
     .running = false,
     .items = 2,
     .modes = {-1},
     .stayAfter = 10,
     .fileState = -1},
    {.name = "stay_over_replays_single",
     .stay = 0,
     .modes = {4},
     .stayAfter = 10,
     .fileState = -1,
     .seenAfter = 100},
    {.name = "stay_over_closes_with_turn_pending",
     .stay = 0,
     .turnLeft = 1,
     .modes = {-1},
     .stayAfter = 10,
     .fileState = -1,
     .seenAfter = 100},
    {.name = "stay_over_closes_a_play_list",
     .stay = 0,
     .list = true,
     .modes = {-1},
     .stayAfter = 10,
     .fileState = -1,
     .seenAfter = 100},
    {.name = "stay_over_replays_with_plays_left",
     .stay = 0,
     .items = 2,
     .playCount = 2,
     .modes = {4},
     .stayAfter = 10,
     .fileState = -1,
     .seenAfter = 100},
    {.name = "stay_over_closes_in_a_preview",
     .stay = 0,
     .playState = 2,
     .modes = {-1},
     .stayAfter = 10,
     .fileState = -1,
     .seenAfter = 100},
    {.name = "pause_request_pauses", .hold = Hold::Request, .modes = {3}, .seenAfter = 100, .pausedAfter = 1},
    {.name = "paused_once_only", .hold = Hold::Request, .hostPaused = 1, .seenAfter = 100, .pausedAfter = 1},
    {.name = "held_layer_pauses", .hold = Hold::Suspend, .modes = {3}, .seenAfter = 100, .pausedAfter = 1},
    {.name = "notice_pauses_play_page",
     .hold = Hold::Notice,
     .modes = {3},
     .seenAfter = 100,
     .pausedAfter = 1},
    {.name = "notice_leaves_its_own_layer", .layer = 4, .hold = Hold::Notice},
    {.name = "resumes_when_no_longer_held", .hostPaused = 1, .modes = {1}, .seenAfter = 100},
    {.name = "web_has_no_media_check", .kind = "13", .running = false, .seenAfter = 100},
    {.name = "web_stay_over",
     .kind = "13",
     .stay = 0,
     .modes = {4},
     .stayAfter = 10,
     .fileState = -1,
     .seenAfter = 100},
    {.name = "flash_without_reader", .kind = "08", .running = false, .seenAfter = 100},
    {.name = "nothing_running", .seen = -1, .seenAfter = -1},
};

class RefreshCheck : public qm::test::PlayTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RefreshCheck, OneWindow)
{
    const CheckCase &c = GetParam();
    const int16_t L = c.layer;
    const int16_t p = L == 4 ? 5 : 1; // one play page: the text notice area is page 5
    screens(1, 1);
    window(p, 0, c.items, MoveParams{.seconds = 5});
    PageRecord &rec = layout().Page_Rec(p, 1);
    setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 2, QString::fromLatin1(c.kind));
    // A play list path is a three-digit count followed by the names, parted by character 1; here
    // two files, a and b.
    rec.FilePath(itemSlot(0, 0)) =
        c.list ? QStringLiteral("002") + u'a' + QChar(1) + u'b' : QStringLiteral("song.mp3");
    sys().Play_State = c.playState;
    play::Win_CurFile(0, L, 1) = 0;
    // Preset to a value other than -1, so that the finished mark can be seen to be set.
    play::Win_FileState(0, L, 1) = 3;
    play::Win_StayLeft(0, L, 1) = c.stay;
    Win_TimeStart(0, L, 1) = c.seen;
    QString &state = play::Win_State(0, L, 1);
    fillTo(state, 100);
    setColumns(state, 47, 8, zeroPadded(c.end, 8));
    play::Win_HostPaused(0, L, 1) = c.hostPaused;
    play::Win_PlayCount(0, L, 1) = c.playCount;
    play::Screen_TurnLeft(1) = c.turnLeft;
    play::Screen_PlayRequest(1) = c.hold == Hold::Request ? 1 : 0;
    play::Win_Suspend(0, L, 1) = c.hold == Hold::Suspend ? 1 : 0;
    play::Screen_NoticeOnly(1) = c.hold == Hold::Notice ? 1 : 0;

    const hosted::HostedProgress progress{c.running, c.position};
    hosted::RefreshState &st = hosted::refreshState();
    // The probes and the handlers below capture locals by reference, so they may run only while
    // this body does. The expectations inside also pin the numbering: screens count from 1,
    // windows from 0.
    st.Probe_Music = st.Probe_Video = [&](int16_t s, int16_t layer, int16_t w) {
        EXPECT_EQ(s, 1);
        EXPECT_EQ(layer, L);
        EXPECT_EQ(w, 0);
        return progress;
    };
    // Without a probe, a Flash item reported as not running is expected to be left alone, its seen
    // position unchanged.
    st.Probe_Flash = nullptr;
    std::vector<int16_t> modes;
    for (ItemHook h : {ItemHook::Media, ItemHook::Flash, ItemHook::Web})
        itemDraw().kinds[h] = [&](int16_t s, int16_t layer, int16_t page, int16_t w, int16_t item,
                                  int16_t &mode) {
            EXPECT_EQ(s, 1);
            EXPECT_EQ(layer, L);
            EXPECT_EQ(page, p);
            EXPECT_EQ(w, 0);
            EXPECT_EQ(item, 0);
            modes.push_back(mode);
        };

    QM_Program_Hosted_Refresh(1);
    // The whole list is compared, so an extra call fails just as a missing one does. Mode 4 plays
    // again, -1 closes, 3 pauses and 1 resumes.
    EXPECT_EQ(modes, c.modes);
    EXPECT_EQ(play::Win_StayLeft(0, L, 1), c.stayAfter);
    EXPECT_EQ(play::Win_FileState(0, L, 1), c.fileState);
    EXPECT_DOUBLE_EQ(Win_TimeStart(0, L, 1), c.seenAfter);
    EXPECT_EQ(play::Win_HostPaused(0, L, 1), c.pausedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshCheck, ::testing::ValuesIn(Cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A stopping screen and a screen whose page is being changed are passed
// over; a kind without a handler is left alone.
class RefreshScreen : public qm::test::PlayTest {};

TEST_F(RefreshScreen, PassesOverStoppingScreensAndKindsWithoutHandler)
{
    screens(1, 1);
    window(1, 0, 1, MoveParams{.seconds = 5});
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("15"));
    sys().Play_State = 1;
    // Must not be -1, which would mean that nothing runs, and the visit would then leave the
    // window alone.
    Win_TimeStart(0, 1, 1) = 0;
    play::Win_FileState(0, 1, 1) = 3;
    int calls = 0;
    itemDraw().kinds[ItemHook::PowerPoint] = [&](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &) {
        ++calls;
    };
    // Request 2 is the stopping screen, against 1 for a pause in the cases above.
    play::Screen_PlayRequest(1) = 2;
    QM_Program_Hosted_Refresh(1);
    // Cleared first, so that the page jump alone must keep the next visit from acting.
    play::Screen_PlayRequest(1) = 0;
    play::Screen_PageJump(1) = 1;
    QM_Program_Hosted_Refresh(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    play::Screen_PageJump(1) = 0;
    QM_Program_Hosted_Refresh(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    // Without a handler the window is still marked finished for the engine.
    itemDraw().kinds[ItemHook::PowerPoint] = nullptr;
    // The visit before loaded the stay anew and left the file state at -1. Both are put back so
    // that this visit finds the stay over again and has a mark to set.
    play::Win_StayLeft(0, 1, 1) = 0;
    play::Win_FileState(0, 1, 1) = 3;
    QM_Program_Hosted_Refresh(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
}

} // namespace
