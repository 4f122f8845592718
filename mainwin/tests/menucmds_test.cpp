// The effect, display, place, size and table menus through the main
// window's menu arrays: what each choice stores in the current item or
// window, its check marks, the one step of undo, the notice manager's turn,
// and that what is stored comes back from a saved document.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/editmenus.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/menucmds_ui.h"
#include "mainwin/menus.h"
#include "mainwin/placemenus.h"
#include "mainwin/screenlist.h"
#include "mainwin/tablemenus.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tables/tablemodel.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::mainwin;

namespace {

// Looks expected captions up by text number instead of spelling them out, so comparisons follow
// the language chosen in SetUp.
QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Runs the menu commands on a bare Menus object, without a main window. The state it fills sits
// behind global accessors such as layout(), cfg() and view(), so SetUp puts known values there
// before each test. The hooks are replaced by recorders, and tests read those lists to learn what
// a command reported to the rest of the program.
class MenuCmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        // Message boxes are collected instead of shown, so a test can check the text and does not
        // stop at a dialog waiting for a click.
        msgBox().show = [this](const QString &text, const QString &, int32_t) { boxes.push_back(text); };
        LayoutHooks &lh = layoutHooks();
        lh.Screen_Size = [](int16_t) { return QSize(1920, 1080); };
        lh.Now = [] { return QDateTime(QDate(2021, 1, 9), QTime(8, 5, 3)); };

        // The screen size is kept in two places, and the commands use both. Cur_ScreenWidth and
        // Cur_ScreenHeight feed the place and size arithmetic, while Screen_Rec supplies the size
        // that replaces a remembered 0. They agree here; single tests change one of them to tell
        // the two apart.
        ScreenRecord &r = cfg().Screen_Rec[1];
        r.Width = 1920;
        r.Height = 1080;
        cfg().Cur_ScreenWidth = 1920;
        cfg().Cur_ScreenHeight = 1080;

        // Screen 1: one page with one window (100, 50, 300 x 200) holding one
        // table item, and a second page with the same window slot.
        LayoutState &st = layout();
        st.Screen_Count = 1;
        st.Cur_Screen = 1;
        st.Screen_PageCount(1) = 2;
        // The pages are blanked before anything is put in them, since the next loop writes into
        // windows and items of pages 1 and 2.
        for (int p = 0; p <= 6; ++p)
            blankPage(st.Page_Rec(p, 1), st);
        // Both pages get the same window slot with the same rectangle, so a command that mixes up
        // the pages shows in the numbers.
        for (int p = 1; p <= 2; ++p) {
            PageRecord &rec = st.Page_Rec(p, 1);
            st.Page_WinCount(p, 1) = 1;
            st.Win_FileCount(0, p, 1) = 1;
            blankWindow(rec, 0, st);
            blankItem(rec, 0, st);
            rec.WinLeft(0) = 100;
            rec.WinTop(0) = 50;
            rec.WinWidth(0) = 300;
            rec.WinHeight(0) = 200;
            // Columns are counted from 1. Columns 1 and 2 of the item's info hold its kind, here
            // "14", the same value given to Cur_FileKindShown below.
            setColumns(rec.FileInfo(0), 1, 2, QStringLiteral("14"));
            // Twelve columns in three groups of four: 1 to 4 the entry effect, 5 to 8 a middle
            // group set to "9999", 9 to 12 the display mode. The nines differ from their
            // neighbours, so a write that runs over its group is noticed.
            setColumns(rec.FileMove(0), 1, 12, QStringLiteral("000099990000"));
            // A table text in its stored form: a header of zeros, the sizes mark, one pair of
            // sizes, the texts mark, one cell "a" and the end mark. The line and frame choices are
            // later read from columns of that header.
            rec.FileText(0) = QString(Table_HeaderWidth, u'0') + Table_Sizes + QStringLiteral("064064") +
                              Table_Texts + QStringLiteral("a") + Table_TextEnd;
        }
        st.Cur_Page = 1;
        st.Screen_CurPage[1] = 1;
        st.Cur_Win = 0;
        st.Cur_File = 0;
        // The table commands look at the kind of editor shown, not just at the item. "14" makes
        // them act as with a table editor open; several tests change it to close that path.
        view().Cur_FileKindShown = QStringLiteral("14");

