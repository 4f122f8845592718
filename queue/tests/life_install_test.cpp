// The queue player's hooks in the rooms below: each pass end counted once
// whichever of the queue and the play clock was installed first, the
// program's exit through the queue manager, the current document in the
// queue manager's status bar, its screen list following the main window's.

#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/playclock.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "queue/install.h"
#include "queue/life.h"
#include "queue/queuestate.h"
#include "services/globals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::queue;

namespace {

TEST(QueueInstall, EachPassEndCountsOnceWhateverTheOrder)
{
    struct Case {
        const char *name;
        bool clockFirst;
        int installs; // Queue_Install calls
    };
    const Case cases[] = {
        {"play clock first", true, 1},
        {"queue first", false, 1},
        {"queue installed twice", false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        sys().Sys_WorkMode = 3;
        layout().Screen_Count = 1;
        if (c.clockFirst)
            mainwin::PlayClock_Install();
        for (int i = 0; i < c.installs; ++i)
            Queue_Install();
        if (!c.clockFirst)
            mainwin::PlayClock_Install();
        QueueState &q = queueState();
        Queue_Playing() = 1;
        q.Queue_Mode[1] = 0;
        q.Queue_CountLeft[1] = 3;
        const auto &passEnd = play::playState().hooks.Run_PassEnd;
        ASSERT_TRUE(passEnd);
        EXPECT_FALSE(passEnd(1));
        EXPECT_EQ(q.Queue_CountLeft[1], 2);
        EXPECT_FALSE(passEnd(1));
        EXPECT_TRUE(passEnd(1)); // the third pass ends the entry
        EXPECT_EQ(q.Queue_CountLeft[1], 0);
    }
}

TEST(QueueInstall, ExitStatusBarAndScreenListGoToTheQueueManager)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    mainwin::startup().Sys_AppPath = dir.path() + u'/';
    sys().Sys_WorkMode = 3;
    QStringList calls;
    life().window.Screen_Add = [&](int16_t mode) { calls << QStringLiteral("screens %1").arg(mode); };
    life().window.Tray_Remove = [&] { calls << QStringLiteral("tray remove"); };
    life().hooks.MainWindow_Exit = [&] {
        calls << QStringLiteral("main exit");
        return true;
    };
    queueState().view.Status_Panel = [&](int16_t panel, const QString &text) {
        calls << QStringLiteral("panel %1 %2").arg(panel).arg(text);
    };
    Queue_Install();
    layoutHooks().StatusBar_Document(QStringLiteral("/p/a.zpp"));
    mainwin::view().Screen_Add_Others(1);
    // The engine's exit (a timed power-off, cause 10) asks nothing and ends
    // through the queue manager's exit.
    mainwin::exitState().Sys_ExitAction = 10;
    play::playState().hooks.Exit_Program();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("panel 2 /p/a.zpp"), QStringLiteral("screens 1"),
                                  QStringLiteral("tray remove"), QStringLiteral("main exit")}));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("qmfile.cfg"))));
}

TEST(QueueInstall, AStartUpThatEndsTheProgramEndsTheLoad)
{
    sys().Sys_WorkMode = 0;
    QStringList calls;
    life().hooks.MainWindow_Load = [&] {
        calls << QStringLiteral("main load");
        return false;
    };
    life().window.Tray_Add = [&](const QString &) { calls << QStringLiteral("tray add"); };
    life().window.TimerFile_Enable = [&](bool) { calls << QStringLiteral("timer"); };
    EXPECT_FALSE(Form_Load());
    EXPECT_EQ(sys().Sys_WorkMode, 3);
    EXPECT_EQ(calls, QStringList{QStringLiteral("main load")});
}

} // namespace
