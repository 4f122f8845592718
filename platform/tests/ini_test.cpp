/*
 * Exercises the INI reader and writer against real files that each test makes in its own temporary
 * folder. Two tables carry the plain cases: one looks up values in a shared fixture, the other
 * applies one write to a small file and compares the whole result byte for byte. The single tests
 * below them cover what a table row can't hold, such as file permissions, failed writes, very
 * large or random content and names that are not regular files. Chinese text passes through
 * cp::toAnsi on its way into the ANSI files, so reading it back also checks the decoding.
 */
#include "platform/codepage.h"
#include "platform/ini.h"
#include "tests/support/fsuser.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qm;

namespace {

// The file every read case looks into (GBK bytes for the Chinese names).
QByteArray readFixture()
{
    // The order of the lines matters, because several cases depend on which of two equal names
    // comes first. A key added to the first [About] must not reuse a name that a "dflt" case
    // expects to be missing, such as Nothing, Other or Missing.
    QByteArray b;
    // Stands before the first header, so it belongs to no section; asking for "top" in About has
    // to give the default.
    b += "top=before any section\r\n";
    b += "; a comment line\r\n";
    b += "[About]\r\n";
    b += "About Show=2\r\n";
    b += "  Spaced Key   =   spaced value   \r\n";
    b += "Quoted=\"  in quotes  \"\r\n";
    b += "Single='single'\r\n";
    b += "Mismatch=\"open only\r\n";
    b += "OneQuote=\"\r\n";
    b += "Empty=\r\n";
    b += "Equals=a=b\r\n";
    b += ";Commented=1\r\n";
    b += "   ;Indented=1\r\n";
    b += "NoEquals\r\n";
    // The two keys differ only in case and so count as the same key. A lookup of "Dup" gives
    // "first".
    b += "dup=first\r\n";
    b += "DUP=second\r\n";
    b += "Long=abcdef\r\n";
    // Two double-byte characters make a value of 4 bytes. The cut cases rely on that count: a
    // buffer of 5 holds both, a buffer of 4 has room for 3 bytes and so for one whole character.
    b += "Wide=" + cp::toAnsi(QString::fromUtf8("啊啊")) + "\r\n";
    b += "Mixed=a" + cp::toAnsi(QString::fromUtf8("啊")) + "b\r\n";
    // The zero byte is added as a QByteArray because a zero inside a string literal would end the
    // append there and lose the "cd" behind it.
    b += "Zero=ab" + QByteArray(1, '\0') + "cd\r\n";
    // Numbers for the getInt test: signs, a leading blank, trailing letters, no digits at all, a
    // value above the signed 32-bit range, a hex prefix and quotes.
    b += "Num1=12\r\nNum2= -5\r\nNum3=+7\r\nNum4=12abc\r\nNum5=abc\r\nNum6=-\r\n";
    b += "Num7=4294967295\r\nNum8=0x10\r\nNum9=\"42\"\r\n";
    b += "\r\n";
    b += "[ Spaced Section ]\r\n";
    b += "k=in spaced\r\n";
    // A header without "]" opens no section. The k below it therefore still belongs to "Spaced
    // Section", where it is a second k and loses to "in spaced".
    b += "[NoClose\r\n";
    b += "k=still spaced section\r\n";
    // Same name as [About] apart from case. A lookup stops at the first such section, so "Other"
    // is not found although it is written here.
    b += "[about]\r\n";
    b += "About Show=from the second section\r\n";
    b += "Other=only in the second\r\n";
    b += "[" + cp::toAnsi(QString::fromUtf8("节目")) + "]\r\n";
    b += cp::toAnsi(QString::fromUtf8("名称")) + "=" + cp::toAnsi(QString::fromUtf8("中文值")) + "\r\n";
    // This section ends its lines with a bare line feed, inside a file that otherwise uses CR LF,
    // so both line ends must be accepted side by side.
    b += "[Unix]\n";
    b += "lf=line feed only\n";
    b += "[Last]\r\n";
    // Ends without a line end on purpose; the reader must still deliver the last value.
    b += "end=no line end";
    return b;
}

// One lookup in the fixture. All texts are UTF-8 and are turned into QString by the test body.
struct ReadCase {
    const char *name;
    const char *section;
    const char *key;
    const char *def;
    // Counted in ANSI bytes including room for a terminating zero, so at most bufferSize - 1 bytes
    // come back: "abcdef" with 4 gives "abc" and with 7 comes back whole. Sizes 1 and 0 both give
    // an empty string.
    int bufferSize;
    const char *expected; // UTF-8
};

// googletest finds this through the namespace of ReadCase and prints the case name in failure
// messages in place of a dump of the struct's bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

// Holds no state; it only ties the test body to the parameter type.
class IniRead : public ::testing::TestWithParam<ReadCase> {};

} // namespace

