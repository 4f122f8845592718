// The groups and players dialog's commands on the player-group table,
// headless: limits, adding, deleting, moving, marks, the parameter check,
// pairing and closing.
#include "mainwin/startup.h"
#include "net/link/groups.h"
#include "net/link/grouplist.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/transport.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/machine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

// Looks the expected text up in the same table as the program, so no wording is fixed in the
// tests.
QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The commands work on shared state: groups() holds the table, and groupList() holds the
// selection, the marks and the hooks. Tests set the selection directly where the dialog would have
// done it by a click.
class GroupListCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 5;
        mainwin::startup().Sys_AppPath = QStringLiteral("/prog/");
        Net_SetSecretStore(makeMemorySecretStore());
        // A fixed adapter address makes the relay ID and the address shown for this PC the same on
        // every machine that runs the tests.
        handshakeMac();
        GroupListHooks &h = groupList().hooks;
        // Joins text, style and title into one string, so a single comparison covers all three.
        h.Message = [this](const QString &t, int32_t style, const QString &title) {
            messages << QStringLiteral("%1|%2|%3").arg(t).arg(style).arg(title);
        };
        // Records the question and gives the answer the test has chosen, yes unless it is changed.
        h.Confirm = [this](const QString &t, const QString &) {
            questions << t;
            return answer;
        };
        h.Save = [this](const QString &p) {
            saves << p;
            return true;
        };
        h.Listen = [this](int16_t g) { listens << g; };
    }
    static void handshakeMac() { machineIds().Sys_MacAddress = QStringLiteral("00-11-22-33-44-55"); }

    // A table of groups with the given entry counts; entry e of group g is
    // named "g<g>e<e>" and listens on port 9000 + e.
    void table(std::vector<int> counts)
    {
        GroupState &gs = groups();
        gs.Net_GroupCount = int16_t(counts.size());
        // One element more than there are groups, because slot 0 is unused: table({3, 1}) gives
        // group 1 the entries g1e0 to g1e2 and group 2 the entry g2e0.
        gs.Net_Group.assign(counts.size() + 1, NetGroup{});
        for (size_t g = 1; g <= counts.size(); ++g) {
            NetGroup &ng = gs.Net_Group[g];
            ng.GroupInfo = Net_Fixed(QStringLiteral("group%1").arg(g), GroupInfo_Width);
            ng.Count = int16_t(counts[g - 1]);
            for (int e = 0; e < ng.Count; ++e) {
                QString info = Net_Fixed(QString(), StationInfo_Width);
                Net_SetField(info, station_col::Name, QStringLiteral("g%1e%2").arg(g).arg(e));
                Net_SetField(info, station_col::Port, QString::number(9000 + e));
                Net_SetField(info, station_col::User, QStringLiteral("op"));
                ng.StationInfo[size_t(e)] = info;
            }
        }
        // Loading takes over the new table and also clears both marks, so a test can call this
        // helper again to start a fresh case.
        GroupList_Load();
    }
    QString entry(int g, int e) const { return groups().Net_Group[size_t(g)].StationInfo[size_t(e)]; }
    QString entryName(int g, int e) const { return Net_Field(entry(g, e), station_col::Name); }

    QStringList messages, questions, saves;
    QList<int16_t> listens;
    bool answer = true;
};

TEST_F(GroupListCore, FirstStartWithoutAListShowsOneEmptyGroup)
{
    groups() = GroupState{};
    // Only the count is set and no group record exists, which is the state before any list has
    // been read; loading has to supply the missing group.
    groups().Net_GroupCount = 1;
    GroupList_Load();
    const auto tree = GroupList_Tree();
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].label, QStringLiteral("01"));
    EXPECT_TRUE(tree[0].group);
    const ListFields f = GroupList_Fields();
    for (const QString &b : f.box)
        if (&b != &f.box[list_box::Mac])
            EXPECT_TRUE(b.isEmpty()) << b.toStdString();
    ASSERT_TRUE(GroupList_AddEntry());
    EXPECT_EQ(entryName(1, 0), T(2870) + QStringLiteral("1"));
    EXPECT_EQ(GroupList_Tree().size(), 2u);
    // The controller names its entries by text 2869.
    sys().Sys_WorkMode = 4;
    ASSERT_TRUE(GroupList_AddEntry());
    EXPECT_EQ(entryName(1, 1), T(2869) + QStringLiteral("2"));
}

