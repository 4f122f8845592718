/*
 * Keeps the state behind a group and entry list and edits the player-group table for it.
 * GroupList_Load comes first: it takes the group count, selects group 1 and notes where the
 * entries stand. The edit functions then change the current group or entry in the table itself and
 * set the save and listen marks, which GroupList_Close acts on. The origin lists are changed in
 * step with the table, so GroupList_Moves can tell in the end what moved or went. Groups count
 * from 1, entries from 0, and the state belongs to the current context.
 */
#include "net/link/grouplist.h"

#include "mainwin/startup.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/machine.h"
#include "services/msgbox.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>

#include <algorithm>

namespace qm::net {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

void message(const QString &t, int32_t style, const QString &title)
{
    if (auto &m = groupList().hooks.Message)
        m(t, style, title);
    else
        QM_ProPlay_MsgBox_Info(t, style, title);
}

// The table sized to the dialog's group count (element 0 unused).
std::vector<NetGroup> &table()
{
    // Row n of the table is group n. The row count is raised here but not cut back, so the vector
    // may be longer than groupCount + 1, and loops go by groupCount. An insert, erase or resize of
    // the vector makes references to its rows invalid.
    GroupState &g = groups();
    GroupListState &d = groupList();
    if (d.groupCount < 1)
        d.groupCount = 1;
    if (g.Net_Group.size() < size_t(d.groupCount) + 1)
        g.Net_Group.resize(size_t(d.groupCount) + 1);
    // The entry counts are brought into the range of the station slots on each call, so that
    // callers can index StationInfo up to Count without a check of their own.
    for (size_t i = 1; i < g.Net_Group.size(); ++i) {
        NetGroup &ng = g.Net_Group[i];
        ng.Count = std::clamp<int16_t>(ng.Count, 0, int16_t(Net_StationSlots));
    }
    return g.Net_Group;
}

NetGroup &current()
{
    GroupListState &d = groupList();
    // table() has to run before the clamp: it raises groupCount to at least 1, and std::clamp
    // needs an upper bound that is not below the lower one.
    auto &t = table();
    d.curGroup = std::clamp<int16_t>(d.curGroup, 1, d.groupCount);
    return t[size_t(d.curGroup)];
}

// Gives a reference into the table, so Net_SetField on the result edits the entry in place. A slot
// that was cleared, or whose text is too short, is first brought to StationInfo_Width; an entry
// number out of range is moved to the nearest slot.
QString &entryText(NetGroup &g, int entry)
{
    QString &s = g.StationInfo[size_t(std::clamp(entry, 0, Net_StationSlots - 1))];
    if (s.size() < StationInfo_Width)
        s = Net_Fixed(s, StationInfo_Width);
    return s;
}

// Marks are only set here and add up over the edits; passing false leaves an earlier listen mark
// standing. GroupList_Load and GroupList_Close clear them.
void marks(bool listen)
{
    groupList().saveMark = true;
    if (listen)
        groupList().listenMark = true;
}

// Three sources in order: the address in the handshake state, then the one in the machine IDs, and
// QM_API_Mac_Address only when both are empty.
QString localMac()
{
    const QString &m = handshakeState().Net_LocalMac;
    if (!m.isEmpty())
        return m;
    const QString &s = machineIds().Sys_MacAddress;
    return s.isEmpty() ? QM_API_Mac_Address() : s;
}

int linkMode()
{
    return netSettings().Net_LinkMode;
}

// groupField tells the caller which record the column belongs to: the group's GroupInfo when true,
// the entry's StationInfo when false.
Column boxColumn(int box, bool &groupField)
{
    groupField = box == list_box::GroupName || box == list_box::GroupAddress;
    switch (box) {
    case list_box::GroupName: return group_col::Name;
    case list_box::GroupAddress: return group_col::Address;
    case list_box::EntryName: return station_col::Name;
    case list_box::Address: return station_col::Address;
    case list_box::Port: return station_col::Port;
    case list_box::User: return station_col::User;
    case list_box::Password: return station_col::Password;
    case list_box::CopyFolder: return station_col::CopyFolder;
    case list_box::Mac: return station_col::Mac;
    default: return station_col::RelayId;
    }
}

// The file name is appended without a separator, so the application path has to end with one.
// Controller and receiver keep their lists under different names and do not overwrite each
// other's.
QString listPath()
{
    QString app = mainwin::startup().Sys_AppPath;
    if (app.isEmpty())
        app = path::appPath();
    return app + (GroupList_Controller() ? QStringLiteral("qmnet.zf1") : QStringLiteral("qmnetnet.zf1"));
}

// A copied entry is a new peer: it takes neither the pairing nor the relay
// ID of the one it was copied from.
void unpairCopy(QString &info)
{
    // The pair ID goes in both work modes, the relay ID just in the receiver, where
    // GroupList_Fields makes a new one as soon as the copy is the current entry and finds the
    // column empty.
    Net_SetField(info, station_col::PairId, QString());
    if (!GroupList_Controller())
        Net_SetField(info, station_col::RelayId, QString());
}

// The pair ID in the record is the key to the stored secret, so this must run before the record is
// cleared or its group erased. An entry that was not paired has no ID and is passed over.
void forgetSecret(const QString &info)
{
    const QString id = Net_Field(info, station_col::PairId);
    if (!id.isEmpty())
        Net_PairSecret_Store(id, QByteArray());
}

// The origins follow the dialog's edits (only while they match the table).
bool tracking()
{
    // The origin list has one row per group plus the unused row 0. Code that adds or removes a
    // group must therefore ask this before it changes groupCount; afterwards the sizes differ
    // until both are updated.
    const GroupListState &d = groupList();
    return d.loaded && d.origin.size() == size_t(d.groupCount) + 1;
}

// Null means that no origins are kept for this group, and callers then edit the table alone. The
// pointer holds until a row of the origin list is inserted or erased.
std::vector<std::pair<int16_t, int16_t>> *originOf(int group)
{
    GroupListState &d = groupList();
    if (!tracking() || group < 1 || size_t(group) >= d.origin.size())
        return nullptr;
    return &d.origin[size_t(group)];
}

} // namespace

