// The console frame and the stage-text console without a window: the
// settings file, the place, the lock and the levels, the frames, the file
// frame's open and delete.

#include "consoles/consoleframe.h"
#include "consoles/textconsole.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/filecmds.h"
#include "mainwin/startup.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Runs the console frame and the stage-text console with hooks that record what a window would
// show, open or ask. The settings are one string of fixed columns in textDraw().Opt_TextConsole:
// clicks change single columns, the exit writes the string with the document name and the memo to
// qmtext.cfg, and Cfg_Load brings them back. The tests set Loaded to 1 before an exit. Sys_Loading
// is 0 while controls are being filled, which silences the handlers, and -1 otherwise.
struct FrameFixture : ::testing::Test {
    QTemporaryDir dir;
    QStringList boxes; // "title|text"

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The settings file is looked for right behind this path, so it needs its closing slash.
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        // Both message routes end in one list, so a count of boxes covers either of them.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        mainwin::fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        layout().Screen_Count = 1;
        layout().Cur_Screen = 1;
        sys().Sys_WorkMode = 9;
    }

    QString cfgPath() const { return dir.path() + QStringLiteral("/qmtext.cfg"); }
};

// Builds a settings string from pairs of first column, counted from 1, and value; the value's
// length is the field's width. Columns 1, 6, 11 and 16 hold width, height, left and top in five
// digits, 21 the lock, 22 the level, 23 the mode and 24 the points. {1, "00600"} fills columns 1
// to 5 and the rest stays blank.
QString settingsWith(std::initializer_list<std::pair<int, QString>> fields)
{
    QString s(Console_Columns, u' ');
    for (const auto &[c, v] : fields)
        col::put(s, c, v.size(), v);
    return s;
}

} // namespace

TEST_F(FrameFixture, SettingsFileRoundTrips)
{
    struct Case {
        const char *name;
        QString settings, fileName, memo;
    } cases[] = {
        {"memo with quotes", settingsWith({{1, "00600"}, {21, "1"}, {22, "2"}, {23, "3"}}),
         QStringLiteral("/stage/act \"one\".ztp"), QStringLiteral("say \"hello\", then go")},
        {"empty memo and path", settingsWith({{22, "1"}}), QString(), QString()},
        {"Chinese path and memo", settingsWith({{24, "00030"}}), QStringLiteral("/舞台/第一幕.ztp"),
         QStringLiteral("字幕")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textDraw().Opt_TextConsole = c.settings;
        textConsole().Opt_TextConsoleMemo = c.memo;
        layout().Sys_FileName = c.fileName;
        textConsole().Loaded = 1;
        // Leaving the console is what writes the file.
        QM__PlayText_IDD_EXIT_Click();
        const QByteArray raw = test::readFile(cfgPath());
        ASSERT_FALSE(raw.isEmpty());
        // The memo's quotes are stored as character 31: three lines, each of
        // quoted fields only.
        EXPECT_EQ(raw.count("\r\n"), 3);
        if (c.memo.contains(u'"'))
            EXPECT_TRUE(raw.contains('\x1f'));
        // Memory is emptied before the load, so the values compared below can only come from the
        // file.
        textDraw().Opt_TextConsole.clear();
        textConsole().Opt_TextConsoleMemo.clear();
        layout().Sys_FileName.clear();
        boxes.clear();
        const ConsoleCfgRead r = TextConsole_Frame().Cfg_Load();
        EXPECT_TRUE(r.ok) << qPrintable(r.error);
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_EQ(textDraw().Opt_TextConsole, c.settings);
        EXPECT_EQ(textConsole().Opt_TextConsoleMemo, c.memo);
        EXPECT_EQ(layout().Sys_FileName, c.fileName);
    }
}

TEST_F(FrameFixture, MissingFileReportsOnceAndLeavesDefaults)
{
    // No file was written in this test, so the load fails. It reports once, under the title of
    // text 223, with the path at the end.
    TextConsole_Frame().Cfg_Load();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).startsWith(QM_ProPlay_Lang_Text(223) + u'|'));
    EXPECT_TRUE(boxes.at(0).endsWith(cfgPath()));
    // The settings are still a full-width string of blanks, and blank columns read as lock off,
    // level 0, mode 0 and 0 points.
    const QString &s = textDraw().Opt_TextConsole;
    EXPECT_EQ(s.size(), Console_Columns);
    EXPECT_FALSE(Console_Lock(s));
    EXPECT_EQ(Console_Level(s), 0);
    EXPECT_EQ(TextConsole_Mode(s), 0);
    EXPECT_EQ(TextConsole_Points(s), 0);
    // The minimum size, where the designed window would stand centred.
    const QRect place = Console_Place(s, TextConsole_DesignSize, QSize(1920, 1080));
    // The size falls back to 100 by 50, but the centring uses the designed 552 by 463: left (1920
    // - 552) / 2 = 684, top (1080 - 463) / 2 = 308.
    EXPECT_EQ(place, QRect((1920 - 552) / 2, (1080 - 463) / 2, 100, 50));
}

