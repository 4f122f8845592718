// The editor program on a virtual X display opens the windows of its system
// menu under real pointer events (xdotool): the system settings (the main
// window hides, the play-out window shows its frame; Close brings the main
// window back), the screen test (closed from its work menu on the play-out
// window) and, in the LED controller's customer variant, the display
// functions. Each entry asks the operator's password first, answered in the
// prompt as an operator of a fresh installation answers it. Pictures of the
// display are kept in build/Testing/screenshots.
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace qm;

namespace {

const QRect Screen1(QPoint(1300, 100), QSize(400, 300));
const QRect MainPlace(0, 0, 1000, 700);

using test::find;
using test::Lines;
using test::rectAt;
using test::text;

QRgb at(const QImage &img, QPoint p)
{
    return img.pixel(p) | 0xFF000000u;
}

class QmplaySystemMenu : public test::QmplayOnXvfb {
protected:
    // The program started on one screen; `variant` in its customer-variant file.
    void start(int variant)
    {
        prepare();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), test::screensConfig({Screen1}, MainPlace)));
        if (variant != 0) {
            QString code(40, u' ');
            col::put(code, 11, 2, col::digits(variant, 2));
            ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmname.cfg"),
                                        (test::quoted(QStringLiteral("QMPLAY")) + QStringLiteral("\r\n") +
                                         test::quoted(code) + u',' + test::quoted(QString()) + QStringLiteral("\r\n"))
                                            .toLatin1()));
        }
        env.insert(QStringLiteral("QM_TEST_LOG"), folder + QStringLiteral("log.txt"));
        ASSERT_FALSE(launch().isEmpty());
        const Lines s = waitForState([](const Lines &l) { return bool(find(l, {QStringLiteral("menubar")})); });
        ASSERT_TRUE(find(s, {QStringLiteral("main"), QStringLiteral("1")})) << text(s).toStdString();
    }
    void clickAt(const QPoint &p, int button = 1)
    {
        QProcess xdo;
        xdo.setProcessEnvironment(env);
        xdo.start(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
                            QString::number(p.y()), QStringLiteral("click"), QString::number(button)});
        EXPECT_TRUE(xdo.waitForFinished(20000) && xdo.exitCode() == 0) << "xdotool failed";
    }
    // Opens entry `entry` of the system menu from the menu bar.
    void systemEntry(int entry)
    {
        const Lines s = state();
        const auto sys = find(s, {QStringLiteral("menubar"), QStringLiteral("CM_MENU_3")});
        ASSERT_TRUE(sys) << text(s).toStdString();
        clickAt(rectAt(*sys, 2).center());
        const QString name = QStringLiteral("I_SYS_%1").arg(entry);
        const Lines open = waitForState([&](const Lines &l) { return bool(find(l, {QStringLiteral("entry"), name})); });
        const auto e = find(open, {QStringLiteral("entry"), name});
        ASSERT_TRUE(e) << "no system menu\n" << text(open).toStdString();
        ASSERT_EQ(e->mid(2, 2), (QStringList{QStringLiteral("1"), QStringLiteral("1")})) << "shown and enabled";
        clickAt(rectAt(*e, 4).center());
        // The operator check: a fresh installation's user 0 has no password,
        // so the empty prompt is confirmed with Enter.
        ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("Return")}))
            << "no password prompt\n" << log();
    }
    // The state once window `name` is shown (or, with shown false, gone).
    Lines windowState(const QString &name, bool shown)
    {
        return waitForState([&](const Lines &l) {
            return bool(find(l, {QStringLiteral("window"), name})) == shown && find(l, {QStringLiteral("end")});
        });
    }
    // Presses the named button of the shown windows.
    void press(const Lines &s, const QString &control)
    {
        const auto c = find(s, {QStringLiteral("control"), control});
        ASSERT_TRUE(c) << control.toStdString() << "\n" << text(s).toStdString();
        clickAt(rectAt(*c, 4).center());
    }
    // The program's boxes and questions so far (for failure messages).
    std::string log() { return test::readFile(folder + QStringLiteral("log.txt")).toStdString(); }
    QImage shot(const char *name)
    {
        const QImage img = test::grabDisplay(QStringLiteral(QM_XSHOT), env,
                                             QStringLiteral(QM_XVFB_SHOT_DIR "/") + QString::fromLatin1(name));
        EXPECT_FALSE(img.isNull()) << "no picture of the display";
        return img;
    }
};

