// Item drawing: the entry checks, the modes with their targets and buffers,
// the kind dispatch, the first draw's play values, the text-file loader and
// the error trap.
#include "render/itemdraw.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/paths.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;
using namespace Qt::StringLiterals;

namespace {

// One drawing step as it ran. The target is kept as a pointer and compared with the window's
// boxes, which tells whether a step drew on the visible box or on a buffer.
struct StepLog {
    QString step;
    PictureBox *target;
};

// One handler call. The handler gets its flag by reference, so the value is copied here at the
// moment of the call.
struct HookCall {
    ItemHook hook;
    int16_t flag;
};

// Screen 1 with two play pages; window 2 of page 1 at (11, 7), 100 x 50, with
// one text item; the controls are built on the canvas.
class ItemDrawTest : public ::testing::Test {
protected:
    std::vector<StepLog> steps;
    std::vector<HookCall> hooks;
    struct Box {
        QString text, title;
        int32_t style;
    };
    // Messages collect over several draws: drawIt clears the steps and the handler calls but not
    // these, so a test that draws twice clears them itself.
    std::vector<Box> boxes;
    ColorRef itemColour = 0x123456;

    void SetUp() override
    {
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        // Both sides are odd, so that half of the screen falls on .5 and the rounding becomes
        // visible.
        layoutHooks().Screen_Size = [](int16_t) { return QSize(1025, 769); };
        layout().Screen_PageCount(1) = 2;
        layout().Screen_CurPage[1] = 1;
        layout().Page_WinCount(1, 1) = 3;
        layout().Page_WinCount(6, 1) = 3;
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinLeft(2) = 11;
        rec.WinTop(2) = 7;
        rec.WinWidth(2) = 100;
        rec.WinHeight(2) = 50;
        setKind(u"01"_s);
        rec.FilePath(itemSlot(0, 2)) = QStringLiteral("the path");
        layout().Win_FileCount(2, 1, 1) = 1;
        QM_Program_Screen_Controls(1, 0);

        // The drawing steps are replaced by recorders, which leaves the order, the targets and the
        // buffer copies to be tested without real painting. The lambdas hold this fixture's
        // address, so they may run only while the fixture lives.
        ItemDrawSteps &s = itemDraw().steps;
        // Builds a recorder for a step that needs no effect of its own. Only the pointer to the
        // name is captured, which is enough for string literals.
        auto log = [this](const char *name) {
            return [this, name](ItemDrawCall &c) { steps.push_back({QString::fromLatin1(name), c.target}); };
        };
        s.shape = log("shape");
        // The colour goes both to the shared clear colour and to the call, so the later clearing
        // of the boxes and the later steps see the same value.
        s.backColour = [this](ItemDrawCall &c) {
            steps.push_back({QStringLiteral("backColour"), c.target});
            itemDraw().Play_ClearColor = itemColour;
            c.backColor = itemColour;
        };
        s.backFill = [this](ItemDrawCall &c) {
            steps.push_back({QStringLiteral("backFill"), c.target});
            c.target->setBackColor(0x00FF00);
        };
        s.backPicture = log("backPicture");
        // Stands in for the frame by narrowing the drawing rectangle. The left and top insets
        // differ so that mixed-up axes show: a window of 100 x 50 leaves (2, 3, 96, 44).
        s.frame = [this](ItemDrawCall &c) {
            steps.push_back({QStringLiteral("frame"), c.target});
            draw(Win_DrawLeft) = 2;
            draw(Win_DrawTop) = 3;
            draw(Win_DrawWidth) = c.W - 4;
            draw(Win_DrawHeight) = c.H - 6;
        };
        s.text = log("text");
        // The loop begins after None, which has no handler. The recorders leave the flag as they
        // got it, so a changed mode in these tests would come from the draw itself.
        for (int h = 1; h < int(ItemHook::Count); ++h) {
            const ItemHook hook = ItemHook(h);
            itemDraw().kinds[hook] = [this, hook](int16_t, int16_t, int16_t, int16_t, int16_t,
                                                  int16_t &flag) {
                hooks.push_back({hook, flag});
            };
        }
        // Messages are collected instead of shown, so an expected error does not wait for someone
        // to close it.
        msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            boxes.push_back({text, title, style});
        };
    }

