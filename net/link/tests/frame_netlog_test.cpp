// The network log: status line, window hooks by work mode, the run log, the
// progress bar's width and the file time of received files.
#include "net/link/netlog.h"

#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::net;

namespace {

// Each test gets its own temporary directory as the application path and starts in work mode 5, so
// a run log never carries lines over from another test. The log option and the hooks are not set
// here; a test that depends on them sets them itself.
struct NetLogFixture : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path carries its own trailing slash; the log paths expected below have exactly one
        // slash before "qmdata".
        mainwin::startup().Sys_AppPath = dir.path() + QLatin1Char('/');
        sys().Sys_WorkMode = 5;
    }
    QString logPath() const { return Net_RunLogPath(sys().Sys_WorkMode, 2026); }
    QByteArray logBytes() const
    {
        // A log that cannot be opened reads as empty, so a test that must prove no file was
        // written checks for existence instead.
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Fills the slot of the work mode in force at the call, so a change of mode has to come first.
    // The fixed year keeps the name independent of today's date.
    void useLogOf2026() { mainwin::startup().Sys_LogFile[size_t(sys().Sys_WorkMode)] = logPath(); }
};

} // namespace

TEST_F(NetLogFixture, ColoursByCode)
{
    EXPECT_EQ(Net_InfoColour(1), QColor(0, 0x80, 0));
    EXPECT_EQ(Net_InfoColour(2), QColor(0xFF, 0, 0));
    EXPECT_EQ(Net_InfoColour(3), QColor(0, 0, 0xFF));
    // Codes outside 1 to 3 come out black, on either side of the range.
    EXPECT_EQ(Net_InfoColour(0), QColor(0, 0, 0));
    EXPECT_EQ(Net_InfoColour(7), QColor(0, 0, 0));
}

TEST_F(NetLogFixture, RunLogPathByWorkMode)
{
    EXPECT_EQ(Net_RunLogPath(5, 2026), dir.path() + QStringLiteral("/qmdata/QmNetNet2026.txt"));
    EXPECT_EQ(Net_RunLogPath(4, 2026), dir.path() + QStringLiteral("/qmdata/QmNet2026.txt"));
}

TEST_F(NetLogFixture, RunLogOffWritesNothing)
{
    useLogOf2026();
    mainwin::cfg().Opt_Log = 0;
    Net_Info(0, 1, QStringLiteral("(10:00:00) line\r\n"));
    EXPECT_FALSE(QFileInfo::exists(logPath()));
    // With the log off not even its directory is created, while the status text is still set, line
    // end included.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/qmdata")));
    EXPECT_EQ(sys().Net_Message, QStringLiteral("(10:00:00) line\r\n"));
}

TEST_F(NetLogFixture, RunLogTakesLinesUnchangedAndSkipsOneAfterFtp)
{
    useLogOf2026();
    mainwin::cfg().Opt_Log = 1;
    Net_Info(0, 1, QStringLiteral("(10:00:00) one\r\n"));
    // The log adds no line end of its own, so the next text continues on this line.
    Net_Info(0, 2, QStringLiteral("(10:00:01) no end"));
    Net_Info(0, 0, QStringLiteral("glued\r\n"));
    // The skip covers one line and falls back to 0 by itself; the line after it is written again.
    netLog().Net_LogSkip = 1;
    Net_Info(0, 0, QStringLiteral("skipped\r\n"));
    Net_Info(0, 0, QString::fromUtf8("大厅\r\n"));
    EXPECT_EQ(netLog().Net_LogSkip, 0);
    const QByteArray got = logBytes();
    EXPECT_TRUE(got.startsWith("(10:00:00) one\r\n(10:00:01) no endglued\r\n"));
    EXPECT_FALSE(got.contains("skipped"));
    EXPECT_TRUE(got.endsWith("\r\n"));
    EXPECT_GT(got.size(), 44); // the double-byte line came after the skipped one
}

