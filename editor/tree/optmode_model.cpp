/*
 * Loads the current page, window and item from fixed-column record texts into OptModeView, and
 * writes the user's edits back into the same columns. OptMode_LIST_UpDn does the loading;
 * OptMode_Edit is the entry for edits and sends each to a handler that updates the record and the
 * view, marks the screen as modified and redraws where the picture changes. Sys_Loading is 0 while
 * a load runs and -1 afterwards, and the guarded edits are dropped while it is 0, so filling the
 * controls cannot write back. Handlers run through trapped, which turns an exception into a
 * message box. The remaining functions supply captions, lists, frame positions and menu offsets.
 */
#include "editor/tree/optmode_model.h"

#include "editor/tree/treemodel.h"
#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace qm::editor {

namespace {

// Pixel size that OptMode_PageMode_Show gives the first frame; the other two frames are positioned
// from it but keep their own sizes.
constexpr int kFrameWidth = 220, kFrameHeight = 176;
constexpr int kTextTooLarge = 30330;

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Runs a handler; a failure shows its text with text 1 as title and a warning icon.
template <class F> void trapped(F &&body)
{
    // Catching here lets callers such as the load and playMode go on to set Sys_Loading back after
    // a failure. The text is read as UTF-8, matching how boxNumber builds its message.
    try {
        body();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

void changed()
{
    // The hook may be empty, so the model also works without a window.
    if (const auto &f = optMode().hooks.View_Changed)
        f();
}

void modified()
{
    LayoutState &lay = layout();
    lay.Screen_Modified.at(lay.Cur_Screen) = 1;
}

void redraw()
{
    mainwin::MenuCmd_DrawCurrent();
}

void sizeRefresh(int16_t mark)
{
    // Callers pass 1 after a new width or border style and 2 after a new height.
    if (const auto &f = mainwin::menuCmdHooks().Mci_Window_Put)
        f(mark);
}

PageRecord &curPage()
{
    // Screen and page are checked before they index the layout. The result refers into the layout,
    // so it must be fetched again after anything that may run other code, such as a dialog.
    LayoutState &lay = layout();
    checkScreen(lay.Cur_Screen);
    checkPage(lay.Cur_Page);
    return lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen);
}

// The window frame edits the current window only while the page has it.
bool hasWindow()
{
    // Cur_Win counts from 0: on a page with 2 windows, 0 and 1 pass and 2 does not.
    const LayoutState &lay = layout();
    return lay.Cur_Win >= 0 && lay.Cur_Win < lay.Page_WinCount(lay.Cur_Page, lay.Cur_Screen);
}

bool hasItem()
{
    // Needs a current window holding at least one item, and an item number within the slots of one
    // window.
    const LayoutState &lay = layout();
    return hasWindow() && lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, lay.Cur_Screen) >= 1 &&
           lay.Cur_File >= 0 && lay.Cur_File < ItemsPerWin;
}

// The number of a box: the number at the start of its text, rounded half
// to even; beyond `bits` bits it is refused.
int64_t boxNumber(const QString &text, int bits = 32)
{
    // Half to even means 2.5 gives 2 and 3.5 gives 4. With 16 bits, 40000 lies above 32767 and
    // throws. Callers convert before they write, so a refused number leaves the record as it was.
    const double v = roundHalfEven(textValue(text));
    const double lo = bits == 16 ? double(std::numeric_limits<int16_t>::min())
                                 : double(std::numeric_limits<int32_t>::min());
    const double hi = bits == 16 ? double(std::numeric_limits<int16_t>::max())
                                 : double(std::numeric_limits<int32_t>::max());
    if (v < lo || v > hi)
        throw std::runtime_error(T(kTextTooLarge).arg(text.trimmed()).toUtf8().toStdString());
    return int64_t(v);
}

// Writes a number held within 0 .. the field's largest value (or `top`).
void writeHeld(QString &s, NumField f, int64_t v, int64_t top = -1)
{
    // The default top of -1 means that no extra limit is applied.
    if (top >= 0)
        v = std::min(v, top);
    setColumns(s, f.col, f.width, zeroPadded(v, f.width));
}

QString plain(int32_t v)
{
    return QString::number(v);
}

// A time picker's value from a time field: a text sorting after "24", an
// empty, blank or unreadable time gives midnight.
QTime pickerTime(const QString &pageInfo, TimeField f)
{
    // The comparison is between texts, so "24:00:00", being longer than "24", sorts after it and
    // gives midnight, while "23:59:59" goes on to be read as a time.
    const QString t = columns(pageInfo, f.col, f.width);
    if (t > QStringLiteral("24"))
        return QTime(0, 0);
    const QTime v = readField(pageInfo, f);
    return v.isValid() ? v : QTime(0, 0);
}

QString menuCaption(const QString &array, int index)
{
    const auto &f = optMode().hooks.Menu_Caption;
    // A missing hook or a negative index gives an empty caption, so loading works without the main
    // window's menus.
    return f && index >= 0 ? f(array, int16_t(index)) : QString();
}

QString picTip(const QString &winPic)
{
    if (winPic.isEmpty())
        return T(521);
    // The first three characters of the picture text are a number. Below 2, the rest of the text
    // is the tip; from 2 on, the tip is text 521 followed by the number.
    const int32_t n = int32_t(textValue(winPic.left(3)));
    return n < 2 ? winPic.mid(3) : T(521) + QString::number(n);
}

// Fills the page part of the view. Pages numbered above the screen's page count are special pages:
// they get fixed names and a locked title, and the third of them shows the insert-time frame
// instead of the play-mode frame.
void loadPage(OptModeView &v)
{
    LayoutState &lay = layout();
    PageRecord &rec = curPage();
    const int16_t pc = lay.Screen_PageCount(lay.Cur_Screen);
    const int16_t p = lay.Cur_Page;
    // A short record is padded to its full width first, so that every column read or written below
    // exists.
    if (rec.PageInfo.size() < lay.Page_InfoWidth[0])
        fillTo(rec.PageInfo, lay.Page_InfoWidth[0]);
    const QString &pi = rec.PageInfo;

    v.TextPageNo = readField(pi, PageInfoCol::Title);
    // The title field is filled up with blanks, which must not appear in the edit box.
    while (v.TextPageNo.endsWith(u' '))
        v.TextPageNo.chop(1);
    v.ComboPageNo_Visible = {false, false, false};
    v.OptPageNo = pagePlayMode(pi);
    // Mode 1 shows the seconds box, mode 2 neither box nor label, and any other mode the count and
    // hold-seconds boxes. playMode makes the same choice after an edit, so both places must change
    // together.
    if (v.OptPageNo == 1) {
        v.LabelNo1_Visible = true;
        v.LabelNo1 = T(522);
        v.ComboPageNo_Visible[2] = true;
    } else if (v.OptPageNo == 2) {
        v.LabelNo1_Visible = false;
    } else {
        v.LabelNo1_Visible = true;
        v.LabelNo1 = T(509);
        v.ComboPageNo_Visible[0] = v.ComboPageNo_Visible[1] = true;
    }
    v.ComboPageNo[0] = plain(readFieldAtLeast1(pi, PageInfoCol::Count));
    v.ComboPageNo[1] = plain(readField(pi, PageInfoCol::HoldSeconds));
    v.ComboPageNo[2] = plain(readField(pi, PageInfoCol::Seconds));
    v.SSCheckPageNo[0] = readField(pi, PageInfoCol::TopFixedShown);
    v.SSCheckPageNo[1] = readField(pi, PageInfoCol::BottomBackShown);
    // The first special page cannot switch its own top layer, nor the second its own bottom one.
    v.SSCheckPageNo_Enabled[0] = p != pc + 1;
    v.SSCheckPageNo_Enabled[1] = p != pc + 2;

    v.TextPageNo_Locked = p > pc;
    if (p > pc) {
        static constexpr int32_t names[4] = {435, 436, 437, 438};
        const int off = p - pc;
        // With 5 normal pages, page 6 takes text 435 and page 9 text 438; a page further out gets
        // an empty title.
        v.TextPageNo = off <= 4 ? T(names[off - 1]) : QString();
    }

    if (p == pc + 3) {
        v.FrameNo0_Visible = false;
        v.FrameNo1_Visible = true;
        v.DTPickerNo[0] = pickerTime(pi, PageInfoCol::InsertTime);
        int32_t n = readField(pi, PageInfoCol::InsertEvery);
        // An interval outside its list of 0 to 20 is shown as 0.
        if (n < 0 || n > 20)
            n = 0;
        v.ComboPageNo[3] = plain(n);
        // The second time picker applies only when no interval is set.
        v.DTPickerNo1_Enabled = n == 0;
        v.DTPickerNo[1] = pickerTime(pi, PageInfoCol::InsertPageTime);
    } else {
        v.FrameNo0_Visible = true;
        v.FrameNo1_Visible = false;
    }

    OptModeState &st = optMode();
    const int16_t wins = lay.Page_WinCount(p, lay.Cur_Screen);
    // The list is rebuilt only when the number of windows differs from the one it was built for.
    // Setting Mode_ListWins to -1 forces this, as a change of language needs.
    if (wins != st.Mode_ListWins) {
        // The "none" entry comes first, so a list position equals the window number: 3 windows
        // give none, 01, 02, 03.
        v.ComboWin2_List = QStringList{T(534)};
        for (int i = 1; i <= wins; ++i)
            v.ComboWin2_List << QString::number(i).rightJustified(2, u'0');
        st.Mode_ListWins = wins;
    }
    int32_t main = readField(rec.PageInfo, PageInfoCol::MainWindow);
    // A main window the page does not have is set back to none in the record as well as in the
    // view. With 3 windows the list has 4 entries, so 4 is already out of range.
    if (main < 0 || main > v.ComboWin2_List.size() - 1) {
        main = 0;
        writeField(rec.PageInfo, PageInfoCol::MainWindow, 0);
    }
    v.ComboWin2 = int16_t(main);

    const int32_t timing = readField(rec.PageInfo, PageInfoCol::Timing);
    // Picks the tool bar image: timing 0 gives 8, 1 gives 10 and any other value 9.
    v.TimingImage = timing == 0 ? 8 : timing == 1 ? 10 : 9;
}

// Fills the window part of the view from the current window's columns. OptMode_LIST_UpDn calls it
// only when the page has at least one window.
void loadWindow(OptModeView &v)
{
    const LayoutState &lay = layout();
    const PageRecord &rec = lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen);
    const int w = lay.Cur_Win;
    checkWin(w);
    v.TextWin = {plain(rec.WinLeft(w)), plain(rec.WinTop(w)), plain(rec.WinWidth(w)),
                 plain(rec.WinHeight(w))};
    const QString &wi = rec.WinInfo(w);
    v.CheckWin[0] = readField(wi, NumField{WinInfoCol::Wait.col, 1}) == 1;
    // A border style or picture mode outside its list shows the first entry.
    int32_t border = readField(wi, WinInfoCol::BorderStyle);
    if (border < 0 || border > 4)
        border = 0;
    v.ComboWin0 = int16_t(border);
    // Style 0 has no border, so the controls that depend on one are hidden.
    v.Border_Visible = border != 0;
    v.CmdWinColor = {readField(wi, WinInfoCol::BorderColour), readField(wi, WinInfoCol::BackColour)};
    v.ComboWin3 = plain(readField(wi, WinInfoCol::Corner));
    v.ComboWin4 = plain(readFieldAtLeast1(wi, WinInfoCol::LineWidth));
    v.CheckWin[2] = readField(wi, WinInfoCol::DisplayConversion);
    int32_t mode = readField(wi, WinInfoCol::PictureMode);
    if (mode < 0 || mode > 4)
        mode = 0;
    v.ComboWin1 = int16_t(mode);
    const QString &pic = rec.WinPic(w);
    // The picture mode has a meaning only when a picture is set.
    v.ComboWin1_Enabled = !pic.isEmpty();
    v.SSCmdPic_Tip = picTip(pic);
    v.SspWinPic = v.SSCmdPic_Tip;
}

