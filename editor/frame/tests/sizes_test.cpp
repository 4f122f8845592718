// The size list of the text, clock and rich-text editors: its rows in each
// language, the points of a picked or typed text, the two ways of storing a
// size and the two ways of finding the row that shows one.
#include "editor/frame/sizes.h"

#include "services/lang.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// The size functions take the language from this global, so it has to be set before each call
// whose result depends on it. Nothing restores it, which is why each test that depends on it sets
// its own.
void setLang(int32_t l)
{
    lang().Sys_Lang[0] = l;
}

// English has 7 dot rows and 26 point rows, 33 in all. Chinese puts 16 named sizes between them
// (rows 7 to 22), so "5" moves from row 7 to row 23 and the total becomes 49.
TEST(SizeList, RowsInEachLanguage)
{
    setLang(1033);
    QStringList rows = Size_Rows();
    ASSERT_EQ(rows.size(), 33);
    EXPECT_EQ(rows.at(0), s("16 lattice"));
    EXPECT_EQ(rows.at(6), s("128 lattice"));
    EXPECT_EQ(rows.at(7), s("5"));
    EXPECT_EQ(rows.at(14), s("10.5"));
    EXPECT_EQ(rows.at(32), s("300"));

    for (int32_t l : {2052, 1028, 3076}) {
        setLang(l);
        rows = Size_Rows();
        ASSERT_EQ(rows.size(), 49) << l;
        EXPECT_EQ(rows.at(23), s("5")) << l;
        EXPECT_EQ(rows.at(48), s("300")) << l;
    }
    setLang(2052);
    rows = Size_Rows();
    EXPECT_EQ(rows.at(0), s("16点阵"));
    EXPECT_EQ(rows.at(7), s("初号"));
    EXPECT_EQ(rows.at(17), s("五号"));
    EXPECT_EQ(rows.at(22), s("八号"));

    // Back to English: the list shrinks again.
    setLang(1033);
    EXPECT_EQ(Size_Rows().size(), 33);
}

// Ties the two lookups together: picking a row's text must give the same points as asking for the
// row by number. Rows outside the list give 0, one past the end as well as -1.
TEST(SizeList, EveryRowStandsForWhatItsTextPicks)
{
    for (int32_t l : {1033, 2052}) {
        setLang(l);
        const QStringList rows = Size_Rows();
        for (int r = 0; r < rows.size(); ++r)
            EXPECT_EQ(Size_Pick(rows.at(r)).points, Size_RowPoints(r)) << l << " row " << r;
        EXPECT_EQ(Size_RowPoints(int(rows.size())), 0);
        EXPECT_EQ(Size_RowPoints(-1), 0);
    }
    setLang(2052);
    // The dot rows 16 and 24 stand for three quarters of their number, 12 and 18, but 32 stands
    // for 23, not 24.
    EXPECT_EQ(Size_RowPoints(2), 23);
    EXPECT_EQ(Size_RowPoints(16), 12);
    EXPECT_EQ(Size_RowPoints(17), 10.5);
    EXPECT_EQ(Size_RowPoints(22), 5.25);
}

// Follows each text through both steps: Size_Pick to points, then Size_Stored to three characters.
// Storing rounds halves away from zero (10.5 to "011", 12.5 to "013") and holds large values at
// "999".
TEST(SizeList, PointsOfATextAndHowTextAndClockStoreThem)
{
    struct Case {
        const char *name;
        int32_t lang;
        const char *text;
        double points;
        // True when the text gave no usable size and 12 took its place. Zero counts as unusable,
        // but -3 is kept as typed.
        bool defaulted;
        const char *stored;
    };
    const Case cases[] = {
        {"five (Chinese)", 2052, "五号", 10.5, false, "011"},
        {"eight (Chinese)", 2052, "八号", 5.25, false, "005"},
        {"16 dots", 2052, "16点阵", 12, false, "012"},
        {"32 dots are 23 points", 1033, "32 lattice", 23, false, "023"},
        {"No.5 in English, not listed", 1033, "No.5", 10.5, false, "011"},
        {"No.(0) in English", 1033, "No.(0)", 32, false, "032"},
        {"a Chinese text in English is no number", 1033, "五号", 12, true, "012"},
        {"plain point size", 1033, "10.5", 10.5, false, "011"},
        {"typed 13", 1033, "13", 13, false, "013"},
        {"letters", 1033, "abc", 12, true, "012"},
        {"empty", 1033, "", 12, true, "012"},
        {"zero", 1033, "0", 12, true, "012"},
        {"leading number", 1033, "14pt", 14, false, "014"},
        {"held at 999, not cut to 100", 1033, "1000", 1000, false, "999"},
        {"huge", 1033, "1e30", 1e30, false, "999"},
        {"half away from zero", 1033, "12.5", 12.5, false, "013"},
        {"below half", 1033, "12.49", 12.49, false, "012"},
        {"negative", 1033, "-3", -3, false, "-03"},
    };
    for (const Case &c : cases) {
        setLang(c.lang);
        const SizePick p = Size_Pick(s(c.text));
        EXPECT_EQ(p.points, c.points) << c.name;
        EXPECT_EQ(p.defaulted, c.defaulted) << c.name;
        EXPECT_EQ(Size_Stored(p.points), s(c.stored)) << c.name;
    }
}

