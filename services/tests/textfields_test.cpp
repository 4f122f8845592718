/*
 * Checks the expansion of # fields in screen texts: date and time, sensor readings, counters,
 * counts to or from a moment, a match clock and values from INI files. Most tests fill the shared
 * state behind qm::textFields() or qm::scoreClock() and then call expand(), which puts a
 * two-character kind code before the text and passes a fixed moment, so no result depends on the
 * real time. Count and INI fields also need a definition text, whose parts are found by column or
 * by closing marks. The remaining tests call QM_ProPlay_Ini_Read, QM_Program_Field_Text and
 * qm::fieldNow directly.
 */
#include "services/textfields.h"

#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/tests/printers.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each mark closes the part before it, so a whole definition reads file, 01, section, 02, key, 03.
// The mark after the key is needed as well.
const QString kFile = QString(QChar(1));
const QString kSection = QString(QChar(2));
const QString kKey = QString(QChar(3));

// Tuesday.
const QDateTime kMoment(QDate(2024, 5, 7), QTime(14, 3, 9));

// The function under test writes its result into the text it is given, so the joined kind and text
// go into a local variable, which also lets callers pass literals.
QString expand(const QString &kind, const QString &text, const QDateTime &moment = kMoment,
               const QString &definition = QString(), int16_t screen = 1)
{
    QString t = kind + text;
    return QM_ProPlay_Text_Tag_Deal(screen, t, moment, definition);
}

// A count definition: direction, full-date flag, unused flag, day offset, date, time.
QString countDef(bool down, bool fullDate, int offset, const char *date, const char *time)
{
    // Columns: 0 direction, 1 full-date flag, 2 always 0 here, 3 to 10 the day offset, 11 to 20
    // the date, 21 a blank, 22 to 29 the time. An offset of 3 for May 8 gives 11000000003 followed
    // by 2024-05-08 16:06:13. The date must be ten characters long or the time moves out of its
    // columns.
    return QString(down ? u'1' : u'0') + QString(fullDate ? u'1' : u'0') + u'0' +
           QStringLiteral("%1").arg(offset, 8, 10, QLatin1Char('0')) + QString::fromLatin1(date) + u' ' +
           QString::fromLatin1(time);
}

class TextFieldsTest : public ::testing::Test {
protected:
    // Fixes language and weekday locale, as Tue and Days in the expected texts depend on them.
    // Messages are collected in boxes instead of being shown; the callback holds the fixture's
    // address and so is only valid while the test runs.
    void SetUp() override
    {
        qm::lang().Sys_Lang[0] = 1033;
        qm::textFields().DayLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        qm::msgBox().show = [this](const QString &text, const QString &, int32_t) { boxes << text; };
    }
    // GoogleTest makes a new fixture object for each test, so the list starts empty.
    QStringList boxes;
};