TEST_F(FrameFixture, JunkFilesGiveDefaultsWhereTheyGiveNothing)
{
    // The settings stand in the second line, so a file without a complete second line fails.
    // Over-long settings are cut to the column width, and bare line feeds and unquoted fields are
    // accepted. The binary case gives its length of 5, because a plain string would end at its
    // first zero byte.
    struct Case {
        const char *name;
        QByteArray bytes;
        bool ok;
        QString settings; // the first columns expected
    } cases[] = {
        {"empty", QByteArray(), false, QString()},
        {"one line", "\"x\",\"y\",\"z\"\r\n", false, QString()},
        {"unterminated quote", "\"a\"\r\n\"0060", false, QString()},
        {"settings too long", "\"a\"\r\n\"" + QByteArray(200, '7') + "\",\"f\"\r\n\"m\",\"\"\r\n", true,
         QString(50, u'7')},
        {"binary", QByteArray("\0\xff\x1f,\x80", 5), false, QString()},
        {"LF lines, unquoted", "a\nsettings1,file\nmemo\n", true, QStringLiteral("settings1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleCfgRead r = Console_Cfg_Parse(c.bytes);
        EXPECT_EQ(r.ok, c.ok);
        // This holds for failed reads too, so callers can take columns without checking the
        // length.
        EXPECT_EQ(r.cfg.settings.size(), Console_Columns);
        EXPECT_TRUE(r.cfg.settings.startsWith(c.settings));
        if (!c.ok)
            EXPECT_FALSE(r.error.isEmpty());
        // What is written of it reads back whole and writes the same again.
        const QByteArray once = Console_Cfg_Format(r.cfg, QStringLiteral(", PlayText"), QStringLiteral("p"),
                                                   QStringLiteral("v"), QDate(2024, 1, 2));
        const ConsoleCfgRead back = Console_Cfg_Parse(once);
        EXPECT_TRUE(back.ok);
        // Writing what was read gives the same bytes, so repeated exits and starts do not change
        // the file bit by bit.
        EXPECT_EQ(Console_Cfg_Format(back.cfg, QStringLiteral(", PlayText"), QStringLiteral("p"), QStringLiteral("v"),
                                     QDate(2024, 1, 2)),
                  once);
    }
}

TEST_F(FrameFixture, UnwritableFileIsReportedAndLeavesTheOldOne)
{
    // Known content that must survive the failed write.
    ASSERT_TRUE(test::writeFile(cfgPath(), "old"));
    // The program folder refuses new files, and the file refuses writes.
    QFile::setPermissions(cfgPath(), QFileDevice::ReadOwner);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0) {
        // Root writes anyway: the folder stands in for an unwritable one.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // cfgPath() still points into dir, so the check at the end looks at the old file in this
        // branch as well.
        mainwin::startup().Sys_AppPath = dir.path() + QStringLiteral("/missing/");
    }
    textConsole().Loaded = 1;
    EXPECT_FALSE(TextConsole_Frame().IDD_EXIT_Click());
    // The rights are given back before the checks, so that the temporary folder can be removed
    // even if one of them fails.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).startsWith(QM_ProPlay_Lang_Text(1) + u'|'));
    QFile::setPermissions(cfgPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(test::readFile(cfgPath()), QByteArray("old"));
}

// Needs no fixture: the place depends only on the three arguments.
TEST(ConsolePlace, ChecksEveryColumnAgainstTheDisplay)
{
    const QSize designed(552, 463);
    const QSize display(1920, 1080);
    // Every value is judged by itself. A left of 1920 is already off a display 1920 wide and
    // becomes 684, centred by the designed width and not by the stored 600. A width of 2000 falls
    // to 100 and a height of 1081 to 50. A top of 0 or 1080 becomes 308.
    struct Case {
        const char *name;
        QString settings;
        QRect expected;
    } cases[] = {
        {"kept", settingsWith({{1, "00600"}, {6, "00400"}, {11, "00100"}, {16, "00200"}}), QRect(100, 200, 600, 400)},
        {"5000 on 1920", settingsWith({{1, "00600"}, {6, "00400"}, {11, "05000"}, {16, "00200"}}),
         QRect((1920 - 552) / 2, 200, 600, 400)},
        {"left at the width", settingsWith({{1, "00600"}, {6, "00400"}, {11, "01920"}, {16, "00200"}}),
         QRect((1920 - 552) / 2, 200, 600, 400)},
        {"top 0 and beyond width", settingsWith({{1, "02000"}, {6, "00400"}, {11, "00010"}, {16, "00000"}}),
         QRect(10, (1080 - 463) / 2, 100, 400)},
        {"height beyond", settingsWith({{1, "00600"}, {6, "01081"}, {11, "00010"}, {16, "01080"}}),
         QRect(10, (1080 - 463) / 2, 600, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Console_Place(c.settings, designed, display), c.expected);
    }
}

TEST_F(FrameFixture, ExitStoresThePlaceOnlyInTheNormalState)
{
    ConsoleFrame &f = TextConsole_Frame();
    textConsole().Loaded = 1;
    textDraw().Opt_TextConsole = settingsWith({{1, "00600"}, {6, "00400"}, {11, "00100"}, {16, "00200"}, {21, "1"}});
    bool normal = false;
    // The rectangle is filled in either way; the return value alone says whether it may be stored.
    f.hooks.Window_Normal = [&normal](QRect &r) {
        r = QRect(30, 40, 700, 500);
        return normal;
    };
    // Minimised: the place saved before stays; the file is still written.
    QM__PlayText_IDD_EXIT_Click();
    // Width, height, left, top and the lock in column 21 are still the old ones.
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 1, 21), QStringLiteral("006000040000100002001"));
    EXPECT_TRUE(QFile::exists(cfgPath()));
    EXPECT_TRUE(test::readFile(cfgPath()).contains("006000040000100002001"));
    normal = true;
    QM__PlayText_IDD_EXIT_Click();
    // 700, 500, 30 and 40 went into columns 1 to 20 in that order, and the lock behind them was
    // not overwritten.
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 1, 21), QStringLiteral("007000050000030000401"));
}

