/*
 * Builds the controller window's texts as plain records and carries out a choice in either of its
 * two screen lists. The caption tables are put together anew on each call from the current
 * language, the variant's switches and the task file's name, so a change in one of these shows
 * once the tables are asked for and applied again. A screen choice first passes a gate made of the
 * flags in screenChoice() and the list's length, then sets the screen through Net_ScreenChoose,
 * updates the task or the tree, and returns what the window still has to do.
 */
#include "net/controller/captions.h"

#include "layout/layoutmodel.h"
#include "mainwin/screenlist.h"
#include "mainwin/variant.h"
#include "net/controller/ctlstate.h"
#include "net/controller/select.h"
#include "net/controller/trees.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <cmath>

namespace qm::netctl {

namespace {

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

void add(std::vector<Caption> &out, const QString &name, CaptionPart part, const QString &text)
{
    out.push_back(Caption{name, part, text});
}

// Menu items "<menu>_<index>" with their text numbers.
// (Some texts end with their own line break, which stays.)
void menu(std::vector<Caption> &out, const char *menuName, std::initializer_list<std::pair<int, int>> items)
{
    // The item number is given, not counted: {4, 133} under "IDD_WORK" becomes "IDD_WORK_4" with
    // text 133, and the skipped 3 gets no record.
    for (const auto &it : items)
        add(out, QStringLiteral("%1_%2").arg(QLatin1String(menuName)).arg(it.first), CaptionPart::Text, T(it.second));
}

// Tool bar buttons "<bar>_<n>", caption or tool tip.
void bar(std::vector<Caption> &out, const char *barName, CaptionPart part,
         std::initializer_list<std::pair<int, int>> buttons)
{
    for (const auto &b : buttons)
        add(out, QStringLiteral("%1_%2").arg(QLatin1String(barName)).arg(b.first), part, T(b.second));
}

} // namespace

// Takes Net_TaskFile as it is at the call, so the title has to be set again after the task file
// changes.
QString ZNet_Title()
{
    return mainwin::variant().Sys_Title + T(2701) + netCtl().Net_TaskFile;
}

std::vector<Caption> ZNet_Captions()
{
    std::vector<Caption> out;
    using P = CaptionPart;
    add(out, QStringLiteral("IDD_WORK_0"), P::Disabled, QString());
    add(out, QStringLiteral("QM_ZNet"), P::Text, ZNet_Title());

    menu(out, "CM_MENU", {{0, 2702}, {1, 2703}, {2, 2710}, {3, 2711}, {4, 2712}, {5, 2713}, {6, 105}});
    menu(out, "IDD_WORK", {{0, 2707}, {1, 2708}, {2, 2709}, {4, 133}, {5, 2719}, {6, 2720}, {8, 109}});
    menu(out, "IDD_EDIT", {{0, 2710}, {1, 2711}, {2, 2712}, {3, 2713}, {5, 2721}, {6, 2722}, {7, 2723}});
    menu(out, "IDD_EDIT_Page", {{0, 2830}, {2, 2831}});
    menu(out, "IDD_EDIT_Mode", {{0, 2745}, {1, 2746}, {3, 2747}, {4, 2748}, {5, 2749}, {6, 2750}, {7, 2751}});
    menu(out, "IDD_EDIT_Play",
         {{0, 178}, {1, 110}, {2, 111}, {4, 2833}, {5, 2834}, {6, 2835}, {8, 179}, {9, 2719}, {10, 2720}});
    // Items 9 and 10 already have a text record from the menu call above; the second record under
    // the same name hides them.
    add(out, QStringLiteral("IDD_EDIT_Play_9"), P::Hidden, QString());
    add(out, QStringLiteral("IDD_EDIT_Play_10"), P::Hidden, QString());
    menu(out, "IDD_NET", {{0, 2739}, {1, 2741}, {2, 2742}, {3, 2743}, {4, 2744}, {6, 2737}});
    menu(out, "IDD_NET_Play", {{0, 2738}, {2, 2739}, {3, 2705}, {4, 174}});
    menu(out, "IDD_LOOK", {{0, 2790}, {1, 2791}, {2, 2792}, {4, 2900}, {5, 2901}, {6, 2902}});
    menu(out, "IDD_LOOK_Play", {{0, 2793}, {1, 2794}, {2, 2795}, {4, 110}, {5, 111}});
    menu(out, "IDD_LOOK_Work", {{0, 2798}, {1, 2799}, {2, 2800}, {4, 2797}});
    menu(out, "IDD_LOOK_Work_Do", {{0, 2801}, {1, 2802}, {2, 2803}, {3, 2804}});
    menu(out, "IDD_LOOK_Show", {{0, 2905}, {1, 2906}, {2, 2907}, {3, 2908}, {4, 2909}});
    static const char *const counts[6] = {"  1", "  4", "  6", "  9", "16", "25"};
    for (int i = 0; i < 6; ++i)
        add(out, QStringLiteral("IDD_LOOK_Show_Win_%1").arg(i), P::Text, QLatin1String(counts[i]) + T(2910));
    menu(out, "IDD_LOOK_Show_Color", {{0, 2911}, {1, 2912}, {2, 2913}});
    menu(out, "I_HELP", {{0, 135}, {1, 136}, {3, 81}, {5, 82}, {7, 134}});
    menu(out, "I_HELP_Language", {{0, 85}, {1, 86}, {2, 87}, {3, 88}});
    for (int i = 4; i <= 6; ++i)
        add(out, QStringLiteral("I_HELP_Language_%1").arg(i), P::Hidden, QString());
    const int32_t langNo = lang().Sys_LangNo;
    // Each of the seven items gets a record, "1" for the current language and "0" for the others,
    // so applying the table also clears the tick of the language before. A Sys_LangNo outside 0 to
    // 6 leaves them all without a tick.
    for (int i = 0; i <= 6; ++i)
        add(out, QStringLiteral("I_HELP_Language_%1").arg(i), P::Checked,
            i == langNo ? QStringLiteral("1") : QStringLiteral("0"));

    // The customer variant's switches.
    const mainwin::VariantState &v = mainwin::variant();
    // A record is added just when its switch is 1. The flag's index is not the item's number: flag
    // 10 disables item 3 and flag 6 disables item 5.
    if (v.Sys_NoHelp == 1)
        add(out, QStringLiteral("I_HELP_0"), P::Disabled, QString());
    if (v.Sys_NoAbout == 1)
        add(out, QStringLiteral("I_HELP_1"), P::Disabled, QString());
    if (v.Sys_VariantFlags[10] == 1)
        add(out, QStringLiteral("I_HELP_3"), P::Disabled, QString());
    if (v.Sys_VariantFlags[6] == 1)
        add(out, QStringLiteral("I_HELP_5"), P::Disabled, QString());

    // Texts 2710 to 2713 also caption CM_MENU items 2 to 5 and IDD_EDIT items 0 to 3, so a tab and
    // its menu items change together.
    for (int t = 0; t < 4; ++t)
        add(out, QStringLiteral("SSTabMode_Tab_%1").arg(t), P::Text, T(2710 + t));

    bar(out, "ToolbarMenu", P::ToolTip,
        {{1, 2862}, {2, 2747}, {4, 2716}, {5, 2717}, {7, 185}, {8, 2719}, {10, 2710}, {12, 2711}, {14, 2712},
         {16, 2713}, {18, 2731}, {19, 2720}});
    bar(out, "ToolbarNet", P::Text,
        {{1, 2740}, {2, 2741}, {3, 2742}, {4, 2743}, {5, 2744}, {9, 2843}, {10, 2844}, {11, 2845}, {13, 2846},
         {14, 2847}, {15, 2848}, {16, 2849}, {18, 2731}});
    bar(out, "ToolbarLook", P::Text,
        {{1, 2790}, {2, 2791}, {3, 2792}, {5, 2793}, {6, 2794}, {7, 2795}, {9, 1751}, {10, 1752}, {11, 2796},
         {13, 2731}});
    bar(out, "ToolbarLog", P::Text, {{1, 1530}, {2, 281}, {3, 282}, {5, 1531}, {6, 1532}, {7, 1533}, {9, 2731}});

    add(out, QStringLiteral("NetList_0"), P::ToolTip, T(2747));
    add(out, QStringLiteral("NetList_1"), P::ToolTip, T(2747));
    add(out, QStringLiteral("NetOpenBox_0"), P::ToolTip, T(2748));
    add(out, QStringLiteral("TreeViewPage_0"), P::ToolTip, T(2862));
    add(out, QStringLiteral("TreeViewPage_1"), P::ToolTip, T(2862));
    // Listed one by one because the text numbers do not follow the label order: LabMode_1 takes
    // 2765 and LabMode_2 takes 2762.
    static const int labs[6] = {2761, 2765, 2762, 2766, 2770, 2769};
    for (int i = 0; i < 6; ++i)
        add(out, QStringLiteral("LabMode_%1").arg(i), P::Text, T(labs[i]));
    add(out, QStringLiteral("FrameMode_1"), P::Text, T(2759));
    // Counts up from 2787, so texts 2787 to 2789 have to stay together and in this order.
    for (int i = 0; i < 3; ++i)
        add(out, QStringLiteral("OptMode_%1").arg(i), P::Text, T(2787 + i));
    add(out, QStringLiteral("DTPickerMode_0"), P::ToolTip, T(2757));
    for (int i = 1; i <= 4; ++i)
        add(out, QStringLiteral("DTPickerMode_%1").arg(i), P::ToolTip, T(2758));
    for (int i = 0; i < 3; ++i)
        add(out, QStringLiteral("SSCmdMode_%1").arg(i), P::ToolTip, T(2772 + i));
    add(out, QStringLiteral("ComboNet_4"), P::ToolTip, T(2767));
    add(out, QStringLiteral("ComboNet_6"), P::ToolTip, T(2775));
    add(out, QStringLiteral("SSCmdOk_0"), P::ToolTip, T(2740));
    add(out, QStringLiteral("ComboScreen"), P::ToolTip, T(270));
    add(out, QStringLiteral("StatusBarList_2"), P::ToolTip, T(199));
    add(out, QStringLiteral("StatusBarList_3"), P::ToolTip, T(811) + QStringLiteral(" - ") + v.Sys_DateText);

    // Indexed by grid column, so the order here has to match the columns; 2766 stands before 2765
    // on purpose of position, column 6 and column 7.
    static const int titles[10] = {2760, 2752, 2761, 2762, 2763, 2764, 2766, 2765, 2768, 2769};
    for (int c = 0; c < 10; ++c)
        add(out, QStringLiteral("GridNet_Title_%1").arg(c), P::Text, T(titles[c]));
    return out;
}

std::vector<CaptionList> ZNet_CaptionLists()
{
    // The leading number of each ComboNet_5 entry equals its position in the list, so a new or
    // moved entry needs its number changed with it.
    return {
        {QStringLiteral("ComboNet_0"), {T(2793), T(2776), T(2777)}},
        {QStringLiteral("ComboNet_2"), {T(2793), T(2779)}},
        {QStringLiteral("ComboNet_4"), {T(2780)}},
        {QStringLiteral("ComboNet_5"),
         {QStringLiteral("0.") + T(2793), QStringLiteral("1.") + T(2786), QStringLiteral("2.") + T(2794),
          QStringLiteral("3.") + T(2795), QStringLiteral("4.") + T(110), QStringLiteral("5.") + T(111)}},
    };
}

QStringList ZNet_FontControls()
{
    return {QStringLiteral("LabTime"),     QStringLiteral("NetOpenBox_0"),   QStringLiteral("NetList_0"),
            QStringLiteral("NetList_1"),   QStringLiteral("GridNet"),        QStringLiteral("TextNameCFG"),
            QStringLiteral("LabNet_0"),    QStringLiteral("LabNet_1"),       QStringLiteral("ComboNet_0"),
            QStringLiteral("ComboNet_1"),  QStringLiteral("ComboNet_2"),     QStringLiteral("ComboNet_3"),
            QStringLiteral("ComboNet_4"),  QStringLiteral("ComboNet_5"),     QStringLiteral("ComboNet_6"),
            QStringLiteral("TreeViewPage_0"), QStringLiteral("TreeViewPage_1"), QStringLiteral("StatusBarList"),
            QStringLiteral("ComboScreen"), QStringLiteral("TextNet"),        QStringLiteral("SspLook"),
            QStringLiteral("LabLook"),     QStringLiteral("TextLook_0"),     QStringLiteral("TextLook_1")};
}

// The base widths add up to 13000 and are scaled against 13500, which leaves a little of the grid
// free. With an outer width of 16000 or more and a grid of 27000 the factor is 2: column 0 gets
// 1400 and all ten together 26000. Below 16000 the grid's width plays no part.
std::array<int32_t, 10> ZNet_ColumnWidths(int32_t outerWidth, int32_t gridWidth)
{
    static constexpr std::array<int32_t, 10> base{700, 1300, 1200, 1500, 2000, 2500, 800, 1000, 1000, 1000};
    const double factor = outerWidth < 16000 ? 1.0 : double(gridWidth) / 13500.0;
    std::array<int32_t, 10> w{};
    for (size_t c = 0; c < w.size(); ++c)
        w[c] = int32_t(std::lround(base[c] * factor));
    return w;
}

// Screen i lands at position i - 1, which choose() relies on when it turns a position back into a
// screen; a Screen_Count of 0 gives an empty list.
QStringList ZNet_ScreenEntries()
{
    QStringList l;
    const int16_t n = layout().Screen_Count;
    for (int16_t i = 1; i <= n; ++i)
        l << mainwin::Screen_EntryText(i);
    return l;
}

ScreenChoiceState &screenChoice()
{
    return ctx().get<ScreenChoiceState>();
}

// The screen is told by a letter after the file extension: 96 + 1 is "a", 96 + 2 is "b". With an
// extension of "abc", screen 2 of 3 gives "*.zpp;*.abcb"; with one screen the pattern is "*.zpp"
// alone.
QString ZNet_ScreenPattern(int16_t screen, int16_t screenCount)
{
    QString p = QStringLiteral("*.zpp");
    if (screenCount > 1)
        p += QStringLiteral(";*.") + layout().Sys_FileExt + QChar(char16_t(96 + screen));
    return p;
}

namespace {

int16_t choose(int32_t position)
{
    const auto k = int16_t(position + 1);
    Net_ScreenChoose(k);
    return k;
}

// True while Sys_Loading is 0. Both click handlers then drop a choice unless their own flag is
// set.
bool loading()
{
    return sys().Sys_Loading == 0;
}

} // namespace

// Sets the screen and the file pattern, and for a user's choice also changes the current task. A
// choice that is dropped returns an effect with all members false, so the window has nothing to
// do.
ScreenChoiceEffect ZNet_ComboScreen_Click(int32_t position, int32_t entries)
{
    ScreenChoiceEffect e;
    const ScreenChoiceState &f = screenChoice();
    // A non-zero panelFlag passes this gate, so a stored task's screen can be shown during the
    // load or in a list of one entry. The range check below still applies to it.
    if (f.panelFlag == 0 && (loading() || entries <= 1))
        return e;
    if (position < 0 || position >= entries)
        return e;
    e.acted = true;
    const int16_t k = choose(position);
    NetOpenBox_SetPattern(ZNet_ScreenPattern(k, layout().Screen_Count));
    // The panel is showing a stored task here: screen and file pattern follow it, but the task
    // must not be marked as changed or lose its path.
    if (f.panelFlag == -1)
        return e;
    NetCtlState &s = netCtl();
    s.Net_TaskModified = -1;
    NetTask &t = Net_TaskAt(s.Net_TaskCur);
    // Stores the 1-based screen, so position 1 writes 2; the path is emptied along with it because
    // it was picked for the earlier choice.
    Task_SetColNumber(t, task_col::Screen, k);
    t.TaskPath.clear();
    e.fileBoxClear = true;
    const int16_t tab = s.Net_Tab;
    if (tab == 0 || tab == 1) {
        // Net_Tab can be another tab, so it is checked against 0 and 1 before it indexes Net_Tree,
        // and an empty tree has no node 0 to tick.
        PlayerTree &tree = trees().Net_Tree[size_t(tab)];
        if (!tree.nodes.empty()) {
            // The root is forced to ticked before its tick handler runs; the choice above the tabs
            // calls the same handler with the root's tick left as it is.
            tree.nodes[0].checked = true;
            TreeViewPage_NodeCheck(tab, 0);
        }
    }
    return e;
}

// Works like the panel's choice but is gated by loadFlag, and it leaves the current task and the
// file pattern alone.
ScreenChoiceEffect ZNet_ComboScreenShow_Click(int32_t position, int32_t entries)
{
    ScreenChoiceEffect e;
    const ScreenChoiceState &f = screenChoice();
    if (f.loadFlag == 0 && (loading() || entries <= 1))
        return e;
    if (position < 0 || position >= entries)
        return e;
    e.acted = true;
    choose(position);
    const int16_t tab = netCtl().Net_Tab;
    if ((tab == 0 || tab == 1) && !trees().Net_Tree[size_t(tab)].nodes.empty())
        TreeViewPage_NodeCheck(tab, 0);
    // The load's own call, marked by -1, must not move the focus; a user's choice gives it back to
    // the list.
    e.focusBack = f.loadFlag != -1;
    return e;
}

} // namespace qm::netctl
