// qm_playframes run as a program: the frames of a small document moving in,
// paced and step by step alike, and its answers to bad arguments and to a
// missing document.
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::test;

namespace {

struct ToolRun {
    int status = -1;
    QString err;
};

ToolRun playframes(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QM_PLAYFRAMES), args);
    ToolRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One play page with one window (16, 8, 32 x 24) of one text item, white on
// blue, that moves up 2 pixels every 10 ms and stays 5 seconds; the screen
// is 64 x 48.
QByteArray document()
{
    ScreenLayout l;
    l.Screen_PageCount = 1;
    for (int p = 0; p <= 5; ++p) {
        l.page(p).PageInfo = QString(100, u' ');
        l.page(p).PageInfo1 = QString(50, u' ');
    }
    PageRecord &rec = l.page(1);
    setColumns(rec.PageInfo, 11, 3, QStringLiteral("001"));
    l.Page_WinCount[1] = 1;
    l.Win_FileCount[1][0] = 1;
    rec.WinInfo(0) = fixedWidth(QString(), 50);
    rec.WinLeft(0) = 16;
    rec.WinTop(0) = 8;
    rec.WinWidth(0) = 32;
    rec.WinHeight(0) = 24;
    const int k = itemSlot(0, 0);
    rec.FileInfo(k) = fixedWidth(QStringLiteral("01 00FF0000"), 200);
    rec.FileMove(k) = fixedWidth(QStringLiteral("0100"), 50);
    setColumns(rec.FileMove(k), 13, 4, QStringLiteral("0010"));
    setColumns(rec.FileMove(k), 21, 6, QStringLiteral("000005"));
    setColumns(rec.FileMove(k), 27, 4, QStringLiteral("0002"));
    QString font = fixedWidth(QStringLiteral("Arial"), 20) + QStringLiteral("012");
    font = fixedWidth(font, 100);
    setColumns(font, 28, 8, QStringLiteral("00FFFFFF"));
    setColumns(font, 36, 8, QStringLiteral("00FF0000"));
    setColumns(font, 45, 2, QStringLiteral("00"));
    setColumns(font, 47, 8, QStringLiteral("00000000"));
    rec.FileFont(k) = font;
    rec.FileText(k) = QStringLiteral("HH");
    DocScreenFields f;
    doc::putScreenSize(f.Doc_ScreenText, QSize(64, 48));
    return doc::writeDocument(l, f, doc::WriteOptions());
}

// The first row of the window that shows the text's white, -1 for none.
int textTop(const QImage &frame)
{
    for (int y = 8; y < 32; ++y)
        for (int x = 16; x < 48; ++x)
            if ((frame.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                return y;
    return -1;
}

class PlayFrames : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString doc;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        doc = dir.filePath(QStringLiteral("move.zpp"));
        ASSERT_TRUE(writeFile(doc, document()));
    }
    QImage frame(const QString &out, int screen, int ms)
    {
        return QImage(QDir(out).filePath(
            QStringLiteral("screen%1_%2.png").arg(screen).arg(ms, 8, 10, QLatin1Char('0'))));
    }
};

