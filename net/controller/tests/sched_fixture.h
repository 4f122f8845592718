/*
 * Builds the player groups that the tree and selection tests run on. Plain Group and Player values
 * are turned into the fixed-width group and station texts of the shared group state, and then both
 * player trees are rebuilt from them. The lookups at the end find nodes by their text key, so the
 * table has to be filled before a test uses them.
 */
#pragma once
// A small player-group table for the tree and selection tests.
#include "net/controller/ctlstate.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "net/link/groups.h"

#include <QString>

#include <vector>

namespace qm::netctl::test {

struct Player {
    const char *name;
    bool disabled = false;
    int mask = 0;
};

struct Group {
    const char *name;
    std::vector<Player> players;
};

inline QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// Fills the table with these groups (1-based) and rebuilds both trees;
// screens 1 "Hall", 2 "Door", 3 "Gate".
inline void table(const std::vector<Group> &groups)
{
    net::GroupState &gs = net::groups();
    // Slot 0 is a filler, since groups are 1-based; players inside a group are counted from 0.
    gs.Net_Group.assign(groups.size() + 1, net::NetGroup{});
    gs.Net_GroupCount = int16_t(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        net::NetGroup &grp = gs.Net_Group[g + 1];
        grp.GroupInfo = net::Net_Fixed(u(groups[g].name), net::GroupInfo_Width);
        grp.Count = int16_t(groups[g].players.size());
        for (size_t p = 0; p < groups[g].players.size(); ++p) {
            QString info = net::Net_Fixed(u(groups[g].players[p].name), net::StationInfo_Width);
            net::Net_SetField(info, net::station_col::Disabled, groups[g].players[p].disabled ? u("1") : u("0"));
            // The lowest bit stands for screen 1, so mask 5 (binary 101) is stored as "0005" and
            // means screens 1 and 3.
            net::Net_SetField(info, net::station_col::ScreenMask,
                              QString::number(groups[g].players[p].mask).rightJustified(4, QLatin1Char('0')));
            grp.StationInfo[p] = info;
        }
    }
    layout().Screen_Count = 3;
    mainwin::cfg().Screen_Rec[1].Name = u("Hall");
    mainwin::cfg().Screen_Rec[2].Name = u("Door");
    mainwin::cfg().Screen_Rec[3].Name = u("Gate");
    Tools_Add_TreePage(0);
    Tools_Add_TreePage(1);
}

// A group of n players, all named "P".
inline Group many(const char *name, int n)
{
    return Group{name, std::vector<Player>(size_t(n), Player{"P"})};
}

inline TreeNode &node(int16_t tree, const char *key)
{
    // If find gives a negative index, the cast makes it huge and at() throws instead of handing
    // out a wrong node.
    PlayerTree &t = trees().Net_Tree[size_t(tree)];
    return t.nodes.at(size_t(t.find(u(key))));
}

inline int32_t at(int16_t tree, const char *key)
{
    return trees().Net_Tree[size_t(tree)].find(u(key));
}

} // namespace qm::netctl::test
