// The live-broadcast console without its window: qmview.cfg as this
// console's instance of the console frame reads and writes it, the start place, the tool bar's buttons
// carried out by the real play control on virtual time, the live state with its password, the level's
// controls, and the tool bar leaving its live look when the live state was
// cleared elsewhere.
#include "consoles/viewconsole.h"

#include "layout/docfile.h"
#include "mainwin/columns.h"
#include "mainwin/filecmds.h"
#include "mainwin/playcmd.h"
#include "mainwin/tests/play_fixture.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Runs the live console's logic on the play fixture, with its window effects replaced by
// recorders. Frame changes, page buttons, help and the tool bar's look are appended to done in the
// order asked, while messages go to plain or to the fixture's boxes. A test sets the global state
// it needs, calls a console entry point and compares the lists, the play state or the settings
// string. In that string columns 1 to 20 hold width, height, left and top, five each, column 21
// the password lock and column 22 the edit level.
class ViewConsoleTest : public qm::test::PlayTest {
protected:
    QTemporaryDir dir;
    QStringList plain; // plain boxes: title|text
    QStringList done;  // what the console asked of its window and the main window
    QPoint normalAt{100, 200};
    bool normal = true;
    bool frameShown[2] = {false, false};

    void SetUp() override
    {
        PlayTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path());
        sys().Sys_WorkMode = 8;
        ConsoleFrameHooks &fh = ViewConsole_Frame().hooks;
        fh.Plain_Box = [this](const QString &text, const QString &title, int32_t) {
            plain << title + u'|' + text;
        };
        // Only the frames' changes are recorded.
        fh.Frame_Visible = [this](int16_t i, bool shown) {
            if (frameShown[i] != shown)
                done << QStringLiteral("frame %1 %2").arg(i).arg(shown ? "shown" : "hidden");
            frameShown[i] = shown;
        };
        fh.Page_Spin = [this](int16_t s, bool down) {
            done << QStringLiteral("%1 %2").arg(down ? "down" : "up").arg(s);
        };
        // Gives the window's answer at exit: the rectangle is filled in either case, and the
        // return value alone tells whether it may be stored.
        fh.Window_Normal = [this](QRect &pixels) {
            pixels = QRect(normalAt, ViewConsole_FixedSize);
            return normal;
        };
        viewConsoleHooks().Tool_Look = [this](bool live) {
            done << (live ? QStringLiteral("look live") : QStringLiteral("look plain"));
        };
        consoleHooks().Help_Info = [this](int32_t t) { done << QStringLiteral("help %1").arg(t); };
        viewConsole().Opt_ViewConsole = Console_Fit(QString());
    }
    // The application path is global, so it is cleared before the temporary folder goes away with
    // the fixture.
    void TearDown() override { path::setAppPath(QString()); }

    // Nothing plays, nothing is requested.
    void stopAll()
    {
        // The state is set directly and not through the play control, so a reset between cases
        // leaves no recorded command behind.
        sys().Play_State = 0;
        sys().Play_Showing = 0;
        for (int16_t s = 1; s <= layout().Screen_Count; ++s) {
            play::Screen_Playing(s) = 0;
            play::Screen_PlayRequest(s) = 0;
        }
    }
    QString cfgPath() const { return dir.filePath(QStringLiteral("qmview.cfg")); }
    // Columns count from 1 while mid counts from 0, so a value put at column 21 is read back with
    // mid(20, 1). The columns around it stay blank.
    static QString settingsWith(int col, const QString &value)
    {
        QString s = Console_Fit(QString());
        col::put(s, col, value.size(), value);
        return s;
    }
};

