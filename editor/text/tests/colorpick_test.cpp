// The colour picker without its window: the swatch table, the marker search,
// the placement at the pointer, the loading of the hand-over values and what
// each control does to them.

#include "editor/text/colorpick.h"

#include "services/globals.h"

#include <gtest/gtest.h>

#include <set>

using namespace qm;
using namespace qm::editor::color;

namespace {

// The swatch box as the operator sees it: row by row, left to right, the
// swatch number and its colour (#RRGGBB; "none" for the transparent swatch).
struct Row {
    int row;
    const char *cells[8];
};
const Row Rows[] = {
    {1,
     {"48 #FF0000", "49 #00FF00", "50 #FFFF00", "51 #000000", "52 none", "53 #800000", "54 #008000",
      "55 #808000"}},
    {2,
     {"7 #FFFFFF", "6 #FFC0C0", "5 #FFE0C0", "4 #FFFFC0", "3 #C0FFC0", "2 #C0FFFF", "1 #C0C0FF",
      "0 #FFC0FF"}},
    {3,
     {"15 #F0F0F0", "14 #FF8080", "13 #FFC080", "12 #FFFF80", "11 #80FF80", "10 #80FFFF", "9 #8080FF",
      "8 #FF80FF"}},
    {4,
     {"23 #E0E0E0", "22 #FF0000", "21 #FF8000", "20 #FFFF00", "19 #00FF00", "18 #00FFFF", "17 #0000FF",
      "16 #FF00FF"}},
    {5,
     {"31 #C0C0C0", "30 #C00000", "29 #C04000", "28 #C0C000", "27 #00C000", "26 #00C0C0", "25 #0000C0",
      "24 #C000C0"}},
    {6,
     {"39 #808080", "38 #800000", "37 #804000", "36 #808000", "35 #008000", "34 #008080", "33 #000080",
      "32 #800080"}},
    {7,
     {"47 #404040", "46 #400000", "45 #804040", "44 #404000", "43 #004000", "42 #004040", "41 #000040",
      "40 #000000"}},
};

// A colour as #RRGGBB from a colour value 0x00BBGGRR.
ColorRef bgr(int rgb)
{
    return ColorRef(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

} // namespace

TEST(ColorPickSwatches, NumbersAndColoursRowByRow)
{
    std::set<int> seen;
    for (const Row &r : Rows) {
        for (int c = 0; c < 8; ++c) {
            const QStringList cell = QString::fromLatin1(r.cells[c]).split(u' ');
            const int16_t n = int16_t(cell[0].toInt());
            SCOPED_TRACE(r.cells[c]);
            EXPECT_EQ(Swatch_Number(r.row, c), n);
            EXPECT_EQ(Swatch_Cell(n), QPoint(c, r.row));
            if (cell[1] == QLatin1String("none")) {
                EXPECT_EQ(Swatch_Color(n), Color_None);
            } else {
                const ColorRef v = Swatch_Color(n);
                EXPECT_EQ(v, bgr(cell[1].mid(1).toInt(nullptr, 16)));
                EXPECT_EQ(Color_Text(v), cell[1]);
            }
            seen.insert(n);
        }
    }
    EXPECT_EQ(seen.size(), 56u);
    EXPECT_EQ(Swatch_Number(0, 0), -1);
    EXPECT_EQ(Swatch_Number(8, 0), -1);
    EXPECT_EQ(Swatch_Number(1, 8), -1);
    EXPECT_EQ(Swatch_Color(56), -1);
    EXPECT_EQ(Swatch_Color(-1), -1);
}

TEST(ColorPickSwatches, ColourValuesAreBgrAndTheFaceSwatchIsPlain)
{
    EXPECT_EQ(Swatch_Color(48), 0x0000FF); // red in the low byte
    EXPECT_EQ(Swatch_Color(17), 0xFF0000); // blue in the third byte
    EXPECT_EQ(Swatch_Color(21), 0x0080FF); // #FF8000
    EXPECT_EQ(Swatch_Color(52), 1);
    // The face swatch hands back a plain colour, not a reference to a system colour.
    EXPECT_EQ(Swatch_Color(15), 0xF0F0F0);
    EXPECT_EQ(Swatch_Color(15) & 0xFF000000, 0);
}

TEST(ColorPickSwatches, PlacesMarkersAndHits)
{
    EXPECT_EQ(Swatch_BoxSize(), QSize(144, 126));
    EXPECT_EQ(Swatch_Rect(48), QRect(2, 2, 13, 13));
    EXPECT_EQ(Swatch_Rect(52), QRect(74, 2, 15, 15));
    EXPECT_EQ(Swatch_Rect(0), QRect(128, 20, 13, 13));
    EXPECT_EQ(Swatch_Rect(40), QRect(128, 110, 13, 13));
    EXPECT_EQ(Swatch_MarkerRect(48), QRect(0, 0, 18, 18));
    EXPECT_EQ(Swatch_MarkerRect(0), QRect(126, 18, 18, 18));
    for (int16_t n = 0; n < Swatch_Count; ++n) {
        const QRect r = Swatch_Rect(n);
        EXPECT_EQ(Swatch_At(r.topLeft()), n);
        EXPECT_EQ(Swatch_At(r.bottomRight()), n);
        EXPECT_EQ(Swatch_At(r.center()), n);
    }
    EXPECT_EQ(Swatch_At(QPoint(0, 0)), -1);  // the gap above and left of 48
    EXPECT_EQ(Swatch_At(QPoint(16, 5)), -1); // between 48 and 49
    EXPECT_EQ(Swatch_At(QPoint(-1, 5)), -1);
    EXPECT_EQ(Swatch_At(QPoint(150, 5)), -1); // right of the box
    EXPECT_EQ(Swatch_At(QPoint(5, 130)), -1); // below the box
}

TEST(ColorPickSwatches, MarkerSearchRunsFrom55Down)
{
    struct Case {
        const char *name;
        ColorRef value;
        int16_t swatch;
    } cases[] = {
        {"none", 1, 52},
        {"red beats its twin 22", 0x0000FF, 48},
        {"green beats 19", 0x00FF00, 49},
        {"yellow beats 20", 0x00FFFF, 50},
        {"black beats 40", 0x000000, 51},
        {"dark red beats 38", 0x000080, 53},
        {"dark green beats 35", 0x008000, 54},
        {"dark yellow beats 36", 0x008080, 55},
        {"face colour", 0xF0F0F0, 15},
        {"white", 0xFFFFFF, 7},
        {"blue", 0xFF0000, 17},
        {"#FF8000", 0x0080FF, 21},
        {"no swatch has it", 0x123456, -1},
        {"system colour", ColorRef(0x8000000F), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Swatch_Find(c.value), c.swatch);
    }
}

TEST(ColorPickSwatches, TextNumbers)
{
    const int32_t tips[] = {603, 604, 605, 606, 607, 608, 609, 610};
    for (int16_t n = 48; n <= 55; ++n)
        EXPECT_EQ(Swatch_ToolTipText(n), tips[n - 48]) << n;
    EXPECT_EQ(Swatch_ToolTipText(40), 606);
    EXPECT_EQ(Swatch_ToolTipText(22), 0);
    EXPECT_EQ(Swatch_CaptionText(52), 602);
    EXPECT_EQ(Swatch_CaptionText(48), 0);
    for (int16_t i = 0; i < 5; ++i)
        EXPECT_EQ(Mode_ToolTipText(i), 2605 + i);
    EXPECT_EQ(Mode_ToolTipText(5), 0);
}

TEST(ColorPickPlace, EdgesOfTheScreen)
{
    const QSize size(179, 207);
    struct Case {
        const char *name;
        QPoint pointer;
        QRect screen;
        QPoint place;
    } cases[] = {
        {"middle", {500, 400}, {0, 0, 1920, 1080}, {500, 416}},
        {"right edge", {1800, 400}, {0, 0, 1920, 1080}, {1621, 416}},
        {"just fits right", {1741, 400}, {0, 0, 1920, 1080}, {1741, 416}},
        {"one pixel over right", {1742, 400}, {0, 0, 1920, 1080}, {1563, 416}},
        {"bottom edge", {500, 1000}, {0, 0, 1920, 1080}, {500, 809}},
        {"just fits bottom", {500, 857}, {0, 0, 1920, 1080}, {500, 873}},
        {"one pixel over bottom", {500, 858}, {0, 0, 1920, 1080}, {500, 667}},
        {"corner", {1900, 1070}, {0, 0, 1920, 1080}, {1721, 879}},
        {"second screen", {3700, 300}, {1920, 0, 1920, 1080}, {3521, 316}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Picker_Place(c.pointer, size, c.screen), c.place);
    }
}

TEST(ColorPickText, HexOfTheValue)
{
    EXPECT_EQ(Color_Text(1), QStringLiteral("#000000"));
    EXPECT_EQ(Color_Text(0x0000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(Color_Text(0xABCDEF), QStringLiteral("#EFCDAB"));
    EXPECT_EQ(Color_Text(0), QStringLiteral("#000000"));
}

// ---- loading the hand-over values -----------------------------------------------

TEST(ColorPickLoad, MarkerPreviewAndText)
{
    EditColorState &s = editColor();
    EXPECT_EQ(s.markSwatch, 48); // before any call
    s.Color_Value = 0x123456;    // no swatch has it
    Color_Load();
    EXPECT_EQ(s.markSwatch, 48);
    EXPECT_EQ(s.previewText, QStringLiteral("#563412"));
    EXPECT_EQ(s.previewColor, 0x123456);

    s.Color_Value = 1;
    Color_Load();
    EXPECT_EQ(s.markSwatch, 52);
    EXPECT_EQ(s.previewColor, 1); // shown as it is: practically black
    EXPECT_EQ(s.previewText, QStringLiteral("#000000"));

    s.Color_Value = 0x808080;
    Color_Load();
    EXPECT_EQ(s.markSwatch, 39);
    s.Color_Value = 0x654321; // unknown again: the marker stays where the last call put it
    Color_Load();
    EXPECT_EQ(s.markSwatch, 39);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST(ColorPickLoad, GradientButtonsAndPages)
{
    EditColorState &s = editColor();
    s.Color_Mode = 4;
    s.Color_Show = 2;
    s.Color_Check = 1;
    Color_Load();
    EXPECT_EQ(s.checkedMode, 4);
    EXPECT_EQ(s.markMode, 4);
    EXPECT_EQ(s.checkedShow, 2);
    EXPECT_EQ(s.markShow, 2);
    EXPECT_TRUE(s.reverseTicked);
    EXPECT_TRUE(s.sequenceVisible);
    EXPECT_TRUE(s.effectPageEnabled);

    s.Color_Mode = 0;
    s.Color_Check = 2; // only 1 ticks the box
    Color_Load();
    EXPECT_EQ(s.checkedMode, 0);
    EXPECT_FALSE(s.reverseTicked);
    EXPECT_FALSE(s.sequenceVisible);

    // Values outside 0 .. 4 mark nothing: the buttons keep what they showed.
    s.Color_Mode = 7;
    s.Color_Show = -1;
    Color_Load();
    EXPECT_EQ(s.checkedMode, 0);
    EXPECT_EQ(s.checkedShow, 2);
    EXPECT_TRUE(s.sequenceVisible); // shape 7 is not 0

    // Colour only: the colour page in front, the gradient page disabled; the
    // flag is cleared at every opening.
    s.pageFront = 1;
    s.Color_Flag = 1;
    Color_Load();
    EXPECT_EQ(s.pageFront, 0);
    EXPECT_FALSE(s.effectPageEnabled);
    EXPECT_EQ(s.Color_Flag, 0);
    s.pageFront = 1;
    s.Color_Flag = 5;
    Color_Load();
    EXPECT_EQ(s.pageFront, 1); // the page last shown
    EXPECT_TRUE(s.effectPageEnabled);
    EXPECT_EQ(s.Color_Flag, 0);
}

// ---- the controls -------------------------------------------------------------------

namespace {

// An open picker loaded with red, shape 1, sequence 2, not reversed.
EditColorState &openPicker()
{
    EditColorState &s = editColor();
    s.Color_Value = 0x0000FF;
    s.Color_Mode = 1;
    s.Color_Show = 2;
    s.Color_Check = 0;
    Color_Load();
    s.Pick_State = 2;
    s.wasActive = false;
    s.unseenTurns = 0;
    return s;
}

void expectValues(const EditColorState &s, ColorRef value, int mode, int show, int check)
{
    EXPECT_EQ(s.Color_Value, value);
    EXPECT_EQ(s.Color_Mode, mode);
    EXPECT_EQ(s.Color_Show, show);
    EXPECT_EQ(s.Color_Check, check);
}

} // namespace

TEST(ColorPickControls, EachChoiceChangesOnlyItsValue)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        ColorRef value;
        int mode, show, check;
        int16_t marker;
    } cases[] = {
        {"swatch 52 is none", [] { LabelCol_MouseDown(52); }, 1, 1, 2, 0, 52},
        {"swatch 17 is blue", [] { LabelCol_MouseDown(17); }, 0xFF0000, 1, 2, 0, 17},
        {"swatch 15 is the plain face colour", [] { LabelCol_MouseDown(15); }, 0xF0F0F0, 1, 2, 0, 15},
        {"shape 4", [] { OptMode_Click(4); }, 0x0000FF, 4, 2, 0, 48},
        {"shape 0", [] { OptMode_Click(0); }, 0x0000FF, 0, 2, 0, 48},
        {"sequence 3", [] { OptShow_Click(3); }, 0x0000FF, 1, 3, 0, 48},
        {"reverse on", [] { CheckMode_Click(1); }, 0x0000FF, 1, 2, 1, 48},
        {"custom colour", [] { CmdOk_Done(0x563412); }, 0x563412, 1, 2, 0, 48},
        {"Enter keeps what went in", [] { Form_KeyDown(13); }, 0x0000FF, 1, 2, 0, 48},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditColorState &s = openPicker();
        c.act();
        EXPECT_EQ(s.Pick_State, 1);
        expectValues(s, c.value, c.mode, c.show, c.check);
        EXPECT_EQ(s.markSwatch, c.marker);
    }
}

TEST(ColorPickControls, WaysOutWithoutAChoice)
{
    struct Case {
        const char *name;
        std::function<void()> act;
    } cases[] = {
        {"Esc", [] { Form_KeyDown(27); }},
        {"custom colour cancelled", [] { CmdOk_Done(std::nullopt); }},
        {"closed", [] { Form_QueryUnload(); }},
        {"hover, then another window active",
         [] {
             TimerCol_Timer(true);
             LabelCol_MouseMove(17);
             TimerCol_Timer(false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditColorState &s = openPicker();
        c.act();
        EXPECT_EQ(s.Pick_State, 0);
        expectValues(s, 0x0000FF, 1, 2, 0);
    }
}

TEST(ColorPickControls, HoverShowsButDoesNotChoose)
{
    EditColorState &s = openPicker();
    LabelCol_MouseMove(17);
    EXPECT_EQ(s.Hover_Index, 17);
    EXPECT_EQ(s.markSwatch, 17);
    EXPECT_EQ(s.previewColor, 0xFF0000);
    EXPECT_EQ(s.previewText, QStringLiteral("#0000FF"));
    EXPECT_EQ(s.Color_Value, 0x0000FF);
    EXPECT_EQ(s.Pick_State, 2);
    LabelCol_MouseMove(-1); // between swatches: nothing
    EXPECT_EQ(s.Hover_Index, 17);
    // A key other than Enter or Esc is no choice either.
    Form_KeyDown(65);
    EXPECT_EQ(s.Pick_State, 2);
}

TEST(ColorPickControls, ClicksWhileLoadingAreNoChoice)
{
    EditColorState &s = openPicker();
    sys().Sys_Loading = 0;
    OptMode_Click(3);
    OptShow_Click(4);
    CheckMode_Click(1);
    sys().Sys_Loading = -1;
    EXPECT_EQ(s.Pick_State, 2);
    expectValues(s, 0x0000FF, 1, 2, 0);
    EXPECT_EQ(s.markMode, 3); // the markers follow the pressed buttons
    EXPECT_EQ(s.markShow, 4);
}

TEST(ColorPickControls, ActivityWatch)
{
    EditColorState &s = openPicker();
    // Not yet active (the window is still being shown): the watch waits.
    TimerCol_Timer(false);
    EXPECT_EQ(s.Pick_State, 2);
    TimerCol_Timer(true);
    TimerCol_Timer(true);
    EXPECT_EQ(s.Pick_State, 2);
    // The platform's colour dialog takes the activation: the watch rests.
    s.customOpen = true;
    TimerCol_Timer(false);
    EXPECT_EQ(s.Pick_State, 2);
    CmdOk_Done(0x00FF00);
    EXPECT_EQ(s.Pick_State, 1);
    EXPECT_FALSE(s.customOpen);
    // Closed: the watch does nothing.
    s.Pick_State = 0;
    TimerCol_Timer(false);
    EXPECT_EQ(s.Pick_State, 0);
}

TEST(ColorPickControls, APickerThatNeverBecomesActiveEndsAfterAboutTenSeconds)
{
    EditColorState &s = openPicker();
    for (int i = 1; i < Watch_UnseenTurns; ++i)
        TimerCol_Timer(false);
    EXPECT_EQ(s.Pick_State, 2);
    TimerCol_Timer(false);
    EXPECT_EQ(s.Pick_State, 0);
    expectValues(s, 0x0000FF, 1, 2, 0);
    EXPECT_GE(Watch_UnseenTurns * 300, 9000);
}

TEST(ColorPickNested, ARequestWhileOpenIsRefused)
{
    EditColorState &s = openPicker();
    LabelCol_MouseMove(30);
    // A window behind the picker asks for a colour of its own.
    s.Color_Value = 0x00FF00;
    s.Color_Mode = 3;
    s.Color_Show = 4;
    s.Color_Check = 1;
    s.Color_Flag = 1;
    EXPECT_FALSE(LIST_Show());
    EXPECT_EQ(s.Pick_State, 2); // the open request goes on, with its own values
    expectValues(s, 0x0000FF, 1, 2, 0);
    EXPECT_EQ(s.Color_Flag, 0);
    EXPECT_EQ(QM_Edit_Color_Window(), nullptr); // the refusal did not even load the window

    int32_t value = 0x00FF00, mode = 3, show = 4, check = 1;
    EXPECT_FALSE(QM_Edit_Color_Pick(value, mode, show, check, 1));
    EXPECT_EQ(value, 0x00FF00);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(show, 4);
    EXPECT_EQ(check, 1);
    expectValues(s, 0x0000FF, 1, 2, 0);

    // The open request's choice is its own.
    LabelCol_MouseDown(17);
    EXPECT_EQ(s.Color_Value, 0xFF0000);
    EXPECT_EQ(s.openValues[0], 0xFF0000);
}

TEST(ColorPickInstall, FillsTheHooks)
{
    ColorPickHook pick;
    std::function<bool()> show;
    QM_Edit_Color_Install(&pick, &show);
    ASSERT_TRUE(pick);
    ASSERT_TRUE(show);
    // Refused while open, so no window is needed to see that they reach the picker.
    editColor().Pick_State = 2;
    int32_t v = 5, m = 0, sh = 0, c = 0;
    EXPECT_FALSE(pick(v, m, sh, c, 1));
    EXPECT_FALSE(show());
    EXPECT_EQ(v, 5);
}

TEST(ColorPickInstall, FillsAHookOverTheCallersOwnValues)
{
    struct Pick {
        int32_t Color_Value = 0x00FF00;
        int16_t Color_Mode = 3, Color_Show = 4, Color_Check = 1, Color_Flag = 1;
    };
    std::function<bool(Pick &)> hook;
    QM_Edit_Color_Install(hook);
    ASSERT_TRUE(hook);
    EditColorState &s = openPicker(); // refused while open: no window is needed
    Pick p;
    EXPECT_FALSE(hook(p));
    EXPECT_EQ(p.Color_Value, 0x00FF00);
    EXPECT_EQ(p.Color_Mode, 3);
    EXPECT_EQ(p.Color_Flag, 1);
    expectValues(s, 0x0000FF, 1, 2, 0);
}
