#pragma once
// A three-page screen for the batch apply tests: distinct values in the
// current page, window and item, plain ones everywhere else, and items of
// several kinds, so that every copy and every target left alone shows.
#include "editor/tree/apply.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qm::test {

inline QString u8(const char *t)
{
    return QString::fromUtf8(t);
}

// Column texts laid one after the other from column 1, then blanks to width.
inline QString laid(const QStringList &parts, int width)
{
    QString s = parts.join(QString());
    return s.leftJustified(width, u' ', true);
}

// The source values (current page 2, window 0, item 0 of kind "01").
inline QString sourcePageInfo()
{
    // title, mode, count, seconds, top, bottom, disappear, main window, timing
    return laid({u8("Current   "), u8("1"), u8("05"), u8("00000120"), u8("1"), u8("1"), u8("07"), u8("01"),
                 u8("002")},
                100);
}
inline QString plainPageInfo(int p)
{
    return laid({QStringLiteral("Page %1").arg(p).leftJustified(10), u8("0"), u8("01"), u8("00000010"),
                 u8("0"), u8("0"), u8("00"), u8("00"), u8("000")},
                100);
}
inline QString sourceWinInfo()
{
    return laid({u8("00"), u8("2"), u8("0"), u8("1"), u8("0"), u8("3"), u8("FF      "), u8("FF00    "),
                 u8("01"), u8("02"), u8("1"), u8("010"), u8("05"), u8("1")},
                50);
}
inline QString plainWinInfo()
{
    return laid({u8("00"), u8("0"), u8("1"), u8("0"), u8("0"), u8("0"), u8("0000FFFF"), u8("00000001"),
                 u8("00"), u8("00"), u8("0"), u8("000"), u8("01"), u8("0")},
                50);
}
inline QString sourceFileMove()
{
    // entry, exit, display, speed, unused, stay, pixels, clear, count
    return laid({u8("0105"), u8("    "), u8("0001"), u8("0005"), u8("    "), u8("000030"), u8("0150"),
                 u8("1"), u8("0005")},
                50);
}
inline QString plainFileMove()
{
    return laid({u8("0000"), u8("    "), u8("0000"), u8("0010"), u8("    "), u8("000005"), u8("0001"),
                 u8("0"), u8("0001")},
                50);
}
inline QString sourceFileInfo(const QString &kind)
{
    return laid({kind, u8("2"), u8("FF00FF  "), u8(" "), u8("01021")}, 200);
}
inline QString plainFileInfo(const QString &kind)
{
    return laid({kind, u8("0"), u8("1       "), u8(" "), u8("00000")}, 200);
}
inline QString sourceFileFont()
{
    return laid({u8("Arial").leftJustified(20), u8("048"), u8("1010"), u8("FF      "), u8("00FF    "),
                 u8("2"), u8("22")},
                100);
}
inline QString plainFileFont()
{
    return laid({u8("Song").leftJustified(20), u8("024"), u8("0000"), u8("0       "), u8("0       "), u8("0"),
                 u8("11")},
                100);
}

// Item kinds by page and window (windows in order).
inline std::vector<std::vector<QStringList>> applyKinds()
{
    return {
        {},                                 // page 0
        {{u8("01"), u8("07")}, {u8("03")}}, // page 1
        {{u8("01"), u8("03"), u8("07"), u8("04")},
         {u8("02"), u8("08"), u8("01")},
         {u8("10"), u8("11")}},           // page 2
        {{u8("01"), u8("14"), u8("10")}}, // page 3
    };
}

// Screen 1: three play pages, the four function pages (4 .. 7, one window
// with one "01" item on page 6); current page 2, window 0, item 0.
inline void applyLayout()
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 3;
    for (int p = 0; p <= 7; ++p) {
        PageRecord &rec = lay.Page_Rec(p, 1);
        blankPage(rec, lay);
        rec.PageInfo = plainPageInfo(p);
        lay.Page_WinCount(p, 1) = 0;
    }
    auto kinds = applyKinds();
    kinds.resize(7);
    kinds[6] = {{u8("01")}};
    for (int p = 0; p < int(kinds.size()); ++p) {
        PageRecord &rec = lay.Page_Rec(p, 1);
        for (int w = 0; w < int(kinds[size_t(p)].size()); ++w) {
            blankWindow(rec, w, lay);
            rec.WinInfo(w) = plainWinInfo();
            rec.WinLeft(w) = 5 * w;
            rec.WinTop(w) = 7 * w;
            rec.WinWidth(w) = 100 + w;
            rec.WinHeight(w) = 50 + w;
            const QStringList &items = kinds[size_t(p)][size_t(w)];
            for (int i = 0; i < items.size(); ++i) {
                const int k = itemSlot(i, w);
                blankItem(rec, k, lay);
                rec.FileInfo(k) = plainFileInfo(items[i]);
                rec.FileMove(k) = plainFileMove();
                rec.FileFont(k) = plainFileFont();
                rec.FilePath(k) = QStringLiteral("/media/p%1w%2i%3").arg(p).arg(w).arg(i);
            }
            lay.Win_FileCount(w, p, 1) = int16_t(items.size());
        }
        lay.Page_WinCount(p, 1) = int16_t(kinds[size_t(p)].size());
    }
    PageRecord &cur = lay.Page_Rec(2, 1);
    cur.PageInfo = sourcePageInfo();
    cur.WinInfo(0) = sourceWinInfo();
    cur.WinLeft(0) = 10;
    cur.WinTop(0) = 20;
    cur.WinWidth(0) = 300;
    cur.WinHeight(0) = 200;
    cur.WinPic(0) = u8("001/pics/window.png");
    cur.FileInfo(0) = sourceFileInfo(u8("01"));
    cur.FileMove(0) = sourceFileMove();
    cur.FileFont(0) = sourceFileFont();
    cur.FilePic(0) = u8("001/pics/item.png");
    // A video item and a clock item with values of their own.
    cur.FileMove(itemSlot(2, 0)) = laid({u8("0300"), u8("    "), u8("0002"), u8("0020"), u8("    "),
                                         u8("000000"), u8("0004"), u8("0"), u8("0002")},
                                        50);
    cur.FileFont(itemSlot(0, 2)) = laid({u8("Clock").leftJustified(20), u8("072"), u8("0100"), u8("FFFF    "),
                                         u8("0       "), u8("1"), u8("33")},
                                        100);
    lay.Cur_Page = 2;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    lay.Cur_FileKind = u8("01");
    lay.Cur_PageShown = 2;
    lay.Screen_Modified[1] = 0;
    mainwin::cfg().Opt_ModeLayout = 1; // the property dialog is not touched
}

} // namespace qm::test
