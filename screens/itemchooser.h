#pragma once
// The item-editor chooser: the editor shows at most one item editor at a
// time, the one of the current item's kind. Win_Opt_Tools closes the editor
// of another kind (keeping its place as the place where editors open next),
// opens the one of the current kind there and reloads it when the selected
// window or item changed. Without a window: the editors are entries of a
// table of operations that each editor fills when it exists; an entry that
// is not filled is an editor that does not exist yet and acts like a kind
// without an editor.

#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::screens {

// The item editors, by what they edit.
enum class ItemEditor : int16_t {
    None = -1,
    Font = 0, // QM_Edit_Font: text, text file, text field
    Rtf,      // QM_Opt_ToolsRtf: rich text with pictures, picture
    Word,     // QM_Opt_ToolsWord
    Excel,    // QM_Opt_ToolsExcel
    Avi,      // QM_Opt_ToolsAvi: video, Flash, music
    Time,     // QM_Opt_ToolsTime: clock and date-time
    Capture,  // QM_Opt_ToolsCapture: video capture or TV
    IEWeb,    // QM_Opt_ToolsIEWeb: web page
    Table,    // QM_Opt_ToolsTable: table, table text
    Point,    // QM_Opt_ToolsPoint: PowerPoint
    Access,   // QM_Opt_ToolsAccess: database view
    Order,    // QM_Opt_ToolsOrder: external program
};
inline constexpr size_t ItemEditor_Count = 12;

// The editor that opens for an item kind ("11", "20" and unknown kinds: none).
ItemEditor ItemEditor_Opening(const QString &kind);
// The editor that is closed for the kind shown: the one its kind opens;
// "11" none; "20", blanks and every unknown kind the text editor.
ItemEditor ItemEditor_Closing(const QString &kindShown);

// The operations of one item editor window. Places are in twips.
struct ItemEditorEntry {
    std::function<void()> show;                          // shown without waiting
    std::function<void()> hide;                          // hidden
    std::function<void(int32_t left, int32_t top)> move; // moved to left, top
    std::function<QPointF()> position;                   // left and top
    std::function<bool()> visible;                       // shown now
    std::function<void()> LIST_UpDn;                     // reloads from the current selection
    std::function<void()> raise;                         // brought to the front
    // The step an editor takes after the item adder opened it on a new item
    // (the adder's code of the step, its text, font size and colour: select
    // the text, put a first word, empty the box, focus the address, ...).
    // Without it the editor takes no step.
    std::function<void(int16_t step, const QString &text, int16_t fontSize, int32_t colour)> added;
    // An entry without show is an editor that does not exist (yet).
    bool exists() const { return bool(show); }
};

// The chooser's state (reached through qm::ctx()).
struct ItemChooserState {
    // Window and item last loaded into the open editor; -1 forces the next load.
    int16_t Opt_DialogWin = -1;
    int16_t Opt_DialogFile = -1;
    // The editor windows, filled by the editors (index = ItemEditor).
    std::array<ItemEditorEntry, ItemEditor_Count> editors;
    // Shows a trapped error (text 1 as title, warning icon) in the
    // platform's modal box; installed by the window layer. Without it the
    // error is not shown.
    std::function<void(const QString &text)> Error_Box;
};

ItemChooserState &itemChooser();
ItemEditorEntry &ItemEditor_Entry(ItemEditor e);

// Where the chooser keeps what the main window holds: the kind whose editor
// is shown (empty: none) and the place where editors open (twips).
struct ChooserPlace {
    QString &kindShown;
    int32_t &dialogLeft;
    int32_t &dialogTop;
};

// Win_Opt_Tools: mode 1 opens the editor of the current item or makes the
// open one follow the selection; 0 only closes it. Sets Cur_OptTab to 2 and
// Cur_FileKind to the current item's kind (empty when the current window
// has no item, "01" for a blank kind). A trapped error is shown and ends
// the call; what was reached stays.
void Win_Opt_Tools(int16_t mode, ChooserPlace place);

// The item adder's opening of the editor of a new item of `kind` (two
// digits): the editor is shown where it stands (not moved), reloaded from
// the current item, and takes the adder's step. The chooser then holds it as
// the editor shown for the current window and item. A kind without an editor
// (or one whose editor does not exist yet) opens nothing.
void ItemEditor_OpenAdded(const QString &kind, int16_t step, const QString &text, int16_t fontSize,
                          int32_t colour, ChooserPlace place);

} // namespace qm::screens
