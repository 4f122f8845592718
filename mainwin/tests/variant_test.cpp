/*
 * Writes small input files, lets the program read them and checks the state and titles that come
 * out. The first half puts a two-line name file in place, calls QM__MDI_Name_Cfg_Read and looks at
 * the switches and variant number it leaves in the shared state. The second half sets that state
 * by hand, adds an INI file and calls SYS_NameQM_List, which builds the titles and the marquee.
 * Files, variant and language key must therefore be in place before each call.
 */
#include "mainwin/variant.h"

#include "mainwin/config.h"
#include "mainwin/tests/mainwin_support.h"
#include "platform/codepage.h"
#include "services/globals.h"
#include "services/lang.h"

using namespace qm;
using namespace qm::mainwin;

namespace {

// A code string with the given columns set (1-based), blanks elsewhere.
QString code(std::initializer_list<std::pair<int, const char *>> cols)
{
    QString c(40, u' ');
    for (const auto &[at, v] : cols) {
        const QString s = QString::fromLatin1(v);
        // Replacing as many characters as the value has keeps the string at 40, so later columns
        // don't shift: {11, "24"} fills indexes 10 and 11, columns 11 and 12.
        c.replace(at - 1, s.size(), s);
    }
    return c;
}

QByteArray nameFile(const QString &codeString)
{
    return cp::toAnsi(QStringLiteral("\"Customer\"\r\n\"") + codeString + QStringLiteral("\",\"note\"\r\n"));
}

} // namespace

class Qmname : public test::MainwinTest {
protected:
    // A failed ASSERT here leaves only this helper, not the calling test, which then goes on with
    // whatever file is there.
    void install(const QByteArray &bytes) { ASSERT_TRUE(test::writeFile(QM_Name_FileName(), bytes)); }
};

struct SwitchCase {
    const char *name;
    QString codeString;
    std::function<void(const VariantState &)> check;
    int32_t variantNo;
};
// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// object's raw bytes.
void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.name;
}

class QmnameSwitches : public Qmname, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(QmnameSwitches, CodeStringColumns)
{
    const SwitchCase &c = GetParam();
    install(nameFile(c.codeString));
    ASSERT_TRUE(QM__MDI_Name_Cfg_Read());
    // A readable file must raise no message box.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sys().Sys_Variant, c.variantNo);
    c.check(variant());
}

