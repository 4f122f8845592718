// The controller window's texts in English and Simplified Chinese, the task
// grid's column widths and the two screen choices.
#include "net/controller/captions.h"
#include "net/controller/ctlstate.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/variant.h"
#include "services/globals.h"
#include "platform/context.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qm;
using namespace qm::netctl;
using namespace qm::netctl::test;

namespace {

// Asks for the captions anew on each call, so the language and the variant switches must be set
// before it. A second entry with the same name and part would silently replace the first here; the
// test for unique entries guards against that.
std::map<std::pair<QString, CaptionPart>, QString> byName()
{
    std::map<std::pair<QString, CaptionPart>, QString> m;
    for (const Caption &c : ZNet_Captions())
        m[{c.name, c.part}] = c.text;
    return m;
}

} // namespace

TEST(NetWindowCaptions, EnglishAndSimplifiedChinese)
{
    // The window title is put together from this prefix, the translated text and the name of the
    // task file, so both must be set before the captions are built.
    mainwin::variant().Sys_Title = u("QM ");
    netCtl().Net_TaskFile = u("day.zff");
    // Where chinese is nullptr, the Chinese run checks just that the text differs from the English
    // one, which catches an entry left untranslated.
    struct Case {
        const char *name;
        CaptionPart part;
        const char *english;
        const char *chinese;
    };
    const Case cases[] = {
        {"QM_ZNet", CaptionPart::Text, "QM Net Control day.zff", "QM 网络控制 day.zff"},
        {"CM_MENU_2", CaptionPart::Text, "Net Send(&S)", "网络发送(&S)"},
        {"SSTabMode_Tab_0", CaptionPart::Text, "Net Send(&S)", "网络发送(&S)"},
        {"ToolbarNet_14", CaptionPart::Text, "del", nullptr},
        {"ToolbarMenu_1", CaptionPart::ToolTip, "screen", nullptr},
        {"IDD_EDIT_5", CaptionPart::Text, "list operate\r\n", nullptr},
        {"IDD_LOOK_Show_Win_3", CaptionPart::Text, "  9 window", nullptr},
        {"IDD_LOOK_Show_Win_4", CaptionPart::Text, "16 window", nullptr},
        {"ComboScreen", CaptionPart::ToolTip, "choose screen", nullptr},
        {"GridNet_Title_9", CaptionPart::Text, "film time", nullptr},
    };
    for (int language : {1033, 2052}) {
        lang().Sys_Lang[0] = language;
        const auto m = byName();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            const auto it = m.find({u(c.name), c.part});
            ASSERT_NE(it, m.end());
            if (language == 1033)
                EXPECT_EQ(it->second, u(c.english));
            else if (c.chinese)
                EXPECT_EQ(it->second, u(c.chinese));
            else // every text has its Chinese
                EXPECT_NE(it->second, u(c.english));
        }
    }
}

TEST(NetWindowCaptions, EveryTextIsThereOnceInBothLanguages)
{
    for (int language : {1033, 2052}) {
        lang().Sys_Lang[0] = language;
        // The key is name and part together, since one control may have a text, a tool tip and a
        // state. The set starts empty for each language because the same keys come again.
        std::set<std::pair<QString, CaptionPart>> seen;
        for (const Caption &c : ZNet_Captions()) {
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_TRUE(seen.insert({c.name, c.part}).second);
            // Other parts carry a state such as "1" or "0" instead of words, so the check for
            // blank text is limited to these two. Trimming makes a text of blanks alone fail as
            // well.
            if (c.part == CaptionPart::Text || c.part == CaptionPart::ToolTip) {
                EXPECT_FALSE(c.text.trimmed().isEmpty());
            }
        }
        for (const CaptionList &l : ZNet_CaptionLists())
            for (const QString &item : l.items)
                EXPECT_FALSE(item.isEmpty()) << l.name.toStdString();
    }
    // The loop leaves the language at 2052, so it must be set back before an English item is
    // compared.
    lang().Sys_Lang[0] = 1033;
    EXPECT_EQ(ZNet_CaptionLists()[3].items.at(5), u("5.&Next page ->"));
}

