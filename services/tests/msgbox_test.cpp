/*
 * Exercises the message box service, the command-line file name and the user check through their
 * replaceable hooks, so no real window opens. A test sets the shared state behind qm::msgBox() and
 * qm::sys(), makes a call, then compares what the hooks recorded with what the call left in that
 * state. The fixture installs only the hooks, so the checks count on the remaining state being at
 * its defaults when a test begins. Within a test the order of calls matters, because the box
 * count, caption and network text carry over from one call to the next.
 */
#include "services/msgbox.h"

#include "services/globals.h"
#include "services/lang.h"
#include "services/tests/printers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Shown {
    QString text, title;
    int32_t style;
};

// Records the boxes and the closing-timer arms instead of showing anything.
class MsgBoxTest : public ::testing::Test {
protected:
    // The hooks write into this fixture object. GoogleTest builds a new one for each test, so they
    // are installed again each time and the recordings start empty.
    void SetUp() override
    {
        qm::MsgBoxState &s = qm::msgBox();
        s.show = [this](const QString &text, const QString &title, int32_t style) {
            shown.push_back({text, title, style});
        };
        s.close = [this](const QString &title) { closed.push_back(title); };
        s.armTimer = [this](int32_t ms) { arms.push_back(ms); };
    }
    // Numbering needs both flags: with Play_Showing at 0 a box keeps its plain title. The work
    // mode then decides: 1 and 5 number their boxes, 4 does not.
    void playing(int32_t workMode)
    {
        qm::sys().Sys_WorkMode = workMode;
        qm::sys().Play_State = 1;
        qm::sys().Play_Showing = 1;
    }
    std::vector<Shown> shown;
    std::vector<QString> closed;
    // Intervals in milliseconds; 0 is recorded when the timer is switched off.
    std::vector<int32_t> arms;
};

TEST_F(MsgBoxTest, WhilePlayingThreeNumberedBoxesThenDropped)
{
    playing(1);
    QStringList titles;
    for (int i = 0; i < 6; ++i) {
        // A fresh string each round, because the call writes the number back into the caller's
        // title.
        QString title = QStringLiteral("Error Prompt");
        QM_ProPlay_MsgBox_Info(QStringLiteral("t%1").arg(i), MB_Warning, title);
        titles << title;
    }
    // Rounds 0 to 2 are shown, rounds 3 to 5 are dropped.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Error Prompt (1)"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Error Prompt (2)"));
    EXPECT_EQ(shown[2].title, QStringLiteral("Error Prompt (3)"));
    EXPECT_EQ(shown[2].text, QStringLiteral("t2"));
    EXPECT_EQ(shown[2].style, MB_Warning);
    // The caller's title gets the number even when the box is dropped; the count stops at 5.
    EXPECT_EQ(titles[3], QStringLiteral("Error Prompt (4)"));
    EXPECT_EQ(titles[4], QStringLiteral("Error Prompt (5)"));
    EXPECT_EQ(titles[5], QStringLiteral("Error Prompt (5)"));
    EXPECT_EQ(qm::msgBox().MsgBox_Count, 5);
    // Every call, dropped or not, re-arms the closing timer.
    EXPECT_EQ(arms, std::vector<int32_t>(6, 1000));
    // The caption stays that of the last box really shown; dropped boxes do not replace it.
    EXPECT_EQ(qm::msgBox().MsgBox_Caption, QStringLiteral("Error Prompt (3)"));
    EXPECT_TRUE(qm::sys().Net_Message.isEmpty());

    // A new play start resets the count.
    qm::msgBox().MsgBox_Count = 0;
    QM_ProPlay_MsgBox_Info(QStringLiteral("again"), MB_Plain, QStringLiteral("T"));
    EXPECT_EQ(shown.back().title, QStringLiteral("T (1)"));
}

