// The password prompt on a virtual X display under an operator's pointer and
// keys (xdotool): the keypad and its clear key, OK with the right password, a
// wrong one that keeps the prompt open, and the change of one's own password,
// read back from the users file.
#include "admin/passprompt.h"
#include "admin/passprompt_ui.h"
#include "admin/users.h"
#include "admin/tests/users_xvfb.h"

#include "mainwin/startup.h"
#include "platform/context.h"
#include "services/lang.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace qm::users;

namespace {

using test::waitUntil;

// Drives the prompt with real pointer and key events, which arrive some time after they are sent.
// Each step therefore waits for its visible effect before the next one relies on it.
class PromptOnXvfb : public test::UsersOnXvfb {
protected:
    void SetUp() override
    {
        test::UsersOnXvfb::SetUp();
        // An ASSERT in the base SetUp returns from that function only, so its failure has to be
        // checked before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(addUser());
        UsersState &u = userState();
        // The added record is at index 1, and EditUser directs the following setUserText to it.
        u.EditUser = 1;
        ASSERT_TRUE(setUserText(0, QStringLiteral("tom")));
        setPassword(0, 0, QStringLiteral("900"));
        setPassword(1, 0, QStringLiteral("123"));
        setPassword(1, 1, QStringLiteral("456"));
        ASSERT_TRUE(Write_File_CFG());
        PassPrompt_Ui_Install(nullptr);
        prompt().notice = [this](const QString &text, int32_t) { notices << text; };
    }

    // Clicks the keypad keys named ('X': the clear key).
    bool keypad(QM_PassWord &w, const char *names)
    {
        // Stops at the first click that fails, so the caller's ASSERT ends the steps instead of
        // typing an incomplete number.
        for (const char *k = names; *k; ++k)
            if (!click(w.SSCmdNum[size_t(*k == 'X' ? 10 : *k - '0')]))
                return false;
        return true;
    }

    // Asks for level and action while steps drive the open prompt; a failed
    // step closes it. The answer.
    int16_t ask(int16_t level, int16_t action, const std::function<void(QM_PassWord &)> &steps)
    {
        // A failed ASSERT inside the steps leaves only the lambda. The steps set this flag as
        // their last act, and the test checks it to learn whether they all ran.
        acted = false;
        // Capturing by reference works because LIST_PassUser keeps this frame alive until the
        // prompt is closed.
        QTimer::singleShot(0, [&] {
            QM_PassWord &w = passWordWindow();
            // Being visible is not enough: typed keys go to the window that has the focus, so the
            // prompt must be active too.
            if (waitUntil([&] { return w.isVisible() && w.isActiveWindow(); }))
                steps(w);
            else
                ADD_FAILURE() << "the prompt did not come up";
            // Without this, steps that broke off early would leave LIST_PassUser waiting on an
            // open prompt.
            if (w.isVisible())
                w.hide();
        });
        return LIST_PassUser(level, action);
    }

    QStringList notices;
    bool acted = false;
};

TEST_F(PromptOnXvfb, KeypadWrongThenRightPassword)
{
    const int16_t answer = ask(0, 0, [&](QM_PassWord &w) {
        ASSERT_TRUE(click(w.ComboNo_0));
        ASSERT_TRUE(type(QStringLiteral("tom")));
        ASSERT_TRUE(waitUntil([&] { return w.ComboNo_0->currentText() == QStringLiteral("tom"); }));
        ASSERT_TRUE(keypad(w, "19"));
        ASSERT_TRUE(waitUntil([&] { return w.TextNo[0]->text() == QStringLiteral("19"); }));
        ASSERT_TRUE(keypad(w, "X"));
        ASSERT_TRUE(waitUntil([&] { return w.TextNo[0]->text().isEmpty(); }));
        // A wrong password: the prompt stays and says so.
        ASSERT_TRUE(keypad(w, "124"));
        ASSERT_TRUE(click(w.SSCmdOk[0]));
        // The message alone does not show that the check is over, so the wait also covers Busy
        // before more keys are sent.
        ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty() && !w.Busy; }));
        EXPECT_EQ(notices, QStringList{QM_ProPlay_Lang_Text(65)});
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(prompt().PassCode, Code_Wrong);
        EXPECT_EQ(userState().Cur_User, 0) << "nothing granted";
        // The leading clear key removes whatever the refused try left in the box, so it ends up
        // holding exactly "123".
        ASSERT_TRUE(keypad(w, "X123"));
        ASSERT_TRUE(waitUntil([&] { return w.TextNo[0]->text() == QStringLiteral("123"); }));
        ASSERT_TRUE(click(w.SSCmdOk[0]));
        ASSERT_TRUE(waitUntil([&] { return w.isHidden(); }));
        acted = true;
    });
    ASSERT_TRUE(acted) << "the operator's steps failed";
    EXPECT_EQ(answer, Code_Ok);
    // Still the one message from the wrong try: the right password raised none.
    EXPECT_EQ(notices.size(), 1);
    EXPECT_EQ(userState().Cur_User, 1);
}