TEST_F(GroupListCore, LimitsRefuseWithTheirMessageAndChangeNothing)
{
    // Fifty groups and a hundred entries in a group are the limits; both are tried exactly at the
    // limit.
    table(std::vector<int>(50, 1));
    EXPECT_FALSE(GroupList_AddGroup());
    EXPECT_EQ(groupList().groupCount, 50);
    table({100});
    EXPECT_FALSE(GroupList_AddEntry());
    EXPECT_EQ(groups().Net_Group[1].Count, 100);
    EXPECT_EQ(messages, (QStringList{T(2866) + QStringLiteral("50|48|") + T(7), T(2867) + QStringLiteral("100|48|") + T(7)}));
    // A refusal must not mark the list as changed, or closing would save it for nothing.
    EXPECT_FALSE(groupList().saveMark);
    // One below the limits still adds.
    table(std::vector<int>(49, 1));
    EXPECT_TRUE(GroupList_AddGroup());
    table({99});
    EXPECT_TRUE(GroupList_AddEntry());
}

TEST_F(GroupListCore, NewGroupIsACopyWithOneFreshEntry)
{
    table({2, 1});
    // This reference points into the table. Adding a group can move the table's storage, so it is
    // not used after that call.
    QString &e0 = groups().Net_Group[1].StationInfo[0];
    Net_SetField(e0, station_col::Address, QStringLiteral("10.0.0.5"));
    Net_SetField(e0, station_col::PairId, QStringLiteral("0123456789ABCDEF"));
    // The new group goes in directly behind the current one: group 1 stays, the copy becomes 2 and
    // is selected, and the old group 2 becomes 3.
    ASSERT_TRUE(GroupList_AddGroup());
    EXPECT_EQ(groupList().groupCount, 3);
    EXPECT_EQ(groupList().curGroup, 2);
    const NetGroup &g = groups().Net_Group[2];
    // The group copied from has two entries, but only one is carried over.
    EXPECT_EQ(g.Count, 1);
    EXPECT_EQ(Net_Field(g.GroupInfo, group_col::Name), T(2868) + QStringLiteral("2"));
    // A new group names its entry by text 2869 even in work mode 5, where adding a single entry
    // uses text 2870.
    EXPECT_EQ(entryName(2, 0), T(2869) + QStringLiteral("1"));
    EXPECT_TRUE(Net_Field(entry(2, 0), station_col::Address).isEmpty());
    EXPECT_EQ(Net_Field(entry(2, 0), station_col::Port), QStringLiteral("9000")); // kept
    EXPECT_EQ(Net_Field(entry(2, 0), station_col::User), QStringLiteral("op"));   // copied
    EXPECT_TRUE(Net_Field(entry(2, 0), station_col::PairId).isEmpty());          // not the same peer
    EXPECT_EQ(Net_Field(groups().Net_Group[3].GroupInfo, group_col::Name), QStringLiteral("group2"));
    EXPECT_TRUE(groupList().saveMark && groupList().listenMark);
    // A blank port becomes 8181.
    table({1});
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Port, QString());
    ASSERT_TRUE(GroupList_AddGroup());
    EXPECT_EQ(Net_Field(entry(2, 0), station_col::Port), QStringLiteral("8181"));
}

