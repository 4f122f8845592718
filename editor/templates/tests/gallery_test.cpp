// The template gallery without its window: the keys, the settings text and
// its defaults, applications and style changes on the current page, the
// page copies with Undo and the canvas release, and what the gallery leaves
// alone (the editor's clipboards, a page on a screen too small for it).
#include "editor/templates/gallery.h"
#include "editor/templates/install.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <QString>
#include <gtest/gtest.h>

#include <vector>

using namespace qm;
using namespace qm::editor::templates;

namespace {

QString S(const char *t)
{
    return QString::fromUtf8(t);
}

// Gives each test one page on screen 1 of 1000 x 600 pixels with a single window in use. No
// gallery window is created: error texts are collected in `messages` and requests to show the
// window are counted in `shows`.
class GalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A language other than 2052, so window labels are plain digits instead of circled
        // numbers.
        lang().Sys_Lang[0] = 1033;
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Screen_CurPage[1] = 1;
        mainwin::cfg().Cur_ScreenWidth = 1000;
        mainwin::cfg().Cur_ScreenHeight = 600;
        mainwin::cfg().Opt_UserLevel = 2;
        // One window with a background picture and an item.
        page().WinInfo(0) = QString(50, u' ');
        setRect(0, {0, 0, 1000, 600});
        page().WinPic(0) = S("001old.png");
        page().FilePath(0) = S("clip.txt");
        count() = 1;
        GalleryHooks &h = gallery().hooks;
        // This hook and the next capture the fixture, so they must be set again for each test.
        h.Error_Box = [this](const QString &t) { messages.push_back(t); };
        h.Window_Show = [this] { ++shows; };
        Gallery_Hooks_Install();
    }

    static PageRecord &page() { return layout().Page_Rec(1, 1); }
    static int16_t &count() { return layout().Page_WinCount(1, 1); }
    static void setRect(int w, const WinRect &r)
    {
        page().WinLeft(w) = r.left;
        page().WinTop(w) = r.top;
        page().WinWidth(w) = r.width;
        page().WinHeight(w) = r.height;
    }
    static WinRect rectOf(int w)
    {
        return {page().WinLeft(w), page().WinTop(w), page().WinWidth(w), page().WinHeight(w)};
    }
    // Reads just the slots within the page's count, so comparing two results also compares the
    // number of windows.
    static std::vector<WinRect> rects()
    {
        std::vector<WinRect> out;
        for (int i = 0; i < count(); ++i)
            out.push_back(rectOf(i));
        return out;
    }
    // The layout of template t with the gallery's settings as they stand.
    static std::vector<WinRect> expected(int t)
    {
        // Uses the settings at the moment of the call, so call it after the change under test. The
        // size must match the screen set in SetUp.
        const ApplyResult r = apply(t, 1000, 600, Gallery_Settings());
        EXPECT_EQ(r.outcome, ApplyOutcome::Laid) << t;
        return r.rects;
    }
    // This is a toggle: a second call while the gallery is shown closes it.
    static void open() { IDD_ModePage(0); }
    // The press highlights template t and the toolbar button applies it. Moving the highlight by
    // key changes no window.
    static void choose(int t)
    {
        PicPage_MouseDown(t, 1);
        ToolbarPlay_ButtonClick(1);
    }
    // A press on an edge of the canvas, a move and the release as the canvas reports them.
    static void canvasDrag(int16_t edge, int16_t win, int x, int y)
    {
        mainwin::CanvasState &cs = mainwin::canvasState();
        // The hit, the window and the mouse position must be in place before the hook runs, since
        // it takes no coordinates of its own.
        cs.Edit_DragHit = edge;
        cs.Edit_DragWin = win;
        cs.Edit_LineDrag = edge != 0 ? 1 : 0;
        cs.Edit_MouseX = x;
        cs.Edit_MouseY = y;
        mainwin::CanvasHooks &c = mainwin::canvasHooks();
        // Same question as the canvas asks: with copy 0 shown the release never reaches the
        // gallery.
        if (c.ModePage_Chosen())
            c.PicPage_WinInit(2);
        cs.Edit_LineDrag = 0;
        cs.Edit_DragHit = 0;
    }

    std::vector<QString> messages;
    int shows = 0;
};

