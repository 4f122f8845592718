// The structure commands: adding, deleting and moving pages, windows and
// items of a small layout, the limits and guards, the selection afterwards
// and the result through a document write and read.
#include "editor/tree/structure.h"

#include "editor/tree/treemodel.h"
#include "layout/attrcols.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "services/globals.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// What the commands showed and asked.
struct Seen {
    std::vector<QString> messages; // text | title
    // Text and title are joined by a bar as in messages, so one string comparison checks both; "Do
    // del --01A page?|Del Page" is a single entry.
    std::vector<QString> questions;
    // Filled in the same hook call as questions, so defaults[i] belongs to questions[i].
    std::vector<mainwin::Answer> defaults;
    std::vector<QString> pastes;
    int shown = 0;
    // Read when the question is asked, not when the hooks are installed, so a test may set it at
    // any time before the command. Left alone, it confirms each question.
    mainwin::Answer answer = mainwin::Answer::Yes;
    // The hooks capture this, so the object has to stay at its address for as long as a command
    // may run. A test that calls ctx().reset() installs again afterwards and before its first
    // command.
    void install()
    {
        mainwin::fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            messages.push_back(t + s("|") + title);
        };
        mainwin::fileHooks().Ask = [this](const mainwin::Question &q) {
            questions.push_back(q.text + s("|") + q.title);
            defaults.push_back(q.defaultAnswer);
            return answer;
        };
        mainwin::view().QM_Program_Screen_Show = [this](int16_t) { ++shown; };
        // The name and the number are run together with no separator, which is the form the
        // expected strings such as I_WIN_LIST10 have.
        structure().hooks.Paste_Enable = [this](const QString &m, int16_t e) {
            pastes.push_back(m + QString::number(e));
        };
    }
};

// A page: its title and, per window, its items (each named by its text).
struct PageDef {
    const char *title;
    // An empty outer list makes a page without windows, while {{}} makes one window without items.
    // The pointers are read only inside makeLayout, which turns them into QStrings, so they need
    // to live just until it returns.
    std::vector<std::vector<const char *>> wins;
};

// Screen 1 of 1920 x 1080: the play pages, then the four function pages.
// Window w of the i-th page listed sits at left (i + 1) * 100 + w; window 0 of
// the first page covers the whole screen.
void makeLayout(const std::vector<PageDef> &pages)
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    mainwin::cfg().Cur_ScreenWidth = 1920;
    mainwin::cfg().Cur_ScreenHeight = 1080;
    // The last four entries have to be the function pages, because they are not counted as play
    // pages. Six entries give a count of 2 and put the function pages in slots 3 to 6; four
    // entries give an empty screen. With fewer than four the unsigned subtraction would wrap.
    lay.Screen_PageCount(1) = int16_t(pages.size() - 4);
    blankPage(lay.Page_Rec(0, 1), lay);
    for (size_t i = 0; i < pages.size(); ++i) {
        const int p = int(i) + 1;
        PageRecord &rec = lay.Page_Rec(p, 1);
        blankPage(rec, lay);
        writeField(rec.PageInfo, PageInfoCol::Title, s(pages[i].title));
        // A different value per page (31, 32, ...) makes the page texts distinguishable, so the
        // add test can tell which page a new one took its text from.
        writeField(rec.PageInfo, PageInfoCol::Seconds, 30 + p);
        lay.Page_WinCount(p, 1) = int16_t(pages[i].wins.size());
        for (size_t w = 0; w < pages[i].wins.size(); ++w) {
            blankWindow(rec, int(w), lay);
            // The left edge doubles as the window's identity: 203 is window 3 of the page built in
            // slot 2. It stays with the window when the window or its page moves, which is how
            // sig() shows where an entry came from and not just where it is.
            rec.WinLeft(int(w)) = int32_t(p * 100 + int(w));
            rec.WinTop(int(w)) = 10;
            // Only one window fills the screen, so the add-window test has both a covering window
            // and smaller ones to start from.
            rec.WinWidth(int(w)) = (i == 0 && w == 0) ? 1920 : 300;
            rec.WinHeight(int(w)) = (i == 0 && w == 0) ? 1080 : 200;
            const auto &items = pages[i].wins[w];
            lay.Win_FileCount(int(w), p, 1) = int16_t(items.size());
            for (size_t k = 0; k < items.size(); ++k) {
                // The items of all windows of a page share flat arrays, so an item is reached
                // through itemSlot(item, window), both counted from 0. Indexing by the item number
                // alone would not tell the windows apart.
                const int slot = itemSlot(int(k), int(w));
                blankItem(rec, slot, lay);
                setColumns(rec.FileInfo(slot), 1, 2, s("01"));
                setColumns(rec.FileFont(slot), 46, 1,
                           s("2")); // the alignment a document read gives a blank one
                rec.FileText(slot) = s(items[k]);
                rec.FileTitle(slot) = s(items[k]);
            }
        }
    }
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    // The tree is built last, once the records and counts it shows are in place, and the clicks in
    // the tests go to its nodes. On a screen without play pages Cur_Page is 0 after this call, not
    // the 1 set above; the empty-screen test checks that.
    Tools_Add_TreePage(1);
}

// The four differ in shape as well as in title: one window with an item, no window, one empty
// window, one window with an item of another name. If a shift mixed up the contents of two of
// them, sig() would change.
const PageDef Top{"TOP", {{"t0"}}}, Back{"BACK", {}}, Ins{"INS", {{}}}, Note{"NOTE", {{"n0"}}};

