// Ticking players in the trees, the selection texts and lists they write,
// putting a stored selection back, and selections following the players the
// groups dialog moved or deleted.
#include "net/controller/ctlstate.h"
#include "net/controller/select.h"
#include "net/controller/tests/sched_fixture.h"
#include "net/controller/trees.h"

#include "platform/context.h"
#include "services/lang.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm::netctl;
using namespace qm::netctl::test;

namespace {

// Group 1 "North": Ann, Bob (disabled), Cy (screens 1 and 3 only: mask 5);
// group 2 "South": five players; group 3 "Empty" without players.
void standard()
{
    table({{"North", {{"Ann"}, {"Bob", true}, {"Cy", false, 5}}},
           {"South", {{"S1"}, {"S2"}, {"S3"}, {"S4"}, {"S5"}}},
           {"Empty", {}}});
}

void tick(int16_t tree, const char *key, bool on)
{
    // The tick is set first, because TreeViewPage_NodeCheck gets only the tree and the index and
    // has to read the new state from the node.
    node(tree, key).checked = on;
    TreeViewPage_NodeCheck(tree, at(tree, key));
}

QStringList lines(int list)
{
    // A row text holds running number, group, player position from 1, name and screen. "04.02-02
    // S2(1)" is the fourth row and stands for entry 0201 of the selection, where players count
    // from 0.
    QStringList out;
    for (const PlayerListRow &r : trees().Net_List[size_t(list)].rows)
        out << r.text;
    return out;
}

} // namespace

TEST(NetSelect, TickingWritesTheTaskSelection)
{
    struct Case {
        const char *name;
        int16_t screen;
        std::function<void()> act;
        const char *players;
        QStringList lines;
    };
    // A selection is a three-digit count followed by four digits per player, two for the group and
    // two for the 0-based player: "00201000102" is 002, 0100, 0102, so Ann and Cy. With nobody
    // selected it is "000" and not an empty text.
    const Case cases[] = {
        {"the root ticks all but the disabled", 1, [] { tick(0, "r", true); }, "0070100010202000201020202030204",
         {u("01.01-01 Ann(1)"), u("02.01-03 Cy(1)"), u("03.02-01 S1(1)"), u("04.02-02 S2(1)"), u("05.02-03 S3(1)"),
          u("06.02-04 S4(1)"), u("07.02-05 S5(1)")}},
        {"screen 2 leaves out the player of screens 1 and 3", 2, [] { tick(0, "p001", true); }, "0010100",
         {u("01.01-01 Ann(2)")}},
        {"screen 3 keeps it", 3, [] { tick(0, "p001", true); }, "00201000102", {u("01.01-01 Ann(3)"), u("02.01-03 Cy(3)")}},
        {"players 0, 3 and 4 of group 2", 1,
         [] {
             tick(0, "p002000", true);
             tick(0, "p002003", true);
             tick(0, "p002004", true);
         },
         "003020002030204", {u("01.02-01 S1(1)"), u("02.02-04 S4(1)"), u("03.02-05 S5(1)")}},
        {"a group ticked then unticked", 1,
         [] {
             tick(0, "p002", true);
             tick(0, "p002", false);
         },
         "000", {}},
        {"the disabled player ticked alone", 1, [] { tick(0, "p001001", true); }, "000", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh state, or ticks and the modified mark of the case before
        // would carry over.
        qm::ctx().reset();
        standard();
        netCtl().Net_Screen = c.screen;
        c.act();
        EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u(c.players));
        EXPECT_EQ(lines(0), c.lines);
        EXPECT_EQ(netCtl().Net_TaskModified, -1);
        const int n = int(c.lines.size());
        // The cell says 1.Hall even where Net_Screen is 2 or 3, so its name does not follow the
        // screen by which the players are filtered.
        EXPECT_EQ(netCtl().Net_Grid[1][4], QStringLiteral("(%1) 1.Hall").arg(n));
        EXPECT_EQ(trees().Net_List[0].toolTip, QM_ProPlay_Lang_Text(2747) + QStringLiteral(" %1").arg(n));
        EXPECT_EQ(trees().Net_Tree[0].toolTip, QM_ProPlay_Lang_Text(2862) + QStringLiteral(" %1").arg(n));
        EXPECT_EQ(trees().Sys_Loading, -1);
    }
}