        // The menu bar is a child of this widget and goes with it, so bar is a plain pointer that
        // is valid until TearDown.
        owner = std::make_unique<QWidget>();
        bar = new QMenuBar(owner.get());
        menus = new Menus(bar, owner.get());
        menus->Texts_Apply(1);
        // The callback receives commands that need another window, as array name and index. A test
        // that expects a command to be handled on the spot checks that notYet stays empty.
        MenuCmds_Install(
            *menus, [this](const char *a, int16_t i) { notYet.emplace_back(QString::fromLatin1(a), i); });
        MenuCmdHooks &h = menuCmdHooks();
        // The four numbers are screen, page, window and item, one entry for each redraw asked for.
        h.Item_Draw = [this](int16_t s, int16_t p, int16_t w, int16_t f) { draws.push_back({s, p, w, f}); };
        h.ToolbarMode_Move_Caption = [this](int16_t b, const QString &c) { buttonCaption[b] = c; };
        h.TextWin_Set = [this](int16_t box, const QString &t) { textWin[box] = t; };
        h.Mci_Window_Put = [this](int16_t mark) { resizeMarks.push_back(mark); };
        // The parts are joined with single spaces into one string, so a tool tip can be compared
        // whole, as in "QM_Opt_ToolsTime ToolbarNext 6 /p/one.bmp".
        h.Button_ToolTip = [this](const QString &form, const QString &bar, int16_t b, const QString &tip) {
            tips.push_back(form + u' ' + bar + u' ' + QString::number(b) + u' ' + tip);
        };
    }
    // Members are destroyed in reverse order, which would take the recording lists away before
    // owner. Resetting it here removes the widgets while the lists their callbacks write to still
    // exist.
    void TearDown() override { owner.reset(); }

    PageRecord &page(int p = 1) { return layout().Page_Rec(p, 1); }
    // Reads len columns of the current effect field, counting col from 1: move(9, 4) is the
    // display mode.
    QString move(int col, int len) { return columns(page().FileMove(0), col, len); }
    int16_t modified() const { return layout().Screen_Modified[1]; }
    // Clears what a single command is judged by: the modified mark, redraws, handed-on commands
    // and the table's changed flag. Captions, text boxes, resize marks, tool tips and message
    // boxes are kept, so a test that counts those over several clicks must clear them itself when
    // it wants a fresh start.
    void resetMarks()
    {
        layout().Screen_Modified[1] = 0;
        draws.clear();
        notYet.clear();
        tableModel().Table_Changed = 0;
    }

    // Saves screen 1's layout, empties it and reads the document back.
    void saveAndRead()
    {
        const QString file = dir.filePath(QStringLiteral("menus.zpp"));
        QMF_Write_File(0, file, 1);
        // A save that succeeds leaves the modified mark at 0. A failed ASSERT returns from this
        // helper but not from the calling test, which goes on with its next line.
        ASSERT_EQ(modified(), 0) << "the save did not go through";
        // The screen is replaced by an empty one, so the values checked afterwards can come from
        // nowhere but the file. References to page records taken earlier must not be used after
        // this; callers fetch page() again.
        layout().setScreen(1, std::make_unique<ScreenLayout>());
        QMF_Read_File(file, 1);
        ASSERT_EQ(layout().Doc_LastRead, DocRead::Read);
        // The commands and page() work on the current selection, so it is set again to the window
        // and item the test was using.
        LayoutState &st = layout();
        st.Cur_Screen = 1;
        st.Cur_Page = 1;
        st.Cur_Win = 0;
        st.Cur_File = 0;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> owner;
    QMenuBar *bar = nullptr;
    Menus *menus = nullptr;
    std::vector<QString> boxes;
    std::vector<std::pair<QString, int16_t>> notYet;
    std::vector<std::array<int16_t, 4>> draws;
    std::map<int16_t, QString> buttonCaption, textWin;
    std::vector<int16_t> resizeMarks;
    std::vector<QString> tips;
};

// ---- Entry effects and display modes -------------------------------------------------

struct EffectCase {
    const char *name;
    const char *array;
    int16_t index;
    // The first two digits are the family and the last two the entry: index 5 of I_EDIT_IN4 gives
    // "0405". The random variants in I_EDIT_IN0_IN0 belong to family 00 and count from 21, so
    // index 6 gives "0027".
    const char *code;
    // The button shows the family's text followed directly by the entry's text, so both numbers
    // are needed to build the expected caption.
    int32_t family, entry; // caption texts
};

// Takes at least one entry from each effect submenu. Entry texts are numbered in menu order, so a
// row can be checked by hand: I_EDIT_IN2 starts at 1131, and index 11 is 1142.
const EffectCase kEffects[] = {
    {"RandomSelectMove", "I_EDIT_IN0_IN0", 0, "0021", 1101, 1110},
    {"RandomSelectExtra", "I_EDIT_IN0_IN0", 6, "0027", 1101, 1116},
    {"Random", "I_EDIT_IN0", 0, "0000", 1101, 1102},
    {"TextUp", "I_EDIT_IN0", 2, "0002", 1101, 1104},
    {"MoveUp", "I_EDIT_IN1", 0, "0100", 1120, 1121},
    {"DisplayLast", "I_EDIT_IN2", 11, "0211", 1130, 1142},
    {"CoverFirst", "I_EDIT_IN3", 0, "0300", 1145, 1146},
    {"RotateMinus360", "I_EDIT_IN4", 5, "0405", 1160, 1166},
    {"PatternFlowRight", "I_EDIT_IN5", 7, "0507", 1170, 1178},
    {"EffectLast", "I_EDIT_IN6", 9, "0609", 1180, 1190},
    {"FadeOut", "I_EDIT_IN7", 1, "0701", 1210, 1212},
};

TEST_F(MenuCmdTest, EntryEffectsStoreTheirCodeAndCaptionAndSurviveASave)
{
    // The same item is used for all rows, so each choice must also overwrite the code left, saved
    // and reloaded by the row before.
    for (const EffectCase &c : kEffects) {
        SCOPED_TRACE(c.name);
        resetMarks();
        buttonCaption.clear();
        menus->click(QString::fromLatin1(c.array), c.index);
        EXPECT_EQ(move(1, 4), QString::fromLatin1(c.code));
        EXPECT_EQ(move(9, 4), u"0000") << "the display mode stays";
        EXPECT_EQ(buttonCaption[1], T(c.family) + T(c.entry));
        EXPECT_EQ(modified(), 1);
        EXPECT_TRUE(draws.empty()) << "an effect choice redraws nothing";
        saveAndRead();
        EXPECT_EQ(move(1, 4), QString::fromLatin1(c.code));
    }
    // The entry that opens the random variants is no choice.
    EXPECT_EQ(Effect_Code(QStringLiteral("I_EDIT_IN0"), 3), -1);
    // The display menu has no entry effect code either; its choices go to columns 9 to 12 by
    // another path.
    EXPECT_EQ(Effect_Code(QStringLiteral("I_EDIT_ADD"), 0), -1);
}

