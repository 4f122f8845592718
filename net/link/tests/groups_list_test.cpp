// The player-group list file: versions, damaged and hostile files, and the
// exact round trip of what the dialog saves.
#include "net/link/groups.h"

#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm::net;

namespace {

// Decodes as UTF-8, which the Chinese station name in the sample table needs.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Builds the three lines ahead of the first group: mark, version and date, then the list text,
// then the group count. The count is written as given, so negative and oversized ones can be
// tested.
QByteArray header(const char *version, int groups)
{
    QByteArray b = "\"[QMPLAY] multimedia display system, Net File\",\"";
    b += version;
    b += "\",\"2024/1/2 3:04:05\"\r\n\"list text\",\"\"\r\n";
    b += QByteArray::number(groups) + ",\"\"\r\n";
    return b;
}

// Adds the quotes without replacing any inside, so the text passed in must hold none.
QByteArray quoted(const QString &t)
{
    return "\"" + t.toUtf8() + "\"";
}

// The last message box and how many there were. The counter shows that a step stayed silent, which
// the texts alone could not.
struct Shown {
    QString text, title;
    int count = 0;
};


// Each test gets its own program folder and a message box that records instead of opening a
// window, so damage reports can be checked without anyone to close them.
class GroupsList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A list name without a folder, such as the one the load test uses, is looked up here.
        qm::path::setAppPath(dir.path() + "/");
        qm::msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            shown.text = text;
            shown.title = title;
            ++shown.count;
        };
    }
    QTemporaryDir dir;
    Shown shown;
};

// Holds the values that are hard to store: quotes, commas, runs of blanks, double-byte letters, an
// empty note and a group without entries. List text and first group line are left short of their
// widths, so the writer has to pad them.
GroupState sampleTable()
{
    GroupState st;
    st.Net_ListText = s("kept as it was");
    st.Net_GroupCount = 2;
    // Two groups need three elements, because group numbers start at 1 and element 0 is not a
    // group.
    st.Net_Group.resize(3);
    NetGroup &g1 = st.Net_Group[1];
    g1.GroupInfo = s("Hall \"A\"");
    Net_SetField(g1.GroupInfo, group_col::Address, s("hall-a.example"));
    g1.Count = 2;
    QString e0;
    Net_SetField(e0, station_col::Name, s("播放机 \"1\""));
    Net_SetField(e0, station_col::Address, s("192.168.1.10"));
    Net_SetField(e0, station_col::Port, s("8181"));
    Net_SetField(e0, station_col::User, s("us\"er"));
    // Comma, quote and two blanks in one value: a reader that splits at commas or trims inside the
    // field would change it.
    Net_SetField(e0, station_col::Password, s("p,w\"  x"));
    g1.StationInfo[0] = Net_Fixed(e0, StationInfo_Width);
    g1.StationNote[0] = s("first, with comma");
    g1.StationInfo[1] = Net_Fixed(s("second   "), StationInfo_Width);
    g1.StationNote[1] = QString();
    NetGroup &g2 = st.Net_Group[2];
    // The name has 11 letters, so in the file GroupInfo_Width - 11 blanks follow it before the
    // closing quote.
    g2.GroupInfo = Net_Fixed(s("empty group"), GroupInfo_Width);
    g2.Count = 0;
    return st;
}

// The date goes into the file's first line, so two writes can match byte for byte only when it is
// fixed.
ListWriteOptions fixedDate()
{
    ListWriteOptions o;
    o.when = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    return o;
}

} // namespace

