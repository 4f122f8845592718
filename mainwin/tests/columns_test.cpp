/*
 * Checks the helpers that read, write and format fixed-width fields inside setting texts, where
 * columns count from 1. A table of cases covers reading numbers, and two plain tests cover writing
 * in place and formatting to a width.
 */
#include "mainwin/columns.h"

#include <gtest/gtest.h>

using namespace qm;

struct NumCase {
    const char *name;
    const char *text;
    int col, len;
    int32_t expected;
};
// Found by the test framework through the type of its argument; failures then show the case's name
// instead of raw bytes.
void PrintTo(const NumCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingColumnNumber : public ::testing::TestWithParam<NumCase> {};

TEST_P(SettingColumnNumber, ReadsLeadingDigits)
{
    const NumCase &c = GetParam();
    EXPECT_EQ(col::num(QString::fromUtf8(c.text), c.col, c.len), c.expected);
}

// Reading stays inside the field: columns 1 to 6 of "-00100000050" are "-00100", so -100, and
// columns 6 to 10 of "120  80   " are "80   ", so 80. A field without digits or past the end gives
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingColumnNumber,
    ::testing::Values(NumCase{"zeros", "000120", 1, 6, 120}, NumCase{"leadingBlanks", "   42xyz", 1, 8, 42},
                      NumCase{"negativeSixDigit", "-00100000050", 1, 6, -100},
                      NumCase{"middleField", "000010000020", 7, 6, 20},
                      NumCase{"cutAtField", "123456789", 1, 3, 123}, NumCase{"noDigits", "abc", 1, 3, 0},
                      NumCase{"blank", "     ", 1, 5, 0}, NumCase{"beyondEnd", "12", 5, 3, 0},
                      NumCase{"leftAlignedPlace", "120  80   ", 6, 5, 80}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SettingColumns, WriteInPlaceKeepsWidthAndRestOfField)
{
    QString t = QStringLiteral("abcdefgh");
    col::put(t, 3, 4, QStringLiteral("12")); // shorter: the rest of the field stays
    EXPECT_EQ(t, QStringLiteral("ab12efgh"));
    col::put(t, 3, 2, QStringLiteral("XYZW")); // longer: cut to the field
    EXPECT_EQ(t, QStringLiteral("abXYefgh"));
    QString shortText = QStringLiteral("ab");
    col::put(shortText, 5, 2, QStringLiteral("11")); // beyond the end: filled up to it
    EXPECT_EQ(shortText, QStringLiteral("ab  11"));
}

TEST(SettingColumns, NumberFormats)
{
    EXPECT_EQ(col::digits(1920, 6), QStringLiteral("001920"));
    EXPECT_EQ(col::digits(-100, 6), QStringLiteral("-00100"));    // "-" and five digits
    EXPECT_EQ(col::digits(-123456, 6), QStringLiteral("-99999")); // held at the field
    EXPECT_EQ(col::digits(12345678, 6), QStringLiteral("999999"));
    EXPECT_EQ(col::digits(5, 3), QStringLiteral("005"));
    EXPECT_EQ(col::zoom(0.8), QStringLiteral("0.80"));
    EXPECT_EQ(col::left(120, 5), QStringLiteral("120  "));
    // Column 3 is the third character, so the two leading letters are skipped and "0.75" is read.
    EXPECT_DOUBLE_EQ(col::real(QStringLiteral("xx0.75"), 3, 4), 0.75);
    EXPECT_EQ(col::hex(QStringLiteral("FF0000  "), 1, 8), 0xFF0000u);
    EXPECT_EQ(col::fixed(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(col::fixed(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
}