void loadItem(OptModeView &v)
{
    const LayoutState &lay = layout();
    const PageRecord &rec = lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen);
    const int w = lay.Cur_Win;
    // Item and window number together give one slot in the page record, and that slot is checked
    // before use.
    const int k = itemSlot(lay.Cur_File, w);
    checkItem(k);
    const bool items = lay.Win_FileCount(w, lay.Cur_Page, lay.Cur_Screen) > 0;
    v.ComboMode_Enabled = {items, items, items, items};
    v.Move_Enabled = {items, items, false};
    v.CheckWin1_Enabled = items;
    const QString &fm = rec.FileMove(k);
    v.ComboMode[0] = plain(readField(fm, FileMoveCol::Speed));
    v.ComboMode[1] = plain(readFieldAtLeast1(fm, FileMoveCol::Pixels));
    v.ComboMode[2] = plain(readFieldAtLeast1(fm, FileMoveCol::PlayCount));
    v.ComboMode[3] = plain(readField(fm, FileMoveCol::Stay));
    // An empty window still shows the numbers of its slot, but its controls are disabled and the
    // captions and check box below keep their old values.
    if (!items)
        return;
    const int32_t code = readField(fm, FileMoveCol::Entry);
    // The entry effect is a family times 100 plus a variant: 312 shows entry 3 of I_EDIT_IN
    // followed by entry 12 of I_EDIT_IN3.
    const int32_t family = code / 100, variant = code % 100;
    const QString head = menuCaption(QStringLiteral("I_EDIT_IN"), family);
    if (family >= 1 && family <= 7)
        v.Move_Caption[0] = head + menuCaption(QStringLiteral("I_EDIT_IN%1").arg(family), variant);
    else if (family == 0 && variant < 21)
        v.Move_Caption[0] = head + menuCaption(QStringLiteral("I_EDIT_IN0"), variant);
    else if (family == 0)
        v.Move_Caption[0] = head + menuCaption(QStringLiteral("I_EDIT_IN0_IN0"), variant - 21);
    else
        v.Move_Caption[0] = QString();
    v.Move_Caption[1] = menuCaption(QStringLiteral("I_EDIT_ADD"), readField(fm, FileMoveCol::Display));
    v.CheckWin[1] = readField(fm, NumField{FileMoveCol::ClearFirst.col, 1}) == 1;
    static const QStringList hosted{QStringLiteral("07"), QStringLiteral("08"), QStringLiteral("09"),
                                    QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("15")};
    // Items of the listed kinds have the two effect buttons and the speed and pixel boxes
    // disabled; play count and stay remain open.
    const bool effects = !hosted.contains(lay.Cur_FileKind);
    v.Move_Enabled[0] = v.Move_Enabled[1] = effects;
    v.ComboMode_Enabled[0] = v.ComboMode_Enabled[1] = effects;
}

