#pragma once
// Pictures of our own for the buttons of tool bars, drawn by code at the
// size asked (crisp on any display scale). Any window of any program may
// use them: a button keeps its caption as its text and tool tip and shows
// the picture in its place.

#include <QIcon>

#include <cstdint>

class QAction;
class QToolBar;

namespace qm {

enum class ToolFace : int16_t {
    Disc,         // an optical disc
    Folder,       // a closed folder
    OpenFiles,    // an open folder
    New,          // a blank page
    Delete,       // a red cross
    MoveUp,       // an arrow up
    MoveDown,     // an arrow down
    Help,         // a question mark in a blue disc
    Preview,      // a green play triangle
    Stop,         // a dark red square
    Widen,        // two chevrons to the right
    Narrow,       // two chevrons to the left
    TableMenu,    // a table with a drop-down mark
    TableBack,    // a table on a coloured ground
    TableLines,   // a table of coloured lines
    Bold,         // a bold B
    Italic,       // an italic I
    Underline,    // an underlined U
    AlignLeft,    // lines flush left
    AlignCentre,  // lines centred
    AlignRight,   // lines flush right
    Picture,      // a framed landscape
    Merge,        // two cells pushed into one
    RowInsert,    // rows with a plus
    RowDelete,    // rows with a minus
    ColumnInsert, // columns with a plus
    ColumnDelete, // columns with a minus
    PageBack,     // a page turned back
    PageNext,     // a page turned on
    Count
};

// The picture of a face, drawn at whatever size and scale it is shown.
QIcon Tool_Face(ToolFace face);

// Gives a tool bar action its face; its text stays (tool tip, menus,
// assistive tools) and the bar shows the picture alone.
void Tool_FaceSet(QAction *action, ToolFace face);

// Packs a tool bar of faces tightly, as the small windows of the item
// editors need: 16-pixel pictures on 22-pixel buttons, no room between
// them. Run once its actions are added.
void Tool_BarCompact(QToolBar *bar);

} // namespace qm
