/*
 * Puts the settings file through reading, placing of the screens, spreading of the options and
 * writing, with fixtures of several versions. A good file must come back byte for byte, an older
 * one in the current form, and a damaged one must stay untouched on disk. startUp() keeps the
 * order of the calls, and the fixture class installs the file and reads it back. Tests that
 * simulate a second start call ctx().reset(), after which the application path, and the message
 * hook where boxes are counted, must be set again.
 */
#include "mainwin/config.h"

#include "mainwin/columns.h"
#include "mainwin/tests/mainwin_support.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>

using namespace qm;
using namespace qm::mainwin;

namespace {

// The expected defaults are derived from this size, for example a screen of half the desktop, 960
// x 540.
constexpr int DesktopW = 1920, DesktopH = 1080;

// The start-up's order: read, then (after the screen list) rectangles and options.
bool startUp(int workMode = 1, bool hideToolbars = false)
{
    // The result is only kept, not acted on: placing and options also run after a failed read,
    // because that is how a missing or damaged file still ends in usable defaults.
    const bool ok = QM_Config_Read();
    QM_Config_Screens_Place(DesktopW, DesktopH);
    QM_Config_Options_Apply(workMode, hideToolbars, DesktopW, DesktopH);
    return ok;
}

} // namespace

// Base of the plain and the parameterised tests. install() and stored() use the path from
// QM_Config_FileName(), the one the code under test reads and writes, so the application path must
// be set before either is called.
class Qmconfig : public test::MainwinTest {
protected:
    // A failed assertion here leaves only this helper; the calling test goes on.
    void install(const QByteArray &bytes) { ASSERT_TRUE(test::writeFile(QM_Config_FileName(), bytes)); }
    void installFixture(const char *name) { install(fixtureBytes(QString::fromLatin1(name))); }
    QByteArray stored() const { return test::readFile(QM_Config_FileName()); }
    void expectOneErrorBox()
    {
        // Fatal on purpose: without exactly one box, boxes[0] below could be out of range.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(223));
        EXPECT_EQ(boxes[0].style, MB_Stop);
        EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("\r\n") + QM_Config_FileName()))
            << boxes[0].text.toStdString();
    }
};

TEST_F(Qmconfig, CurrentVersionRoundTripsByteExact)
{
    installFixture("qmconfig_0870.cfg");
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(boxes.empty());
    ConfigState &st = cfg();

    EXPECT_EQ(layout().Screen_Count, 2);
    EXPECT_EQ(layout().Cur_Screen, 2);
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("D:\\qm\\演示.zpp")); // stored paths kept as read
    const ScreenRecord &s1 = st.Screen_Rec[1];
    EXPECT_EQ(s1.Name, QStringLiteral("主屏"));
    EXPECT_EQ(s1.Left, -100);
    EXPECT_EQ(s1.Top, 50);
    EXPECT_EQ(s1.Width, 1920);
    EXPECT_EQ(s1.Height, 1080);
    EXPECT_EQ(s1.File3, QStringLiteral("extra"));
    const ScreenRecord &s2 = st.Screen_Rec[2];
    EXPECT_EQ(s2.Name, QStringLiteral("side \"B\"")); // character 31 read as a quote
    EXPECT_EQ(col::get(s2.ScreenInfo, 25, 1), QStringLiteral("1"));
    EXPECT_EQ(s2.File2, QStringLiteral("/home/qm/b.zpt"));
    EXPECT_EQ(st.Opt_Text6, col::fixed(QStringLiteral("keep me"), 50));
    EXPECT_EQ(st.Opt_String6, QStringLiteral("x"));

    // The options went into their variables.
    EXPECT_EQ(st.Opt_AutoPlay[1], 1);
    EXPECT_EQ(st.Opt_EditLock, 1);
    EXPECT_EQ(st.Opt_PlayLeft[0], 120);
    EXPECT_EQ(st.Opt_PlayTop[0], 80);
    EXPECT_EQ(st.Opt_PlayLeft[1], 15);
    EXPECT_EQ(st.Opt_PlayLeft[2], 300);
    EXPECT_EQ(st.Opt_PlayShow[2], 1);
    EXPECT_EQ(st.Opt_UserLevel, 3);
    EXPECT_EQ(st.Opt_RunWin[1], 1);
    EXPECT_EQ(st.Opt_PageCheck, 10);
    EXPECT_EQ(st.Opt_PageCheck2, 600);
    EXPECT_EQ(st.Opt_PassAsk[0], 1);
    EXPECT_EQ(st.Opt_PassAsk[1], 0);
    EXPECT_EQ(st.Opt_BrightMode, 2);
    EXPECT_EQ(st.Opt_HardwareLink, 1);
    // Expected as products of 15, the factor that the default place in the missing-file test
    // carries too.
    EXPECT_EQ(st.Opt_DialogLeft, 100 * 15);
    EXPECT_EQ(st.Opt_DialogTop, 200 * 15);

    // Written after the screens were placed and the options spread, so the comparison also proves
    // that neither step changes what gets stored.
    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    EXPECT_EQ(stored(), fixtureBytes(QStringLiteral("qmconfig_0870.cfg")));
}

