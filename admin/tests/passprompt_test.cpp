// The password prompt as an operator uses it: typing on the keypad, OK and
// Cancel, the refusals and their messages, the change of one's own password,
// remembered grants, and the growing wait after wrong answers.
#include "admin/passprompt.h"
#include "admin/passprompt_ui.h"
#include "admin/users.h"

#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::users;

namespace {

// Three users share the fixture: root at index 0, tom at 1 with a password on each of two levels,
// and ann at 2, whose account ended yesterday. Messages are collected in notices instead of being
// shown.
class Prompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, since it would discard the settings made below.
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        // Low cost settings keep the hashing quick; they are set before the first setPassword.
        userState().hashOps = 1;
        userState().hashMem = 8192;
        UsersState &u = userState();
        u.User_Rec = {record(QStringLiteral("root"), {}, QStringLiteral("00")),
                      record(QStringLiteral("tom"), {}, QStringLiteral("01")),
                      record(QStringLiteral("ann"), QDate::currentDate().addDays(-1), QStringLiteral("00"))};
        // User_Last is the index of the last record, not the count: 2 for three users.
        u.User_Last = u.EditLast = 2;
        // The arguments are user index, zero-based level and password, so tom has "123" at level 0
        // and "456" at level 1.
        setPassword(0, 0, QStringLiteral("900"));
        setPassword(1, 0, QStringLiteral("123"));
        setPassword(1, 1, QStringLiteral("456"));
        setPassword(2, 0, QStringLiteral("7"));
        ASSERT_TRUE(Write_File_CFG());
        PassPrompt_Ui_Install(nullptr);
        // Set after the install, so that this recording hook is the one in force.
        prompt().notice = [this](const QString &text, int32_t) { notices << text; };
    }
    void TearDown() override { ctx().reset(); }

    // Builds a record as blank fixed-width text and fills in fields by start and length: the name
    // at 1, the end date at 81 and the class at 91.
    static UserRecord record(const QString &name, const QDate &until, const QString &cls)
    {
        UserRecord r;
        r.UserInfo = QString(Info_Width, QLatin1Char(' '));
        setField(r, 1, 10, name);
        // An invalid date leaves the ten characters blank, which means the account does not
        // expire.
        if (until.isValid())
            setField(r, 81, 10, until.toString(QStringLiteral("yyyy-MM-dd")));
        setField(r, 91, 2, cls);
        r.Identity = userState().nextIdentity++;
        return r;
    }

    // Asks for level and action while steps act on the open dialog; the answer.
    int16_t ask(int16_t level, int16_t action, std::function<void(QM_PassWord &)> steps)
    {
        // LIST_PassUser does not return until the prompt closes, so the steps are queued
        // beforehand and run from the event loop while it waits.
        QTimer::singleShot(0, [steps] {
            QM_PassWord &w = passWordWindow();
            EXPECT_TRUE(w.isVisible());
            steps(w);
            // Steps that leave the prompt open would keep LIST_PassUser waiting, so it is
            // cancelled here. The answer then shows what Cancel gives after the last check.
            if (w.isVisible())
                w.SSCmdOk_Click(1); // Cancel
        });
        return LIST_PassUser(level, action);
    }
    static void typeName(QM_PassWord &w, const QString &name) { w.ComboNo_0->setEditText(name); }
    static void keypad(QM_PassWord &w, const char *keys)
    {
        // A digit maps to the button of the same number and 'X' to button 10, the clear key.
        for (const char *k = keys; *k; ++k)
            w.findChild<QPushButton *>(QStringLiteral("SSCmdNum_%1").arg(*k == 'X' ? 10 : *k - '0'))->click();
    }

    QTemporaryDir dir;
    QStringList notices;
};