// Two play pages and the function pages.
void twoPages()
{
    // Slots 1 and 2 are play pages and 3 to 6 the function pages. Page A supplies a window with
    // three items and an empty one, page B a window that is the only one on its page.
    makeLayout({{"A", {{"a0", "a1", "a2"}, {}}}, {"B", {{"b0"}}}, Top, Back, Ins, Note});
}

// The layout as one line: per slot 1 .. n + 4 its title and its windows as
// left(items), slots split by " | ".
std::string sig()
{
    const LayoutState &lay = layout();
    // The counts are clamped here and in the loops below because some tests damage them on purpose
    // and still need a signature. A page count of -2 is read as 0, giving slots 1 to 4, and a
    // window count of 500 stops at Max_Win, so the loops stay inside the tables.
    const int n = std::clamp<int>(lay.Screen_PageCount(1), 0, Max_Page);
    QStringList out;
    for (int p = 1; p <= n + 4; ++p) {
        const PageRecord &rec = lay.Page_Rec(p, 1);
        QString t = readField(rec.PageInfo, PageInfoCol::Title).trimmed() + s("[");
        QStringList wins;
        for (int w = 0; w < std::clamp<int>(lay.Page_WinCount(p, 1), 0, Max_Win); ++w) {
            QStringList items;
            for (int k = 0; k < std::clamp<int>(lay.Win_FileCount(w, p, 1), 0, ItemsPerWin); ++k)
                items << rec.FileText(itemSlot(k, w));
            wins << QString::number(rec.WinLeft(w)) + s("(") + items.join(s(",")) + s(")");
        }
        out << t + wins.join(s(" ")) + s("]");
    }
    return out.join(s(" | ")).toStdString();
}

// After every step: counts within their limits, the function pages right
// behind the play pages.
void expectSound()
{
    const LayoutState &lay = layout();
    const int n = lay.Screen_PageCount(1);
    // The two bounds come first and are fatal because n is used as an index right below. A failed
    // ASSERT leaves only this helper; the calling test records the failure and runs on.
    ASSERT_GE(n, 0);
    ASSERT_LE(n, Max_Page);
    const char *names[4] = {"TOP", "BACK", "INS", "NOTE"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(readField(lay.Page_Rec(n + 1 + i, 1).PageInfo, PageInfoCol::Title).trimmed(), s(names[i]));
    // Slot 0 is checked too, since the commands also take page text from it when the screen has no
    // play page.
    for (int p = 0; p <= n + 4; ++p) {
        const int wins = lay.Page_WinCount(p, 1);
        EXPECT_GE(wins, 0);
        EXPECT_LE(wins, Max_Win);
        for (int w = 0; w < wins; ++w) {
            EXPECT_GE(lay.Win_FileCount(w, p, 1), 0);
            EXPECT_LE(lay.Win_FileCount(w, p, 1), ItemsPerWin);
        }
    }
}

// A click on a page-tree node as the operator makes it.
void click(const char *key)
{
    // Keys have three digits for the page, counted from 1, and three more for a window, counted
    // from 0: "p001" is page 1 and "p001001" is its second window. "r00" is the root of the play
    // pages.
    TreeViewPage_NodeClick(s(key));
}

// The signature of twoPages() untouched, used as the expected result where a deletion is refused
// or answered No.
const std::string TwoPages =
    "A[100(a0,a1,a2) 101()] | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]";

} // namespace

