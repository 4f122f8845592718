#pragma once
// The one-slot clipboards of the layout editor and the copy, cut and paste
// commands built on them. The clipboards themselves are the layout module's
// Clip_Rec, Clip_WinCount and Clip_FileCount (layout/layoutmodel.h):
//   slot 0, the page clipboard: a whole page record, its window count in
//           Clip_WinCount[0] and the item counts in Clip_FileCount[0][w];
//   slot 1, the window clipboard: window slot 0 of the record with its items
//           (item i in item slot i * 31), its item count in Clip_FileCount[1][0];
//   slot 2, the item clipboard: the seven texts of item slot 0.
//
// The Use* operations are plain copies: they check nothing, mark nothing
// modified and rebuild nothing (their callers do that). A bad index throws
// std::out_of_range from the layout tables. The Clip_* commands are what the
// menus and keys run: they decide the level from the selection, check the
// limits, mark the screen modified and rebuild the trees.

#include <cstdint>

namespace qm::editor {

// ---- plain copies --------------------------------------------------------------

// Clipboard 0 receives page `page` of the screen (record, window count, item counts).
void UsePage_Copy(int16_t screen, int16_t page);
// The page receives clipboard 0 (record, window count, item counts of its windows).
void UsePage_Paste(int16_t screen, int16_t page);
// The target page receives the source page of the same screen.
void UsePage_Use(int16_t screen, int16_t target, int16_t source);

// Window slot 0 of clipboard 1 receives the window (six fields, item count, its items).
void UseWin_Copy(int16_t screen, int16_t page, int16_t win);
// The window receives window slot 0 of clipboard 1: its six fields, its item
// count and items 0 to count - 1. The page's window count, item slots at and
// beyond the new count, the selection and Screen_Modified stay as they are.
void UseWin_Paste(int16_t screen, int16_t page, int16_t win);
// The target window of a page receives the source window of the same page.
void UseWin_Use(int16_t screen, int16_t page, int16_t target, int16_t source);
// Inside clipboard 1: window slot target receives window slot source (page is not used).
void UseWin_Use_Copy(int16_t page, int16_t target, int16_t source);

// Item slot 0 of clipboard 2 receives the item (item index within the window).
void UseFile_Copy(int16_t screen, int16_t page, int16_t win, int16_t item);
// The item receives item slot 0 of clipboard 2; no count changes.
void UseFile_Paste(int16_t screen, int16_t page, int16_t win, int16_t item);
// The target item of a window receives the source item of the same window.
void UseFile_Use(int16_t screen, int16_t page, int16_t win, int16_t target, int16_t source);

// ---- commands ------------------------------------------------------------------

enum class ClipLevel : int16_t { Page = 0, Window = 1, Item = 2 };

// What a command did.
enum class ClipResult {
    Done,     // the layout changed (or, for a copy, the clipboard was filled)
    Nothing,  // a guard stopped it silently (function page, only page, no entry)
    Full,     // the page, window or item table is full; the limit was reported
    Empty,    // the clipboard holds nothing of its level; reported
    NoWindow, // an item paste on a page without windows; reported
    Failed,   // an error was trapped and reported
};

// The level the selection names: item when Cur_SelSource is 1 (item tree) or
// Cur_SelLevel is 2; window when Cur_SelLevel is 1; else page.
ClipLevel Clip_SelLevel();
// The level a cut acts on (the rule of delete): item when Cur_SelSource is 1,
// else window when Cur_SelLevel is not 0, else page.
ClipLevel Clip_CutLevel();

// True when that clipboard holds nothing that was ever copied into it (all
// texts empty, zero rectangle and counts).
bool Clip_IsEmpty(ClipLevel level);

// Copies the current page, window or item of Cur_Screen into its clipboard.
// Changes no layout and marks nothing modified. Nothing when the page has no
// window (window level) or the window no item at Cur_File (item level).
ClipResult Clip_Copy(ClipLevel level);
ClipResult Clip_Copy();

// Cuts the selected entry into its clipboard and closes the gap (no question
// asked; the caller asks first). Guards: a page cut does nothing on a function
// page, on the only play page and while the play-pages root is selected; a
// window cut on a page without windows; an item cut on a window without items.
// The selection keeps its numbers; the rebuild pulls them back into range.
ClipResult Clip_Cut(ClipLevel level);
ClipResult Clip_Cut();

// Pastes a clipboard as a new entry:
//  page:   a new play page right after the current one (as page 2 when a
//          function page or a root is current), the function pages moving up
//          behind it, becomes current;
//  window: a new last window of the current page, 20 pixels right and down
//          of the copied place, becomes current;
//  item:   a new last item of the current window, becomes current.
// A full table (text 45 + Max_Page, 46 + "30", 47 + Max_File), an empty
// clipboard or an item paste on a page without windows is reported and
// changes nothing. The clipboard keeps its content.
ClipResult Clip_Paste(ClipLevel level);
ClipResult Clip_Paste();

} // namespace qm::editor
