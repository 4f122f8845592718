#pragma once
// Where the window's clickable parts that are not controls of their own
// stand on the desktop, for the start-up report (QM_STARTUP_REPORT): the
// tool bars' buttons, the tabs' heads, the menu bar's titles and the items
// of an open menu, one a line "<name> <left> <top> <width> <height>":
// - "<tool bar>_<n>_Button" for button n ("ToolbarLog_5_Button"),
// - "SSTabMode_Tab_<n>_Head" for the head of tab n,
// - "<menu>_Title" for a title of the menu bar ("CM_MENU_1_Title"),
// - "<item>_Item" for each item of an open menu ("IDD_EDIT_Play_Scale_2_Item").
// Then "Screen_<n>_WinId <id>" for each play-out window that exists.

#include <QStringList>

namespace qm::netctl {

class QM_ZNet;

QStringList ZNet_ClickPlaces(const QM_ZNet &w);

} // namespace qm::netctl
