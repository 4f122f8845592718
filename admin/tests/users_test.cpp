// The users file and the user table: what a file holds after writing and
// reading, the check codes of the password prompt, the move from clear
// passwords to hashes, and the users window's table operations.
#include "admin/passprompt.h"
#include "admin/users.h"

#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::users;

namespace {

// Shared fixture: each test gets an empty temporary directory as the application path and a fresh
// global context. Tests fill the table through setTable, then compare it with the bytes in the
// file or with what a later read brings back.
class UsersFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(dir.isValid());
        // The slash is part of the path: the file name is appended directly to it, which gives the
        // same file as file() below.
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        // Small hashes keep the tests quick; the stored limits travel with them.
        userState().hashOps = 1;
        userState().hashMem = 8192;
        // Takes the place of the real message box, so nothing waits for a click. Each call is kept
        // as style, blank, text, so a box of style 16 begins with "16 ".
        msgBox().show = [this](const QString &t, const QString &, int32_t style) {
            boxes << QStringLiteral("%1 %2").arg(style).arg(t);
        };
    }
    // The box hook captures this fixture, so the context must not carry it into the next test.
    void TearDown() override { ctx().reset(); }

    QString file() const { return dir.path() + QStringLiteral("/qmuser.cfg"); }
    // Builds a record with clear passwords, as an older file holds them. UserInfo is one
    // blank-padded string with columns counted from 1: name 1-10, first password 11-20, second
    // 21-30, expiry date 81-90, class 91-92. The hash columns from 93 on stay blank until a
    // password is hashed.
    static UserRecord user(const QString &name, const QString &pw1, const QString &pw2,
                           const QString &date = {}, const QString &cls = QStringLiteral("00"))
    {
        UserRecord r;
        r.UserInfo = QString(Info_Width, QLatin1Char(' '));
        setField(r, 1, 10, name);
        setField(r, 11, 10, pw1);
        setField(r, 21, 10, pw2);
        setField(r, 81, 10, date);
        setField(r, 91, 2, cls);
        // Records built in one context take consecutive numbers, so no two in a table share an
        // Identity.
        r.Identity = userState().nextIdentity++;
        return r;
    }
    // Installs a table as if it had been read. Both last values are indexes, not counts: four
    // records give 3, because user 0 counts as a record.
    void setTable(std::vector<UserRecord> recs)
    {
        UsersState &u = userState();
        u.User_Rec = std::move(recs);
        u.User_Last = u.EditLast = int16_t(u.User_Rec.size() - 1);
    }
    static QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
    // Date relative to today in the ten-character form of the date column; day(-1) is yesterday.
    static QString day(int offset)
    {
        return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
    }

    QTemporaryDir dir;
    QStringList boxes;
};

// Splits a file into its quoted items, as the reader takes them.
QList<QByteArray> items(const QByteArray &b)
{
    QList<QByteArray> out;
    qsizetype p = 0;
    while ((p = b.indexOf('"', p)) >= 0) {
        const qsizetype e = b.indexOf('"', p + 1);
        // An opening quote without its partner ends the list, so a cut-off item is not counted.
        if (e < 0)
            break;
        out << b.mid(p + 1, e - p - 1);
        // Goes on behind the closing quote, which would otherwise be taken as the next opening
        // one. For "ab","c" the first item spans quotes 0 and 3, and the search resumes at 4 and
        // finds the quote at 5.
        p = e + 1;
    }
    return out;
}