TEST_F(GalleryTest, KeysMoveTheSelectionAndWrap)
{
    struct Case {
        const char *name;
        int from;
        int key;
        int to;
    };
    // Up, down and the page keys move by five and left and right by one, modulo 20: up on 2 gives
    // 2 - 5 + 20 = 17, and page down on 16 gives 21 - 20 = 1.
    const Case cases[] = {
        {"left on 0", 0, Qt::Key_Left, 19},      {"right on 19", 19, Qt::Key_Right, 0},
        {"up on 2", 2, Qt::Key_Up, 17},          {"down on 17", 17, Qt::Key_Down, 2},
        {"down on 14", 14, Qt::Key_Down, 19},    {"up on 5", 5, Qt::Key_Up, 0},
        {"page up on 7", 7, Qt::Key_PageUp, 2},  {"page down on 16", 16, Qt::Key_PageDown, 1},
        {"home", 12, Qt::Key_Home, 0},           {"end", 3, Qt::Key_End, 19},
        {"other keys keep it", 8, Qt::Key_A, 8},
    };
    for (const Case &c : cases) {
        gallery().ModePage_Index = int16_t(c.from);
        PicPage_KeyDown(c.key);
        EXPECT_EQ(gallery().ModePage_Index, c.to) << c.name;
    }
    EXPECT_EQ(count(), 1) << "moving the selection applies nothing";
}

TEST_F(GalleryTest, BlankOptionStringGivesTheDefaultsAndTheWholeTextIsWrittenBack)
{
    open();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(mainwin::view().ModePage_Shown, 1);
    // Six blanks, style "1", border "000000FF", background "00000001" and five blanks make the 28
    // columns. The blank centre and gap read as false and 0.
    EXPECT_EQ(gallery().ModePage_Text, S("      1000000FF00000001     "));
    EXPECT_EQ(Gallery_StyleIndex(), 1);
    EXPECT_EQ(Gallery_GapIndex(), 0);
    EXPECT_FALSE(Gallery_Centre());
    EXPECT_EQ(Gallery_BorderColour(), 0xFFu);
    EXPECT_EQ(Gallery_Background(), 1u);

    // A background with gradient values from the picker, then a finished change.
    gallery().hooks.Color_Pick = [](int32_t &value, int32_t &mode, int32_t &show, int32_t &check,
                                    int32_t flag) {
        EXPECT_EQ(flag, 0);
        value = 0x123456;
        mode = 3;
        show = 2;
        check = 1;
        return true;
    };
    CmdBackground_Click();
    // mid counts from 0, so 149 is column 150 of the option string.
    const QString written = mainwin::cfg().OptionString.mid(149, 28);
    // The colour is left-aligned in its eight columns, "123456" and two blanks. After it come mode
    // "03", display option "02" and check "1".
    EXPECT_EQ(written, S("      1000000FF123456  03021"));

    // The next run reads it back as it stands: no defaults over it.
    ctx().get<GalleryState>().loaded = false;
    // With `loaded` cleared the load reads the option string again, as a new start would.
    QM_Opt_ModePage_PicPage_Load();
    EXPECT_EQ(gallery().ModePage_Text, written);
    EXPECT_TRUE(messages.empty());
}

TEST_F(GalleryTest, DamagedSettingsLoadAsTheirDefaultsWithOneMessage)
{
    struct Case {
        const char *name;
        int col;
        const char *field;
        int style, gap;
    };
    // The sound text holds style 3 and gap 12. Each case overwrites one field and expects that
    // field alone to fall back: "9" gives style 1 and keeps gap 12, "77" gives gap 0 and keeps
    // style 3.
    const Case cases[] = {
        {"style above 4", 7, "9", 1, 12},
        {"gap above 50", 4, "77", 3, 0},
        {"letters in the gap", 4, "x2", 3, 0},
    };
    for (const Case &c : cases) {
        messages.clear();
        QString text = S("  012 3000000FF00000001     ");
        setColumns(text, c.col, int(qstrlen(c.field)), S(c.field));
        // 400 blanks reach well past column 177, so the settings can be set in place.
        mainwin::cfg().OptionString = QString(400, u' ');
        setColumns(mainwin::cfg().OptionString, 150, 28, text);
        gallery().loaded = false;
        QM_Opt_ModePage_PicPage_Load();
        EXPECT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(Gallery_StyleIndex(), c.style) << c.name;
        EXPECT_EQ(Gallery_GapIndex(), c.gap) << c.name;
        // Repaired once: a refresh and an application say nothing more.
        LIST_UpDn();
        choose(1);
        EXPECT_EQ(messages.size(), 1u) << c.name;
    }
}

