// The named columns of PageInfo, WinInfo and FileMove: every field read and
// written on a blank and on a filled string, the colour, time and flag forms,
// the length of the string, and a trip through a document.
#include "layout/attrcols.h"
#include "layout/document.h"
#include "layout/tests/layouttest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace qm::test;

namespace {

// A string of width characters, every one of them fill.
QString filled(int width, QChar fill = u'7')
{
    // The default fill is a digit on purpose: a reader that ran past its field, or a write that
    // left a column untouched, would pick up a 7 and give a wrong number, which blanks could hide.
    return QString(width, fill);
}

// Runs write on before and checks that only columns col .. col + width - 1
// changed, that they now hold field, and that the length stayed.
void expectWrite(const QString &before, int col, int width, const std::function<void(QString &)> &write,
                 const QString &field)
{
    // Works on a copy, so the caller can use the same before string for several writes. Columns
    // count from 1 and QString positions from 0: a field at column 14 of width 8 is mid(13, 8),
    // and the part after it starts at position 21.
    QString s = before;
    write(s);
    // Stops here on a changed length, since the comparisons of the columns to the left and right
    // only make sense when both strings line up.
    ASSERT_EQ(s.size(), before.size());
    EXPECT_EQ(s.mid(col - 1, width), field);
    EXPECT_EQ(s.left(col - 1), before.left(col - 1));
    EXPECT_EQ(s.mid(col - 1 + width), before.mid(col - 1 + width));
}

// One row drives a write, a read and a clear of one numeric field. The field text must be exactly
// as long as the field is wide, which the test asserts before it uses the row.
struct NumCase {
    const char *name;
    int width; // of the whole string
    NumField f;
    int64_t value;
    const char *field; // the field's columns after the write
    // Differs from value where the write can't hold it: 150 in a two-column field is stored as
    // "15" and reads 15, and -5 is stored as "0000" and reads 0.
    int32_t readBack;  // what the field reads afterwards
};

// Numbers are padded with zeros on the left up to the field's width, so 305 in four columns is
// "0305". A number that is too long keeps its leading digits, not its trailing ones.
const NumCase kNumCases[] = {
    {"page_play_mode", 100, PageInfoCol::PlayMode, 1, "1", 1},
    {"page_count", 100, PageInfoCol::Count, 5, "05", 5},
    {"page_count_cut_to_first_digits", 100, PageInfoCol::Count, 150, "15", 15},
    {"page_seconds", 100, PageInfoCol::Seconds, 99999999, "99999999", 99999999},
    {"page_hold_seconds", 100, PageInfoCol::HoldSeconds, 7, "07", 7},
    {"page_main_window", 100, PageInfoCol::MainWindow, 12, "12", 12},
    {"page_timing", 100, PageInfoCol::Timing, 13, "013", 13},
    {"page_start_month", 100, PageInfoCol::StartMonth, 1, "01", 1},
    {"page_end_month", 100, PageInfoCol::EndMonth, 12, "12", 12},
    {"page_start_day", 100, PageInfoCol::StartDay, 3, "03", 3},
    {"page_end_day", 100, PageInfoCol::EndDay, 31, "31", 31},
    {"page_start_hour", 100, PageInfoCol::StartHour, 0, "00", 0},
    {"page_end_hour", 100, PageInfoCol::EndHour, 23, "23", 23},
    {"page_start_minute", 100, PageInfoCol::StartMinute, 5, "05", 5},
    {"page_end_minute", 100, PageInfoCol::EndMinute, 59, "59", 59},
    {"page_weekdays", 100, PageInfoCol::Weekdays, 127, "127", 127},
    {"page_insert_every", 100, PageInfoCol::InsertEvery, 20, "20", 20},
    {"win_unused_1", 50, WinInfoCol::Unused1, 0, "00", 0},
    {"win_picture_mode", 50, WinInfoCol::PictureMode, 3, "3", 3},
    {"win_unused_6", 50, WinInfoCol::Unused6, 0, "0", 0},
    {"win_border_style", 50, WinInfoCol::BorderStyle, 4, "4", 4},
    {"win_gradient_shape", 50, WinInfoCol::GradientShape, 9, "09", 9},
    {"win_gradient_sequence", 50, WinInfoCol::GradientSequence, 11, "11", 11},
    {"win_gradient_reverse", 50, WinInfoCol::GradientReverse, 1, "1", 1},
    {"win_corner", 50, WinInfoCol::Corner, 100, "100", 100},
    {"win_line_width", 50, WinInfoCol::LineWidth, 30, "30", 30},
    {"move_entry", 50, FileMoveCol::Entry, 305, "0305", 305},
    {"move_display", 50, FileMoveCol::Display, 2, "0002", 2},
    {"move_speed", 50, FileMoveCol::Speed, 9999, "9999", 9999},
    {"move_stay", 50, FileMoveCol::Stay, 999999, "999999", 999999},
    {"move_pixels", 50, FileMoveCol::Pixels, 4, "0004", 4},
    {"move_play_count", 50, FileMoveCol::PlayCount, 99, "0099", 99},
    {"negative_written_as_zero", 50, FileMoveCol::Speed, -5, "0000", 0},
};

// Flags need no value column, because the test writes both states to each field.
struct FlagCase {
    const char *name;
    int width;
    FlagField f;
};

const FlagCase kFlagCases[] = {
    {"page_top_fixed", 100, PageInfoCol::TopFixedShown},
    {"page_bottom_back", 100, PageInfoCol::BottomBackShown},
    {"page_turn_flag", 100, PageInfoCol::TurnFlag},
    {"win_locked", 50, WinInfoCol::Locked},
    {"win_wait", 50, WinInfoCol::Wait},
    {"win_display_conversion", 50, WinInfoCol::DisplayConversion},
    {"move_clear_first", 50, FileMoveCol::ClearFirst},
};

} // namespace