    enum DrawCell { Win_DrawLeft, Win_DrawTop, Win_DrawWidth, Win_DrawHeight };
    static int32_t &draw(DrawCell c, int w = 2, int layer = 1)
    {
        ScreenTables &t = screenTables();
        auto &v = c == Win_DrawLeft    ? t.Win_DrawLeft
                  : c == Win_DrawTop   ? t.Win_DrawTop
                  : c == Win_DrawWidth ? t.Win_DrawWidth
                                       : t.Win_DrawHeight;
        return v.at(1).at(size_t(layer)).at(size_t(w));
    }
    // Sets the kind in the layout, which a first draw takes over. The 2 columns of the kind and
    // 198 blanks give the item's 200 columns, and whatever stood there before is lost.
    static void setKind(const QString &kind)
    {
        layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 2)) = kind + QString(198, u' ');
    }
    // The kind of the item that is running now, held apart from the layout's. A test of a started
    // item sets both so that they agree.
    static QString &winKind() { return screenTables().Win_Kind.at(1).at(1).at(2); }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(2); }
    static WinControlSet &set() { return Win_Controls(2, 1, 1); }
    static WinPlay &play() { return Win_Play(2, 1, 1); }
    static void playing(int32_t v) { screenTables().Screen_Playing.at(1) = v; }

    // Takes the mode by value, so a mode that the draw changes is lost here. A test that needs the
    // changed value calls the draw with a variable of its own.
    void drawIt(int16_t mode, int16_t window = 2)
    {
        steps.clear();
        hooks.clear();
        QM_Program_Item_Draw(1, 1, window, 0, mode);
    }
    QStringList stepNames() const
    {
        QStringList out;
        for (const StepLog &s : steps)
            out << s.step;
        return out;
    }
    // The steps that paint a window without its item, in the order they must run: the frame comes
    // last because it lies over the fill and the picture.
    static QStringList background() { return {"shape", "backColour", "backFill", "backPicture", "frame"}; }
};

} // namespace

TEST_F(ItemDrawTest, PageWithoutWindowsDoesNothingAndKeepsTheErrorFlag)
{
    layout().Page_WinCount(1, 1) = 0;
    // The flag is set beforehand to show that this early return leaves it alone, while a draw that
    // goes on resets it, as the next test checks.
    itemDraw().Item_DrawError = 1;
    drawIt(0);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
}

TEST_F(ItemDrawTest, WindowWithoutItemsShowsBackgroundAndFrameOnly)
{
    // The page still has its windows, so the draw goes past the first check and stops only before
    // the item.
    layout().Win_FileCount(2, 1, 1) = 0;
    itemDraw().Item_DrawError = 1;
    drawIt(0);
    EXPECT_EQ(stepNames(), background());
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
    EXPECT_TRUE(hooks.empty());
}

TEST_F(ItemDrawTest, CanvasDrawPlacesTheControlsAndDrawsAFreshItem)
{
    sys().Play_Zoom = 0.5f;
    // Leftovers of an earlier run: a canvas draw starts the item afresh, so part 7 has to go back
    // to 1.
    play().Win_FileState = 1;
    play().Win_PartNo = 7;
    drawIt(0);
    WinContainer *box = set().WinBox;
    // 11 x 0.5 = 5.5 and 7 x 0.5 = 3.5 go to the even neighbours 6 and 4.
    EXPECT_EQ(box->place(), QRect(6, 4, 50, 25));
    // The zoomed size, 100 x 0.5 by 50 x 0.5, is given to the inner box and the play buffers as
    // well, so that a later copy between them matches in size.
    EXPECT_EQ(set().WinPicBox->width(), 50);
    EXPECT_EQ(set().WinPicPlay[3]->height(), 25);
    QStringList expected = background();
    expected << "text";
    EXPECT_EQ(stepNames(), expected);
    for (const StepLog &s : steps)
        EXPECT_EQ(s.target, box) << s.step.toStdString();
    // The frame's rectangle stands; the shape saw the whole window.
    EXPECT_EQ(draw(Win_DrawWidth), 46);
    EXPECT_EQ(play().Win_FileState, 1);
    EXPECT_EQ(play().Win_PartNo, 1);
    EXPECT_EQ(play().Win_SubPart, 1);
    EXPECT_EQ(winKind(), u"01");
    EXPECT_EQ(play().Win_FilePath, u"the path");
    EXPECT_EQ(winState(), QString(100, u' ')); // not playing: a blank play status of 100 columns
}

TEST_F(ItemDrawTest, ZeroWidthOrHeightBecomesHalfTheScreenInTheLayout)
{
    // Zero and a negative size are handled alike. The replacement is written back to the layout,
    // so later draws find a usable size.
    layout().Page_Rec(1, 1).WinWidth(2) = 0;
    layout().Page_Rec(1, 1).WinHeight(2) = -3;
    drawIt(0);
    EXPECT_EQ(layout().Page_Rec(1, 1).WinWidth(2), 512);  // 1025 / 2 = 512.5, halves to even
    EXPECT_EQ(layout().Page_Rec(1, 1).WinHeight(2), 384); // 769 / 2 = 384.5
    EXPECT_EQ(set().WinBox->width(), 512);
}