// ---- Edits -------------------------------------------------------------------------

void editPage(OptCtl c, int16_t i, OptEvent e, const QString &value)
{
    // Writes one page control into PageInfo. Cases that end with break reach modified at the end;
    // an index outside its range returns first and leaves the screen unmarked.
    OptModeView &v = optMode().view;
    LayoutState &lay = layout();
    PageRecord &rec = curPage();
    QString &pi = rec.PageInfo;
    switch (c) {
    case OptCtl::TextPageNo: {
        v.TextPageNo = value;
        writeField(pi, PageInfoCol::Title, value);
        const QString key = Tree_PageKey(lay.Cur_Page);
        // The title is read back from its fixed-width field, so the tree shows what the record
        // kept and not what was typed.
        QString title = readField(pi, PageInfoCol::Title);
        while (title.endsWith(u' '))
            title.chop(1);
        // The page number in two digits comes before the title: page 3 titled News becomes 03News.
        const QString text = QString::number(lay.Cur_Page).rightJustified(2, u'0') + title;
        for (TreeNode &n : treeModel().pageNodes)
            if (n.key == key)
                n.text = text;
        if (const auto &f = optMode().hooks.PageNode_Text)
            f(key, text);
        break;
    }
    case OptCtl::ComboPageNo: {
        if (i < 0 || i > 3)
            return;
        // Converted before anything is stored, so a refused number changes neither view nor
        // record.
        const int64_t n = boxNumber(value);
        v.ComboPageNo[size_t(i)] = value;
        static constexpr NumField fields[4] = {PageInfoCol::Count, PageInfoCol::HoldSeconds,
                                               PageInfoCol::Seconds, PageInfoCol::InsertEvery};
        writeHeld(pi, fields[i], n);
        // An interval of 0 opens the second time picker again, and the window has to be told
        // because another control changes.
        if (i == 3) {
            v.DTPickerNo1_Enabled = n == 0;
            changed();
        }
        break;
    }
    case OptCtl::SSCheckPageNo: {
        if (i < 0 || i > 1)
            return;
        const bool on = value == u"1";
        v.SSCheckPageNo[size_t(i)] = on;
        writeField(pi, i == 0 ? PageInfoCol::TopFixedShown : PageInfoCol::BottomBackShown, on);
        modified();
        // While nothing is playing, the whole screen is shown again, because these layers reach
        // beyond the edited page. The return follows since modified has already been called.
        if (sys().Play_State == 0)
            if (const auto &f = mainwin::view().QM_Program_Screen_Show)
                f(lay.Cur_Screen);
        return;
    }
    case OptCtl::ComboWin: { // (2) main play window, a list position
        const int64_t n = boxNumber(value);
        v.ComboWin2 = int16_t(std::clamp<int64_t>(n, 0, 99));
        writeHeld(pi, PageInfoCol::MainWindow, n);
        break;
    }
    case OptCtl::DTPickerNo: {
        if (i < 0 || i > 1)
            return;
        const QTime t =
            value.trimmed().isEmpty() ? QTime() : QTime::fromString(value, QStringLiteral("HH:mm:ss"));
        // An empty or unreadable time shows as midnight, but the field is given the invalid time
        // itself, which keeps "no time" distinct from 00:00:00.
        v.DTPickerNo[size_t(i)] = t.isValid() ? t : QTime(0, 0);
        writeField(pi, i == 0 ? PageInfoCol::InsertTime : PageInfoCol::InsertPageTime, t);
        break;
    }
    default:
        return;
    }
    (void)e;
    modified();
}

