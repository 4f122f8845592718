// The users and rights window as an administrator uses it: the note on an
// open user 0, add, delete, move, the fields and their limits, the new
// password boxes (empty keeps), the rights shown, the access rule for user 0,
// writing on close, and the prompt's tool bar opening the window.
#include "admin/passprompt.h"
#include "admin/passprompt_ui.h"
#include "admin/users.h"
#include "admin/userswin.h"

#include "mainwin/startup.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::users;

namespace {

// Each test gets a temporary folder and a reset context of its own, so no users table, file or
// window state carries over. What the window would tell or ask the operator goes into notices and
// questions, and answer is the reply the next question gets.
class UsersWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        // The reset drops this path along with the table, so it is set after the reset and before
        // the read, which looks for the file there.
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        lang().Sys_Lang[0] = 1033;
        userState().hashOps = 1;
        userState().hashMem = 8192;
        Read_File_CFG(); // none: a fresh installation
        // Reading with no file present has just written one. It is removed so that its existence
        // later shows that the window itself wrote it.
        ASSERT_TRUE(QFile::remove(file()));
    }
    void TearDown() override { ctx().reset(); }

    QString file() const { return dir.path() + QStringLiteral("/qmuser.cfg"); }
    // Fetches the window and ties its hooks to this fixture. The hooks capture the fixture, so
    // they are good only while the test runs.
    QM_PassUser &window()
    {
        QM_PassUser &w = passUserWindow();
        w.notice = [this](const QString &t) { notices << t; };
        // answer is read when the question comes, so a test can change it between two clicks
        // without fetching the window again.
        w.confirm = [this](const QString &t) {
            questions << t;
            return answer;
        };
        return w;
    }
    // The user list as shown, top to bottom: a two-digit index joined to the name, such as
    // 01user1.
    static QStringList entries(QM_PassUser &w)
    {
        QStringList out;
        for (int i = 0; i < w.TreeViewUser->topLevelItemCount(); ++i)
            out << w.TreeViewUser->topLevelItem(i)->text(0);
        return out;
    }
    // Return commits the box; the tests look at the table right after it.
    static void type(QWidget *box, const QString &text)
    {
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // An empty text leaves only the Return after the deletion, which commits an emptied box.
    static void clearAndType(QLineEdit *box, const QString &text)
    {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        type(box, text);
    }
    static QString super() { return QStringLiteral("00") + QM_ProPlay_Lang_Text(3227); }

    QTemporaryDir dir;
    QStringList notices, questions;
    bool answer = true;
};

// Follows one user from the add button to a login after the file is read back. The steps build on
// each other: tom's password comes before user 0's, so the note on the open user 0 can be seen to
// outlast it.
TEST_F(UsersWindow, FreshTableAddNamePasswordAndClose)
{
    QM_PassUser &w = window();
    w.show();
    EXPECT_FALSE(w.LabOpen->isHidden()) << "the open user 0 is not named";
    EXPECT_EQ(w.LabOpen->text(), QM_ProPlay_Lang_Text(33200));
    EXPECT_EQ(entries(w), QStringList{super()});
    EXPECT_FALSE(w.ComboNo_0->isEnabled());
    EXPECT_FALSE(w.DTPickerNo_0->isEnabled());
    EXPECT_FALSE(w.TreeViewWork->isEnabled());

    w.ToolButtons[0]->trigger(); // add
    EXPECT_EQ(entries(w), (QStringList{super(), QStringLiteral("01user1")}));
    EXPECT_EQ(w.TextPath[0]->text(), QStringLiteral("user1"));
    EXPECT_EQ(w.ComboNo_0->currentIndex(), 2) << "new users are play staff";
    clearAndType(w.TextPath[0], QStringLiteral("tom"));
    EXPECT_EQ(entries(w).at(1), QStringLiteral("01tom"));
    // The password boxes say whether there is a password, never what it is.
    EXPECT_EQ(w.TextPath[1]->placeholderText(), QM_ProPlay_Lang_Text(34701));
    type(w.TextPath[1], QStringLiteral("secret"));
    EXPECT_TRUE(w.TextPath[1]->text().isEmpty()) << "a password stays in its box";
    EXPECT_EQ(w.TextPath[1]->placeholderText(), QM_ProPlay_Lang_Text(34700));
    EXPECT_EQ(w.TextPath[2]->placeholderText(), QM_ProPlay_Lang_Text(34701));
    // Going to user 0 and back shows that the hint follows the selected record: user 0 has no
    // password yet, user 1 has one.
    w.User_Select(0);
    EXPECT_EQ(w.TextPath[1]->placeholderText(), QM_ProPlay_Lang_Text(34701));
    w.User_Select(1);
    EXPECT_EQ(w.TextPath[1]->placeholderText(), QM_ProPlay_Lang_Text(34700));
    type(w.TextPath[3], QStringLiteral("Tom Thumb"));
    // No Return here: the memo reaches the record while it is typed. Columns 51 to 53 then hold a,
    // a blank and b.
    QTest::keyClicks(w.TextPath_4, QStringLiteral("a\tb"));
    EXPECT_EQ(field(userState().User_Rec[1], 51, 3), QStringLiteral("a b")) << "a tab stays in the memo";

    // An empty new-password box keeps the password.
    w.TextPath[1]->setFocus();
    QTest::keyClick(w.TextPath[1], Qt::Key_Return);
    // A user added in the window logs in once the window has written the table.
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("secret"), 0, 0, todayText()), Code_NoUser);
    // Tom's password alone makes this true, while the note waits for a password of user 0's own.
    EXPECT_TRUE(passwordSet(0));
    EXPECT_FALSE(w.LabOpen->isHidden()) << "user 0 is still open";

    w.User_Select(0);
    type(w.TextPath[1], QStringLiteral("root"));
    EXPECT_TRUE(w.LabOpen->isHidden());

    // Until the window closes, the changes are in memory only.
    EXPECT_FALSE(QFileInfo::exists(file()));
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(QFileInfo::exists(file())) << "closing after a change writes the file";
    // Dropping the table in memory makes the checks below depend on the file alone. That secret
    // still passes also proves that the empty Return above left it in place.
    ctx().reset();
    mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
    Read_File_CFG();
    EXPECT_EQ(userState().User_Last, 1);
    EXPECT_EQ(field(userState().User_Rec[1], 31, 9), QStringLiteral("Tom Thumb"));
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("secret"), 0, 0, todayText()), Code_Ok);
    EXPECT_EQ(checkUser(QString(), QStringLiteral("root"), 0, 1, todayText()), Code_Ok);
    EXPECT_EQ(checkUser(QString(), QString(), 0, 0, todayText()), Code_Wrong);
}