TEST_F(GroupListCore, DeleteAsksForGroupsOnlyAndKeepsTheLastOne)
{
    table({1});
    // nodeKind decides what the delete command acts on: 1 is the selected entry, 0 the whole
    // group.
    groupList().nodeKind = 1;
    GroupList_Delete(); // the only entry
    groupList().nodeKind = 0;
    GroupList_Delete(); // the only group
    EXPECT_EQ(groups().Net_Group[1].Count, 1);
    EXPECT_TRUE(questions.isEmpty());
    // Declining to delete the last entry or group is silent: no question, no message and no mark.
    EXPECT_FALSE(groupList().saveMark);

    table({3, 1});
    groupList().nodeKind = 1;
    groupList().curEntry = 1;
    GroupList_Delete();
    EXPECT_TRUE(questions.isEmpty()); // an entry is deleted without asking
    EXPECT_EQ(groups().Net_Group[1].Count, 2);
    // Entry 1 of g1e0, g1e1 and g1e2 is gone, so g1e2 has closed the gap and now stands at index
    // 1.
    EXPECT_EQ(entryName(1, 1), QStringLiteral("g1e2"));
    groupList().nodeKind = 0;
    answer = false;
    GroupList_Delete();
    // The answer was no, so both groups are still there.
    EXPECT_EQ(groupList().groupCount, 2);
    ASSERT_EQ(questions.size(), 1);
    // The question names the group by its two-digit number and its name.
    EXPECT_EQ(questions[0], T(413) + QStringLiteral("01group1 ?"));
    answer = true;
    GroupList_Delete();
    EXPECT_EQ(groupList().groupCount, 1);
    EXPECT_EQ(Net_Field(groups().Net_Group[1].GroupInfo, group_col::Name), QStringLiteral("group2"));
}

