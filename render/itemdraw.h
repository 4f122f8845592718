#pragma once
// Item drawing: QM_Program_Item_Draw draws one item of one window of one
// page of a display screen. Everything that shows an item goes through it.
// It places and sizes the window's controls, gives the window its shape,
// background, background picture and frame, and then hands the item to the
// handler of its kind or draws it as text (text, text file, clock, text
// field and every kind without a handler of its own).
//
// Modes:
//   0 canvas draw: re-places the controls on WinBox; the item is drawn afresh
//     unless the screen plays (then only the window's background and frame);
//   1 play draw: background and frame into a play buffer, the item into the
//     cleared WinPicBox;
//   2 refresh (clocks while playing): redraws in place on WinBox;
//   3 host frame: re-places the controls and draws the frame only.
//
// The kinds that other modules draw or host are reached through the
// handlers of ItemKindHandlers; an empty handler does nothing.

#include "render/controls.h"
#include "render/winback.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm {

// What one call works out in its first half and its later steps share.
struct ItemDrawCall {
    int16_t screen = 0;
    int16_t page = 0;
    int16_t window = 0;
    int16_t item = 0;
    int16_t *mode = nullptr; // the caller's mode variable (the text-file loader may set it to -1)
    int16_t layer = 0;
    int slot = 0;         // item slot item * 31 + window of the page record
    int32_t W = 0, H = 0; // the window's size times the zoom
    PictureBox *target = nullptr;
    WinControlSet *controls = nullptr;
    // The drawing rectangle as it stood when the call began.
    int32_t startLeft = 0, startTop = 0, startWidth = 0, startHeight = 0;
    // The effective background colour (the item's, else the window's).
    ColorRef backColor = 0;
    // What the background and frame steps share within the call.
    WinPaintCall paint;

    int16_t drawMode() const { return mode ? *mode : int16_t(0); }
};

// The handlers of the kinds that other modules draw or host. Every one takes
// (screen, layer, page, window, item, flag); flag -1 closes, 0 shows and
// starts, 1 redraws an item already shown (and resumes), 3 pauses, 4 plays
// again. The flag is a variable: a handler may change it.
using ItemHandler = std::function<void(int16_t screen, int16_t layer, int16_t page, int16_t window,
                                       int16_t item, int16_t &flag)>;

enum class ItemHook : int16_t {
    None = 0,
    Rtf,        // "02" rich text, "03" picture
    TextFile,   // "04" loads the file into the item's text
    Word,       // "05"
    Excel,      // "06"
    Media,      // "07" video, "09" music
    Flash,      // "08"
    Capture,    // "12" capture and TV
    Web,        // "13"
    Table,      // "14" table, "19" table text
    PowerPoint, // "15"
    Database,   // "16"
    Program,    // "17" external program
    Count
};

struct ItemKindHandlers {
    std::array<ItemHandler, size_t(ItemHook::Count)> handlers;
    ItemHandler &operator[](ItemHook h) { return handlers[size_t(h)]; }
    const ItemHandler &operator[](ItemHook h) const { return handlers[size_t(h)]; }
};

// Whether a kind's item can be shown now (screen, layer, page, window,
// item): false while what it needs is still being made (a document's
// conversion), which it then asks for without waiting. The play engine asks
// before it draws an item for its entry and, while the answer is false,
// leaves the window as it is and asks again at a later step.
using ItemReady =
    std::function<bool(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)>;
struct ItemReadyChecks {
    std::array<ItemReady, size_t(ItemHook::Count)> checks;
    ItemReady &operator[](ItemHook h) { return checks[size_t(h)]; }
    const ItemReady &operator[](ItemHook h) const { return checks[size_t(h)]; }
};

// What the drawing does for one kind, at the item's first draw and when it
// is drawn again while already started.
enum class HookFlag : int16_t { Zero, One, CallerMode };
struct ItemKindEntry {
    QStringView kind;
    ItemHook show = ItemHook::None; // first draw
    HookFlag showFlag = HookFlag::Zero;
    bool showThenText = true;        // the text drawing follows the handler
    ItemHook again = ItemHook::None; // already started
    bool againThenText = true;
};

// The entry of a kind code (exact two characters); kinds outside the list
// (empty, blanks, "01", "10", "11", "18", "20", anything else) are drawn as
// text.
const ItemKindEntry &Item_KindEntry(const QString &kind);

// The steps of the drawing that other parts of the renderer provide. Each
// gets the call; an empty step does nothing.
using ItemDrawStep = std::function<void(ItemDrawCall &call)>;
struct ItemDrawSteps {
    ItemDrawStep shape;       // the rounded window region of the target
    ItemDrawStep backColour;  // the effective background colour and Play_ClearColor
    ItemDrawStep backFill;    // the background colour or gradient
    ItemDrawStep backPicture; // the background picture
    ItemDrawStep frame;       // the frame and the new drawing rectangle
    ItemDrawStep text;        // the text drawing (text, fields, clocks)
};

// State of the item drawing (reached through qm::ctx()).
struct ItemDrawState {
    // The item's own background colour, or 1 (none): the transparent colour of
    // every copy the drawing makes, so that none shows what lies beneath.
    ColorRef Play_ClearColor = 1;
    // 1 after a trapped error of the item drawing or of an item loader;
    // cleared at the start of every item draw.
    int16_t Item_DrawError = 0;
    ItemKindHandlers kinds; // the text-file loader is installed, the others are empty
    // Filled by the office kinds (hosted/); unset: the kind is ready at once.
    ItemReadyChecks ready;
    ItemDrawSteps steps;    // the renderer's own steps are installed

    ItemDrawState();
};

ItemDrawState &itemDraw();

} // namespace qm

// Draws item `item` of window `window` of page `page` of screen `screen` in
// the given mode (0 canvas, 1 play, 2 refresh, 3 host frame). The text-file
// loader may set the caller's mode variable to -1.
void QM_Program_Item_Draw(int16_t screen, int16_t page, int16_t window, int16_t item, int16_t &mode);

// Whether the item can be shown now (ItemReady of its kind, by the kind code
// of its FileInfo); true for the kinds without a check and for an empty slot.
bool QM_Program_Item_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item);

// The title of an item's error box: text 1005 ("error at -- window ") and the
// window's number counted from 1.
QString Item_ErrorTitle(int window);
// Shows an item's trapped error in the program's message box with the
// warning icon and that title.
void Item_ErrorBox(int window, const QString &text);

// The text-file loader of kind "04": reads the item's file whole, decodes it
// by its byte-order mark and stores it as the item's text (an empty or short
// file is an empty text). flag -1 only marks the window's item closed. A read
// error is reported once; Item_DrawError, the caller's flag (-1) and the
// window's item marked finished say so, and the item keeps its old text.
void QM_Program_Item_TextFile(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                              int16_t &flag);
