// The stay and its end: blinking, holding, the next part of a paged text,
// the exit move of a move-family item, and live items that run by themselves.
#include "engine/tests/engine_fixture.h"

#include "render/tests/text_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

using namespace qm;
using namespace qm::play;
using qm::test::MoveParams;
using qm::test::PageSetup;

namespace {

class StayTest : public qm::test::EngineTest {
protected:
    WinContainer &box(int16_t w = 0, int16_t L = 1) { return *Win_Controls(w, L, 1).WinBox; }
};

TEST_F(StayTest, BlinkAlternatesAndEndsOnTheWholePicture)
{
    screens(1, 1);
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1, {.stayMode = 1, .seconds = 2});
    play();
    run(1); // the effect is complete: the stay begins
    ASSERT_EQ(Win_Phase(0, 1, 1), 1);
    constexpr ColorRef whole = 0x0000FF, bare = 0x00FF00;
    WinControlSet &set = Win_Controls(0, 1, 1);
    set.WinPicPlay[0]->setBackColor(whole);
    set.WinPicPlay[2]->setBackColor(bare);
    QList<ColorRef> shown;
    for (;;) {
        run(1);
        if (effectStarts(1, 0) != 1)
            break;
        const ColorRef c = box().point(5, 5);
        if (Win_Phase(0, 1, 1) == 1 && (shown.isEmpty() || shown.back() != c))
            shown << c;
    }
    EXPECT_EQ(shown, (QList<ColorRef>{whole, bare, whole, bare, whole}));
}

TEST_F(StayTest, BlinkingClockIsDrawnAgainAtEachOnHalfSecond)
{
    screens(1, 1);
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1, {.stayMode = 1, .seconds = 2});
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("10"));
    int refreshes = 0;
    itemDraw().steps.text = [&](ItemDrawCall &c) { refreshes += c.drawMode() == 2; };
    play();
    run(1);
    while (effectStarts(1, 0) == 1)
        run(1);
    // On at the start and twice more; the media timer redraws shown clocks in
    // their stay as well, once per half second.
    EXPECT_GE(refreshes, 3);
}

TEST_F(StayTest, HoldStaysUntilThePageEnds)
{
    screens(1, 2);
    setPage(
        1,
        {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000005")});
    window(1, 0, 1, {.stayMode = 10, .seconds = 1});
    window(2, 0, 1);
    play();
    run(4900);
    EXPECT_EQ(Win_Phase(0, 1, 1), 1);
    EXPECT_EQ(effectStarts(1, 0), 1);
    EXPECT_EQ(curPage(), 1);
    runUntilTrue([&] { return curPage() == 2; });
    EXPECT_EQ(now(), 5000u);
}

TEST_F(StayTest, PagedTextShowsItsPartsOneByOne)
{
    qm::test::pinFonts();
    screens(1, 1);
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1, {.effect = 200});
    ItemTexts &it = layout().Page_Rec(1, 1).item(itemSlot(0, 0));
    qm::test::FontParams f;
    f.size = 9;
    it.FileFont = qm::test::fontBlock(f);
    it.FileText = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    play();
    QList<int32_t> partStarts;
    QList<int32_t> states;
    while (effectStarts(1, 0) < 12 && now() < 60000) {
        run(1);
        const int32_t st = Win_FileState(0, 1, 1);
        if (states.isEmpty() || states.back() != st)
            states << st;
        const int32_t part = Win_PartNo(0, 1, 1);
        if (Win_Phase(0, 1, 1) == 1 && (partStarts.isEmpty() || partStarts.back() != part))
            partStarts << part;
    }
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // Several parts, each beginning further into the text, then the item
    // starts again from its first part.
    ASSERT_GE(partStarts.size(), 3);
    EXPECT_EQ(partStarts.front(), 1);
    EXPECT_GT(partStarts[1], partStarts[0]);
    EXPECT_GT(partStarts[2], partStarts[1]);
    EXPECT_TRUE(partStarts.mid(1).contains(1));
    EXPECT_TRUE(states.contains(2));
    EXPECT_TRUE(states.contains(3));
}

TEST_F(StayTest, MoveFamilyLeavesThroughAnExitMove)
{
    screens(1, 1);
    setPage(1, {.mode = QStringLiteral("2")});
    window(1, 0, 1, {.effect = 100, .interval = 10, .seconds = 1});
    window(1, 1, 1, {.effect = 300, .interval = 10, .seconds = 1});
    effectSteps = 3;
    play();
    bool exitSeen[2] = {false, false};
    while (effectStarts(1, 0) < 2 && now() < 10000) {
        run(1);
        for (int16_t w = 0; w < 2; ++w)
            exitSeen[w] =
                exitSeen[w] || (columns(Win_State(w, 1, 1), 14, 1) == u"2" && Win_Phase(w, 1, 1) == 0);
    }
    EXPECT_TRUE(exitSeen[0]);
    EXPECT_FALSE(exitSeen[1]);
    // The exit move draws no new item: one entry per play.
    EXPECT_EQ(effectStarts(1, 0), 2);
}

TEST_F(StayTest, LiveItemRunsByItselfAndIsNotReloaded)
{
    screens(1, 1);
    setPage(
        1,
        {.mode = QStringLiteral("1"), .rounds = QStringLiteral("00"), .seconds = QStringLiteral("00000100")});
    window(1, 0, 1);
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("07"));
    int closes = 0;
    itemDraw().kinds[ItemHook::Media] = [&](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &flag) {
        closes += flag == -1;
    };
    play();
    run(5000);
    EXPECT_EQ(Win_Phase(0, 1, 1), 1);
    EXPECT_EQ(closes, 0);
    // The media timer ends it: a single video is not loaded again.
    Win_FileState(0, 1, 1) = -1;
    run(10);
    EXPECT_EQ(Win_FileState(0, 1, 1), 3);
    run(3000);
    EXPECT_EQ(effectStarts(1, 0), 1);
}