TEST_F(UsersFile, WriteThenReadKeepsEveryColumn)
{
    // The Chinese texts below have to survive the way to code page bytes and back, which needs a
    // code page that contains them.
    ASSERT_TRUE(cp::setCodePage(936));
    std::vector<UserRecord> recs;
    recs.push_back(user(QString(), QString(), QString()));
    for (int i = 1; i < 40; ++i) { // more than the window allows: read whole
        // Hash columns as the writer keeps them (a tag, then anything).
        UserRecord r = user(QStringLiteral("u%1").arg(i), QString(), QString(), day(i), QStringLiteral("01"));
        // The quote inside the hash column, like those in the text at column 51, would break the
        // item count below if it were written as it is.
        setField(r, 93, 48, QStringLiteral("A\"%1").arg(i));
        setField(r, 141, 48, QStringLiteral("Ax"));
        setField(r, 31, 20, QStringLiteral("张三丰 %1").arg(i));
        setField(r, 51, 30, QStringLiteral("line one\r\nline \"two\", 中文"));
        setField(r, 189, 12, QStringLiteral("tail%1").arg(i));
        // Rights texts of three kinds take turns: empty for i = 3, short for i = 1, longer for i =
        // 2.
        r.UserWork = i % 3 == 0 ? QString() : i % 3 == 1 ? QStringLiteral("000") : QStringLiteral("0020101020");
        recs.push_back(r);
    }
    const std::vector<UserRecord> want = recs;
    setTable(recs);
    // Seven digits and 43 NULs make 50 characters. The NULs must reach the file as they are, which
    // the check of the bytes behind the digits confirms.
    userState().User_SetText = QStringLiteral("0003110") + QString(43, QChar(0));
    ASSERT_TRUE(Write_File_CFG());

    const QByteArray bytes = test::readFile(file());
    EXPECT_TRUE(bytes.endsWith("\"\r\n"));
    const QList<QByteArray> it = items(bytes);
    ASSERT_EQ(it.size(), 1 + 4 + 2 * 40);
    EXPECT_TRUE(it[0].endsWith(", QM_SysUser_SaveCFG 08.20"));
    // The writer puts the last user index, 39, over the first two digits and keeps the rest. The
    // next two, 03, come back as Cur_User 3, and 1, 1, 0 as the three Opt_PassAsk values.
    EXPECT_EQ(it[1].left(7), QByteArray("3903110"));
    EXPECT_EQ(it[1].mid(7), QByteArray(43, '\0'));
    // Looks for the name both in the source's own encoding and in the bytes of the code page,
    // since either would mean that readable text reached the file.
    EXPECT_FALSE(bytes.contains("张") || bytes.contains(cp::toAnsi(QStringLiteral("张三丰"))))
        << "user texts are scrambled";

    // A fresh context makes sure that what is compared below comes from the file and not from
    // memory.
    ctx().reset();
    mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
    Read_File_CFG();
    const UsersState &u = userState();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // The limit of 31 users applies to adding in the window, not to reading, so all 40 records
    // must arrive.
    ASSERT_EQ(u.User_Last, 39);
    ASSERT_EQ(u.User_Rec.size(), 40u);
    EXPECT_EQ(u.Cur_User, 3) << "the operator index of line 2";
    EXPECT_EQ(u.EditLast, 39);
    EXPECT_EQ(mainwin::cfg().Opt_PassAsk[0], 1);
    EXPECT_EQ(mainwin::cfg().Opt_PassAsk[1], 1);
    EXPECT_EQ(mainwin::cfg().Opt_PassAsk[2], 0);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(u.User_Rec[i].UserInfo, want[i].UserInfo) << i;
        EXPECT_EQ(u.User_Rec[i].UserWork, want[i].UserWork) << i;
    }
}

TEST_F(UsersFile, ScramblerTurnsNulIntoBlankAndEscapesQuotes)
{
    // Each character of text under the key digits: nothing of the text shows,
    // the length in characters stays, a NUL comes back as a blank.
    const QString text = QStringLiteral("ab") + QChar(0) + QStringLiteral("cdefghijklmnopqrstuvwxyz0123456789");
    const QByteArray stored = scramble(text);
    // The text is plain ASCII, one byte per character, so the 37 characters must give 37 bytes.
    EXPECT_EQ(stored.size(), text.size());
    QString back = text;
    back[2] = QLatin1Char(' ');
    EXPECT_EQ(unscramble(stored), back);
    EXPECT_EQ(unscramble(scramble(QStringLiteral("000"))), QStringLiteral("000"));
    EXPECT_TRUE(unscramble(scramble(QString())).isEmpty());
}

