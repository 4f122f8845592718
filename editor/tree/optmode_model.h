#pragma once
// The property dialog QM_Opt_Mode without its window: what its controls
// show for the current page, window and item of the current screen
// (LIST_UpDn fills OptModeView), the texts of its captions and lists, the
// arrangement of its three frames, and every edit as (control, index, event,
// value), written at once into the layout in place and marking the screen
// modified. There is no buffer and no OK or Cancel: the window only shows
// OptModeView and forwards what the user does to OptMode_Edit.
//
// Numbers typed into a box are the number at the start of the text, rounded
// half to even. A number beyond its field is held at the field's largest
// value ("150" in a two-column field stores "99"); below 0 it stores 0. A
// number beyond 32 bits (16 bits for the corner and the line width) is
// reported and nothing is written.

#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor {

// ---- Controls and events ---------------------------------------------------------

enum class OptCtl : int16_t {
    TextPageNo,       // (0) page title
    OptPageNo,        // (0..2) play mode count, seconds, repeat
    ComboPageNo,      // (0) count, (1) disappear seconds, (2) seconds, (3) pages per turn
    SSCheckPageNo,    // (0) show top fixed area, (1) show bottom background area
    DTPickerNo,       // (0) insertion time, (1) page time
    ComboWin,         // (0) border style, (1) picture mode, (2) main window, (3) corner, (4) line width
    CheckWin,         // (0) wait to appear, (1) clear first, (2) display conversion
    CmdWinColor,      // (0) border colour, (1) background colour
    SSCmdPic,         // background picture
    CmdMode,          // (2) window position menu, (3) window size menu
    TextWin,          // (0..3) left, top, width, height
    SpinWin,          // (0..3) the spin buttons beside TextWin
    ComboMode,        // (0) speed, (1) pixels, (2) play count, (3) stay seconds
    ToolbarMode_Move, // (1) entry effect, (2) display mode, (3) exit effect
    ToolbarPlay,      // (1..8) the dialog's tool bar; (11..13) the arrangement menu of button 8
    OptPage,          // (0..2) frame switch of the combined arrangement
};

enum class OptEvent : int16_t {
    Change, // text of a box or list changed (value: the new text; time pickers "HH:mm:ss" or empty)
    Pick,   // an entry picked from a list (value: the text, or the position for the fixed lists)
    Click,  // a check box (value "1" or "0"), option or push button
    Commit, // a rectangle box lost the focus or got Enter
    Down,   // spin button down arrow
    Up,     // spin button up arrow
    Arrow,  // the drop-down arrow of a tool-bar button
};

// ---- What the controls show --------------------------------------------------------

struct OptModeView {
    // Page frame.
    QString TextPageNo;             // title, or the function page's name
    bool TextPageNo_Locked = false; // function pages
    int16_t OptPageNo = 0;          // 0 count, 1 seconds, 2 repeat
    bool LabelNo1_Visible = true;
    QString LabelNo1;                   // text 509 or 522
    std::array<QString, 4> ComboPageNo; // count, disappear, seconds, pages per turn
    std::array<bool, 3> ComboPageNo_Visible{true, true, false};
    std::array<bool, 2> SSCheckPageNo{};
    std::array<bool, 2> SSCheckPageNo_Enabled{true, true};
    bool FrameNo0_Visible = true;  // play-mode group
    bool FrameNo1_Visible = false; // insert-area timing group
    std::array<QTime, 2> DTPickerNo{QTime(0, 0), QTime(0, 0)};
    bool DTPickerNo1_Enabled = true;
    QStringList ComboWin2_List; // "none", "01", "02", ...
    int16_t ComboWin2 = 0;
    int16_t TimingImage = 8; // tool-bar button 6: 8 none, 10 stopped, 9 timed

    // Window frame.
    std::array<QString, 4> TextWin;
    std::array<bool, 3> CheckWin{}; // (0) wait, (1) clear first, (2) display conversion
    int16_t ComboWin0 = 0;          // border style
    bool Border_Visible = false;    // CmdWinColor(0), CheckWin(2), ComboWin(4)
    std::array<int32_t, 2> CmdWinColor{0, 1};
    QString ComboWin3;     // corner percent
    QString ComboWin4;     // line width
    int16_t ComboWin1 = 0; // picture mode
    bool ComboWin1_Enabled = false;
    QString SSCmdPic_Tip; // tool tip of the picture button and the name panel SspWinPic
    QString SspWinPic;

    // Animation frame.
    std::array<QString, 4> ComboMode; // speed, pixels, count, stay
    std::array<bool, 4> ComboMode_Enabled{};
    std::array<QString, 3> Move_Caption; // ToolbarMode_Move buttons 1, 2, 3
    std::array<bool, 3> Move_Enabled{};
    bool CheckWin1_Enabled = false;

    // Frames and window (PageMode_Show, OptPage_Click).
    std::array<QRect, 3> FramePage{QRect(4, 24, 220, 176), QRect(4, 24, 220, 176), QRect(4, 24, 220, 176)};
    std::array<bool, 3> FramePage_Visible{true, false, false};
    bool SspPage_Visible = true; // the switch panel at (0, 200)
    int16_t OptPage = 0;         // pressed switch button
    QString Caption;             // window caption: text 501, then 545 / 546 / 547
    int32_t WidthTw = 3510, HeightTw = 3850, LeftTw = 0, TopTw = 0; // window place in twips
};

