/*
 * Drives the receiver from start to exit on one shared ReceiverState, reaching windows, sockets
 * and files through the hooks in it. Receiver_Start must run first: it fills the settings and
 * ticks that the menu changes and Receiver_Exit writes back. In between, menu clicks, tray
 * messages and the state tick come from the window. In the start and the exit a failing step is
 * reported and the next still runs, whereas a failing menu click ends that click alone.
 */
#include "net/link/receiver.h"

#include "mainwin/config.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "net/link/handshake.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/machine.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "services/restart.h"

#include <QFileInfo>

#include <exception>

namespace qm::net {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Calls a hook if it is set. An unset one yields the zero value of its return type, so without
// Window_Visible the window counts as hidden, and without Relay_Mode the link counts as direct.
template <typename F, typename... A>
auto call(const F &f, A &&...a)
{
    if (f)
        return f(std::forward<A>(a)...);
    using R = decltype(f(std::forward<A>(a)...));
    if constexpr (!std::is_void_v<R>)
        return R{};
}

// A failing step shows its text under text 1 with the warning icon and the
// routine goes on with its next step.
template <typename F>
void step(F &&f)
{
    // Holds exceptions derived from std::exception; any other type passes through and ends the
    // calling routine.
    try {
        f();
    } catch (const std::exception &e) {
        receiver().Last_Error = QString::fromUtf8(e.what());
        QM_ProPlay_MsgBox_Info(receiver().Last_Error, MB_Warning, text(1));
    }
}

// Callers append a file name directly, so the folder has to end with a slash. The path helper
// stands in while Sys_AppPath is still empty.
QString appFolder()
{
    const QString &p = mainwin::startup().Sys_AppPath;
    return p.isEmpty() ? path::appPath() : p;
}

// Column 1 of the receiver's settings from the start flag, column 2 from the
// open-player tick.
void setColumn(int column, int16_t on)
{
    QString &s = receiver().NetNet_Setting;
    // Padding makes sure the column exists before it is written. Columns count from 1, so column 2
    // is s[1].
    if (s.size() < 50)
        s = s.leftJustified(50, QLatin1Char(' '));
    s[column - 1] = on ? QLatin1Char('1') : QLatin1Char('0');
}

// Counts the request before trying it, so failed starts count too. A failed start also leaves the
// process id of an earlier player in Show_Process, which the exit uses to decide whether to ask
// for a close.
int64_t startShow()
{
    ReceiverState &r = receiver();
    const QString show = Receiver_ShowPath();
    ++r.Show_Starts;
    int64_t pid = 0;
    if (r.hooks.Program_Start)
        pid = r.hooks.Program_Start(show);
    else if (QFileInfo::exists(show))
        pid = process::start(show);
    if (pid > 0)
        r.Show_Process = pid;
    return pid;
}

} // namespace

ReceiverState &receiver()
{
    return ctx().get<ReceiverState>();
}

std::vector<ReceiverMenuItem> Receiver_MenuItems()
{
    using namespace receiver_item;
    // Hidden items are listed as well, so an entry's position in the vector equals its index: Exit
    // is entry 12.
    std::vector<ReceiverMenuItem> items = {
        {Show, 2894},          {User, 2707, false},    {Team, 2708},        {System, 2709},
        {Sep1, 0, true, true}, {Configure, 133, false}, {Screens, 2720, false},
        {PlayProperty, 124, true, false, true},          {Sep2, 0, true, true},
        {Help, 135},           {About, 136},           {Language, 81, true, false, true},
        {Exit, 109},
    };
    return items;
}

QString Receiver_CfgPath()
{
    return appFolder() + QStringLiteral("qmnetnet.cfg");
}

QString Receiver_ListPath()
{
    return appFolder() + QStringLiteral("qmnetnet.zf1");
}

QString Receiver_ShowPath()
{
    return appFolder() + QStringLiteral("qmshow");
}