TEST_F(ItemDrawTest, WindowTooLargeForAPictureIsReportedNotAllocated)
{
    // 30000 x 30000 from a document would be 3.6 GB per picture, six per window.
    layout().Page_Rec(1, 1).WinWidth(2) = 30000;
    layout().Page_Rec(1, 1).WinHeight(2) = 30000;
    drawIt(0);
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Out of memory");
    // The limit is on the area: 30000 x 30000 is 900,000,000 pixels, against 2^27 = 134,217,728.
    // The box may not have grown past it before the error was reported.
    EXPECT_LE(qint64(set().WinBox->width()) * set().WinBox->height(), qint64(1) << 27);

    // A long strip of the same area and less is drawn.
    boxes.clear();
    layout().Page_Rec(1, 1).WinWidth(2) = 40000;
    layout().Page_Rec(1, 1).WinHeight(2) = 16;
    drawIt(0);
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
    EXPECT_TRUE(boxes.empty());
    // This side is longer than the refused 30000, yet the area is only 640,000 pixels, so the
    // length of a side alone must not refuse a window.
    EXPECT_EQ(set().WinBox->width(), 40000);
}

TEST_F(ItemDrawTest, CanvasDrawWhilePlayingRepaintsTheFrameButNotTheItem)
{
    // While the screen plays, a canvas draw may place the box and repaint the background, but the
    // item belongs to the running play and its state has to stay as it is.
    playing(1);
    play().Win_FileState = 1;
    drawIt(0);
    EXPECT_EQ(stepNames(), background());
    EXPECT_EQ(play().Win_FileState, 1);
    EXPECT_EQ(set().WinBox->place(), QRect(11, 7, 100, 50));
}

TEST_F(ItemDrawTest, PlayDrawFromStageZeroPreparesTheBuffers)
{
    playing(1);
    set().WinPicBox->setPlace(0, 0, 100, 50);
    // No canvas draw has placed these boxes yet, so they get the window's size by hand; the pixel
    // checks below need boxes that reach (50, 25).
    for (PicControl *p : set().WinPicPlay)
        p->setPlace(0, 0, 100, 50);
    set().WinPicPlay[1]->setBackColor(0xFF);
    set().WinPicPlay[2]->setBackColor(0xFF);
    drawIt(1);

    QStringList expected = background();
    expected << "text";
    EXPECT_EQ(stepNames(), expected);
    // The background is painted into buffer 0 and the text into the inner box, which keeps the two
    // apart.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(steps[size_t(i)].target, set().WinPicPlay[0]);
    EXPECT_EQ(steps.back().target, set().WinPicBox);
    // The stage moves from 0 to 1, so the next play draw finds the background prepared and does
    // not paint it again.
    EXPECT_EQ(play().Win_EffectMode, 1);
    // WinPicPlay 1: the inner box as cleared to the item's colour; 2: the background.
    EXPECT_EQ(set().WinPicBox->backColor(), itemColour);
    EXPECT_EQ(set().WinPicPlay[1]->point(50, 25), itemColour);
    EXPECT_EQ(set().WinPicPlay[2]->point(50, 25), 0x00FF00);
    // The status is padded to its fixed 100 columns: 14 characters and 86 blanks. Its first four
    // columns hold the page number, 1 here.
    EXPECT_EQ(winState(), QStringLiteral("00010001002000") + QString(86, u' '));
}

TEST_F(ItemDrawTest, PlayDrawOfAPictureItemClearsTheDrawingRectangleOfTheBackground)
{
    playing(1);
    setKind(u"03"_s);
    winKind() = u"03"_s;
    for (PicControl *p : set().WinPicPlay)
        p->setPlace(0, 0, 100, 50);
    set().WinPicBox->setPlace(0, 0, 100, 50);
    drawIt(1);
    // The fill covers the frame's rectangle (2, 3, 96, 44) and leaves the frame.
    EXPECT_EQ(set().WinPicPlay[0]->point(2, 3), itemColour);
    // The last pixel inside the rectangle: 2 + 96 - 1 = 97 and 3 + 44 - 1 = 46. One column further
    // the background must remain.
    EXPECT_EQ(set().WinPicPlay[0]->point(97, 46), itemColour);
    EXPECT_EQ(set().WinPicPlay[0]->point(1, 3), 0x00FF00);
    EXPECT_EQ(set().WinPicPlay[0]->point(98, 46), 0x00FF00);
    EXPECT_EQ(set().WinPicPlay[2]->point(50, 25), 0x00FF00); // copied before the fill
    ASSERT_EQ(hooks.size(), 1u);
    EXPECT_EQ(hooks[0].hook, ItemHook::Rtf);
    EXPECT_EQ(hooks[0].flag, 1); // the caller's mode variable
}

