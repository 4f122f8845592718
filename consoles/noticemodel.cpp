/*
 * Keeps one working notice page and carries its windows into the notice pages of the chosen target
 * screens. Notice_Build must fill the working page before Live_Insert has items to copy; the
 * target choice sets the screen range that insertion, paging, pausing and the tick walk through.
 * Live_Insert writes layout records first and then the play state tables, which the engine reads.
 * The functions share the NoticeState from notice(), and Live_Win in it decides which window an
 * action concerns.
 */
#include "consoles/noticemodel.h"

#include "consoles/warnbox.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/pagelist.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "render/layers.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm::consoles {

NoticeState &notice()
{
    return ctx().get<NoticeState>();
}

namespace {

// Texts of our own.
constexpr int Text_NoFile = 31900; // "没有文件！"

void warningBox(const QString &text, const QString &title)
{
    Console_WarningBox(notice().hooks.Error_Box, text, title);
}

// Runs a handler, its errors into the warning box with text 1 as title.
template <class F>
bool trapped(F &&f)
{
    // The handler's own result is passed on, and a trapped exception counts as false. Writes made
    // before the throw stay in place, so handlers should check before they change state.
    try {
        return f();
    } catch (const std::exception &e) {
        warningBox(QString::fromLocal8Bit(e.what()), QM_ProPlay_Lang_Text(1));
    }
    return false;
}

bool loading()
{
    // Zero is the value that means loading here; a nonzero Sys_Loading lets the target choice take
    // effect.
    return sys().Sys_Loading == 0;
}

int16_t screenCount()
{
    // The clamp keeps loops over screens inside 0 .. Max_Screen whatever the layout record holds.
    return std::clamp<int16_t>(layout().Screen_Count, 0, Max_Screen);
}

// The range of target screens, within the screens of the system.
int16_t rangeFirst()
{
    // Together with rangeLast this trims a stale range: a stored 1 .. 4 with two screens left
    // becomes 1 .. 2. Without screens it becomes 1 .. 0, and loops over it do not run.
    return std::max<int16_t>(notice().Live_ScreenFirst, 1);
}

int16_t rangeLast()
{
    return std::min<int16_t>(notice().Live_ScreenLast, screenCount());
}

int16_t noticePage(int16_t s)
{
    // The result moves with the screen's page count, 5 pages giving page 9, so it is worked out
    // anew at each use and a stored number goes stale when pages are added or removed.
    return int16_t(layout().Screen_PageCount(s) + 4);
}

// The screen's size in pixels.
QSize screenSize(int16_t s)
{
    checkScreen(s);
    const mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec.at(s);
    return QSize(r.Width, r.Height);
}

// Writes window `from` of the working page into window `to` of a page:
// window text, rectangle, background and the item texts of its items.
void copyWindow(const PageRecord &src, int16_t from, int16_t items, PageRecord &dst, int16_t to)
{
    // Items keep their number but change window: item 0 of window from lands in the slot of item 0
    // of window to. The loop also stops at ItemsPerWin, so a count too large cannot run into the
    // slots of the next window.
    const WinSlot &sw = src.peekWin(from);
    WinSlot &dw = dst.win(to);
    dw.WinInfo = sw.WinInfo;
    dw.WinLeft = sw.WinLeft;
    dw.WinTop = sw.WinTop;
    dw.WinWidth = sw.WinWidth;
    dw.WinHeight = sw.WinHeight;
    dw.WinPic = sw.WinPic;
    for (int16_t i = 0; i < items && i < ItemsPerWin; ++i)
        dst.item(itemSlot(i, to)) = src.peekItem(itemSlot(i, from));
}

void playAll()
{
    if (const auto &f = notice().hooks.Play_All)
        f();
    else
        mainwin::QM_Playing(0);
}

void screenKey(int16_t code, int16_t screen)
{
    if (const auto &f = notice().hooks.Screen_Key)
        f(code, screen);
    else
        QM_ProPlay_Screen_Play_Key(code, screen);
}

// A page turn of one screen; a screen showing a video notice keeps its page
// (the page list's stop check refuses the turn).
void pageTurn(int16_t s, bool forward)
{
    const NoticeHooks &nh = notice().hooks;
    // The first handler that is set takes the turn alone: the hook of this model, then that of the
    // play commands. The page list is used only when both are unset.
    if (const auto &f = forward ? nh.Page_Forward : nh.Page_Back) {
        f(s);
        return;
    }
    const PlayCmdHooks &h = playCmdHooks();
    if (const auto &f = forward ? h.SpinWordPage_SpinUp : h.SpinWordPage_SpinDown) {
        f(s);
        return;
    }
    // Selection and display follow only a turn that was accepted; after a refusal the screen is
    // left as it is.
    if (forward ? mainwin::PageList_TurnUp(s) : mainwin::PageList_TurnDown(s)) {
        mainwin::PageList_Select(s);
        QM_Program_Screen_Show(s);
    }
}

} // namespace

