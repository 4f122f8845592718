#pragma once
// Layouts the editor's tests start from, built in a fresh context.
#include "layout/layoutmodel.h"
#include "layout/screentables.h"

namespace qm::test {

// One screen holding one page, screen 1 and page 1 current; pages 0 to 5 of
// the screen blank.
inline LayoutState &oneScreenPage()
{
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 1;
    for (int p = 0; p <= 5; ++p)
        blankPage(lay.Page_Rec(p, 1), lay);
    lay.Cur_Page = 1;
    return lay;
}

// That page with one window holding one blank item, on layer 1; the window
// and its item current.
inline LayoutState &oneItemLayout()
{
    LayoutState &lay = oneScreenPage();
    lay.Cur_Layer = 1;
    lay.Page_WinCount(1, 1) = 1;
    lay.Win_FileCount(0, 1, 1) = 1;
    blankItem(lay.Page_Rec(1, 1), itemSlot(0, 0), lay);
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    return lay;
}

} // namespace qm::test