TEST_F(ItemDrawTest, PlayDrawAtStageOneSkipsTheBackgroundStageTwoUsesBufferTwo)
{
    playing(1);
    set().WinPicBox->setPlace(0, 0, 10, 10);
    set().WinPicBox->setBackColor(0x0000FF);
    set().WinPicBox->pset(1, 1, 0xFFFFFF);
    // At stage 1 the background is taken as ready, so only the text runs. The white pixel set
    // above must vanish, because the inner box is cleared before new text goes into it.
    play().Win_EffectMode = 1;
    drawIt(1);
    EXPECT_EQ(stepNames(), QStringList{"text"});
    EXPECT_EQ(steps[0].target, set().WinPicBox);
    EXPECT_EQ(set().WinPicBox->point(1, 1), 0x0000FF); // cleared to its back colour

    // Stage 2 sends the text over the background copy in buffer 2 and then falls back to 1, so the
    // draw after it uses the inner box again.
    play().Win_EffectMode = 2;
    drawIt(1);
    EXPECT_EQ(steps[0].target, set().WinPicPlay[2]);
    EXPECT_EQ(play().Win_EffectMode, 1);
}

TEST_F(ItemDrawTest, HostFrameDrawsTheFrameAndPlacesFlashOnly)
{
    playing(1);
    setKind(u"07"_s);
    winKind() = u"07"_s;
    // The item counts as started, and mode 3 must leave its handler uncalled: only the
    // surroundings are painted.
    play().Win_FileState = 1;
    drawIt(3);
    EXPECT_EQ(stepNames(), background());
    EXPECT_TRUE(hooks.empty());

    setKind(u"08"_s);
    winKind() = u"08"_s;
    drawIt(3);
    // The flash box gets the rectangle that the frame left, so it has to be placed after the frame
    // step and not from the window's size.
    EXPECT_EQ(set().WinFlashBox->place(), QRect(2, 3, 96, 44));

    // Not playing: the call ends the same way.
    playing(0);
    set().WinFlashBox->move(0, 0, 1, 1);
    drawIt(3);
    EXPECT_EQ(set().WinFlashBox->place(), QRect(0, 0, 1, 1));
    EXPECT_TRUE(hooks.empty());
}

TEST_F(ItemDrawTest, RefreshOfAStartedHostedItemLeavesTheHostAlone)
{
    playing(1);
    setKind(u"13"_s);
    winKind() = u"13"_s;
    // The box is then put at a place and size unlike the layout's, so that any new placement by
    // the refresh would show.
    play().Win_FileState = 1;
    set().WinBox->setPlace(30, 40, 5, 5);
    drawIt(2);
    EXPECT_EQ(stepNames(), background());
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(set().WinBox->place(), QRect(30, 40, 5, 5)); // not re-placed
    // A refresh paints straight on the visible box even while the screen plays, unlike mode 1,
    // which paints into buffer 0.
    EXPECT_EQ(steps[0].target, set().WinBox);
}

namespace {

// One row of the dispatch table: the item's kind and whether it already runs, then the handler
// expected, the flag it gets and whether the text step runs. Where a first draw passes the mode
// on, the row's flag is not used and 2 is expected.
struct KindCase {
    const char *name;
    const char *kind;
    bool started;
    ItemHook hook; // None: no handler
    int16_t flag;
    bool text;
};

// Unknown and blank kinds fall back to text. A text file is loaded and then drawn as text, but
// once started it is only drawn. Started pictures, documents and tables go to their handler again
// with flag 1; the started video, flash, web and program rows expect neither handler nor text, as
// a repaint must not start them again.
const KindCase kindCases[] = {
    {"text", "01", false, ItemHook::None, 0, true},
    {"blank", "  ", false, ItemHook::None, 0, true},
    {"outside the list", "1 ", false, ItemHook::None, 0, true},
    {"clock", "10", false, ItemHook::None, 0, true},
    {"field", "18", false, ItemHook::None, 0, true},
    {"chart", "20", false, ItemHook::None, 0, true},
    {"rich text", "02", false, ItemHook::Rtf, 0, false},
    {"text file", "04", false, ItemHook::TextFile, 0, true},
    {"word", "05", false, ItemHook::Word, 0, false},
    {"excel", "06", false, ItemHook::Excel, 0, false},
    {"video", "07", false, ItemHook::Media, 0, false},
    {"flash", "08", false, ItemHook::Flash, 0, false},
    {"music", "09", false, ItemHook::Media, 0, false},
    {"capture", "12", false, ItemHook::Capture, 0, false},
    {"web", "13", false, ItemHook::Web, 0, false},
    {"table", "14", false, ItemHook::Table, 0, false},
    {"powerpoint", "15", false, ItemHook::PowerPoint, 0, false},
    {"database", "16", false, ItemHook::Database, 0, false},
    {"program", "17", false, ItemHook::Program, 0, false},
    {"table text", "19", false, ItemHook::Table, 0, false},
    {"started text", "01", true, ItemHook::None, 0, true},
    {"started text file", "04", true, ItemHook::None, 0, true},
    {"started picture", "03", true, ItemHook::Rtf, 1, false},
    {"started word", "05", true, ItemHook::Word, 1, false},
    {"started excel", "06", true, ItemHook::Excel, 1, false},
    {"started table", "14", true, ItemHook::Table, 1, false},
    {"started table text", "19", true, ItemHook::Table, 1, false},
    {"started database", "16", true, ItemHook::Database, 1, false},
    {"started video", "07", true, ItemHook::None, 0, false},
    {"started flash", "08", true, ItemHook::None, 0, false},
    {"started web", "13", true, ItemHook::None, 0, false},
    {"started program", "17", true, ItemHook::None, 0, false},
};

} // namespace