TEST_F(UsersFile, ReaderCases)
{
    // Bytes of a good two-user file, made by the writer.
    auto good = [this]() {
        setTable({user(QStringLiteral("root"), QStringLiteral("r"), QStringLiteral("r")),
                  user(QStringLiteral("tom"), QStringLiteral("a"), {})});
        EXPECT_TRUE(Write_File_CFG());
        QByteArray b = test::readFile(file());
        // Clears the table again, so that the cases start from the bytes alone.
        ctx().reset();
        return b;
    };
    const QByteArray twoUsers = good();
    QByteArray fiveAnnounced = twoUsers;
    // Skips CR, LF and the opening quote to reach the two digits of the last index. With 05 the
    // reader expects six records, but only two follow.
    fiveAnnounced.replace(twoUsers.indexOf("\r\n") + 3, 2, "05");
    struct Case {
        const char *name;
        QByteArray bytes; // empty: no file
        // The expected last index; the table has one record more, even when some could not be
        // read.
        int last;
        bool box;
        bool rewritten;
        int readable;       // records that read
        int16_t emptyLogin; // an empty name and password
        bool passwordSet;   // the start and exit checks ask
    } cases[] = {
        // A missing file is a fresh installation: no box, a fresh file.
        {"missing", {}, 0, false, true, 1, Code_Ok, false},
        {"good", twoUsers, 1, false, false, 2, Code_NoUser, true},
        {"announces five, holds two", fiveAnnounced, 5, true, false, 2, Code_NoUser, true},
        {"short line 1", "\"ab\"" + twoUsers.mid(twoUsers.indexOf("\r\n")), 1, false, false, 2, Code_NoUser, true},
        {"cut inside line 2", twoUsers.left(twoUsers.indexOf("\r\n") + 10), 0, true, false, 0, Code_NoUser, true},
        {"lines after the last user", twoUsers + twoUsers.mid(twoUsers.indexOf("\r\n") + 2), 1, false, false, 2,
         Code_NoUser, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh context, so the path, hash limits and box hook of SetUp
        // are put in place again.
        ctx().reset();
        boxes.clear();
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        userState().hashOps = 1;
        userState().hashMem = 8192;
        msgBox().show = [this](const QString &t, const QString &, int32_t style) {
            boxes << QStringLiteral("%1 %2").arg(style).arg(t);
        };
        QFile::remove(file());
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(test::writeFile(file(), c.bytes));
        }
        Read_File_CFG();
        const UsersState &u = userState();
        EXPECT_EQ(u.User_Last, c.last);
        EXPECT_EQ(int(u.User_Rec.size()), c.last + 1);
        EXPECT_EQ(boxes.size(), c.box ? 1 : 0);
        if (c.box) {
            // The box must have style 16 and name the file concerned.
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("16 ")) && boxes[0].contains(file()));
        }
        EXPECT_EQ(u.EditLast, u.User_Last);
        EXPECT_EQ(passwordSet(0), c.passwordSet);
        // User 0 is open only for the fresh file; a damaged one must not open the program to an
        // empty login.
        EXPECT_EQ(userZeroOpen(), !c.passwordSet);
        int readable = 0;
        for (const UserRecord &r : u.User_Rec)
            readable += r.Unread ? 0 : 1;
        EXPECT_EQ(readable, c.readable);
        // Taken before the checks below, because a good login can itself rewrite the file.
        const QByteArray after = test::readFile(file());
        if (c.rewritten) {
            EXPECT_EQ(items(after).size(), 1 + 4 + 2);
            // The length is given because the text holds NULs and would otherwise end at the
            // first. The fresh file has last index 00 and no other digits behind it.
            EXPECT_TRUE(after.contains(QByteArray("\"00\0\0", 5)));
        } else {
            // Reading leaves an existing file untouched byte for byte, even a damaged one, so its
            // contents are not lost.
            EXPECT_EQ(after, c.bytes);
        }
        // Records that could not be read never match, not even an empty
        // name and password; a fresh user 0 does, for every level.
        for (int16_t level : {0, 1})
            for (int16_t action : {0, 1, 2})
                EXPECT_EQ(checkUser(QString(), QString(), level, action, today()), c.emptyLogin);
        // Records that did arrive still work when others are missing, as in the file that
        // announces five.
        if (c.readable == 2) {
            EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("a"), 0, 0, today()), Code_Ok);
        }
    }
}

