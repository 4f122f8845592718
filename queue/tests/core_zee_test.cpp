// Queue files: the three versions, capped and short reads, byte-exact round
// trips, and the open, save and new operations.
#include "core_test.h"

#include "queue/zeefile.h"

#include <QFile>

namespace qm::queue::test {
namespace {

// Checks queue files at two levels. The first tests build file bytes by hand with header,
// entryLine and entryText and compare them with what Zee_Parse and Zee_Write make of them, so the
// writer is not measured against itself alone. The ZeeOps tests then run open, save and new on
// real files in the temporary folder and look at the shared queue state, the messages and the
// files left behind. There the question about keeping changes and the save dialog are replaced by
// prepared answers.
const QDateTime kWhen(QDate(2026, 1, 9), QTime(8, 5, 3));

// The date is kWhen as the writer puts it: month, day and hour without a leading zero, minutes and
// seconds with two digits. The two have to change together, or the byte comparison in the round
// trip fails.
QByteArray header(const char *version, int count)
{
    return QByteArray("\"[QMPLAY] multimedia display system, Play File\",\"") + version +
           "\",\"2026/1/9 8:05:03\"\r\n" + QByteArray::number(count) + ",\"\"\r\n";
}

// Quotes are not doubled here, so text and path must not contain any.
QByteArray entryLine(int n, const QString &text, const QString &path)
{
    return QByteArray::number(n) + ",\"" + QueueRecord_Fit(text).toLatin1() + "\",\"" + path.toLatin1() +
           "\",\"\",\"\",\"\",\"\"\r\n";
}

// The path given here does not reach the result, which is the record's text alone; entryLine takes
// the path separately.
QString entryText(const char *name, int screen)
{
    return makeRecord(E{.path = "/q/a.zp", .screen = screen, .name = name}).text;
}

TEST(ZeeVersionOf, ByText)
{
    // Pairs on both sides of each limit: 8.60 and above is V86, 8.30 to 8.59 is V83, and whatever
    // is lower, or no text at all, is V8.
    struct Case {
        const char *text;
        ZeeVersion v;
    } cases[] = {{"NOVK QMPLAY 0008.70", ZeeVersion::V86}, {"NOVK QMPLAY 0008.60", ZeeVersion::V86},
                 {"NOVK QMPLAY 0008.59", ZeeVersion::V83}, {"NOVK QMPLAY 0008.30", ZeeVersion::V83},
                 {"NOVK QMPLAY 0008.29", ZeeVersion::V8},  {"", ZeeVersion::V8}};
    for (const Case &c : cases)
        EXPECT_EQ(Zee_Version(QString::fromLatin1(c.text)), c.v) << c.text;
}

// entries may be above 0 with ok false: what was read before the damage is kept.
struct ParseCase {
    const char *name;
    QByteArray bytes;
    bool ok;
    int entries;
};

class ZeeParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ZeeParse, Reads)
{
    const ZeeRead r = Zee_Parse(GetParam().bytes);
    EXPECT_EQ(r.ok, GetParam().ok) << r.errText.toStdString();
    EXPECT_EQ(int(r.entries.size()), GetParam().entries);
}

// The count in the header and the number of lines are set apart from each other, so that a file
// can promise more than it holds.
QByteArray many(int declared, int present)
{
    QByteArray b = header("NOVK QMPLAY 0008.70", declared);
    for (int i = 1; i <= present; ++i)
        b += entryLine(i, entryText("n", 1), QStringLiteral("/q/%1.zp").arg(i));
    return b;
}

// The declared count is no more than an upper limit: 10 declared with 7 present gives 7, and two
// billion with 2 present gives 2, so it must not be used to reserve memory unchecked. A file that
// ends early still counts as read, without the entry that was cut; a number that cannot be read
// makes it fail. Chopping 40 bytes cuts the third entry inside its quoted text.
INSTANTIATE_TEST_SUITE_P(
    Files, ZeeParse,
    ::testing::Values(
        ParseCase{"Whole", many(3, 3), true, 3}, ParseCase{"ShortFileCountCut", many(10, 7), true, 7},
        ParseCase{"CappedAt3000", many(3500, 3500), true, 3000},
        ParseCase{"HugeCountFewLines", many(2000000000, 2), true, 2},
        ParseCase{"NegativeCount", many(-4, 2), true, 0},
        ParseCase{"CountNotANumber", header("NOVK QMPLAY 0008.70", 1).replace("1,\"\"", "x1,\"\""), false, 0},
        ParseCase{"EntryNumberNotANumber",
                  header("NOVK QMPLAY 0008.70", 2) + entryLine(1, "", "") + "zz,\"\",\"\"\r\n", false, 1},
        ParseCase{"TruncatedInsideEntry", many(3, 3).chopped(40), true, 2},
        ParseCase{"Empty", QByteArray(), false, 0},
        ParseCase{"OnlyHeader", QByteArray("\"a\",\"b\",\"c\"\r\n"), false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZeeV8, OldEntryTextMapsOntoItsColumns)
{
    // Old text: column 3 state, 4-13 name, 15-22 time of day, 32-39 play time, 40-42 count.
    QString old(60, u' ');
    // Positions in replace count from 0 and the columns above from 1, so position 2 is column 3.
    // The new text has the length of the old each time, which keeps the later columns in place.
    old.replace(2, 1, QStringLiteral("2"));
    old.replace(3, 10, QStringLiteral("Morning   "));
    old.replace(14, 8, QStringLiteral("08:30:00"));
    old.replace(31, 8, QStringLiteral("00:01:00"));
    old.replace(39, 3, QStringLiteral("007"));
    // In this version the path comes before the text, and no further fields follow.
    const QByteArray bytes =
        header("NOVK QMPLAY 0008.00", 1) + "1,\"/q/old.zp\",\"" + old.toLatin1() + "\"\r\n";
    const ZeeRead r = Zee_Parse(bytes);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.entries.size(), 1u);
    const QString &t = r.entries[0].text;
    EXPECT_EQ(t.size(), EntryWidth);
    EXPECT_EQ(readField(t, QueueCol::State), u"2");
    EXPECT_EQ(readField(t, QueueCol::Name), u"Morning   ");
    EXPECT_EQ(readField(t, QueueCol::TimeOfDay), u"08:30:00");
    EXPECT_EQ(readField(t, QueueCol::PlayTime), u"00:01:00");
    EXPECT_EQ(readField(t, QueueCol::Count), 7);
    EXPECT_EQ(r.entries[0].path, u"/q/old.zp");
    // Blanks out the five fields checked above. What remains has to equal a blank record, which
    // shows that the mapping wrote to no other column.
    EXPECT_EQ(QString(t)
                  .replace(3, 1, QStringLiteral(" "))
                  .replace(22, 10, QString(10, u' '))
                  .replace(14, 8, QString(8, u' '))
                  .replace(45, 8, QString(8, u' '))
                  .replace(34, 3, QString(3, u' ')),
              QueueRecord_Blank());
}

// What a file of each version reads back to is written in the current
// format; writing what that reads gives the same bytes again, and a
// current file written with its own header is byte for byte the file.
TEST(ZeeRoundTrip, EachVersion)
{
    QString quoted = entryText("say \"hi\"", 2);
    for (const char *v : {"NOVK QMPLAY 0008.70", "NOVK QMPLAY 0008.40", "NOVK QMPLAY 0008.00"}) {
        const bool v8 = Zee_Version(QString::fromLatin1(v)) == ZeeVersion::V8;
        QByteArray bytes = header(v, 3);
        for (int i = 1; i <= 3; ++i) {
            const QString text = entryText("name", i);
            // The comma and the blank test the quoting: unquoted, the path would split into two
            // fields.
            const QString path = QStringLiteral("/q/%1 a,b.zp").arg(i);
            // The first 60 characters of a current text serve as an old text. Its columns mean
            // something else there, so this case checks that the result is stable, not that the
            // fields keep their meaning.
            bytes += v8 ? QByteArray::number(i) + ",\"" + path.toLatin1() + "\",\"" +
                              text.left(60).toLatin1() + "\"\r\n"
                        : entryLine(i, text, path);
        }
        const ZeeRead r = Zee_Parse(bytes);
        ASSERT_TRUE(r.ok) << v;
        ASSERT_EQ(r.entries.size(), 3u);
        ZeeWriteOptions opt;
        if (!v8) // an old file is written in the current version
            opt.versionText = QString::fromLatin1(v);
        // Without a fixed time the header line could not match the one written by hand.
        opt.when = kWhen;
        const QByteArray again = Zee_Write(r.entries, opt);
        // A V8 file is left out, as it comes back in the current layout and cannot equal its
        // source.
        if (!v8)
            EXPECT_EQ(again, bytes) << v;
        const ZeeRead r2 = Zee_Parse(again);
        ASSERT_TRUE(r2.ok);
        EXPECT_EQ(r2.entries, r.entries) << v;
        // Writing what was read back has to change nothing, which holds for the converted V8 file
        // as well.
        EXPECT_EQ(Zee_Write(r2.entries, opt), again) << v;
    }
    // A double quote (refused when typed) still reads back.
    const std::vector<QueueRecord> q{{quoted, QStringLiteral("/q/\"x\".zp")}};
    ZeeWriteOptions opt;
    opt.when = kWhen;
    const QByteArray b = Zee_Write(q, opt);
    // Compares whole records, so the quotes in the name and in the path must both survive.
    EXPECT_EQ(Zee_Parse(b).entries, q);
}

// Adds prepared answers to the fixture. The hooks read answer and dialogAnswer when they are
// called, so a test can change them between two operations; answered counts how often the question
// was asked.
class ZeeOps : public QueueFixture {
protected:
    QString appFile(const char *name) const { return dir.path() + u'/' + QString::fromLatin1(name); }
    int answered = 0;
    KeepAnswer answer = KeepAnswer::No;
    QString dialogAnswer;
    void SetUp() override
    {
        // The base goes first: it creates the state the tests rely on, such as the program folder,
        // the clocks and the message hooks.
        QueueFixture::SetUp();
        queueState().view.Ask_Keep = [this](const QString &, const QString &) {
            ++answered;
            return answer;
        };
        queueState().view.Dialog_SaveAs = [this](const QString &, const QString &, const QString &,
                                                 const QString &) { return dialogAnswer; };
    }
};

TEST_F(ZeeOps, OpenMissingGivesOneBlankEntryNotModified)
{
    QueueState &q = queueState();
    q.Queue_FileName = QStringLiteral("Noname.zee");
    // A name without a file is not an error: the queue gets one blank entry, and no message or
    // question appears.
    QM__PlayFile_Queue_Open(q.Queue_FileName);
    EXPECT_EQ(q.Queue_Count, 1);
    EXPECT_EQ(q.Queue_Modified, 0);
    EXPECT_EQ(q.Queue_FileName, u"Noname.zee");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(answered, 0);
}

TEST_F(ZeeOps, OpenFixesScreensAndReportsDamage)
{
    // Three entries are declared, but the third line breaks off after its second field. It is
    // dropped and the two before it stay.
    QByteArray bytes = header("NOVK QMPLAY 0008.70", 3) + entryLine(1, entryText("a", 5), "/q/a.zp") +
                       entryLine(2, entryText("b", 2), "/q/b.zp") + "3,\"x\"\r\n";
    ASSERT_TRUE(qm::test::writeFile(appFile("week.zee"), bytes));
    QueueState &q = queueState();
    // Raised from the fixture's 2, so screen 5 is out of range while screen 2 stays as it is.
    layout().Screen_Count = 3;
    QM__PlayFile_Queue_Open(QStringLiteral("week.zee"));
    EXPECT_EQ(q.Queue_Count, 2);
    EXPECT_EQ(QueueRecord_Screen(q.Queue_Rec[1].text), 1) << "screen 5 of 3 belongs to screen 1";
    EXPECT_EQ(QueueRecord_Screen(q.Queue_Rec[2].text), 2);
    EXPECT_EQ(messages.size(), 1);
    // Moving an entry to screen 1 while opening does not count as a change by the user.
    EXPECT_EQ(q.Queue_Modified, 0);
    EXPECT_EQ(q.Queue_CurRow, 1);
}

TEST_F(ZeeOps, SaveBareNameIntoProgramFolderAndKeepOldFileOnFailure)
{
    QueueState &q = queueState();
    setQueue({E{.path = "/q/a.zp", .name = "first"}});
    q.Queue_Modified = -1;
    // A bare name is taken relative to the program folder, which is where the file is read back
    // from below.
    ASSERT_TRUE(QM__PlayFile_Queue_Save(QStringLiteral("week.zee")));
    EXPECT_EQ(q.Queue_Modified, 0);
    const QByteArray saved = qm::test::readFile(appFile("week.zee"));
    EXPECT_EQ(Zee_Parse(saved).entries.size(), 1u);
    // A save that cannot be written reports it and leaves the queue modified.
    q.Queue_Modified = -1;
    // The parent folder does not exist, so the write has to fail; the flag stays at -1 so that the
    // changes still count as unsaved.
    EXPECT_FALSE(QM__PlayFile_Queue_Save(dir.path() + QStringLiteral("/no/such/folder/x.zee")));
    EXPECT_EQ(q.Queue_Modified, -1);
    EXPECT_EQ(messages.size(), 1);
    // Saving over a folder in place of a file fails and leaves what was there.
    QDir(dir.path()).mkpath(QStringLiteral("asdir.zee"));
    EXPECT_FALSE(QM__PlayFile_Queue_Save(QStringLiteral("asdir.zee")));
    EXPECT_EQ(qm::test::readFile(appFile("week.zee")), saved);
}

TEST_F(ZeeOps, NewAsksKeepsTheNameAndSavesNonameWithoutDialog)
{
    QueueState &q = queueState();
    setQueue({E{.path = "/q/a.zp", .name = "Keep me"}, E{.path = "/q/b.zp"}});
    q.Queue_FileName = QStringLiteral("Noname.zee");
    q.Queue_Modified = -1;
    // Cancel has to leave the queue as it was, with both entries.
    answer = KeepAnswer::Cancel;
    QM__PlayFile_Queue_New();
    EXPECT_EQ(q.Queue_Count, 2) << "cancel ends it";
    // dialogAnswer is still empty, so the file below could not come about through the save dialog:
    // Yes saves under Noname.zee directly.
    answer = KeepAnswer::Yes;
    QM__PlayFile_Queue_New();
    EXPECT_TRUE(QFile::exists(appFile("Noname.zee")));
    EXPECT_EQ(q.Queue_Count, 1);
    // A new queue counts as modified at once, unlike one opened from a missing file. It takes over
    // the name of the first entry, padded to ten characters, but not its path.
    EXPECT_EQ(q.Queue_Modified, -1);
    EXPECT_EQ(readField(q.Queue_Rec[1].text, QueueCol::Name), u"Keep me   ");
    EXPECT_EQ(readField(q.Queue_Rec[1].text, QueueCol::TimeOfDay), u"00:00:00");
    EXPECT_TRUE(q.Queue_Rec[1].path.isEmpty());
}

TEST_F(ZeeOps, SaveCurrentOnNonameAsksForAName)
{
    QueueState &q = queueState();
    setQueue({E{.path = "/q/a.zp"}});
    q.Queue_FileName = QStringLiteral("Noname.zee");
    // An empty answer is a cancelled dialog: nothing is saved and no file appears under the
    // placeholder name.
    dialogAnswer = QString();
    EXPECT_FALSE(QM__PlayFile_Queue_SaveCurrent());
    EXPECT_FALSE(QFile::exists(appFile("Noname.zee")));
    dialogAnswer = appFile("chosen.zee");
    EXPECT_TRUE(QM__PlayFile_Queue_SaveCurrent());
    EXPECT_EQ(q.Queue_FileName, appFile("chosen.zee"));
    EXPECT_TRUE(QFile::exists(appFile("chosen.zee")));
}

TEST_F(ZeeOps, OpenDialogSourcesAndFileTooLarge)
{
    QueueState &q = queueState();
    setQueue({E{.path = "/q/a.zp"}, E{.path = "/q/b.zp"}});
    ASSERT_TRUE(QM__PlayFile_Queue_Save(QStringLiteral("two.zee")));
    QM__PlayFile_Queue_New();
    // New leaves the flag at -1; it is cleared so that the open below meets an unmodified queue.
    q.Queue_Modified = 0;
    q.Queue_ListName = appFile("two.zee");
    // Source 1 opens the file named in Queue_ListName, and source 2 further down the one in
    // Queue_FileName.
    QM__PlayFile_Queue_OpenDialog(1);
    EXPECT_EQ(q.Queue_FileName, appFile("two.zee"));
    EXPECT_EQ(q.Queue_Count, 2);
    // A file beyond the cap is refused with a message, never read whole.
    QFile big(appFile("big.zee"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize gives the file its length without the test having to write the content: one byte
    // above the limit is enough.
    ASSERT_TRUE(big.resize(Zee_MaxBytes + 1));
    big.close();
    messages.clear();
    q.Queue_FileName = appFile("big.zee");
    QM__PlayFile_Queue_OpenDialog(2);
    EXPECT_EQ(messages.size(), 1);
    // After the refusal the queue holds one entry; the two of the file opened before are gone.
    EXPECT_EQ(q.Queue_Count, 1);
}

} // namespace
} // namespace qm::queue::test
