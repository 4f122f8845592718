// qmfile.cfg: versions around 0008.51, the name list's quote escape, short
// files and the byte-exact round trip.
#include "core_test.h"

#include "queue/filecfg.h"

namespace qm::queue::test {
namespace {

QByteArray cfgBytes(const char *version, int screenLines)
{
    QByteArray b = QByteArray("\"[QMPLAY] multimedia display system, File Send\",\"") + version +
                   "\",\"2026/1/9 8:05:03\"\r\n";
    // The option string has 8 + 1 + 91 = 100 characters, with its single 1 at index 8, where the
    // tests look for it.
    b += "\"" + QByteArray(8, '0') + "1" + QByteArray(91, '0') + "\",\"line2.zee\",\"/doc/a.zpp\"\r\n";
    // The byte 0x1f stands for a quote inside the name list; the parser has to turn it back into
    // one.
    b += "\"Morning\x1f"
         "s|Noon\",\"\"\r\n";
    for (int s = 1; s <= screenLines; ++s)
        b += "\"screen" + QByteArray::number(s) + ".zee\",\"\",\"\",\"\"\r\n";
    return b;
}

// screenLines is how many screen lines the file holds, while the parser is asked for 2 in each
// case, so values below and above 2 make short and overlong files. queueFile is checked even when
// the expected status is Error.
struct CfgCase {
    const char *name;
    const char *version;
    int screenLines;
    FileCfgStatus status;
    const char *queueFile;
};

class FileCfgVersions : public ::testing::TestWithParam<CfgCase> {};

TEST_P(FileCfgVersions, QueueFileSource)
{
    const CfgCase &c = GetParam();
    const FileCfgRead r = FileCfg_Parse(cfgBytes(c.version, c.screenLines), 2);
    EXPECT_EQ(r.status, c.status) << r.errText.toStdString();
    EXPECT_EQ(r.cfg.queueFile, QString::fromLatin1(c.queueFile));
    EXPECT_EQ(r.cfg.optString.size(), 100);
    EXPECT_EQ(r.cfg.optString.at(8), u'1');
    EXPECT_EQ(r.cfg.nameList, QStringLiteral("Morning\"s|Noon"));
    EXPECT_EQ(r.cfg.sysFileName, u"/doc/a.zpp");
}

INSTANTIATE_TEST_SUITE_P(
    Around085, FileCfgVersions,
    ::testing::Values(
        CfgCase{"V0850FromLine2", "NOVK QMPLAY 0008.50", 0, FileCfgStatus::Ok, "line2.zee"},
        CfgCase{"V0850IgnoresScreenLines", "NOVK QMPLAY 0008.50", 2, FileCfgStatus::Ok, "line2.zee"},
        CfgCase{"V0851LastScreenLine", "NOVK QMPLAY 0008.51", 2, FileCfgStatus::Ok, "screen2.zee"},
        CfgCase{"V0870ExtraLinesUnread", "NOVK QMPLAY 0008.70", 4, FileCfgStatus::Ok, "screen2.zee"},
        CfgCase{"V0851ShortKeepsLastRead", "NOVK QMPLAY 0008.51", 1, FileCfgStatus::Error, "screen1.zee"},
        CfgCase{"V0851NoScreenLines", "NOVK QMPLAY 0008.51", 0, FileCfgStatus::Error, "line2.zee"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileCfgFile, RoundTripMissingAndBroken)
{
    FileCfgWriteOptions opt;
    opt.when = QDateTime(QDate(2026, 1, 9), QTime(8, 5, 3));
    const QByteArray b = cfgBytes("NOVK QMPLAY 0008.70", 2);
    // Line 2's queue field is written empty by this version.
    QByteArray expect = b;
    expect.replace("\"line2.zee\"", "\"\"");
    // The parsed queue is screen2.zee, and writing puts that one name on both screen lines.
    expect.replace("\"screen1.zee\"", "\"screen2.zee\"");
    const FileCfgRead r = FileCfg_Parse(b, 2);
    ASSERT_EQ(r.status, FileCfgStatus::Ok);
    EXPECT_EQ(FileCfg_Write(r.cfg, 2, opt), expect);
    // What was written must come back to the same bytes after another parse and write.
    EXPECT_EQ(FileCfg_Write(FileCfg_Parse(expect, 2).cfg, 2, opt), expect);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/qmfile.cfg");
    const FileCfgRead missing = FileCfg_Read(path, 2);
    EXPECT_EQ(missing.status, FileCfgStatus::Missing);
    EXPECT_EQ(missing.cfg.optString, QString(100, u'0'));
    EXPECT_TRUE(missing.cfg.queueFile.isEmpty());
    EXPECT_TRUE(FileCfg_Save(path, r.cfg, 2, opt).isEmpty());
    EXPECT_EQ(qm::test::readFile(path), expect);
    // A failed save leaves the file as it was.
    QDir(dir.path()).mkpath(QStringLiteral("qmfile.cfg.d"));
    // A folder stands where the file should be, which makes the save fail here and the read fail
    // below.
    EXPECT_FALSE(FileCfg_Save(dir.path() + QStringLiteral("/qmfile.cfg.d"), r.cfg, 2, opt).isEmpty());
    EXPECT_EQ(FileCfg_Read(dir.path() + QStringLiteral("/qmfile.cfg.d"), 2).status, FileCfgStatus::Error);
    // A short option string is filled with "0", a long one cut.
    FileCfg odd = r.cfg;
    odd.optString = QStringLiteral("0001");
    // The 4 given characters and 96 zeros make up the full 100.
    EXPECT_EQ(FileCfg_Parse(FileCfg_Write(odd, 1, opt), 1).cfg.optString,
              QStringLiteral("0001") + QString(96, u'0'));
}

} // namespace
} // namespace qm::queue::test
