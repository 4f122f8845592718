#pragma once
// The clock item editor QM_Opt_ToolsTime without its window: what loading
// shows of the current clock item (kind "10") and what every control writes
// back into it. The window (timeedit_ui.h) shows a ClockShow and calls the
// handlers below; each handler addresses the current item anew, writes in
// place, marks the screen modified and redraws the item.
//
// The clock's FileInfo columns (1-based):
//   31       face shape: 0 none (text only), 1 ellipse, 2 circle
//   32-79    colours: hour, minute, second hand, big dots, small dots, face fill
//   80       time-zone sign: "1" subtracts the offset, anything else adds it
//   81-82    time-zone days, 83-87 time-zone "HH:MM"
//   88       text direction: 0 left-horizontal, 1 left-vertical,
//            2 right-vertical, 3 right-horizontal (other text kinds keep it in
//            column 35, which for a clock is a digit of the hour colour)
//   91       count direction: "1" down, anything else up
//   92, 93   "1" when the count has a target date / time
//   94-103   target date "YYYY-MM-DD", 104-111 target time "HH:MM:SS"
//   112-119  count day offset, left-aligned and blank-padded
//   120-122  hand length %, 123-125 dot ring %, 126 face style 0 .. 3
// The font block (FileFont) is the text items' one: name 1-20, size 21-23,
// bold 24, italic 25, underline 26, text colour 28-35, second colour 36-43,
// shadow or outline 44, alignment 45 (0 left, 1 right, 2 centre), vertical
// alignment 46 (0 top, 2 middle, 1 bottom), line and character spacing
// 47-50 and 51-54; 55-59 the text colour's gradient.
//
// Loading repairs what it cannot show: a face shape or style beyond the list
// shows row 0; a hand length or dot ring of 0 shows 100; a blank or unreadable
// zone time shows 00:00, a target time 00:00:00; a target date that is blank
// or no date shows today; an alignment outside 0-2 shows left; a direction
// outside 0-3 shows left-horizontal; a number beyond 32 bits shows the
// nearest 32-bit value. Loading never fails.
//
// Numbers that overflow a field are held at its largest value: 123 days
// store "99", 1000 % stores "999", a day offset beyond eight characters
// "99999999" (or "-9999999").

#include "layout/layoutmodel.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor::clock {

// FileInfo columns of a clock item.
namespace ClockCol {
inline constexpr int BackColour = 4; // 4-11, its gradient 13-14, 15-16, 17
inline constexpr int PictureMode = 3;
inline constexpr int FaceShape = 31;
inline constexpr int Colours = 32; // six colours of eight columns from here
inline constexpr int FaceFill = 72;
inline constexpr int ZoneSign = 80;
inline constexpr int ZoneDays = 81; // 2 columns
inline constexpr int ZoneTime = 83; // 5 columns "HH:MM"
inline constexpr int Direction = 88;
inline constexpr int CountDown = 91;
inline constexpr int HasDate = 92;
inline constexpr int HasTime = 93;
inline constexpr int TargetDate = 94;  // 10 columns
inline constexpr int TargetTime = 104; // 8 columns
inline constexpr int DayOffset = 112;  // 8 columns
inline constexpr int HandLength = 120; // 3 columns
inline constexpr int DotRing = 123;    // 3 columns
inline constexpr int FaceStyle = 126;
} // namespace ClockCol

// Texts of the window.
enum : int32_t {
    Text_Caption = 881,
    Text_HelpClock = 10013,
    Text_ClearAsk = 725,  // "Do clean the edit window ?"
    Text_PromptTitle = 7, // "Prompt Window"
    Text_ImportTitle = 726,
    Text_ExportTitle = 727,
    Text_TextFile = 728,
    Text_Picture = 722,       // "background picture"
    Text_NoDate = 30423,      // the target date's "no date" box
    Text_ExportLoses = 34300, // the export's question on characters outside the code page
};

// Rows of the face-shape and face-style lists.
inline constexpr int Face_ShapeRows = 3; // none, ellipse, circle
inline constexpr int Face_StyleRows = 4; // auto, Clock1 .. Clock3

// What loading puts into the controls.
struct ClockShow {
    QString fontName;     // FileFont 1-20 without trailing blanks
    int sizeRow = -1;     // row of the size list; -1: sizeText in the box
    QString sizeText;     // the stored size as a number
    QString templateText; // FileText as the box shows it (line breaks "\n")
    QString title;        // FileTitle
    bool outline = false; // button 4 shows the outline picture (18), else shadow (17)
    QString pictureTip;   // tool tip of the background-picture button
    int faceShape = 0;    // row of ComboWin(0)
    int faceStyle = 0;    // row of ComboWin(1)
    bool bold = false, italic = false, underline = false;
    int align = 0; // 0 left, 1 right, 2 centre
    bool zoneMinus = false;
    QString zoneDays; // TextNo(0)
    QTime zoneTime;   // DTPickerNo(0) hours and minutes
    bool countDown = false;
    std::optional<QDate> targetDate; // none: the picker holds no date
    QTime targetTime;
    QString dayOffset;                // TextNo(1)
    std::array<int32_t, 6> colours{}; // SSCmdColor(0) .. (5)
    QString handLength;               // ComboNo(0)
    QString dotRing;                  // ComboNo(1)
    QString lineSpacing;              // ComboMode(0)
    QString charSpacing;              // ComboMode(1)
    int direction = 0;                // OptMode(0) .. (3)
    int vAlignOption = 4;             // OptMode(4) top, (5) middle, (6) bottom
};