TEST_F(ItemDrawTest, KindDispatch)
{
    // Refresh draws (mode 2): the caller's mode variable is 2, a first draw
    // hands it to the handlers that take it and 0 to the others.
    for (const KindCase &c : kindCases) {
        SCOPED_TRACE(c.name);
        const QString kind = QString::fromLatin1(c.kind);
        // The layout's kind and the running kind are set together, because the rows for started
        // items need the two to agree.
        setKind(kind);
        winKind() = kind;
        play().Win_FileState = c.started ? 1 : 0;
        drawIt(2);
        if (c.hook == ItemHook::None) {
            EXPECT_TRUE(hooks.empty());
        } else {
            ASSERT_EQ(hooks.size(), 1u);
            EXPECT_EQ(hooks[0].hook, c.hook);
            // Only these four handlers get the caller's mode, and only on a first draw. For
            // example, "02" fresh expects 2, while "03" started expects 1 and "05" fresh expects
            // 0.
            const bool takesMode = !c.started && (c.hook == ItemHook::Rtf || c.hook == ItemHook::TextFile ||
                                                  c.hook == ItemHook::Table || c.hook == ItemHook::Database);
            EXPECT_EQ(hooks[0].flag, takesMode ? 2 : c.flag);
        }
        EXPECT_EQ(stepNames().contains("text"), c.text);
        // Whatever the kind, a fresh item ends as started and a started one stays so.
        EXPECT_EQ(play().Win_FileState, 1);
        EXPECT_EQ(winKind(), kind);
    }
}

TEST(ItemKindTable, ExactTwoCharacterCodes)
{
    EXPECT_EQ(Item_KindEntry(QStringLiteral("07")).show, ItemHook::Media);
    // The code is compared as a whole, so neither a missing leading zero nor an extra character
    // may find the video's entry.
    EXPECT_EQ(Item_KindEntry(QStringLiteral("7")).show, ItemHook::None);
    EXPECT_EQ(Item_KindEntry(QStringLiteral("070")).show, ItemHook::None);
    // A null kind gets the fallback entry, which draws text, so the lookup has an answer for an
    // item without a kind.
    EXPECT_TRUE(Item_KindEntry(QString()).showThenText);
}

TEST_F(ItemDrawTest, FirstDrawWhilePlayingInTheStageTextMode)
{
    playing(1);
    sys().Sys_WorkMode = 9;
    // In this work mode the status takes its page from the text drawing: 12 becomes "0012" in the
    // first four columns, where an ordinary first draw writes "0001".
    textDraw().Text_PageNo = 12;
    textDraw().Text_MovedPixels = 5;
    set().WinPicBox->setPlace(0, 0, 100, 50);
    drawIt(1);
    EXPECT_EQ(winState().left(14), u"00120001002000");
    EXPECT_EQ(winState().size(), 100);
    // The distance moved by an earlier text has to go back to zero, or the new text would start
    // shifted by 5.
    EXPECT_EQ(textDraw().Text_MovedPixels, 0);
}

TEST_F(ItemDrawTest, ErrorIsTrappedReportedAndEndsTheCall)
{
    itemDraw().steps.backFill = [](ItemDrawCall &) { throw std::runtime_error("not a picture"); };
    drawIt(0);
    // The failing step logs nothing itself, and the picture, frame and text steps after it no
    // longer run.
    EXPECT_EQ(stepNames(), (QStringList{"shape", "backColour"}));
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"not a picture");
    EXPECT_EQ(boxes[0].style, 48);
    // The title counts windows from one, so slot 2 is shown as 3.
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(1005) + QStringLiteral("3")); // window slot 2

    // A window without controls is an error of the call, not a crash.
    itemDraw().steps.backFill = nullptr;
    boxes.clear();
    layout().Page_Rec(1, 1).WinWidth(2) = 10;
    // The control pointers are kept aside while the table entry is empty and are put back after
    // the draw, so the boxes can still be reached.
    WinControlSet saved = set();
    set() = WinControlSet();
    drawIt(0);
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    EXPECT_EQ(boxes.size(), 1u);
    set() = saved;
}

