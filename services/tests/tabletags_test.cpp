/*
 * Checks how a tag such as #002003# is replaced by the field at that row and column of a text
 * table, and how #JOB1A# is replaced by a device value. The tests put data, separator and record
 * settings into the shared state of qm::tableTags(), then call QM_ProPlay_Text_TagJob_Deal, which
 * also writes its result into the caller's text. With 0 as second argument the same function
 * instead joins the state into one definition and hands it to Store_Definition. The last test
 * covers the helpers that read numbers from fixed columns.
 */
#include "services/tabletags.h"

#include "services/msgbox.h"
#include "services/tests/printers.h"
#include "services/textfields.h"

#include <gtest/gtest.h>

namespace {

// Record settings: mark, record length, field widths (the count follows them).
QString settings(char mark, int recordLength = 0, std::initializer_list<int> widths = {})
{
    // The parts are found by position: the mark in column 0, twelve blanks, the record length in
    // columns 13 to 16, the field count in 17 to 19, then three digits for each width from column
    // 20. So settings('2', 10, {4, 6}) ends in 0010 002 004 006 without the gaps. Changing a width
    // here shifts what the readers under test see.
    QString s = QChar(QLatin1Char(mark)) + QString(12, u' ') +
                QStringLiteral("%1").arg(recordLength, 4, 10, QLatin1Char('0')) +
                QStringLiteral("%1").arg(int(widths.size()), 3, 10, QLatin1Char('0'));
    for (int w : widths)
        s += QStringLiteral("%1").arg(w, 3, 10, QLatin1Char('0'));
    return s;
}

QString filled(const QString &s, int width)
{
    // Blanks go behind the text, and a text already as long as the width is returned uncut.
    return s.size() < width ? s + QString(width - s.size(), u' ') : s;
}

struct TagCase {
    const char *name;
    const char *data;
    const char *separator; // part 0 before the drawing fills it to 10 columns
    QString recordSettings;
    const char *text;
    const char *expected;
};

// GoogleTest finds this overload through the namespace of TagCase and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const TagCase &c, std::ostream *os)
{
    *os << c.name;
}

// Must stay above kTagCases, which copies it: objects at file scope are initialised in the order
// of their definition.
const QString kFixed = settings('2', 10, {4, 6});

// Tags hold a three-character row and a three-character column, both counted from 1. For kFixed,
// #002001# starts at (2 - 1) * 10 = 10 and takes 4 characters, KLMN; #001002# skips the first
// width of 4 and takes xyzuvw. Positions beyond the data give an empty text, while a row or column
// below 1 leaves the tag as typed. Brackets around some tags show that an empty result removed the
// tag and nothing else.
const TagCase kTagCases[] = {
    // Delimited records ending with LF.
    {"DelimitedLastField", "a,b,c\nd,e,f", ",", settings('1'), "#002003#", "f"},
    {"DelimitedFirstField", "a,b,c\nd,e,f", ",", settings('1'), "#001001#", "a"},
    {"DelimitedRowBeyondData", "a,b,c\nd,e,f", ",", settings('1'), "x#003001#y", "xy"},
    {"DelimitedColumnBeyondRecord", "a,b,c\nd,e,f", ",", settings('1'), "#001004#", ""},
    {"DelimitedTextAroundTag", "a,b,c\nd,e,f", ",", settings('1'), "<#002002#>", "<e>"},
    {"FieldBeforeFirstSeparatorIsEmpty", ",x\n", ",", settings('1'), "#001001#", ""},
    {"FieldAfterFirstSeparator", ",x\n", ",", settings('1'), "#001002#", "x"},
    {"RecordAfterLastLineEndIsEmpty", ",x\n", ",", settings('1'), "[#002001#]", "[]"},
    {"AdjacentSeparatorsGiveEmptyField", "a||c", "|", settings('1'), "[#001002#]", "[]"},
    // Records ending with CR LF, and LF records over CR LF data.
    {"CrLfRecords", "a,b\r\nc,d", ",", settings('0'), "#002001#", "c"},
    {"CrLfLastField", "a,b\r\nc,d", ",", settings('0'), "#001002#", "b"},
    {"OtherMarkReadsAsCrLf", "a,b\r\nc,d", ",", settings('x'), "#002002#", "d"},
    {"LfMarkKeepsCrOfLastField", "a,b\r\nc,d", ",", settings('1'), "#001002#", "b\r"},
    {"CrLfMarkDoesNotSplitAtLf", "a,b\nc,d", ",", settings('0'), "#002001#", ""},
    // An empty separator part is filled with blanks: the blank separates.
    {"EmptySeparatorSplitsAtBlanks", "one two three", "", settings('0'), "#001002#", "two"},
    // Fixed-width records.
    {"FixedFirstField", "ABCDxyzuvwKLMNopqrst", "", kFixed, "#001001#", "ABCD"},
    {"FixedSecondField", "ABCDxyzuvwKLMNopqrst", "", kFixed, "#001002#", "xyzuvw"},
    {"FixedSecondRecord", "ABCDxyzuvwKLMNopqrst", "", kFixed, "#002001#", "KLMN"},
    {"FixedRecordBeyondData", "ABCDxyzuvwKLMNopqrst", "", kFixed, "[#003001#]", "[]"},
    {"FixedFieldBeyondCount", "ABCDxyzuvwKLMNopqrst", "", kFixed, "[#001003#]", "[]"},
    {"FixedFieldCutAtDataEnd", "ABCDxyz", "", kFixed, "#001002#", "xyz"},
    {"FixedFieldStartsBeyondRecord", "ABC", "", kFixed, "[#001002#]", "[]"},
    {"FixedZeroRecordLength", "ABCD", "", settings('2', 0, {4}), "[#001001#]", "[]"},
    {"FixedCharactersNotBytes", "\u4E2D\u6587abcdefgh", "", kFixed, "#001001#", "\u4E2D\u6587ab"},
    // The form of the tag.
    {"BlanksInTagNumbers", "a,b,c\nd,e,f", ",", settings('1'), "#  2  3#", "f"},
    {"RowZeroLeavesText", "a,b", ",", settings('1'), "#000001#", "#000001#"},
    {"NegativeColumnLeavesText", "a,b", ",", settings('1'), "#001-01#", "#001-01#"},
    {"LettersReadAsZero", "a,b", ",", settings('1'), "#abcdef#", "#abcdef#"},
    {"LargestIndexesBeyondData", "a,b", ",", settings('1'), "[#999999#]", "[]"},
    {"OnlyFirstTagExpands", "a,b\nc,d", ",", settings('1'), "x#001001#y#002002#", "xay#002002#"},
    {"FirstPairNotATag", "a,b", ",", settings('1'), "#note# and then #001001#", "#note# and then #001001#"},
    {"SingleHashUnchanged", "a,b", ",", settings('1'), "50# done", "50# done"},
    {"ShortPairUnchanged", "a,b", ",", settings('1'), "#0101#", "#0101#"},
};

class TagTable : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagTable, Expands)
{
    const TagCase &c = GetParam();
    qm::TableTagState &st = qm::tableTags();
    st.TableTag_Data = QString::fromUtf8(c.data);
    // A comma becomes a comma with nine blanks, yet the cases expect a split at the comma alone;
    // only a wholly blank part separates at blanks.
    st.TableTag_Part[0] = filled(QString::fromUtf8(c.separator), 10);
    // settings() gives at least 1 + 12 + 4 + 3 = 20 characters, so the widths behind column 20 are
    // kept.
    st.TableTag_Part[1] = filled(c.recordSettings, 20);
    QString text = QString::fromUtf8(c.text);
    const QString result = QM_ProPlay_Text_TagJob_Deal(1, 1, text);
    EXPECT_EQ(result, QString::fromUtf8(c.expected));
    EXPECT_EQ(text, result) << "the caller's text follows the expansion";
}

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(TableTags, TagTable, ::testing::ValuesIn(kTagCases),
                         [](const ::testing::TestParamInfo<TagCase> &i) { return i.param.name; });

