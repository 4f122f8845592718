#include "screens/events.h"

namespace qm::screens {

int16_t Event_ShiftState(Qt::KeyboardModifiers m)
{
    int16_t shift = 0;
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
    if (key == Qt::Key_Escape)
        return shift == 1 ? PlayingKey::Exit : PlayingKey::None;
    if (key == Qt::Key_F9)
        return shift == 3 ? PlayingKey::ShowOrExit : PlayingKey::PlayToggle;
    return PlayingKey::None;
}

} // namespace qm::screens
