// The receiver window on a virtual X display, driven as an operator does:
// the menu popped up and its items chosen by keys and clicks, the close box,
// the status label fed by the state timer. Screenshots by qm_xshot.
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"
#include "net/link/receiver_install.h"
#include "mainwin/variant.h"
#include "net/link/netnet_ui.h"
#include "net/link/receiver.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

void shot(const QString &name)
{
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    const QString file = QStringLiteral(QM_XVFB_SHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_EQ(QProcess::execute(QStringLiteral(QM_XSHOT), {file}), 0);
    EXPECT_TRUE(QFile::exists(file));
}

// Runs the event loop until pred holds or ms pass; whether it held.
bool waitUntil(const std::function<bool()> &pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QTest::qWait(20);
    return pred();
}

// Waits until a pop-up menu shows and returns it.
QMenu *waitPopup()
{
    QMenu *m = nullptr;
    for (int i = 0; i < 100 && !m; ++i) {
        QTest::qWait(50);
        m = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    }
    return m;
}

class ReceiverWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        window = std::make_unique<QM_ZNetNet>();
        NetNet_Ui_Install(*window);
        ReceiverHooks &h = receiver().hooks;
        h.Groups_Show = [this] { calls << QStringLiteral("groups"); };
        h.Link_Stop = [this] { calls << QStringLiteral("linkstop"); };
        h.Listen_Check = [this] { calls << QStringLiteral("listen"); };
        h.Help_Show = [this](const QString &t) { calls << QStringLiteral("help ") + t.left(11); };
        h.Program_Start = [](const QString &) -> int64_t { return 0; };
        h.Main_Exit = [this] { calls << QStringLiteral("main exit"); };
        msgBox().PassUser_Ask = [](int16_t, int16_t) -> int16_t { return 1; };
    }
    void TearDown() override { window.reset(); }

    // Pops the menu up from its button as the operator clicks it.
    QMenu *popMenu()
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // As the tray icon pops it up at the pointer.
        window->CM_FILE()->popup(window->MenuButton()->mapToGlobal(QPoint(0, window->MenuButton()->height())));
        return waitPopup();
    }

    QTemporaryDir dir;
    std::unique_ptr<QM_ZNetNet> window;
    QStringList calls;
};

TEST_F(ReceiverWindow, StartsShownWithoutANotificationAreaAndShowsTheStatus)
{
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()); // a bare X server has none
    Receiver_Start();
    window->Form_Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_FALSE(window->TrayUsed());
    EXPECT_EQ(window->size(), QSize(300, 133));
    EXPECT_EQ(window->windowTitle(), QM_ProPlay_Lang_Text(2891) + mainwin::Sys_BuildDate());
    EXPECT_EQ(window->MenuButton()->text(), QM_ProPlay_Lang_Text(2892));
    // The state timer puts the status text into the label and checks the sockets.
    sys().Net_Message = QStringLiteral("(12:00:00) listening");
    EXPECT_TRUE(waitUntil([&] { return window->LabInfo()->text() == QStringLiteral("(12:00:00) listening"); }));
    EXPECT_TRUE(calls.contains(QStringLiteral("listen")));
    shot(QStringLiteral("receiver_window"));
}

TEST_F(ReceiverWindow, MenuShowsItsItemsAndTicks)
{
    Receiver_Start();
    window->Form_Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QMenu *menu = popMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, window->CM_FILE());
    QStringList shown;
    for (QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    EXPECT_EQ(shown, (QStringList{QM_ProPlay_Lang_Text(2894), QM_ProPlay_Lang_Text(2708), QM_ProPlay_Lang_Text(2709),
                                  QM_ProPlay_Lang_Text(124), QM_ProPlay_Lang_Text(135), QM_ProPlay_Lang_Text(136),
                                  QM_ProPlay_Lang_Text(81), QM_ProPlay_Lang_Text(109)}));
    EXPECT_TRUE(window->IDD_FILE_Play(1)->isChecked());
    EXPECT_FALSE(window->IDD_FILE_Play(0)->isChecked());
    EXPECT_TRUE(window->I_HELP_Language(lang().Sys_LangNo)->isChecked());
    shot(QStringLiteral("receiver_menu"));
    menu->close();

    // The window's menu button pops up the same menu.
    QMenu *fromButton = nullptr;
    QTimer::singleShot(300, window.get(), [&] {
        fromButton = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (fromButton)
            fromButton->close();
    });
    QTest::mouseClick(window->MenuButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return fromButton != nullptr; }));
    EXPECT_EQ(fromButton, window->CM_FILE());
}

TEST_F(ReceiverWindow, ChoosingItemsByKeysRunsTheirCommands)
{
    Receiver_Start();
    window->Form_Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Team setup: the third item, by arrow keys and Enter.
    QMenu *menu = popMenu();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Down); // show software
    QTest::keyClick(menu, Qt::Key_Down); // team setup (the hidden user item is passed over)
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !calls.filter(QStringLiteral("groups")).isEmpty(); }));
    EXPECT_EQ(calls.filter(QStringLiteral("listen")).size(), calls.size() - 2);
    calls.removeAll(QStringLiteral("listen"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("linkstop"), QStringLiteral("groups")}));

    // Help by a click on its item.
    calls.clear();
    menu = popMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window->IDD_FILE(9)).center());
    EXPECT_TRUE(waitUntil([&] { return calls.contains(QStringLiteral("help ") + QM_ProPlay_Lang_Text(10051).left(11)); }));

    // Show software hides the shown window.
    menu = popMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window->IDD_FILE(0)).center());
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    Receiver_MenuClick(receiver_item::Show);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ReceiverWindow, CloseBoxOnlyHidesAndExitRemovesTheWindowsPart)
{
    Receiver_Start();
    window->Form_Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(receiver().Exited);
    // The exit from the menu's last item.
    QMenu *menu = (window->show(), popMenu());
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(window->IDD_FILE(12)).center());
    EXPECT_TRUE(waitUntil([&] { return calls.contains(QStringLiteral("main exit")); }));
    EXPECT_TRUE(receiver().Exited);
}

TEST_F(ReceiverWindow, PlayPropertyTicksTurnOver)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    Receiver_Start();
    window->Form_Start();
    window->IDD_FILE_Play(0)->trigger();
    EXPECT_TRUE(window->IDD_FILE_Play(0)->isChecked());
    EXPECT_EQ(receiver().Opt_RunAtStart, 1);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/autostart/QmNetNet.desktop")));
    window->IDD_FILE_Play(0)->trigger();
    EXPECT_FALSE(window->IDD_FILE_Play(0)->isChecked());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/autostart/QmNetNet.desktop")));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(ReceiverWindow, MainWindowPlayItemsFiveAndSixReachTheReceiverMenu)
{
    sys().Sys_WorkMode = 5;
    QM__MDI mdi;
    Receiver_Install(mdi);
    int screensCalls = 0;
    receiver().hooks.Screens_ShowHide = [&] { ++screensCalls; };
    window->Form_Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    mdi.I_PLAY_Click(6); // the receiver's window
    EXPECT_FALSE(window->isVisible());
    mdi.I_PLAY_Click(6);
    EXPECT_TRUE(window->isVisible());
    mdi.I_PLAY_Click(5); // the play-out windows
    EXPECT_EQ(screensCalls, 1);
    // Outside work mode 5 the items are the main window's own.
    sys().Sys_WorkMode = 1;
    mdi.I_PLAY_Click(6);
    mdi.I_PLAY_Click(5);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(screensCalls, 1);
}

} // namespace
