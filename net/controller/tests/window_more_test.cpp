// The controller window as the operator drives it, part two: the real
// qmnetctl on a virtual X display of the test's own, real receivers beside
// it, the mouse moved by xdotool onto the tab heads, tool bar buttons and
// menu items the program reports. The remote tab darkens one player and
// monitors two receivers on displays of known colours; the display scale
// re-places the play-out windows; the log tab prints, copies and shows the
// run log.
#include "net/controller/netcfg.h"
#include "net/controller/tests/window_fixture.h"
#include "net/link/commands.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "services/globals.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock.
[[maybe_unused]] const bool kBlockChild =
    qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

// The clipboard child: prints the display's clipboard text (hex of UTF-8).
int clipboardChild()
{
    int argc = 1;
    char name[] = "clipboard";
    char *argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    std::fprintf(stdout, "[%s]\n", text.toUtf8().toHex().constData());
    std::fflush(stdout);
    return 0;
}
[[maybe_unused]] const bool kClipboardChild =
    qEnvironmentVariableIsSet("QM_E2E_READ_CLIPBOARD") && (std::_Exit(clipboardChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

bool near(QRgb a, QRgb b, int by)
{
    return std::abs(qRed(a) - qRed(b)) <= by && std::abs(qGreen(a) - qGreen(b)) <= by &&
           std::abs(qBlue(a) - qBlue(b)) <= by;
}

struct MoreWindow : ControllerOnDisplay {
    // Settings whose remote-control selection ticks the given players
    // ("003" + group and player pairs), with the monitoring columns 4-8.
    void writeRemote(const QString &selection, const QString &look)
    {
        writeController(0, s("pw"));
        writeTasks({documentTask(s("show.zpp"), s("000"))});
        netctl::NetCfg cfg;
        cfg.Net_Setting = QString(400, u' ');
        cfg.Net_Setting.replace(3, look.size(), look);
        cfg.Net_TaskFile = s("show.zff");
        cfg.Net_TreeSel[1] = selection;
        cfg.Net_ListMask[1] = QString(int((selection.size() - 3) / 4), u'1');
        ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(cfg, s("[QMPLAY] multimedia display system"),
                                                                        s("NOVK QMPLAY 0008.70"))));
    }

    QString menuLines() const
    {
        QStringList out;
        for (const QString &l : QString::fromUtf8(readAll(report)).split(u'\n'))
            if (l.contains(s("_Item ")) || l.contains(s("_Title ")))
                out << l;
        return out.join(u'\n');
    }
    QRect place(const QString &name) const { return test::rectAt(line(name), 1); }
    QString stateText() const { return QString::fromUtf8(readAll(state)).trimmed(); }
    // Waits for the reported place of `name`, then clicks at the share
    // (fx, fy) of it.
    void clickOn(const QString &name, double fx = 0.5, double fy = 0.5)
    {
        ASSERT_TRUE(waitFor([&] { return line(name).size() == 5; }, 20000))
            << "no place reported for " << name.toStdString() << "; menus:\n" << menuLines().toStdString();
        const QRect r = place(name);
        ASSERT_TRUE(test::clickAt(xdotool, env, QPoint(r.x() + int(r.width() * fx), r.y() + int(r.height() * fy))))
            << name.toStdString();
    }
    // The pointer moved onto the middle of `name` until the program reports
    // `shows`, an entry of the submenu that opens so; on a busy display a
    // first move can come before the menu takes the pointer, so the pointer
    // leaves and comes back while the report does not have it.
    void hoverOn(const QString &name, const QString &shows)
    {
        ASSERT_TRUE(waitFor([&] { return line(name).size() == 5; }, 20000))
            << "no place reported for " << name.toStdString() << "; menus:\n" << menuLines().toStdString();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const QPoint p = place(name).center();
            test::runTool(xdotool,
                          {s("mousemove"), s("--sync"), QString::number(p.x() - 2), QString::number(p.y()),
                           s("mousemove"), s("--sync"), QString::number(p.x()), QString::number(p.y())},
                          env);
            if (waitFor([&] { return line(shows).size() == 5; }, 5000))
                return;
        }
        FAIL() << shows.toStdString() << " did not show; menus:\n" << menuLines().toStdString();
    }
    // A menu bar title pressed and let go a moment later until its menu
    // shows `shows` (a press that the busy display lost is pressed again).
    void openMenu(const QString &title, const QString &shows)
    {
        ASSERT_TRUE(waitFor([&] { return line(title).size() == 5; }, 20000)) << title.toStdString();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const QPoint p = place(title).center();
            test::runTool(xdotool,
                          {s("mousemove"), s("--sync"), QString::number(p.x()), QString::number(p.y()),
                           s("mousedown"), s("1"), s("sleep"), s("0.3"), s("mouseup"), s("1")},
                          env);
            if (waitFor([&] { return line(shows).size() == 5; }, 5000))
                return;
            // A menu that opened without its entry's report is closed first.
            if (menuLines().contains(s("_Item ")))
                test::runTool(xdotool, {s("key"), s("Escape")}, env);
            waitFor([this] { return !menuLines().contains(s("_Item ")); }, 5000);
        }
        FAIL() << title.toStdString() << " did not open; menus:\n" << menuLines().toStdString();
    }
    void toTab(int tab)
    {
        clickOn(QStringLiteral("SSTabMode_Tab_%1_Head").arg(tab));
        ASSERT_TRUE(waitFor([&] { return stateText().startsWith(QStringLiteral("tab %1 ").arg(tab)); }, 20000))
            << stateText().toStdString();
    }
    // The display's clipboard, read by a Qt client of the display.
    QString clipboard() const
    {
        QProcess p;
        QProcessEnvironment e = x.environment();
        e.insert(s("QM_E2E_READ_CLIPBOARD"), s("1"));
        p.setProcessEnvironment(e);
        p.start(QCoreApplication::applicationFilePath(), {});
        if (!p.waitForFinished(30000))
            return s("<no answer>");
        const QByteArray out = p.readAllStandardOutput().trimmed();
        if (!out.startsWith('[') || !out.endsWith(']'))
            return s("<no clipboard>");
        return QString::fromUtf8(QByteArray::fromHex(out.mid(1, out.size() - 2)));
    }
    QImage shot(const char *name) const
    {
        return test::grabDisplay(s(QM_XSHOT), env, s(QM_XVFB_SHOT_DIR "/") + s(name) + s(".png"));
    }
};

} // namespace