TEST_F(QmplaySystemMenu, SettingsAndScreenTestOpenAndClose)
{
    start(0);
    if (HasFatalFailure())
        return;

    // The system settings: the main window hides, the screen shows its frame.
    systemEntry(7);
    Lines s = windowState(QStringLiteral("QM_Sys"), true);
    ASSERT_TRUE(find(s, {QStringLiteral("window"), QStringLiteral("QM_Sys")})) << text(s).toStdString() << log();
    EXPECT_TRUE(find(s, {QStringLiteral("title"), QStringLiteral("QM_Sys"), QStringLiteral("System")}))
        << text(s).toStdString();
    EXPECT_TRUE(find(s, {QStringLiteral("main"), QStringLiteral("0")})) << "the main window stays shown";
    const auto out = find(s, {QStringLiteral("playout"), QStringLiteral("1"), QStringLiteral("1")});
    ASSERT_TRUE(out) << text(s).toStdString();
    EXPECT_EQ(rectAt(*out, 3), Screen1);
    QThread::msleep(300);
    const QImage frames = shot("QmplaySystemMenu.settings.png");
    if (!frames.isNull()) {
        EXPECT_EQ(at(frames, Screen1.topLeft() + QPoint(0, Screen1.height() / 3)), qRgb(255, 0, 0));
        EXPECT_EQ(at(frames, Screen1.topLeft() + QPoint(6, 6)), qRgb(0, 0, 128));
    }
    press(s, QStringLiteral("SSCmdOk_0"));
    s = windowState(QStringLiteral("QM_Sys"), false);
    EXPECT_FALSE(find(s, {QStringLiteral("window"), QStringLiteral("QM_Sys")})) << text(s).toStdString();
    s = waitForState([](const Lines &l) { return bool(find(l, {QStringLiteral("main"), QStringLiteral("1")})); });
    EXPECT_TRUE(find(s, {QStringLiteral("main"), QStringLiteral("1")})) << "Close shows the main window again";

    // The screen test: its dialog and the screen's window; closed from the
    // work menu of the play-out window.
    systemEntry(13);
    s = windowState(QStringLiteral("QM_SysTest"), true);
    ASSERT_TRUE(find(s, {QStringLiteral("window"), QStringLiteral("QM_SysTest")})) << text(s).toStdString() << log();
    ASSERT_TRUE(find(s, {QStringLiteral("playout"), QStringLiteral("1"), QStringLiteral("1")}))
        << text(s).toStdString();
    QThread::msleep(300);
    shot("QmplaySystemMenu.screentest.png");
    clickAt(Screen1.center(), 3);
    const Lines menu = waitForState(
        [](const Lines &l) { return bool(find(l, {QStringLiteral("entry"), QStringLiteral("IDD_WORK_5")})); });
    const auto close = find(menu, {QStringLiteral("entry"), QStringLiteral("IDD_WORK_5")});
    ASSERT_TRUE(close) << "no work menu\n" << text(menu).toStdString();
    clickAt(rectAt(*close, 4).center());
    s = windowState(QStringLiteral("QM_SysTest"), false);
    EXPECT_FALSE(find(s, {QStringLiteral("window"), QStringLiteral("QM_SysTest")})) << text(s).toStdString();
    EXPECT_TRUE(qmplay.state() == QProcess::Running);
}

