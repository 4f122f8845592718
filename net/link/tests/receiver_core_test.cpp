// The receiver's start, menu, play properties, tray messages, state timer
// and exit, headless: every hook is a recorder.
#include "mainwin/config.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "net/link/commands.h"
#include "net/link/groups.h"
#include "net/link/slots.h"
#include "net/link/transport.h"
#include "net/link/receiver.h"
#include "net/link/receiver_install.h"
#include "platform/autostart.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "services/netblock.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

// The hooks append to one list in the order they are called, so comparing the whole list checks
// the order and also that nothing else was called. The lambdas hold this fixture's address, which
// is why SetUp must install them anew for each test.
class ReceiverCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path ends in a slash because file names are appended to it directly; the recorders
        // turn the results back into names relative to the folder.
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        // Sends the autostart entry into the temporary folder, so that ticking the option in a
        // test does not touch the session of the user running it.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        ReceiverHooks &h = receiver().hooks;
        // Storing the value lets Window_Visible answer truthfully afterwards, which the show and
        // hide toggle depends on.
        h.Window_SetVisible = [this](bool v) {
            visible = v;
            calls << QStringLiteral("window %1").arg(v);
        };
        h.Window_Visible = [this] { return visible; };
        h.Groups_Show = [this] { calls << QStringLiteral("groups"); };
        h.NetSys_Show = [this] { calls << QStringLiteral("netsys"); };
        h.Sys_Show = [this] { calls << QStringLiteral("sys"); };
        h.About_Show = [this] { calls << QStringLiteral("about"); };
        h.Help_Show = [this](const QString &) { calls << QStringLiteral("help"); };
        h.Screens_ShowHide = [this] { calls << QStringLiteral("screens"); };
        h.Link_Stop = [this] { calls << QStringLiteral("linkstop"); };
        h.Group_Open = [this](int16_t g) { calls << QStringLiteral("open %1").arg(g); };
        h.Listen_Check = [this] { calls << QStringLiteral("listen"); };
        h.Relay_Mode = [this] { return relay; };
        // Stands in for reading the file: the settings text becomes cfgColumns, which a test can
        // change before calling Receiver_Start.
        h.Cfg_Load = [this](const QString &p) {
            calls << QStringLiteral("cfgload ") + QDir(dir.path()).relativeFilePath(p);
            receiver().NetNet_Setting = cfgColumns;
            return true;
        };
        // Copies the settings as they are at the moment of saving, so a test can tell whether an
        // option was written into them before the save or too late.
        h.Cfg_Save = [this](const QString &p) {
            calls << QStringLiteral("cfgsave ") + QDir(dir.path()).relativeFilePath(p);
            saved = receiver().NetNet_Setting;
            return true;
        };
        h.List_Load = [this](const QString &p) {
            calls << QStringLiteral("list ") + QDir(dir.path()).relativeFilePath(p);
        };
        h.Tray_Remove = [this] { calls << QStringLiteral("tray off"); };
        // Returns a recognisable process number, which the start test expects to find again in
        // Show_Process.
        h.Program_Start = [this](const QString &p) -> int64_t {
            calls << QStringLiteral("start ") + QDir(dir.path()).relativeFilePath(p);
            return 4242;
        };
        h.Main_Exit = [this] { calls << QStringLiteral("main exit"); };
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QTemporaryDir dir;
    QStringList calls;
    bool visible = false;
    bool relay = false;
    QString cfgColumns = QStringLiteral("1");
    QString saved;
};

// The table fixes the order as well as the contents: position i must carry index i. Separators
// have text 0, and only items 7 and 11 open submenus.
TEST_F(ReceiverCore, MenuItemsCarryTheirTextsAndVisibility)
{
    struct Case {
        int16_t index;
        int32_t text;
        bool visible, separator, submenu;
    };
    const Case cases[] = {
        {0, 2894, true, false, false},  {1, 2707, false, false, false}, {2, 2708, true, false, false},
        {3, 2709, true, false, false},  {4, 0, true, true, false},      {5, 133, false, false, false},
        {6, 2720, false, false, false}, {7, 124, true, false, true},    {8, 0, true, true, false},
        {9, 135, true, false, false},   {10, 136, true, false, false},  {11, 81, true, false, true},
        {12, 109, true, false, false},
    };
    const auto items = Receiver_MenuItems();
    // Fatal, because the loop below indexes the table by the number of items returned.
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].index, cases[i].index);
        EXPECT_EQ(items[i].text, cases[i].text);
        EXPECT_EQ(items[i].visible, cases[i].visible);
        EXPECT_EQ(items[i].separator, cases[i].separator);
        EXPECT_EQ(items[i].submenu, cases[i].submenu);
    }
}