// Dark from the remote tab's tool bar to the one ticked player of two: its
// block of lines in the log, the command in its receiver's play-control
// block and in nobody else's.
TEST_F(MoreWindow, DarkFromTheRemoteTabReachesTheOneTickedPlayer)
{
    rx[0]->start();
    rx[1]->start();
    ASSERT_FALSE(HasFatalFailure());
    writeRemote(s("0010101"), s("00000")); // group 1, its second player
    ASSERT_FALSE(HasFatalFailure());
    startOnDisplay(s("none"));
    ASSERT_FALSE(HasFatalFailure());
    toTab(1);
    ASSERT_FALSE(HasFatalFailure());
    // Button 7's left part is the command, its right part the arrow.
    clickOn(s("ToolbarLook_7_Button"), 0.25);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitLines(t(1083), 1, 60000)) << logText().toStdString();
    // The block's rule is written after its sum.
    ASSERT_TRUE(waitLines(QString(68, u'='), 1, 60000)) << logText().toStdString();
    const QString caption = u'[' + net::NetCmd_Label(3) + u']';
    EXPECT_EQ(count(caption + u' ' + t(1078)), 1) << logText().toStdString();
    EXPECT_EQ(count(caption + s(" X ")), 0);
    EXPECT_EQ(count(t(1084) + s("1, ") + t(1083) + s("1, ") + t(1082) + s("0")), 1) << logText().toStdString();
    // The block, from its head to its rule: the ticked player's lines
    // between them, nobody else's, its last one the command's success.
    const QStringList lines = logLines();
    const auto head = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(t(2736)); });
    const auto rule = std::find_if(head, lines.end(), [](const QString &l) { return l.contains(QString(68, u'=')); });
    ASSERT_TRUE(head != lines.end() && rule != lines.end() && rule - head >= 3) << logText().toStdString();
    for (auto l = head + 1; l < rule - 1; ++l)
        EXPECT_TRUE(l->contains(s(" 01.01-02 Screen2 "))) << l->toStdString();
    EXPECT_TRUE((rule - 2)->contains(caption + u' ' + t(1078))) << (rule - 2)->toStdString();

    const QByteArray block = rx[1]->takeBlock();
    ASSERT_GT(block.size(), netblock::Count);
    EXPECT_EQ(uint8_t(block[netblock::State]), 21);
    EXPECT_EQ(uint8_t(block[netblock::Kind]), 1);
    EXPECT_EQ(uint8_t(block[netblock::Code]), 3);
    EXPECT_EQ(uint8_t(block[netblock::Screen]), 1);
    const QByteArray other = rx[0]->takeBlock();
    EXPECT_FALSE(other.size() > netblock::State && uint8_t(other[netblock::State]) == 21) << "the unticked player got it";
    endController();
}

