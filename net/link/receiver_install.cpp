#include "net/link/receiver_install.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "services/lang.h"
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"
#include "mainwin/shutdown.h"
#include "net/link/commands.h"
#include "net/link/files.h"
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/monitor.h"
#include "net/link/netconfig.h"
#include "net/link/netconfig_ui.h"
#include "net/link/netlog.h"
#include "net/link/receiver.h"
#include "net/link/relay.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/machine.h"

#include <QPointer>
#include <QTimer>

#include <cstring>

namespace qm::net {

namespace {

const QString kProgram = QStringLiteral("qmnetnet");

// The entries of a group as the link opens them.
std::vector<NetEntryRef> groupEntries(int16_t group)
{
    std::vector<NetEntryRef> out;
    const GroupState &g = groups();
    if (group < 1 || group >= int16_t(g.Net_Group.size()))
        return out;
    const NetGroup &ng = g.Net_Group[size_t(group)];
    const int count = std::clamp<int>(ng.Count, 0, Net_StationSlots);
    for (int i = 0; i < count; ++i) {
        const QString &info = ng.StationInfo[size_t(i)];
        NetEntryRef e;
        e.group = group;
        e.entry = int16_t(i);
        e.name = Net_Field(info, station_col::Name);
        e.address = Net_Field(info, station_col::Address);
        e.groupAddress = Net_Field(ng.GroupInfo, group_col::Address);
        e.port = Net_Field(info, station_col::Port).remove(QLatin1Char(' ')).toInt();
        out.push_back(e);
    }
    return out;
}

// A changed screen list from a controller's connection test, already in the
// play-control block for the display program: the receiver's own screens
// follow it. The windows of the current screens close, the list takes the
// received columns 1-40 (names "SCREEN" + k, rectangles from the columns)
// and the main window rebuilds its screens.
void takeScreenList(const QStringList &infos)
{
    LayoutState &lay = layout();
    auto &recs = mainwin::cfg().Screen_Rec;
    const int16_t n = int16_t(std::clamp<qsizetype>(infos.size(), 1, recs.size() - 1));
    screens::Screen_FormPlaying_Redim(0);
    mainwin::Screen_FormPlay_Redim(0);
    screenTables().Screen_CountTimer = lay.Screen_Count;
    lay.Screen_Count = n;
    if (lay.Cur_Screen > n)
        lay.Cur_Screen = n;
    for (int16_t k = 1; k <= n; ++k) {
        mainwin::ScreenRecord &r = recs[k];
        const QString info = infos.at(k - 1).left(40).leftJustified(40, u' ');
        r.ScreenInfo = r.ScreenInfo.leftJustified(mainwin::ScreenInfo_Width, u' ').replace(0, 40, info);
        r.Name = QM_ProPlay_Lang_Text(1516) + QString::number(k);
        const auto number = [&](int col) { return info.mid(col - 1, 6).trimmed().toInt(); };
        r.Left = number(1);
        r.Top = number(7);
        r.Width = number(13);
        r.Height = number(19);
    }
    // The receiver plays no document itself: the list is rebuilt without
    // the start-up's reading of the screens' documents (which would ask
    // about a document that fails to read, with nobody at the player).
    SysGlobals &g = sys();
    const auto started = g.Sys_Started;
    g.Sys_Started = 0;
    if (const auto &add = mainwin::startupHooks().Screen_Add)
        add(0);
    g.Sys_Started = started;
    if (const auto &list = mainwin::startupHooks().Screen_List)
        list();
}

} // namespace

void Receiver_Link_Install()
{
    mainwin::laterHooks().Net_Link_Dim = [] { Net_Link_Dim(); };
    NetLog_Install();
    Handshake_Install();
    // A controller's connection test compares its screen list with ours and
    // hands a different one to the display program and to our own screens.
    handshakeHooks().Screen_Infos = [] { return mainwin::Screen_InfoList(); };
    // After the answer has gone: the controller's test never waits for it.
    handshakeHooks().Screen_ListApply = [](const QStringList &infos) {
        QTimer::singleShot(0, [infos] { takeScreenList(infos); });
    };
    Commands_Install();
    // Files beneath the receiver's root and the commit's moves; pictures of
    // the display for the controller's monitoring.
    Files_Install();
    Monitor_Install();
    // The relay mode's commit maps its layout path into the copy folder.
    Relay_Install();
    // A remote power-off or restart goes through the receiver's exit, which
    // also asks the queue player to close.
    commandActions().Receiver_Exit = [](int16_t cause) {
        mainwin::exitState().Sys_ExitAction = cause;
        Receiver_Exit();
    };

    ReceiverHooks &h = receiver().hooks;
    h.Cfg_Load = [](const QString &path) {
        const bool ok = Net_CfgLoad(path, kProgram);
        NetSettingState &ns = netSettings();
        receiver().NetNet_Setting = ns.NetNet_Setting;
        Net_Setting_TakeReceiver(sys().Net_Setting, ns);
        ns.NetOpenMode = Net_OpenModeRead();
        Net_Settings_Apply();
        return ok;
    };
    h.Cfg_Save = [](const QString &path) {
        netSettings().NetNet_Setting = receiver().NetNet_Setting;
        return Net_CfgSave(path, kProgram);
    };
    h.List_Load = [](const QString &path) { QM_Net_ListLoad(path); };
    h.Group_Open = [](int16_t group) {
        netLink().Net_CurGroup = group;
        QM_Net_GroupOpen(groupEntries(group));
    };
    h.Listen_Check = [] {
        NetLinkState &st = netLink();
        if (st.Net_Link.empty())
            return;
        Transport &t = Net_Transport();
        for (const NetEntryRef &e : st.entries)
            if (e.port > 0 && e.port <= 65535 && !t.isListening(uint16_t(e.port)))
                t.listen(uint16_t(e.port));
    };
    h.Link_Stop = [] {
        NetLinkState &st = netLink();
        if (!st.Net_Link.empty())
            Net_Cancel(st.Net_Slot);
        if (st.Net_LinkMode == 2)
            if (auto &poll = netConfig().hooks.Relay_Poll)
                poll(false);
    };
    // The configuration dialog's Close: a direct mode listens on group 1
    // again (the relay poll goes on when the dialog has closed).
    NetConfigState &nc = netConfig();
    ftp().Ftp_ProgramName = kProgram; // the receiver's own relay password
    nc.hooks.Mode_Apply = [](int16_t mode) {
        if (mode != 2)
            if (auto &open = receiver().hooks.Group_Open)
                open(1);
        Relay_TimerApply(mode);
        if (mode != 2)
            if (auto &set = receiver().hooks.Caption_Set)
                set(Receiver_Caption());
    };
    // The relay poll timer: started by the link mode at the start and by the
    // configuration dialog, stopped before a settings dialog, resumed after.
    nc.hooks.Relay_Poll = [](bool on) { Relay_TimerOn(on); };
    h.Relay_Apply = [] {
        Relay_TimerApply(netLink().Net_LinkMode);
        if (netLink().Net_LinkMode != 2)
            if (auto &set = receiver().hooks.Caption_Set)
                set(Receiver_Caption());
    };
    h.Relay_Resume = [] {
        if (netLink().Net_LinkMode == 2)
            Relay_TimerOn(true);
    };
    relay().hooks.Caption = [](const QString &caption) {
        if (auto &set = receiver().hooks.Caption_Set)
            set(caption);
    };
    h.Relay_Mode = [] { return netLink().Net_LinkMode == 2; };
    // Item 3: the configuration dialog. The relay poll stopped before it
    // opened goes on after it in the relay mode, changed or not.
    h.NetSys_Show = [open = NetConfig_Ui_Opener(nullptr)] {
        open();
        if (netLink().Net_LinkMode == 2)
            if (auto &poll = netConfig().hooks.Relay_Poll)
                poll(true);
    };
}

void Receiver_Install(QM__MDI &mdi)
{
    ReceiverHooks &h = receiver().hooks;
    QPointer<QM__MDI> m(&mdi);
    h.Sys_Show = [m] {
        if (m)
            m->IDD_QM_Sys();
    };
    h.About_Show = [m] {
        if (m)
            m->IDD_QM_About();
    };
    // Item 6: the current screen's play-out window decides whether all are
    // shown or hidden; each goes to the back of the window order.
    h.Screens_ShowHide = [] {
        const int16_t count = layout().Screen_Count;
        const screens::Form_Playing *cur = screens::Screen_FormPlaying_Find(layout().Cur_Screen);
        const bool show = !(cur && cur->isVisible());
        for (int16_t s = 1; s <= count; ++s)
            if (screens::Form_Playing *w = screens::Screen_FormPlaying(s)) {
                w->setVisible(show);
                w->lower();
            }
    };
    // The main window's play menu items 5 and 6 come here in work mode 5
    // as the receiver menu's items 6 and 0.
    auto before = mdi.Command_Later;
    mdi.Command_Later = [before](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_FILE_NetNet") == 0) {
            Receiver_MenuClick(index);
            return true;
        }
        return before ? before(array, index) : false;
    };
    Receiver_Link_Install();
}

} // namespace qm::net