int Live_Slot(int16_t w)
{
    return itemSlot(notice().Live_File, w);
}

ItemTexts &Live_Item()
{
    // This item follows the focus, so a change of Live_Win between two calls yields another item,
    // unlike Live_T and Live_V, whose windows are fixed.
    return notice().Live_Page.item(Live_Slot(notice().Live_Win));
}

ItemTexts &Live_T()
{
    return notice().Live_Page.item(Live_Slot(Live_TextWin));
}

ItemTexts &Live_V()
{
    return notice().Live_Page.item(Live_Slot(Live_VideoWin));
}

void PlayLives_AddFile(int16_t kind)
{
    trapped([kind] {
        NoticeState &n = notice();
        const LayoutState &lay = layout();
        const int16_t w = n.Live_Win;
        checkWin(w);
        PageRecord &page = n.Live_Page;
        int16_t &count = n.Live_FileCount.at(size_t(w));
        // The count grows on each call while the item written is the one in slot Live_File, so a
        // repeated call overwrites the same item. Notice_Build therefore clears the counts first.
        count = std::min<int16_t>(int16_t(count + 1), ItemsPerWin);
        if (kind == 1) {
            page.WinLeft(w) = 0;
            page.WinTop(w) = 0;
            page.WinWidth(w) = mainwin::cfg().Cur_ScreenWidth;
            page.WinHeight(w) = 32;
        }
        ItemTexts &it = page.item(Live_Slot(w));
        // The texts are fixed-width records addressed by columns counted from 1. They start as
        // blanks of full width, so the fields set below land at their positions and the columns
        // between them stay blank.
        it.FileInfo = QString(lay.File_InfoWidth[0], u' ');
        it.FileMove = QString(lay.File_InfoWidth[1], u' ');
        it.FileFont = QString(lay.File_InfoWidth[2], u' ');
        // Kind 1 gives "01" + "0" + "00000001", which fills the eleven columns exactly.
        setColumns(it.FileInfo, 1, 11, zeroPadded(kind, 2) + QStringLiteral("0") + QStringLiteral("00000001"));
        setColumns(it.FileMove, 13, 4, QStringLiteral("0010"));
        // The height must be set before this point: the text window with 32 gets "023", a window
        // still at height 0 gets "012".
        const QString size = page.WinHeight(w) > 31 ? QStringLiteral("023") : QStringLiteral("012");
        // The fields add up to 20 + 3 + 4 + 8 + 8 + 3 + 8 = 54 columns. The size lands in columns
        // 21 to 23, where Live_Insert reads it back to find the height of the text line.
        setColumns(it.FileFont, 1, 54,
                   fixedWidth(lang().Sys_FontName.left(20), 20) + size + QStringLiteral("0000") +
                       QStringLiteral("000000FF") + QStringLiteral("00000001") + QStringLiteral("022") +
                       QStringLiteral("00000000"));
        switch (kind) {
        case 1:
            it.FileText = QM_ProPlay_Lang_Text(1007);
            it.FilePath.clear();
            setColumns(it.FileMove, 1, 4, QStringLiteral("0102"));
            break;
        case 3:
            it.FilePath.clear();
            break;
        case 7:
            it.FileTitle.clear();
            // Columns 31 to 38 of this zeroed stretch are the ones Live_Insert later refreshes
            // from the played item when a video ends.
            setColumns(it.FileInfo, 31, 24, QString(24, u'0'));
            setColumns(it.FileInfo, 55, 4, QStringLiteral("1000"));
            break;
        default:
            break;
        }
        return true;
    });
}