TEST_F(MenuCmdTest, DisplayModeFlashStoresColumnsNineToTwelveOnly)
{
    resetMarks();
    menus->click(QStringLiteral("I_EDIT_ADD"), 1);
    EXPECT_EQ(move(9, 4), u"0001");
    EXPECT_EQ(move(1, 4), u"0000");
    // The middle group still holds the nines from SetUp, so the write began no earlier than column
    // 9.
    EXPECT_EQ(move(5, 4), u"9999");
    EXPECT_EQ(buttonCaption[2], T(1203));
    EXPECT_EQ(modified(), 1);
    saveAndRead();
    EXPECT_EQ(move(9, 4), u"0001");
}

TEST_F(MenuCmdTest, AShortEffectFieldIsFilledSoTheChoiceIsKept)
{
    // Two characters cannot hold a value at column 9. The field is first widened with blanks to
    // its full width, which is why columns 1 to 4 read "00" and two blanks afterwards while the
    // display mode is stored in its place.
    page().FileMove(0) = QStringLiteral("00");
    menus->click(QStringLiteral("I_EDIT_ADD"), 1);
    EXPECT_EQ(page().FileMove(0).size(), layout().File_InfoWidth[1]);
    EXPECT_EQ(move(1, 4), u"00  ");
    EXPECT_EQ(move(9, 4), u"0001");
}

TEST_F(MenuCmdTest, ChoicesForTheNoticeManagerLeaveTheLayoutAlone)
{
    // Entry effects and display modes reach the notice manager through separate hooks, so they are
    // collected apart.
    std::vector<std::pair<int16_t, QString>> in, demo;
    menuCmdHooks().Move_InMode = [&](int16_t code, const QString &cap) { in.emplace_back(code, cap); };
    menuCmdHooks().Move_DemoMode = [&](int16_t code, const QString &cap) { demo.emplace_back(code, cap); };
    const QString before = page().FileMove(0);
    for (const EffectCase &c : kEffects) {
        SCOPED_TRACE(c.name);
        resetMarks();
        // One choice uses the flag up, so it has to be set again before every click.
        editMenus().Menu_ForNotice = 1;
        menus->click(QString::fromLatin1(c.array), c.index);
        EXPECT_EQ(page().FileMove(0), before);
        EXPECT_EQ(modified(), 0);
        EXPECT_EQ(editMenus().Menu_ForNotice, 0);
        ASSERT_FALSE(in.empty());
        // The hook gets the code as a number, without the leading zeros of the stored form: "0021"
        // arrives as 21 and "0405" as 405.
        EXPECT_EQ(in.back().first, QString::fromLatin1(c.code).toInt());
        EXPECT_EQ(in.back().second, T(c.family) + T(c.entry));
    }
    EXPECT_TRUE(buttonCaption.empty()) << "the property tool window is not told";
    editMenus().Menu_ForNotice = 1;
    menus->click(QStringLiteral("I_EDIT_ADD"), 0);
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_EQ(demo[0], std::make_pair(int16_t(0), T(1202)));
    EXPECT_EQ(page().FileMove(0), before);
    // The flag is back at 0: the next choice is the layout's again.
    menus->click(QStringLiteral("I_EDIT_IN1"), 2);
    EXPECT_EQ(move(1, 4), u"0102");
    // The count still equals the number of table rows, so the last choice did not reach the notice
    // manager as well.
    EXPECT_EQ(in.size(), std::size(kEffects));
}

TEST_F(MenuCmdTest, TheNoticePopupClosedWithoutAChoiceEndsTheNoticeTurn)
{
    std::vector<int16_t> in;
    menuCmdHooks().Move_InMode = [&](int16_t code, const QString &) { in.push_back(code); };
    QMenu *family = menus->menu(QStringLiteral("I_EDIT_IN1"));
    ASSERT_NE(family, nullptr);

    // Dismissed: nothing chosen, the flag is 0 once the pop-up has closed.
    int16_t whileOpen = -1;
    // The pop-up call returns once the menu has closed, so what happens while it is open must be
    // scheduled beforehand and runs from the menu's own event loop. whileOpen starts at -1, which
    // tells a timer that never ran from a flag that was 0.
    QTimer::singleShot(50, family, [&] {
        whileOpen = editMenus().Menu_ForNotice;
        family->hide();
    });
    Menu_ForNotice_Popup(*menus, QStringLiteral("I_EDIT_IN1"), QPoint(10, 10));
    EXPECT_EQ(whileOpen, 1);
    EXPECT_EQ(editMenus().Menu_ForNotice, 0);
    EXPECT_TRUE(in.empty());
    // So the next choice in the property tool window goes to the layout.
    menus->click(QStringLiteral("I_EDIT_IN1"), 3);
    EXPECT_EQ(move(1, 4), u"0103");
    EXPECT_TRUE(in.empty());

    // Chosen: the notice manager gets it and the layout stays.
    layout().Screen_Modified[1] = 0;
    // The entry is triggered before the menu is hidden, so the choice arrives while the notice
    // turn still lasts. Closing the menu first would end the turn and send the choice to the
    // layout.
    QTimer::singleShot(50, family, [&] {
        menus->entry(QStringLiteral("I_EDIT_IN1"), 1)->trigger();
        family->hide();
    });
    Menu_ForNotice_Popup(*menus, QStringLiteral("I_EDIT_IN1"), QPoint(10, 10));
    // Entry 1 of I_EDIT_IN1 has the code "0101", which is 101 as a number.
    EXPECT_EQ(in, std::vector<int16_t>{101});
    EXPECT_EQ(move(1, 4), u"0103");
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(editMenus().Menu_ForNotice, 0);
}

// ---- Window place and size -------------------------------------------------------------

