/*
 * Checks the update rules on bytes in memory, without a network. Settings give the key, the site
 * and the installed marks; Update_DecideText verifies the update text and finds the offered marks,
 * and Update_DecideArchive then checks the archive against those marks. The user's answer goes to
 * Update_Answer, which opens the file and ends the program, while a file that fails its check goes
 * to Update_Reject. The last two tests watch this through hooks and reset the shared context
 * before and after.
 */
#include "admin/update.h"
#include "admin/tests/update_signer.h"
#include "platform/context.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::admin;
using qm::admin::test::Signer;

TEST(UpdateDecisions, NamesSiteAndSettings)
{
    // The name depends on the language code and on the second argument: with 0, "01" puts an e
    // before the name that "02" uses, and "01" with 2 gives another archive altogether.
    EXPECT_EQ(Update_ArchiveName("02", 0), "qmplay.rar");
    EXPECT_EQ(Update_ArchiveName("01", 0), "eqmplay.rar");
    EXPECT_EQ(Update_ArchiveName("01", 2), "qmplayled.rar");

    // Accepted is https with a host and perhaps a port; outer blanks and a closing slash are
    // dropped. A path, user name, query, other scheme or missing scheme gives an empty URL.
    struct SiteCase {
        const char *in, *want;
    } sites[] = {
        {"https://maker.example", "https://maker.example"},
        {"https://maker.example/", "https://maker.example"},
        {" https://maker.example:8443 ", "https://maker.example:8443"},
        {"http://maker.example", ""},
        {"https://maker.example/led", ""},
        {"https://user:pw@maker.example", ""},
        {"https://maker.example?x=1", ""},
        {"file:///etc/passwd", ""},
        {"maker.example", ""},
        {"", ""},
    };
    for (const SiteCase &c : sites)
        EXPECT_EQ(Update_SiteChecked(c.in).toString(), QString::fromLatin1(c.want)) << c.in;
    // The folder is added here, which is why a site that brings its own path is refused above.
    EXPECT_EQ(Update_FileUrl(Update_SiteChecked("https://m.example"), "qmplay_update.txt").toString(),
              "https://m.example/led/tools/qmplay_update.txt");

    // For language "01" the update mark comes from the key with the e in front, so it is 9 and not
    // 2, while the main mark has one key here. Blanks around the equals sign are allowed.
    const UpdateSettings s = Update_ReadSettings(
        "[About]\r\nAbout Mark=5\r\neAbout MarkUpdate=9\r\nAbout MarkUpdate=2\r\n"
        "[Linux]\r\nUpdateKey = RWQabc==\r\nMakerSite=https://m.example\r\n", "01");
    EXPECT_EQ(s.key, "RWQabc==");
    EXPECT_EQ(s.site.toString(), "https://m.example");
    EXPECT_EQ(s.installed.mark, 5);
    EXPECT_EQ(s.installed.markUpdate, 9);
    // An http site is dropped while reading the settings, so later steps see it as no site at all.
    const UpdateSettings bare = Update_ReadSettings("[Linux]\nMakerSite=http://m.example\n", "02");
    EXPECT_TRUE(bare.key.isEmpty());
    EXPECT_TRUE(bare.site.isEmpty());
    EXPECT_EQ(bare.installed.mark, 1); // missing marks of the installed program read as 1
    EXPECT_EQ(bare.installed.markUpdate, 1);
}

