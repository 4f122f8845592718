/*
 * Checks how a text data file becomes the table behind tags such as #002001#, which name a record
 * and a field by three digits each. A source string is split at the characters 1 to 4 into the
 * file name, the separator and the record settings; TableText_Read then looks the file up through
 * the screen's folder and keeps its decoded text. The tag job cuts fields out of that text by the
 * same settings. The parts and the text are shared state, so a source has to be split or read
 * before its parts or tags are used.
 */
#include "tables/tabletext.h"

#include "tables/tests/tabletext_fixture.h"

#include "layout/layoutmodel.h"
#include "services/tabletags.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// QM_TABLETEXT_FIXTURES has to be defined by the build as a string literal, because it is joined
// to the slash at compile time. The slash is needed since Screen_Path holds a folder with its
// closing separator.
const QString kFixtures = QStringLiteral(QM_TABLETEXT_FIXTURES "/");

using qm::test::tableTextSource;

// Record settings: mark, record length and field widths (the count follows them).
QString settings(char mark, int recordLength = 0, std::initializer_list<int> widths = {})
{
    // Counted from zero, the mark is at 0, the record length at 13 to 16, the field count at 17 to
    // 19 and the widths from 20 on. Mark 2 with length 12 and widths 4 and 6 gives the mark,
    // twelve blanks, 0012, 002, 004006 and a blank, 27 characters in all.
    QString s = QChar(QLatin1Char(mark)) + QString(12, u' ') + qm::zeroPadded(recordLength, 4) +
                qm::zeroPadded(qint64(widths.size()), 3);
    for (int w : widths)
        s += qm::zeroPadded(w, 3);
    return s + u' ';
}

QString expand(const char *tag)
{
    QString text = QString::fromUtf8(tag);
    // Replaces the tags and leaves the text around them, so "#003003# pcs" becomes "7 pcs". The
    // brackets in some cases make an empty result visible.
    return QM_ProPlay_Text_TagJob_Deal(1, 1, text);
}

class TableTextSource : public ::testing::Test {
protected:
    void SetUp() override { qm::layout().Screen_Path[1] = kFixtures; }
};

struct FileCase {
    const char *name;
    const char *file;
    const char *separator;
    QString recordSettings;
    const char *tag;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FileCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FileCase &c, std::ostream *os)
{
    *os << c.name;
}

// Mark 0 ends records at CR LF, 1 at LF, and 2 cuts them by length. Reading a CR LF file with mark
// 1 leaves the CR in the last field, and reading an LF file with mark 0 makes one record, whose
// third field runs on into the next line. With length 12 and widths 4 and 6, field 2 of record 2
// starts at character 12 + 4 = 16. Fixed widths count characters, not GBK bytes.
const FileCase kFileCases[] = {
    {"CrLfHeading", "prices_crlf.txt", ",", settings('0'), "#001003#", "qty"},
    {"CrLfField", "prices_crlf.txt", ",", settings('0'), "#002002#", "3.50"},
    {"CrLfEmptyField", "prices_crlf.txt", ",", settings('0'), "[#003002#]", "[]"},
    {"CrLfLastField", "prices_crlf.txt", ",", settings('0'), "#003003# pcs", "7 pcs"},
    {"CrLfNoRecordAfterLastLine", "prices_crlf.txt", ",", settings('0'), "[#004001#]", "[]"},
    {"CrLfWrongSeparator", "prices_crlf.txt", "|", settings('0'), "#002001#", "apple,3.50,12"},
    {"LfMarkOverCrLfFile", "prices_crlf.txt", ",", settings('1'), "#001003#", "qty\r"},
    {"GbkLfFirstField", "prices_lf_gbk.txt", "|", settings('1'), "#002001#", "苹果"},
    {"GbkLfLastField", "prices_lf_gbk.txt", "|", settings('1'), "#003003#", "河北"},
    {"GbkLfWholeFileIsOneCrLfRecord", "prices_lf_gbk.txt", "|", settings('0'), "#001003#", "产地\n苹果"},
    {"FixedFirstRecord", "fixed_crlf.txt", "", settings('2', 12, {4, 6}), "#001001#", "ABCD"},
    {"FixedSecondRecord", "fixed_crlf.txt", "", settings('2', 12, {4, 6}), "#002002#", "opqrst"},
    {"FixedBeyondData", "fixed_crlf.txt", "", settings('2', 12, {4, 6}), "[#003001#]", "[]"},
    {"FixedBeyondFieldCount", "fixed_crlf.txt", "", settings('2', 12, {4, 6}), "[#001003#]", "[]"},
    {"FixedGbkCountsCharacters", "fixed_gbk.txt", "", settings('2', 10, {4, 4}), "#002001#", "香蕉梨 "},
    {"FixedGbkSecondField", "fixed_gbk.txt", "", settings('2', 10, {4, 4}), "#002002#", "2.00"},
    {"FixedGbkFirstRecord", "fixed_gbk.txt", "", settings('2', 10, {4, 4}), "<#001001#>", "<苹果  >"},
};