GroupListState &groupList()
{
    return ctx().get<GroupListState>();
}

bool GroupList_Controller()
{
    return sys().Sys_WorkMode == 4;
}

void GroupList_Load()
{
    // The group count is limited to 1 through Max_NetGroup before table() uses it to size the
    // rows.
    GroupListState &d = groupList();
    d.groupCount = std::clamp<int16_t>(groups().Net_GroupCount, 1, int16_t(Max_NetGroup));
    d.curGroup = 1;
    d.curEntry = 0;
    auto &t = table();
    d.saveMark = d.listenMark = false;
    d.loaded = true;
    // At the load each entry is its own origin: group 2 with three entries gets {2,0}, {2,1},
    // {2,2}. originCount keeps the 3 and is left alone by later edits, because GroupList_Moves
    // needs it to find the deleted entries.
    d.origin.assign(size_t(d.groupCount) + 1, {});
    d.originCount.assign(size_t(d.groupCount) + 1, 0);
    for (int g = 1; g <= d.groupCount && size_t(g) < t.size(); ++g) {
        const int n = std::clamp<int>(t[size_t(g)].Count, 0, Net_StationSlots);
        d.originCount[size_t(g)] = int16_t(n);
        for (int e = 0; e < n; ++e)
            d.origin[size_t(g)].push_back({int16_t(g), int16_t(e)});
    }
}

