// The users window on a virtual X display, driven by an administrator's
// pointer and keys (xdotool): add a user, name it, give it a password and
// user 0 one, close with Escape; the file read back lets both log in.
#include "admin/users.h"
#include "admin/tests/users_xvfb.h"
#include "admin/userswin.h"

#include "mainwin/startup.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace qm::users;

namespace {

using test::waitUntil;

// Takes over the shared display fixture under a suite name of its own.
class UsersWindowOnXvfb : public test::UsersOnXvfb {};

TEST_F(UsersWindowOnXvfb, AddNamePasswordsAndClose)
{
    QM_PassUser &w = passUserWindow();
    bool acted = false;
    // A failed ASSERT returns only from the function it stands in, here this lambda. acted is set
    // at its very end and so tells the test whether every step went through.
    auto steps = [&] {
        // The keys go to the active window, so being visible is not enough.
        ASSERT_TRUE(waitUntil([&] { return w.isVisible() && w.isActiveWindow(); }));
        EXPECT_TRUE(w.LabOpen->isVisible());
        // An action has no place on the screen; the tool bar's button for it has.
        ASSERT_TRUE(click(w.ToolbarNo->widgetForAction(w.ToolButtons[0])));
        // xdotool may end before the window has handled the click, so the steps wait for the
        // result in the table before they go on.
        ASSERT_TRUE(waitUntil([] { return userState().EditLast == 1; }));
        ASSERT_TRUE(click(w.TextPath[0]));
        ASSERT_TRUE(keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
        ASSERT_TRUE(type(QStringLiteral("tom")));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        ASSERT_TRUE(waitUntil([] { return userName(userState().User_Rec[1]) == QStringLiteral("tom"); }));
        EXPECT_EQ(w.TreeViewUser->topLevelItem(1)->text(0), QStringLiteral("01tom"));
        ASSERT_TRUE(click(w.TextPath[1]));
        ASSERT_TRUE(type(QStringLiteral("t0m")));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        // User 0 has no password yet, so only tom's can make this true.
        ASSERT_TRUE(waitUntil([] { return passwordSet(0); }));
        // User 0's entry, then its first password.
        const QRect first = w.TreeViewUser->visualItemRect(w.TreeViewUser->topLevelItem(0));
        // The item's rectangle is in the coordinates of the viewport, not of the tree around it.
        const QPoint at = w.TreeViewUser->viewport()->mapToGlobal(first.center());
        ASSERT_TRUE(xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                         QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(waitUntil([] { return userState().EditUser == 0; }));
        ASSERT_TRUE(click(w.TextPath[1]));
        ASSERT_TRUE(type(QStringLiteral("r00t")));
        ASSERT_TRUE(keys({QStringLiteral("Return")}));
        // The note goes once user 0 has its password, so Escape cannot come before that is stored.
        ASSERT_TRUE(waitUntil([&] { return w.LabOpen->isHidden(); }));
        ASSERT_TRUE(keys({QStringLiteral("Escape")}));
        acted = true;
    };
    // LIST_UpDn_User blocks until the window is gone, so the steps run from a timer inside it.
    // Without the hide, a failed step would leave the test waiting there.
    QTimer::singleShot(0, [&] {
        steps();
        if (!acted)
            w.hide(); // a failed step ends the window
    });
    LIST_UpDn_User();
    ASSERT_TRUE(acted) << "the operator's steps failed";
    EXPECT_FALSE(w.isVisible());

    // The table in memory is dropped, so the logins below rest on the file.
    ctx().reset();
    mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
    Read_File_CFG();
    const QString today = QStringLiteral("2030-01-01");
    EXPECT_EQ(userState().User_Last, 1);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("t0m"), 0, 0, today), Code_Ok);
    EXPECT_EQ(checkUser(QString(), QStringLiteral("r00t"), 0, 1, today), Code_Ok);
    EXPECT_EQ(checkUser(QString(), QString(), 0, 0, today), Code_Wrong);
}

} // namespace