class FileTable : public TableTextSource, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileTable, FillsTheTag)
{
    const FileCase &c = GetParam();
    const QString fp =
        tableTextSource(QString::fromUtf8(c.file), QString::fromUtf8(c.separator), c.recordSettings);
    ASSERT_EQ(qm::TableText_Read(1, fp), qm::TableTextLoad::Loaded);
    EXPECT_EQ(qm::tableText().TableText_Loaded, 1);
    EXPECT_EQ(expand(c.tag), QString::fromUtf8(c.expected));
}

// The case names become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(TableText, FileTable, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase> &i) { return i.param.name; });

TEST_F(TableTextSource, SplitFillsThePartsAndDropsTheReservedPart)
{
    ASSERT_TRUE(qm::TableText_Split(tableTextSource(QStringLiteral("d.txt"), QStringLiteral(","),
                                                    QStringLiteral("1"), QStringLiteral("kept?"))));
    // A reference to the shared parts, so each later split shows through it without fetching them
    // again.
    const std::array<QString, 4> &set = qm::TableText_Set();
    EXPECT_EQ(qm::TableText_File(), QStringLiteral("d.txt"));
    // The separator part is filled with blanks to ten columns and the settings to twenty, so fixed
    // positions can be read from a short part.
    EXPECT_EQ(set[0], QStringLiteral(",") + QString(9, u' '));
    EXPECT_EQ(set[1], QStringLiteral("1") + QString(19, u' '));
    EXPECT_EQ(set[2], QString(20, u' '));
    EXPECT_EQ(set[3], QString());

    // An empty separator part becomes ten blanks: the blank separates.
    ASSERT_TRUE(qm::TableText_Split(QStringLiteral("\x01\x02\x03\x04")));
    EXPECT_EQ(set[0], QString(10, u' '));

    // A piece without its closing character runs to the end.
    ASSERT_TRUE(qm::TableText_Split(QStringLiteral("f\x01|")));
    EXPECT_EQ(set[0], QStringLiteral("|") + QString(9, u' '));
    EXPECT_EQ(set[1], QString(20, u' '));

    // No character 1: no source, nothing kept from before.
    EXPECT_FALSE(qm::TableText_Split(QStringLiteral("plain.txt")));
    EXPECT_EQ(qm::TableText_File(), QString());
    EXPECT_EQ(set[0], QString());
    EXPECT_EQ(set[1], QString());
}

