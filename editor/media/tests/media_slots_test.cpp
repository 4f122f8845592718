// The media editor's daily time slots: weekday masks, days, the five slots
// and the check that shows an invalid slot time as 00:00.
#include "editor/media/mediaslots.h"
#include "media_fixture.h"

using namespace qm;
using namespace qm::editor::media;
using namespace qm::editor::media::test;

namespace {

// The seven weekday boxes are kept as one decimal number in three digits at column 107, where box
// i stands for the bit 1 << i. Clicks must build that number, and loading must split it up again.
TEST_F(MediaEditTest, WeekdayMasks)
{
    Avi_ListUpDn();
    CheckMode_Click(0, true);
    CheckMode_Click(6, true);
    // Boxes 0 and 6 give 1 + 64 = 65, padded with a leading zero.
    EXPECT_EQ(info(107, 3), s("065"));
    // Boxes 0 and 6 are ticked already, so ticking them again must keep their bits rather than
    // toggle them.
    for (int i = 0; i < 7; ++i)
        CheckMode_Click(i, true);
    EXPECT_EQ(info(107, 3), s("127"));
    for (int i = 0; i < 7; ++i)
        CheckMode_Click(i, false);
    EXPECT_EQ(info(107, 3), s("000"));
    // Sixteen clicks still read 1: it is a flag, not a count.
    EXPECT_EQ(modified(), 1);

    // Blank or negative text loads as no day at all; the empty braces stand for seven times false.
    const std::pair<const char *, std::array<bool, 7>> loads[] = {
        {"127", {true, true, true, true, true, true, true}},
        {"065", {true, false, false, false, false, false, true}},
        {"000", {}},
        {"   ", {}},
        {"-01", {}},
    };
    for (const auto &[stored, ticked] : loads) {
        // replace counts from 0 and info from 1, so index 106 is column 107.
        item().FileInfo.replace(106, 3, s(stored));
        Avi_ListUpDn();
        EXPECT_EQ(view().weekdays, ticked) << stored;
    }
}

// Slots take ten columns each from column 120, five for the start and five for the end. Slot index
// 2 therefore starts at 120 + 2 * 10 = 140 and ends at 145.
TEST_F(MediaEditTest, SlotThreeStartAtItsColumns)
{
    Avi_ListUpDn();
    ListMode_Click(2);
    unmark();
    // Pickers 2 and 3 are the start and end of the slot last clicked in the list; pickers 0 and 1
    // are the first and last day.
    DTPickerMode_Change(2, QTime(8, 30));
    EXPECT_EQ(info(140, 5), s("08:30"));
    // An end that has not been picked yet is listed as 00:00.
    EXPECT_EQ(view().slotRows.at(2), s("3.08:30-00:00"));
    DTPickerMode_Change(3, QTime(9, 15));
    EXPECT_EQ(info(140, 10), s("08:3009:15"));
    EXPECT_EQ(view().slotRows.at(2), s("3.08:30-09:15"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
    // No other slot moved.
    EXPECT_EQ(info(120, 20), QString(20, QLatin1Char(' ')));
    EXPECT_EQ(info(150, 20), QString(20, QLatin1Char(' ')));
}

TEST_F(MediaEditTest, InvalidSlotTimes)
{
    EXPECT_TRUE(Slot_TimeValid(s("00:00")));
    EXPECT_TRUE(Slot_TimeValid(s("23:59")));
    EXPECT_FALSE(Slot_TimeValid(s("24:00")));
    EXPECT_FALSE(Slot_TimeValid(s("25:00")));
    EXPECT_FALSE(Slot_TimeValid(s("     ")));

    // Slot 1 ends at 24:00: the end picker shows 00:00; slot 3 of 25:00 to
    // 07:30 is listed as stored, and as slot 1 loads 00:00 and 07:30.
    item().FileInfo.replace(119, 10, s("06:0024:00"));
    item().FileInfo.replace(139, 10, s("25:0007:30"));
    Avi_ListUpDn();
    EXPECT_EQ(view().slotStart, QTime(6, 0));
    EXPECT_EQ(view().slotEnd, QTime(0, 0));
    // The row keeps the stored text, while the picker can only show a real time. The replacement
    // 00:00 is not written back, so the item stays unmodified.
    EXPECT_EQ(view().slotRows.at(0), s("1.06:00-24:00"));
    EXPECT_EQ(view().slotRows.at(2), s("3.25:00-07:30"));
    ListMode_Click(2);
    EXPECT_EQ(view().slotStart, QTime(0, 0));
    EXPECT_EQ(view().slotEnd, QTime(7, 30));
    EXPECT_EQ(aviEdit().Slot_Index, 2);
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, DaysAndEmptyPickers)
{
    // Days are stored as month and day without a year, and loading puts them in the current year.
    item().FileInfo.replace(109, 10, s("03-0112-31"));
    Avi_ListUpDn();
    const int year = QDate::currentDate().year();
    EXPECT_EQ(view().firstDay, QDate(year, 3, 1));
    EXPECT_EQ(view().lastDay, QDate(year, 12, 31));
    // An invalid date blanks the five columns instead of storing a zero day.
    DTPickerMode_Change(0, QDate());
    EXPECT_EQ(info(110, 5), s("     "));
    DTPickerMode_Change(1, QDate(year, 7, 4));
    EXPECT_EQ(info(115, 5), s("07-04"));
    ListMode_Click(1);
    DTPickerMode_Change(3, QTime());
    // Slot index 1 begins at column 130, so its end is at 135.
    EXPECT_EQ(info(135, 5), s("     "));
    // A stored day that is no date loads as none.
    item().FileInfo.replace(109, 5, s("13-45"));
    Avi_ListUpDn();
    EXPECT_FALSE(view().firstDay.isValid());
}

TEST_F(MediaEditTest, TimingSwitch)
{
    item().FileInfo.replace(106, 13, s("065  01-0112-31"));
    Avi_ListUpDn();
    CheckTime_Click(true);
    EXPECT_EQ(info(30, 1), s("1"));
    EXPECT_TRUE(view().timingOn);
    CheckTime_Click(false);
    EXPECT_EQ(info(30, 1), s("0"));
    EXPECT_FALSE(view().timingOn);
    // Switching the timing off changes its flag at column 30 and leaves the weekday mask stored.
    EXPECT_EQ(info(107, 3), s("065"));
}

} // namespace