// The controls' view of an item; today fills a blank target date.
ClockShow Clock_Show(const ItemTexts &item, const QDate &today);

// ---- state and hooks -------------------------------------------------------------

// A colour pick: the values go in, true with the chosen ones out.
using ColourPick =
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>;

struct TimeEditHooks {
    // The colour picker; default the editors' picker (QM_Edit_Color_Pick).
    ColourPick Color_Pick;
    // The help window with a help text number.
    std::function<void(int32_t text)> Help_Info;
    // The clear question (text, title; Yes/No, No the default): true for Yes.
    // Without it the answer is No.
    std::function<bool(const QString &text, const QString &title)> Ask_YesNo;
    // The platform's file dialog: save or open, the filter in the stored
    // form ("text file(*.txt)|*.txt"), title, file name and start folder;
    // nothing when cancelled. Without it every dialog is cancelled.
    std::function<std::optional<QString>(bool save, const QString &filter, const QString &title,
                                         const QString &fileName, const QString &folder)>
        File_Dialog;
    // The item tree shows the current item's new name.
    std::function<void(const QString &title)> Item_Renamed;
};

// The clock editor's state (reached through qm::ctx()).
struct TimeEditState {
    bool Spacing_Changed = false; // a spacing list was typed in or picked since its last commit
    TimeEditHooks hooks;
};

TimeEditState &timeEdit();

// ---- handlers ------------------------------------------------------------------------
// Those marked "guarded" return at once while Sys_Loading is 0. Errors are
// thrown (the window's trap shows them).

// Font name (guarded): the first 20 characters, blank-padded, into 1-20.
void ComboWordFont_Commit(const QString &text);
// Size (guarded): the points of the text into 21-23 (whole, halves away from zero).
void ComboWordSize_Commit(const QString &text);
// Buttons 5, 6, 7 (bold, italic, underline): the pressed state into 24, 25, 26.
void Style_Set(int16_t button, bool pressed);
// Buttons 8, 9, 10: alignment code 0, 2, 1 into FileFont 45; returns the code.
int Align_Set(int16_t button);
// Button 11 (bullet) and tool-bar buttons without an action: mark and redraw.
void Toolbar_Other();
// OptMode(0) .. (3) direction into FileInfo 88; (4) .. (6) vertical
// alignment 0, 2, 1 into FileFont 46 (guarded).
void OptMode_Click(int16_t index);
// A spacing list typed in or picked (guarded): Spacing_Changed.
void ComboMode_Change();
// Spacing commit of ComboMode(which) (guarded, and nothing unless
// Spacing_Changed): "0000" or "#000" into 47-50 or 51-54. True when written.
bool ComboMode_Commit(int16_t which, const QString &text);
// Face shape (0) or style (1) (guarded): the row into 31 or 126.
void ComboWin_Click(int16_t which, int row);
// Hand length (0) or dot ring (1) (guarded): three digits into 120-122 or 123-125.
void ComboNo_Change(int16_t which, const QString &text);
// Face colour button i (0 .. 5): the picker on the colour at 32 + 8 i; the
// choice written there. False when nothing was chosen (nothing written).
bool SSCmdColor_Click(int16_t i, int32_t *chosen = nullptr);
// Template colours: mode 0 text colour, 1 second colour, 2 background.
bool Color_Do(int16_t mode);
// Button 4: shadow (0) or outline (1) into 44 (guarded).
void Shadow_Set(int16_t value);
// OptNo(0), (1): zone sign into 80; (2), (3): count direction into 91 (guarded).
void OptNo_Click(int16_t index);
// TextNo(0): zone days into 81-82; TextNo(1): day offset into 112-119 (guarded).
void TextNo_Change(int16_t index, const QString &text);
// DTPickerNo(0): zone time "HH:MM" into 83-87 (guarded).
void ZoneTime_Change(const QTime &t);
// DTPickerNo(1): "1" and the date into 92, 94-103; no date: "0" into 92 and
// the old date stays (guarded).
void TargetDate_Change(const std::optional<QDate> &d);
// DTPickerNo(2): "1" and the time into 93, 104-111; no time: "0" (guarded).
void TargetTime_Change(const std::optional<QTime> &t);
// TextWord (guarded): the box's text into FileText with CR LF line breaks.
void TextWord_Change(const QString &boxText);
// TextWordFile (guarded): the name into FileTitle; the tree follows; no redraw.
void TextWordFile_Change(const QString &text);
// The token menu (button 7, entry 1 .. 18): replaceSelection puts the
// entry's text in place of the box's selection (at the caret when nothing is
// selected; the box's change stores the template); then the screen is
// marked and the item redrawn. A button other than 7 inserts the empty text.
void Insert_Format(int16_t button, int16_t entry,
                   const std::function<void(const QString &)> &replaceSelection);
// Help (button 12).
void Help_Show();

// Template files: 1 clear (after the question), 2 import, 3 export. True
// when the template changed (the window reloads its box).
bool OpenFile_Do(int16_t mark);

} // namespace qm::editor::clock
