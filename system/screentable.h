#pragma once
// The screen tab of the system settings: a working copy of the screen table
// (Screen_RecEdit, entries 1 .. Screen_CountEdit) edited field by field, and
// put into effect only by Save. Each store writes the rectangle and ScreenInfo
// columns 1-24 together; left and top are held in -99999 .. 999999, width and
// height in 1 .. 999999, so a field never keeps a cut value.
//
// The play-out windows follow the edit through the hooks; headless, unset
// hooks do nothing.

#include "mainwin/config.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::system {

inline constexpr int32_t Scr_PlaceMin = -99999;
inline constexpr int32_t Scr_FieldMax = 999999;
inline constexpr int Scr_PresetManual = 1; // "handwork enter"

// What the tab shows.
struct ScreenTabView {
    QString number;              // "2/3"
    QString name;                // TextScr
    std::array<QString, 4> xy;   // TextXY(0..3): left, top, width, height
    int resolution = 0;          // ComboNo(0) entry
    int state = 0;               // ComboNo(1): 0 play, 1 stop
    bool saveEnabled = false;    // SSCmdOk(1)
};

struct ScreenTableHooks {
    // Play-out window s: moved to its rectangle and shown (created when
    // missing), its frame shown; unloaded; its frame drawn from the copy.
    std::function<void(int16_t s, const QRect &place)> Window_Place;
    std::function<void(int16_t s)> Window_Unload;
    std::function<void(int16_t s)> Form_Draw;
    // Frames hidden on screens 1 .. n (Close and Save).
    std::function<void(int16_t n)> Frames_Hide;
    // The warning box (text, title).
    std::function<void(const QString &text, const QString &title)> Message;
    // The fields changed: the view refills its controls from the state.
    std::function<void()> View_Changed;
    // Main window side of Save: Screen_Add(mode), its Screen_List, and
    // placing the play-out windows again (Play_WinPlaced 0 + Screen_Playing).
    std::function<void(int16_t mode)> Screen_Add;
    std::function<void()> Main_Screen_List;
    std::function<void()> Screen_Replace;
};

struct ScreenTableState {
    QList<mainwin::ScreenRecord> Screen_RecEdit;
    int16_t Screen_CountEdit = 0;
    int16_t Screen_CurEdit = 1;
    std::array<int16_t, 4> Screen_EditMark{};
    int16_t Scr_Next = -1;  // 0 while the fields are filled by the program
    int16_t Scr_Mark = 0;   // 1: the copy changed since opening
    int16_t Scr_Typed = 0;  // -1: a typed place or size waits for validation
    QSize desktop{1920, 1080};
    ScreenTabView view;
    ScreenTableHooks hooks;
};

ScreenTableState &screenTable();

// The resolution box's entries (texts 1514, 1510, then the fixed sizes).
QStringList Screen_PresetList();
// The rectangle of entry e (entry 0 the desktop); empty for entry 1 or an
// entry outside the list.
QRect Screen_PresetRect(int entry, const QSize &desktop);

// ScreenInfo columns 1-24 of a rectangle (six columns each, "-00012" for -12).
void Screen_InfoPut(QString &info, const QRect &place);

// Opening: takes the working copy of the screen table, places every screen's
// play-out window with its frame and shows the current screen.
void ScreenTable_Open();
// Shows entry Screen_CurEdit on the tab and places its window.
void ScreenTable_List();
// Previous (up false) or next screen, wrapping.
void Screen_Spin(bool up);
void Screen_Name(const QString &text);
// The resolution box (entry 1 changes nothing) and the play-state box.
void Screen_Preset(int entry);
void Screen_State(int entry);
// A typed change of box i, then its validation (Enter, leaving, a spin step).
void Screen_XYChange(int i, const QString &text);
void Screen_XYValidate(int i);
void Screen_XYSpin(int i, bool up);
// Adds a copy of the shown screen 16 pixels further; false (text 1515 and
// the limit shown) at the limit.
bool Screen_AddNew();
// Deletes the shown screen; nothing with one screen.
void Screen_Delete();
// The shown screen back to its stored record.
void Screen_Restore();
// Close (save false) or Save: ends the editing. A Save that changed the
// table sends, in customer variant 20, screen 1's origin to the LED
// controller (link mode 7).
void ScreenTable_End(bool save);

// Fills the play-out windows' setting hooks (screens/screens.h) with this
// working copy; cleared again by ScreenTable_End.
void ScreenTable_HooksInstall();

} // namespace qm::system