TEST_F(MenuCmdTest, LevelOneThirdAppliesRestoresAndAppliesAgain)
{
    PageRecord &rec = page();
    const QString size = QStringLiteral("I_WIN_Size");
    resetMarks();
    menus->click(size, 4); // "Level 1/3"
    // A third of 1920 is 640, and the window is centred with the new width: (1920 - 640) / 2 is
    // 640 again. Top and height keep their values.
    EXPECT_EQ(rec.WinWidth(0), 640);
    EXPECT_EQ(rec.WinLeft(0), 640);
    EXPECT_EQ(rec.WinTop(0), 50);
    EXPECT_EQ(rec.WinHeight(0), 200);
    // Box 0 shows the left edge, box 1 the top and box 2 the width. Box 1 is not written because
    // this command leaves the top alone.
    EXPECT_EQ(textWin[0], u"640");
    EXPECT_EQ(textWin[2], u"640");
    EXPECT_EQ(textWin.count(1), 0u);
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws.size(), 1u);
    EXPECT_EQ(resizeMarks, std::vector<int16_t>{1});

    resetMarks();
    textWin.clear();
    // The same entry chosen again on the same window puts back the remembered rectangle instead of
    // computing a new one.
    menus->click(size, 4); // undo
    EXPECT_EQ(rec.WinWidth(0), 300);
    EXPECT_EQ(rec.WinLeft(0), 100);
    EXPECT_EQ(textWin[0], u"100");
    EXPECT_EQ(textWin[2], u"300");
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws.size(), 1u);
    // A restore tells the live media of the width put back as well.
    EXPECT_EQ(resizeMarks, (std::vector<int16_t>{1, 1}));
    // An entry of -1 means nothing is remembered. The undo uses the memory up, so the third click
    // applies the size once more instead of toggling on old numbers.
    EXPECT_EQ(placeMenus().Win_PlaceMemory.entry, -1);

    menus->click(size, 4); // applied again
    EXPECT_EQ(rec.WinWidth(0), 640);
    EXPECT_EQ(rec.WinLeft(0), 640);
    saveAndRead();
    EXPECT_EQ(page().WinWidth(0), 640);
    EXPECT_EQ(page().WinLeft(0), 640);
    EXPECT_EQ(page().WinHeight(0), 200);
}

struct PlaceCase {
    const char *name;
    const char *array;
    int16_t index;
    int32_t W, H;
    std::array<int32_t, 4> before, after; // left, top, width, height
    // 1 stands for a changed width, 2 for a changed height and 3 for both; place entries carry 0
    // and report nothing.
    int16_t mark;                         // size entries: the media's resize mark
};

// Halves round to the even neighbour. With 1366 across, a width of 455 gives 455.5 and a width of
// 453 gives 456.5, and both become 456. In LevelQuarter 341.5 becomes 342 first, and the left edge
// is computed from that rounded width: (1366 - 342) / 2 = 512. PlumbBottom is not held at 0: 1080
// - 1200 = -120.
const PlaceCase kPlaces[] = {
    {"LevelMiddleRoundsHalfToEven", "I_WIN_Place", 4, 1366, 768, {7, 9, 455, 100}, {456, 9, 455, 100}, 0},
    {"LevelMiddleHalfDown", "I_WIN_Place", 4, 1366, 768, {7, 9, 453, 100}, {456, 9, 453, 100}, 0},
    {"PutCenter", "I_WIN_Place", 1, 1920, 1080, {7, 9, 301, 201}, {810, 440, 301, 201}, 0},
    {"LevelLeft", "I_WIN_Place", 3, 1920, 1080, {7, 9, 300, 200}, {0, 9, 300, 200}, 0},
    {"LevelRight", "I_WIN_Place", 5, 1920, 1080, {7, 9, 300, 200}, {1620, 9, 300, 200}, 0},
    {"PlumbTop", "I_WIN_Place", 7, 1920, 1080, {7, 9, 300, 200}, {7, 0, 300, 200}, 0},
    {"PlumbMiddle", "I_WIN_Place", 8, 1920, 1080, {7, 9, 300, 200}, {7, 440, 300, 200}, 0},
    {"PlumbBottomOfATallWindowIsNegative",
     "I_WIN_Place",
     9,
     1920,
     1080,
     {7, 9, 300, 1200},
     {7, -120, 300, 1200},
     0},
    {"FullScreen", "I_WIN_Size", 0, 1920, 1080, {7, 9, 300, 200}, {0, 0, 1920, 1080}, 3},
    {"LevelSize", "I_WIN_Size", 2, 1920, 1080, {7, 9, 300, 200}, {0, 9, 1920, 200}, 1},
    {"LevelHalf", "I_WIN_Size", 3, 1366, 768, {7, 9, 300, 200}, {342, 9, 683, 200}, 1},
    {"LevelQuarter", "I_WIN_Size", 5, 1366, 768, {7, 9, 300, 200}, {512, 9, 342, 200}, 1},
    {"PlumbThird", "I_WIN_Size", 9, 1366, 768, {7, 9, 300, 200}, {7, 256, 300, 256}, 2},
    {"PlumbQuarter", "I_WIN_Size", 10, 1920, 1080, {7, 9, 300, 200}, {7, 405, 300, 270}, 2},
};