// Columns count from 1, so the field is at string index 20 to 22. The checks on both sides prove
// that the font name before it and the values after it stay as they were.
TEST(SizeList, StoreWritesOnlyColumns21To23)
{
    QString font = s("Arial               018001000000FF  ");
    const QString before = font;
    Size_Store(font, 10.5);
    EXPECT_EQ(font.size(), before.size());
    EXPECT_EQ(font.mid(20, 3), s("011"));
    EXPECT_EQ(font.left(20), before.left(20));
    EXPECT_EQ(font.mid(23), before.mid(23));

    // A short font block is filled up to the field, the write is not lost.
    QString shortFont = s("Arial");
    // "Arial" has 5 characters, so 15 blanks are added before the three digits.
    Size_Store(shortFont, 24);
    EXPECT_EQ(shortFont, s("Arial               024"));
}

// Unlike the stored form, where 10.5 becomes "011", the box takes the fraction. Values are held
// between 1 and 1638, and a value that is not a number becomes 12.
TEST(SizeList, RichTextBoxKeepsTheFraction)
{
    EXPECT_EQ(Size_BoxPoints(10.5), 10.5);
    EXPECT_EQ(Size_BoxPoints(5.25), 5.25);
    EXPECT_EQ(Size_BoxPoints(300), 300);
    EXPECT_EQ(Size_BoxPoints(1e30), 1638);
    EXPECT_EQ(Size_BoxPoints(-3), 1);
    EXPECT_EQ(Size_BoxPoints(std::nan("")), 12);
}

// The stored size is a whole number, so 10.5 points come back as 11 and must still find their
// named row, 17. Dot rows win over named rows of equal size: 18 gives row 1, not 12. A size with
// neither gives -1.
TEST(SizeList, RowOfAStoredSizeForTextAndClock)
{
    struct Case {
        const char *name;
        int32_t lang;
        int32_t stored;
        int row;
    };
    const Case cases[] = {
        {"18 is the 24-dot row, English", 1033, 18, 1},
        {"18 is the 24-dot row, Chinese (not row 12)", 2052, 18, 1},
        {"12 is the 16-dot row, Chinese (not row 16)", 2052, 12, 0},
        {"12 in English", 1033, 12, 0},
        {"24 is No.(1) in Chinese", 2052, 24, 10},
        {"24 has no row in English", 1033, 24, -1},
        {"11 is No.5 in Chinese", 2052, 11, 17},
        {"11 in English", 1033, 11, -1},
        {"5 is No.8", 2052, 5, 22},
        {"14 is No.4", 1028, 14, 15},
        {"23 the 32-dot row", 1033, 23, 2},
        {"96 the 128-dot row", 1033, 96, 6},
        {"13 none", 2052, 13, -1},
        {"0 none", 2052, 0, -1},
        {"20 none", 2052, 20, -1},
    };
    for (const Case &c : cases) {
        setLang(c.lang);
        EXPECT_EQ(Size_StoredRow(c.stored), c.row) << c.name;
    }
}

// The two lookups differ in how they treat fractions. A selection is first rounded with halves to
// even, so 10.5 becomes 10 and 10 finds row 17, while 5.5 and 6.5 both become 6. The load lookup
// does not round: 10.5 and 11 match row 17, but 10 matches nothing.
TEST(SizeList, RowOfARichTextSize)
{
    struct Case {
        const char *name;
        int32_t lang;
        double points;
        int loadRow;      // the item's stored size, with its fraction
        int selectionRow; // the selection's size, compared as a whole number
    };
    const Case cases[] = {
        {"12 the first dot row", 2052, 12, 0, 0},
        {"18 the second dot row", 2052, 18, 1, 1},
        {"24 No.(1)", 2052, 24, 10, 10},
        {"20 none", 2052, 20, -1, -1},
        {"10.5 No.5", 2052, 10.5, 17, 17},
        {"11 No.5", 2052, 11, 17, 17},
        {"10 only as a selection", 2052, 10, -1, 17},
        {"5.25 No.8", 2052, 5.25, 22, 22},
        {"5 No.8", 2052, 5, 22, 22},
        {"5.5 rounds to 6 (No.7)", 2052, 5.5, -1, 21},
        {"6.5 rounds to 6 (No.7)", 2052, 6.5, -1, 21},
        {"7.5 rounds to 8 (No.6)", 2052, 7.5, -1, 19},
        {"English never reflects", 1033, 12, -1, -1},
        {"English 10.5", 1033, 10.5, -1, -1},
        {"not a number", 2052, std::nan(""), -1, -1},
    };
    for (const Case &c : cases) {
        setLang(c.lang);
        EXPECT_EQ(Size_PointsRow(c.points), c.loadRow) << c.name;
        EXPECT_EQ(Size_SelectionRow(c.points), c.selectionRow) << c.name;
    }
}

} // namespace