// Works on the last of three added users, so that a move up, a move down and a delete each give an
// index known beforehand.
TEST_F(UsersWindow, NamesDeleteMoveAndLimits)
{
    QM_PassUser &w = window();
    w.show();
    // Each add selects the new user, so the next one goes in behind it.
    for (int i = 0; i < 3; ++i)
        w.ToolButtons[0]->trigger();
    // Added after the selected one each time: user3 last.
    EXPECT_EQ(entries(w), (QStringList{super(), QStringLiteral("01user1"), QStringLiteral("02user2"),
                                       QStringLiteral("03user3")}));
    struct Name {
        const char *typed;
        const char *stored; // the name kept
        bool refused;
    } names[] = {
        {"user1", "user3", true},        // another user's name
        {"", "user3", false},            // empty: "user" + the index
        {"ann", "ann", false},
    };
    // The cases run in order on record 3, which starts as user3. Typing user1 is refused with one
    // notice and user3 stays, the empty box gives user3 again without a notice, and ann is taken.
    for (const Name &n : names) {
        SCOPED_TRACE(n.typed);
        notices.clear();
        clearAndType(w.TextPath[0], QString::fromLatin1(n.typed));
        EXPECT_EQ(userName(userState().User_Rec[3]), QString::fromLatin1(n.stored));
        EXPECT_EQ(notices.size(), n.refused ? 1 : 0);
    }
    EXPECT_EQ(w.TextPath[0]->maxLength(), 10) << "a name longer than its field";

    // The selection moves with the user and the entry is renumbered: 03ann becomes 02ann.
    w.ToolButtons[2]->trigger(); // up
    EXPECT_EQ(userState().EditUser, 2);
    EXPECT_EQ(entries(w).at(2), QStringLiteral("02ann"));
    w.ToolButtons[3]->trigger(); // down
    EXPECT_EQ(entries(w).at(3), QStringLiteral("03ann"));

    answer = false;
    w.ToolButtons[1]->trigger(); // delete, No
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QM_ProPlay_Lang_Text(413) + QStringLiteral("03ann ?"));
    EXPECT_EQ(entries(w).size(), 4);
    answer = true;
    w.ToolButtons[1]->trigger(); // delete, Yes: the new last one is selected
    EXPECT_EQ(entries(w).size(), 3);
    EXPECT_EQ(userState().EditUser, 2);
    w.User_Select(0);
    // Emptied first, so that an empty list afterwards shows that the click on user 0 did not even
    // ask.
    questions.clear();
    w.ToolButtons[1]->trigger();
    EXPECT_TRUE(questions.isEmpty()) << "user 0 is never deleted";

    // Fills the table up to index 30. With user 0 that makes 31 entries, and one more add gives a
    // notice and leaves the list as it is.
    while (userState().EditLast < Max_User)
        w.ToolButtons[0]->trigger();
    notices.clear();
    w.ToolButtons[0]->trigger();
    EXPECT_EQ(notices, QStringList{QM_ProPlay_Lang_Text(2867) + QStringLiteral(" 30")});
    EXPECT_EQ(entries(w).size(), 31);
}