TEST_F(GalleryTest, GapAndCentreApplyTheHighlightedTemplateAgain)
{
    open();
    choose(1);
    EXPECT_EQ(rects(), expected(1));
    PicPage_KeyDown(Qt::Key_Down); // 1 -> 6, not applied
    EXPECT_EQ(rects(), expected(1));

    // Template 1 was the last one applied, but a change of gap takes the highlighted 6.
    ComboNo_Click(10);
    EXPECT_EQ(Gallery_GapIndex(), 10);
    EXPECT_EQ(rects(), expected(6)) << "the gap lays out the highlighted template";

    CheckCentre_Click(true);
    EXPECT_TRUE(Gallery_Centre());
    // With the centre box ticked the margin equals the gap, so the first window starts at 10
    // instead of 0.
    EXPECT_EQ(rects().front().left, 10);
    EXPECT_EQ(rects(), expected(6));
}

TEST_F(GalleryTest, StyleChangesRewriteEveryWindowsInfoAndNoRectangle)
{
    open();
    choose(10);
    // Filling all 50 columns with "x" shows afterwards which columns a style change wrote.
    for (int w = 0; w < 4; ++w)
        setColumns(page().WinInfo(w), 1, 50, QString(50, u'x'));
    const std::vector<WinRect> before = rects();

    ComboWin_Click(3);
    gallery().hooks.Color_Pick = [](int32_t &value, int32_t &, int32_t &, int32_t &, int32_t flag) {
        EXPECT_EQ(flag, 1) << "the border takes plain colours only";
        value = 0xABCDEF;
        return true;
    };
    CmdBorderColour_Click();
    gallery().hooks.Color_Pick = [](int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t) {
        value = 0x00FF00;
        mode = 1;
        show = 4;
        check = 0;
        return true;
    };
    CmdBackground_Click();
    for (int w = 0; w < 4; ++w) {
        const QString &info = page().WinInfo(w);
        EXPECT_EQ(info.left(6), S("xxxxxx")) << w;
        // Columns 7 to 28 are taken over from the settings text: style "3", border "ABCDEF  ",
        // background "FF00    " without leading zeros, then "01", "04" and "0". The centre and gap
        // columns before them stay out of the window's record.
        EXPECT_EQ(info.mid(6, 22), S("3ABCDEF  FF00    01040")) << w;
        EXPECT_EQ(info.mid(28), QString(22, u'x')) << w;
    }
    EXPECT_EQ(rects(), before);

    // A picker closed without a colour changes nothing.
    gallery().hooks.Color_Pick = [](int32_t &, int32_t &, int32_t &, int32_t &, int32_t) { return false; };
    const QString text = gallery().ModePage_Text;
    // The changes above may have set the mark, so it is cleared to make a new one visible.
    layout().Screen_Modified[1] = 0;
    CmdBorderColour_Click();
    EXPECT_EQ(gallery().ModePage_Text, text);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

TEST_F(GalleryTest, NewSlotsLoseTheirPicturesAndSlotsBeyondNKeepTheirRecords)
{
    // Slots 1 to 3 hold records from before, outside the page's count.
    for (int w = 1; w < 4; ++w) {
        // These records lie beyond the count of 1. Growing the page to four windows brings the
        // slots into use, and their old pictures and titles must not appear in them.
        page().WinPic(w) = S("001w.png");
        page().FilePath(itemSlot(0, w)) = S("item.txt");
        page().FilePic(itemSlot(0, w)) = S("001p.png");
        page().FileTitle(itemSlot(0, w)) = S("title");
    }
    open();
    choose(10);
    EXPECT_EQ(count(), 4);
    EXPECT_EQ(page().WinPic(0), S("001old.png")) << "a slot in use keeps its picture";
    for (int w = 1; w < 4; ++w) {
        EXPECT_TRUE(page().WinPic(w).isEmpty()) << w;
        EXPECT_TRUE(page().FilePic(itemSlot(0, w)).isEmpty()) << w;
        EXPECT_TRUE(page().FileTitle(itemSlot(0, w)).isEmpty()) << w;
        // The item's path survives; the picture and the title are what is cleared.
        EXPECT_EQ(page().FilePath(itemSlot(0, w)), S("item.txt")) << w;
    }
    const WinRect third = rectOf(3);
    // Growing to four windows emptied this picture. It is set again to show that shrinking to two
    // leaves slot 3 as it is.
    page().WinPic(3) = S("001again.png");
    choose(1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(rectOf(3), third);
    EXPECT_EQ(page().WinPic(3), S("001again.png"));
}

TEST_F(GalleryTest, UndoStepsThroughTheThreeCopiesAndNoDragAtCopyZero)
{
    open();
    const PageRecord opened = page();
    choose(1);
    const PageRecord applied = page();
    ASSERT_EQ(rectOf(0).width, 500);

    // The right edge of window 0 to x 300: window 1 follows.
    canvasDrag(4, 0, 300, 100);
    const PageRecord dragged = page();
    EXPECT_EQ(rectOf(0).width, 300);
    // The expected drag starts from the layout before the drag. At zoom 1 canvas and page pixels
    // are the same and the least window size is round(8 x 1) = 8.
    EXPECT_EQ(rects(), drag(1, 4, 0, 300, 100, Gallery_Settings(), std::vector<WinRect>(expected(1)), 1000,
                            600, dragMinimum(1.0))
                           .rects);

    // Undo goes forward round a ring of three copies and not back by one: from the dragged page it
    // comes to the opened one, then the applied, the dragged and the opened again.
    ModePage_Undo();
    EXPECT_EQ(gallery().ModePage_UndoSlot, 0);
    EXPECT_TRUE(page() == opened);
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(mainwin::canvasHooks().ModePage_Chosen());
    canvasDrag(4, 0, 200, 100);
    EXPECT_TRUE(page() == opened) << "no drag while copy 0 is shown";

    ModePage_Undo();
    EXPECT_TRUE(page() == applied);
    EXPECT_EQ(count(), 2);
    ModePage_Undo();
    EXPECT_TRUE(page() == dragged);
    ModePage_Undo();
    EXPECT_TRUE(page() == opened);
}

TEST_F(GalleryTest, AReleaseOnNoEdgeChangesNothing)
{
    open();
    choose(1);
    const PageRecord applied = page();
    layout().Screen_Modified[1] = 0;
    // The default settings are not blank, so any write of the settings text would show in this
    // blanked string.
    mainwin::cfg().OptionString = QString(400, u' ');
    // A template is applied here, so the hook does run; with edge 0 the release itself has to
    // leave the page alone.
    canvasDrag(0, 0, 300, 100);
    EXPECT_TRUE(page() == applied);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    EXPECT_EQ(mainwin::cfg().OptionString, QString(400, u' '));
}

TEST_F(GalleryTest, TheDragFollowsTheTemplateAppliedNotTheOneHighlighted)
{
    open();
    choose(1);
    // The highlight and the applied template now differ: 19 is marked while the windows still come
    // from template 1, whose drag row has to be used.
    PicPage_KeyDown(Qt::Key_End); // highlight 19
    canvasDrag(4, 0, 300, 100);
    EXPECT_EQ(rectOf(0).width, 300);
    EXPECT_EQ(rectOf(1).left + rectOf(1).width, 1000);
    EXPECT_GT(rectOf(1).left, 300 - 3) << "window 1 followed the line of template 1";
}

TEST_F(GalleryTest, TheEditorsClipboardsStayAsTheOperatorLeftThem)
{
    LayoutState &lay = layout();
    for (int i = 0; i < 3; ++i) {
        // Each clipboard gets its own text and count, 7 to 9, so that an overwritten or exchanged
        // entry is noticed.
        lay.Clip_Rec[size_t(i)].PageInfo = S("clip %1").arg(i);
        lay.Clip_Rec[size_t(i)].WinPic(0) = S("001clip.png");
        lay.Clip_WinCount[size_t(i)] = int16_t(7 + i);
    }
    // `auto` makes copies by value, which the steps below cannot change.
    const auto recs = lay.Clip_Rec;
    const auto counts = lay.Clip_WinCount;
    open();
    // An application, a style change, a drag, two undos and a refresh run through the gallery's
    // own page copies.
    choose(10);
    ComboWin_Click(2);
    canvasDrag(4, 0, 400, 100);
    ModePage_Undo();
    ModePage_Undo();
    LIST_UpDn();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lay.Clip_Rec[size_t(i)] == recs[size_t(i)]) << i;
    EXPECT_EQ(lay.Clip_WinCount, counts);
}

TEST_F(GalleryTest, HideTemplateAppliesAfterANewPageFromUserLevelOne)
{
    // The window was loaded (and never shown) when the box was ticked.
    QM_Opt_ModePage_PicPage_Load();
    gallery().hideTemplate = true;
    gallery().ModePage_Index = 1;
    struct Case {
        const char *name;
        int16_t level;
        int16_t windows;
    };
    for (const Case c : {Case{"simple user", 0, 1}, Case{"general user", 1, 2}}) {
        // The case before may have laid out two windows, so each case starts again from one.
        count() = 1;
        mainwin::cfg().Opt_UserLevel = c.level;
        // Goes through the installed start-up hook with 1, the call made for a new page. Level 0
        // leaves the page alone; level 1 gets the two windows of template 1, without the gallery
        // being shown.
        mainwin::laterHooks().IDD_ModePage(1);
        EXPECT_EQ(count(), c.windows) << c.name;
        EXPECT_EQ(shows, 0) << c.name;
        EXPECT_EQ(mainwin::view().ModePage_Shown, 0) << c.name;
        EXPECT_EQ(sys().Sys_Loading, -1) << c.name << ": the other windows' handlers answer again";
    }
}

TEST_F(GalleryTest, AScreenTooSmallIsRefusedAndThePageLeftAsItWas)
{
    // Five columns with a gap of 50 do not fit 100 pixels.
    mainwin::cfg().Cur_ScreenWidth = 100;
    mainwin::cfg().Cur_ScreenHeight = 100;
    open();
    ComboNo_Click(50);
    // The gap alone must raise no message, so that the one counted below belongs to template 14.
    ASSERT_TRUE(messages.empty());
    LIST_UpDn();
    layout().Screen_Modified[1] = 0;
    mainwin::cfg().OptionString = QString(400, u' ');
    const PageRecord before = page();
    // Four gaps of 50 between five columns already take 200 of the 100 pixels. The refusal has to
    // come before anything is written: the page, its count, the modified mark and the settings
    // stay.
    choose(14);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(page() == before);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    EXPECT_EQ(renderState().Template_Editing, 0);
    EXPECT_EQ(mainwin::cfg().OptionString, QString(400, u' '));
}

TEST_F(GalleryTest, TheMenuEntryTogglesAndEveryCloseEndsTheEditing)
{
    open();
    choose(1);
    EXPECT_EQ(renderState().Template_Editing, 1);
    // The second call finds the gallery shown and closes it, which also ends the template editing.
    open();
    EXPECT_EQ(mainwin::view().ModePage_Shown, 0);
    EXPECT_EQ(renderState().Template_Editing, 0);
    EXPECT_FALSE(gallery().visible);

    open();
    choose(1);
    // Reaches the gallery through the handler that Gallery_Hooks_Install put in front of the
    // earlier one.
    mainwin::view().Page_Dialogs_Close();
    EXPECT_EQ(renderState().Template_Editing, 0);
    EXPECT_EQ(mainwin::view().ModePage_Shown, 0);
}

TEST(GalleryLabels, CircledNumbersInSimplifiedChineseDigitsOtherwise)
{
    struct Case {
        int slot;
        int32_t language;
        const char *caption;
    };
    // Slots count from 0 and captions from 1. Unicode keeps 1 to 20 and 21 to 35 in separate
    // ranges, so slots 19 and 20 test both sides of the break and slot 30 is the last of a page.
    // Language 1028 gets plain digits.
    const Case cases[] = {
        {0, 2052, "①"},   {9, 2052, "⑩"},   {10, 2052, "⑪"}, {19, 2052, "⑳"},
        {20, 2052, "㉑"}, {30, 2052, "㉛"}, {0, 1033, "1"},  {10, 1028, "11"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ModePage_LabelText(c.slot, c.language), S(c.caption)) << c.slot << " " << c.language;
}

TEST_F(GalleryTest, EveryWindowShowsItsNumberWhileTheLinesAreEdited)
{
    // Stands in for the main window's redraw and updates the screen's controls directly; the
    // labels are read from these below.
    gallery().hooks.Win_PageList = [](int16_t s) { QM_Program_Screen_Controls(s, 0); };
    open();
    choose(10);
    for (int i = 0; i < 4; ++i) {
        const LabelControl *l = Win_Controls(i, 1, 1).WinLabelBox;
        ASSERT_NE(l, nullptr) << i;
        EXPECT_TRUE(l->visible) << i;
        EXPECT_FALSE(l->transparent) << i;
        EXPECT_EQ(l->caption, QString::number(i + 1)) << i;
        EXPECT_EQ(l->place.size(), QSize(32, 32)) << i;
        // The 32-pixel label is centred in its window by whole-number division: a width of 500
        // would give (500 - 32) / 2 = 234.
        EXPECT_EQ(l->place.left(), (rectOf(i).width - 32) / 2) << i;
        EXPECT_EQ(l->place.top(), (rectOf(i).height - 32) / 2) << i;
    }
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    // The close request is answered with cancel, so the form is kept, yet the editing ends and the
    // numbers disappear.
    EXPECT_TRUE(cancel);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Win_Controls(i, 1, 1).WinLabelBox->visible) << i;
}

} // namespace