struct FieldCase {
    const char *name;
    const char *kind;
    const char *text;
    const char *expected;
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

// Takes SetUp from TextFieldsTest and adds only the parameter interface; TestWithParam would bring
// in a second ::testing::Test base.
class FieldTable : public TextFieldsTest, public ::testing::WithParamInterface<FieldCase> {};

// The same state is filled for each case, so an expected text can be traced to the assignments
// here. Entries left unset matter too: #C2.1 reads sensor 1, which holds 0, and 0 degrees Celsius
// gives 32.0 Fahrenheit.
TEST_P(FieldTable, ExpandsAsTyped)
{
    qm::TextFieldState &st = qm::textFields();
    st.Sensor_Reading[0] = 23.46;
    // Rounded to one decimal this is six characters, 1234.5, of which the long form keeps the last
    // five: 234.5.
    st.Sensor_Reading[2] = 1234.5;
    // The short form shows whole degrees three wide, so 7.6 becomes "  8". It takes the sensor
    // number from the 3 in #C1x3 but replaces only #C1, which leaves x3 standing.
    st.Sensor_Reading[3] = 7.6;
    st.Field_VarText[1] = QStringLiteral("ab");
    st.Field_VarText[2] = QStringLiteral("a");
    st.Field_VarText[4] = QStringLiteral("longer");
    // A value put in place of a field is searched again from its second character: x#D becomes
    // x07, while the value #D in the next entry stays as it is.
    st.Counter_Text(1, 1) = QStringLiteral("x#D");
    st.Counter_Text(2, 1) = QStringLiteral("#D");
    st.Counter_Text(3, 1) = QStringLiteral("ab");
    st.Counter_Text(4, 1) = QStringLiteral("ab");
    // Columns 10 and 11 hold the width 5 and column 24 the alignment 2, which here fills in front:
    // ab becomes "   ab". Counter 3 has the same text without a format and stays unfilled.
    st.Counter_Format(4, 1) = QString(10, u' ') + QStringLiteral("05") + QString(12, u' ') + u'2';
    st.Day_Sum[0] = QStringLiteral("42");
    st.Bit_Text(5, 1) = QStringLiteral("on");
    st.Job_Value[0][0] = QStringLiteral("j1A");
    st.Job_Value[1][1] = QStringLiteral("j2B");

    const FieldCase &c = GetParam();
    EXPECT_EQ(expand(QString::fromLatin1(c.kind), QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
}

// No name generator is given, so the tests are numbered and PrintTo supplies the case name in a
// failure. In #Car0104# the first two digits are the entry and the last two the length: entry 1 is
// ab, centred in four as " ab ". An empty entry shows one X for each place, and a text longer than
// the length is not cut. An index beyond its table leaves the field as typed for Kan, BIT and BAN,
// but #TAB99# becomes empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTable,
    ::testing::Values(FieldCase{"DateToken", "01", "#YYY-#M-#D ", "2024-05-07 "},
                      FieldCase{"TimeToken", "01", "#H:#N:#S ", "14:03:09 "},
                      FieldCase{"TwoDigitYear", "01", "#Y", "24"},
                      FieldCase{"AnyLetterAfterHashIsADateField", "01", "#Mon", "05on"},
                      FieldCase{"EnglishWeekdayNeedsClosingHash", "01", "#W# |#W", "Tue |#W"},
                      FieldCase{"SensorLongForm", "01", "#C1.0", " 23.5"},
                      FieldCase{"SensorFahrenheit", "01", "#C2.1", " 32.0"},
                      FieldCase{"SensorNoMode", "01", "#C5.0", "#C5.0"},
                      FieldCase{"SensorLongKeepsRightmostFive", "01", "#C1.2", "234.5"},
                      FieldCase{"SensorShortFormIndexTwoAfter", "10", "#C1x3", "  8x3"},
                      FieldCase{"VarTextEmptyFillsX", "01", "#Car0304#", "XXXX"},
                      FieldCase{"VarTextCentredOddBlankBehind", "01", "#Car0104#|#Car0204#", " ab | a  "},
                      FieldCase{"VarTextLongerStaysWhole", "01", "#Car0402#", "longer"},
                      FieldCase{"CountWithoutDefinitionStays", "01", "#T1", "#T1"},
                      FieldCase{"IniOutsideTextFieldStays", "01", "#IN05", "#IN05"},
                      FieldCase{"IniAtTheEndStays", "18", "#IN", "#IN"},
                      FieldCase{"SplicedValueSearchedFromItsSecondChar", "14", "#TAB01#", "x07"},
                      FieldCase{"SplicedValueStartingWithHashStays", "14", "#TAB02#", "#D"},
                      FieldCase{"CounterUnformatted", "14", "#BAN03#", "ab"},
                      FieldCase{"CounterFilledRightAligned", "14", "#BAN04#", "   ab"},
                      FieldCase{"DayTotal", "01", "#Kan00#", "42"},
                      FieldCase{"BitText", "01", "<#BIT05#><#BIT06#>", "<on><>"},
                      FieldCase{"IndexBeyondTableStaysAsTyped", "01", "#Kan51#|#BIT31#|#TAB99#|#BAN101#",
                                "#Kan51#|#BIT31#||#BAN101#"},
                      FieldCase{"SerialValue", "01", "#JOB1A#,#JOB2B#", "j1A,j2B"},
                      FieldCase{"SerialValueIsCaseSensitive", "01", "#job1A##JOB1a#", "#job1A##JOB1a#"},
                      FieldCase{"LoneHash", "01", "a#b#", "a#b#"}, FieldCase{"EmptyText", "", "", ""},
                      FieldCase{"OnlyTheKindCode", "01", "", ""}));

// A text shorter than the two-character kind code gives an empty result. The second call ignores
// the return value and looks at the caller's variable, which must hold the expansion without the
// code.
TEST_F(TextFieldsTest, OneCharacterTextIsEmptyAndCallerGetsTheResult)
{
    QString t = QStringLiteral("0");
    EXPECT_EQ(QM_ProPlay_Text_Tag_Deal(1, t, kMoment, QString()), QString());
    QString u = QStringLiteral("01#D!");
    QM_ProPlay_Text_Tag_Deal(1, u, kMoment, QString());
    EXPECT_EQ(u, QStringLiteral("07!"));
}

// Each replacement of #TAB01# by a#TAB01# adds one a and brings the field back, so without a limit
// the expansion would not end.
TEST_F(TextFieldsTest, ValuesHoldingTheirOwnFieldEndTheExpansion)
{
    // A counter text from a database, or an INI value, that names its own field.
    qm::textFields().Counter_Text(1, 1) = QStringLiteral("a#TAB01#");
    const QString t = expand("14", QStringLiteral("#TAB01#!"));
    EXPECT_TRUE(t.startsWith(QStringLiteral("aaaa")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("!")));
    // The exact number of rounds is left open; the text only has to stay bounded, and the part
    // behind the field has to survive.
    EXPECT_LT(t.size(), 20000);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The key's value names its own field, the same loop as above but through the INI reader.
    ASSERT_TRUE(qm::test::writeFile(dir.filePath("a.ini"), "[S]\r\nNum5=x#IN05\r\n"));
    qm::textFields().Screen_Path = [&](int16_t) { return dir.path() + "/"; };
    const QString def = "a.ini" + kFile + "S" + kSection + "Num" + kKey;
    const QString u = expand("18", QStringLiteral("#IN05"), kMoment, def);
    EXPECT_TRUE(u.startsWith(QStringLiteral("xxx")));
}

// In Chinese #W becomes the weekday character and a blank, so "#W " gives two blanks. No closing
// hash is needed, and one that follows stays in the text, whereas the English form uses it up.
TEST_F(TextFieldsTest, ChineseWeekdayAndDays)
{
    qm::lang().Sys_Lang[0] = 2052;
    EXPECT_EQ(expand("01", QString::fromUtf8("星期#W ")), QString::fromUtf8("星期二  "));
    EXPECT_EQ(expand("01", QStringLiteral("#W# ")), QString::fromUtf8("二 # "));
    const QString def = countDef(true, true, 0, "2024-05-08", "16:06:13");
    EXPECT_EQ(expand("10", QStringLiteral("#T0"), kMoment, def), QString::fromUtf8("1天 02:03:04"));
    // Traditional Chinese uses the same weekday characters.
    qm::lang().Sys_Lang[0] = 1028;
    EXPECT_EQ(expand("01", QStringLiteral("#W")), QString::fromUtf8("二 "));
}

// With this variant the BIT fields read Bit_TextShared instead of Bit_Text. Values are filled in
// front to three characters, an unset entry reads as 0, and number 21 is already beyond the table.
TEST_F(TextFieldsTest, VariantFiftyFourSharesBitTexts)
{
    qm::sys().Sys_Variant = 54;
    qm::textFields().Bit_TextShared[2] = QStringLiteral("7");
    EXPECT_EQ(expand("01", QStringLiteral("#BIT01#|#BIT02#|#BIT21#")), QStringLiteral("  0|  7|#BIT21#"));
}

// The value was not set: this variant shows 0.0 where the field would otherwise become empty.
TEST_F(TextFieldsTest, SerialValueOfSilentDeviceInVariantTwentyThree)
{
    qm::sys().Sys_Variant = 23;
    EXPECT_EQ(expand("01", QStringLiteral("#JOB3C#")), QStringLiteral("0.0"));
}

struct CountCase {
    const char *name;
    const char *field;
    const char *expected;
};

TEST_F(TextFieldsTest, CountDownToAFullDate)
{
    // One day, two hours, three minutes and four seconds ahead.
    const QString ahead = countDef(true, true, 0, "2024-05-08", "16:06:13");
    // #T1 and #T2 split the span into days and the remaining time, while #T3 to #T5 give the whole
    // span in one unit: 24 + 2 = 26 hours, 26 * 60 + 3 = 1563 minutes, 1563 * 60 + 4 = 93784
    // seconds.
    const CountCase cases[] = {
        {"DaysAndTime", "#T0", "1 Days 02:03:04"},
        {"Days", "#T1", "1"},
        {"Time", "#T2", "02:03:04"},
        {"Hours", "#T3", "26"},
        {"Minutes", "#T4", "1563"},
        {"Seconds", "#T5", "93784"},
        {"NoSuchCount", "#T6", "#T6"},
        {"NotADigit", "#Tx", "#Tx"},
    };
    for (const CountCase &c : cases)
        EXPECT_EQ(expand("10", QString::fromLatin1(c.field), kMoment, ahead), QString::fromLatin1(c.expected))
            << c.name;

    // A count down whose target has passed stops at zero and does not go negative.
    const QString passed = countDef(true, true, 0, "2024-05-06", "16:06:13");
    EXPECT_EQ(expand("10", QStringLiteral("#T1 #T2 #T5"), kMoment, passed), QStringLiteral("0 00:00:00 0"));
    // The day offset adds to the days.
    const QString offset = countDef(true, true, 3, "2024-05-08", "16:06:13");
    // Three extra days reach the totals as well: 1 + 3 = 4 days and 26 + 3 * 24 = 98 hours.
    EXPECT_EQ(expand("10", QStringLiteral("#T1 #T3"), kMoment, offset), QStringLiteral("4 98"));
}

TEST_F(TextFieldsTest, CountValuesAreNotSearchedAgainButFieldsAfterThemAre)
{
    const QString ahead = countDef(true, true, 0, "2024-05-08", "16:06:13");
    // The search goes on directly behind the inserted 02:03:04, so the hour 14 joins it without a
    // gap.
    EXPECT_EQ(expand("10", QStringLiteral("#T2#H"), kMoment, ahead), QStringLiteral("02:03:0414"));
}

// With the full-date flag off only the time of the definition counts; the year 2000 in it must
// have no effect on the result.
TEST_F(TextFieldsTest, DailyCountsMoveToTheNextOrPreviousDay)
{
    // Lies between the two times used below, so each direction is tested with a time before and a
    // time after the moment.
    const QDateTime at19(QDate(2024, 5, 7), QTime(19, 0, 0));
    // Count down to 18:00 read at 19:00: 18:00 tomorrow.
    EXPECT_EQ(expand("10", QStringLiteral("#T3"), at19, countDef(true, false, 0, "2000-01-01", "18:00:00")),
              QStringLiteral("23"));
    // Count down to 20:00 read at 19:00: today.
    EXPECT_EQ(expand("10", QStringLiteral("#T4"), at19, countDef(true, false, 0, "2000-01-01", "20:00:00")),
              QStringLiteral("60"));
    // Count up from 20:00 read at 19:00: since yesterday's 20:00.
    EXPECT_EQ(expand("10", QStringLiteral("#T3"), at19, countDef(false, false, 0, "2000-01-01", "20:00:00")),
              QStringLiteral("23"));
    // Count up from 18:00: one hour.
    EXPECT_EQ(expand("10", QStringLiteral("#T2"), at19, countDef(false, false, 0, "2000-01-01", "18:00:00")),
              QStringLiteral("01:00:00"));
}

// Unlike a missing INI key, which gives an empty value, a date that cannot be read leaves the
// expansion as a qm::FieldError that the caller has to catch.
TEST_F(TextFieldsTest, CountDefinitionWithoutADateIsAnErrorForTheCaller)
{
    QString def = countDef(true, true, 0, "2024-05-08", "16:06:13");
    // Overwrites exactly the ten date columns, so the time behind them stays in place and the date
    // alone is wrong.
    def.replace(11, 10, QStringLiteral("abcd-ef-gh"));
    EXPECT_THROW(expand("10", QStringLiteral("#T1"), kMoment, def), qm::FieldError);
    // A date that does not exist.
    EXPECT_THROW(
        expand("10", QStringLiteral("#T1"), kMoment, countDef(true, true, 0, "2024-02-30", "10:00:00")),
        qm::FieldError);
}

// Follows one clock through running, paused, resumed and finished. The steps share
// qm::scoreClock(), so their order matters.
TEST_F(TextFieldsTest, MatchClockCountsDownThroughAPause)
{
    qm::ScoreClockState &sc = qm::scoreClock();
    // Column 5 set to 1 makes the clock count down; columns 20 to 27 hold the period, here 45
    // minutes.
    sc.Score_Text.replace(5, 1, u'1');
    sc.Score_Text.replace(20, 8, QStringLiteral("00:45:00"));
    const QDateTime start(QDate(2024, 5, 7), QTime(20, 0, 0));
    sc.Score_ClockStart = start;
    sc.Score_ClockState = 1;
    sc.Score_ClockEnded = 0;
    // The clock fields need a definition that is not empty, but this content shows that it is not
    // read as a date or count.
    const QString def = QStringLiteral("x");

    // #V2 is the running value without an hour part of zero, #V3 the same value with hours, and
    // #V1 the period.
    EXPECT_EQ(expand("10", QStringLiteral("#V2|#V3|#V1"), start.addSecs(1), def),
              QStringLiteral("44:59|00:44:59|45:00"));
    EXPECT_EQ(sc.Score_ClockEnded, 0);
    // Holds the seconds elapsed, not those left, although the clock counts down.
    EXPECT_EQ(sc.Score_ClockValue, 1);

    // Paused at 10 s: the same value for the whole pause.
    sc.Score_ClockState = 2;
    // While paused, elapsed time is measured up to this moment and not up to the one passed in:
    // 45:00 less 10 seconds is 44:50.
    sc.Score_ClockPause = start.addSecs(10);
    EXPECT_EQ(expand("10", QStringLiteral("#V2"), start.addSecs(10), def), QStringLiteral("44:50"));
    EXPECT_EQ(expand("10", QStringLiteral("#V2"), start.addSecs(300), def), QStringLiteral("44:50"));
    // Resumed after the pause: the console moves the start forward.
    sc.Score_ClockState = 1;
    // The pause lasted from second 10 to second 300, so the start moves by 290 and the clock goes
    // on with 10 seconds elapsed.
    sc.Score_ClockStart = start.addSecs(290);

    // Elapsed time is now exactly the period of 45 * 60 seconds, the first moment at which the
    // clock has to report its end.
    const QDateTime end = start.addSecs(290 + 45 * 60);
    EXPECT_EQ(expand("10", QStringLiteral("#V2"), end, def), QStringLiteral("00:00"));
    EXPECT_EQ(sc.Score_ClockEnded, 1);
    // Finished: the last value stays, even later.
    EXPECT_EQ(expand("10", QStringLiteral("#V2"), end.addSecs(100), def), QStringLiteral("00:00"));
    // A value followed by a field: not searched again, the next field expanded.
    EXPECT_EQ(expand("10", QStringLiteral("#V1#H"), end, def), QStringLiteral("45:0020"));
    // Without a definition (a text item) the field stays.
    EXPECT_EQ(expand("01", QStringLiteral("#V2")), QStringLiteral("#V2"));
}

// Column 5 is left as it is, so the clock counts up. At 5400 seconds it reaches the period of
// 01:30:00, sets the ended flag and keeps that value at 9000 seconds. #V2 shows hours once they
// are no longer zero.
TEST_F(TextFieldsTest, MatchClockCountsUpToThePeriod)
{
    qm::ScoreClockState &sc = qm::scoreClock();
    sc.Score_Text.replace(20, 8, QStringLiteral("01:30:00"));
    const QDateTime start(QDate(2024, 5, 7), QTime(20, 0, 0));
    sc.Score_ClockStart = start;
    sc.Score_ClockState = 1;
    sc.Score_ClockEnded = 0;
    EXPECT_EQ(expand("10", QStringLiteral("#V2|#V1"), start.addSecs(65), QStringLiteral("x")),
              QStringLiteral("01:05|01:30:00"));
    EXPECT_EQ(sc.Score_ClockValue, 65);
    EXPECT_EQ(expand("10", QStringLiteral("#V2"), start.addSecs(5400), QStringLiteral("x")),
              QStringLiteral("01:30:00"));
    EXPECT_EQ(sc.Score_ClockEnded, 1);
    EXPECT_EQ(expand("10", QStringLiteral("#V3"), start.addSecs(9000), QStringLiteral("x")),
              QStringLiteral("01:30:00"));
}

// The number in #IN05 is added to the key without its leading zero: Num and 5 give Num5. A bare
// file name is looked up in the folder that Screen_Path returns for the screen, so the same
// definition finds the file for screen 2 and not for screen 1.
TEST_F(TextFieldsTest, IniFieldReadsTheNumberedKeyInTheScreensFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(qm::test::writeFile(dir.filePath("a.ini"), "[S]\r\nNum5=hello\r\nNum=plain\r\n"));
    qm::textFields().Screen_Path = [&](int16_t screen) {
        return screen == 2 ? dir.path() + "/" : QString("/none/");
    };
    const QString def = "a.ini" + kFile + "S" + kSection + "Num" + kKey;

    EXPECT_EQ(expand("18", QStringLiteral("[#IN05]"), kMoment, def, 2), QStringLiteral("[hello]"));
    // Expanding the field also leaves the parsed parts in entry 0 of the IniDef fields, where
    // later calls can overwrite them.
    EXPECT_EQ(qm::textFields().IniDef_File[0], QStringLiteral("a.ini"));
    EXPECT_EQ(qm::textFields().IniDef_Section[0], QStringLiteral("S"));
    EXPECT_EQ(qm::textFields().IniDef_Key[0], QStringLiteral("Num"));
    // A missing key or file gives an empty value and no message.
    EXPECT_EQ(expand("18", QStringLiteral("[#IN06]"), kMoment, def, 2), QStringLiteral("[]"));
    EXPECT_EQ(expand("18", QStringLiteral("[#IN05]"), kMoment, def, 1), QStringLiteral("[]"));
    EXPECT_TRUE(boxes.isEmpty());

    // A path is taken as written; mode 1 reads the key unchanged.
    int16_t screen = 1, mode = 1;
    QString full = dir.filePath("a.ini") + kFile + "S" + kSection + "Num" + kKey, number;
    // Screen 1 leads to /none/ here, so the value can only come from the full path in the
    // definition.
    EXPECT_EQ(QM_ProPlay_Ini_Read(screen, mode, full, number), QStringLiteral("plain"));
}

// The mode decides what happens to a definition: 3 takes over the file name, 4 parses all parts
// into entry 1, 1 parses into entry 0 and reads the key, and 0 stores the parts of entry 0.
TEST_F(TextFieldsTest, IniReadModesParseCopyAndStore)
{
    qm::TextFieldState &st = qm::textFields();
    int16_t screen = 1, mode = 3;
    QString def = "q.ini" + kFile + "Sec" + kSection + "Key" + kKey, number;
    EXPECT_EQ(QM_ProPlay_Ini_Read(screen, mode, def, number), QString());
    EXPECT_EQ(st.IniDef_File[0], QStringLiteral("q.ini"));
    EXPECT_EQ(st.IniDef_Section[0], QString());

    mode = 4;
    QM_ProPlay_Ini_Read(screen, mode, def, number);
    EXPECT_EQ(st.IniDef_File[1], QStringLiteral("q.ini"));
    EXPECT_EQ(st.IniDef_Section[1], QStringLiteral("Sec"));
    EXPECT_EQ(st.IniDef_Key[1], QStringLiteral("Key"));

    // A definition without separators is a file name only; a missing separator reads nothing.
    mode = 1;
    QString bare = QStringLiteral("only.ini");
    EXPECT_EQ(QM_ProPlay_Ini_Read(screen, mode, bare, number), QString());
    EXPECT_EQ(st.IniDef_File[0], QStringLiteral("only.ini"));
    // Has the file mark but none after the section, so there is no complete section and key to
    // read.
    QString cut = "q.ini" + kFile + "Sec";
    EXPECT_EQ(QM_ProPlay_Ini_Read(screen, mode, cut, number), QString());

    // Mode 0 composes the parts (0) and stores them as the current item's definition.
    QString stored;
    st.Store_Definition = [&](int16_t, const QString &d) { stored = d; };
    // Entry 0 still holds parts from the reads above. The new values differ from those in def,
    // which shows that mode 0 composes from the state and not from its argument.
    st.IniDef_File[0] = "f.ini";
    st.IniDef_Section[0] = "A";
    st.IniDef_Key[0] = "B";
    mode = 0;
    QM_ProPlay_Ini_Read(screen, mode, def, number);
    EXPECT_EQ(stored, "f.ini" + kFile + "A" + kSection + "B" + kKey);
}

TEST_F(TextFieldsTest, FieldTextIndexBeyondItsTableIsReportedAndEmpty)
{
    // The four digits are the entry and the length, as in #Car3104#. Entry 31 is beyond the table,
    // which is reported in one message box when the function is called directly.
    EXPECT_EQ(QM_Program_Field_Text(QStringLiteral("3104")), QString());
    EXPECT_EQ(boxes.size(), 1);
    // A length of 0 counts as 1.
    EXPECT_EQ(QM_Program_Field_Text(QStringLiteral("0000")), QStringLiteral("X"));
}

TEST_F(TextFieldsTest, FieldNowIsInjectableAndWholeSeconds)
{
    // The 678 milliseconds must be cut off and not rounded, or the second would become 6.
    qm::textFields().Now = [] { return QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)); };
    EXPECT_EQ(qm::fieldNow(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
}

} // namespace