TEST_F(TableTextSource, StoredSourceReadsBackWithItsColumns)
{
    // The store hook looks up the current page, window and file when it is called, so these have
    // to be set before TableText_Store. The page is 2, which makes a write to page 1 show.
    qm::LayoutState &lay = qm::layout();
    lay.Cur_Screen = 1;
    lay.Cur_Page = 2;
    lay.Cur_Win = 3;
    lay.Cur_File = 1;
    qm::test::installItemStore();
    const int slot = qm::itemSlot(1, 3);
    const QString stored = tableTextSource(QStringLiteral("data\\prices.txt"), QStringLiteral("|    "),
                                           settings('2', 30, {5, 10, 2}));
    ASSERT_TRUE(qm::TableText_Split(stored));
    qm::TableText_Store();
    const QString written = lay.Page_Rec(2, 1).FilePath(slot);
    EXPECT_EQ(lay.Screen_Modified[1], 1);
    EXPECT_TRUE(written.endsWith(QChar(4)));

    ASSERT_TRUE(qm::TableText_Split(written));
    const std::array<QString, 4> &set = qm::TableText_Set();
    EXPECT_EQ(qm::TableText_File(), QStringLiteral("data\\prices.txt"));
    EXPECT_EQ(set[0].at(0), u'|');
    EXPECT_EQ(qm::TableTag_RecordMark(set[1]), 2);
    EXPECT_EQ(qm::TableTag_RecordLength(set[1]), 30);
    EXPECT_EQ(qm::TableTag_FieldCount(set[1]), 3);
    EXPECT_EQ(qm::TableTag_FieldWidth(set[1], 1), 5);
    EXPECT_EQ(qm::TableTag_FieldWidth(set[1], 2), 10);
    EXPECT_EQ(qm::TableTag_FieldWidth(set[1], 3), 2);
    // Storing what was read gives the same text again.
    qm::TableText_Store();
    // Compares with the first written text, so the padding added by splitting must not grow from
    // one store to the next.
    EXPECT_EQ(lay.Page_Rec(2, 1).FilePath(slot), written);
}

TEST_F(TableTextSource, DataFileIsFoundOnTheScreensFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray bytes = qm::test::readFile(kFixtures + QStringLiteral("prices_crlf.txt"));
    ASSERT_TRUE(qm::test::writeFile(dir.path() + QStringLiteral("/sub/list.txt"), bytes));
    ASSERT_TRUE(qm::test::writeFile(dir.path() + QStringLiteral("/list.txt"), bytes));
    qm::layout().Screen_Path[2] = dir.path() + u'/';
    const QString settingsCsv = settings('0');
    const struct {
        const char *name;
        QString file;
    } cases[] = {
        {"bare name", QStringLiteral("list.txt")},
        {"Windows relative path", QStringLiteral("sub\\list.txt")},
        {"Windows absolute path", QStringLiteral("D:\\shows\\list.txt")},
        {"native absolute path", dir.path() + QStringLiteral("/sub/list.txt")},
    };
    // A relative path written with backslashes is found below the folder, and a drive path, which
    // cannot exist here, is found by its bare name. A native absolute path is used as it stands.
    for (const auto &c : cases) {
        EXPECT_EQ(qm::TableText_Read(2, tableTextSource(c.file, QStringLiteral(","), settingsCsv)),
                  qm::TableTextLoad::Loaded)
            << c.name;
        EXPECT_EQ(expand("#002001#"), QStringLiteral("apple")) << c.name;
    }
    // A file that does not exist still gets a path in the screen's folder, while an empty name
    // gives an empty path and not the folder itself.
    EXPECT_EQ(qm::TableText_Path(2, QStringLiteral("absent.txt")),
              dir.path() + QStringLiteral("/absent.txt"));
    EXPECT_EQ(qm::TableText_Path(2, QString()), QString());
}