void playMode(int16_t i)
{
    SysGlobals &g = sys();
    // Ignored during a load, when the radio buttons are being set by the program.
    if (g.Sys_Loading == 0 || i < 0 || i > 2)
        return;
    // Set to 0 for the length of the change, so that signals from the controls being switched are
    // dropped by the loading guard.
    g.Sys_Loading = 0;
    trapped([&] {
        OptModeView &v = optMode().view;
        v.ComboPageNo_Visible = {false, false, false};
        // The mode takes a single column, so the index from 0 to 2 is written as one digit.
        setColumns(curPage().PageInfo, PageInfoCol::PlayMode.col, 1, QString::number(i));
        v.OptPageNo = i;
        if (i == 0) {
            v.LabelNo1_Visible = true;
            v.LabelNo1 = T(509);
            v.ComboPageNo_Visible[0] = v.ComboPageNo_Visible[1] = true;
        } else if (i == 1) {
            v.LabelNo1_Visible = true;
            v.LabelNo1 = T(522);
            v.ComboPageNo_Visible[2] = true;
        } else {
            v.LabelNo1_Visible = false;
        }
        modified();
    });
    // Set back after trapped, hence also when the write failed, and before the window is
    // refreshed.
    g.Sys_Loading = -1;
    changed();
}

void editWindow(OptCtl c, int16_t i, const QString &value)
{
    // The controls may send a change while the page has no such window; it is then ignored.
    if (!hasWindow())
        return;
    OptModeView &v = optMode().view;
    const LayoutState &lay = layout();
    PageRecord &rec = curPage();
    QString &wi = rec.WinInfo(lay.Cur_Win);
    switch (c) {
    case OptCtl::ComboWin:
        if (i == 0) {
            // Held to the five styles, so 7 becomes 4; a number beyond 32 bits is refused with a
            // message before that.
            const int64_t n = std::clamp<int64_t>(boxNumber(value), 0, 4);
            writeHeld(wi, WinInfoCol::BorderStyle, n);
            v.ComboWin0 = int16_t(n);
            v.Border_Visible = n != 0;
            modified();
            // The border affects the room inside the window, so the size is refreshed before the
            // redraw. The final changed call shows or hides the border's own controls.
            sizeRefresh(1);
            redraw();
            changed();
        } else if (i == 1) {
            const int64_t n = std::clamp<int64_t>(boxNumber(value), 0, 4);
            writeHeld(wi, WinInfoCol::PictureMode, n);
            v.ComboWin1 = int16_t(n);
            modified();
            redraw();
        } else if (i == 3 || i == 4) {
            // These two boxes accept only 16-bit numbers: 40000 gives the message and leaves the
            // record alone. The view keeps the text as it was typed.
            const int64_t n = boxNumber(value, 16);
            writeHeld(wi, i == 3 ? WinInfoCol::Corner : WinInfoCol::LineWidth, n);
            (i == 3 ? v.ComboWin3 : v.ComboWin4) = value;
            modified();
            redraw();
        }
        return;
    case OptCtl::CheckWin: {
        const bool on = value == u"1";
        if (i == 0) {
            writeField(wi, WinInfoCol::Wait, on);
            v.CheckWin[0] = on;
            modified();
        } else if (i == 2) {
            writeField(wi, WinInfoCol::DisplayConversion, on);
            v.CheckWin[2] = on;
            modified();
            redraw();
        }
        return;
    }
    case OptCtl::CmdWinColor: {
        if (i < 0 || i > 1)
            return;
        // Carries the present colour into the picker and the answer back out. The background also
        // passes its gradient shape, sequence and direction, which are written back together with
        // the colour.
        OptColorPick pick;
        if (i == 0) {
            pick.Color_Value = readField(wi, WinInfoCol::BorderColour);
            pick.Color_Flag = 1;
        } else {
            pick.Color_Value = readField(wi, WinInfoCol::BackColour);
            pick.Color_Mode = int16_t(readField(wi, WinInfoCol::GradientShape));
            pick.Color_Show = int16_t(readField(wi, WinInfoCol::GradientSequence));
            pick.Color_Check = int16_t(readField(wi, WinInfoCol::GradientReverse));
        }
        const auto &show = optMode().hooks.LIST_Show;
        // Without a picker, or when it returns false, nothing is written and the screen is not
        // marked.
        if (!show || !show(pick))
            return;
        // The window's WinInfo again: the picker runs the event loop.
        QString &after = curPage().WinInfo(lay.Cur_Win);
        if (i == 0) {
            writeField(after, WinInfoCol::BorderColour, pick.Color_Value);
        } else {
            writeField(after, WinInfoCol::BackColour, pick.Color_Value);
            writeHeld(after, WinInfoCol::GradientShape, pick.Color_Mode);
            writeHeld(after, WinInfoCol::GradientSequence, pick.Color_Show);
            writeHeld(after, WinInfoCol::GradientReverse, pick.Color_Check);
        }
        v.CmdWinColor[size_t(i)] = pick.Color_Value;
        modified();
        redraw();
        changed();
        return;
    }
    default:
        return;
    }
}

