#pragma once
// A layout of one screen with one window holding one office item, a fake
// renderer that counts its draws and plays the part of the item's player
// (page count, sheet names, cache name), and fakes of every hook.

#include "editor/frame/itemframe.h"
#include "editor/media/wordedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qm::editor::testing {

class DocFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        LayoutState &lay = qm::test::oneItemLayout();
        lay.Screen_Modified[1] = 0;
        sys().Sys_Loading = -1;
        winState() = QString(100, u' ');

        itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) { draw(); };
        DocEditHooks &h = docEdit().hooks;
        h.Status_Text = [this](const QString &t) { status.push_back(t); };
        h.Help_Info = [this](int32_t n) { helps.push_back(n); };
        h.SSCmdPic_ModeShow = [this] { ++modeShows; };
        h.SSCmdPlay_Click = [this](int16_t i) { plays.push_back(i); };
        h.File_Open = [this](const QString &filter, const QString &,
                             const QString &) -> std::optional<QString> {
            filters.push_back(filter);
            return fileChosen;
        };
        h.File_Choose = [this](const QString &, const QString &, const QString &old) {
            return picChosen ? *picChosen : old;
        };
        h.Color_Pick = [this](int32_t &v, int32_t &m, int32_t &s, int32_t &c, int32_t) {
            if (!colourChosen)
                return false;
            v = *colourChosen;
            m = 2;
            s = 3;
            c = 1;
            return true;
        };
        installPlayer(true);
    }

    // The player of the item's kind in the renderer's table (a stand-in: the
    // fake draw below plays its part).
    void installPlayer(bool on)
    {
        for (ItemHook h : {ItemHook::Word, ItemHook::Excel, ItemHook::PowerPoint})
            itemDraw().kinds[h] =
                on ? ItemHandler([](int16_t, int16_t, int16_t, int16_t, int16_t, int16_t &) {})
                   : ItemHandler();
    }

    // The canvas redraw: counts, and like the player opens the item afresh
    // when its cache name is empty and the preview flag is on.
    void draw()
    {
        ++draws;
        ItemTexts &it = item();
        if (it.FileTitle.isEmpty() && columns(it.FileInfo, 56, 1) == u"1") {
            ++renders;
            setColumns(it.FileInfo, 31, 4, zeroPadded(pages, 4));
            if (!sheetNames.isEmpty()) {
                setColumns(it.FileInfo, 37, 2, zeroPadded(sheetCount, 2));
                it.FileText = sheetNames;
            }
            it.FileTitle = QStringLiteral("cache-page");
        }
    }

    static ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }
    static QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    static QString info(int col, int len) { return columns(item().FileInfo, col, len); }
    static void setInfo(int col, const QString &v) { setColumns(item().FileInfo, col, int(v.size()), v); }
    static int16_t modified() { return layout().Screen_Modified[1]; }

    int draws = 0, renders = 0, modeShows = 0;
    int pages = 5;
    int sheetCount = 0;
    QString sheetNames;
    std::vector<QString> errors, status, filters;
    std::vector<int32_t> helps;
    std::vector<int16_t> plays;
    std::optional<QString> fileChosen;
    std::optional<QString> picChosen;
    std::optional<int32_t> colourChosen;
};

} // namespace qm::editor::testing
