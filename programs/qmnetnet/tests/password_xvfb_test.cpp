// The real receiver on a virtual X display, the operator at its menu and at
// its password prompt (xdotool): with a first-level password in the users
// file the groups item and the network configuration item open their dialog
// only after the right answer, a wrong one opens nothing; without a password
// the prompt takes the empty boxes.
#include "admin/users.h"
#include "admin/tests/userfile.h"
#include "mainwin/startup.h"
#include "net/controller/tests/e2e_fixture.h"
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

struct ReceiverPassword : ::testing::Test {
    QTemporaryDir dir;
    test::VirtualDisplay x;
    QString xdotool;
    QProcessEnvironment env;
    Receiver rx;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        xdotool = QStandardPaths::findExecutable(s("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) drives the receiver";
        rx.setUp(dir.path() + s("/rx"));
        if (HasFatalFailure())
            return;
        rx.envExtra = {s("DISPLAY=") + x.display(), s("QT_QPA_PLATFORM=xcb")};
        env = x.environment();
    }
    void TearDown() override
    {
        // SIGTERM ends the receiver without questions.
        rx.stop();
    }

    // The users file of the receiver's folder: user 0 (no name), with the
    // first-level password when one is given (hashed with low limits).
    void writeUsers(const QString &password)
    {
        ASSERT_TRUE(test::writeUsersFile(rx.folder, password));
    }

    // The ids of the visible windows titled `title` (no waiting).
    QString visible(const QString &title) const
    {
        return test::runTool(xdotool, {s("search"), s("--onlyvisible"), s("--name"), u'^' + title + u'$'},
                             env)
            .trimmed();
    }
    // The receiver's menu, from its button at the window's top left, then
    // the item `downs` places down (2 the groups, 3 the network configuration).
    void menuItem(int downs)
    {
        QString id;
        ASSERT_TRUE(waitFor(
            [&] {
                id = test::runTool(xdotool, {s("search"), s("--onlyvisible"), s("--name"), u'^' + t(2891)},
                                   env)
                         .trimmed()
                         .section(u'\n', -1);
                return !id.isEmpty();
            },
            20000))
            << "the receiver window did not show";
        test::runTool(xdotool,
                      {s("mousemove"), s("--sync"), s("--window"), id, s("20"), s("14"), s("click"), s("1")},
                      env);
        QThread::msleep(500);
        QStringList keys{s("key"), s("--delay"), s("150")};
        for (int i = 0; i < downs; ++i)
            keys << s("Down");
        keys << s("Return");
        test::runTool(xdotool, keys, env);
    }
};

TEST_F(ReceiverPassword, ProtectedItemsOpenOnlyAfterTheRightPassword)
{
    if (HasFatalFailure())
        return;
    const QString prompt = t(50);
    struct Case {
        const char *name;
        int downs;          // the menu item
        const char *dialog; // ... and the dialog it opens
        int title;
    } items[] = {
        {"groups", 2, "groups", 2850},
        {"network configuration", 3, "configuration", 2950},
    };
    writeUsers(s("2468"));
    rx.start();
    if (HasFatalFailure())
        return;
    for (const Case &c : items) {
        SCOPED_TRACE(c.name);
        // A wrong answer: its refusal, then Cancel; nothing opens.
        menuItem(c.downs);
        ASSERT_TRUE(test::answerPrompt(xdotool, env, s("1111"), {s("Return")}, prompt)) << "no prompt";
        ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Return")}, t(7))) << "no refusal";
        ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Escape")}, prompt));
        ASSERT_TRUE(waitFor([&] { return visible(prompt).isEmpty(); }, 20000)) << "the prompt stayed";
        QThread::msleep(1500);
        EXPECT_TRUE(visible(t(c.title)).isEmpty())
            << "the " << c.dialog << " dialog opened after the refusal";
        ASSERT_EQ(rx.proc.state(), QProcess::Running);

        // The right answer opens the dialog; Escape closes it again.
        menuItem(c.downs);
        ASSERT_TRUE(test::answerPrompt(xdotool, env, s("2468"), {s("Return")}, prompt)) << "no prompt";
        ASSERT_TRUE(waitFor([&] { return !visible(t(c.title)).isEmpty(); }, 20000))
            << "no " << c.dialog << " dialog";
        ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Escape")}, t(c.title)));
        ASSERT_TRUE(waitFor([&] { return visible(t(c.title)).isEmpty(); }, 20000));
    }
}

TEST_F(ReceiverPassword, WithoutAPasswordTheEmptyBoxesOpenTheItem)
{
    if (HasFatalFailure())
        return;
    writeUsers(QString());
    rx.start();
    if (HasFatalFailure())
        return;
    menuItem(2);
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Return")}, t(50))) << "no prompt";
    ASSERT_TRUE(waitFor([&] { return !visible(t(2850)).isEmpty(); }, 20000)) << "no groups dialog";
}

} // namespace
