#pragma once
// The colour picker QM_Edit_Color: the one colour dialog of every editor. It
// opens at the mouse pointer, offers 56 swatches (one of them "none"), a
// custom colour through the platform's colour dialog and, on a second page,
// the gradient of a background (shape, colour sequence, reverse), and closes
// at the first choice the user makes.
//
// Callers talk to it through the hand-over values of EditColorState: put the
// current values in, set Color_Flag to 1 when only a colour is wanted, call
// LIST_Show, and read the values back when it answers true (false: nothing
// changed). Colours are Windows colour values 0x00BBGGRR; 1 means none.
//
// The headless part below holds the swatch table, the marker search, the
// placement at the pointer and what each control does to the values; the
// dialog (colorpick.cpp) shows that state and forwards its events here.

#include "render/picturebox.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QDialog;

namespace qm::editor::color {

// ---- swatches ------------------------------------------------------------------

inline constexpr int16_t Swatch_Count = 56;            // LabelCol 0 .. 55
inline constexpr int16_t Swatch_None = 52;             // the "none" swatch (colour value 1)
inline constexpr int16_t Swatch_Face = 15;             // the swatch in the dialog face colour
inline constexpr ColorRef Swatch_FaceColor = 0xF0F0F0; // what swatch 15 hands back
inline constexpr int Swatch_Grid = 18;                 // cell pitch of the swatch box, pixels
inline constexpr int Swatch_Size = 13;                 // a colour swatch, pixels square
inline constexpr int Swatch_NoneSize = 15;             // the "none" swatch, pixels square
inline constexpr int Swatch_Columns = 8;
inline constexpr int Swatch_Rows = 7;

// Number of the swatch in row r (1 .. 7, 1 the named row) and column c
// (0 .. 7, 0 at the left); -1 outside the grid.
int16_t Swatch_Number(int row, int column);
// Row (1 .. 7) and column (0 .. 7) of swatch n as (x = column, y = row);
// (-1, -1) for a number that is no swatch.
QPoint Swatch_Cell(int16_t n);
// The colour value that a click on swatch n hands back: 1 for swatch 52,
// Swatch_FaceColor for swatch 15; -1 for a number that is no swatch.
ColorRef Swatch_Color(int16_t n);
// Place of swatch n in the swatch box (pixels); empty for no swatch.
QRect Swatch_Rect(int16_t n);
// Place of the marker frame around swatch n: 18 x 18, 2 pixels left of and
// above the swatch.
QRect Swatch_MarkerRect(int16_t n);
// The swatch under point p of the swatch box; -1 between swatches.
int16_t Swatch_At(QPoint p);
// Size of the swatch box.
QSize Swatch_BoxSize();
// The swatch that marks a colour value: 52 for 1, else the first swatch
// from 55 down to 0 of that colour (so the named row wins over its twins);
// -1 when no swatch has it.
int16_t Swatch_Find(ColorRef value);
// Tool tip and caption text numbers of swatch n; 0 when it has none.
int32_t Swatch_ToolTipText(int16_t n);
int32_t Swatch_CaptionText(int16_t n);

// The colour text of a value: "#" and red, green and blue in two upper-case
// hexadecimal digits each; 1 (none) reads "#000000".
QString Color_Text(ColorRef value);

// Top left of the picker of `size` opened with the pointer at `pointer` on a
// screen of `screen` (pixels): its left edge at the pointer, its top edge 16
// pixels below; moved left by its width when it would pass the right edge,
// up by its height when it would pass the bottom edge.
QPoint Picker_Place(QPoint pointer, QSize size, const QRect &screen);

// ---- the gradient page -----------------------------------------------------------

inline constexpr int16_t Mode_Count = 5; // OptMode 0 .. 4 and OptShow 0 .. 4

// Tool tip text numbers of the shape buttons (0 .. 4) and the reverse box.
int32_t Mode_ToolTipText(int16_t button);
inline constexpr int32_t Text_ReverseToolTip = 2604;
inline constexpr int32_t Text_CustomToolTip = 2601;
inline constexpr int32_t Text_ColorPage = 2602;
inline constexpr int32_t Text_EffectPage = 2603;

// ---- state -----------------------------------------------------------------------

struct EditColorHooks {
    // Shows a trapped error (the message text) with text 1 as title and a
    // warning icon; installed by the dialog, headless not shown.
    std::function<void(const QString &text)> Color_Error;
};

// The picker's state (reached through qm::ctx()).
struct EditColorState {
    // Hand-over values, set by the caller before LIST_Show and read back on true.
    int32_t Color_Value = 0; // colour 0x00BBGGRR, 1 none: marked going in; the choice coming out
    int32_t Color_Mode =
        0; // gradient shape 0 plain, 1 bands top to bottom, 2 left to right, 3 circles, 4 ellipses
    int32_t Color_Show = 0;  // colour sequence 0 .. 4 of the gradient
    int32_t Color_Check = 0; // 1 = the gradient's colours in reverse order
    int32_t Color_Flag = 0;  // 1 = colour only (gradient page disabled); cleared at every opening

