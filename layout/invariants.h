#pragma once
// The rules every edit keeps in the layout of one screen, checked in tests and
// in the fuzz target after each step. Each broken rule gives one line of text
// (for the developer: the rule, the page, window and item it was found on);
// an empty list means the layout holds.
//
// With n play pages (0 .. Max_Page) the pages in use are slots 0 .. n + 4: slot
// 0, the play pages 1 .. n and the four function pages (top fixed, bottom
// background, queue insert, text notice area) right behind them. On each:
//   pages     the record exists with PageInfo and PageInfo1 at their widths;
//   windows   the count is 0 .. Max_Win and windows 0 .. count - 1 exist with
//             WinInfo at its width;
//   items     the count of each window is 0 .. 31 and items 0 .. count - 1
//             exist with FileInfo, FileMove and FileFont at their widths (a
//             database view may keep no font block).
// Slots behind the fourth function page, window slots beyond a page's count
// and item slots beyond a window's count are not looked at: deleting, moving
// and the plain copies leave what stood there (texts and item counts) behind.

#include "layout/layoutmodel.h"

#include <QStringList>

namespace qm {

// The broken rules of one screen's layout (widths from the layout state).
QStringList Layout_Invariants(const ScreenLayout &l);

// The four function pages of before stand, unchanged with their counts, right
// behind the last play page of after: what adding, deleting, moving, cutting
// and pasting play pages, windows and items keeps (after an edit of a
// function page itself the pages differ and this does not apply).
QStringList Layout_FunctionPagesKept(const ScreenLayout &before, const ScreenLayout &after);

} // namespace qm