// An item whose content is still being made (a document's conversion) is
// not drawn: the window keeps what it shows, no effect starts, the play goes
// on, and the item is asked again at later steps, paced; once it is ready it
// is drawn once, as a first show, and plays its stay.
TEST_F(StayTest, AnItemNotReadyIsAskedAgainLaterAndThenShownOnce)
{
    screens(1, 1);
    window(1, 0, 1, MoveParams{.seconds = 2});
    window(1, 1, 1, MoveParams{.seconds = 1});
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("05"));
    bool ready = false;
    int asked = 0;
    std::vector<int16_t> shows;
    itemDraw().ready[ItemHook::Word] = [&](int16_t, int16_t, int16_t, int16_t w, int16_t) {
        EXPECT_EQ(w, 0);
        ++asked;
        return ready;
    };
    itemDraw().kinds[ItemHook::Word] = [&](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &flag) {
        shows.push_back(flag);
    };
    driver.paced = true;
    play();
    run(1000);
    EXPECT_TRUE(shows.empty()) << "drawn before it was ready";
    EXPECT_EQ(effectStarts(1, 0), 0);
    EXPECT_EQ(Win_Phase(0, 1, 1), 0);
    EXPECT_EQ(winValues(0, 1, 1).Win_Waiting, 1);
    EXPECT_GE(effectStarts(1, 1), 1) << "the other window plays on";
    // Asked again about every Wait_Poll ms, not at every millisecond.
    EXPECT_GE(asked, 20);
    EXPECT_LE(asked, 1000 / int(Wait_Poll) + 10);
    ready = true;
    const uint64_t at = now();
    run(100);
    ASSERT_EQ(shows, std::vector<int16_t>{0});
    EXPECT_EQ(effectStarts(1, 0), 1);
    EXPECT_LE(starts.back().at - at, Wait_Poll + 2);
    EXPECT_EQ(winValues(0, 1, 1).Win_Waiting, 0);
    EXPECT_EQ(Win_Phase(0, 1, 1), 1);
}

// A play step asked for while one runs (something under it ran the event
// loop) is not run, and counted: the check every engine test makes at its end.
TEST_F(StayTest, AStepAskedForInsideARunningStepIsNotRun)
{
    screens(1, 1);
    window(1, 0, 1);
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("05"));
    int shows = 0;
    itemDraw().kinds[ItemHook::Word] = [&](int16_t s, int16_t, int16_t, int16_t, int16_t, int16_t &) {
        ++shows;
        QM_ZPlaying_Play_Step(s); // as a nested event loop would run it
    };
    play();
    run(50);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(playState().Step_Nested, 1);
    EXPECT_EQ(playState().Step_Depth, 0);
    playState().Step_Nested = 0; // seen; the fixture's own check passes
}

// Every run of the event loop under a step is counted, whichever way it
// runs (processEvents, a local event loop as a modal box runs one); runs
// of the loop outside the play are not.
TEST_F(StayTest, AnEventLoopRunInsideAStepIsCounted)
{
    screens(1, 1);
    window(1, 0, 1);
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("05"));
    int shows = 0;
    int32_t afterEvents = 0, afterLoop = 0;
    itemDraw().kinds[ItemHook::Word] = [&](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &) {
        ++shows;
        QCoreApplication::processEvents();
        afterEvents = playState().Loop_Nested;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        afterLoop = playState().Loop_Nested;
    };
    play();
    run(50);
    EXPECT_EQ(shows, 1);
    EXPECT_GE(afterEvents, 1);
    EXPECT_GT(afterLoop, afterEvents);
    playState().Loop_Nested = 0; // seen; the fixture's own check passes
    QCoreApplication::processEvents();
    EXPECT_EQ(playState().Loop_Nested, 0) << "a run outside the play was counted";
}

} // namespace
