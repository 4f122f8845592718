// qm_layoutdump run as a program: what it prints of a document, writing back,
// and its answers to bad documents and bad arguments.
#include "layout/document.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

// QM_LAYOUT_FIXTURES must be a string literal supplied by the build, because it is joined to the
// "/" at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(QM_LAYOUT_FIXTURES "/") + QLatin1String(name);
}

struct DumpRun {
    // Stays -1 when the program did not start, crashed or ran over the time limit. No test expects
    // -1, so such a run fails its status check, with both texts empty.
    int status = -1;
    QString out, err;
};

DumpRun layoutdump(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QM_LAYOUTDUMP), args);
    DumpRun r;
    // A program that cannot be started also makes waitForFinished return false. On the early
    // return the QProcess destructor kills a child that is still running.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList lines(const QString &text)
{
    // Tests look for whole elements of this list, so a line has to match from its leading spaces
    // to its end; a mere part of a line is not enough.
    return text.split(u'\n');
}

} // namespace

TEST(LayoutDump, PrintsVersionPagesWindowsAndItems)
{
    const DumpRun r = layoutdump({fixture("v870.zpp")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList l = lines(r.out);
    // Each line is looked for anywhere in the output, so their order is not checked, and EXPECT
    // lets one run report all the missing ones.
    for (const QString &expected : {
             QStringLiteral("version: 8.6"),
             QStringLiteral("play pages: 3"),
             QStringLiteral("  design size 1024 x 0768, function pages \"04\""),
             QStringLiteral("page 0 (leading slot): 0 windows"),
             QStringLiteral("page 1 (play page 1 of 3): 2 windows"),
             QStringLiteral("  window 1: left 512, top 0, width 512, height 384; 1 item"),
             QStringLiteral("page 7 (text notice area): 1 window"),
             QStringLiteral("      FilePath  \"D:\\doc\\通知.doc\""),
             QStringLiteral("      FileText  \"第一行，\"引号\"<CR><LF>第二行, 逗号<CR><LF><CR><LF>末行\""),
         }) {
        EXPECT_TRUE(l.contains(expected)) << expected.toStdString();
    }
    // Counted lists show their separators; attribute strings their width.
    EXPECT_TRUE(r.out.contains(QStringLiteral("002C:\\图片\\a.jpg<01>D:\\b.png")));
    // This searches the raw output, not the list of lines, because the expected text spans two
    // lines and so also proves that they follow each other.
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("    item 0 (slot 0): kind 01 text\n      FileInfo  [200] \"01 FFFFFF\"")));

    // A 4.0 document is known by its product title in any language.
    const DumpRun old = layoutdump({fixture("v40.zpp")});
    ASSERT_EQ(old.status, 0) << old.err.toStdString();
    EXPECT_TRUE(lines(old.out).contains("version: 4"));

    // Scaled to a screen twice as wide.
    const DumpRun wide = layoutdump({fixture("v870.zpp"), "--width", "2048", "--height", "768"});
    // The design size is 1024 x 768, so the horizontal factor is 2 and the vertical one 1: left
    // 512 and width 512 both become 1024, while height 384 stays.
    ASSERT_EQ(wide.status, 0);
    EXPECT_TRUE(lines(wide.out).contains("  window 1: left 1024, top 0, width 1024, height 384; 1 item"));
}

TEST(LayoutDump, WritesCurrentDocumentsBackByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"v870.zpp", "v870_nopages.zpp"}) {
        SCOPED_TRACE(name);
        const QString out = dir.filePath(QLatin1String(name));
        const DumpRun r = layoutdump({fixture(name), "--write", out});
        // An ASSERT here ends the whole test, not just this pass, so nothing below runs on a
        // failed write.
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // Compares the raw bytes, so a change in line ends, padding or encoding fails even if the
        // document would read the same.
        EXPECT_EQ(readFile(out), readFile(fixture(name)));
    }

    // An export copy holds file names only, and an old document written back
    // is a current one.
    const QString exported = dir.filePath("export.zpp");
    // The item printed above as D:\doc\通知.doc must come back as 通知.doc, with its folder gone.
    ASSERT_EQ(layoutdump({fixture("v870.zpp"), "--write", exported, "--export"}).status, 0);
    const DumpRun e = layoutdump({exported});
    ASSERT_EQ(e.status, 0);
    EXPECT_TRUE(lines(e.out).contains(QStringLiteral("      FilePath  \"通知.doc\"")));
    const QString old = dir.filePath("old.zpp");
    ASSERT_EQ(layoutdump({fixture("v83.zpp"), "--write", old}).status, 0);
    // The title is sought in the file's bytes, and the dump then has to give version 8.6, the same
    // as for v870.zpp.
    EXPECT_TRUE(readFile(old).contains("\"NOVK QMPLAY 0008.70\""));
    EXPECT_TRUE(lines(layoutdump({old}).out).contains("version: 8.6"));
}

TEST(LayoutDump, BadDocumentsAndArgumentsFail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray full = readFile(fixture("v870.zpp"));
    const QString cut = dir.filePath("cut.zpp");
    // Half of a good document keeps a valid beginning, so the reader recognises it and fails only
    // when the data runs out.
    ASSERT_TRUE(writeFile(cut, full.left(full.size() / 2)));
    const QString alien = dir.filePath("alien.zpp");
    ASSERT_TRUE(writeFile(alien, "\"x\",\"ABC 1.0\"\r\n1\r\n0,\"\"\r\n"));

    struct Case {
        const char *name;
        QStringList args;
        int status;
        const char *message;
    };
    // Status 1 stands for a document or file that failed, 2 for arguments that do not fit
    // together. The messages are only the fixed parts: the first one stops before the byte
    // position, which depends on the fixture.
    const Case cases[] = {
        {"cut_in_the_middle", {cut}, 1, "bad layout document: Input past end of file (error 62 at byte"},
        {"missing_file", {dir.filePath("none.zpp")}, 1, "bad layout document"},
        {"unrecognised", {alien}, 1, "not a layout document of a known version"},
        {"no_file", {}, 2, "one document expected"},
        {"width_alone", {fixture("v870.zpp"), "--width", "800"}, 2, "--width and --height go together"},
        {"bad_size", {fixture("v870.zpp"), "--width", "0", "--height", "x"}, 2, "positive whole numbers"},
        {"export_alone", {fixture("v870.zpp"), "--export"}, 2, "--export needs --write"},
        {"unwritable",
         {fixture("v870.zpp"), "--write", dir.filePath("no/such/folder/x.zpp")},
         1,
         "cannot write"},
    };
    for (const Case &c : cases) {
        const DumpRun r = layoutdump(c.args);
        EXPECT_EQ(r.status, c.status) << c.name;
        // The message must be on the error stream; the same words on standard output would not
        // count.
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << c.name << ": " << r.err.toStdString();
    }
    // Accepted, the unrecognised document reads as the oldest form.
    const DumpRun accepted = layoutdump({alien, "--accept"});
    // The same file was refused in the table above, so --accept alone makes the difference between
    // status 1 and 0.
    EXPECT_EQ(accepted.status, 0) << accepted.err.toStdString();
    EXPECT_TRUE(lines(accepted.out).contains("version: 5"));
}