TEST(NetSelect, TicksImagesAndColours)
{
    standard();
    tick(0, "r", true);
    EXPECT_FALSE(node(0, "p001001").checked) << "disabled";
    EXPECT_EQ(node(0, "p001001").image, Tree_ImageDisabled);
    EXPECT_TRUE(node(0, "p001000").green);
    EXPECT_EQ(node(0, "p001000").image, Tree_ImageAvailable);
    // Cy's mask 5 (binary 101) lacks the bit of screen 2, so ticking the root again must leave him
    // unticked and without the green colour.
    netCtl().Net_Screen = 2;
    tick(0, "r", true);
    EXPECT_FALSE(node(0, "p001002").checked) << "not on screen 2";
    EXPECT_FALSE(node(0, "p001002").green);
    EXPECT_EQ(node(0, "p001002").image, Tree_ImagePlayer);
    // Every player of a group ticked one by one leaves the group unticked.
    tick(0, "r", false);
    // Ticks go down from a group to its players but not up: with all five ticked singly the group
    // node stays as it was, although the selection text is the same as for a ticked group.
    for (const char *k : {"p002000", "p002001", "p002002", "p002003", "p002004"})
        tick(0, k, true);
    EXPECT_FALSE(node(0, "p002").checked);
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u("00502000201020202030204"));
}

TEST(NetSelect, WhatTheTextCannotHoldIsNeverTicked)
{
    struct Case {
        const char *name;
        std::vector<Group> groups;
        int32_t count;
        const char *lastEntry;
        const char *unticked;
    };
    // Two digits per player end at index 99, so the 101st player, key p001100, has no entry. The
    // three-digit count ends at 999: groups 1 to 9 give 900 players, group 10 gives 99 more up to
    // entry 1098, and p010099 is the first one left out.
    const Case cases[] = {
        {"entry 100 of a full group", {many("Big", 101)}, 100, "0199", "p001100"},
        {"more than 999 players", std::vector<Group>(11, many("Big", 100)), 999, "1098", "p010099"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::ctx().reset();
        table(c.groups);
        tick(0, "r", true);
        const QString sel = netCtl().Net_Task[1].TaskPlayers;
        EXPECT_EQ(Task_PlayerCount(sel), c.count);
        // Three digits of count and four per entry: 100 players give 403 characters, 999 give
        // 3999.
        EXPECT_EQ(sel.size(), 3 + 4 * c.count);
        EXPECT_EQ(sel.right(4), u(c.lastEntry));
        EXPECT_FALSE(node(0, c.unticked).checked);
        EXPECT_EQ(trees().Net_List[0].rows.size(), size_t(c.count));
    }
}

TEST(NetSelect, RemoteTabSelectsItsListAndMask)
{
    standard();
    netCtl().Net_Tab = 1;
    // Tree 1 writes to Net_TreeSel[1] and to a mask with one character per entry. An untick that
    // leaves nobody selected writes "000" but keeps the old mask; ticking the five players of
    // group 2 renews it to five ones.
    netCtl().Net_ListMask[1] = u("0101");
    tick(1, "p002", false);
    EXPECT_EQ(netCtl().Net_TreeSel[1], u("000"));
    EXPECT_EQ(netCtl().Net_ListMask[1], u("0101")) << "no player: the mask stays";
    tick(1, "p002", true);
    EXPECT_EQ(netCtl().Net_TreeSel[1], u("00502000201020202030204"));
    EXPECT_EQ(netCtl().Net_ListMask[1], u("11111"));
    ASSERT_EQ(trees().Net_List[1].rows.size(), 5u);
    for (const PlayerListRow &r : trees().Net_List[1].rows)
        EXPECT_TRUE(r.checked);
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, QString()) << "the task is not touched";
}