TEST_F(UsersFile, CheckCodes)
{
    std::vector<UserRecord> recs = {
        user(QStringLiteral("root"), QStringLiteral("r1"), QStringLiteral("r2"), day(-5), QStringLiteral("02")),
        user(QStringLiteral("tom"), QStringLiteral("abc"), QStringLiteral("L2"), {}, QStringLiteral("01")),
        user(QStringLiteral("ann"), QStringLiteral("a"), QStringLiteral("a"), day(-1), QStringLiteral("00")),
        user(QStringLiteral("bob"), QStringLiteral("b"), QStringLiteral("b"), today(), QStringLiteral("00")),
        user(QStringLiteral("eve"), QStringLiteral("e"), QStringLiteral("e"), day(1), QStringLiteral("02")),
        user(QStringLiteral("tom"), QStringLiteral("other"), QStringLiteral("other"), {}, QStringLiteral("00")),
    };
    setTable(recs);
    // Hash some of them: the codes must not depend on how a password is kept.
    setPassword(1, 0, QStringLiteral("abc"));
    setPassword(3, 1, QStringLiteral("b"));
    struct Case {
        const char *name;
        const char *user;
        const char *pw;
        // Level 0 checks the first password and level 1 the second. Action 1, the users window, is
        // open to user 0 and to class 00, here bob; tom with 01 and eve with 02 are restricted.
        int16_t level, action, code;
        // A matching name and password set Cur_User even if the answer is then expired or
        // restricted. An unknown name or a wrong password leaves it alone.
        int16_t cur; // Cur_User afterwards, -1 unchanged
    } cases[] = {
        {"user 0 never expired nor restricted", "root", "r1", 0, 1, Code_Ok, 0},
        {"user 0 second level", "root", "r2", 1, 0, Code_Ok, 0},
        {"operator ordinary action", "tom", "abc", 0, 0, Code_Ok, 1},
        {"operator users window", "tom", "abc", 0, 1, Code_Restricted, 1},
        {"second level", "tom", "L2", 1, 0, Code_Ok, 1},
        {"first level password at level 1", "tom", "abc", 1, 0, Code_Wrong, -1},
        {"name case counts", "Tom", "abc", 0, 0, Code_NoUser, -1},
        {"password case counts", "tom", "ABC", 0, 0, Code_Wrong, -1},
        {"typed trailing blank", "tom", "abc ", 0, 0, Code_Wrong, -1},
        {"name trailing blank", "tom ", "abc", 0, 0, Code_NoUser, -1},
        {"first of two names only", "tom", "other", 0, 0, Code_Wrong, -1},
        {"expired yesterday", "ann", "a", 0, 0, Code_Expired, 2},
        {"valid today", "bob", "b", 0, 1, Code_Ok, 3},
        {"valid today, hashed level 2", "bob", "b", 1, 0, Code_Ok, 3},
        {"valid tomorrow, play staff", "eve", "e", 0, 1, Code_Restricted, 4},
        {"unknown", "zed", "", 0, 0, Code_NoUser, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Index 5 is the second tom, whom no case can reach because the search stops at the first
        // one. A 5 afterwards therefore means unchanged.
        userState().Cur_User = 5;
        EXPECT_EQ(checkUser(QString::fromUtf8(c.user), QString::fromUtf8(c.pw), c.level, c.action, today()), c.code);
        EXPECT_EQ(userState().Cur_User, c.cur < 0 ? 5 : c.cur);
    }
}

TEST_F(UsersFile, ClearPasswordsAreHashedAtTheFirstGoodCheck)
{
    std::vector<UserRecord> recs = {user(QString(), QString(), QString()),
                                    user(QStringLiteral("tom"), QStringLiteral("one"), QStringLiteral("two"))};
    // Fills columns 93 to 200 with text that lacks the leading A of a hash, so the clear passwords
    // still count. The next line then sets the tail at 189, which hashing must leave alone.
    setField(recs[1], 93, 108, QStringLiteral("junk of an older program ") + QString(60, QLatin1Char('#')));
    setField(recs[1], 189, 12, QStringLiteral("keep-me"));
    setTable(recs);
    // Uses the bytes of the table directly, since Write_File_CFG would hash the passwords and
    // there would be no old file to start from.
    ASSERT_TRUE(test::writeFile(file(), usersFileBytes()));
    const QByteArray legacy = test::readFile(file());

    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("bad"), 0, 0, today()), Code_Wrong);
    EXPECT_EQ(test::readFile(file()), legacy) << "a wrong password changes nothing";
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("one"), 0, 0, today()), Code_Ok);
    EXPECT_NE(test::readFile(file()), legacy);
    // The login saved the file itself, so no change is left waiting.
    EXPECT_EQ(userState().User_Modified, 0);

    ctx().reset();
    mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
    // The hash limits are not set again here: the checks below work with those stored in the
    // hashes.
    Read_File_CFG();
    const UserRecord &r = userState().User_Rec[1];
    // Both clear columns are blank although only the first password was typed; the hashing covers
    // the second one too.
    EXPECT_EQ(field(r, 11, 20), QString(20, QLatin1Char(' '))) << "no clear password is left";
    EXPECT_EQ(field(r, 93, 1), QStringLiteral("A"));
    EXPECT_EQ(field(r, 141, 1), QStringLiteral("A"));
    EXPECT_NE(field(r, 93, 48), field(r, 141, 48));
    // The hashes take 93-140 and 141-188, 48 columns each, so the tail from 189 on keeps its seven
    // characters and five blanks.
    EXPECT_EQ(field(r, 189, 12), QStringLiteral("keep-me     "));
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("two"), 1, 0, today()), Code_Ok);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("one"), 1, 0, today()), Code_Wrong);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("one"), 0, 0, today()), Code_Ok);

    // A damaged hash column matches nothing; it is never taken for a clear one.
    UserRecord &d = userState().User_Rec[1];
    // Index 100 is column 101, inside the first hash; its tag in column 93 stays, so the column
    // still counts as a hash.
    d.UserInfo[100] = QLatin1Char('!');
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("one"), 0, 0, today()), Code_Wrong);
    // The clear column is blank by now, yet an empty password must not pass: a damaged hash does
    // not mean that there is no password.
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QString(), 0, 0, today()), Code_Wrong);
}