void Notice_Build()
{
    trapped([] {
        NoticeState &n = notice();
        LayoutState &lay = layout();
        n.Live_Screen = std::max<int16_t>(lay.Cur_Screen, 1);
        n.Live_ScreenFirst = 1;
        n.Live_ScreenLast = lay.Screen_Count;
        n.Live_Win = Live_TextWin;
        n.Live_File = 0;
        // Page and counts are emptied before items are added, so building again starts from zero
        // and not on top of the last build.
        n.Live_Page = PageRecord();
        n.Live_FileCount.fill(0);
        n.Live_WinCount = 3;
        PlayLives_AddFile(1);
        // PlayLives_AddFile works on the window in focus, so the focus is moved for each kind and
        // returned to the text line at the end.
        n.Live_Win = Live_VideoWin;
        PlayLives_AddFile(7);
        n.Live_Win = Live_PictureWin;
        PlayLives_AddFile(3);
        n.Live_Win = Live_TextWin;
        n.Live_Built = true;

        const int16_t s = n.Live_Screen;
        const int16_t p = noticePage(s);
        n.Live_NoticePage = p;
        // The page is copied as it stands, window 0 to window 0, without the mirrored numbering
        // that Live_Insert uses. It replaces the whole notice page of this one screen.
        lay.Page_WinCount(p, s) = n.Live_WinCount;
        for (int16_t w = 0; w < 3; ++w)
            lay.Win_FileCount(w, p, s) = n.Live_FileCount[size_t(w)];
        lay.Page_Rec(p, s) = n.Live_Page;
        return true;
    });
}

int32_t Live_TextHeight(double size)
{
    QFont font(QStringLiteral("Arial"));
    // Qt accepts only point sizes above zero, so a blank or zero size field is measured as 1
    // point.
    font.setPointSizeF(std::max(size, 1.0));
    return QFontMetrics(font).height() + 2;
}

int32_t Live_TextTop(int16_t place, int32_t screenHeight, int32_t h)
{
    switch (place) {
    case Live_PlaceTop:
        return 0;
    case Live_PlaceMiddle:
        // On a height of 1081 a line of 40 gives 520.5 and so 520; on 1083 it gives 521.5 and so
        // 522.
        return int32_t(roundHalfEven((double(screenHeight) - h) / 2.0));
    default:
        // An unknown place is treated as the bottom. A line taller than the screen gets a negative
        // top, so its upper part is cut off.
        return screenHeight - h;
    }
}