// Field 3 starts after the widths 2 and 3, at offset 5, and takes three characters: FGH.
TEST(TableTags, FixedWidthsReadFromTheirColumns)
{
    qm::TableTagState &st = qm::tableTags();
    st.TableTag_Data = QStringLiteral("ABCDEFGH");
    st.TableTag_Part[1] = settings('2', 8, {2, 3, 3});
    QString text = QStringLiteral("#001003#");
    EXPECT_EQ(QM_ProPlay_Text_TagJob_Deal(1, 1, text), QStringLiteral("FGH"));
    // Settings cut before the widths: the missing widths read as 0.
    st.TableTag_Part[1] = st.TableTag_Part[1].left(20);
    // The text is set again because the call before replaced the tag in it. The count in the
    // settings still says 3, but the width of field 3 now lies beyond their end.
    text = QStringLiteral("[#001003#]");
    EXPECT_EQ(QM_ProPlay_Text_TagJob_Deal(1, 1, text), QStringLiteral("[]"));
}

// The letter picks the first index of Job_Value and the digit the second: #JOB2B# reads [1][1] and
// #JOB3Z# reads [25][2].
TEST(TableTags, SerialValues)
{
    qm::TextFieldState &f = qm::textFields();
    f.Job_Value[0][0] = QStringLiteral("12.5");
    f.Job_Value[1][1] = QStringLiteral("B2");
    f.Job_Value[25][2] = QStringLiteral("Z3");
    // JOB and the letter must be upper case, the device must be a digit, and the closing hash must
    // be there; otherwise the text stays as typed.
    const struct {
        const char *text, *expected;
    } cases[] = {
        {"#JOB1A#", "12.5"},    {"t=#JOB2B# C", "t=B2 C"},
        {"#JOB3Z#", "Z3"},      {"#JOB0A#", "12.5"}, // digits naming no device read the first
        {"#JOB4A#", "12.5"},    {"#JOB1B#", ""},     // an entry without a value
        {"#job1A#", "#job1A#"}, {"#JOB1a#", "#JOB1a#"},
        {"#JOBxA#", "#JOBxA#"}, {"#JOB1A", "#JOB1A"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(QM_ProPlay_Text_TagJob_Deal(1, 1, text), QString::fromLatin1(c.expected)) << c.text;
    }
}

TEST(TableTags, StoreComposesTheDefinition)
{
    QList<std::pair<int16_t, QString>> stored;
    qm::textFields().Store_Definition = [&](int16_t screen, const QString &d) { stored.append({screen, d}); };
    qm::TableTagState &st = qm::tableTags();

    // Needs a state whose file and parts are still empty, as the first definition is expected to
    // hold the four marks alone.
    QString unused;
    EXPECT_EQ(QM_ProPlay_Text_TagJob_Deal(2, 0, unused), QString());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].first, 2);
    EXPECT_EQ(stored[0].second, QStringLiteral("\x01\x02\x03\x04"));

    // Each mark closes the part before it: file, 01, separator, 02, settings, 03, part 2, 04.
    // Blanks at the end of a part are stored too, and part 3 must not appear.
    st.TableTag_File = QStringLiteral("data\\prices.txt");
    st.TableTag_Part[0] = QStringLiteral(",    ");
    st.TableTag_Part[1] = settings('1');
    st.TableTag_Part[2] = QStringLiteral("  ");
    st.TableTag_Part[3] = QStringLiteral("never stored");
    QM_ProPlay_Text_TagJob_Deal(2, 0, unused);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].second,
              QStringLiteral("data\\prices.txt\x01,    \x02") + settings('1') + QStringLiteral("\x03  \x04"));
}

