// Loading a clock item into the editor's controls, with the repairs of what
// the controls cannot show.
#include "editor/text/tests/timeedit_fixture.h"

#include "editor/frame/sizes.h"

#include <QRandomGenerator>

namespace {

using namespace qm;
using namespace qm::editor::clock;
using qm::test::cols;
using qm::test::u8;

// Passed in as today, so the repaired dates do not depend on the day the tests run.
const QDate kToday(2026, 3, 14);

// Sets only the two column texts; the template, title and picture stay empty unless the test fills
// them.
ItemTexts clockWith(const QString &fileInfo, const QString &fileFont = cols(100))
{
    ItemTexts it;
    it.FileInfo = fileInfo;
    it.FileFont = fileFont;
    return it;
}

// Blank columns do not simply read as zero: hand length and dot ring fall back to 100, and the
// target date is absent because its flag in column 92 is blank.
TEST(ClockLoad, BlankItemLoadsTheDefaults)
{
    lang().Sys_Lang[0] = 1033;
    const ClockShow v = Clock_Show(clockWith(cols(200, {{1, "10"}})), kToday);
    EXPECT_EQ(v.faceShape, 0);
    EXPECT_EQ(v.faceStyle, 0);
    EXPECT_EQ(v.colours, (std::array<int32_t, 6>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(v.handLength, u8("100"));
    EXPECT_EQ(v.dotRing, u8("100"));
    EXPECT_FALSE(v.zoneMinus);
    EXPECT_EQ(v.zoneDays, u8("0"));
    EXPECT_EQ(v.zoneTime, QTime(0, 0));
    EXPECT_FALSE(v.countDown);
    EXPECT_FALSE(v.targetDate.has_value());
    EXPECT_EQ(v.targetTime, QTime(0, 0));
    EXPECT_EQ(v.dayOffset, u8("0"));
    EXPECT_EQ(v.direction, 0);
    EXPECT_EQ(v.vAlignOption, 4);
    EXPECT_EQ(v.align, 0);
    EXPECT_FALSE(v.bold || v.italic || v.underline || v.outline);
    EXPECT_EQ(v.lineSpacing, u8("0"));
    EXPECT_EQ(v.charSpacing, u8("0"));
    EXPECT_EQ(v.pictureTip, QM_ProPlay_Lang_Text(722));

    // Nothing at all (a damaged document) loads the same, without an error.
    const ClockShow empty = Clock_Show(ItemTexts{}, kToday);
    EXPECT_EQ(empty.faceShape, 0);
    EXPECT_EQ(empty.handLength, u8("100"));
    EXPECT_FALSE(empty.targetDate.has_value());
}

TEST(ClockLoad, ColumnsIntoControls)
{
    lang().Sys_Lang[0] = 1033;
    // The text at 31 is the face shape digit, then six hexadecimal colours padded with blanks to
    // eight columns. In 103 at column 80 the 1 is the minus sign and 03 the days. The three ones
    // at 91 are the countdown, the date flag and the time flag. 085070 at 120 splits into hand
    // length 85 and dot ring 70.
    const QString fi = cols(200, {{1, "10"},
                                  {31, "2FF      FF00    FF0000  1       2       ABCDEF  "},
                                  {80, "103"},
                                  {83, "02:30"},
                                  {88, "2"},
                                  {91, "111"},
                                  {94, "2027-01-31"},
                                  {104, "23:59:58"},
                                  {112, "-42"},
                                  {120, "085070"},
                                  {126, "3"}});
    // 024101 is size 24, then bold on, italic off and underline on. 112 from column 44 is the
    // outline, the alignment and the vertical alignment.
    const QString ff =
        cols(100, {{1, "Liberation Serif"}, {21, "024101"}, {44, "112"}, {47, "-005"}, {51, "0012"}});
    ItemTexts it = clockWith(fi, ff);
    it.FileText = u8("#H:#N\r\n#YYY");
    it.FileTitle = u8("Lobby clock");
    it.FilePic = u8("001/pics/a.png");
    const ClockShow v = Clock_Show(it, kToday);
    EXPECT_EQ(v.fontName, u8("Liberation Serif"));
    EXPECT_EQ(v.sizeText, u8("24"));
    // The stored CR LF pair becomes a single LF for the control.
    EXPECT_EQ(v.templateText, u8("#H:#N\n#YYY"));
    EXPECT_EQ(v.title, u8("Lobby clock"));
    // The first three characters, a picture count, are cut off; with a single picture the rest is
    // the tip.
    EXPECT_EQ(v.pictureTip, u8("/pics/a.png"));
    EXPECT_EQ(v.faceShape, 2);
    EXPECT_EQ(v.faceStyle, 3);
    EXPECT_EQ(v.colours, (std::array<int32_t, 6>{0xFF, 0xFF00, 0xFF0000, 1, 2, 0xABCDEF}));
    EXPECT_TRUE(v.bold);
    EXPECT_FALSE(v.italic);
    EXPECT_TRUE(v.underline);
    EXPECT_TRUE(v.outline);
    EXPECT_EQ(v.align, 1);
    // The option number is not the stored digit: 2 in column 46 gives 5, while the blank column
    // gave 4.
    EXPECT_EQ(v.vAlignOption, 5);
    EXPECT_EQ(v.lineSpacing, u8("-5"));
    EXPECT_EQ(v.charSpacing, u8("12"));
    EXPECT_TRUE(v.zoneMinus);
    EXPECT_EQ(v.zoneDays, u8("3"));
    EXPECT_EQ(v.zoneTime, QTime(2, 30));
    EXPECT_TRUE(v.countDown);
    ASSERT_TRUE(v.targetDate.has_value());
    EXPECT_EQ(*v.targetDate, QDate(2027, 1, 31));
    EXPECT_EQ(v.targetTime, QTime(23, 59, 58));
    EXPECT_EQ(v.dayOffset, u8("-42"));
    EXPECT_EQ(v.handLength, u8("85"));
    EXPECT_EQ(v.dotRing, u8("70"));
    EXPECT_EQ(v.direction, 2);
}

// Each case lays a few columns over an otherwise blank clock and checks the value shown instead.
// The two flags work differently: without the one in 92 a valid date is not shown, while a time is
// shown even when 93 is 0.
TEST(ClockLoad, RepairsWhatTheControlsCannotShow)
{
    lang().Sys_Lang[0] = 1033;
    struct Case {
        const char *name;
        // An initializer_list does not own its elements. The pairs live as long as the cases array
        // because it is initialised in place from the braces; a Case returned from a helper would
        // point at dead arrays.
        std::initializer_list<std::pair<int, const char *>> info;
        std::initializer_list<std::pair<int, const char *>> font;
        std::function<void(const ClockShow &)> check;
    };
    const Case cases[] = {
        {"face shape 5 and style 7 show row 0",
         {{31, "5"}, {126, "7"}},
         {},
         [](const ClockShow &v) {
             EXPECT_EQ(v.faceShape, 0);
             EXPECT_EQ(v.faceStyle, 0);
         }},
        {"alignment 7 shows left", {}, {{45, "7"}}, [](const ClockShow &v) { EXPECT_EQ(v.align, 0); }},
        {"alignment junk shows left", {}, {{45, "x"}}, [](const ClockShow &v) { EXPECT_EQ(v.align, 0); }},
        {"direction 9 shows left-horizontal",
         {{88, "9"}},
         {},
         [](const ClockShow &v) { EXPECT_EQ(v.direction, 0); }},
        {"the hour colour's digit in 35 is no direction",
         {{32, "12300   "}},
         {},
         [](const ClockShow &v) {
             EXPECT_EQ(v.direction, 0);
             EXPECT_EQ(v.colours[0], 0x12300);
         }},
        {"a blank target date with its flag shows today",
         {{92, "1"}},
         {},
         [](const ClockShow &v) { EXPECT_EQ(v.targetDate, std::optional<QDate>(kToday)); }},
        {"a target date that is no date shows today",
         {{92, "1"}, {94, "2026-13-45"}},
         {},
         [](const ClockShow &v) { EXPECT_EQ(v.targetDate, std::optional<QDate>(kToday)); }},
        {"a valid date without its flag shows no date",
         {{92, "0"}, {94, "2027-05-01"}},
         {},
         [](const ClockShow &v) { EXPECT_FALSE(v.targetDate.has_value()); }},
        {"a time without its flag still shows",
         {{93, "0"}, {104, "12:34:56"}},
         {},
         [](const ClockShow &v) { EXPECT_EQ(v.targetTime, QTime(12, 34, 56)); }},
        {"junk times show midnight",
         {{83, "ab:cd"}, {104, "99:99:99"}},
         {},
         [](const ClockShow &v) {
             // Neither text is a valid time, and an invalid QTime must not reach the controls.
             EXPECT_EQ(v.zoneTime, QTime(0, 0));
             EXPECT_EQ(v.targetTime, QTime(0, 0));
         }},
        {"a day offset beyond 32 bits is held, the load goes on",
         {{112, "-9D20Ea2"}, {126, "2"}},
         {},
         [](const ClockShow &v) {
             // The text fills all eight columns from 112 to 119 and reads as a number far below
             // the range, so the lowest 32-bit value is shown. The face style, stored further on
             // in column 126, proves that the load did not stop there.
             EXPECT_EQ(v.dayOffset, u8("-2147483648"));
             EXPECT_EQ(v.faceStyle, 2);
         }},
        {"hand length and ring 000 show 100",
         {{120, "000000"}},
         {},
         [](const ClockShow &v) {
             // Two fields of three columns, at 120 and 123; zero in either counts as not set.
             EXPECT_EQ(v.handLength, u8("100"));
             EXPECT_EQ(v.dotRing, u8("100"));
         }},
    };
    for (const Case &c : cases) {
        // Names the case in every failure, since the checks run inside lambdas that do not know
        // it.
        SCOPED_TRACE(c.name);
        QString fi = cols(200, {{1, "10"}});
        // strlen counts bytes and replace() counts characters; the two agree because the case
        // texts are plain ASCII.
        for (const auto &[col, text] : c.info)
            fi.replace(col - 1, qsizetype(strlen(text)), QString::fromUtf8(text));
        QString ff = cols(100);
        for (const auto &[col, text] : c.font)
            ff.replace(col - 1, qsizetype(strlen(text)), QString::fromUtf8(text));
        c.check(Clock_Show(clockWith(fi, ff), kToday));
    }
}

TEST(ClockLoad, SizeRowsByLanguage)
{
    const QString fi = cols(200, {{1, "10"}});
    lang().Sys_Lang[0] = 2052;
    ClockShow v = Clock_Show(clockWith(fi, cols(100, {{21, "014"}})), kToday);
    // Under 2052 the list has a row for size 14, found at 15. Under 1033 it has none, so the row
    // is -1 and the number appears as text.
    EXPECT_EQ(v.sizeRow, 7 + 8); // text 740
    lang().Sys_Lang[0] = 1033;
    v = Clock_Show(clockWith(fi, cols(100, {{21, "014"}})), kToday);
    EXPECT_EQ(v.sizeRow, -1);
    EXPECT_EQ(v.sizeText, u8("14"));
    // Size 12 is the first row in both languages.
    for (int l : {1033, 2052}) {
        lang().Sys_Lang[0] = l;
        v = Clock_Show(clockWith(fi, cols(100, {{21, "012"}})), kToday);
        EXPECT_EQ(v.sizeRow, 0);
    }
}

TEST(ClockLoad, PictureButtonTip)
{
    lang().Sys_Lang[0] = 1033;
    ItemTexts it = clockWith(cols(200, {{1, "10"}}));
    // Three digits give the count and \x01 separates the paths. The slash after it matters: a hex
    // digit there would be taken into the escape. With several pictures the tip is the caption and
    // the count, not a path.
    it.FilePic = u8("003/a.png\x01/b.png\x01/c.png");
    EXPECT_EQ(Clock_Show(it, kToday).pictureTip, QM_ProPlay_Lang_Text(722) + u8(" 3"));
}

} // namespace

namespace {

using namespace qm;
using namespace qm::editor::clock;
using qm::test::u8;

// Junk from damaged documents loads without an error and shows a row of
// every list.
TEST(ClockLoad, JunkColumnsLoadWithinTheLists)
{
    // A fixed seed gives the same texts on every run, so a failing round can be repeated.
    QRandomGenerator rng(19);
    // Mixes digits, signs, separators, hex letters and line breaks with two characters outside
    // ASCII. Each is a single QChar, so picking by index never splits one.
    const QString alphabet = u8(" 0123456789-:.#ABCDEFabcxyz\r\n\t\u00FF\u4E2D");
    auto junk = [&](int len) {
        QString s;
        for (int i = 0; i < len; ++i)
            s += alphabet.at(int(rng.bounded(alphabet.size())));
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        ItemTexts it;
        // Lengths run from 0 to 259, so texts are empty, cut off in the middle of a field or
        // longer than the usual 200 columns.
        it.FileInfo = junk(int(rng.bounded(260)));
        it.FileFont = junk(int(rng.bounded(130)));
        it.FileText = junk(int(rng.bounded(40)));
        const ClockShow v = Clock_Show(it, kToday);
        // Fatal checks end the test at the first bad round and print its number.
        ASSERT_TRUE(v.faceShape >= 0 && v.faceShape < Face_ShapeRows) << round;
        ASSERT_TRUE(v.faceStyle >= 0 && v.faceStyle < Face_StyleRows) << round;
        ASSERT_TRUE(v.direction >= 0 && v.direction <= 3) << round;
        ASSERT_TRUE(v.align >= 0 && v.align <= 2) << round;
        ASSERT_TRUE(v.zoneTime.isValid() && v.targetTime.isValid()) << round;
        // A date may be missing, but one that is present has to be valid.
        ASSERT_TRUE(!v.targetDate || v.targetDate->isValid()) << round;
        // The junk has lone carriage returns as well as CR LF pairs, and neither may be left in
        // the template.
        ASSERT_FALSE(v.templateText.contains(u'\r')) << round;
    }
}

} // namespace