// Every rewrite of the file hashes what an older file kept in the clear,
// whoever logged in, and leaves the file to its owner alone (an older one
// may have been readable by all).
TEST_F(UsersFile, ARewriteLeavesNoClearPasswordAndOnlyTheOwnerReads)
{
    // Covers each mix: only a first password, only a second one, and none at all.
    setTable({user(QString(), QStringLiteral("zero"), {}), user(QStringLiteral("tom"), QStringLiteral("one"), {}),
              user(QStringLiteral("ann"), {}, QStringLiteral("two")), user(QStringLiteral("bob"), {}, {})});
    ASSERT_TRUE(test::writeFile(file(), usersFileBytes()));
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const auto rewrites = std::initializer_list<std::pair<const char *, std::function<void()>>>{
        {"the window's save", [] { ASSERT_TRUE(Write_File_CFG()); }},
        {"user 0's good login",
         [] { EXPECT_EQ(checkUser(QString(), QStringLiteral("zero"), 0, 0, today()), Code_Ok); }},
    };
    const QByteArray older = test::readFile(file());
    for (const auto &[name, rewrite] : rewrites) {
        SCOPED_TRACE(name);
        // Both ways of rewriting start from the same bytes with clear passwords, not from the
        // result of the one before.
        ASSERT_TRUE(test::writeFile(file(), older));
        ctx().reset();
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        userState().hashOps = 1;
        userState().hashMem = 8192;
        Read_File_CFG();
        rewrite();
        // Only the group and other bits are compared, as the owner's bits are expected to be set.
        EXPECT_EQ(QFile::permissions(file()) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
        // Reads the file once more, so the checks concern what was stored and not the table in
        // memory.
        ctx().reset();
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        Read_File_CFG();
        ASSERT_EQ(userState().User_Rec.size(), 4u);
        for (const UserRecord &r : userState().User_Rec)
            EXPECT_EQ(field(r, 11, 20), QString(20, QLatin1Char(' '))) << userName(r).toStdString();
        EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("one"), 0, 0, today()), Code_Ok);
        EXPECT_EQ(checkUser(QStringLiteral("ann"), QStringLiteral("two"), 1, 0, today()), Code_Ok);
        // Ann has only a second password. Her blank first one must stay blank, so an empty entry
        // still matches at level 0.
        EXPECT_EQ(checkUser(QStringLiteral("ann"), QString(), 0, 0, today()), Code_Ok);
        EXPECT_EQ(checkUser(QStringLiteral("bob"), QString(), 0, 0, today()), Code_Ok);
        EXPECT_FALSE(hasPassword(3, 0));
        EXPECT_TRUE(hasPassword(1, 0));
        EXPECT_FALSE(hasPassword(1, 1));
    }
}

