// The effect step frame on a small playing window with labelled pictures:
// the pacing on virtual time, the four move directions frame by frame, the
// stop-short continuity between parts, the exit move, the random choice, the
// codes without a drawing (shown at their end picture), the family table,
// the step size and interval, pause and resume, and the stay set-up.
#include "engine/effectframe.h"

#include "engine/effects/move.h"
#include "engine/playstate.h"
#include "engine/tests/effect_pictures.h"
#include "engine/tests/effect_window.h"
#include "layout/layoutmodel.h"
#include "platform/clock.h"
#include "render/textdraw.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <set>

using namespace qm;
using namespace qm::play;
using namespace qm::test;

namespace {

// Screen 1 with two play pages; window 0 of page 1 at (0, 0), W x H, playing.
class EffectFrameTest : public EffectWindowFixture {
protected:
    EffectFrameTest() { pages = 2; }

    // One text item per entry with its effect code, interval and step.
    void setItems(std::initializer_list<const char *> codes, const char *interval = "0010",
                  const char *pixels = "0001", const char *stay = "000001", const char *stayMode = "0000")
    {
        rec().WinWidth(Wn) = W;
        rec().WinHeight(Wn) = H;
        int i = 0;
        for (const char *code : codes) {
            const int k = itemSlot(i++, Wn);
            rec().FileInfo(k) = columnsText(200, {{1, "01"}, {4, "00FEFEFE"}});
            rec().FileMove(k) =
                columnsText(50, {{1, code}, {9, stayMode}, {13, interval}, {21, stay}, {27, pixels}});
        }
        layout().Win_FileCount(Wn, Pg, S) = int16_t(i);
        QM_Program_Screen_Controls(S, 0);
        int16_t mode = 0;
        QM_Program_Item_Draw(S, Pg, Wn, 0, mode); // the window starts: controls placed
    }

    // What the play step does when it loads an item.
    void loadItem(int16_t item)
    {
        Win_Phase(Wn, Lyr, S) = 0;
        Win_Step(Wn, Lyr, S) = 0;
        Win_Kind(Wn, Lyr, S) = columns(rec().FileInfo(itemSlot(item, Wn)), 1, 2);
        Win_State(Wn, Lyr, S) = fixedWidth(QStringLiteral("00010001001"), 100);
        Win_CurFile(Wn, Lyr, S) = item;
    }

    // What the end of stay does before the item's next part enters.
    void nextPart()
    {
        Win_EffectMode(Wn, Lyr, S) = 2;
        Win_FileState(Wn, Lyr, S) = 1;
        Win_Phase(Wn, Lyr, S) = 0;
        Win_Step(Wn, Lyr, S) = 0;
    }

    void effect(int16_t item = 0) { QM_ZPlaying_Window_Effect(S, Lyr, Pg, Wn, item); }

    QStringList cols() { return columnLabels(box(), Letters, 0, 0, W, H); }

    // Runs an effect to its end, one call every `ms`; the frames drawn.
    std::vector<QStringList> run(bool byColumn = false, int ms = 10, int16_t item = 0)
    {
        std::vector<QStringList> frames;
        for (int guard = 0; guard < 100 && Win_Phase(Wn, Lyr, S) == 0; ++guard) {
            const double before = Win_EffectPos(Wn, Lyr, S);
            const int32_t stepBefore = Win_Step(Wn, Lyr, S);
            effect(item);
            if (Win_EffectPos(Wn, Lyr, S) != before || stepBefore == 0 || Win_Phase(Wn, Lyr, S) != 0)
                frames.push_back(byColumn ? cols() : rows());
            clock::advance(uint64_t(ms));
        }
        return frames;
    }

    std::vector<QStringList> frames(std::initializer_list<const char *> list)
    {
        std::vector<QStringList> out;
        for (const char *f : list)
            out.push_back(labels(f));
        return out;
    }
};

TEST_F(EffectFrameTest, StepsArePacedByTheIntervalOnTheClock)
{
    setItems({"0100"}, "0010");
    loadItem(0);
    effect(); // the start, and the first step at once
    EXPECT_EQ(Win_Step(Wn, Lyr, S), 1);
    EXPECT_EQ(Win_EffectPos(Wn, Lyr, S), 1);
    EXPECT_EQ(Win_EffectEnd(Wn, Lyr, S), H + 1);
    EXPECT_DOUBLE_EQ(QM_ZPlaying_Effect_DueAt(S, Lyr, Wn), 100010);
    clock::advance(9);
    effect(); // not due yet: nothing drawn
    EXPECT_EQ(Win_EffectPos(Wn, Lyr, S), 1);
    clock::advance(1);
    effect();
    EXPECT_EQ(Win_EffectPos(Wn, Lyr, S), 2);
    // A long wait gives one step, never a catch-up of the steps missed.
    clock::advance(1000);
    effect();
    EXPECT_EQ(Win_EffectPos(Wn, Lyr, S), 3);
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 0);
    clock::advance(10);
    effect();
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 1);
    EXPECT_EQ(Win_Step(Wn, Lyr, S), 0);
    EXPECT_EQ(Win_StayLeft(Wn, Lyr, S), 2); // one second in half seconds
    EXPECT_EQ(rows(), labels("A0 A1 A2"));
}

