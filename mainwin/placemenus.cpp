#include "mainwin/placemenus.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <exception>

namespace qm::mainwin {

namespace {

// The lock column read as a number (the lock flag's column).
constexpr NumField LockNumber{WinInfoCol::Locked.col, WinInfoCol::Locked.width};

enum : int16_t { Sub_Place = 0, Sub_Size = 1 };
enum : uint8_t { F_Left = 1, F_Top = 2, F_Width = 4, F_Height = 8 };

// The fields an entry changes (0: no place or size rule).
uint8_t fieldsOf(int16_t sub, int16_t n)
{
    if (sub == Sub_Place) {
        if (n == 1)
            return F_Left | F_Top;
        if (n >= 3 && n <= 5)
            return F_Left;
        if (n >= 7 && n <= 9)
            return F_Top;
        return 0;
    }
    if (n == 0)
        return F_Left | F_Top | F_Width | F_Height;
    if (n >= 2 && n <= 5)
        return F_Left | F_Width;
    if (n >= 7 && n <= 10)
        return F_Top | F_Height;
    return 0;
}

// Win_ResizeMark of a size entry: 3 both, 1 width, 2 height.
int16_t resizeMarkOf(int16_t n)
{
    return n == 0 ? 3 : n <= 5 ? 1 : 2;
}

int64_t nearest(double v)
{
    return int64_t(roundHalfEven(v));
}

// left, top, width, height.
struct Rect {
    int64_t v[4] = {};
};

// The new values of an entry applied to rectangle r in a screen W x H.
Rect applied(int16_t sub, int16_t n, Rect r, int64_t W, int64_t H)
{
    int64_t &left = r.v[0], &top = r.v[1], &width = r.v[2], &height = r.v[3];
    if (sub == Sub_Place) {
        switch (n) {
        case 1:
            left = nearest(double(W - width) / 2);
            top = nearest(double(H - height) / 2);
            break;
        case 3:
            left = 0;
            break;
        case 4:
            left = nearest(double(W - width) / 2);
            break;
        case 5:
            left = W - width;
            break;
        case 7:
            top = 0;
            break;
        case 8:
            top = nearest(double(H - height) / 2);
            break;
        case 9:
            top = H - height;
            break;
        default:
            break;
        }
        return r;
    }
    if (n == 0) {
        left = 0;
        top = 0;
        width = W;
        height = H;
    } else if (n >= 2 && n <= 5) {
        width = nearest(double(W) / (n - 1));
        left = nearest(double(W - width) / 2);
    } else if (n >= 7 && n <= 10) {
        height = nearest(double(H) / (n - 6));
        top = nearest(double(H - height) / 2);
    }
    return r;
}

bool fits16(int64_t v)
{
    return v >= -32768 && v <= 32767;
}

// The place-and-restore procedure of entry n of either submenu.
void placeOrSize(int16_t sub, int16_t n)
{
    const uint8_t fields = fieldsOf(sub, n);
    if (!fields)
        return;
    LayoutState &st = layout();
    const int16_t s = st.Cur_Screen, p = st.Cur_Page, w = st.Cur_Win;
    checkScreen(s);
    checkPage(p);
    checkWin(w);
    ConfigState &c = cfg();
    PageRecord &rec = st.Page_Rec(p, s);
    const Rect cur{{rec.WinLeft(w), rec.WinTop(w), rec.WinWidth(w), rec.WinHeight(w)}};
    WinPlaceMemory &m = placeMenus().Win_PlaceMemory;

    // Our own rule: the memory names the screen, the page, the submenu and
    // the window it acted on, so that only the same command on the same
    // window undoes it (not the same entry number of the other submenu, nor
    // the same window slot on another page); it starts empty, so that the
    // first command of a run always applies.
    const bool restore = m.entry == n && m.submenu == sub && m.screen == s && m.page == p && m.window == w;
    Rect nv = cur;
    if (restore) {
        Rect mem{{m.left, m.top, m.width, m.height}};
        if (sub == Sub_Size) {
            const ScreenRecord &r = c.Screen_Rec.at(s);
            if (mem.v[2] < 1)
                mem.v[2] = r.Width;
            if (mem.v[3] < 1)
                mem.v[3] = r.Height;
        }
        for (int i = 0; i < 4; ++i)
            if (fields & (1 << i))
                nv.v[i] = mem.v[i];
    } else {
        nv = applied(sub, n, cur, c.Cur_ScreenWidth, c.Cur_ScreenHeight);
    }

    // Our own rule: the memory and the values are 16-bit; a rectangle or a
    // result outside that range is reported before anything is written, so
    // that neither the window nor the memory is left half changed.
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        if (!restore && !fits16(cur.v[i]))
            ok = false;
        if ((fields & (1 << i)) && !fits16(nv.v[i]))
            ok = false;
    }
    if (!ok) {
        QM_ProPlay_MsgBox_Error(QM_ProPlay_Lang_Text(30080));
        return;
    }

