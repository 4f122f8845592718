// The frame's helpers without a window: the loading guard, the error trap,
// the write and read helpers and what follows a write.
#include "editor/frame/itemframe.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

TEST(ItemFrameLoading, ScopeAlwaysEndsAtMinusOne)
{
    // Checks the starting value before this test has opened a scope.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_FALSE(Editor_Loading());
    {
        Editor_LoadingScope l;
        EXPECT_EQ(sys().Sys_Loading, 0);
        EXPECT_TRUE(Editor_Loading());
    }
    EXPECT_EQ(sys().Sys_Loading, -1);

    // An error inside the loading ends it, and the guard is set back.
    std::vector<QString> shown;
    // The hook stands in for the message box, so the error can be checked without a window or an
    // application object.
    itemFrame().hooks.Error_Box = [&](const QString &t) { shown.push_back(t); };
    bool after = false;
    {
        // Scope outside and trap inside, the same nesting as in LIST_UpDn.
        Editor_LoadingScope l;
        Editor_Trap([&] {
            throw std::runtime_error("broken item");
            after = true; // never reached
        });
    }
    EXPECT_FALSE(after);
    EXPECT_EQ(sys().Sys_Loading, -1);
    // One error gives one message, with its text unchanged.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.at(0), s("broken item"));
}

TEST(ItemFrameTrap, ShowsAndEndsOrIgnores)
{
    std::vector<QString> shown;
    itemFrame().hooks.Error_Box = [&](const QString &t) { shown.push_back(t); };
    int steps = 0;
    EXPECT_TRUE(Editor_Trap([&] { ++steps; }));
    EXPECT_FALSE(Editor_Trap([&] {
        ++steps;
        throw std::out_of_range("Subscript out of range");
    }));
    Editor_Ignore([&] {
        ++steps;
        throw std::runtime_error("ignored");
    });
    Editor_Ignore([&] { ++steps; });
    // Four bodies start and each counts before it may throw, so the count is 4 although two of
    // them end early. Only the trapped error leaves a message.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(shown, (std::vector<QString>{s("Subscript out of range")}));
}