// A group is put out before its entries, and their parentKey is the group's own key, so a tree can
// be built in one pass from the front.
std::vector<ListNode> GroupList_Tree()
{
    std::vector<ListNode> out;
    GroupListState &d = groupList();
    auto &t = table();
    for (int g = 1; g <= d.groupCount; ++g) {
        const NetGroup &ng = t[size_t(g)];
        out.push_back({Net_GroupKey(g), Net_GroupLabel(g, ng.GroupInfo), QString(), true});
        for (int e = 0; e < ng.Count; ++e)
            out.push_back({Net_StationKey(g, e), Net_StationLabel(e, ng.StationInfo[size_t(e)]), Net_GroupKey(g), false});
    }
    return out;
}

// Besides giving the key this brings curEntry back into the group's range, to 0 for a group
// without entries. GroupList_Fields calls it for that effect. For an empty group the group's key
// is returned even when an entry was asked for.
QString GroupList_CurrentKey(bool entry)
{
    GroupListState &d = groupList();
    NetGroup &g = current();
    if (g.Count > 0)
        d.curEntry = std::clamp<int16_t>(d.curEntry, 0, int16_t(g.Count - 1));
    else
        d.curEntry = 0;
    return entry && g.Count > 0 ? Net_StationKey(d.curGroup, d.curEntry) : Net_GroupKey(d.curGroup);
}

QString GroupList_RelayId(int entry)
{
    QByteArray id;
    QFile f(QStringLiteral("/etc/machine-id"));
    if (f.open(QIODevice::ReadOnly)) // not from outside: the system's own identity
        id = f.read(256).trimmed();
    // Where the machine-id file cannot be opened or is blank, the processor ID stands in for it;
    // QM_API_Cpu_Id is called before the field is read.
    if (id.isEmpty()) {
        QM_API_Cpu_Id();
        id = machineIds().Sys_CpuId.toLatin1();
    }
    const QByteArray digest =
        QCryptographicHash::hash(id + '/' + localMac().toLatin1(), QCryptographicHash::Sha256);
    // The first eight digest bytes form a number, highest byte first, and its last eight decimal
    // digits are used. With entry 0 and a remainder of 1234567 the ID is "01" followed by
    // "01234567". The digits after the entry number are the same for all entries of one machine
    // and adapter address.
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | uint8_t(digest[i]);
    return QStringLiteral("%1%2").arg(entry + 1, 2, 10, QLatin1Char('0')).arg(v % 100000000ULL, 8, 10, QLatin1Char('0'));
}

ListFields GroupList_Fields()
{
    GroupListState &d = groupList();
    ListFields f;
    NetGroup &g = current();
    GroupList_CurrentKey(true);
    const bool controller = GroupList_Controller();
    const int mode = linkMode();
    f.box[list_box::GroupName] = Net_Field(g.GroupInfo, group_col::Name);
    f.box[list_box::GroupAddress] = Net_Field(g.GroupInfo, group_col::Address);
    const bool has = g.Count > 0;
    // An empty group shows the fields of a blank record. It is a local, so nothing done to info in
    // that case reaches the table.
    QString blank = Net_Fixed(QString(), StationInfo_Width);
    QString &info = has ? entryText(g, d.curEntry) : blank;
    f.box[list_box::EntryName] = Net_Field(info, station_col::Name);
    f.box[list_box::Address] = Net_Field(info, station_col::Address);
    f.box[list_box::Port] = Net_Field(info, station_col::Port);
    f.box[list_box::User] = Net_Field(info, station_col::User);
    f.box[list_box::Password] = Net_Field(info, station_col::Password);
    f.box[list_box::CopyFolder] = Net_Field(info, station_col::CopyFolder);
    const QString state = Net_Field(info, station_col::Disabled);
    f.stateIndex = state == QStringLiteral("1") ? 1 : 0;
    f.macCheck = Net_Field(info, station_col::MacCheck) == QStringLiteral("1");
    // The controller shows the MAC and relay ID stored in the entry. The receiver shows its own
    // adapter address instead, and enables that row just while the MAC check is on.
    if (controller) {
        f.box[list_box::Mac] = Net_Field(info, station_col::Mac);
        f.box[list_box::RelayId] = Net_Field(info, station_col::RelayId);
        f.macEditable = true;
    } else {
        f.box[list_box::Mac] = localMac();
        f.macEnabled = f.macCheck;
        // The relay ID is made once per entry and then kept.
        QString id = Net_Field(info, station_col::RelayId);
        // Without the test of has, an empty group would get an ID written to the blank local and
        // the save mark set for no change. This makes reading the fields an edit in the receiver:
        // it can change the table.
        if (has && id.isEmpty()) {
            id = GroupList_RelayId(d.curEntry);
            Net_SetField(info, station_col::RelayId, id);
            d.saveMark = true;
        }
        f.box[list_box::RelayId] = id;
    }
    f.relayRows = mode == 2;
    f.addressRows = mode != 2;
    f.groupAddressRow = controller && mode == 1;
    f.copyRow = controller && netSettings().Net_CopyRule != 1;
    f.screenRows = controller;
    f.addGroupButton = controller;
    return f;
}