TEST(LayoutAttrCols, NumbersOnBlankAndFilledStrings)
{
    for (const NumCase &c : kNumCases) {
        SCOPED_TRACE(c.name);
        const QString field = QString::fromLatin1(c.field);
        ASSERT_EQ(field.size(), c.f.width);
        const auto write = [&](QString &s) { writeField(s, c.f, c.value); };
        const QString blank(c.width, u' ');
        // A blank field and a stored zero both read 0, so isBlankField is what tells them apart.
        // The rows with value 0 prove it: they store "00" or "0" and must not count as blank
        // afterwards.
        EXPECT_EQ(readField(blank, c.f), 0);
        EXPECT_TRUE(isBlankField(blank, c.f));
        expectWrite(blank, c.f.col, c.f.width, write, field);
        // Repeats the write on digits, where stale characters around or inside the field would
        // show up; on blanks alone a missing pad could go unnoticed.
        expectWrite(filled(c.width), c.f.col, c.f.width, write, field);
        QString s = filled(c.width);
        write(s);
        EXPECT_EQ(readField(s, c.f), c.readBack);
        EXPECT_FALSE(isBlankField(s, c.f));
        // Clearing puts blanks back into the field's columns instead of removing them, so the
        // fields behind it stay at their places and the string keeps its width.
        clearField(s, c.f);
        EXPECT_TRUE(isBlankField(s, c.f));
        EXPECT_EQ(readField(s, c.f), 0);
        EXPECT_EQ(s.size(), c.width);
    }
}

