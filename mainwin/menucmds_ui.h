#pragma once
// The main window's side of the edit, place, size and table menu commands:
// one install that gives the menu arrays I_EDIT_IN0 .. I_EDIT_IN7,
// I_EDIT_IN0_IN0, I_EDIT_ADD, I_WIN_Place, I_WIN_Size and IDD_FILE_TABLE*
// their handlers and fills the hooks the window answers (check marks, the
// canvas redraw, the commands of later windows).

#include "mainwin/menus.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm::mainwin {

void MenuCmds_Install(Menus &menus, std::function<void(const char *array, int16_t index)> notYet);

// The notice manager's pop-up of an effect menu (I_EDIT_IN, I_EDIT_ADD or
// one family's array) at `at`: the choice goes to its notice item. Returns
// once the pop-up is closed; without a choice the turn ends there.
void Menu_ForNotice_Popup(Menus &menus, const QString &array, const QPoint &at);

} // namespace qm::mainwin
