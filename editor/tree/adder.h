#pragma once
// The item adder of the tree editor: Tools_AddFile(kind) lets the operator
// pick the files of a kind (several at once where the kind takes files),
// appends one item per file to the current window of the current page of
// Cur_Screen (adding a window first when the page has none), gives each its
// first values (editor/tree/defaults.h), rebuilds the item tree, marks the
// screen modified, has the last new item drawn and opens the kind's editor
// on it.
//
// Callers: the item tool bar's buttons 1 to 20 and the add-item menu's
// entries 0 to 19 (kind = button), the item paste (kind 0: a blank slot that
// the paste then overwrites) and the stage-text console's new layout.
//
// Files by kind: 3 through the program's file chooser (the counted list of
// the chosen pictures becomes one item's FilePic); 4 to 9 and 15 through the
// open dialog, several existing files at once, one item per file; every other
// kind makes one item without a dialog. Cancel changes nothing.
//
// Limits: a window that holds Max_File items takes none (text 47 with the
// limit, before any dialog). When a multiple selection reaches the limit the
// remaining files are dropped and that is said once, with the same text; the
// items added so far stay and the editor opens on the last of them.
//
// Errors are reported in the standard modal box (mainwin::fileHooks().Message,
// else the program's box) with text 1 as title; what was written before the
// failure stays, and neither the redraw nor the editor follows. A selection
// that names no window of the page, or counts beyond their limits, are said
// (texts 30091, 30093, 30094) and change nothing.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace qm::editor {

// The open dialog of the kinds that take files: several existing files at
// once. The filter is in the stored program's form ("desc|pat;pat|...",
// mainwin::File_FilterToQt turns it into Qt's).
struct AddFileDialog {
    QString filter;
    QString title;   // text 430
    QString initDir; // empty: the dialog's own folder
};

// What the kind's editor does once it has loaded the new item.
enum class EditorExtra : int16_t {
    None,
    SelectAllText,     // 1: the whole content of its text box TextWord selected
    RichEnterWord,     // 2: RichTextWord = text, caret 0, all of it selected, then size and colour
    RichEmpty,         // 3: RichTextWord emptied, then size, caret 0, colour
    SelectAddress,     // 13: the whole web address in TextFilePlay(0) selected, the box focused
    DatabaseSourceTab, // 16: its tab control SSTabTable on tab 2 (the database source)
    FocusProgramPath,  // 17: the program path box TextFilePlay(0) focused
    TextFieldPanel,    // 18: SSCmdNo_Click(1), the text-field panel toggled
};

// The editor that opens on the last new item, with its extra step.
struct EditorOpen {
    int16_t kind = 0;
    QString editor; // form name: "QM_Edit_Font", "QM_Opt_ToolsRtf", ...; empty: the kind has none
    EditorExtra extra = EditorExtra::None;
    QString text;         // RichEnterWord: text 1007
    int16_t fontSize = 0; // RichEnterWord, RichEmpty: 23 when the window is 32 pixels high or more, else 12
    int32_t colour = 0;   // RichEnterWord: white 16777215; RichEmpty: red 255
    bool operator==(const EditorOpen &) const = default;
};

// What the adder reaches outside itself. A hook left empty is skipped; an
// empty Files_Open cancels every dialog.
struct AdderHooks {
    // The open dialog: the chosen full paths, or nothing (or an empty list) when cancelled.
    std::function<std::optional<QStringList>(const AddFileDialog &)> Files_Open;
    // The page template gallery: when it is editing the page's division
    // lines (Page_TemplateEdit 1) it closes as by the user, ending that editing.
    std::function<void()> Template_Close;
    // The canvas's Win_Opt_Tools(0): hides the item editor that is shown and
    // empties Cur_FileKindShown.
    std::function<void()> Editor_Hide;
    // The item-editor chooser's kind -> editor table: shows the editor
    // modeless (not moved), calls its LIST_UpDn, then takes the extra step.
    std::function<void(const EditorOpen &)> Editor_Open;
};

// The adder's state (reached through qm::ctx()). It keeps nothing between
// calls but its hooks.
struct AdderState {
    AdderHooks hooks;
};

AdderState &adder();

// The dialog filter of a kind in the stored program's form; empty for the
// kinds without a file dialog (kind 3's is the file chooser's filter).
QString Tools_AddFile_Filter(int16_t kind);

// The editor and extra step of a kind for a window of that height; the
// editor is empty for 0, 11 and 20 upward.
EditorOpen Tools_AddFile_Editor(int16_t kind, int32_t winHeight);

// Adds items of that kind (0 .. 20) to the current window; see the header.
void Tools_AddFile(int16_t kind);

} // namespace qm::editor
