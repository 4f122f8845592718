// The stage-text console's window on the offscreen platform, without the
// main window: its start from the settings file, its place, the fold-out
// frames and the close that goes to the exit command.

#include "consoles/consoleframe.h"
#include "consoles/consoleframe_ui.h"
#include "consoles/textconsole.h"
#include "consoles/textconsole_ui.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/startup.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Runs a real console window against a settings file in a temporary directory. A test may call
// writeSettings first, then load(), which creates the window, loads its form and lets the waiting
// events run. After that it works the controls and reads the results from the widgets, from the
// shared global state and from the stored file. Message boxes and the exit hook are caught in the
// fixture, so no dialog blocks a test and the exit command can be counted.
struct WindowFixture : ::testing::Test {
    QTemporaryDir dir;
    QStringList boxes;
    int exits = 0;
    QM__PlayText *w = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Both paths lead into the temporary directory, so the qmtext.cfg written there is the one
        // the console loads and later stores.
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        mainwin::startup().Sys_FilePath = dir.path() + u'/';
        // The title goes in front of the text, which lets a test check it with startsWith.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) { boxes << title + u'|' + text; };
        layout().Screen_Count = 1;
        layout().Cur_Screen = 1;
        // The main window has started: the console's load goes on from its step 2.
        sys().Sys_WorkMode = 9;
        TextConsole_Frame().hooks.Main_Exit = [this] { ++exits; };
    }

    // A test that fails before load() leaves w null, and delete does nothing then.
    void TearDown() override { delete w; }

    void writeSettings(const QString &settings)
    {
        ConsoleCfg c;
        c.settings = settings;
        // The quotes test the file's escaping: they are stored as the character 0x1F and come back
        // as quotes on loading.
        c.memo = QStringLiteral("kept \"as is\"");
        ASSERT_TRUE(test::writeFile(dir.path() + QStringLiteral("/qmtext.cfg"),
                                    Console_Cfg_Format(c, QStringLiteral(", PlayText"), QStringLiteral("p"),
                                                       QStringLiteral("v"), QDate(2024, 1, 2))));
    }

    void load()
    {
        w = new QM__PlayText(nullptr);
        // A failed ASSERT leaves only load(), not the test that called it.
        ASSERT_TRUE(w->Form_Load());
        QApplication::processEvents();
    }
};

// Builds the settings line from 1-based columns: the place in 1 to 20, the rest from 21 on. The
// place is four numbers of five digits, width, height, left and top, so 00500 00400 00300 00200 is
// a 500 x 400 window at 300, 200.
QString settings(const QString &place, const QString &rest)
{
    QString s(Console_Columns, u' ');
    col::put(s, 1, 20, place);
    col::put(s, 21, rest.size(), rest);
    return s;
}

} // namespace

TEST_F(WindowFixture, StartsFromItsSettingsAtItsPlace)
{
    // From column 21 on, "1220" reads as lock on, level 2, mode 2 and a first points digit of 0.
    writeSettings(settings(QStringLiteral("00500004000030000200"), QStringLiteral("1220")));
    load();
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
    EXPECT_EQ(w->pos(), QPoint(300, 200));
    EXPECT_EQ(w->size(), QSize(500, 400));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(1701));
    // Lock, level, mode 2 and its controls.
    EXPECT_TRUE(w->Frame().CheckSet()->isChecked());
    EXPECT_TRUE(w->Frame().OptSet(2)->isChecked());
    EXPECT_EQ(sys().Sys_EditLevel[0], 2);
    EXPECT_TRUE(w->OptWork(2)->isChecked());
    EXPECT_FALSE(w->ToolbarMenu_Button(2)->isEnabled());
    EXPECT_FALSE(w->ToolbarMenu_Button(3)->isEnabled());
    EXPECT_TRUE(w->ToolbarMenu_Button(4)->isEnabled());
    EXPECT_FALSE(w->ComboWork()->isHidden());
    // Entry 0 is a word from the language table and entry 30 is "300"; only the count and these
    // two ends are checked.
    ASSERT_EQ(w->ComboWork()->count(), 31);
    EXPECT_EQ(w->ComboWork()->itemText(0), QM_ProPlay_Lang_Text(539));
    EXPECT_EQ(w->ComboWork()->itemText(30), QStringLiteral("300"));
    EXPECT_EQ(textDraw().Text_PageTableState, 2);
    // At -1 the filling of the controls is over. With 0 left here, a click on a mode option would
    // change nothing.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(sys().Sys_Started, 0);
    EXPECT_EQ(textConsole().Opt_TextConsoleMemo, QStringLiteral("kept \"as is\""));
    // Both frames hidden at 8, 40.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(w->Frame().FrameMode(i)->isHidden()) << i;
        EXPECT_EQ(w->Frame().FrameMode(i)->pos(), QPoint(8, 40)) << i;
    }
}

