#pragma once
// The stored table of a table item (kind "14"), a table-text item ("19") and
// a database item ("16"), and the one shared table model.
//
// An item keeps its whole table in two texts: FileText holds the table
// content (header, column widths and row heights, the two titles, the cell
// texts) and FileFont holds the table formats (one 60-column cell format for
// each title and each cell). The renderer reads both into the table model
// every time it draws such an item; the editors act on the model and write
// the texts back through the builder PlayFileTable_Init.
//
// Table content:
//   1-3 rows, 4-6 columns (three digits; a database item "000000"),
//   7-8 fixed rows, 9-10 fixed columns (two digits), 11-18 line colour
//   (hexadecimal, blanks ignored; 1 = no lines), 19 line style, 20 top title
//   shown, 21 left title shown, 22 centred vertically, 23 centred
//   horizontally, 24 line width, 25 body area, 26 fixed rows hidden,
//   27 horizontal blocks, 28-29 block gap, 30 database source on, 31-50 blank;
//   then Chr(2), the widths of columns 0 .. cols and the heights of rows
//   0 .. rows (a database item: 0 .. 3), three digits each; Chr(3) top title
//   Chr(3); Chr(4) left title Chr(4); Chr(5); the cell texts row by row, each
//   followed by Chr(1) (a database item: the column names only, then Chr(6)).
// Table formats: 1-60 the top title's format, 61-120 the left title's, then
// one format per cell row by row (a database item: three rows of formats).

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace qm {

// Separators of the table content.
inline constexpr QChar Table_TextEnd = QChar(1);  // ends each cell text
inline constexpr QChar Table_Sizes = QChar(2);    // before the widths and heights
inline constexpr QChar Table_TopMark = QChar(3);  // around the top title
inline constexpr QChar Table_LeftMark = QChar(4); // around the left title
inline constexpr QChar Table_Texts = QChar(5);    // before the cell texts
inline constexpr QChar Table_NamesEnd = QChar(6); // after the column names of a database item
inline constexpr int Table_HeaderWidth = 50;      // the header; separators are searched from here
inline constexpr int Table_FormatWidth = 60;      // one cell format
inline constexpr int Table_TitleFormats = 120;    // the two title formats before the cells
inline constexpr int Table_DbHeights = 4;         // height entries of a database item (rows 0 .. 3)

// Which builder and which defaults: the table editor's kinds and the
// database editor's.
enum class TableKind : int16_t { Table = 0, TableText = 1, Database = 2 };
// The kind of an item's two-digit kind code ("19" table text, "16" database,
// anything else a table).
TableKind tableKindOf(const QString &kind);

// One cell or title format, as read. Missing columns read as blank: numbers
// 0, flags off, colours 0.
struct CellFormat {
    QString fontName;        // 1-20, blanks trimmed; empty = the default font
    int32_t size = 0;        // 21-23, points; 0 or less = the drawing's default
    bool bold = false;       // 24 (any digit but "0")
    bool italic = false;     // 25
    bool underline = false;  // 26
    bool strike = false;     // 27
    int16_t hAlign = 0;      // 28: 0 left, 1 right, other centred
    int32_t textColor = 0;   // 29-36
    int32_t backColor = 0;   // 37-44; 1 = none
    int16_t vAlign = 0;      // 45 (not drawn)
    int16_t mergeRow = 0;    // 46-47: first row of the merged block; 0 not merged
    int16_t mergeCol = 0;    // 48-49: first column
    int16_t mergeEndRow = 0; // 50-51: last row
    int16_t mergeEndCol = 0; // 52-53: last column
    int16_t direction = 0;   // 54: 1 vertical
    int16_t diagonal = 0;    // 55: 1 top left to bottom right, 2 bottom left to top right, 3 both
};

// The format that starts at 0-based position pos of a format string.
CellFormat CellFormat_Read(const QString &formats, qsizetype pos);
// 0-based position of the format of cell (row, col) (both from 1) in a table
// of `cols` columns.
qsizetype CellFormat_Pos(int32_t row, int32_t col, int32_t cols);

// The flags of the content header that the model has no variable for.
struct TableFlags {
    bool bodyArea = false; // 25: the body below the fixed rows is handed to the effects
    bool blocks = false;   // 27: rows continue in blocks side by side
    int16_t blockGap = 0;  // 28-29: gap between blocks, design pixels
    bool dbSource = false; // 30: a table item reads its database source
};

// The table model: one table while it is drawn or edited, shared by the
// drawings and the editors (reached through qm::ctx()).
struct TableModel {
    // Header.
    int16_t Table_Rows = 0, Table_Cols = 0;           // rows and columns (below 1 read as 10 and 4)
    int16_t Table_FixedRows = 0, Table_FixedCols = 0; // fixed heading rows and columns
    int32_t Table_Color = 0;                          // line colour; 1 = no lines
    int16_t Table_LineStyle = 0;                      // 0 solid, 1 no lines, 2 dashed, 3 dotted, other solid
    int16_t Table_TopShow = 0;                        // 1 the top title row is shown
    int16_t Table_LeftShow = 0;                       // 1 the left title column is shown
    int16_t Table_TopCentre = 0;                      // 1 centred vertically below the top title
    int16_t Table_LeftCentre = 0;                     // 1 centred horizontally right of the left title
    int16_t Table_LineWidth = 0; // 0 single, 1 every line two pixels, 2 a two-pixel frame round each block
    int16_t Table_HideNames = 0; // 1 the fixed rows are not shown (outside the editor's grid)
    TableFlags flags;            // columns 25, 27-30
    // Titles, sizes and title formats.
    QString Table_TitleTop, Table_TitleLeft;
    std::vector<int16_t> Table_ColWidth;  // 0 .. Table_Cols; (0) the left title's width
    std::vector<int16_t> Table_RowHeight; // 0 .. Table_Rows (database 0 .. 3); (0) the top title's height
    QString Table_TopFormat, Table_LeftFormat; // 60 columns each
    // The size the item's texts held when the editor last loaded them.
    int16_t Table_OldRows = 0, Table_OldCols = 0;
    // -1 after an editor changed the table: the next drawing refreshes the
    // editor's grid first and sets it back to 0.
    int16_t Table_Changed = 0;

    // Editing state shared by the editors and the editor's grid drawing.
    int16_t Table_CurRow = 1, Table_CurCol = 1; // the current cell, from 1
    int16_t Table_EditTarget = 0;               // 0 the cells, 1 the top title, 2 the left title
    // The page of rows the editor's grid shows, and its drawing room.
    int16_t Table_FirstRow = 1, Table_LastRow = 1;
    int16_t Table_RowOffset = 0, Table_ColOffset = 0;
    int16_t Table_ViewWidth = 0, Table_ViewHeight = 0;

    // What the builder calls around it (installed by the editors and the
    // renderer; each may be empty).
    std::function<void(TableKind kind)> LIST_UpDn_Init;       // the editor of that kind reloads its state
    std::function<void()> Redraw_Current;                     // draws the current item (mode 0)
    std::function<void(int16_t row, int16_t rows)> Row_Label; // the table editor's "row/rows" label

    // Width of column c and height of row r as drawn: entries beyond the
    // lists read as the defaults, and below 1 (index 1 and above) as 64 and 24.
    int32_t width(int32_t c) const;
    int32_t height(int32_t r) const;
};

TableModel &tableModel();

// Where the parts of a table content begin (0-based positions into it, -1
// when the separator is missing).
struct TableContentParts {
    qsizetype sizes = -1; // after the first Chr(2) from the header's end
    qsizetype texts = -1; // after the first Chr(5)
};

// Reads a table content and its formats into the model by the reading
// rules: header, widths, heights (four for a database item), titles, title
// formats. A content shorter than the header reads as blanks. Returns where
// the parts begin.
TableContentParts Table_Read(const QString &content, const QString &formats, TableKind kind, TableModel &m);

// The cell texts of a content, in order from position `from` (behind the
// Chr(5)): each up to the next Chr(1); missing ones are empty.
class TableCellTexts {
public:
    TableCellTexts(const QString &content, qsizetype from);
    // The next text (empty when none is left).
    QString next();
    // Passes n texts over.
    void skip(int32_t n);
    bool atEnd() const { return pos_ < 0 || pos_ >= content_->size(); }

private:
    const QString *content_;
    qsizetype pos_;
};

// Every cell text of a table, row by row (rows × cols entries, missing ones
// empty, surplus ones dropped).
std::vector<QString> Table_CellTexts(const QString &content, qsizetype from, int32_t rows, int32_t cols);

// The editor's selected block for the builder's row and column modes.
struct TableSelection {
    int16_t Sel_Row1 = 1, Sel_Col1 = 1, Sel_Row2 = 1, Sel_Col2 = 1;
};

// The default format of a cell in row `row` (60 columns).
QString PlayFileTable_Space(int16_t row, TableKind kind);
// The default format of both titles of a new table.
QString Table_TitleFormat(TableKind kind);

// The two texts a build gives.
struct TableStrings {
    QString content, formats;
};

// Builds the content and formats of a table from the model and the item's
// old texts. Modes: 0 new table or clear; 2 resize to the model's size;
// 5 insert and 6 delete the selected rows; 7 insert and 8 delete the
// selected columns (a database item takes 0 and 2 only; other modes build
// as 2). Changes the model as the build does (a new table's size, titles
// and flags, the new size of modes 5 to 8).
TableStrings PlayFileTable_Build(int16_t mode, const QString &oldContent, const QString &oldFormats,
                                 TableKind kind, const TableSelection &sel, TableModel &m);

// Builds the table of one item and stores it into the item's FileText and
// FileFont: the model is read from the item first (so that the build starts
// from what the item holds), then built with `mode`. Marks the screen's
// layout modified and the table changed. Returns false (and changes
// nothing) for an item of another kind than the three table kinds.
bool Table_Init_Item(int16_t screen, int16_t page, int16_t window, int16_t item, int16_t mode,
                     const TableSelection &sel = {});

} // namespace qm

// The table editors' builder on the current item (Cur_Screen, Cur_Page,
// Cur_Win, Cur_File) and the model as it stands: builds by mode, stores both
// texts into the item, reloads the editor, marks the screen modified, sets
// Table_Changed to -1 and draws the current item. The current item's kind
// picks the builder (the table editor's for "14" and "19", the database
// editor's for "16"); an item of any other kind is left alone. A run-time
// error leaves the item unchanged and is shown in a warning box.
void PlayFileTable_Init(int16_t &mode, const qm::TableSelection &sel = {});
