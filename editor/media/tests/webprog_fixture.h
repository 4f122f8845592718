#pragma once
// The layout, the counting fakes and the hooks shared by the web page,
// program and capture editor tests: one screen, page 1 with window 0 and
// one item of the kind under test, the redraw counted (a redraw with an
// empty FileTitle is a preview), status texts and error boxes recorded.
#include "editor/frame/itemframe.h"
#include "editor/media/webedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace webprog_test {

using namespace qm;

inline QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class EditorFixture : public ::testing::Test {
protected:
    // kind: the two-digit kind; hook: its handler slot (filled with a fake
    // unless `installed` is false).
    void Prepare(const char *kind, ItemHook hook, bool installed = true)
    {
        lang().Sys_Lang[0] = 1033;
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Cur_Layer = 1;
        lay.Page_WinCount(1, 1) = 1;
        lay.Win_FileCount(0, 1, 1) = 1;
        PageRecord &rec = lay.Page_Rec(1, 1);
        blankItem(rec, itemSlot(0, 0), lay);
        setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 2, s(kind));
        rec.FileTitle(itemSlot(0, 0)) = s("opened");
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        lay.Screen_Modified[1] = 0;
        sys().Sys_Loading = -1;

        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) {
            if (item().FileTitle.isEmpty())
                ++previews;
            else
                ++redraws;
        };
        editor::itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
        editor::hostedit::HostEditHooks &h = editor::hostedit::hostEdit().hooks;
        h.Status_Text = [this](const QString &t) { status.push_back(t); };
        h.Play_Click = [this](int16_t code) { plays.push_back(code); };
        h.Help_Info = [this](int32_t n) { helps.push_back(n); };
        if (installed)
            itemDraw().kinds[hook] = [](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &) {};
        else
            itemDraw().kinds[hook] = nullptr;
    }

    static ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }
    static QString info(int col, int len) { return item().FileInfo.mid(col - 1, len); }
    static int16_t modified() { return layout().Screen_Modified[1]; }
    void Reset_Counts()
    {
        previews = redraws = 0;
        status.clear();
        errors.clear();
        layout().Screen_Modified[1] = 0;
    }

    int previews = 0, redraws = 0;
    std::vector<QString> status, errors;
    std::vector<int16_t> plays;
    std::vector<int32_t> helps;
};

} // namespace webprog_test
