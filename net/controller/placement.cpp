/*
 * Works out control rectangles from the window's sizes and writes them back into the ZNetLayout it
 * is given. The design places come first, ZNet_Layout_Init shifts a few of them once, and
 * ZNet_Form_Resize then fits the current tab's controls on each call. A later resize builds on the
 * numbers left by the one before, so the same layout and size objects have to be kept between
 * calls.
 */
#include "net/controller/placement.h"

#include "layout/layoutmodel.h"
#include "mainwin/screenlist.h"
#include "net/controller/trees.h"
#include "platform/context.h"

#include <algorithm>

namespace qm::netctl {

ZNetPlaceHooks &znetPlaceHooks()
{
    return ctx().get<ZNetPlaceHooks>();
}

// The pixel fields divide twips by 15: the tab control becomes 1029 x 600, and the screen choice
// starts at 1029 - 143 - 15 = 871.
ZNetLayout ZNet_DesignLayout()
{
    ZNetLayout l;
    l.TreeViewPage = {QRect(90, 90, 2865, 4785), QRect(90, 90, 2865, 4695)};
    l.NetList = {QRect(90, 5070, 2880, 3420), QRect(90, 5010, 2880, 3570)};
    l.ToolbarNet = QRect(3090, 90, 8730, 600);
    l.GridNet = QRect(3090, 630, 10245, 3435);
    l.PicModeShow = QRect(3990, 3150, 10605, 2355);
    l.FrameNet = QRect(3330, 5730, 9105, 2500);
    l.TextNet = QRect(75, 180, 8715, 1770);
    l.SspNet = QRect(75, 2055, 8670, 375);
    l.LabNet = {QRect(105, 75, 5370, 210), QRect(60, 60, 6765, 240)};
    l.ToolbarLook = QRect(3270, 60, 6105, 525);
    l.PicLook = QRect(3210, 660, 10815, 7035);
    l.ToolbarLog = QRect(60, 30, 6105, 525);
    l.TextLook = {QRect(150, 630, 13785, 7560), QRect(1050, 1230, 9765, 6270)};
    l.SSPTime_Left = 15435 - 4230;
    l.SSTabMode = QRect(0, 0, 15435 / ZNet_Twips, 9000 / ZNet_Twips);
    l.ComboScreenShow = QRect(15435 / ZNet_Twips - 2145 / ZNet_Twips - 15, 0, 2145 / ZNet_Twips, 22);
    l.SspLook = QRect(10815 / ZNet_Twips - 125, 5, 120, 20);
    return l;
}

// The tab control has to move first, since the screen choice takes its top from it: 26 + 10 = 36.
void ZNet_Layout_Init(ZNetLayout &l)
{
    l.SSTabMode.moveTo(0, 26);
    l.FrameNet.moveLeft(l.GridNet.left());
    l.ComboScreenShow.moveTop(l.SSTabMode.top() + 10);
}

// Must agree with the width and height that ZNet_Form_Resize gives SSTabMode.
QRect ZNet_TabRect(const ZNetSize &size)
{
    return QRect(0, 26, size.innerWidth, size.innerHeight - 50);
}

ZNetPlaced ZNet_Form_Resize(ZNetLayout &l, ZNetSize &size, int16_t tab)
{
    ZNetPlaced r;
    // A minimised window has no usable size, so the layout stays as it was and no hook runs.
    if (size.state == ZNetState::Minimised) {
        r.minimised = true;
        const int16_t n = layout().Screen_Count;
        for (int16_t s = 1; s <= n; ++s)
            if (!qm::Screen_Disabled(s))
                r.screensHide.push_back(s);
        return r;
    }
    // The outer size: never wider than the desktop in normal state, never
    // below the minimum; the client area follows the change.
    int32_t w = size.outerWidth, h = size.outerHeight;
    // The minimum is applied after this cut and wins over it: a desktop of 6000 twips still gives
    // a width of 7000. A desktop width of 0 skips the cut.
    if (size.state == ZNetState::Normal && size.desktopWidth > 0 && w > size.desktopWidth)
        w = size.desktopWidth;
    if (h < ZNet_MinHeight)
        h = ZNet_MinHeight;
    if (w < ZNet_MinWidth)
        w = ZNet_MinWidth;
    if (w != size.outerWidth || h != size.outerHeight) {
        r.sizeChanged = true;
        // Only the difference is converted, so the window's borders stay out of the sum. Raising
        // 6000 to 7000 twips adds 1000 / 15 = 66 pixels.
        size.innerWidth += (w - size.outerWidth) / ZNet_Twips;
        size.innerHeight += (h - size.outerHeight) / ZNet_Twips;
        size.outerWidth = w;
        size.outerHeight = h;
    }
    if (size.innerWidth > 600)
        l.SSPTime_Left = size.outerWidth - l.SSPTime_Width;
    l.SSTabMode.setWidth(size.innerWidth);
    l.SSTabMode.setHeight(size.innerHeight - 50);
    const int32_t W = l.SSTabMode.width() * ZNet_Twips;
    const int32_t H = std::max(0, l.SSTabMode.height() - size.tabPageExtra) * ZNet_Twips;

    switch (tab) {
    case 0: {
        QRect &f = l.FrameNet;
        // The frame is placed from the bottom before the grid takes the space above it. With H =
        // 8250 the frame's top is 5250 and the grid is 5250 - 630 - 10 = 4610 high.
        f.moveTop(H - f.height() - 500);
        f.setWidth(W - f.left() - 100);
        l.GridNet.setWidth(f.width());
        l.GridNet.setHeight(f.top() - l.GridNet.top() - 10);
        l.TextNet.setWidth(f.width() - 150);
        l.SspNet.setWidth(l.TextNet.width());
        l.LabNet[0].setWidth(l.SspNet.width() - 120);
        l.LabNet[1].setWidth(l.LabNet[0].width());
        if (l.GridNet.width() > l.PicModeShow.width())
            l.PicModeShow.moveLeft(l.GridNet.left() + (l.GridNet.width() - l.PicModeShow.width()) / 2);
        break;
    }
    case 1: {
        // The picture's width takes its left in pixels, not twips.
        l.PicLook.setWidth(W - l.PicLook.left() / ZNet_Twips - l.TreeViewPage[1].width() - 200);
        l.PicLook.setHeight(H - l.PicLook.top() - 400);
        // PicLook needs its new width first; the result leaves 5 pixels to its right edge.
        l.SspLook.moveLeft(l.PicLook.width() / ZNet_Twips - l.SspLook.width() - 5);
        l.SspLook.moveTop(5);
        l.ComboScreenShow.moveLeft(size.outerWidth / ZNet_Twips - l.ComboScreenShow.width() - 15);
        if (znetPlaceHooks().LIST_Init_Draw)
            znetPlaceHooks().LIST_Init_Draw(0);
        break;
    }
    case 3:
        l.TextLook[0].setWidth(W - l.TextLook[0].left() - 200);
        l.TextLook[0].setHeight(H - l.TextLook[0].top() - 500);
        l.TextLook[1].setWidth(l.TextLook[0].width() - 2 * l.TextLook[1].left());
        // At 3000 twips or less the inner box keeps its last height.
        if (l.TextLook[0].height() > 3000)
            l.TextLook[1].setHeight(l.TextLook[0].height() - l.TextLook[1].top());
        break;
    default:
        break;
    }
    // Runs last, when the tab's rectangles are already up to date.
    if ((tab == 0 || tab == 1) && znetPlaceHooks().Show_Function)
        znetPlaceHooks().Show_Function(0);
    trees().Net_ViewChanged[1] = 1;
    return r;
}

} // namespace qm::netctl