TEST_F(GroupListCore, MovesAtTheEndsDoNothing)
{
    struct Case {
        const char *name;
        // mark is the direction: 0 moves up, 1 moves down.
        int nodeKind, group, entry, mark;
        bool moves;
    };
    const Case cases[] = {
        {"first entry up", 1, 1, 0, 0, false}, {"last entry down", 1, 1, 2, 1, false},
        {"group 1 up", 0, 1, 0, 0, false},     {"last group down", 0, 2, 0, 1, false},
        {"entry down", 1, 1, 0, 1, true},      {"group down", 0, 1, 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With three entries in group 1 and two groups, entry index 2 and group 2 are the last
        // ones in the cases above.
        table({3, 1});
        groupList().nodeKind = int16_t(c.nodeKind);
        groupList().curGroup = int16_t(c.group);
        groupList().curEntry = int16_t(c.entry);
        GroupList_Move(c.mark);
        // The save mark is set exactly when something moved; a move against either end leaves the
        // list unchanged.
        EXPECT_EQ(groupList().saveMark, c.moves);
        if (c.moves && c.nodeKind == 1) {
            EXPECT_EQ(entryName(1, 0), QStringLiteral("g1e1"));
            EXPECT_EQ(entryName(1, 1), QStringLiteral("g1e0"));
            // The selection follows the moved entry, so repeated clicks keep moving the same one.
            EXPECT_EQ(groupList().curEntry, 1);
        }
        if (c.moves && c.nodeKind == 0) {
            EXPECT_EQ(Net_Field(groups().Net_Group[1].GroupInfo, group_col::Name), QStringLiteral("group2"));
            EXPECT_EQ(groupList().curGroup, 2);
        }
    }
}

TEST_F(GroupListCore, EditsSetTheMarksTheyShould)
{
    struct Case {
        int box;
        bool listen;
    };
    // Only the address, the port and the group address affect the sockets, so only they ask for
    // listening again. Names, user and password need no more than saving.
    const Case cases[] = {{list_box::GroupName, false}, {list_box::EntryName, false}, {list_box::Address, true},
                          {list_box::Port, true},       {list_box::User, false},      {list_box::Password, false},
                          {list_box::GroupAddress, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        table({1});
        // Spaces at both ends are dropped before storing. The port takes "x1" like any other box:
        // an edit stores the text and does not check it as a number.
        GroupList_SetText(c.box, QStringLiteral("  x1  "));
        EXPECT_TRUE(groupList().saveMark);
        EXPECT_EQ(groupList().listenMark, c.listen);
        EXPECT_EQ(GroupList_Fields().box[c.box], QStringLiteral("x1"));
    }
    // While the fields are filled the handlers do nothing.
    table({1});
    // 0 means that fields are being filled and -1 that they are not. Without this guard, filling
    // the boxes would count as edits and mark the list as changed. The value is put back because
    // it is shared state.
    sys().Sys_Loading = 0;
    GroupList_SetText(list_box::Port, QStringLiteral("1"));
    GroupList_SetState(1);
    sys().Sys_Loading = -1;
    EXPECT_FALSE(groupList().saveMark);
}

TEST_F(GroupListCore, StateDigitsAndTheAdapterCheck)
{
    table({1});
    // Only the digit "1" selects index 1. An unknown digit such as "7" and a blank both fall back
    // to 0, so a strange record still shows a valid state.
    for (const auto &[digit, index] : {std::pair{"0", 0}, {"1", 1}, {"7", 0}, {" ", 0}}) {
        Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Disabled, QString::fromLatin1(digit));
        EXPECT_EQ(GroupList_Fields().stateIndex, index) << digit;
    }
    GroupList_SetState(1);
    EXPECT_EQ(Net_Field(entry(1, 0), station_col::Disabled), QStringLiteral("1"));
    const ListFields off = GroupList_Fields();
    EXPECT_EQ(off.box[list_box::Mac], QStringLiteral("00-11-22-33-44-55")); // the PC's own
    EXPECT_FALSE(off.macEnabled);
    GroupList_SetMacCheck(true);
    // The check is stored in its own column; the address column stays empty although the box shows
    // an address.
    EXPECT_EQ(Net_Field(entry(1, 0), station_col::MacCheck), QStringLiteral("1"));
    EXPECT_TRUE(GroupList_Fields().macEnabled);
    EXPECT_TRUE(Net_Field(entry(1, 0), station_col::Mac).isEmpty()); // never edited in the receiver
}

TEST_F(GroupListCore, NodeClicksOnAnotherGroupShowItsFirstEntry)
{
    table({2, 3});
    // The click names entry 2 of group 2 while group 1 is current. Changing the group wins and the
    // selection goes to entry 0; only the second click, now within the same group, reaches entry
    // 2.
    GroupList_NodeClick(Net_StationKey(2, 2), false);
    EXPECT_EQ(groupList().curGroup, 2);
    EXPECT_EQ(groupList().curEntry, 0);
    EXPECT_EQ(groupList().nodeKind, 1);
    GroupList_NodeClick(Net_StationKey(2, 2), false);
    EXPECT_EQ(groupList().curEntry, 2);
    EXPECT_EQ(GroupList_Fields().box[list_box::EntryName], QStringLiteral("g2e2"));
    GroupList_NodeClick(Net_GroupKey(2), true);
    EXPECT_EQ(groupList().nodeKind, 0);
    // Selecting the group itself also puts the entry back to the first one, so the fields show
    // entry 0.
    EXPECT_EQ(groupList().curEntry, 0);
}

TEST_F(GroupListCore, RelayIdIsMadeOnceAndKept)
{
    table({2});
    // Reading the fields is not free of effects: an entry without a relay ID gets one here, it is
    // written into the table, and the list is marked for saving.
    const ListFields f = GroupList_Fields();
    const QString id = f.box[list_box::RelayId];
    EXPECT_EQ(id.size(), 10);
    EXPECT_TRUE(id.startsWith(QStringLiteral("01")));
    EXPECT_EQ(id, GroupList_RelayId(0)); // the same machine gives the same digits
    EXPECT_TRUE(groupList().saveMark);
    // Cleared by hand, so that the check below can tell whether a second reading stores anything.
    groupList().saveMark = false;
    EXPECT_EQ(GroupList_Fields().box[list_box::RelayId], id);
    EXPECT_FALSE(groupList().saveMark); // shown again: nothing to store
    // Another adapter gives other digits (a new entry, a new machine).
    machineIds().Sys_MacAddress = QStringLiteral("00-11-22-33-44-56");
    // The first two characters are left out of the comparison, so the difference has to be in the
    // digits behind them.
    EXPECT_NE(GroupList_RelayId(0).mid(2), id.mid(2));
    // A moved entry keeps its ID.
    groupList().nodeKind = 1;
    GroupList_Move(1);
    // The ID travels with the record, now at index 1, and is not worked out again from the new
    // position.
    EXPECT_EQ(Net_Field(entry(1, 1), station_col::RelayId), id);
}

TEST_F(GroupListCore, ReceiverTestChecksTheEntrysPort)
{
    table({1});
    // Port 0 is a number but nothing can be listened on there, so the check has to name it in its
    // result.
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Port, QStringLiteral("0"));
    const QString bad = GroupList_Test();
    EXPECT_TRUE(bad.endsWith(T(2878) + T(2858) + QStringLiteral("0"))) << bad.toStdString();
    // The comparison trims the status line, so spaces around the text there do not matter.
    EXPECT_EQ(sys().Net_Message.trimmed(), bad); // also the status line
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Port, QStringLiteral("8181"));
    EXPECT_TRUE(GroupList_Test().endsWith(T(2880)));
    // The relay mode needs no port.
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Port, QString());
    // Mode 2 is the relay mode; with it set, even the blank port passes.
    netSettings().Net_LinkMode = 2;
    EXPECT_TRUE(GroupList_Test().endsWith(T(2880)));
    // In the receiver the check ends within the call, so nothing is left running.
    EXPECT_FALSE(groupList().running);
}

