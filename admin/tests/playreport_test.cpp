/*
 * Checks the printed play report byte for byte. Log rows go through PlayLog_Grid, which puts a
 * heading row and a totals row in front of them; PlayLog_Report turns that grid, the user's
 * choices and the label texts into code page bytes, and PlayLog_Save writes those bytes to a file.
 * The helpers build one common set of texts, choices and rows, and each test changes just the
 * choices it is about. Expected output is spelled as text plus a count of blanks, so every width
 * here is a count of bytes, not of characters.
 */
#include "admin/playreport.h"

#include "platform/codepage.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qm::admin;

// The headings pair by position with ReportChoices::fields and with grid columns 3 to 11: heading
// 0 is column 3, heading 4 ("play time") is column 7. Reordering them shifts the detail list.
ReportTexts texts()
{
    ReportTexts t;
    t.no = QStringLiteral("No.");
    t.total = QStringLiteral("total");
    t.records = QStringLiteral("records");
    t.playTimes = QStringLiteral("play times");
    t.playTime = QStringLiteral("play time");
    t.headings = {QStringLiteral("begin time"), QStringLiteral("state"),     QStringLiteral("information"),
                  QStringLiteral("play times"), QStringLiteral("play time"), QStringLiteral("end time"),
                  QStringLiteral("user name"),  QStringLiteral("screen"),    QStringLiteral("net player")};
    return t;
}

// Range mode and the from/to dates are left unset, so the summary block has no begin and end time
// cells unless a test asks for them. The title and keyword are Chinese to exercise double-byte
// widths.
ReportChoices choices()
{
    ReportChoices c;
    c.title = QStringLiteral("播放 log");
    c.dateText = QStringLiteral("2024-03-05");
    c.timeText = QStringLiteral("14:00:00");
    c.labels = {QStringLiteral("all"), QStringLiteral("area"),       QStringLiteral("date"),
                QStringLiteral("key"), QStringLiteral("begin time"), QStringLiteral("end time")};
    c.kindText = QStringLiteral("All");
    c.rangeText = QStringLiteral("All");
    c.dateModeText = QStringLiteral("this day");
    c.keyword = QStringLiteral("节目");
    return c;
}

// Cell 0 stays empty because the printed number comes from the row's position, not from its id: id
// 5 placed first prints as 1. The seconds go into both cell 2 and cell 7, and the totals and the
// detail list show them as a time.
LogCells rec(int id, const char *seconds, const char *begin, const char *mark, const QString &info, const char *count)
{
    LogCells c;
    c[1] = QString::number(id);
    c[2] = QLatin1String(seconds);
    c[3] = QLatin1String(begin);
    c[4] = QLatin1String(mark);
    c[5] = info;
    c[6] = QLatin1String(count);
    c[7] = QLatin1String(seconds);
    return c;
}

// Blanks.
QByteArray sp(int n)
{
    return QByteArray(n, ' ');
}

// Converts to the ANSI code page, which is GBK just when that page is 936. A Chinese character
// then takes two bytes, so "节目b" is 5 bytes long.
QByteArray gbk(const char *utf8)
{
    return qm::cp::toAnsi(QString::fromUtf8(utf8));
}

const QByteArray kRule = QByteArray(80, '=') + "\r\n";
const QByteArray kDash = QByteArray(100, '-') + "\r\n";