TEST_F(FrameFixture, LevelsReachTheMainWindowAndLockIsOneColumn)
{
    ConsoleFrame &f = TextConsole_Frame();
    QList<int> applied;
    // Checks inside the hook, because only there can it be seen that the new level was set before
    // the main window is told.
    f.hooks.Level_Apply = [&applied](int16_t level) {
        // Sys_EditLevel[0] is in force before the main window follows.
        EXPECT_EQ(sys().Sys_EditLevel[0], level);
        applied << level;
    };
    textDraw().Opt_TextConsole = QString(Console_Columns, u' ');
    // Option 7 is no level and is ignored. It comes after option 0, so column, level and the empty
    // list all show that nothing moved.
    struct Case {
        int16_t option;
        QString column;
        int16_t level;
    } cases[] = {{2, "2", 2}, {1, "1", 1}, {0, "0", 0}, {7, "0", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        applied.clear();
        f.OptSet_Click(c.option);
        EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 22, 1), c.column);
        EXPECT_EQ(sys().Sys_EditLevel[0], c.level);
        EXPECT_EQ(applied, c.option <= 2 ? QList<int>{c.level} : QList<int>{});
        // The handler leaves the flag at -1; at 0 the next click would be ignored.
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
    // A column that is not a level counts as general.
    col::put(textDraw().Opt_TextConsole, 22, 1, QStringLiteral("9"));
    QM__PlayText_Level_Set();
    EXPECT_EQ(sys().Sys_EditLevel[0], 0);
    // While the window fills its controls, the handlers do nothing.
    sys().Sys_Loading = 0;
    f.OptSet_Click(2);
    f.CheckSet_Click(true);
    // The lock column is still blank and the level still "9", so neither handler wrote.
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 21, 2), QStringLiteral(" 9"));
    sys().Sys_Loading = -1;
    f.CheckSet_Click(true);
    EXPECT_TRUE(Console_Lock(textDraw().Opt_TextConsole));
    f.CheckSet_Click(false);
    // Unlocking writes a "0" rather than a blank.
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 21, 1), QStringLiteral("0"));
}

