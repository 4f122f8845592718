#include "screens/events.h"

#include <gtest/gtest.h>

using qm::screens::Event_Button;
using qm::screens::Event_ShiftState;
using qm::screens::Playing_KeyAction;
using qm::screens::PlayingKey;

TEST(ScreenEvents, ShiftStateSumsShiftCtrlAlt)
{
    EXPECT_EQ(Event_ShiftState(Qt::NoModifier), 0);
    EXPECT_EQ(Event_ShiftState(Qt::ShiftModifier), 1);
    EXPECT_EQ(Event_ShiftState(Qt::ControlModifier), 2);
    EXPECT_EQ(Event_ShiftState(Qt::AltModifier), 4);
    EXPECT_EQ(Event_ShiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    // Meta and the keypad flag are no shift keys of their own.
    EXPECT_EQ(Event_ShiftState(Qt::MetaModifier | Qt::KeypadModifier | Qt::ShiftModifier), 1);
}

TEST(ScreenEvents, ButtonCodes)
{
    EXPECT_EQ(Event_Button(Qt::LeftButton), 1);
    EXPECT_EQ(Event_Button(Qt::RightButton), 2);
    EXPECT_EQ(Event_Button(Qt::MiddleButton), 4);
    EXPECT_EQ(Event_Button(Qt::BackButton), 0);
}

TEST(ScreenEvents, PlayingKeys)
{
    struct Case {
        const char *name;
        int key;
        int16_t shift;
        PlayingKey action;
    };
    const Case cases[] = {
        {"shift escape exits", Qt::Key_Escape, 1, PlayingKey::Exit},
        {"escape alone does nothing", Qt::Key_Escape, 0, PlayingKey::None},
        {"ctrl escape does nothing", Qt::Key_Escape, 2, PlayingKey::None},
        {"shift ctrl escape does nothing", Qt::Key_Escape, 3, PlayingKey::None},
        {"f9 toggles play", Qt::Key_F9, 0, PlayingKey::PlayToggle},
        {"shift f9 toggles play", Qt::Key_F9, 1, PlayingKey::PlayToggle},
        {"ctrl f9 toggles play", Qt::Key_F9, 2, PlayingKey::PlayToggle},
        {"alt f9 toggles play", Qt::Key_F9, 4, PlayingKey::PlayToggle},
        {"shift ctrl alt f9 toggles play", Qt::Key_F9, 7, PlayingKey::PlayToggle},
        {"shift ctrl f9 leaves the display", Qt::Key_F9, 3, PlayingKey::ShowOrExit},
        {"other keys pass", Qt::Key_F8, 0, PlayingKey::None},
        {"letters pass", Qt::Key_A, 1, PlayingKey::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Playing_KeyAction(c.key, c.shift), c.action) << c.name;
}
