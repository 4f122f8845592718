// The media editor's range, sliders, mute, display and options, the loader,
// and which events redraw, preview or only store.
#include "editor/media/mediarange.h"
#include "media_fixture.h"

using namespace qm;
using namespace qm::editor::media;
using namespace qm::editor::media::test;

namespace {

TEST_F(MediaEditTest, StartPickerOfATwoMinuteVideo)
{
    // 12000 hundredths, a length of 120 seconds. The start and end fields stay blank.
    item().FileInfo.replace(30, 8, s("00012000"));
    Avi_ListUpDn();
    DTPickerNo_Change(0, QTime(0, 0, 30));
    // Picker 0 writes the start in columns 39 to 46, as hundredths: 30 seconds become 00003000.
    EXPECT_EQ(info(39, 8), s("00003000"));
    EXPECT_EQ(view().startThumb, 41); // 30 / 120 x (181 - 17)
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(aviEdit().Media_Length, 120);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(MediaEditTest, MarkersAtTheEndsWithoutALength)
{
    // Length 0 with a start of 50 and an end of 90 seconds. There is nothing to divide by, so the
    // markers go to the two ends of the bar.
    item().FileInfo.replace(30, 24, s("000000000000500000009000"));
    Avi_ListUpDn();
    EXPECT_EQ(view().startThumb, 0);
    EXPECT_EQ(view().endThumb, Range_BoxWidth - Range_ThumbWidth);
    // A start at the length also stands at the left end.
    item().FileInfo.replace(30, 24, s("000100000001000000005000"));
    Avi_ListUpDn();
    EXPECT_EQ(view().startThumb, 0);
    // The end is 50 of 100 seconds, so its marker stands at half of 164.
    EXPECT_EQ(view().endThumb, 82);
}

TEST_F(MediaEditTest, FlashFramesAndSpins)
{
    setKind("08");
    // For Flash the three fields are plain frame numbers: 100 frames, start 0, end 0.
    item().FileInfo.replace(30, 24, s("000001000000000000000000"));
    Avi_ListUpDn();
    EXPECT_EQ(view().startFrame, s("0"));
    TextMode_Change(0, s("25"));
    EXPECT_EQ(info(39, 8), s("00000025"));
    // The arrow adds one to the stored 25 and updates the box as well as the column.
    SpinMode_Up(0);
    EXPECT_EQ(info(39, 8), s("00000026"));
    EXPECT_EQ(view().startFrame, s("26"));
    SpinMode_Down(1); // the end at 0: nothing
    EXPECT_EQ(info(47, 8), s("00000000"));
    // A negative number is held at 0, like the arrow that stops there.
    TextMode_Change(1, s("-4"));
    EXPECT_EQ(info(47, 8), s("00000000"));
    // Loading a Flash item shows the frames as stored, not divided.
    item().FileInfo.replace(38, 8, s("00003000"));
    Avi_ListUpDn();
    EXPECT_EQ(view().startFrame, s("3000"));
}

TEST_F(MediaEditTest, VolumeSliderEnds)
{
    Avi_ListUpDn();
    EXPECT_EQ(view().volumeKnob, 41);
    struct Case {
        const char *name;
        double press, move;
        const char *stored;
        int32_t level;
        int knob;
    };
    const Case cases[] = {
        {"past_right", 45, 80, "100", 100, 41},
        {"past_left", 45, 2, "000", 0, 0},
        // The value is x x 100 / (box - knob + grab offset): 24.5 x 100 / 45.
        {"middle", 45, 24.5, "054", 54, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        audio.clear();
        // Back to the right end, because the offset of 4 holds just for a knob at 41.
        view().volumeKnob = 41;
        PicInfo_MouseDown(0, c.press); // offset 4
        PicInfo_MouseMove(0, c.move);
        EXPECT_EQ(info(55, 3), s("100")) << "nothing stored before the release";
        PicInfo_MouseUp(0);
        EXPECT_EQ(info(55, 3), s(c.stored));
        // The player hears about the new volume once for the whole press, move and release.
        EXPECT_EQ(audio, std::vector<int32_t>{c.level});
        EXPECT_EQ(view().volumeKnob, c.knob);
        // Restored so that the next case can again see that nothing is stored before the release.
        item().FileInfo.replace(54, 3, s("100"));
    }
    EXPECT_EQ(draws, 0);
}

TEST_F(MediaEditTest, RangeSliderPressBesideBothMarkersStoresNothing)
{
    item().FileInfo.replace(30, 24, s("000120000000000000012000"));
    Avi_ListUpDn();
    unmark();
    // The press at 80 touches neither marker, so the move and the release that follow have nothing
    // to drag.
    PicInfo_MouseDown(1, 80); // markers at 0 and 164
    PicInfo_MouseMove(1, 100);
    PicInfo_MouseUp(1);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(info(39, 16), s("0000000000012000"));
    // Dragging the start marker to the middle stores half the length.
    PicInfo_MouseDown(1, 5);      // offset 5
    PicInfo_MouseMove(1, 5 + 82); // 87 x 100 / (164 + 5) = 51 of 120 s
    PicInfo_MouseUp(1);
    EXPECT_EQ(view().startThumb, 82);
    // The position is first cut to a whole percentage, so half way gives 61 and not 60 seconds: 51
    // percent of 120 is 61.2, stored as 61 whole seconds.
    EXPECT_EQ(info(39, 8), s("00006100"));
    EXPECT_EQ(view().startTime, QTime(0, 1, 1));
    EXPECT_EQ(modified(), 1);
    // The start marker cannot pass the end marker.
    PicInfo_MouseDown(1, view().startThumb + 1);
    PicInfo_MouseMove(1, 400);
    // The end marker is at 164 and a marker is 17 wide, so the start marker may go no further than
    // 147, however far the mouse moves.
    EXPECT_LE(view().startThumb, view().endThumb - Range_ThumbWidth);
    PicInfo_MouseUp(1);
}

TEST_F(MediaEditTest, MuteAndUnmute)
{
    item().FileInfo.replace(54, 3, s("070"));
    Avi_ListUpDn();
    // Muting sends level 0 to the player and sets column 58 but leaves the volume columns alone.
    // That is where the second click finds the 70 to send again.
    ImageNo_Click();
    EXPECT_EQ(info(58, 1), s("1"));
    EXPECT_TRUE(view().muted);
    ImageNo_Click();
    EXPECT_EQ(info(58, 1), s("0"));
    EXPECT_FALSE(view().muted);
    EXPECT_EQ(audio, (std::vector<int32_t>{0, 70}));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
    Avi_ListUpDn();
    EXPECT_FALSE(view().muted);
}

TEST_F(MediaEditTest, StayTimeHeldInItsRange)
{
    item().FileMove = QString(50, QLatin1Char(' '));
    // The leading number counts and the text after it is dropped, so 60(1m) gives 60. The result
    // is held between 0 and 999999, and text without a number gives 0.
    const std::pair<const char *, const char *> cases[] = {{"2000000", "999999"},
                                                           {"60(1m)", "000060"},
                                                           {"-5", "000000"},
                                                           {"abc", "000000"},
                                                           {"3600(1h)", "003600"}};
    for (const auto &[typed, stored] : cases) {
        ComboMode_Change(s(typed));
        EXPECT_EQ(item().FileMove.mid(20, 6), s(stored)) << typed;
        // The box shows what was typed whenever the view is shown again.
        EXPECT_EQ(view().stayText, s(typed));
    }
    // Not while the window holds no item.
    layout().Win_FileCount(2, 1, 1) = 0;
    ComboMode_Change(s("7"));
    // The value of the last case is still there, so the typed 7 was ignored.
    EXPECT_EQ(item().FileMove.mid(20, 6), s("003600"));
}

TEST_F(MediaEditTest, LoadingNeverWrites)
{
    struct Case {
        const char *name;
        int col;
        const char *stored;
    };
    // Values outside what the boxes offer. The load may show something else for them but must not
    // correct the item, since opening an old layout would then change it.
    const Case cases[] = {{"speed_45", 62, "045"}, {"display_9", 60, "9"}, {"mask_negative", 107, "-05"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Begins each case with a new item, so the odd value of the case before is gone.
        setKind("09");
        item().FileInfo.replace(c.col - 1, int(strlen(c.stored)), s(c.stored));
        item().FilePath = s("/m/a.mp3");
        // A copy of all the item's texts, compared field by field after the load.
        const ItemTexts before = item();
        unmark();
        Avi_ListUpDn();
        EXPECT_EQ(item().FileInfo, before.FileInfo);
        EXPECT_EQ(item().FilePath, before.FilePath);
        EXPECT_EQ(item().FileMove, before.FileMove);
        EXPECT_EQ(modified(), 0);
        EXPECT_EQ(draws, 0);
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
    EXPECT_EQ(view().speed, 0);
    EXPECT_EQ(view().displayMode, 0);
}

TEST_F(MediaEditTest, NewItemsLoadTheirFirstValues)
{
    // Flash comes last because the checks after the loop look at the view it leaves behind.
    for (const char *kind : {"07", "09", "08"}) {
        SCOPED_TRACE(kind);
        setKind(kind);
        if (QString::fromLatin1(kind) == u"08")
            item().FileInfo.replace(30, 24, QString(24, QLatin1Char('0'))).replace(58, 1, s("1"));
        Avi_ListUpDn();
        const AviView &v = view();
        EXPECT_EQ(v.volumeTip, s("100"));
        EXPECT_FALSE(v.muted);
        EXPECT_EQ(v.displayMode, 0);
        EXPECT_EQ(v.speed, 0);
        EXPECT_FALSE(v.loop);
        EXPECT_FALSE(v.timingOn);
        EXPECT_EQ(v.weekdays, (std::array<bool, 7>{}));
        EXPECT_FALSE(v.firstDay.isValid());
        EXPECT_FALSE(v.lastDay.isValid());
        EXPECT_EQ(v.slotRows.size(), 5);
        // Rows without stored times still get their number and 00:00-00:00.
        EXPECT_EQ(v.slotRows.at(4), s("5.00:00-00:00"));
        EXPECT_EQ(v.stayText, s("0"));
        EXPECT_TRUE(v.names.isEmpty());
        EXPECT_EQ(v.widthTwips, Avi_NarrowTwips);
        EXPECT_FALSE(v.wideEnabled);
    }
    EXPECT_EQ(view().captionText, 448);
    EXPECT_TRUE(view().lock);
    // 1 is the value for no colour, as a new item stores it in columns 4 to 11.
    EXPECT_EQ(view().colour, 1);
    EXPECT_FALSE(view().discEnabled);
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, BottomBackgroundAreaKeepsTheWidth)
{
    layout().Cur_Page = 3; // one play page: its bottom background area
    // The item count is kept for each page, so page 3 needs its own before an item can be written
    // there.
    layout().Win_FileCount(2, 3, 1) = 1;
    setKind("09");
    view().widthTwips = Avi_WideTwips;
    // Here the wide setting survives the load. On page 1 the width is the narrow one after loading
    // and the wide button is off.
    Avi_ListUpDn();
    EXPECT_TRUE(view().wideEnabled);
    EXPECT_EQ(view().widthTwips, Avi_WideTwips);
    EXPECT_EQ(view().captionText, 449);
    EXPECT_EQ(view().icon, 11);
}

TEST_F(MediaEditTest, ANumberPastThirtyTwoBitsIsTheTrapsBox)
{
    item().FileMove = QString(50, QLatin1Char(' '));
    // Above 2147483647 the conversion itself fails and the error box appears. 2000000 still fits
    // in 32 bits and is just held at the largest stay time.
    ComboMode_Change(s("99999999999"));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(item().FileMove, QString(50, QLatin1Char(' ')));
    EXPECT_EQ(modified(), 0);
    TextMode_Change(0, s("5000000000"));
    EXPECT_EQ(errors.size(), 2u);
    // Still the blanks of a new item: the failed conversion ended the handler before it wrote the
    // start field.
    EXPECT_EQ(info(39, 8), QString(8, QLatin1Char(' ')));
}

TEST_F(MediaEditTest, ColourCancelledOrChosen)
{
    setKind("08");
    Avi_ListUpDn();
    const QString before = item().FileInfo;
    // Returning false stands for the cancelled dialog, and the four values are then not used.
    aviEdit().hooks.Colour_Pick = [](int32_t &, int32_t &, int32_t &, int32_t &) { return false; };
    SSCmdWordColor_Click();
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
    // The four values go in as the current setting and come back as the choice, so v arrives as 1,
    // the new item's colour.
    aviEdit().hooks.Colour_Pick = [](int32_t &v, int32_t &m, int32_t &sh, int32_t &c) {
        EXPECT_EQ(v, 1);
        v = 0xFF;
        m = 2;
        sh = 3;
        c = 1;
        return true;
    };
    SSCmdWordColor_Click();
    // FF filled to eight columns, the untouched blank of column 12, then 02, 03 and 1 from the
    // other three values.
    EXPECT_EQ(info(4, 14), s("FF       02031"));
    EXPECT_EQ(view().colour, 0xFF);
    EXPECT_EQ(draws, 1);
}

// Which events redraw the item, open it afresh (preview) or only store.
TEST_F(MediaEditTest, WhichEventsRedraw)
{
    struct Case {
        const char *name;
        std::function<void()> event;
        int draws;
        bool modified;
    };
    // Invert and preview are the two events that draw. A changed setting marks the layout, while
    // loading, clicking a row and the toolbar buttons listed here do not. The item is shared, so a
    // row finds the edits of the rows above it.
    const Case cases[] = {
        {"load", [] { Avi_ListUpDn(); }, 0, false},
        {"start_picker", [] { DTPickerNo_Change(0, QTime(0, 0, 5)); }, 0, true},
        {"end_picker", [] { DTPickerNo_Change(1, QTime(0, 0, 9)); }, 0, true},
        {"display_mode", [] { ComboNo_Click(0, 3); }, 0, true},
        {"speed", [] { ComboNo_Click(1, 16); }, 0, true},
        {"loop", [] { CheckList_Click(0, true); }, 0, true},
        {"lock", [] { CheckList_Click(1, true); }, 0, true},
        {"invert", [] { CheckList_Click(2, true); }, 1, true},
        {"mute", [] { ImageNo_Click(); }, 0, true},
        {"stay", [] { ComboMode_Change(s("12")); }, 0, true},
        {"timing", [] { CheckTime_Click(true); }, 0, true},
        {"weekday", [] { CheckMode_Click(2, true); }, 0, true},
        {"slot_start", [] { DTPickerMode_Change(2, QTime(8, 0)); }, 0, true},
        {"slot_row", [] { ListMode_Click(3); }, 0, false},
        {"entry_click", [] { ListPlay_Click(0); }, 0, false},
        {"preview", [] { ToolbarOpt_ButtonClick(11); }, 1, false},
        {"help", [] { ToolbarOpt_ButtonClick(9); }, 0, false},
        {"stop", [] { ToolbarOpt_ButtonClick(12); }, 0, false},
    };
    item().FilePath = s("/clips/a.mp4");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are cleared before the event, so the checks see its effect alone.
        draws = 0;
        unmark();
        c.event();
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(modified() == 1, c.modified);
    }
    // While loading, every change handler returns at once.
    const QString before = item().FileInfo;
    {
        // The scope object raises the loading flag until the closing brace, so the comparison runs
        // after it is down again. The calls use values that would otherwise be stored.
        editor::Editor_LoadingScope loading;
        ComboNo_Click(0, 5);
        CheckList_Click(2, false);
        CheckTime_Click(false);
        CheckMode_Click(0, true);
        DTPickerMode_Change(0, QDate(2026, 3, 4));
        ComboMode_Change(s("99"));
        DTPickerNo_Change(0, QTime(1, 0));
    }
    EXPECT_EQ(item().FileInfo, before);
}

} // namespace