TEST_F(EffectFrameTest, AFreshItemMovesInOverTheWindowBackground)
{
    setItems({"0100"});
    loadItem(0);
    // The shown overlay of a fresh item is a clear field over the new background.
    EXPECT_EQ(run(), frames({"a0 a1 a2", "a0 a1 A0", "a0 A0 A1", "A0 A1 A2"}));
}

struct DirectionCase {
    const char *name;
    const char *code;
    bool byColumn;
    std::vector<const char *> frames;
};

void PrintTo(const DirectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class MoveDirectionTest : public EffectFrameTest, public ::testing::WithParamInterface<DirectionCase> {};

// The item's second part pushes the first out of the window, frame by frame.
TEST_P(MoveDirectionTest, SecondPartPushesTheFirstOut)
{
    const DirectionCase &c = GetParam();
    setItems({c.code});
    loadItem(0);
    run(c.byColumn);
    ASSERT_EQ(Win_Phase(Wn, Lyr, S), 1);
    nextPart();
    std::vector<QStringList> expected;
    for (const char *f : c.frames)
        expected.push_back(labels(f));
    EXPECT_EQ(run(c.byColumn), expected);
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, MoveDirectionTest,
    ::testing::Values(DirectionCase{"Up", "0100", false, {"A0 A1 A2", "A1 A2 B0", "A2 B0 B1", "B0 B1 B2"}},
                      DirectionCase{"Down", "0101", false, {"A0 A1 A2", "B2 A0 A1", "B1 B2 A0", "B0 B1 B2"}},
                      DirectionCase{"Left", "0102", true, {"A0 A1 A2", "A1 A2 B0", "A2 B0 B1", "B0 B1 B2"}},
                      DirectionCase{"Right", "0103", true, {"A0 A1 A2", "B2 A0 A1", "B1 B2 A0", "B0 B1 B2"}},
                      // A stored 2 plays as move up.
                      DirectionCase{
                          "StoredTwo", "0002", false, {"A0 A1 A2", "A1 A2 B0", "A2 B0 B1", "B0 B1 B2"}}),
    [](const ::testing::TestParamInfo<DirectionCase> &i) { return std::string(i.param.name); });

TEST_F(EffectFrameTest, StopShortKeepsTheLastStepAndTheNextPartGoesOnFromIt)
{
    H = 5;
    setItems({"0100"});
    // The second part has 2 pixels of the third moved in already; the third
    // is the last and stops nowhere.
    onText = [this] { Win_EffectVal(0, Wn, Lyr, S) = draws == 2 ? 2 : 0; };
    loadItem(0);
    run();
    nextPart();
    EXPECT_EQ(run(), frames({"A0 A1 A2 A3 A4", "A1 A2 A3 A4 B0", "A2 A3 A4 B0 B1", "A3 A4 B0 B1 B2"}));
    EXPECT_EQ(Win_EffectEnd(Wn, Lyr, S), 4);
    // The window keeps the last step's picture, not the complete part.
    EXPECT_EQ(rows(), labels("A3 A4 B0 B1 B2"));
    nextPart();
    EXPECT_EQ(run(), frames({"A3 A4 B0 B1 B2", "A4 B0 B1 B2 C0", "B0 B1 B2 C0 C1", "B1 B2 C0 C1 C2",
                             "B2 C0 C1 C2 C3", "C0 C1 C2 C3 C4"}));
    EXPECT_EQ(rows(), labels("C0 C1 C2 C3 C4"));
}

// The stage-text console's line modes: the text stops (the play bar's pause)
// each time it has moved on by the line step the drawing worked out.
TEST_F(EffectFrameTest, StageTextPausesAfterEveryLineStep)
{
    H = 6;
    setItems({"0100"});
    sys().Sys_WorkMode = 9;
    textDraw().Opt_TextConsole[22] = u'2';
    textDraw().Text_LineStep = 2;
    std::vector<double> pausedAt;
    playState().hooks.Text_PauseKey = [&] { pausedAt.push_back(Win_EffectPos(Wn, Lyr, S)); };
    loadItem(0);
    run();
    // Steps of one pixel: the pause comes after the second, fourth and sixth.
    EXPECT_EQ(pausedAt, (std::vector<double>{2, 4, 6}));
}

TEST_F(EffectFrameTest, ExitMoveTakesThePictureOutAndEndsTheStay)
{
    setItems({"0100"});
    loadItem(0);
    run();
    // The end of stay of the last part asks for the exit move.
    nextPart();
    Win_FileState(Wn, Lyr, S) = 3;
    setColumns(Win_State(Wn, Lyr, S), 14, 1, QStringLiteral("1"));
    const int drawn = draws;
    EXPECT_EQ(run(), frames({"A0 A1 A2", "A1 A2 a2", "A2 a1 a2", "a0 a1 a2"}));
    EXPECT_EQ(draws, drawn); // the item is not drawn again
    EXPECT_EQ(columns(Win_State(Wn, Lyr, S), 14, 1), QStringLiteral("2"));
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 2); // straight to the end of stay
}