TEST_F(FrameFixture, ListUpDnShowsTheSettings)
{
    // All hooks append to one list, so the comparison covers the order of the calls as well as
    // their values.
    QStringList shown;
    TextConsole_Frame().hooks.Settings_Show = [&shown](bool locked, int16_t level) {
        shown << QStringLiteral("lock %1 level %2").arg(locked).arg(level);
    };
    TextConsoleWindowHooks &w = textConsoleWindowHooks();
    w.Toolbar_Enable = [&shown](int b, bool on) { shown << QStringLiteral("button %1 %2").arg(b).arg(on); };
    w.ComboWork_Show = [&shown](bool on) { shown << QStringLiteral("points %1").arg(on); };
    w.OptWork_Show = [&shown](int16_t m) { shown << QStringLiteral("mode %1").arg(m); };
    w.ComboWork_Text = [&shown](const QString &t) { shown << QStringLiteral("points text ") + t; };
    // The mode decides what can be used: mode 1 disables button 4; mode 2 disables buttons 2 and 3
    // and shows the points list. A level of 5 and a mode of 7 both count as 0.
    struct Case {
        const char *name;
        QString settings;
        QStringList expected;
        int16_t step;
    } cases[] = {
        {"defaults", QString(),
         {"lock 0 level 0", "mode 0", "button 2 1", "button 3 1", "button 4 1", "points 0", "points text 0"}, 0},
        {"locked, one page", settingsWith({{21, "1"}, {22, "1"}, {23, "1"}}),
         {"lock 1 level 1", "mode 1", "button 2 1", "button 3 1", "button 4 0", "points 0", "points text 0"}, 0},
        {"one line, 30 points", settingsWith({{22, "2"}, {23, "2"}, {24, "00030"}}),
         {"lock 0 level 2", "mode 2", "button 2 0", "button 3 0", "button 4 1", "points 1", "points text 30"}, 30},
        {"mode beyond 3", settingsWith({{22, "5"}, {23, "7"}}),
         {"lock 0 level 0", "mode 0", "button 2 1", "button 3 1", "button 4 1", "points 0", "points text 0"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        textDraw().Opt_TextConsole = c.settings;
        TextConsole_LIST_UpDn();
        EXPECT_EQ(shown, c.expected);
        // The stored points also become the line step used for drawing: "00030" gives 30.
        EXPECT_EQ(textDraw().Text_LineStep, c.step);
        EXPECT_EQ(sys().Sys_Loading, -1);
        // Settings that were empty, as in the first case, are filled up to the full width.
        EXPECT_EQ(textDraw().Opt_TextConsole.size(), Console_Columns);
    }
}

TEST_F(FrameFixture, FramesFoldOutOneAtATime)
{
    ConsoleFrame &f = TextConsole_Frame();
    bool visible[2] = {false, false};
    f.hooks.Frame_Visible = [&visible](int16_t i, bool on) { visible[i] = on; };
    // Frame 0 is the settings, frame 1 the files, and -1 means none is open. A frame's own fold is
    // coded as -1 - frame, so -1 is frame 0 and -2 is frame 1, and the same sum turns it back.
    struct Step {
        const char *what;
        int button; // tool bar button, or -1 - frame for a frame's own fold (close, double-click, right press)
        int16_t shown;
    } steps[] = {
        {"button 1 opens the files", 1, 1},    {"button 8 swaps to settings", 8, 0},
        {"settings folded in", -1 - 0, -1},    {"files again", 1, 1},
        {"button 1 folds them in", 1, -1},     {"settings", 8, 0},
        {"the file frame's fold opens it", -1 - 1, 1},
    };
    // Each step starts from what the one before left open, so the order of the table matters.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.button > 0)
            TextConsole_ToolbarMenu_ButtonClick(s.button);
        else
            f.Frame_Show(int16_t(-1 - s.button));
        // Showing the open frame again folds it in, and showing the other one swaps them. The two
        // checks below make sure the hook heard of both changes.
        EXPECT_EQ(f.Frame_Shown(), s.shown);
        EXPECT_EQ(visible[0], s.shown == 0);
        EXPECT_EQ(visible[1], s.shown == 1);
    }
}

TEST_F(FrameFixture, FileFrameButtonsAndClose)
{
    ConsoleFrame &f = TextConsole_Frame();
    QStringList calls;
    layout().Cur_Screen = 1;
    f.hooks.Page_Spin = [&calls](int16_t s, bool down) { calls << QStringLiteral("spin %1 %2").arg(s).arg(down); };
    f.hooks.Main_Exit = [&calls] { calls << QStringLiteral("exit"); };
    // Button 0 spins the current screen's page down and button 1 up.
    f.CmdPlay_Click(0);
    f.CmdPlay_Click(1);
    // A request to close the console goes to the program's exit.
    f.Close_Request();
    EXPECT_EQ(calls, (QStringList{"spin 1 1", "spin 1 0", "exit"}));
}

TEST_F(FrameFixture, OpenLeavesTheCurrentNameForTheKeepQuestion)
{
    ConsoleFrame &f = TextConsole_Frame();
    layout().Sys_FileName = QStringLiteral("/docs/current.ztp");
    QStringList seen;
    // The hook records the names but reads no document, which is what a cancelled keep question
    // looks like to File_Open.
    f.hooks.Open = [&seen](int16_t index) {
        // What the keep question names and a Yes would save to.
        seen << QStringLiteral("%1 %2 %3").arg(index).arg(layout().Sys_FileName, mainwin::fileCmds().Sys_FileToOpen);
    };
    int opened = 0;
    f.hooks.Opened = [&opened](const QString &) { ++opened; };
    // Without a chosen name nothing is opened.
    f.File_Open(QStringLiteral("/docs"), QString());
    EXPECT_TRUE(seen.isEmpty());
    f.File_Open(QStringLiteral("/docs"), QStringLiteral("next.ztp"));
    // The new path travels in Sys_FileToOpen while Sys_FileName keeps the current document. If it
    // were replaced this early, a Yes to the keep question would save the old document over the
    // new file.
    EXPECT_EQ(seen, QStringList{"1 /docs/current.ztp /docs/next.ztp"});
    // Nothing was read (the keep question was cancelled): not opened.
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("/docs/current.ztp"));
}

