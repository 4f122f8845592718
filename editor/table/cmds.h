#pragma once
// The commands of the table editor (tables "14", table texts "19") and the
// database editor (database views "16") without their widgets: the format
// of the selected cells or a title (GridSel_Do), merging (GridSel_Unite),
// the colours (SSCmdWordColor_Click), the item name, the format bars shown
// from a cell format (LIST_UpDn_Table), the font and size boxes, the tool
// bar buttons, and the property tab with the table's structure and paging.
//
// Every command works on the current item and reads its table again first
// (timers draw other tables into the shared model between two events); a
// window acts only on an item of its own kinds, so a reload of an editor for
// an item of another kind (the language switch) leaves that item alone.
// Each command traps its own errors (the plain warning box).
//
// What a window's controls hold stands in its CmdsWin (bars, in-place box
// format, property tab); the widgets show it after each change through the
// Shown hooks and forward their events to the functions below.
//
// Cell format columns written here (1-based, 60 a cell; the two titles at
// 0 and 60, cells from 120 row by row): 1-20 font, 21-23 size, 24 bold,
// 25 italic, 26 underline, 27 strike, 28 alignment (0 left, 1 right,
// 2 centre), 29-36 text colour, 37-44 background (1 none), 45 vertical
// alignment, 46-49 the merged block's first row and column, 50-53 its last
// row and column ("00" none), 54 direction, 55 diagonal.

#include "editor/table/tableedit.h"
#include "layout/layoutmodel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::editor::table {

// Texts of our own.
enum : int32_t {
    Text_FontTooLong = 30620,  // a font name longer than the 20 columns of a format
    Text_MergeBeyond = 30621,  // a merged block past row or column 99
    Text_TitleMissing = 30622, // the content holds no place for the title
};

// Limits of the fields the property tab writes.
inline constexpr int32_t Table_MaxSize = 999;  // rows, columns (three digits)
inline constexpr int32_t Table_MaxFixed = 99;  // fixed rows and columns (two digits)
inline constexpr int32_t Table_MaxTitle = 999; // title height and width
inline constexpr int32_t Table_MaxGap = 90;    // spacing of the horizontal blocks
inline constexpr int32_t Table_MaxMerge = 99;  // merged blocks (two digits a bound)
inline constexpr int Table_FontColumns = 20;   // font name of a format

// The alignment buttons of ToolbarOpt.
enum : int16_t { Button_Left = 8, Button_Centre = 9, Button_Right = 10 };

// What ToolbarOpt, the colour buttons, the name box and the cell menu show.
struct FormatBarView {
    QString font;                                         // ComboWordFont
    QString size;                                         // ComboWordSize's text
    int sizeRow = -1;                                     // its list entry; -1 the text alone
    bool bold = false, italic = false, underline = false; // buttons 5, 6, 7
    int16_t align = Button_Centre;                        // the pressed alignment button (8, 9, 10)
    std::array<int32_t, 4> colour{0, 1, 1, 1}; // SSCmdWordColor 0 text, 1 cell back, 2 table back, 3 lines
    QString wordFile;                          // TextWordFile: the item's name
    std::array<bool, 7> menuShow{};            // ticks of the cell menu IDD_FILE_TABLE_Show 0 .. 6
    QString sspSum = QStringLiteral("1/0");    // ToolbarNext's page panel
};

// The format the in-place text box TextWord shows (the size box sets its
// size just before the size command reads it).
struct WordFormat {
    QString font;
    double points = 12;
    bool bold = false, italic = false, underline = false;
    int16_t align = 2; // 0 left, 1 right, 2 centre
    int32_t fore = 0;  // text colour
    int32_t back = 1;  // background; 1 none
};

// What the property tab shows.
struct PropView {
    std::array<QString, 4> textNum;              // rows, columns, fixed rows, fixed columns
    std::array<QString, 2> textHead;             // top and left title
    std::array<bool, 4> checkHead{};             // 0 top shown, 1 left shown, 2 top centred, 3 left centred
    std::array<QString, 2> textHeadNum;          // top title height, left title width
    std::array<bool, 2> headEnabled{true, true}; // the title boxes follow their show box when clicked
    std::array<bool, 4> checkNum{};              // 0 table area, 1 no names, 2 horizontal, 3 database
    int16_t comboNum = 0;                        // spacing 0 .. 90
};

struct CmdsWin {
    FormatBarView bars;
    WordFormat word;
    PropView props;
};

