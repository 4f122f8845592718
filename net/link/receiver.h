#pragma once
// The network receiver's start window QM_ZNetNet without its widgets: the
// start after the hidden main window has loaded, the receiver menu and its
// play properties, the 500 ms state timer, the stop of the link before a
// settings dialog, and the receiver's exit. The window (netnet_ui.h) shows
// the status label, the tray icon and the menu this file describes, and
// installs the hooks below; the link (listening sockets, the list file, the
// settings) is reached through hooks as well, which Receiver_Install fills
// from the link's modules. A hook that is not installed leaves its part out.
//
// The receiver's own settings NetNet_Setting (50 columns): column 1 start
// with the desktop session ("1" on), column 2 the last state of the
// open-player tick. The start always starts the queue player "qmshow"
// beside the program; the exit asks it to close through the play-control
// block and never restarts one that has ended.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace qm::net {

// Menu items of the receiver (IDD_FILE), with the text of each.
namespace receiver_item {
inline constexpr int16_t Show = 0, User = 1, Team = 2, System = 3, Sep1 = 4, Configure = 5, Screens = 6,
                         PlayProperty = 7, Sep2 = 8, Help = 9, About = 10, Language = 11, Exit = 12;
} // namespace receiver_item

struct ReceiverMenuItem {
    int16_t index = 0;
    int32_t text = 0;       // caption by number; 0 for a separator
    bool visible = true;
    bool separator = false;
    bool submenu = false;   // 7 play properties, 11 languages
};

// The items of the receiver menu in order, as the window builds them.
std::vector<ReceiverMenuItem> Receiver_MenuItems();
// The play-property sub-menu: (0) start with the session, (1) open player.
inline constexpr std::array<int32_t, 2> kReceiverPlayTexts{1588, 2801};
// The language sub-menu items 0-3 (4-6 stay hidden).
inline constexpr std::array<int32_t, 4> kReceiverLanguageTexts{85, 86, 87, 88};

struct ReceiverHooks {
    // The window: shown or hidden, and whether it is shown.
    std::function<void(bool visible)> Window_SetVisible;
    std::function<bool()> Window_Visible;
    // Captions and ticks again (after a language switch or a play tick).
    std::function<void()> Captions_Refresh;
    // The tray icon goes (exit step 4).
    std::function<void()> Tray_Remove;
    // Modal dialogs: the groups and players dialog (2), the network
    // configuration dialog (3), the main window's system settings (5), the
    // about box (10); the help window with a text (9).
    std::function<void()> Groups_Show;
    std::function<void()> NetSys_Show;
    std::function<void()> Sys_Show;
    std::function<void()> About_Show;
    std::function<void(const QString &text)> Help_Show;
    // Shows or hides the play-out windows of all screens (6).
    std::function<void()> Screens_ShowHide;

    // The link. Group_Open opens one listening socket per entry of the group;
    // Listen_Check reopens those of group 1 that closed or failed (the state
    // timer); Link_Stop ends any reply wait (Net_Running and the slot's Busy
    // cleared) and, in the relay mode, the relay poll.
    std::function<void(int16_t group)> Group_Open;
    std::function<void()> Listen_Check;
    std::function<void()> Link_Stop;
    // The receiver's configuration and list file (program folder).
    std::function<bool(const QString &path)> Cfg_Load;
    std::function<bool(const QString &path)> Cfg_Save;
    std::function<void(const QString &path)> List_Load;
    // True in the relay mode (link mode 2): the state timer leaves the sockets alone.
    std::function<bool()> Relay_Mode;
    // The relay poll: Relay_Apply applies the link mode in force (the start's
    // last step); Relay_Resume starts it again after the groups dialog in the
    // relay mode. Caption_Set shows the relay poll's caption in the window.
    std::function<void()> Relay_Apply;
    std::function<void()> Relay_Resume;
    std::function<void(const QString &caption)> Caption_Set;

    // Starts a program; its process id or 0 (a seam for tests); unset:
    // qm::process::start of an existing file.
    std::function<int64_t(const QString &path)> Program_Start;
    // The main window's exit. Default qm::mainwin::IDD_EXIT_Click.
    std::function<void()> Main_Exit;
};

struct ReceiverState {
    QString NetNet_Setting = QString(50, QLatin1Char(' '));
    int16_t Opt_RunAtStart = 0;   // start with the desktop session (work mode 5)
    int16_t Play_Ticks[2] = {0, 1}; // ticks of the play-property items
    int64_t Show_Process = 0;     // the queue player started last (0 none)
    int16_t Show_Starts = 0;      // queue-player starts asked for in this run
    bool PassUser_Open = false;   // the operator password dialog is open: the tray is ignored
    bool Started = false;         // Receiver_Start ran
    bool Exited = false;          // the exit went through
    QString Last_Error;           // the last failure reported by a step
    ReceiverHooks hooks;
};

ReceiverState &receiver();

// Paths in the program folder.
QString Receiver_CfgPath();  // qmnetnet.cfg
QString Receiver_ListPath(); // qmnetnet.zf1
QString Receiver_ShowPath(); // the queue player beside the program
// Caption of the window and tip of the tray icon: text 2891 + the build date.
QString Receiver_Caption();

// The start after the hidden main window loaded (work mode 5): settings and
// list read, group 1 opened, the machine identity taken, the queue player
// started. The window then adds its tray icon and starts its state timer.
void Receiver_Start();

// The menu (IDD_FILE_Click) and the play properties (IDD_FILE_Play_Click).
void Receiver_MenuClick(int16_t index);
void Receiver_PlayClick(int16_t item);
// The tray icon: 513 left button down (show or hide), 517 right button up
// (the menu, which the window pops up: true when it should).
bool Receiver_TrayMessage(int32_t message);

// One tick of the 500 ms state timer: the status text (returned for the
// label) and, in the direct modes, the sockets of group 1 reopened.
QString Receiver_StateTick();

// QM_ZNetNet_Link_Stop.
void Receiver_LinkStop();

// The receiver's exit with the cause in Sys_ExitAction: exit password
// (unless 2, 3, 10, 12), settings written, tray icon removed, the queue
// player asked to close, the main window's exit. False when refused.
bool Receiver_Exit();

// The operator check of the settings dialogs (first-level password, action 0);
// true when accepted. While it asks, the tray icon is ignored.
bool Receiver_PassUser();

} // namespace qm::net
