#include "editor/media/captureedit.h"

#include "editor/frame/itemframe.h"
#include "editor/media/webedit.h"
#include "editor/tree/optmode_model.h"
#include "hosted/grabber.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/lang.h"

#include <stdexcept>

namespace qm::editor::capture {

using namespace hostedit;

CaptureEditState &captureEdit()
{
    return ctx().get<CaptureEditState>();
}

namespace {

CaptureShow &show()
{
    return captureEdit().show;
}

// The grabber of the window loaded last; null when it has none.
hosted::VideoGrabber *Grabber()
{
    const CaptureEditState &st = captureEdit();
    try {
        return hosted::Grabber_Of(Win_Controls(st.Grab_Win, st.Grab_Layer, st.Grab_Screen).WinTVBox);
    } catch (const std::out_of_range &) {
        return nullptr;
    }
}

// A selection made by code raises the list's click, as the operator's does.
void Combo_Select(int list, int index)
{
    show().lists[size_t(list)].selected = index;
    Combo_Click(list, index);
}

// QM_Cap_Combo_Fill without a limit: every piece ending in CR LF is an
// entry (text after the last CR LF is dropped); the index is selected when
// it names an entry, else nothing is.
void Combo_Fill(int list, const QString &text, int32_t index)
{
    ComboShow &c = show().lists[size_t(list)];
    c.entries.clear();
    c.selected = -1;
    const QString crlf = QStringLiteral("\r\n");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(crlf, from);
        if (at < 0)
            break;
        c.entries.push_back(text.mid(from, at - from));
        from = at + 2;
    }
    if (index >= 0 && index < c.entries.size())
        Combo_Select(list, index);
}

void Grabber_Set(hosted::VideoGrabber &g, int list, int32_t index)
{
    switch (list) {
    case List_Video:
        g.setVideoDevice(index);
        break;
    case List_Audio:
        g.setAudioDevice(index);
        break;
    case List_Input:
        g.setVideoInput(index);
        break;
    case List_Channel:
        g.setTVChannel(index);
        break;
    case List_Standard:
        g.setAnalogVideoStandard(index);
        break;
    default:
        break;
    }
}

void No_Grabber()
{
    // With the capture player missing its own text stands on the status line.
    if (Hosted_Installed(ItemHook::Capture))
        Hosted_NotInstalled(Text_NoGrabber);
    else
        Hosted_NotInstalled(Text_CaptureNotInstalled);
}

} // namespace

void Form_Load()
{
    CaptureShow &v = show();
    v.lists[List_Channel].entries.clear();
    for (int c = 0; c <= 100; ++c)
        v.lists[List_Channel].entries.push_back(QString::number(c));
    Editor_Ignore([&] { v.stayEntries = OptMode_StaySecondsList(); });
    captureEdit().Grab_Relist = -1;
}

void StatusBarList_Info()
{
    ComboShow &m = show().modes;
    m.entries.clear();
    m.selected = -1;
    for (int32_t n = 0; n <= 6; ++n)
        m.entries.push_back(QM_ProPlay_Lang_Text(Text_ModeFirst + n));
}

void LIST_UpDn()
{
    Editor_LoadingScope loading;
    Editor_Trap([] {
        CaptureEditState &st = captureEdit();
        const LayoutState &lay = layout();
        st.Grab_Screen = lay.Cur_Screen;
        st.Grab_Win = lay.Cur_Win;
        st.Grab_Layer = QM_Global_Page_Slot(1, lay.Cur_Screen, lay.Cur_Page);
        const ItemTexts &it = Current_Item();
        CaptureShow &v = st.show;
        v.stay = Stay_Text();
        v.backColour = Read_Colour(it.FileInfo, 4);
        const int32_t mode = Read_Number(it.FileInfo, Col_Mode, 1);
        v.modes.selected = (mode >= 0 && mode < v.modes.entries.size()) ? mode : 0;
        for (int i = 0; i < List_Count; ++i) {
            ComboShow &c = v.lists[size_t(i)];
            if (c.entries.size() < 2)
                continue;
            const int32_t n = Read_Number(it.FileInfo, List_Column[size_t(i)], List_Width[size_t(i)]);
            Combo_Select(i, (n >= 0 && n < c.entries.size()) ? n : 0);
        }
    });
}

