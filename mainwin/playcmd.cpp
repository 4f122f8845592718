#include "mainwin/playcmd.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/pagelist.h"
#include "platform/context.h"
#include "render/layers.h"
#include "services/globals.h"

namespace qm {

PlayCmdHooks &playCmdHooks()
{
    return ctx().get<PlayCmdHooks>();
}

int32_t &Play_StopMark()
{
    return sys().Play_StopMode;
}

namespace {

void turn(int16_t s, bool up)
{
    const PlayCmdHooks &h = playCmdHooks();
    if (const auto &f = up ? h.SpinWordPage_SpinUp : h.SpinWordPage_SpinDown) {
        f(s);
        return;
    }
    if (up ? mainwin::PageList_TurnUp(s) : mainwin::PageList_TurnDown(s)) {
        mainwin::PageList_Select(s);
        QM_Program_Screen_Show(s);
    }
}

void wake(int16_t s)
{
    if (const auto &f = playCmdHooks().PlayTimer_Wake)
        f(s);
}

} // namespace

} // namespace qm

using namespace qm;

void QM_ProPlay_Screen_Play_Key(int16_t code, int16_t screen)
{
    SysGlobals &g = sys();
    const PlayCmdHooks &h = playCmdHooks();
    const LayoutState &lay = layout();
    const int16_t first = screen == 0 ? int16_t(1) : screen;
    const int16_t last = screen == 0 ? lay.Screen_Count : screen;

    if (code == 99) {
        if (screen == 0)
            code = g.Play_State == 0 ? 0 : 2;
        else
            code = g.Play_State == 0 || play::Screen_Playing(screen) == 0 ? 0 : 2;
    }

    for (int16_t s = first; s <= last; ++s) {
        if (Screen_Disabled(s))
            continue;
        switch (code) {
        case 0:
            play::Play_Request(s, 0);
            if (g.Play_State == 1) {
                if (h.Cover_Hide)
                    h.Cover_Hide(s);
                if (play::Screen_Playing(s) == 0) {
                    // The play state first, as every start does, so that the
                    // screen's start sets up the insert area's turns.
                    play::Screen_Playing(s) = g.Play_State;
                    QM_ZPlaying_Play_Start(s);
                    play::Play_Timer(s, true);
                }
            }
            wake(s);
            break;
        case 1:
            play::Play_Request(s, 1);
            wake(s);
            break;
        case 2:
            play::Play_Request(s, 2, 2);
            wake(s);
            break;
        case 3:
            play::Play_Request(s, 2, 3);
            // A screen that does not play has no step that would black it:
            // it is covered now (while nothing plays, and also a screen
            // stopped on its own while others play).
            if ((g.Play_State == 0 || play::Screen_Playing(s) == 0) && h.Screen_Black)
                h.Screen_Black(s);
            wake(s);
            break;
        case 4:
            turn(s, false);
            wake(s);
            break;
        case 5:
            turn(s, true);
            wake(s);
            break;
        default:
            break;
        }
    }

    if (code == 2 || code == 3) {
        Play_StopMark() = code;
    } else if (code == 0 && g.Play_State == 0) {
        // Every screen plays, or the editor's current screen: not only the
        // addressed one.
        if (g.Play_Showing == 1) {
            if (h.QM_Playing)
                h.QM_Playing(0, 0);
        } else if (h.SSCmdPlay_Click) {
            h.SSCmdPlay_Click(0);
        }
    }
    // The screens take the command up at their next step (woken above):
    // nothing here runs the event loop, as the engine's text pause calls
    // this from inside a play step.
}