TEST(UpdateDecisions, TextMarksOrderedStatusAndLength)
{
    // A missing mark reads as 0 here, not 1 as for the installed program, so an empty text cannot
    // look newer. The binary case gives its length of 23 because a plain C string would end at the
    // zero byte and lose what the case is about. The last case is one byte over the limit.
    struct TextCase {
        const char *name;
        QByteArray bytes;
        bool ok;
        int mark, markUpdate;
    } texts[] = {
        {"both", "[About]\nAbout Mark=3\neAbout MarkUpdate=4\n", true, 3, 4},
        {"missing read 0", "[About]\n", true, 0, 0},
        {"other section", "[Other]\nAbout Mark=3\n", true, 0, 0},
        {"bad number", "[About]\nAbout Mark=3x\n", false, 0, 0},
        {"negative", "[About]\nAbout Mark=-3\n", false, 0, 0},
        {"binary", QByteArray("[About]\nAbout Mark=3\n\0", 23), false, 0, 0},
        {"too large", QByteArray(Update_MaxTextBytes + 1, ' '), false, 0, 0},
    };
    for (const TextCase &c : texts) {
        const UpdateText t = Update_ReadText(c.bytes, "01");
        EXPECT_EQ(t.ok, c.ok) << c.name;
        // Marks mean something only after a successful read, so they are not compared for rejected
        // texts.
        if (c.ok) {
            EXPECT_EQ(t.marks.mark, c.mark) << c.name;
            EXPECT_EQ(t.marks.markUpdate, c.markUpdate) << c.name;
        }
    }

    // The main mark decides first and the update mark only breaks a tie: 2/1 is newer than 1/9,
    // and 0/9 is older than 1/1. Equal marks are not newer.
    struct NewerCase {
        UpdateMarks offered, installed;
        bool want;
    } newer[] = {
        {{2, 1}, {1, 9}, true}, {{1, 2}, {1, 1}, true}, {{1, 1}, {1, 1}, false},
        {{1, 0}, {1, 1}, false}, {{0, 9}, {1, 1}, false}, {{0, 0}, {1, 1}, false},
    };
    for (const NewerCase &c : newer)
        EXPECT_EQ(Update_IsNewer(c.offered, c.installed), c.want)
            << c.offered.mark << "/" << c.offered.markUpdate;

    // 0 means no error text. A redirect such as 301 counts as an error because it is not followed,
    // and so does status 0, where no HTTP answer came.
    EXPECT_EQ(Update_StatusText(200), 0);
    EXPECT_EQ(Update_StatusText(206), 0);
    EXPECT_EQ(Update_StatusText(404), Update_Text_NotFound);
    EXPECT_EQ(Update_StatusText(500), Update_Text_ServerError);
    EXPECT_EQ(Update_StatusText(301), Update_Text_ServerError);
    EXPECT_EQ(Update_StatusText(0), Update_Text_ServerError);

    // Arguments are the announced length, the received length and the limit. An announced length
    // of -1 means unknown and matches any size, but the limit still applies: 101 bytes exceed 100.
    EXPECT_TRUE(Update_LengthOk(10, 10, 100));
    EXPECT_TRUE(Update_LengthOk(-1, 10, 100));
    EXPECT_FALSE(Update_LengthOk(11, 10, 100));
    EXPECT_FALSE(Update_LengthOk(-1, 101, 100));
}

TEST(UpdateDecisions, VerifiedTextThenArchive)
{
    const Signer maker('M'), stranger('S');
    UpdateSettings s;
    s.key = maker.publicKey();
    s.site = Update_SiteChecked("https://m.example");
    s.installed = {1, 1};
    const QString text = Update_TextName();
    // Against the installed 1/1 these offer 1/2, 1/1 and 0/7. The last has the larger update mark
    // but the smaller main mark, and so is older.
    const QByteArray newer = "[About]\nAbout Mark=1\neAbout MarkUpdate=2\n";
    const QByteArray same = "[About]\nAbout Mark=1\neAbout MarkUpdate=1\n";
    const QByteArray older = "[About]\nAbout Mark=0\neAbout MarkUpdate=7\n";
    UpdateSettings noKey = s;
    noKey.key.clear();
    UpdateSettings noSite = s;
    noSite.site = QUrl();

    // One valid setup is varied in one point per case. The archive's signature is the maker's own
    // over the very same bytes, but its comment names another file, so it must not pass for the
    // text. A missing key or site is reported as such even though the signature is good.
    struct TextCase {
        const char *name;
        UpdateSettings settings;
        QByteArray text, sig;
        UpdateStep want;
        int status;
    } cases[] = {
        {"newer", s, newer, maker.sign(newer, "file=" + text.toUtf8()), UpdateStep::Ask, Update_Text_Downloading},
        {"same", s, same, maker.sign(same, "file=" + text.toUtf8()), UpdateStep::Latest, Update_Text_Latest},
        {"older", s, older, maker.sign(older, "file=" + text.toUtf8()), UpdateStep::Latest, Update_Text_Latest},
        {"tampered", s, newer + " ", maker.sign(newer, "file=" + text.toUtf8()), UpdateStep::Unverified,
         Update_Text_Unverified},
        {"wrong key", s, newer, stranger.sign(newer, "file=" + text.toUtf8()), UpdateStep::Unverified,
         Update_Text_Unverified},
        {"archive's signature", s, newer, maker.sign(newer, "file=eqmplay.rar marks=1/2"), UpdateStep::Unverified,
         Update_Text_Unverified},
        {"no signature", s, newer, QByteArray(), UpdateStep::Unverified, Update_Text_Unverified},
        {"no key", noKey, newer, maker.sign(newer, "file=" + text.toUtf8()), UpdateStep::NoKey, Update_Text_NoKey},
        {"no site", noSite, newer, maker.sign(newer, "file=" + text.toUtf8()), UpdateStep::NoSite,
         Update_Text_NoSite},
    };
    for (const TextCase &c : cases) {
        const UpdateDecision d = Update_DecideText(c.settings, c.text, c.sig, "01");
        EXPECT_EQ(d.step, c.want) << c.name;
        EXPECT_EQ(d.text, c.status) << c.name;
        // Red marks the steps that stop the update with a problem; being up to date is not one of
        // them.
        EXPECT_EQ(d.red, c.want != UpdateStep::Ask && c.want != UpdateStep::Latest) << c.name;
    }

    const QByteArray archive = QByteArray(5000, 'r');
    // Stands for the marks that a verified text would have offered.
    const UpdateMarks offered{1, 2};
    // The signed comment must name this archive and carry the offered marks. In the last case it
    // does both, but 1/1 equals what is installed, so the answer is Latest rather than Unverified:
    // the marks are compared with the installed ones again at this step.
    struct ArchiveCase {
        const char *name;
        QByteArray archive, sig;
        UpdateMarks offered;
        UpdateStep want;
    } archives[] = {
        {"good", archive, maker.sign(archive, "file=eqmplay.rar marks=1/2"), offered, UpdateStep::Ask},
        {"old archive replayed", archive, maker.sign(archive, "file=eqmplay.rar marks=1/1"), offered,
         UpdateStep::Unverified},
        {"other archive name", archive, maker.sign(archive, "file=qmplayled.rar marks=1/2"), offered,
         UpdateStep::Unverified},
        {"tampered", archive + "x", maker.sign(archive, "file=eqmplay.rar marks=1/2"), offered,
         UpdateStep::Unverified},
        {"wrong key", archive, stranger.sign(archive, "file=eqmplay.rar marks=1/2"), offered,
         UpdateStep::Unverified},
        {"none", archive, QByteArray(), offered, UpdateStep::Unverified},
        {"signed but not newer", archive, maker.sign(archive, "file=eqmplay.rar marks=1/1"), UpdateMarks{1, 1},
         UpdateStep::Latest},
    };
    for (const ArchiveCase &c : archives)
        EXPECT_EQ(Update_DecideArchive(s, c.offered, "eqmplay.rar", c.archive, c.sig).step, c.want) << c.name;
}

