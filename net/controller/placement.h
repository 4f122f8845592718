#pragma once
// Where the controller window's controls sit, headless: the design places,
// the one-time arrangement, and the placement rule run on every resize and
// tab change, as geometry from sizes. The window applies the result.
//
// Units: the window's outer size and everything inside the tabs, frames and
// panels are twips; the tab control, the screen choice above the tabs and
// the children of the monitoring picture are pixels; 15 twips a pixel.

#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::netctl {

inline constexpr int32_t ZNet_Twips = 15;
inline constexpr int32_t ZNet_MinWidth = 7000;  // twips
inline constexpr int32_t ZNet_MinHeight = 6000; // twips

struct ZNetLayout {
    // Inside their tab (twips).
    std::array<QRect, 2> TreeViewPage, NetList;
    QRect ToolbarNet, GridNet, PicModeShow, FrameNet, ToolbarLook, PicLook, ToolbarLog;
    std::array<QRect, 2> TextLook;
    // Inside FrameNet (twips): the log box and the progress panel; inside
    // the panel (twips) the label and the bar.
    QRect TextNet, SspNet;
    std::array<QRect, 2> LabNet;
    // On the window.
    int32_t SSPTime_Left = 0;            // twips
    int32_t SSPTime_Width = 4230;        // twips
    QRect SSTabMode;                     // pixels
    QRect ComboScreenShow;               // pixels
    QRect SspLook;                       // pixels inside PicLook
};

// The design places.
ZNetLayout ZNet_DesignLayout();
// The one-time arrangement: the tabs at 0, 26; the log frame flush under
// the grid; the screen choice 10 pixels below the tabs' top.
void ZNet_Layout_Init(ZNetLayout &l);

enum class ZNetState : int8_t { Normal, Minimised, Maximised };

struct ZNetSize {
    ZNetState state = ZNetState::Normal;
    int32_t outerWidth = 0, outerHeight = 0; // twips
    int32_t innerWidth = 0, innerHeight = 0; // pixels (the client area)
    int32_t desktopWidth = 0;                // twips
    // Pixels of the tab control that its pages do not get (the tab heads
    // and the frame): the tabs' contents are placed in their pages' height.
    int32_t tabPageExtra = 0;
};

struct ZNetPlaceHooks {
    // The splitter drag of the windows with splitter bars: 0 none, 2 or 6
    // the horizontal bar, 4 or 8 the vertical bar.
    int16_t Sys_DragState = 0;
    // The tree and list of a working tab arranged again (0 the current arrangement).
    std::function<void(int16_t mode)> Show_Function;
    // The monitoring cells laid out anew (0 in PicLook, 1 on the play-out window).
    std::function<void(int16_t mark)> LIST_Init_Draw;
};
ZNetPlaceHooks &znetPlaceHooks();

struct ZNetPlaced {
    bool minimised = false;
    bool sizeChanged = false;         // the outer size was cut or raised
    std::vector<int16_t> screensHide; // minimised: the enabled screens whose play-out windows hide
};

// The placement rule for the current tab. The outer size is cut to the
// desktop (normal state) and raised to the minimum; the inner size follows
// the same change.
ZNetPlaced ZNet_Form_Resize(ZNetLayout &l, ZNetSize &size, int16_t tab);

// The tab control's size in pixels for an inner size.
QRect ZNet_TabRect(const ZNetSize &size);

} // namespace qm::netctl
