// The queue-calling console's window on the offscreen platform: it opens at
// its default place with the fields in use, the tool bar's tools menu entry
// opens it through the main window's chain, keys typed into a field reach
// the INI file on Enter, and the close is refused while the screens play.

#include "consoles/install.h"
#include "consoles/queuecall.h"
#include "consoles/queuecall_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/textfields.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Opens the real console window, drives it with simulated keys, moves and closes, and checks the
// INI file and the configuration behind it. QueueCall_ShowForm builds the window once and then
// hands back the same one; the main window reaches it through the hooks that QueueCall_Install
// sets. The place text is stored before a window exists, because the window takes its field count
// and INI source from it on opening. The steps of a test build on each other through the shared
// window and play flags.
class QueueCallWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A full path, so no screen folder has to be set up.
        ini = dir.path() + QStringLiteral("/calls.ini");
        path::setAppPath(dir.path() + u'/');
        // Only the count is stored. The blank Enter column acts like "0", so Enter moves on.
        QString pt(mainwin::Opt_PlaceText_Width, u' ');
        col::put(pt, QueueCall_CountCol, 2, QStringLiteral("02"));
        mainwin::cfg().Opt_PlaceText =
            pt + QueueCall_Source(ini, QStringLiteral("Queue"), QStringLiteral("No"));
    }
};

TEST_F(QueueCallWindow, OpensWithTheFieldsInUseAndWritesOnEnter)
{
    QM__PlayNumber *w = QueueCall_ShowForm(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QueueCall_ShowForm(nullptr), w) << "kept loaded";
    EXPECT_EQ(mainwin::cfg().Opt_PlayShow[2], 1);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // No place was stored, so the default applies; qRound handles an odd difference in width.
    EXPECT_EQ(w->pos(), QPoint(qRound((screen.width() - QueueCall_Width) / 2.0),
                               screen.height() - QueueCall_Height - 50));
    EXPECT_EQ(w->size(), QSize(QueueCall_Width, QueueCall_Height));
    for (int i = 0; i < QueueCall_Fields; ++i) {
        EXPECT_EQ(w->TextNo(i)->isVisible(), i < 3) << i;
        // Labels count from 1 and keys from 0: the field labelled NO.3 is written as No2.
        EXPECT_EQ(w->LabNo(i)->text(), QStringLiteral("NO.%1").arg(i + 1));
    }
    EXPECT_FALSE(w->FrameSet()->isVisible());
    EXPECT_EQ(w->TextMode(0)->text(), ini);

    w->activateWindow();
    // A widget has the focus only while its window is active, so hasFocus() below needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->TextNo(2)->setFocus();
    QTest::keyClicks(w->TextNo(2), QStringLiteral("C3"));
    QTest::keyClick(w->TextNo(2), Qt::Key_Return);
    EXPECT_EQ(ini::getString(ini, QStringLiteral("Queue"), QStringLiteral("No2")), QStringLiteral("C3"));
    EXPECT_TRUE(w->TextNo(0)->hasFocus()) << "Enter in the last field in use goes to NO.1";

    // A language switch empties the fields; the file keeps the values.
    sys().Sys_Started = -1;
    QM_ProPlay_Lang_Set(1);
    EXPECT_TRUE(w->TextNo(2)->text().isEmpty());
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(1760));
    EXPECT_EQ(ini::getString(ini, QStringLiteral("Queue"), QStringLiteral("No2")), QStringLiteral("C3"));

    // With the play flag set the close is refused and the window stays up.
    sys().Play_State = 1;
    w->close();
    EXPECT_TRUE(w->isVisible()) << "closed while playing";
    sys().Play_State = 0;
    w->move(100, 120);
    w->close();
    // Closing hides the window but does not delete it, so w can still be asked for its position.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(mainwin::cfg().Opt_PlayShow[2], 0);
    // Compared with the window's own position, since the platform may not place it exactly where
    // move() asked.
    EXPECT_EQ(mainwin::cfg().Opt_PlayLeft[2], w->pos().x());
    EXPECT_EQ(QueueCall_WindowPlace(), std::nullopt);
}

} // namespace

TEST_F(QueueCallWindow, ToolsEntryFourOpensItAndTheExitTakesItsPlace)
{
    QM__MDI mdi;
    std::vector<int16_t> earlier;
    // Set before the install, which puts its own handler in front and keeps this one behind it.
    // False means not handled.
    mdi.Command_Later = [&](const char *array, int16_t index) {
        if (QByteArray(array) == "I_TOOLS")
            earlier.push_back(index);
        return false;
    };
    QueueCall_Install(mdi);
    // Checked with ASSERT because both are called below, and calling an empty std::function
    // throws.
    ASSERT_TRUE(mainwin::laterHooks().QueueCall_Place);
    ASSERT_TRUE(mainwin::timerHooks().QueueCall_Open);
    EXPECT_EQ(mainwin::laterHooks().QueueCall_Place(), std::nullopt) << "not open yet";

    mdi.I_TOOLS_Click(4);
    QM__PlayNumber *w = queueCallWindow().window;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &mdi);
    // Entry 3 is not the console's, so the call goes to the earlier handler and its false comes
    // back.
    EXPECT_FALSE(mdi.Command_Later("I_TOOLS", 3));
    // The list holds no 4: the console took that entry itself and did not pass it on.
    EXPECT_EQ(earlier, std::vector<int16_t>{3}) << "the earlier chain keeps the other entries";
    w->move(210, 330);
    EXPECT_EQ(mainwin::laterHooks().QueueCall_Place(), QPoint(210, 330));
    w->showMinimized();
    EXPECT_EQ(mainwin::laterHooks().QueueCall_Place(), std::nullopt) << "minimised: the stored place stays";
    // Opening again restores the same minimised window instead of making a second one.
    mainwin::timerHooks().QueueCall_Open();
    EXPECT_EQ(queueCallWindow().window, w);
    EXPECT_FALSE(w->isMinimized());
    // Deleting a child takes it off its parent's list, so mdi does not delete it again.
    delete w;
}