TEST_F(UsersFile, ChangedPasswordIsKeptWholeAndHashed)
{
    setTable({user(QString(), QString(), QString()), user(QStringLiteral("tom"), QStringLiteral("old"), {})});
    // Twelve characters are more than the ten of the clear column. If the password were cut to
    // fit, "twelve-cha" would match too.
    setPassword(1, 0, QStringLiteral("twelve-chars"));
    // -1 marks a change not yet saved; a saved table has 0.
    EXPECT_EQ(userState().User_Modified, -1);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("twelve-chars"), 0, 0, today()), Code_Ok);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("twelve-cha"), 0, 0, today()), Code_Wrong);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("old"), 0, 0, today()), Code_Wrong);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QString(), 1, 0, today()), Code_Ok) << "level 2 kept its blank";
    EXPECT_FALSE(userState().User_Rec[1].UserInfo.contains(QStringLiteral("twelve")));
}

// A password changed to empty is no password: stored blank, not as a hash,
// so the start and exit checks stop asking once no password of the level is
// left. A fresh file's first login hashes nothing either.
TEST_F(UsersFile, EmptyPasswordIsStoredBlank)
{
    // Puts the real prompt behind PassUser_Ask, which answers 1 when no password of the level is
    // set and the caller may go on.
    PassPrompt_Install();
    setTable({user(QString(), QString(), QString()), user(QStringLiteral("tom"), QStringLiteral("123"), QStringLiteral("456"))});
    setPassword(0, 0, QStringLiteral("900"));
    EXPECT_EQ(msgBox().PassUser_Ask(0, 2), 0) << "a password of the level is set: the prompt asks";
    for (int i : {0, 1}) {
        setPassword(i, 0, QString());
        EXPECT_EQ(field(userState().User_Rec[size_t(i)], 93, 48).trimmed(), QString()) << i;
    }
    // Clearing the first password does not touch the second. It is already kept as a hash here,
    // before the file is written.
    EXPECT_TRUE(field(userState().User_Rec[1], 141, 48).startsWith(QLatin1Char('A')));
    ASSERT_TRUE(Write_File_CFG());
    // Empties the table so that the records checked below can only come from the file.
    userState().User_Rec.clear();
    Read_File_CFG();
    EXPECT_FALSE(passwordSet(0));
    EXPECT_TRUE(passwordSet(1));
    EXPECT_EQ(msgBox().PassUser_Ask(0, 2), 1) << "no first-level password left: start and exit pass";
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QString(), 0, 0, today()), Code_Ok);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("123"), 0, 0, today()), Code_Wrong);
    // The levels stay apart: an empty entry passes at level 0 but not at level 1, where 456 is
    // still set.
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QString(), 1, 0, today()), Code_Wrong);
    EXPECT_EQ(checkUser(QStringLiteral("tom"), QStringLiteral("456"), 1, 0, today()), Code_Ok);

    ctx().reset();
    mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
    userState().hashOps = 1;
    userState().hashMem = 8192;
    QFile::remove(file());
    Read_File_CFG();
    // Snapshot of the file that the read has just created. The login below must not change a byte
    // of it, since there is nothing to hash.
    const QByteArray fresh = test::readFile(file());
    EXPECT_EQ(checkUser(QString(), QString(), 0, 0, today()), Code_Ok);
    EXPECT_FALSE(passwordSet(0));
    EXPECT_FALSE(passwordSet(1));
    EXPECT_EQ(userState().User_Modified, 0);
    EXPECT_EQ(test::readFile(file()), fresh);
}