TEST_F(MsgBoxTest, NotPlayingEveryBoxUnnumbered)
{
    qm::sys().Sys_WorkMode = 1;
    qm::msgBox().MsgBox_Seconds = 3;
    // Five calls exceed the limit of three that holds while playing, so five boxes prove the limit
    // is off here.
    for (int i = 0; i < 5; ++i)
        QM_ProPlay_MsgBox_Info(QStringLiteral("x"), MB_Information, QStringLiteral("Prompt Window"));
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[4].title, QStringLiteral("Prompt Window"));
    EXPECT_EQ(qm::msgBox().MsgBox_Count, 0);
    // The 3 seconds set above reach the timer as 3000 ms.
    EXPECT_EQ(arms.back(), 3000);

    // Playing inside the editor canvas (not in play-out windows): not numbered either.
    qm::sys().Play_State = 1;
    qm::sys().Play_Showing = 0;
    QM_ProPlay_MsgBox_Info(QStringLiteral("y"), MB_Plain, QStringLiteral("T"));
    EXPECT_EQ(shown.back().title, QStringLiteral("T"));
}

TEST_F(MsgBoxTest, NetworkProgramsMirrorToNetMessage)
{
    // The controller: nothing numbered or dropped while playing; every text mirrored.
    playing(4);
    for (int i = 0; i < 5; ++i)
        QM_ProPlay_MsgBox_Info(QStringLiteral("m%1").arg(i), MB_Plain, QStringLiteral("T"));
    EXPECT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.back().title, QStringLiteral("T"));
    // Each text replaces the one before, so only the last of m0 to m4 remains.
    EXPECT_EQ(qm::sys().Net_Message, QStringLiteral("m4"));

    // The receiver: mirrored and numbered.
    shown.clear();
    // The mode 4 boxes left the count at 0, so this first counted box gets number 1.
    playing(5);
    QM_ProPlay_MsgBox_Info(QStringLiteral("r"), MB_Plain, QStringLiteral("T"));
    EXPECT_EQ(qm::sys().Net_Message, QStringLiteral("r"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("T (1)"));
}

