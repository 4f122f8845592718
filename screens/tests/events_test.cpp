/*
 * Checks the rules that turn mouse and key input into screen actions, and the text written for a
 * screen's place. Event_ShiftState and Event_Button reduce Qt values to small codes, and the key
 * and press functions take such codes, which the tests pass as plain numbers: shift 3 is Shift
 * plus Ctrl. The tests need no window or real event, because those functions return a value that
 * names the action. The larger tests are tables whose loops use EXPECT, so a failing row prints
 * its name and the rows after it still run.
 */
#include "screens/events.h"
#include "screens/screens.h"

#include <QRect>
#include <QString>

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
    // The three keys add up as bits, 1 + 2 + 4 = 7, so each combination has its own number and the
    // tables below can test for an exact one.
    EXPECT_EQ(Event_ShiftState(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    // Meta and the keypad flag are no shift keys of their own.
    EXPECT_EQ(Event_ShiftState(Qt::MetaModifier | Qt::KeypadModifier | Qt::ShiftModifier), 1);
}

TEST(ScreenEvents, ButtonCodes)
{
    EXPECT_EQ(Event_Button(Qt::LeftButton), 1);
    EXPECT_EQ(Event_Button(Qt::RightButton), 2);
    EXPECT_EQ(Event_Button(Qt::MiddleButton), 4);
    // A button without a code gives 0 rather than an error. The press table below feeds that 0 in
    // as "another button", and with Shift it still plays or stops.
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
    // The shift state is compared as a whole number, not bit by bit. Escape exits at exactly 1, so
    // 3 does nothing although it contains Shift. F9 leaves the display at exactly 3, while 7,
    // which also holds Shift and Ctrl, falls back to the play toggle.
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

namespace {

using namespace qm::screens;

// Builds the common starting point of the press rows: playing, with the given button and shift
// state. Other fields keep the defaults of PlayingPressIn, so a row states just what differs from
// them.
PlayingPressIn press(int16_t button, int16_t shift)
{
    PlayingPressIn in;
    in.button = button;
    in.shift = shift;
    in.Play_State = 1;
    return in;
}

} // namespace

TEST(ScreenEvents, PressActionByModeButtonAndShift)
{
    using S = PlayingPressStep;
    struct Case {
        const char *name;
        PlayingPressIn in;
        S step;
        // Compared for rows that expect S::Menu; for other steps this default has no meaning.
        PlayingMenu menu = PlayingMenu::Play;
        // Rows that leave these out expect both to be false, so an unwanted edit or drag on a menu
        // or toggle row fails the test.
        bool editThis = false, drag = false;
    };
    // The setting rows need both changes: settings open and nothing playing. With Play_State back
    // at 1 the same right press gives the play menu, as the last row of that group shows.
    auto setting = [](int16_t button, int16_t shift) {
        PlayingPressIn in = press(button, shift);
        in.Play_State = 0;
        in.Sys_SettingsOpen = 1;
        return in;
    };
    // Takes the input by value, changes that copy and returns it, so a row can alter a few fields
    // inside the table's initialiser.
    auto with = [](PlayingPressIn in, auto change) {
        change(in);
        return in;
    };
    // The groups show which rule wins. Screen setting comes before the shift rules: left with
    // shift 3 gives Setting there, but ShowOrExit while playing out. The right button also comes
    // before them, so shift 3 with button 2 is still a menu.
    const Case cases[] = {
        // The screen setting: the left button only, whatever the shift keys.
        {"setting: left drags", setting(1, 0), S::Setting, PlayingMenu::Play, true, true},
        {"setting: shift left drags too", setting(1, 1), S::Setting, PlayingMenu::Play, true, true},
        {"setting: ctrl shift left drags too", setting(1, 3), S::Setting, PlayingMenu::Play, true, true},
        {"setting: variant 17 edits but does not move",
         with(setting(1, 0), [](PlayingPressIn &i) { i.Sys_Variant = 17; }), S::Setting, PlayingMenu::Play,
         true, false},
        {"setting: a window of the primary screen's size stays",
         with(setting(1, 0), [](PlayingPressIn &i) { i.primarySize = true; }), S::Setting},
        {"setting: right does nothing", setting(2, 0), S::Nothing},
        {"setting: middle does nothing", setting(4, 0), S::Nothing},
        {"setting: shift right does nothing", setting(2, 1), S::Nothing},
        {"settings open while playing is play-out",
         with(setting(2, 0), [](PlayingPressIn &i) { i.Play_State = 1; }), S::Menu, PlayingMenu::Play},
        // Right button while playing out.
        {"right: the play menu", press(2, 0), S::Menu, PlayingMenu::Play},
        {"shift right: still the menu", press(2, 1), S::Menu, PlayingMenu::Play},
        {"shift ctrl right: still the menu", press(2, 3), S::Menu, PlayingMenu::Play},
        {"right, nothing playing: the play menu",
         with(press(2, 0), [](PlayingPressIn &i) { i.Play_State = 0; }), S::Menu, PlayingMenu::Play},
        {"right, screen test open: its menu",
         with(press(2, 0), [](PlayingPressIn &i) { i.Sys_TestOpen = 1; }), S::Menu, PlayingMenu::Test},
        {"right, screen test in variant 22 while playing: its menu",
         with(press(2, 0),
              [](PlayingPressIn &i) {
                  // An open screen test outranks the variant 22 rule. Without Sys_TestOpen,
                  // variant 22 with Play_State 1 gives no menu in this mode.
                  i.Sys_TestOpen = 1;
                  i.Sys_Variant = 22;
              }),
         S::Menu, PlayingMenu::Test},
        {"right, screen test in the controller: its menu",
         with(press(2, 0),
              [](PlayingPressIn &i) {
                  // The same precedence against mode 4, which would otherwise give the
                  // NetInterface menu.
                  i.Sys_TestOpen = 1;
                  i.Sys_WorkMode = i.Sys_EditMode = 4;
              }),
         S::Menu, PlayingMenu::Test},
        {"right, variant 22 editor playing: none",
         with(press(2, 0), [](PlayingPressIn &i) { i.Sys_Variant = 22; }), S::Nothing},
        {"right, variant 22 queue player playing: none",
         with(press(2, 0),
              [](PlayingPressIn &i) {
                  // Mode 3 is blocked in variant 22 just like the default mode, while mode 5 below
                  // still gets the play menu.
                  i.Sys_Variant = 22;
                  i.Sys_WorkMode = i.Sys_EditMode = 3;
              }),
         S::Nothing},
        {"right, variant 22 previewing: the play menu",
         with(press(2, 0),
              [](PlayingPressIn &i) {
                  i.Sys_Variant = 22;
                  // Play_State 2 lifts the block that Play_State 1 puts on the right button in
                  // variant 22, so the state must not be reduced to zero or non-zero.
                  i.Play_State = 2;
              }),
         S::Menu, PlayingMenu::Play},
        {"right, variant 22 receiver: the play menu",
         with(press(2, 0),
              [](PlayingPressIn &i) {
                  i.Sys_Variant = 22;
                  i.Sys_WorkMode = i.Sys_EditMode = 5;
              }),
         S::Menu, PlayingMenu::Play},
        {"right, controller: its interface menu",
         with(press(2, 0), [](PlayingPressIn &i) { i.Sys_WorkMode = i.Sys_EditMode = 4; }), S::Menu,
         PlayingMenu::NetInterface},
        {"right, queue player: the play menu",
         with(press(2, 0), [](PlayingPressIn &i) { i.Sys_WorkMode = i.Sys_EditMode = 3; }), S::Menu,
         PlayingMenu::Play},
        // Any other button by its shift state.
        {"shift left: play or stop", press(1, 1), S::PlayToggle},
        {"shift middle: play or stop", press(4, 1), S::PlayToggle},
        {"shift on another button: play or stop", press(0, 1), S::PlayToggle},
        {"shift, nothing playing: play or stop",
         with(press(1, 1), [](PlayingPressIn &i) { i.Play_State = 0; }), S::PlayToggle},
        {"ctrl left: drag", press(1, 2), S::Drag},
        {"ctrl middle: drag", press(4, 2), S::Drag},
        {"shift ctrl left: leave the display", press(1, 3), S::ShowOrExit},
        {"shift ctrl middle: leave the display", press(4, 3), S::ShowOrExit},
        {"plain left: stacking", press(1, 0), S::Stacking},
        {"plain middle: stacking", press(4, 0), S::Stacking},
        {"alt left: stacking", press(1, 4), S::Stacking},
        {"shift alt: stacking", press(1, 5), S::Stacking},
        {"ctrl alt: stacking", press(1, 6), S::Stacking},
        {"shift ctrl alt: stacking", press(1, 7), S::Stacking},
    };
    for (const Case &c : cases) {
        const PlayingPressAction a = Playing_PressAction(c.in);
        EXPECT_EQ(a.step, c.step) << c.name;
        // The menu is checked just where a menu is expected, so the function may leave any value
        // in it for other steps.
        if (c.step == S::Menu) {
            EXPECT_EQ(a.menu, c.menu) << c.name;
        }
        EXPECT_EQ(a.editThis, c.editThis) << c.name;
        EXPECT_EQ(a.drag, c.drag) << c.name;
    }
}

TEST(ScreenEvents, StackingOrderOfAPlainPress)
{
    // The inputs of a row read: top-most flag, work mode, play state, manager hidden, play bar
    // shown. The plan is in the order of the checks in the loop below.
    struct Case {
        const char *name;
        PlayingStackIn in;
        PlayingStackPlan plan;
    };
    // In these rows playBarFirst follows the top-most flag and playBarLast follows the shown play
    // bar. toFront needs a play state other than 0 and a mode other than 9. sendBack is dropped
    // for a top-most window in mode 1, and in mode 3 while playing or with the manager hidden; {1,
    // 3, 0, false, false} meets neither condition, so it goes back.
    const Case cases[] = {
        {"editor playing", {0, 1, 1, false, false}, {false, true, true, false}},
        {"editor stopped (black screen)", {0, 1, 0, false, false}, {false, true, false, false}},
        {"top-most editor keeps its place", {1, 1, 1, false, false}, {true, false, true, false}},
        {"top-most queue player playing keeps", {1, 3, 1, false, false}, {true, false, true, false}},
        {"top-most queue player stopped, manager hidden, keeps",
         {1, 3, 0, true, false},
         {true, false, false, false}},
        {"top-most queue player stopped, manager shown, goes back",
         {1, 3, 0, false, false},
         {true, true, false, false}},
        {"top-most controller goes back", {1, 4, 1, false, false}, {true, true, true, false}},
        {"stage-text console never comes to the front", {0, 9, 1, false, false}, {false, true, false, false}},
        {"a shown play bar comes over it", {0, 1, 1, false, true}, {false, true, true, true}},
        {"top-most with a shown play bar", {1, 1, 1, false, true}, {true, false, true, true}},
    };
    for (const Case &c : cases) {
        const PlayingStackPlan p = Playing_StackPlan(c.in);
        EXPECT_EQ(p.playBarFirst, c.plan.playBarFirst) << c.name;
        EXPECT_EQ(p.sendBack, c.plan.sendBack) << c.name;
        EXPECT_EQ(p.toFront, c.plan.toFront) << c.name;
        EXPECT_EQ(p.playBarLast, c.plan.playBarLast) << c.name;
    }
}

// Ctrl alone, exactly 2, is tested before the button, so a right press with it drags instead of
// opening the menu. Shift 3 does not count as Ctrl: the right button then gives the menu and the
// left one nothing.
TEST(ScreenEvents, MonitoringViewPresses)
{
    EXPECT_EQ(PicLook_PressAction(1, 2), PicLookPress::Drag);
    EXPECT_EQ(PicLook_PressAction(2, 2), PicLookPress::Drag) << "Ctrl drags with any button";
    EXPECT_EQ(PicLook_PressAction(2, 0), PicLookPress::Menu);
    EXPECT_EQ(PicLook_PressAction(2, 1), PicLookPress::Menu);
    EXPECT_EQ(PicLook_PressAction(2, 3), PicLookPress::Menu);
    EXPECT_EQ(PicLook_PressAction(1, 0), PicLookPress::Nothing);
    EXPECT_EQ(PicLook_PressAction(1, 3), PicLookPress::Nothing);
}

TEST(ScreenSetting, PlaceColumnsOfScreenInfo)
{
    struct Case {
        const char *name;
        QRect place;
        const char *columns; // 1-24
    };
    // Four fields of six columns hold x, y, width and height, padded with zeros. The minus sign
    // takes one of the six, so -5 becomes -00005 and the limits are uneven: -123456 is held to
    // -99999, but 1234567 to 999999. A wider number would push the later fields out of their
    // columns.
    const Case cases[] = {
        {"dragged to -5, 0", QRect(-5, 0, 320, 180), "-00005000000000320000180"},
        {"right of and above the primary screen", QRect(1920, -1080, 1280, 720), "001920-01080001280000720"},
        {"out of range values held to six columns", QRect(-123456, 0, 1234567, 5),
         "-99999000000999999000005"},
    };
    for (const Case &c : cases) {
        // The record is 24 + 1 + 175 = 200 characters. The x filler makes a place column that was
        // not overwritten show up in the comparison.
        QString info = QString(24, u'x') + QStringLiteral("1") + QString(175, u' ');
        ScreenInfo_PutPlace(info, c.place);
        EXPECT_EQ(info.left(24).toStdString(), c.columns) << c.name;
        // The place must be replaced, not inserted, or the columns after it would shift.
        EXPECT_EQ(info.size(), 200) << c.name;
        EXPECT_EQ(info.mid(24, 1), QStringLiteral("1")) << c.name << ": the disabled mark stays";
    }
    // An empty record grows to exactly the 24 place columns, with nothing added behind them.
    QString empty;
    ScreenInfo_PutPlace(empty, QRect(0, 0, 64, 32));
    EXPECT_EQ(empty, QStringLiteral("000000000000000064000032"));

    // The readable label, unlike the record, uses plain numbers without padding or a fixed width.
    EXPECT_EQ(Form_Draw_Text(1, QRect(0, 0, 1024, 768)), QStringLiteral("(1) X=0 Y=0 W=1024 H=768"));
    EXPECT_EQ(Form_Draw_Text(12, QRect(-5, 40, 320, 180)), QStringLiteral("(12) X=-5 Y=40 W=320 H=180"));
}