TEST_F(MenuCmdTest, PlaceAndSizeRulesAndTheirUndo)
{
    for (const PlaceCase &c : kPlaces) {
        SCOPED_TRACE(c.name);
        // The memory must be empty here, so that the first click of a row applies its rule and the
        // second one undoes it.
        Win_PlaceMemory_Forget();
        resizeMarks.clear();
        // Screen_Rec keeps 1920 x 1080, so the rows for 1366 x 768 also show that the arithmetic
        // takes its size from these two values.
        cfg().Cur_ScreenWidth = c.W;
        cfg().Cur_ScreenHeight = c.H;
        PageRecord &rec = page();
        rec.WinLeft(0) = c.before[0];
        rec.WinTop(0) = c.before[1];
        rec.WinWidth(0) = c.before[2];
        rec.WinHeight(0) = c.before[3];
        resetMarks();
        menus->click(QString::fromLatin1(c.array), c.index);
        EXPECT_EQ((std::array<int32_t, 4>{rec.WinLeft(0), rec.WinTop(0), rec.WinWidth(0), rec.WinHeight(0)}),
                  c.after);
        EXPECT_EQ(modified(), 1);
        menus->click(QString::fromLatin1(c.array), c.index);
        EXPECT_EQ((std::array<int32_t, 4>{rec.WinLeft(0), rec.WinTop(0), rec.WinWidth(0), rec.WinHeight(0)}),
                  c.before);
        // Applying and undoing each report the same mark, hence two equal entries for a size
        // command.
        if (c.mark)
            EXPECT_EQ(resizeMarks, (std::vector<int16_t>{c.mark, c.mark}));
        else
            EXPECT_TRUE(resizeMarks.empty()) << "place entries leave the media alone";
    }
    // None of the rectangles, the negative top included, counts as an overflow.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MenuCmdTest, ThePlaceMemoryStartsEmptyAndNamesScreenPageSubmenuAndWindow)
{
    PageRecord &rec = page();
    // The first full screen of a run applies (nothing is remembered yet).
    menus->click(QStringLiteral("I_WIN_Size"), 0);
    EXPECT_EQ(rec.WinWidth(0), 1920);
    EXPECT_EQ(rec.WinHeight(0), 1080);
    EXPECT_EQ(resizeMarks, std::vector<int16_t>{3});
    // This second click is the undo, which empties the memory and gives the next steps the
    // starting rectangle.
    menus->click(QStringLiteral("I_WIN_Size"), 0); // back to 100, 50, 300 x 200

    // The same entry number of the other submenu is another command:
    // place entry 3 "Level Left", then size entry 3 "Level 1/2".
    menus->click(QStringLiteral("I_WIN_Place"), 3);
    EXPECT_EQ(rec.WinLeft(0), 0);
    menus->click(QStringLiteral("I_WIN_Size"), 3);
    // If the memory compared the entry number alone, this click would count as an undo. Instead it
    // applies: half of 1920 is 960, centred at (1920 - 960) / 2 = 480.
    EXPECT_EQ(rec.WinWidth(0), 960);
    EXPECT_EQ(rec.WinLeft(0), 480);

    // The same window slot on another page is another window.
    menus->click(QStringLiteral("I_WIN_Place"), 7); // page 1: top 0
    // Changing the current page is enough to make the remembered command foreign, although the
    // window slot and the entry stay the same.
    layout().Cur_Page = 2;
    menus->click(QStringLiteral("I_WIN_Place"), 7);
    EXPECT_EQ(page(2).WinTop(0), 0) << "applied on page 2";
    EXPECT_EQ(page(1).WinTop(0), 0) << "page 1 is not put back";
    menus->click(QStringLiteral("I_WIN_Place"), 7);
    // The 50 is page 2's own top from SetUp, remembered when the command was applied there.
    EXPECT_EQ(page(2).WinTop(0), 50) << "page 2 is put back";

    // A window picked on the canvas: the next command applies again.
    menus->click(QStringLiteral("I_WIN_Place"), 9);
    EXPECT_EQ(page(2).WinTop(0), 880);
    // Without this call the next click would be an undo and put the top back to 50. With it, the
    // click applies again and gives 1080 - 200 = 880 whatever the top was.
    Win_PlaceMemory_Forget();
    page(2).WinTop(0) = 5;
    menus->click(QStringLiteral("I_WIN_Place"), 9);
    EXPECT_EQ(page(2).WinTop(0), 880);
}

TEST_F(MenuCmdTest, ARememberedEmptySizeBecomesTheScreensSize)
{
    PageRecord &rec = page();
    // The first click remembers the 0 x 0 size and fills the screen; the second puts the place
    // back but replaces each 0 by the size in Screen_Rec. 1024 x 768 differs from the current 1920
    // x 1080, which shows where the replacement comes from.
    rec.WinWidth(0) = 0;
    rec.WinHeight(0) = 0;
    cfg().Screen_Rec[1].Width = 1024;
    cfg().Screen_Rec[1].Height = 768;
    menus->click(QStringLiteral("I_WIN_Size"), 0);
    menus->click(QStringLiteral("I_WIN_Size"), 0);
    EXPECT_EQ(rec.WinLeft(0), 100);
    EXPECT_EQ(rec.WinTop(0), 50);
    EXPECT_EQ(rec.WinWidth(0), 1024);
    EXPECT_EQ(rec.WinHeight(0), 768);
}

struct OverflowCase {
    const char *name;
    const char *array;
    int16_t index;
    std::array<int32_t, 4> rect;
};

// The numbers must fit a signed 16-bit range, -32768 to 32767. The first two rows break it with a
// value the command would not change, the last two with the result: 1080 + 32000 = 33080 and 1920
// + 31000 = 32920. The command must then leave the rectangle, memory, marks and text boxes as they
// were and show one message.
TEST_F(MenuCmdTest, AnOverflowWritesNothing)
{
    const OverflowCase cases[] = {
        {"WideWindowLevelLeft", "I_WIN_Place", 3, {100, 50, 40000, 200}},
        {"FarLeftPlumbTop", "I_WIN_Place", 7, {-40000, 50, 300, 200}},
        {"PlumbBottomPastTheRange", "I_WIN_Place", 9, {100, 50, 300, -32000}},
        {"LevelRightPastTheRange", "I_WIN_Place", 5, {100, 50, -31000, 200}},
    };
    for (const OverflowCase &c : cases) {
        SCOPED_TRACE(c.name);
        Win_PlaceMemory_Forget();
        boxes.clear();
        PageRecord &rec = page();
        rec.WinLeft(0) = c.rect[0];
        rec.WinTop(0) = c.rect[1];
        rec.WinWidth(0) = c.rect[2];
        rec.WinHeight(0) = c.rect[3];
        resetMarks();
        textWin.clear();
        menus->click(QString::fromLatin1(c.array), c.index);
        EXPECT_EQ((std::array<int32_t, 4>{rec.WinLeft(0), rec.WinTop(0), rec.WinWidth(0), rec.WinHeight(0)}),
                  c.rect);
        // A refused command is not remembered, so choosing it again does not count as an undo.
        EXPECT_EQ(placeMenus().Win_PlaceMemory.entry, -1);
        EXPECT_EQ(modified(), 0);
        EXPECT_TRUE(draws.empty());
        EXPECT_TRUE(textWin.empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], T(30080));
    }
}