TEST(LayoutAttrCols, NumberReadings)
{
    struct Case {
        const char *name;
        const char *field; // the four columns of FileMove's speed
        int32_t value;
    };
    const Case cases[] = {
        {"digits", "0042", 42},       {"blanks", "    ", 0},       {"blanks_inside", "1 2 ", 12},
        {"leading_blank", " 7  ", 7}, {"garbage", "ab12", 0},      {"stops_at_garbage", "12x4", 12},
        {"minus", "-3  ", -3},        {"half_to_even", "2.5 ", 2}, {"fraction_up", "2.6 ", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Speed occupies columns 13 to 16, so the four characters of each case fill it exactly and
        // the rest of the string stays blank.
        const QString s = cols(50, {{13, QString::fromLatin1(c.field)}});
        EXPECT_EQ(readField(s, FileMoveCol::Speed), c.value);
    }
}

TEST(LayoutAttrCols, FlagsOnBlankAndFilledStrings)
{
    for (const FlagCase &c : kFlagCases) {
        SCOPED_TRACE(c.name);
        const QString blank(c.width, u' ');
        EXPECT_FALSE(readField(blank, c.f));
        for (const QString &before : {blank, filled(c.width)}) {
            expectWrite(
                before, c.f.col, 1, [&](QString &s) { writeField(s, c.f, true); }, QStringLiteral("1"));
            // False is stored as "0" and not as a blank, although both read as false.
            expectWrite(
                before, c.f.col, 1, [&](QString &s) { writeField(s, c.f, false); }, QStringLiteral("0"));
        }
        // Only the character 1 counts as set. Other digits and letters read as false, so a flag
        // must not be treated as a number where anything but zero is true.
        for (const char *text : {"1", "0", " ", "2", "x"}) {
            QString s = filled(c.width);
            s[c.f.col - 1] = QChar::fromLatin1(text[0]);
            EXPECT_EQ(readField(s, c.f), text[0] == '1') << text;
        }
    }
}

// Colours are stored as upper-case hexadecimal without leading zeros, left-aligned in eight
// columns and padded with blanks: 255 becomes "FF" and six blanks. The value is taken as 32 plain
// bits, so -1 becomes "FFFFFFFF" and reads back as -1.
TEST(LayoutAttrCols, Colours)
{
    struct Write {
        const char *name;
        int32_t value;
        const char *field;
    };
    const Write writes[] = {
        {"red_ff", 255, "FF      "},  {"none", Attr_ColourNone, "1       "},
        {"black", 0, "0       "},     {"yellow", 0x0000FFFF, "FFFF    "},
        {"all_bits", -1, "FFFFFFFF"}, {"eight_digits", int32_t(0x80A0B0C0u), "80A0B0C0"},
    };
    for (const ColourField f : {WinInfoCol::BorderColour, WinInfoCol::BackColour}) {
        for (const Write &c : writes) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << f.col);
            const QString field = QString::fromLatin1(c.field);
            EXPECT_EQ(colourText(c.value), field);
            const auto write = [&](QString &s) { writeField(s, f, c.value); };
            expectWrite(QString(50, u' '), f.col, 8, write, field);
            expectWrite(filled(50), f.col, 8, write, field);
            // The fill 9 is itself a hexadecimal digit. If the write left the columns after a
            // short colour alone, 255 would read back as FF999999 instead of FF.
            QString s = filled(50, u'9');
            write(s);
            EXPECT_EQ(readField(s, f), c.value);
        }
    }

    struct Read {
        const char *name;
        const char *field;
        int32_t value;
    };
    // Reading is more lenient than writing: lower case, leading zeros and blanks between digits
    // are accepted, and the first other character ends the number, so "12XYZ" gives 0x12, which is
    // 18.
    const Read reads[] = {
        {"ff_and_blanks", "FF      ", 255},
        {"none", "1       ", Attr_ColourNone},
        {"blanks", "        ", 0},
        {"garbage", "ZZZZZZZZ", 0},
        {"digits_then_garbage", "12XYZ   ", 0x12},
        {"lower_case", "ff      ", 255},
        {"leading_zeros", "0000FFFF", 0xFFFF},
        {"blanks_inside", "1 2     ", 0x12},
        {"two_complement", "FFFFFFFE", -2},
    };
    for (const Read &c : reads) {
        SCOPED_TRACE(c.name);
        // BackColour starts at column 16 and its eight characters reach column 23.
        const QString s = cols(50, {{16, QString::fromLatin1(c.field)}});
        EXPECT_EQ(readField(s, WinInfoCol::BackColour), c.value);
    }
}

TEST(LayoutAttrCols, Times)
{
    for (const TimeField f : {PageInfoCol::InsertPageTime, PageInfoCol::InsertTime}) {
        SCOPED_TRACE(f.col);
        for (const QString &before : {QString(100, u' '), filled(100)}) {
            expectWrite(
                before, f.col, 8, [&](QString &s) { writeField(s, f, QTime(1, 2, 3)); },
                QStringLiteral("01:02:03"));
            expectWrite(
                before, f.col, 8, [&](QString &s) { writeField(s, f, QTime(23, 59, 59)); },
                QStringLiteral("23:59:59"));
            // An invalid QTime is written as eight blanks, which is how a field says that no time
            // is set.
            expectWrite(
                before, f.col, 8, [&](QString &s) { writeField(s, f, QTime()); }, QString(8, u' '));
        }
    }

    // Each text goes through two readers. readField wants a proper clock time and otherwise
    // returns an invalid QTime, while readSeconds adds up hours, minutes and seconds by their
    // columns and ignores what stands between them.
    struct Case {
        const char *name;
        const char *field;
        bool valid;
        int32_t seconds; // as the player counts them
    };
    // "25:00:00" is no time of day but still counts 25 * 3600 = 90000 seconds. "01-02-03" is
    // invalid for lack of colons yet counts 3723, and a blank part counts as 0, so "01:  :03"
    // gives 3603.
    const Case cases[] = {
        {"time", "01:02:03", true, 3723},
        {"midnight", "00:00:00", true, 0},
        {"blanks", "        ", false, 0},
        {"hour_25", "25:00:00", false, 90000},
        {"no_colons", "01-02-03", false, 3600 + 2 * 60 + 3},
        {"letters", "ab:cd:ef", false, 0},
        {"blank_part", "01:  :03", false, 3603},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString s = cols(100, {{62, QString::fromLatin1(c.field)}});
        const QTime t = readField(s, PageInfoCol::InsertTime);
        EXPECT_EQ(t.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(t.msecsSinceStartOfDay() / 1000, c.seconds);
        }
        // Midnight and a blank field both count 0 seconds; a caller that must tell them apart has
        // to check the validity of the QTime.
        EXPECT_EQ(readSeconds(s, PageInfoCol::InsertTime), c.seconds);
    }
}