bool Live_Insert(int16_t action)
{
    return trapped([action] {
        NoticeState &n = notice();
        LayoutState &lay = layout();
        const int16_t w = n.Live_Win;
        if (w != Live_TextWin && w != Live_VideoWin)
            return false;
        // The text window 0 goes to notice window 2 and the video window 1 stays 1; the check
        // above keeps the picture window out.
        const int16_t target = int16_t(2 - w);
        const int16_t first = rangeFirst();
        const int16_t last = rangeLast();

        if (action == Live_EndAction) {
            // The state belongs to the screen as a whole, while the request and shown marks are
            // cleared only for the window in focus.
            for (int16_t s = first; s <= last; ++s) {
                // A screen that does not play has no engine step to close the
                // notice: it ends at once instead of blinking on.
                play::Screen_NoticeState(s) = play::Screen_Playing(s) != 0 ? 1 : 0;
                play::Screen_NoticeWin(target, s) = 0;
                play::Screen_NoticeShown(target, s) = 0;
            }
            if (w == Live_VideoWin) {
                n.Live_NoticePage = noticePage(n.Live_Screen);
                // The video has number 1 on both the working page and the notice page, so one slot
                // serves both. Its columns 31 to 38 are brought back because the next insertion
                // copies the working item out again and would otherwise restore the old value.
                const QString played =
                    columns(lay.Page_Rec(n.Live_NoticePage, n.Live_Screen).FileInfo(Live_Slot(Live_VideoWin)), 31, 8);
                QString &info = Live_V().FileInfo;
                // The text is brought to full width first, so that columns 31 to 38 exist when
                // they are set.
                fillTo(info, lay.File_InfoWidth[0]);
                setColumns(info, 31, 8, played);
            }
            return true;
        }

        // The refusal stands before playback is started and before the first write, so nothing has
        // to be undone. Ending is handled above and needs no video path.
        if (w == Live_VideoWin && n.Live_VideoPath.trimmed().isEmpty()) {
            warningBox(QM_ProPlay_Lang_Text(Text_NoFile), QM_ProPlay_Lang_Text(7));
            return false;
        }
        if (sys().Play_State == 0)
            playAll();

        PageRecord &page = n.Live_Page;
        ItemTexts &it = Live_Item();
        int32_t h = 0;
        if (w == Live_VideoWin)
            it.FilePath = n.Live_VideoPath;
        else
            h = Live_TextHeight(textValue(columns(it.FileFont, 21, 3)));
        const int16_t items = n.Live_FileCount.at(size_t(w));

        for (int16_t s = first; s <= last; ++s) {
            const QSize size = screenSize(s);
            // The working window is refitted to each screen just before it is copied, so screens
            // of different sizes get their own rectangle. With h 38 at the bottom of 1920 x 1080
            // it is 1920 wide with top 1042. After the loop it keeps the rectangle of the last
            // screen.
            page.WinLeft(w) = 0;
            page.WinWidth(w) = size.width();
            if (w == Live_VideoWin) {
                page.WinTop(w) = 0;
                page.WinHeight(w) = size.height();
            } else {
                page.WinHeight(w) = h;
                page.WinTop(w) = Live_TextTop(n.Live_Place, size.height(), h);
            }
            // The screen's notice page first, then the state the engine reads:
            // the engine never meets a request without its window.
            const int16_t p = noticePage(s);
            copyWindow(page, w, items, lay.Page_Rec(p, s), target);
            lay.Page_WinCount(p, s) = n.Live_WinCount;
            lay.Win_FileCount(target, p, s) = items;
            play::Screen_NoticeState(s) = 2;
            play::Screen_NoticeWin(target, s) = 2;
            play::Screen_NoticeShown(target, s) = 0;
        }
        return true;
    });
}

bool ToolbarLive_ButtonClick(int16_t button)
{
    NoticeState &n = notice();
    switch (button) {
    case 1:
    case 2:
        return trapped([button] {
            for (int16_t s = rangeFirst(); s <= rangeLast(); ++s)
                pageTurn(s, button == 2);
            return false;
        });
    case 4:
        // Play and stop pass the chosen entry, 0 included, in a single call, whereas pause below
        // walks the range screen by screen.
        screenKey(0, n.Live_Choice);
        return false;
    case 5:
        return trapped([] {
            for (int16_t s = rangeFirst(); s <= rangeLast(); ++s)
                play::Play_Request(s, 1);
            return false;
        });
    case 6:
        screenKey(2, n.Live_Choice);
        return false;
    case 7:
        if (n.hooks.Close)
            n.hooks.Close();
        return false;
    case 9:
        // Without the text line in focus Live_Insert is not reached, so this button cannot start a
        // video; button 12 guards the other way round.
        return n.Live_Win == Live_TextWin && Live_Insert(0);
    case 12:
        return n.Live_Win == Live_VideoWin && Live_Insert(1);
    case 10:
    case 13:
        // Both end buttons end the window in focus, whichever of the two was pressed. The result
        // is dropped because true is reserved for a started insertion.
        Live_Insert(Live_EndAction);
        return false;
    case 18:
        if (n.hooks.Help_Info)
            n.hooks.Help_Info(QM_ProPlay_Lang_Text(10066));
        return false;
    default:
        return false;
    }
}

