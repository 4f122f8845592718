#pragma once
// A one-screen layout for the rich-text editor's tests: page 1 with window 0
// (300 x 100 at 0, 0) and window 1 (200 x 60 at 0, 200), each with one rich
// text item, their controls on the canvas; the item drawing is the real
// renderer, reached through the main window's redraw hook as in the program.
#include "editor/frame/itemframe.h"
#include "editor/text/colorpick.h"
#include "editor/text/rtfedit.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/richdraw.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include "render/tests/text_fixture.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace qm::test {

// An RTF text of n paragraphs "Line k" in 12-point Arial.
inline QString rtfLines(int n)
{
    QString s = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Arial;}}"
                               "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs24\\cf1 ");
    for (int i = 1; i <= n; ++i)
        s += QStringLiteral("Line %1\\par ").arg(i);
    return s + u'}';
}

class RtfEditTest : public ::testing::Test {
protected:
    QStringList errors; // texts of the plain error box
    int draws = 0;      // item redraws asked for

    void SetUp() override
    {
        pinFonts();
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        QM_Global_Screen_Redim();
        layoutHooks().Screen_Size = [](int16_t) { return QSize(640, 480); };
        lay.Screen_PageCount(1) = 1;
        lay.Screen_CurPage[1] = 1;
        lay.Page_WinCount(1, 1) = 2;
        PageRecord &r = rec();
        for (int w = 0; w < 2; ++w) {
            r.WinInfo(w) = columnsText(50, {{3, QStringLiteral("0")}, {16, QStringLiteral("00000000")}});
            r.WinLeft(w) = 0;
            r.WinTop(w) = w == 0 ? 0 : 200;
            r.WinWidth(w) = w == 0 ? 300 : 200;
            r.WinHeight(w) = w == 0 ? 100 : 60;
            r.FileInfo(itemSlot(0, w)) = columnsText(200, {{1, QStringLiteral("02")},
                                                           {3, QStringLiteral("0")},
                                                           {4, QStringLiteral("00000000")},
                                                           {31, QStringLiteral("0000")}});
            FontParams f;
            f.size = 12;
            r.FileFont(itemSlot(0, w)) = fontBlock(f);
            r.FileText(itemSlot(0, w)) = rtfLines(2);
            lay.Win_FileCount(w, 1, 1) = 1;
        }
        QM_Program_Screen_Controls(1, 0);
        select(1, 0);
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t s, int16_t p, int16_t w, int16_t f) {
            ++draws;
            int16_t mode = 0;
            QM_Program_Item_Draw(s, p, w, f, mode);
        };
        editor::itemFrame().hooks.Error_Box = [this](const QString &t) { errors << t; };
        msgBox().show = [this](const QString &text, const QString &, int32_t) { errors << text; };
        RichDrawState &rd = richDraw();
        rd.Editor_Load = [](int16_t, const QString &t) { editor::Rtf_Box_Load(t); };
        rd.Editor_PageShown = [](int32_t page, int32_t pages) { editor::Rtf_PageShown(page, pages); };
        editor::Rtf_Form_Load();
    }

    // The current page 1, window w, item 0.
    static void select(int16_t page, int16_t w)
    {
        LayoutState &lay = layout();
        lay.Cur_Screen = 1;
        lay.Cur_Page = page;
        lay.Cur_Win = w;
        lay.Cur_File = 0;
        lay.Cur_Layer = page == 0 ? 0 : 1;
        lay.Cur_FileKind = itemKind(std::as_const(lay).Page_Rec(page, 1).FileInfo(itemSlot(0, w)));
    }
    static PageRecord &rec(int page = 1) { return layout().Page_Rec(page, 1); }
    static ItemTexts &item(int w = 0, int page = 1) { return rec(page).item(itemSlot(0, w)); }
    static QString &winState(int w = 0, int layer = 1) { return play::Win_State(w, layer, 1); }
    static editor::RtfEditState &st() { return editor::rtfEdit(); }
    static QTextDocument &doc() { return editor::Rtf_Document(); }

    // Opens the current item as the canvas does: the screen's reload flag
    // raised, the item drawn (which loads the box), then LIST_UpDn.
    void open()
    {
        screenRender(1).Screen_RtfReload = -1;
        const LayoutState &lay = layout();
        int16_t mode = 0;
        QM_Program_Item_Draw(lay.Cur_Screen, lay.Cur_Page, lay.Cur_Win, lay.Cur_File, mode);
        editor::Editor_LoadingScope loading;
        editor::Rtf_LIST_UpDn();
    }
    // The item's page count.
    static int pages(int w = 0) { return int(textValue(columns(item(w).FileInfo, 31, 4))); }
    // Clears the modified flag and the redraw count.
    void settle()
    {
        layout().Screen_Modified[1] = 0;
        draws = 0;
    }
};

} // namespace qm::test