TEST_F(UsersFile, AddDeleteMoveKeepTheCurrentOperator)
{
    std::vector<UserRecord> recs = {user(QString(), QString(), QString())};
    for (int i = 1; i <= 3; ++i)
        recs.push_back(user(QStringLiteral("n%1").arg(i), QString(), QString(), day(3), QStringLiteral("00")));
    // Gives n2 rights, so the first added user, placed right behind it, shows that neither rights,
    // date nor class are copied from the neighbour.
    recs[2].UserWork = QStringLiteral("0010101");
    setTable(recs);
    UsersState &u = userState();
    ASSERT_EQ(checkUser(QStringLiteral("n2"), QString(), 0, 0, today()), Code_Ok);
    ASSERT_EQ(u.Cur_User, 2);

    // The new user goes in behind EditUser and becomes the edited one: root, n1, n2, user3, n3.
    // The current operator n2 stays at 2.
    u.EditUser = 2;
    ASSERT_TRUE(addUser());
    EXPECT_EQ(u.EditUser, 3);
    EXPECT_EQ(u.EditLast, 4);
    // The reference holds only until the table next grows or shrinks, so these checks come before
    // the second addUser.
    const UserRecord &added = u.User_Rec[3];
    EXPECT_EQ(userName(added), QStringLiteral("user3"));
    EXPECT_EQ(field(added, 91, 2), QStringLiteral("02")) << "new users are play staff";
    EXPECT_EQ(field(added, 81, 10).trimmed(), QString()) << "no date";
    EXPECT_TRUE(added.UserWork.isEmpty()) << "no rights";
    EXPECT_EQ(u.User_Modified, -1);

    u.EditUser = 1;
    ASSERT_TRUE(addUser()); // n2 moves to index 3
    EXPECT_EQ(u.Cur_User, 3);
    EXPECT_EQ(userName(u.User_Rec[size_t(u.Cur_User)]), QStringLiteral("n2"));
    // Moving n2 up takes it from 3 to 2, deleting n1 brings it to 1, and deleting n2 itself makes
    // user 0 the operator. Cur_User has to follow the record, not keep its number.
    u.EditUser = 3;
    ASSERT_TRUE(moveUser(0));
    EXPECT_EQ(u.Cur_User, 2);
    u.EditUser = 1;
    ASSERT_TRUE(deleteUser());
    EXPECT_EQ(u.Cur_User, 1);
    EXPECT_EQ(userName(u.User_Rec[1]), QStringLiteral("n2"));
    u.EditUser = 1;
    ASSERT_TRUE(deleteUser());
    EXPECT_EQ(u.Cur_User, 0) << "the current operator was deleted";

    struct Limit {
        const char *name;
        // -1 stands for the last user, whose index is known only when the case runs.
        int editUser;
        bool (*op)();
    } limits[] = {
        {"delete user 0", 0, [] { return deleteUser(); }},
        {"up on user 0", 0, [] { return moveUser(0); }},
        {"up on user 1", 1, [] { return moveUser(0); }},
        {"down on user 0", 0, [] { return moveUser(1); }},
        {"down on the last", -1, [] { return moveUser(1); }},
    };
    for (const Limit &l : limits) {
        SCOPED_TRACE(l.name);
        u.EditUser = int16_t(l.editUser < 0 ? u.EditLast : l.editUser);
        const auto before = u.User_Rec.size();
        const QString first = u.User_Rec[0].UserInfo;
        // A refused operation returns false and must leave the table size and user 0 as they were.
        EXPECT_FALSE(l.op());
        EXPECT_EQ(u.User_Rec.size(), before);
        EXPECT_EQ(u.User_Rec[0].UserInfo, first);
    }
    ASSERT_GE(u.EditLast, 2);
    setField(u.User_Rec[1], 1, 10, QStringLiteral("alpha"));
    setField(u.User_Rec[2], 1, 10, QStringLiteral("beta"));
    // Another user's name is refused, but a user may keep its own, hence beta passes for index 2.
    // The eleven characters of "elevenchars" do not fit the ten-column name.
    EXPECT_FALSE(nameAcceptable(1, QStringLiteral("beta")));
    EXPECT_TRUE(nameAcceptable(2, QStringLiteral("beta")));
    EXPECT_FALSE(nameAcceptable(1, QStringLiteral("elevenchars")));
    EXPECT_TRUE(nameAcceptable(1, QStringLiteral("fresh")));

    u.EditUser = 0;
    // Max_User is the highest index, 30, so with user 0 the table holds 31 records. Starting from
    // last index 3, the loop adds 27 users, and the next one is refused.
    while (u.EditLast < Max_User)
        ASSERT_TRUE(addUser());
    EXPECT_FALSE(addUser()) << "31 users at most";
    EXPECT_EQ(u.User_Rec.size(), 31u);

}

} // namespace
