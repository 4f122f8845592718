// The page timing dialog: what a page loads as, what each control writes into
// the page, the repair of states that no entry shows, the caption clock, a
// layout edited here and played through the page schedule on virtual time,
// and the window driven from the main window's menus as the operator does.
#include "editor/tree/modetime.h"
#include "editor/tree/modetime_install.h"

#include "engine/playstate.h"
#include "engine/schedule.h"
#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// The start and end fields of the range, interleaved as the page stores them.
QString timingColumns(const QString &info)
{
    return columns(info, 28, 22);
}

class ModeTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        lang().Sys_Lang[0] = 1033;
        makeScreen(5);
        mainwin::fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            messages.push_back(t + s("|") + title);
        };
    }
    void TearDown() override { QLocale::setDefault(oldLocale); }

    // Screen 1 with n blank play pages and the four function pages.
    static void makeScreen(int16_t n)
    {
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        QM_Global_Screen_Redim();
        lay.Cur_Screen = 1;
        lay.Screen_PageCount(1) = n;
        for (int p = 0; p <= n + 4; ++p)
            blankPage(lay.Page_Rec(p, 1), lay);
        lay.Cur_Page = 1;
        lay.Screen_Modified[1] = 0;
    }
    static QString &info(int16_t page = 1) { return layout().Page_Rec(page, 1).PageInfo; }
    static void setTiming(const char *state, int16_t page = 1) { setColumns(info(page), 28, 3, s(state)); }
    static void click(ModeTimeControl c, int16_t index, int32_t value) { ModeTime_Click(c, index, value); }
    static const ModeTimeShown &shown() { return modeTime().shown; }

    QLocale oldLocale;
    std::vector<QString> messages;
};