TEST_F(GroupsList, RoundTripIsExactIncludingQuotesBlanksAndDoubleByteNames)
{
    const GroupState st = sampleTable();
    const QByteArray bytes = Net_ListWrite(st, fixedDate());
    GroupState back;
    const ListReadResult r = Net_ListRead(bytes, back);
    ASSERT_TRUE(r.ok) << r.errText.toStdString();
    EXPECT_EQ(r.format, ListFormat::V86);
    ASSERT_EQ(back.Net_GroupCount, 2);
    // Read values come back at full width, so the short originals are padded before comparing. The
    // station entries were padded in the sample and compare directly.
    EXPECT_EQ(back.Net_ListText, Net_Fixed(st.Net_ListText, ListText_Width));
    EXPECT_EQ(back.Net_Group[1].GroupInfo, Net_Fixed(st.Net_Group[1].GroupInfo, GroupInfo_Width));
    ASSERT_EQ(back.Net_Group[1].Count, 2);
    EXPECT_EQ(back.Net_Group[1].StationInfo[0], st.Net_Group[1].StationInfo[0]);
    // In the file each quote inside a field is stored as byte 0x1f and turned back on reading, so
    // the password returns with its quote, comma and blanks.
    EXPECT_EQ(Net_Field(back.Net_Group[1].StationInfo[0], station_col::Password), s("p,w\"  x"));
    EXPECT_EQ(back.Net_Group[1].StationNote[0], s("first, with comma"));
    EXPECT_EQ(back.Net_Group[1].StationInfo[1], st.Net_Group[1].StationInfo[1]);
    EXPECT_EQ(back.Net_Group[2].Count, 0);
    // Written again, byte for byte the same file.
    EXPECT_EQ(Net_ListWrite(back, fixedDate()), bytes);
    // A double quote never reaches the file inside a field.
    EXPECT_TRUE(bytes.contains("Hall \x1f" "A\x1f"));
    // An empty group is its group line alone.
    EXPECT_TRUE(bytes.endsWith("0,\"empty group" + QByteArray(GroupInfo_Width - 11, ' ') + "\"\r\n"));
}

TEST_F(GroupsList, VersionMarksChooseTheFormat)
{
    // The version is compared as a number, so 0008.6 and 0008.60 mean the same. From 8.60 on it is
    // V86, 8.50 to 8.59 V85, 8.32 to 8.40 V832. Lower numbers, a foreign mark and an empty text
    // fall to V8.
    struct Case {
        const char *version;
        ListFormat format;
    } cases[] = {
        {"NOVK QMPLAY 0008.70", ListFormat::V86}, {"NOVK QMPLAY 0008.6", ListFormat::V86},
        {"NOVK QMPLAY 0008.60", ListFormat::V86}, {"NOVK QMPLAY 0008.50", ListFormat::V85},
        {"NOVK QMPLAY 0008.59", ListFormat::V85}, {"NOVK QMPLAY 0008.32", ListFormat::V832},
        {"NOVK QMPLAY 0008.40", ListFormat::V832}, {"NOVK QMPLAY 0008.31", ListFormat::V8},
        {"NOVK QMPLAY 0008", ListFormat::V8},      {"AN OTHER PROGRAM 9", ListFormat::V8},
        {"", ListFormat::V8},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Net_ListFormat(QString::fromLatin1(c.version)), c.format) << c.version;
}