INSTANTIATE_TEST_SUITE_P(
    Columns, QmnameSwitches,
    ::testing::Values(
        SwitchCase{"allBlank", code({}),
                   [](const VariantState &v) {
                       EXPECT_EQ(v.Sys_GeneralName, 0);
                       EXPECT_EQ(v.Sys_NoHelp, 0);
                       EXPECT_EQ(v.Sys_NoUserLevels, 0);
                       for (int16_t f : v.Sys_VariantFlags)
                           EXPECT_EQ(f, 0);
                   },
                   0},
        SwitchCase{"generalNameNeedsStar", code({{5, "*"}, {6, "01"}, {11, "24"}}),
                   [](const VariantState &v) { EXPECT_EQ(v.Sys_GeneralName, 1); }, 24},
        SwitchCase{"noStarNoGeneralName", code({{6, "01"}, {11, "02"}}),
                   [](const VariantState &v) { EXPECT_EQ(v.Sys_GeneralName, 0); }, 2},
        SwitchCase{"menuSwitches", code({{14, "1"}, {16, "1"}, {18, "1"}, {20, "1"}, {33, "1"}}),
                   [](const VariantState &v) {
                       EXPECT_EQ(v.Sys_NoCredits, 1);
                       EXPECT_EQ(v.Sys_NoWebLink, 1);
                       EXPECT_EQ(v.Sys_NoHelp, 1);
                       EXPECT_EQ(v.Sys_NoAbout, 1);
                       EXPECT_EQ(v.Sys_NoUserLevels, 1);
                   },
                   0},
        SwitchCase{"flagsZeroToSix",
                   code({{19, "1"}, {25, "2"}, {34, "3"}, {35, "4"}, {36, "1"}, {37, "6"}, {38, "1"}}),
                   [](const VariantState &v) {
                       // The columns fill the flags in ascending order: column 19 gives flag 0,
                       // column 25 flag 1, and columns 34 to 38 flags 2 to 6.
                       const int16_t expected[] = {1, 2, 3, 4, 1, 6, 1};
                       for (int i = 0; i < 7; ++i)
                           EXPECT_EQ(v.Sys_VariantFlags[i], expected[i]) << i;
                       // None of the columns set above may spill into the next flag.
                       EXPECT_EQ(v.Sys_VariantFlags[7], 0);
                   },
                   0},
        SwitchCase{"consoleLevels", code({{27, "0"}, {28, "2"}, {29, "1"}}),
                   [](const VariantState &v) {
                       // Column 28 lands at index 1 and column 29 at index 2.
                       EXPECT_EQ(v.Sys_ConsoleLevels[1], 2);
                       EXPECT_EQ(v.Sys_ConsoleLevels[2], 1);
                   },
                   0},
        SwitchCase{"shortCodeStringReadsZero", QStringLiteral("*01 *01 1 18"),
                   [](const VariantState &v) {
                       // The string has only 12 characters: the star is in column 5 and the
                       // variant 18 in columns 11 and 12. Switches in columns past its end must
                       // read as 0.
                       EXPECT_EQ(v.Sys_GeneralName, 1);
                       EXPECT_EQ(v.Sys_NoHelp, 0);
                       EXPECT_EQ(v.Sys_VariantFlags[6], 0);
                   },
                   18}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Qmname, MissingFileIsSilentAndZero)
{
    // A variant left from before shows that the failed read resets the number to 0 and doesn't
    // merely leave it alone.
    sys().Sys_Variant = 17;
    EXPECT_FALSE(QM__MDI_Name_Cfg_Read());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sys().Sys_Variant, 0);
    EXPECT_EQ(variant().Name_Read, 0);
}

TEST_F(Qmname, DamagedFileIsReportedAndGivesNoVariant)
{
    // The code string carries a variant and a switch, so values taken over before the damage is
    // noticed would show up in the checks below.
    const QByteArray good = nameFile(code({{11, "21"}, {18, "1"}}));
    // The third case drops the last four bytes, the e, the closing quote and the line end, so the
    // field stays open as "not.
    const QByteArray cases[] = {
        QByteArray("\"Customer\"\r\n"),                // no line 2
        good.left(good.indexOf(",\"note\"")) + "\r\n", // line 2 without its second field
        good.left(good.size() - 4),                    // cut inside the last field
        QByteArray(),                                  // empty
    };
    for (const QByteArray &bad : cases) {
        SCOPED_TRACE(bad.toStdString());
        // The boxes add up over the loop, so they are cleared for the count of one to belong to
        // this file alone.
        boxes.clear();
        install(bad);
        EXPECT_FALSE(QM__MDI_Name_Cfg_Read());
        // This must stop the test on failure, because the next lines read the first box.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(223));
        EXPECT_TRUE(boxes[0].text.endsWith(QM_Name_FileName()));
        EXPECT_EQ(sys().Sys_Variant, 0);
        EXPECT_EQ(variant().Sys_NoHelp, 0);
        EXPECT_EQ(test::readFile(QM_Name_FileName()), bad); // never written
    }
}