// The title takes ten columns. A longer text is cut and a shorter one padded, so an old title
// can't show through behind a new, shorter one.
TEST(LayoutAttrCols, TextsAreBlankPadded)
{
    struct Case {
        const char *name;
        QString text;
        QString field;
    };
    const Case cases[] = {
        {"short", "Hello", "Hello     "},
        {"cut", "ABCDEFGHIJKL", "ABCDEFGHIJ"},
        {"empty", "", "          "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &before : {QString(100, u' '), filled(100)}) {
            expectWrite(
                before, 1, 10, [&](QString &s) { writeField(s, PageInfoCol::Title, c.text); }, c.field);
        }
        QString s = filled(100);
        writeField(s, PageInfoCol::Title, c.text);
        // The reader returns the padding as well: "Hello" comes back with five blanks behind it,
        // and a caller that wants the bare text has to trim it.
        EXPECT_EQ(readField(s, PageInfoCol::Title), c.field);
    }
    // The reserved exit effect of FileMove is a text field too.
    QString m = filled(50);
    // An empty text still blanks all four columns, 5 to 8, rather than leaving the old 7s in
    // place.
    writeField(m, FileMoveCol::ExitEffect, QString());
    EXPECT_EQ(m.mid(4, 4), QString(4, u' '));
}

// A string shorter than its width (not yet padded) never grows: the part of a
// field beyond its end is not written, and reads as nothing.
TEST(LayoutAttrCols, ShortStringsKeepTheirLength)
{
    // The lengths are picked around Seconds, which covers columns 14 to 21: 14 leaves room for one
    // digit, 17 for four and 20 for all but the last. Lengths 0 and 1 end before it begins.
    for (int len : {0, 1, 14, 17, 20}) {
        SCOPED_TRACE(len);
        QString s(len, u' ');
        writeField(s, PageInfoCol::Seconds, 12345678);
        writeField(s, PageInfoCol::Title, QStringLiteral("Title text"));
        writeField(s, PageInfoCol::TopFixedShown, true);
        writeField(s, PageInfoCol::InsertTime, QTime(1, 0, 0));
        // A window field is written here as well, because the length rule must hold for colours
        // too. It starts at column 16, so lengths 17 and 20 cut it in the middle.
        writeField(s, WinInfoCol::BackColour, 0x123456);
        ASSERT_EQ(s.size(), len);
        // These fields lie wholly beyond even the longest string here, so they must read as zero,
        // false and invalid although two of them were just written.
        EXPECT_EQ(readField(s, PageInfoCol::InsertEvery), 0);
        EXPECT_FALSE(readField(s, PageInfoCol::TopFixedShown));
        EXPECT_FALSE(readField(s, PageInfoCol::InsertTime).isValid());
    }
    QString s(17, u' ');
    writeField(s, PageInfoCol::Seconds, 12345678); // columns 14-17 only
    EXPECT_EQ(s.mid(13), QStringLiteral("1234"));
    // The part that fits reads as a number of its own: a cut 12345678 becomes 1234, with no sign
    // that digits were lost. Pad a string to its full width before writing to it.
    EXPECT_EQ(readField(s, PageInfoCol::Seconds), 1234);
}