TEST_F(EffectFrameTest, UnknownCodesShowTheItemAtItsEndPicture)
{
    // No drawing of their own (the families 2 to 7 are not in the table yet,
    // 610 is beyond the blind family's variants): the end picture at the
    // first step, whatever end the window's previous effect had, and never
    // anything another window left in the masks.
    for (const char *code :
         {"0104", "0199", "0212", "0610", "0699", "0703", "0803", "0005", "0028", "-003"}) {
        SCOPED_TRACE(code);
        setItems({code});
        for (PictureBox &p : effectFrame().PicUsePlay)
            fillSource(p, 7);
        box().setBackColor(0);
        Win_EffectEnd(Wn, Lyr, S) = 1000;
        Win_FileState(Wn, Lyr, S) = 0;
        Win_EffectMode(Wn, Lyr, S) = 0;
        loadItem(0);
        effect();
        EXPECT_EQ(Win_Phase(Wn, Lyr, S), 1);
        EXPECT_EQ(Win_EffectEnd(Wn, Lyr, S), 0);
        EXPECT_EQ(rows(), labels("A0 A1 A2"));
        draws = 0;
    }
}

TEST_F(EffectFrameTest, ImmediateWithoutStayHoldsTheOneItemForEver)
{
    setItems({"0001"}, "0010", "0001", "000000");
    loadItem(0);
    effect();
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 1);
    EXPECT_EQ(rows(), labels("A0 A1 A2"));
    EXPECT_EQ(Win_StayLeft(Wn, Lyr, S), 999999);
    // On a screen of two play pages the page may end while it keeps its picture.
    EXPECT_EQ(Win_Run(Wn, Lyr, S), -1);
}

TEST_F(EffectFrameTest, BlinkingStaySavesThePictureAndGetsAHalfSecondMore)
{
    setItems({"0001"}, "0010", "0001", "000002", "0001");
    loadItem(0);
    effect();
    EXPECT_EQ(Win_Blink(Wn, Lyr, S), 1);
    EXPECT_EQ(Win_StayLeft(Wn, Lyr, S), 5);
    EXPECT_EQ(rowLabels(*play::Win_Controls(Wn, Lyr, S).WinPicPlay[0], Letters, 0, 0, W, H),
              labels("A0 A1 A2"));
}

TEST_F(EffectFrameTest, StepSizeAndIntervalFollowTheZoom)
{
    struct Case {
        const char *name;
        float zoom;
        const char *interval, *pixels;
        double wantInterval;
        int32_t wantStep;
    } cases[] = {
        {"plain", 1.0f, "0040", "0003", 40, 3},
        {"double", 2.0f, "0040", "0003", 20, 6},
        {"half rounds to even", 0.5f, "0040", "0003", 80, 2},
        {"at least one", 0.25f, "0040", "0001", 160, 1},
        {"zero step", 1.0f, "0040", "0000", 40, 1},
        {"clamped", 10.0f, "0040", "9999", 4, Effect_MaxStep},
    };
    W = H = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Play_Zoom = c.zoom;
        setItems({"0100"}, c.interval, c.pixels);
        Win_FileState(Wn, Lyr, S) = 0;
        Win_EffectMode(Wn, Lyr, S) = 0;
        Win_Step(Wn, Lyr, S) = 0;
        Win_EffectPos(Wn, Lyr, S) = 0;
        Win_EffectEnd(Wn, Lyr, S) = 0;
        // A window large enough to need more than one step.
        Win_DrawHeight(Wn, Lyr, S) = 100000;
        loadItem(0);
        onText = [this] { Win_DrawHeight(Wn, Lyr, S) = 100000; };
        effect();
        EXPECT_DOUBLE_EQ(Win_EffectInterval(Wn, Lyr, S), c.wantInterval);
        EXPECT_EQ(Win_EffectPos(Wn, Lyr, S), c.wantStep);
    }
}