// Writes the fixture afresh for the case, does one lookup and compares the decoded text, so no
// case can be influenced by another.
TEST_P(IniRead, Value)
{
    const ReadCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.path() + "/qmplay.ini";
    ASSERT_TRUE(test::writeFile(file, readFixture()));
    EXPECT_EQ(ini::getString(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                             QString::fromUtf8(c.def), c.bufferSize),
              QString::fromUtf8(c.expected));
}

// The lambda makes the case name part of the test name, so names must be unique and may hold only
// letters, digits and underscores. The default goes through the same cutting as a value: "abcdef"
// with a buffer of 3 gives "ab", and " d  " loses its trailing blanks but keeps the leading one.
// For CutDropsWholeDoubleByte the value is "a", a two-byte character and "b"; a buffer of 3 leaves
// 2 bytes, which would split the character, so only "a" remains.
INSTANTIATE_TEST_SUITE_P(
    Table, IniRead,
    ::testing::Values(ReadCase{"Plain", "About", "About Show", "0", 255, "2"},
                      ReadCase{"SectionAndKeyIgnoreCase", "ABOUT", "about show", "0", 255, "2"},
                      ReadCase{"NamesTrimmed", " About ", " About Show ", "0", 255, "2"},
                      ReadCase{"ValueAndKeyTrimmed", "About", "Spaced Key", "", 255, "spaced value"},
                      ReadCase{"DoubleQuotesRemoved", "About", "Quoted", "", 255, "  in quotes  "},
                      ReadCase{"SingleQuotesRemoved", "About", "Single", "", 255, "single"},
                      ReadCase{"UnmatchedQuoteKept", "About", "Mismatch", "", 255, "\"open only"},
                      ReadCase{"LoneQuoteKept", "About", "OneQuote", "", 255, "\""},
                      ReadCase{"QuotedNumber", "About", "Num9", "", 255, "42"},
                      ReadCase{"EmptyValueIsNotDefault", "About", "Empty", "dflt", 255, ""},
                      ReadCase{"EqualsInValue", "About", "Equals", "", 255, "a=b"},
                      ReadCase{"CommentIgnored", "About", ";Commented", "dflt", 255, "dflt"},
                      ReadCase{"IndentedCommentIgnored", "About", ";Indented", "dflt", 255, "dflt"},
                      ReadCase{"LineWithoutEquals", "About", "NoEquals", "dflt", 255, "dflt"},
                      ReadCase{"FirstKeyWins", "About", "Dup", "", 255, "first"},
                      ReadCase{"FirstSectionWins", "about", "About Show", "", 255, "2"},
                      ReadCase{"SecondSectionNotSearched", "About", "Other", "dflt", 255, "dflt"},
                      ReadCase{"KeyBeforeSections", "About", "top", "dflt", 255, "dflt"},
                      ReadCase{"SpacedSectionName", "Spaced Section", "k", "", 255, "in spaced"},
                      ReadCase{"HeaderWithoutClose", "NoClose", "k", "dflt", 255, "dflt"},
                      ReadCase{"LineFeedOnly", "Unix", "lf", "", 255, "line feed only"},
                      ReadCase{"LastLineWithoutEnd", "Last", "end", "", 255, "no line end"},
                      ReadCase{"ChineseNames", "节目", "名称", "", 255, "中文值"},
                      ReadCase{"MissingSection", "Nowhere", "About Show", "dflt", 255, "dflt"},
                      ReadCase{"MissingKey", "About", "Nothing", "dflt", 255, "dflt"},
                      ReadCase{"DefaultLosesTrailingBlanks", "About", "Nothing", " d  ", 255, " d"},
                      ReadCase{"CutToBuffer", "About", "Long", "", 4, "abc"},
                      ReadCase{"BufferExact", "About", "Long", "", 7, "abcdef"},
                      ReadCase{"CutBeforeDoubleByte", "About", "Wide", "", 4, "啊"},
                      ReadCase{"DoubleByteFits", "About", "Wide", "", 5, "啊啊"},
                      ReadCase{"CutDropsWholeDoubleByte", "About", "Mixed", "", 3, "a"},
                      ReadCase{"BufferOfOne", "About", "Long", "", 1, ""},
                      ReadCase{"BufferOfZero", "About", "Long", "", 0, ""},
                      ReadCase{"DefaultCutToBuffer", "About", "Nothing", "abcdef", 3, "ab"},
                      ReadCase{"ZeroByteEndsValue", "About", "Zero", "", 255, "ab"}),
    [](const auto &info) { return std::string(info.param.name); });

