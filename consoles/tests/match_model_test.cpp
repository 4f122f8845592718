// The sports-match console without its window: its settings file, the score
// buttons, the swap of sides, the clear, the rounds, the match clock as the
// "#V" fields show it, the automatic start and the play toggle.
#include "consoles/matchmodel.h"

#include "layout/layoutmodel.h"
#include "mainwin/menus.h"
#include "mainwin/tests/seq_support.h"
#include "platform/ini.h"
#include "services/globals.h"
#include "services/textfields.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::consoles;

namespace {

// Ten seconds before 20:00:00, so short steps cross the hour: 75 seconds later it is 20:01:05. The
// one-digit month also shows that the settings file's date is written without padding.
const QDateTime kStart(QDate(2026, 3, 14), QTime(19, 59, 50));

// A settings string of blanks with the given texts at their columns.
QString settings(std::initializer_list<std::pair<int, const char *>> at)
{
    // Columns count from 1, string positions from 0. Each text overwrites as many blanks as it has
    // bytes, so ASCII texts keep the length at 100: {45, "003001"} fills positions 44 to 49.
    QString t(100, u' ');
    for (const auto &[column, value] : at)
        t.replace(column - 1, qsizetype(qstrlen(value)), QString::fromUtf8(value));
    return t;
}

// Fixture for the console's model: the hooks that would draw, show, send keys, play or ask are
// replaced by lambdas that record the call or return a prepared answer, and time is a plain member
// the tests move by hand.
class MatchTest : public test::SeqTest {
protected:
    void SetUp() override
    {
        SeqTest::SetUp();
        now = kStart;
        // Reads the member at each call, so assigning to now is all a test does to let time pass;
        // nothing waits.
        textFields().Now = [this] { return now; };
        MatchHooks &h = match().hooks;
        h.Item_Draw = [this](int16_t, int16_t, int16_t w, int16_t mode) { draws.push_back({w, mode}); };
        h.Screen_Show = [this](int16_t s) { shows.push_back(s); };
        h.Screen_Key = [this](int16_t code, int16_t s) { keys.push_back({code, s}); };
        h.Play_All = [this] { ++playAll; };
        h.Play_Close = [this] { ++playClose; };
        h.Ask_YesNo = [this](const QString &, const QString &) { return clearYes; };
        // Both kinds of box go into the same list, told apart by the last value, 16 here and 48
        // for Error_Box. A check that boxes is empty thus covers both.
        h.Cfg_Box = [this](const QString &text, const QString &title) { boxes.push_back({text, title, 16}); };
        h.Error_Box = [this](const QString &text, const QString &title) { boxes.push_back({text, title, 48}); };
        // Matches the helpers below, which build and read screen 1, page 1.
        layout().Cur_Screen = 1;
        layout().Cur_Page = 1;
    }

    // A template page of `windows` windows; window w is at left 100 * w and
    // item 0 holds "w<w>" (windows 1 and 2 hold the scores a and b).
    static void templatePage(int16_t windows, const QString &a = QStringLiteral("0"),
                             const QString &b = QStringLiteral("0"))
    {
        LayoutState &lay = layout();
        lay.Page_WinCount(1, 1) = windows;
        PageRecord &rec = lay.Page_Rec(1, 1);
        // Removes the windows of the previous case first; otherwise a page of 2 windows built
        // after one of 8 would still hold the other six.
        rec.dropWindows();
        for (int16_t w = 0; w < windows; ++w) {
            // Item count, left and top all differ from window to window, so the swap test can tell
            // which window a slot holds and whether its place moved.
            lay.Win_FileCount(w, 1, 1) = int16_t(w + 1);
            rec.WinLeft(w) = 100 * w;
            rec.WinTop(w) = 7 * w;
            rec.FileInfo(itemSlot(0, w)) = QStringLiteral("01");
            rec.FileText(itemSlot(0, w)) = QStringLiteral("w%1").arg(w);
        }
        // The scores need windows 1 and 2, so at least three windows. On a smaller page a and b
        // are ignored and window 1 keeps its "w1".
        if (windows > 2) {
            rec.FileText(itemSlot(0, 1)) = a;
            rec.FileText(itemSlot(0, 2)) = b;
        }
    }

    static QString text(int16_t w) { return std::as_const(layout()).Page_Rec(1, 1).FileText(itemSlot(0, w)); }
    // Takes columns as the settings string counts them, from 1: cols(45, 6) reads positions 44 to
    // 49.
    static QString cols(int from, int len) { return scoreClock().Score_Text.mid(from - 1, len); }

    // The clock fields of a text-field item at the present moment.
    QString fields(const QString &which = QStringLiteral("#V1|#V2|#V3"))
    {
        QString t = QStringLiteral("18") + which;
        // The moment passed here is the same member that textFields().Now returns, so the field
        // text and the clock's commands agree on the time.
        return QM_ProPlay_Text_Tag_Deal(1, t, now, QStringLiteral("x"));
    }