TEST_F(ReceiverCore, StartReadsOpensAndStartsThePlayerOnce)
{
    Receiver_Start();
    // The order matters: the settings come before the list, the list before group 1 is opened from
    // it, and the player is started last.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("cfgload qmnetnet.cfg"), QStringLiteral("list qmnetnet.zf1"),
                                  QStringLiteral("open 1"), QStringLiteral("start qmshow")}));
    EXPECT_EQ(receiver().Opt_RunAtStart, 1);
    EXPECT_EQ(receiver().Play_Ticks[0], 1);
    EXPECT_EQ(receiver().Play_Ticks[1], 1);
    EXPECT_EQ(receiver().Show_Process, 4242);
    // The recorder supplied the single character "1"; the start has widened it to the full 50
    // columns, so later code can address a column by its position.
    EXPECT_EQ(receiver().NetNet_Setting.size(), 50);
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(ReceiverCore, StartWithoutSettingsLeavesTheStartFlagOff)
{
    // An empty text has no column 0 to read, so the run-at-start option must fall back to 0
    // instead of reading past the end.
    cfgColumns = QString();
    Receiver_Start();
    EXPECT_EQ(receiver().Opt_RunAtStart, 0);
    EXPECT_EQ(receiver().Play_Ticks[0], 0);
    EXPECT_EQ(receiver().Play_Ticks[1], 1); // the player starts all the same
}

TEST_F(ReceiverCore, MenuClicksRouteToTheirCommands)
{
    // Says yes to level 0 with action 0 only. A menu item that asked with other values would be
    // refused, and its expected calls would be absent.
    msgBox().PassUser_Ask = [](int16_t level, int16_t action) -> int16_t {
        return level == 0 && action == 0 ? 1 : 0;
    };
    struct Case {
        int16_t index;
        QStringList expected;
    };
    // Items 2 and 3 stop the link before their dialog opens, because those dialogs change what the
    // link works with. The empty lists are items for which a click must call no hook at all.
    const Case cases[] = {
        {0, {QStringLiteral("window 1")}},
        {1, {}},
        {2, {QStringLiteral("linkstop"), QStringLiteral("groups")}},
        {3, {QStringLiteral("linkstop"), QStringLiteral("netsys")}},
        {4, {}},
        {5, {QStringLiteral("sys")}},
        {6, {QStringLiteral("screens")}},
        {7, {}},
        {8, {}},
        {9, {QStringLiteral("help")}},
        {10, {QStringLiteral("about")}},
        {11, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        calls.clear();
        // Item 0 toggles, so its expected "window 1" holds only when the window starts out hidden.
        visible = false;
        Receiver_MenuClick(c.index);
        EXPECT_EQ(calls, c.expected);
    }
    // Item 0 hides a shown window.
    calls.clear();
    visible = true;
    Receiver_MenuClick(0);
    EXPECT_EQ(calls, QStringList{QStringLiteral("window 0")});
}

TEST_F(ReceiverCore, SettingsDialogsNeedTheOperatorPassword)
{
    int asked = 0;
    // The checks inside the callback run while the question is still open, the only time
    // PassUser_Open can be seen set.
    msgBox().PassUser_Ask = [&](int16_t, int16_t) -> int16_t {
        ++asked;
        // The tray is ignored while the password dialog is open.
        EXPECT_TRUE(receiver().PassUser_Open);
        EXPECT_FALSE(Receiver_TrayMessage(517));
        return 0;
    };
    Receiver_MenuClick(2);
    Receiver_MenuClick(3);
    // One question for each click: the tray message sent from inside the callback did not lead to
    // another.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u',').toStdString(); // no link stop, no dialog
    EXPECT_FALSE(receiver().PassUser_Open);

    // Without a password window the dialog opens only when no password is set.
    msgBox().PassUser_Ask = nullptr;
    // With no callback installed there is nobody to ask, and the click is refused until
    // PassUser_NoPassword says that no password exists.
    Receiver_MenuClick(2);
    EXPECT_TRUE(calls.isEmpty());
    msgBox().PassUser_NoPassword = true;
    Receiver_MenuClick(2);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("linkstop"), QStringLiteral("groups")}));
}

// Message 513 toggles the window and returns false, 517 returns true and leaves the window as it
// is, and 512 does neither. The recorded list proves that only the two 513 messages reached the
// window.
TEST_F(ReceiverCore, TrayMessages)
{
    EXPECT_FALSE(Receiver_TrayMessage(513));
    EXPECT_TRUE(visible);
    EXPECT_FALSE(Receiver_TrayMessage(513));
    EXPECT_FALSE(visible);
    EXPECT_TRUE(Receiver_TrayMessage(517));
    EXPECT_FALSE(Receiver_TrayMessage(512));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("window 1"), QStringLiteral("window 0")}));
}