// A file that can't be found is no error for a reader: the caller gets its default, whether the
// file, its folder or the whole name is missing.
TEST(Ini, MissingFileGivesDefault)
{
    QTemporaryDir dir;
    EXPECT_EQ(ini::getString(dir.path() + "/none.ini", "About", "About Show", "0"), QString("0"));
    EXPECT_EQ(ini::getString(dir.path() + "/no/folder.ini", "About", "x", "d"), QString("d"));
    EXPECT_EQ(ini::getString(QString(), "About", "x", "d"), QString("d"));
    EXPECT_EQ(ini::getInt(dir.path() + "/none.ini", "About", "About Show", 3), 3);
}

// Paths stored with backslashes must reach the same file as their forward-slash form.
TEST(Ini, WindowsPathSeparators)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/sub/x.ini";
    ASSERT_TRUE(test::writeFile(file, "[s]\r\nk=v\r\n"));
    // The file is created under its native name and only the copy used for reading gets
    // backslashes, so the lookup succeeds only if the reader converts them.
    QString stored = file;
    stored.replace('/', '\\');
    EXPECT_EQ(ini::getString(stored, "s", "k"), QString("v"));
}

// Parsing takes an optional sign and then digits up to the first other character. "12abc" gives 12
// and "0x10" gives 0, because its leading zero is a digit. Without any digit, as in "abc", "-" or
// an empty value, the default is returned.
TEST(Ini, GetIntLikeTheProfileReader)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/qmplay.ini";
    ASSERT_TRUE(test::writeFile(file, readFixture()));
    struct {
        const char *key;
        int expected;
    } const cases[] = {
        {"About Show", 2}, {"Num1", 12}, {"Num2", -5}, {"Num3", 7},  {"Num4", 12},  {"Num5", 99},
        {"Num6", 99},      {"Num7", -1}, {"Num8", 0},  {"Num9", 42}, {"Empty", 99}, {"Missing", 99},
    };
    // The default 99 is the result of no parsed value here, so a 99 can only mean that the default
    // was used. The key is streamed so that a failure names its row.
    for (const auto &c : cases)
        EXPECT_EQ(ini::getInt(file, "About", c.key, 99), c.expected) << c.key;
}

// The three mark bytes at the start switch the file from ANSI to UTF-8 for both reading and
// writing.
TEST(Ini, UtfEightMarkFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/u.ini";
    ASSERT_TRUE(test::writeFile(file, QByteArray("\xEF\xBB\xBF[节目]\r\n名称=中文\r\n")));
    EXPECT_EQ(ini::getString(file, QString::fromUtf8("节目"), QString::fromUtf8("名称")),
              QString::fromUtf8("中文"));
    ASSERT_TRUE(ini::writeString(file, QString::fromUtf8("节目"), "k", QString::fromUtf8("值")));
    // The added value must be written in UTF-8 as well; ANSI bytes here would leave two encodings
    // in one file.
    EXPECT_EQ(test::readFile(file), QByteArray("\xEF\xBB\xBF[节目]\r\n名称=中文\r\nk=值\r\n"));
    // Deleting the first section keeps the mark.
    ASSERT_TRUE(ini::writeString(file, QString::fromUtf8("节目"), QString(), QString()));
    EXPECT_EQ(test::readFile(file), QByteArray("\xEF\xBB\xBF"));
}