// The colour picker's shared variables (values in blue-green-red order; 1 none).
struct OptColorPick {
    int32_t Color_Value = 0;
    int16_t Color_Mode = 0;  // gradient shape
    int16_t Color_Show = 0;  // colour sequence
    int16_t Color_Check = 0; // reverse order
    int16_t Color_Flag = 0;  // 1: a colour only (no gradient page)
};

// What the dialog calls outside itself; a hook left empty leaves its step out.
// The redraw, the screen rebuild, the hosted-item refresh and the file
// chooser are the main window's (menuCmdHooks().Item_Draw, Mci_Window_Put,
// QM_FileChoose and view().QM_Program_Screen_Show).
struct OptModeHooks {
    // The colour picker's LIST_Show: true with the chosen values in pick.
    // The editor fills it through the picker's QM_Edit_Color_Install; unset:
    // the colour buttons open nothing and change nothing.
    std::function<bool(OptColorPick &pick)> LIST_Show;
    // The caption of entry `index` of a main-window menu array (I_EDIT_IN,
    // I_EDIT_IN0 .. I_EDIT_IN7, I_EDIT_IN0_IN0, I_EDIT_ADD); empty when none.
    std::function<QString(const QString &array, int16_t index)> Menu_Caption;
    // Pops up a main-window menu array at a place in the dialog's pixels.
    std::function<void(const QString &array, QPoint at)> Menu_Popup;
    // The main window's Win_Place: 3 the window-position menu, 5 the size menu.
    std::function<void(int16_t mode)> Win_Place;
    // The page tree window shows a node's new text (key "p003").
    std::function<void(const QString &key, const QString &text)> PageNode_Text;
    // Tool bar commands: play control (1 stop, 2 preview page, 3 single
    // file), batch apply, page timing (0), page templates (0), help text.
    std::function<void(int16_t index)> SSCmdPlay_Click;
    std::function<void()> IDD_QM_Apply;
    std::function<void(int16_t mode)> IDD_ModeTime;
    std::function<void(int16_t mode)> IDD_ModePage;
    std::function<void(const QString &text)> Help_Info;
    // The window shows OptModeView again (after a load, an arrangement or an
    // edit that changed what the controls show).
    std::function<void()> View_Changed;
};

// The dialog's state (reached through qm::ctx()).
struct OptModeState {
    int32_t Mode_ListWins = -1; // window count the main-window list was built for; -1 rebuilds
    int16_t Win_TextEdited = 0; // a rectangle box was typed in since the last commit
    int32_t Main_WidthTw = 0, Main_HeightTw = 0; // main window's client size the window was docked in
    OptModeView view;
    OptModeHooks hooks;
};

OptModeState &optMode();

// ---- Texts and lists ------------------------------------------------------------

// Captions and tool tips (StatusBarList_Info), by control name: "ToolbarPlay1"
// .. "ToolbarPlay8", "ToolbarPlay8_1" .. "_3", "OptPage0" .., "FramePage0" ..,
// "ToolbarMode_Move1" .., "LabelNo0" .., "FrameNo0", "FrameNo1", "OptPageNo0"
// .., "SSCheckPageNo0" .., "DTPickerNo0" .., "ComboPageNo3", "TextWin0" ..,
// "CmdWinColor0" .., "ComboWin0" .., "SSCmdPic", "ComboMode0" .., "CheckWin0"
// .., "CmdMode2", "CmdMode3", "Caption".
struct OptModeTexts {
    QString get(const QString &control) const;
    QList<QPair<QString, QString>> entries;
};
OptModeTexts OptMode_Texts();

// The fixed lists, by control: border style, picture mode, speed, pixels,
// play count, stay seconds, page count, disappear seconds, page seconds,
// pages per turn, corner percent, line width.
QStringList OptMode_List(OptCtl control, int16_t index);
// The stay-seconds presets (ComboMode(3)), which the media editors copy.
QStringList OptMode_StaySecondsList();

// ---- Operations ------------------------------------------------------------------

// Loads the current page, window and item into OptModeView (LIST_UpDn).
void OptMode_LIST_UpDn();
// Refills the captions (the language switch; the window reads OptMode_Texts).
void OptMode_StatusBarList_Info();
// Arranges the frames by Opt_ModeLayout and docks the window at the right of
// a main-window client area of the given size in twips (PageMode_Show).
void OptMode_PageMode_Show(int32_t mainWidthTw, int32_t mainHeightTw);
// The place on every resize of the main window: the saved place (OptionString
// 20-24, 25-29), kept inside the main window.
QPoint OptMode_ResizePlace(int32_t mainWidthTw, int32_t mainHeightTw);
// Shows one frame (0 page, 1 window, 2 animation).
void OptPage_Click(int16_t index);
// One edit of the user.
void OptMode_Edit(OptCtl control, int16_t index, OptEvent event, const QString &value = QString());

// The menu offsets of the animation tool bar for the arrangement (x, y).
QPoint OptMode_MenuOffset();

} // namespace qm::editor