TEST_F(GroupsList, OlderFormatsAreConverted)
{
    // 8.32: a 20-column address and the port at 41-45.
    QString old = Net_Fixed(s("ctl"), 20) + Net_Fixed(s("pc-name"), 20) + s("8181 ");
    // This format already has a note as second field, unlike version 8 further down.
    QByteArray b = header("NOVK QMPLAY 0008.32", 1) + "1,\"g\"\r\n" + quoted(old) + ",\"note\"\r\n";
    GroupState st;
    ListReadResult r = Net_ListRead(b, st);
    ASSERT_TRUE(r.ok);
    // The stored text is 20 + 20 + 5 = 45 characters. Conversion moves the port out of columns 41
    // to 45 into its present place, so those columns, mid(40, 5), must come back blank.
    const QString e = st.Net_Group[1].StationInfo[0];
    EXPECT_EQ(Net_Field(e, station_col::Address), s("pc-name"));
    EXPECT_EQ(e.mid(40, 5), s("     "));
    EXPECT_EQ(Net_Field(e, station_col::Port), s("8181"));
    EXPECT_EQ(st.Net_Group[1].StationNote[0], s("note"));

    // 8: one field per entry, taken as stored.
    b = header("NOVK QMPLAY 0008.00", 1) + "2,\"g\"\r\n" + quoted(old) + "\r\n\"two\"\r\n";
    // Reads into the table left by the first case, so the result must replace it whole. The check
    // for an empty note below would catch the earlier "note" staying behind.
    r = Net_ListRead(b, st);
    ASSERT_TRUE(r.ok) << r.errText.toStdString();
    ASSERT_EQ(st.Net_Group[1].Count, 2);
    // The same old text, now padded but not converted: its port digits stay where they were.
    EXPECT_EQ(st.Net_Group[1].StationInfo[0], Net_Fixed(old, StationInfo_Width));
    EXPECT_EQ(Net_Field(st.Net_Group[1].StationInfo[1], station_col::Name), s("two"));
    EXPECT_TRUE(st.Net_Group[1].StationNote[0].isEmpty());

    // 8.5 reads like 8.6, unconverted.
    b = header("NOVK QMPLAY 0008.50", 1) + "1,\"g\"\r\n" + quoted(old) + ",\"\"\r\n";
    r = Net_ListRead(b, st);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.format, ListFormat::V85);
    // The contrast to 8.32: the digits are still in columns 41 to 45, since this version is read
    // without moving any column.
    EXPECT_EQ(st.Net_Group[1].StationInfo[0].mid(40, 5), s("8181 "));
}

TEST_F(GroupsList, ShortAndHostileCounts)
{
    // Each case gives the file, whether reading succeeds, and what must be in the table
    // afterwards, on failure too.
    struct Case {
        const char *name;
        QByteArray bytes;
        bool ok;
        int groups;
        int entriesOfFirst;
    };
    QByteArray e = "\"entry\",\"\"\r\n";
    // 102 entries are one more than a group takes; the reader must stop with 101 stored and report
    // an error.
    QByteArray many;
    for (int i = 0; i < 102; ++i)
        many += e;
    // Missing groups at the end of the file are accepted and stay empty, but a file that ends
    // inside a group is an error that keeps the entries read so far. Zero or negative counts are
    // no error: the table still has one group, and a negative entry count becomes 0. With 51 or
    // 30000 groups reading fails and leaves one empty group.
    const Case cases[] = {
        {"announced three, one present", header("NOVK QMPLAY 0008.70", 3) + "1,\"g\"\r\n" + e, true, 3, 1},
        {"count zero", header("NOVK QMPLAY 0008.70", 0), true, 1, 0},
        {"negative count", header("NOVK QMPLAY 0008.70", -4), true, 1, 0},
        {"102 entries", header("NOVK QMPLAY 0008.70", 1) + "102,\"g\"\r\n" + many, false, 1, 101},
        {"51 groups", header("NOVK QMPLAY 0008.70", 51) + "1,\"g\"\r\n" + e, false, 1, 0},
        {"30000 groups", header("NOVK QMPLAY 0008.70", 30000), false, 1, 0},
        {"ends inside a group", header("NOVK QMPLAY 0008.70", 2) + "3,\"g\"\r\n" + e, false, 2, 1},
        {"count not a number", header("NOVK QMPLAY 0008.70", 1) + "x1,\"g\"\r\n", false, 1, 0},
        {"unclosed quote", header("NOVK QMPLAY 0008.70", 1) + "1,\"g\r\n\"abc", false, 1, 0},
        {"empty file", QByteArray(), false, 1, 0},
        {"negative entries", header("NOVK QMPLAY 0008.70", 1) + "-5,\"g\"\r\n", true, 1, 0},
    };
    for (const Case &c : cases) {
        // A new table for each case, so nothing read earlier can hide a missing value.
        GroupState st;
        const ListReadResult r = Net_ListRead(c.bytes, st);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(r.errText.isEmpty()) << c.name;
        }
        EXPECT_EQ(st.Net_GroupCount, c.groups) << c.name;
        // The vector must match the count whatever the file announced, since other code indexes it
        // by group number. It is an ASSERT because the next lines index it too.
        ASSERT_EQ(int(st.Net_Group.size()), c.groups + 1) << c.name;
        EXPECT_EQ(st.Net_Group[1].Count, c.entriesOfFirst) << c.name;
        // Runs for the cases with two or three groups; none of their files has data for a second
        // group.
        for (int g = 2; g <= c.groups; ++g) {
            EXPECT_EQ(st.Net_Group[size_t(g)].Count, 0) << c.name;
            EXPECT_TRUE(st.Net_Group[size_t(g)].GroupInfo.isEmpty()) << c.name;
        }
    }
}