// Older files are read in their own form and written back in the current one,
// which then reads back to the same screens.
struct OldCase {
    const char *name;
    const char *fixture;
    int screens;
    // From here on the values expected for screen 1, both after reading the old file and after
    // reading the rewritten one.
    const char *screen1;
    int32_t left, top, width, height;
    const char *file1;
};
void PrintTo(const OldCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes only the parameter interface, because Qmconfig already brings the test base class and
// TestWithParam would add it a second time.
class QmconfigOldVersions : public Qmconfig, public ::testing::WithParamInterface<OldCase> {};

TEST_P(QmconfigOldVersions, ReadAndWrittenInCurrentForm)
{
    const OldCase &c = GetParam();
    installFixture(c.fixture);
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(boxes.empty());

    // Run twice, before and after the rewrite. It calls cfg() anew each time instead of capturing
    // a reference, since the context is reset in between; the trace text tells which pass failed.
    auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        const ConfigState &st = cfg();
        ASSERT_EQ(layout().Screen_Count, c.screens);
        const ScreenRecord &r = st.Screen_Rec[1];
        EXPECT_EQ(r.Name, QString::fromUtf8(c.screen1));
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Top, c.top);
        EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.Height, c.height);
        EXPECT_EQ(r.File1, QString::fromUtf8(c.file1));
        EXPECT_EQ(col::get(st.OptionString, 120, 1), QStringLiteral("3"));
        EXPECT_EQ(col::get(st.Opt_ModeString, 1, 4), QStringLiteral("0302"));
    };
    check("old file");
    // Copied by value, as it has to outlive the reset below.
    const QString oldSecond = cfg().Screen_Rec[2].ScreenInfo;

    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    // The first line must carry the current version text, whichever version was installed.
    EXPECT_TRUE(stored().startsWith("\"[QMPLAY] multimedia display system\",\"NOVK QMPLAY 0008.70\"\r\n"));

    // Simulates a new start. The path must be back before startUp(), or the file just written
    // would not be looked for in the test folder, and without the hook the last check on boxes
    // would prove nothing.
    ctx().reset();
    path::setAppPath(dir.path());
    msgBox().show = [this](const QString &t, const QString &ti, int32_t s) { boxes.push_back({t, ti, s}); };
    ASSERT_TRUE(startUp());
    EXPECT_EQ(cfg().Cfg_Version, layout().Sys_VersionText);
    check("written back");
    EXPECT_EQ(cfg().Screen_Rec[2].ScreenInfo, oldSecond);
    EXPECT_TRUE(boxes.empty());
}

