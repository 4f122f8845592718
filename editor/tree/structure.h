#pragma once
// The structure commands of the tree editor, without widgets: adding a play
// page after the current one, appending a window to the current page,
// deleting the selected page, window or item (cut into its clipboard) and
// moving it within its list. They write straight into the layout of the
// current screen, mark it modified, rebuild the page tree or the item tree
// (treemodel.h) and have the screen redrawn (ViewState::QM_Program_Screen_Show).
//
// Page slots of a screen with n play pages: 1 .. n the play pages, then the
// four function pages (top fixed, bottom background, queue insert and text
// notice area) in n + 1 .. n + 4; every command keeps these four right behind
// the last play page and never reads or moves the slots behind them.
//
// What delete and move act on: the item when Cur_SelSource is 1 (item tree),
// else the window when Cur_SelLevel is not 0, else the page.
//
// Limits are reported (text 45 with the page limit, text 46 with "30") and
// change nothing; so does a selection that names no page, window or item of
// the layout, or a count beyond its limits in a damaged layout (texts 30090
// to 30094). The guards (a function page, the only play page, the root of the
// play pages, an empty list, the first or last place) end a command silently.
// Messages go to the standard modal box (mainwin::fileHooks().Message, else
// the program's message box); questions through mainwin::Ask.
//
// The commands do not check whether the screens play: their callers stop the
// play first.

#include <QString>

#include <cstdint>
#include <functional>

namespace qm::editor {

// What the commands reach outside themselves; a hook left empty is skipped.
struct StructureHooks {
    // A paste entry of the main window's menus becomes usable: ("I_WIN_LIST",
    // 10) after a window or an item was cut, ("I_OPT_MODE", 5) after a page.
    std::function<void(const QString &menu, int16_t entry)> Paste_Enable;
};

// The structure commands' state (reached through qm::ctx()).
struct StructureState {
    bool winPasteEnabled = false;  // I_WIN_LIST entry 10: a window or item is in its clipboard
    bool pagePasteEnabled = false; // I_OPT_MODE entry 5: a page is in its clipboard
    StructureHooks hooks;
};

StructureState &structure();

// The level delete and move act on.
enum class StructLevel : int16_t { Page = 0, Window = 1, Item = 2 };
StructLevel Tools_Level();

// Inserts a new play page after the current page of Cur_Screen (the screen
// argument is what every caller passes; the command works on Cur_Screen).
// On a function page or a root the new page becomes page 2; on a screen
// without play pages it becomes page 1 and the function pages move up behind
// it. The new page inherits the page text of the page before it without its
// title and has one window covering the screen. True when a page was added.
bool Tools_AddPage(int16_t screen);

// Appends a window to the current page and makes it current: at 20, 20 of
// half the screen's size when it is the page's only window or the current
// window covers the whole screen, else a copy of the current window 16 pixels
// further right and down. True when a window was added.
bool Tools_AddWin();

// Deletes the selected page, window or item after the question of its level
// (pages and windows always; items only in work mode 9) and leaves it in its
// clipboard; the entries behind it move down one place. True when something
// was deleted.
bool Tools_Del();

// Moves the selected entry: 0 up (towards index 0 or page 1), 1 down; for
// windows also 2 to the first place and 3 to the last. For pages and items
// every direction other than 0 is down. Each step swaps two neighbours
// through the level's clipboard, which afterwards holds what the last swap put
// at the higher index. Function pages never move. True when something moved.
bool Tools_Move(int16_t direction);

} // namespace qm::editor