TEST_F(GroupsList, LoadReportsDamageAndSavesOwnerOnly)
{
    // Missing: one cleared group, no message.
    QM_Net_ListLoad(s("qmnetnet.zf1"));
    EXPECT_EQ(qm::net::groups().Net_GroupCount, 1);
    EXPECT_EQ(shown.count, 0);
    // An empty path is treated like a missing file and brings no message either.
    QM_Net_ListLoad(QString());
    EXPECT_EQ(shown.count, 0);

    // Damaged: the read error's text, the path, title 236.
    const QString path = dir.filePath(s("qmnetnet.zf1"));
    {
        // The inner block closes the file, which writes its content to disk before the load reads
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The entry count "abc" is not a number, which makes the group line unreadable.
        f.write(header("NOVK QMPLAY 0008.70", 1) + "abc,\"g\"\r\n");
    }
    QM_Net_ListLoad(s("qmnetnet.zf1"));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.title, QM_ProPlay_Lang_Text(236));
    EXPECT_TRUE(shown.text.endsWith(s("\n") + path)) << shown.text.toStdString();
    EXPECT_EQ(qm::net::groups().Net_GroupCount, 1);

    // Saved whole, mode 0600, and read back.
    qm::net::groups() = sampleTable();
    ASSERT_TRUE(QM_Net_ListSave(path));
    struct stat sb{};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &sb), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    // Emptied first, so that the values compared below can only come from the file.
    qm::net::groups() = GroupState{};
    QM_Net_ListLoad(path);
    // Still the one message from the damaged file: saving and loading a good list say nothing.
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(qm::net::groups().Net_GroupCount, 2);
    EXPECT_EQ(qm::net::groups().Net_Group[1].StationInfo[0], sampleTable().Net_Group[1].StationInfo[0]);

    // A save that fails keeps the old file and says so under title 239.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    // The folder does not exist, so the save has to fail. It must return false and show one more
    // message, the second in all.
    EXPECT_FALSE(QM_Net_ListSave(dir.filePath(s("no/such/folder/qmnetnet.zf1"))));
    EXPECT_EQ(shown.count, 2);
    EXPECT_EQ(shown.title, QM_ProPlay_Lang_Text(239));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
}

TEST_F(GroupsList, NodeKeysAndLabels)
{
    // A key is the letter p with three digits for the group and, for an entry, three more: group
    // 12, entry 7 gives p012007. Reading a group key gives entry 0, and a text that is no key
    // gives group -1.
    EXPECT_EQ(Net_GroupKey(1), s("p001"));
    EXPECT_EQ(Net_StationKey(12, 7), s("p012007"));
    EXPECT_EQ(Net_KeyGroup(s("p012007")), 12);
    EXPECT_EQ(Net_KeyEntry(s("p012007")), 7);
    EXPECT_EQ(Net_KeyEntry(s("p012")), 0);
    EXPECT_EQ(Net_KeyGroup(s("x")), -1);
    // The group number is shown as it is, while a station's index from 0 is shown plus one: 0
    // becomes 01 and 99 becomes 100, past the usual two digits. The padding of the name is cut
    // off.
    EXPECT_EQ(Net_GroupLabel(1, Net_Fixed(s("Hall"), 100)), s("01Hall"));
    EXPECT_EQ(Net_StationLabel(0, Net_Fixed(s("Player1"), 200)), s("01Player1"));
    EXPECT_EQ(Net_StationLabel(99, s("x")), s("100x"));
}