TEST_F(NetLogFixture, WindowsByWorkMode)
{
    QStringList receiver;
    struct Line {
        int16_t kind;
        QColor colour;
        QString line, status;
    };
    std::vector<Line> controller;
    netLog().hooks.Receiver_Info = [&](const QString &t) { receiver << t; };
    netLog().hooks.Controller_Line = [&](int16_t k, const QColor &c, const QString &l, const QString &s) {
        controller.push_back({k, c, l, s});
    };
    Net_Info(1, 2, QStringLiteral("receiver line"));
    EXPECT_EQ(receiver, QStringList{QStringLiteral("receiver line")});
    EXPECT_EQ(sys().Net_Message, QStringLiteral("receiver line"));

    // In mode 4 the first argument picks the status handed to the controller: 0 passes the present
    // Net_Message, 1 passes the line itself. Neither call changes Net_Message.
    sys().Sys_WorkMode = 4;
    sys().Net_Message = QStringLiteral("status as left");
    Net_Info(0, 3, QStringLiteral("distribution line"));
    Net_Info(1, 1, QStringLiteral("status line"));
    ASSERT_EQ(controller.size(), 2u);
    EXPECT_EQ(controller[0].status, QStringLiteral("status as left"));
    EXPECT_EQ(controller[0].colour, QColor(0, 0, 0xFF));
    EXPECT_EQ(controller[1].status, QStringLiteral("status line"));
    EXPECT_EQ(sys().Net_Message, QStringLiteral("status as left")); // the controller keeps it

    // Mode 1 sets the status text but does not reach the receiver hook, whose count stays at 1.
    sys().Sys_WorkMode = 1;
    Net_Info(0, 0, QStringLiteral("other"));
    EXPECT_EQ(sys().Net_Message, QStringLiteral("other"));
    EXPECT_EQ(receiver.size(), 1);
}

TEST_F(NetLogFixture, InstallRoutesTheMainWindowsLogLines)
{
    QStringList receiver;
    netLog().hooks.Receiver_Info = [&](const QString &t) { receiver << t; };
    NetLog_Install();
    mainwin::QM_Net_Info(1, 3, QStringLiteral("start line\r\n"));
    EXPECT_EQ(receiver, QStringList{QStringLiteral("start line\r\n")});
}

TEST_F(NetLogFixture, ProgressBarWidth)
{
    EXPECT_EQ(Net_ProgressBarWidth(0.0f, 300), 0);
    EXPECT_EQ(Net_ProgressBarWidth(1.0f, 300), 300);
    EXPECT_EQ(Net_ProgressBarWidth(0.5f, 300), 150);
    // Only the lower end is clamped: a fraction above 1 gives a bar wider than its full width, a
    // negative one gives 0.
    EXPECT_GT(Net_ProgressBarWidth(1.5f, 300), 300);
    EXPECT_EQ(Net_ProgressBarWidth(-1.0f, 300), 0);
    float seen = -1;
    QString caption;
    netLog().hooks.Progress = [&](float f, const QString &t) {
        seen = f;
        caption = t;
    };
    QM_Net_Progress(0.25f, QStringLiteral("a.zp"));
    EXPECT_FLOAT_EQ(seen, 0.25f);
    EXPECT_EQ(caption, QStringLiteral("a.zp"));
}

TEST_F(NetLogFixture, FileTimeFromTheAnnouncedLocalTime)
{
    const QString path = dir.filePath(QStringLiteral("a.zp"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closed before the time is set, since buffered data written out later would change the
    // modification time again.
    f.close();
    ASSERT_TRUE(QM_Net_SetFileTime(path, QStringLiteral("2025-06-15 12:00:00")));
    // QDateTime built from a date and a time means local time, so the comparison holds in any time
    // zone.
    EXPECT_EQ(QFileInfo(path).lastModified(), QDateTime(QDate(2025, 6, 15), QTime(12, 0)));
    EXPECT_FALSE(QM_Net_SetFileTime(path, QStringLiteral("not a date")));
    // A missing file is reported as a failure and is not created on the way.
    EXPECT_FALSE(QM_Net_SetFileTime(dir.filePath(QStringLiteral("missing")), QStringLiteral("2025-06-15 12:00:00")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}
