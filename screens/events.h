#pragma once
// Mouse buttons, shift states and keys of the play-out window in the codes the
// handlers decide by: buttons 1 left, 2 right, 4 middle; shift states 1 Shift,
// 2 Ctrl, 4 Alt, summed. Also what a press or a double click on the window
// does, decided from the values it reads. Headless: only Qt Core types.

#include <Qt>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qm::screens {

// Shift state of a key or mouse event (Meta and keypad flags do not count).
int16_t Event_ShiftState(Qt::KeyboardModifiers m);
// Button code of a mouse event: 1 left, 2 right, 4 middle, 0 any other.
int16_t Event_Button(Qt::MouseButton b);

// What a key press on a play-out window does.
enum class PlayingKey {
    None,       // nothing here: the key goes on to the window's controls
    Exit,       // the main window's exit command (Shift and Escape)
    PlayToggle, // play menu entry 0, play or stop (F9, any shift state but Shift and Ctrl together)
    ShowOrExit, // play menu entry 6, leave the play-out display (Shift, Ctrl and F9)
};
PlayingKey Playing_KeyAction(int key, int16_t shift);

// The pop-up menus that a play-out window opens; each belongs to another
// window, which installs it (ScreensState::Playing_Popup).
enum class PlayingMenu : uint8_t {
    Play,             // the main window's play menu (CM_MENU 7, I_PLAY)
    PlayOptions,      // the main window's play options (I_SYS 1, I_SYS_Play)
    QueuePlayOptions, // the queue manager's play options (its I_SYS 1)
    Test,             // the screen test's function menu (its CM_MENU 0)
    NetInterface,     // the network controller's interface menu (IDD_EDIT 7)
    NetLook,          // the network controller's screen display menu (IDD_LOOK 6)
};
inline constexpr size_t PlayingMenu_Count = 6;

// What a press on a play-out window reads.
struct PlayingPressIn {
    int16_t button = 0, shift = 0;
    int16_t Play_State = 0;
    int32_t Sys_WorkMode = 1, Sys_EditMode = 1, Sys_Variant = 0;
    int16_t Sys_SettingsOpen = 0, Sys_TestOpen = 0;
    bool primarySize = false; // the window's client area has the primary screen's size
};

// What the press does once its screen is known, its pointer restored and the
// current screen has followed it.
enum class PlayingPressStep {
    Nothing,
    Setting,    // screen setting, left button: see the flags
    Menu,       // a pop-up menu
    PlayToggle, // play menu entry 0 (exactly Shift)
    Drag,       // the window follows the pointer until the button is released (exactly Ctrl)
    ShowOrExit, // play menu entry 6 (exactly Shift and Ctrl)
    Stacking,   // the stacking order of a plain press
};
struct PlayingPressAction {
    PlayingPressStep step = PlayingPressStep::Nothing;
    PlayingMenu menu = PlayingMenu::Play; // step Menu
    // Step Setting: the pressed screen becomes the edited one (its fields
    // shown), then the window is dragged and its new place taken; the
    // settings dialog comes to the front in every case, after the drag.
    bool editThis = false;
    bool drag = false;
};
// Screen setting while nothing plays and the settings dialog is open.
bool Playing_SettingMode(int16_t playState, int16_t settingsOpen);
PlayingPressAction Playing_PressAction(const PlayingPressIn &in);

// The stacking order after a plain press.
struct PlayingStackIn {
    int16_t Opt_TopMost = 0;
    int32_t Sys_WorkMode = 1;
    int16_t Play_State = 0;
    bool queueManagerHidden = false;
    bool playBarVisible = false;
};
struct PlayingStackPlan {
    bool playBarFirst = false; // the play bar to the front (top-most play-out windows)
    bool sendBack = false;     // the pressed screen's window to the back
    bool toFront = false;      // the pressed window to the front
    bool playBarLast = false;  // the play bar to the front again, over it
};
PlayingStackPlan Playing_StackPlan(const PlayingStackIn &in);

// The menu of a double click by edit mode (none in the network receiver).
std::optional<PlayingMenu> Playing_DblClickMenu(int32_t editMode);

// A press on the remote-monitoring view of the network controller.
enum class PicLookPress { Nothing, Drag, Menu };
PicLookPress PicLook_PressAction(int16_t button, int16_t shift);

} // namespace qm::screens
