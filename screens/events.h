#pragma once
// Mouse buttons, shift states and keys of the play-out window in the codes the
// handlers decide by: buttons 1 left, 2 right, 4 middle; shift states 1 Shift,
// 2 Ctrl, 4 Alt, summed. Headless: only Qt Core types.

#include <Qt>
#include <cstdint>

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

} // namespace qm::screens