TEST_F(ViewConsoleTest, StartReadsItsOwnFileAndReportsAMissingOneOnce)
{
    // The two characters at column 21 fill the lock and the level at once. The quote inside the
    // memo must survive the quoted format of the file.
    const QByteArray whole = Console_Cfg_Format(
        {settingsWith(21, QStringLiteral("11")), QStringLiteral("/x/doc.zp1"), QStringLiteral("m\"q")},
        QStringLiteral(", PlayView"), QStringLiteral("P"), QStringLiteral("V"), QDate(2026, 1, 2));
    struct Case {
        const char *name;
        std::function<void(const QString &path)> make;
        bool box;
        QString lock, level, fileName, memo;
    };
    // A folder under the file's name exists but cannot be read as a file, so it must end like a
    // missing one: one box, blank settings, empty names.
    const Case cases[] = {
        {"missing", [](const QString &) {}, true, QStringLiteral(" "), QStringLiteral(" "), QString(),
         QString()},
        {"whole", [&](const QString &p) { test::writeFile(p, whole); }, false, QStringLiteral("1"),
         QStringLiteral("1"), QStringLiteral("/x/doc.zp1"), QStringLiteral("m\"q")},
        {"a folder of that name", [](const QString &p) { QDir().mkpath(p); }, true, QStringLiteral(" "),
         QStringLiteral(" "), QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a file or a folder under this name, so both kinds of
        // removal are tried.
        QDir(cfgPath()).removeRecursively();
        QFile::remove(cfgPath());
        c.make(cfgPath());
        boxes.clear();
        // A name set beforehand shows that a failed load also clears the document name rather than
        // leaving the old one.
        layout().Sys_FileName = QStringLiteral("untouched");
        viewConsole() = ViewConsoleState();
        ViewConsole_Cfg_Load();
        const ViewConsoleState &v = viewConsole();
        EXPECT_EQ(v.Opt_ViewConsole.size(), Console_Columns);
        ASSERT_EQ(boxes.size(), c.box ? 1 : 0) << boxes.join(u'\n').toStdString();
        if (c.box) {
            EXPECT_TRUE(boxes[0].startsWith(QM_ProPlay_Lang_Text(223) + u'|'));
            EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("\r\n") + cfgPath()));
        }
        EXPECT_EQ(v.Opt_ViewConsole.mid(20, 1), c.lock);
        EXPECT_EQ(v.Opt_ViewConsole.mid(21, 1), c.level);
        EXPECT_EQ(layout().Sys_FileName, c.fileName);
        EXPECT_EQ(v.Opt_ViewConsoleMemo, c.memo);
    }
}

