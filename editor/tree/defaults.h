#pragma once
// The first values of a new item by its kind: the seven texts the item adder
// writes into a fresh item slot, and the rule by which a new item takes over
// the look of the window's previous item of the same kind.
//
// The previous item is the window's current item just before the new one was
// appended (Cur_File before the append):
//   previous kind  its kind number (FileInfo 1-2) when its index is 1 or more;
//                  -1 (none) for index 0 and for an index that names no item
//                  of the window;
//   same kind      its FileInfo 1-2 equal the new kind's two digits while the
//                  window holds more than one item (index 0 counts here).
//
// The adder runs Item_Compose (base texts, inheritance or the clock base,
// the play count), then writes the kind again and rebuilds the item tree,
// then Item_KindValues (the large-window rule and the per-kind stay times
// when the previous kind differs, then the per-kind values that always
// apply). Both work on one page record and never touch other module state;
// every write is in place and keeps the strings' widths.
//
// Kinds: 0 a blank slot (for the item paste), 1 text, 2 rich text, 3 picture,
// 4 text file, 5 Word, 6 Excel, 7 video, 8 Flash, 9 music, 10 clock,
// 11 graphic, 12 capture or TV, 13 web page, 14 table, 15 PowerPoint,
// 16 database, 17 external program, 18 text field, 19 table text, 20 chart.
// Kinds 0 and 20 upward have no values of their own.

#include "layout/layoutmodel.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace qm::editor {

// What the defaults of one new item depend on.
struct ItemDefaults {
    int16_t kind = 0;     // 0 .. 99 (two digits)
    QString path;         // the path text: the chosen file, or the preset of Item_PathText
    QString pictures;     // kind 3: the counted list of the chosen pictures
    int16_t win = 0;      // window slot of the new item
    int16_t item = 0;     // index of the new item in its window
    int16_t previous = 0; // index of the previous item (Cur_File before the append)
    int16_t count = 0;    // items of the window, the new one included
    int32_t winWidth = 0; // the window's rectangle cells (display pixels)
    int32_t winHeight = 0;
    QRect draw;        // the window's drawing rectangle in the page's layer (web page, program)
    double zoom = 1.0; // display scale (Play_Zoom); 0 or less counts as 1
    QString fontName;  // default font of the language (Sys_FontName)
    std::array<int, 3> widths{200, 50, 100}; // FileInfo, FileMove, FileFont (File_InfoWidth)
};

// The path text of a kind that takes no file: text 973 for 12, "about:blank"
// for 13, empty for every other kind.
QString Item_PathText(int16_t kind);

// The kind as the item stores it ("00" .. "99").
QString Item_KindText(int16_t kind);

// The previous kind and the same-kind test of the header.
int16_t Item_PreviousKind(const PageRecord &rec, const ItemDefaults &d);
bool Item_SameKind(const PageRecord &rec, const ItemDefaults &d);

// FileFont columns 1-54 (the rest blank) for a window of that height: the
// font name cut or padded to 20, size "023" from 32 pixels up else "012",
// plain, red text, no second colour, centred, spacing 0.
QString Item_FontBlock(const QString &fontName, int32_t winHeight, int width = 100);

// Base texts, inheritance from a previous item of the same kind (or, for a
// clock, the clock base) and the play count of 00 into the new slot.
void Item_Compose(PageRecord &rec, const ItemDefaults &d);

// The values by kind that follow the item tree's rebuild. textFile loads the
// text file of a kind 4 item into it (left out when empty).
void Item_KindValues(PageRecord &rec, const ItemDefaults &d, const std::function<void()> &textFile);

} // namespace qm::editor