TEST_F(Prompt, KeypadOkAndRememberedGrant)
{
    EXPECT_EQ(ask(0, 0,
                  [](QM_PassWord &w) {
                      typeName(w, QStringLiteral("tom"));
                      w.TextNo[0]->setFocus();
                      // The clear key drops "19" and typing starts over, which leaves "12"; the
                      // next key makes it "123", tom's first-level password.
                      keypad(w, "19X12");
                      EXPECT_EQ(w.TextNo[0]->text(), QStringLiteral("12"));
                      keypad(w, "3");
                      w.SSCmdOk[0]->click();
                      EXPECT_FALSE(w.isVisible());
                  }),
              Code_Ok);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(userState().Cur_User, 1);
    EXPECT_EQ(mainwin::timers().Pass_Remembered[0][0], -1);

    // The same pair again: the box is empty, and left untouched it confirms.
    EXPECT_EQ(ask(0, 0,
                  [](QM_PassWord &w) {
                      EXPECT_TRUE(w.TextNo[0]->text().isEmpty()) << "a grant keeps no password";
                      w.SSCmdOk[0]->click();
                  }),
              Code_Ok);
    // Another pair is asked afresh.
    EXPECT_EQ(ask(0, 3, [](QM_PassWord &w) { w.SSCmdOk[0]->click(); }), Code_Wrong);
    // A list of exactly one message also shows that confirming the remembered grant raised none.
    EXPECT_EQ(notices, QStringList{QM_ProPlay_Lang_Text(65)});
    EXPECT_EQ(ask(0, 1,
                  [](QM_PassWord &w) {
                      typeName(w, QStringLiteral("tom"));
                      w.TextNo[0]->setText(QStringLiteral("123"));
                      w.SSCmdOk[0]->click();
                  }),
              Code_Restricted)
        << "Cancel after a restricted check answers that check";
    // The ask helper calls LIST_PassUser itself, so the message box's own check needs its steps
    // queued by hand. They must end with Cancel, because the restricted answer leaves the prompt
    // open.
    QTimer::singleShot(0, [] {
        QM_PassWord &w = passWordWindow();
        typeName(w, QStringLiteral("tom"));
        w.TextNo[0]->setText(QStringLiteral("123"));
        w.SSCmdOk[0]->click();
        w.SSCmdOk[1]->click();
    });
    EXPECT_EQ(msgBox().PassUser_Ask(0, 1), 0) << "the message box's check takes only 1 for yes";
    QTimer::singleShot(0, [] {
        QM_PassWord &w = passWordWindow();
        EXPECT_FALSE(w.ToolbarNo->isVisible()) << "no tool bar at start and exit";
        typeName(w, QStringLiteral("tom"));
        w.TextNo[0]->setText(QStringLiteral("123"));
        w.SSCmdOk[0]->click();
    });
    EXPECT_EQ(msgBox().PassUser_Ask(0, 2), 1);
    // Level 6 and action 11 are out of range and must be answered without a prompt: no steps are
    // queued here to close one.
    EXPECT_EQ(LIST_PassUser(6, 0), -1);
    EXPECT_EQ(LIST_PassUser(0, 11), -1);
}

TEST_F(Prompt, RefusalsStayOpenAndNameNoPassword)
{
    // Each row isolates one refusal. The users window and expired rows give the right password, so
    // only the action or the end date can refuse them.
    struct Case {
        const char *name;
        const char *user;
        const char *pw;
        int16_t level, action;
        int message; // text number
    } cases[] = {
        {"wrong password", "tom", "124", 0, 0, 65},
        {"first-level password at level 2", "tom", "123", 1, 0, 65},
        {"no such user", "tim", "123", 0, 0, 64},
        {"users window for an operator", "tom", "123", 0, 1, 63},
        {"expired", "ann", "7", 0, 0, 62},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        // Visibility is read inside the steps, because ask cancels a prompt left open before it
        // returns.
        bool stayed = false;
        const int16_t answer = ask(c.level, c.action, [&](QM_PassWord &w) {
            typeName(w, QString::fromUtf8(c.user));
            w.TextNo[0]->setText(QString::fromUtf8(c.pw));
            w.SSCmdOk[0]->click();
            stayed = w.isVisible();
        });
        EXPECT_TRUE(stayed);
        EXPECT_NE(answer, Code_Ok);
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0], QM_ProPlay_Lang_Text(c.message));
        EXPECT_FALSE(notices[0].contains(QString::fromUtf8(c.pw)));
    }
    // The counterpart to the second row: the same user passes level 1 with that level's own
    // password, so the refusal came from the password and not from the level.
    EXPECT_EQ(ask(1, 0,
                  [](QM_PassWord &w) {
                      typeName(w, QStringLiteral("tom"));
                      w.TextNo[0]->setText(QStringLiteral("456"));
                      w.SSCmdOk[0]->click();
                  }),
              Code_Ok);
}