TEST(LayoutAttrCols, ReadingsWithRulesOfTheirOwn)
{
    struct Mode {
        const char *name;
        const char *col11;
        int16_t mode;
    };
    // Only 1 and 2 are modes of their own. Anything else in column 11, including digits such as 3,
    // falls back to count mode, 0.
    const Mode modes[] = {{"blank", " ", 0},  {"count", "0", 0}, {"seconds", "1", 1},
                          {"repeat", "2", 2}, {"three", "3", 0}, {"letter", "x", 0}};
    for (const Mode &c : modes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pagePlayMode(cols(100, {{11, QString::fromLatin1(c.col11)}})), c.mode);
    }
    // A blank page plays in count mode once as shown.
    const QString blankPage(100, u' ');
    EXPECT_EQ(pagePlayMode(blankPage), 0);
    // The plain reading of a blank count would be 0, which would mean no play at all; the lower
    // limit turns it into one.
    EXPECT_EQ(readFieldAtLeast1(blankPage, PageInfoCol::Count), 1);

    struct Days {
        const char *name;
        const char *mask;
        const char *allowed; // Monday .. Sunday
    };
    // The mask adds 1 for Monday, 2 for Tuesday and so on up to 64 for Sunday. 96 is 32 + 64,
    // Saturday and Sunday; 31 is 1 + 2 + 4 + 8 + 16, Monday to Friday. A zero or blank mask allows
    // every day rather than none.
    const Days days[] = {
        {"zero", "000", "1111111"},     {"all", "127", "1111111"},    {"blank", "   ", "1111111"},
        {"monday", "001", "1000000"},   {"sunday", "064", "0000001"}, {"weekend", "096", "0000011"},
        {"workdays", "031", "1111100"},
    };
    for (const Days &c : days) {
        SCOPED_TRACE(c.name);
        const QString s = cols(100, {{47, QString::fromLatin1(c.mask)}});
        // Days count from 1 for Monday, while the allowed text is indexed from 0.
        for (int d = 1; d <= 7; ++d)
            EXPECT_EQ(pageWeekdayAllows(s, d), c.allowed[d - 1] == '1') << d;
    }

    // An item whose FileMove is all blanks: speed 0, pixels 1, count 1, stay 0,
    // entry 0 (random), display 0 (show).
    const QString move(50, u' ');
    EXPECT_EQ(readField(move, FileMoveCol::Speed), 0);
    EXPECT_EQ(readFieldAtLeast1(move, FileMoveCol::Pixels), 1);
    EXPECT_EQ(readFieldAtLeast1(move, FileMoveCol::PlayCount), 1);
    EXPECT_EQ(readField(move, FileMoveCol::Stay), 0);
    EXPECT_EQ(readField(move, FileMoveCol::Entry), 0);
    EXPECT_EQ(readField(move, FileMoveCol::Display), 0);
    EXPECT_FALSE(readField(move, FileMoveCol::ClearFirst));

    // Insert area: no page count and no page time, blank or zero, both read 0.
    for (const char *t : {"00:00:00", "        "}) {
        const QString s = cols(100, {{50, QStringLiteral("00")}, {52, QString::fromLatin1(t)}});
        EXPECT_EQ(readField(s, PageInfoCol::InsertEvery), 0);
        EXPECT_EQ(readSeconds(s, PageInfoCol::InsertPageTime), 0) << t;
    }

    // The window templates of new pages and windows.
    const QString newPageWin = cols(50, {{1, "00000000000FFFF00000001"}});
    EXPECT_EQ(readField(newPageWin, WinInfoCol::BorderStyle), 0);
    EXPECT_EQ(readField(newPageWin, WinInfoCol::BorderColour), 0xFFFF);
    EXPECT_EQ(readField(newPageWin, WinInfoCol::BackColour), Attr_ColourNone);
    // Differs from the string above only in column 7, the border style, which is 1 here.
    const QString newFunctionWin = cols(50, {{1, "00000010000FFFF00000001"}});
    EXPECT_EQ(readField(newFunctionWin, WinInfoCol::BorderStyle), 1);
    EXPECT_FALSE(readField(newFunctionWin, WinInfoCol::Locked));
}

// A picture list is a three-digit count followed by the paths, with the character of code 1
// between them. A blank is no separator, which the name "c d.bmp" checks.
TEST(LayoutAttrCols, WinPicCountedLists)
{
    const QString one = winPicOf({QStringLiteral("/pics/a.jpg")});
    EXPECT_EQ(one, QStringLiteral("001/pics/a.jpg"));
    EXPECT_EQ(winPicPaths(one), QStringList{QStringLiteral("/pics/a.jpg")});
    const QStringList three{QStringLiteral("a.jpg"), QStringLiteral("b.png"), QStringLiteral("c d.bmp")};
    const QString list = winPicOf(three);
    EXPECT_EQ(list, QStringLiteral("003a.jpg") + QChar(1) + QStringLiteral("b.png") + QChar(1) +
                        QStringLiteral("c d.bmp"));
    EXPECT_EQ(winPicPaths(list), three);
    EXPECT_EQ(winPicOf({}), QString());
    // Empty paths are not counted: two of them give an empty string and not a list that starts
    // with "002".
    EXPECT_EQ(winPicOf({QString(), QString()}), QString());
    EXPECT_TRUE(winPicPaths(QString()).isEmpty());
    // A bare path without a count is one picture.
    EXPECT_EQ(winPicPaths(QStringLiteral("x.jpg")), QStringList{QStringLiteral("x.jpg")});
}

