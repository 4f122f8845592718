#include "mainwin/editmenus.h"

#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"

#include <algorithm>

namespace qm::mainwin {

namespace {

// Entries of each family's array (I_EDIT_IN0 .. I_EDIT_IN7); I_EDIT_IN7
// entries 2 and 3 are hidden but keep their codes 702 and 703.
constexpr int16_t kFamilyEntries[8] = {4, 4, 12, 12, 8, 8, 10, 4};
constexpr int16_t kRandomVariants = 7; // I_EDIT_IN0_IN0: families 1 to 7

// Writes a four-digit code into FileMove columns col .. col + 3 of the
// current item; an item whose FileMove is shorter is first filled with
// blanks to its width, so that the choice is never lost.
void storeCode(int col, int16_t code)
{
    LayoutState &st = layout();
    const int16_t s = st.Cur_Screen;
    checkScreen(s);
    checkPage(st.Cur_Page);
    checkWin(st.Cur_Win);
    const int k = itemSlot(st.Cur_File, st.Cur_Win);
    checkItem(k);
    QString &move = st.Page_Rec(st.Cur_Page, s).FileMove(k);
    fillTo(move, std::max(st.File_InfoWidth[1], col + 3));
    setColumns(move, col, 4, zeroPadded(code, 4));
    st.Screen_Modified.at(s) = 1;
}

} // namespace

EditMenuState &editMenus()
{
    return ctx().get<EditMenuState>();
}

int16_t Effect_Family(const QString &array)
{
    if (array == u"I_EDIT_IN0_IN0")
        return 0;
    if (array.size() == 10 && array.startsWith(u"I_EDIT_IN") && array.at(9) >= u'0' && array.at(9) <= u'7')
        return int16_t(array.at(9).unicode() - u'0');
    return -1;
}

int16_t Effect_Code(const QString &array, int16_t index)
{
    const int16_t family = Effect_Family(array);
    if (family < 0 || index < 0)
        return -1;
    if (array == u"I_EDIT_IN0_IN0")
        return index < kRandomVariants ? int16_t(21 + index) : int16_t(-1);
    if (index >= kFamilyEntries[family])
        return -1;
    if (family == 0)
        return index == 3 ? int16_t(-1) : index;
    return int16_t(family * 100 + index);
}

void QM__MDI_Item_InMode_Set(int16_t code, const QString &caption)
{
    MenuCmdHooks &h = menuCmdHooks();
    EditMenuState &em = editMenus();
    if (em.Menu_ForNotice == 1) {
        if (h.Move_InMode)
            h.Move_InMode(code, caption);
        em.Menu_ForNotice = 0;
        return;
    }
    if (h.ToolbarMode_Move_Caption)
        h.ToolbarMode_Move_Caption(1, caption);
    storeCode(1, code);
}

void QM__MDI_Item_DemoMode_Set(int16_t code, const QString &caption)
{
    MenuCmdHooks &h = menuCmdHooks();
    EditMenuState &em = editMenus();
    if (em.Menu_ForNotice == 1) {
        if (h.Move_DemoMode)
            h.Move_DemoMode(code, caption);
        em.Menu_ForNotice = 0;
        return;
    }
    if (h.ToolbarMode_Move_Caption)
        h.ToolbarMode_Move_Caption(2, caption);
    storeCode(9, code);
}

void Menu_ForNotice_Closed()
{
    // Our own rule: a pop-up dismissed without a choice ends the notice
    // manager's turn. Left at 1, the next choice made for the layout in the
    // property tool window would silently go to the notice item instead.
    editMenus().Menu_ForNotice = 0;
}

} // namespace qm::mainwin