// One click has to keep three things in step: the tick, the Opt_RunAtStart option and the entry
// file on disk.
TEST_F(ReceiverCore, StartWithTheSessionWritesAndDeletesTheAutostartEntry)
{
    const QString entry = autostart::entryPath(QStringLiteral("QmNetNet"));
    // Fatal on purpose: if the entry path lay outside the temporary folder, the clicks below would
    // write and delete a real autostart entry.
    ASSERT_TRUE(entry.startsWith(dir.path())) << entry.toStdString();
    receiver().Play_Ticks[0] = 0;
    Receiver_PlayClick(0);
    EXPECT_EQ(receiver().Play_Ticks[0], 1);
    EXPECT_EQ(receiver().Opt_RunAtStart, 1);
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray body = f.readAll();
    f.close();
    EXPECT_TRUE(body.contains("Exec=")) << body.constData();
    Receiver_PlayClick(0);
    EXPECT_EQ(receiver().Opt_RunAtStart, 0);
    EXPECT_FALSE(QFile::exists(entry));
    // Deleting it again (no entry) is no failure.
    receiver().Play_Ticks[0] = 1;
    Receiver_PlayClick(0);
    EXPECT_TRUE(receiver().Last_Error.isEmpty()) << receiver().Last_Error.toStdString();
}

TEST_F(ReceiverCore, OpenPlayerTickStartsOnlyWhenTurnedOn)
{
    // Starts ticked, so the first click is the one that turns the option off.
    receiver().Play_Ticks[1] = 1;
    Receiver_PlayClick(1); // off: the running player is left alone
    EXPECT_TRUE(calls.isEmpty());
    // Tick 1 is mirrored in column 1 of the settings text, and this holds even when the click
    // starts nothing.
    EXPECT_EQ(receiver().NetNet_Setting.at(1), QLatin1Char('0'));
    Receiver_PlayClick(1); // on: started again
    EXPECT_EQ(calls, QStringList{QStringLiteral("start qmshow")});
    EXPECT_EQ(receiver().NetNet_Setting.at(1), QLatin1Char('1'));
}

TEST_F(ReceiverCore, StateTickShowsTheStatusAndReopensOnlyInDirectModes)
{
    // The tick returns the current message and, outside the relay mode, also checks the listening
    // sockets.
    sys().Net_Message = QStringLiteral("(10:00:00) waiting");
    EXPECT_EQ(Receiver_StateTick(), QStringLiteral("(10:00:00) waiting"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("listen")});
    calls.clear();
    relay = true;
    Receiver_StateTick();
    EXPECT_TRUE(calls.isEmpty());
    // A failing check becomes the status text of the next tick.
    relay = false;
    // The exception must not leave the tick, which would otherwise pass it on to whatever runs the
    // timer.
    receiver().hooks.Listen_Check = [] { throw std::runtime_error("socket trouble"); };
    Receiver_StateTick();
    // The tick takes its text before it runs the check, so the error of one tick can be seen only
    // from the next one on.
    EXPECT_EQ(Receiver_StateTick(), QStringLiteral("socket trouble"));
}

TEST_F(ReceiverCore, ExitSavesRemovesTheTrayAndClosesThePlayerThroughTheBlock)
{
    // The player must have been started first, because the exit writes the close request into the
    // shared block only for a player it started.
    Receiver_Start();
    calls.clear();
    // The loaded settings had "1" in column 0. Changing only the option shows that the exit copies
    // it into the settings before saving: the saved column must be "0".
    receiver().Opt_RunAtStart = 0;
    QByteArray &img = netBlock().Net_Block;
    // Marks two bytes that the close request does not use, to show that the exit changes single
    // fields and does not clear the block.
    img[netblock::Screen] = char(3);
    img[netblock::Peer] = 'x';
    ASSERT_TRUE(Receiver_Exit());
    EXPECT_EQ(calls, (QStringList{QStringLiteral("cfgsave qmnetnet.cfg"), QStringLiteral("tray off"),
                                  QStringLiteral("main exit")}));
    EXPECT_EQ(saved.at(0), QLatin1Char('0'));
    QByteArray block;
    // Fatal, because the lines below index into the block and it would be empty if nothing had
    // been written.
    ASSERT_TRUE(NetBlock_Peek(block));
    EXPECT_EQ(int(block[netblock::State]), 21);
    EXPECT_EQ(int(block[netblock::Kind]), 1);
    EXPECT_EQ(int(block[netblock::Code]), 14);
    EXPECT_EQ(int(block[netblock::Screen]), 3); // the other bytes keep their values
    EXPECT_EQ(block[netblock::Peer], 'x');
}