void GroupList_SetText(int box, const QString &value)
{
    // Nothing is written while Sys_Loading is 0. The range check leaves RelayId as the one box
    // that reaches the default case of boxColumn.
    if (sys().Sys_Loading == 0 || box < 0 || box >= list_box::Count)
        return;
    GroupListState &d = groupList();
    bool groupField = false;
    const Column c = boxColumn(box, groupField);
    NetGroup &g = current();
    if (groupField) {
        // The group record is brought to its full width before a column is set, as entryText does
        // for an entry.
        if (g.GroupInfo.size() < GroupInfo_Width)
            g.GroupInfo = Net_Fixed(g.GroupInfo, GroupInfo_Width);
        Net_SetField(g.GroupInfo, c, value.trimmed());
    } else {
        if (g.Count == 0)
            return; // a group without entries has no entry to edit
        Net_SetField(entryText(g, d.curEntry), c, value.trimmed());
    }
    // Names, user, password and the other boxes need the save alone; just these three also ask for
    // listening again.
    marks(box == list_box::Address || box == list_box::Port || box == list_box::GroupAddress);
}

// Index 1 is stored as "1" and any other index as "0", the form in which GroupList_Fields reads
// the column back. Like the text edits it does nothing while Sys_Loading is 0 or the group is
// empty.
void GroupList_SetState(int index)
{
    if (sys().Sys_Loading == 0)
        return;
    NetGroup &g = current();
    if (g.Count == 0)
        return;
    Net_SetField(entryText(g, groupList().curEntry), station_col::Disabled, QString::number(index == 1 ? 1 : 0));
    marks(false);
}

void GroupList_SetMacCheck(bool on)
{
    if (sys().Sys_Loading == 0)
        return;
    NetGroup &g = current();
    if (g.Count == 0)
        return;
    Net_SetField(entryText(g, groupList().curEntry), station_col::MacCheck, on ? QStringLiteral("1") : QStringLiteral("0"));
    marks(false);
}

void GroupList_NodeClick(const QString &key, bool groupNode)
{
    // nodeKind set here decides whether GroupList_Delete and GroupList_Move act on the entry or on
    // the whole group. A key whose group is out of range leaves the selection and nodeKind as they
    // were.
    GroupListState &d = groupList();
    const int group = Net_KeyGroup(key);
    if (group < 1 || group > d.groupCount)
        return;
    d.nodeKind = groupNode ? 0 : 1;
    if (group == d.curGroup) {
        // A negative entry number from the key becomes 0; the upper end is checked later, in
        // GroupList_CurrentKey.
        d.curEntry = int16_t(std::max(0, Net_KeyEntry(key)));
    } else {
        d.curGroup = int16_t(group);
        d.curEntry = 0;
    }
}