// Monitoring from the remote tab's tool bar, 4 cells: the two receivers'
// displays (roots of known colours) stand in their cells of the window's
// monitoring picture on the screenshot.
TEST_F(MoreWindow, MonitoringFromTheRemoteTabShowsBothDisplaysInTheirCells)
{
    const QString xsetroot = QStandardPaths::findExecutable(s("xsetroot"));
    ASSERT_FALSE(xsetroot.isEmpty()) << "xsetroot (x11-xserver-utils) is missing";
    test::VirtualDisplay d1, d2;
    ASSERT_TRUE(d1.start(s("640x480x24"))) << "Xvfb is missing";
    ASSERT_TRUE(d2.start(s("640x480x24"))) << "Xvfb is missing";
    for (auto [r, d] : {std::pair{rx[0].get(), &d1}, std::pair{rx[1].get(), &d2}}) {
        r->envExtra = {s("DISPLAY=") + d->display(), s("QT_QPA_PLATFORM=xcb")};
        r->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    // Painted while the receivers hold their displays (a display whose last
    // client leaves resets its root).
    const QColor c1(200, 40, 40), c2(40, 160, 220);
    for (const auto &[d, c] : {std::pair{&d1, c1}, std::pair{&d2, c2}})
        ASSERT_EQ(QProcess::execute(xsetroot, {s("-display"), d->display(), s("-solid"), c.name()}), 0);
    writeRemote(s("00201000101"), s("00100")); // 4 cells, full colour, 100 %
    ASSERT_FALSE(HasFatalFailure());
    startOnDisplay(s("none"));
    ASSERT_FALSE(HasFatalFailure());
    toTab(1);
    ASSERT_FALSE(HasFatalFailure());
    clickOn(s("ToolbarLook_1_Button"));
    ASSERT_FALSE(HasFatalFailure());

    // Near each cell's top-left corner (the receiver's own window may stand
    // in the middle of its display); the cells are the picture's quarters.
    QImage img;
    QRect pic;
    auto at = [&pic](double fx, double fy) {
        return QPoint(pic.x() + int(pic.width() * fx), pic.y() + int(pic.height() * fy));
    };
    const bool seen = waitFor(
        [&] {
            pic = place(s("PicLook"));
            img = shot("MoreWindow.MonitoringFromTheRemoteTab");
            return !img.isNull() && pic.isValid() && near(img.pixel(at(0.03, 0.03)), c1.rgb(), 10) &&
                   near(img.pixel(at(0.53, 0.03)), c2.rgb(), 10);
        },
        90000);
    ASSERT_TRUE(seen) << logText().toStdString()
                      << (img.isNull() ? std::string("no screenshot")
                                       : QColor(img.pixel(at(0.03, 0.03))).name().toStdString() + " " +
                                             QColor(img.pixel(at(0.53, 0.03))).name().toStdString());
    EXPECT_FALSE(near(img.pixel(at(0.25, 0.75)), c1.rgb(), 10)) << "nobody in the third cell";
    EXPECT_FALSE(near(img.pixel(at(0.25, 0.75)), c2.rgb(), 10));
    clickOn(s("ToolbarLook_3_Button"), 0.25); // stop
    endController();
    for (size_t i : {0u, 1u})
        rx[i]->stop();
}

// The display scale from the menu bar (screen operations, show scale): at
// 65 % each play-out window stands at its screen's place, 0.65 of its size,
// as the X server has it; at 100 % it is whole again.
TEST_F(MoreWindow, TheDisplayScaleReplacesThePlayOutWindows)
{
    const QString xwininfo = QStandardPaths::findExecutable(s("xwininfo"));
    ASSERT_FALSE(xwininfo.isEmpty()) << "xwininfo (x11-utils) is missing";
    writeController(0, s("pw"));
    writeTasks({documentTask(s("show.zpp"), s("000"))});
    ASSERT_FALSE(HasFatalFailure());
    const QList<QRect> screens = {QRect(1200, 0, 160, 96), QRect(1400, 100, 200, 120)};
    ASSERT_TRUE(writeAll(ctl + s("qmconfig.cfg"), test::screensConfig(screens)));
    startOnDisplay(s("screens"));
    ASSERT_FALSE(HasFatalFailure());
    choose();
    ASSERT_TRUE(waitFor([this] { return line(s("Screen_1")).value(1) == s("1") && line(s("Screen_2")).value(1) == s("1"); },
                        20000));
    // The play-out windows are not placed yet and may cover the menu bar:
    // the window moves out of their way.
    test::runTool(xdotool, {s("windowmove"), line(s("WinId")).value(1), s("600"), s("400")}, env);
    ASSERT_TRUE(waitFor([this] { return place(s("QM_ZNet")).topLeft() == QPoint(600, 400); }, 20000))
        << line(s("QM_ZNet")).join(u' ').toStdString();
    // What the X server says of window id: its place on the root.
    auto xPlace = [&](const QString &id) {
        const QString out = test::runTool(xwininfo, {s("-id"), id}, env);
        auto num = [&out](const char *what) {
            const QRegularExpressionMatch m = QRegularExpression(s(what) + s(":\\s*(-?\\d+)")).match(out);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return QRect(num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"));
    };
    struct Case {
        int item; // of the scale menu
        double zoom;
    };
    for (const Case c : {Case{2, 0.65}, Case{0, 1.0}}) {
        SCOPED_TRACE(c.item);
        // The last round's menus closed, as the report says.
        ASSERT_TRUE(waitFor([this] { return !menuLines().contains(s("_Item ")); }, 20000)) << menuLines().toStdString();
        const QString scale = QStringLiteral("IDD_EDIT_Play_Scale_%1_Item").arg(c.item);
        openMenu(s("CM_MENU_1_Title"), s("IDD_EDIT_7_Item"));
        ASSERT_FALSE(HasFatalFailure());
        hoverOn(s("IDD_EDIT_7_Item"), s("IDD_EDIT_Play_6_Item"));
        ASSERT_FALSE(HasFatalFailure());
        hoverOn(s("IDD_EDIT_Play_6_Item"), scale);
        ASSERT_FALSE(HasFatalFailure());
        clickOn(scale);
        ASSERT_FALSE(HasFatalFailure());
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            const QRect &sc = screens[n - 1];
            const QRect want(sc.topLeft(), QSize(int(sc.width() * c.zoom), int(sc.height() * c.zoom)));
            QRect got;
            EXPECT_TRUE(waitFor(
                [&] {
                    const QString id = line(QStringLiteral("Screen_%1_WinId").arg(n)).value(1);
                    got = id.isEmpty() ? QRect() : xPlace(id);
                    return got == want;
                },
                20000))
                << "X has " << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
        }
    }
    shot("MoreWindow.TheDisplayScale");
    endController();
}

// The log tab: print into a PDF, copy, and the same on the run log while it
// is shown.
TEST_F(MoreWindow, TheLogTabPrintsCopiesAndShowsTheRunLog)
{
    const QString pdftotext = s(QM_PDFTOTEXT_FILE);
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is missing";
    rx[0]->start();
    ASSERT_FALSE(HasFatalFailure());
    writeRemote(s("0010100"), s("00000"));
    ASSERT_FALSE(HasFatalFailure());
    const QString pdf = dir.path() + s("/log.pdf");
    // The controller's run log of the year, a line of an earlier run in it.
    ASSERT_TRUE(QDir().mkpath(ctl + s("qmdata")));
    const QString runLine = s("(08:00:00) an earlier start of the controller");
    ASSERT_TRUE(writeAll(ctl + s("qmdata/") + Sys_RunLogName(4) + QString::number(QDate::currentDate().year()) +
                             s(".txt"),
                         runLine.toLatin1() + "\r\n"));
    startOnDisplay(s("look:13"), {s("QM_TEST_PRINT_PDF=") + pdf});
    ASSERT_FALSE(HasFatalFailure());
    choose(); // dark: a block of log lines
    ASSERT_TRUE(waitLines(t(1083), 1, 60000)) << logText().toStdString();
    ASSERT_TRUE(waitLines(QString(68, u'='), 1, 60000)) << logText().toStdString(); // the block's end
    const QString summary = t(1084) + s("1, ") + t(1083) + s("1, ") + t(1082) + s("0");
    toTab(3);
    ASSERT_FALSE(HasFatalFailure());

    auto printed = [&] {
        QFile::remove(pdf);
        clickOn(s("ToolbarLog_5_Button"));
        if (!waitFor([&] { return QFileInfo(pdf).size() > 0; }, 20000))
            return s("<no pdf>");
        QString text;
        waitFor(
            [&] {
                text = test::runTool(pdftotext, {pdf, s("-")}, env);
                return !text.isEmpty();
            },
            10000);
        return text.simplified();
    };
    auto copied = [&] {
        clickOn(s("ToolbarLog_6_Button"));
        QString text;
        waitFor(
            [&] {
                text = clipboard();
                return !text.startsWith(u'<');
            },
            10000);
        return text.simplified();
    };
    struct Case {
        const char *what;
        QString holds, lacks;
    };
    const Case cases[] = {{"live log", summary, runLine}, {"run log", runLine, summary}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (QByteArray(c.what) == "run log") {
            clickOn(s("ToolbarLog_7_Button"));
            ASSERT_TRUE(waitFor([&] { return line(s("TextLook_1")).size() == 5; }, 20000)) << "the run log box is not shown";
            ASSERT_TRUE(line(s("Modal")).isEmpty()) << line(s("Modal")).join(u' ').toStdString();
        }
        const QString p = printed(), k = copied();
        EXPECT_TRUE(p.contains(c.holds.simplified())) << p.toStdString();
        EXPECT_FALSE(p.contains(c.lacks.simplified())) << p.toStdString();
        EXPECT_TRUE(k.contains(c.holds.simplified())) << k.toStdString();
        EXPECT_FALSE(k.contains(c.lacks.simplified())) << k.toStdString();
    }
    shot("MoreWindow.TheLogTab");
    endController();
}
