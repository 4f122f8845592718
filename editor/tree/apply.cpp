/*
 * Copies the ticked attributes of the current page, window and item onto other pages, windows and
 * items of the current screen, and runs the small dialog that offers this. The apply buttons end
 * in Apply_Do, which reads all source values first, writes through column-wise copy helpers and
 * then tells the view through hooks. ApplyState, reached through apply(), holds the ticks, the
 * tab, the enabled buttons and three copies of the current page; the dialog mirrors it. Opening
 * runs Apply_LIST_UpDn, which fills those copies, and Apply_Undo later restores from them.
 */
#include "editor/tree/apply.h"

#include "editor/tree/optmode_model.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <stdexcept>

namespace qm::editor {

namespace {

using mainwin::view;

enum : int32_t {
    Text_ErrorTitle = 1,
    Text_Help = 303,
    Text_Undo = 571,      // 571 undo, 572 window, 573 page, 574 all
    Text_TipWindow = 575, // 575 window, 576 page, 577 all
    Text_Tab0 = 578,      // 578 .. 581 the tab captions
    Text_AskAll = 588,
    Text_AskAllTitle = 589,
};

// Captions of the boxes, by tab and box.
constexpr std::array<std::array<int32_t, 8>, Apply_TabCount> kBoxText{{
    {506, 510, 511, 0, 0, 0, 0, 0},
    {582, 583, 518, 519, 521, 723, 520, 529},
    {584, 585, 553, 550, 551, 556, 0, 0},
    {586, 587, 722, 723, 0, 0, 0, 0},
}};

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The standard modal message box; the program's own where the window
// installed none.
void showError(const QString &what)
{
    if (auto &h = mainwin::fileHooks().Message)
        h(what, text(Text_ErrorTitle), MB_Warning);
    else
        QM_ProPlay_MsgBox_Info(what, MB_Warning, text(Text_ErrorTitle));
}

void changed()
{
    if (const auto &f = apply().hooks.View_Changed)
        f();
}

// Sets columns col .. col + len - 1 of target from the same columns of
// source, in place. Columns beyond the end of source count as blanks; a
// target shorter than the columns is first filled with blanks to its width.
// Writes only what differs (the texts stay shared where nothing changes).
// True when the target changed.
bool copyColumns(QString &target, const QString &source, int col, int len, int width)
{
    // Columns count from 1, string positions from 0: column 11 with length 11 gives first 10 and
    // end 21, so columns 11 to 21.
    const qsizetype first = col - 1;
    const qsizetype end = first + len;
    // Both texts reach past the columns, so they are compared and copied as one block. The
    // comparison uses constData because data() would detach a shared text even when nothing
    // differs.
    if (target.size() >= end && source.size() >= end) {
        const QChar *from = source.constData() + first;
        if (std::equal(from, from + len, target.constData() + first))
            return false;
        std::copy(from, from + len, target.data() + first); // detaches a shared text once
        return true;
    }
    auto wanted = [&](qsizetype c) { return c < source.size() ? source.at(c) : QChar(u' '); };
    auto have = [&](qsizetype c) { return c < target.size() ? target.at(c) : QChar(u' '); };
    bool differs = false;
    for (qsizetype c = first; c < end && !differs; ++c)
        differs = wanted(c) != have(c);
    // Blanks that are only implied count as equal: a two-character target and source compared over
    // columns 3 and 4 show no difference, and the target keeps its short length.
    if (!differs)
        return false;
    if (target.size() < std::max<qsizetype>(width, end))
        fillTo(target, int(std::max<qsizetype>(width, end)));
    for (qsizetype c = first; c < end; ++c)
        if (target.at(c) != wanted(c))
            target[c] = wanted(c);
    return true;
}

bool copyText(QString &target, const QString &source)
{
    if (target == source)
        return false;
    target = source;
    return true;
}

bool copyCell(int32_t &target, int32_t source)
{
    if (target == source)
        return false;
    target = source;
    return true;
}

// The kind group as a number: the two characters of the kind (0 where the
// text is shorter), digit kinds mapped onto the first kind of their group.
uint32_t groupCode(QStringView kind)
{
    const char16_t c0 = kind.size() > 0 ? kind[0].unicode() : 0;
    const char16_t c1 = kind.size() > 1 ? kind[1].unicode() : 0;
    if (c0 >= u'0' && c0 <= u'9' && c1 >= u'0' && c1 <= u'9') {
        // Works on the number the two digits form: "05" becomes 1 and is packed as "01", "19"
        // becomes 14, while "12" keeps its own code.
        int n = (c0 - u'0') * 10 + (c1 - u'0');
        if ((n >= 1 && n <= 6) || n == 18)
            n = 1;
        else if (n >= 7 && n <= 9)
            n = 7;
        else if (n == 19)
            n = 14;
        return uint32_t(u'0' + n / 10) << 16 | uint32_t(u'0' + n % 10);
    }
    return uint32_t(c0) << 16 | c1;
}

QStringView kindOf(const QString &fileInfo)
{
    return QStringView(fileInfo).left(2);
}

bool fontKind(QStringView kind)
{
    return kind.isEmpty() || kind == u"  " || kind == u"01" || kind == u"03" || kind == u"04" ||
           kind == u"10" || kind == u"11";
}

ApplyCopy takeCopy(int16_t page, int16_t s)
{
    const LayoutState &lay = layout();
    ApplyCopy c;
    // The window and item counts are read from the layout apart from the page record, so a copy
    // needs both to bring back a page whose windows or items have since changed in number.
    c.rec = lay.Page_Rec(page, s);
    c.winCount = lay.Page_WinCount(page, s);
    for (int w = 0; w < WinSlots; ++w)
        c.fileCounts.at(size_t(w)) = lay.Win_FileCount(w, page, s);
    return c;
}

void takeAllCopies()
{
    ApplyState &a = apply();
    const LayoutState &lay = layout();
    checkScreen(lay.Cur_Screen);
    checkPage(lay.Cur_Page);
    // All three slots start as the same page, so an undo before any apply changes nothing unless
    // the page was edited meanwhile.
    a.Apply_Saved[0] = takeCopy(lay.Cur_Page, lay.Cur_Screen);
    a.Apply_Saved[1] = a.Apply_Saved[0];
    a.Apply_Saved[2] = a.Apply_Saved[0];
    a.Apply_SavedPos = 0;
    a.Saved_Screen = lay.Cur_Screen;
    a.Saved_Page = lay.Cur_Page;
}

// The sources of one apply: the current page, window and item as they were
// when the apply began (the current page is a target too).
struct Sources {
    QString pageInfo;
    bool hasWin = false;
    QString winInfo, winPic;
    int32_t width = 0, height = 0;
    bool hasItem = false;
    QString fileInfo, fileMove, filePic, fileFont;
    QString kind;            // Cur_FileKind
    uint32_t group = 0;      // its kind group
    bool fontCopies = false; // its kind takes font copies
    std::array<std::array<bool, 8>, Apply_TabCount> ticked{};
    int pageWidth = 0, winWidth = 0, moveWidth = 0, infoWidth = 0, fontWidth = 0;
};

Sources sources()
{
    const LayoutState &lay = layout();
    const int16_t s = lay.Cur_Screen, p = lay.Cur_Page;
    checkWin(lay.Cur_Win);
    checkItem(itemSlot(lay.Cur_File, lay.Cur_Win));
    const PageRecord &rec = lay.Page_Rec(p, s);
    Sources src;
    src.pageInfo = rec.PageInfo;
    // With no window in use, Cur_Win 0 is not below count 0, so hasWin and hasItem stay false and
    // Apply_Do applies page boxes only.
    src.hasWin = lay.Cur_Win < lay.Page_WinCount(p, s);
    if (src.hasWin) {
        src.winInfo = rec.WinInfo(lay.Cur_Win);
        src.winPic = rec.WinPic(lay.Cur_Win);
        src.width = rec.WinWidth(lay.Cur_Win);
        src.height = rec.WinHeight(lay.Cur_Win);
        src.hasItem = lay.Cur_File < lay.Win_FileCount(lay.Cur_Win, p, s);
    }
    if (src.hasItem) {
        const int k = itemSlot(lay.Cur_File, lay.Cur_Win);
        src.fileInfo = rec.FileInfo(k);
        src.fileMove = rec.FileMove(k);
        src.filePic = rec.FilePic(k);
        src.fileFont = rec.FileFont(k);
    }
    src.kind = lay.Cur_FileKind;
    src.group = groupCode(src.kind);
    src.fontCopies = fontKind(src.kind);
    src.ticked = apply().Checked;
    src.pageWidth = lay.Page_InfoWidth[0];
    src.winWidth = lay.Win_InfoWidth[0];
    src.moveWidth = lay.File_InfoWidth[1];
    src.infoWidth = lay.File_InfoWidth[0];
    src.fontWidth = lay.File_InfoWidth[2];
    return src;
}

bool applyPage(PageRecord &rec, const Sources &src)
{
    const auto &t = src.ticked[0];
    const int width = src.pageWidth;
    bool done = false;
    if (t[0]) {
        // Columns 22 and 23, between the ranges 11 to 21 and 24 to 25, belong to the next two
        // boxes. Here and in the other appliers, |= evaluates its right side even when done is
        // already true, so no copy is skipped.
        done |= copyColumns(rec.PageInfo, src.pageInfo, 11, 11, width);
        done |= copyColumns(rec.PageInfo, src.pageInfo, 24, 2, width);
    }
    if (t[1])
        done |= copyColumns(rec.PageInfo, src.pageInfo, 22, 1, width);
    if (t[2])
        done |= copyColumns(rec.PageInfo, src.pageInfo, 23, 1, width);
    return done;
}

bool applyWindow(PageRecord &rec, int w, const Sources &src)
{
    const auto &t = src.ticked[1];
    const int width = src.winWidth;
    WinSlot &win = rec.win(w);
    bool done = false;
    // Width and height are numbers in the window slot; the other boxes copy text. Box 2 takes
    // columns 16 to 23 and box 6 columns 8 to 15, so these neighbours do not overwrite each other.
    if (t[0])
        done |= copyCell(win.WinWidth, src.width);
    if (t[1])
        done |= copyCell(win.WinHeight, src.height);
    if (t[2])
        done |= copyColumns(win.WinInfo, src.winInfo, 16, 8, width);
    if (t[3])
        done |= copyColumns(win.WinInfo, src.winInfo, 7, 1, width);
    if (t[4])
        done |= copyText(win.WinPic, src.winPic);
    if (t[5])
        done |= copyColumns(win.WinInfo, src.winInfo, 3, 1, width);
    if (t[6])
        done |= copyColumns(win.WinInfo, src.winInfo, 8, 8, width);
    if (t[7])
        done |= copyColumns(win.WinInfo, src.winInfo, 5, 1, width);
    return done;
}

bool applyMove(ItemTexts &item, const Sources &src)
{
    // FileMove goes only between kinds of one group: a source of kind "05" reaches an item "02",
    // as both have the code of "01", but not an item "07".
    if (groupCode(kindOf(item.FileInfo)) != src.group)
        return false;
    const auto &t = src.ticked[2];
    const int width = src.moveWidth;
    QString &m = item.FileMove;
    bool done = false;
    if (t[0])
        done |= copyColumns(m, src.fileMove, 1, 12, width);
    if (t[1]) {
        done |= copyColumns(m, src.fileMove, 13, 8, width);
        done |= copyColumns(m, src.fileMove, 27, 4, width);
    }
    if (t[2])
        done |= copyColumns(m, src.fileMove, 31, 1, width);
    if (t[3])
        done |= copyColumns(m, src.fileMove, 21, 6, width);
    // Columns 27 to 30 also belong to box 1. With both boxes ticked, this second copy finds them
    // equal and writes nothing.
    if (t[4])
        done |= copyColumns(m, src.fileMove, 27, 4, width);
    if (t[5])
        done |= copyColumns(m, src.fileMove, 32, 4, width);
    return done;
}

bool applyFont(ItemTexts &item, const Sources &src)
{
    const auto &t = src.ticked[3];
    bool done = false;
    // The font text needs the exact kind, not the group: a source "03" leaves the font of a "04"
    // item alone. The FileInfo and FilePic copies below stand outside this test.
    if (src.fontCopies && kindOf(item.FileInfo) == src.kind) {
        if (t[0])
            done |= copyColumns(item.FileFont, src.fileFont, 1, 27, src.fontWidth);
        if (t[1])
            done |= copyColumns(item.FileFont, src.fileFont, 28, 17, src.fontWidth);
    }
    // Box 1 has two effects: font columns 28 to 44 for matching kinds above, and FileInfo columns
    // 4 to 11 here. The kind in columns 1 and 2 is touched neither here nor by box 3.
    if (t[1])
        done |= copyColumns(item.FileInfo, src.fileInfo, 4, 8, src.infoWidth);
    if (t[2])
        done |= copyText(item.FilePic, src.filePic);
    if (t[3])
        done |= copyColumns(item.FileInfo, src.fileInfo, 3, 1, src.infoWidth);
    return done;
}

// Window w of page p, when it is in use.
bool winInUse(int16_t p, int w)
{
    const LayoutState &lay = layout();
    return w >= 0 && w < std::min<int>(lay.Page_WinCount(p, lay.Cur_Screen), WinSlots);
}

int itemsInUse(int16_t p, int w)
{
    const LayoutState &lay = layout();
    // A negative or too large count is brought into 0 to ItemsPerWin, since Apply_Do uses it as
    // the loop end for itemSlot.
    return std::clamp<int>(lay.Win_FileCount(w, p, lay.Cur_Screen), 0, ItemsPerWin);
}

// The copy Undo brings back, into page `page` of screen s with its counts.
void restore(const ApplyCopy &c, int16_t page, int16_t s)
{
    LayoutState &lay = layout();
    // Differences are found before anything is written, so restoring a page that already matches
    // neither marks the screen modified nor calls Tools_Add_TreePage.
    bool countsChanged = lay.Page_WinCount(page, s) != c.winCount;
    for (int w = 0; w < WinSlots; ++w)
        countsChanged |= lay.Win_FileCount(w, page, s) != c.fileCounts.at(size_t(w));
    const bool pageChanged = !(lay.Page_Rec(page, s) == c.rec);
    if (pageChanged)
        lay.Page_Rec(page, s) = c.rec;
    if (countsChanged) {
        // The counts go in first because itemsInUse below reads them from the layout. It reads
        // them for Cur_Screen, which equals s here: Apply_Undo has checked that.
        lay.Page_WinCount(page, s) = c.winCount;
        for (int w = 0; w < WinSlots; ++w)
            lay.Win_FileCount(w, page, s) = c.fileCounts.at(size_t(w));
        // The selection stays inside what the page now holds.
        const int wins = std::clamp<int>(c.winCount, 0, WinSlots);
        // With Cur_Win 3 and a copy of two windows, wins is 2 and the selection moves to window 1;
        // with no windows it falls to 0.
        if (lay.Cur_Win >= wins)
            lay.Cur_Win = int16_t(std::max(0, wins - 1));
        const int items = wins > 0 ? itemsInUse(page, lay.Cur_Win) : 0;
        if (lay.Cur_File >= items)
            lay.Cur_File = int16_t(std::max(0, items - 1));
        lay.Cur_FileKind = items > 0
                               ? itemKind(lay.Page_Rec(page, s).FileInfo(itemSlot(lay.Cur_File, lay.Cur_Win)))
                               : QString();
    }
    if (pageChanged || countsChanged)
        lay.Screen_Modified[size_t(s)] = 1;
    if (countsChanged)
        if (const auto &f = view().Tools_Add_TreePage)
            f(s);
}

void pageList()
{
    if (const auto &f = apply().hooks.Win_PageList)
        f(layout().Cur_Screen);
}

} // namespace

ApplyState &apply()
{
    return ctx().get<ApplyState>();
}

ApplyState::~ApplyState()
{
    // A window with a parent goes with it; one without goes with the state.
    if (window && !window->parent())
        delete window.data();
}

// ---- Presenter ------------------------------------------------------------------------

QString Apply_KindGroup(const QString &kind)
{
    const uint32_t code = groupCode(kind);
    QString group;
    for (char16_t c : {char16_t(code >> 16), char16_t(code & 0xFFFF)})
        if (c != 0)
            group += QChar(c);
    return group;
}

void SSTabPage_Click(int16_t tab)
{
    ApplyState &a = apply();
    a.Tab = std::clamp<int16_t>(tab, 0, Apply_TabCount - 1);
    // Button 1 applies to all pages, 2 to the current page, 3 to the current window. Each is
    // offered only where its scope can hold more than the source itself: page boxes need other
    // pages, window boxes other windows, item boxes other items.
    a.Button_Enabled[1] = true;
    a.Button_Enabled[2] = a.Tab != 0;
    a.Button_Enabled[3] = a.Tab >= 2;
    if (mainwin::cfg().Opt_ModeLayout == 0) {
        const int16_t frame = std::min<int16_t>(a.Tab, 2);
        renderState().Cur_OptTab = frame;
        OptPage_Click(frame);
    }
    changed();
}

void Apply_LIST_UpDn()
{
    // The copies are renewed at each opening, also when the window is already up, which drops the
    // steps undo could have gone back to before.
    takeAllCopies();
    const int16_t arrangement = mainwin::cfg().Opt_ModeLayout;
    SSTabPage_Click(arrangement >= 0 && arrangement <= 2 ? arrangement : 0);
    view().Apply_Shown = 1;
}

// Applies the boxes of tab 3 from the selected item to one given item. Unlike Apply_Do, it takes
// no undo copy and marks the screen modified only when a text really changed.
void Apply_Do_Font(int16_t p, int16_t w, int16_t i)
{
    const LayoutState &lay = layout();
    checkPage(p);
    checkWin(w);
    checkItem(itemSlot(i, w));
    const Sources src = sources();
    if (!src.hasItem)
        return;
    if (applyFont(layout().Page_Rec(p, lay.Cur_Screen).item(itemSlot(i, w)), src))
        layout().Screen_Modified[size_t(lay.Cur_Screen)] = 1;
}

// Scope 0 is the current window, 1 the current page and 2 all pages. False comes back only when
// the question is declined; a failure throws, and what was written by then stays.
bool Apply_Do(int16_t scope)
{
    ApplyState &a = apply();
    LayoutState &lay = layout();
    const int16_t s = lay.Cur_Screen;
    checkScreen(s);
    checkPage(lay.Cur_Page);
    if (scope < 0 || scope > 2)
        throw std::out_of_range("apply scope");
    const int16_t tab = a.Tab;
    const Sources src = sources();
    // Copies taken on another page do not describe this one.
    if (a.Saved_Screen != s || a.Saved_Page != lay.Cur_Page)
        takeAllCopies();
    // Slot 1 holds the page just before this apply and slot 2, filled at the end, the page just
    // after; slot 0 keeps the page as it was when the copies were last started.
    a.Apply_Saved[1] = takeCopy(lay.Cur_Page, s);

    int16_t firstPage = lay.Cur_Page, lastPage = lay.Cur_Page;
    if (scope == 2) {
        firstPage = 0;
        // The loop below includes lastPage, so Screen_PageCount serves as the highest page number:
        // 3 covers pages 0 to 3.
        lastPage = std::clamp<int16_t>(lay.Screen_PageCount(s), 0, Max_Page);
        if (tab != 0) {
            mainwin::Question q;
            q.text = text(Text_AskAll);
            q.title = text(Text_AskAllTitle);
            q.buttons = mainwin::Buttons::YesNo;
            q.defaultAnswer = mainwin::Answer::No;
            if (mainwin::Ask(q) != mainwin::Answer::Yes)
                return false;
        }
    }

    bool touched = false;
    try {
        for (int16_t p = firstPage; p <= lastPage; ++p) {
            PageRecord &rec = lay.Page_Rec(p, s);
            // The tabs build on each other: ticked page boxes are applied from every tab and
            // window boxes from tab 1 on, but the item boxes of tabs 2 and 3 only from their own
            // tab.
            touched |= applyPage(rec, src);
            if (tab == 0 || !src.hasWin)
                continue;
            const int wFirst = scope == 0 ? lay.Cur_Win : 0;
            const int wLast = scope == 0 ? lay.Cur_Win : WinSlots - 1;
            for (int w = wFirst; w <= wLast; ++w) {
                if (!winInUse(p, w))
                    continue;
                touched |= applyWindow(rec, w, src);
                if (tab < 2 || !src.hasItem)
                    continue;
                const int n = itemsInUse(p, w);
                for (int i = 0; i < n; ++i) {
                    ItemTexts &item = rec.item(itemSlot(i, w));
                    touched |= tab == 2 ? applyMove(item, src) : applyFont(item, src);
                }
            }
        }
    } catch (...) {
        // What was written stays; the screen must still say so.
        if (touched)
            lay.Screen_Modified[size_t(s)] = 1;
        throw;
    }

    // Set after every completed apply, even one that changed nothing; touched only decides the
    // failure case above.
    lay.Screen_Modified[size_t(s)] = 1;
    a.Button_Enabled[5] = true;
    a.Apply_Saved[2] = takeCopy(lay.Cur_Page, s);
    a.Apply_SavedPos = 2;
    pageList();
    changed();
    return true;
}

bool Apply_Undo()
{
    ApplyState &a = apply();
    const LayoutState &lay = layout();
    // The copies describe one page only, so undo refuses on another; after a scope 2 apply it
    // brings back the current page and leaves the other pages as applied.
    if (a.Saved_Screen != lay.Cur_Screen || a.Saved_Page != lay.Cur_Page)
        return false;
    // Steps through the slots in a ring: after an apply, at position 2, come 0 (the page at the
    // start), 1 (before the last apply), 2 (after it, in effect a redo) and 0 again.
    a.Apply_SavedPos = int16_t((a.Apply_SavedPos + 1) % 3);
    restore(a.Apply_Saved.at(size_t(a.Apply_SavedPos)), a.Saved_Page, a.Saved_Screen);
    pageList();
    changed();
    return true;
}

void ToolbarPlay_ButtonClick(int16_t button)
{
    ApplyState &a = apply();
    if (button < 1 || button > 6 || !a.Button_Enabled.at(size_t(button)))
        return;
    try {
        switch (button) {
        case 1:
            Apply_Do(2);
            break;
        case 2:
            Apply_Do(1);
            break;
        case 3:
            Apply_Do(0);
            break;
        case 5:
            Apply_Undo();
            break;
        case 6:
            if (a.hooks.Help_Info)
                a.hooks.Help_Info(Text_ApplyHelp);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        // The buttons call this from a Qt signal, and exceptions must not leave a slot, so a
        // failure ends in a message. The refresh follows because part of the apply may already be
        // written.
        showError(QString::fromUtf8(e.what()));
        changed();
    }
}

QString Apply_Text(const QString &control)
{
    if (control == QLatin1String("Caption"))
        return text(Text_ApplyCaption);
    if (control.startsWith(QLatin1String("Tab"))) {
        const int tab = control.mid(3).toInt();
        return tab >= 0 && tab < Apply_TabCount ? text(Text_Tab0 + tab) : QString();
    }
    if (control.startsWith(QLatin1String("CheckNo"))) {
        // For "CheckNo2_5" the rest after seven characters is "2_5": tab 2 and box 5, text 556. An
        // index outside Apply_BoxCount gives an empty text before the table is read.
        const QStringList parts = control.mid(7).split(u'_');
        if (parts.size() != 2)
            return QString();
        const int tab = parts[0].toInt(), box = parts[1].toInt();
        if (tab < 0 || tab >= Apply_TabCount || box < 0 || box >= Apply_BoxCount.at(size_t(tab)))
            return QString();
        return text(kBoxText.at(size_t(tab)).at(size_t(box)));
    }
    if (control.startsWith(QLatin1String("ToolbarPlay"))) {
        const bool tip = control.endsWith(QLatin1String("_Tip"));
        // One digit is enough for buttons 1 to 6: "ToolbarPlay3_Tip" gives 3, hence tip 575, and
        // without the ending text 572. Buttons 5 and 6 use one text for both.
        const int button = control.mid(11, 1).toInt();
        switch (button) {
        case 1:
        case 2:
        case 3:
            // 574 all, 573 page, 572 window; tips 577, 576, 575.
            return text(tip ? Text_TipWindow + 3 - button : Text_Undo + 4 - button);
        case 5:
            return text(Text_Undo);
        case 6:
            return text(Text_Help);
        default:
            return QString();
        }
    }
    return QString();
}

// ---- Window commands --------------------------------------------------------------

void IDD_QM_Apply()
{
    ApplyState &a = apply();
    QM_Opt_Apply *w = a.window;
    if (!w) {
        QWidget *parent = a.hooks.Parent_Window ? a.hooks.Parent_Window() : nullptr;
        w = new QM_Opt_Apply(parent);
        a.window = w;
    }
    w->show();
    w->LIST_UpDn();
    w->raise();
    w->activateWindow();
}

void Apply_Close()
{
    mainwin::ViewState &v = view();
    if (v.Apply_Shown != 1)
        return;
    if (QM_Opt_Apply *w = apply().window) {
        bool cancel = false;
        w->Form_QueryUnload(cancel, 0);
    } else {
        // Apply_LIST_UpDn can set the flag without a window, so it is cleared here directly.
        v.Apply_Shown = 0;
    }
}

// ---- The window ------------------------------------------------------------------

QM_Opt_Apply::QM_Opt_Apply(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("QM_Opt_Apply"));
    setModal(false);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 0, 4, 4);
    root->setSpacing(2);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolbarPlay"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int b : {1, 2, 3, 5, 6}) {
        if (b == 5)
            toolbar_->addSeparator(); // button 4
        QAction *act = toolbar_->addAction(QString());
        act->setObjectName(QStringLiteral("ToolbarPlay%1").arg(b));
        buttons_.at(size_t(b)) = act;
        connect(act, &QAction::triggered, this, [b] { ToolbarPlay_ButtonClick(int16_t(b)); });
    }
    root->addWidget(toolbar_);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTabPage"));
    for (int t = 0; t < Apply_TabCount; ++t) {
        auto *page = new QWidget(tabs_);
        auto *grid = new QGridLayout(page);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(3);
        const int n = Apply_BoxCount.at(size_t(t));
        const int rows = (n + 1) / 2;
        for (int b = 0; b < n; ++b) {
            auto *box = new QCheckBox(page);
            box->setObjectName(QStringLiteral("CheckNo%1_%2").arg(t).arg(b));
            boxes_.at(size_t(t)).at(size_t(b)) = box;
            // Up to four boxes form one column; more fill two columns downwards. With eight boxes
            // rows is 4, so box 5 lands in row 1 of column 1.
            grid->addWidget(box, n <= 4 ? b : b % rows, n <= 4 ? 0 : b / rows);
            connect(box, &QCheckBox::toggled, this, [this, t, b](bool on) {
                if (!filling_)
                    apply().Checked.at(size_t(t)).at(size_t(b)) = on;
            });
        }
        grid->setRowStretch(n <= 4 ? n : rows, 1);
        tabs_->addTab(page, QString());
    }
    // Connected only after the tabs exist: adding the first tab already emits currentChanged,
    // which would run SSTabPage_Click and change the state during construction.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int t) {
        if (filling_ || t < 0)
            return;
        try {
            SSTabPage_Click(int16_t(t));
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
    });
    root->addWidget(tabs_);

    // Captions come before the measuring, since the size hint depends on them; the size is then
    // fixed, at least 265 by 187, and later text changes do not alter it.
    StatusBarList_Info();
    View_Show();
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(265, 187)));

    // The callbacks capture this, so the destructor has to unregister them. The second refreshes
    // only while the window is shown; LIST_UpDn ends with View_Show anyway.
    QM_ProPlay_Window_Register(
        this, QStringLiteral("QM_Opt_Apply"), [this] { StatusBarList_Info(); },
        [this] {
            if (view().Apply_Shown == 1 && isVisible())
                View_Show();
        });
}