// The part of each name after the version says what is special about that file. The names become
// part of the test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Versions, QmconfigOldVersions,
                         ::testing::Values(OldCase{"v0861_sixDigitNoLine6", "qmconfig_0861.cfg", 1, "Hall",
                                                   10, 20, 800, 600, "a.zpp"},
                                           OldCase{"v0850_fourDigit", "qmconfig_0850.cfg", 2, "Left", 10, 20,
                                                   800, 600, "a.zpp"},
                                           OldCase{"v0820_singleScreen", "qmconfig_0820.cfg", 1,
                                                   "Hall screen", 16, 8, 640, 480, "C:\\old\\a.zpp"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Qmconfig, FourDigitSecondScreenAndPaddedTexts)
{
    installFixture("qmconfig_0850.cfg");
    ASSERT_TRUE(startUp());
    const ConfigState &st = cfg();
    const ScreenRecord &r = st.Screen_Rec[2];
    EXPECT_EQ(r.Left, 800);
    EXPECT_EQ(r.Width, 400);
    EXPECT_EQ(r.Height, 300);
    // Four numbers of six digits and one single digit: 000800, 000000, 000400, 000300 and 1, that
    // is left 800, top 0, width 400, height 300 and the flag at column 25.
    EXPECT_EQ(col::get(r.ScreenInfo, 1, 25), QStringLiteral("0008000000000004000003001"));
    // A short colour text gets the default colour and gradient.
    EXPECT_EQ(st.Opt_ColorText.size(), 50);
    EXPECT_EQ(col::get(st.Opt_ColorText, 1, 3), QStringLiteral("  1"));
    // Columns 16 to 28: the colour in eight columns, padded with blanks, then five digits.
    EXPECT_EQ(col::get(st.Opt_ColorText, 16, 13), QStringLiteral("FF0000  01000"));
    // A short log view text is padded and captioned.
    EXPECT_EQ(st.Opt_ModeText,
              col::fixed(QStringLiteral("short"), 100) + QChar(1) + QM_ProPlay_Lang_Text(1575) + QChar(1));
}

TEST_F(Qmconfig, SingleScreenFileGivesTheDesignSize)
{
    installFixture("qmconfig_0820.cfg");
    ASSERT_TRUE(startUp());
    // The width 640 and height 480 of the only screen as two numbers of four digits.
    EXPECT_EQ(col::get(layout().doc.Doc_ScreenText, 1, 8), QStringLiteral("06400480"));
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("C:\\old\\a.zpp"));
}

// The counterpart of the short colour text above: a full one must not be overwritten by the
// default colour and gradient.
TEST_F(Qmconfig, LongColourTextKeepsItsOwnValues)
{
    installFixture("qmconfig_0870.cfg");
    ASSERT_TRUE(startUp());
    EXPECT_EQ(col::get(cfg().Opt_ColorText, 16, 13), QStringLiteral("00FF00  02011"));
    // The literal is split after \x01 because the b that follows is a hexadecimal digit and would
    // be taken into the escape.
    EXPECT_TRUE(cfg().Opt_ColorText.endsWith(QStringLiteral("002a.jpg\x01"
                                                            "b.jpg")));
}

// A missing file counts as a failed read and shows the box, but unlike a damaged one it leaves
// writing allowed, as there is nothing to preserve.
TEST_F(Qmconfig, MissingFileGivesDefaultsAndIsWrittenAtExit)
{
    EXPECT_FALSE(startUp());
    expectOneErrorBox();
    const ConfigState &st = cfg();
    EXPECT_EQ(layout().Screen_Count, 1);
    EXPECT_EQ(layout().Cur_Screen, 1);
    EXPECT_EQ(st.Screen_Rec[1].Width, DesktopW / 2);
    EXPECT_EQ(st.Screen_Rec[1].Height, DesktopH / 2);
    // Columns 13 to 24 hold width and height in six digits each: 1920 / 2 = 960 and 1080 / 2 =
    // 540. The rectangle is thus in the screen text as well as in the record's numbers.
    EXPECT_EQ(col::get(st.Screen_Rec[1].ScreenInfo, 13, 12), QStringLiteral("000960000540"));
    // Three digits and four digits, 005 and 1800, which come out below as Opt_PageCheck 5 and
    // Opt_PageCheck2 1800.
    EXPECT_EQ(col::get(st.OptionString, 178, 7), QStringLiteral("0051800"));
    EXPECT_EQ(st.Opt_PageCheck, 5);
    EXPECT_EQ(st.Opt_PageCheck2, 1800);
    EXPECT_EQ(st.Opt_UserLevel, 0);
    // With this desktop 1920 * 15 / 4 = 7200 across and 1080 * 15 / 4 = 4050 down.
    EXPECT_EQ(st.Opt_DialogLeft, DesktopW * 15 / 4); // no stored place: a quarter of the desktop
    EXPECT_EQ(st.Opt_DialogTop, DesktopH * 15 / 4);
    EXPECT_EQ(col::get(layout().doc.Doc_ScreenText, 1, 8), QStringLiteral("00000000"));
    EXPECT_EQ(st.Cfg_NoWrite, 0);

    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    const QByteArray written = stored();
    // The first start left its error box here; the second must add none.
    boxes.clear();
    ctx().reset();
    path::setAppPath(dir.path());
    msgBox().show = [this](const QString &t, const QString &ti, int32_t s) { boxes.push_back({t, ti, s}); };
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(cfg().Screen_Rec[1].Width, DesktopW / 2);
    // Writing the reread defaults must give the same bytes, so the file does not drift from one
    // run to the next.
    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    EXPECT_EQ(stored(), written);
}