TEST_F(MenuCmdTest, LockMoveTogglesColumnFourAndItsMark)
{
    QString &info = page().WinInfo(0);
    setColumns(info, 4, 1, QStringLiteral("1"));
    // The signal is raised by hand because no menu is really opened. The lock mark is refreshed
    // from the window's data at this moment, which matters when the column was changed by
    // something other than the menu entry.
    menus->menu(QStringLiteral("I_WIN_Place"))->aboutToShow();
    EXPECT_TRUE(menus->isChecked(QStringLiteral("I_WIN_Place"), 0)) << "the mark follows the window";
    resetMarks();
    menus->click(QStringLiteral("I_WIN_Place"), 0);
    EXPECT_EQ(columns(info, 4, 1), u"0");
    EXPECT_FALSE(menus->isChecked(QStringLiteral("I_WIN_Place"), 0));
    EXPECT_TRUE(draws.empty());
    menus->click(QStringLiteral("I_WIN_Place"), 0);
    EXPECT_EQ(columns(info, 4, 1), u"1");
    EXPECT_TRUE(menus->isChecked(QStringLiteral("I_WIN_Place"), 0));
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(modified(), 0) << "the lock leaves the layout unmarked";
    // Saved with the document all the same.
    saveAndRead();
    EXPECT_EQ(columns(page().WinInfo(0), 4, 1), u"1");
}

// The column is read as a number: any value but 0 is locked (marked) and
// toggles to "0"; 0, a blank or a letter toggles to "1".
TEST_F(MenuCmdTest, LockMoveReadsColumnFourAsANumber)
{
    QString &info = page().WinInfo(0);
    struct Case {
        const char *stored;
        bool marked;
        const char16_t *after;
    };
    for (const Case &c : {Case{"2", true, u"0"}, Case{"9", true, u"0"}, Case{"0", false, u"1"},
                          Case{" ", false, u"1"}, Case{"x", false, u"1"}}) {
        SCOPED_TRACE(c.stored);
        setColumns(info, 4, 1, QString::fromLatin1(c.stored));
        // Win_Locked and the check mark must agree, since both judge the same column of the
        // current window.
        EXPECT_EQ(Win_Locked(), c.marked);
        menus->menu(QStringLiteral("I_WIN_Place"))->aboutToShow();
        EXPECT_EQ(menus->isChecked(QStringLiteral("I_WIN_Place"), 0), c.marked);
        menus->click(QStringLiteral("I_WIN_Place"), 0);
        EXPECT_EQ(columns(info, 4, 1), QStringView(c.after));
        EXPECT_EQ(menus->isChecked(QStringLiteral("I_WIN_Place"), 0), QStringView(c.after) == u"1");
        EXPECT_EQ(modified(), 0);
    }
}

TEST_F(MenuCmdTest, LayerOrderGoesToThePageTreeEditor)
{
    for (int16_t i = 11; i <= 14; ++i) {
        // Both values start different from what the command stores, so the checks below cannot
        // pass on leftovers.
        layout().Cur_SelSource = 0;
        layout().Cur_SelLevel = 2;
        resetMarks();
        menus->click(QStringLiteral("I_WIN_Place"), i);
        EXPECT_EQ(layout().Cur_SelSource, 2);
        EXPECT_EQ(layout().Cur_SelLevel, 1);
        // The layer entries set the selection to source 2, level 1 and then hand the command on
        // with its own array and index.
        EXPECT_EQ(notYet, (std::vector<std::pair<QString, int16_t>>{{QStringLiteral("I_WIN_Place"), i}}));
    }
}

// ---- Table menus and background pictures -------------------------------------------------