// ---- Writes -------------------------------------------------------------

namespace {

// One write and the exact file content it must leave. Null and empty differ: a null value deletes
// the key, while an empty value keeps it as "x=".
struct WriteCase {
    const char *name;
    const char *before; // file content; nullptr: no file
    const char *section;
    const char *key;   // nullptr: delete the section
    const char *value; // nullptr: delete the key
    const char *after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

// Keeps the difference between nullptr and "" alive in QString: nullptr becomes a null string,
// which asks for a deletion, and "" becomes an empty string that is not null, which writes an
// empty value.
QString orNull(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

// Sets up the file, does one write and compares all bytes, so a change to any line the write
// should have left alone shows up too.
TEST_P(IniWrite, File)
{
    const WriteCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.path() + "/w.ini";
    // No file and an empty file are separate starting points, so nothing is created when the
    // content is nullptr.
    if (c.before) {
        ASSERT_TRUE(test::writeFile(file, c.before));
    }
    // Success is expected in every row, also where the key or section to delete does not exist and
    // the file stays as it was.
    EXPECT_TRUE(ini::writeString(file, orNull(c.section), orNull(c.key), orNull(c.value)));
    EXPECT_EQ(test::readFile(file), QByteArray(c.after));
}

// A replaced line keeps the key spelling and the line end it had in the file, but loses blanks
// around the key and value: "  x = 1  " becomes "x=9". A new key goes after the last line of its
// section that is not blank, and a last line without an end gets one first. New lines use the line
// end of the file, CR LF if there is none to copy. Deleting a section removes everything up to the
// next header, including blank lines. A value is cut at its first line break, so its remainder
// can't become a header or a key.
INSTANTIATE_TEST_SUITE_P(
    Table, IniWrite,
    ::testing::Values(
        WriteCase{"NewFileUsesCrLf", nullptr, "About", "About Show", "2", "[About]\r\nAbout Show=2\r\n"},
        WriteCase{"EmptyFile", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
        WriteCase{"ReplaceKeepsOtherLines", "; head\r\n[a]\r\n  x = 1  \r\n;c\r\ny=2\r\n\r\n[b]\r\nx=3\r\n",
                  "A", "X", "9", "; head\r\n[a]\r\nx=9\r\n;c\r\ny=2\r\n\r\n[b]\r\nx=3\r\n"},
        WriteCase{"ReplaceKeepsFileSpelling", "[S]\r\nMyKey=1\r\n", "s", "MYKEY", "2", "[S]\r\nMyKey=2\r\n"},
        WriteCase{"ReplaceFirstOfDuplicates", "[s]\r\nk=1\r\n[S]\r\nk=2\r\n", "s", "k", "3",
                  "[s]\r\nk=3\r\n[S]\r\nk=2\r\n"},
        WriteCase{"AppendKeyBeforeBlankLines", "[a]\r\nx=1\r\n\r\n\r\n[b]\r\ny=2\r\n", "a", "z", "3",
                  "[a]\r\nx=1\r\nz=3\r\n\r\n\r\n[b]\r\ny=2\r\n"},
        WriteCase{"AppendKeyAfterComment", "[a]\r\nx=1\r\n;note\r\n[b]\r\n", "a", "z", "3",
                  "[a]\r\nx=1\r\n;note\r\nz=3\r\n[b]\r\n"},
        WriteCase{"AppendKeyToLastSectionNoEol", "[a]\r\nx=1", "a", "y", "2", "[a]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"AppendKeyToEmptySection", "[a]\r\n[b]\r\n", "a", "k", "v", "[a]\r\nk=v\r\n[b]\r\n"},
        WriteCase{"NewSectionAtEnd", "[a]\r\nx=1\r\n", "b", "y", "2", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
        WriteCase{"NewSectionAfterNoEol", "[a]\r\nx=1", "b", "y", "2", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
        WriteCase{"LineFeedFileKeepsLineFeeds", "[a]\nx=1\n", "b", "y", "2", "[a]\nx=1\n[b]\ny=2\n"},
        WriteCase{"ReplaceKeepsItsLineEnd", "[a]\nx=1\r\ny=2\n", "a", "x", "5", "[a]\nx=5\r\ny=2\n"},
        WriteCase{"EmptyValue", "[a]\r\nx=1\r\n", "a", "x", "", "[a]\r\nx=\r\n"},
        WriteCase{"DeleteKey", "[a]\r\nx=1\r\ny=2\r\n[b]\r\nx=3\r\n", "a", "X", nullptr,
                  "[a]\r\ny=2\r\n[b]\r\nx=3\r\n"},
        WriteCase{"DeleteMissingKey", "[a]\r\ny=2\r\n", "a", "x", nullptr, "[a]\r\ny=2\r\n"},
        WriteCase{"DeleteSection", ";c\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n", "A", nullptr, nullptr,
                  ";c\r\n[b]\r\ny=2\r\n"},
        WriteCase{"DeleteLastSection", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", "b", nullptr, nullptr,
                  "[a]\r\nx=1\r\n"},
        WriteCase{"DeleteMissingSection", "[a]\r\nx=1\r\n", "z", nullptr, nullptr, "[a]\r\nx=1\r\n"},
        WriteCase{"ValueCutAtLineBreak", "[a]\r\n", "a", "k", "one\r\n[evil]\r\nx=1", "[a]\r\nk=one\r\n"},
        WriteCase{"CommentedKeyIsNotTheKey", "[a]\r\n;k=1\r\n", "a", "k", "2", "[a]\r\n;k=1\r\nk=2\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Deleting from a file that does not exist is already done: it reports success and must not leave
// an empty file behind.
TEST(Ini, DeleteOnMissingFileCreatesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/none.ini";
    EXPECT_TRUE(ini::writeString(file, "a", "k", QString()));
    EXPECT_TRUE(ini::writeString(file, "a", QString(), QString()));
    EXPECT_FALSE(QFile::exists(file));
}

// A new file has no UTF-8 mark, so Chinese text goes out in ANSI and must be decoded the same way.
// The lookup uses lower-case names to show that case is ignored here too.
TEST(Ini, WriteReadRoundTripInAnsi)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/qmplay.ini";
    const QString value = QString::fromUtf8("中文 节目");
    ASSERT_TRUE(ini::writeString(file, "Open File", "QmPlay_File1", value));
    EXPECT_EQ(test::readFile(file), QByteArray("[Open File]\r\nQmPlay_File1=") + cp::toAnsi(value) + "\r\n");
    EXPECT_EQ(ini::getString(file, "open file", "qmplay_file1"), value);
    // Surrounding blanks are written but read back trimmed.
    ASSERT_TRUE(ini::writeString(file, "Open File", "QmPlay_File2", "  padded  "));
    EXPECT_EQ(ini::getString(file, "Open File", "QmPlay_File2"), QString("padded"));
    // "padded" has no digits, so getInt falls back to its default of 7.
    EXPECT_EQ(ini::getInt(file, "Open File", "QmPlay_File2", 7), 7);
}

// A write that can't take place must say so with false; the writer does not create missing parent
// folders.
TEST(Ini, FailsWithoutFolder)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ini::writeString(dir.path() + "/missing/x.ini", "a", "k", "v"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/missing"));
    EXPECT_FALSE(ini::writeString(dir.path(), "a", "k", "v")); // a folder, not a file
    EXPECT_FALSE(ini::writeString(QString(), "a", "k", "v"));
}

// The mode must survive the write, whichever way the new content gets into the file. Here 0600
// must not turn into the default mode of a newly created file.
TEST(Ini, KeepsFilePermissions)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/p.ini";
    ASSERT_TRUE(test::writeFile(file, "[a]\r\nx=1\r\n"));
    const auto perms = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(file, perms));
    ASSERT_TRUE(ini::writeString(file, "a", "x", "2"));
    // The mask drops the 0x0700 bits, in which Qt repeats the rights of the current user. For this
    // file the remaining bits are 0x6000, read and write for the owner.
    EXPECT_EQ(int(QFile::permissions(file)) & 0x7077, int(perms)); // owner, group, other
}

// A write that fails halfway must leave the old content whole, so the file may not be cut short
// before the new content is complete.
TEST(Ini, FailedWriteKeepsTheFile)
{
    // The file-size limit makes the write fail for root as well.
    QTemporaryDir dir;
    const QString file = dir.path() + "/keep.ini";
    const QByteArray original = "; keep me\r\n[a]\r\nx=1\r\n";
    ASSERT_TRUE(test::writeFile(file, original));

    // The limit and the signal handler belong to the whole process, so both old values are kept
    // and put back after the one call under test.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit returns
    // an error that the writer can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so raising the soft one again needs no
    // privilege.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 characters don't fit into 4096 bytes, so the write must fail. The result is kept and
    // checked later, because a failed check under the small limit could itself write to a limited
    // output file.
    const bool ok = ini::writeString(file, "a", "x", QString(100000, 'v'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(test::readFile(file), original);
    // Hidden files are listed too, so that a temporary file whose name starts with a dot would be
    // noticed.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"keep.ini"}); // no temporary file left behind
}

// Random bytes hold zero bytes, stray brackets and line ends anywhere. Neither the reader nor the
// writer may stumble over them or take very long.
TEST(Ini, BinaryJunkGivesDefaults)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/junk.ini";
    QByteArray junk(2 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same 2 MB on each run, so a failure can be repeated.
    QRandomGenerator gen(12345);
    for (char &c : junk)
        c = char(gen.bounded(256));
    ASSERT_TRUE(test::writeFile(file, junk));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(ini::getString(file, "About", "About Show", "dflt"), QString("dflt"));
    EXPECT_EQ(ini::getInt(file, "About", "About Show", 5), 5);
    // A write keeps the junk byte for byte and adds its section at the end.
    ASSERT_TRUE(ini::writeString(file, "About", "About Show", "1"));
    const QByteArray after = test::readFile(file);
    // The size is checked first so that the comparison of the leading bytes below covers all of
    // the junk.
    ASSERT_GE(after.size(), junk.size());
    EXPECT_EQ(after.left(junk.size()), junk);
    EXPECT_EQ(ini::getString(file, "About", "About Show", "dflt"), QString("1"));
    // One generous limit for all reads and the write together; it is there to catch a scan whose
    // time grows out of proportion to the file size.
    EXPECT_LT(t.elapsed(), 10000);
}

// Lines beyond what the reader accepts are passed over without losing track of the sections around
// them, and a write copies them unchanged.
TEST(Ini, HugeLineIsSkipped)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/huge.ini";
    QByteArray big = "[a]\r\nk=";
    big += QByteArray(10 * 1024 * 1024, 'x');
    // The header of the third section is itself too long, so it opens no section and the k below
    // it can't be found under that name.
    big += "\r\n[b]\r\nk=after\r\n[c" + QByteArray(200000, 'y') + "]\r\nk=1\r\n";
    ASSERT_TRUE(test::writeFile(file, big));
    QElapsedTimer t;
    t.start();
    // The long value is no value; the sections after it are found.
    EXPECT_EQ(ini::getString(file, "a", "k", "dflt"), QString("dflt"));
    EXPECT_EQ(ini::getString(file, "b", "k", "dflt"), QString("after"));
    EXPECT_EQ(ini::getString(file, "c" + QString(200000, 'y'), "k", "dflt"), QString("dflt"));
    // A write into the section after it keeps the long line.
    ASSERT_TRUE(ini::writeString(file, "b", "k", "new"));
    const QByteArray after = test::readFile(file);
    // Replacing "after" by "new" takes 5 characters out and puts 3 in, so the file shrinks by
    // exactly 2 bytes.
    EXPECT_EQ(after.size(), big.size() - 2);
    // The 7 extra bytes are "[a]", CR LF and "k=", which stand before the 10 MB value.
    EXPECT_EQ(after.left(10 * 1024 * 1024 + 7), big.left(10 * 1024 * 1024 + 7));
    EXPECT_EQ(ini::getString(file, "b", "k"), QString("new"));
    // A key appended to the section of the long line goes after it.
    ASSERT_TRUE(ini::writeString(file, "a", "z", "1"));
    EXPECT_EQ(ini::getString(file, "a", "z"), QString("1"));
    EXPECT_LT(t.elapsed(), 10000);
}

// The line begins with "[a]" but goes on with 3 MB of "=", so it must not count as the header of
// a.
TEST(Ini, LongLineWithoutLineEnds)
{
    // One 3 MB line of line-end-free junk with a "[" at its start: no section.
    QTemporaryDir dir;
    const QString file = dir.path() + "/one.ini";
    ASSERT_TRUE(test::writeFile(file, "[a]" + QByteArray(3 * 1024 * 1024, '=')));
    EXPECT_EQ(ini::getString(file, "a", "", "d"), QString("d"));
    // As no section a exists yet, the write has to add a header of its own, under which the key is
    // then found.
    ASSERT_TRUE(ini::writeString(file, "a", "k", "v"));
    EXPECT_EQ(ini::getString(file, "a", "k"), QString("v"));
}

// An INI name that is not a regular file (a FIFO, a folder, a device) or a
// file above the INI cap gives the defaults at once and is never written.
TEST(Ini, OnlyRegularFilesOfTheirSizeAreReadOrWritten)
{
    QTemporaryDir dir;
    const QString fifo = dir.path() + "/pipe.ini";
    // Opening a FIFO for reading normally waits until a writer appears, so a reader that simply
    // opened it would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.path() + "/folder.ini";
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile big(dir.path() + "/big.ini");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The head of the file is a valid answer, so getting "dflt" shows that the file was refused
    // for its size and not for its content.
    big.write("[About]\r\nAbout Show=2\r\n");
    ASSERT_TRUE(big.resize(qint64(17) * 1024 * 1024)); // sparse beyond the 16 MB cap
    big.close();
    for (const QString &file : {fifo, folder, QString("/dev/zero"), big.fileName()}) {
        SCOPED_TRACE(file.toStdString());
        QString got;
        // Starts as true so that the check below fails unless writeString really returned false.
        bool wrote = true;
        // The access runs in its own thread so that a blocked open becomes a reported failure
        // after 20 seconds and not a test run that never ends.
        auto done = std::async(std::launch::async, [&] {
            got = ini::getString(file, "About", "About Show", "dflt");
            wrote = ini::writeString(file, "About", "About Show", "1");
        });
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the INI access blocked";
            // Opening the FIFO for both reading and writing gives the waiting thread its other
            // end, so its open can return. The thread must finish before the next round, as it
            // uses got and wrote by reference.
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
            done.wait();
            ::close(fd);
            continue;
        }
        EXPECT_EQ(got, QString("dflt"));
        EXPECT_FALSE(wrote);
    }
    // A writer that replaces its target by renaming a new file over it would have turned the FIFO
    // or the folder into a regular file, or changed the size of the big one.
    QFileInfo fi(fifo);
    EXPECT_FALSE(fi.isFile()); // still the FIFO
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(big.fileName()).size(), qint64(17) * 1024 * 1024);
}

// A settings INI that the user may write in a folder the user may not write
// is written in place.
TEST(Ini, WritableFileInAReadOnlyFolderIsWritten)
{
    // A writer that needs a new file beside the old one can't work in this folder, so it has to
    // fall back to writing into the existing file.
    QTemporaryDir dir;
    ASSERT_TRUE(test::FileSystemUser::openForUser(dir.path()));
    const QString folder = dir.path() + "/ro";
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + "/qmplay.ini";
    ASSERT_TRUE(test::writeFile(file, "[About]\r\nAbout Show=1\r\n"));
    ASSERT_TRUE(test::FileSystemUser::giveToUser(file));
    // Must come after the file is written, since 0555 lets an ordinary user create nothing in the
    // folder. Root is not held back by these bits, which is why the write runs under
    // FileSystemUser.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // The result is carried out of the block, so that the folder gets its write permission back
    // before it is checked and the temporary folder can be removed.
    bool ok = false;
    {
        test::FileSystemUser user;
        ASSERT_TRUE(user.active());
        ok = ini::writeString(file, "About", "About Show", "2");
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ini::getString(file, "About", "About Show"), QString("2"));
}