TEST_F(PlayFrames, WritesEachScreensFrameAtTheChosenMoments)
{
    const QString out = dir.filePath(QStringLiteral("paced"));
    const ToolRun r =
        playframes({doc, doc, QStringLiteral("--screen"), QStringLiteral("64x48"), QStringLiteral("--at"),
                    QStringLiteral("60,0,1000,2000"), QStringLiteral("--out"), out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (int s : {1, 2}) {
        SCOPED_TRACE(s);
        const QImage start = frame(out, s, 0), mid = frame(out, s, 60), end = frame(out, s, 1000);
        ASSERT_FALSE(end.isNull());
        EXPECT_EQ(end.size(), QSize(64, 48));
        // Nothing shows at the start; half-way the text is still rising from
        // the bottom of its window; then it stands in place and stays.
        EXPECT_EQ(textTop(start), -1);
        EXPECT_GT(textTop(mid), textTop(end));
        EXPECT_GE(textTop(end), 8);
        EXPECT_EQ(end.pixel(20, 30) & 0xFFFFFF, 0x0000FFu); // the item's blue
        EXPECT_EQ(end.pixel(8, 4) & 0xFFFFFF, 0u);          // outside the window: the black screen
        EXPECT_EQ(frame(out, s, 2000), end);
    }

    // A step every millisecond, as the play timers run, gives the same pictures.
    const QString each = dir.filePath(QStringLiteral("each"));
    const ToolRun e =
        playframes({doc, QStringLiteral("--screen"), QStringLiteral("64x48"), QStringLiteral("--at"),
                    QStringLiteral("60"), QStringLiteral("--out"), each, QStringLiteral("--every-ms")});
    ASSERT_EQ(e.status, 0) << e.err.toStdString();
    EXPECT_EQ(frame(each, 1, 60), frame(out, 1, 60));
}

TEST_F(PlayFrames, RefusesBadArgumentsAndMissingDocuments)
{
    const QString out = dir.filePath(QStringLiteral("x"));
    struct Case {
        const char *name;
        QStringList args;
        int status;
    } cases[] = {
        {"no document", {"--screen", "64x48", "--at", "0", "--out", out}, 2},
        {"no size", {doc, "--at", "0", "--out", out}, 2},
        {"bad size", {doc, "--screen", "64x0", "--at", "0", "--out", out}, 2},
        {"huge size", {doc, "--screen", "99999x99999", "--at", "0", "--out", out}, 2},
        {"bad time", {doc, "--screen", "64x48", "--at", "5,-1", "--out", out}, 2},
        {"sizes do not match",
         {doc, doc, doc, "--screen", "64x48", "--screen", "8x8", "--at", "0", "--out", out},
         2},
        {"unknown option", {doc, "--screen", "64x48", "--at", "0", "--out", out, "--fast"}, 2},
        {"missing document", {dir.filePath("none.zpp"), "--screen", "64x48", "--at", "0", "--out", out}, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(playframes(c.args).status, c.status) << c.name;
}

// The contact sheet: a row per code, a column per sampled step. A fade
// changes from column to column and ends at the new item; a code without a
// drawing of its own shows one cell, its end picture.
TEST_F(PlayFrames, ContactSheetShowsEveryCodePlaying)
{
    const QString file = dir.filePath(QStringLiteral("sheet.png"));
    const ToolRun r = playframes({QStringLiteral("--contact-sheet"), file, QStringLiteral("--codes"),
                                  QStringLiteral("699-703"), QStringLiteral("--cell"),
                                  QStringLiteral("16x12"), QStringLiteral("--columns"), QStringLiteral("4")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage sheet(file);
    // A label column 40 wide, then cells 16 x 12 two pixels apart; five rows.
    ASSERT_EQ(sheet.size(), QSize(40 + 4 * 18, 5 * 14));
    auto cell = [&](int code, int column) { return sheet.copy(40 + column * 18, (code - 699) * 14, 16, 12); };
    const QRgb empty = sheet.pixel(sheet.width() - 1, 0);
    // Fade in (700): every sampled step differs, the last is the new item,
    // which is also what code 699 (no drawing) shows at once.
    for (int c = 1; c < 4; ++c)
        EXPECT_NE(cell(700, c), cell(700, c - 1)) << c;
    EXPECT_EQ(cell(700, 3).pixel(15, 11), cell(699, 0).pixel(15, 11));
    EXPECT_EQ(cell(699, 1).pixel(0, 0), empty);
    // Fade out (701) starts where fade in ends; 702 keeps the old picture
    // until its end; 703 ends at once.
    EXPECT_EQ(cell(701, 0).pixel(15, 11), cell(700, 3).pixel(15, 11));
    EXPECT_EQ(cell(702, 0), cell(702, 2));
    EXPECT_NE(cell(702, 2), cell(702, 3));
    EXPECT_EQ(cell(703, 1).pixel(0, 0), empty);

    for (const QStringList &bad : {QStringList{QStringLiteral("--contact-sheet")},
                                   QStringList{QStringLiteral("--contact-sheet"), file,
                                               QStringLiteral("--cell"), QStringLiteral("0x9")},
                                   QStringList{QStringLiteral("--contact-sheet"), file,
                                               QStringLiteral("--codes"), QStringLiteral("703-200")},
                                   QStringList{QStringLiteral("--contact-sheet"), file,
                                               QStringLiteral("--columns"), QStringLiteral("0")}})
        EXPECT_EQ(playframes(bad).status, 2) << bad.join(u' ').toStdString();
}

} // namespace
