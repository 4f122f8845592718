#pragma once
// What the table and database benchmarks share: one screen of 1920 x 1080
// with one page holding one window of the given size, its item 0 of the
// given kind, and a 60-column cell format in Arial 9.

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/lang.h"

#include <QSize>
#include <QString>

#include <chrono>

namespace qm::bench {

// A cell format: white text on the back colour (eight hex digits, 00000001 none).
inline QString cellFormat(const QString &back, const QString &alignment = QStringLiteral("00000"))
{
    QString s(60, u' ');
    setColumns(s, 1, 20, fixedWidth(QStringLiteral("Arial"), 20));
    setColumns(s, 21, 3, QStringLiteral("009"));
    setColumns(s, 24, 5, alignment);
    setColumns(s, 29, 8, QStringLiteral("00FFFFFF"));
    setColumns(s, 37, 8, back);
    setColumns(s, 45, 12, QStringLiteral("200000000000"));
    return s;
}

// A fresh layout of one screen, page and window (w x h) whose item 0 has the
// kind given; returns the page record (the item is slot 0).
inline PageRecord &oneWindowPage(const QString &kind, int w, int h)
{
    ctx().reset();
    lang().Sys_FontName = QStringLiteral("Arial");
    layout().Screen_Count = 1;
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(1920, 1080); };
    layout().Screen_PageCount(1) = 1;
    layout().Screen_CurPage[1] = 1;
    layout().Page_WinCount(1, 1) = 1;
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(0) = w;
    rec.WinHeight(0) = h;
    rec.WinInfo(0) = QString(50, u' ');
    rec.FileInfo(itemSlot(0, 0)) = fixedWidth(kind + QStringLiteral(" 00000000"), 200);
    layout().Win_FileCount(0, 1, 1) = 1;
    return rec;
}

inline double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

} // namespace qm::bench