// What the commands reach outside themselves; an empty hook leaves the step out
// (Color_Pick and Clear_Ask have defaults).
struct TableCmdsHooks {
    // The colour picker: the hand-over values in and, on true, the choice out.
    std::function<bool(int32_t &value, int32_t &mode, int32_t &show, int32_t &check, int32_t flag)>
        Color_Pick;
    // Clear's question (text 1452): true for Yes.
    std::function<bool()> Clear_Ask;
    // The main window's table menu CM_TABLE at the pointer (tool bar button 1).
    std::function<void()> Table_Menu;
    // The main window's background picture chooser (button 11).
    std::function<void()> Pic_Click;
    // The help window with a text number (button 12).
    std::function<void(int32_t text)> Help_Info;
    // The layout editor's node of the current item takes its new name.
    std::function<void(const QString &title)> Item_Node;
    // The widgets of each window show its values again (by GridWin).
    std::array<std::function<void()>, GridWin_Count> Bars_Shown, Props_Shown;
};

struct TableCmdsState {
    std::array<CmdsWin, GridWin_Count> win{};
    TableCmdsHooks hooks;
};

TableCmdsState &tableCmds();
CmdsWin &cmdsWin(GridWin w);

// The editor window of an item kind: "16" the database editor, "14" and "19"
// the table editor; false for any other kind.
bool Table_WinOf(const QString &kind, GridWin &w);
// The current item when its kind belongs to window w (else null).
ItemTexts *Table_OwnItem(GridWin w);
// The current item's table read again into the shared model.
TableContentParts Table_Reread(GridWin w, ItemTexts &it);
// The selected block as the grid holds it, held within the table.
TableSelection Table_Selected(GridWin w);

// ---- Selection commands and merging -------------------------------------------------

// One field of the format of every selected cell (the first cell of a merged
// block standing for it) or of the chosen title: codes 0 font .. 15 diagonal;
// any other code writes nothing but still marks and redraws.
void GridSel_Do(GridWin w, int16_t code);
// Merges the selected block, or splits it when its first cell is merged.
// A block reaching past row or column 99 is refused with a message.
void GridSel_Unite(GridWin w);
// Colour buttons: 0 text, 1 cell background, 2 table background, 3 line colour.
void SSCmdWordColor_Click(GridWin w, int16_t index);
// Every change of the name box: the item's FileTitle.
void TextWordFile_Change(GridWin w, const QString &text);

// ---- Format bars -----------------------------------------------------------------

// The size box's list for the current language (33 entries, 49 in Chinese).
QStringList Format_SizeList();
// The format at Cell_FormatPos (a title's for Table_EditTarget 1 and 2) into the bars.
void LIST_UpDn_Table(GridWin w);
// An entry chosen or Enter in the font box and the size box.
void ComboWordFont_Click(GridWin w, const QString &text);
void ComboWordSize_Click(GridWin w, const QString &text);
// A button of ToolbarOpt; pressed: the style button's new state.
void ToolbarOpt_Click(GridWin w, int16_t button, bool pressed = false);

// ---- Property tab, structure and paging ----------------------------------------

void Props_Init(GridWin w); // LIST_UpDn_Init
// The size boxes from the current item (the table editor's property tab chosen).
void Props_SizeBoxes(GridWin w);
void CheckHead_Click(GridWin w, int16_t i, bool on);
// A control of the top (frame 0) or left (frame 1) title frame took the focus.
void TitleFrame_Focus(GridWin w, int16_t frame);
void TextHead_Change(GridWin w, int16_t i, const QString &text);
void TextHeadNum_Commit(GridWin w, int16_t i, const QString &text);
void CheckNum_Click(GridWin w, int16_t i, bool on);
void ComboNum_Click(GridWin w, int16_t value);
// Leaving a number box (or Enter, which in the table editor also applies OK).
void TextNum_Commit(GridWin w, int16_t i, const QString &text, bool enter = false);
void SSCmdOk_Click(GridWin w, int16_t index); // 1 OK, 2 Clear
void ToolbarNext_Click(GridWin w, int16_t button);
void Page_Prev(GridWin w);
void Page_Next(GridWin w);
// The page panel text: "2/5".
QString Page_Text(int32_t no, int32_t count);

// A title as it may be stored: the characters 1 to 6 and other controls but
// CR and LF dropped.
QString Table_CleanTitle(const QString &text);

// Fills the hooks of tableedit.h and the model's editor reload.
void Cmds_Install();

} // namespace qm::editor::table
