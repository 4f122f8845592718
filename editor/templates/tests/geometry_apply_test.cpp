// Applying the templates: the worked layouts, the settings text, refusals and
// a sweep of every template over screen sizes and settings.

#include "editor/templates/geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using namespace qm::editor::templates;

namespace {

// S with the centre box, gap and border style set (colours as the defaults).
Settings settings(bool centre, int G, int E)
{
    // The text is the 28-column settings default, and the three fields are overwritten in place so
    // that the later ones stay in their columns. The positions are 0-based: 2 is the centre flag,
    // 3 and 4 the gap, 6 the border style, 7 to 14 the border colour, 15 to 22 the background, 23
    // to 27 the gradient fields.
    QString s = QStringLiteral("      1000000FF00000001     ");
    s[2] = centre ? u'1' : u'0';
    // The gap must be written as exactly two digits, so 5 becomes "05". A number of three digits
    // would lengthen the string and push the style and the colours one column to the right.
    s.replace(3, 2, QString::number(G).rightJustified(2, u'0'));
    // The style is one digit, which holds only while E is between 0 and 9. The parser accepts 0 to
    // 4.
    s[6] = QChar(u'0' + E);
    return parseSettings(s);
}

// No expected coordinate or size in the tables comes near INT_MIN, so it can mark a value to skip
// without hiding a real expectation.
constexpr int Any = INT_MIN;

// One expected rectangle. The slot is the 0-based index into the result's rects, and a case lists
// only the slots it cares about, so the others go unchecked.
struct Want {
    int slot;
    int left, top, width, height; // Any: not checked
};

// One row of the worked table: template, screen size, gap, centre box and border style go in, and
// the wanted rectangles come out. The name becomes part of the test's name, so it must be unique
// and made only of letters, digits and underscores.
struct ApplyCase {
    const char *name;
    int t, W, H, G;
    bool centre;
    int E;
    std::vector<Want> want;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// namespace as ApplyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ApplyCase &c, std::ostream *os)
{
    *os << c.name;
}

class WorkedLayouts : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(WorkedLayouts, GiveTheWorkedRectangles)
{
    const ApplyCase &c = GetParam();
    const Settings S = settings(c.centre, c.G, c.E);
    // An empty message means that no field was found damaged. Otherwise the parser would have put
    // defaults for some fields, and the rectangles would be compared under other settings than the
    // case names.
    ASSERT_TRUE(S.message.isEmpty());
    const ApplyResult r = apply(c.t, c.W, c.H, S);
    // This is an assertion and not an expectation because the loop below indexes the rectangles,
    // which are empty after a refusal.
    ASSERT_EQ(r.outcome, ApplyOutcome::Laid) << r.message.toStdString();
    ASSERT_EQ(int(r.rects.size()), r.n);
    for (const Want &w : c.want) {
        // Guards the index on the next line: a slot the template does not have ends the test here
        // and is not read out of bounds.
        ASSERT_LT(w.slot, r.n);
        const WinRect &g = r.rects[w.slot];
        if (w.left != Any) {
            EXPECT_EQ(g.left, w.left) << "slot " << w.slot;
        }
        if (w.top != Any) {
            EXPECT_EQ(g.top, w.top) << "slot " << w.slot;
        }
        if (w.width != Any) {
            EXPECT_EQ(g.width, w.width) << "slot " << w.slot;
        }
        if (w.height != Any) {
            EXPECT_EQ(g.height, w.height) << "slot " << w.slot;
        }
    }
}

// Halves round to the even neighbour: at W 101, 50.5 gives a width of 50, and at W 103, 51.5 gives
// 52. The next window starts G - E - 1 after the previous one ends, so T1Gap10Single has 395 + 10
// - 1 - 1 = 403, and with gap and style 0 the windows overlap by one pixel (50, then 49). In
// T11OneAddedBeforeRounding, (1920 - 3) / 2 + 1 = 959.5 gives 960, where rounding first would give
// 959.
const ApplyCase ApplyCases[] = {
    {"T0Centred", 0, 1920, 1080, 5, true, 1, {{0, 5, 5, 1910, 1070}}},
    {"T0NotCentred", 0, 1920, 1080, 5, false, 1, {{0, 0, 0, 1920, 1080}}},
    {"T1W100", 1, 100, 64, 0, false, 0, {{0, 0, 0, 50, 64}, {1, 49, 0, 51, 64}}},
    {"T1W101HalfToEven", 1, 101, 64, 0, false, 0, {{0, 0, 0, 50, 64}, {1, 49, 0, 52, 64}}},
    {"T1W103HalfToEven", 1, 103, 64, 0, false, 0, {{0, 0, 0, 52, 64}, {1, 51, 0, 52, 64}}},
    {"T1Gap10Single", 1, 800, 600, 10, false, 1, {{0, 0, 0, 395, 600}, {1, 403, 0, 397, 600}}},
    {"T1W1000Single", 1, 1000, 500, 0, false, 1, {{0, 0, 0, 500, 500}, {1, 498, 0, 502, 500}}},
    {"T1W1000None", 1, 1000, 500, 0, false, 0, {{1, 499, 0, 501, 500}}},
    {"T2W1000",
     2,
     1000,
     500,
     10,
     false,
     0,
     {{0, 0, 0, 328, 500}, {1, 337, 0, 328, 500}, {2, 674, 0, 326, 500}}},
    {"T2W1001", 2, 1001, 500, 10, false, 0, {{2, 674, 0, 327, 500}}},
    {"T2W1002", 2, 1002, 500, 10, false, 0, {{2, 674, 0, 328, 500}}},
    {"T5Margin",
     5,
     1024,
     768,
     8,
     true,
     1,
     {{0, 8, 8, 332, 752}, {1, 346, 8, 332, 372}, {2, 346, 386, 332, 374}, {3, 684, 8, 332, 752}}},
    {"T7ThreeRows",
     7,
     640,
     480,
     0,
     false,
     0,
     {{0, 0, 0, 640, 161}, {1, 0, 160, 640, 161}, {2, 0, 320, 640, 160}}},
    {"T10Margin",
     10,
     800,
     600,
     10,
     true,
     1,
     {{0, 10, 10, 385, 285}, {1, 403, 10, 387, 285}, {2, 10, 303, 385, 287}, {3, 403, 303, 387, 287}}},
    {"T11Margin",
     11,
     1920,
     1080,
     4,
     true,
     1,
     {{0, 4, 4, 636, 534},
      {1, 642, 4, 636, 534},
      {2, 1280, 4, 636, 534},
      {3, 4, 540, 955, 536},
      {4, 961, 540, 955, 536}}},
    {"T11OneAddedBeforeRounding",
     11,
     1920,
     1080,
     3,
     false,
     0,
     {{3, 0, Any, 960, Any}, {4, 962, Any, 958, Any}}},
    {"T13Round479Point5", 13, 1920, 1080, 2, false, 0, {{0, 0, 0, 480, Any}, {4, 0, Any, 480, Any}}},
    {"T15",
     15,
     1920,
     1080,
     3,
     false,
     0,
     {{0, 0, 0, 1920, 359}, {1, 0, 361, 958, 359}, {2, 960, 361, 960, 359}, {3, 0, 722, 1920, 358}}},
    {"T16Plain",
     16,
     640,
     480,
     0,
     false,
     0,
     {{0, 0, 0, 320, 161},
      {1, 319, 0, 321, 161},
      {2, 0, 160, 640, 161},
      {3, 0, 320, 320, 160},
      {4, 319, 320, 321, 160}}},
    {"T16Margin",
     16,
     640,
     480,
     10,
     true,
     1,
     {{0, 10, 10, 305, 148},
      {1, 323, 10, 307, 148},
      {2, 10, 166, 620, 148},
      {3, 10, 322, 305, 148},
      {4, 323, 322, 307, 148}}},
    {"T16W641", 16, 641, 480, 0, false, 0, {{0, 0, 0, 320, Any}, {1, 319, 0, 322, Any}}},
    {"T16W643", 16, 643, 480, 0, false, 0, {{0, 0, 0, 322, Any}, {1, 321, 0, 322, Any}}},
    {"T17",
     17,
     640,
     480,
     0,
     false,
     0,
     {{0, 0, 0, 214, 161},
      {1, 213, 0, 214, 161},
      {2, 426, 0, 214, 161},
      {3, 0, 160, 640, 161},
      {4, Any, 320, Any, 160},
      {5, Any, 320, Any, 160},
      {6, Any, 320, Any, 160}}},
    {"T18W641MiddleRow", 18, 641, 480, 0, false, 0, {{3, 0, Any, 320, Any}, {4, 320, Any, 321, Any}}},
    {"T18W643MiddleRow", 18, 643, 480, 0, false, 0, {{3, 0, Any, 322, Any}, {4, 320, Any, 323, Any}}},
    {"T18MarginMiddleRowOnWholeWidth",
     18,
     640,
     480,
     10,
     true,
     0,
     {{3, 10, 167, 320, 148}, {4, 339, 167, 291, 148}}},
    {"T19Margin",
     19,
     640,
     480,
     10,
     true,
     1,
     {{0, 10, 10, 201, 148},
      {1, 219, 10, 201, 148},
      {2, 428, 10, 202, 148},
      {3, 10, 166, 201, 148},
      {5, 428, 166, 202, 148},
      {6, 10, 322, 201, 148},
      {8, 428, 322, 202, 148}}},
};

// One test is made per row, and the lambda takes the row's name as the suffix in place of a
// running number, so that a row can be picked by name in a test filter.
INSTANTIATE_TEST_SUITE_P(Templates, WorkedLayouts, ::testing::ValuesIn(ApplyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TemplateApply, RefusesWhatCannotBeLaidOutAndLaysNothingAbove19)
{
    // Centred with gap 10, so M is 10 and the two margins alone take 20 pixels. That is why 21 x
    // 21 just fits template 0: one pixel is left for the window. Template 19 on 30 pixels has two
    // margins and two gaps to place, and 30 - 20 - 20 is already negative.
    const Settings S = settings(true, 10, 1);
    struct Case {
        const char *name;
        int t, W, H;
        ApplyOutcome outcome;
    } cases[] = {
        {"tiny screen", 19, 30, 30, ApplyOutcome::Refused},
        {"zero width", 0, 0, 1080, ApplyOutcome::Refused},
        {"negative height", 1, 1920, -5, ApplyOutcome::Refused},
        {"huge screen within 32 bits", 14, INT_MAX, INT_MAX, ApplyOutcome::Laid},
        {"most negative width", 14, INT_MIN, 1080, ApplyOutcome::Refused},
        {"template 20", 20, 1920, 1080, ApplyOutcome::NoTemplate},
        {"template -1", -1, 1920, 1080, ApplyOutcome::NoTemplate},
        {"just fits", 0, 21, 21, ApplyOutcome::Laid},
    };
    for (const Case &c : cases) {
        const ApplyResult r = apply(c.t, c.W, c.H, S);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        // A refusal has to come with no rectangles and with a text that can be shown. An unknown
        // template number is a different outcome, for which only the count of 0 is checked.
        if (c.outcome == ApplyOutcome::Refused) {
            EXPECT_TRUE(r.rects.empty()) << c.name;
            EXPECT_FALSE(r.message.isEmpty()) << c.name;
        }
        if (c.outcome == ApplyOutcome::NoTemplate) {
            EXPECT_EQ(r.n, 0) << c.name;
        }
    }
}

// Over a grid of screens and settings every template keeps M from the screen
// edges, its outer windows end at W - M and H - M, and the windows on the
// two sides of each division line stand G - E - 1 apart (template 18's
// middle row where its own cell puts it).
TEST(TemplateApply, EveryTemplateKeepsItsEdgesAndGapsOverAGrid)
{
    // The drag rules are used here as an independent description of which windows meet at each
    // line, so the layout is checked against the tables and not against a second copy of its own
    // arithmetic.
    const LoadResult &load = shippedLoad();
    ASSERT_TRUE(load.tables) << load.error.toStdString();
    const TemplateTables &tables = *load.tables;
    // Counts the layouts that were really checked, so that a loop that runs too few times cannot
    // pass unnoticed.
    int checked = 0;
    // The widths are odd and even and leave the remainders 0, 1 and 2 when divided by 3, so halves
    // and thirds both have to round. The tightest case is template 14 with its five columns at W
    // 320, gap 50 and centred: 320 - 100 - 4 * 50 leaves 20 pixels, four to a column.
    for (int W : {320, 641, 1000, 1023, 1920})
        for (int H : {240, 481, 1080})
            for (int G : {0, 3, 10, 50})
                for (bool centre : {false, true})
                    for (int E = 0; E <= 4; ++E) {
                        const Settings S = settings(centre, G, E);
                        // M is the gap when the centre box is set and 0 otherwise, so an uncentred
                        // layout touches the screen edges even with a gap of 50.
                        const int M = S.M();
                        for (int t = 0; t < Template_Count; ++t) {
                            const ApplyResult r = apply(t, W, H, S);
                            const std::string where = "t " + std::to_string(t) + " W " + std::to_string(W) +
                                                      " H " + std::to_string(H) + " G " + std::to_string(G) +
                                                      " M " + std::to_string(M) + " E " + std::to_string(E);
                            // Both assertions must hold before the rectangles are indexed by slot
                            // below.
                            ASSERT_EQ(r.outcome, ApplyOutcome::Laid) << where;
                            ASSERT_EQ(r.n, templateCount(t)) << where;
                            const auto &q = r.rects;
                            // The right and bottom edges are exclusive, the first pixel past the
                            // window, so a window that fills an unmargined screen has right(k)
                            // equal to W.
                            auto right = [&](int k) { return q[k].left + q[k].width; };
                            auto bottom = [&](int k) { return q[k].top + q[k].height; };
                            for (int k = 0; k < r.n; ++k) {
                                EXPECT_GE(q[k].left, M) << where;
                                EXPECT_GE(q[k].top, M) << where;
                                EXPECT_LE(right(k), W - M) << where;
                                EXPECT_LE(bottom(k), H - M) << where;
                                EXPECT_GE(q[k].width, 1) << where;
                                EXPECT_GE(q[k].height, 1) << where;
                            }
                            for (int k = 0; k < r.n; ++k) {
                                // The edge codes are 4 right, 8 left, 6 bottom and 2 top. Each
                                // rule lists the windows that meet at that edge's line: R holds
                                // those whose right side lies on it and L those whose left side
                                // does, with B and T the same for a horizontal line.
                                const DragRule *rr = dragRule(tables, t, 4, k);
                                const DragRule *rl = dragRule(tables, t, 8, k);
                                const DragRule *rb = dragRule(tables, t, 6, k);
                                const DragRule *rt = dragRule(tables, t, 2, k);
                                ASSERT_TRUE(rr && rl && rb && rt) << where;
                                // When no window begins behind the line it is an outer edge, and
                                // the window must end exactly at the margin. The rounding
                                // remainder therefore goes to the last window: template 1 at W 101
                                // gives widths of 50 and 52.
                                if (rr->L.empty()) {
                                    EXPECT_EQ(right(k), W - M) << where << " slot " << k;
                                }
                                if (rl->R.empty()) {
                                    EXPECT_EQ(q[k].left, M) << where << " slot " << k;
                                }
                                if (rb->T.empty()) {
                                    EXPECT_EQ(bottom(k), H - M) << where << " slot " << k;
                                }
                                if (rt->B.empty()) {
                                    EXPECT_EQ(q[k].top, M) << where << " slot " << k;
                                }
                                // A vertical line: the windows ending at it and those beginning after it.
                                for (int a : rr->R)
                                    for (int b : rr->L) {
                                        // The distance may be negative: with gap 0 and style 4 it
                                        // is -5, and the neighbours overlap by five pixels.
                                        int want = right(a) + G - E - 1;
                                        // In template 18 the start of window 4 is rounded by
                                        // itself and not taken from the rounded end of window 3.
                                        // At W 643 with gap, margin and style 0, window 3 ends at
                                        // 322, which would give 321, but 321.5 - 1 = 320.5 rounds
                                        // to 320. nearbyint rounds halves to even under the
                                        // default rounding mode, as the layout does.
                                        if (t == 18 && a == 3) // rounded once over the whole width
                                            want = int(std::nearbyint(W / 2.0 + M - E - 1 + G));
                                        EXPECT_EQ(q[b].left, want) << where << " slots " << a << ", " << b;
                                    }
                                // Horizontal lines follow the same distance rule, and no template
                                // is excepted.
                                for (int a : rb->B)
                                    for (int b : rb->T)
                                        EXPECT_EQ(q[b].top, bottom(a) + G - E - 1)
                                            << where << " slots " << a << ", " << b;
                            }
                            ++checked;
                        }
                    }
    // That is 600 combinations of screen and settings for each template.
    EXPECT_EQ(checked, 5 * 3 * 4 * 2 * 5 * Template_Count);
}

// A settings text and the fields it must read as. The damaged flag says whether the parser is
// expected to leave a message, and the numbers are the values after any repair.
struct SettingsCase {
    const char *name;
    QString S;
    bool damaged;
    bool centre;
    int G, E;
    uint32_t border, background;
    int mode, show, check;
};

TEST(TemplateSettings, ReadsTheFieldsAndPutsDefaultsForDamagedOnes)
{
    // Blank and damaged are different things. A blank or missing field reads as 0 with no message,
    // so "  108" gives style 0 and border colour 0. A damaged one takes its default with a
    // message: gap 51 becomes 0, style 7 becomes 1 and the colour 000000GG becomes 0xFF, while the
    // sound fields beside it are kept. Colours are hexadecimal in either case, and trailing blanks
    // do not count, so "FF00    " is 0xFF00.
    const SettingsCase cases[] = {
        {"defaults", QStringLiteral("      1000000FF00000001     "), false, false, 0, 1, 0xFF, 1, 0, 0, 0},
        {"all fields", QStringLiteral("  125 3") + "FF00    " + "123456  " + "02" + "04" + "1", false, true,
         25, 3, 0xFF00, 0x123456, 2, 4, 1},
        {"blanks read 0", QStringLiteral("                            "), false, false, 0, 0, 0, 0, 0, 0, 0},
        {"lower-case hex", QStringLiteral("  010 2abc     1        "), false, false, 10, 2, 0xABC, 1, 0, 0,
         0},
        {"style above 4", QStringLiteral("  110 7000000FF00000001     "), true, true, 10, 1, 0xFF, 1, 0, 0,
         0},
        {"gap above 50", QStringLiteral("  151 1000000FF00000001     "), true, true, 0, 1, 0xFF, 1, 0, 0, 0},
        {"letters in the gap", QStringLiteral("  1x5 1000000FF00000001     "), true, true, 0, 1, 0xFF, 1, 0,
         0, 0},
        {"negative gap", QStringLiteral("  1-5 1000000FF00000001     "), true, true, 0, 1, 0xFF, 1, 0, 0, 0},
        {"letters in a colour", QStringLiteral("  110 2000000GG00000001     "), true, true, 10, 2, 0xFF, 1, 0,
         0, 0},
        {"letters in the gradient", QStringLiteral("  110 2000000FF00000001ab   "), true, true, 10, 2, 0xFF,
         1, 0, 0, 0},
        {"short text", QStringLiteral("  108"), false, true, 8, 0, 0, 0, 0, 0, 0},
    };
    for (const SettingsCase &c : cases) {
        const Settings s = parseSettings(c.S);
        EXPECT_EQ(!s.message.isEmpty(), c.damaged) << c.name;
        EXPECT_EQ(s.centre, c.centre) << c.name;
        EXPECT_EQ(s.G, c.G) << c.name;
        EXPECT_EQ(s.M(), c.centre ? c.G : 0) << c.name;
        EXPECT_EQ(s.E, c.E) << c.name;
        EXPECT_EQ(s.borderColour, c.border) << c.name;
        EXPECT_EQ(s.background, c.background) << c.name;
        EXPECT_EQ(s.gradientMode, c.mode) << c.name;
        EXPECT_EQ(s.gradientShow, c.show) << c.name;
        EXPECT_EQ(s.gradientCheck, c.check) << c.name;
        // The text kept in the settings is filled up to the full width even when the input was
        // short, so it can be stored in fixed columns.
        ASSERT_EQ(s.text.size(), ModePage_TextWidth) << c.name;
        // The repaired text reads back sound, to the same fields.
        const Settings again = parseSettings(s.text);
        // Repairing must settle in one pass: if the repaired text were reported as damaged again,
        // the message would come back on each reading.
        EXPECT_TRUE(again.message.isEmpty()) << c.name;
        EXPECT_EQ(again.G, s.G) << c.name;
        EXPECT_EQ(again.E, s.E) << c.name;
        EXPECT_EQ(again.borderColour, s.borderColour) << c.name;
    }
}

TEST(TemplateSettings, LivesWholeInColumns150To177OfTheOptionString)
{
    // A blank option string gives the defaults.
    EXPECT_EQ(ModePage_ReadText(QString(400, u' ')), QStringLiteral("      1000000FF00000001     "));
    // An option string too short to reach the columns counts as blank. Here blank columns give the
    // default text, whereas parseSettings given the same blanks reads zeros.
    EXPECT_EQ(ModePage_ReadText(QString()), QStringLiteral("      1000000FF00000001     "));

    // The filler is a character that is neither blank nor a digit, so any write outside the
    // columns shows up in the comparisons below.
    QString option(400, u'x');
    // This text has 29 characters, one more than fits. The last one must be dropped and not spill
    // into column 178, which is why only the first 28 are read back.
    const QString S = QStringLiteral("  112 2ABCDEF  00000001031201");
    ModePage_WriteText(option, S);
    EXPECT_EQ(option.size(), 400);
    // Columns are counted from 1 and indices from 0: columns 150 to 177 are the indices 149 to
    // 176, so 149 characters before them and all from index 177 on must be untouched.
    EXPECT_EQ(option.left(149), QString(149, u'x'));
    EXPECT_EQ(option.mid(177), QString(400 - 177, u'x'));
    EXPECT_EQ(ModePage_ReadText(option), S.left(28)); // the gradient columns 24-28 too

    QString shortOption = QStringLiteral("abc");
    ModePage_WriteText(shortOption, QStringLiteral("  1"));
    // A short option string is first lengthened to the end of the settings, 149 + 28 = 177, and
    // keeps what it already held at its start.
    EXPECT_EQ(shortOption.size(), 177);
    EXPECT_TRUE(shortOption.startsWith(u"abc"));
    EXPECT_EQ(shortOption.mid(149, 3), QStringLiteral("  1"));
}

TEST(TemplatePreviews, DrawTheDivisionLinesOfTheirTemplate)
{
    // For a vertical line, at is its x and from and to are its ends in y; for a horizontal line
    // the axes are swapped.
    struct Line {
        bool vertical;
        int at;
        double from, to;
    };
    struct Case {
        int t;
        std::vector<Line> lines;
    } cases[] = {
        {0, {}},
        {1, {{true, 30, 0, 40}}},
        {2, {{true, 20, 0, 40}, {true, 40, 0, 40}}},
        {3, {{true, 30, 0, 40}, {false, 20, 30, 60}}},
        {15, {{false, 13, 0, 60}, {false, 27, 0, 60}, {true, 30, 40.0 / 3, 80.0 / 3}}},
        {14,
         {{false, 20, 0, 60}, {true, 12, 0, 40}, {true, 24, 0, 40}, {true, 36, 0, 40}, {true, 48, 0, 40}}},
        {20, {}},
    };
    // The position of a line is a whole pixel but its ends are not rounded. In template 15 the
    // bands of a 40-pixel preview divide at 13.33 and 26.67, drawn at 13 and 27, while the
    // vertical line between them runs from 40/3 to 80/3. The order of the lines is part of the
    // expectation too.
    for (const Case &c : cases) {
        const std::vector<PreviewLine> got = previewLines(c.t, 60, 40);
        ASSERT_EQ(got.size(), c.lines.size()) << "preview " << c.t;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].vertical, c.lines[i].vertical) << "preview " << c.t << " line " << i;
            EXPECT_EQ(got[i].at, c.lines[i].at) << "preview " << c.t << " line " << i;
            EXPECT_DOUBLE_EQ(got[i].from, c.lines[i].from) << "preview " << c.t << " line " << i;
            EXPECT_DOUBLE_EQ(got[i].to, c.lines[i].to) << "preview " << c.t << " line " << i;
        }
    }
    // Starts at 1 because template 0 is a single window and has no line to draw.
    for (int t = 1; t < Template_Count; ++t)
        EXPECT_FALSE(previewLines(t, 60, 40).empty()) << "preview " << t;
}

} // namespace
