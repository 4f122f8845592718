#pragma once
// The controller window's menus, tool bars and tab frame over the window's
// controls: the menu bar built from the menu tree (each top menu named
// "CM_MENU_<n>", each entry "<array>_<index>"), the pop-up menus of the task
// grid, the information box, the monitoring picture and the player trees,
// the main and remote-control tool bars' buttons (with the remote-control
// drop-down arrows), the status panels and the clock label, the tab change,
// and the hooks of net/controller/menus.h and panels.h that need the window.

#include <QHash>
#include <QPointer>
#include <QString>

#include <cstdint>

class QAction;
class QMenu;

namespace qm::netctl {

class QM_ZNet;

struct NetMenuView {
    QHash<QString, QPointer<QMenu>> menus;     // by array name; the menu bar's titles "CM_MENU_<n>"
    QHash<QString, QPointer<QAction>> entries; // "<array>_<index>"
};
NetMenuView &netMenuView();

// The entry's action, nullptr when the window has none.
QAction *NetMenu_Action(const QString &array, int index);
// The pop-up menu of an array, nullptr when none.
QMenu *NetMenu_Menu(const QString &array);
// Puts the current language's captions on the menus and tool tips.
void NetMenus_Captions(QM_ZNet &w);

void ZNet_InstallMenus(QM_ZNet &w);

} // namespace qm::netctl