// Fields written through the accessors come back from a document write and read
// unchanged and at the same columns.
TEST(LayoutAttrCols, RoundTripThroughADocument)
{
    ScreenLayout l;
    l.Screen_PageCount = 1;
    // With one play page the function pages lie in slots 2 to 5, so the loop gives page 0, the
    // play page and all four of them strings of full width.
    for (int p = 0; p <= 5; ++p) {
        l.page(p).PageInfo = QString(100, u' ');
        l.page(p).PageInfo1 = QString(50, u' ');
    }
    PageRecord &rec = l.page(1);
    // Page 1 gets two windows, and its window 0 gets one item. These counts have to match the
    // records filled in below.
    l.Page_WinCount[1] = 2;
    l.Win_FileCount[1][0] = 1;
    // A reference into the layout, so each write below changes the record that is later saved.
    QString &pi = rec.PageInfo;
    writeField(pi, PageInfoCol::Title, QStringLiteral("Morning"));
    writeField(pi, PageInfoCol::PlayMode, 1);
    writeField(pi, PageInfoCol::Seconds, 3600);
    writeField(pi, PageInfoCol::TopFixedShown, true);
    writeField(pi, PageInfoCol::Timing, 2);
    writeField(pi, PageInfoCol::StartHour, 8);
    // The start hour is set and the end hour left blank, to check that a blank field survives the
    // trip as blank and does not return as "00".
    clearField(pi, PageInfoCol::EndHour);
    writeField(pi, PageInfoCol::Weekdays, 31);
    writeField(pi, PageInfoCol::InsertPageTime, QTime(0, 10, 0));
    for (int w = 0; w < 2; ++w) {
        rec.WinInfo(w) = QString(50, u' ');
        rec.WinWidth(w) = 100;
        rec.WinHeight(w) = 50;
    }
    QString &wi = rec.WinInfo(0);
    writeField(wi, WinInfoCol::BorderStyle, 2);
    writeField(wi, WinInfoCol::BorderColour, 255);
    writeField(wi, WinInfoCol::BackColour, Attr_ColourNone);
    writeField(wi, WinInfoCol::Locked, true);
    writeField(wi, WinInfoCol::LineWidth, 3);
    writeField(rec.WinInfo(1), WinInfoCol::BackColour, 0x00FF00);
    rec.WinPic(0) = winPicOf({QStringLiteral("/pics/a.jpg"), QStringLiteral("/pics/b.jpg")});
    ItemTexts &it = rec.item(itemSlot(0, 0));
    it.FileInfo = cols(200, {{1, "01"}});
    it.FileMove = QString(50, u' ');
    it.FileFont = cols(100, {{46, "2"}}); // a text item with its vertical alignment
    writeField(it.FileMove, FileMoveCol::Entry, 101);
    writeField(it.FileMove, FileMoveCol::Speed, 10);
    writeField(it.FileMove, FileMoveCol::Stay, 30);
    writeField(it.FileMove, FileMoveCol::ClearFirst, true);
    // The fields sit at fixed columns, so a write that changed a length would shift what follows
    // it. Checking before the save keeps such a mistake apart from one in the document code.
    for (const QString *s : {&rec.PageInfo, &rec.WinInfo(0), &rec.WinInfo(1), &it.FileMove})
        EXPECT_EQ(s->size(), s == &rec.PageInfo ? 100 : 50);

    DocScreenFields fields;
    doc::putScreenSize(fields.Doc_ScreenText, QSize(1024, 768));
    doc::WriteOptions wo;
    // A fixed time stamp keeps the written document independent of the clock.
    wo.when = QDateTime(QDate(2021, 1, 9), QTime(8, 5, 3));
    Read back = readBytes(doc::writeDocument(l, fields, wo));
    // Ends the test if the document could not be read, since the checks below would only look at
    // an incomplete layout.
    ASSERT_TRUE(back.result.ok()) << back.result.errText.toStdString();
    // Compares the layouts as a whole; the single checks after it show that the accessors still
    // find each value at its columns.
    EXPECT_TRUE(back.layout.sameDocument(l));
    const PageRecord &r = back.layout.page(1);
    EXPECT_EQ(readField(r.PageInfo, PageInfoCol::Title), QStringLiteral("Morning   "));
    EXPECT_EQ(pagePlayMode(r.PageInfo), 1);
    EXPECT_EQ(readField(r.PageInfo, PageInfoCol::Seconds), 3600);
    EXPECT_TRUE(readField(r.PageInfo, PageInfoCol::TopFixedShown));
    // This flag was never written, so it has to come back as a blank that reads false.
    EXPECT_FALSE(readField(r.PageInfo, PageInfoCol::BottomBackShown));
    EXPECT_EQ(readField(r.PageInfo, PageInfoCol::Timing), 2);
    EXPECT_EQ(readField(r.PageInfo, PageInfoCol::StartHour), 8);
    EXPECT_TRUE(isBlankField(r.PageInfo, PageInfoCol::EndHour));
    // The mask 31 contains 16 for Friday but not 32 for Saturday.
    EXPECT_TRUE(pageWeekdayAllows(r.PageInfo, 5));
    EXPECT_FALSE(pageWeekdayAllows(r.PageInfo, 6));
    EXPECT_EQ(readField(r.PageInfo, PageInfoCol::InsertPageTime), QTime(0, 10, 0));
    EXPECT_FALSE(readField(r.PageInfo, PageInfoCol::InsertTime).isValid());
    EXPECT_EQ(readField(r.WinInfo(0), WinInfoCol::BorderStyle), 2);
    EXPECT_EQ(readField(r.WinInfo(0), WinInfoCol::BorderColour), 255);
    EXPECT_EQ(readField(r.WinInfo(0), WinInfoCol::BackColour), Attr_ColourNone);
    EXPECT_TRUE(readField(r.WinInfo(0), WinInfoCol::Locked));
    EXPECT_EQ(readField(r.WinInfo(0), WinInfoCol::LineWidth), 3);
    EXPECT_EQ(readField(r.WinInfo(1), WinInfoCol::BackColour), 0x00FF00);
    EXPECT_EQ(winPicPaths(r.WinPic(0)),
              (QStringList{QStringLiteral("/pics/a.jpg"), QStringLiteral("/pics/b.jpg")}));
    const QString &m = r.FileMove(itemSlot(0, 0));
    EXPECT_EQ(m, it.FileMove);
    EXPECT_EQ(readField(m, FileMoveCol::Entry), 101);
    EXPECT_EQ(readField(m, FileMoveCol::Speed), 10);
    EXPECT_EQ(readField(m, FileMoveCol::Stay), 30);
    EXPECT_TRUE(readField(m, FileMoveCol::ClearFirst));
    // The play count was left blank, and the lower limit makes it 1.
    EXPECT_EQ(readFieldAtLeast1(m, FileMoveCol::PlayCount), 1);
}