TEST_F(MenuCmdTest, LineStyleAndWeightGoIntoTheTableHeader)
{
    const QString list = QStringLiteral("IDD_FILE_TABLE_List");
    resetMarks();
    menus->click(list, 5); // "dot line"
    // Entries 3 to 6 form one group stored in column 19, counted from 0: entry 5 is stored as 5 -
    // 3 = 2.
    EXPECT_EQ(columns(page().FileText(0), 19, 1), u"2");
    for (int i = 3; i <= 6; ++i)
        EXPECT_EQ(menus->isChecked(list, i), i == 5) << i;
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(tableModel().Table_Changed, -1);
    EXPECT_EQ(draws.size(), 1u);
    menus->click(list, 10); // "frame"
    // The second group, entries 8 to 10, goes to column 24 in the same way: 10 - 8 = 2.
    EXPECT_EQ(columns(page().FileText(0), 24, 1), u"2");
    for (int i = 8; i <= 10; ++i)
        EXPECT_EQ(menus->isChecked(list, i), i == 10) << i;
    EXPECT_TRUE(menus->isChecked(list, 5)) << "the other group keeps its mark";
    const qsizetype length = page().FileText(0).size();
    saveAndRead();
    EXPECT_EQ(columns(page().FileText(0), 19, 1), u"2");
    EXPECT_EQ(columns(page().FileText(0), 24, 1), u"2");
    // Equal length shows that the separators and the header came back whole, not just the two
    // columns read above.
    EXPECT_EQ(page().FileText(0).size(), length);

    // The colours belong to the table editor.
    resetMarks();
    menus->click(list, 1);
    EXPECT_EQ(notYet, (std::vector<std::pair<QString, int16_t>>{{list, 1}}));
    EXPECT_EQ(modified(), 0);
}

TEST_F(MenuCmdTest, WithATextEditorOpenTheTableEntriesDoNothing)
{
    view().Cur_FileKindShown = QStringLiteral("01");
    const QString before = page().FileText(0);
    // The indexes cover the handed-on colours, both line styles and both weights, so each kind of
    // entry is tried with the wrong editor open.
    for (int16_t i : {0, 1, 3, 5, 8, 10}) {
        resetMarks();
        menus->click(QStringLiteral("IDD_FILE_TABLE_List"), i);
        EXPECT_EQ(page().FileText(0), before);
        EXPECT_EQ(modified(), 0);
        EXPECT_TRUE(notYet.empty());
        EXPECT_TRUE(draws.empty());
    }
    menus->click(QStringLiteral("IDD_FILE_TABLE"), 0);
    EXPECT_TRUE(notYet.empty());
    // "16" counts as a table editor as well as "14", so the command is handed on again.
    view().Cur_FileKindShown = QStringLiteral("16");
    menus->click(QStringLiteral("IDD_FILE_TABLE"), 0);
    EXPECT_EQ(notYet, (std::vector<std::pair<QString, int16_t>>{{QStringLiteral("IDD_FILE_TABLE"), 0}}));
}

TEST_F(MenuCmdTest, PictureModeTileIsStoredAndMarkedAgainOnReload)
{
    const QString mode = QStringLiteral("IDD_FILE_TABLE_Mode");
    view().Cur_FileKindShown = QStringLiteral("01"); // any editor
    resetMarks();
    menus->click(mode, 5); // "tile"
    // The picture modes are entries 2 to 6, stored counting from 0: entry 5 is stored as 3.
    EXPECT_EQ(columns(page().FileInfo(0), 3, 1), u"3");
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(tableModel().Table_Changed, -1);
    EXPECT_EQ(draws.size(), 1u);
    // Unchecked by hand, so a mark seen later can come only from SSCmdPic_ModeShow reading the
    // stored column.
    for (int i = 2; i <= 6; ++i)
        menus->setChecked(mode, i, false);
    saveAndRead();
    EXPECT_EQ(columns(page().FileInfo(0), 3, 1), u"3");
    SSCmdPic_ModeShow();
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(menus->isChecked(mode, i), i == 5) << i;
    // A stored 7 would belong to entry 9, outside the group of 2 to 6. It is accepted, but no
    // entry is marked.
    setColumns(page().FileInfo(0), 3, 1, QStringLiteral("7"));
    SSCmdPic_ModeShow();
    for (int i = 2; i <= 6; ++i)
        EXPECT_FALSE(menus->isChecked(mode, i)) << i;
}

TEST_F(MenuCmdTest, CellFormatsSetTheValueAndCallTheGridCommand)
{
    const QString show = QStringLiteral("IDD_FILE_TABLE_Show");
    resetMarks();
    menus->click(show, 6); // "bias X"
    // The slanted formats count from entry 3, so entry 6 gives 3. Entries 0 and 1 are a group of
    // their own whose value is the index itself, as the second click shows.
    EXPECT_EQ(tableMenus().Table_SelValue, 3);
    EXPECT_EQ(notYet, (std::vector<std::pair<QString, int16_t>>{{show, 6}}));
    for (int i = 3; i <= 6; ++i)
        EXPECT_EQ(menus->isChecked(show, i), i == 6) << i;
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(tableModel().Table_Changed, -1);
    menus->click(show, 1); // "erect show"
    EXPECT_EQ(tableMenus().Table_SelValue, 1);
    EXPECT_TRUE(menus->isChecked(show, 1));
    EXPECT_FALSE(menus->isChecked(show, 0));
    // Without a table editor: the marks, the value and the redraw, no grid command.
    view().Cur_FileKindShown = QStringLiteral("03");
    resetMarks();
    menus->click(show, 4);
    EXPECT_EQ(tableMenus().Table_SelValue, 1);
    EXPECT_TRUE(notYet.empty());
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws.size(), 1u);
}