// Titles for a few variants, with and without a name in the settings INI.
struct TitleCase {
    const char *name;
    int32_t variantNo;
    int16_t generalName;
    const char *iniName; // value of "01Name1"; nullptr: no key
    bool shortTitles;
};
void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProgramTitles : public Qmname, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ProgramTitles, CaptionHeadAndTitle)
{
    const TitleCase &c = GetParam();
    QByteArray ini = "[About]\r\n";
    // A null name writes no key at all, while an empty one writes the key without a value; both
    // must fall back to the default name.
    if (c.iniName)
        ini += QByteArray("01Name1=") + c.iniName + "\r\n";
    ASSERT_TRUE(test::writeFile(file(QStringLiteral("qmplay.ini")), ini));
    sys().Sys_Variant = c.variantNo;
    variant().Sys_GeneralName = c.generalName;

    // The language key is the front part of the INI key, so "01" selects 01Name1; it has to be set
    // before the list is built.
    lang().Sys_LangKey = QStringLiteral("01");
    SYS_NameQM_List();

    // A name from the INI wins; otherwise the general name switch chooses text 9903 over 9900.
    const QString name = c.iniName && *c.iniName ? QString::fromLatin1(c.iniName)
                                                 : QM_ProPlay_Lang_Text(c.generalName ? 9903 : 9900);
    const VariantState &v = variant();
    EXPECT_EQ(v.Sys_ShortName, name);
    // Short titles are just the name and a blank, the same for both strings; the long caption head
    // adds text 2 to the title.
    if (c.shortTitles) {
        EXPECT_EQ(v.Sys_Title, name + u' ');
        EXPECT_EQ(v.Sys_CaptionHead, name + u' ');
    } else {
        EXPECT_EQ(v.Sys_Title, QM_ProPlay_Lang_Text(9901) + name + QM_ProPlay_Lang_Text(9902));
        EXPECT_EQ(v.Sys_CaptionHead, v.Sys_Title + QM_ProPlay_Lang_Text(2));
    }
    // The file name is set after the titles were built, so the caption must pick it up when it is
    // called.
    layout().Sys_FileName = QStringLiteral("/data/show.zpp");
    EXPECT_EQ(QM__MDI_Caption(), v.Sys_CaptionHead + QStringLiteral("/data/show.zpp"));
}

// The short titles don't follow a range of numbers: 18 and 21 have them, 20 between them doesn't.
INSTANTIATE_TEST_SUITE_P(Variants, ProgramTitles,
                         ::testing::Values(TitleCase{"noVariant", 0, 0, nullptr, false},
                                           TitleCase{"noVariantEmptyIniName", 0, 0, "", false},
                                           TitleCase{"generalName", 0, 1, nullptr, false},
                                           TitleCase{"freeEdition", 2, 0, "ShowMaker", false},
                                           TitleCase{"variant16", 16, 0, nullptr, true},
                                           TitleCase{"variant17Named", 17, 0, "Arena", true},
                                           TitleCase{"variant18", 18, 1, nullptr, true},
                                           TitleCase{"variant20", 20, 0, nullptr, false},
                                           TitleCase{"variant21", 21, 0, "LedCo", true},
                                           TitleCase{"variant98", 98, 0, nullptr, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Qmname, MarqueeFromTheIniAndTheCredits)
{
    // The quotes keep the leading blank of the second text, which parts the two sentences when
    // they are joined directly.
    ASSERT_TRUE(test::writeFile(file(QStringLiteral("qmplay.ini")),
                                "[About]\r\n02List3=Welcome.\r\n02List4=\" Open daily.\"\r\n"));
    variant().Sys_DateText = QStringLiteral("Date 2021.01.09");
    lang().Sys_LangKey = QStringLiteral("02");
    SYS_NameQM_List();
    const VariantState &v = variant();
    // This is a copy, so it also serves the second check, where date and caption head are
    // unchanged.
    const QString head =
        QString(20, u' ') + QStringLiteral("Date 2021.01.09") + QString(4, u' ') + v.Sys_CaptionHead;
    EXPECT_EQ(v.Sys_Marquee,
              head + QStringLiteral("Welcome. Open daily.") + QString(10, u' ') + QM_ProPlay_Lang_Text(6));

    // Without the INI texts the default text 5 scrolls; the credits switch leaves the credits out.
    ASSERT_TRUE(test::writeFile(file(QStringLiteral("qmplay.ini")), "[About]\r\n"));
    // With the credits go the ten blanks before them, so the marquee ends right after text 5.
    variant().Sys_NoCredits = 1;
    SYS_NameQM_List();
    EXPECT_EQ(v.Sys_Marquee, head + QM_ProPlay_Lang_Text(5));
}

TEST_F(Qmname, DateTextFollowsTheLanguage)
{
    // Only the words before the date come from the language texts; the date itself is expected in
    // one fixed form.
    QM__MDI_DateText_Set();
    EXPECT_EQ(variant().Sys_DateText, QM_ProPlay_Lang_Text(9906) + QStringLiteral(" 2021.01.09"));
}
