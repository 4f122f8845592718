// The editor program on a virtual X display: started with a document and a
// configuration of two display screens, it shows its main window in the
// chosen language with the document's name and page panel, places two
// borderless play-out windows on the screens' rectangles, and ends on
// SIGTERM through the shut-down, writing its configuration.

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::mainwin;

namespace {

// The two rectangles differ only in y, with rows 360 to 399 free between them, so a play-out
// window put on the wrong screen fails the comparison. Both end at x = 1920 and the lower one at y
// = 760, inside the 1920 x 1080 display checked below.
const QRect Screen1(1280, 0, 640, 360);
const QRect Screen2(1280, 400, 640, 360);

} // namespace

TEST(QmplayOnXvfb, StartsWithTwoScreensAndEndsThroughTheShutDown)
{
    // Checked first because runTool gives an empty string when a tool cannot start, which would
    // later look like a window missing from the display.
    for (const QString tool : {"xwininfo", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            FAIL() << tool.toStdString() << " is missing";
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";

    struct Case {
        int language;   // "About Show"
        int32_t locale; // for the expected texts
    };
    // The language number goes into the program's INI file, while the locale selects the expected
    // texts in the test's own process; the two must name the same language. A failed ASSERT leaves
    // the whole test, so a failure in the first round also skips the second.
    for (const Case &c : {Case{1, 1033}, Case{2, 2052}}) {
        SCOPED_TRACE(c.language);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path() + u'/';
        ASSERT_TRUE(test::prepareProgramFolder(folder, c.language));
        const QString doc = folder + QStringLiteral("doc.zpp");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/01demo.zpp"), doc));
        // No main window place is given, so columns 129 to 149 of the option string stay blank,
        // and the screens' file names are empty. The values found there after the shut-down
        // therefore come from this run.
        const QByteArray cfgBefore = test::screensConfig({Screen1, Screen2});
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), cfgBefore));

        const QProcessEnvironment env = test::reportingEnvironment(x, folder);
        QProcess qmplay;
        ASSERT_TRUE(test::startProgram(qmplay, folder, env, {doc}));
        const QStringList lines = test::waitForReport(test::reportFile(folder), qmplay);
        ASSERT_FALSE(lines.isEmpty()) << "no report from qmplay";

        // The texts of the chosen language.
        lang().Sys_Lang[0] = c.locale;
        const QString head = QM_ProPlay_Lang_Text(9901) + QM_ProPlay_Lang_Text(9900) +
                             QM_ProPlay_Lang_Text(9902) + QM_ProPlay_Lang_Text(2);
        EXPECT_TRUE(lines.contains(QStringLiteral("caption ") + head + doc))
            << lines.join(u'\n').toStdString();
        for (int n = 101; n <= 105; ++n)
            EXPECT_TRUE(lines.contains(QStringLiteral("menu ") + QM_ProPlay_Lang_Text(n))) << n;
        // The pattern wants a button count that does not begin with 0, so buttons=12 passes and
        // buttons=0 fails, and exactly one such line for each bar.
        for (const char *bar : {"ToolbarMenu", "ToolbarTools", "ToolbarList"})
            EXPECT_TRUE(lines
                            .filter(QRegularExpression(
                                QStringLiteral("^toolbar %1 visible=1 buttons=[1-9]").arg(bar)))
                            .size() == 1)
                << bar;
        EXPECT_TRUE(lines.contains(QStringLiteral("statusbar visible=1")));
        EXPECT_TRUE(lines.contains(QStringLiteral("pagepanel 1/3")));

        // The X server's view of the windows.
        const QString tree = test::runTool(QStringLiteral("xwininfo"),
                                           {QStringLiteral("-root"), QStringLiteral("-tree")}, env);
        // Stays invalid when the report has no "main" line, which the assertion after the loop
        // catches.
        QRect mainRect;
        for (const QString &l : lines) {
            const QStringList f = l.split(u' ');
            if (f.value(0) == QStringLiteral("main"))
                mainRect =
                    QRect(f.value(1).toInt(), f.value(2).toInt(), f.value(3).toInt(), f.value(4).toInt());
            if (f.value(0) != QStringLiteral("playout"))
                continue;
            const int s = f.value(1).toInt();
            const QRect want = s == 1 ? Screen1 : Screen2;
            EXPECT_EQ(QRect(f.value(2).toInt(), f.value(3).toInt(), f.value(4).toInt(), f.value(5).toInt()),
                      want);
            EXPECT_TRUE(l.contains(QStringLiteral("frameless=1")));
            // The report gives the window id in decimal after an equals sign, xwininfo in
            // hexadecimal: 4194311 becomes 0x400007.
            const QString id = QStringLiteral("0x%1").arg(f.value(8).section(u'=', 1).toULongLong(), 0, 16);
            // The blank after the id keeps it from matching the beginning of a longer one. A tree
            // line with 640x360+1280+400 gives the captures 640, 360, 1280, 400, so position is
            // taken from captures 3 and 4 and size from 1 and 2.
            const QRegularExpression geometry(QRegularExpression::escape(id) +
                                              QStringLiteral(" .* (\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)"));
            const QRegularExpressionMatch m = geometry.match(tree);
            ASSERT_TRUE(m.hasMatch()) << "window " << id.toStdString() << " not on the display";
            EXPECT_EQ(QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(),
                            m.captured(2).toInt()),
                      want);
            // No decorations asked of a window manager (Motif hints: decorations 0).
            const QString hints = test::runTool(
                QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_MOTIF_WM_HINTS")}, env);
            // The first number holds the flags: a last digit of 2, 3, 6 or 7 has bit 2 set, which
            // makes the decorations field count. The third number is that field and must be 0.
            EXPECT_TRUE(
                hints.contains(QRegularExpression(QStringLiteral("= 0x[0-9a-f]*[2367], 0x[0-9a-f]+, 0x0,"))))
                << hints.toStdString();
        }
        // The loop passes silently over a play-out window that was not reported, so the number of
        // lines is checked too.
        EXPECT_EQ(lines.filter(QStringLiteral("playout ")).size(), 2);
        ASSERT_TRUE(mainRect.isValid());

        // A picture of the display: the main window is drawn at its place.
        const QString shot = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-xvfb-%1.png").arg(c.language);
        // The pictures are named by language, so the second round does not overwrite the first
        // one's.
        QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral(QM_XSHOT), {shot});
        ASSERT_TRUE(grab.waitForFinished(20000));
        EXPECT_EQ(grab.exitCode(), 0);
        const QImage img(shot);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(1920, 1080));
        // Every third pixel in both directions is sampled. A bare, evenly coloured background
        // gives too few colours, and a main window wholly outside the picture gives none.
        QSet<QRgb> colours;
        const QRect inside = mainRect.intersected(img.rect());
        for (int y = inside.top(); y <= inside.bottom(); y += 3)
            for (int xx = inside.left(); xx <= inside.right(); xx += 3)
                colours.insert(img.pixel(xx, y));
        EXPECT_GT(colours.size(), 8) << "the main window's place shows no window";

        // SIGTERM: the shut-down that asks nothing, writing the configuration.
        qmplay.terminate();
        // The configuration may be read only after the process has ended. A program simply killed
        // by SIGTERM would report CrashExit instead of NormalExit.
        ASSERT_TRUE(qmplay.waitForFinished(15000));
        EXPECT_EQ(qmplay.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qmplay.exitCode(), 0);
        const QByteArray cfgAfter = test::readFile(folder + QStringLiteral("qmconfig.cfg"));
        EXPECT_NE(cfgAfter, cfgBefore);
        // Resets the test process's state before parsing, as both rounds read a configuration in
        // the same process.
        ctx().reset();
        ASSERT_TRUE(QM_Config_ReadBytes(cfgAfter, QStringLiteral("qmconfig.cfg")));
        EXPECT_EQ(layout().Screen_Count, 2);
        EXPECT_EQ(cfg().Screen_Rec[1].File1, doc);
        // Columns count from 1: the width is in 140 to 144 and the height in 145 to 149, as
        // screensConfig lays them out.
        EXPECT_EQ(col::num(cfg().OptionString, 140, 5), mainRect.width());
        EXPECT_EQ(col::num(cfg().OptionString, 145, 5), mainRect.height());
        const QString info1 = cfg().Screen_Rec[1].ScreenInfo;
        // The screen's text holds x, y, width and height in six columns each, so the width begins
        // at 1 + 2 * 6 = 13.
        EXPECT_EQ(col::num(info1, 1, 6), Screen1.x());
        EXPECT_EQ(col::num(info1, 13, 6), Screen1.width());
    }
}