TEST(NetSelect, NodeClicks)
{
    standard();
    // A click on a player turns its tick round and rewrites the selection: entry 0203 is in after
    // the first click and out again after the next click on the same node. The group click in
    // between changes no tick and only sets Net_NodeIsPlayer to 0.
    TreeViewPage_NodeClick(0, at(0, "p002003"));
    EXPECT_TRUE(node(0, "p002003").checked);
    EXPECT_EQ(trees().Net_NodeIsPlayer, 1);
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u("0010203"));
    TreeViewPage_NodeClick(0, at(0, "p002"));
    EXPECT_FALSE(node(0, "p002").checked) << "a group with players keeps its tick";
    EXPECT_EQ(trees().Net_NodeIsPlayer, 0);
    TreeViewPage_NodeClick(0, at(0, "p002003"));
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u("000"));
    netCtl().Net_Tab = 2;
    TreeViewPage_NodeClick(0, at(0, "p002003"));
    EXPECT_FALSE(node(0, "p002003").checked) << "other tabs do not tick";
}

TEST(NetSelect, StoredSelectionComesBack)
{
    struct Case {
        const char *name;
        const char *stored;
        QStringList ticked;
        QStringList lines;
    };
    // "00401090205990002010300" holds the entries 0109, 0205, 9900, 0201 and 0300, of which only
    // 0201 names a player, S2. "0010200020399" counts one entry but holds 0200, 0203 and a cut
    // "99": both full entries are taken and the rest is left.
    const Case cases[] = {
        {"two players", "00201000204", {u("p001000"), u("p002004")}, {u("01.01-01 Ann(1)"), u("02.02-05 S5(1)")}},
        {"a disabled player comes back ticked", "0010101", {u("p001001")}, {u("01.01-02 Bob(1)")}},
        {"unknown entries are passed over", "00401090205990002010300",
         {u("p002001")}, {u("01.02-02 S2(1)")}},
        {"the walk goes beyond the count, not into a cut entry", "0010200020399", {u("p002000"), u("p002003")},
         {u("01.02-01 S1(1)"), u("02.02-04 S4(1)")}},
        {"none", "000", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::ctx().reset();
        standard();
        netCtl().Net_Task[1].TaskPlayers = u(c.stored);
        LIST_UpDn_Page(0);
        int ticked = 0;
        // Counting over all nodes shows that nothing else was ticked, group nodes and root
        // included.
        for (const TreeNode &n : trees().Net_Tree[0].nodes)
            ticked += n.checked ? 1 : 0;
        for (const QString &k : c.ticked)
            EXPECT_TRUE(node(0, k.toUtf8().constData()).checked) << k.toStdString();
        EXPECT_EQ(ticked, c.ticked.size());
        EXPECT_EQ(lines(0), c.lines);
        EXPECT_EQ(trees().Net_ListFilled[0], 1);
        // The first row becomes the current one; an empty list has -1.
        EXPECT_EQ(trees().Net_List[0].current, c.lines.isEmpty() ? -1 : 0);
    }
    // The next tick handling drops the disabled player.
    qm::ctx().reset();
    standard();
    netCtl().Net_Task[1].TaskPlayers = u("00201010200");
    LIST_UpDn_Page(0);
    // S2 is already unticked, so the call serves only to gather the selection again. Bob, ticked
    // from the stored entry 0101, falls out because he is disabled, and 0200 remains.
    tick(0, "p002001", false);
    EXPECT_EQ(netCtl().Net_Task[1].TaskPlayers, u("0010200"));
}

TEST(NetSelect, RemoteListFilledOnceWithItsMask)
{
    standard();
    netCtl().Net_TreeSel[1] = u("003010002000201");
    // The characters belong to the entries in order, so "101" ticks the rows of Ann and S2 but not
    // that of S1.
    netCtl().Net_ListMask[1] = u("101");
    LIST_UpDn_Page(1);
    ASSERT_EQ(lines(1), (QStringList{u("01.01-01 Ann(1)"), u("02.02-01 S1(1)"), u("03.02-02 S2(1)")}));
    EXPECT_EQ(trees().Net_List[1].rows[0].checked, true);
    EXPECT_EQ(trees().Net_List[1].rows[1].checked, false);
    EXPECT_EQ(trees().Net_List[1].rows[2].checked, true);
    // Filled: a second call ticks the tree again but keeps the list.
    netCtl().Net_TreeSel[1] = u("0010204");
    // The list keeps its three rows although the selection now names one player. A refill needs
    // Net_ListFilled[1] back at 0, which is how Net_Select_Follow leaves it.
    LIST_UpDn_Page(1);
    EXPECT_EQ(lines(1).size(), 3);
    EXPECT_TRUE(node(1, "p002004").checked);
    EXPECT_FALSE(node(1, "p001000").checked);
}

TEST(NetSelect, SelectionsFollowMovedAndDeletedPlayers)
{
    struct Case {
        const char *name;
        const char *selection;
        const char *mask;
        std::vector<PlayerMove> moves;
        const char *want;
        const char *wantMask;
    };
    // A move gives the old and the new place as group and 0-based player; {0, 0} as the new place
    // means deleted. Moves are looked up by the old place and not chained, or the swap would take
    // 0203 to 0202 and straight back.
    const Case cases[] = {
        {"nothing moved", "00201000204", "10", {}, "00201000204", "10"},
        {"a player moved up swaps with the one above", "0010203", "1", {{{2, 3}, {2, 2}}, {{2, 2}, {2, 3}}},
         "0010202", "1"},
        {"a deleted player drops, the later ones move up", "003020102020204", "101",
         {{{2, 2}, {0, 0}}, {{2, 3}, {2, 2}}, {{2, 4}, {2, 3}}}, "00202010203", "11"},
        {"a deleted group shifts the groups after it", "00201000300", "01",
         {{{1, 0}, {0, 0}}, {{3, 0}, {2, 0}}}, "0010200", "1"},
        {"a move into order", "00201000200", "10", {{{1, 0}, {3, 0}}}, "00202000300", "01"},
        {"a move beyond two digits drops", "0010105", "1", {{{1, 5}, {1, 100}}}, "000", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Mask characters travel with their entries: "101" without its middle player becomes "11".
        // When 0100 moves to 0300 the entries are put in order as 0200, 0300, and mask "10" turns
        // into "01". Player 100 does not fit two digits, so its entry and its mask character both
        // go.
        QString mask = u(c.mask);
        EXPECT_EQ(Select_Follow(u(c.selection), c.moves, &mask), u(c.want));
        EXPECT_EQ(mask, u(c.wantMask));
    }
}

TEST(NetSelect, TableAndRemoteSelectionFollow)
{
    standard();
    NetCtlState &s = netCtl();
    s.Net_Task.assign(3, NetTask{});
    s.Net_TaskCount = 2;
    s.Net_Task[1].TaskPlayers = u("0010204");
    s.Net_Task[2].TaskPlayers = u("0010100");
    s.Net_TreeSel[1] = u("00201000204");
    s.Net_ListMask[1] = u("01");
    // Set beforehand, so that the 0 expected at the end can only come from Net_Select_Follow.
    trees().Net_ListFilled[1] = 1;
    // The four numbers are old group, old player, new group and new player, so this reports S5 as
    // deleted. Task 1 held only S5 and falls to "000", task 2 does not name it and stays, and the
    // remote selection loses its second entry together with the "1" of its mask.
    Net_Select_Follow(std::vector<qm::net::StationMove>{{2, 4, 0, 0}}); // as the groups dialog reports it
    EXPECT_EQ(s.Net_Task[1].TaskPlayers, u("000"));
    EXPECT_EQ(s.Net_Task[2].TaskPlayers, u("0010100"));
    EXPECT_EQ(s.Net_TaskModified, -1);
    EXPECT_EQ(s.Net_Grid[1][4], u("(0) 1.Hall"));
    EXPECT_EQ(s.Net_TreeSel[1], u("0010100"));
    EXPECT_EQ(s.Net_ListMask[1], u("0"));
    EXPECT_EQ(trees().Net_ListFilled[1], 0) << "list 1 is filled anew from the moved selection";
}