    void writeCfg(const QByteArray &bytes) const
    {
        // The file is closed when f goes out of scope, so the bytes are on disk before the caller
        // loads them.
        QFile f(ScoreCfg_Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    struct Draw {
        int16_t window, mode;
    };
    struct Key {
        int16_t code, screen;
    };
    QDateTime now;
    std::vector<Draw> draws;
    std::vector<int16_t> shows;
    std::vector<Key> keys;
    int playAll = 0, playClose = 0;
    // The answer the Ask_YesNo hook gives; a test sets it to false to refuse the clear.
    bool clearYes = true;
};

// ---- the settings file ------------------------------------------------------------

TEST_F(MatchTest, SettingsFileReadsBackWhatItWrote)
{
    struct Case {
        const char *name;
        QString scoreText, fileName, rounds;
    };
    // Texts that could upset a quoted, line-based file: quotes inside a field, line breaks inside
    // the rounds, a line break at their very end, and characters outside ASCII.
    const Case cases[] = {
        {"plain", QStringLiteral("0200100   0010000200001:00:0000:10:00        003001"), QStringLiteral("/d/final.zpp"),
         QStringLiteral("Set 1\r\nSet 2")},
        {"a quote", QStringLiteral("01"), QStringLiteral("/d/\"cup\".zpp"), QStringLiteral("The \"final\"\r\nReplay")},
        {"a final CR LF", QString(), QString(), QStringLiteral("One\r\nTwo\r\n")},
        {"Chinese", QStringLiteral("03"), QStringLiteral("/d/决赛.zpp"), QStringLiteral("第一局\r\n第二局")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScoreCfg cfg;
        cfg.scoreText = c.scoreText;
        cfg.fileName = c.fileName;
        cfg.rounds = c.rounds;
        const QByteArray bytes =
            ScoreCfg_Write(cfg, QStringLiteral("[QMPLAY] x"), QStringLiteral("NOVK QMPLAY 0008.70"), kStart);
        EXPECT_TRUE(bytes.startsWith("\"[QMPLAY] x, PlayScore\",\"NOVK QMPLAY 0008.70\",\"2026/3/14 19:59:50\"\r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        const ScoreCfgRead r = ScoreCfg_Parse(bytes);
        ASSERT_TRUE(r.ok) << r.errText.toStdString();
        // The settings string comes back padded to 100 columns: "01" returns with 98 blanks behind
        // it, an empty one as 100 blanks. The file name and the rounds return exactly as given.
        EXPECT_EQ(r.cfg.scoreText, c.scoreText.leftJustified(100, u' '));
        EXPECT_EQ(r.cfg.fileName, c.fileName);
        EXPECT_EQ(r.cfg.rounds, c.rounds);
    }
    // Through the console: loaded, changed, written at the exit, loaded again.
    ScoreCfg cfg;
    cfg.scoreText = QStringLiteral("02");
    cfg.fileName = file(QStringLiteral("match.zpp"));
    cfg.rounds = QStringLiteral("A\r\nB\r\nC\r\n");
    // An empty string means success here; the same holds for IDD_EXIT_Click below.
    ASSERT_EQ(ScoreCfg_Save(ScoreCfg_Path(), cfg, kStart), QString());
    ASSERT_TRUE(Match_Load());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(match().Score_Document, cfg.fileName);
    // Three lines with a final CR LF make four entries, the last one empty.
    EXPECT_EQ(match().Round_Entries, (QStringList{"A", "B", "C", ""}));
    EXPECT_EQ(Match_View().kind, 2);
    // Writes the count direction into column 6, which is why the string reads "02   1" after the
    // reload.
    OptSet_Click(1);
    // The exit stores the layout's current document, not the name that was loaded, so the reload
    // must give other.zpp.
    layout().Sys_FileName = file(QStringLiteral("other.zpp"));
    // The window position goes to columns 11 to 20, five characters for each coordinate with the
    // sign included: 321 becomes "00321" and -4 becomes "-0004".
    EXPECT_EQ(IDD_EXIT_Click(QPoint(321, -4)), QString());
    // Cleared so that the columns checked next can only come from the file.
    scoreClock().Score_Text.clear();
    ASSERT_TRUE(Match_Load());
    EXPECT_EQ(cols(1, 6), QStringLiteral("02   1"));
    EXPECT_EQ(cols(11, 10), QStringLiteral("00321-0004"));
    EXPECT_EQ(match().Score_Rounds, cfg.rounds);
    EXPECT_EQ(match().Score_Document, file(QStringLiteral("other.zpp")));
}

TEST_F(MatchTest, ABadSettingsFileGivesOneBoxAndBlankSettings)
{
    struct Case {
        const char *name;
        std::optional<QByteArray> bytes; // none: no file
    };
    // The cases break off at different points: no file, no line, a missing line, a missing field,
    // an unclosed quote. The junk is given with its length because it contains zero bytes, at
    // which a plain C string would end.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", QByteArray()},
        {"header only", QByteArray("\"x, PlayScore\",\"v\",\"d\"\r\n")},
        {"rounds line missing", QByteArray("\"x, PlayScore\",\"v\",\"d\"\r\n\"0200101\",\"/a.zpp\"\r\n")},
        {"short settings line", QByteArray("\"x, PlayScore\",\"v\",\"d\"\r\n\"0200101\"\r\n\"r\",\"\"\r\n")},
        {"junk", QByteArray("\x01\xff\xfe\"\"\"\0\0,,,\n\x7f", 14)},
        {"cut inside a field", QByteArray("\"x, PlayScore\",\"v\",\"d\"\r\n\"0200101\",\"/a.zpp\"\r\n\"rou")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's file, so that "missing" really finds none.
        QFile::remove(ScoreCfg_Path());
        if (c.bytes)
            writeCfg(*c.bytes);
        boxes.clear();
        // Old values are put in first: a failed load has to replace them with blanks and defaults,
        // not leave them standing.
        scoreClock().Score_Text = QStringLiteral("0300111");
        match().Score_Rounds = QStringLiteral("old");
        EXPECT_FALSE(Match_Load());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(223));
        EXPECT_TRUE(boxes[0].text.endsWith(u'\n' + ScoreCfg_Path()));
        EXPECT_EQ(scoreClock().Score_Text, QString(100, u' '));
        // Five entries are the default rounds, as RoundsListAndChoice shows; the "old" set above
        // would have given one.
        EXPECT_EQ(match().Round_Entries.size(), 5);
        EXPECT_EQ(match().Score_Document, QString());
        // The blank string must read as harmless controls: no lock, counting up, no automatic
        // start and a match time of 0:00.
        const MatchView v = Match_View();
        EXPECT_FALSE(v.lock);
        EXPECT_FALSE(v.countDown);
        EXPECT_FALSE(v.autoStart.has_value());
        EXPECT_EQ(v.matchTime, QTime(0, 0));
    }
    // A folder in the file's place is refused the same way.
    QFile::remove(ScoreCfg_Path());
    // mkpath creates a directory under the settings file's own name, so the path exists but cannot
    // be read as a file.
    ASSERT_TRUE(QDir().mkpath(ScoreCfg_Path()));
    boxes.clear();
    EXPECT_FALSE(Match_Load());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(MatchTest, RoundsStopAt999Lines)
{
    QStringList many;
    // Lines "0" to "1499". The first 999 are kept, so the last entry is "998".
    for (int i = 0; i < 1500; ++i)
        many << QString::number(i);
    ScoreCfg cfg;
    cfg.rounds = many.join(QStringLiteral("\r\n"));
    writeCfg(ScoreCfg_Write(cfg, QStringLiteral("p"), QStringLiteral("v"), kStart));
    ASSERT_TRUE(Match_Load());
    EXPECT_EQ(match().Round_Entries.size(), 999);
    EXPECT_EQ(match().Round_Entries.last(), QStringLiteral("998"));
    // The same limit on the other way in: rounds saved directly, not read from the file.
    Rounds_Save(cfg.rounds + QStringLiteral("\r\n"));
    EXPECT_EQ(match().Round_Entries.size(), 999);
}

// ---- controls from the settings ------------------------------------------------------

TEST_F(MatchTest, ControlsFollowTheSettingsString)
{
    struct Case {
        const char *name;
        QString scoreText;
        int16_t kind;
        bool plus;
        QTime match;
        std::optional<QTime> autoStart;
        int16_t round;
    };
    // Columns 1-2 hold the kind, 3-4 the round, 21-28 the match time, 37-44 the automatic start.
    // "0202" is kind 2, round 2; "0799" falls back to kind 0 and round 0, since neither value is
    // in range; "25:00:00" is no time of day and leaves the start unset.
    const Case cases[] = {
        {"blank", QString(), 0, false, QTime(0, 0), std::nullopt, 0},
        {"basketball, times", settings({{1, "0202"}, {21, "00:45:0000:10:0019:30:00"}}), 2, true, QTime(0, 45),
         QTime(19, 30), 2},
        {"kind 07 is general", QStringLiteral("0799"), 0, false, QTime(0, 0), std::nullopt, 0},
        {"automatic start after 24", settings({{1, "03"}, {21, "00:10:00"}, {37, "25:00:00"}}), 3, true,
         QTime(0, 10), std::nullopt, 0},
    };
    // Three entries, so that round 2 is a valid choice and round 99 is not.
    match().Round_Entries = QStringList{"1", "2", "3"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scoreClock().Score_Text = c.scoreText.leftJustified(100, u' ');
        const MatchView v = Match_View();
        EXPECT_EQ(v.kind, c.kind);
        // Match_View does more than return the view: it also leaves the decoded kind in the shared
        // match state.
        EXPECT_EQ(match().Score_Kind, c.kind);
        EXPECT_EQ(v.plusShown, c.plus);
        EXPECT_EQ(v.matchTime, c.match);
        EXPECT_EQ(v.autoStart, c.autoStart);
        EXPECT_EQ(v.round, c.round);
    }
    // The handlers write their columns, and nothing while the controls fill.
    scoreClock().Score_Text = QString(100, u' ');
    match().Score_Kind = 0;
    int closed = 0; // serial slot 1, closed through the serial services' hook
    match().hooks.Com_Close = [&closed] { ++closed; };
    ComboSet_Click(3);
    CheckSet_Click(0, true);
    EXPECT_EQ(closed, 0) << "the lock leaves the serial port alone";
    CheckSet_Click(1, false);
    CheckSet_Click(1, true);
    // Two calls, off and on, give two closes: the port is closed whichever way the box is
    // switched.
    EXPECT_EQ(closed, 2) << "each switch of the score console closes the port";
    OptSet_Click(1);
    DTPickerNo_Change(0, QTime(0, 45));
    // No value means an unticked picker and leaves columns 37 to 44 blank. Picker 0 writes columns
    // 21 to 28.
    DTPickerNo_Change(2, std::nullopt);
    // Kind "03", the round untouched, then column 6 from OptSet_Click and columns 5 and 7 from the
    // two check boxes.
    EXPECT_EQ(cols(1, 7), QStringLiteral("03  111"));
    EXPECT_EQ(cols(21, 24), QStringLiteral("00:45:00                "));
    // Zero, not -1, is the value under which the handlers ignore clicks while the controls fill.
    // Without that guard the next two calls would change the kind to "01" and column 6 to "0".
    sys().Sys_Loading = 0;
    ComboSet_Click(1);
    OptSet_Click(0);
    sys().Sys_Loading = -1;
    EXPECT_EQ(cols(1, 7), QStringLiteral("03  111"));
}

TEST_F(MatchTest, WindowPlaceOffTheDisplayIsCentred)
{
    // The centre for these sizes is (1920 - 467) / 2 = 726 and (1080 - 212) / 2 = 434, with the
    // halves dropped.
    const QSize display(1920, 1080), window(467, 212);
    struct Case {
        QPoint stored, placed;
    };
    // Each coordinate is judged on its own: {0, 200} centres x and keeps y. Zero already counts as
    // off the display, while 1920, the full width, is still accepted and 1921 is not.
    const Case cases[] = {
        {{300, 200}, {300, 200}},
        {{0, 200}, {726, 200}},
        {{-32000, -32000}, {726, 434}},
        {{1921, 1081}, {726, 434}},
        {{1920, 1}, {1920, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Match_Place(c.stored, display, window), c.placed) << c.stored.x() << "," << c.stored.y();
}

TEST_F(MatchTest, SettingsPanelAsksThePasswordOnlyWhenLocked)
{
    std::vector<int16_t> answers;
    int asked = 0;
    // Hands out the prepared answers in order. front() needs a non-empty list, so a test must
    // supply one answer for each question it expects.
    msgBox().PassUser_Ask = [&](int16_t level, int16_t action) {
        ++asked;
        EXPECT_EQ(level, 1);
        EXPECT_EQ(action, 0);
        const int16_t a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    // Settings_Toggle returns whether the panel is shown after the call, not whether the call
    // succeeded.
    EXPECT_TRUE(Settings_Toggle()); // no lock: shown at once
    EXPECT_FALSE(Settings_Toggle());
    EXPECT_EQ(asked, 0);
    CheckSet_Click(0, true);
    // 0 refuses and 1 accepts, so the first try below fails and the second one opens the panel.
    answers = {0, 1};
    EXPECT_FALSE(Settings_Toggle()); // refused: stays hidden
    EXPECT_FALSE(match().Settings_Shown);
    EXPECT_TRUE(Settings_Toggle());
    EXPECT_FALSE(Settings_Toggle()); // hidden again without asking
    // One question for the refused try and one for the accepted; hiding the panel adds none.
    EXPECT_EQ(asked, 2);
}

TEST_F(MatchTest, DateTimeToolStartsByItsArgumentList)
{
    // The last argument is quoted and contains spaces: it has to reach the program as a single
    // argument, without its quotes.
    ASSERT_TRUE(ini::writeString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("DateTimeTool"),
                                 QStringLiteral("/usr/bin/clock-set --page \"date and time\"")));
    std::vector<QStringList> started;
    // Replaces the real start, so the test launches nothing and only records the program with its
    // arguments.
    mainwin::menuHooks().Program_Start = [&](const QString &program, const QStringList &args) {
        started.push_back(QStringList{program} + args);
        return int64_t(42);
    };
    SSpPageNo_Click();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (QStringList{"/usr/bin/clock-set", "--page", "date and time"}));
    EXPECT_TRUE(boxes.empty());
}

// ---- scores, swap, clear, rounds -------------------------------------------------------

TEST_F(MatchTest, ScoreButtons)
{
    struct Case {
        const char *name;
        QString a, b;   // the items before
        QString kindA;  // item kind of window 1
        std::vector<int16_t> presses;
        QString afterA, afterB, panel, last, columns; // columns 45-50
    };
    // Presses 0 to 3 are A -1, +1, +2, +3 and 4 to 7 the same for B. In the third case 7:5 goes
    // through 4 (B 4), 2 (A 9) and 7 (B 7) to 9:7. Panel_Last holds the score before the last
    // press, hence 9:4.
    const Case cases[] = {
        {"A+ three times, B+", "0", "0", "01", {1, 1, 1, 5}, "3", "1", "3:1", "3:0", "003001"},
        {"A- at 0 stays, panel of before set", "0", "4", "01", {0}, "0", "4", "0:0", "0:4", "      "},
        {"B- and +2 +3", "7", "5", "  ", {4, 2, 7}, "9", "7", "9:7", "9:4", "009007"},
        {"no number counts 0", "abc", "3 goals", "", {1, 5}, "1", "4", "1:4", "1:3", "001004"},
        {"999 is the highest", "998", "0", "01", {3, 1}, "999", "0", "999:0", "999:0", "999   "},
        {"a table cell is no score", "5", "0", "14", {0, 1, 2}, "5", "0", "0:0", "0:0", "      "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        templatePage(12, c.a, c.b);
        // Only window 1 changes its kind. With "14" its presses do nothing at all, while a blank
        // or empty kind still counts as a score.
        layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 1)) = c.kindA;
        scoreClock().Score_Text = QString(100, u' ');
        // Both start at "0:0", so a press that changes no score can be seen to leave Panel_Score
        // alone: at 0:4, A- updates only Panel_Last.
        match().Panel_Score = match().Panel_Last = QStringLiteral("0:0");
        for (int16_t i : c.presses)
            CmdMode_Click(i);
        EXPECT_EQ(text(1), c.afterA);
        EXPECT_EQ(text(2), c.afterB);
        EXPECT_EQ(match().Panel_Score, c.panel);
        EXPECT_EQ(match().Panel_Last, c.last);
        // A has columns 45 to 47, B 48 to 50, and a side is written only when its own score
        // changes. That is why the 999 case leaves B's three columns blank.
        EXPECT_EQ(cols(45, 6), c.columns);
    }
    // While playing the score redraws in play mode.
    templatePage(12);
    // Scores are drawn when nothing plays as well, so the calls from the cases above are dropped
    // before counting.
    draws.clear();
    sys().Play_State = 1;
    CmdMode_Click(5);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].window, 2);
    EXPECT_EQ(draws[0].mode, 2);
}

TEST_F(MatchTest, SwapTradesThePairsWhoseWindowsExist)
{
    struct Case {
        int16_t windows;
        std::vector<int16_t> swapped; // first slots of the pairs traded
    };
    // Pairs are (1,2), (3,4) up to (9,10), and window 0 has no partner. A pair is traded only if
    // both slots exist: 8 windows end at slot 7, so the pair (7,8) stays, and 2 windows have no
    // complete pair.
    const Case cases[] = {{11, {1, 3, 5, 7, 9}}, {7, {1, 3, 5}}, {8, {1, 3, 5}}, {2, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windows);
        templatePage(c.windows, QStringLiteral("3"), QStringLiteral("1"));
        LayoutState &lay = layout();
        // Fills a clipboard record and keeps a copy: the swap must not use Clip_Rec[1] as its
        // scratch space, or the user's copied window would be lost.
        lay.Clip_Rec[1].FileText(itemSlot(0, 0)) = QStringLiteral("clip");
        lay.Clip_Rec[1].WinLeft(0) = 55;
        const PageRecord clipBefore = lay.Clip_Rec[1];
        scoreClock().Score_Text = settings({{45, "003001"}});
        shows.clear();
        // CmdNoNo_Click takes 1 for the swap, 2 for the clear and 3 for restarting the timing.
        CmdNoNo_Click(1);
        const PageRecord &rec = std::as_const(lay).Page_Rec(1, 1);
        for (int16_t w = 0; w < c.windows; ++w) {
            const bool first = std::find(c.swapped.begin(), c.swapped.end(), w) != c.swapped.end();
            const bool second = std::find(c.swapped.begin(), c.swapped.end(), w - 1) != c.swapped.end() && w % 2 == 0;
            // The slot whose former window is expected at w. With 7 windows, w = 3 takes from 4, w
            // = 4 takes from 3, and w = 0 keeps its own.
            const int16_t from = first ? int16_t(w + 1) : second ? int16_t(w - 1) : w;
            SCOPED_TRACE(w);
            EXPECT_EQ(rec.WinLeft(w), 100 * w);      // each slot keeps its place
            EXPECT_EQ(rec.WinTop(w), 7 * from);      // and takes its partner's window
            EXPECT_EQ(lay.Win_FileCount(w, 1, 1), from + 1);
            // Windows 1 and 2 carry the scores instead of "w1" and "w2", so their texts are
            // checked separately after the loop.
            if (from > 2) {
                EXPECT_EQ(text(w), QStringLiteral("w%1").arg(from));
            }
        }
        EXPECT_EQ(lay.Page_WinCount(1, 1), c.windows);
        // The swap must not bring slots beyond the page's windows into being.
        for (int16_t w = c.windows; w < WinSlots; ++w)
            EXPECT_FALSE(rec.hasWin(w)) << w;
        EXPECT_TRUE(lay.Clip_Rec[1] == clipBefore);
        // The stored score and both panels are turned round even on the page of 2 windows, where
        // no pair is traded.
        EXPECT_EQ(cols(45, 6), QStringLiteral("001003"));
        EXPECT_EQ(match().Panel_Score, QStringLiteral("1:3"));
        EXPECT_EQ(match().Panel_Last, QStringLiteral("1:3"));
        EXPECT_EQ(shows, std::vector<int16_t>{1});
        if (c.windows >= 3) {
            EXPECT_EQ(text(1), QStringLiteral("1"));
            EXPECT_EQ(text(2), QStringLiteral("3"));
        }
    }
    // While playing the current screen stops first; the toggle's flag stays.
    templatePage(11);
    sys().Play_State = 1;
    match().Score_Playing = 1;
    CmdNoNo_Click(1);
    // Exactly one key, code 2 for screen 1: it stops the current screen and no other.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, 2);
    EXPECT_EQ(keys[0].screen, 1);
    EXPECT_EQ(match().Score_Playing, 1);
}

TEST_F(MatchTest, ClearAsksAndZeroesTheScores)
{
    // Refused first, then accepted, from the same starting state: a "no" must leave scores,
    // columns, panel and clock value untouched and draw nothing.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        templatePage(12, QStringLiteral("4"), QStringLiteral("2"));
        scoreClock().Score_Text = settings({{45, "004002"}});
        scoreClock().Score_ClockValue = 300;
        match().Panel_Score = QStringLiteral("4:2");
        match().Panel_Last = QStringLiteral("3:2");
        clearYes = yes;
        draws.clear();
        CmdNoNo_Click(2);
        EXPECT_EQ(text(1), yes ? QStringLiteral("0") : QStringLiteral("4"));
        EXPECT_EQ(text(2), yes ? QStringLiteral("0") : QStringLiteral("2"));
        EXPECT_EQ(cols(45, 6), yes ? QStringLiteral("000000") : QStringLiteral("004002"));
        EXPECT_EQ(match().Panel_Score, yes ? QStringLiteral("0:0") : QStringLiteral("4:2"));
        // Panel_Last is outside the clear and keeps its value with either answer.
        EXPECT_EQ(match().Panel_Last, QStringLiteral("3:2"));
        EXPECT_EQ(scoreClock().Score_ClockValue, yes ? 0 : 300);
        // One redraw for each of the two score items.
        EXPECT_EQ(draws.size(), yes ? 2u : 0u);
    }
}

TEST_F(MatchTest, RoundsListAndChoice)
{
    QString rounds;
    // Returns the default entries and fills rounds with the same lines joined by CR LF.
    const QStringList defaults = QM__PlayScore_Round_List(rounds);
    EXPECT_EQ(defaults.size(), 5);
    EXPECT_EQ(rounds, defaults.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(defaults.last().endsWith(u'5'));
    templatePage(12);
    Rounds_Save(QStringLiteral("Only"));
    // With a single entry there is nothing to choose, so neither window 11 nor columns 3-4 may
    // change.
    ComboNo_Click(0); // one entry: nothing written
    EXPECT_EQ(text(11), QStringLiteral("w11"));
    EXPECT_EQ(cols(3, 2), QStringLiteral("  "));
    Rounds_Save(QStringLiteral("First\r\nSecond\r\n"));
    EXPECT_EQ(match().Round_Entries, (QStringList{"First", "Second", ""}));
    // The choice goes to two places: the entry's text into window 11, and its index from 0, as two
    // digits, into columns 3-4.
    ComboNo_Click(1);
    EXPECT_EQ(text(11), QStringLiteral("Second"));
    EXPECT_EQ(cols(3, 2), QStringLiteral("01"));
}

// ---- the clock -----------------------------------------------------------------------

TEST_F(MatchTest, ClockThroughTheFields)
{
    // One step: seconds on, then a command, then the fields (empty: not looked at).
    struct Step {
        // The time passes before the command runs: {10, 2, ...} lets the clock run ten seconds and
        // then pauses it.
        int seconds;
        int command;       // 1 start, 2 pause/continue, 3 stop, 4 restart timing, 5 tick, 0 nothing
        const char *shown; // #V1|#V2|#V3
    };
    struct Case {
        const char *name;
        const char *settings; // columns 1-36
        std::vector<Step> steps;
    };
    // Column 6 is 1 for counting down, columns 21-28 are the match time and 29-36 the time a
    // restart sets. In the restart case the clock jumps to 20:00 while paused, the next 40 seconds
    // do not count, and five seconds after continuing it shows 20:05.
    const Case cases[] = {
        {"count up",
         "000000              00:45:0000:00:00",
         {{0, 0, "45:00|00:00|00:00:00"}, {0, 1, "45:00|00:00|00:00:00"}, {65, 0, "45:00|01:05|00:01:05"}}},
        {"pause and continue",
         "000000              00:45:0000:00:00",
         {{0, 1, "45:00|00:00|00:00:00"},
          {10, 2, "45:00|00:10|00:00:10"},
          {300, 0, "45:00|00:10|00:00:10"},
          {0, 2, "45:00|00:10|00:00:10"},
          {5, 0, "45:00|00:15|00:00:15"}}},
        {"restart while paused",
         "000000              00:45:0000:20:00",
         {{0, 1, ""}, {10, 2, "45:00|00:10|00:00:10"}, {30, 4, "45:00|20:00|00:20:00"}, {40, 2, ""},
          {5, 0, "45:00|20:05|00:20:05"}}},
        {"count down frozen at its end, with no field drawn",
         "000001              00:01:0000:00:00",
         {{0, 1, "01:00|01:00|00:01:00"}, {30, 5, ""}, {50, 5, ""}, {0, 0, "01:00|00:00|00:00:00"},
          {600, 5, "01:00|00:00|00:00:00"}}},
        {"count up frozen at the match time",
         "000000              00:00:3000:00:00",
         {{0, 1, ""}, {29, 5, ""}, {9, 5, ""}, {100, 0, "00:30|00:30|00:00:30"}}},
        {"stop keeps the last time, start counts from zero",
         "000000              01:30:0000:00:00",
         {{0, 1, ""}, {3700, 3, "01:30:00|01:01:40|01:01:40"}, {50, 0, "01:30:00|01:01:40|01:01:40"},
          {0, 1, ""}, {2, 0, "01:30:00|00:02|00:00:02"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case; otherwise the clock of the previous one would still be
        // running or frozen.
        scoreClock() = ScoreClockState();
        scoreClock().Score_Text = QString::fromLatin1(c.settings).leftJustified(100, u' ');
        now = kStart;
        int n = 0;
        for (const Step &s : c.steps) {
            SCOPED_TRACE(n++);
            now = now.addSecs(s.seconds);
            // Three ways in: commands 1 to 3 call the clock directly, 4 goes through the console's
            // button, and 5 is a timer tick.
            if (s.command >= 1 && s.command <= 3)
                QM__PlayScore_Clock_Do(int16_t(s.command));
            else if (s.command == 4)
                CmdNoNo_Click(3);
            else if (s.command == 5)
                TimerList_Timer();
            // Skipping the fields matters for the frozen cases: with nothing drawn, the ticks
            // alone must stop the clock. Counting down from 1:00, the tick at 80 seconds holds it
            // at zero.
            if (*s.shown) {
                EXPECT_EQ(fields(), QString::fromLatin1(s.shown));
            }
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MatchTest, ClockButtonsFollowItsState)
{
    struct Case {
        int command;
        MatchButtons b;
    };
    // The steps run on one clock and build on each other: start, pause, continue, stop. Command 2
    // toggles, so its second use must bring back the buttons of the running clock.
    const Case steps[] = {
        {1, {false, true, true, false, true}},
        {2, {false, true, true, true, false}},
        {2, {false, true, true, false, true}},
        {3, {true, false, false, false, false}},
    };
    // Before the first start the score buttons are off.
    EXPECT_FALSE(Match_Buttons().scores);
    for (const Case &c : steps) {
        QM__PlayScore_Clock_Do(int16_t(c.command));
        const MatchButtons b = Match_Buttons();
        EXPECT_EQ(b.start, c.b.start);
        EXPECT_EQ(b.pause, c.b.pause);
        EXPECT_EQ(b.stop, c.b.stop);
        EXPECT_EQ(b.paused, c.b.paused);
        EXPECT_EQ(b.scores, c.b.scores);
    }
}

TEST_F(MatchTest, RestartTimeThatIsNoTimeChangesNothing)
{
    // Columns 29-36 are blank, so the restart below finds no time to set: it shows one box and
    // leaves the start moment as it was.
    scoreClock().Score_Text = QString(100, u' ');
    QM__PlayScore_Clock_Do(1);
    const QDateTime start = scoreClock().Score_ClockStart;
    CmdNoNo_Click(3);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(scoreClock().Score_ClockStart, start);
}

TEST_F(MatchTest, AutomaticStartWhenItsTimeWasCrossed)
{
    struct Case {
        const char *name;
        QString at;           // columns 37-44
        std::vector<int> ticks; // seconds after 20:00:00 of each tick
        int startedAt;        // the tick that starts the clock, -1 none
    };
    // The clock starts on the first tick for which the set time lies after the previous tick and
    // not after this one. 20:00:10 is caught by the tick at 12 seconds when the one before was at
    // 9. Ticks 14399 and 14402 are 23:59:59 and 00:00:02, so 00:00:01 is caught across the date
    // change.
    const Case cases[] = {
        {"the exact second", "20:00:10", {9, 10, 10}, 1},
        {"a second no tick fell into", "20:00:10", {8, 9, 12, 13}, 2},
        {"unticked picker", "        ", {9, 10, 11}, -1},
        {"passed before the first tick", "20:00:10", {30, 31}, -1},
        {"across midnight", "00:00:01", {14399, 14402}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scoreClock() = ScoreClockState();
        // 36 blanks put the time at column 37.
        scoreClock().Score_Text = (QString(36, u' ') + c.at).leftJustified(100, u' ');
        // With no previous tick the first one has nothing to compare with, so a time that has
        // already passed does not start the clock.
        match().Tick_Last = QDateTime();
        int started = -1;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            now = QDateTime(QDate(2026, 3, 14), QTime(20, 0, 0)).addSecs(c.ticks[i]);
            const MatchTick t = TimerList_Timer();
            if (t.started) {
                EXPECT_EQ(started, -1) << "started twice";
                started = int(i);
            }
        }
        EXPECT_EQ(started, c.startedAt);
        // State 1 is the running clock, 0 one that was not started.
        EXPECT_EQ(scoreClock().Score_ClockState, c.startedAt >= 0 ? 1 : 0);
    }
}

TEST_F(MatchTest, TickCaptionAndBlink)
{
    scoreClock().Score_Text = QStringLiteral("000000              00:45:00").leftJustified(100, u' ');
    QM__PlayScore_Clock_Do(1);
    now = now.addSecs(75);
    const MatchTick a = TimerList_Timer();
    // The caption shows the time of day in brackets and then the match clock: 19:59:50 plus 75
    // seconds is 20:01:05, with 00:01:15 played.
    EXPECT_EQ(a.caption, QM_ProPlay_Lang_Text(3340) + QStringLiteral("(20:01:05) 00:01:15"));
    // A second tick at the same moment: the icon changes with each tick, not with the time.
    const MatchTick b = TimerList_Timer();
    EXPECT_EQ(a.icon, 1);
    EXPECT_EQ(b.icon, 2);
    QM__PlayScore_Clock_Do(3);
    // A stopped clock has no blinking icon, reported as -1.
    EXPECT_EQ(TimerList_Timer().icon, -1);
}

// ---- the play toggle ------------------------------------------------------------------

TEST_F(MatchTest, PlayToggleDecidesByWhatPlays)
{
    std::vector<int16_t> passwords;
    msgBox().PassUser_Ask = [&](int16_t, int16_t) {
        const int16_t a = passwords.front();
        passwords.erase(passwords.begin());
        return a;
    };
    scoreClock().Score_Text = QString(100, u' ');
    QM_Playing_Score(); // nothing plays: start
    EXPECT_EQ(playAll, 1);
    EXPECT_EQ(match().Score_Playing, 1);
    // The Play_All hook only counts its calls, so the test sets the playing state itself.
    sys().Play_State = 1;
    QM_Playing_Score(); // plays: the play bar's close
    EXPECT_EQ(playClose, 1);
    EXPECT_EQ(match().Score_Playing, 0);
    // Started by the console, stopped by other means: the next toggle starts.
    sys().Play_State = 0;
    // Leaves Score_Playing at 1 while Play_State is put back to 0. The next toggle must go by
    // Play_State and start again, which makes three starts and still one close.
    QM_Playing_Score();
    sys().Play_State = 0;
    QM_Playing_Score();
    EXPECT_EQ(playAll, 3);
    EXPECT_EQ(playClose, 1);
    // Locked: a refused password keeps it playing.
    CheckSet_Click(0, true);
    sys().Play_State = 1;
    // The first answer refuses and the second accepts, so only the second toggle below may close.
    passwords = {0, 1};
    QM_Playing_Score();
    EXPECT_EQ(playClose, 1);
    EXPECT_EQ(match().Score_Playing, 1);
    QM_Playing_Score();
    EXPECT_EQ(playClose, 2);
    EXPECT_EQ(match().Score_Playing, 0);
}

} // namespace
