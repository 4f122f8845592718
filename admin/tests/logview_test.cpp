// The log view settings in Opt_ModeText: the title behind the first 100
// characters and the two flag runs, read and rewritten.
#include "admin/logview.h"

#include <gtest/gtest.h>

namespace {

using namespace qm::admin;

// Compares the log view settings, one text that holds tick flags in its first 100 characters and a
// title behind them, before and after each read or write. Columns are counted from 1. The title
// stands between two marks of character 1, and a mark within the first 100 characters is plain
// content. The write tests read their result back with LogView_Title, so the title must survive a
// change of flags and a new title must be readable again.
const QChar M(1);

// Exactly as long as the flag part, so what a case appends begins where the title is looked for.
QString head(QChar fill = QLatin1Char('x'))
{
    return QString(100, fill);
}

TEST(LogView, TitleRead)
{
    // A title needs both marks and ends at the second. The case with marks inside the first 100
    // adds up 2 + 1 + 2 + 1 + 94 = 100 characters, so the "no" between the early marks is not
    // taken for the title.
    struct Case {
        const char *name;
        QString text;
        QString title;
    } const cases[] = {
        {"short text", QStringLiteral("short"), QString()},
        {"no marks", head() + QStringLiteral("title"), QString()},
        {"one mark", head() + M + QStringLiteral("open"), QString()},
        {"two marks", head() + M + QStringLiteral("Daily play") + M, QStringLiteral("Daily play")},
        {"empty title", head() + M + M, QString()},
        {"third mark ignored", head() + M + QStringLiteral("a") + M + QStringLiteral("b") + M, QStringLiteral("a")},
        {"marks inside the first 100 are columns",
         QStringLiteral("ab") + M + QStringLiteral("no") + M + QString(94, u' ') + M + QStringLiteral("yes") + M,
         QStringLiteral("yes")},
        {"marks inside a short text", QStringLiteral("ab") + M + QStringLiteral("no") + M, QString()},
        {"double-byte title", head() + M + QStringLiteral("\u64ad\u653e\u65e5\u5fd7") + M,
         QStringLiteral("\u64ad\u653e\u65e5\u5fd7")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogView_Title(c.text), c.title) << c.name;
}

TEST(LogView, TitleWrite)
{
    // Writing keeps the first 100 characters, fills a shorter text with blanks ("abc" gets 97) and
    // drops all that stood behind, "tail" included. A mark inside the title would end it early on
    // the next read, so it becomes a blank.
    struct Case {
        const char *name;
        QString text;
        QString title;
        QString expect;
    } const cases[] = {
        {"replaces what stands behind 100", head() + M + QStringLiteral("old") + M + QStringLiteral("tail"),
         QStringLiteral("new"), head() + M + QStringLiteral("new") + M},
        {"short text padded", QStringLiteral("abc"), QStringLiteral("t"),
         QStringLiteral("abc") + QString(97, u' ') + M + QStringLiteral("t") + M},
        {"no marks yet", head(), QStringLiteral("t"), head() + M + QStringLiteral("t") + M},
        {"a mark in the title becomes a blank", head(), QStringLiteral("a") + M + QStringLiteral("b"),
         head() + M + QStringLiteral("a b") + M},
        {"empty title", head() + M + QStringLiteral("old") + M, QString(), head() + M + M},
    };
    for (const Case &c : cases) {
        const QString out = LogView_WithTitle(c.text, c.title);
        EXPECT_EQ(out, c.expect) << c.name;
        // Reads the new text back; the expected title gets the same swap of marks for blanks.
        EXPECT_EQ(LogView_Title(out), QString(c.title).replace(M, u' ')) << c.name;
    }
}

TEST(LogView, FlagsRead)
{
    // Columns 20-29 the report sections, 30-49 the displayed fields.
    auto at = [](int from, const QString &run) {
        QString s = head(u' ');
        // Column 20 is index 19. As many characters are replaced as the run holds, so the text
        // stays 100 long, and an empty run leaves it all blank.
        s.replace(from - 1, run.size(), run);
        return s;
    };
    const std::vector<bool> all9(9, true), all3(3, true);
    // A "1" ticks its entry. When none of the entries is ticked, whether by zeros, blanks or a
    // text that is too short, all count as ticked. The text with 29 blanks and "01" ends at column
    // 31, so its second field is ticked and the seven missing ones are not.
    struct Case {
        const char *name;
        QString text;
        int from, count;
        std::vector<bool> ticks;
    } const cases[] = {
        {"fields as stored", at(30, QStringLiteral("101000001")), 30, 9,
         {true, false, true, false, false, false, false, false, true}},
        {"sections as stored", at(20, QStringLiteral("010")), 20, 3, {false, true, false}},
        {"blanks tick every field", at(30, QString()), 30, 9, all9},
        {"all unticked tick every section", at(20, QStringLiteral("000")), 20, 3, all3},
        {"short text ticks every field", QStringLiteral("abc"), 30, 9, all9},
        {"a run cut by the text's end", QString(29, u' ') + QStringLiteral("01"), 30, 9,
         {false, true, false, false, false, false, false, false, false}},
        // The sections' run holds ten columns for three entries, the
        // fields' twenty for nine: a "1" behind the entries ticks none.
        {"a 1 behind the sections' entries", at(20, QStringLiteral("0001111111")), 20, 3, all3},
        {"a 1 behind the fields' entries", at(30, QStringLiteral("00000000011111111111")), 30, 9, all9},
        {"the fields' run does not read the sections", at(20, QStringLiteral("111")), 30, 9, all9},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogView_Flags(c.text, c.from, c.count), c.ticks) << c.name;
}

TEST(LogView, FlagsWrite)
{
    const QString title = head(u' ') + M + QStringLiteral("T") + M;
    // Ticks become "1" and "0" from the given column on, and the rest of the text stays in place:
    // 19 + 3 + 78 = 100. The last number limits the run, so 12 ticks with a limit of 10 write ten
    // and cannot reach the next run. A short text is filled only up to the run, as "ab" with 27
    // blanks, and ends right after it.
    struct Case {
        const char *name;
        QString text;
        int from;
        std::vector<bool> ticks;
        int most;
        QString expect;
    } const cases[] = {
        {"sections", title, 20, {true, false, true}, 10,
         QString(19, u' ') + QStringLiteral("101") + QString(78, u' ') + M + QStringLiteral("T") + M},
        {"fields", title, 30, {false, true}, 20,
         QString(29, u' ') + QStringLiteral("01") + QString(69, u' ') + M + QStringLiteral("T") + M},
        {"no more than the run holds", QString(), 20, std::vector<bool>(12, true), 10,
         QString(19, u' ') + QString(10, u'1')},
        {"short text padded", QStringLiteral("ab"), 30, {true}, 20,
         QStringLiteral("ab") + QString(27, u' ') + QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        const QString out = LogView_WithFlags(c.text, c.from, c.ticks, c.most);
        EXPECT_EQ(out, c.expect) << c.name;
        // Compared with the title read from the input, which is empty for the two short texts.
        EXPECT_EQ(LogView_Title(out), LogView_Title(c.text)) << c.name;
    }
}

} // namespace
