/*
 * Checks a ScreenLayout against its own counts and returns each mismatch as a line of text. One
 * check walks pages, then windows, then items, and tests a count before using it as a loop bound,
 * because the layout accessors throw on an index out of range. The other compares the four
 * function pages of two layouts, whose slots shift with the number of play pages. Both take const
 * layouts, so looking at a slot that does not exist never creates it. The required widths come
 * from the shared layout state, not from the layout being checked.
 */
#include "layout/invariants.h"

#include <algorithm>

namespace qm {

namespace {

// A part left at -1 is omitted, since 0 is a real window and item index: where(3, 0) gives "page 3
// window 0".
QString where(int p, int w = -1, int i = -1)
{
    QString s = QStringLiteral("page %1").arg(p);
    if (w >= 0)
        s += QStringLiteral(" window %1").arg(w);
    if (i >= 0)
        s += QStringLiteral(" item %1").arg(i);
    return s;
}

// "FileInfo is 12 columns, not 200" when the text is shorter than its width.
void checkWidth(QStringList &out, const QString &at, const char *name, const QString &text, int width)
{
    // The width is a minimum here: a longer text passes.
    if (text.size() < width)
        out << QStringLiteral("%1: %2 is %3 columns, not %4")
                   .arg(at, QLatin1String(name))
                   .arg(text.size())
                   .arg(width);
}

// The slot of function page f (0 .. 3) behind n play pages.
int functionSlot(int n, int f)
{
    // Slot 0 and the play pages come first: with n = 2 the function pages are slots 3 to 6, the
    // last being n + 4.
    return n + 1 + f;
}

} // namespace

QStringList Layout_Invariants(const ScreenLayout &l)
{
    const LayoutState &st = layout();
    QStringList out;
    const int n = l.Screen_PageCount;
    if (n < 0 || n > Max_Page) {
        out << QStringLiteral("page count %1 is not 0 .. %2").arg(n).arg(Max_Page);
        // Nothing more can be checked: with a count above Max_Page the loop to n + 4 would reach
        // an index on which hasPage throws.
        return out;
    }
    for (int p = 0; p <= n + 4; ++p) {
        if (!l.hasPage(p)) {
            out << QStringLiteral("%1: no page record (a gap in the pages)").arg(where(p));
            continue;
        }
        const PageRecord &rec = l.page(p);
        checkWidth(out, where(p), "PageInfo", rec.PageInfo, st.Page_InfoWidth[0]);
        checkWidth(out, where(p), "PageInfo1", rec.PageInfo1, st.Page_InfoWidth[1]);
        const int wins = l.Page_WinCount[size_t(p)];
        if (wins < 0 || wins > Max_Win) {
            out << QStringLiteral("%1: window count %2 is not 0 .. %3").arg(where(p)).arg(wins).arg(Max_Win);
            continue;
        }
        for (int w = 0; w < wins; ++w) {
            // The count is kept beside the page records, so it can be read before it is known
            // whether the window slot exists.
            const int items = l.Win_FileCount[size_t(p)][size_t(w)];
            if (!rec.hasWin(w)) {
                out << QStringLiteral("%1: no window slot (a gap in the windows)").arg(where(p, w));
                continue;
            }
            checkWidth(out, where(p, w), "WinInfo", rec.WinInfo(w), st.Win_InfoWidth[0]);
            if (items < 0 || items > ItemsPerWin) {
                out << QStringLiteral("%1: item count %2 is not 0 .. %3")
                           .arg(where(p, w))
                           .arg(items)
                           .arg(ItemsPerWin);
                // Going on could throw: item 31 of window 0 would be slot 961, one past the last.
                continue;
            }
            for (int i = 0; i < items; ++i) {
                const int k = itemSlot(i, w);
                if (!rec.hasItem(k)) {
                    out << QStringLiteral("%1: no item slot (a gap in the items)").arg(where(p, w, i));
                    continue;
                }
                const ItemTexts &it = rec.peekItem(k);
                checkWidth(out, where(p, w, i), "FileInfo", it.FileInfo, st.File_InfoWidth[0]);
                checkWidth(out, where(p, w, i), "FileMove", it.FileMove, st.File_InfoWidth[1]);
                // A database view keeps no font block: its first values leave it empty.
                if (!(it.FileFont.isEmpty() && it.FileInfo.startsWith(QLatin1String("16"))))
                    checkWidth(out, where(p, w, i), "FileFont", it.FileFont, st.File_InfoWidth[2]);
            }
        }
    }
    return out;
}

QStringList Layout_FunctionPagesKept(const ScreenLayout &before, const ScreenLayout &after)
{
    QStringList out;
    const int nb = before.Screen_PageCount;
    const int na = after.Screen_PageCount;
    if (nb < 0 || nb > Max_Page || na < 0 || na > Max_Page) {
        out << QStringLiteral("page count %1 or %2 is not 0 .. %3").arg(nb).arg(na).arg(Max_Page);
        return out;
    }
    // The order must match f in functionSlot.
    static const char *const kNames[] = {"top fixed area", "bottom background area", "queue insert area",
                                         "text notice area"};
    for (int f = 0; f < 4; ++f) {
        const int pb = functionSlot(nb, f);
        const int pa = functionSlot(na, f);
        const QString at =
            QStringLiteral("%1 (page %2, was page %3)").arg(QLatin1String(kNames[f])).arg(pa).arg(pb);
        // This covers the window and item slots beyond the counts too. The counts are not part of
        // the record, so they are compared separately below.
        if (!(after.page(pa) == before.page(pb))) {
            out << at + QStringLiteral(": its record changed");
            continue;
        }
        const int wb = before.Page_WinCount[size_t(pb)];
        if (after.Page_WinCount[size_t(pa)] != wb) {
            out << at + QStringLiteral(": window count %1, was %2")
                            .arg(after.Page_WinCount[size_t(pa)])
                            .arg(wb);
            continue;
        }
        // The count wb has not been range-checked, so the clamp keeps w inside the entries of
        // Win_FileCount.
        for (int w = 0; w < std::clamp(wb, 0, int(WinSlots)); ++w) {
            if (after.Win_FileCount[size_t(pa)][size_t(w)] != before.Win_FileCount[size_t(pb)][size_t(w)])
                out << at + QStringLiteral(": item count of window %1 changed").arg(w);
        }
    }
    return out;
}

} // namespace qm