TEST(UpdateDecisions, OpenedOnlyOnYesThenExitCauseTwo)
{
    qm::ctx().reset();
    QStringList opened;
    QList<int> exits;
    // Lets the test choose whether the open hook reports success.
    bool opens = true;
    // The hooks hold references to this test's locals, so they must not be called once it has
    // ended.
    updateHooks().openFile = [&](const QString &p) {
        opened << p;
        return opens;
    };
    updateHooks().exitProgram = [&](int cause) { exits << cause; };

    // A "no" returns 0 like a success, so the empty lists are what show that nothing was opened or
    // ended.
    EXPECT_EQ(Update_Answer(false, "/t/eqmplay.rar"), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(exits.isEmpty());

    EXPECT_EQ(Update_Answer(true, "/t/eqmplay.rar"), 0);
    EXPECT_EQ(opened, QStringList{"/t/eqmplay.rar"});
    // The exit comes with cause 2, and only after the file was opened.
    EXPECT_EQ(exits, QList<int>{2});

    opens = false; // the desktop could not open it: the program keeps running
    EXPECT_EQ(Update_Answer(true, "/t/eqmplay.rar"), Update_Text_NoOpen);
    // Still the single exit from the earlier "yes"; the failed opening added none.
    EXPECT_EQ(exits, QList<int>{2});
    qm::ctx().reset();
}

TEST(UpdateDecisions, RejectedFileDeletedAndLogged)
{
    qm::ctx().reset();
    QStringList log;
    updateHooks().log = [&](const QString &line) { log << line; };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("eqmplay.rar");
    // Creates everything a download can leave behind: the file, its signature and an unfinished
    // part. Update_Reject gets just the first path and has to clear all three.
    for (const QString &p : {path, path + ".minisig", path + ".part"})
        ASSERT_TRUE(qm::test::writeFile(p, "x"));
    EXPECT_EQ(Update_Reject(path, MinisignCheck::WrongKey), Update_Text_Unverified);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains("eqmplay.rar"));
    // The reason text is found by adding the check result to a base number, so the order of the
    // MinisignCheck values has to match the order of the language texts.
    EXPECT_TRUE(log[0].contains(QM_ProPlay_Lang_Text(Update_Text_WhyBase + int(MinisignCheck::WrongKey))));
    qm::ctx().reset();
}