TEST_F(PromptOnXvfb, ChangeOwnPassword)
{
    // The name and current password go in first, because the tool bar button checks them before it
    // shows the rows for the new one.
    const int16_t answer = ask(0, 0, [&](QM_PassWord &w) {
        ASSERT_TRUE(click(w.ComboNo_0));
        ASSERT_TRUE(type(QStringLiteral("tom")));
        ASSERT_TRUE(click(w.TextNo[0]));
        ASSERT_TRUE(type(QStringLiteral("123")));
        ASSERT_TRUE(waitUntil([&] { return w.TextNo[0]->text() == QStringLiteral("123"); }));
        // Tool bar button 1 checks the boxes, then shows the change rows.
        ASSERT_TRUE(click(w.ToolbarNo->widgetForAction(w.ToolButtons[0])));
        ASSERT_TRUE(waitUntil([&] { return w.TextNo[1]->isVisible() && !w.Busy; }));
        ASSERT_TRUE(click(w.TextNo[1]));
        ASSERT_TRUE(type(QStringLiteral("n3w-pass")));
        ASSERT_TRUE(keys({QStringLiteral("Return")})); // on to the second box
        ASSERT_TRUE(type(QStringLiteral("n3w-pass")));
        ASSERT_TRUE(waitUntil([&] { return w.TextNo[2]->text() == QStringLiteral("n3w-pass"); }));
        ASSERT_TRUE(click(w.SSCmdOk[2]));
        ASSERT_TRUE(waitUntil([&] { return notices.contains(QM_ProPlay_Lang_Text(67)); }));
        EXPECT_TRUE(w.isVisible());
        // Escape closes the prompt as Cancel does, and after a successful change the answer is
        // still Code_Ok.
        ASSERT_TRUE(keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(waitUntil([&] { return w.isHidden(); }));
        acted = true;
    });
    ASSERT_TRUE(acted) << "the operator's steps failed";
    EXPECT_EQ(answer, Code_Ok) << "Cancel after a change answers 1";

    // Memory is dropped and the users are read again, so the checks below judge what reached the
    // disk. The program folder has to be set before the read, which finds the file through it.
    ctx().reset();
    mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
    Read_File_CFG();
    ASSERT_EQ(userState().User_Last, 1);
    const UserRecord &tom = userState().User_Rec[1];
    // The 20 characters from position 11 must be blank, while the 48 from 93 hold the stored form
    // of the password.
    EXPECT_EQ(field(tom, 11, 20).trimmed(), QString()) << "no clear password";
    EXPECT_TRUE(field(tom, 93, 48).startsWith(QLatin1Char('A')));
    EXPECT_FALSE(tom.UserInfo.contains(QStringLiteral("n3w")));
    // A fixed day keeps the result independent of the machine's clock.
    const QString today = QStringLiteral("2030-01-01");
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("n3w-pass"), 0, 0, today), Code_Ok);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("123"), 0, 0, today), Code_Wrong);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("456"), 1, 0, today), Code_Ok);
}

} // namespace
