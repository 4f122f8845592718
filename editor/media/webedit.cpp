/*
 * Turns the web page dialog's events into writes to fixed columns of the current item, and holds
 * the steps shared with the other hosted editors. A change handler first records the new value in
 * WebShow, stops there if a load is running, and otherwise writes the item and marks it inside an
 * error trap. LIST_UpDn goes the other way, from the item to WebShow, under a loading scope that
 * keeps the filled boxes from writing back. Drawing goes through Hosted_Preview or Hosted_Redraw,
 * which first check that the kind can be drawn.
 */
#include "editor/media/webedit.h"

#include "editor/frame/itemframe.h"
#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QWidget>

#include <algorithm>

namespace qm::editor::hostedit {

HostEditState &hostEdit()
{
    return ctx().get<HostEditState>();
}

bool Hosted_Installed(ItemHook hook)
{
    return bool(itemDraw().kinds[hook]);
}

void Hosted_NotInstalled(int32_t textNumber)
{
    if (auto &status = hostEdit().hooks.Status_Text)
        status(QM_ProPlay_Lang_Text(textNumber));
}

void Hosted_Preview(ItemHook hook, int32_t notInstalledText)
{
    // Checked before the name is emptied, so an item that cannot be drawn keeps its FileTitle.
    if (!Hosted_Installed(hook)) {
        Hosted_NotInstalled(notInstalledText);
        return;
    }
    Current_Item().FileTitle.clear();
    mainwin::MenuCmd_DrawCurrent();
}

void Hosted_Redraw(ItemHook hook, int32_t notInstalledText)
{
    if (!Hosted_Installed(hook)) {
        Hosted_NotInstalled(notInstalledText);
        return;
    }
    mainwin::MenuCmd_DrawCurrent();
}

void Position_Write(QString &fileInfo, int col, const QString &boxText)
{
    // Reading comes first and may throw, which leaves fileInfo untouched. The limits are what five
    // columns can hold with the sign included: 100000 becomes 99999 and -12345 becomes -9999.
    const int32_t v = std::clamp<int32_t>(Read_Number(boxText), -9999, 99999);
    Write_Number(fileInfo, col, 5, v);
}

bool Stay_Write(const QString &boxText)
{
    const LayoutState &lay = layout();
    if (lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, lay.Cur_Screen) < 1)
        return false;
    const int32_t v = std::clamp<int32_t>(Read_Number(boxText), 0, 999999);
    Write_Number(Current_Item().FileMove, 21, 6, v);
    Item_Written(false);
    return true;
}

std::optional<QString> Stay_SpinDown()
{
    const int32_t s = Read_Number(Current_Item().FileMove, 21, 6);
    if (s <= 0)
        return std::nullopt;
    return QString::number(s - 1);
}

QString Stay_SpinUp()
{
    const int32_t s = Read_Number(Current_Item().FileMove, 21, 6);
    // Added in 64 bits so that the largest 32-bit number cannot overflow. The upper limit is left
    // to Stay_Write: 999999 gives "1000000" in the box but is stored as 999999.
    return QString::number(int64_t(s) + 1);
}

QString Stay_Text()
{
    return QString::number(Read_Number(Current_Item().FileMove, 21, 6));
}

} // namespace qm::editor::hostedit

namespace qm::editor::web {

using namespace hostedit;

WebEditState &webEdit()
{
    return ctx().get<WebEditState>();
}

namespace {

WebShow &show()
{
    return webEdit().show;
}

void Boxes_Follow(bool whole)
{
    show().rectEnabled = !whole;
    show().offsetsShown = whole;
}

} // namespace

void LIST_UpDn()
{
    // Stands outside the trap, so Sys_Loading is put back even when reading a number fails
    // halfway.
    Editor_LoadingScope loading;
    Editor_Trap([] {
        const ItemTexts &it = Current_Item();
        WebShow &v = show();
        v.address = it.FilePath;
        v.stay = Stay_Text();
        for (int i = 0; i < 6; ++i)
            v.xy[size_t(i)] = QString::number(Read_Number(it.FileInfo, Xy_Column[size_t(i)], 5));
        v.whole = Read_Flag(it.FileInfo, Col_Whole);
        v.lock = Read_Flag(it.FileInfo, Col_Lock);
        Boxes_Follow(v.whole);
    });
}

void LIST_UpDn_Show()
{
    Editor_Trap([] { Hosted_Preview(ItemHook::Web, Text_WebNotInstalled); });
}

void Address_Change(const QString &text)
{
    show().address = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        it.FilePath = text;
        it.FileTitle.clear();
        Item_Written(false);
    });
}

void Address_Enter()
{
    LIST_UpDn_Show();
}

void Browse_Click()
{
    auto &open = hostEdit().hooks.File_Open;
    if (!open)
        return;
    const QString filter = QM_ProPlay_Lang_Text(477) +
                           QStringLiteral("(*.htm;*.html;*.asp)|*.htm;*.html;*.asp|") +
                           QM_ProPlay_Lang_Text(432) + QStringLiteral("(*.*)|*.*|");
    std::optional<QString> chosen;
    // If the dialog fails, chosen stays without a value and the click ends like a cancel.
    Editor_Ignore([&] { chosen = open(filter, QM_ProPlay_Lang_Text(Text_Browse), QString()); });
    if (!chosen)
        return;
    Editor_Ignore([&] {
        // Keeps a change event from the address box, set on the next line, from storing the path a
        // second time.
        Editor_LoadingScope loading;
        show().address = *chosen;
        Current_Item().FilePath = *chosen;
        Item_Written(false);
        Hosted_Preview(ItemHook::Web, Text_WebNotInstalled);
    });
}

void Xy_Change(int box, const QString &text)
{
    // The box number is used as an index into two arrays of six, so it is checked before either is
    // touched.
    if (box < 0 || box > 5)
        return;
    show().xy[size_t(box)] = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        // If the number is too large this throws and the mark below is skipped; the box keeps the
        // typed text while the item keeps its old number.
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
            Boxes_Follow(ticked);
        } else {
            Write_Flag(it.FileInfo, Col_Lock, ticked);
            // The window's container (and a page open in it) stops or
            // resumes answering the mouse at once.
            const LayoutState &lay = layout();
            WinControlSet &c = Win_Controls(lay.Cur_Win, lay.Cur_Layer, lay.Cur_Screen);
            if (c.WinBox)
                c.WinBox->enabled = !ticked;
            // Only a page that is already open is switched; existing() may give null, and then
            // there is nothing to do.
            if (c.WinIEWebBox)
                if (HostedControl *real = c.WinIEWebBox->existing())
                    if (auto *w = qobject_cast<QWidget *>(real->object()))
                        w->setEnabled(!ticked);
        }
        // The flag is written and marked before the redraw, so that the drawing already uses the
        // new value.
        Item_Written(false);
        Hosted_Redraw(ItemHook::Web, Text_WebNotInstalled);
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
        // No value means that the seconds are already at 0 or below; the box and the item then
        // stay as they are.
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

} // namespace qm::editor::web
