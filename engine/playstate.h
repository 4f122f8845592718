#pragma once
// The play state: every value of playing per window, layer and screen, and
// the two resets.
//
// Indices: window w 0 .. 30, layer L 0 .. 4 (0 bottom background area, 1 the
// current play page, 2 queue insert area, 3 top fixed area, 4 text notice
// area), screen s 0 .. Max_Screen (used from 1). Every accessor returns a
// reference to the one value; a bad index throws std::out_of_range (the play
// step's error trap reports it).
//
// One value, one place. The values that the window renderer writes or reads
// live in its tables (render/controls.h WinPlay, the per-screen tables of
// layout/screentables.h) and are reached here under their play names:
//   Win_Run, Win_CurFile, Win_FileState, Win_EffectMode, Win_PartNo,
//   Win_PartNext, Win_SubPart, Win_FilePath, Win_EffectVal, Win_Suspend
//   (the renderer's Win_LayerShown) and Win_PartCount (the renderer's
//   Win_PicCount) are the renderer's WinPlay;
//   Win_Kind, Win_State, Win_TimeStart, Win_DrawLeft .. Win_DrawHeight,
//   Screen_Playing, Screen_PlayRequest, Screen_Reload (Screen_PlayHold),
//   Screen_PageJump (Play_PageJump), Screen_InsertTurn (Play_InsertTurn),
//   Screen_NoticeState (Play_NoticeState), Screen_NoticeWin (Play_NoticeSlot),
//   Layer_PageState (Play_PageEnd) are the screen tables;
//   Screen_TimerHold is the renderer's Screen_ControlsBuilt;
//   Item_LoadError is the item drawing's Item_DrawError and Play_ClearColor
//   its Play_ClearColor.
// Everything else is the engine's own (PlayState below), made on first use
// for a screen and started afresh by the screen-table re-size.

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace qm::play {

// ---- the engine's own values ------------------------------------------------

// One window of one layer of one screen.
struct WinValues {
    int32_t Win_Phase = 0;         // 0 effect (entry, or the exit move), 1 stay, 2 end of stay
    int32_t Win_Step = 0;          // 0 effect not started; 1 runs; blink: whole half seconds last seen
    int32_t Win_PlayCount = -1;    // plays of the current item still to go; -1 not yet read
    float Win_StayLeft = 0;        // stay left in half seconds; 999999 endless; -1 live until its end
    int32_t Win_Blink = 0;         // blink toggle: 0 whole picture shown, 1 bare background
    int32_t Win_EffectCode = 0;    // family * 100 + variant the current item plays with
    int32_t Win_EffectRandom = 0;  // last randomly chosen code (the next choice avoids it)
    double Win_EffectPos = 0;      // progress of the running effect
    double Win_EffectEnd = 0;      // progress at which it is complete
    double Win_EffectTime = 0;     // clock reading (qm::clock::tick64, ms) of the last effect step
    double Win_EffectInterval = 0; // ms between effect steps
    int32_t Win_Hold = 0;          // 1 keeps its one live item running; no longer stepped
    int32_t Win_HostPaused = 0;    // 1 after the media timer paused the hosted item
    int32_t Win_Waiting = 0;       // 1 while its item is not ready to show (asked again later)
    int16_t Win_MusicOwner = 0;    // 1 plays the background music; the window reset leaves it alone
    // Grid body geometry of a table or database grid (k = 0 .. 2), 0 otherwise.
    std::array<int32_t, 3> Win_BodyHeight{}, Win_BodyBottom{}, Win_BodyWidth{}, Win_BodyRight{};
};

// The page of one layer of one screen (Layer_PageState is a screen table).
struct LayerValues {
    int32_t Layer_PageLeft = 0;    // rounds (count, repeat) or seconds left; -1 no number given
    int32_t Layer_TimeUp = 0;      // 1 when the seconds of a page in seconds mode ran out
    int32_t Layer_HideLeft = -1;   // hold seconds left after the rounds; -1 not yet read
    int16_t Layer_ScheduleOff = 0; // schedule test: 0 may play, 1 switched off, 2 not now
};

// Never: the screen needs no step until something outside changes.
inline constexpr uint64_t Step_Idle = std::numeric_limits<uint64_t>::max();

// One screen.
struct ScreenValues {
    int32_t Screen_PauseDone = 0;                  // 1 after the media timer paused for a pause request
    std::array<int32_t, 2> Screen_InsertRounds{};  // rounds per turn: (0) play pages, (1) insert area
    std::array<int32_t, 2> Screen_InsertSeconds{}; // seconds per timed turn
    int32_t Screen_TurnLeft = 0;                   // rounds left in the turn; 0 over; -1 timed
    double Screen_TurnEnd = 0;                     // end of a timed turn: clock / 1000 + seconds
    std::array<int32_t, 3> Screen_NoticeShown{};   // 0 request not carried out, -1 carried out
    int16_t Screen_NoticeOnly = 0;                 // 1 while notice window 0 or 1 shows: only layer 4 steps
    int16_t Screen_MusicItem = -1;                 // background music item now playing; -1 none
    // 1 while a page turned under a pause plays until its windows stand;
    // the pause then holds again. Any play request ends it.
    int16_t Screen_TurnPaused = 0;
    uint64_t Screen_TurnPausedAt = 0; // clock reading of that turn

    int16_t Screen_TimerOn = 0;    // 1 while the screen's play timer runs (the play control follows it)
    int32_t Screen_StopMark = 0;   // stop mark latched with the screen's stop request (2 show again, 3 black)
    uint64_t Screen_NextDue = 0;   // clock reading (ms) of the next step that may do something
    uint64_t Screen_LastStep = 0;  // clock reading of the last full step
    uint64_t Screen_Signature = 0; // the values a full step depends on, as the last one left them

    std::array<LayerValues, LayerCount> layers;
    std::array<std::array<WinValues, WinTableSlots>, LayerCount> wins; // (layer, window)
};

// Calls out of the engine into the main window, the consoles and the queue
// player. Each is optional; without it the step is left out (or, where said,
// the headless form runs).
struct PlayHooks {
    // The screen's play timer on or off (the play stop switches it off).
    std::function<void(int16_t screen, bool on)> PlayTimer_Enable;
    // Page moves of the main window: go to the screen's current page, go to
    // the next play page. Without them the headless page list moves.
    std::function<void(int16_t screen)> SpinWordPage_Do;
    std::function<void(int16_t screen)> SpinWordPage_SpinUp;
    // The headless page list (mainwin's engine link fills these): select the
    // screen's current page; go to the next play page, true when it moved.
    std::function<void(int16_t screen)> PageList_Select;
    std::function<bool(int16_t screen)> PageList_TurnUp;
    // The main configuration's "no insert area" option; empty: inserts play.
    std::function<bool()> Opt_NoInsert;
    // The end of a play step while the timed power-off waits for the play to
    // end (black screen, monitor low power, perhaps the program's exit).
    std::function<void(int16_t screen)> Power_PlayTail;
    // The main window's stop command (after a preview has played out).
    std::function<void()> SSCmdPlay_Stop;
    // The play-out window's black panel; the monitor of a screen's play-out
    // window on, and to low power (nothing where none is installed).
    std::function<void(int16_t screen)> Screen_Black_Win;
    std::function<void(int16_t screen)> Monitor_On;
    std::function<void(int16_t screen)> Monitor_LowPower;
    // The program's exit: the queue manager's in work mode 3, else the main window's.
    std::function<void()> Exit_Program;
    // At the end of the last play page: true when the run ends (the queue
    // manager counts its entry's passes, the play clock the passes of a file
    // that the play-control block plays for a number of passes, state 40).
    std::function<bool(int16_t screen)> Run_PassEnd;
    // The serial services are on: close every open port (the play stop).
    std::function<void()> Com_CloseAll;
    // The stage-text console's pause button (work mode 9).
    std::function<void()> Text_PauseKey;
    // Redraws a screen (the play stop with stop mark 2); without it the
    // renderer's QM_Program_Screen_Show.
    std::function<void(int16_t screen)> Screen_Show;
    // The present date and time of the page schedules; without it the
    // platform's wall clock (the local time, or the tests' virtual wall time).
    std::function<QDateTime()> Now;
};

// The engine's module state (reached through qm::ctx()).
struct PlayState {
    std::array<std::unique_ptr<ScreenValues>, ScreenSlots> screens; // made on first use

    int32_t Play_BodyOffset = 0;  // 2 while a grid body moves apart from its titles, else 0
    int16_t Play_VariantMax = 0;  // highest variant the random effect choice draws
    int16_t Play_ErrorFlag = 0;   // 1 after the play step trapped an error; the queue manager clears it
    QString Play_ErrorText;       // the last error trapped by the play step
    int16_t Play_ErrorScreen = 0; // the screen of that error (the queue manager marks its entry)

    PlayHooks hooks;
    // The effect step the play step calls; empty: QM_ZPlaying_Window_Effect
    // (tests put a stand-in here).
    std::function<void(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)> effectStep;
    // A step with nothing due returns at once (tests compare with it off).
    bool Step_FastPath = true;
    // Play steps running now (never more than 1), and the steps that were
    // asked for while one ran and so were not run: a step that runs inside
    // another is a fault (something under it ran the event loop); the tests
    // check that it stays 0.
    int32_t Step_Depth = 0;
    int32_t Step_Nested = 0;
    // Parts of the play path running now (PlayPath in playstep.h), the
    // outermost one's name, and the runs of the event loop seen inside one
    // (processEvents, QEventLoop::exec, a modal exec()): each is a fault;
    // the tests check that it stays 0. The watcher listens to the event
    // dispatcher of the application from the first part on.
    int32_t Path_Depth = 0;
    const char *Path_What = nullptr;
    bool Path_Logged = false; // the outermost part's first run is logged
    int32_t Loop_Nested = 0;
    std::unique_ptr<QObject> Loop_Watcher;
};

PlayState &playState();

// The engine's values of screen s, made on first use (0 .. Max_Screen).
ScreenValues &screenValues(int s);
WinValues &winValues(int w, int L, int s);
LayerValues &layerValues(int L, int s);

// ---- per window --------------------------------------------------------------

// The renderer's values.
int32_t &Win_Run(int w, int L, int s);        // 0 not started, 1 playing, -1 played out
int16_t &Win_CurFile(int w, int L, int s);    // item now played, 0-based
int32_t &Win_FileState(int w, int L, int s);  // 0 load, 1 shown, 2 more parts, 3 last part, -1 finished
int32_t &Win_EffectMode(int w, int L, int s); // 0 fresh, 1 drawn for its entry, 2 goes on with a part
int32_t &Win_PartNo(int w, int L, int s);
int32_t &Win_PartNext(int w, int L, int s);
int32_t &Win_SubPart(int w, int L, int s);
QString &Win_FilePath(int w, int L, int s);
int32_t &Win_EffectVal(int k, int w, int L, int s); // k 0 .. 5
int32_t &Win_Suspend(int w, int L, int s);          // 1 hosted content held paused
// The screen tables.
QString &Win_Kind(int w, int L, int s);
QString &Win_State(int w, int L, int s); // 100 columns
using qm::Win_TimeStart;                 // -1 nothing live, else the hosted item's play position
int32_t &Win_DrawLeft(int w, int L, int s);
int32_t &Win_DrawTop(int w, int L, int s);
int32_t &Win_DrawWidth(int w, int L, int s);
int32_t &Win_DrawHeight(int w, int L, int s);
// The engine's own.
inline int32_t &Win_Phase(int w, int L, int s)
{
    return winValues(w, L, s).Win_Phase;
}
inline int32_t &Win_Step(int w, int L, int s)
{
    return winValues(w, L, s).Win_Step;
}
inline int32_t &Win_PlayCount(int w, int L, int s)
{
    return winValues(w, L, s).Win_PlayCount;
}
inline float &Win_StayLeft(int w, int L, int s)
{
    return winValues(w, L, s).Win_StayLeft;
}
inline int32_t &Win_Blink(int w, int L, int s)
{
    return winValues(w, L, s).Win_Blink;
}
inline int32_t &Win_EffectCode(int w, int L, int s)
{
    return winValues(w, L, s).Win_EffectCode;
}
inline int32_t &Win_EffectRandom(int w, int L, int s)
{
    return winValues(w, L, s).Win_EffectRandom;
}
inline double &Win_EffectPos(int w, int L, int s)
{
    return winValues(w, L, s).Win_EffectPos;
}
inline double &Win_EffectEnd(int w, int L, int s)
{
    return winValues(w, L, s).Win_EffectEnd;
}
inline double &Win_EffectTime(int w, int L, int s)
{
    return winValues(w, L, s).Win_EffectTime;
}
inline double &Win_EffectInterval(int w, int L, int s)
{
    return winValues(w, L, s).Win_EffectInterval;
}
inline int32_t &Win_Hold(int w, int L, int s)
{
    return winValues(w, L, s).Win_Hold;
}
inline int32_t &Win_HostPaused(int w, int L, int s)
{
    return winValues(w, L, s).Win_HostPaused;
}
// Parts of the current item: the length of the picture list that the item
// drawing showed last (the renderer's Win_PicCount).
inline int32_t &Win_PartCount(int w, int L, int s)
{
    return qm::Win_Play(w, L, s).Win_PicCount;
}
inline int16_t &Win_MusicOwner(int w, int L, int s)
{
    return winValues(w, L, s).Win_MusicOwner;
}
int32_t &Win_BodyHeight(int k, int w, int L, int s);
int32_t &Win_BodyBottom(int k, int w, int L, int s);
int32_t &Win_BodyWidth(int k, int w, int L, int s);
int32_t &Win_BodyRight(int k, int w, int L, int s);
// The window's ten controls.
using qm::Win_Controls;

// ---- per layer ---------------------------------------------------------------

int32_t &Layer_PageState(int L, int s); // 0 restart at the next step, 1 runs, 2 played out, starts again
inline int32_t &Layer_PageLeft(int L, int s)
{
    return layerValues(L, s).Layer_PageLeft;
}
inline int32_t &Layer_TimeUp(int L, int s)
{
    return layerValues(L, s).Layer_TimeUp;
}
inline int32_t &Layer_HideLeft(int L, int s)
{
    return layerValues(L, s).Layer_HideLeft;
}
inline int16_t &Layer_ScheduleOff(int L, int s)
{
    return layerValues(L, s).Layer_ScheduleOff;
}

// ---- per screen --------------------------------------------------------------

// 0 stopped, 1 playing, 2 and 3 the previews (outside this namespace qm::Screen_Playing reads it)
int32_t &Screen_Playing(int s);
int32_t &Screen_PlayRequest(int s);      // 0 none, 1 pause, 2 stop
int32_t &Screen_Reload(int s);           // 1 while a document is opened into the playing screen
int32_t &Screen_PageJump(int s);         // 1 after the current page was moved while playing
int16_t &Screen_TimerHold(int s);        // 1 while the controls are built or the play stops
int32_t &Screen_InsertTurn(int s);       // 0 no turns, 1 the play pages' turn, 2 the insert area's
int16_t &Screen_NoticeState(int s);      // 0 off, above 0 on, 2 also shown at a turn switch
int16_t &Screen_NoticeWin(int w, int s); // notice window 0 .. 2: 0 hide, 1 show, 2 show new content
inline int32_t &Screen_PauseDone(int s)
{
    return screenValues(s).Screen_PauseDone;
}
inline int32_t &Screen_InsertRounds(int i, int s)
{
    return screenValues(s).Screen_InsertRounds.at(size_t(i));
}
inline int32_t &Screen_InsertSeconds(int i, int s)
{
    return screenValues(s).Screen_InsertSeconds.at(size_t(i));
}
inline int32_t &Screen_TurnLeft(int s)
{
    return screenValues(s).Screen_TurnLeft;
}
inline double &Screen_TurnEnd(int s)
{
    return screenValues(s).Screen_TurnEnd;
}
inline int32_t &Screen_NoticeShown(int w, int s)
{
    return screenValues(s).Screen_NoticeShown.at(size_t(w));
}
inline int16_t &Screen_NoticeOnly(int s)
{
    return screenValues(s).Screen_NoticeOnly;
}
inline int16_t &Screen_MusicItem(int s)
{
    return screenValues(s).Screen_MusicItem;
}

// ---- engine-wide -------------------------------------------------------------

int16_t &Item_LoadError(); // 1 after an item loader trapped an error
int32_t &Play_ClearColor();

// ---- helpers over the layout -------------------------------------------------

// The page that layer L of screen s plays.
int16_t Layer_Page(int16_t s, int16_t L);
// Windows of page p of screen s, held to the window slots.
int16_t Page_Windows(int16_t p, int16_t s);
// The PageInfo of page p of screen s (read its fields through layout/attrcols.h).
const QString &Page_Info(int16_t p, int16_t s);
// Val of some columns of a text.
int32_t Column_Number(const QString &text, int col, int len);
// The live kinds: they run by themselves in controls of their own.
bool Kind_IsLive(const QString &kind);

} // namespace qm::play

// Puts one window of one layer back to its start state (a window that plays
// the background music is left alone). The page is not used.
void QM_ZPlaying_Window_Reset(int16_t screen, int16_t layer, int16_t page, int16_t window);
// Resets every window of page p and the page's layer values.
void QM_ZPlaying_Page_Reset(int16_t screen, int16_t page);
// Adds the engine's re-size to the screen-table hooks (what the engine asks
// of the main window comes through mainwin's Engine_Link_Install).
void QM_Engine_Install();
