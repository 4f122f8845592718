#pragma once
// The layout the table editors' window tests draw: the editor's work mode in
// the first language with Arial, one screen of 640 x 480 with one page
// current, its window 0 (one item) at the top left, the window and item
// current.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "services/globals.h"
#include "services/lang.h"

#include "render/tests/text_fixture.h"

#include <QSize>

namespace qm::test {

inline PageRecord &drawnWindowLayout(int width, int height)
{
    pinFonts();
    sys().Sys_WorkMode = 1;
    lang().Sys_Lang[0] = 1033;
    lang().Sys_FontName = QStringLiteral("Arial");
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(640, 480); };
    lay.Screen_PageCount(1) = 1;
    lay.Screen_CurPage[1] = 1;
    lay.Page_WinCount(1, 1) = 1;
    lay.Cur_Screen = 1;
    lay.Cur_Page = 1;
    lay.Cur_Layer = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    PageRecord &r = lay.Page_Rec(1, 1);
    r.WinInfo(0) = QString(50, u' ');
    r.WinLeft(0) = 0;
    r.WinTop(0) = 0;
    r.WinWidth(0) = width;
    r.WinHeight(0) = height;
    lay.Win_FileCount(0, 1, 1) = 1;
    return r;
}

} // namespace qm::test
