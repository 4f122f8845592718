#pragma once
// The play control of the main window: start and stop playing, on the
// editor's current screen inside its canvas or on every enabled screen in
// its play-out window; the play-out windows shown at their places; the
// editing controls locked while something plays; the play options, the play
// menu and the black screen.
//
//   SSCmdPlay_Click(index)   0 play the current screen, 1 stop, 2 preview
//                            the current page, 3 play the current item; any
//                            index stops while something plays
//   QM_Playing(mode)         0 start every enabled screen, 1 stop (the
//                            bookkeeping; the engines stop through their
//                            own requests), 2 toggle
//   Screen_Playing()         shows the play-out windows (the operation; the
//                            per-screen play state of the same name is the
//                            engine's play::Screen_Playing(s))
//   QM_PLAY_Key(enable)      0 locks, -1 unlocks the editing controls
//   QM_PLAY_Init()           the serial services' state for a new start
//   Screen_Black(s)          stop request and the black cover
//   Screen_Black_Win(s)      the black cover alone
//   I_SYS_Play_Click(i)      the play-options submenu
//   I_PLAY_Click(i)          the play menu (the play bar's commands)
//
// Headless: the windows are reached through PlayControlHooks, which the
// main window's side (mainwin/playcontrol_ui.h) installs. Without a hook its
// part is left out.
//
// Every started screen whose current page lies beyond its play pages starts
// at page 1: what a playing screen shows follows its own current page,
// never the page the editor happened to show.

#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

namespace qm::mainwin {

// What the play control asks of the windows.
struct PlayControlHooks {
    // The play-out window of a screen: created (hidden) when missing;
    // placed and shown in one call (top-most or not); hidden; its place;
    // moved; its cover hidden; the cover in front, black, and the window
    // brought to the front of the desktop.
    std::function<void(int16_t screen)> Playing_Create;
    std::function<void(int16_t screen, const QRect &place, bool topMost)> Playing_Show;
    std::function<void(int16_t screen)> Playing_Hide;
    std::function<QRect(int16_t screen)> Playing_Place;
    std::function<void(int16_t screen, int left, int top)> Playing_Move;
    std::function<void(int16_t screen)> Cover_Hide;
    std::function<void(int16_t screen)> Cover_Black;
    // After each play step of a screen: a play-out window that Playing_Show
    // brought up keeps what the screen showed under it until its first step
    // has drawn (unset: the window paints at once, its background first).
    std::function<void(int16_t screen)> Playing_Stepped;
    // The mouse pointer of a play-out window: the idle (invisible) one or the default.
    std::function<void(int16_t screen, bool idle)> Playing_Pointer;

    // The page of a screen drawn again after its current page changed (the
    // main window's SpinWordPage_Do); without it the page list selects it
    // and the screen is shown again.
    std::function<void(int16_t screen)> SpinWordPage_Do;
    // The property tool window reloads (the editor came back).
    std::function<void()> Opt_Mode_Reload;

    // The main window: hidden while the screens play out, shown again.
    std::function<void()> Main_Hide;
    std::function<void()> Main_Show;
    // The editing controls (tool bars 1 to 18, menus 0 to 3, item and
    // window tool bars, zoom and screen lists, the tree editor) enabled or
    // not; simple: user level 0, at which button 17 and system entry 0 stay
    // disabled.
    std::function<void(bool enable, bool simple)> Controls_Enable;
    // The buttons that stay usable while the current screen plays in the
    // editor: 16 (play and stop), 12 and 13 (pages).
    std::function<void()> PlayButtons_Enable;
    // Item editor, batch apply, template gallery and page timing closed.
    std::function<void()> Dialogs_Close;
    // A check mark of the play-options submenu.
    std::function<void(int16_t entry, bool on)> PlayOption_Check;

    // The floating play bar (shown, hidden, its window minimised or
    // restored) and its command (ImageKey_Click).
    std::function<void()> PlayBar_Show;
    std::function<void()> PlayBar_Hide;
    std::function<void()> PlayBar_ShowHide;
    std::function<void(int16_t code)> PlayBar_Key;
    // The queue player: the queue manager handed play control to the bar
    // (its option column 10 "1"), so the bar shows with the play-out windows.
    std::function<bool()> PlayBar_QueueHanded;
    std::function<void()> Console_Minimise; // work modes 3, 7, 8, 9
    std::function<void()> Console_PlayMarks_Clear;

    // The desktop: width of the primary display, the pointer's place.
    std::function<int()> Primary_Width;
    std::function<QPoint()> Pointer_Pos;

    // Later parts: the serial services' play start (brightness rows applied,
    // score slots' failure counters), the score exchange's stop flag, the
    // end-of-play record of the play log, the exit command.
    std::function<void()> Serial_PlayInit;
    std::function<void()> Score_Stop;
    std::function<void()> PlayLog_End;
    std::function<void()> IDD_EXIT_Click;
};

PlayControlHooks &playControlHooks();

// The play control's own values.
struct PlayControlState {
    int16_t Play_PlaceKept = 0;   // 1 once the play-out windows were placed; later placements keep them
    int16_t Play_SavedScreen = 1; // Cur_Screen when all screens started from the editor
    int16_t Play_HideMark = 0;    // work mode 2: the play menu hides the player
    int16_t Score_StopFlag = 0;   // 1 ends the score exchange's waits (set at a stop)
    QPoint Play_PointerPos;       // pointer position when the windows were shown
};

PlayControlState &playControl();

void QM_PLAY_Key(int16_t enable);
void QM_PLAY_Init();
void SSCmdPlay_Click(int16_t index);
void QM_Playing(int16_t mode, int16_t screen = 0);
void Screen_Playing();
// Where screen s's play-out window stands: its screen record's place at the
// display scale.
QRect Screen_RecordPlace(int16_t s);
void Screen_Black(int16_t screen);
void Screen_Black_Win(int16_t screen);
void I_SYS_Play_Click(int16_t index);
void I_PLAY_Click(int16_t index);
// The play bar's command (PlayControlHooks::PlayBar_Key) with a code: 0 play,
// 1 pause, 2 stop, 3 page back, 4 page forward, 5 close, 7 exit, 93 black
// screen, 99 play or stop. Without the play bar nothing happens.
void PlayBar_Key(int16_t code);

// Installs the play control into its neighbours: the engine's calls out
// (play timer, black cover, the stop after a preview, page moves), the play
// command's calls of the main window, and the main-window timers
// (mainwin/timers.h). Once per program run, after the context is set up.
void PlayControl_Install();

} // namespace qm::mainwin