bool GroupList_AddGroup()
{
    GroupListState &d = groupList();
    if (d.groupCount >= Max_NetGroup) {
        message(text(2866) + QString::number(Max_NetGroup), MB_Warning, text(7));
        return false;
    }
    auto &t = table();
    // The new group goes right behind the current one. With group 2 of 3 current, at is 3 and the
    // old group 3 becomes group 4.
    const int at = d.curGroup + 1;
    NetGroup copy = t[size_t(d.curGroup)];
    // The origin row goes in at the same place and before groupCount grows, otherwise tracking()
    // would already fail. Its {0, 0} marks the entry as added since the load.
    if (tracking())
        d.origin.insert(d.origin.begin() + at, std::vector<std::pair<int16_t, int16_t>>(1, {int16_t(0), int16_t(0)}));
    t.insert(t.begin() + at, copy);
    ++d.groupCount;
    d.curGroup = int16_t(at);
    d.curEntry = 0;
    // The reference is taken after the insert, which may have moved the rows in memory.
    NetGroup &g = t[size_t(at)];
    g.Count = 1;
    if (g.GroupInfo.size() < GroupInfo_Width)
        g.GroupInfo = Net_Fixed(g.GroupInfo, GroupInfo_Width);
    Net_SetField(g.GroupInfo, group_col::Name, text(2868) + QString::number(at));
    // The new group starts with one entry made from the first entry of the group it was copied
    // from. Name, address and pairing are replaced or emptied, while columns such as user,
    // password and copy folder carry over.
    QString &e0 = entryText(g, 0);
    Net_SetField(e0, station_col::Name, text(2869) + QStringLiteral("1"));
    Net_SetField(e0, station_col::Address, QString());
    if (Net_Field(e0, station_col::Port).trimmed().isEmpty())
        Net_SetField(e0, station_col::Port, QStringLiteral("8181"));
    unpairCopy(e0);
    // The remaining slots still hold the source group's entries and are emptied, so that they do
    // not turn up when Count grows again.
    for (int i = 1; i < Net_StationSlots; ++i) {
        g.StationInfo[size_t(i)].clear();
        g.StationNote[size_t(i)].clear();
    }
    marks(true);
    return true;
}

bool GroupList_AddEntry()
{
    GroupListState &d = groupList();
    NetGroup &g = current();
    if (g.Count >= Max_NetStation) {
        message(text(2867) + QString::number(Max_NetStation), MB_Warning, text(7));
        return false;
    }
    // The new entry is a copy of the current one, put at the end of the group. In an empty group
    // slot 0 serves as the source, which entryText fills out if it is blank.
    const int from = g.Count > 0 ? d.curEntry : 0;
    const QString copy = entryText(g, from);
    ++g.Count;
    const int at = g.Count - 1;
    g.StationInfo[size_t(at)] = copy;
    g.StationNote[size_t(at)].clear();
    // The origin is added just when the list was as long as the group before, so that position e
    // in both keeps meaning the same entry.
    if (auto *o = originOf(d.curGroup); o && o->size() == size_t(at))
        o->push_back({0, 0});
    QString &e = entryText(g, at);
    Net_SetField(e, station_col::Name, text(GroupList_Controller() ? 2869 : 2870) + QString::number(at + 1));
    unpairCopy(e);
    d.curEntry = int16_t(at);
    d.nodeKind = 1;
    marks(true);
    return true;
}