TEST_F(TableTextSource, MissingOrRefusedFileLeavesNoEarlierData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qm::layout().Screen_Path[1] = dir.path() + u'/';
    QFile big(dir.path() + QStringLiteral("/big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest size that has to be refused.
    ASSERT_TRUE(big.resize(qm::TableText_MaxDataBytes + 1)); // sparse: nothing is written
    big.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    const QString fifo = dir.path() + QStringLiteral("/pipe.txt");
    // Opening a pipe for reading waits until a writer appears, so the file type has to be checked
    // before opening; otherwise this case would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString good = kFixtures + QStringLiteral("prices_crlf.txt");

    const struct {
        const char *name;
        QString filePath;
        qm::TableTextLoad result;
    } cases[] = {
        {"missing file", tableTextSource(QStringLiteral("none.txt"), QStringLiteral(","), settings('0')),
         qm::TableTextLoad::Missing},
        {"no file named", tableTextSource(QString(), QStringLiteral(","), settings('0')),
         qm::TableTextLoad::Missing},
        {"no source", QStringLiteral("prices.txt"), qm::TableTextLoad::NoSource},
        {"oversize file", tableTextSource(QStringLiteral("big.txt"), QStringLiteral(","), settings('0')),
         qm::TableTextLoad::TooLarge},
        {"folder", tableTextSource(QStringLiteral("folder.txt"), QStringLiteral(","), settings('0')),
         qm::TableTextLoad::Missing},
        {"pipe", tableTextSource(QStringLiteral("pipe.txt"), QStringLiteral(","), settings('0')),
         qm::TableTextLoad::Missing},
    };
    for (const auto &c : cases) {
        // Loads good data before each case, so the failing read has something to drop. The path is
        // absolute because the screen's folder is now the temporary one.
        ASSERT_EQ(qm::TableText_Read(1, tableTextSource(good, QStringLiteral(","), settings('0'))),
                  qm::TableTextLoad::Loaded);
        EXPECT_EQ(qm::TableText_Read(1, c.filePath), c.result) << c.name;
        EXPECT_EQ(qm::tableText().TableText_Loaded, 0) << c.name;
        EXPECT_EQ(qm::TableText_Data(), QString()) << c.name;
        EXPECT_EQ(expand("[#001001#]"), QStringLiteral("[]")) << c.name;
    }
}

TEST_F(TableTextSource, LinesAreJoinedByCrLf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qm::layout().Screen_Path[1] = dir.path() + u'/';
    // A final line end adds no empty line, so "a", CR LF, "b", CR LF gives two lines. Two line
    // ends in a row do leave an empty last line, and joining "a" with it gives "a", CR LF. A lone
    // CR also ends a line, but LF stays in the text, which lets mark 1 split by it later.
    const struct {
        const char *name;
        QByteArray bytes;
        QString data;
    } cases[] = {
        {"CR LF lines", "a\r\nb\r\n", QStringLiteral("a\r\nb")},
        {"CR lines", "a\rb\r", QStringLiteral("a\r\nb")},
        {"LF stays in its line", "a\nb\n", QStringLiteral("a\nb\n")},
        {"empty last line", "a\r\n\r\n", QStringLiteral("a\r\n")},
        {"no line end", "a", QStringLiteral("a")},
        {"empty file", "", QString()},
        {"GBK", QByteArray("\xC6\xBB\xB9\xFB\r\n"), QStringLiteral("苹果")},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(qm::test::writeFile(dir.path() + QStringLiteral("/d.txt"), c.bytes));
        EXPECT_EQ(qm::TableText_Read(1, tableTextSource(QStringLiteral("d.txt"), QString(), QString())),
                  qm::TableTextLoad::Loaded)
            << c.name;
        EXPECT_EQ(qm::TableText_Data(), c.data) << c.name;
    }
}

TEST_F(TableTextSource, ClosingKeepsTheTextButNotTheMark)
{
    ASSERT_EQ(qm::TableText_Read(
                  1, tableTextSource(QStringLiteral("fixed_crlf.txt"), QString(), settings('2', 12, {4}))),
              qm::TableTextLoad::Loaded);
    qm::TableText_Close();
    EXPECT_EQ(qm::tableText().TableText_Loaded, 0);
    // Only the loaded mark is cleared by closing. The text and settings stay, so record 2 is still
    // cut at character 12.
    EXPECT_EQ(expand("#002001#"), QStringLiteral("KLMN"));
}

} // namespace
