/*
 * Passes the menu commands' requests to the functions installed in the MenuCmdHooks object of the
 * context, which is fetched again on each call, so a hook replaced at run time takes effect at
 * once.
 */
#include "mainwin/menucmds.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"

namespace qm::mainwin {

MenuCmdHooks &menuCmdHooks()
{
    return ctx().get<MenuCmdHooks>();
}

void MenuCmd_Check(const char *array, int16_t index, bool on)
{
    if (auto &f = menuCmdHooks().Menu_Check)
        f(array, index, on);
}

void MenuCmd_NotYet(const char *array, int16_t index)
{
    if (auto &f = menuCmdHooks().Command_NotYet)
        f(array, index);
}

void MenuCmd_DrawCurrent()
{
    const LayoutState &st = layout();
    if (auto &f = menuCmdHooks().Item_Draw)
        f(st.Cur_Screen, st.Cur_Page, st.Cur_Win, st.Cur_File);
}

} // namespace qm::mainwin
