// The entry editor without its window: what each edit writes into the
// selected entry, the grid's texts, adding, deleting and moving, the name
// list and the play-property marks.
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "queue/entryedit.h"
#include "queue/queuestate.h"
#include "queue/record.h"
#include "queue/scheduler.h"
#include "services/globals.h"
#include "services/lang.h"

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::queue;

namespace {

// Columns are counted from 1, so cols(t, 35, 3) reads the characters at indexes 34 to 36. A range
// past the end gives a shorter string, which then fails the comparison.
QString cols(const QString &text, int col, int width)
{
    return text.mid(col - 1, width);
}

// Overwrites exactly as many characters as s holds, so the record keeps its length while the range
// lies inside it. Text longer than its field runs into the next one: a name of more than ten
// characters at column 23 would reach the kind in column 33.
void put(QString &text, int col, const QString &s)
{
    text.replace(col - 1, s.size(), s);
}

// An entry: count 5, play mode 0, screen 2, name "Morning", a path.
QueueRecord entryOf(const QString &name = QStringLiteral("Morning"))
{
    QString t = QueueRecord_Blank();
    put(t, 1, QStringLiteral("0"));
    put(t, 4, QStringLiteral("0"));
    // Only the name's own length is overwritten; the rest of the ten columns keep what the blank
    // record has there.
    put(t, 23, name);
    put(t, 33, QStringLiteral("0"));
    put(t, 34, QStringLiteral("0"));
    put(t, 35, QStringLiteral("005"));
    put(t, 54, QStringLiteral("00:01:30"));
    put(t, 62, QStringLiteral("00"));
    put(t, 64, QStringLiteral("0"));
    // Screen 2, so that tests choosing screen 3, or repairing to screen 1, see a real change.
    put(t, 65, QStringLiteral("002"));
    // The path is kept beside the text, not in its columns, so tests of column edits have to look
    // at it separately.
    return {t, QStringLiteral("/data/show/") + name + QStringLiteral(".zpp")};
}

// Works on the program's global queue and layout state, with no window. A test starts with three
// entries E1 to E3, the first one selected and the queue unmodified; globals that SetUp does not
// touch, such as Queue_Playing, have to be put back by the test that changes them.
class EntryEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout().Screen_Count = 3;
        fill(3);
    }
    void fill(int n)
    {
        auto &q = queueState();
        // Index 0 holds an empty placeholder, so entry n lies at index n and the vector has
        // Queue_Count + 1 elements.
        q.Queue_Rec.assign(1, QueueRecord{});
        for (int i = 1; i <= n; ++i)
            q.Queue_Rec.push_back(entryOf(QStringLiteral("E%1").arg(i)));
        q.Queue_Count = n;
        q.Queue_CurRow = 1;
        q.Queue_Modified = 0;
    }
    // Refers into the queue's vector, so the reference is good only until fill() or another change
    // of the vector's size. The tests therefore call text() again after each SetUp() instead of
    // keeping the result.
    QString &text(int n = 1) { return queueState().Queue_Rec[size_t(n)].text; }
};