TEST_F(ModeTimeTest, BlankPageLoadsAsNoneAndStaysUntouched)
{
    const QString before = info();
    ModeTime_Load();
    EXPECT_EQ(shown().modeEntries, (QStringList{s("none"), s("stop"), s("play"), s("not play"), s("01"),
                                                s("02"), s("03"), s("04"), s("05")}));
    EXPECT_EQ(shown().modeIndex, 0);
    EXPECT_FALSE(shown().frameVisible);
    for (int i = 0; i < ModeTime_ListCount; ++i)
        EXPECT_EQ(shown().listIndex[size_t(i)], 0) << i;
    for (bool t : shown().ticked)
        EXPECT_FALSE(t);
    EXPECT_EQ(info(), before);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

TEST_F(ModeTimeTest, ListsOfTheRange)
{
    struct Case {
        int list;
        int column;
        const char *first, *last;
        int count;
    };
    const Case cases[] = {
        {0, 31, "01", "12", 13}, {1, 35, "01", "31", 32}, {2, 39, "00", "23", 25}, {3, 43, "00", "59", 61},
        {4, 33, "01", "12", 13}, {5, 37, "01", "31", 32}, {6, 41, "00", "23", 25}, {7, 45, "00", "59", 61},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        const QStringList e = ModeTime_ListEntries(c.list);
        ASSERT_EQ(e.size(), c.count);
        EXPECT_EQ(e.first(), s("  "));
        EXPECT_EQ(e.at(1), s(c.first));
        EXPECT_EQ(e.last(), s(c.last));
        EXPECT_EQ(ModeTime_ListColumn(c.list), c.column);
    }
}

// Weekday boxes: the mask is the sum of the ticked days' bits, three digits.
TEST_F(ModeTimeTest, WeekdayMasks)
{
    struct Case {
        const char *name;
        std::vector<int> tick;   // boxes ticked in turn
        std::vector<int> untick; // then unticked
        const char *mask;
    };
    const Case cases[] = {
        {"monday_and_sunday", {0, 6}, {}, "065"},
        {"all_seven", {0, 1, 2, 3, 4, 5, 6}, {}, "127"},
        {"ticked_and_unticked_again", {2, 4}, {2, 4}, "000"},
        {"tuesday_thursday_saturday", {1, 3, 5}, {}, "042"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeScreen(5);
        modeTime().shown = {}; // a fresh dialog
        modeTime().ModeTime_ListPages = -1;
        ModeTime_Load();
        for (int b : c.tick)
            click(ModeTimeControl::CheckNo, int16_t(b), 1);
        for (int b : c.untick)
            click(ModeTimeControl::CheckNo, int16_t(b), 0);
        EXPECT_EQ(columns(info(), 47, 3), s(c.mask));
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        EXPECT_EQ(info().size(), 100);
        // Loaded back, the boxes show the mask.
        ModeTime_Load();
        const int32_t m = QString::fromLatin1(c.mask).toInt();
        for (int i = 0; i < ModeTime_DayCount; ++i)
            EXPECT_EQ(shown().ticked[size_t(i)], ((m >> i) & 1) != 0) << i;
    }
}

TEST_F(ModeTimeTest, StatesAndPageEntries)
{
    // State 12 with five play pages shows page 2's entry; choosing page 4 writes "014".
    setTiming("012");
    ModeTime_Load();
    EXPECT_EQ(shown().modeIndex, 5);
    EXPECT_EQ(shown().modeEntries.at(5), s("02"));
    EXPECT_FALSE(shown().frameVisible);
    click(ModeTimeControl::ComboMode, 0, 7);
    EXPECT_EQ(columns(info(), 28, 3), s("014"));
    EXPECT_EQ(layout().Screen_Modified[1], 1);

    struct Case {
        int index;
        const char *state;
        bool frame;
    };
    const Case cases[] = {
        {2, "002", true}, {3, "003", true}, {1, "001", false}, {0, "000", false}, {8, "015", false}};
    for (const Case &c : cases) {
        click(ModeTimeControl::ComboMode, 0, c.index);
        EXPECT_EQ(columns(info(), 28, 3), s(c.state)) << c.index;
        EXPECT_EQ(shown().frameVisible, c.frame) << c.index;
    }
}

// States that no entry shows play like none of them: they become "000" on
// loading, and the layout counts as changed.
TEST_F(ModeTimeTest, StatesOutsideTheListAreRepaired)
{
    struct Case {
        const char *name;
        int16_t pages;
        const char *state;
        const char *stored; // after loading
        int index;
    };
    const Case cases[] = {
        {"state_4", 5, "004", "000", 0},
        {"state_7_is_not_none", 5, "007", "000", 0},
        {"state_9_is_not_play", 5, "009", "000", 0},
        {"state_10_page_0", 5, "010", "000", 0},
        {"beyond_the_pages", 5, "016", "000", 0},
        {"page_2_of_one_page", 1, "012", "000", 0},
        {"negative", 5, "-01", "000", 0},
        {"last_page", 5, "015", "015", 8},
        {"not_play", 5, "003", "003", 3},
        {"blank", 5, "   ", "   ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeScreen(c.pages);
        setTiming(c.state);
        modeTime().ModeTime_ListPages = -1;
        ModeTime_Load();
        EXPECT_EQ(columns(info(), 28, 3), s(c.stored));
        EXPECT_EQ(shown().modeIndex, c.index);
        EXPECT_EQ(layout().Screen_Modified[1], QString::fromLatin1(c.state) != s(c.stored) ? 1 : 0);
    }
}

TEST_F(ModeTimeTest, RangeListsWriteTheirColumns)
{
    setTiming("002");
    ModeTime_Load();
    // Each list writes its entry into its own two columns and nothing else.
    struct Case {
        int list;
        int entry;
        const char *after; // columns 31-46
    };
    const Case cases[] = {
        {0, 3, "03              "},  // start month March
        {4, 5, "0305            "},  // end month May
        {1, 10, "030510          "}, // start day 10
        {5, 31, "03051031        "}, // end day 31 (kept as chosen)
        {2, 9, "0305103108      "},  // start hour 08
        {6, 10, "030510310809    "}, // end hour 09
        {3, 1, "03051031080900  "},  // start minute 00
        {7, 31, "0305103108090030"}, // end minute 30
        {2, 0, "03051031  090030"},  // the blank entry: any start hour
    };
    for (const Case &c : cases) {
        click(ModeTimeControl::ComboNo, int16_t(c.list), c.entry);
        EXPECT_EQ(columns(info(), 31, 16), s(c.after)) << c.list;
    }
    EXPECT_EQ(columns(info(), 28, 3), s("002"));
    EXPECT_EQ(columns(info(), 47, 3), s("   "));
    ModeTime_Load();
    EXPECT_EQ(shown().listIndex, (std::array<int, 8>{3, 10, 0, 1, 5, 31, 10, 31}));
}

TEST_F(ModeTimeTest, FieldsThatAreNoEntryShowNoneAndStay)
{
    setTiming("002");
    setColumns(info(), 31, 2, s("13")); // month 13
    setColumns(info(), 39, 2, s("7 "));
    setColumns(info(), 47, 3, s("-05"));
    const QString before = info();
    ModeTime_Load();
    EXPECT_EQ(shown().listIndex[0], -1);
    EXPECT_EQ(shown().listIndex[2], -1);
    EXPECT_EQ(shown().listIndex[1], 0);
    for (bool t : shown().ticked)
        EXPECT_FALSE(t);
    EXPECT_EQ(info(), before);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

TEST_F(ModeTimeTest, ClicksWhileLoadingAndFaults)
{
    ModeTime_Load();
    sys().Sys_Loading = 0;
    click(ModeTimeControl::ComboMode, 0, 2);
    click(ModeTimeControl::CheckNo, 0, 1);
    click(ModeTimeControl::ComboNo, 0, 4);
    sys().Sys_Loading = -1;
    EXPECT_EQ(timingColumns(info()), QString(22, u' '));
    EXPECT_EQ(layout().Screen_Modified[1], 0);

    // A short page text is padded so that the write lands; a selection outside
    // the layout is reported and changes nothing.
    info() = s("Short");
    click(ModeTimeControl::CheckNo, 6, 1);
    EXPECT_EQ(info().size(), 100);
    EXPECT_EQ(columns(info(), 47, 3), s("064"));
    layout().Cur_Page = PageSlots;
    click(ModeTimeControl::ComboMode, 0, 1);
    click(ModeTimeControl::CheckNo, 1, 1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].endsWith(s("|Error Prompt"))) << messages[0].toStdString();
    // What the controls show stays what the page holds.
    EXPECT_EQ(shown().modeIndex, 0);
    EXPECT_FALSE(shown().frameVisible);
    EXPECT_FALSE(shown().ticked[1]);

    // A damaged page count offers no more pages than a screen can have.
    layout().Cur_Page = 1;
    layout().Screen_PageCount(1) = 999;
    ModeTime_Load();
    EXPECT_EQ(shown().modeEntries.size(), 4 + Max_Page);
    EXPECT_EQ(shown().modeEntries.last(), s("50"));
}

TEST_F(ModeTimeTest, StateListRefilledForPageCountAndLanguage)
{
    ModeTime_Load();
    EXPECT_EQ(shown().modeEntries.size(), 9);
    layout().Screen_PageCount(1) = 2;
    ModeTime_Load();
    EXPECT_EQ(shown().modeEntries.size(), 6);
    // A language switch resets the cache: the list comes in the new language.
    lang().Sys_Lang[0] = 2052;
    ModeTime_Load();
    EXPECT_EQ(shown().modeEntries.at(0), s("none"));
    ModeTime_Caches_Reset();
    ModeTime_Load();
    EXPECT_EQ(shown().modeEntries.at(0), QM_ProPlay_Lang_Text(534));
    EXPECT_EQ(shown().modeEntries.at(2), s("播放"));
}

TEST_F(ModeTimeTest, CaptionClockEnglishAndChinese)
{
    clock::useVirtualClock(1000);
    clock::setVirtualWallTime(QDateTime(QDate(2024, 1, 15), QTime(8, 30, 5))); // a Monday
    const QString date = QLocale().toString(QDate(2024, 1, 15), QLocale::ShortFormat);
    EXPECT_EQ(ModeTime_Caption(clock::wallNow()), s("Page Time Set  ") + date + s(" 08:30:05 Mon"));
    clock::advance(61000);
    EXPECT_EQ(ModeTime_Caption(clock::wallNow()), s("Page Time Set  ") + date + s(" 08:31:06 Mon"));

    struct Case {
        int32_t locale;
        QDate day;
        const char *ending;
    };
    const Case cases[] = {
        {2052, QDate(2024, 1, 15), " 08:31:06  星期一"}, {2052, QDate(2024, 1, 21), " 08:31:06  星期日"},
        {1028, QDate(2024, 1, 20), " 08:31:06  星期六"}, {3076, QDate(2024, 1, 17), " 08:31:06  星期三"},
        {1033, QDate(2024, 1, 21), " 08:31:06 Sun"},
    };
    for (const Case &c : cases) {
        lang().Sys_Lang[0] = c.locale;
        const QString caption = ModeTime_Caption(QDateTime(c.day, QTime(8, 31, 6)));
        EXPECT_TRUE(caption.startsWith(QM_ProPlay_Lang_Text(2010) + s("  "))) << caption.toStdString();
        EXPECT_TRUE(caption.endsWith(s(c.ending))) << caption.toStdString();
    }
}

// A layout edited through the dialog plays its timed pages only in their range.
TEST_F(ModeTimeTest, EditedLayoutPlaysInItsRangeOnly)
{
    makeScreen(3);
    // Page 2: play from 08:00 to 09:30 on Mondays and Sundays.
    layout().Cur_Page = 2;
    ModeTime_Load();
    click(ModeTimeControl::ComboMode, 0, 2);
    click(ModeTimeControl::ComboNo, 2, 9);  // start hour 08
    click(ModeTimeControl::ComboNo, 3, 1);  // start minute 00
    click(ModeTimeControl::ComboNo, 6, 10); // end hour 09
    click(ModeTimeControl::ComboNo, 7, 31); // end minute 30
    click(ModeTimeControl::CheckNo, 0, 1);
    click(ModeTimeControl::CheckNo, 6, 1);
    EXPECT_EQ(timingColumns(info(2)), s("002        08090030065"));
    // Page 3 follows page 2.
    layout().Cur_Page = 3;
    ModeTime_Load();
    click(ModeTimeControl::ComboMode, 0, 5);
    EXPECT_EQ(columns(info(3), 28, 3), s("012"));

    sys().Play_State = 1;
    clock::useVirtualClock(5000);
    clock::setVirtualWallTime(QDateTime(QDate(2024, 1, 15), QTime(7, 59, 0))); // Monday
    struct Step {
        int64_t advanceMs; // virtual time moved on before the test
        const char *when;
        int16_t expected;
    };
    using namespace qm::play;
    const Step steps[] = {
        {0, "Mon 07:59", Schedule_NotNow},
        {60'000, "Mon 08:00", Schedule_Plays},
        {(60 + 29) * 60'000, "Mon 09:29", Schedule_Plays},
        {60'000 + 59'000, "Mon 09:30:59", Schedule_Plays},
        {1'000, "Mon 09:31", Schedule_NotNow},
        {(24 * 60 - 60 - 30 - 1) * 60'000 + 30 * 60'000, "Tue 08:30", Schedule_NotNow},
        {5 * 24 * 3'600'000LL, "Sun 08:30", Schedule_Plays},
        {13 * 3'600'000LL, "Sun 21:30", Schedule_NotNow},
    };
    for (const Step &st : steps) {
        clock::advance(uint64_t(st.advanceMs));
        SCOPED_TRACE(st.when);
        SCOPED_TRACE(clock::wallNow().toString(Qt::ISODate).toStdString());
        QM_ZPlaying_Page_Schedule(1, 1, 1);
        EXPECT_EQ(Layer_ScheduleOff(1, 1), Schedule_Plays);
        QM_ZPlaying_Page_Schedule(1, 1, 2);
        EXPECT_EQ(Layer_ScheduleOff(1, 1), st.expected);
        QM_ZPlaying_Page_Schedule(1, 1, 3);
        EXPECT_EQ(Layer_ScheduleOff(1, 1), st.expected);
    }
}

// ---- The window, driven from the main window ----------------------------------------

class ModeTimeWindowTest : public ModeTimeTest {
protected:
    void SetUp() override
    {
        ModeTimeTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + QLatin1Char('/'));
        marker = dir.filePath(s("date tool ran"));
        // The date and time tool: a stub that leaves a file behind (no shell).
        ASSERT_TRUE(ini::writeString(dir.filePath(s("qmplay.ini")), s("Linux"), s("DateTimeTool"),
                                     s("touch \"") + marker + s("\"")));
        sys().Sys_WorkMode = 1;
        lang().Sys_LangNo = 1;
        lang().Sys_LangKey = s("01");
        mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[1];
        r.Name = s("A");
        r.Width = 640;
        r.Height = 480;
        mdi = std::make_unique<QM__MDI>();
        mdi->Hooks_Install();
        mdi->StatusBarList_Info();
        mdi->I_SYS_Use_Click(3);
        mdi->resize(1000, 700);
        mdi->show();
        ModeTime_Install(*mdi);
        mainwin::fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            messages.push_back(t + s("|") + title);
        };
        makeScreen(3);
    }
    void TearDown() override
    {
        mdi.reset();
        ModeTimeTest::TearDown();
    }
    QM_Opt_ModeTime *dialog() const { return modeTime().window; }
    // Chooses entry `to` of a closed list with the keyboard, from its present entry.
    static void choose(QComboBox *c, int to)
    {
        c->setFocus();
        int from = c->currentIndex();
        if (from < 0) {
            QTest::keyClick(c, Qt::Key_Home);
            from = c->currentIndex();
        }
        for (int i = from; i < to; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        for (int i = from; i > to; --i)
            QTest::keyClick(c, Qt::Key_Up);
    }
    static bool waitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(50);
        return done();
    }

    QTemporaryDir dir;
    QString marker;
    std::unique_ptr<QM__MDI> mdi;
};

TEST_F(ModeTimeWindowTest, OperatorSchedulesAPageAndSetsTheClock)
{
    mainwin::Menus &m = mdi->menus();
    clock::useVirtualClock(1000);
    clock::setVirtualWallTime(QDateTime(QDate(2024, 1, 15), QTime(8, 30, 5)));
    layout().Cur_Page = 2;

    // The edit menu's entry opens the dialog on page 2.
    m.click(s("I_EDIT"), 12);
    QM_Opt_ModeTime *d = dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    EXPECT_EQ(d->parentWidget(), mdi.get());
    EXPECT_EQ(mainwin::view().ModeTime_Shown, 1);
    EXPECT_TRUE(d->TimerMode()->isActive());
    EXPECT_FALSE(d->FrameNo()->isVisible());
    EXPECT_EQ(d->ComboMode()->count(), 7);
    EXPECT_TRUE(d->windowTitle().endsWith(s(" 08:30:05 Mon"))) << d->windowTitle().toStdString();
    EXPECT_EQ(d->SsPNo()->text(), s("state"));
    EXPECT_EQ(d->CheckNo(6)->text(), s("Sun"));
    EXPECT_EQ(d->ToolbarPlay_Button(3)->toolTip(), s("Open regulate time"));
    EXPECT_EQ(d->ToolbarPlay_Button(4)->toolTip(), s("help"));

    // "play" from 08:00 to 09:30, Monday and Sunday.
    choose(d->ComboMode(), 2);
    EXPECT_TRUE(d->FrameNo()->isVisible());
    choose(d->ComboNo(2), 9);
    choose(d->ComboNo(3), 1);
    choose(d->ComboNo(6), 10);
    choose(d->ComboNo(7), 31);
    QTest::mouseClick(d->CheckNo(0), Qt::LeftButton);
    QTest::mouseClick(d->CheckNo(6), Qt::LeftButton);
    EXPECT_EQ(timingColumns(info(2)), s("002        08090030065"));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    // The caption clock goes on with the wall clock.
    clock::advance(2000);
    d->TimerMode_Timer();
    EXPECT_TRUE(d->windowTitle().endsWith(s(" 08:30:07 Mon"))) << d->windowTitle().toStdString();

    // Kept for the record of the run.
    const QString shots = s(QM_MODETIME_SHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(d->grab().save(shots + s("/modetime_dialog.png")));

    // Button 3 runs the main window's date and time command: the stub tool.
    QWidget *b3 = d->ToolbarPlay()->widgetForAction(d->ToolbarPlay_Button(3));
    ASSERT_NE(b3, nullptr);
    QTest::mouseClick(b3, Qt::LeftButton);
    EXPECT_TRUE(waitFor([this] { return QFile::exists(marker); }, 30000));
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    // The close box only hides it; the page operations menu shows it again on
    // the page now current, with its values.
    d->close();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mainwin::view().ModeTime_Shown, 0);
    EXPECT_FALSE(d->TimerMode()->isActive());
    layout().Cur_Page = 3;
    m.click(s("I_OPT_MODE"), 8);
    EXPECT_EQ(dialog(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->ComboMode()->currentIndex(), 0);
    EXPECT_FALSE(d->FrameNo()->isVisible());
    layout().Cur_Page = 2;
    m.click(s("I_OPT_MODE"), 8); // a second time: it closes
    EXPECT_FALSE(d->isVisible());
    m.click(s("I_OPT_MODE"), 8);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->ComboMode()->currentIndex(), 2);
    EXPECT_EQ(d->ComboNo(7)->currentText(), s("30"));
    EXPECT_TRUE(d->CheckNo(0)->isChecked());
    EXPECT_FALSE(d->CheckNo(1)->isChecked());
    EXPECT_TRUE(d->CheckNo(6)->isChecked());

    // Esc hides it as the close box does.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mainwin::view().ModeTime_Shown, 0);
}

TEST_F(ModeTimeWindowTest, MainWindowClosesItAndResetsItsList)
{
    mdi->menus().click(s("I_EDIT"), 12);
    QM_Opt_ModeTime *d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // An item added from the item tool bar closes it first.
    mdi->ToolbarTools_ButtonClick(1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mainwin::view().ModeTime_Shown, 0);

    // The screen list resets the state list: more pages show at the next load.
    mdi->menus().click(s("I_EDIT"), 12);
    EXPECT_EQ(d->ComboMode()->count(), 7);
    layout().Screen_PageCount(1) = 5;
    blankPage(layout().Page_Rec(9, 1), layout());
    mainwin::view().Opt_Caches_Reset();
    EXPECT_EQ(modeTime().ModeTime_ListPages, -1);
    mainwin::view().Page_Dialogs_Close();
    EXPECT_FALSE(d->isVisible());
    mdi->menus().click(s("I_EDIT"), 12);
    EXPECT_EQ(d->ComboMode()->count(), 9);

    // A language switch re-captions it and refills its list while shown: a
    // language library of the program's own texts.
    QByteArray lib;
    const QDir texts(s(":/qm/texts"));
    for (const QString &name : texts.entryList({s("texts-*.tsv")}, QDir::Files, QDir::Name)) {
        QFile f(texts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lib += f.readAll();
    }
    ASSERT_TRUE(QDir(dir.path()).mkpath(s("qmnet")));
    QFile out(dir.filePath(s("qmnet/qmplay.lang")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lib);
    out.close();
    sys().Sys_Started = -1;
    EXPECT_EQ(d->SsPNo()->text(), s("state"));
    EXPECT_EQ(d->ComboMode()->itemText(0), s("none"));
    QM_ProPlay_Lang_Set(2);
    ASSERT_EQ(lang().Sys_Lang[0], 2052);
    EXPECT_EQ(d->SsPNo()->text(), s("状态"));
    EXPECT_EQ(d->ComboMode()->itemText(0), s("无"));
    EXPECT_EQ(d->CheckNo(0)->text(), s("一"));
    EXPECT_TRUE(d->windowTitle().startsWith(s("页面定时设置  "))) << d->windowTitle().toStdString();
    EXPECT_EQ(mainwin::view().ModeTime_Shown, 1);
    EXPECT_EQ(sys().Sys_Loading, -1);

    // Hidden, it is re-captioned but stays hidden with its clock stopped.
    d->close();
    QM_ProPlay_Lang_Set(1);
    EXPECT_EQ(d->SsPNo()->text(), s("state"));
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->TimerMode()->isActive());
    EXPECT_EQ(mainwin::view().ModeTime_Shown, 0);
    mdi->menus().click(s("I_EDIT"), 12);
    EXPECT_EQ(d->ComboMode()->itemText(0), s("none"));
    EXPECT_EQ(sys().Sys_Loading, -1);
}

} // namespace