void backgroundPicture()
{
    if (!hasWindow())
        return;
    const auto &choose = mainwin::menuCmdHooks().QM_FileChoose;
    if (!choose)
        return;
    const LayoutState &lay = layout();
    const QString filter = mainwin::File_PictureFilter(T(548));
    const QString old = curPage().WinPic(lay.Cur_Win);
    // The chooser is given the old picture text, and the same text coming back means there is
    // nothing to change.
    const QString answer = choose(filter, T(549), old);
    if (answer == old)
        return;
    OptModeView &v = optMode().view;
    // The record is fetched again, since the chooser may have run other code in between.
    curPage().WinPic(lay.Cur_Win) = answer;
    v.SSCmdPic_Tip = picTip(answer);
    // An empty answer removes the picture and so disables the picture mode.
    v.ComboWin1_Enabled = !answer.isEmpty();
    v.SspWinPic = v.SSCmdPic_Tip;
    modified();
    redraw();
    changed();
}

// The rectangle cells of the current window: left, top, width, height.
int32_t &rectCell(int16_t i)
{
    PageRecord &rec = curPage();
    const int w = layout().Cur_Win;
    // Callers pass 0 to 3. Anything else would land on the height, so the index has to be checked
    // before this call.
    switch (i) {
    case 0:
        return rec.WinLeft(w);
    case 1:
        return rec.WinTop(w);
    case 2:
        return rec.WinWidth(w);
    default:
        return rec.WinHeight(w);
    }
}

int64_t rectNumber(const QString &text)
{
    // Unlike boxNumber, a number too large is held at the 32-bit limit instead of being refused.
    const double v = roundHalfEven(textValue(text));
    return int64_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

void rectCommit(int16_t i)
{
    // Takes the typed text of one rectangle box into the record. Typing sets only the view and the
    // Win_TextEdited flag; the record, the redraw and the size refresh wait for this call.
    OptModeState &st = optMode();
    if (st.Win_TextEdited == 0 || !hasWindow())
        return;
    // Cleared first, so a second commit, for example on losing the focus after Enter, does
    // nothing.
    st.Win_TextEdited = 0;
    int64_t v = rectNumber(st.view.TextWin[size_t(i)]);
    // A width or height must be positive: 0 or -5 becomes 16 in both box and record. Left and top
    // may be 0 or negative.
    if ((i == 2 || i == 3) && v <= 0) {
        v = 16;
        st.view.TextWin[size_t(i)] = QStringLiteral("16");
        changed();
    }
    rectCell(i) = int32_t(v);
    // Moving a window keeps mark at 0 and needs no size refresh; a new width gives 1 and a new
    // height 2.
    int16_t mark = 0;
    if (i == 2)
        mark = 1;
    else if (i == 3)
        mark = 2;
    modified();
    redraw();
    if (mark > 0)
        sizeRefresh(mark);
}

void rectType(int16_t i, const QString &text)
{
    OptModeState &st = optMode();
    st.view.TextWin[size_t(i)] = text;
    // Text set by a load does not count as an edit, so a later commit cannot write it back.
    if (sys().Sys_Loading != 0)
        st.Win_TextEdited = 1;
}

void spin(int16_t i, bool up)
{
    if (!hasWindow())
        return;
    OptModeState &st = optMode();
    const int64_t v = rectNumber(st.view.TextWin[size_t(i)]);
    int64_t next;
    if (!up) {
        // Stepping down stops at 0. For width and height, a step from 1 to 0 is then turned into
        // 16 by rectCommit.
        if (v == 0)
            return;
        next = v - 1;
    } else {
        next = v + 1;
        const mainwin::ConfigState &c = mainwin::cfg();
        // The partner of the edited value: left is added to width and top to height, in either
        // direction, so the far edge stays on the screen. On a screen 1920 wide, a window of width
        // 300 at left 1620 cannot move on, as 1621 + 300 is 1921.
        const int64_t other = i == 0   ? rectCell(2)
                              : i == 1 ? rectCell(3)
                              : i == 2 ? rectCell(0)
                                       : rectCell(1);
        const int64_t limit = (i == 0 || i == 2) ? c.Cur_ScreenWidth : c.Cur_ScreenHeight;
        if (next + other > limit)
            return;
    }
    // Goes the same way as typing: rectType sets the edited flag that rectCommit requires, and the
    // new number is shown in between.
    rectType(i, QString::number(next));
    changed();
    rectCommit(i);
}

void editItem(int16_t i, const QString &value)
{
    if (i < 0 || i > 3 || !hasItem())
        return;
    const LayoutState &lay = layout();
    // Converted before the record is touched, so a refused number leaves it unchanged.
    const int64_t n = boxNumber(value);
    QString &fm = curPage().FileMove(itemSlot(lay.Cur_File, lay.Cur_Win));
    // The slot's text may be shorter than its full width; it is padded so that the columns exist
    // before they are written.
    fillTo(fm, lay.File_InfoWidth[1]);
    static constexpr NumField fields[4] = {FileMoveCol::Speed, FileMoveCol::Pixels, FileMoveCol::PlayCount,
                                           FileMoveCol::Stay};
    writeHeld(fm, fields[i], n);
    optMode().view.ComboMode[size_t(i)] = value;
    modified();
}

void clearFirst(const QString &value)
{
    if (!hasItem())
        return;
    const LayoutState &lay = layout();
    QString &fm = curPage().FileMove(itemSlot(lay.Cur_File, lay.Cur_Win));
    fillTo(fm, lay.File_InfoWidth[1]);
    const bool on = value == u"1";
    writeField(fm, FileMoveCol::ClearFirst, on);
    optMode().view.CheckWin[1] = on;
    modified();
}

// Opens the effect menu under a button of the third frame. The face of the button opens the whole
// menu at its left; the arrow opens it further right and, for button 1, goes straight to the
// current effect's family.
void effectButton(int16_t button, OptEvent e)
{
    if (!hasItem())
        return;
    const auto &popup = optMode().hooks.Menu_Popup;
    if (!popup)
        return;
    // The offsets below are for arrangement 0; this adds how far the third frame has moved in the
    // other two.
    const QPoint off = OptMode_MenuOffset();
    if (button == 1 || button == 2) {
        const int y = off.y() + (button == 1 ? 83 : 118);
        const int x = e == OptEvent::Arrow ? off.x() + 85 : off.x() + 10;
        QString array = button == 1 ? QStringLiteral("I_EDIT_IN") : QStringLiteral("I_EDIT_ADD");
        if (button == 1 && e == OptEvent::Arrow) {
            const LayoutState &lay = layout();
            const int32_t code = readField(
                lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).FileMove(itemSlot(lay.Cur_File, lay.Cur_Win)),
                FileMoveCol::Entry);
            // Only the family's submenu; a code without a family opens the whole menu.
            if (code != 0 && code / 100 <= 7)
                array = QStringLiteral("I_EDIT_IN%1").arg(code / 100);
        }
        popup(array, QPoint(x, y));
    }
}

