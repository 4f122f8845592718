#pragma once
// The two effect menus of the current item, without the window: the entry
// effect (menu arrays I_EDIT_IN0 .. I_EDIT_IN7 and I_EDIT_IN0_IN0 under
// I_EDIT_IN) and the display mode (I_EDIT_ADD).
//
// Entry-effect code: FileMove columns 1-4 of an item, four digits, family x
// 100 + variant: family 0 the choices ("random" 0, "Show" 1, "Text Up" 2,
// the random variants of families 1 to 7 are 21 to 27), 1 move, 2 display,
// 3 cover, 4 rotate, 5 pattern, 6 effect, 7 special. The variant is the
// entry's position in its family's array. Display mode: FileMove columns
// 9-12 ("0000" show, "0001" flash).
//
// The notice manager borrows both menus: it sets Menu_ForNotice before it
// pops one up, and the next choice goes to its notice item instead of the
// layout.

#include <QString>

#include <cstdint>

namespace qm::mainwin {

struct EditMenuState {
    // 1 while an effect menu was popped up by the notice manager: the next
    // effect choice goes there and sets it back to 0. Closing the pop-up
    // without a choice sets it back too (Menu_ForNotice_Closed).
    int16_t Menu_ForNotice = 0;
};

EditMenuState &editMenus();

// The entry-effect family of an effect array: 0 for I_EDIT_IN0 and
// I_EDIT_IN0_IN0, n for I_EDIT_INn; -1 for any other array.
int16_t Effect_Family(const QString &array);
// The code an entry of an effect array writes; -1 when the entry is no
// choice (I_EDIT_IN0 entry 3 opens the random variants) or the array is
// not an effect array.
int16_t Effect_Code(const QString &array, int16_t index);

// Stores an entry-effect choice: to the notice manager while
// Menu_ForNotice is 1 (the layout stays as it is), else the caption onto the
// property tool window's entry button and the code into FileMove columns 1-4
// of the current item; the screen's layout is then modified.
void QM__MDI_Item_InMode_Set(int16_t code, const QString &caption);
// The same for a display-mode choice (FileMove columns 9-12, button 2).
void QM__MDI_Item_DemoMode_Set(int16_t code, const QString &caption);

// An effect pop-up closed. A choice has already reset Menu_ForNotice; without
// one the notice manager's turn ends here, so that a later choice in the
// property tool window goes to the layout again.
void Menu_ForNotice_Closed();

} // namespace qm::mainwin