// The creators write the templates of new records and nothing else.
TEST(LayoutAttrCols, NewRecordTemplates)
{
    EXPECT_EQ(blankPageInfo(), QString(100, u' '));
    EXPECT_EQ(blankPageInfo1(), QString(50, u' '));
    EXPECT_EQ(blankWinInfo(), QString(50, u' '));
    EXPECT_EQ(blankFileMove(), QString(50, u' '));

    // A new page plays as the page before it and shows no title; a short
    // text before it is padded.
    QString before = cols(100, {{1, "Morning  X"}, {11, "1"}, {14, "00000060"}, {22, "1"}, {28, "002"}});
    const QString page = newPageInfo(before);
    EXPECT_EQ(page, cols(100, {{11, "1"}, {14, "00000060"}, {22, "1"}, {28, "002"}}));
    // The short text is nothing but title, so once it is padded to 100 columns and the title is
    // cleared, only blanks remain.
    EXPECT_EQ(newPageInfo(QStringLiteral("Title")), QString(100, u' '));

    struct WinCase {
        const char *name;
        WinTemplate t;
        const char *info; // columns 1-23
        int32_t left, top, width, height;
    };
    // Default windows start at 20, 20 and take half the screen, 512 by 384 on 1024 by 768. Halves
    // round to even: 5 / 2 = 2.5 gives 2 and 7 / 2 = 3.5 gives 4. A copy moves by 16 both ways,
    // 100 to 116 and -5 to 11, and a position that would pass INT32_MAX stops there instead of
    // wrapping round.
    const WinCase cases[] = {
        {"page_window_covers_the_screen", newPageWindow(1024, 768), "00000000000FFFF00000001", 0, 0, 1024,
         768},
        {"play_page_default_no_border", newDefaultWindow(false, 1024, 768), "00000000000000100000001", 20, 20,
         512, 384},
        {"function_page_default_single_yellow_border", newDefaultWindow(true, 1024, 768),
         "00000010000FFFF00000001", 20, 20, 512, 384},
        {"default_halves_round_to_even", newDefaultWindow(false, 5, 7), "00000000000000100000001", 20, 20, 2,
         4},
        {"copy_moves_16_further", copiedWindow(cols(50, {{7, "2"}, {8, "FF"}}), 100, -5, 300, 200), "", 116,
         11, 300, 200},
        {"copy_stays_within_32_bits", copiedWindow(QString(50, u' '), INT32_MAX - 3, 0, 1, 1), "", INT32_MAX,
         16, 1, 1},
    };
    for (const WinCase &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty info marks the copy cases. They take their WinInfo from the source window,
        // which is checked on its own after the loop.
        if (*c.info) {
            // Blanks of the full width overwritten from column 1.
            EXPECT_EQ(c.t.WinInfo, fixedWidth(QString::fromLatin1(c.info), 50));
        }
        EXPECT_EQ(c.t.left, c.left);
        EXPECT_EQ(c.t.top, c.top);
        EXPECT_EQ(c.t.width, c.width);
        EXPECT_EQ(c.t.height, c.height);
        // No template carries pictures, not even that of a copied window.
        EXPECT_TRUE(c.t.WinPic.isEmpty());
    }
    EXPECT_EQ(newPageWindow(8, 8).WinInfo, fixedWidth(QStringLiteral("00000000000FFFF00000001"), 50));
    EXPECT_EQ(newDefaultWindow(true, 8, 8).WinInfo,
              fixedWidth(QStringLiteral("00000010000FFFF00000001"), 50));
    EXPECT_EQ(readField(newPageWindow(8, 8).WinInfo, WinInfoCol::BorderColour), 0xFFFF);
    EXPECT_EQ(readField(newPageWindow(8, 8).WinInfo, WinInfoCol::BackColour), Attr_ColourNone);
    EXPECT_EQ(copiedWindow(cols(50, {{7, "2"}, {8, "FF"}}), 0, 0, 1, 1).WinInfo,
              cols(50, {{7, "2"}, {8, "FF"}}));

    // New items: speed 10 on blanks; a copy of the previous item of the same
    // kind turns "immediate" into "random"; the first two play-count columns "00".
    EXPECT_EQ(newFileMove(), cols(50, {{13, "0010"}, {32, "00"}}));
    const QString immediate = cols(50, {{1, "0001"}, {13, "0030"}, {21, "000005"}, {32, "0003"}});
    // Entry 1 becomes 0 while speed and stay are taken over. The count "0003" looks untouched
    // because its first two columns were "00" already.
    EXPECT_EQ(newFileMove(&immediate), cols(50, {{1, "0000"}, {13, "0030"}, {21, "000005"}, {32, "0003"}}));
    const QString moving = cols(50, {{1, "0101"}, {27, "0004"}, {32, "0012"}});
    // Entry 101 is not the immediate one and stays as it is, so only that one code is replaced.
    EXPECT_EQ(newFileMove(&moving), cols(50, {{1, "0101"}, {27, "0004"}, {32, "0012"}}));
    const QString shortMove = QStringLiteral("0001");
    // A previous item that is too short is padded with blanks first. Its missing speed stays
    // blank; the default of 10 is only for an item without a predecessor.
    EXPECT_EQ(newFileMove(&shortMove), cols(50, {{1, "0000"}, {32, "00"}}));
}