void toolbarPlay(int16_t button)
{
    // Hands each button to its hook. A hook that is not filled makes the button do nothing, and so
    // do numbers without a case, such as 4.
    const OptModeHooks &h = optMode().hooks;
    auto call1 = [](const std::function<void(int16_t)> &f, int16_t a) {
        if (f)
            f(a);
    };
    switch (button) {
    case 1:
        call1(h.SSCmdPlay_Click, 2);
        break;
    case 2:
        call1(h.SSCmdPlay_Click, 3);
        break;
    case 3:
        call1(h.SSCmdPlay_Click, 1);
        break;
    case 5:
        if (h.IDD_QM_Apply)
            h.IDD_QM_Apply();
        break;
    case 6:
        call1(h.IDD_ModeTime, 0);
        break;
    case 7:
        call1(h.IDD_ModePage, 0);
        break;
    case 8: {
        const LayoutState &lay = layout();
        // The special pages above the page count have a help text of their own.
        if (h.Help_Info)
            h.Help_Info(T(lay.Cur_Page > lay.Screen_PageCount(lay.Cur_Screen) ? 10033 : 10005));
        break;
    }
    case 11:
    case 12:
    case 13: {
        // Buttons 11 to 13 choose arrangements 0 to 2. The workspace size kept by the last
        // OptMode_PageMode_Show is used again, since the model cannot measure the window.
        mainwin::cfg().Opt_ModeLayout = int16_t(button - 11);
        const OptModeState &st = optMode();
        OptMode_PageMode_Show(st.Main_WidthTw, st.Main_HeightTw);
        break;
    }
    default:
        break;
    }
}

QStringList numbers(int from, int to, int step = 1)
{
    QStringList out;
    for (int n = from; n <= to; n += step)
        out << QString::number(n);
    return out;
}

} // namespace

OptModeState &optMode()
{
    return ctx().get<OptModeState>();
}

QString OptModeTexts::get(const QString &control) const
{
    // A plain search in which the first entry of a name wins; an unknown name gives an empty text.
    for (const auto &e : entries)
        if (e.first == control)
            return e.second;
    return QString();
}

OptModeTexts OptMode_Texts()
{
    OptModeTexts t;
    auto add = [&](const char *name, const QString &text) {
        t.entries.append({QString::fromLatin1(name), text});
    };
    add("Caption", T(501));
    // Text numbers by button from 1; the 0 for button 4 means it has no tip, and the loop leaves
    // it out.
    const int32_t play[8] = {530, 558, 533, 0, 554, 2010, 1901, 303};
    for (int b = 1; b <= 8; ++b)
        if (play[b - 1])
            t.entries.append({QStringLiteral("ToolbarPlay%1").arg(b), T(play[b - 1])});
    add("ToolbarPlay8_1", T(564));
    add("ToolbarPlay8_2", T(565));
    add("ToolbarPlay8_3", T(566));
    for (int i = 0; i < 3; ++i) {
        // Tab and frame share a caption: 502, 503 and 504 for the three pages.
        t.entries.append({QStringLiteral("OptPage%1").arg(i), T(502 + i)});
        t.entries.append({QStringLiteral("FramePage%1").arg(i), T(502 + i)});
    }
    add("ToolbarMode_Move1", T(524));
    add("ToolbarMode_Move2", T(525));
    add("ToolbarMode_Move3", T(552));
    add("LabelNo0", T(505));
    add("FrameNo0", T(506));
    add("FrameNo1", T(506));
    add("OptPageNo0", T(507));
    add("OptPageNo1", T(508));
    add("OptPageNo2", T(560));
    add("LabelNo1", T(509));
    add("SSCheckPageNo0", T(510));
    add("SSCheckPageNo1", T(511));
    add("LabelNo10", T(561));
    add("LabelNo11", T(562));
    add("DTPickerNo0", T(2762));
    add("DTPickerNo1", T(2762));
    add("LabelNo2", T(563));
    add("ComboPageNo3", T(563));
    add("LabelNo4", T(512));
    add("LabelNo5", T(513));
    add("TextWin0", T(514));
    add("TextWin1", T(515));
    add("TextWin2", T(516));
    add("TextWin3", T(517));
    add("CmdWinColor1", T(518));
    add("ComboWin0", T(519));
    add("CmdWinColor0", T(520));
    add("SSCmdPic", T(521));
    add("ComboWin1", T(723));
    add("ComboWin3", T(594) + u'%');
    add("ComboWin4", T(593));
    add("ComboMode0", T(526));
    add("ComboMode1", T(551));
    add("LabelNo3", T(550));
    add("CheckWin0", T(529));
    add("CheckWin1", T(553));
    add("CheckWin2", T(595));
    add("LabelNo6", T(556));
    add("LabelNo7", T(527));
    add("LabelNo8", T(555));
    add("ComboWin2", T(559));
    add("LabelNo9", T(559));
    add("CmdMode2", T(212));
    add("CmdMode3", T(213));
    return t;
}

