/*
 * Copies, cuts and pastes a page, a window or an item between the layout and the clipboard records
 * kept in the same layout state. The Clip_ commands work on the current selection; cut and paste
 * also move the neighbouring slots, adjust the counts, mark the screen modified and rebuild the
 * trees. Slots stay packed from the front, so a count alone tells which of them are in use. A cut
 * fills the clipboard before it closes the gap. Each command body runs inside trapped, which turns
 * a standard exception into a message and ClipResult::Failed.
 */
#include "editor/tree/clipboard.h"

#include "editor/tree/treemodel.h"
#include "layout/layoutmodel.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace qm::editor {

namespace {

// Indexes into Clip_Rec and Clip_FileCount. Each level has its own record, so copying an item
// leaves a copied window or page in place. Clip_Copy puts a window into window slot 0 of its
// record and an item into item slot 0.
constexpr int PageClip = 0, WinClip = 1, FileClip = 2;

// A count as the copies use it: a damaged count never reaches past the slots.
int items(int16_t n)
{
    return std::clamp<int>(n, 0, ItemsPerWin);
}
int windows(int16_t n)
{
    return std::clamp<int>(n, 0, WinSlots);
}

const PageRecord &pageOf(int16_t s, int16_t p)
{
    // The page number is checked before it serves as an index; as_const then selects the read-only
    // overloads, as the sources of a copy are not written.
    checkPage(p);
    return std::as_const(layout()).screen(s).page(p);
}

// The six window fields of window sw of src into window dw of dst, then
// items 0 to count - 1 (all seven texts each).
void copyWindow(const PageRecord &src, int sw, PageRecord &dst, int dw, int count)
{
    checkWin(sw);
    checkWin(dw);
    const WinSlot &from = src.peekWin(sw);
    // The fields are taken out before dst.win is called: UseWin_Use and UseWin_Use_Copy pass one
    // record as both src and dst, so the copy must not lean on a reference into a record that is
    // being written.
    const QString info = from.WinInfo, pic = from.WinPic;
    const int32_t l = from.WinLeft, t = from.WinTop, w = from.WinWidth, h = from.WinHeight;
    WinSlot &to = dst.win(dw);
    to.WinInfo = info;
    to.WinLeft = l;
    to.WinTop = t;
    to.WinWidth = w;
    to.WinHeight = h;
    to.WinPic = pic;
    // Item slots from count on keep what dst held before, so the caller has to store the matching
    // item count as well.
    for (int i = 0; i < items(int16_t(count)); ++i) {
        const ItemTexts texts = src.peekItem(itemSlot(i, sw));
        dst.item(itemSlot(i, dw)) = texts;
    }
}

void copyItem(const PageRecord &src, int sk, PageRecord &dst, int dk)
{
    checkItem(sk);
    checkItem(dk);
    // Held by value because UseFile_Use passes the same record as source and target.
    const ItemTexts texts = src.peekItem(sk);
    dst.item(dk) = texts;
}

// A whole page slot with its window count and every item count.
void movePageSlot(int16_t s, int dst, int src)
{
    LayoutState &st = layout();
    ScreenLayout &sc = st.screen(s);
    const PageRecord rec = std::as_const(sc).page(src);
    sc.page(dst) = rec;
    sc.Page_WinCount[dst] = sc.Page_WinCount[src];
    // Takes the whole row of item counts, including those past the window count, where the page
    // copies below stop at the window count.
    sc.Win_FileCount[dst] = sc.Win_FileCount[src];
}

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The limit notices: exclamation icon, title text 7.
void notice(const QString &message)
{
    QM_ProPlay_MsgBox_Info(message, 48, text(7));
}

int32_t shifted(int32_t v, int32_t by)
{
    // Adds in 64 bits and then limits the result, so a position near the edge stays there instead
    // of wrapping: 2147483640 moved by 20 gives 2147483647.
    const int64_t r = int64_t(v) + by;
    return int32_t(
        std::clamp<int64_t>(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Marks the current screen as changed and records its current page. A command that changes
// Cur_Page has to do so before this call, or the old page is recorded.
void modified()
{
    LayoutState &st = layout();
    st.Screen_Modified[st.Cur_Screen] = 1;
    st.Screen_CurPage[st.Cur_Screen] = st.Cur_Page;
}

// Makes the page tree's selection current, as after every structure change.
void clickSelected()
{
    // The key is read after the tree rebuild that the callers run first; with nothing selected
    // there is no click.
    const QString key = treeModel().pageSelected;
    if (!key.isEmpty())
        TreeViewPage_NodeClick(key);
}

// Runs a command body and passes its result on. There is no rollback: what the body wrote before
// the exception stays written, and the steps after it, such as the tree rebuild, are missed.
template <class F> ClipResult trapped(F &&f)
{
    try {
        return f();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), 48, text(1));
        return ClipResult::Failed;
    }
}

} // namespace

// ---- plain copies --------------------------------------------------------------

void UsePage_Copy(int16_t screen, int16_t page)
{
    LayoutState &st = layout();
    const PageRecord &rec = pageOf(screen, page);
    st.Clip_Rec[PageClip] = rec;
    st.Clip_WinCount[PageClip] = st.Page_WinCount(page, screen);
    // Counts past the window count stay from an earlier copy; UsePage_Paste stops at the same
    // bound and so does not read them.
    for (int w = 0; w < windows(st.Clip_WinCount[PageClip]); ++w)
        st.Clip_FileCount[PageClip][w] = st.Win_FileCount(w, page, screen);
}

void UsePage_Paste(int16_t screen, int16_t page)
{
    LayoutState &st = layout();
    checkPage(page);
    const PageRecord rec = st.Clip_Rec[PageClip];
    st.Page_Rec(page, screen) = rec;
    st.Page_WinCount(page, screen) = st.Clip_WinCount[PageClip];
    for (int w = 0; w < windows(st.Clip_WinCount[PageClip]); ++w)
        st.Win_FileCount(w, page, screen) = st.Clip_FileCount[PageClip][w];
}

void UsePage_Use(int16_t screen, int16_t target, int16_t source)
{
    LayoutState &st = layout();
    checkPage(target);
    // The source page is copied out whole before the target is written, so both numbers may name
    // the same page.
    const PageRecord rec = pageOf(screen, source);
    st.Page_Rec(target, screen) = rec;
    st.Page_WinCount(target, screen) = st.Page_WinCount(source, screen);
    for (int w = 0; w < windows(st.Page_WinCount(target, screen)); ++w)
        st.Win_FileCount(w, target, screen) = st.Win_FileCount(w, source, screen);
}

void UseWin_Copy(int16_t screen, int16_t page, int16_t win)
{
    LayoutState &st = layout();
    const int16_t count = st.Win_FileCount(win, page, screen);
    // The item count is stored as read, while copyWindow limits it for its loop, here and again
    // when the window is pasted.
    copyWindow(pageOf(screen, page), win, st.Clip_Rec[WinClip], 0, count);
    st.Clip_FileCount[WinClip][0] = count;
}

void UseWin_Paste(int16_t screen, int16_t page, int16_t win)
{
    LayoutState &st = layout();
    checkPage(page);
    checkWin(win);
    PageRecord &rec = st.Page_Rec(page, screen);
    st.Win_FileCount(win, page, screen) = st.Clip_FileCount[WinClip][0];
    copyWindow(st.Clip_Rec[WinClip], 0, rec, win, st.Clip_FileCount[WinClip][0]);
}

void UseWin_Use(int16_t screen, int16_t page, int16_t target, int16_t source)
{
    LayoutState &st = layout();
    checkPage(page);
    PageRecord &rec = st.Page_Rec(page, screen);
    const int16_t count = st.Win_FileCount(source, page, screen);
    st.Win_FileCount(target, page, screen) = count;
    copyWindow(rec, source, rec, target, count);
}

// Duplicates a window within the clipboard's window record, item count included, without touching
// the pages of the layout.
void UseWin_Use_Copy(int16_t /*page*/, int16_t target, int16_t source)
{
    LayoutState &st = layout();
    checkWin(target);
    checkWin(source);
    PageRecord &rec = st.Clip_Rec[WinClip];
    st.Clip_FileCount[WinClip][target] = st.Clip_FileCount[WinClip][source];
    copyWindow(rec, source, rec, target, st.Clip_FileCount[WinClip][target]);
}

void UseFile_Copy(int16_t screen, int16_t page, int16_t win, int16_t item)
{
    checkWin(win);
    copyItem(pageOf(screen, page), itemSlot(item, win), layout().Clip_Rec[FileClip], 0);
}

void UseFile_Paste(int16_t screen, int16_t page, int16_t win, int16_t item)
{
    LayoutState &st = layout();
    checkPage(page);
    checkWin(win);
    copyItem(st.Clip_Rec[FileClip], 0, st.Page_Rec(page, screen), itemSlot(item, win));
}

void UseFile_Use(int16_t screen, int16_t page, int16_t win, int16_t target, int16_t source)
{
    LayoutState &st = layout();
    checkPage(page);
    checkWin(win);
    PageRecord &rec = st.Page_Rec(page, screen);
    copyItem(rec, itemSlot(source, win), rec, itemSlot(target, win));
}

// ---- commands ------------------------------------------------------------------

ClipLevel Clip_SelLevel()
{
    const LayoutState &st = layout();
    if (st.Cur_SelSource == 1 || st.Cur_SelLevel == 2)
        return ClipLevel::Item;
    return st.Cur_SelLevel == 1 ? ClipLevel::Window : ClipLevel::Page;
}

ClipLevel Clip_CutLevel()
{
    const LayoutState &st = layout();
    // Differs from Clip_SelLevel at level 2: unless Cur_SelSource is 1, a copy there takes the
    // item, but a cut takes the whole window.
    if (st.Cur_SelSource == 1)
        return ClipLevel::Item;
    return st.Cur_SelLevel != 0 ? ClipLevel::Window : ClipLevel::Page;
}

// Empty means that the level's record is still blank. A copied page without windows but with any
// page text counts as filled, because the whole record is compared and not just the count.
bool Clip_IsEmpty(ClipLevel level)
{
    const LayoutState &st = layout();
    switch (level) {
    case ClipLevel::Page:
        return st.Clip_WinCount[PageClip] == 0 && st.Clip_Rec[PageClip] == PageRecord();
    case ClipLevel::Window: {
        const WinSlot &w = st.Clip_Rec[WinClip].peekWin(0);
        return st.Clip_FileCount[WinClip][0] == 0 && w.WinInfo.isEmpty() && w.WinPic.isEmpty() &&
               w.WinLeft == 0 && w.WinTop == 0 && w.WinWidth == 0 && w.WinHeight == 0;
    }
    case ClipLevel::Item: {
        const ItemTexts &t = st.Clip_Rec[FileClip].peekItem(0);
        return t.FileInfo.isEmpty() && t.FilePath.isEmpty() && t.FileMove.isEmpty() && t.FilePic.isEmpty() &&
               t.FileTitle.isEmpty() && t.FileText.isEmpty() && t.FileFont.isEmpty();
    }
    }
    return true;
}

ClipResult Clip_Copy(ClipLevel level)
{
    return trapped([level] {
        const LayoutState &st = layout();
        const int16_t s = st.Cur_Screen, p = st.Cur_Page;
        switch (level) {
        case ClipLevel::Page:
            UsePage_Copy(s, p);
            break;
        case ClipLevel::Window:
            // Window numbers start at 0, so on a page with 3 windows a Cur_Win of 3 is already
            // outside; the clipboard then keeps its earlier content.
            if (st.Cur_Win >= windows(st.Page_WinCount(p, s)))
                return ClipResult::Nothing;
            UseWin_Copy(s, p, st.Cur_Win);
            break;
        case ClipLevel::Item:
            if (st.Cur_Win >= windows(st.Page_WinCount(p, s)) ||
                st.Cur_File >= items(st.Win_FileCount(st.Cur_Win, p, s)))
                return ClipResult::Nothing;
            UseFile_Copy(s, p, st.Cur_Win, st.Cur_File);
            break;
        }
        return ClipResult::Done;
    });
}

ClipResult Clip_Copy()
{
    return Clip_Copy(Clip_SelLevel());
}

ClipResult Clip_Cut(ClipLevel level)
{
    return trapped([level] {
        LayoutState &st = layout();
        const int16_t s = st.Cur_Screen, p = st.Cur_Page;
        switch (level) {
        case ClipLevel::Item: {
            const int16_t w = st.Cur_Win;
            if (w >= windows(st.Page_WinCount(p, s)))
                return ClipResult::Nothing;
            // A reference into the layout, so the assignment below changes the stored count
            // directly.
            int16_t &count = st.Win_FileCount(w, p, s);
            if (st.Cur_File < 0 || st.Cur_File >= items(count))
                return ClipResult::Nothing;
            UseFile_Copy(s, p, w, st.Cur_File);
            // The count drops before the loop, so k + 1 ends at the old last item. With 5 items
            // and item 1 cut, count becomes 4 and items 2, 3 and 4 move to 1, 2 and 3; slot 4
            // keeps its old texts, but the count no longer covers it.
            count = int16_t(items(count) - 1);
            for (int k = st.Cur_File; k < count; ++k)
                UseFile_Use(s, p, w, int16_t(k), int16_t(k + 1));
            modified();
            Tools_Add_TreeWin(st.Cur_Page);
            Tools_Add_TreeFile(st.Cur_Page, st.Cur_Win);
            return ClipResult::Done;
        }
        case ClipLevel::Window: {
            int16_t &count = st.Page_WinCount(p, s);
            if (st.Cur_Win < 0 || st.Cur_Win >= windows(count))
                return ClipResult::Nothing;
            UseWin_Copy(s, p, st.Cur_Win);
            count = int16_t(windows(count) - 1);
            // Each following window moves down by one together with its item count, in ascending
            // order so that a window is read before it is overwritten.
            for (int j = st.Cur_Win; j < count; ++j)
                UseWin_Use(s, p, int16_t(j), int16_t(j + 1));
            st.Cur_File = 0;
            modified();
            Tools_Add_TreeWin(st.Cur_Page);
            clickSelected();
            return ClipResult::Done;
        }
        case ClipLevel::Page: {
            int16_t &n = st.Screen_PageCount(s);
            const int plays = std::clamp<int>(n, 0, Max_Page);
            // The last remaining play page cannot be cut, nor can the pages outside 1 to plays or
            // a selection on the key r00.
            if (p < 1 || p > plays || plays <= 1 || treeModel().pageSelected == QStringLiteral("r00"))
                return ClipResult::Nothing;
            UsePage_Copy(s, p);
            n = int16_t(plays - 1);
            // Closes the gap and draws the four function pages along behind the play pages. With 5
            // play pages and page 2 cut, n is 4 and slots 3 to 9 move to 2 to 8.
            for (int q = p; q <= n + 4; ++q)
                movePageSlot(s, q, q + 1);
            st.Cur_File = 0;
            modified();
            Tools_Add_TreePage(st.Cur_Screen);
            clickSelected();
            return ClipResult::Done;
        }
        }
        return ClipResult::Nothing;
    });
}

ClipResult Clip_Cut()
{
    return Clip_Cut(Clip_CutLevel());
}

ClipResult Clip_Paste(ClipLevel level)
{
    return trapped([level] {
        LayoutState &st = layout();
        const int16_t s = st.Cur_Screen;
        // Checked before the limits, so an empty clipboard is reported as empty even when the
        // target is full.
        if (Clip_IsEmpty(level)) {
            notice(text(30095));
            return ClipResult::Empty;
        }
        switch (level) {
        case ClipLevel::Page: {
            const int plays = std::clamp<int>(st.Screen_PageCount(s), 0, Max_Page);
            if (plays >= Max_Page) {
                notice(text(45) + QString::number(Max_Page));
                return ClipResult::Full;
            }
            // Room right after the current page: that page's followers and
            // the four function pages move up one slot (also on a screen
            // without play pages, so that the function pages stay behind the
            // last play page).
            int16_t at = st.Cur_Page;
            if (plays == 0)
                at = 0;
            else if (at < 1 || at > plays)
                at = 1;
            // Runs downwards so that a slot is moved before its neighbour lands on it. With 3 play
            // pages and page 2 current, slots 7 to 3 move to 8 to 4 and slot 3 is free. As plays
            // is below Max_Page here, the highest target is at most Max_Page + 4.
            for (int h = plays + 4; h >= at + 1; --h)
                movePageSlot(s, h + 1, h);
            st.Cur_Page = int16_t(at + 1);
            st.Screen_PageCount(s) = int16_t(plays + 1);
            st.Cur_Win = 0;
            st.Cur_File = 0;
            UsePage_Paste(s, st.Cur_Page);
            modified();
            Tools_Add_TreePage(st.Cur_Screen);
            clickSelected();
            return ClipResult::Done;
        }
        case ClipLevel::Window: {
            const int16_t p = st.Cur_Page;
            int16_t &count = st.Page_WinCount(p, s);
            if (count >= Max_Win) {
                notice(text(46) + QStringLiteral("30"));
                return ClipResult::Full;
            }
            // The new window goes behind the last one; a negative count is taken as 0, so the
            // paste then fills slot 0 and the count becomes 1.
            const int16_t w = int16_t(std::max<int>(count, 0));
            count = int16_t(w + 1);
            st.Cur_Win = w;
            st.Cur_File = 0;
            UseWin_Paste(s, p, w);
            PageRecord &rec = st.Page_Rec(p, s);
            // The offset goes to the pasted window and not to the clipboard: a window copied at
            // left 100 lands at 120 on every paste, so repeated pastes lie on top of each other.
            rec.WinLeft(w) = shifted(rec.WinLeft(w), 20);
            rec.WinTop(w) = shifted(rec.WinTop(w), 20);
            modified();
            Tools_Add_TreeWin(st.Cur_Page);
            Tools_Add_TreeFile(st.Cur_Page, st.Cur_Win);
            return ClipResult::Done;
        }
        case ClipLevel::Item: {
            const int16_t p = st.Cur_Page, w = st.Cur_Win;
            // An item needs an existing window to hold it, so this comes before the item count of
            // that window is looked up.
            if (w < 0 || w >= windows(st.Page_WinCount(p, s))) {
                notice(text(30096));
                return ClipResult::NoWindow;
            }
            int16_t &count = st.Win_FileCount(w, p, s);
            if (count >= Max_File) {
                notice(text(47) + QString::number(Max_File));
                return ClipResult::Full;
            }
            const int16_t i = int16_t(std::max<int>(count, 0));
            count = int16_t(i + 1);
            // The pasted item becomes the current one before the trees are rebuilt.
            st.Cur_File = i;
            UseFile_Paste(s, p, w, i);
            modified();
            Tools_Add_TreeWin(st.Cur_Page);
            Tools_Add_TreeFile(st.Cur_Page, st.Cur_Win);
            return ClipResult::Done;
        }
        }
        return ClipResult::Nothing;
    });
}

ClipResult Clip_Paste()
{
    return Clip_Paste(Clip_SelLevel());
}

} // namespace qm::editor
