/*
 * Describes items as fixed-width column texts and gives each test a known clock to work on. cols()
 * builds such texts, SetUp() writes them into the global layout, and the accessors read the same
 * item back by column. Layout, language and hooks are shared state that SetUp() sets before every
 * test. The hooks capture the fixture, so they must not be called after it is gone.
 */
#pragma once
// A layout with one clock item selected (screen 1, page 1, window 2, item 1)
// and the redraws recorded, for the clock editor's tests.
#include "editor/frame/itemframe.h"
#include "editor/text/timeedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace qm::test {

inline QString u8(const char *t)
{
    return QString::fromUtf8(t);
}

// A text of `width` blanks with the given texts at their 1-based columns.
inline QString cols(int width, std::initializer_list<std::pair<int, const char *>> at = {})
{
    QString s(width, u' ');
    for (const auto &[col, text] : at) {
        const QString t = QString::fromUtf8(text);
        // Columns count from 1 and QString from 0: a text of six characters at column 21 takes
        // indices 20 to 25.
        s.replace(col - 1, t.size(), t);
    }
    return s;
}

class ClockItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Cur_Win = 2;
        lay.Cur_File = 1;
        lay.Screen_Modified[1] = 0;
        // A clock as the item adder makes it.
        ItemTexts &it = item();
        // The adjoining literals at column 31 join into 49 characters: one digit, then six colours
        // of eight digits starting at 32, 40, 48, 56, 64 and 72.
        it.FileInfo = cols(200, {{1, "10"},
                                 {3, "0"},
                                 {4, "00000001"},
                                 {31, "1"
                                      "000000FF"
                                      "0000FFFF"
                                      "0000FF00"
                                      "00FFFFFF"
                                      "0000FF00"
                                      "00000001"},
                                 {92, "01"}});
        it.FileFont =
            cols(100, {{1, "Arial"}, {21, "018000"}, {28, "000000FF"}, {36, "00000001"}, {45, "22"}});
        it.FileText.clear();
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) { ++draws; };
        editor::itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
    }

    static ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(1, 2)); }
    static QString info(int col, int len) { return columns(item().FileInfo, col, len); }
    static QString font(int col, int len) { return columns(item().FileFont, col, len); }
    static int16_t modified() { return layout().Screen_Modified[1]; }
    // Clears the mark and the redraw count, so later checks see only what follows; recorded errors
    // are kept.
    void unmark()
    {
        layout().Screen_Modified[1] = 0;
        draws = 0;
    }

    int draws = 0;
    std::vector<QString> errors;
};

} // namespace qm::test