QString Receiver_Caption()
{
    return text(2891) + mainwin::Sys_BuildDate();
}

void Receiver_Start()
{
    ReceiverState &r = receiver();
    ReceiverHooks &h = r.hooks;
    sys().Sys_Loading = 0;
    step([&] { call(h.Captions_Refresh); });
    // The settings and the list; a missing file is reported by its reader
    // and the start goes on with blank settings.
    step([&] { call(h.Cfg_Load, Receiver_CfgPath()); });
    // Cuts or pads to exactly 50 columns, whatever the load left behind; at(0) on the next line
    // needs a first character even when no file was read.
    r.NetNet_Setting = r.NetNet_Setting.leftJustified(50, QLatin1Char(' '), true);
    r.Opt_RunAtStart = r.NetNet_Setting.at(0) == QLatin1Char('1') ? 1 : 0;
    step([&] { call(h.List_Load, Receiver_ListPath()); });
    // Ticks: start with the session from the settings; the open-player tick
    // always on, since the start always starts the player.
    r.Play_Ticks[0] = r.Opt_RunAtStart;
    r.Play_Ticks[1] = 1;
    step([&] { call(h.Group_Open, int16_t(1)); });
    sys().Sys_Loading = -1;
    // The address must be taken before it is copied to the handshake state. If this step fails,
    // the queue player and the relay are still started.
    step([&] {
        machineIds().Sys_MacAddress = QM_API_Mac_Address();
        // The adapter check of a verification compares with this address.
        handshakeState().Net_LocalMac = machineIds().Sys_MacAddress;
        QM_API_Cpu_Id();
    });
    step([&] { startShow(); });
    step([&] { call(h.Relay_Apply); });
    r.Started = true;
}

// With no dialog installed, the answer is whatever PassUser_NoPassword holds. Otherwise just a
// return of 1 counts as accepted.
bool Receiver_PassUser()
{
    ReceiverState &r = receiver();
    const MsgBoxState &b = msgBox();
    if (!b.PassUser_Ask)
        return b.PassUser_NoPassword;
    // Called through a copy, so the function stays alive even if the hook is replaced while the
    // dialog is open.
    auto ask = b.PassUser_Ask;
    r.PassUser_Open = true;
    const int16_t ok = ask(0, 0);
    receiver().PassUser_Open = false;
    return ok == 1;
}

void Receiver_LinkStop()
{
    call(receiver().hooks.Link_Stop);
}

void Receiver_MenuClick(int16_t index)
{
    ReceiverState &r = receiver();
    ReceiverHooks &h = r.hooks;
    try {
        switch (index) {
        case receiver_item::Show: {
            const bool shown = call(h.Window_Visible);
            call(h.Window_SetVisible, !shown);
            break;
        }
        case receiver_item::Team:
        case receiver_item::System:
            // Asked before the link is stopped, so a refused password leaves the link running.
            // Once accepted, the link stops before the dialog opens, and after the groups dialog
            // alone the relay is resumed.
            if (!Receiver_PassUser())
                return;
            Receiver_LinkStop();
            call(index == receiver_item::Team ? h.Groups_Show : h.NetSys_Show);
            if (index == receiver_item::Team)
                call(h.Relay_Resume);
            break;
        case receiver_item::Configure:
            call(h.Sys_Show);
            break;
        case receiver_item::Screens:
            call(h.Screens_ShowHide);
            break;
        case receiver_item::Help:
            call(h.Help_Show, text(10051));
            break;
        case receiver_item::About:
            call(h.About_Show);
            break;
        case receiver_item::Exit:
            Receiver_Exit();
            break;
        // The separators and the two submenu entries end here without effect; play properties are
        // handled by Receiver_PlayClick.
        default:
            break;
        }
    } catch (const std::exception &e) {
        r.Last_Error = QString::fromUtf8(e.what());
        QM_ProPlay_MsgBox_Info(r.Last_Error, MB_Warning, text(1));
    }
}

