/*
 * Keeps the data behind the controller's player trees, its player list and its file list, apart
 * from the widgets that show them. The state lives in objects fetched from the context, and
 * actions outside this code, such as questions or playing a file, go through hooks that may be
 * unset. Trees are rebuilt from the group table, while list ticks are gathered into a mask in the
 * controller's state. Sys_Loading at 0 marks changes made by code, which the list's click handler
 * then ignores.
 */
#include "net/controller/trees.h"

#include "net/controller/ctlstate.h"
#include "net/controller/select.h"

#include "net/link/groups.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qm::netctl {

TreeState &trees()
{
    return ctx().get<TreeState>();
}

FileListHooks &fileListHooks()
{
    return ctx().get<FileListHooks>();
}

FileListState &fileList()
{
    return ctx().get<FileListState>();
}

// Gives the node's index, or -1 if the key is absent. The index holds only until the tree is next
// rebuilt.
int32_t PlayerTree::find(const QString &key) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].key == key)
            return int32_t(i);
    return -1;
}

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

bool validTree(int16_t index)
{
    return index == 0 || index == 1;
}

} // namespace

// All nodes are made anew and unticked, so a selection has to be applied again after this call.
void Tools_Add_TreePage(int16_t index)
{
    if (!validTree(index))
        return;
    PlayerTree &tree = trees().Net_Tree[size_t(index)];
    tree.nodes.clear();
    tree.nodes.push_back({QStringLiteral("r"), text(2805), Tree_ImageGroup, -1, 0, false, false});
    const net::GroupState &gs = net::groups();
    // Groups are numbered from 1 and slot 0 is skipped, so the highest usable index is one less
    // than the array's size.
    const int count = std::min<int>(gs.Net_GroupCount, int(gs.Net_Group.size()) - 1);
    for (int g = 1; g <= count; ++g) {
        const net::NetGroup &grp = gs.Net_Group[size_t(g)];
        // Taken before the push, this is the index the group is about to get. With North first,
        // the root is 0, North 1, and East and West are 2 and 3 with parent 1.
        const int32_t parent = int32_t(tree.nodes.size());
        tree.nodes.push_back(
            {net::Net_GroupKey(g), net::Net_GroupLabel(g, grp.GroupInfo), Tree_ImageGroup, -1, 0, false, false});
        const int entries = std::clamp<int>(grp.Count, 0, net::Net_StationSlots);
        for (int j = 0; j < entries; ++j) {
            tree.nodes.push_back({net::Net_StationKey(g, j), net::Net_StationLabel(j, grp.StationInfo[size_t(j)]),
                                  Tree_ImagePlayer, parent, 0, false, false});
            // The parent is reached by index because push_back may move the nodes, which would
            // leave a reference to it dangling.
            ++tree.nodes[size_t(parent)].childCount;
        }
    }
}

void NetList_Click(int16_t index)
{
    TreeState &ts = trees();
    if (ts.Sys_Loading == 0 || index != 1)
        return;
    PlayerList &list = ts.Net_List[1];
    if (list.current < 0 || list.current >= int32_t(list.rows.size()))
        return;
    QString mask;
    // One character per row in list order: the first and third of three rows ticked give "101".
    for (const PlayerListRow &r : list.rows)
        mask += r.checked ? QLatin1Char('1') : QLatin1Char('0');
    netCtl().Net_ListMask[1] = mask;
    ts.Net_ViewChanged[1] = 1;
}

void Net_ListPress(int16_t source)
{
    trees().Net_ListSource = source == 1 ? 1 : 0;
}

void Net_ChooseAll()
{
    TreeState &ts = trees();
    const int16_t tab = netCtl().Net_Tab;
    if (ts.Net_ListSource == 0) {
        if (!validTree(tab))
            return;
        PlayerTree &tree = ts.Net_Tree[size_t(tab)];
        if (tree.nodes.empty())
            return;
        // One tick anywhere is enough to make this a clear-all; only a wholly unticked tree gets
        // ticked. Just the root changes here, and TreeViewPage_NodeCheck is left to deal with the
        // rest.
        const bool any = std::any_of(tree.nodes.begin(), tree.nodes.end(), [](const TreeNode &n) { return n.checked; });
        tree.nodes[0].checked = !any;
        TreeViewPage_NodeCheck(tab, 0);
        return;
    }
    PlayerList &list = ts.Net_List[1];
    ts.Sys_Loading = 0;
    const bool any = std::any_of(list.rows.begin(), list.rows.end(), [](const PlayerListRow &r) { return r.checked; });
    for (PlayerListRow &r : list.rows)
        r.checked = !any;
    // The flag must be back at -1 before NetList_Click, which returns at once while it is 0.
    ts.Sys_Loading = -1;
    NetList_Click(1);
}