TEST_F(MsgBoxTest, NetworkCommandGoesToNetMessageOnly)
{
    for (int mode : {1, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        playing(mode);
        // With this source even mode 1, which otherwise leaves Net_Message empty, puts the text
        // there.
        qm::sys().Play_CmdSource = 1;
        QString title = QStringLiteral("T");
        QM_ProPlay_MsgBox_Info(QStringLiteral("cmd %1").arg(mode), MB_Warning, title);
        EXPECT_EQ(qm::sys().Net_Message, QStringLiteral("cmd %1").arg(mode));
        EXPECT_EQ(title, QStringLiteral("T"));
    }
    EXPECT_TRUE(shown.empty());
    // Unlike a box dropped for the limit, a network command does not arm the closing timer.
    EXPECT_TRUE(arms.empty());
    EXPECT_EQ(qm::msgBox().MsgBox_Count, 0);
}

TEST_F(MsgBoxTest, OffShowsNothingUntilTheTimerFires)
{
    qm::sys().Sys_WorkMode = 4;
    QM_ProPlay_MsgBox_Info(QStringLiteral("first"), MB_Plain, QStringLiteral("Box A"));
    qm::msgBox().MsgBox_Off = 1; // a distribution run
    QM_ProPlay_MsgBox_Info(QStringLiteral("during run"), MB_Plain, QStringLiteral("Box B"));
    // Both sizes still come from the first box: while MsgBox_Off is set, a call neither shows a
    // box nor arms the timer, yet mode 4 still mirrors its text.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(arms.size(), 1u);
    EXPECT_EQ(qm::sys().Net_Message, QStringLiteral("during run"));

    // Called directly instead of waiting. It closes the last shown box by title, disarms the timer
    // and clears MsgBox_Off.
    qm::QM_ProPlay_MsgBox_Timer();
    EXPECT_EQ(closed, std::vector<QString>{QStringLiteral("Box A")});
    EXPECT_EQ(arms.back(), 0);
    EXPECT_EQ(qm::msgBox().TimerMsgBox_Interval, 0);
    EXPECT_EQ(qm::msgBox().MsgBox_Off, 0);
}

// The show hook blocks in a nested event loop, so the call returns only if the timer fires inside
// that loop and reaches the close hook.
TEST_F(MsgBoxTest, OwnTimerClosesTheOpenBox)
{
    qm::msgBox().armTimer = nullptr; // no work window: the message box times itself
    // Lets the close hook reach the loop on the show hook's stack; it is null again once the loop
    // has ended, so a later close cannot touch a dead object.
    QEventLoop *open = nullptr;
    qm::msgBox().show = [&open](const QString &, const QString &, int32_t) {
        QEventLoop loop; // a modal box: events run under it
        open = &loop;
        QTimer::singleShot(5000, &loop, &QEventLoop::quit); // safety net
        loop.exec();
        open = nullptr;
    };
    qm::msgBox().close = [&](const QString &title) {
        closed.push_back(title);
        if (open)
            open->quit();
    };
    QElapsedTimer t;
    t.start();
    QM_ProPlay_MsgBox_Info(QStringLiteral("closes itself"), MB_Plain, QStringLiteral("Self"));
    EXPECT_EQ(closed, std::vector<QString>{QStringLiteral("Self")});
    // The safety net would need about 5000 ms, so finishing under 4000 shows that the close hook
    // ended the loop.
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(qm::msgBox().TimerMsgBox_Interval, 0);
}

TEST_F(MsgBoxTest, ErrorUsesTextOneAndWarningIcon)
{
    qm::Lang_SetOwnTable("1\tError Prompt\t出错提示\t出錯提示\n");
    // With this code the first text column of row 1 becomes the title.
    qm::lang().Sys_Lang[0] = 1033;
    QM_ProPlay_MsgBox_Error(QStringLiteral("boom"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Error Prompt"));
    EXPECT_EQ(shown[0].style, MB_Warning);
}

// The file name is passed in and out: a non-empty command line replaces it after all double quotes
// are taken out, including inner ones, and an empty line leaves it alone.
TEST(CommandFileName, QuotesRemovedEmptyLineKeepsFile)
{
    struct Case {
        const char *name;
        QString line;
        QString expected;
    } cases[] = {
        {"QuotedPathWithSpaces", "\"/home/a b/show.zpp\"", "/home/a b/show.zpp"},
        {"InnerQuotesGoToo", "C:\\x\"y\".zpp", "C:\\xy.zpp"},
        {"EmptyKeepsOwnFile", "", "own.zpp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::msgBox().Command_Line = c.line;
        QString file = QStringLiteral("own.zpp");
        QM_ProPlay_Command_FileName(file);
        EXPECT_EQ(file, c.expected);
    }
}

TEST(PassUserCheck, AsksThroughTheInstalledWindow)
{
    qm::MsgBoxState &s = qm::msgBox();
    EXPECT_EQ(QM_ProPlay_PassUser_Check(), 0); // nothing to ask with: refused
    // This flag alone grants access, even with no window to ask.
    s.PassUser_NoPassword = true;
    EXPECT_EQ(QM_ProPlay_PassUser_Check(), 1);

    int toolbarOn = 0;
    // Starting at -1 makes the expected level 0 proof that the hook was really called.
    int16_t gotLevel = -1, gotAction = -1;
    int16_t answer = 0;
    s.PassUser_NoPassword = false;
    s.PassUser_ToolbarOn = [&toolbarOn] { ++toolbarOn; };
    // Reads the answer by reference, so changing the variable later changes the reply without
    // installing the hook again.
    s.PassUser_Ask = [&](int16_t level, int16_t action) -> int16_t {
        gotLevel = level;
        gotAction = action;
        return answer;
    };
    EXPECT_EQ(QM_ProPlay_PassUser_Check(), 0);
    // A refusal leaves the toolbar hook uncalled; only the accepted answer below runs it, once.
    EXPECT_EQ(toolbarOn, 0);
    EXPECT_EQ(gotLevel, 0);
    EXPECT_EQ(gotAction, 2);
    answer = 1;
    EXPECT_EQ(QM_ProPlay_PassUser_Check(), 1);
    EXPECT_EQ(toolbarOn, 1);
}

} // namespace