QM_Opt_Apply::~QM_Opt_Apply()
{
    QM_ProPlay_Window_Unregister(this);
    // Also covers a window destroyed while still open, when Form_QueryUnload has not run.
    view().Apply_Shown = 0;
}

QAction *QM_Opt_Apply::ToolbarPlay_Button(int button) const
{
    return button >= 0 && button < int(buttons_.size()) ? buttons_.at(size_t(button)) : nullptr;
}

QCheckBox *QM_Opt_Apply::CheckNo(int tab, int box) const
{
    if (tab < 0 || tab >= Apply_TabCount || box < 0 || box >= Apply_BoxCount.at(size_t(tab)))
        return nullptr;
    return boxes_.at(size_t(tab)).at(size_t(box));
}

void QM_Opt_Apply::StatusBarList_Info()
{
    try {
        setWindowTitle(Apply_Text(QStringLiteral("Caption")));
        for (int b : {1, 2, 3, 5, 6}) {
            QAction *act = buttons_.at(size_t(b));
            act->setText(Apply_Text(QStringLiteral("ToolbarPlay%1").arg(b)));
            act->setToolTip(Apply_Text(QStringLiteral("ToolbarPlay%1_Tip").arg(b)));
        }
        for (int t = 0; t < Apply_TabCount; ++t) {
            tabs_->setTabText(t, Apply_Text(QStringLiteral("Tab%1").arg(t)));
            for (int b = 0; b < Apply_BoxCount.at(size_t(t)); ++b)
                boxes_.at(size_t(t)).at(size_t(b))->setText(
                    Apply_Text(QStringLiteral("CheckNo%1_%2").arg(t).arg(b)));
        }
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void QM_Opt_Apply::View_Show()
{
    const ApplyState &a = apply();
    // setCurrentIndex and setChecked emit their signals at once. The flag makes the handlers
    // ignore them; otherwise a tab change would run SSTabPage_Click in the middle of the refresh.
    filling_ = true;
    for (int b : {1, 2, 3, 5, 6})
        buttons_.at(size_t(b))->setEnabled(a.Button_Enabled.at(size_t(b)));
    if (tabs_->currentIndex() != a.Tab)
        tabs_->setCurrentIndex(a.Tab);
    for (int t = 0; t < Apply_TabCount; ++t)
        for (int b = 0; b < Apply_BoxCount.at(size_t(t)); ++b)
            boxes_.at(size_t(t)).at(size_t(b))->setChecked(a.Checked.at(size_t(t)).at(size_t(b)));
    filling_ = false;
}

void QM_Opt_Apply::LIST_UpDn()
{
    try {
        // Placed once; a position the user chooses later survives hiding and reopening.
        if (!placed_)
            placeFirst();
        Apply_LIST_UpDn();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    View_Show();
}

void QM_Opt_Apply::placeFirst()
{
    placed_ = true;
    const QWidget *main = parentWidget();
    const QScreen *scr = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!scr)
        return;
    const QRect desk = scr->geometry();
    // 200 pixels below the top of the main window, or of the screen without one. Sideways it is
    // centred on the screen: a window 300 wide on 1920 starts 810 from the left edge.
    const int top = (main ? main->geometry().top() : desk.top()) + 200;
    move(desk.left() + (desk.width() - width()) / 2, top);
}

// Reason 0 turns closing into hiding, so the window stays for the next opening; any other reason
// leaves cancel as the caller set it. The shown flag is cleared in both cases.
void QM_Opt_Apply::Form_QueryUnload(bool &cancel, int16_t reason)
{
    if (reason == 0) {
        cancel = true;
        hide();
    }
    view().Apply_Shown = 0;
}

void QM_Opt_Apply::closeEvent(QCloseEvent *e)
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
    if (cancel)
        e->ignore();
    else
        e->accept();
}

// QDialog calls this on Escape. The base version is not called, so Escape takes the same way as
// the close box and the shown flag is cleared too.
void QM_Opt_Apply::reject()
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
}

} // namespace qm::editor