void Net_ExpandContract()
{
    NetCtlState &s = netCtl();
    s.Net_TreeMode = s.Net_TreeMode == 1 ? 0 : 1;
    // Only the current tab's tree is updated, by the same rule that Net_TreeModeApply uses for all
    // trees: mode 1 clears expandShown.
    if (validTree(s.Net_Tab))
        trees().Net_Tree[size_t(s.Net_Tab)].expandShown = s.Net_TreeMode == 0;
}

void Net_TreeModeApply()
{
    for (PlayerTree &t : trees().Net_Tree)
        t.expandShown = netCtl().Net_TreeMode != 1;
}

// ---- the file list ---------------------------------------------------------

void NetOpenBox_Refresh()
{
    FileListState &fl = fileList();
    // The selected file is remembered by name, since its index can shift when files come or go. If
    // it has gone, indexOf gives -1, which means no selection.
    const QString keep = fl.current >= 0 && fl.current < fl.files.size() ? fl.files.at(fl.current) : QString();
    fl.files.clear();
    fl.current = -1;
    // An empty folder name has to stop here, because QDir takes an empty path as the current
    // directory.
    if (fl.folder.isEmpty())
        return;
    QDir dir(path::toNative(fl.folder));
    // "*.zpp;*.zpb": each part is a pattern of its own.
    dir.setNameFilters(fl.pattern.split(u';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    fl.files = dir.entryList();
    if (!keep.isEmpty())
        fl.current = int32_t(fl.files.indexOf(keep));
}

void NetOpenBox_SetFolder(const QString &folder)
{
    fileList().folder = folder;
    NetOpenBox_Refresh();
}

void NetOpenBox_SetPattern(const QString &pattern)
{
    fileList().pattern = pattern;
    NetOpenBox_Refresh();
}

QString NetOpenBox_Path()
{
    const FileListState &fl = fileList();
    if (fl.current < 0 || fl.current >= fl.files.size())
        return {};
    QString folder = fl.folder;
    // Either kind of slash at the end is accepted, so no second one is added. The result may hold
    // backslashes and needs path::toNative before any file access.
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/'))
        folder += QLatin1Char('\\');
    return folder + fl.files.at(fl.current);
}

void NetOpenBox_DblClick()
{
    const QString p = NetOpenBox_Path();
    if (p.isEmpty())
        return;
    const FileListHooks &h = fileListHooks();
    if (h.Task_FileSet)
        h.Task_FileSet(p);
    const bool playing = h.Playing && h.Playing();
    // The task gets the file in any case, but the demonstration waits until timed distribution is
    // off and nothing plays. An unset Playing hook counts as not playing.
    if (netCtl().Net_TimedOn == 0 && !playing && h.Show_DemoFile)
        h.Show_DemoFile(p);
}

void NetOpenBox_KeyDown(int32_t key)
{
    if (key == 13) {
        NetOpenBox_DblClick();
        return;
    }
    if (key != 46)
        return;
    const QString p = NetOpenBox_Path();
    if (p.isEmpty())
        return;
    const FileListHooks &h = fileListHooks();
    // Without a hook to ask the question nothing is deleted.
    if (!h.Question_YesNo || !h.Question_YesNo(text(413) + p, text(7)))
        return;
    QFile f(path::toNative(p));
    if (!f.remove())
        QM_ProPlay_MsgBox_Info(f.errorString() + QLatin1Char('\n') + p, MB_Warning, text(1));
    // Runs after a failed removal too, so that the list shows what the folder really holds.
    NetOpenBox_Refresh();
}

} // namespace qm::netctl