TEST_F(MenuCmdTest, BackgroundPicturesAndTheirToolTip)
{
    // The stored form is a three-digit count followed directly by the first path; further paths
    // are separated by the character with code 1.
    const QChar sep(1);
    QString offered;
    // Stands in for the file chooser: it is given the stored list and returns the new one. It
    // holds offered by reference, so each step below sets the next answer by assigning to that
    // variable.
    menuCmdHooks().QM_FileChoose = [&](const QString &filter, const QString &title, const QString &name) {
        EXPECT_EQ(title, T(549));
        EXPECT_TRUE(filter.startsWith(T(548) + QStringLiteral("(*.bmp;")));
        EXPECT_EQ(name, page().FilePic(0));
        return offered;
    };
    // Three pictures.
    offered =
        QStringLiteral("003/p/a.bmp") + sep + QStringLiteral("/p/b.jpg") + sep + QStringLiteral("/p/c.gif");
    resetMarks();
    menus->click(QStringLiteral("IDD_FILE_TABLE_Mode"), 0);
    EXPECT_EQ(page().FilePic(0), offered);
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(tableModel().Table_Changed, -1);
    EXPECT_EQ(draws.size(), 1u);
    ASSERT_EQ(tips.size(), 1u);
    // With several pictures the tool tip shows the general text and their number, not the paths.
    EXPECT_EQ(tips[0], QStringLiteral("QM_Opt_ToolsTable ToolbarOpt 11 ") + T(722) + QStringLiteral(" 3"));
    saveAndRead();
    EXPECT_EQ(page().FilePic(0), offered);

    // Left without a new choice: nothing changes.
    resetMarks();
    // The chooser returns the list that is already stored. The command compares the two and stops
    // before marking, redrawing or setting the tool tip.
    SSCmdPic_Click();
    EXPECT_EQ(modified(), 0);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(tips.size(), 1u);

    // One picture shows its path, in the open editor's button.
    view().Cur_FileKindShown = QStringLiteral("10");
    offered = QStringLiteral("001/p/one.bmp");
    SSCmdPic_Click();
    ASSERT_EQ(tips.size(), 2u);
    // The kind of editor shown decides which form, toolbar and button get the tool tip; the number
    // and path come from the list.
    EXPECT_EQ(tips[1], QStringLiteral("QM_Opt_ToolsTime ToolbarNext 6 /p/one.bmp"));
    view().Cur_FileKindShown = QStringLiteral("01");
    offered.clear();
    SSCmdPic_Click();
    // An emptied list is a change too: the tool tip is set again, to the general text without a
    // number.
    EXPECT_EQ(tips.back(), QStringLiteral("QM_Edit_Font ToolbarNext 6 ") + T(722));

    // Without the file chooser the command waits for it.
    menuCmdHooks().QM_FileChoose = nullptr;
    resetMarks();
    SSCmdPic_Click();
    EXPECT_EQ(notYet, (std::vector<std::pair<QString, int16_t>>{{QStringLiteral("SSCmdPic"), 0}}));
    EXPECT_EQ(modified(), 0);
}

} // namespace

// ---- The main window's menus ------------------------------------------------------------

TEST_F(MenuCmdTest, TheMainWindowsMenusRunTheCommandsAndHandOnlyLaterWindowsOn)
{
    sys().Sys_WorkMode = 1;
    // The window brings its own Menus object, so from here the clicks go to w.menus() and not to
    // the fixture's menus.
    QM__MDI w;
    std::vector<std::pair<QString, int16_t>> later;
    // Takes the place of the notYet callback for this window. Returning true tells it that the
    // command has been taken over.
    w.Command_Later = [&](const char *array, int16_t index) {
        later.emplace_back(QString::fromLatin1(array), index);
        return true;
    };
    // Set again after the window has been built, so that redraws are recorded here whatever hook
    // its construction put in place.
    menuCmdHooks().Item_Draw = [this](int16_t s, int16_t p, int16_t wn, int16_t f) {
        draws.push_back({s, p, wn, f});
    };
    Menus &m = w.menus();

    m.click(QStringLiteral("I_EDIT_IN0_IN0"), 0);
    EXPECT_EQ(move(1, 4), u"0021");
    m.click(QStringLiteral("I_EDIT_ADD"), 1);
    EXPECT_EQ(move(9, 4), u"0001");
    m.click(QStringLiteral("I_WIN_Size"), 4);
    EXPECT_EQ(page().WinWidth(0), 640);
    m.click(QStringLiteral("I_WIN_Place"), 0);
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_WIN_Place"), 0)) << "marks go to the window's own menus";
    m.click(QStringLiteral("IDD_FILE_TABLE_List"), 4);
    EXPECT_EQ(columns(page().FileText(0), 19, 1), u"1");
    EXPECT_TRUE(m.isChecked(QStringLiteral("IDD_FILE_TABLE_List"), 4));
    m.click(QStringLiteral("IDD_FILE_TABLE_Mode"), 3);
    EXPECT_EQ(columns(page().FileInfo(0), 3, 1), u"1");
    // The commands so far were carried out by the window itself and none was passed on.
    EXPECT_TRUE(later.empty());

    // What needs the page tree editor, the table editor or the file chooser.
    for (const auto &[array, index] :
         std::vector<std::pair<QString, int16_t>>{{QStringLiteral("I_WIN_Place"), 11},
                                                  {QStringLiteral("I_WIN_Place"), 14},
                                                  {QStringLiteral("IDD_FILE_TABLE"), 0},
                                                  {QStringLiteral("IDD_FILE_TABLE_List"), 0},
                                                  {QStringLiteral("IDD_FILE_TABLE_Show"), 3}})
        m.click(array, index);
    m.click(QStringLiteral("IDD_FILE_TABLE_Mode"), 0);
    // The picture entry arrives under the name SSCmdPic with index 0, not under its menu array,
    // because the menu and the toolbar button share that command.
    EXPECT_EQ(later, (std::vector<std::pair<QString, int16_t>>{{QStringLiteral("I_WIN_Place"), 11},
                                                               {QStringLiteral("I_WIN_Place"), 14},
                                                               {QStringLiteral("IDD_FILE_TABLE"), 0},
                                                               {QStringLiteral("IDD_FILE_TABLE_List"), 0},
                                                               {QStringLiteral("IDD_FILE_TABLE_Show"), 3},
                                                               {QStringLiteral("SSCmdPic"), 0}}));
}