void GroupList_Delete()
{
    GroupListState &d = groupList();
    auto &t = table();
    if (d.nodeKind == 1) {
        NetGroup &g = current();
        // The last entry of a group stays; to be rid of it the whole group has to be deleted.
        if (g.Count <= 1)
            return;
        const int cur = std::clamp<int>(d.curEntry, 0, g.Count - 1);
        forgetSecret(g.StationInfo[size_t(cur)]);
        if (auto *o = originOf(d.curGroup); o && size_t(cur) < o->size())
            o->erase(o->begin() + cur);
        // The later records close the gap. With four entries and entry 1 deleted, records 2 and 3
        // move to 1 and 2, slot 3 is cleared and Count becomes 3.
        for (int i = cur; i < g.Count - 1; ++i)
            g.StationInfo[size_t(i)] = g.StationInfo[size_t(i) + 1];
        g.StationInfo[size_t(g.Count - 1)].clear();
        --g.Count;
        // The selection stays at the same position, now the entry that followed, or steps back by
        // one when the last was deleted.
        d.curEntry = int16_t(std::min<int>(cur, g.Count - 1));
    } else {
        if (d.groupCount <= 1)
            return;
        const QString label = Net_GroupLabel(d.curGroup, t[size_t(d.curGroup)].GroupInfo);
        // Without a Confirm hook there is nobody to ask, and the group is kept.
        auto &confirm = d.hooks.Confirm;
        if (!confirm || !confirm(text(413) + label + QStringLiteral(" ?"), text(7)))
            return;
        // The secrets go while the group's records can still be read; the reference gone is no
        // longer valid after the erase below.
        const NetGroup &gone = t[size_t(d.curGroup)];
        for (int i = 0; i < gone.Count; ++i)
            forgetSecret(gone.StationInfo[size_t(i)]);
        // Erased before groupCount falls, because tracking() compares the two.
        if (tracking())
            d.origin.erase(d.origin.begin() + d.curGroup);
        t.erase(t.begin() + d.curGroup);
        --d.groupCount;
        t.resize(size_t(d.groupCount) + 1);
        d.curGroup = std::min(d.curGroup, d.groupCount);
        d.curEntry = 0;
        d.nodeKind = 0;
    }
    marks(true);
}

// Mark 0 moves towards the front, any other value towards the end. At either end it returns
// without a change and without setting marks.
void GroupList_Move(int mark)
{
    GroupListState &d = groupList();
    auto &t = table();
    if (d.nodeKind == 1) {
        NetGroup &g = current();
        const int cur = d.curEntry;
        const int other = mark == 0 ? cur - 1 : cur + 1;
        if (other < 0 || other >= g.Count)
            return;
        // The pair ID is part of the record, so an entry keeps its pairing when it moves and the
        // credential store needs no change.
        std::swap(g.StationInfo[size_t(cur)], g.StationInfo[size_t(other)]);
        if (auto *o = originOf(d.curGroup); o && size_t(std::max(cur, other)) < o->size())
            std::swap((*o)[size_t(cur)], (*o)[size_t(other)]);
        d.curEntry = int16_t(other);
    } else {
        const int cur = d.curGroup;
        const int other = mark == 0 ? cur - 1 : cur + 1;
        if (other < 1 || other > d.groupCount)
            return;
        GroupState &gs = groups();
        gs.Net_GroupSwap = t[size_t(cur)];
        t[size_t(cur)] = t[size_t(other)];
        t[size_t(other)] = gs.Net_GroupSwap;
        // Whole origin rows change places; the pairs in them still name the old group, which is
        // how GroupList_Moves sees the move.
        if (tracking())
            std::swap(d.origin[size_t(cur)], d.origin[size_t(other)]);
        d.curGroup = int16_t(other);
    }
    marks(true);
}