    // The picker's own.
    int32_t Pick_State = 0;           // 2 open and waiting, 1 a choice was made, 0 closed without one
    int16_t Hover_Index = -1;         // the swatch last under the pointer
    int16_t markSwatch = 48;          // the swatch the marker ShapeCol stands on (carries over)
    int16_t markMode = 0;             // the shape button of the marker ShapeMode
    int16_t markShow = 0;             // the sequence button of the marker ShapeShow
    int16_t checkedMode = -1;         // the shape button set (-1 none)
    int16_t checkedShow = -1;         // the sequence button set (-1 none)
    bool reverseTicked = false;       // the reverse box CheckMode
    int16_t pageFront = 0;            // SSTabCol: 0 the colour page, 1 the gradient page
    bool effectPageEnabled = true;    // the gradient page can be chosen
    bool sequenceVisible = false;     // SspShow and the reverse box are shown
    ColorRef previewColor = 0x0000FF; // PicCol
    QString previewText = QStringLiteral("#FF0000"); // TextCol
    bool wasActive = false;                          // the picker has been the active window in this opening
    int16_t unseenTurns = 0;                         // turns of the watch before the picker became active
    bool customOpen = false;                         // the platform's colour dialog is up
    // The hand-over values of the open request (Color_Value, Color_Mode,
    // Color_Show, Color_Check), kept after every step: a request refused while
    // the picker is open puts them back over what its caller wrote.
    std::array<int32_t, 4> openValues{};

    EditColorHooks hooks;
};

EditColorState &editColor();

// ---- what the controls do ------------------------------------------------------------

// Fills the picker from the hand-over values (the ready flag cleared meanwhile):
// the marker, the preview, the gradient buttons, the reverse box, the pages.
// Clears Color_Flag.
void Color_Load();
// A swatch pressed: marker to it, Color_Value its colour, a choice.
void LabelCol_MouseDown(int16_t n);
// The pointer over a swatch: marker, preview and text show it; Color_Value stays.
void LabelCol_MouseMove(int16_t n);
// A shape button, a sequence button or the reverse box clicked (a choice while
// the ready flag is set); the markers follow the pressed button.
void OptMode_Click(int16_t button);
void OptShow_Click(int16_t button);
void CheckMode_Click(int16_t state);
// The platform's colour dialog closed: its colour on OK (a choice), nothing on
// cancel (the picker ends without a choice).
void CmdOk_Done(std::optional<ColorRef> chosen);
// A key on the picker itself: Enter is a choice of the values as they went in;
// Esc ends the picker without a choice.
void Form_KeyDown(int key);
// The activity watch (every 300 ms while open): once the picker has been the
// active window, any other active window ends it without a choice. Showing a
// window activates it some time later on X11, so until then the watch waits,
// but no longer than Watch_UnseenTurns turns: a picker that never became
// active (a window manager refused it) ends without a choice rather than
// keeping the program's windows blocked. The watch rests while the
// platform's colour dialog is up.
inline constexpr int16_t Watch_UnseenTurns = 34; // about 10 s
void TimerCol_Timer(bool pickerActive);
// The window closed (by the user or the program): no choice.
void Form_QueryUnload();

// ---- the dialog --------------------------------------------------------------------------

// Runs the picker on the hand-over values: true when the user made a choice
// (the values then hold it), false when it closed without one. The dialog is
// application-modal and runs the event loop, so timers and play go on. A call
// while the picker is open is refused (false, nothing touched).
bool LIST_Show();
// Does nothing: LIST_Show loads everything.
void LIST_UpDn();
// Puts the current language's texts on the dialog (when it is loaded).
void StatusBarList_Info();
// The dialog, once a LIST_Show has created it; null before.
QDialog *QM_Edit_Color_Window();

// One pick for a window that cannot see this state (rooms below the editors):
// the values go in, on true the chosen ones come back, on false they are left
// as they were. `flag` is Color_Flag (1 colour only).
bool QM_Edit_Color_Pick(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag);
using ColorPickHook =
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>;
// The hooks through which other windows reach the picker: fills `pick` with
// QM_Edit_Color_Pick and, where given, `listShow` with LIST_Show.
void QM_Edit_Color_Install(ColorPickHook *pick, std::function<bool()> *listShow = nullptr);
// Fills a hook `bool(Pick &)` of a window below, whose Pick is its own struct
// of the hand-over values (members Color_Value, Color_Mode, Color_Show,
// Color_Check and Color_Flag, of any integer widths): on true the chosen
// values are written back into the caller's struct, on false it is left as
// it was.
template <class Pick> void QM_Edit_Color_Install(std::function<bool(Pick &)> &hook)
{
    hook = [](Pick &p) {
        int32_t value = int32_t(p.Color_Value), mode = int32_t(p.Color_Mode), show = int32_t(p.Color_Show),
                check = int32_t(p.Color_Check);
        if (!QM_Edit_Color_Pick(value, mode, show, check, int32_t(p.Color_Flag)))
            return false;
        p.Color_Value = decltype(p.Color_Value)(value);
        p.Color_Mode = decltype(p.Color_Mode)(mode);
        p.Color_Show = decltype(p.Color_Show)(show);
        p.Color_Check = decltype(p.Color_Check)(check);
        p.Color_Flag = 0;
        return true;
    };
}

} // namespace qm::editor::color
