/*
 * Turns Qt's button, modifier and key values into small integer codes and decides, from plain
 * values handed in, what a key, press or double click leads to. No function here touches a window
 * or keeps state: each returns a code, an enum value or a small plan that the caller has to carry
 * out. The first two functions produce the numbers that the later ones compare with, so a change
 * to a code must be made on both sides.
 */
#include "screens/events.h"

namespace qm::screens {

int16_t Event_ShiftState(Qt::KeyboardModifiers m)
{
    int16_t shift = 0;
    // Each modifier adds its own bit, so Shift with Ctrl gives 1 + 2 = 3, the value the functions
    // below test for.
    if (m & Qt::ShiftModifier)
        shift |= 1;
    if (m & Qt::ControlModifier)
        shift |= 2;
    if (m & Qt::AltModifier)
        shift |= 4;
    return shift;
}

int16_t Event_Button(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

PlayingKey Playing_KeyAction(int key, int16_t shift)
{
    // The shift state is compared as a whole: Ctrl, Shift and Escape give 3, not 1, and so do not
    // exit.
    if (key == Qt::Key_Escape)
        return shift == 1 ? PlayingKey::Exit : PlayingKey::None;
    if (key == Qt::Key_F9)
        return shift == 3 ? PlayingKey::ShowOrExit : PlayingKey::PlayToggle;
    return PlayingKey::None;
}

bool Playing_SettingMode(int16_t playState, int16_t settingsOpen)
{
    return playState == 0 && settingsOpen == 1;
}

PlayingPressAction Playing_PressAction(const PlayingPressIn &in)
{
    PlayingPressAction a;
    // Tested before everything else: in setting mode the right button opens no menu and the shift
    // state is not read.
    if (Playing_SettingMode(in.Play_State, in.Sys_SettingsOpen)) {
        if (in.button != 1)
            return a; // only the left button acts
        a.step = PlayingPressStep::Setting;
        // A window of exactly the primary screen's size is the desktop
        // itself: it is neither taken as edited nor moved.
        if (!in.primarySize) {
            a.editThis = true;
            a.drag = in.Sys_Variant != 17;
        }
        return a;
    }
    if (in.button == 2) {
        if (in.Sys_TestOpen == 1) {
            a.step = PlayingPressStep::Menu;
            a.menu = PlayingMenu::Test;
        } else if ((in.Sys_EditMode == 1 || in.Sys_EditMode == 3) && in.Sys_Variant == 22 &&
                   in.Play_State == 1) {
            // Customer variant 22 plays on untouched: no menu while it plays.
        } else {
            a.step = PlayingPressStep::Menu;
            a.menu = in.Sys_WorkMode == 4 ? PlayingMenu::NetInterface : PlayingMenu::Play;
        }
        return a;
    }
    // Sums of 4 and more, that is any combination with Alt, fall to the plain press.
    switch (in.shift) {
    case 1:
        a.step = PlayingPressStep::PlayToggle;
        break;
    case 2:
        a.step = PlayingPressStep::Drag;
        break;
    case 3:
        a.step = PlayingPressStep::ShowOrExit;
        break;
    default:
        a.step = PlayingPressStep::Stacking;
        break;
    }
    return a;
}

PlayingStackPlan Playing_StackPlan(const PlayingStackIn &in)
{
    PlayingStackPlan p;
    bool keep = false;
    // Without top-most windows keep stays false, so the window is sent back in each work mode.
    if (in.Opt_TopMost == 1) {
        if (in.Sys_WorkMode == 1)
            keep = true;
        else if (in.Sys_WorkMode == 3)
            keep = in.Play_State == 1 || in.queueManagerHidden;
        p.playBarFirst = true;
    }
    p.sendBack = !keep;
    p.toFront = in.Sys_WorkMode != 9 && in.Play_State == 1;
    p.playBarLast = in.playBarVisible;
    return p;
}

std::optional<PlayingMenu> Playing_DblClickMenu(int32_t editMode)
{
    switch (editMode) {
    case 1:
    case 4:
        return PlayingMenu::PlayOptions;
    case 3:
        return PlayingMenu::QueuePlayOptions;
    default:
        return std::nullopt;
    }
}

PicLookPress PicLook_PressAction(int16_t button, int16_t shift)
{
    // Ctrl is tested before the button, so Ctrl with the right button drags and opens no menu.
    if (shift == 2)
        return PicLookPress::Drag;
    return button == 2 ? PicLookPress::Menu : PicLookPress::Nothing;
}

} // namespace qm::screens