TEST_F(ReceiverCore, ExitPasswordIsAskedOnlyForTheOperatorsExit)
{
    mainwin::cfg().Opt_PassAsk[1] = 1;
    int asked = 0;
    msgBox().PassUser_Ask = [&](int16_t, int16_t) -> int16_t {
        ++asked;
        return 0;
    };
    // Cause 0 is the operator's own exit. A refused password must leave everything as it was:
    // nothing saved, the tray kept, and Exited still false so that a later try can succeed.
    mainwin::exitState().Sys_ExitAction = 0;
    EXPECT_FALSE(Receiver_Exit());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(receiver().Exited);
    for (int16_t cause : {2, 3, 10, 12}) {
        SCOPED_TRACE(cause);
        // Each cause begins from a receiver not marked as exited and an empty list, so the "main
        // exit" found below belongs to this pass.
        receiver().Exited = false;
        calls.clear();
        mainwin::exitState().Sys_ExitAction = cause;
        EXPECT_TRUE(Receiver_Exit());
        // Still 1 from the operator's attempt above, so none of these causes asked again.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(calls.contains(QStringLiteral("main exit")));
    }
}

TEST_F(ReceiverCore, ExitWithoutAStartedPlayerLeavesTheBlockAlone)
{
    ASSERT_TRUE(Receiver_Exit());
    QByteArray block;
    EXPECT_FALSE(NetBlock_Peek(block)); // never written, never held
}

TEST_F(ReceiverCore, RemotePowerOffGoesThroughTheReceiversExitWithoutPassword)
{
    Receiver_Start();
    // The install replaces some of the fixture's hooks with the link's own, so a recorder needed
    // after this point has to be set again. Those for the tray and the main exit stay in place, as
    // the expected list shows.
    Receiver_Link_Install();
    // The recorders again over what the link put in.
    receiver().hooks.Cfg_Save = [this](const QString &) {
        calls << QStringLiteral("cfgsave");
        return true;
    };
    calls.clear();
    // The exit password is switched on, so zero questions below can only come from the cause
    // passed in.
    mainwin::cfg().Opt_PassAsk[1] = 1;
    int asked = 0;
    msgBox().PassUser_Ask = [&](int16_t, int16_t) -> int16_t {
        ++asked;
        return 0;
    };
    // Calling an empty std::function throws, so the test stops here if the install left the action
    // unset.
    ASSERT_TRUE(commandActions().Receiver_Exit);
    commandActions().Receiver_Exit(10);
    EXPECT_EQ(asked, 0);
    // The argument becomes the exit cause, which is what spares this exit the question.
    EXPECT_EQ(mainwin::exitState().Sys_ExitAction, 10);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("cfgsave"), QStringLiteral("tray off"), QStringLiteral("main exit")}));
    QByteArray block;
    ASSERT_TRUE(NetBlock_Peek(block));
    EXPECT_EQ(int(block[netblock::Code]), 14); // the queue player is asked to close
}

TEST_F(ReceiverCore, StateTimerReopensEntryPortsThatStoppedListening)
{
    sys().Sys_WorkMode = 5;
    Receiver_Link_Install();
    auto fake = std::make_unique<FakeTransport>();
    // The transport is owned by the link after the move, so this plain pointer is valid only while
    // that transport stays installed.
    FakeTransport *t = fake.get();
    Net_SetTransport(std::move(fake));
    GroupState &gs = groups();
    gs.Net_GroupCount = 1;
    // Groups are numbered from 1 and slot 0 is unused, so one group needs two elements.
    gs.Net_Group.assign(2, NetGroup{});
    gs.Net_Group[1].Count = 2;
    for (int i = 0; i < 2; ++i) {
        // The record is padded to its full width first, because the fields sit at fixed columns.
        QString info = Net_Fixed(QString(), StationInfo_Width);
        Net_SetField(info, station_col::Port, QString::number(7001 + i));
        gs.Net_Group[1].StationInfo[size_t(i)] = info;
    }
    // This is the link's own hook from the install and no longer the recorder, so it really opens
    // ports 7001 and 7002.
    receiver().hooks.Group_Open(1);
    EXPECT_TRUE(t->isListening(7001));
    EXPECT_TRUE(t->isListening(7002));
    // Closes one port behind the receiver's back; the next tick has to notice it and open that
    // port again.
    t->stopListening(7002);
    Receiver_StateTick();
    EXPECT_TRUE(t->isListening(7002));
    // In the relay mode the sockets are left alone.
    t->stopListening(7001);
    // The relay mode is set in the link's own state here, since the fixture's relay flag is no
    // longer consulted after the install.
    netLink().Net_LinkMode = 2;
    Receiver_StateTick();
    EXPECT_FALSE(t->isListening(7001));
}

} // namespace