TEST_F(WindowFixture, WithoutSettingsComesUpSmallWhereTheDesignedWindowWouldBeCentred)
{
    load();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).startsWith(QM_ProPlay_Lang_Text(223)));
    const QSize display = QGuiApplication::primaryScreen()->geometry().size();
    // The corner is worked out from the design size although the window opens at its minimum size,
    // so the small window itself is not centred.
    EXPECT_EQ(w->pos(), QPoint((display.width() - TextConsole_DesignSize.width()) / 2,
                               (display.height() - TextConsole_DesignSize.height()) / 2));
    EXPECT_EQ(w->size(), TextConsole_MinSize);
    EXPECT_FALSE(w->Frame().CheckSet()->isChecked());
    EXPECT_TRUE(w->Frame().OptSet(0)->isChecked());
    EXPECT_TRUE(w->OptWork(0)->isChecked());
    EXPECT_TRUE(w->ComboWork()->isHidden());
}

TEST_F(WindowFixture, FramesFoldOutAndInFromEveryControl)
{
    writeSettings(settings(QStringLiteral("00500004000030000200"), QStringLiteral("0000")));
    load();
    QGroupBox *set = w->Frame().FrameMode(0);
    QGroupBox *files = w->Frame().FrameMode(1);
    // The first digit stands for the settings frame, the second for the files frame. isHidden asks
    // for each frame's own state, whatever its parent's is.
    auto shown = [&] { return QStringLiteral("%1%2").arg(!set->isHidden()).arg(!files->isHidden()); };
    w->ToolbarMenu_Button(1)->trigger();
    EXPECT_EQ(shown(), QStringLiteral("01"));
    // Opening the settings frame closes the files frame, so "01" turns into "10" and not "11".
    w->ToolbarMenu_Button(8)->trigger();
    EXPECT_EQ(shown(), QStringLiteral("10"));
    // A right click, a left double click near the top edge and the frame's own button are three
    // ways to fold a frame in.
    QTest::mouseClick(set, Qt::RightButton, {}, QPoint(100, 5));
    EXPECT_EQ(shown(), QStringLiteral("00"));
    w->ToolbarMenu_Button(1)->trigger();
    QTest::mouseDClick(files, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(shown(), QStringLiteral("00"));
    w->ToolbarMenu_Button(8)->trigger();
    w->Frame().SSCmdNo(0)->click();
    EXPECT_EQ(shown(), QStringLiteral("00"));
    // The settings frame's controls write their columns at once.
    w->ToolbarMenu_Button(8)->trigger();
    w->Frame().CheckSet()->click();
    w->Frame().OptSet(1)->click();
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 21, 2), QStringLiteral("11"));
    EXPECT_EQ(sys().Sys_EditLevel[0], 1);
    w->OptWork(3)->click();
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 23, 1), QStringLiteral("3"));
    EXPECT_FALSE(w->ComboWork()->isHidden());
    w->ComboWork()->setEditText(QStringLiteral("42.6"));
    // Return commits the typed text: 42.6 is rounded to 43 and padded to the five columns from 24
    // on.
    QTest::keyClick(w->ComboWork(), Qt::Key_Return);
    EXPECT_EQ(col::get(textDraw().Opt_TextConsole, 24, 5), QStringLiteral("00043"));
}

TEST_F(WindowFixture, CloseGoesToTheExitCommandAndTheExitStoresThePlace)
{
    writeSettings(settings(QStringLiteral("00500004000030000200"), QStringLiteral("0000")));
    load();
    // close() returns false because the window refuses the close event and hands the request to
    // the exit hook instead.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(exits, 1);
    w->move(310, 220);
    w->resize(600, 450);
    QApplication::processEvents();
    // The hook only counts here, so the exit command is called directly; it stores the moved and
    // resized place.
    QM__PlayText_IDD_EXIT_Click();
    const QByteArray saved = test::readFile(dir.path() + QStringLiteral("/qmtext.cfg"));
    EXPECT_TRUE(saved.contains("00600004500031000220")) << saved.toStdString();
    // The literal is split after \x1f because a hex escape takes in every hex digit that follows,
    // and the "a" of "as" is one.
    EXPECT_TRUE(saved.contains("kept \x1f" "as is\x1f")) << saved.toStdString();
}