TEST_F(EntryEdit, TypedCountsHeldWithinOneTo999)
{
    struct Case {
        const char *typed;
        const char *stored;
    };
    // The number is rounded, held within 1 to 999 and padded to three digits. A half goes to the
    // even neighbour, so 12.5 gives 012 but 13.5 gives 014. Blanks and quotes inside the number
    // are skipped, and text without a number counts as below 1 and becomes 001.
    const Case cases[] = {
        {"1234", "999"}, {"999", "999"}, {"1000", "999"}, {"7", "007"},    {"0", "001"},    {"-5", "001"},
        {"", "001"},     {"abc", "001"}, {"12.5", "012"}, {"13.5", "014"}, {" 4 2", "042"}, {"9\"9", "099"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Entry_Edit(EditField::Count, QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(cols(text(), 35, 3), QString::fromLatin1(c.stored)) << c.typed;
        // The fields have fixed places, so an edit must put back as many characters as it takes
        // out; one more or less would shift every field behind it.
        EXPECT_EQ(text().size(), 150);
    }
}

TEST_F(EntryEdit, TypedQuotesNeverReachTheEntry)
{
    ASSERT_TRUE(Entry_Edit(EditField::Name, QStringLiteral("say \"hi\"")));
    // Removing the two quotes leaves six characters, and four blanks fill the field up to ten.
    // Without that padding the tail of a longer old name would remain.
    EXPECT_EQ(cols(text(), 23, 10), QStringLiteral("say hi    "));
    ASSERT_TRUE(Entry_Edit(EditField::Path, QStringLiteral("/data/\"a\".zpp")));
    EXPECT_EQ(queueState().Queue_Rec[1].path, QStringLiteral("/data/a.zpp"));
    EXPECT_FALSE(text().contains(u'"'));
}

TEST_F(EntryEdit, EachControlWritesItsColumns)
{
    struct Case {
        const char *what;
        // The call is stored, not its result, because it has to run after the entry has been set
        // up anew for its case.
        std::function<bool()> edit;
        int col;
        const char *stored;
    };
    // Two edits reach a second field: state 1 is also written to column 1, and kind 1 turns the
    // count 005 into 000. Texts are cut or padded to their field, numbers get leading zeros, and
    // an absent date or time is stored as blanks of the full width.
    const Case cases[] = {
        {"state time", [] { return Entry_Edit(EditField::State, 2); }, 4, "2"},
        {"state copied to the run flag", [] { return Entry_Edit(EditField::State, 1); }, 1, "1"},
        {"name cut to ten", [] { return Entry_Edit(EditField::Name, QStringLiteral("ABCDEFGHIJKL")); }, 23,
         "ABCDEFGHIJ"},
        {"name cleared", [] { return Entry_Edit(EditField::Name, QString()); }, 23, "          "},
        {"kind function", [] { return Entry_Edit(EditField::Kind, 1); }, 33, "1"},
        {"kind function clears the count", [] { return Entry_Edit(EditField::Kind, 1); }, 35, "000"},
        {"kind play keeps the count", [] { return Entry_Edit(EditField::Kind, 0); }, 35, "005"},
        {"command", [] { return Entry_Edit(EditField::Command, 3); }, 62, "03"},
        {"play mode", [] { return Entry_Edit(EditField::PlayMode, 2); }, 64, "2"},
        {"date", [] { return Entry_EditDate(QDate(2026, 12, 31)); }, 5, "2026-12-31"},
        {"no date", [] { return Entry_EditDate(std::nullopt); }, 5, "          "},
        {"time of day", [] { return Entry_Edit(EditField::TimeOfDay, std::optional(QTime(7, 5, 9))); }, 15,
         "07:05:09"},
        {"play time", [] { return Entry_Edit(EditField::PlayTime, std::optional(QTime(0, 0, 5))); }, 46,
         "00:00:05"},
        {"clip length blank", [] { return Entry_Edit(EditField::ClipLength, std::optional<QTime>()); }, 54,
         "        "},
        {"screen", [] { return Entry_Screen(3); }, 65, "003"},
    };
    for (const Case &c : cases) {
        // A fresh entry and a cleared Queue_Modified for each case. Otherwise the mark left by the
        // case before would hide an edit that fails to set it.
        SetUp();
        ASSERT_TRUE(c.edit()) << c.what;
        const QString want = QString::fromLatin1(c.stored);
        // The expected text also gives the width to read, so its blanks and leading zeros have to
        // be written out in the case.
        EXPECT_EQ(cols(text(), c.col, int(want.size())), want) << c.what;
        // -1 is the value for true here, and 0 the one for false.
        EXPECT_EQ(queueState().Queue_Modified, -1) << c.what;
        EXPECT_EQ(text().size(), 150) << c.what;
    }
    SetUp();
    // The entry already is on screen 2, so the path is emptied even when the same screen is chosen
    // again.
    Entry_Screen(2);
    EXPECT_TRUE(queueState().Queue_Rec[1].path.isEmpty()) << "a screen choice empties the path";
}

// Name, state and count edits set the markers back while the queue plays; the play mode and the
// time pickers leave them alone, and so does a name edit while the queue is stopped.
TEST_F(EntryEdit, ListAndBoxEditsWhileTheQueuePlaysResetTheTimedMarkers)
{
    struct Case {
        const char *what;
        std::function<bool()> edit;
        int16_t playing;
        const char *marker; // entry 2's timed-run marker after the edit
    };
    const Case cases[] = {
        {"name while playing", [] { return Entry_Edit(EditField::Name, QStringLiteral("N")); }, 1, "0"},
        {"state while playing", [] { return Entry_Edit(EditField::State, 0); }, 1, "0"},
        {"count while playing", [] { return Entry_Edit(EditField::Count, QStringLiteral("3")); }, 1, "0"},
        {"name while stopped", [] { return Entry_Edit(EditField::Name, QStringLiteral("N")); }, 0, "2"},
        {"play mode while playing", [] { return Entry_Edit(EditField::PlayMode, 1); }, 1, "2"},
        {"picker while playing",
         [] { return Entry_Edit(EditField::PlayTime, std::optional(QTime(0, 0, 9))); }, 1, "2"},
    };
    for (const Case &c : cases) {
        SetUp();
        // The marker is set in entry 2 while entry 1 is edited, which shows that the reset reaches
        // entries other than the selected one.
        put(text(2), 2, QStringLiteral("2"));
        Queue_Playing() = c.playing;
        ASSERT_TRUE(c.edit()) << c.what;
        EXPECT_EQ(cols(text(2), 2, 1), QString::fromLatin1(c.marker)) << c.what;
    }
    // SetUp does not reset this flag, so a value of 1 would carry over into later tests in the
    // same process.
    Queue_Playing() = 0;
}

TEST_F(EntryEdit, NothingIsWrittenWhileAnEntryIsShown)
{
    // A copy, not a reference, so it still holds the old text if an edit does get through.
    const QString before = text();
    // 0 stands for an entry being loaded into the panel. Filling the boxes can raise the same
    // change events as typing, and edits are refused in that time so that showing an entry does
    // not rewrite it.
    sys().Sys_Loading = 0;
    EXPECT_FALSE(Entry_Edit(EditField::Name, QStringLiteral("X")));
    EXPECT_FALSE(Entry_Edit(EditField::State, 2));
    EXPECT_FALSE(Entry_EditDate(QDate(2026, 1, 1)));
    EXPECT_EQ(text(), before);
    EXPECT_EQ(queueState().Queue_Modified, 0);
}

// Showing mostly reads, but it does write a screen number that does not exist back into the record
// as 1. Other values the panel cannot show, such as kind 2 or hour 25, are replaced in the
// returned panel.
TEST_F(EntryEdit, ShowingAnEntryFillsThePanelAndMendsItsScreen)
{
    put(text(), 65, QStringLiteral("007")); // above the three screens
    put(text(), 33, QStringLiteral("2"));   // an insert entry
    put(text(), 4, QStringLiteral("2"));
    put(text(), 5, QStringLiteral("2003-12-31"));
    put(text(), 15, QStringLiteral("25:00:00"));
    // Play mode 1 runs by time, which is why the count is disabled and the play time enabled
    // below.
    put(text(), 64, QStringLiteral("1"));
    const EntryPanel p = QM__PlayFile_Queue_Row_Show();
    // Showing ends with edits allowed again; if this stayed 0, every later edit would be refused.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(p.screen, 1);
    EXPECT_EQ(cols(text(), 65, 3), QStringLiteral("001"));
    EXPECT_EQ(p.kind, 0);
    EXPECT_FALSE(p.command);
    EXPECT_EQ(cols(text(), 33, 1), QStringLiteral("2")) << "kind 2 stays until the kind list is changed";
    // State 2 is the timed state, and it brings up the date and time fields.
    EXPECT_TRUE(p.timeShown);
    EXPECT_FALSE(p.date.has_value()) << "dates before 2004 are empty";
    // Hour 25 is no valid time, so the panel falls back to midnight.
    EXPECT_EQ(p.timeOfDay, QTime(0, 0));
    EXPECT_FALSE(p.countEnabled);
    EXPECT_TRUE(p.playTimeEnabled);
    EXPECT_EQ(p.name, QStringLiteral("E1"));
    // The panel drops the leading zeros of the stored 005.
    EXPECT_EQ(p.count, QStringLiteral("5"));
    EXPECT_EQ(p.clipLength, QTime(0, 1, 30));
}

// Cells are numbered from 0. Several of them depend on more than one field: cell 2 on state, date
// and time, and cell 8 on play mode, play time and count.
TEST_F(EntryEdit, GridTexts)
{
    struct Case {
        const char *what;
        std::function<void(QString &)> set;
        int cell;
        QString shown;
    };
    const QString play = QM_ProPlay_Lang_Text(2793);
    const Case cases[] = {
        {"number", [](QString &) {}, 0, QStringLiteral("1")},
        {"state stop", [](QString &t) { put(t, 4, QStringLiteral("1")); }, 2, QM_ProPlay_Lang_Text(2776)},
        {"timed without date",
         [](QString &t) {
             // State 2 puts the start time into the state cell. The sign before it tells whether a
             // date is set: a blank without one, a plus with one.
             put(t, 4, QStringLiteral("2"));
             put(t, 15, QStringLiteral("08:30:00"));
         },
         2, QStringLiteral(" 08:30:00")},
        {"timed with date",
         [](QString &t) {
             put(t, 4, QStringLiteral("2"));
             put(t, 5, QStringLiteral("2026-12-24"));
             put(t, 15, QStringLiteral("08:30:00"));
         },
         2, QStringLiteral("+08:30:00")},
        {"state play", [](QString &) {}, 2, QStringLiteral("    ")},
        {"name trimmed", [](QString &) {}, 3, QStringLiteral("E1")},
        {"file name of the path", [](QString &) {}, 5, QStringLiteral("E1.zpp")},
        {"kind insert", [](QString &t) { put(t, 33, QStringLiteral("2")); }, 6, QM_ProPlay_Lang_Text(2778)},
        {"kind function", [](QString &t) { put(t, 33, QStringLiteral("1")); }, 6, QM_ProPlay_Lang_Text(2779)},
        {"count", [](QString &) {}, 8, QStringLiteral("5")},
        {"count 0 shows 1", [](QString &t) { put(t, 35, QStringLiteral("000")); }, 8, QStringLiteral("1")},
        {"time mode",
         [](QString &t) {
             // In play mode 1 cell 8 shows the play time from column 46 in place of the count 005.
             put(t, 64, QStringLiteral("1"));
             put(t, 46, QStringLiteral("00:00:05"));
         },
         8, QStringLiteral("00:00:05")},
        {"time mode zero shows 1",
         [](QString &t) {
             // A play time of zero is shown as 1, just like a count of 000, so the cell does not
             // claim that the entry runs zero times.
             put(t, 64, QStringLiteral("1"));
             put(t, 46, QStringLiteral("00:00:00"));
         },
         8, QStringLiteral("1")},
        {"loop mode", [](QString &t) { put(t, 64, QStringLiteral("2")); }, 8, QString()},
        {"clip length", [](QString &) {}, 9, QStringLiteral("00:01:30")},
        {"start time blank", [](QString &) {}, 7, QString()},
    };
    for (const Case &c : cases) {
        SetUp();
        // Has to follow SetUp, which replaces the whole vector and with it any text set before.
        c.set(text());
        EXPECT_EQ(QM__PlayFile_Queue_Grid_Texts(1).at(c.cell), c.shown) << c.what;
    }
}

TEST_F(EntryEdit, GridNamesEveryCommandCode)
{
    // Codes 0 to 5 by the editor's list, 10 to 16 by their own names; any
    // other code as the list's first item.
    const QStringList list = Entry_CommandItems();
    // Going up to 20 also covers the gaps 6 to 9 and 17 to 20, where the name has to fall back to
    // the first item.
    for (int code = 0; code <= 20; ++code) {
        SetUp();
        // Cell 5 shows the command name only for kind 1; for a play entry it holds the file name.
        put(text(), 33, QStringLiteral("1"));
        // Two digits with a leading zero, so code 7 is stored as 07 and fills both columns.
        put(text(), 62, QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')));
        const QString shown = QM__PlayFile_Queue_Grid_Texts(1).at(5);
        QString want = list.at(0);
        if (code <= 5)
            want = list.at(code);
        else if (code >= 10 && code <= 16)
            want = QM_ProPlay_Lang_Text(2798 + code - 10);
        EXPECT_EQ(shown, want) << "code " << code;
        // Guards the comparison above: were one of these texts equal to the first list item, the
        // fallback would pass for a proper name.
        if (code >= 10 && code <= 16)
            EXPECT_NE(shown, list.at(0)) << "code " << code;
    }
}

TEST_F(EntryEdit, AddDeleteMove)
{
    fill(1);
    // Add copies the selected entry, then empties the copy's path and clip length and selects it.
    ASSERT_EQ(QM__PlayFile_Queue_Add(), AddResult::Added);
    auto &q = queueState();
    ASSERT_EQ(q.Queue_Count, 2);
    EXPECT_EQ(q.Queue_CurRow, 2);
    EXPECT_TRUE(q.Queue_Rec[2].path.isEmpty());
    EXPECT_EQ(cols(q.Queue_Rec[2].text, 54, 8), QString(8, u' '));
    QString a = q.Queue_Rec[1].text, b = q.Queue_Rec[2].text;
    // Index 53 is column 54. Blanking the clip length in the original's copy leaves two texts that
    // must match in all 150 columns.
    a.replace(53, 8, QString(8, u' '));
    EXPECT_EQ(a, b) << "the copy differs only in its clip length";

    // The argument is the direction, 1 for down and 0 for up. The selected entry is number 2 of 2
    // here.
    EXPECT_FALSE(QM__PlayFile_Queue_Move(1)) << "the last entry moves no further down";
    ASSERT_TRUE(QM__PlayFile_Queue_Move(0));
    // The selection goes along with the moved entry, so repeated moves carry the same one.
    EXPECT_EQ(q.Queue_CurRow, 1);
    EXPECT_TRUE(q.Queue_Rec[2].path.endsWith(QStringLiteral("E1.zpp")));
    EXPECT_FALSE(QM__PlayFile_Queue_Move(0)) << "the first entry moves no further up";

    // Delete works on the selected entry, so the last one is selected first to see where the
    // selection goes when its row vanishes.
    q.Queue_CurRow = 2;
    ASSERT_TRUE(QM__PlayFile_Queue_Delete());
    EXPECT_EQ(q.Queue_Count, 1);
    EXPECT_EQ(q.Queue_CurRow, 1) << "deleting the last entry selects the new last";
    EXPECT_FALSE(QM__PlayFile_Queue_Delete()) << "the only entry stays";
    EXPECT_EQ(q.Queue_Count, 1);

    // At the limit Add has to refuse before it changes anything, so both the count and the
    // modified mark are checked.
    fill(Max_Queue);
    q.Queue_Modified = 0;
    EXPECT_EQ(QM__PlayFile_Queue_Add(), AddResult::Full);
    EXPECT_EQ(q.Queue_Count, Max_Queue);
    EXPECT_EQ(q.Queue_Modified, 0);
}

TEST_F(EntryEdit, NameList)
{
    struct Case {
        const char *what;
        QString list;
        QStringList items;
    };
    const QString info = QM_ProPlay_Lang_Text(2771);
    // Lines are split at CR LF. A separator at the very end opens one more, empty line, so
    // "A\r\nB\r\n" gives three items.
    const Case cases[] = {
        {"empty: five defaults",
         QString(),
         {info + u'1', info + u'2', info + u'3', info + u'4', info + u'5'}},
        {"one name", QStringLiteral("Lobby"), {QStringLiteral("Lobby")}},
        {"a last empty line",
         QStringLiteral("A\r\nB\r\n"),
         {QStringLiteral("A"), QStringLiteral("B"), QString()}},
    };
    for (const Case &c : cases) {
        queueState().Queue_NameList = c.list;
        EXPECT_EQ(QM__PlayFile_Name_List_Fill(), c.items) << c.what;
    }
    queueState().Queue_NameList.clear();
    QM__PlayFile_Name_List_Fill();
    // An empty list is also written back with the defaults. Five names need four separators; a
    // fifth at the end would add an empty sixth name at the next fill.
    EXPECT_EQ(queueState().Queue_NameList.count(QStringLiteral("\r\n")), 4);
    EXPECT_FALSE(queueState().Queue_NameList.endsWith(QStringLiteral("\r\n")));
}

// The result lists the menu indexes that get a mark. All but the power mark come from columns 4 to
// 9 of the option string; index 6 comes from Opt_Power.
TEST_F(EntryEdit, OptionMarks)
{
    struct Case {
        const char *what;
        QString cols4to9;
        int16_t power;
        QList<int> marks;
    };
    // Only the character 1 counts as set; blanks and zeros both mean no mark, as the last case
    // shows.
    const Case cases[] = {
        {"none", QStringLiteral("000000"), 0, {}},
        {"all", QStringLiteral("111111"), 1, {0, 1, 2, 3, 5, 6, 7}},
        {"top-most and team", QStringLiteral("100001"), 0, {0, 7}},
        {"power only", QStringLiteral("0 0 0 "), 1, {6}},
    };
    for (const Case &c : cases) {
        QString opt(OptWidth, u'0');
        // Index 3 is column 4, and six characters fill columns 4 to 9.
        opt.replace(3, 6, c.cols4to9);
        queueState().Queue_OptString = opt;
        mainwin::cfg().Opt_Power = c.power;
        EXPECT_EQ(QM__PlayFile_Option_Marks(), c.marks) << c.what;
        // The string started as all zeros, so this 1 in column 10 was written by the call itself.
        EXPECT_EQ(queueState().Queue_OptString.mid(9, 1), QStringLiteral("1")) << c.what;
        EXPECT_EQ(queueState().Queue_OptString.mid(3, 6), c.cols4to9) << c.what << ": marks only read";
    }
}

// A toggle returns the new value, so two calls in a row give 1 and then 0. Indexes 0 to 3 lie in
// neighbouring columns, but 7 lies in column 9, so the column cannot be computed as index + 4
// throughout.
TEST_F(EntryEdit, PlayPropertyToggles)
{
    struct Case {
        int16_t index;
        int col; // option string column, 0 none
    };
    const Case cases[] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {7, 9}};
    for (const Case &c : cases) {
        queueState().Queue_OptString = QString(OptWidth, u'0');
        EXPECT_EQ(PlayProperty_Toggle(c.index), 1) << c.index;
        EXPECT_EQ(queueState().Queue_OptString.mid(c.col - 1, 1), QStringLiteral("1")) << c.index;
        EXPECT_EQ(PlayProperty_Toggle(c.index), 0) << c.index;
        EXPECT_EQ(queueState().Queue_OptString.mid(c.col - 1, 1), QStringLiteral("0")) << c.index;
    }
    auto &cfg = mainwin::cfg();
    // A copy, taken so that a write to the option string by entry 5 would show.
    const QString before = queueState().Queue_OptString;
    EXPECT_EQ(PlayProperty_Toggle(5), 1);
    EXPECT_EQ(cfg.Opt_AutoPlay[3], 1);
    EXPECT_EQ(queueState().Queue_OptString, before) << "entry 5 changes only the option";
    EXPECT_EQ(PlayProperty_Toggle(6), 1);
    EXPECT_EQ(cfg.Opt_Power, 1);
    // Index 6 is kept in two places, Opt_Power and column 64 of OptionString, which have to agree.
    EXPECT_EQ(cfg.OptionString.mid(63, 1), QStringLiteral("1"));
}

// From 16000 twips the base widths are multiplied by the grid width divided by 13700; at 15999
// they stay as they are, however wide the grid is. A width of 27400 doubles them, and 0.75 of
// 13700 makes 525 out of 700.
TEST(PlayFileLayout, ColumnWidthsScaleFrom16000Twips)
{
    const QList<int> base{700, 1500, 1200, 1500, 2000, 2500, 800, 1000, 1000, 1000};
    EXPECT_EQ(PlayFile_ColumnWidths(15999, 20000, 10), base);
    // Twelve columns are asked for, but there are base widths for ten; the other two get width 0.
    const QList<int> scaled = PlayFile_ColumnWidths(16000, 13700 * 2, 12);
    ASSERT_EQ(scaled.size(), 12);
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(scaled[c], base[c] * 2) << c;
    EXPECT_EQ(scaled[10], 0);
    EXPECT_EQ(scaled[11], 0);
    EXPECT_EQ(PlayFile_ColumnWidths(16000, 13700 * 0.75, 1).at(0), 525);
}

// Both borders lie outside the zone: 100 and 500 are cold, 101 and 499 are hot.
TEST(PlayFileLayout, PanelHotZone)
{
    struct Case {
        double twips;
        bool hot;
    };
    const Case cases[] = {{50, false}, {100, false}, {101, true}, {300, true},
                          {499, true}, {500, false}, {800, false}};
    for (const Case &c : cases)
        EXPECT_EQ(PlayFile_PanelHot(c.twips), c.hot) << c.twips;
}

// With one screen only zpp files are offered; with three screens and screen 2 shown, zpb files are
// offered as well.
TEST_F(EntryEdit, LayoutFilePattern)
{
    layout().Screen_Count = 1;
    EXPECT_EQ(QM__PlayFile_FileBox_Pattern(-1), QStringLiteral("*.zpp"));
    layout().Screen_Count = 3;
    playFile().Show_Screen = 2;
    EXPECT_EQ(QM__PlayFile_FileBox_Pattern(0), QStringLiteral("*.zpp;*.zpb"));
}

} // namespace