// An exception from the storing callback must not reach the caller: its text goes to the message
// box once and the result is empty.
TEST(TableTags, StoreFailureIsReportedAndGivesNothing)
{
    QStringList boxes;
    qm::msgBox().show = [&](const QString &text, const QString &, int32_t) { boxes << text; };
    qm::textFields().Store_Definition = [](int16_t, const QString &) {
        throw std::out_of_range("item index out of range");
    };
    QString unused = QStringLiteral("x");
    EXPECT_EQ(QM_ProPlay_Text_TagJob_Deal(1, 0, unused), QString());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("item index out of range")});
}

TEST(TableTags, NumbersOfTheFixedColumns)
{
    // Blanks are skipped even between digits, so " 1 2" reads as 12, and reading stops at the
    // first character that cannot belong to a number. Halves go to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4.
    EXPECT_EQ(qm::TableTag_Number(u"007"), 7);
    EXPECT_EQ(qm::TableTag_Number(u" 1 2"), 12);
    EXPECT_EQ(qm::TableTag_Number(u"   "), 0);
    EXPECT_EQ(qm::TableTag_Number(u"-05"), -5);
    EXPECT_EQ(qm::TableTag_Number(u"2.5"), 2);
    EXPECT_EQ(qm::TableTag_Number(u"3.5x"), 4);
    EXPECT_EQ(qm::TableTag_Number(u"12ab3"), 12);
    EXPECT_EQ(qm::TableTag_Number(u"99999999999999"), 999999999); // stays within 32 bits
    // Field numbers count from 1, so width 2 is the 10. Number 0, a number above the count and
    // empty settings read as 0.
    const QString s = settings('2', 123, {5, 10, 2});
    EXPECT_EQ(qm::TableTag_RecordMark(s), 2);
    EXPECT_EQ(qm::TableTag_RecordLength(s), 123);
    EXPECT_EQ(qm::TableTag_FieldCount(s), 3);
    EXPECT_EQ(qm::TableTag_FieldWidth(s, 2), 10);
    EXPECT_EQ(qm::TableTag_FieldWidth(s, 4), 0);
    EXPECT_EQ(qm::TableTag_FieldWidth(s, 0), 0);
    EXPECT_EQ(qm::TableTag_RecordMark(QString()), 0);
}

} // namespace