// Operator 2 opens the window while user 0 is the record selected, so both the opening and a later
// selection have to keep them away from it.
TEST_F(UsersWindow, RightsShownAndUserZeroKeptFromOtherOperators)
{
    UsersState &u = userState();
    ASSERT_TRUE(addUser());
    ASSERT_TRUE(addUser());
    // After the leading 002 come four digits for each right: 0101 and 0403, which the tree holds
    // as p0101 and p0403.
    u.User_Rec[2].UserWork = QStringLiteral("0020101") + QStringLiteral("0403");
    u.Cur_User = 2;
    u.EditUser = 0;
    QM_PassUser &w = window();
    // LIST_UpDn_User returns only once the window is closed, so the checks are queued beforehand
    // and run inside its event loop. The close at their end lets the call return.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(u.EditUser, 2) << "another operator opens on their own record";
        QStringList checked;
        for (QTreeWidgetItemIterator it(w.TreeViewWork); *it; ++it)
            if ((*it)->checkState(0) == Qt::Checked)
                checked << (*it)->data(0, Qt::UserRole).toString();
        EXPECT_EQ(checked, (QStringList{QStringLiteral("p0101"), QStringLiteral("p0403")}));
        w.User_Select(0);
        EXPECT_EQ(u.EditUser, 2) << "user 0 refused to another operator";
        w.close();
    });
    LIST_UpDn_User();
    // The two addUser calls changed the table, but not through the window, so they do not count as
    // a change to write.
    EXPECT_FALSE(QFileInfo::exists(file())) << "closing without a change wrote the file";
}

// Goes from the prompt to the users window and closes that from a timer, as LIST_PassUser holds
// the test until both are done.
TEST_F(UsersWindow, PromptUserButtonOpensTheWindow)
{
    PassPrompt_Ui_Install(nullptr);
    prompt().notice = [](const QString &, int32_t) {};
    bool opened = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (passUserWindow().isVisible()) {
            opened = true;
            poll.stop();
            passUserWindow().close();
        }
    });
    QTimer::singleShot(0, [&] {
        // The poll starts before the click, so it is already running if the click does not return
        // until the users window closes.
        poll.start(20);
        passWordWindow().Toolbar_Click(2); // an empty user 0 passes
    });
    EXPECT_EQ(LIST_PassUser(0, 0), 0) << "the users window answers 0";
    EXPECT_TRUE(opened);
}

// The start and exit checks (action 2) ask only where a password of the
// level is set; every other action shows the prompt also in a fresh table.
TEST_F(UsersWindow, StartAndExitAskOnlyWhereAPasswordIsSet)
{
    PassPrompt_Ui_Install(nullptr);
    prompt().notice = [](const QString &, int32_t) {};
    struct Case {
        const char *name;
        const char *password1, *password2; // of user 0; empty: none
        int16_t level, action;
        bool asks;
    } cases[] = {
        {"fresh, start", "", "", 0, 2, false},
        {"fresh, settings", "", "", 0, 0, true},
        {"first level set, start", "9", "", 0, 2, true},
        {"second level only, start", "", "9", 0, 2, false},
        {"second level only, level 1", "", "9", 1, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UsersState &u = userState();
        // Cuts the table back to a blank user 0, so no password of the case before remains. The
        // first password has columns 11 to 20, the second 21 to 30.
        u.User_Rec.resize(1);
        u.User_Rec[0].UserInfo = QString(Info_Width, QLatin1Char(' '));
        // As an older file holds them, in clear columns.
        setField(u.User_Rec[0], 11, 10, QString::fromLatin1(c.password1));
        setField(u.User_Rec[0], 21, 10, QString::fromLatin1(c.password2));
        bool shown = false;
        // With a prompt, this fires in the prompt's loop and cancels it. Without one it is still
        // queued when shown is compared, and must run before the pass ends because it refers to
        // that pass's shown.
        QTimer::singleShot(0, [&shown] {
            shown = passWordWindow().isVisible();
            passWordWindow().SSCmdOk_Click(1); // Cancel
        });
        // A cancelled prompt answers 0; where nothing is asked, the answer is 1 at once. A second
        // password alone is not asked for at level 0, but is at level 1.
        const int16_t answer = msgBox().PassUser_Ask(c.level, c.action);
        EXPECT_EQ(shown, c.asks);
        EXPECT_EQ(answer, c.asks ? 0 : 1);
        // The timer left over when nothing was shown.
        QCoreApplication::processEvents();
    }
}

} // namespace