QString GroupList_Test(std::function<void()> done)
{
    GroupListState &d = groupList();
    NetLinkState &link = netLink();
    link.Net_CurGroup = d.curGroup;
    link.Net_CurEntry = d.curEntry;
    // running doubles as the stop signal: the callback of QM_Net_Open looks at it and ends the
    // test instead of going on to the handshake.
    if (d.running) {
        // A second click ends the test that still waits.
        d.running = false;
        if (!link.Net_Link.empty())
            Net_Cancel(0);
        return sys().Net_Message;
    }
    NetGroup &g = current();
    const QString info = g.Count > 0 ? entryText(g, d.curEntry) : Net_Fixed(QString(), StationInfo_Width);
    const QString port = Net_Field(info, station_col::Port).remove(QLatin1Char(' '));
    // The receiver makes no connection. It builds its message from the link mode and the port, and
    // done runs before this function returns. Outside link mode 2 a port that is empty, 0 or not a
    // number gives the message that ends with the port.
    if (!GroupList_Controller()) {
        const QString name = Net_LinkAt(d.curEntry + 1).Name;
        QString msg;
        if (linkMode() == 2 || port.toInt() != 0)
            msg = name + text(2880);
        else
            msg = name + text(2878) + text(2858) + port;
        sys().Net_Message = msg;
        d.caption = msg;
        mainwin::QM_Net_Info(1, 3, msg + CRLF);
        if (done)
            done();
        return msg;
    }
    // The controller: connect to the entry and verify, by timers.
    d.running = true;
    sys().Net_Message = text(2877);
    d.caption = sys().Net_Message;
    link.Net_LastHost.clear();
    link.Net_TestMode = 1;
    NetEntryRef e;
    e.group = d.curGroup;
    e.entry = d.curEntry;
    e.name = Net_Field(info, station_col::Name);
    e.address = Net_Field(info, station_col::Address);
    e.groupAddress = Net_Field(g.GroupInfo, group_col::Address);
    e.port = port.toInt();
    // Shared end of the controller's test, whether the connection failed, was stopped or went
    // through the handshake. It holds its own copy of done and fetches the state anew, since it
    // may run after GroupList_Test has returned.
    auto finish = [done] {
        GroupListState &s = groupList();
        netLink().Net_TestMode = 0;
        s.running = false;
        s.caption = sys().Net_Message;
        mainwin::QM_Net_Info(0, 3, sys().Net_Message + CRLF);
        if (done)
            done();
    };
    QM_Net_Open(0, 1, e, [finish](bool ok) {
        if (!ok || !groupList().running) {
            finish();
            return;
        }
        groupList().caption = sys().Net_Message;
        // The handshake's own result is not used here; finish shows whatever text Net_Message
        // holds by then. The connection is closed before done is told.
        QM_Net_Handshake(0, [finish](bool) {
            QM_Net_Close(0);
            finish();
        });
    });
    // This is the message as it stands now; the outcome comes later through done and the caption.
    return sys().Net_Message;
}

QString GroupList_Info(QString *address)
{
    QString ip;
    // The first IPv4 address that is not loopback is taken, in the order Qt lists them. A machine
    // with several adapters therefore shows one of them, and one without a network shows
    // 127.0.0.1.
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol) {
            ip = a.toString();
            break;
        }
    if (ip.isEmpty())
        ip = QStringLiteral("127.0.0.1");
    if (address)
        *address = ip;
    return text(2872) + ip + CRLF + text(2871) + QHostInfo::localHostName() + CRLF + text(2864) +
           QStringLiteral(": ") + localMac() + CRLF;
}

bool GroupList_Paired()
{
    NetGroup &g = current();
    if (g.Count == 0)
        return false;
    return !Net_Field(entryText(g, groupList().curEntry), station_col::PairId).isEmpty();
}

QString GroupList_Pair()
{
    GroupListState &d = groupList();
    NetGroup &g = current();
    if (g.Count == 0)
        return QString();
    // An entry that is already paired keeps its ID, so the new secret is stored under the same
    // key. The table is then unchanged and needs no save.
    QString &info = entryText(g, d.curEntry);
    QString id = Net_Field(info, station_col::PairId);
    const bool fresh = id.isEmpty();
    if (fresh)
        id = Net_PairId_New();
    const QByteArray secret = Net_PairSecret_New();
    // The secret is stored before the ID is written to the entry. If the store refuses it, an
    // unpaired entry stays unpaired instead of naming a secret that does not exist.
    if (secret.size() != 32 || !Net_PairSecret_Store(id, secret)) {
        message(text(30862), MB_Warning, text(1));
        return QString();
    }
    if (fresh) {
        Net_SetField(info, station_col::PairId, id);
        marks(false);
    }
    return Net_PairSecret_Text(secret);
}