NoticeTick Notice_Tick(QTime now)
{
    NoticeState &n = notice();
    NoticeTick t;
    t.caption = QM_ProPlay_Lang_Text(3301) + u' ' + now.toString(QStringLiteral("HH:mm:ss"));
    bool on = false;
    const ScreenTables &tables = screenTables();
    // The loop stops at the first screen with a notice, and the size test guards against a table
    // shorter than the range. States 1 and 2 both count, so the icon goes on blinking while a
    // notice is closing.
    for (int16_t s = rangeFirst(); s <= rangeLast() && !on; ++s)
        on = size_t(s) < tables.Play_NoticeState.size() && tables.Play_NoticeState[size_t(s)] >= 1;
    if (on) {
        // The phase flips before it is used: starting from 0 the first icon is 2, the next 1.
        // Without a notice the phase rests and the icon stays -1.
        n.Icon_Phase = n.Icon_Phase == 0 ? 1 : 0;
        t.icon = int16_t(n.Icon_Phase + 1);
    }
    return t;
}

void Live_Screen_Add(int16_t mode)
{
    NoticeState &n = notice();
    const int16_t count = screenCount();
    if (mode == 0) {
        // The entry for all screens comes first so that the index of each further entry equals its
        // screen number, which Live_ComboScreen_Click relies on.
        n.Live_Entries = {QM_ProPlay_Lang_Text(272)};
        for (int16_t i = 1; i <= count; ++i)
            n.Live_Entries.append(mainwin::Screen_EntryText(i));
        // With three screens a current screen of 0 becomes entry 1; without screens only entry 0
        // is left. During loading the choice is still set here, but the call below leaves the
        // range unchanged.
        n.Live_Choice = std::clamp<int16_t>(layout().Cur_Screen, count >= 1 ? 1 : 0, count);
        n.Live_ChoiceEnabled = count >= 2;
        Live_ComboScreen_Click(n.Live_Choice);
    } else {
        // The list keeps its length, so with entries for two screens and a count of four only
        // entries 1 and 2 are rewritten; new screens appear after a rebuild with mode 0.
        for (int16_t i = 1; i <= count && i < n.Live_Entries.size(); ++i)
            n.Live_Entries[i] = mainwin::Screen_EntryText(i);
    }
}

void Live_ComboScreen_Click(int16_t entry)
{
    if (loading())
        return;
    trapped([entry] {
        NoticeState &n = notice();
        const int16_t count = screenCount();
        // An entry outside 0 .. count is dropped before the first write, so choice, range and
        // notice page keep matching each other.
        if (entry < 0 || entry > count)
            return false;
        n.Live_Choice = entry;
        if (entry == 0) {
            n.Live_ScreenFirst = 1;
            n.Live_ScreenLast = count;
            n.Live_Screen = 1;
        } else {
            n.Live_Screen = n.Live_ScreenFirst = n.Live_ScreenLast = entry;
        }
        // This comes after Live_Screen is set, because the page number depends on that screen's
        // own page count.
        n.Live_NoticePage = noticePage(n.Live_Screen);
        return true;
    });
}

} // namespace qm::consoles