TEST_F(FrameFixture, DeleteRemovesOnlyTheChosenRegularFileOfTheFolder)
{
    ConsoleFrame &f = TextConsole_Frame();
    const QString folder = dir.path() + QStringLiteral("/list");
    const QString outside = dir.path() + QStringLiteral("/keep.ztp");
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("/a.ztp"), "a"));
    ASSERT_TRUE(test::writeFile(outside, "keep"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub.ztp")));
    // A link inside the folder to the file outside, to see that neither the link nor its target is
    // removed.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/link.ztp")));
    bool answer = true;
    QStringList asked;
    f.hooks.Ask_YesNo = [&](const QString &text, const QString &title) {
        asked << title + u'|' + text;
        return answer;
    };
    // A missing name or a path leading out of the folder is turned down before the question; a
    // link or a folder is asked about but not removed even after Yes. The real removal comes last,
    // because the No case needs a.ztp to be there.
    struct Case {
        const char *name;
        QString chosen;
        bool yes;
        bool removed;
        bool asks;
    } cases[] = {
        {"no name", QString(), true, false, false},
        {"answered No", QStringLiteral("a.ztp"), false, false, true},
        {"a link to a file elsewhere", QStringLiteral("link.ztp"), true, false, true},
        {"a folder", QStringLiteral("sub.ztp"), true, false, true},
        {"outside the folder", QStringLiteral("../keep.ztp"), true, false, false},
        {"a regular file", QStringLiteral("a.ztp"), true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        answer = c.yes;
        EXPECT_EQ(f.File_Delete(folder, c.chosen), c.removed);
        EXPECT_EQ(asked.size(), c.asks ? 1 : 0);
        // The question names the full path, so the user can see which file would go.
        if (c.asks)
            EXPECT_EQ(asked.at(0), QM_ProPlay_Lang_Text(7) + u'|' + QM_ProPlay_Lang_Text(413) + folder + u'/' + c.chosen);
    }
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.ztp")));
    EXPECT_EQ(test::readFile(outside), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/link.ztp")).isSymLink());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/sub.ztp")).isDir());
}

TEST_F(FrameFixture, TimerBlinksOnlyWhilePlaying)
{
    // While nothing plays the tick stays at 0. While playing it alternates between 1 and 2,
    // beginning with 1, and it drops back to 0 at the first tick after the end.
    EXPECT_EQ(TextConsole_Timer_Tick(), 0);
    consolePlay().Play_Console = 1;
    EXPECT_EQ(TextConsole_Timer_Tick(), 1);
    EXPECT_EQ(TextConsole_Timer_Tick(), 2);
    EXPECT_EQ(TextConsole_Timer_Tick(), 1);
    consolePlay().Play_Console = 0;
    EXPECT_EQ(TextConsole_Timer_Tick(), 0);
}