PairEntry GroupList_PairWith(const QString &secretText)
{
    GroupListState &d = groupList();
    NetGroup &g = current();
    // The text is parsed before an ID is made or the store is touched, so an invalid text has no
    // effect.
    const QByteArray secret = Net_PairSecret_Parse(secretText);
    if (g.Count == 0 || secret.isEmpty())
        return PairEntry::Invalid;
    QString &info = entryText(g, d.curEntry);
    QString id = Net_Field(info, station_col::PairId);
    const bool fresh = id.isEmpty();
    if (fresh)
        id = Net_PairId_New();
    // Same order as in GroupList_Pair: the entry receives a new ID after the store has accepted
    // the secret.
    if (!Net_PairSecret_Store(id, secret)) {
        message(text(30862), MB_Warning, text(1));
        return PairEntry::Failed;
    }
    if (fresh) {
        Net_SetField(info, station_col::PairId, id);
        marks(false);
    }
    return PairEntry::Stored;
}

void GroupList_Close()
{
    GroupListState &d = groupList();
    // A test still waiting for its connection sees this and finishes without a handshake.
    d.running = false;
    GroupState &gs = groups();
    // Called for its effect on the table: rows and entry counts are in range before the count is
    // handed over and surplus rows are cut off.
    table();
    gs.Net_GroupCount = d.groupCount;
    gs.Net_Group.resize(size_t(d.groupCount) + 1);
    if (d.saveMark) {
        // The moves are worked out and reported before the list is saved, and the hook is not
        // called when no entry changed its position.
        if (d.hooks.Moved) {
            const std::vector<StationMove> moves = GroupList_Moves();
            if (!moves.empty())
                d.hooks.Moved(moves);
        }
        const QString p = listPath();
        if (d.hooks.Save)
            d.hooks.Save(p);
        else
            QM_Net_ListSave(p);
        d.saveMark = false;
    }
    if (d.listenMark) {
        // The receiver listens on group 1, as at its start.
        if (!GroupList_Controller() && d.hooks.Listen)
            d.hooks.Listen(1);
        d.listenMark = false;
    }
    netLink().Net_CurEntry = 0;
}

std::vector<StationMove> GroupList_Moves()
{
    std::vector<StationMove> out;
    const GroupListState &d = groupList();
    if (!tracking())
        return out;
    const auto &t = table();
    // One flag per entry that existed at the load, by its old position. Those still false after
    // the walk over the present table were deleted.
    std::vector<std::vector<bool>> kept(d.originCount.size());
    for (size_t g = 1; g < d.originCount.size(); ++g)
        kept[g].assign(size_t(d.originCount[g]), false);
    for (int g = 1; g <= d.groupCount && size_t(g) < t.size(); ++g) {
        const auto &o = d.origin[size_t(g)];
        const int n = std::min<int>(t[size_t(g)].Count, int(o.size()));
        for (int e = 0; e < n; ++e) {
            // Example: a group 1 loaded with three entries loses entry 0. Its origins are then
            // {1,1}, {1,2}, which gives the moves 1 to 0 and 2 to 1 within the group; the flag of
            // {1,0} stays false, and the loop at the end reports it with toGroup 0.
            const auto [og, oe] = o[size_t(e)];
            if (og < 1 || size_t(og) >= kept.size() || oe < 0 || size_t(oe) >= kept[size_t(og)].size())
                continue; // added since the load
            kept[size_t(og)][size_t(oe)] = true;
            if (og != g || oe != e)
                out.push_back({og, oe, int16_t(g), int16_t(e)});
        }
    }
    for (size_t g = 1; g < kept.size(); ++g)
        for (size_t e = 0; e < kept[g].size(); ++e)
            if (!kept[g][e])
                out.push_back({int16_t(g), int16_t(e), 0, 0});
    return out;
}

} // namespace qm::net