TEST_F(ItemDrawTest, TextFileLoaderTakesTheFileWhole)
{
    QTemporaryDir dir;
    layout().Screen_Path[1] = dir.path() + u'/';
    // The bytes are a UTF-8 mark, the letter A and one three-byte character. The loaded text must
    // have two characters, without the mark.
    ASSERT_TRUE(test::writeFile(dir.path() + "/news.txt", test::hex("EF BB BF 41 E4 B8 AD")));
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.FilePath(itemSlot(0, 2)) = QStringLiteral("news.txt");
    rec.FileText(itemSlot(0, 2)) = QStringLiteral("old");
    setKind(u"04"_s);
    // The real loader replaces the recorder, so the draw runs the full path from the file to the
    // layout's text and on to the text step.
    itemDraw().kinds[ItemHook::TextFile] = QM_Program_Item_TextFile;
    drawIt(0);
    EXPECT_EQ(rec.FileText(itemSlot(0, 2)), QString::fromUtf8("A\xE4\xB8\xAD"));
    // The text step comes after the loader; in the other order it would still draw "old".
    EXPECT_EQ(stepNames().last(), u"text");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ItemDrawTest, MissingTextFileIsReportedAndThePreviousTextDrawn)
{
    QTemporaryDir dir;
    layout().Screen_Path[1] = dir.path() + u'/';
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.FilePath(itemSlot(0, 2)) = QStringLiteral("missing.txt");
    rec.FileText(itemSlot(0, 2)) = QStringLiteral("old");
    setKind(u"04"_s);
    itemDraw().kinds[ItemHook::TextFile] = QM_Program_Item_TextFile;
    // The start value 99 is no mode of these tests, so it would remain if the text step did not
    // run at all.
    int16_t seenMode = 99;
    // The step reads the mode through the call, after the loader has changed it. The lambda refers
    // to a local variable, so it may run only within this test.
    itemDraw().steps.text = [&](ItemDrawCall &c) { seenMode = c.drawMode(); };
    int16_t mode = 0;
    // Called directly, because the point is what happens to the caller's variable: the loader gets
    // this same variable as its flag and sets it to -1 on failure.
    QM_Program_Item_Draw(1, 1, 2, 0, mode);
    EXPECT_EQ(mode, -1);     // the caller finds -1 in its variable
    EXPECT_EQ(seenMode, -1); // and the text drawing ran with it
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    EXPECT_EQ(rec.FileText(itemSlot(0, 2)), u"old");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.endsWith(u"missing.txt"));
    EXPECT_TRUE(boxes[0].text.contains(u"\r\n"));
}