TEST_F(Prompt, ChangeOwnPassword)
{
    const QByteArray before = test::readFile(users::usersFilePath());
    EXPECT_EQ(ask(0, 0,
                  [this](QM_PassWord &w) {
                      w.Toolbar_Click(1); // shows the change rows after a check
                      typeName(w, QStringLiteral("tom"));
                      w.TextNo[0]->setText(QStringLiteral("123"));
                      w.TextNo[1]->setText(QStringLiteral("a-longer-password"));
                      // The repeat differs from the new password in its last letter only, so a
                      // comparison of length or of a prefix would let it through.
                      w.TextNo[2]->setText(QStringLiteral("a-longer-passwort"));
                      w.SSCmdOk[2]->click();
                      EXPECT_EQ(notices.back(), QM_ProPlay_Lang_Text(66));
                      // Only the repeat box is corrected, so this passes only if the refused try
                      // left the current and new passwords in their boxes.
                      w.TextNo[2]->setText(QStringLiteral("a-longer-password"));
                      w.SSCmdOk[2]->click();
                      EXPECT_EQ(notices.back(), QM_ProPlay_Lang_Text(67));
                      EXPECT_TRUE(w.isVisible());
                      for (QLineEdit *e : w.TextNo)
                          EXPECT_TRUE(e->text().isEmpty());
                  }),
              Code_Ok)
        << "Cancel after a change answers 1";
    EXPECT_NE(test::readFile(users::usersFilePath()), before);
    // A changed file alone would not rule out a password stored in clear, so the new one is
    // searched for as well.
    EXPECT_FALSE(test::readFile(users::usersFilePath()).contains("a-longer"));
    const QString today = todayText();
    // These checks bypass the prompt. The new password replaces "123" at level 0, while "456" at
    // level 1 must survive the change.
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("a-longer-password"), 0, 0, today), Code_Ok);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("123"), 0, 0, today), Code_Wrong);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("456"), 1, 0, today), Code_Ok);
    for (const QString &n : notices)
        EXPECT_FALSE(n.contains(QStringLiteral("a-longer")));
}

TEST_F(Prompt, WrongAnswersSlowTheChecks)
{
    // The first four wrong answers cost nothing, then each adds 2000 ms up to a limit of 30000.
    // For 18 that is (18 - 4) * 2000 = 28000; 19 reaches the limit and 1000 stays on it.
    struct Case {
        int wrong, ms;
    } cases[] = {{0, 0}, {4, 0}, {5, 2000}, {6, 4000}, {18, 28000}, {19, 30000}, {1000, 30000}};
    for (const Case &c : cases)
        EXPECT_EQ(checkDelayMs(c.wrong), c.ms) << c.wrong;
    for (int i = 0; i < 3; ++i)
        noteCheck(Code_Wrong);
    // An unknown name counts like a wrong password: three wrong answers and this one make 4. A
    // correct answer sets the count back to 0.
    noteCheck(Code_NoUser);
    EXPECT_EQ(prompt().WrongCount, 4);
    noteCheck(Code_Ok);
    EXPECT_EQ(prompt().WrongCount, 0);
}

} // namespace
