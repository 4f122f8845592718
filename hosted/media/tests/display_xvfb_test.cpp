// The players on a virtual X display: pictures of the screen taken every
// 10 ms while a play list switches files, while a file repeats and after the
// last player closed show no dark picture in the window once the first
// picture is up.
#include "hosted/media/tests/clips.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using qm::test::ClipRecipe;
using qm::test::makeClip;

namespace {

// The number after key in the probe's report, -1 when missing.
int reported(const QString &report, const QString &key)
{
    const QRegularExpression re(QStringLiteral("^%1 (\\d+)").arg(key), QRegularExpression::MultilineOption);
    const auto m = re.match(report);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(MediaDisplay, NoDarkPictureAtSwitchesBetweenFilesOrAtRepeats)
{
    qm::test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QStringList clips;
    for (const char *colour : {"#F04040", "#40F040", "#4040F0"}) {
        QString why;
        clips << makeClip(ClipRecipe{1200, QSize(320, 180), QString::fromLatin1(colour)}, &why);
        ASSERT_FALSE(clips.last().isEmpty()) << qPrintable(why);
    }
    struct Case {
        const char *name;
        QStringList args;
        int switches;
    };
    const Case cases[] = {
        {"play list of three", QStringList{QStringLiteral("--list")} + clips, 2},
        {"repeating file",
         {QStringLiteral("--loop"), QStringLiteral("--seconds"), QStringLiteral("3"), clips.at(0)},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess probe;
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("QM_MEDIA_AUDIO"), QStringLiteral("fakeaudiosink"));
        probe.setProcessEnvironment(env);
        probe.start(
            QStringLiteral(QM_MEDIA_PROBE),
            QStringList{QStringLiteral("--size"), QStringLiteral("320x180"), QStringLiteral("--grab")} +
                c.args);
        ASSERT_TRUE(probe.waitForFinished(30000));
        const QString report = QString::fromLocal8Bit(probe.readAllStandardOutput());
        EXPECT_EQ(probe.exitCode(), 0) << qPrintable(report);
        EXPECT_EQ(reported(report, QStringLiteral("switches")), c.switches) << qPrintable(report);
        EXPECT_GT(reported(report, QStringLiteral("frames")), 30) << qPrintable(report);
        const QRegularExpression grabs(QStringLiteral("grabs (\\d+) dark (\\d+)"));
        const auto m = grabs.match(report);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(report);
        EXPECT_GT(m.captured(1).toInt(), 100);
        EXPECT_EQ(m.captured(2).toInt(), 0) << qPrintable(report);
        // The last picture stays in the window after the last player closed.
        EXPECT_EQ(reported(report, QStringLiteral("dark_after_close")), 0) << qPrintable(report);
    }
}