void LIST_UpDn_Show()
{
    Editor_Trap([] {
        Hosted_Preview(ItemHook::Capture, Text_CaptureNotInstalled);
        CaptureEditState &st = captureEdit();
        if (st.show.lists[List_Video].entries.isEmpty() || st.Grab_Relist != 0) {
            st.Grab_Relist = 0;
            Device_List(0);
        }
    });
}

void Device_List(int32_t scope)
{
    hosted::VideoGrabber *g = Grabber();
    if (!g) {
        CaptureShow &v = show();
        for (int i : {List_Video, List_Audio, List_Input, List_Standard}) {
            if (i == List_Video && scope != 0)
                continue;
            v.lists[size_t(i)].entries.clear();
            v.lists[size_t(i)].selected = -1;
        }
        No_Grabber();
        return;
    }
    if (scope == 0)
        Combo_Fill(List_Video, g->VideoDevices(), g->VideoDevice());
    Combo_Fill(List_Audio, g->AudioDevices(), g->AudioDevice());
    Combo_Fill(List_Input, g->VideoInputs(), g->VideoInput());
    Combo_Fill(List_Standard, g->AnalogVideoStandards(), g->AnalogVideoStandard());
}

void Combo_Click(int list, int index)
{
    if (list < 0 || list >= List_Count)
        return;
    show().lists[size_t(list)].selected = index;
    if (Editor_Loading() || index < 0)
        return;
    Editor_Trap([&] {
        Write_Number(Current_Item().FileInfo, List_Column[size_t(list)], List_Width[size_t(list)], index);
        // A device choice changes the layout: it is marked modified.
        Item_Written(false);
        hosted::VideoGrabber *g = Grabber();
        if (!g) {
            No_Grabber();
            return;
        }
        Grabber_Set(*g, list, index);
        if (list == List_Video) {
            Device_List(1);
            captureEdit().Grab_Relist = -1;
        }
    });
}

void Mode_Click(int index)
{
    show().modes.selected = index;
    if (Editor_Loading() || index < 0)
        return;
    Editor_Trap([&] {
        Write_Number(Current_Item().FileInfo, Col_Mode, 1, index);
        Item_Written(false);
    });
}

void Stay_Change(const QString &text)
{
    show().stay = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] { Stay_Write(text); });
}

void Colour_Click()
{
    Editor_Trap([] {
        auto &pick = hostEdit().hooks.Color_Pick;
        if (!pick)
            return;
        ItemTexts &it = Current_Item();
        int32_t value = Read_Colour(it.FileInfo, 4);
        int32_t mode = Read_Number(it.FileInfo, 13, 2);
        int32_t shown = Read_Number(it.FileInfo, 15, 2);
        int32_t check = Read_Number(it.FileInfo, 17, 1);
        if (!pick(value, mode, shown, check, 0))
            return;
        show().backColour = value;
        ItemTexts &now = Current_Item();
        Write_Colour(now.FileInfo, 4, value);
        Write_Number(now.FileInfo, 13, 2, mode);
        Write_Number(now.FileInfo, 15, 2, shown);
        Write_Number(now.FileInfo, 17, 1, check);
        Item_Written(false);
        Hosted_Redraw(ItemHook::Capture, Text_CaptureNotInstalled);
    });
}

void Button_Click(int index)
{
    switch (index) {
    case 1:
        LIST_UpDn_Show();
        break;
    case 2:
        if (auto &play = hostEdit().hooks.Play_Click)
            play(1);
        break;
    case 5:
        if (auto &help = hostEdit().hooks.Help_Info)
            help(Text_HelpText);
        break;
    default:
        break;
    }
}

} // namespace qm::editor::capture