// Return in each box of the screen table validates that box and nothing
// more: the screen count stays as it was (a default button would add a copy
// of the shown screen).
TEST_F(QmplaySystemMenu, ReturnInTheScreenTableAddsNoScreen)
{
    start(0);
    if (HasFatalFailure())
        return;
    systemEntry(7);
    Lines s = windowState(QStringLiteral("QM_Sys"), true);
    ASSERT_TRUE(find(s, {QStringLiteral("window"), QStringLiteral("QM_Sys")})) << text(s).toStdString() << log();
    const auto shown = [](const Lines &l, const QString &name) {
        const auto c = find(l, {QStringLiteral("control"), name});
        return c ? c->mid(8).join(u' ') : QStringLiteral("(none)");
    };
    const auto keys = [&](const QStringList &k) {
        QProcess xdo;
        xdo.setProcessEnvironment(env);
        xdo.start(xdotool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + k);
        EXPECT_TRUE(xdo.waitForFinished(20000) && xdo.exitCode() == 0) << "xdotool failed";
    };
    ASSERT_EQ(shown(s, QStringLiteral("SSpScrNo")).toStdString(), "1/1");
    int marks = 0;
    for (const char *box : {"TextScr", "TextXY_0", "TextXY_1", "TextXY_2", "TextXY_3"}) {
        SCOPED_TRACE(box);
        press(s, QString::fromLatin1(box));
        keys({QStringLiteral("Return")});
        // A mark typed into the name box after it: once the mark shows, the
        // Return before it has been handled. (A pointer moved to where it
        // already is would keep xdotool waiting.)
        if (std::strcmp(box, "TextScr") != 0)
            press(s, QStringLiteral("TextScr"));
        keys({QStringLiteral("End"), QStringLiteral("x")});
        const QString mark(++marks, u'x');
        s = waitForState([&](const Lines &l) { return shown(l, QStringLiteral("TextScr")).endsWith(mark); });
        ASSERT_TRUE(shown(s, QStringLiteral("TextScr")).endsWith(mark)) << text(s).toStdString();
        EXPECT_EQ(shown(s, QStringLiteral("SSpScrNo")).toStdString(), "1/1") << "a screen was added";
    }
    shot("QmplaySystemMenu.returninscreentable.png");
    press(s, QStringLiteral("SSCmdOk_0"));
    s = windowState(QStringLiteral("QM_Sys"), false);
    EXPECT_FALSE(find(s, {QStringLiteral("window"), QStringLiteral("QM_Sys")})) << text(s).toStdString();
}

TEST_F(QmplaySystemMenu, DisplayFunctionsOfTheLedVariantOpenAndClose)
{
    start(18);
    if (HasFatalFailure())
        return;
    systemEntry(14);
    Lines s = windowState(QStringLiteral("QM_SysInfo"), true);
    ASSERT_TRUE(find(s, {QStringLiteral("window"), QStringLiteral("QM_SysInfo")})) << text(s).toStdString() << log();
    EXPECT_TRUE(find(s, {QStringLiteral("title"), QStringLiteral("QM_SysInfo"), QStringLiteral("Screen")}))
        << text(s).toStdString();
    const auto tabs = find(s, {QStringLiteral("control"), QStringLiteral("SSTabInfo")});
    ASSERT_TRUE(tabs) << text(s).toStdString();
    EXPECT_EQ(tabs->value(2), u"1") << "shown";
    QThread::msleep(300);
    const QImage img = shot("QmplaySystemMenu.displayfunctions.png");
    const auto place = find(s, {QStringLiteral("window"), QStringLiteral("QM_SysInfo")});
    if (!img.isNull() && place) {
        // Something is drawn there: the dialog is not one flat colour.
        const QRect r = rectAt(*place, 2) & img.rect();
        ASSERT_FALSE(r.isEmpty());
        const QRgb first = at(img, r.topLeft() + QPoint(r.width() / 2, r.height() / 2));
        bool differs = false;
        for (int y = r.top(); y <= r.bottom() && !differs; y += 4)
            for (int x = r.left(); x <= r.right() && !differs; x += 4)
                differs = at(img, QPoint(x, y)) != first;
        EXPECT_TRUE(differs);
    }
    press(s, QStringLiteral("SSCmdOk_0"));
    s = windowState(QStringLiteral("QM_SysInfo"), false);
    EXPECT_FALSE(find(s, {QStringLiteral("window"), QStringLiteral("QM_SysInfo")})) << text(s).toStdString();
    EXPECT_TRUE(qmplay.state() == QProcess::Running);
}

} // namespace