// Flips the tick and acts on its new state. Item 0 adds or deletes the session start entry, and
// its settings column is filled at exit from Opt_RunAtStart; item 1 sets its column at once.
void Receiver_PlayClick(int16_t item)
{
    ReceiverState &r = receiver();
    if (item < 0 || item > 1)
        return;
    try {
        const int16_t on = r.Play_Ticks[item] ? 0 : 1;
        r.Play_Ticks[item] = on;
        if (item == 0) {
            r.Opt_RunAtStart = on;
            const int32_t rc = on ? QM_API_Run_Key(0, QStringLiteral("QmNetNet"), QM_API_Run_Key_Data())
                                  : QM_API_Run_Key(1, QStringLiteral("QmNetNet"), QString());
            // Deleting an entry that is not there is no failure.
            if (rc != 0 && on)
                throw std::runtime_error(text(30860).toStdString());
        } else {
            setColumn(2, on);
            // Turning the tick off leaves a running player alone.
            if (on)
                startShow();
        }
        call(r.hooks.Captions_Refresh);
    } catch (const std::exception &e) {
        r.Last_Error = QString::fromUtf8(e.what());
        QM_ProPlay_MsgBox_Info(r.Last_Error, MB_Warning, text(1));
    }
}

// A left press is dealt with here, so false is returned and no menu pops up.
bool Receiver_TrayMessage(int32_t message)
{
    if (receiver().PassUser_Open)
        return false;
    if (message == 513) {
        Receiver_MenuClick(receiver_item::Show);
        return false;
    }
    return message == 517;
}

QString Receiver_StateTick()
{
    ReceiverState &r = receiver();
    // Read before the sockets are checked, so a message set during this tick reaches the label on
    // the next one.
    const QString status = sys().Net_Message;
    try {
        if (!call(r.hooks.Relay_Mode))
            call(r.hooks.Listen_Check);
    } catch (const std::exception &e) {
        // Goes to the status text rather than a message box, which could come back on every tick
        // while the failure lasts.
        sys().Net_Message = QString::fromUtf8(e.what());
    }
    return status;
}

// May be called again: once the exit went through, it returns true and does nothing more. A
// refused password returns before anything is written or removed, so the receiver carries on
// unchanged.
bool Receiver_Exit()
{
    ReceiverState &r = receiver();
    ReceiverHooks &h = r.hooks;
    if (r.Exited)
        return true;
    const int16_t cause = mainwin::exitState().Sys_ExitAction;
    // With cause 3 the exit goes on unasked even when Opt_PassAsk[1] is 1; with cause 0 the
    // password is then required.
    const bool unattended = cause == 2 || cause == 3 || cause == 10 || cause == 12;
    if (!unattended && mainwin::cfg().Opt_PassAsk[1] == 1 && QM_ProPlay_PassUser_Check() == 0)
        return false;
    step([&] {
        // The column has to be set before the save, or a tick changed in this run would be lost.
        setColumn(1, r.Opt_RunAtStart);
        call(h.Cfg_Save, Receiver_CfgPath());
    });
    step([&] { call(h.Tray_Remove); });
    // The queue player closes through the play-control block: a command
    // (byte 13 = 1) of code 14 to carry out now; the other bytes stay.
    step([&] {
        // Either process id is enough to send the request. A failed write just sets the status
        // text and does not hold up the exit.
        if (r.Show_Process > 0 || restart().Program_Process != 0) {
            QByteArray &img = netBlock().Net_Block;
            img[netblock::State] = char(21);
            img[netblock::Kind] = char(1);
            img[netblock::Code] = char(14);
            if (!QM_ProPlay_ShareNet_Write())
                sys().Net_Message = text(30861);
        }
    });
    // Set before the main exit is called, so that a call back into this function from there
    // returns at once.
    r.Exited = true;
    if (h.Main_Exit)
        h.Main_Exit();
    else
        mainwin::IDD_EXIT_Click();
    return true;
}

} // namespace qm::net