TEST(ItemFrameWrite, NumbersWithTheirPictures)
{
    struct Case {
        const char *name;
        int64_t value;
        int width;
        const char *text;
    };
    // The width includes the sign: -2000 in four columns has three digits left and is held at
    // "-999", while -1 in one column has none left and becomes "0".
    const Case cases[] = {
        {"size", 12, 3, "012"},
        {"size held at 999, not cut to 100", 1000, 3, "999"},
        {"days", 7, 2, "07"},
        {"days held at 99, not 12", 123, 2, "99"},
        {"negative days", -5, 2, "-5"},
        {"percent held at 999", 5000, 3, "999"},
        {"spacing", 12, 4, "0012"},
        {"negative spacing #000", -5, 4, "-005"},
        {"negative spacing -3", -3, 4, "-003"},
        {"spacing held at -999, not -200", -2000, 4, "-999"},
        {"spacing held at 9999", 12345, 4, "9999"},
        {"six digits", 10, 6, "000010"},
        {"one digit", 7, 1, "7"},
        {"one column has no room for a sign", -1, 1, "0"},
        {"32-bit extremes", int64_t(INT32_MIN), 4, "-999"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format_Number(c.value, c.width), s(c.text)) << c.name;
}

TEST(ItemFrameWrite, InPlaceAndNothingElse)
{
    // Column n holds the nth letter, so a write that is off by one shows at once: columns 21 to 23
    // are "uvw". Each later step works on the same string, so the earlier writes have to survive
    // too.
    QString f = s("abcdefghijklmnopqrstuvwxyz");
    Write_Number(f, 21, 3, 35);
    EXPECT_EQ(f, s("abcdefghijklmnopqrst035xyz"));
    Write_Number(f, 1, 4, -2000);
    EXPECT_EQ(f, s("-999efghijklmnopqrst035xyz"));
    Write_Flag(f, 5, true);
    Write_Flag(f, 6, false);
    EXPECT_EQ(f, s("-99910ghijklmnopqrst035xyz"));
    Write_Text(f, 7, 3, s("ABCDEF")); // keeps its first three
    EXPECT_EQ(f, s("-99910ABCjklmnopqrst035xyz"));
    Write_Text(f, 10, 5, s("Z")); // a shorter value writes only its own
    EXPECT_EQ(f, s("-99910ABCZklmnopqrst035xyz"));
    // In-place writes must not change the length.
    EXPECT_EQ(f.size(), 26);

    // Colours: upper-case hexadecimal, then blanks to eight columns.
    QString font(60, u'.');
    // Dots as filler tell the blanks that a colour writes from columns it leaves alone. Column 28
    // is index 27 for mid().
    Write_Colour(font, 28, 255);
    EXPECT_EQ(font.mid(27, 8), s("FF      "));
    Write_Colour(font, 36, Attr_ColourNone);
    EXPECT_EQ(font.mid(35, 8), s("1       "));
    // The value is -1 as a signed number and must come out as eight digits without a minus sign.
    Write_Colour(font, 28, int32_t(0xFFFFFFFF));
    EXPECT_EQ(font.mid(27, 8), s("FFFFFFFF"));
    // Written over the eight F's, so the last two columns show that a shorter colour clears what
    // was there.
    Write_Colour(font, 28, 0xabcdef);
    EXPECT_EQ(font.mid(27, 8), s("ABCDEF  "));
    // The two colour fields cover columns 28 to 43; the 27 columns before and the 17 after must
    // still be dots.
    EXPECT_EQ(font.left(27), QString(27, u'.'));
    EXPECT_EQ(font.mid(43), QString(17, u'.'));

    // A string too short for the field is filled with blanks up to it.
    QString shortInfo = s("10");
    // The string ends at column 2 and the field starts at 5, so columns 3 and 4 become blanks.
    Write_Number(shortInfo, 5, 2, 7);
    EXPECT_EQ(shortInfo, s("10  07"));
}

TEST(ItemFrameRead, NumbersColoursAndFlags)
{
    struct Case {
        const char *name;
        const char *text;
        int32_t value;
    };
    const Case cases[] = {
        {"blank", "   ", 0},
        {"empty", "", 0},
        {"letters", "abc", 0},
        {"leading number", "12abc", 12},
        {"blanks skipped", " 1 2", 12},
        {"negative", "-005", -5},
        {"half to even down", "2.5", 2},
        {"half to even up", "3.5", 4},
        {"negative half", "-2.5", -2},
        {"largest", "2147483647", 2147483647},
        {"smallest", "-2147483648", INT32_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Read_Number(s(c.text)), c.value) << c.name;

    // The error's text depends on the language, so English is set before its first word is
    // checked.
    lang().Sys_Lang[0] = 1033;
    // The first two lie one beyond each 32-bit limit. The exponent forms show that the exponent is
    // read: "1e20" taken as 1 would not throw.
    for (const char *big : {"2147483648", "-2147483649", "1e20", "-3e9"}) {
        try {
            Read_Number(s(big));
            ADD_FAILURE() << big << " read without an error";
        } catch (const std::overflow_error &e) {
            EXPECT_TRUE(QString::fromLocal8Bit(e.what()).startsWith(s("Overflow"))) << e.what();
        }
    }

    // Laid out by column: name 1 to 20, size 21 to 23, flags 24 to 26, a blank at 27, then two
    // colours of eight columns each from 28 and 36.
    const QString font = s("Arial               018101 FF      1       0");
    EXPECT_EQ(Read_Number(font, 21, 3), 18);
    EXPECT_TRUE(Read_Flag(font, 24));
    EXPECT_FALSE(Read_Flag(font, 25));
    EXPECT_FALSE(Read_Flag(font, 27)); // a blank is off
    EXPECT_FALSE(Read_Flag(font, 99)); // beyond the end
    EXPECT_EQ(Read_Colour(font, 28), 255);
    EXPECT_EQ(Read_Colour(font, 36), 1);
    EXPECT_EQ(Read_Colour(s("0000 0FF"), 1), 255); // blanks skipped
}

TEST(ItemFrameTwips, Rounded)
{
    // Halves go to the even neighbour, on the negative side too: -7.5 lies between -8 and -7 and
    // gives -8. Values beyond 32 bits stop at the limits instead of wrapping.
    EXPECT_EQ(Twips_Rounded(1500.5), 1500);
    EXPECT_EQ(Twips_Rounded(1501.5), 1502);
    EXPECT_EQ(Twips_Rounded(-7.5), -8);
    EXPECT_EQ(Twips_Rounded(1e12), INT32_MAX);
    EXPECT_EQ(Twips_Rounded(-1e12), INT32_MIN);
}

// Selects one item on a page of screen 1 and records redraw requests instead of drawing, so tests
// can check both the item addressed and the redraws asked for.
class ItemFrameItem : public ::testing::Test {
protected:
    void SetUp() override
    {
        LayoutState &lay = qm::test::oneScreenPage();
        // Window and file differ on purpose of the slot check: file 1, window 2 is slot 1 x 31 + 2
        // = 33, while swapped indexes would give 63.
        lay.Cur_Win = 2;
        lay.Cur_File = 1;
        lay.Screen_Modified[1] = 0;
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t sc, int16_t p, int16_t w, int16_t f) {
            draws.push_back({sc, p, w, f});
        };
    }
    std::vector<std::vector<int16_t>> draws;
};

TEST_F(ItemFrameItem, CurrentItemIsAddressedAnew)
{
    Current_Item().FileText = s("second");
    EXPECT_EQ(layout().Page_Rec(1, 1).FileText(itemSlot(1, 2)), s("second"));
    // Only the selection changes, yet the next call reaches slot 2, which is still empty; a
    // remembered item would return "second".
    layout().Cur_File = 0;
    EXPECT_TRUE(Current_Item().FileText.isEmpty());

    // A selection outside the layout is an error, and nothing is made.
    for (auto bad : {&LayoutState::Cur_Win, &LayoutState::Cur_File}) {
        // Both indexes are put back at each turn, so only the one under test is out of range.
        layout().Cur_Win = 2;
        layout().Cur_File = 0;
        layout().*bad = 31;
        EXPECT_THROW(Current_Item(), std::out_of_range);
        layout().*bad = -1;
        EXPECT_THROW(Current_Item(), std::out_of_range);
    }
    layout().Cur_Win = 2;
    layout().Cur_Screen = 7;
    EXPECT_THROW(Current_Item(), std::out_of_range);
    // The refused call must not have made screen 7 as a side effect.
    EXPECT_FALSE(layout().hasScreen(7));
}

TEST_F(ItemFrameItem, AfterAWriteTheScreenIsModifiedAndTheItemRedrawn)
{
    Item_Written(false);
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_TRUE(draws.empty());
    // Cleared again so that the second call has to set the mark itself.
    layout().Screen_Modified[1] = 0;
    Item_Written();
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    // Exactly one redraw, listed as screen 1, page 1, window 2, file 1.
    EXPECT_EQ(draws, (std::vector<std::vector<int16_t>>{{1, 1, 2, 1}}));
}

} // namespace