TEST_F(GroupListCore, PairingKeepsTheSecretInTheStoreUnderTheEntry)
{
    table({2});
    groupList().curEntry = 1;
    EXPECT_FALSE(GroupList_Paired());
    const QString first = GroupList_Pair();
    // The caller gets 64 characters to hand over, while the entry keeps only a 16-character ID
    // under which the store finds the secret.
    ASSERT_EQ(first.size(), 64);
    EXPECT_TRUE(GroupList_Paired());
    const QString id = Net_Field(entry(1, 1), station_col::PairId);
    ASSERT_EQ(id.size(), 16);
    EXPECT_EQ(Net_PairSecret_Of(entry(1, 1)), Net_PairSecret_Parse(first));
    EXPECT_TRUE(groupList().saveMark);
    // The ID is new in the entry, so the list must be saved, but the ports have not changed.
    EXPECT_FALSE(groupList().listenMark);
    // Pairing again replaces the secret under the same ID.
    const QString second = GroupList_Pair();
    EXPECT_NE(second, first);
    // Keeping the ID means that the old secret is overwritten and does not stay behind in the
    // store.
    EXPECT_EQ(Net_Field(entry(1, 1), station_col::PairId), id);
    EXPECT_EQ(Net_PairSecret_Of(entry(1, 1)), Net_PairSecret_Parse(second));
    // A copy of the entry is not paired.
    ASSERT_TRUE(GroupList_AddEntry());
    EXPECT_TRUE(Net_Field(entry(1, 2), station_col::PairId).isEmpty());
    // Deleting the entry forgets its secret.
    groupList().curEntry = 1;
    groupList().nodeKind = 1;
    GroupList_Delete();
    // Looked up by the ID remembered earlier, since the entry that held it is gone.
    EXPECT_FALSE(Net_Secrets().read(Net_PairKey(id)).has_value());
}

TEST_F(GroupListCore, ClosingSavesAndListensOnlyWhenMarked)
{
    table({2});
    GroupList_Close();
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(listens.isEmpty());
    // The user name sets the save mark alone, so this close saves without listening.
    GroupList_SetText(list_box::User, QStringLiteral("other"));
    GroupList_Close();
    EXPECT_EQ(saves, QStringList{QStringLiteral("/prog/qmnetnet.zf1")});
    EXPECT_TRUE(listens.isEmpty());
    GroupList_SetText(list_box::Port, QStringLiteral("9100"));
    ASSERT_TRUE(GroupList_AddGroup()); // not in the receiver's bar, but the table takes it
    GroupList_Close();
    EXPECT_EQ(saves.size(), 2);
    // Two changes were made before this close, yet it listens only once, for group 1.
    EXPECT_EQ(listens, QList<int16_t>{1});
    // The close also leaves the new number of groups in the table itself.
    EXPECT_EQ(groups().Net_GroupCount, 2);
    // Both marks are cleared, so closing again without an edit would save nothing.
    EXPECT_FALSE(groupList().saveMark || groupList().listenMark);
    // The controller saves its own list and never listens.
    sys().Sys_WorkMode = 4;
    GroupList_SetText(list_box::Port, QStringLiteral("9200"));
    GroupList_Close();
    EXPECT_EQ(saves.last(), QStringLiteral("/prog/qmnet.zf1"));
    EXPECT_EQ(listens.size(), 1);
}

