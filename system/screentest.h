#pragma once
// The screen test without its window: the test surface on every display
// screen (each play-out window's cover box WinBoxPlaying with its colour
// label LabTest), the pattern settings, the timed test cycle, the work menu
// that a right press on a play-out window pops up, the colour view and the
// close that hands the screens back.
//
// The window of the dialog (system/screentest_ui.h) and the program fill the
// hooks; unset hooks do nothing, so the presenter runs in table tests.

#include "system/painter.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm::system {

struct ScreenTestHooks {
    // Screens 1 .. count and the test picture of each (nullptr: none).
    std::function<int16_t()> Screen_Count;
    std::function<QImage *(int16_t screen)> Picture;
    // The picture of a screen was painted: it is shown again.
    std::function<void(int16_t screen)> Picture_Refresh;
    // The surface of a screen: cover box and label shown (true) or hidden,
    // the identification frame drawn when shown.
    std::function<void(int16_t screen, bool shown)> Surface_Show;
    std::function<void(int16_t screen, const QString &text)> Label_Set;
    // Places a screen's label (hidden: false); scale and label sizes read.
    std::function<QSize(int16_t screen)> Scale_Size;
    std::function<QSize(int16_t screen)> Label_Size;
    std::function<void(int16_t screen, bool shown, QPoint at)> Label_Place;
    // The main window: shows the enabled screens' play-out windows; the play
    // menu entry 6 back to the control window of the work mode.
    std::function<void()> Screen_Playing;
    std::function<void(int16_t index)> I_PLAY_Click;
    // The test timer with its interval; stopped.
    std::function<void(int ms)> Timer_Start;
    std::function<void()> Timer_Stop;
    // The dialog: its window state normal (not minimised), shown, hidden,
    // minimised or restored.
    std::function<bool()> Dialog_Normal;
    std::function<void(bool shown)> Dialog_Show;
    std::function<void(bool minimised)> Dialog_Minimise;
    // One pass of the event loop.
    std::function<void()> Yield;
    // The colour view: the primary screen's place and a picture of it; the
    // view started over it, hidden or shown again with a fresh picture.
    std::function<QRect()> Primary_Place;
    std::function<QImage()> Desktop_Grab;
    std::function<void(const QRect &place, const QImage &desktop)> ColorView_Start;
    std::function<void(bool shown)> ColorView_Show;
    std::function<void(const QImage &desktop)> ColorView_Renew;
    // A run failed: the error box with the error's text.
    std::function<void(const QString &text)> Error_Box;
    // Start or stop shown on the dialog (tool bar button 8, icon).
    std::function<void(bool running)> Running_Shown;
    // The dialog's icon: image 1 or 2 of its list (the blink of a running test).
    std::function<void(int image)> Icon_Show;
    // The settings dialog's working copy of the screen table becomes a copy
    // of the screen table, so that the identification frames show it.
    std::function<void()> RecEdit_Take;
    // The help window with a numbered help text; the colour picker on its
    // plain colour page (false: no choice, the colour left as it was).
    std::function<void(int32_t text)> Help_Info;
    std::function<bool(int32_t &colour)> Color_Pick;
};

ScreenTestHooks &screenTestHooks();

// The dialog's values besides the test state of the painter.
struct ScreenTestState {
    int Test_Interval = 10;     // test timer, ms
    int16_t Test_IconPhase = 0; // blink phase of the icon while running
    int16_t Test_Loaded = 0;    // the dialog was loaded once
};

ScreenTestState &screenTest();

// The first load's settings: red, plain, sequence 0, grid spacing 16,
// interval 10 ms, stopped.
void SysTest_Form_Load();
// Opening: the surface on every screen, each showing its identification.
void LIST_UpDn_Init();
// One painter run over every screen, then the colour view's fresh picture.
void SysTest_Repaint();
// Starts or stops the cycle.
void SysTest_Test_Switch();
// One tick of the test timer.
void TimerTest_Timer();
// The work menu (entries 0 .. 5) and its place submenu (0 .. 3).
void IDD_WORK_Click(int16_t index);
void IDD_WORK_Place_Click(int16_t index);
// The colour view over the primary screen.
void SysTest_ColorView();
// The close: the surfaces hidden, the test stopped, the screens handed back.
void SysTest_Form_QueryUnload();

// The test interval of a typed text: the number rounded; at least 1, at most
// 65535; nothing when the text is no number (false).
bool SysTest_Interval_Set(const QString &text);
// The colour of the three value boxes (a text that is no number counts 0).
int32_t SysTest_ColorOfBoxes(const QString &r, const QString &g, const QString &b);
// A label's place for a place entry; false: hidden.
bool SysTest_LabelPlace(int16_t entry, QSize scale, QSize label, QPoint &at);

} // namespace qm::system