TEST_F(ItemDrawTest, TextFileLoaderClosesAndIgnoresAnEmptyPath)
{
    play().Win_FileState = 1;
    // A flag of -1 on entry asks the loader to close the item. It sets the state to -1 and reads
    // no file, so no message may appear.
    int16_t flag = -1;
    QM_Program_Item_TextFile(1, 1, 1, 2, 0, flag);
    EXPECT_EQ(play().Win_FileState, -1);

    // An empty path means that there is nothing to load: the text already in the layout stays, the
    // flag is unchanged and this is not an error.
    layout().Page_Rec(1, 1).FilePath(itemSlot(0, 2)) = QString();
    layout().Page_Rec(1, 1).FileText(itemSlot(0, 2)) = QStringLiteral("kept");
    flag = 0;
    QM_Program_Item_TextFile(1, 1, 1, 2, 0, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(layout().Page_Rec(1, 1).FileText(itemSlot(0, 2)), u"kept");
    EXPECT_TRUE(boxes.empty());
}

// Every stored form of a text file loads as its text, an empty or short file
// as an empty text without a message, and each load reads the file anew.
TEST_F(ItemDrawTest, TextFileLoaderDecodesEachFormByItsMark)
{
    // The expected character is U+4E2D, so its two bytes are 2D 4E in little-endian and 4E 2D in
    // big-endian order, E4 B8 AD in UTF-8 and D6 D0 in GBK. The GBK row has no mark, and a file
    // holding only a mark must give an empty text and not the mark itself.
    struct Case {
        const char *name;
        const char *bytes;
        QString text;
    } cases[] = {
        {"utf8_mark", "EF BB BF E4 B8 AD 41", u"中A"_s},
        {"utf16le_mark", "FF FE 2D 4E 41 00", u"中A"_s},
        {"utf16be_mark", "FE FF 4E 2D 00 41", u"中A"_s},
        {"ansi_gbk", "D6 D0 41", u"中A"_s},
        {"empty", "", QString()},
        {"two_bytes", "41 42", u"AB"_s},
        {"utf16le_mark_only", "FF FE", QString()},
        {"utf16be_mark_only", "FE FF", QString()},
    };
    QTemporaryDir dir;
    layout().Screen_Path[1] = dir.path() + u'/';
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.FilePath(itemSlot(0, 2)) = QStringLiteral("news.txt"); // in the screen's data folder
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten in each round, so a loader that kept its first result would
        // fail from the second round on.
        ASSERT_TRUE(test::writeFile(dir.path() + "/news.txt", test::hex(c.bytes)));
        // The old text has to be replaced even when the file is empty, unlike the case of a
        // missing file, where it stays.
        rec.FileText(itemSlot(0, 2)) = QStringLiteral("old");
        itemDraw().Item_DrawError = 0;
        play().Win_FileState = 1;
        // A flag other than -1 loads the file and comes back unchanged, and the item's state stays
        // at 1.
        int16_t flag = 1;
        QM_Program_Item_TextFile(1, 1, 1, 2, 0, flag);
        EXPECT_EQ(rec.FileText(itemSlot(0, 2)), c.text);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(play().Win_FileState, 1);
        EXPECT_EQ(itemDraw().Item_DrawError, 0);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ItemDrawTest, MissingTextFileEndsTheWindowsItemWithOneMessage)
{
    QTemporaryDir dir;
    layout().Screen_Path[1] = dir.path() + u'/';
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.FilePath(itemSlot(0, 2)) = QStringLiteral("gone.txt");
    rec.FileText(itemSlot(0, 2)) = QStringLiteral("old");
    // The item is marked as started, so the -1 found afterwards must come from the failed load.
    play().Win_FileState = 1;
    int16_t flag = 0;
    QM_Program_Item_TextFile(1, 1, 1, 2, 0, flag);
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(play().Win_FileState, -1); // the engine goes on with the next item
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    EXPECT_EQ(rec.FileText(itemSlot(0, 2)), u"old");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style, 48);
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(1005) + QStringLiteral("3")); // window slot 2
    EXPECT_TRUE(boxes[0].text.endsWith(u"gone.txt"));
}

// A FIFO, a device or a folder named as the text file gives its message at
// once (no wait on the FIFO, nothing read from the device) and keeps the text.
TEST_F(ItemDrawTest, TextFileThatIsNoRegularFileIsReportedAtOnce)
{
    QTemporaryDir dir;
    layout().Screen_Path[1] = dir.path() + u'/';
    const QString fifo = dir.path() + "/pipe.txt";
    // Opening a FIFO for reading normally waits until a writer opens it, and this one has no
    // writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    PageRecord &rec = layout().Page_Rec(1, 1);
    // The three names exist, so a mere check for existence would let them through. The device is
    // the worst to read, as /dev/zero has no end.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir.path() + "/folder.txt"}) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        rec.FilePath(itemSlot(0, 2)) = path;
        rec.FileText(itemSlot(0, 2)) = QStringLiteral("old");
        int16_t flag = 0;
        // The loader runs on another thread so that the wait for it can be limited to 20 seconds.
        auto done = std::async(std::launch::async, [&] { QM_Program_Item_TextFile(1, 1, 1, 2, 0, flag); });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            done.wait();
            ::close(fd);
            FAIL() << "the text file blocked";
        }
        EXPECT_EQ(flag, -1);
        EXPECT_EQ(rec.FileText(itemSlot(0, 2)), u"old");
        ASSERT_EQ(boxes.size(), 1u);
        // The message is compared in full: the language text, a line break and the path as given,
        // since absolute paths are used here.
        EXPECT_EQ(boxes[0].text, QM_ProPlay_Lang_Text(30022) + "\r\n" + path);
    }
}

// ---- with the renderer's own steps -----------------------------------------------