QStringList OptMode_StaySecondsList()
{
    QStringList out = numbers(0, 59);
    // The minutes and hours in brackets are for the reader only: an entry such as 120(2m) is
    // stored as 120, because boxNumber takes the number at the start of the text.
    for (int s = 60; s <= 3540; s += 60)
        out << QStringLiteral("%1(%2m)").arg(s).arg(s / 60);
    for (int s = 3600; s <= 86400; s += 3600)
        out << QStringLiteral("%1(%2h)").arg(s).arg(s / 3600);
    out << QStringLiteral("999999");
    return out;
}

QStringList OptMode_List(OptCtl control, int16_t index)
{
    // Gives the fixed choices of a combo box. The main-window list, ComboWin 2, depends on the
    // page and is built by loadPage, so here it is empty, like any unknown control or index.
    QStringList out;
    if (control == OptCtl::ComboWin) {
        switch (index) {
        case 0:
            for (int32_t n : {534, 535, 536, 537, 538})
                out << T(n);
            return out;
        case 1:
            for (int32_t n : {539, 540, 541, 542, 523})
                out << T(n);
            return out;
        case 3:
            return numbers(0, 100, 5);
        case 4:
            return numbers(1, 30);
        default:
            return out;
        }
    }
    if (control == OptCtl::ComboMode) {
        switch (index) {
        case 0:
            // Words are joined directly to the end values of the scale. The pixel list below
            // carries the same two words at opposite ends.
            out << QStringLiteral("0") + T(544) << numbers(1, 50) << numbers(60, 90, 10)
                << QStringLiteral("99") + T(543) << QStringLiteral("100");
            return out;
        case 1:
            out << QStringLiteral("1") + T(543) << numbers(2, 20) << numbers(30, 90, 10)
                << QStringLiteral("99") + T(544) << QStringLiteral("100");
            return out;
        case 2:
            return numbers(1, 50) << QStringLiteral("99") << QStringLiteral("999") << QStringLiteral("9999");
        case 3:
            return OptMode_StaySecondsList();
        default:
            return out;
        }
    }
    if (control == OptCtl::ComboPageNo) {
        switch (index) {
        case 0:
            return numbers(1, 50) << QStringLiteral("99");
        case 1:
            return numbers(0, 50) << QStringLiteral("99");
        case 2:
            return numbers(0, 999) << QStringLiteral("99999999");
        case 3:
            return numbers(0, 20);
        default:
            return out;
        }
    }
    return out;
}

void OptMode_StatusBarList_Info()
{
    OptModeState &st = optMode();
    st.view.Caption = T(501);
    st.Mode_ListWins = -1; // "none" of the main-window list in the new language
    changed();
}

void OptMode_LIST_UpDn()
{
    SysGlobals &g = sys();
    OptModeState &st = optMode();
    OptModeView &v = st.view;
    // From here until -1 is set again, signals from the controls are treated as the program's own
    // and dropped by the guarded handlers.
    g.Sys_Loading = 0;
    trapped([&] {
        LayoutState &lay = layout();
        loadPage(v);
        // A page without windows ends the load here; the window and item parts of the view keep
        // their earlier values.
        if (lay.Page_WinCount(lay.Cur_Page, lay.Cur_Screen) < 1)
            return;
        loadWindow(v);
        loadItem(v);
    });
    // Must come before OptPage_Click, which does nothing while this is 0.
    g.Sys_Loading = -1;
    const mainwin::ConfigState &c = mainwin::cfg();
    const int16_t tab = renderState().Cur_OptTab;
    // Tabs exist only in arrangement 0. At user level 0 the kept tab is applied only if it is 2;
    // with tab 0 or 1 the call is skipped.
    if (c.Opt_ModeLayout == 0 && !(c.Opt_UserLevel == 0 && tab != 2))
        OptPage_Click(tab);
    changed();
}

void OptPage_Click(int16_t index)
{
    if (sys().Sys_Loading == 0 || index < 0 || index > 2)
        return;
    OptModeView &v = optMode().view;
    // Choosing a tab also moves the selection level: 0 for the page tab, 1 for the window and
    // effect tabs.
    layout().Cur_SelLevel = index == 0 ? 0 : 1;
    v.Caption = T(545 + index);
    v.OptPage = index;
    renderState().Cur_OptTab = index;
    for (int k = 0; k < 3; ++k)
        v.FramePage_Visible[size_t(k)] = k == index;
    changed();
}

