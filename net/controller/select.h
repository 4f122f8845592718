#pragma once
// Ticking players in the two trees and the selection texts they write: the
// current task's TaskPlayers (tree 0) and the remote-control selection
// Net_TreeSel[1] (tree 1), each a three-digit count and one "GGEE" per
// ticked player (group 1-based, entry 0-based) in tree order.
//
// A player is available when it is not disabled (column 112 "1") and its
// screen mask (113-116, bit k-1 for screen k, 0 every screen) holds the
// chosen screen Net_Screen. Only available players stay ticked. Entry 100
// (and group 100) cannot be written in two digits: such a player is never
// ticked; nor is any player beyond the 999 the count can say.

#include "net/controller/tasks.h"

#include "net/link/grouplist.h" // StationMove

#include <QString>

#include <cstdint>
#include <vector>

namespace qm::netctl {

inline constexpr int32_t Select_MaxPlayers = 999;

// A tick box of tree index changed at node (index into its nodes): the
// tick goes down to the group's players (the root's to every node), the
// selection is rebuilt, stored by the current tab and listed.
void TreeViewPage_NodeCheck(int16_t index, int32_t node);
// A click on a node's text: a player (or a group without players) on the
// distribution and remote tabs toggles its tick.
void TreeViewPage_NodeClick(int16_t index, int32_t node);
// Puts a stored selection back onto tree index (0 the current task's, 1 the
// remote-control one) and fills its list once. Entries naming a player the
// tree does not hold are passed over.
void LIST_UpDn_Page(int16_t index);

// A player list line: "01.02-04 Name(1)".
QString Select_ListLine(int32_t n, int32_t group, int32_t entry, int32_t screen);
// The player is available on screen (1-based).
bool Select_Available(const QString &stationInfo, int32_t screen);

// What the groups dialog did to the players: each moved player from where it
// was to where it is now; to.group 0 for a deleted one. Players not named
// stay where they were.
struct PlayerMove {
    TaskPlayer from;
    TaskPlayer to;
};
// A selection text after those moves: entries follow their players, deleted
// ones drop out, the rest are put back in tree order. mask (one character
// per entry, as Net_ListMask[1]) follows the entries when given.
QString Select_Follow(const QString &selection, const std::vector<PlayerMove> &moves, QString *mask = nullptr);
// Every task's players and the remote-control selection with its mask
// follow the moves; a changed task marks the table modified.
void Net_Select_Follow(const std::vector<PlayerMove> &moves);
// The same from the groups dialog's report at its close
// (GroupListHooks::Moved); the caller rebuilds both trees and puts the
// selections back (Tools_Add_TreePage, LIST_UpDn_Page) afterwards.
void Net_Select_Follow(const std::vector<net::StationMove> &moves);

} // namespace qm::netctl