TEST(PlayReport, GoldenWithDoubleByteTextsAndNetMarks)
{
    // Stops the test at once under another code page, since the blanks counted below assume two
    // bytes for each Chinese character.
    ASSERT_EQ(qm::cp::codePage(), 936);
    const ReportTexts t = texts();
    ReportChoices c = choices();
    // Five printed columns result: the number column, which has no tick, and the four ticked here.
    c.fields = {true, true, true, false, true, false, false, false, false}; // begin, state, information, play time
    const LogGrid g = PlayLog_Grid(
        {
            rec(5, "0", "2024-03-05 12:00:00", "Work", QStringLiteral("stop"), "1"),
            rec(4, "20", "2024-03-05 11:00:00", "Play Net", QStringLiteral("/a"), "1"),
            rec(3, "10", "2024-03-05 10:00:00", "Play", QStringLiteral("/a"), "2"),
            rec(2, "0", "2024-03-05 09:00:00", "Work Net", QStringLiteral("stop"), "1"),
            rec(1, "0", "2024-03-05 08:00:00", "Play Net", QStringLiteral("节目b"), "1"),
        },
        t);
    QByteArray want;
    want += "\r\n";
    want += sp(20) + gbk("播放 log") + "\r\n";
    want += sp(20) + "2024-03-05 14:00:00  records 5\r\n";
    want += "\r\n" + kRule;
    // Summary cells are 20 and 30 bytes wide: "all:  All" is 9 bytes plus 11 blanks, "date:  this
    // day" is 15 plus 15. In the next line the keyword counts as 4 bytes, so "key:  节目" is 10 plus
    // 20.
    want += "all:  All" + sp(11) + "date:  this day" + sp(15) + "\r\n";
    want += "area:  All" + sp(10) + gbk("key:  节目") + sp(20) + "\r\n";
    want += kRule + "\r\n";
    // Plays: a play row and its Net form in one group, a Net play starts one.
    want += "1./a" + sp(36) + "play times: 3" + sp(7) + "play time: 00:00:30" + sp(1) + "\r\n";
    // A group line is 80 bytes, split 40, 20 and 20. "2.节目b" has 7 bytes and so 33 blanks, where
    // "1./a" above has 4 and 36.
    want += gbk("2.节目b") + sp(33) + "play times: 1" + sp(7) + "play time: 00:00:00" + sp(1) + "\r\n";
    want += kRule;
    // The totals add up the play groups: 3 + 1 plays and 30 + 0 seconds.
    want += "total      Play" + sp(25) + "play times: 4" + sp(7) + "play time: 00:00:30" + sp(1) + "\r\n";
    want += kRule + "\r\n";
    // Commands: the first row's count, then 1 for every further row.
    want += "1.stop" + sp(34) + "play times: 2" + sp(7) + "play time: 00:00:00" + sp(1) + "\r\n";
    want += kRule;
    want += "total      Work" + sp(25) + "play times: 2" + sp(7) + "play time: 00:00:00" + sp(1) + "\r\n";
    want += kRule + "\r\n";
    // Detail list: columns 0, 3, 4, 5 and 7.
    auto line = [](const QByteArray &no, const QByteArray &begin, const QByteArray &mark, const QByteArray &info,
                   const QByteArray &time, int infoBlanks) {
        // Columns are 6, 20, 10, 30 and 10 bytes wide, each followed by 2 blanks. The caller
        // passes the padding of the information column: "stop" needs 30 - 4 = 26, "节目b" needs 30 -
        // 5 = 25.
        return no + sp(6 - int(no.size()) + 2) + begin + sp(20 - int(begin.size()) + 2) + mark +
               sp(10 - int(mark.size()) + 2) + info + sp(infoBlanks + 2) + time + sp(10 - int(time.size()) + 2) +
               "\r\n";
    };
    want += line("No.", "begin time", "state", "information", "play time", 19);
    // The totals row is the second grid row, so it prints above the dashes, ahead of the records.
    want += line("total", "", "", "", "00:00:30", 30);
    want += kDash;
    // Zero seconds stay as the raw "0", while 20 seconds print as 00:00:20.
    want += line("1", "2024-03-05 12:00:00", "Work", "stop", "0", 26);
    want += line("2", "2024-03-05 11:00:00", "Play Net", "/a", "00:00:20", 28);
    want += line("3", "2024-03-05 10:00:00", "Play", "/a", "00:00:10", 28);
    want += line("4", "2024-03-05 09:00:00", "Work Net", "stop", "0", 26);
    want += line("5", "2024-03-05 08:00:00", "Play Net", gbk("节目b"), "0", 25);
    want += kDash;
    const QByteArray got = PlayLog_Report(g, c, t);
    EXPECT_EQ(got, want) << got.toStdString();
}

TEST(PlayReport, ARowCountsOnceUnderItsOwnMark)
{
    // A command whose label equals a layout's path joins no play group, and
    // the play joins no command group.
    const ReportTexts t = texts();
    ReportChoices c = choices();
    // The three ticks are detail list, plays and commands, in that order, although the report
    // prints the detail list last.
    c.sections = {false, true, true};
    const LogGrid g = PlayLog_Grid({rec(2, "0", "2024-03-05 10:00:00", "Work", QStringLiteral("same"), "1"),
                                    rec(1, "40", "2024-03-05 09:00:00", "Play", QStringLiteral("same"), "5")},
                                   t);
    const QByteArray got = PlayLog_Report(g, c, t);
    // The match runs from number 1 through the rule to the total, so a second line in the group
    // would break it. Numbering starts again at 1 for the commands.
    const QByteArray play = "1.same" + sp(34) + "play times: 5" + sp(7) + "play time: 00:00:40" + sp(1) + "\r\n" +
                            kRule + "total      Play";
    const QByteArray work = "1.same" + sp(34) + "play times: 1" + sp(7) + "play time: 00:00:00" + sp(1) + "\r\n" +
                            kRule + "total      Work";
    EXPECT_TRUE(got.contains(play)) << got.toStdString();
    EXPECT_TRUE(got.contains(work)) << got.toStdString();
}