// A damaged file: one box, the defaults where nothing could be read, and the
// file left exactly as it was at exit.
struct DamageCase {
    const char *name;
    // Makes the damaged file out of the good fixture, so that a case differs from a readable file
    // only by its own damage.
    std::function<QByteArray(const QByteArray &good)> make;
    int screens; // screen count the program runs with
};
void PrintTo(const DamageCase &c, std::ostream *os)
{
    *os << c.name;
}

class QmconfigDamaged : public Qmconfig, public ::testing::WithParamInterface<DamageCase> {};

namespace {
// Keeps everything up to the end of the marker plus extra bytes. If the marker is not found the
// good file comes back whole, and the test then fails at its first check because the read
// succeeds.
QByteArray cutAfter(const QByteArray &b, const QByteArray &marker, int extra)
{
    const qsizetype at = b.indexOf(marker);
    return at < 0 ? b : b.left(at + marker.size() + extra);
}
} // namespace

// Whatever the damage, the program must run with a current screen inside the count and with sizes
// of at least 1, and the exit must not replace a file that could not be read completely.
TEST_P(QmconfigDamaged, DefaultsAndNothingWrittenBack)
{
    const DamageCase &c = GetParam();
    const QByteArray bad = c.make(fixtureBytes(QStringLiteral("qmconfig_0870.cfg")));
    install(bad);
    EXPECT_FALSE(startUp());
    expectOneErrorBox();
    const ConfigState &st = cfg();
    EXPECT_EQ(st.Cfg_NoWrite, 1);
    EXPECT_EQ(layout().Screen_Count, c.screens);
    EXPECT_GE(layout().Cur_Screen, 1);
    EXPECT_LE(layout().Cur_Screen, layout().Screen_Count);
    for (int s = 1; s <= layout().Screen_Count; ++s) {
        EXPECT_GE(st.Screen_Rec[s].Width, 1);
        EXPECT_GE(st.Screen_Rec[s].Height, 1);
    }
    // A comparison of texts: an empty field or one of blanks sorts before "0", so this fails if
    // the columns were left unfilled.
    EXPECT_EQ(col::get(st.OptionString, 178, 3) >= QStringLiteral("0"), true);

    // Skipped, not Failed: Cfg_NoWrite stops the write, and the bytes on disk stay those installed
    // above.
    EXPECT_EQ(QM_Config_Write(), CfgWrite::Skipped);
    EXPECT_EQ(stored(), bad);
}

