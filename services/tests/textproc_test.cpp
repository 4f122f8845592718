/*
 * Checks the text helpers: padding by GBK bytes, decoding of bytes with and without a byte order
 * mark, splitting of paths and counted lists, and the swapping of quotes for a control character.
 * Most checks compare one call with a literal, but some helpers also change the caller's variable,
 * and the tests look at both. The waiting functions run on a virtual clock that moves only when
 * the code under test yields, so time limits are exact and no real time passes.
 */
#include "services/textproc.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "services/tests/printers.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using qm::test::hex;

namespace {

const QString kSep = QString(QChar(1));
// Only joins the items: the three-digit count is written by hand at the front of the first one, so
// that it can also be wrong. An empty last item leaves a closing separator.
QString list(std::initializer_list<const char *> parts)
{
    QStringList l;
    for (const char *p : parts)
        l << QString::fromUtf8(p);
    return l.join(kSep);
}

// The width counts GBK bytes and not characters, so a Chinese character uses two.
struct PadCase {
    const char *name;
    const char *text;
    int32_t width;
    int32_t alignment;
    const char *expected;
};

void PrintTo(const PadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Pad_CutOnly cuts but never fills. A width of 0 and an empty text are both returned unchanged.
class TextPad : public ::testing::TestWithParam<PadCase> {};

// A character that would be cut in half is dropped whole and its place filled: "ab中文" has 6 bytes,
// a cut at 5 splits the last character, so "ab中" with 4 bytes gets one blank. Centring puts the
// odd blank in front: "ab" in 5 has two blanks before and one behind.
TEST_P(TextPad, FillsAndCutsInAnsiBytes)
{
    const PadCase &c = GetParam();
    EXPECT_EQ(QM_Program_Text_Pad(QString::fromUtf8(c.text), c.width, c.alignment),
              QString::fromUtf8(c.expected));
}

// "中" and "文" are two bytes each in GBK.
INSTANTIATE_TEST_SUITE_P(Cases, TextPad,
                         ::testing::Values(PadCase{"LeftFill", "ab", 5, Pad_Left, "ab   "},
                                           PadCase{"CentreFill", "ab", 5, Pad_Centre, "  ab "},
                                           PadCase{"CentreOddExtraInFront", "a", 4, Pad_Centre, "  a "},
                                           PadCase{"RightFill", "ab", 5, Pad_Right, "   ab"},
                                           PadCase{"UnknownAlignmentFillsBehind", "ab", 4, 7, "ab  "},
                                           PadCase{"CutDropsStraddlingDoubleByte", "ab中文", 5, Pad_Left,
                                                   "ab中 "},
                                           PadCase{"CutOnlyNeverFills", "ab中文", 5, Pad_CutOnly, "ab中"},
                                           PadCase{"CutOnlyShortTextStays", "ab", 5, Pad_CutOnly, "ab"},
                                           PadCase{"DoubleByteFillCountsTwo", "中", 5, Pad_Right, "   中"},
                                           PadCase{"EmptyStaysEmpty", "", 5, Pad_Centre, ""},
                                           PadCase{"WidthZeroLeft", "abc中文", 0, Pad_Left, "abc中文"},
                                           PadCase{"WidthZeroCentre", "abc中文", 0, Pad_Centre, "abc中文"},
                                           PadCase{"WidthZeroCutOnly", "abc中文", 0, Pad_CutOnly, "abc中文"},
                                           PadCase{"CutToThreeBytes", "abc中文", 3, Pad_Right, "abc"},
                                           PadCase{"CutDoubleByteAtOddWidth", "中文x", 3, Pad_Left, "中 "}),
                         [](const auto &info) { return std::string(info.param.name); });

// The first bytes select the decoding: FF FE is UTF-16 low byte first, FE FF high byte first, EF
// BB BF is UTF-8, and bytes without a mark are read as GBK. The mark itself must not reach the
// text, and an odd last byte in UTF-16 is dropped.
TEST(TextBytes, ByteOrderMarks)
{
    struct Case {
        const char *name;
        const char *bytes;
        QString expected;
    } cases[] = {
        {"Utf16LeMark", "FF FE 41 00", QStringLiteral("A")},
        {"Utf16LeChinese", "FF FE 2D 4E 87 65", QStringLiteral("中文")},
        {"Utf16BeMark", "FE FF 00 41 4E 2D", QStringLiteral("A中")},
        {"Utf16LeOddLastByteDropped", "FF FE 41 00 42", QStringLiteral("A")},
        {"Utf16BeOddLastByteDropped", "FE FF 00 41 42", QStringLiteral("A")},
        {"Utf16MarkOnly", "FF FE", QString()},
        {"Utf8MarkOnly", "EF BB BF", QString()},
        {"Utf8MarkRemoved", "EF BB BF 41", QStringLiteral("A")},
        {"Utf8Chinese", "EF BB BF E4 B8 AD E6 96 87", QStringLiteral("中文")},
        {"AnsiPlain", "41 42", QStringLiteral("AB")},
        {"AnsiSingleByte", "41", QStringLiteral("A")},
        {"AnsiGbk", "D6 D0 CE C4 41", QStringLiteral("中文A")},
        {"Empty", "", QString()},
    };
    for (const Case &c : cases) {
        // Adds the case name to any failure in this round of the loop, which would otherwise show
        // only the shared line.
        SCOPED_TRACE(c.name);
        const QString got = QM_Program_Bytes_To_Text(hex(c.bytes));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(got.size(), c.expected.size());
    }
}

// The result is bytes, two for each character with the low one first: U+4E2D becomes 2D 4E. The
// zero ends the input, so 42 is ignored, and no closing zero is added.
TEST(TextBytes, Utf8ToWideStopsAtZero)
{
    EXPECT_EQ(QM_Program_Utf8_To_Wide(hex("41 E4 B8 AD 00 42")), hex("41 00 2D 4E"));
    EXPECT_TRUE(QM_Program_Utf8_To_Wide(QByteArray()).isEmpty());
}

// A lead byte needs a fitting second byte. In B0 31 the 31 cannot be one, so B0 is dropped and 31
// is read again as the character 1. In 81 40 the 40 does belong to the pair although it is below
// 80, so a test of the high bit alone would split it. A zero ends the text, even directly after a
// lead byte.
TEST(TextBytes, DoubleByteWalk)
{
    struct Case {
        const char *name;
        const char *bytes;
        QString expected;
    } cases[] = {
        {"PairThenZeroEndsText", "B0 A1 41 00 42", QStringLiteral("啊A")},
        {"TrailBelow0x80IsGbkTrail", "81 40 81 7E", QStringLiteral("丂亊")},
        {"LeadBeforeLowByteDropped", "B0 31", QStringLiteral("1")},
        {"LeadAtEndDropped", "41 B0", QStringLiteral("A")},
        {"LeadBeforeZeroDropped", "B0 00 41", QString()},
        {"RealGbkText", "D6 D0 CE C4 61 62", QStringLiteral("中文ab")},
        {"UnknownPairWithLowTrailKeepsTrail", "81 7F", QString(QChar(0x7F))},
        {"Empty", "", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QM_Program_Dbcs_To_Text(hex(c.bytes)), c.expected);
    }
}

// The form ending in 0 adds a closing zero byte, so an empty text gives one byte there and none in
// the other form. The walk stops at that zero, which lets the output be decoded again without
// trimming.
TEST(TextBytes, TextToDoubleByte)
{
    EXPECT_EQ(QM_Program_Text_To_Dbcs0(QString()), QByteArray(1, '\0'));
    EXPECT_TRUE(QM_Program_Text_To_Dbcs(QString()).isEmpty());
    EXPECT_EQ(QM_Program_Text_To_Dbcs(QStringLiteral("中A")), hex("D6 D0 41"));
    EXPECT_EQ(QM_Program_Text_To_Dbcs0(QStringLiteral("中A")), hex("D6 D0 41 00"));
    // Round trip through the walk.
    EXPECT_EQ(QM_Program_Dbcs_To_Text(QM_Program_Text_To_Dbcs0(QStringLiteral("丂x中"))),
              QStringLiteral("丂x中"));
}

// Both kinds of slash are accepted whatever the platform, even mixed in one path; the last one of
// either kind decides.
TEST(TextPaths, FileNameAcceptsBothSeparators)
{
    EXPECT_EQ(QM_Program_Path_FileName(QStringLiteral("C:\\m\\a.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(QM_Program_Path_FileName(QStringLiteral("/x\\y/z.zpp")), QStringLiteral("z.zpp"));
    EXPECT_EQ(QM_Program_Path_FileName(QStringLiteral("bare.txt")), QStringLiteral("bare.txt"));
}

// The folder keeps its closing separator, so a file name can be appended directly. A path with a
// folder leaves the caller's variable alone.
TEST(TextPaths, FolderOfPathAndOfBareName)
{
    QString p = QStringLiteral("C:\\m\\a.jpg");
    EXPECT_EQ(QM_Program_Path_Folder(p), QStringLiteral("C:\\m\\"));
    EXPECT_EQ(p, QStringLiteral("C:\\m\\a.jpg"));
    p = QStringLiteral("/data/docs/a.zpp");
    EXPECT_EQ(QM_Program_Path_Folder(p), QStringLiteral("/data/docs/"));

    QTemporaryDir dir;
    // Sets the folder used for names without one; a temporary folder keeps the expected text
    // independent of where the test program lies.
    qm::path::setAppPath(dir.path());
    const QString app = dir.path() + QLatin1Char('/');
    p = QStringLiteral("x.zpp");
    EXPECT_EQ(QM_Program_Path_Folder(p), app);
    // A bare name is completed in the caller's variable as well, so the argument can change during
    // the call.
    EXPECT_EQ(p, app + QStringLiteral("x.zpp"));
}

// A list starts with a three-digit count, and its items, numbered from 1, are parted by character
// 1. An index outside the count gives the first item, but one within a count that is too large
// gives the last item present. Digits alone do not make a list: 123.jpg has no separator and stays
// a path, while 001/p/a.jpg is a list of one.
TEST(TextLists, ItemOfCountedList)
{
    struct Case {
        const char *name;
        QString list;
        int32_t index;
        QString expected;
    } cases[] = {
        {"First", list({"002a.jpg", "b.jpg"}), 1, "a.jpg"},
        {"Second", list({"002a.jpg", "b.jpg"}), 2, "b.jpg"},
        {"ZeroGivesFirst", list({"002a.jpg", "b.jpg"}), 0, "a.jpg"},
        {"AboveCountGivesFirst", list({"002a.jpg", "b.jpg"}), 3, "a.jpg"},
        {"NegativeGivesFirst", list({"002a.jpg", "b.jpg"}), -1, "a.jpg"},
        {"FewerItemsThanCountGivesLast", list({"003a", "b"}), 3, "b"},
        {"NoCountWholeText", "movie.avi", 1, "movie.avi"},
        {"NoCountAnyIndex", "movie.avi", 5, "movie.avi"},
        {"TwoDigitsAreAPath", "12 x.bmp", 1, "12 x.bmp"},
        {"ThreeDigitsWithoutSeparatorAreAPath", "123.jpg", 1, "123.jpg"},
        {"CountOneWithoutSeparator", "001/p/a.jpg", 1, "/p/a.jpg"},
        {"ChineseItems", list({"002中.jpg", "文.jpg"}), 2, QStringLiteral("文.jpg")},
        {"Empty", QString(), 1, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QM_Program_List_Item(c.list, c.index), c.expected);
    }
    EXPECT_EQ(QM_Program_List_Count(list({"002a.jpg", "b.jpg"})), 2);
    EXPECT_EQ(QM_Program_List_Count(QStringLiteral("movie.avi")), 1);
    // An empty text counts as no item, although a text without a count is one.
    EXPECT_EQ(QM_Program_List_Count(QString()), 0);
}

TEST(TextLists, Rebase)
{
    const QString l = list({"002C:\\m\\a.jpg", "D:\\b.jpg"});
    EXPECT_EQ(QM_Program_List_Rebase(l, QString()), list({"002a.jpg", "b.jpg"}));
    EXPECT_EQ(QM_Program_List_Rebase(l, QStringLiteral("E:\\p\\")),
              list({"002E:\\p\\a.jpg", "E:\\p\\b.jpg"}));
    EXPECT_EQ(QM_Program_List_Rebase(QString(), QStringLiteral("E:\\p\\")), QStringLiteral("E:\\p\\"));
    // Without a count: one item, no count in the result.
    EXPECT_EQ(QM_Program_List_Rebase(QStringLiteral("/media/v.avi"), QString()), QStringLiteral("v.avi"));
    // A count larger than the items: the walk stops at the item without separator.
    EXPECT_EQ(QM_Program_List_Rebase(list({"003/x/a", "/y/b"}), QString()), list({"003a", "b"}));
    // A count smaller than the items: the rest is dropped, the closing separator kept.
    EXPECT_EQ(QM_Program_List_Rebase(list({"001/x/a", "/y/b"}), QString()), list({"001a", ""}));
}

// Parts are numbered from 0, unlike the items of a counted list, and a number beyond the end gives
// the last part: 7 gives c. The separator is matched as a whole, so the two dashes never yield an
// empty part between them.
TEST(TextFields, SplitAtSeparatorOfAnyLength)
{
    const QString sep = QStringLiteral("--");
    const QString t = QStringLiteral("a--b--c");
    EXPECT_EQ(QM_Program_Text_Field(t, sep, 0), QStringLiteral("a"));
    EXPECT_EQ(QM_Program_Text_Field(t, sep, 1), QStringLiteral("b"));
    EXPECT_EQ(QM_Program_Text_Field(t, sep, 2), QStringLiteral("c"));
    EXPECT_EQ(QM_Program_Text_Field(t, sep, 7), QStringLiteral("c"));
    EXPECT_EQ(QM_Program_Text_Field(QString(), sep, 0), QString());
    EXPECT_EQ(QM_Program_Text_Field(QString(), sep, 3), QString());
    EXPECT_EQ(QM_Program_Text_Field(QStringLiteral("--x"), sep, 0), QString());
}

// Direction 0 turns each quote into character 31 for storing, and other values turn it back. The
// text is changed in place, so the second call starts from the stored form left by the first.
TEST(TextFields, QuoteEscapeBothWays)
{
    QString t = QStringLiteral("\"x\"");
    const QString stored = QString(QChar(31)) + u'x' + QChar(31);
    EXPECT_EQ(QM_Program_Quote_Escape(t, 0), stored);
    EXPECT_EQ(t, stored); // the caller's text is changed
    EXPECT_EQ(QM_Program_Quote_Escape(t, 1), QStringLiteral("\"x\""));
    EXPECT_EQ(t, QStringLiteral("\"x\""));
    QString other = QStringLiteral("\"");
    EXPECT_EQ(QM_Program_Quote_Escape(other, -3), QStringLiteral("\"")); // non-zero: reading direction
}

TEST(TextWaits, HundredMsAcrossTheClockWrap)
{
    const uint64_t start = 0xFFFFFFFFull - 40; // 41 ms before the 32-bit reading wraps
    // The virtual clock stands still until it is advanced, so the hook below has to move it or the
    // wait would never end.
    qm::clock::useVirtualClock(start);
    int yields = 0;
    qm::clock::setYieldHook([&yields] {
        ++yields;
        qm::clock::advance(7);
    });
    QM_Program_Wait_Ms(100);
    const uint64_t waited = qm::clock::tick64() - start;
    EXPECT_GE(waited, 100u);
    // The clock moves in steps of 7, so the wait may overshoot by less than one step: 15 yields
    // make 105 ms. The 32-bit reading wraps during the sixth, at 42 ms.
    EXPECT_LT(waited, 107u);
    EXPECT_GT(yields, 1);

    const uint64_t t0 = qm::clock::tick64();
    // Takes seconds and not milliseconds: 0.5 is 500 ms, reached after 72 steps at 504.
    QM_Program_Wait_Sec(0.5);
    EXPECT_GE(qm::clock::tick64() - t0, 500u);
    EXPECT_LT(qm::clock::tick64() - t0, 507u);
}

// The result is the reply code, or 0 both for a closed slot and for a time-out, so the elapsed
// time is checked to tell the two apart.
TEST(TextWaits, ReplyArrivesClosesOrTimesOut)
{
    qm::clock::useVirtualClock(1000);
    qm::clock::setYieldHook([] { qm::clock::advance(5); });

    // No reader installed: the slot reads as closed, no reply.
    EXPECT_EQ(QM_Program_Wait_Reply(1, 1000), 0);
    // The clock has not moved, so a closed slot is noticed before the first yield.
    EXPECT_EQ(qm::clock::tick64(), 1000u);

    const uint64_t t0 = qm::clock::tick64();
    // Stands in for the network: slot 2 answers 30 ms after t0, slot 3 is closed from 20 ms after
    // t0, and other slots stay connected without a reply. t0 is captured by value, so the reader
    // does not depend on the local variable.
    QM_Program_Set_Slot_Reader([t0](int16_t slot) {
        NetSlotView v;
        v.connected = 1;
        if (slot == 2 && qm::clock::tick64() - t0 >= 30)
            v.reply = 226;
        if (slot == 3 && qm::clock::tick64() - t0 >= 20)
            v.connected = 0;
        return v;
    });
    EXPECT_EQ(QM_Program_Wait_Reply(2, 1000), 226);
    EXPECT_LT(qm::clock::tick64() - t0, 40u);

    // More than 20 ms have passed since t0 by now, so slot 3 already reads as closed at the first
    // look.
    const uint64_t t1 = qm::clock::tick64();
    EXPECT_EQ(QM_Program_Wait_Reply(3, 1000), 0); // closed before any reply
    EXPECT_LT(qm::clock::tick64() - t1, 30u);

    const uint64_t t2 = qm::clock::tick64();
    EXPECT_EQ(QM_Program_Wait_Reply(4, 100), 0); // time-out
    EXPECT_GE(qm::clock::tick64() - t2, 100u);
    EXPECT_LT(qm::clock::tick64() - t2, 110u);
}

} // namespace
