#pragma once
// The stage-text play, without its window: the text grid (one row per text
// page that the renderer recorded for window 0 of the current page), the
// four play modes, the move-up points, the grid's keys, the tool bar of the
// stage-text console and the start and stop of its play.
//
// The renderer owns the page table (render/textdraw.h: Text_PageStarts,
// Text_PageCount, Text_PageTableState, Text_PageNo, Text_LineStep,
// Text_MovedPixels, Opt_TextConsole); this model reads the pages, marks them
// listed, and writes the chosen page, the play mode and the move-up points.
// The grid widget (consoles/textgrid_ui.h) and the console window fill the
// window's part of TextPlayState::calls, TextPlay_Install the neighbours';
// without a call its part is left out, so every handler also runs headless.
//
// Waits: while the screens play, a row change blacks the screen, waits
// 100 ms and then plays every screen from the chosen page; a stop waits one
// second before the console is put top-most again. Both waits are single-shot
// timers (TextPlayCalls::Later), never nested event loops, and a newer row
// change replaces one still pending.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm::consoles {

// Play modes (Opt_TextConsole column 23).
enum : int16_t {
    TextMode_Normal = 0,    // the item keeps its own effect and stay
    TextMode_Page = 1,      // one page at once, staying until another row is chosen
    TextMode_Line = 2,      // moves up one distance, then pauses
    TextMode_PictureUp = 3, // the picture moves up one distance, then pauses
};

// Tool bar buttons of the stage-text console (by index).
enum : int16_t {
    TextTool_Files = 1,    // folds the file frame out or in
    TextTool_PageUp = 2,   // previous row
    TextTool_PageDown = 3, // next row
    TextTool_MoveUp = 4,   // play command 0 for the current screen (resumes a move-up pause)
    TextTool_Settings = 8, // folds the settings frame out or in
    TextTool_Black = 9,    // black screen for the current screen
    TextTool_Play = 11,    // start or stop the play
    TextTool_Help = 12,    // the console's help text
};

// What the model asks of its window and of the programs around it.
struct TextPlayCalls {
    // The window: the rows changed (reload the grid), the current or the top
    // row changed, the counter changed, the tool bar's enabled buttons, the
    // points box's visibility or the play button's picture changed.
    std::function<void()> Grid_Refresh;
    std::function<void()> Cursor_Refresh;
    std::function<void()> Counter_Refresh;
    std::function<void()> Tools_Refresh;
    // Focus to the grid; the grid visible.
    std::function<void()> Grid_Focus;
    std::function<bool()> Grid_Visible;
    // The console's frames (file frame, settings frame) and its place.
    std::function<void()> Frame_Files_Toggle;
    std::function<void()> Frame_Settings_Toggle;
    std::function<void()> Frame_Settings_Hide;
    std::function<void()> Console_TopMost;

    // The neighbours; TextPlay_Install fills them with the system's own.
    // Per-screen play command (code, screen; 0 every screen).
    std::function<void(int16_t code, int16_t screen)> Screen_Play_Key;
    // The main window's black screen and its play (0 start on every enabled screen).
    std::function<void(int16_t screen)> Screen_Black;
    std::function<void(int16_t mode)> Main_Playing;
    // The play bar's command (5 stops the screens and closes the bar).
    std::function<void(int16_t code)> PlayBar_Key;
    // The consoles' live state Play_Console (1 while the console plays);
    // without it a value of the model's own.
    std::function<int16_t &()> Play_Console;
    // Draws an item afresh (screen, page, window, item) with draw mode 0.
    std::function<void(int16_t screen, int16_t page, int16_t window, int16_t item)> Item_Draw;
    // The operator password (level, action): 1 accepted.
    std::function<int16_t(int16_t level, int16_t action)> PassUser_Ask;
    // The editor's item adder (kind 1 text, 3 picture) on the current window.
    std::function<void(int16_t kind)> Tools_AddFile;
    // The help window with a help text number.
    std::function<void(int32_t text)> Help_Info;
    // Runs the action once after ms milliseconds on the user-interface
    // thread; without it a single-shot QTimer.
    std::function<void(int ms, std::function<void()> action)> Later;
};

// The model's state (qm::ctx()).
struct TextPlayState {
    TextPlayCalls calls;
    // The grid: Grid_Rows rows with the heading (row 0); data rows 1 .. Grid_Rows - 1.
    int32_t Grid_Rows = 20;
    std::vector<QString> Grid_Numbers; // column 0 of each data row ("1 ", "2 ", ...)
    std::vector<QString> Grid_Texts;   // column 1: the text of the page
    int32_t Grid_Row = 1;              // current row (1 .. Grid_Rows - 1)
    int32_t Grid_TopRow = 1;           // first data row in view
    QString Grid_Counter;              // "1/12"
    int16_t Text_ShowItem = 0;         // the item whose pages the grid shows
    // Tool bar: buttons 2 and 3, button 4, the points box; the play button's picture.
    bool Tool_PageEnabled = true;
    bool Tool_MoveEnabled = true;
    bool Points_Visible = false;
    bool Play_Image = false; // true: the stop picture (playing)
    // Pending single-shot waits: a row change bumps Row_Serial, so that a
    // wait left by an earlier one does nothing when it comes due.
    uint32_t Row_Serial = 0;
    bool Row_Pending = false;
    bool Stop_Pending = false;
    int16_t Own_PlayConsole = 0; // Play_Console while no console is wired
};

TextPlayState &textPlay();

// The play mode of the settings (column 23; above 3 or not a digit: 0).
int16_t TextPlay_Mode();

// Grid reload from the recorded pages (LIST_UpDn_Refresh).
void LIST_UpDn_Refresh();
// The row change: row is the grid's new current row.
void GridText_RowColChange(int32_t row);
// A click on the counter: the row change on the current row.
void SSpGridNo_Click();

// Keys of the grid: a key press (13 Enter, 32 Space) and a key down (Qt key
// code, Ctrl held). Return true when the key was taken.
bool GridText_KeyPress(int key);
bool GridText_KeyDown(int qtKey, bool ctrl);

// The play mode chosen (OptWork_Click): settings column 23, the FileMove
// columns of the current item, the tool bar.
void OptWork_Click(int16_t index);
// The move-up points typed or chosen (text 539 or no leading digits: 0).
void ComboWork_Click(const QString &text);
// The tool bar enables and the points box follow the mode (LIST_UpDn's part).
void TextPlay_Tools_Apply();

// The first item of a new document by the play mode: a text item (its entry
// immediate) for modes 1 and 2, then the grid reloaded; a picture item for
// modes 0 and 3; then the mode's columns written into it. During the
// program's start-up the new document stays empty (the adder's dialogs would
// hold the start-up).
void TextPlay_New();

// The tool bar's buttons.
void ToolbarMenu_ButtonClick(int16_t button);
// Start or stop the stage-text play (button 11, the system menu's play).
void TextPlay_Playing();

// What TextPlay_Install wires, headless: the neighbours' calls (the play
// command, black screen, the main window's play, the play bar, the item
// drawing, the password), the grid reload after a document was read, and
// the engine's pause after each move-up distance (the play bar's pause).
void TextPlay_Wire();

// The rows' strings of a page table: numbers "i " and the text of page i of
// text, for pages 1 .. count (entries outside the text are cut to it).
void TextPlay_Rows(const QString &text, const std::vector<int32_t> &starts, int32_t count,
                   std::vector<QString> &numbers, std::vector<QString> &texts);

} // namespace qm::consoles