TEST(NetWindowCaptions, LanguageTickAndVariantSwitches)
{
    struct Case {
        const char *name;
        int32_t langNo;
        int16_t noHelp, languageOff;
        int ticked; // -1 none visible
    };
    // The language number is also the index of the ticked menu item, with 0 for automatic. Number
    // 4 lies past the items 0 to 3 looked at here, so all four must be unticked.
    const Case cases[] = {
        {"English ticked", 1, 0, 0, 1},
        {"automatic ticked", 0, 0, 0, 0},
        {"the hidden fifth ticks no visible item", 4, 0, 0, -1},
        {"switches disable help and language choice", 2, 1, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before has set; the language number and the switches must come
        // after it.
        ctx().reset();
        lang().Sys_LangNo = c.langNo;
        mainwin::variant().Sys_NoHelp = c.noHelp;
        mainwin::variant().Sys_VariantFlags[10] = c.languageOff;
        const auto m = byName();
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(m.at({QStringLiteral("I_HELP_Language_%1").arg(i), CaptionPart::Checked}),
                      i == c.ticked ? u("1") : u("0"));
        // A Disabled entry exists just when the item is disabled, so the switch value 0 or 1 is
        // also the number of entries expected. IDD_WORK_0 has one in each case, whatever the
        // switches say.
        EXPECT_EQ(m.count({u("I_HELP_0"), CaptionPart::Disabled}), size_t(c.noHelp));
        EXPECT_EQ(m.count({u("I_HELP_3"), CaptionPart::Disabled}), size_t(c.languageOff));
        EXPECT_EQ(m.count({u("IDD_WORK_0"), CaptionPart::Disabled}), 1u);
    }
}

TEST(NetWindowCaptions, ColumnWidths)
{
    const std::array<int32_t, 10> base{700, 1300, 1200, 1500, 2000, 2500, 800, 1000, 1000, 1000};
    struct Case {
        const char *name;
        int32_t outer, grid;
        std::array<int32_t, 10> widths;
    };
    // From an outer width of 16000 on, a column is base * grid / 13500, rounded. For grid 10000,
    // 700 gives 518.5 and so 519, and 2000 gives 1481. The ten base widths add up to 13000, so the
    // columns leave 500 of every 13500 free. Below 16000 the grid width has no effect.
    const Case cases[] = {
        {"15999 keeps the base whatever the grid", 15999, 27000, base},
        {"16000 shares a grid twice the base", 16000, 27000, {1400, 2600, 2400, 3000, 4000, 5000, 1600, 2000, 2000, 2000}},
        {"16000 with the base sum", 16000, 13500, base},
        {"rounded to whole twips", 20000, 10000, {519, 963, 889, 1111, 1481, 1852, 593, 741, 741, 741}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZNet_ColumnWidths(c.outer, c.grid), c.widths);
    }
}

TEST(NetWindowCaptions, ScreenEntriesShowTheDisabledScreen)
{
    table({{"North", {{"Ann"}, {"Bob"}}}});
    // Screen records count from 1, so this is the second entry of the list. The character at index
    // 24 set to 1 marks the screen as disabled, and the entry then gets the word for it in the
    // current language between number and name.
    mainwin::cfg().Screen_Rec[2].ScreenInfo[24] = u'1';
    lang().Sys_Lang[0] = 1033;
    EXPECT_EQ(ZNet_ScreenEntries(), (QStringList{u("1.Hall"), u("2.(stop)Door"), u("3.Gate")}));
    lang().Sys_Lang[0] = 2052;
    EXPECT_EQ(ZNet_ScreenEntries().at(1), u("2.(停用)Door"));
}

TEST(NetWindowCaptions, ScreenChoices)
{
    struct Case {
        const char *name;
        int16_t screens;
        int16_t panelFlag;
        bool show; // the choice above the tabs
        int32_t position;
        bool acted;
        const char *pattern;
        int16_t modified;   // -2: left to the tree's own store
        const char *column; // the task's screen columns 65-67 (nullptr: the tree's store)
        bool allTicked;
    };
    // With panelFlag 0 the panel's choice is the operator's: it writes the screen to the task,
    // drops its file and ticks all players, but does nothing when there is one screen. With -1 a
    // stored task is being shown, so screen and file pattern change while the task stays as it
    // was. The choice above the tabs leaves pattern and path alone.
    const Case cases[] = {
        {"one screen: the panel's choice does nothing", 1, 0, false, 0, false, "*.zp?", 0, "   ", false},
        {"one screen, a stored task shown", 1, -1, false, 0, true, "*.zpp", 0, "   ", false},
        {"three screens: the second", 3, 0, false, 1, true, "*.zpp;*.zpb", -1, "002", true},
        {"three screens, a stored task shown", 3, -1, false, 2, true, "*.zpp;*.zpc", 0, "   ", false},
        {"above the tabs, one screen", 1, 0, true, 0, false, "*.zp?", 0, "   ", false},
        {"above the tabs, three screens", 3, 0, true, 2, true, "*.zp?", -2, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        table({{"North", {{"Ann"}, {"Bob"}}}, {"South", {{"Cy"}}}});
        layout().Screen_Count = c.screens;
        NetCtlState &s = netCtl();
        // A path to lose: without it, a cleared path could not be told from one that was never
        // set.
        s.Net_Task[1].TaskPath = u("/docs/old.zpp");
        screenChoice().panelFlag = c.panelFlag;
        const ScreenChoiceEffect e = c.show ? ZNet_ComboScreenShow_Click(c.position, c.screens)
                                            : ZNet_ComboScreen_Click(c.position, c.screens);
        EXPECT_EQ(e.acted, c.acted);
        // Positions count from 0 and screens from 1, so position 2 means screen 3. A choice that
        // did not act leaves screen 1, and the selection, the tab's own screen and the layout must
        // agree.
        const int16_t k = c.acted ? int16_t(c.position + 1) : 1;
        EXPECT_EQ(s.Net_ScreenSel, k);
        EXPECT_EQ(s.Net_TabScreen[0], k);
        EXPECT_EQ(layout().Cur_Screen, k);
        EXPECT_EQ(fileList().pattern, u(c.pattern));
        if (c.modified != -2) {
            EXPECT_EQ(s.Net_TaskModified, c.modified);
        }
        if (c.column) {
            EXPECT_EQ(Task_Col(s.Net_Task[1], task_col::Screen), u(c.column));
        }
        // The layout file belongs to the screen it was chosen for, so path and file box are
        // cleared together, and just in the case that marks the task as modified with -1.
        EXPECT_EQ(s.Net_Task[1].TaskPath.isEmpty(), c.modified == -1);
        EXPECT_EQ(e.fileBoxClear, c.modified == -1);
        bool all = true;
        // Goes over groups and players alike; a single unticked node makes the result false.
        for (const TreeNode &n : trees().Net_Tree[0].nodes)
            all = all && n.checked;
        EXPECT_EQ(all, c.allTicked);
        // Focus is handed back after the choice above the tabs when it acted, never after the
        // panel's choice.
        EXPECT_EQ(e.focusBack, c.show && c.acted);
    }
}
