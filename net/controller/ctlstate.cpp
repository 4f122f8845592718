/*
 * Gives access to the controller's state and keeps the task table and the screen choice
 * consistent. The accessors return references into shared state, so a write through them changes
 * the link's or the message box's own value. Net_ScreenChoose remembers a screen for the current
 * tab, and Net_TabChange brings it back when that tab is entered again.
 */
#include "net/controller/ctlstate.h"

#include "layout/layoutmodel.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "services/msgbox.h"

#include <algorithm>

namespace qm::netctl {

NetCtlState &netCtl()
{
    return ctx().get<NetCtlState>();
}

NetCtlHooks &netCtlHooks()
{
    return ctx().get<NetCtlHooks>();
}

int16_t &Net_Slot()
{
    return net::netLink().Net_Slot;
}
int16_t &Net_LinkMode()
{
    return net::netLink().Net_LinkMode;
}
int16_t &Net_CurGroup()
{
    return net::netLink().Net_CurGroup;
}
int16_t &Net_CurEntry()
{
    return net::netLink().Net_CurEntry;
}
int16_t &Net_RelayTimerOn()
{
    return net::netLink().Net_RelayTimerOn;
}
int32_t &MsgBox_Off()
{
    return msgBox().MsgBox_Off;
}

void Net_Task_Reset()
{
    NetCtlState &s = netCtl();
    // Two elements for one task, as element 0 is unused; Net_TaskFile keeps its name.
    s.Net_Task.assign(2, NetTask{});
    s.Net_TaskCount = 1;
    s.Net_TaskCur = 1;
    s.Net_TaskModified = 0;
}

NetTask &Net_TaskAt(int32_t index)
{
    NetCtlState &s = netCtl();
    if (s.Net_Task.size() < 2)
        Net_Task_Reset();
    // The count is clamped first because it bounds the index: with 4 elements a count of 9 becomes
    // 3, and index 7 then gives task 3.
    s.Net_TaskCount = std::clamp<int32_t>(s.Net_TaskCount, 1, int32_t(s.Net_Task.size() - 1));
    return s.Net_Task[size_t(std::clamp<int32_t>(index, 1, s.Net_TaskCount))];
}

void Net_State_Load(int16_t curScreen)
{
    NetCtlState &s = netCtl();
    s.Net_TabScreen.fill(1);
    s.Net_Screen = curScreen;
    s.Net_ScreenSel = curScreen;
    s.Net_ScreenKeep = curScreen;
    s.Net_TimedOn = 0;
    // Comes last, as it reads Net_TabScreen: with a curScreen of 3, Net_Screen ends as 1 while
    // Net_ScreenSel stays 3.
    Net_TabChange(0);
}

void Net_TabChange(int16_t tab)
{
    NetCtlState &s = netCtl();
    if (tab < 0 || tab >= Net_TabCount)
        return;
    s.Net_Tab = tab;
    s.Net_Screen = s.Net_TabScreen[size_t(tab)];
    LayoutState &L = layout();
    // A tab may remember a screen above Screen_Count; Cur_Screen then stays as it was.
    if (s.Net_Screen >= 1 && s.Net_Screen <= L.Screen_Count)
        L.Cur_Screen = s.Net_Screen;
}

void Net_ScreenChoose(int16_t screen)
{
    NetCtlState &s = netCtl();
    if (screen < 1)
        return;
    s.Net_Screen = screen;
    s.Net_ScreenSel = screen;
    if (s.Net_Tab >= 0 && s.Net_Tab < Net_TabCount)
        s.Net_TabScreen[size_t(s.Net_Tab)] = screen;
    LayoutState &L = layout();
    if (screen <= L.Screen_Count)
        L.Cur_Screen = screen;
}

} // namespace qm::netctl