TEST(StructAddPage, WhereTheNewPageGoes)
{
    struct Case {
        const char *name;
        int curPage; // before
        std::string after;
        int page; // Cur_Page afterwards
    };
    // A new page has an empty title and one window at left 0 without items. No window from
    // makeLayout has left 0, so the new page cannot be taken for an existing one.
    const std::string blank = "[0()]";
    // With two play pages, page 3 is TOP. Adding from there or from slot 0 must not put a play
    // page among the function pages, so both cases end in slot 2, as if page 1 had been current.
    const std::vector<Case> cases = {
        {"after page 1", 1,
         "A[100(a0,a1,a2) 101()] | " + blank +
             " | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         2},
        {"after the last play page", 2,
         "A[100(a0,a1,a2) 101()] | B[200(b0)] | " + blank +
             " | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         3},
        {"from a function page it becomes page 2", 3,
         "A[100(a0,a1,a2) 101()] | " + blank +
             " | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         2},
        {"from slot 0 it becomes page 2", 0,
         "A[100(a0,a1,a2) 101()] | " + blank +
             " | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        Seen seen;
        seen.install();
        twoPages();
        LayoutState &lay = layout();
        lay.Cur_Page = int16_t(c.curPage);
        // Both start away from 0, so the zeros expected after the command show that it resets the
        // selection.
        lay.Cur_Win = 1;
        lay.Cur_File = 2;
        ASSERT_TRUE(Tools_AddPage(1));
        EXPECT_EQ(sig(), c.after);
        expectSound();
        EXPECT_EQ(lay.Screen_PageCount(1), 3);
        EXPECT_EQ(lay.Cur_Page, c.page);
        EXPECT_EQ(lay.Cur_Win, 0);
        EXPECT_EQ(lay.Cur_File, 0);
        EXPECT_EQ(lay.Screen_CurPage[1], c.page);
        EXPECT_EQ(lay.Screen_Modified[1], 1);
        EXPECT_EQ(treeModel().pageSelected, Tree_PageKey(c.page));
        EXPECT_TRUE(seen.messages.empty());

        // The new page: the page text of the page before it without its
        // title, one window over the whole screen.
        const PageRecord &rec = lay.Page_Rec(c.page, 1);
        // The source is the page now in front of the new one. From page 2 that is B, whose Seconds
        // is 32; in the other cases it is A with 31. Blanking only the title leaves that
        // difference in the comparison.
        QString want = lay.Page_Rec(c.page - 1, 1).PageInfo;
        writeField(want, PageInfoCol::Title, QString());
        EXPECT_EQ(rec.PageInfo, want);
        EXPECT_EQ(rec.WinInfo(0), s("00") + s("00000") + s("0000FFFF") + s("00000001") + QString(27, u' '));
        EXPECT_EQ(rec.WinWidth(0), 1920);
        EXPECT_EQ(rec.WinHeight(0), 1080);
        EXPECT_TRUE(rec.WinPic(0).isEmpty());
        EXPECT_EQ(lay.Win_FileCount(0, c.page, 1), 0);
        // The slot was in use before the shift: slot 2 held B with b0, slot 3 held TOP with t0.
        // The count of window 1 and the text of the first item are checked although the page has a
        // single empty window, so that remains of the old page would show.
        EXPECT_EQ(lay.Win_FileCount(1, c.page, 1), 0);
        EXPECT_TRUE(rec.FileText(itemSlot(0, 0)).isEmpty());
    }
}

TEST(StructAddPage, FirstPageOfAnEmptyScreenMovesTheFunctionPagesUp)
{
    Seen seen;
    seen.install();
    // Just the function pages, so TOP starts in slot 1 with left 100. After the insertion it is in
    // slot 2 and still shows 100, which proves that the record was moved up and not built anew.
    makeLayout({Top, Back, Ins, Note});
    LayoutState &lay = layout();
    EXPECT_EQ(lay.Cur_Page, 0);
    ASSERT_TRUE(Tools_AddPage(1));
    EXPECT_EQ(sig(), "[0()] | TOP[100(t0)] | BACK[] | INS[300()] | NOTE[400(n0)]")
        << "the top fixed area is kept and every area keeps its role";
    expectSound();
    EXPECT_EQ(lay.Cur_Page, 1);
    // With no play page in front, the text comes from slot 0, which makeLayout blanked; hence 100
    // spaces.
    EXPECT_EQ(lay.Page_Rec(1, 1).PageInfo, QString(100, u' ')) << "page 0 is blank";
    EXPECT_EQ(treeModel().pageSelected, s("p001"));
}

TEST(StructAddPage, FiftyPagesAreTheLimit)
{
    Seen seen;
    seen.install();
    // Fifty play pages plus the four function pages occupy slots 1 to 54, so a further page would
    // have no room behind NOTE.
    std::vector<PageDef> pages(50, PageDef{"P", {{}}});
    pages.insert(pages.end(), {Top, Back, Ins, Note});
    makeLayout(pages);
    const std::string before = sig();
    // Cleared after the setup so that the check at the end concerns the refused command alone.
    layout().Screen_Modified[1] = 0;
    EXPECT_FALSE(Tools_AddPage(1));
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0], s("The maximum number of pages is: 50|Prompt Window"));
    EXPECT_EQ(sig(), before);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

TEST(StructAddWin, PlaceAndLimits)
{
    struct Case {
        const char *name;
        int page, win, screenW, screenH;
        int left, top, width, height;
        QString winInfo; // empty: that of the current window
    };
    const QString play = s("00000000000000100000001") + QString(27, u' ');
    const QString function = s("00000010000FFFF00000001") + QString(27, u' ');
    // Without a smaller window to follow, the place is 20, 20 and the size half the screen: 1920 x
    // 1080 gives 960 x 540. Behind a smaller window the new one keeps its size and is shifted by
    // 16 both ways: 101, 10 becomes 117, 26. Halves are rounded to the even number, so 1025 / 2 =
    // 512.5 gives 512 and 771 / 2 = 385.5 gives 386. Page 4 is BACK, which has no window yet.
    const std::vector<Case> cases = {
        {"behind a window covering the screen", 1, 0, 1920, 1080, 20, 20, 960, 540, play},
        {"behind a smaller window: its copy further on", 1, 1, 1920, 1080, 117, 26, 300, 200, {}},
        {"first window of a function page", 4, 0, 1920, 1080, 20, 20, 960, 540, function},
        {"halves to even", 4, 0, 1025, 771, 20, 20, 512, 386, function},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        Seen seen;
        seen.install();
        twoPages();
        LayoutState &lay = layout();
        // The screen size is replaced after the layout was built, so existing windows keep their
        // 1920 x 1080 measures. The rounding case uses a page without windows, so only the new
        // window depends on the odd size.
        mainwin::cfg().Cur_ScreenWidth = c.screenW;
        mainwin::cfg().Cur_ScreenHeight = c.screenH;
        lay.Cur_Page = int16_t(c.page);
        lay.Cur_Win = int16_t(c.win);
        lay.Cur_File = 1;
        PageRecord &rec = lay.Page_Rec(c.page, 1);
        const int before = lay.Page_WinCount(c.page, 1);
        // Windows are appended, so the old count is the index of the new window: on page 1 with
        // windows 0 and 1 it is 2.
        const int n = before;
        rec.WinPic(n) = s("001old.png"); // left-overs of an earlier window in the slot
        rec.FileTitle(itemSlot(0, n)) = s("old");
        ASSERT_TRUE(Tools_AddWin());
        expectSound();
        EXPECT_EQ(lay.Page_WinCount(c.page, 1), before + 1);
        EXPECT_EQ(lay.Cur_Win, n);
        EXPECT_EQ(lay.Cur_File, 0);
        EXPECT_EQ(lay.Win_FileCount(n, c.page, 1), 0);
        EXPECT_EQ(rec.WinLeft(n), c.left);
        EXPECT_EQ(rec.WinTop(n), c.top);
        EXPECT_EQ(rec.WinWidth(n), c.width);
        EXPECT_EQ(rec.WinHeight(n), c.height);
        // An empty expectation stands for "same as the window that was current"; that window keeps
        // its index because the new one goes behind it.
        EXPECT_EQ(rec.WinInfo(n), c.winInfo.isEmpty() ? rec.WinInfo(c.win) : c.winInfo);
        EXPECT_TRUE(rec.WinPic(n).isEmpty());
        EXPECT_TRUE(rec.FileTitle(itemSlot(0, n)).isEmpty());
        EXPECT_EQ(lay.Screen_Modified[1], 1);
        EXPECT_EQ(treeModel().pageSelected, Tree_WinKey(c.page, n));
    }
}

TEST(StructAddWin, ThirtyWindowsAndBadSelections)
{
    struct Case {
        const char *name;
        void (*setUp)();
        const char *message;
    };
    const std::vector<Case> cases = {
        {"thirty windows", [] { layout().Page_WinCount(2, 1) = 30; },
         "The mose windows number is 30|Prompt Window"},
        {"current window beyond the page's", [] { layout().Cur_Win = 5; },
         "The selected window does not exist on this page; nothing was changed.|Error Prompt"},
        {"damaged window count", [] { layout().Page_WinCount(2, 1) = -3; },
         "The layout of this screen holds a page, window or item count beyond its limits; nothing was "
         "changed.|Error Prompt"},
        {"page beyond the slots", [] { layout().Cur_Page = 400; },
         "The selected page does not exist in the layout; nothing was changed.|Error Prompt"},
        {"no such screen", [] { layout().Cur_Screen = 0; },
         "The current screen does not exist; nothing was changed.|Error Prompt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        Seen seen;
        seen.install();
        twoPages();
        // Page 2 has a single window, so a Cur_Win of 5 is out of range there. The page is set
        // before setUp, which may then replace it.
        layout().Cur_Page = 2;
        c.setUp();
        // Taken after the damage, so the comparison below covers what the command does and not
        // what the case itself changed.
        const std::string before = sig();
        const int16_t win = layout().Cur_Win;
        EXPECT_FALSE(Tools_AddWin());
        ASSERT_EQ(seen.messages.size(), 1u);
        EXPECT_EQ(seen.messages[0], s(c.message));
        EXPECT_EQ(sig(), before);
        EXPECT_EQ(layout().Cur_Win, win);
        EXPECT_EQ(layout().Screen_Modified[1], 0);
    }
}

TEST(StructDelete, EachLevelWithItsQuestionAndGuards)
{
    struct Case {
        const char *name;
        const char *key; // page-tree node clicked first
        int itemPos;     // item-tree node clicked afterwards (0 none)
        int workMode;
        mainwin::Answer answer;
        bool done;
        std::string after;
        const char *question; // empty: none asked
        int page, win, file;
        const char *paste;
    };
    using A = mainwin::Answer;
    // Item cases in work mode 1 are answered No and still expect the deletion, which shows that
    // nothing was asked. In work mode 9 the same answer stops it. After a deletion Cur_File stays
    // on the index if an item moved into it, and drops to the new last item otherwise: deleting
    // item 3 of 3 leaves index 1. Removing page 2 of 2 likewise selects page 1.
    const std::vector<Case> cases = {
        {"page 1", "p001", 0, 1, A::Yes, true,
         "B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]", "Do del --01A page?|Del Page", 1,
         0, 0, "I_OPT_MODE5"},
        {"page 2, the last one", "p002", 0, 1, A::Yes, true,
         "A[100(a0,a1,a2) 101()] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         "Do del --02B page?|Del Page", 1, 0, 0, "I_OPT_MODE5"},
        {"page, answered No", "p001", 0, 1, A::No, false, TwoPages, "Do del --01A page?|Del Page", 1, 0, 0,
         ""},
        {"function page", "p003", 0, 1, A::Yes, false, TwoPages, "", 3, 0, 0, ""},
        {"the root of the play pages", "r00", 0, 1, A::Yes, false, TwoPages, "", 1, 0, 0, ""},
        {"window 1", "p001001", 0, 1, A::Yes, true,
         "A[100(a0,a1,a2)] | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         "Do del --02Win(0) ?|Del Window", 1, 0, 0, "I_WIN_LIST10"},
        {"window 0", "p001000", 0, 1, A::Yes, true,
         "A[101()] | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         "Do del --00Win ?|Del Window", 1, 0, 0, "I_WIN_LIST10"},
        {"the last window of a page", "p002000", 0, 1, A::Yes, true,
         "A[100(a0,a1,a2) 101()] | B[] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         "Do del --00Win ?|Del Window", 2, 0, 0, "I_WIN_LIST10"},
        {"window of a page without windows", "p004", -1, 1, A::Yes, false, TwoPages, "", 4, 0, 0, ""},
        {"item 2 of 3 without a question", "p001000", 2, 1, A::No, true,
         "A[100(a0,a2) 101()] | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]", "", 1, 0, 1,
         "I_WIN_LIST10"},
        {"last item", "p001000", 3, 1, A::No, true,
         "A[100(a0,a1) 101()] | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]", "", 1, 0, 1,
         "I_WIN_LIST10"},
        {"item in work mode 9 asks", "p001000", 1, 9, A::Yes, true,
         "A[100(a1,a2) 101()] | B[200(b0)] | TOP[300(t0)] | BACK[] | INS[500()] | NOTE[600(n0)]",
         "Do del --a0 ?|Del Page", 1, 0, 0, "I_WIN_LIST10"},
        {"item in work mode 9, answered No", "p001000", 1, 9, A::No, false, TwoPages,
         "Do del --a0 ?|Del Page", 1, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        Seen seen;
        seen.install();
        // Both settings come after ctx().reset() and before the command, which depends on them.
        seen.answer = c.answer;
        sys().Sys_WorkMode = c.workMode;
        twoPages();
        LayoutState &lay = layout();
        // The page-tree click selects the page and window; the item click that may follow refers
        // to that window's items, so the order cannot be swapped. Item positions count from 1:
        // position 2 is a1, which is Cur_File 1.
        click(c.key);
        if (c.itemPos > 0)
            TreeViewFile_NodeClick(int16_t(c.itemPos));
        if (c.itemPos < 0) // a window of this page as the level
            lay.Cur_SelLevel = 1;
        EXPECT_EQ(Tools_Del(), c.done);
        EXPECT_EQ(sig(), c.after);
        expectSound();
        if (*c.question) {
            ASSERT_EQ(seen.questions.size(), 1u);
            EXPECT_EQ(seen.questions[0], s(c.question));
        } else {
            EXPECT_TRUE(seen.questions.empty());
        }
        // Refusals in this table, such as a function page or the root, are silent: no message, no
        // question, no modified flag and no redraw. Messages are left to selections outside the
        // tables.
        EXPECT_TRUE(seen.messages.empty());
        EXPECT_EQ(lay.Cur_Page, c.page);
        EXPECT_EQ(lay.Cur_Win, c.win);
        EXPECT_EQ(lay.Cur_File, c.file);
        EXPECT_EQ(lay.Screen_Modified[1], c.done ? 1 : 0);
        EXPECT_EQ(seen.shown, c.done ? 1 : 0);
        if (*c.paste) {
            ASSERT_EQ(seen.pastes.size(), 1u);
            EXPECT_EQ(seen.pastes[0], s(c.paste));
        } else {
            EXPECT_TRUE(seen.pastes.empty());
        }
        if (c.done) {
            EXPECT_EQ(lay.Screen_CurPage[1], c.page);
        }
    }
}

TEST(StructDelete, CutLeavesTheEntryInItsClipboard)
{
    Seen seen;
    seen.install();
    twoPages();
    LayoutState &lay = layout();
    click("p001");
    ASSERT_TRUE(Tools_Del());
    // Each level has its own clipboard record: 0 for a page, 1 for a window, 2 for an item. Page A
    // goes in complete, with both windows and the three items of its first window.
    EXPECT_EQ(readField(lay.Clip_Rec[0].PageInfo, PageInfoCol::Title).trimmed(), s("A"));
    EXPECT_EQ(lay.Clip_WinCount[0], 2);
    EXPECT_EQ(lay.Clip_FileCount[0][0], 3);
    // The hook returned Yes whatever the default was, so the default offered to the operator has
    // to be checked separately.
    EXPECT_EQ(seen.defaults.at(0), mainwin::Answer::No) << "No is the default of the page question";
    // The page tree's click ran on the selected node.
    EXPECT_EQ(treeModel().pageSelected, s("p001"));
    EXPECT_EQ(treeModel().fileNodes.size(), 1u);

    // Each part starts from a fresh context, so a clipboard entry cannot come from the part
    // before. Assigning to seen empties its lists but keeps the object's address, and install()
    // then sets the hooks again after the reset.
    ctx().reset();
    seen = Seen();
    seen.install();
    twoPages();
    click("p001000");
    TreeViewFile_NodeClick(2);
    ASSERT_TRUE(Tools_Del());
    // A single item is put in the first slot of its clipboard record, though a1 was the second
    // item of its window.
    EXPECT_EQ(layout().Clip_Rec[2].FileText(0), s("a1"));
    // The tree position counts from 1, so 2 is index 1, where a2 now stands.
    EXPECT_EQ(treeModel().fileSelected, 2) << "the item that moved into its place";
    // The node text has the window number counted from 1 and the item count, so window 0 reads
    // 01Win(2) once one of its three items is gone.
    EXPECT_EQ(treeModel().pageNodes[2].text, s("01Win(2)")) << "the window's node counts its items";

    ctx().reset();
    seen = Seen();
    seen.install();
    twoPages();
    click("p001000");
    ASSERT_TRUE(Tools_Del());
    // The cut window takes window place 0 of record 1 and brings its items along, so a2 is found
    // at itemSlot(2, 0).
    EXPECT_EQ(layout().Clip_FileCount[1][0], 3);
    EXPECT_EQ(layout().Clip_Rec[1].WinLeft(0), 100);
    EXPECT_EQ(layout().Clip_Rec[1].FileText(itemSlot(2, 0)), s("a2"));
}

TEST(StructDelete, BadSelectionsChangeNothing)
{
    struct Case {
        const char *name;
        void (*setUp)();
        int text;
    };
    // Several values are the first ones outside the range: window 0 has items 0 to 2, so Cur_File
    // 3 fails, and page A has windows 0 and 1, so Cur_Win 2 fails. An item in a missing window
    // gives the window text 30091, not the item text 30092, so the window is judged before the
    // item.
    const std::vector<Case> cases = {
        {"window beyond the count",
         [] {
             layout().Cur_SelLevel = 1;
             layout().Cur_Win = 7;
         },
         30091},
        {"item beyond the count",
         [] {
             layout().Cur_SelSource = 1;
             layout().Cur_File = 3;
         },
         30092},
        {"item of a window beyond the count",
         [] {
             layout().Cur_SelSource = 1;
             layout().Cur_Win = 2;
         },
         30091},
        {"wild window count",
         [] {
             layout().Cur_SelLevel = 1;
             layout().Page_WinCount(1, 1) = 500;
         },
         30093},
        {"wild item count",
         [] {
             layout().Cur_SelSource = 1;
             layout().Win_FileCount(0, 1, 1) = 32000;
         },
         30093},
        {"wild page count", [] { layout().Screen_PageCount(1) = -2; }, 30093},
        {"slot 0 as the page", [] { layout().Cur_Page = 0; }, 30090},
        {"no such screen", [] { layout().Cur_Screen = 200; }, 30094},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting and moving share these guards, so each case runs once with either command, on a
        // layout built anew.
        for (int move = 0; move < 2; ++move) {
            ctx().reset();
            Seen seen;
            seen.install();
            twoPages();
            // The click gives a valid selection of page 1 first; setUp then spoils one part of it,
            // or a count, so the expected text can be traced to that one change.
            click("p001");
            c.setUp();
            const std::string before = sig();
            EXPECT_FALSE(move ? Tools_Move(1) : Tools_Del());
            ASSERT_EQ(seen.messages.size(), 1u);
            EXPECT_TRUE(seen.messages[0].endsWith(s("nothing was changed.|Error Prompt")));
            EXPECT_TRUE(seen.messages[0].startsWith(QM_ProPlay_Lang_Text(c.text)));
            // The refusal has to come before the question, otherwise the operator would confirm a
            // deletion that cannot happen.
            EXPECT_TRUE(seen.questions.empty());
            EXPECT_EQ(sig(), before);
            EXPECT_EQ(layout().Screen_Modified[1], 0);
        }
    }
}

TEST(StructMove, WindowsPagesAndItems)
{
    struct Case {
        const char *name;
        const char *key;
        int itemPos;
        int direction;
        bool done;
        std::string after;
        int page, win, file;
    };
    // Page A has windows 100 .. 105.
    const std::string rest = " | B[200(b0)] | C[300()] | TOP[400(t0)] | BACK[] | INS[600()] | NOTE[700(n0)]";
    // For windows, 0 is up, 1 down, 2 first place and 3 last place; 7 does nothing. For pages, 5
    // moves down just as the general down case does for windows. Moving to an end shifts the
    // windows passed by one place and keeps their order: 103 to the front leaves 100, 101, 102 in
    // sequence behind it. An empty expectation means an unchanged layout.
    const std::vector<Case> cases = {
        {"window 3 of 6 to the first place", "p001003", 0, 2, true,
         "A[103(c0) 100(a0,a1,a2) 101() 102() 104() 105()]" + rest, 1, 0, 0},
        {"window 3 of 6 to the last place", "p001003", 0, 3, true,
         "A[100(a0,a1,a2) 101() 102() 104() 105() 103(c0)]" + rest, 1, 5, 0},
        {"window 3 up", "p001003", 0, 0, true, "A[100(a0,a1,a2) 101() 103(c0) 102() 104() 105()]" + rest, 1,
         2, 0},
        {"window 3 down", "p001003", 0, 1, true, "A[100(a0,a1,a2) 101() 102() 104() 103(c0) 105()]" + rest, 1,
         4, 0},
        {"window 0 up", "p001000", 0, 0, false, "", 1, 0, 0},
        {"window 0 to the first place", "p001000", 0, 2, false, "", 1, 0, 0},
        {"last window down", "p001005", 0, 1, false, "", 1, 5, 0},
        {"last window to the last place", "p001005", 0, 3, false, "", 1, 5, 0},
        {"window, unknown direction", "p001003", 0, 7, false, "", 1, 3, 0},
        {"page 2 up", "p002", 0, 0, true,
         "B[200(b0)] | A[100(a0,a1,a2) 101() 102() 103(c0) 104() 105()] | C[300()] | TOP[400(t0)] | BACK[] | "
         "INS[600()] | NOTE[700(n0)]",
         1, 0, 0},
        {"page 2 down", "p002", 0, 5, true,
         "A[100(a0,a1,a2) 101() 102() 103(c0) 104() 105()] | C[300()] | B[200(b0)] | TOP[400(t0)] | BACK[] | "
         "INS[600()] | NOTE[700(n0)]",
         3, 0, 0},
        {"page 1 up", "p001", 0, 0, false, "", 1, 0, 0},
        {"last play page down", "p003", 0, 1, false, "", 3, 0, 0},
        {"function page", "p004", 0, 0, false, "", 4, 0, 0},
        {"item 1 down", "p001000", 2, 1, true, "A[100(a0,a2,a1) 101() 102() 103(c0) 104() 105()]" + rest, 1,
         0, 2},
        {"item 1 up", "p001000", 2, 0, true, "A[100(a1,a0,a2) 101() 102() 103(c0) 104() 105()]" + rest, 1, 0,
         0},
        {"item 0 up", "p001000", 1, 0, false, "", 1, 0, 0},
        {"last item down", "p001000", 3, 1, false, "", 1, 0, 2},
        {"item of an empty window", "p001001", -1, 1, false, "", 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        Seen seen;
        seen.install();
        makeLayout({{"A", {{"a0", "a1", "a2"}, {}, {}, {"c0"}, {}, {}}},
                    {"B", {{"b0"}}},
                    {"C", {{}}},
                    Top,
                    Back,
                    Ins,
                    Note});
        LayoutState &lay = layout();
        const std::string before = sig();
        click(c.key);
        if (c.itemPos > 0)
            TreeViewFile_NodeClick(int16_t(c.itemPos));
        // An empty window has no item node to click, so the item level is set by hand.
        if (c.itemPos < 0)
            lay.Cur_SelSource = 1;
        EXPECT_EQ(Tools_Move(int16_t(c.direction)), c.done);
        EXPECT_EQ(sig(), c.done ? c.after : before);
        expectSound();
        EXPECT_TRUE(seen.messages.empty());
        EXPECT_EQ(lay.Cur_Page, c.page);
        EXPECT_EQ(lay.Cur_Win, c.win);
        EXPECT_EQ(lay.Cur_File, c.file);
        EXPECT_EQ(lay.Screen_Modified[1], c.done ? 1 : 0);
        EXPECT_EQ(seen.shown, c.done ? 1 : 0);
        // The selection is compared with the key of the new place. The clicked key tells the
        // level: "p001003" has seven characters and names a window, "p002" has four and names a
        // page. Item positions in the tree are one above Cur_File.
        if (c.done) {
            EXPECT_EQ(lay.Screen_CurPage[1], c.page);
            // The moved entry stays selected.
            if (c.itemPos > 0)
                EXPECT_EQ(treeModel().fileSelected, c.file + 1);
            else if (s(c.key).size() > 4)
                EXPECT_EQ(treeModel().pageSelected, Tree_WinKey(c.page, c.win));
            else
                EXPECT_EQ(treeModel().pageSelected, Tree_PageKey(c.page));
        }
    }
}

TEST(StructMove, TheClipboardHoldsWhatTheLastSwapPutHigher)
{
    Seen seen;
    seen.install();
    makeLayout({{"A", {{"a0", "a1", "a2"}, {}, {}, {"c0"}, {}, {}}}, {"B", {{"b0"}}}, Top, Back, Ins, Note});
    LayoutState &lay = layout();
    click("p001000");
    ASSERT_TRUE(Tools_Del()); // window 100 cut into the clipboard
    click("p001002");         // window 103 (c0), now third
    // The way to the front is made of swaps with the neighbour. The windows are 101, 102, 103,
    // ...; 103 first changes places with 102, then with 101. The last swap puts 101 in the higher
    // place, so 101 remains in the clipboard, without items.
    ASSERT_TRUE(Tools_Move(2));
    EXPECT_EQ(lay.Clip_Rec[1].WinLeft(0), 101) << "not the window cut before";
    EXPECT_EQ(lay.Clip_FileCount[1][0], 0);
    click("p001000");
    // On the way to the last place 103 itself takes the higher place in each swap, so it ends up
    // in the clipboard with its item c0.
    ASSERT_TRUE(Tools_Move(3));
    EXPECT_EQ(lay.Clip_Rec[1].WinLeft(0), 103);
    EXPECT_EQ(lay.Clip_FileCount[1][0], 1);
    EXPECT_EQ(lay.Clip_Rec[1].FileText(0), s("c0"));

    click("p002");
    // Moving B up puts A in the higher slot, so A is the page in the clipboard. It has 5 windows
    // because one of its 6 was deleted above.
    ASSERT_TRUE(Tools_Move(0));
    EXPECT_EQ(readField(lay.Clip_Rec[0].PageInfo, PageInfoCol::Title).trimmed(), s("A"));
    EXPECT_EQ(lay.Clip_WinCount[0], 5);
}

TEST(StructRoundTrip, EditsSurviveADocumentWriteAndRead)
{
    Seen seen;
    seen.install();
    twoPages();
    LayoutState &lay = layout();
    // A scripted editing session.
    click("p001");
    // The new page takes slot 2 and B moves to slot 3, which is why B is clicked as p003 further
    // down.
    ASSERT_TRUE(Tools_AddPage(1));
    click("p002");
    // The second call relies on the first having selected its new window. These windows disappear
    // with the page later, so their traces must not show in the final signature.
    ASSERT_TRUE(Tools_AddWin());
    ASSERT_TRUE(Tools_AddWin());
    click("p001000");
    TreeViewFile_NodeClick(1);
    ASSERT_TRUE(Tools_Move(1));
    click("p001001");
    ASSERT_TRUE(Tools_Move(0));
    click("p003");
    // B changes places with the new page and is page 2 again; the new page is now in slot 3 and is
    // deleted from there.
    ASSERT_TRUE(Tools_Move(0));
    click("p003"); // the new page, now behind B
    ASSERT_TRUE(Tools_Del());
    // With two play pages left, slot 4 is BACK. It had no window, so the one added is at left 20.
    click("p004"); // the bottom background area
    ASSERT_TRUE(Tools_AddWin());
    expectSound();
    EXPECT_EQ(sig(),
              "A[101() 100(a1,a0,a2)] | B[200(b0)] | TOP[300(t0)] | BACK[20()] | INS[500()] | NOTE[600(n0)]");

    // Works on a copy, so putting the screen size into the text leaves the fields of the live
    // layout as they are.
    DocScreenFields fields = lay.doc;
    doc::putScreenSize(fields.Doc_ScreenText, QSize(1920, 1080));
    const QByteArray bytes = doc::writeDocument(lay.screen(1), fields, doc::WriteOptions());
    ScreenLayout back;
    const doc::ReadResult r = doc::readDocument(bytes, doc::ReadOptions(), back, fields);
    ASSERT_TRUE(r.ok()) << r.errText.toStdString();
    // Compares the whole screen with what was read, going beyond the titles, left edges and item
    // texts that sig() covers.
    EXPECT_TRUE(back.sameDocument(lay.screen(1)));
    EXPECT_EQ(back.Screen_PageCount, 2);
}

TEST(StructFullTables, CommandsStayWithinTheSlots)
{
    Seen seen;
    seen.install();
    // 49 play pages; page 1 has 30 windows, its window 0 all 31 items.
    std::vector<const char *> items;
    // The page definitions keep plain pointers into these strings, so the vector has to outlive
    // makeLayout and must not change after c_str() was taken. Being static and const, it meets
    // both.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int i = 0; i < ItemsPerWin; ++i)
            v.push_back("i" + std::to_string(i));
        return v;
    }();
    for (const std::string &n : names)
        items.push_back(n.c_str());
    PageDef first{"A", {items}};
    // Adds 29 empty windows behind the full one.
    first.wins.resize(30);
    std::vector<PageDef> pages{first};
    // Filled up to 49 before the function pages are appended, since makeLayout takes the last four
    // entries for them.
    pages.resize(49, PageDef{"P", {{}}});
    pages.insert(pages.end(), {Top, Back, Ins, Note});
    makeLayout(pages);
    LayoutState &lay = layout();

    // The 50th page goes after page 49, with the function pages in the last slots.
    click("p049");
    ASSERT_TRUE(Tools_AddPage(1));
    expectSound();
    EXPECT_EQ(lay.Screen_PageCount(1), 50);
    // With 50 play pages NOTE is in slot 54, the highest one, so the shift by one slot used the
    // last free place.
    EXPECT_EQ(readField(lay.Page_Rec(PageSlots - 1, 1).PageInfo, PageInfoCol::Title).trimmed(), s("NOTE"));
    EXPECT_FALSE(Tools_AddPage(1));
    EXPECT_EQ(seen.messages.size(), 1u);

    // The last page moves up and down; the function pages stay behind it.
    click("p050");
    // No click is needed between the moves because the selection goes along with the page: up to
    // 49, back to 50, then refused, as the next slot belongs to TOP.
    ASSERT_TRUE(Tools_Move(0));
    ASSERT_TRUE(Tools_Move(1));
    EXPECT_FALSE(Tools_Move(1));
    expectSound();

    // Item 0 of 31 moves to the last place and is deleted there; window 0 of
    // 30 is deleted.
    click("p001000");
    TreeViewFile_NodeClick(1);
    // Each move shifts the item by one place, so 30 moves take i0 from index 0 to index 30 and
    // leave i1 in front. One more is refused.
    for (int i = 0; i < ItemsPerWin - 1; ++i)
        ASSERT_TRUE(Tools_Move(1));
    EXPECT_FALSE(Tools_Move(1));
    EXPECT_EQ(lay.Cur_File, ItemsPerWin - 1);
    EXPECT_EQ(lay.Page_Rec(1, 1).FileText(itemSlot(ItemsPerWin - 1, 0)), s("i0"));
    ASSERT_TRUE(Tools_Del());
    EXPECT_EQ(lay.Win_FileCount(0, 1, 1), ItemsPerWin - 1);
    EXPECT_EQ(lay.Page_Rec(1, 1).FileText(itemSlot(0, 0)), s("i1"));
    // Clicking the window again turns the selection from the item back to the window; without it
    // the next deletion would take another item.
    click("p001000");
    ASSERT_TRUE(Tools_Del());
    EXPECT_EQ(lay.Page_WinCount(1, 1), 29);
    // 29 windows are left, so index 28 is the last. One addition fills the page to 30, the next
    // one is refused and gives the second message.
    click("p001028");
    ASSERT_TRUE(Tools_AddWin());
    EXPECT_FALSE(Tools_AddWin());
    EXPECT_EQ(seen.messages.size(), 2u);
    // The window just added is still selected despite the refusal, and goes from index 29 through
    // the whole page to index 0.
    ASSERT_TRUE(Tools_Move(2));
    expectSound();
    EXPECT_EQ(lay.Page_WinCount(1, 1), 30);

    // Every page deleted but the last one; the only play page stays.
    click("p001");
    // After each deletion the following page moves into slot 1 and stays selected, so a single
    // click is enough. 49 deletions reduce 50 pages to 1, and the next attempt is refused.
    for (int i = 0; i < 49; ++i) {
        ASSERT_TRUE(Tools_Del());
        expectSound();
    }
    EXPECT_FALSE(Tools_Del());
    EXPECT_EQ(lay.Screen_PageCount(1), 1);
    // The part before the first separator is the remaining play page and is cut off. The left
    // edges still come from the slots at the start: with 49 play pages TOP was built in slot 50,
    // hence 5000, although it is now in slot 2.
    EXPECT_EQ(sig().substr(sig().find(" | ")), " | TOP[5000(t0)] | BACK[] | INS[5200()] | NOTE[5300(n0)]");
}