namespace {

// Window 0 of page 1: 100 x 50 at (0, 0), a single red frame of width 1 on a
// green background; one text item "XX" in white, centred, without a colour.
class ItemDrawPixels : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No step is replaced here, so the pixels checked below come from the real drawing of
        // background, frame and text.
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layout().Screen_PageCount(1) = 1;
        layout().Screen_CurPage[1] = 1;
        layout().Page_WinCount(1, 1) = 1;
        layout().Page_WinCount(5, 1) = 3;
        layout().Win_FileCount(0, 1, 1) = 1;
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinWidth(0) = 100;
        rec.WinHeight(0) = 50;
        // Window: frame style 1 (column 7), frame colour red (8-15), background
        // green (16-23), no gradient, no corners, line width 1 (32-33).
        rec.WinInfo(0) = fixedWidth(QStringLiteral("0000001000000FF0000FF0000000000010"), 50);
        // Item: kind "01", no background colour (4-11 = 1), no gradient.
        rec.FileInfo(itemSlot(0, 0)) = fixedWidth(QStringLiteral("01000000001000000"), 200);
        // Font: Arial 12, white text (28-35), no second colour (36-43), centred
        // both ways (45, 46), no spacing, no gradient.
        rec.FileFont(itemSlot(0, 0)) =
            fixedWidth(QStringLiteral("Arial").leftJustified(20) +
                           QStringLiteral("012000 00FFFFFF000000010220000000000000"),
                       100);
        rec.FileMove(itemSlot(0, 0)) = QString(50, u'0');
        rec.FileText(itemSlot(0, 0)) = QStringLiteral("XX");
    }
    // Counts exact matches only, so blended pixels at the edges of letters are left out. The
    // checks on text therefore ask for more than 10 pixels and not for a fixed number.
    static int count(const PictureBox &b, ColorRef c)
    {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                n += b.point(x, y) == c;
        return n;
    }
};

} // namespace

TEST_F(ItemDrawPixels, CanvasDrawPaintsBackgroundFrameAndText)
{
    QM_Program_Screen_Controls(1, 0);
    int16_t mode = 0;
    QM_Program_Item_Draw(1, 1, 0, 0, mode);
    ASSERT_EQ(itemDraw().Item_DrawError, 0);
    const PictureBox &box = *Win_Controls(0, 1, 1).WinBox;
    EXPECT_EQ(box.point(0, 0), 0x0000FF); // the frame
    EXPECT_EQ(box.point(99, 49), 0x0000FF);
    EXPECT_EQ(box.point(2, 2), 0x00FF00); // the window's background
    EXPECT_GT(count(box, 0xFFFFFF), 10);  // the text
    // The item has no background colour, so the clear colour is the special value Color_None and
    // not a colour to paint.
    EXPECT_EQ(itemDraw().Play_ClearColor, Color_None);
    EXPECT_EQ(screenTables().Win_DrawLeft.at(1).at(1).at(0), 1);
    // The frame takes one pixel on each side, so 100 - 2 = 98 columns remain for the text.
    EXPECT_EQ(screenTables().Win_DrawWidth.at(1).at(1).at(0), 98);
    // The draw writes the number of pages back into columns 31 to 34 of the item's layout text, so
    // drawing changes the layout as well as the pictures.
    EXPECT_EQ(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)).mid(30, 4), u"0001"); // one page
}

TEST_F(ItemDrawPixels, PlayDrawPutsTheBackgroundInABufferAndTheTextOverTheClearColour)
{
    // The play flags are set before the controls are built, as the window's box must belong to the
    // output form, which is checked below.
    sys().Play_Showing = 1;
    sys().Play_State = 1;
    screenTables().Screen_Playing.at(1) = 1;
    QM_Program_Screen_Controls(1, 0);
    int16_t mode = 0;
    QM_Program_Item_Draw(1, 1, 0, 0, mode); // the engine prepares the window
    mode = 1;
    QM_Program_Item_Draw(1, 1, 0, 0, mode);
    ASSERT_EQ(itemDraw().Item_DrawError, 0);
    const WinControlSet &set = Win_Controls(0, 1, 1);
    EXPECT_EQ(set.WinBox->form, &Screen_Form(1, Form_PlayOut));
    EXPECT_EQ(set.WinPicPlay[0]->point(0, 0), 0x0000FF);
    EXPECT_EQ(set.WinPicPlay[0]->point(2, 2), 0x00FF00);
    // White occurs only in the text, so a single white pixel in buffer 0 would mean that the text
    // was drawn on the background.
    EXPECT_EQ(count(*set.WinPicPlay[0], 0xFFFFFF), 0); // no text on the background
    // Buffer 1 holds the cleared inner box without the text, while the inner box itself has the
    // text over the same clear colour.
    EXPECT_EQ(set.WinPicPlay[1]->point(50, 25), Color_None);
    EXPECT_EQ(set.WinPicBox->point(0, 0), Color_None);
    EXPECT_GT(count(*set.WinPicBox, 0xFFFFFF), 10);
    EXPECT_EQ(Win_Play(0, 1, 1).Win_EffectMode, 1);
    EXPECT_EQ(Win_Play(0, 1, 1).Win_FileState, 3); // its only page is shown
    EXPECT_EQ(screenTables().Win_State.at(1).at(1).at(0).left(4), u"0001");
}