    if (restore) {
        m.entry = -1;
    } else {
        m.entry = n;
        m.submenu = sub;
        m.screen = s;
        m.page = p;
        m.window = w;
        m.left = int16_t(cur.v[0]);
        m.top = int16_t(cur.v[1]);
        m.width = int16_t(cur.v[2]);
        m.height = int16_t(cur.v[3]);
    }
    int32_t *const slot[4] = {&rec.WinLeft(w), &rec.WinTop(w), &rec.WinWidth(w), &rec.WinHeight(w)};
    MenuCmdHooks &h = menuCmdHooks();
    for (int i = 0; i < 4; ++i) {
        if (!(fields & (1 << i)))
            continue;
        *slot[i] = int32_t(nv.v[i]);
        if (h.TextWin_Set)
            h.TextWin_Set(int16_t(i), QString::number(nv.v[i]));
    }
    st.Screen_Modified.at(s) = 1;
    MenuCmd_DrawCurrent();
    // Our own rule: a restore tells the live media of its size as well, so
    // that a video put back to its old size is fitted to it again.
    if (sub == Sub_Size && h.Mci_Window_Put)
        h.Mci_Window_Put(resizeMarkOf(n));
}

void trapped(void (*body)(int16_t), int16_t index)
{
    try {
        body(index);
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

void placeClick(int16_t index)
{
    LayoutState &st = layout();
    if (index == 0) {
        const int16_t s = st.Cur_Screen;
        checkScreen(s);
        checkPage(st.Cur_Page);
        checkWin(st.Cur_Win);
        // The column read as a number: 0 locks ("1"), any other value
        // unlocks ("0"). Nothing is redrawn and the layout is not marked
        // modified.
        QString &info = st.Page_Rec(st.Cur_Page, s).WinInfo(st.Cur_Win);
        fillTo(info, st.Win_InfoWidth[0]);
        const bool lock = readField(info, LockNumber) == 0;
        writeField(info, WinInfoCol::Locked, lock);
        MenuCmd_Check("I_WIN_Place", 0, lock);
        return;
    }
    if (index >= 11 && index <= 14) {
        // Layer order: the page tree editor moves the window's slot.
        st.Cur_SelSource = 2;
        st.Cur_SelLevel = 1;
        MenuCmd_NotYet("I_WIN_Place", index);
        return;
    }
    placeOrSize(Sub_Place, index);
}

void sizeClick(int16_t index)
{
    placeOrSize(Sub_Size, index);
}

} // namespace

PlaceMenuState &placeMenus()
{
    return ctx().get<PlaceMenuState>();
}

void I_WIN_Place_Click(int16_t index)
{
    trapped(placeClick, index);
}

void I_WIN_Size_Click(int16_t index)
{
    trapped(sizeClick, index);
}

bool Win_Locked()
{
    const LayoutState &st = layout();
    if (st.Cur_Screen < 0 || st.Cur_Screen > Max_Screen || st.Cur_Page < 0 || st.Cur_Page >= PageSlots ||
        st.Cur_Win < 0 || st.Cur_Win >= WinSlots)
        return false;
    // The menu's mark: the column read as a number is not 0.
    return readField(st.Page_Rec(st.Cur_Page, st.Cur_Screen).WinInfo(st.Cur_Win), LockNumber) != 0;
}

void Win_PlaceMemory_Forget()
{
    placeMenus().Win_PlaceMemory.entry = -1;
}

} // namespace qm::mainwin