TEST_F(GroupListCore, ControllerTestConnectsAndASecondClickEndsItsWait)
{
    sys().Sys_WorkMode = 4;
    table({1});
    Net_SetField(groups().Net_Group[1].StationInfo[0], station_col::Address, QStringLiteral("10.0.0.9"));
    auto fake = std::make_unique<FakeTransport>();
    // Taken before the move, because the link owns the transport afterwards; it is valid while
    // that transport stays installed.
    FakeTransport *peer = fake.get();
    Net_SetTransport(std::move(fake));
    Net_Link_Dim();
    int done = 0;
    // In the controller the test returns while it is still waiting for the peer, and the callback
    // reports the end later.
    GroupList_Test([&] { ++done; });
    EXPECT_TRUE(groupList().running);
    EXPECT_EQ(groupList().caption, T(2877)); // the connection code then shows its progress
    // Fatal, because indexing a missing connection would not show that none was made.
    ASSERT_TRUE(peer->conns.contains(0));
    EXPECT_EQ(peer->conns[0].host, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(peer->conns[0].port, 9000);
    // The second click ends the wait at once; the first test reports.
    GroupList_Test();
    QElapsedTimer t;
    t.start();
    // The end is reported through the event loop, so events have to be processed here; five
    // seconds is the most it may take.
    while (done == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Exactly one report, although the test was called twice.
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(groupList().running);
    EXPECT_EQ(netLink().Net_TestMode, 0);
}

} // namespace

TEST_F(GroupListCore, ClosingReportsWhereEntriesWent)
{
    using Op = std::function<void()>;
    // Puts the selection where a click would have put it, so each case below can be written as one
    // line.
    auto pick = [](int kind, int g, int e) {
        groupList().nodeKind = int16_t(kind);
        groupList().curGroup = int16_t(g);
        groupList().curEntry = int16_t(e);
    };
    struct Case {
        const char *name;
        Op edit;
        // Each row reads from group, from entry, to group, to entry. {1, 2, 1, 1} says that entry
        // 2 of group 1 is now entry 1, and a target of 0, 0 means that the entry was deleted.
        std::vector<StationMove> want;
    };
    // Rows appear only for entries that existed before and now stand elsewhere or are gone. In the
    // fifth case the added entry takes index 1 and then swaps with g2e0, so the one row is {2, 0,
    // 2, 1} and the new entry has none. Moving there and back leaves no row, because start and end
    // are compared and not the steps.
    const Case cases[] = {
        {"an entry moved down swaps two", [&] { pick(1, 1, 0); GroupList_Move(1); },
         {{1, 1, 1, 0}, {1, 0, 1, 1}}},
        {"an entry deleted moves the later ones up", [&] { pick(1, 1, 1); GroupList_Delete(); },
         {{1, 2, 1, 1}, {1, 1, 0, 0}}},
        {"a group deleted moves the later groups", [&] { pick(0, 1, 0); GroupList_Delete(); },
         {{2, 0, 1, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}}},
        {"a group added after group 1", [&] { pick(0, 1, 0); GroupList_AddGroup(); }, {{2, 0, 3, 0}}},
        {"an entry added, then moved up", [&] { pick(1, 2, 0); GroupList_AddEntry(); GroupList_Move(0); },
         {{2, 0, 2, 1}}},
        {"moved there and back", [&] { pick(0, 1, 0); GroupList_Move(1); GroupList_Move(0); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, since the moves are counted from the table as it was loaded.
        table({3, 1});
        std::vector<StationMove> reported;
        int calls = 0;
        groupList().hooks.Moved = [&](const std::vector<StationMove> &m) {
            reported = m;
            ++calls;
        };
        c.edit();
        // Asked before closing, while the edits are still pending; the hook must then receive the
        // same list.
        EXPECT_EQ(GroupList_Moves(), c.want);
        GroupList_Close();
        // With nothing moved the hook is not called at all, not even with an empty list.
        EXPECT_EQ(calls, c.want.empty() ? 0 : 1);
        EXPECT_EQ(reported, c.want);
    }
}
