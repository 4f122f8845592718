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
#include "system/tests/ptypeer.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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
    // The program started on one screen; `variant` in its customer-variant
    // file; config: the main configuration (empty: the screen alone); more:
    // what the test puts into the folder and the environment before the start.
    void start(int variant, const QByteArray &config = {}, const std::function<void()> &more = {})
    {
        prepare();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    config.isEmpty() ? test::screensConfig({Screen1}, MainPlace) : config));
        if (variant != 0) {
            QString code(40, u' ');
            col::put(code, 11, 2, col::digits(variant, 2));
            ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmname.cfg"),
                                        (test::quoted(QStringLiteral("QMPLAY")) + QStringLiteral("\r\n") +
                                         test::quoted(code) + u',' + test::quoted(QString()) + QStringLiteral("\r\n"))
                                            .toLatin1()));
        }
        env.insert(QStringLiteral("QM_TEST_LOG"), folder + QStringLiteral("log.txt"));
        if (more)
            more();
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

// A serial device on a USB adapter (a link under a by-id folder of the test's
// own): chosen in the settings as JOB1's port, it is the device that opens
// when the screens play. It sends without a pause at 2,400 baud, and the
// play-out goes on changing pages and the program answers; pulled out in
// the middle of a read it is reported once, and the play goes on.
TEST_F(QmplaySystemMenu, AUsbSerialDeviceChosenInTheSettingsOpensAndNeverHoldsThePlay)
{
    test::PtyPeer adapterA, adapterB;
    ASSERT_TRUE(adapterA.ok() && adapterB.ok());
    const speed_t untouched = adapterA.speed();
    ASSERT_NE(untouched, speed_t(B2400));
    // The main configuration: the hardware link on, JOB1 in use every second
    // on COM2 at 2,400 baud; the screen's document two pages of a second each,
    // red and green.
    QList<QByteArray> config = test::screensConfig({Screen1}, MainPlace).split('\n');
    QString mode(300, u' ');
    col::put(mode, 200, 9, QStringLiteral("101020001"));
    config[1] = test::quoted(mode).toLatin1() + ",\"\"\r";
    config[7] = test::quoted(QStringLiteral("Noname.zpp")).toLatin1() + ",\"\",\"\"\r";
    ScreenLayout doc = test::fullScreenPages(Screen1.size(), 2, 1);
    for (int p : {1, 2}) {
        const QString colour = p == 1 ? QStringLiteral("000000FF") : QStringLiteral("0000FF00");
        setColumns(doc.page(p).WinInfo(0), 16, 8, colour);
        ItemTexts &item = doc.page(p).item(itemSlot(0, 0));
        setColumns(item.FileInfo, 1, 2, QStringLiteral("01"));
        setColumns(item.FileInfo, 4, 8, colour);
    }
    start(0, config.join('\n'), [&] {
        const QString byId = folder + QStringLiteral("serial/by-id/");
        ASSERT_TRUE(QDir().mkpath(byId) && QDir().mkpath(folder + QStringLiteral("sys/class/tty")));
        ASSERT_TRUE(QFile::link(adapterA.path(), byId + QStringLiteral("usb-Test_Adapter_A-if00")));
        ASSERT_TRUE(QFile::link(adapterB.path(), byId + QStringLiteral("usb-Test_Adapter_B-if00")));
        env.insert(QStringLiteral("QM_SERIAL_BYID"), byId);
        env.insert(QStringLiteral("QM_SYSFS_ROOT"), folder + QStringLiteral("sys"));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("Noname.zpp"), test::documentBytes(doc, Screen1.size())));
    });
    if (HasFatalFailure())
        return;
    const auto keys = [&](const QStringList &k) {
        QProcess xdo;
        xdo.setProcessEnvironment(env);
        xdo.start(xdotool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200")} + k);
        EXPECT_TRUE(xdo.waitForFinished(20000) && xdo.exitCode() == 0) << "xdotool failed";
    };

    // The settings' function tab: JOB1's port list offers the adapters as
    // COM1 and COM2; COM2 (adapter B) is chosen again.
    systemEntry(7);
    Lines s = windowState(QStringLiteral("QM_Sys"), true);
    const auto functionTab = find(s, {QStringLiteral("tab"), QStringLiteral("SSTabMode"), QStringLiteral("1")});
    ASSERT_TRUE(functionTab) << text(s).toStdString() << log();
    clickAt(rectAt(*functionTab, 4).center());
    s = waitForState([](const Lines &l) {
        const auto c = find(l, {QStringLiteral("control"), QStringLiteral("ComboMode_2"), QStringLiteral("1")});
        return c && c->value(8) == QStringLiteral("COM2");
    });
    press(s, QStringLiteral("ComboMode_2"));
    keys({QStringLiteral("Return")});
    const QString ini = folder + QStringLiteral("qmplay.ini");
    ASSERT_TRUE(test::waitFor([&] { return test::readFile(ini).contains("usb-Test_Adapter_B-if00"); }, 20000))
        << "the choice of the adapter was not kept: " << test::readFile(ini).toStdString();
    press(s, QStringLiteral("SSCmdOk_0"));
    windowState(QStringLiteral("QM_Sys"), false);

    // The device sends without a pause; the screens play out (F9).
    adapterB.stream(4);
    // (The main window's caption ends with its document's name.)
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("F9")}, QStringLiteral(".*Noname\\.zpp")));
    ASSERT_TRUE(test::waitFor([&] { return adapterB.speed() == speed_t(B2400); }, 30000))
        << "the adapter chosen was not opened at 2,400 baud\n" << log();
    EXPECT_EQ(adapterA.speed(), untouched) << "the other adapter was opened";

    // Pictures until the pages have changed `want` times (within a minute,
    // however loaded the machine): the pages go on changing, and the
    // program answers each time.
    const auto changes = [&](int want, const char *name) {
        int n = 0;
        QRgb last = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; n < want && clock.elapsed() < 60000; ++i) {
            const QImage img = shot(name);
            const QRgb c = img.isNull() ? 0 : at(img, Screen1.center());
            n += i > 0 && c != last;
            last = c;
            EXPECT_FALSE(state().isEmpty()) << "the program did not answer";
            QThread::msleep(250);
        }
        return n;
    };
    EXPECT_GE(changes(3, "QmplaySystemMenu.serialflood.png"), 3) << "the play-out stood still";

    // Pulled out during a read: one message, and the play goes on.
    adapterB.hangUp();
    const QString gone = QStringLiteral("The serial device of JOB1");
    const auto reports = [&] { return QString::fromStdString(log()).count(gone); };
    ASSERT_TRUE(test::waitFor([&] { return reports() >= 1; }, 20000)) << log();
    EXPECT_GE(changes(2, "QmplaySystemMenu.serialgone.png"), 2) << "the play-out stood still";
    EXPECT_EQ(reports(), 1) << log();
    EXPECT_EQ(qmplay.state(), QProcess::Running);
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