void OptMode_PageMode_Show(int32_t mainWidthTw, int32_t mainHeightTw)
{
    OptModeState &st = optMode();
    // Kept for the tool bar's arrangement buttons, which have no size of their own to pass.
    st.Main_WidthTw = mainWidthTw;
    st.Main_HeightTw = mainHeightTw;
    OptModeView &v = st.view;
    const int16_t arrangement = mainwin::cfg().Opt_ModeLayout;
    auto &f = v.FramePage;
    f[0] = QRect(f[0].left(), f[0].top(), kFrameWidth, kFrameHeight);
    switch (arrangement) {
    case 0:
        // All three frames lie on the same spot and the tabs decide which one shows. With a left
        // edge of 0 the width is (0 + 220 + 10) * 15 = 3450 twips.
        f[1].moveTo(f[0].topLeft());
        f[2].moveTo(f[0].topLeft());
        v.WidthTw = (f[0].left() + f[0].width() + 10) * 15;
        v.HeightTw = 3850;
        v.TopTw = 0;
        break;
    case 1:
        // Stacked downwards, each frame starting where the one before ends, so the order of the
        // loop matters: frame 2 needs the new place of frame 1.
        for (int i = 1; i <= 2; ++i)
            f[size_t(i)].moveTo(f[0].left(), f[size_t(i - 1)].top() + f[size_t(i - 1)].height());
        v.WidthTw = (f[0].left() + f[0].width() + 10) * 15;
        v.HeightTw = 8700;
        v.TopTw = 0;
        break;
    case 2:
        // Side by side with 2 pixels of overlap, so the second frame starts 218 pixels to the
        // right of the first.
        for (int i = 1; i <= 2; ++i)
            f[size_t(i)].moveTo(f[size_t(i - 1)].left() + f[size_t(i - 1)].width() - 2, f[0].top());
        v.WidthTw = 10000;
        v.HeightTw = 3400;
        // This wide form sits near the bottom: a workspace 12000 twips high gives 12000 - 3400 -
        // 2000 = 6600.
        v.TopTw = mainHeightTw - 3400 - 2000;
        break;
    default:
        break;
    }
    // Docks at the right with 200 twips to spare, and needs the width set above: 15000 - 3450 -
    // 200 = 11350.
    v.LeftTw = mainWidthTw - v.WidthTw - 200;
    if (arrangement != 0) {
        v.SspPage_Visible = false;
        v.FramePage_Visible = {true, true, true};
    } else {
        v.SspPage_Visible = true;
        const int16_t tab = renderState().Cur_OptTab;
        for (int k = 0; k < 3; ++k)
            v.FramePage_Visible[size_t(k)] = k == tab;
    }
    changed();
}

QPoint OptMode_ResizePlace(int32_t mainWidthTw, int32_t mainHeightTw)
{
    const OptModeView &v = optMode().view;
    const mainwin::ConfigState &c = mainwin::cfg();
    const QString &o = c.OptionString;
    // Uses the view's present width, so the arrangement should be applied before this place is
    // computed.
    const int32_t docked = mainWidthTw - v.WidthTw - 200;
    // Columns never written (a first start) keep the docked place.
    const QString leftText = columns(o, 20, 5), topText = columns(o, 25, 5);
    // The kept place is in pixels and goes no further right than the docked one. With a docked
    // place of 11350, a kept 300 gives 4500, while 900 would be 13500 and becomes 11350.
    const int32_t left =
        leftText.trimmed().isEmpty() ? docked : std::min(int32_t(textValue(leftText)) * 15, docked);
    int32_t top = topText.trimmed().isEmpty() ? v.TopTw : int32_t(textValue(topText)) * 15;
    // The wide arrangement is also held above the lower edge, by the same 2000 twips that docking
    // leaves.
    if (c.Opt_ModeLayout == 2)
        top = std::min(top, mainHeightTw - v.HeightTw - 2000);
    return QPoint(left, top);
}

QPoint OptMode_MenuOffset()
{
    const OptModeView &v = optMode().view;
    // The third frame starts lower in arrangement 1 and further right in arrangement 2. The 25 and
    // 5 pixels taken off are already contained in the menu positions that effectButton adds.
    switch (mainwin::cfg().Opt_ModeLayout) {
    case 1:
        return QPoint(0, v.FramePage[2].top() - 25);
    case 2:
        return QPoint(v.FramePage[2].left() - 5, 0);
    default:
        return QPoint(0, 0);
    }
}

void OptMode_Edit(OptCtl c, int16_t i, OptEvent e, const QString &value)
{
    // Handlers without the loading guard.
    switch (c) {
    case OptCtl::SSCmdPic:
        trapped([] { backgroundPicture(); });
        return;
    case OptCtl::CmdMode:
        if (const auto &f = optMode().hooks.Win_Place)
            f(i == 2 ? 3 : 5);
        return;
    case OptCtl::SpinWin:
        if (i >= 0 && i <= 3)
            trapped([&] { spin(i, e == OptEvent::Up); });
        return;
    case OptCtl::ToolbarMode_Move:
        trapped([&] { effectButton(i, e); });
        return;
    case OptCtl::ToolbarPlay:
        toolbarPlay(i);
        return;
    case OptCtl::OptPage:
        OptPage_Click(i);
        return;
    case OptCtl::OptPageNo:
        playMode(i);
        return;
    case OptCtl::TextWin:
        if (i < 0 || i > 3)
            return;
        // Every event other than Commit counts as typing: it keeps the text and leaves the record
        // alone until the commit.
        if (e == OptEvent::Commit)
            trapped([&] { rectCommit(i); });
        else
            rectType(i, value);
        return;
    default:
        break;
    }
    // The edits below would write the control's value into the record, so they are dropped while a
    // load is filling the controls.
    if (sys().Sys_Loading == 0)
        return;
    trapped([&] {
        switch (c) {
        case OptCtl::TextPageNo:
        case OptCtl::ComboPageNo:
        case OptCtl::SSCheckPageNo:
        case OptCtl::DTPickerNo:
            editPage(c, i, e, value);
            break;
        case OptCtl::ComboWin:
            // ComboWin 2, the main play window, is stored with the page; the other combo boxes of
            // this group belong to the current window.
            if (i == 2)
                editPage(c, i, e, value);
            else
                editWindow(c, i, value);
            break;
        case OptCtl::CheckWin:
            // CheckWin 1 is stored with the current item, the other two with the window.
            if (i == 1)
                clearFirst(value);
            else
                editWindow(c, i, value);
            break;
        case OptCtl::CmdWinColor:
            editWindow(c, i, value);
            break;
        case OptCtl::ComboMode:
            editItem(i, value);
            break;
        default:
            break;
        }
    });
}

} // namespace qm::editor
