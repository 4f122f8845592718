/*
 * Gives the item handlers their common steps. Host_Entry gathers the window's container, path and
 * drawing rectangle into a HostCall and may rewrite the caller's mode; a handler then places its
 * picture from that rectangle and records a show or an end in the screen tables. The HostCall
 * points to the caller's mode variable, so it must not outlive it. Errors go through Host_Trap,
 * which sets the shared error flag and shows the message.
 */
#include "hosted/hostframe.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

namespace qm::hosted {

using namespace qm::play;

HostCall Host_Entry(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item, int16_t &mode)
{
    HostCall c;
    c.screen = screen;
    c.layer = layer;
    c.page = page;
    c.window = window;
    c.item = item;
    c.mode = &mode;
    // Window and item are checked before they are joined into a slot: item 2 of window 5 is slot
    // 67, and an item out of range would name an entry outside the window's own.
    checkWin(window);
    if (item < 0 || item >= ItemsPerWin)
        throw std::out_of_range("Subscript out of range");
    c.slot = itemSlot(item, window);
    c.container = Win_Controls(window, layer, screen).WinBox;
    const PageRecord &rec = std::as_const(layout()).Page_Rec(page, screen);
    c.path = rec.FilePath(c.slot);
    if (c.path.trimmed().isEmpty())
        mode = Host_Close;
    // Tested after the path check, so an item without a path cannot become a label, and its
    // rectangle keeps the zeros of a new HostCall.
    if (mode != Host_Close) {
        Host_ReadRect(c);
        if (qm::Screen_Playing(screen) == 0 && mode == Host_Show && !rec.FileTitle(c.slot).isEmpty())
            mode = Host_Label;
    }
    return c;
}

void Host_ReadRect(HostCall &c)
{
    c.L = Win_DrawLeft(c.window, c.layer, c.screen);
    c.T = Win_DrawTop(c.window, c.layer, c.screen);
    c.W = Win_DrawWidth(c.window, c.layer, c.screen);
    c.H = Win_DrawHeight(c.window, c.layer, c.screen);
}

// The bytes run blue, green, red from the high end, so 0x0000FF is red. Kinds are compared as
// whole text: "5" without its zero would get the green of the rest.
ColorRef Host_KindColour(const QString &kind)
{
    if (kind == u"05")
        return 0x0000FF;
    if (kind == u"08" || kind == u"12")
        return 0x00FFFF;
    if (kind == u"15")
        return 0x80C0FF;
    return 0x00FF00;
}

void Host_PrintLabel(const HostCall &c, ColorRef colour, const QString &text)
{
    if (!c.container)
        return;
    PicControl &box = *c.container;
    const float zoom = sys().Play_Zoom;
    box.setFontName(lang().Sys_FontName);
    box.setFontSize(double(12.0f * zoom));
    box.setFontBold(false);
    box.setFontItalic(false);
    box.setFontUnderline(false);
    box.setForeColor(colour);
    // The font and colour are already set here, so a suppressed label still changes the box.
    if (sys().Play_Showing == 1 && mainwin::startup().Sys_NetMode == 0)
        return;
    // Needs the font set above, because textWidth depends on it. Ten bytes with an "a" 8 wide in a
    // rectangle 200 wide start at (200 - 80) / 2 = 60.
    const double x =
        (double(c.W) - double(box.textWidth(QStringLiteral("a"))) * double(cp::byteLength(text))) / 2.0;
    const double y = (double(c.H) - box.fontSize()) / 2.0;
    box.setCurrentX(nearestInt(x));
    box.setCurrentY(nearestInt(y));
    box.print(text);
}

QRect Host_Place(const QString &displayMode, const QRect &draw, const QSize &content, const QSize &winSize)
{
    const double L = draw.left(), T = draw.top(), W = draw.width(), H = draw.height();
    int32_t left = draw.left(), top = draw.top(), width = draw.width(), height = draw.height();
    const double w = content.width(), h = content.height();
    // A picture without a size, or a rectangle without one, is not divided by.
    if (content.width() <= 0 || content.height() <= 0 || draw.width() <= 0 || draw.height() <= 0)
        return QRect(left, top, width, height);
    const QChar m = displayMode.isEmpty() ? QChar(u' ') : displayMode.at(0);
    if (m == u'1') {
        // Content of 1600 x 900 in 800 x 600 at 0, 0 is the wider shape: the height becomes 450
        // and the top 75.
        if (w / h >= W / H) {
            height = nearestInt(W * h / w);
            top = nearestInt((H - height) / 2.0 + T);
        } else {
            width = nearestInt(H * w / h);
            left = nearestInt((W - width) / 2.0 + L);
        }
    } else if (m == u'2') {
        width = content.width();
        height = content.height();
        // Content that fits is centred with the rectangle's origin added; content that overflows
        // goes without it: 1000 wide in 800 gives -100 whatever L is.
        left = nearestInt(w <= W ? (W - w) / 2.0 + L : (W - w) / 2.0);
        top = nearestInt(h < H ? (H - h) / 2.0 + T : (H - h) / 2.0);
    } else if (m == u'3') {
        // 1600 x 900 at height 600 becomes 1067 wide. In a width of 800 that overflows, so left is
        // -133.5 rounded to -134 and the height comes from the window.
        width = nearestInt(H * w / h);
        if (W < width) {
            left = nearestInt((W - width) / 2.0);
            top = 0;
            height = winSize.height();
        } else {
            left = nearestInt((W - width) / 2.0 + L);
        }
    } else if (m == u'4') {
        height = nearestInt(W * h / w);
        if (H < height) {
            top = nearestInt((H - height) / 2.0);
            left = 0;
            width = winSize.width();
        } else {
            top = nearestInt((H - height) / 2.0 + T);
        }
    } else if (m == u'5' || m == u'6') {
        const double a = m == u'5' ? 4 : 16, b = m == u'5' ? 3 : 9;
        if (H * b >= W * a) {
            height = nearestInt(W * b / a);
            top = nearestInt((H - height) / 2.0 + T);
        } else {
            width = nearestInt(H * a / b);
            // Catches rectangles the first test lets through: 4:3 in 800 x 700 asks for a width of
            // 933, so the full width is used with height 600 and top 50.
            if (W < width) {
                width = draw.width();
                height = nearestInt(W * b / a);
                top = nearestInt((H - height) / 2.0 + T);
            } else {
                left = nearestInt((W - width) / 2.0 + L);
            }
        }
    }
    return QRect(left, top, width, height);
}

QRect Host_PlaceFor(const HostCall &c, const QSize &content)
{
    const PageRecord &rec = std::as_const(layout()).Page_Rec(c.page, c.screen);
    const float zoom = sys().Play_Zoom;
    const QSize win(nearestInt(double(float(rec.WinWidth(c.window)) * zoom)),
                    nearestInt(double(float(rec.WinHeight(c.window)) * zoom)));
    return Host_Place(columns(rec.FileInfo(c.slot), 60, 1), QRect(c.L, c.T, c.W, c.H), content, win);
}

void Host_Shown(const HostCall &c, const QString &shown)
{
    PageRecord &rec = layout().Page_Rec(c.page, c.screen);
    // Host_Entry reads this title again: once it is not empty, a first show while the screen does
    // not play becomes a label.
    rec.FileTitle(c.slot) = shown;
    Win_FileState(c.window, c.layer, c.screen) = 3;
    const int32_t seconds = Column_Number(rec.FileMove(c.slot), 21, 6);
    Win_StayLeft(c.window, c.layer, c.screen) = seconds == 0 ? -1.0f : float(seconds) * 2.0f;
}

void Host_Ended(const HostCall &c)
{
    Win_FileState(c.window, c.layer, c.screen) = -1;
    Win_TimeStart(c.window, c.layer, c.screen) = -1;
}

void Host_Trap(const HostCall &c, const QString &description, const QString &path)
{
    Item_LoadError() = 1;
    Item_ErrorBox(c.window, description + QStringLiteral("\r\n") + path);
}

void Host_Fail(const HostCall &c, int32_t textNumber, const QString &path)
{
    Host_Trap(c, QM_ProPlay_Lang_Text(textNumber), path);
}

bool Host_EntryTrap(HostCall &c, int16_t window, int16_t &mode, const std::exception &e, const QString &path)
{
    // The entry may have thrown before it returned, leaving c with window 0; the message needs the
    // real number.
    c.window = window;
    const bool closing = mode == Host_Close;
    Host_Trap(c, QString::fromUtf8(e.what()), path);
    if (closing || !c.mode)
        return false;
    mode = Host_Close;
    return true;
}

} // namespace qm::hosted
