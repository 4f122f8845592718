/*
 * Moves the settings of an external program item between the item's texts and the values shown in
 * OrderShow. LIST_UpDn loads them under a loading scope; the change handlers first update the
 * shown value, then stop if a load is running, and otherwise write the item and call Item_Written.
 * StatusBarList_Info must be followed by LIST_UpDn, since refilling the lists drops their
 * selection. Ticks and list choices also redraw the hosted program, while a typed command is
 * previewed on Enter or from the toolbar.
 */
#include "editor/media/orderedit.h"

#include "editor/frame/itemframe.h"
#include "editor/media/webedit.h"
#include "platform/context.h"
#include "services/lang.h"

namespace qm::editor::order {

using namespace hostedit;

OrderEditState &orderEdit()
{
    return ctx().get<OrderEditState>();
}

namespace {

OrderShow &show()
{
    return orderEdit().show;
}

// A list entry: the text without the line break some texts end with.
QString Entry(int32_t n)
{
    QString t = QM_ProPlay_Lang_Text(n);
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

void Preview()
{
    Hosted_Preview(ItemHook::Program, Text_ProgramNotInstalled);
}

} // namespace

void StatusBarList_Info()
{
    OrderShow &v = show();
    v.places = {Entry(964), Entry(965), Entry(966), Entry(967)};
    v.sizes = {Entry(539), Entry(523)};
    v.place = -1;
    v.size = -1;
}

void LIST_UpDn()
{
    // Stands for the whole load, so change handlers called meanwhile can update the shown values
    // without writing the item.
    Editor_LoadingScope loading;
    Editor_Trap([] {
        const ItemTexts &it = Current_Item();
        OrderShow &v = show();
        v.command = it.FilePath;
        v.stay = Stay_Text();
        for (int i = 0; i < 4; ++i)
            v.xy[size_t(i)] = QString::number(Read_Number(it.FileInfo, Xy_Column[size_t(i)], 5));
        v.whole = Read_Flag(it.FileInfo, Col_Whole);
        v.lock = Read_Flag(it.FileInfo, Col_Lock);
        v.rectEnabled = !v.whole;
        const int32_t p = Read_Number(it.FileInfo, Col_Place, 1);
        // A stored digit outside 0 .. 3 selects the first entry, so a loaded item does not stay at
        // -1; the size list does the same for 0 .. 1.
        v.place = (p >= 0 && p <= 3) ? p : 0;
        const int32_t z = Read_Number(it.FileInfo, Col_Size, 1);
        v.size = (z >= 0 && z <= 1) ? z : 0;
    });
}

void LIST_UpDn_Show()
{
    Editor_Trap([] { Preview(); });
}

void Command_Change(const QString &text)
{
    show().command = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        it.FilePath = text;
        // The title belongs to the former path and is dropped with it.
        it.FileTitle.clear();
        Item_Written(false);
    });
}

void Command_Enter()
{
    LIST_UpDn_Show();
}

void Browse_Click()
{
    auto &open = hostEdit().hooks.File_Open;
    if (!open)
        return;
    // The filter is made of label and pattern pairs separated by bars: programs first, then all
    // files.
    const QString filter = QM_ProPlay_Lang_Text(Text_Process) + QStringLiteral("(*.exe;)|*.exe|") +
                           QM_ProPlay_Lang_Text(432) + QStringLiteral("(*.*)|*.*|");
    std::optional<QString> chosen;
    Editor_Ignore([&] { chosen = open(filter, QM_ProPlay_Lang_Text(Text_FoldFile), show().command); });
    // Without a chosen path the item and the shown command stay as they were.
    if (!chosen)
        return;
    Editor_Ignore([&] {
        // The box's change stores the path (the guard stays up), then the
        // path is written once more and the item drawn afresh.
        Command_Change(*chosen);
        ItemTexts &it = Current_Item();
        it.FilePath = *chosen;
        Item_Written(false);
        Preview();
    });
}

void Xy_Change(int box, const QString &text)
{
    // Guards both arrays below: box 1 is the second value, stored in the five columns from 36.
    if (box < 0 || box > 3)
        return;
    show().xy[size_t(box)] = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        Position_Write(Current_Item().FileInfo, Xy_Column[size_t(box)], text);
        Item_Written(false);
    });
}

void Check_Click(int box, bool ticked)
{
    if (box == 0)
        show().whole = ticked;
    else if (box == 1)
        show().lock = ticked;
    else
        return;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        if (box == 0) {
            Write_Flag(it.FileInfo, Col_Whole, ticked);
            // The rectangle can be edited only while the whole-window box is clear; LIST_UpDn
            // derives this in the same way on load.
            show().rectEnabled = !ticked;
        } else {
            // The handler applies the lock when it shows the item.
            Write_Flag(it.FileInfo, Col_Lock, ticked);
        }
        Item_Written(false);
        Hosted_Redraw(ItemHook::Program, Text_ProgramNotInstalled);
    });
}

void Combo_Click(int list, int index)
{
    if (list == 0)
        show().place = index;
    else if (list == 1)
        show().size = index;
    else
        return;
    // Index -1 means no selection. It is kept in the view but not written, since the column holds
    // a digit from 0 up.
    if (Editor_Loading() || index < 0)
        return;
    Editor_Trap([&] {
        Write_Number(Current_Item().FileInfo, list == 0 ? Col_Place : Col_Size, 1, index);
        Item_Written(false);
        Hosted_Redraw(ItemHook::Program, Text_ProgramNotInstalled);
    });
}

void Stay_Change(const QString &text)
{
    show().stay = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] { Stay_Write(text); });
}

void Spin_Down()
{
    Editor_Trap([] {
        // An empty result means there is no step down to make. A new value goes through
        // Stay_Change, so the shown text and the stored one change together.
        if (std::optional<QString> t = Stay_SpinDown())
            Stay_Change(*t);
    });
}

void Spin_Up()
{
    Editor_Trap([] { Stay_Change(Stay_SpinUp()); });
}

void Toolbar_Click(int button)
{
    // Button numbers without a case do nothing, and a hook that is not set is skipped.
    switch (button) {
    case 1:
        LIST_UpDn_Show();
        break;
    case 2:
        if (auto &play = hostEdit().hooks.Play_Click)
            play(1);
        break;
    case 6:
        if (auto &help = hostEdit().hooks.Help_Info)
            help(Text_HelpText);
        break;
    default:
        break;
    }
}

} // namespace qm::editor::order
