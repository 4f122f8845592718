// The controller's operator checks in the real qmnetctl on a virtual X
// display, the operator answering the password prompt (xdotool): with a
// first-level password in the users file the start asks it, and the groups
// dialog of the work menu opens only after the right answer (a wrong one is
// refused and nothing opens).
#include "admin/users.h"
#include "admin/tests/userfile.h"
#include "mainwin/startup.h"
#include "net/controller/tests/window_fixture.h"
#include "platform/context.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include <QStandardPaths>

using namespace qm;
using namespace qm::test::e2e;

namespace {

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

struct ControllerPassword : ControllerOnDisplay {
    // The users file of the controller's folder: user 0 (no name) with the
    // first-level password (hashed with low limits, as they are stored).
    void writeUsers(const QString &password)
    {
        ASSERT_TRUE(test::writeUsersFile(ctl, password));
    }

    void startOnDisplay()
    {
        displayEnv();
        launch();
    }
    // The title of the modal window the report names, empty with none.
    QString modal() const
    {
        for (const QString &l : QString::fromUtf8(readAll(report)).split(u'\n'))
            if (l.startsWith(s("Modal ")))
                return l.mid(6);
        return {};
    }
    void clickOn(const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return line(name).size() == 5; }, 20000)) << "no place reported for "
                                                                              << name.toStdString();
        ASSERT_TRUE(test::clickAt(xdotool, env, test::rectAt(line(name), 1).center())) << name.toStdString();
    }
    // The work menu's groups item, from the menu bar.
    void groupsItem()
    {
        const QString title = s("CM_MENU_0_Title");
        ASSERT_TRUE(waitFor([&] { return line(title).size() == 5; }, 20000)) << title.toStdString();
        const QPoint p = test::rectAt(line(title), 1).center();
        test::runTool(xdotool, {s("mousemove"), s("--sync"), QString::number(p.x()), QString::number(p.y()),
                                s("mousedown"), s("1"), s("sleep"), s("0.3"), s("mouseup"), s("1")}, env);
        clickOn(s("IDD_WORK_1_Item"));
    }
};

TEST_F(ControllerPassword, GroupsDialogOpensOnlyAfterTheRightPassword)
{
    if (HasFatalFailure())
        return;
    writeController(0, s("pw"));
    writeUsers(s("2468"));
    startOnDisplay();
    if (HasFatalFailure())
        return;
    const QString prompt = t(50);

    // The start asks the first-level password.
    ASSERT_TRUE(test::answerPrompt(xdotool, env, s("2468"), {s("Return")}, prompt)) << "no prompt at the start";
    ASSERT_TRUE(waitFor([&] { return line(s("CM_MENU_0_Title")).size() == 5 && modal().isEmpty(); }, 60000))
        << "the controller did not come up";

    // A wrong answer: its refusal, then Cancel; nothing opens.
    groupsItem();
    ASSERT_TRUE(test::answerPrompt(xdotool, env, s("1111"), {s("Return")}, prompt)) << "no prompt for the groups";
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Return")}, t(7))) << "no refusal";
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Escape")}, prompt));
    ASSERT_TRUE(waitFor([&] { return modal().isEmpty(); }, 20000)) << modal().toStdString();
    QThread::msleep(1500);
    EXPECT_EQ(modal(), QString()) << "something opened after the refusal";
    ASSERT_EQ(ctlProc.state(), QProcess::Running);

    // The right answer opens the groups dialog.
    groupsItem();
    ASSERT_TRUE(test::answerPrompt(xdotool, env, s("2468"), {s("Return")}, prompt)) << "no prompt for the groups";
    ASSERT_TRUE(waitFor([&] { return modal() == t(2850); }, 20000)) << "no groups dialog: " << modal().toStdString();
}

} // namespace
