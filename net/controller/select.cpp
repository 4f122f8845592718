/*
 * Turns ticks in the two player trees into selection texts, and stored texts back into ticks. A
 * ticked box or a clicked name ends in nodeCheck, which passes the tick down, walks the station
 * table and writes text and list in one go; LIST_UpDn_Page goes the other way, from text to nodes.
 * When players change places, Net_Select_Follow rewrites the stored texts without touching the
 * trees, and clears the filled flag of list 1 if the remote text changed, so that the next
 * LIST_UpDn_Page builds its rows anew. Stations and nodes are matched by Net_StationKey.
 */
#include "net/controller/select.h"

#include "net/controller/ctlstate.h"
#include "net/controller/taskops.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "net/link/groups.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <algorithm>
#include <exception>
#include <QHash>

#include <map>

namespace qm::netctl {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

QString two(int32_t v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

bool validTree(int16_t index)
{
    return index == 0 || index == 1;
}

const QString &stationInfo(int g, int p)
{
    return net::groups().Net_Group[size_t(g)].StationInfo[size_t(p)];
}

QString stationName(int g, int p)
{
    return net::Net_Field(stationInfo(g, p), net::station_col::Name);
}

bool disabled(const QString &info)
{
    return net::Net_Field(info, net::station_col::Disabled) == u"1";
}

// Groups count from 1, so the highest usable index is one less than the vector's size. The smaller
// of that and the stored count keeps the loops inside the vector; with an empty vector they do not
// run.
int groupCount()
{
    const net::GroupState &gs = net::groups();
    return std::min<int>(gs.Net_GroupCount, int(gs.Net_Group.size()) - 1);
}

int entryCount(int g)
{
    return std::clamp<int>(net::groups().Net_Group[size_t(g)].Count, 0, net::Net_StationSlots);
}

// Sys_Loading back to -1 however the routine ends.
struct Loading {
    Loading() { trees().Sys_Loading = 0; }
    ~Loading() { trees().Sys_Loading = -1; }
};

// The limits of the GGEE form: both numbers must fit two digits, or each entry after them would be
// read at the wrong place.
bool encodable(int g, int p)
{
    return g >= 1 && g <= 99 && p >= 0 && p <= 99;
}

// The tree's nodes by key.
QHash<QString, int32_t> keys(const PlayerTree &tree)
{
    // The values are indices into nodes and go stale when nodes are added or removed, so callers
    // make the map afresh on each pass.
    QHash<QString, int32_t> out;
    out.reserve(qsizetype(tree.nodes.size()));
    for (size_t i = 0; i < tree.nodes.size(); ++i)
        out.insert(tree.nodes[i].key, int32_t(i));
    return out;
}

// Two-digit value at pos, or -1.
int twoDigits(const QString &t, qsizetype pos)
{
    if (pos + 2 > t.size() || !t.at(pos).isDigit() || !t.at(pos + 1).isDigit())
        return -1;
    return t.at(pos).digitValue() * 10 + t.at(pos + 1).digitValue();
}

// Rebuilds the whole selection after a tick instead of patching it, so that text, rows and
// tooltips come from one walk. Groups and entries are walked in rising order, which gives the text
// its tree order.
void nodeCheck(int16_t index, int32_t node)
{
    NetCtlState &s = netCtl();
    TreeState &ts = trees();
    PlayerTree &tree = ts.Net_Tree[size_t(index)];
    if (node < 0 || node >= int32_t(tree.nodes.size()))
        return;
    // The list goes by the tab, not by the tree index: tab 0 fills list 0, other tabs list 1.
    const size_t listIndex = s.Net_Tab != 0 ? 1 : 0;
    PlayerList &list = ts.Net_List[listIndex];

    // The tick goes down.
    const TreeNode &n = tree.nodes[size_t(node)];
    if (n.key == u"r") {
        for (size_t i = 1; i < tree.nodes.size(); ++i)
            tree.nodes[i].checked = n.checked;
    } else if (n.key.size() == 4) {
        for (TreeNode &child : tree.nodes)
            if (child.parent == node)
                child.checked = n.checked;
    }

    // The selection in tree order.
    int32_t count = 0;
    QString sel;
    list.rows.clear();
    list.current = -1;
    const int32_t screen = s.Net_Screen;
    const QHash<QString, int32_t> byKey = keys(tree);
    for (int g = 1; g <= groupCount(); ++g) {
        for (int p = 0; p < entryCount(g); ++p) {
            const int32_t at = byKey.value(net::Net_StationKey(g, p), -1);
            if (at < 0)
                continue;
            TreeNode &pn = tree.nodes[size_t(at)];
            const QString &info = stationInfo(g, p);
            if (disabled(info)) {
                // A disabled player loses its tick even when the tick of its group or the root has
                // just set it.
                pn.checked = false;
                pn.green = false;
                pn.image = Tree_ImageDisabled;
            } else if (!Select_Available(info, screen)) {
                // After a change of Net_Screen, the next tick anywhere in the tree drops players
                // that the new screen does not offer.
                pn.checked = false;
                pn.green = false;
                pn.image = Tree_ImagePlayer;
            } else {
                pn.green = true;
                pn.image = Tree_ImageAvailable;
                if (pn.checked && (!encodable(g, p) || count >= Select_MaxPlayers))
                    pn.checked = false; // the selection text cannot name it
                if (pn.checked) {
                    ++count;
                    // Group 1 entry 0 and group 2 entry 3 build "01000203", and the count put in
                    // front makes it "00201000203". The list line shows entry + 1, so the second
                    // row starts with "02.02-04".
                    sel += two(g) + two(p);
                    list.rows.push_back({Select_ListLine(count, g, p, screen), false});
                }
            }
        }
    }
    sel.prepend(QStringLiteral("%1").arg(count, 3, 10, QLatin1Char('0')));

    // Tab 0 writes into the current task and marks the table modified, tab 1 into the remote
    // selection. On other tabs the text is dropped; ticks and list still change.
    if (s.Net_Tab == 0) {
        Net_TaskAt(s.Net_TaskCur).TaskPlayers = sel;
        QM_ZNet_Team_Row(s.Net_TaskCur);
        s.Net_TaskModified = -1;
    } else if (s.Net_Tab == 1) {
        s.Net_TreeSel[1] = sel;
        if (count > 0) {
            // A new remote selection starts with every row ticked, and the mask says the same:
            // three players give "111".
            for (PlayerListRow &r : list.rows)
                r.checked = true;
            s.Net_ListMask[1] = QString(count, QLatin1Char('1'));
        }
    }
    list.toolTip = text(2747) + QStringLiteral(" %1").arg(count);
    tree.toolTip = text(2862) + QStringLiteral(" %1").arg(count);
}

} // namespace

QString Select_ListLine(int32_t n, int32_t group, int32_t entry, int32_t screen)
{
    QString name;
    const net::GroupState &gs = net::groups();
    // The range test guards the name alone: an unknown group or entry still gives a line, with the
    // name left empty.
    if (group >= 1 && group < int32_t(gs.Net_Group.size()) && entry >= 0 && entry < net::Net_StationSlots)
        name = stationName(group, entry);
    return two(n) + QLatin1Char('.') + two(group) + QLatin1Char('-') + two(entry + 1) + QLatin1Char(' ') + name
           + QStringLiteral("(%1)").arg(screen);
}

bool Select_Available(const QString &info, int32_t screen)
{
    bool ok = false;
    const int mask = net::Net_Field(info, net::station_col::ScreenMask).trimmed().toInt(&ok);
    if (!ok || mask == 0)
        return true;
    // Also keeps the shift below from getting a negative count.
    if (screen < 1 || screen > 14)
        return false;
    // Mask 5 has bits 0 and 2 set: screen 3 tests 5 & 4 and is available, screen 2 tests 5 & 2 and
    // is not.
    return (mask & (1 << (screen - 1))) != 0;
}

void TreeViewPage_NodeCheck(int16_t index, int32_t node)
{
    if (!validTree(index))
        return;
    // Lives until the function returns, so Sys_Loading is still 0 while the message box of the
    // catch block is up.
    Loading loading;
    try {
        nodeCheck(index, node);
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
    }
}

void TreeViewPage_NodeClick(int16_t index, int32_t node)
{
    if (!validTree(index))
        return;
    TreeState &ts = trees();
    PlayerTree &tree = ts.Net_Tree[size_t(index)];
    if (node < 0 || node >= int32_t(tree.nodes.size()))
        return;
    TreeNode &n = tree.nodes[size_t(node)];
    // Group 0 shuts the root out of the toggle below, even when it has no children.
    const int g = n.key == u"r" ? 0 : net::Net_KeyGroup(n.key);
    ts.Net_NodeIsPlayer = n.image == Tree_ImageGroup ? 0 : 1;
    const int16_t tab = netCtl().Net_Tab;
    if ((tab == 0 || tab == 1) && n.childCount == 0 && g > 0) {
        // NodeCheck reads the node's tick but does not turn it, so it is flipped here first.
        n.checked = !n.checked;
        TreeViewPage_NodeCheck(index, node);
    }
}

// Ticks and pictures are rebuilt on each call, but the rows only while Net_ListFilled is 0. The
// stored text is read and not written.
void LIST_UpDn_Page(int16_t index)
{
    NetCtlState &s = netCtl();
    TreeState &ts = trees();
    Loading loading;
    const QString sel = index == 0 ? Net_TaskAt(s.Net_TaskCur).TaskPlayers
                        : index == 1 ? s.Net_TreeSel[1]
                                     : QString();
    if (!validTree(index))
        return;
    PlayerTree &tree = ts.Net_Tree[size_t(index)];
    PlayerList &list = ts.Net_List[size_t(index)];
    const int32_t c = Task_PlayerCount(sel);
    // Old ticks are wiped first, or a player that has left the text would keep its tick. The root
    // at 0 is left as it is.
    for (size_t i = 1; i < tree.nodes.size(); ++i) {
        TreeNode &n = tree.nodes[i];
        n.checked = false;
        n.green = false;
        n.image = n.childCount > 0 ? Tree_ImageGroup : Tree_ImagePlayer;
    }
    const QHash<QString, int32_t> byKey = keys(tree);
    for (int g = 1; g <= groupCount(); ++g) {
        for (int p = 0; p < entryCount(g); ++p) {
            const int32_t at = byKey.value(net::Net_StationKey(g, p), -1);
            if (at < 0)
                continue;
            TreeNode &pn = tree.nodes[size_t(at)];
            const QString &info = stationInfo(g, p);
            if (disabled(info)) {
                pn.image = Tree_ImageDisabled;
            } else if (Select_Available(info, s.Net_Screen)) {
                pn.green = true;
                pn.image = Tree_ImageAvailable;
            }
        }
    }
    const bool filled = ts.Net_ListFilled[size_t(index)] != 0;
    if (!filled) {
        list.rows.clear();
        list.current = -1;
    }
    if (c > 0) {
        int32_t lines = 0;
        // Entries follow the three-digit count, four characters each: in "00201000203" pos 3 reads
        // 01 and 00, pos 7 reads 02 and 03. An entry cut off at the end is not read.
        for (qsizetype pos = 3; pos + 4 <= sel.size(); pos += 4) {
            const int g = twoDigits(sel, pos), p = twoDigits(sel, pos + 2);
            const int32_t at = g < 0 || p < 0 ? -1 : byKey.value(net::Net_StationKey(g, p), -1);
            if (at < 0 || tree.nodes[size_t(at)].childCount > 0)
                continue; // a player the table no longer holds
            tree.nodes[size_t(at)].checked = true;
            if (!filled) {
                // Counts the rows written, not the entries read, so the numbers have no gap when
                // an entry is passed over.
                ++lines;
                list.rows.push_back({Select_ListLine(lines, g, p, s.Net_Screen), false});
            }
        }
        if (!filled && !list.rows.empty())
            list.current = 0;
    }
    ts.Net_ListFilled[size_t(index)] = 1;
    if (index == 1) {
        const QString &mask = s.Net_ListMask[1];
        // Rows beyond the end of the mask are unticked.
        for (size_t k = 0; k < list.rows.size(); ++k)
            list.rows[k].checked = qsizetype(k) < mask.size() && mask.at(qsizetype(k)) == u'1';
    }
}

// Works on the text alone, without tree or station table. When no entry is moved, dropped or
// unreadable, the text comes back as it was and mask is not touched.
QString Select_Follow(const QString &selection, const std::vector<PlayerMove> &moves, QString *mask)
{
    const int32_t count = Task_PlayerCount(selection);
    if (count < 1)
        return selection;
    // Keyed by the old place, and each entry is looked up once, so moves do not chain: with 1/0 to
    // 2/0 and 2/0 to 1/0 the two players swap. Of two moves from one place the later wins.
    std::map<std::pair<int, int>, TaskPlayer> to;
    for (const PlayerMove &m : moves)
        to[{m.from.group, m.from.entry}] = m.to;
    struct Entry {
        TaskPlayer player;
        QChar mark;
    };
    std::vector<Entry> out;
    bool changed = false;
    for (qsizetype k = 0; k < count && 3 + 4 * k + 4 <= selection.size(); ++k) {
        const qsizetype pos = 3 + 4 * k;
        const int g = twoDigits(selection, pos), p = twoDigits(selection, pos + 2);
        if (g < 0 || p < 0) {
            changed = true;
            continue;
        }
        // Entries beyond the end of the mask count as unticked.
        const QChar mark = mask && k < mask->size() ? mask->at(k) : QLatin1Char('0');
        TaskPlayer pl{int16_t(g), int16_t(p)};
        const auto it = to.find({g, p});
        if (it != to.end()) {
            changed = true;
            pl = it->second;
            // Group 0 is a deleted player; a new place that two digits cannot write drops out as
            // well.
            if (pl.group <= 0 || !encodable(pl.group, pl.entry))
                continue;
        }
        out.push_back({pl, mark});
    }
    if (!changed)
        return selection;
    // The marks are sorted along with their players. With "00201000203", mask "10" and a move of
    // 1/0 to 3/1, the entries become 2/3, 3/1 and the mask "01".
    std::stable_sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
        return std::pair(a.player.group, a.player.entry) < std::pair(b.player.group, b.player.entry);
    });
    // Needs equal players side by side, which the sort has seen to. As that sort is stable, the
    // entry that came first in the old text stays, with its mark.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Entry &a, const Entry &b) { return a.player == b.player; }),
              out.end());
    std::vector<TaskPlayer> players;
    QString newMask;
    for (const Entry &e : out) {
        players.push_back(e.player);
        newMask += e.mark;
    }
    if (mask)
        *mask = newMask;
    return Task_PlayersText(players);
}