TEST(PlayReport, HundredHoursAndRangeSummary)
{
    const ReportTexts t = texts();
    ReportChoices c = choices();
    c.keyword.clear();
    c.rangeMode = true;
    c.dateModeText = QStringLiteral("set time");
    // The end date is left unset, so its cell must print as blanks: "end time:  " is 11 bytes plus
    // 13, as wide as the filled begin time cell of 24.
    c.from = QDate(2024, 1, 2);
    c.sections = {false, true, false};
    const LogGrid g = PlayLog_Grid({rec(2, "360000", "2024-01-02 00:00:00", "Play", QStringLiteral("/long"), "1"),
                                    rec(1, "3661.4", "2024-01-01 00:00:00", "Play", QStringLiteral("/long"), "1")},
                                   t);
    // Row 0 holds headings, row 1 totals, row 2 the first record. 360000 + 3661.4 seconds give
    // 101:01:01, with the fraction dropped and the hours running past two digits.
    EXPECT_EQ(g.rows[1][6], QStringLiteral("2"));
    EXPECT_EQ(g.rows[1][7], QStringLiteral("101:01:01"));
    EXPECT_EQ(g.rows[2][7], QStringLiteral("100:00:00"));
    const QByteArray got = PlayLog_Report(g, c, t);
    QByteArray want = "all:  All" + sp(11) + "date:  set time" + sp(15) + "begin time:  2024-01-02 " + "\r\n";
    want += "area:  All" + sp(10) + "key:  " + sp(24) + "end time:  " + sp(13) + "\r\n";
    want += kRule + "\r\n";
    // "play time: 101:01:01" fills its 20 bytes exactly, so no blank comes before the line end.
    want += "1./long" + sp(33) + "play times: 2" + sp(7) + "play time: 101:01:01\r\n";
    want += kRule;
    want += "total      Play" + sp(25) + "play times: 2" + sp(7) + "play time: 101:01:01\r\n";
    want += kRule + "\r\n";
    EXPECT_TRUE(got.endsWith(want)) << got.toStdString();
}

TEST(PlayReport, EmptySearchHasNoRecordsAndSectionsFollowTheTicks)
{
    const ReportTexts t = texts();
    ReportChoices c = choices();
    const LogGrid g = PlayLog_Grid({}, t);
    // An empty search still gives the heading and totals rows; PlayLog_Report must not count them
    // as records.
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[1][6], QStringLiteral("0"));
    EXPECT_EQ(g.rows[1][7], QStringLiteral("00:00:00"));
    QByteArray got = PlayLog_Report(g, c, t);
    EXPECT_TRUE(got.contains("  records 0\r\n"));
    EXPECT_TRUE(got.endsWith("\r\n" + kDash + kDash)) << got.toStdString(); // headings, totals, no record

    c.sections = {false, false, false};
    got = PlayLog_Report(g, c, t);
    // With no section ticked the report ends right after the summary block and its blank line.
    EXPECT_TRUE(got.endsWith(gbk("key:  节目") + sp(20) + "\r\n" + kRule + "\r\n")) << got.toStdString();
}

TEST(PlayReport, AmountsAndTimes)
{
    struct Case {
        const char *text;
        double want;
    };
    // The number is read from the front: leading blanks are skipped, text after it is ignored, and
    // input without a digit gives 0. An exponent is not understood, so "1e400" is 1 rather than an
    // overflow.
    const Case amounts[] = {{"12", 12},  {" 7s", 7},   {"3.5", 3.5}, {"-4", -4}, {"", 0},
                            {"abc", 0}, {".", 0},     {"1e400", 1}, {"+2", 2}};
    for (const Case &a : amounts)
        EXPECT_DOUBLE_EQ(PlayLog_Amount(QString::fromLatin1(a.text)), a.want) << a.text;
    EXPECT_EQ(PlayLog_Time(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(PlayLog_Time(3599), QStringLiteral("00:59:59"));
    EXPECT_EQ(PlayLog_Time(360000), QStringLiteral("100:00:00"));
    EXPECT_EQ(PlayLog_Time(-5), QStringLiteral("00:00:00"));
}

TEST(PlayReport, SavedWithOneClosingLineEndOrNotAtAll)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.txt"));
    const QByteArray report = gbk("节目\r\nline");
    // The earlier content shows that saving replaces a file instead of appending to it.
    ASSERT_TRUE(qm::test::writeFile(file, "old"));
    EXPECT_TRUE(PlayLog_Save(file, report).isEmpty());
    EXPECT_EQ(qm::test::readFile(file), report + "\r\n");
    // The folder is not created, so the file cannot be opened. An empty result means success; a
    // failure returns a message that names the path.
    const QString nowhere = dir.filePath(QStringLiteral("missing/r.txt"));
    EXPECT_TRUE(PlayLog_Save(nowhere, report).contains(nowhere));
}

} // namespace