TEST_F(EffectFrameTest, PauseFreezesTheEffectAndResumeGoesOnFromThere)
{
    H = 5;
    setItems({"0100"});
    loadItem(0);
    effect();
    clock::advance(10);
    effect();
    const QStringList frozen = rows();
    EXPECT_EQ(frozen, labels("a0 a1 a2 a3 A0"));
    // While the screen is paused the play step does not call the effect;
    // the clock runs on.
    clock::advance(60000);
    EXPECT_EQ(rows(), frozen);
    // The first call after the pause draws the next step, not the end.
    effect();
    EXPECT_EQ(Win_EffectPos(Wn, Lyr, S), 3);
    EXPECT_EQ(rows(), labels("a0 a1 a2 A0 A1"));
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 0);
}

TEST_F(EffectFrameTest, RandomChoiceNeverRepeatsTheWindowsLastFamilyOrVariant)
{
    struct Case {
        const char *code;
        int32_t family; // 0: any of 1 to 7
    } cases[] = {{"0000", 0}, {"0021", 1}, {"0024", 4}, {"0027", 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        setItems({c.code});
        Win_EffectRandom(Wn, Lyr, S) = 0;
        std::set<int32_t> families, variants;
        int32_t last = 0;
        for (int i = 0; i < 400; ++i) {
            loadItem(0);
            effect();
            const int32_t code = Win_EffectCode(Wn, Lyr, S);
            const int32_t F = code / 100, V = code % 100;
            ASSERT_EQ(Win_EffectRandom(Wn, Lyr, S), code);
            if (c.family == 0) {
                ASSERT_GE(F, 1);
                ASSERT_LE(F, 7);
                ASSERT_NE(F, last / 100) << "draw " << i;
            } else {
                ASSERT_EQ(F, c.family);
            }
            ASSERT_GE(V, 0);
            ASSERT_LE(V, Effect_RandomVariantMax(F));
            ASSERT_NE(V, last % 100) << "draw " << i;
            families.insert(F);
            variants.insert(V);
            last = code;
            clock::advance(uint64_t(1 + i % 7));
        }
        if (c.family == 0) {
            EXPECT_EQ(families.size(), 7u);
        }
        // Every variant of the family's range is drawn; the special family's
        // variant 3 never is.
        EXPECT_EQ(*variants.rbegin(), c.family == 0 ? 11 : Effect_RandomVariantMax(c.family));
    }
}

TEST_F(EffectFrameTest, FamiliesPlugIntoTheTableByTheirCode)
{
    struct Seen {
        int32_t V, S;
        double P, E;
    };
    std::vector<Seen> seen;
    EffectFamily f;
    f.code = Effect_Display;
    f.variantCount = 2;
    f.endValue = [](const EffectStart &st) { return double(st.H) / 2 + 1; };
    f.step = [&seen](EffectStep &st) {
        seen.push_back({st.V, st.S, st.P, st.E});
        // Paint the whole rectangle from the new overlay.
        st.ovWork->bitBlt(st.L, st.T, st.W, 1, *st.newOv, st.L, st.T);
    };
    Effect_RegisterFamily(f);
    setItems({"0201"}, "0010", "0001");
    loadItem(0);
    run();
    ASSERT_EQ(seen.size(), 3u); // E = 2.5: steps at P = 0, 1, 2
    EXPECT_EQ(seen[2].V, 1);
    EXPECT_EQ(seen[2].P, 2);
    EXPECT_EQ(seen[2].E, 2.5);
    EXPECT_EQ(rows(), labels("A0 A1 A2"));
    // A variant beyond the family's count shows at its end picture.
    seen.clear();
    setItems({"0202"});
    Win_FileState(Wn, Lyr, S) = 0;
    Win_EffectMode(Wn, Lyr, S) = 0;
    loadItem(0);
    effect();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Win_Phase(Wn, Lyr, S), 1);
    EXPECT_THROW(Effect_RegisterFamily(EffectFamily{}), std::out_of_range);
}

TEST_F(EffectFrameTest, ClearColourOfTheItem)
{
    struct Case {
        const char *info;
        ColorRef want;
    } cases[] = {
        {"01 00123456 ", 0x123456}, {"01 001234561", 0xFFFFFF - 0x123456},
        {"01 7F0000001", 0}, // never negative
        {"01 FFFFFFFF1", 0},        {"01          ", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Effect_ClearColor(QString::fromLatin1(c.info)), c.want) << c.info;
    }
    EXPECT_EQ(Effect_StoredCode(QStringLiteral("0002")), 100);
    EXPECT_EQ(Effect_StoredCode(QStringLiteral("0305")), 305);
}

} // namespace
