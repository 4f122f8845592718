#pragma once
// The notice manager without its window: the working notice page, the item
// adder, the insertion of a text line or a video into the text notice area
// (page Screen_PageCount(s) + 4, the engine's layer 4) of the target screens
// and its end, the operator tool bar's actions, the 500 ms tick and the
// target-screen choice.
//
// The working page Live_Page holds three windows, one item each (item slot
// Live_File, always 0):
//   window 0  kind "01"  the text line   (left 0, top 0, Cur_ScreenWidth x 32)
//   window 1  kind "07"  the video       (rectangle 0 until the first insertion)
//   window 2  kind "03"  a picture, never inserted (only its window slot counts)
// The window in focus, Live_Win, is written into window 2 - Live_Win of a
// screen's notice page: the text line is notice window 2, the video notice
// window 1. The engine's Screen_NoticeState(s), Screen_NoticeWin(n, s) and
// Screen_NoticeShown(n, s) (engine/playstate.h) are the hand-over: the
// insertion sets state 2, window request 2 and shown 0; the end state 1,
// window request 0 and shown 0; the engine plays and closes the windows.
//
// An insertion writes only the inserted window of each target screen's
// notice page (text, rectangle, background, item count and the seven item
// texts of each item): the editor's window clipboard is never touched, and
// the other notice windows of the screen stay as they are.
//
// Every handler runs on the user-interface thread and traps its errors into
// the warning box (NoticeHooks::Error_Box, title text 1).

#include "layout/layoutmodel.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::consoles {

// Windows of the working page and the end action of Live_Insert.
inline constexpr int16_t Live_TextWin = 0;
inline constexpr int16_t Live_VideoWin = 1;
inline constexpr int16_t Live_PictureWin = 2;
inline constexpr int16_t Live_EndAction = 100;
// Vertical places of the text line (the list index of ComboModeNo(0)).
inline constexpr int16_t Live_PlaceTop = 0;
inline constexpr int16_t Live_PlaceMiddle = 1;
inline constexpr int16_t Live_PlaceBottom = 2;

// What the model asks of the window and of the main window; an unset hook
// takes the real one.
struct NoticeHooks {
    // Every enabled screen starts, a seam for tests; unset: the main
    // window's QM_Playing 0.
    std::function<void()> Play_All;
    // The per-screen play command, a seam for tests; unset:
    // QM_ProPlay_Screen_Play_Key.
    std::function<void(int16_t code, int16_t screen)> Screen_Key;
    // Page back / forward of one screen (the main window's SpinWordPage_*).
    std::function<void(int16_t screen)> Page_Back;
    std::function<void(int16_t screen)> Page_Forward;
    // The warning box of a trapped error and of a refused video insertion
    // (text, title); unset: the main window's plain box.
    std::function<void(const QString &text, const QString &title)> Error_Box;
    // Tool bar button 7: the window's close step (the window fills it).
    std::function<void()> Close;
    // Tool bar button 18: the help window with a help text; unset: no help.
    std::function<void(const QString &text)> Help_Info;
};

// The notice manager's state (qm::ctx()); alive for the whole run.
struct NoticeState {
    NoticeHooks hooks;

    // The working page (one record) with its counts.
    PageRecord Live_Page;
    int16_t Live_WinCount = 0;                     // 3 once built
    std::array<int16_t, WinSlots> Live_FileCount{}; // items per window of the working page
    bool Live_Built = false;                       // Notice_Build ran

    // Focus: the window of the working page (0 text, 1 video; the tab strip
    // sets it) and its item slot (0 throughout).
    int16_t Live_Win = 0;
    int16_t Live_File = 0;

    // Targets: the preview's screen, the range of an insertion, and the
    // notice page of Live_Screen (Screen_PageCount(Live_Screen) + 4).
    int16_t Live_Screen = 1;
    int16_t Live_ScreenFirst = 1;
    int16_t Live_ScreenLast = 1;
    int16_t Live_NoticePage = 4;

    // The target list (ComboScreen): entry 0 all screens, entry i screen i.
    QStringList Live_Entries;
    int16_t Live_Choice = 0;
    bool Live_ChoiceEnabled = false; // two screens or more

    // What the panels share.
    int16_t Live_Place = Live_PlaceBottom; // vertical place of the text line (ComboModeNo(0))
    QString Live_VideoPath;                // the video file box (TextFilePlay(1))
    int32_t Live_VideoLength = 0;          // the video's length in whole seconds
    int16_t Live_Relayout = 0;             // 2: the next preview lays the text out anew
    int32_t Live_TextPage = 0;             // the text page the preview shows

    int16_t Icon_Phase = 0; // 0 or 1: the blink of the window icon
};

NoticeState &notice();

// The item slot of item Live_File of window w.
int Live_Slot(int16_t w);
// The item in focus (item Live_File of window Live_Win of the working page),
// the text line T (window 0) and the video V (window 1). They create the slot.
ItemTexts &Live_Item();
ItemTexts &Live_T();
ItemTexts &Live_V();

// Adds an item of a kind (1 text, 7 video, 3 picture) in item slot Live_File
// of window Live_Win of the working page.
void PlayLives_AddFile(int16_t kind);

// Builds the working page (range 1 .. Screen_Count, Live_Screen the current
// screen, three windows) and copies it whole into the notice page of
// Live_Screen. Later calls build it again.
void Notice_Build();

// The text line's height for a font size in points: one line of "Arial" at
// that size plus 2 pixels.
int32_t Live_TextHeight(double size);
// The top of the text line on a screen of a height: 0 top, (H - h) / 2 with
// halves to the even neighbour in the middle, H - h at the bottom.
int32_t Live_TextTop(int16_t place, int32_t screenHeight, int32_t h);

// 100 ends the insertion of the window in focus on every target screen;
// any other action starts it. A video insertion with an empty video file box
// is refused with its message and writes nothing. True when it ran.
bool Live_Insert(int16_t action);

// The operator tool bar: 1 page back, 2 page forward (every screen of the
// range; a screen showing a video notice keeps its page), 4 play and 6 stop
// (the play command for the target entry: 0 every screen), 5 pause (every
// screen of the range), 7 close, 9 insert the text line, 10 end it, 12
// insert the video, 13 end it, 18 help. True when an insertion started (the
// window then enables the end button beside it).
bool ToolbarLive_ButtonClick(int16_t button);

// The 500 ms tick: the window caption (text 3301, a blank, "HH:mm:ss") and
// the icon: 1 or 2 (Icon_Phase + 1) when some screen of the range has a
// notice state of 1 or more, else -1 (the icon stays).
struct NoticeTick {
    QString caption;
    int16_t icon = -1;
};
NoticeTick Notice_Tick(QTime now = QTime::currentTime());

// The target list: mode 0 rebuilds it ("All Screens", then the play bar's
// screen entries "1.Name", "2.(停用)Hall") and selects the main window's
// current screen, applying it unless Sys_Loading is 0; mode 1 rewrites the
// screen entries in place.
void Live_Screen_Add(int16_t mode);
// A target entry chosen (nothing while Sys_Loading is 0): 0 every screen
// with Live_Screen 1, i screen i alone; Live_NoticePage follows.
void Live_ComboScreen_Click(int16_t entry);

} // namespace qm::consoles