// Damage in the early lines leaves one default screen; from "endsBeforeScreens" on, the stored
// count of 2 is kept. The binary case passes its length of 6 because its first byte is zero and
// would otherwise end the array at once.
INSTANTIATE_TEST_SUITE_P(
    Files, QmconfigDamaged,
    ::testing::Values(
        DamageCase{"empty", [](const QByteArray &) { return QByteArray(); }, 1},
        DamageCase{"binary", [](const QByteArray &) { return QByteArray("\x00\x01\x02\xff\xfe\"", 6); }, 1},
        DamageCase{"cutInsideOptionString", [](const QByteArray &g) { return cutAfter(g, "\r\n\"1", 40); },
                   1},
        DamageCase{"onlyFirstThreeLines",
                   [](const QByteArray &g) {
                       QByteArray b = g;
                       qsizetype p = 0;
                       // Each round moves p past one line end, the 2 being the length of "\r\n",
                       // so the cut falls exactly behind the third line.
                       for (int i = 0; i < 3; ++i)
                           p = b.indexOf("\r\n", p) + 2;
                       return b.left(p);
                   },
                   1},
        DamageCase{"lineFourShort",
                   [](const QByteArray &g) {
                       QByteArray b = g;
                       const qsizetype at = b.indexOf(",\"D:");
                       // Removes the text from the comma up to the line end but keeps the line end
                       // itself, so the following lines stay in their places.
                       return b.remove(at, b.indexOf("\r\n", at) - at);
                   },
                   1},
        DamageCase{"endsBeforeScreens",
                   [](const QByteArray &g) {
                       return cutAfter(g, "\"x\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n", 0);
                   },
                   2},
        DamageCase{"screenLineWithoutFiles",
                   [](const QByteArray &g) { return g.left(g.indexOf("\"/home/qm/b.zpp\"")); }, 2},
        DamageCase{"cutInsideLastScreen", [](const QByteArray &g) { return g.left(g.size() - 10); }, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// The same cut as "cutInsideLastScreen", seen from the other side: a failure near the end must not
// throw away the first screen and the options read before it.
TEST_F(Qmconfig, DamagedFileKeepsWhatWasReadBefore)
{
    QByteArray g = fixtureBytes(QStringLiteral("qmconfig_0870.cfg"));
    install(g.left(g.size() - 10));
    EXPECT_FALSE(startUp());
    const ConfigState &st = cfg();
    EXPECT_EQ(st.Screen_Rec[1].Name, QStringLiteral("主屏"));
    EXPECT_EQ(st.Screen_Rec[1].Width, 1920);
    EXPECT_EQ(st.Opt_UserLevel, 3);
}

TEST_F(Qmconfig, UnreadableOrHugeFileIsNotReplaced)
{
    // A folder where the file should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("qmconfig.cfg")));
    EXPECT_FALSE(startUp());
    expectOneErrorBox();
    EXPECT_EQ(QM_Config_Write(), CfgWrite::Skipped);
    // The folder has to go before install() can create a file of the same name.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("qmconfig.cfg")));

    // expectOneErrorBox() wants exactly one box, so the one from the folder is dropped first.
    boxes.clear();
    QByteArray huge(9 * 1024 * 1024, 'a');
    install(huge);
    EXPECT_FALSE(startUp());
    expectOneErrorBox();
    EXPECT_EQ(QM_Config_Write(), CfgWrite::Skipped);
    EXPECT_EQ(stored().size(), huge.size());
}

TEST_F(Qmconfig, MissingScreenPairsKeepTheCount)
{
    // Three screens counted, one stored: no failure, defaults for the rest.
    QByteArray g = fixtureBytes(QStringLiteral("qmconfig_0870.cfg"));
    // The text starts with the count and the current screen in five digits each: only 00002
    // becomes 00003, and the current screen stays 2.
    g.replace("\"00002000021", "\"00003000021");
    // Cut just before the second screen's line, so the file ends between two records. That reads
    // as fewer screens than counted, not as damage, while a cut inside a record fails.
    install(g.left(g.indexOf("\"side")));
    ASSERT_TRUE(startUp());
    EXPECT_TRUE(boxes.empty());
    const ConfigState &st = cfg();
    EXPECT_EQ(layout().Screen_Count, 3);
    EXPECT_EQ(layout().Cur_Screen, 2);
    EXPECT_TRUE(st.Screen_Rec[2].Name.isEmpty());
    EXPECT_EQ(st.Screen_Rec[3].Width, DesktopW / 2);
    EXPECT_EQ(st.Screen_Rec[3].Height, DesktopH / 2);
    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    EXPECT_EQ(stored().count("\"\r\n\"\",\"\",\"\"\r\n"), 2); // the file lines of screens 2 and 3
}

TEST_F(Qmconfig, ScreenCountAndCurrentScreenAreHeldInRange)
{
    struct Case {
        const char *counts;
        int screens, current;
    };
    // Five digits of count, then five of current screen. "0000200007" is 2 and 7, and 7 lies
    // beyond 2, so screen 1 is taken. "2101000191" is 21010 and 191: the count is held at 100, and
    // 191 falls back to 1.
    const Case cases[] = {
        {"0000000000", 1, 1},    // no screens: one
        {"0000200007", 2, 1},    // current screen beyond the count
        {"99999000011", 100, 1}, // far more screens than the arrays hold (one pair stored)
        {"2101000191", 100, 1},  // current screen within the count but beyond the arrays
    };
    const QByteArray g = fixtureBytes(QStringLiteral("qmconfig_0870.cfg"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counts);
        ctx().reset();
        path::setAppPath(dir.path());
        QByteArray b = g;
        // Limited to ten digits, the length of the text replaced, so the columns behind it do not
        // shift; one of the cases is a character longer.
        b.replace("\"0000200002", QByteArray("\"") + QByteArray(c.counts).left(10));
        install(b);
        startUp();
        EXPECT_EQ(layout().Screen_Count, c.screens);
        EXPECT_EQ(layout().Cur_Screen, c.current);

        // What is written reads back and writes the same bytes.
        const QByteArray first = QM_Config_Bytes();
        // The application path need not be set again, because the bytes are read from memory. For
        // the same reason startUp() cannot be used, and its two later steps are called by hand in
        // the same order.
        ctx().reset();
        EXPECT_TRUE(QM_Config_ReadBytes(first, QStringLiteral("qmconfig.cfg")));
        QM_Config_Screens_Place(DesktopW, DesktopH);
        QM_Config_Options_Apply(1, false, DesktopW, DesktopH);
        EXPECT_EQ(QM_Config_Bytes(), first);
    }
}

TEST_F(Qmconfig, ScreensBeyondTheLimitAreNotRead)
{
    // 120 screens stored and counted.
    install(fixtureBytes(QStringLiteral("qmconfig_0870.cfg")));
    startUp();
    ConfigState &st = cfg();
    // Raises the count so that QM_Config_Bytes() writes all 100 screens; the loop below appends 20
    // more in the same two-line form.
    layout().Screen_Count = Max_Screen;
    for (int s = 1; s <= Max_Screen; ++s)
        st.Screen_Rec[s].Name = QStringLiteral("S%1").arg(s);
    QByteArray many = QM_Config_Bytes();
    for (int s = Max_Screen + 1; s <= 120; ++s)
        many +=
            QStringLiteral("\"S%1\",\"%2\"\r\n\"\",\"\",\"\"\r\n").arg(s).arg(QString(200, u' ')).toLatin1();
    // Without the raised count the added screens would lie outside it, and the limit itself would
    // not be tested.
    many.replace("\"00100", "\"00120");
    install(many);
    ctx().reset();
    path::setAppPath(dir.path());
    ASSERT_TRUE(startUp());
    EXPECT_EQ(layout().Screen_Count, Max_Screen);
    EXPECT_EQ(cfg().Screen_Rec[Max_Screen].Name, QStringLiteral("S100"));
}

TEST_F(Qmconfig, ToolbarsForcedHiddenByTheVariant)
{
    installFixture("qmconfig_0870.cfg");
    ASSERT_TRUE(startUp(1, true));
    // The hiding must show in the option text itself, at columns 122 and 123.
    EXPECT_EQ(col::get(cfg().OptionString, 122, 2), QStringLiteral("11"));
}

// The index of Opt_AutoPlay is the work mode. The same fixture sets entry 1 in the round-trip
// test, which starts in mode 1; here it must set entry 3 and leave entry 1 at 0.
TEST_F(Qmconfig, AutoPlayGoesToTheCurrentWorkMode)
{
    installFixture("qmconfig_0870.cfg");
    ASSERT_TRUE(startUp(3));
    EXPECT_EQ(cfg().Opt_AutoPlay[3], 1);
    EXPECT_EQ(cfg().Opt_AutoPlay[1], 0);
}

TEST_F(Qmconfig, QuotesInTextsSurviveTheFile)
{
    // No file is installed, so the read fails, but the defaults are a valid base and may be
    // written.
    EXPECT_FALSE(startUp());
    // The quote followed by a comma is the hard part: written as it stands it would look like the
    // end of the field.
    cfg().Screen_Rec[1].Name = QStringLiteral("a \"big\", screen");
    layout().Sys_FileName = QStringLiteral("/x/\"q\".zpp");
    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    EXPECT_EQ(stored().count('"') % 2, 0);
    ctx().reset();
    path::setAppPath(dir.path());
    ASSERT_TRUE(startUp());
    EXPECT_EQ(cfg().Screen_Rec[1].Name, QStringLiteral("a \"big\", screen"));
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("/x/\"q\".zpp"));
}

// The count in the file must follow Screen_Count at the time of writing, or the next start would
// expect a screen that was not written.
TEST_F(Qmconfig, CountWrittenMatchesTheScreensWritten)
{
    installFixture("qmconfig_0870.cfg");
    ASSERT_TRUE(startUp());
    layout().Screen_Count = 1; // a screen was removed; the screen text still says 2
    layout().Cur_Screen = 1;
    ASSERT_EQ(QM_Config_Write(), CfgWrite::Written);
    ctx().reset();
    path::setAppPath(dir.path());
    ASSERT_TRUE(startUp());
    EXPECT_EQ(layout().Screen_Count, 1);
}

TEST_F(Qmconfig, FailedWriteLeavesTheOldFile)
{
    installFixture("qmconfig_0870.cfg");
    ASSERT_TRUE(startUp());
    QString error;
    // The target folder does not exist, so this write ends as Failed with an error text, while
    // stored() looks at the usual file, which must keep its bytes.
    EXPECT_EQ(QM_Config_Write(dir.filePath(QStringLiteral("no/such/folder/qmconfig.cfg")), &error),
              CfgWrite::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(stored(), fixtureBytes(QStringLiteral("qmconfig_0870.cfg")));
}