// The unrounded reading and the stored columns, for readers with rules of their own.
TEST(LayoutAttrCols, ValuesAndFieldTexts)
{
    const QString move = cols(50, {{13, "0.5 "}, {21, "000012"}, {27, "12AB"}});
    // readValue keeps the fraction that readField rounds away, so a caller that needs to tell 0.5
    // from 0 has to use it.
    EXPECT_DOUBLE_EQ(readValue(move, FileMoveCol::Speed), 0.5);
    EXPECT_EQ(readField(move, FileMoveCol::Speed), 0); // halves to even
    EXPECT_DOUBLE_EQ(readValue(move, FileMoveCol::Stay), 12.0);
    EXPECT_DOUBLE_EQ(readValue(move, FileMoveCol::Pixels), 12.0); // stops at the first other character
    EXPECT_DOUBLE_EQ(readValue(QStringLiteral("00"), FileMoveCol::Speed), 0.0); // beyond the end
    // Returns the columns as stored, including the letters that the numeric reading above stops
    // at.
    EXPECT_EQ(fieldText(move, FileMoveCol::Pixels), QStringLiteral("12AB"));
    EXPECT_EQ(fieldText(cols(50, {{3, "2"}}), WinInfoCol::PictureMode), QStringLiteral("2"));
    // Column 3 lies beyond a string of two characters, so the text is empty and not a blank.
    EXPECT_EQ(fieldText(QStringLiteral("00"), WinInfoCol::PictureMode), QString());
}