void Net_Select_Follow(const std::vector<PlayerMove> &moves)
{
    if (moves.empty())
        return;
    NetCtlState &s = netCtl();
    for (int32_t i = 1; i <= s.Net_TaskCount && size_t(i) < s.Net_Task.size(); ++i) {
        NetTask &t = s.Net_Task[size_t(i)];
        const QString now = Select_Follow(t.TaskPlayers, moves);
        // Comparing the texts keeps tasks that no move touches from being marked modified and
        // redrawn.
        if (now != t.TaskPlayers) {
            t.TaskPlayers = now;
            s.Net_TaskModified = -1;
            QM_ZNet_Team_Row(i);
        }
    }
    QString mask = s.Net_ListMask[1];
    const QString remote = Select_Follow(s.Net_TreeSel[1], moves, &mask);
    if (remote != s.Net_TreeSel[1]) {
        s.Net_TreeSel[1] = remote;
        s.Net_ListMask[1] = mask;
        // list 1 is filled once from the stored selection: fill it again
        trees().Net_ListFilled[1] = 0;
    }
}

void Net_Select_Follow(const std::vector<net::StationMove> &moves)
{
    std::vector<PlayerMove> m;
    m.reserve(moves.size());
    // A toGroup of 0 passes through unchanged and makes Select_Follow drop the entry.
    for (const net::StationMove &x : moves)
        m.push_back({{x.fromGroup, x.fromEntry}, {x.toGroup, x.toEntry}});
    Net_Select_Follow(m);
}

} // namespace qm::netctl