TEST_F(ViewConsoleTest, ExitStoresThePlaceOnlyInTheNormalState)
{
    // Five columns each: 604 wide, 316 high, left 5, top 6.
    viewConsole().Opt_ViewConsole = settingsWith(1, QStringLiteral("00604003160000500006"));
    viewConsole().Opt_ViewConsoleMemo = QStringLiteral("a \"b\"");
    layout().Sys_FileName = QStringLiteral("/d/e.zp1");
    struct Case {
        const char *name;
        bool normal;
        QString place;
    };
    // The minimised case comes first, while the settings still hold the place set above. The
    // normal case then gives 00320 and 00287 from the fixed size and 00100 and 00200 from
    // normalAt.
    const Case cases[] = {
        {"minimised keeps the place saved before", false, QStringLiteral("00604003160000500006")},
        {"normal stores size and place", true, QStringLiteral("00320002870010000200")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        normal = c.normal;
        QM__PlayView_IDD_EXIT_Click();
        EXPECT_TRUE(plain.isEmpty());
        const QByteArray bytes = test::readFile(cfgPath());
        EXPECT_TRUE(bytes.startsWith("\"[QMPLAY] multimedia display system, PlayView\","))
            << bytes.left(60).data();
        const ConsoleCfgRead r = Console_Cfg_Parse(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.cfg.settings.left(20), c.place);
        EXPECT_EQ(r.cfg.fileName, QStringLiteral("/d/e.zp1"));
        EXPECT_EQ(r.cfg.memo, QStringLiteral("a \"b\""));
    }
    // A file that cannot be written is reported and the exit goes on.
    QFile::remove(cfgPath());
    // A folder with something in it takes the file's name, so the write cannot succeed. The loop
    // left plain empty, so the single box comes from this exit.
    QDir().mkpath(cfgPath() + QStringLiteral("/sub"));
    QM__PlayView_IDD_EXIT_Click();
    EXPECT_EQ(plain.size(), 1);
}

TEST_F(ViewConsoleTest, StartPlaceFallsBackToTheCentreOfTheDisplay)
{
    const QSize display(1920, 1080);
    // The centre is worked out for 604 by 316, not for the 320 by 287 that the exit stores: left
    // 658, top 382.
    const int cx = (1920 - 604) / 2, cy = (1080 - 316) / 2;
    struct Case {
        const char *name;
        QString leftTop;
        QPoint at;
    };
    // Left and top are judged separately, and a coordinate counts only from 1 up to one less than
    // the display's size. So 05000 with 00200 gives 658 and 200, while 01919 with 01079 is kept.
    // Blank and negative fields fall back like zero.
    const Case cases[] = {
        {"inside", QStringLiteral("0010000200"), {100, 200}},
        {"5000 on 1920", QStringLiteral("0500000200"), {cx, 200}},
        {"at the right edge", QStringLiteral("0192000200"), {cx, 200}},
        {"just inside", QStringLiteral("0191901079"), {1919, 1079}},
        {"zero and below the display", QStringLiteral("0000001080"), {cx, cy}},
        {"negative", QStringLiteral("-0005-0005"), {cx, cy}},
        {"blank", QStringLiteral("          "), {cx, cy}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ViewConsole_Place(settingsWith(11, c.leftTop), display), c.at);
    }
}

TEST_F(ViewConsoleTest, ToolBarButtonsCommandTheScreens)
{
    screens(2, 3);
    everywhere();
    layout().Cur_Screen = 2;
    struct Case {
        const char *name;
        int button;
        bool live;
        QStringList done;   // asked of the windows, in order
        int16_t playState;  // afterwards
        QStringList covers; // the black covers asked for
    };
    // Button 7 starts both screens but leaves the live state as it was, on or off; switching that
    // state belongs to QM__PlayView_QM_Playing, tested below. Button 10 does nothing while live,
    // so the settings cannot be opened during a live show.
    const Case cases[] = {
        {"file frame", 1, false, {"frame 1 shown"}, 0, {}},
        {"page back on the current screen", 2, false, {"down 2"}, 0, {}},
        {"page forward", 3, false, {"up 2"}, 0, {}},
        {"play all", 7, false, {}, 1, {}},
        {"play all while live keeps the live state", 7, true, {}, 1, {}},
        {"black screen on the current screen only", 8, false, {}, 0, {"black 2"}},
        {"settings frame", 10, false, {"frame 0 shown"}, 0, {}},
        {"no settings while live", 10, true, {}, 0, {}},
        {"help", 11, false, {"help 10061"}, 0, {}},
        {"no command", 5, false, {}, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stopAll();
        done.clear();
        calls.clear();
        consolePlay().Play_Console = c.live ? 1 : 0;
        // The lock is on: only leaving the live state asks for the password.
        viewConsole().Opt_ViewConsole = settingsWith(21, QStringLiteral("1"));
        msgBox().PassUser_Ask = [this](int16_t, int16_t) -> int16_t {
            done << QStringLiteral("password");
            return 1;
        };
        // Both frames start hidden, since a frame still open from an earlier case would give no
        // "shown" entry. Hiding them may itself be recorded, hence the second clear.
        ViewConsole_Frame().Frame_Hide(0);
        ViewConsole_Frame().Frame_Hide(1);
        done.clear();
        QM__PlayView_ToolbarMenu_ButtonClick(c.button);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(sys().Play_State, c.playState);
        EXPECT_EQ(consolePlay().Play_Console, c.live ? 1 : 0);
        EXPECT_EQ(calls.filter(QStringLiteral("black")), c.covers);
        if (c.button == 8) {
            EXPECT_EQ(play::Screen_PlayRequest(2), 2);
            EXPECT_EQ(play::Screen_PlayRequest(1), 0);
        }
        if (c.button == 7) {
            EXPECT_EQ(play::Screen_Playing(1), 1);
            EXPECT_EQ(play::Screen_Playing(2), 1);
        }
    }
}

TEST_F(ViewConsoleTest, LiveStateSwitchesWithThePasswordAndNeverStopsTheScreens)
{
    screens(2, 1);
    everywhere();
    struct Case {
        const char *name;
        int16_t live;     // before
        const char *lock; // column 21
        int16_t answer;   // of the password dialog, -1 none
        int16_t liveAfter;
        QStringList done;
        bool asked;
        int16_t playState;
    };
    // Only answer 1 lets a locked console leave the live state; 0 and 2 both keep it and end the
    // command before it plays, so Play_State stays 0. Going live asks nothing even with the lock
    // on. When leaving succeeds the screens are still started, so Play_State is 1 there too.
    const Case cases[] = {
        {"going live", 0, "1", 1, 1, {"frame 0 hidden", "look live"}, false, 1},
        {"leaving without the lock", 1, "0", 1, 0, {"look plain"}, false, 1},
        {"leaving with the lock, accepted", 1, "1", 1, 0, {"look plain"}, true, 1},
        {"leaving with the lock, refused", 1, "1", 0, 1, {}, true, 0},
        {"leaving with the lock, cancelled", 1, "1", 2, 1, {}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stopAll();
        consolePlay().Play_Console = c.live;
        // Tool_Live is the look the bar already has. It is set equal to the live state so that a
        // look entry in done means a real switch.
        viewConsole().Tool_Live = c.live;
        // The settings frame is open when the console goes live.
        if (c.live == 0 && ViewConsole_Frame().Frame_Shown() != 0)
            ViewConsole_Frame().Frame_Show(0);
        viewConsole().Opt_ViewConsole = settingsWith(21, QString::fromLatin1(c.lock));
        bool asked = false;
        msgBox().PassUser_Ask = [&](int16_t level, int16_t action) -> int16_t {
            asked = true;
            EXPECT_EQ(level, 0);
            EXPECT_EQ(action, 0);
            return c.answer;
        };
        done.clear();
        QM__PlayView_QM_Playing();
        EXPECT_EQ(consolePlay().Play_Console, c.liveAfter);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(sys().Play_State, c.playState);
        // Whichever way it went, a stopped screen was started and none stopped.
        EXPECT_EQ(play::Screen_Playing(1), c.playState);
        EXPECT_EQ(play::Screen_PlayRequest(1), 0);
    }
}

TEST_F(ViewConsoleTest, ToolBarFollowsThePlayConsoleClearedElsewhere)
{
    screens(1, 1);
    everywhere();
    QM__PlayView_QM_Playing();
    ASSERT_EQ(consolePlay().Play_Console, 1);
    ASSERT_EQ(done, QStringList{"look live"});
    done.clear();
    // The main window leaves play-out after the play bar's close and clears
    // the live state: the next tick shows the plain look, once.
    consolePlay().Play_Console = 0;
    const ViewTick t = QM__PlayView_TimerList(QTime(9, 8, 7));
    EXPECT_EQ(t.clock, QStringLiteral("09:08:07"));
    EXPECT_TRUE(t.caption.startsWith(QM_ProPlay_Lang_Text(1750)));
    // Icon 0 is the steady plain one; 1 and 2 take turns while live.
    EXPECT_EQ(t.icon, 0);
    // The first tick set Tool_Live back to 0, so this second one finds look and state equal and
    // asks for nothing.
    QM__PlayView_TimerList(QTime(9, 8, 8));
    EXPECT_EQ(done, QStringList{"look plain"});
    EXPECT_EQ(viewConsole().Tool_Live, 0);
    // The next play-all goes live again, and the icon blinks while live.
    done.clear();
    QM__PlayView_QM_Playing();
    EXPECT_EQ(consolePlay().Play_Console, 1);
    EXPECT_EQ(done, QStringList{"look live"});
    // The same time is passed three times, so the blink is counted in ticks and not taken from the
    // clock.
    EXPECT_EQ(QM__PlayView_TimerList(QTime(1, 0)).icon, 1);
    EXPECT_EQ(QM__PlayView_TimerList(QTime(1, 0)).icon, 2);
    EXPECT_EQ(QM__PlayView_TimerList(QTime(1, 0)).icon, 1);
}

TEST_F(ViewConsoleTest, LevelOptionSetsTheEditLevelAndTheControls)
{
    std::vector<ViewLevelControls> applied;
    viewConsoleHooks().Level_Apply = [&](const ViewLevelControls &c) { applied.push_back(c); };
    struct Case {
        int16_t option;
        int16_t level;
        bool menus, mainButtons, basicKinds, fullKinds, bands, treeBar;
    };
    // Level 1 gives the buttons, basic kinds, bands and tree bar but holds back the menus and the
    // full kinds, which need level 2; level 0 turns all six off.
    const Case cases[] = {
        {0, 0, false, false, false, false, false, false},
        {1, 1, false, true, true, false, true, true},
        {2, 2, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        applied.clear();
        QM__PlayView_OptSet_Click(c.option);
        EXPECT_EQ(viewConsole().Opt_ViewConsole.mid(21, 1), QString::number(c.option));
        EXPECT_EQ(sys().Sys_EditLevel[0], c.level);
        // Clicks count only while Sys_Loading is -1, so the handler must leave it at that for the
        // next one.
        EXPECT_EQ(sys().Sys_Loading, -1);
        ASSERT_EQ(applied.size(), 1u);
        const ViewLevelControls &a = applied[0];
        EXPECT_EQ(a.level, c.level);
        EXPECT_EQ(a.menus, c.menus);
        EXPECT_EQ(a.mainButtons, c.mainButtons);
        EXPECT_EQ(a.basicKinds, c.basicKinds);
        EXPECT_EQ(a.fullKinds, c.fullKinds);
        EXPECT_EQ(a.bands, c.bands);
        EXPECT_EQ(a.treeBar, c.treeBar);
    }
    // Column 22 outside "0" .. "2" counts as general; a click while the
    // console fills its controls changes nothing.
    viewConsole().Opt_ViewConsole = settingsWith(22, QStringLiteral("7"));
    QM__PlayView_Level_Set();
    // The odd character is read as level 0 but stays in the settings, which is why the 7 is still
    // found below.
    EXPECT_EQ(sys().Sys_EditLevel[0], 0);
    sys().Sys_Loading = 0;
    QM__PlayView_OptSet_Click(2);
    QM__PlayView_CheckSet_Click(1);
    EXPECT_EQ(viewConsole().Opt_ViewConsole.mid(20, 2), QStringLiteral(" 7"));
    sys().Sys_Loading = -1;
    QM__PlayView_CheckSet_Click(1);
    EXPECT_EQ(viewConsole().Opt_ViewConsole.mid(20, 1), QStringLiteral("1"));
}

TEST_F(ViewConsoleTest, FileChoiceOpensIntoTheCurrentScreenWithoutPlaying)
{
    screens(1, 2);
    everywhere();
    // A document of two pages in the list's folder, the screen then emptied
    // to one page.
    const QString doc = dir.filePath(QStringLiteral("show.zpp"));
    QMF_Write_File(0, doc, 1);
    ASSERT_TRUE(QFile::exists(doc));
    // With the count cut to 1, the 2 expected after the choice can only come from the file. The
    // modified flag is cleared too, so the screen does not stand as changed when the file is
    // opened.
    layout().Screen_PageCount(1) = 1;
    layout().Screen_Modified[1] = 0;
    layout().Sys_FileName = QStringLiteral("before.zpp");
    // Nothing without a name.
    QM__PlayView_File_Choose(dir.path(), QString());
    EXPECT_TRUE(mainwin::fileCmds().Sys_FileToOpen.isEmpty());
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("before.zpp"));
    // A chosen name is read into the current screen; nothing starts playing.
    QM__PlayView_File_Choose(dir.path(), QStringLiteral("show.zpp"));
    EXPECT_EQ(layout().Sys_FileName, doc);
    EXPECT_EQ(layout().Screen_PageCount(1), 2);
    EXPECT_EQ(sys().Play_State, 0);
    EXPECT_EQ(play::Screen_Playing(1), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
