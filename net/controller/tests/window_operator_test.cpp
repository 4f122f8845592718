// The controller window as the operator meets it, part three: the real
// qmnetctl on a virtual X display of the test's own, real receivers beside
// it, the mouse moved by xdotool onto the places the program reports. The
// timed distribution counts down in the task grid and marks a task that
// cannot run, the clock and the status bar show what goes on, the current
// task's row is marked, the task tool bar's first button opens the task
// panel (its "start" label beside its picker) and no tab reaches under the
// status bar; the first send carries the document as stored; the screen view stops on its own button and a send ends it
// first; the play-out windows come at their screens' places, and the help
// menu and the status bar open the about box, the update and the log
// manager.
#include "admin/tests/userfile.h"
#include "layout/docfile.h"
#include "net/controller/netcfg.h"
#include "net/controller/tests/window_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock.
[[maybe_unused]] const bool kBlockChild =
    qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

struct OperatorWindow : ControllerOnDisplay {
    QString stateText() const { return QString::fromUtf8(readAll(state)).trimmed(); }
    QRect place(const QString &name) const { return test::rectAt(line(name), 1); }
    QString rest(const QString &name) const { return line(name).mid(1).join(u' '); }
    void clickOn(const QString &name, double fx = 0.5)
    {
        ASSERT_TRUE(waitFor([&] { return line(name).size() == 5; }, 20000))
            << "no place reported for " << name.toStdString();
        const QRect r = place(name);
        ASSERT_TRUE(test::clickAt(xdotool, env, QPoint(r.x() + int(r.width() * fx), r.center().y())))
            << name.toStdString();
    }
    void toTab(int tab)
    {
        clickOn(QStringLiteral("SSTabMode_Tab_%1_Head").arg(tab));
        ASSERT_TRUE(waitFor([&] { return stateText().startsWith(QStringLiteral("tab %1 ").arg(tab)); }, 20000))
            << stateText().toStdString();
    }
    // A menu bar title pressed and let go a moment later: its menu opens;
    // then its item.
    void menuItem(const QString &title, const QString &item)
    {
        ASSERT_TRUE(waitFor([&] { return line(title).size() == 5; }, 20000)) << title.toStdString();
        const QPoint p = place(title).center();
        test::runTool(xdotool, {s("mousemove"), s("--sync"), QString::number(p.x()), QString::number(p.y()),
                                s("mousedown"), s("1"), s("sleep"), s("0.3"), s("mouseup"), s("1")}, env);
        clickOn(item);
    }
    // Every named control that the report shows on tab `tab` lies inside
    // the tab's page, above the status bar.
    void expectAboveTheStatusBar(int tab, const QStringList &names)
    {
        ASSERT_TRUE(waitFor([&] { return line(QStringLiteral("SSTabMode_Tab_%1").arg(tab)).size() == 5; }, 20000));
        const QRect page = place(QStringLiteral("SSTabMode_Tab_%1").arg(tab));
        const QRect bar = place(s("StatusBarList"));
        ASSERT_TRUE(page.isValid() && bar.isValid());
        EXPECT_LE(page.y() + page.height(), bar.y()) << "tab " << tab;
        for (const QString &name : names) {
            const QRect r = place(name);
            if (!r.isValid())
                continue; // not shown on this tab
            EXPECT_LE(r.y() + r.height(), page.y() + page.height()) << name.toStdString() << " on tab " << tab;
            EXPECT_LE(r.y() + r.height(), bar.y()) << name.toStdString() << " on tab " << tab;
        }
    }
    // Log lines in red with no text.
    int emptyRedLines() const
    {
        int n = 0;
        for (const QString &l : logLines())
            n += l.startsWith(s("L2")) && l.mid(2).trimmed().isEmpty() ? 1 : 0;
        return n;
    }
    // The clock label changed `ticks` times (the clock ticks on).
    bool clockTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            const QString before = rest(s("Text_LabTime"));
            if (!waitFor([&] { return rest(s("Text_LabTime")) != before; }, 20000))
                return false;
        }
        return true;
    }
    QImage shot(const char *name) const
    {
        return test::grabDisplay(s(QM_XSHOT), env, s(QM_XVFB_SHOT_DIR "/") + s(name) + s(".png"));
    }
};

const QStringList kTab0 = {s("TreeViewPage_0"), s("NetList_0"), s("ToolbarNet"), s("GridNet"), s("FrameNet_0"),
                           s("TextNet"),        s("SspNet"),    s("LabNet_0"),   s("LabNet_1"), s("PicModeShow_0")};
const QStringList kTab1 = {s("TreeViewPage_1"), s("NetList_1"), s("ToolbarLook"), s("PicLook")};
const QStringList kTab3 = {s("ToolbarLog"), s("TextLook_0")};

} // namespace

// Timed distribution switched on with the task tool bar's clock button: the
// timed task counts down in its run cell for well over 20 s, then sends;
// the task without players shows its "X"; meanwhile the clock shows date
// and weekday, the timed indicator blinks, the show button opens and closes
// the task panel, and every tab ends above the status bar. The run's
// heading names the screen and its totals stay in the status bar.
TEST_F(OperatorWindow, ATimedTaskCountsDownAndARefusedRowShowsItsMark)
{
    mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    rx[0]->start();
    ASSERT_FALSE(HasFatalFailure());
    writeController(0, s("pw"));
    ASSERT_FALSE(HasFatalFailure());
    // Task 1 to the first receiver every day, 50 s from now; task 2 has no
    // player.
    QDateTime due = QDateTime::currentDateTime().addSecs(50);
    if (due.date() != QDate::currentDate()) // never across midnight
        QThread::sleep(55), due = QDateTime::currentDateTime().addSecs(50);
    netctl::NetTask timed = documentTask(doc, s("0010100"));
    netctl::Task_SetCol(timed, netctl::task_col::Status, QString(QChar::fromLatin1(netctl::Task_StatusTimed)));
    netctl::Task_SetCol(timed, netctl::task_col::Date, QString());
    netctl::Task_SetCol(timed, netctl::task_col::Time, due.toString(s("HH:mm:ss")));
    netctl::NetTask nobody = documentTask(doc, s("000"));
    netctl::Task_SetCol(nobody, netctl::task_col::Name, s("Nobody"));
    writeTasks({timed, nobody});
    ASSERT_FALSE(HasFatalFailure());
    startOnDisplay(s("none"));
    ASSERT_FALSE(HasFatalFailure());

    // The current task's row is the grid's marked row.
    EXPECT_EQ(rest(s("GridNet_Marked")), s("1"));

    // The clock: date, time and the weekday.
    const QDate today = QDate::currentDate();
    EXPECT_TRUE(waitFor([&] { return rest(s("Text_LabTime")).endsWith(QLocale().toString(today, s("ddd"))); }, 20000))
        << rest(s("Text_LabTime")).toStdString();
    EXPECT_TRUE(rest(s("Text_LabTime")).contains(QString::number(today.year())));

    // Timed distribution on: the refused row's mark, then the countdown.
    clickOn(s("ToolbarNet_5_Button"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitFor([this] { return stateText().contains(s(" timed 1 ")); }, 20000)) << stateText().toStdString();
    EXPECT_TRUE(waitFor([this] { return rest(s("GridNet_Run_2")) == s("X ") + t(2806); }, 20000))
        << rest(s("GridNet_Run_2")).toStdString();
    const QRegularExpression countdown(s("^>(\\d\\d):(\\d\\d)$"));
    auto remaining = [&]() -> int {
        const QRegularExpressionMatch m = countdown.match(rest(s("GridNet_Run_1")));
        return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
    };
    ASSERT_TRUE(waitFor([&] { return remaining() > 0; }, 20000)) << rest(s("GridNet_Run_1")).toStdString();
    QElapsedTimer shown;
    shown.start();
    const int first = remaining();
    ASSERT_GE(first, 25) << "the controller came up too late for the countdown to be watched";

    // The timed indicator blinks beside the clock and in panel 2.
    EXPECT_TRUE(waitFor([this] { return rest(s("Image_ImageTime_1")) == s("4"); }, 20000));
    EXPECT_TRUE(waitFor([this] { return rest(s("Image_StatusBarList_2_Picture")) == s("3"); }, 20000));

    // The show button opens the task panel and closes it again.
    clickOn(s("ToolbarNet_1_Button"));
    EXPECT_TRUE(waitFor([this] { return line(s("PicModeShow_0")).size() == 5; }, 20000)) << "no task panel";
    expectAboveTheStatusBar(0, kTab0);
    // Its "start" label stands beside the start picker, on its line.
    const QRect start = place(s("LabMode_1")), picker = place(s("DTPickerMode_2"));
    EXPECT_LT(std::abs(start.center().y() - picker.center().y()), 4);
    EXPECT_LE(start.right(), picker.left());
    EXPECT_LT(picker.left() - start.right(), 12);
    shot("OperatorWindow.TheTaskPanelOpen");
    clickOn(s("ToolbarNet_1_Button"));
    EXPECT_TRUE(waitFor([this] { return line(s("PicModeShow_0")).isEmpty(); }, 20000)) << "the panel stays";

    // Every tab ends above the status bar, also after a resize.
    for (int tab : {1, 3, 0}) {
        toTab(tab);
        ASSERT_FALSE(HasFatalFailure());
        expectAboveTheStatusBar(tab, tab == 0 ? kTab0 : tab == 1 ? kTab1 : kTab3);
    }
    test::runTool(xdotool, {s("windowsize"), line(s("WinId")).value(1), s("900"), s("560")}, env);
    ASSERT_TRUE(waitFor([this] { return place(s("QM_ZNet")).size() == QSize(900, 560); }, 20000))
        << rest(s("QM_ZNet")).toStdString();
    ASSERT_TRUE(clockTicks(1));
    expectAboveTheStatusBar(0, kTab0);

    // The countdown goes on until the task starts, then it sends.
    int last = first;
    bool rising = false;
    ASSERT_TRUE(waitFor(
        [&] {
            const int r = remaining();
            if (r > last)
                rising = true;
            if (r > 0)
                last = r;
            return r < 0 && !rest(s("GridNet_Run_1")).isEmpty();
        },
        90000))
        << rest(s("GridNet_Run_1")).toStdString();
    const qint64 countedMs = shown.elapsed();
    EXPECT_FALSE(rising) << "the countdown went up";
    EXPECT_GE(countedMs, 20000) << "the countdown showed for " << countedMs << " ms";
    EXPECT_LE(last, 3);
    ASSERT_TRUE(waitLines(t(2823), 1, 90000)) << logText().toStdString();
    EXPECT_TRUE(waitFor([this] { return rest(s("GridNet_Run_1")) == t(2889); }, 20000))
        << rest(s("GridNet_Run_1")).toStdString();
    EXPECT_FALSE(rx[0]->received(s("a.jpg")).isEmpty());
    // The first send after the start carries the document's windows as it
    // stores them, page by page.
    {
        doc::ReadOptions opt;
        opt.productTitle = t(3);
        ScreenLayout stored, sent;
        DocScreenFields fields;
        ASSERT_EQ(doc::readDocumentFile(doc, opt, stored, fields).status, doc::ReadStatus::Ok);
        ASSERT_EQ(doc::readDocumentFile(rx[0]->received(s("show.zpp")), opt, sent, fields).status, doc::ReadStatus::Ok);
        EXPECT_EQ(sent.Page_WinCount, stored.Page_WinCount);
    }
    // The heading names the screen ("1." for screen 1 without a name).
    EXPECT_EQ(count(t(2736)), 1);
    EXPECT_EQ(count(t(1084) + s("(1) 1. ")), 1) << logText().toStdString();
    // The totals stay in panel 1 while the clock ticks on.
    const QString totals = t(2823).trimmed();
    EXPECT_TRUE(waitFor([&] { return rest(s("Text_StatusBarList_1")).contains(totals); }, 20000))
        << rest(s("Text_StatusBarList_1")).toStdString();
    ASSERT_TRUE(clockTicks(3));
    EXPECT_TRUE(rest(s("Text_StatusBarList_1")).contains(totals)) << rest(s("Text_StatusBarList_1")).toStdString();
    EXPECT_LT(place(s("StatusBarList")).height(), 30) << "the status bar holds one line";
    EXPECT_EQ(emptyRedLines(), 0) << logText().toStdString();
    shot("OperatorWindow.ATimedTaskCountsDown");
    endController();
    rx[0]->stop();
}

// The screen view on the remote tab: its "look" button starts it and, pressed
// again, stops it; started again, a send from the distribution tab ends it
// first, says so after its totals and reaches the receiver; no red line is
// empty.
TEST_F(OperatorWindow, TheScreenViewStopsOnItsButtonAndASendEndsIt)
{
    mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    test::VirtualDisplay d1;
    ASSERT_TRUE(d1.start(s("640x480x24"))) << "Xvfb is missing";
    rx[0]->envExtra = {s("DISPLAY=") + d1.display(), s("QT_QPA_PLATFORM=xcb")};
    rx[0]->start();
    ASSERT_FALSE(HasFatalFailure());
    writeController(0, s("pw"));
    writeTasks({documentTask(doc, s("0010100"))});
    {
        // The remote tab ticks the first receiver; one cell, full colour.
        netctl::NetCfg cfg;
        cfg.Net_Setting = QString(400, u' ');
        cfg.Net_Setting.replace(3, 5, s("00000"));
        cfg.Net_TaskFile = s("show.zff");
        cfg.Net_TreeSel[1] = s("0010100");
        cfg.Net_ListMask[1] = s("1");
        ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(cfg, s("[QMPLAY] multimedia display system"),
                                                                        s("NOVK QMPLAY 0008.70"))));
    }
    const QString picture = dir.path() + s("/look.png");
    startOnDisplay(s("none"), {s("QM_TEST_NETLOOK=") + picture});
    ASSERT_FALSE(HasFatalFailure());
    auto frameAfter = [&](const QDateTime &since) {
        return waitFor([&] { return QFileInfo(picture).exists() && QFileInfo(picture).lastModified() > since; },
                       60000);
    };

    toTab(1);
    ASSERT_FALSE(HasFatalFailure());
    clickOn(s("ToolbarLook_1_Button"));
    ASSERT_TRUE(waitFor([this] { return rest(s("Look_RunMode")) == s("69"); }, 20000)) << stateText().toStdString();
    ASSERT_TRUE(frameAfter(QDateTime::fromMSecsSinceEpoch(0))) << "no frame came\n" << logText().toStdString();
    // Its own button stops it.
    clickOn(s("ToolbarLook_1_Button"));
    ASSERT_TRUE(waitFor([this] { return rest(s("Look_RunMode")) == s("0"); }, 20000)) << stateText().toStdString();
    ASSERT_TRUE(clockTicks(2));
    EXPECT_TRUE(rest(s("Look_RunMode")) == s("0")) << "the view started again: " << stateText().toStdString();
    EXPECT_EQ(count(t(2807)), 0) << logText().toStdString();

    // Started again; the send from the distribution tab ends it.
    clickOn(s("ToolbarLook_1_Button"));
    ASSERT_TRUE(waitFor([this] { return rest(s("Look_RunMode")) == s("69"); }, 20000)) << stateText().toStdString();
    ASSERT_TRUE(frameAfter(QDateTime::currentDateTime().addSecs(-1))) << logText().toStdString();
    toTab(0);
    ASSERT_FALSE(HasFatalFailure());
    clickOn(s("ToolbarNet_3_Button"));
    ASSERT_TRUE(waitLines(t(2823), 1, 90000)) << logText().toStdString();
    EXPECT_TRUE(waitFor([this] { return rest(s("Look_RunMode")) == s("0"); }, 20000)) << stateText().toStdString();
    EXPECT_EQ(count(t(1083) + s("1, ") + t(1082) + s("0, ") + t(1084) + s("1")), 1) << logText().toStdString();
    EXPECT_EQ(count(t(34500)), 1) << logText().toStdString();
    EXPECT_TRUE(waitFor([this] { return rest(s("GridNet_Run_1")) == t(2889); }, 20000))
        << rest(s("GridNet_Run_1")).toStdString();
    EXPECT_FALSE(rx[0]->received(s("show.zpp")).isEmpty());
    EXPECT_EQ(emptyRedLines(), 0) << logText().toStdString();
    EXPECT_EQ(count(t(2807)), 0) << logText().toStdString();
    endController();
    rx[0]->stop();
}

// Screen show/exit and screen active from the main tool bar: the play-out
// windows come at their screens' places the first time, as the X server
// has them; the help menu opens the about box, the update and the log
// manager, and the status bar's third panel the about box. The task file
// named in the settings is missing: its message keeps the status bar to
// one line.
TEST_F(OperatorWindow, PlayOutWindowsComeAtTheirPlacesAndTheHelpMenuOpensItsWindows)
{
    const QString xwininfo = QStandardPaths::findExecutable(s("xwininfo"));
    ASSERT_FALSE(xwininfo.isEmpty()) << "xwininfo (x11-utils) is missing";
    // The operator's password, which the start and the log manager ask.
    ASSERT_TRUE(test::writeUsersFile(ctl, s("2468")));
    writeController(0, s("pw"));
    ASSERT_FALSE(HasFatalFailure());
    {
        netctl::NetCfg cfg;
        cfg.Net_Setting = QString(400, u' ');
        cfg.Net_TaskFile = s("gone.zff");
        ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(cfg, s("[QMPLAY] multimedia display system"),
                                                                        s("NOVK QMPLAY 0008.70"))));
    }
    const QList<QRect> screens = {QRect(1200, 0, 160, 96), QRect(1400, 100, 200, 120)};
    ASSERT_TRUE(writeAll(ctl + s("qmconfig.cfg"), test::screensConfig(screens)));
    displayEnv();
    env.insert(s("QM_TEST_NETSTATE"), state);
    launch();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(test::answerPrompt(xdotool, env, s("2468"), {s("Return")}, t(50))) << "no prompt at the start";
    ASSERT_TRUE(waitFor([this] { return line(s("ToolbarMenu_19_Button")).size() == 5 && line(s("Modal")).isEmpty(); },
                        60000))
        << "the controller did not come up: " << rest(s("Modal")).toStdString();
    ASSERT_TRUE(clockTicks(1));
    EXPECT_LT(place(s("StatusBarList")).height(), 30) << rest(s("Text_StatusBarList_1")).toStdString();

    auto xPlace = [&](const QString &id) {
        const QString out = test::runTool(xwininfo, {s("-id"), id}, env);
        auto num = [&out](const char *what) {
            const QRegularExpressionMatch m = QRegularExpression(s(what) + s(":\\s*(-?\\d+)")).match(out);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return QRect(num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"));
    };
    auto atTheirPlaces = [&](const char *what) {
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(what);
            SCOPED_TRACE(n);
            QRect got;
            EXPECT_TRUE(waitFor(
                [&] {
                    const QString id = line(QStringLiteral("Screen_%1_WinId").arg(n)).value(1);
                    got = rest(QStringLiteral("Screen_%1").arg(n)) == s("1") && !id.isEmpty() ? xPlace(id) : QRect();
                    return got == screens[n - 1];
                },
                20000))
                << "X has " << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
        }
    };
    // Show/exit shows them the first time, at their places; again hides them.
    clickOn(s("ToolbarMenu_19_Button"));
    atTheirPlaces("screen show/exit");
    shot("OperatorWindow.PlayOutWindowsComeAtTheirPlaces");
    clickOn(s("ToolbarMenu_19_Button"));
    EXPECT_TRUE(waitFor([this] { return rest(s("Screen_1")) == s("0") && rest(s("Screen_2")) == s("0"); }, 20000));
    clickOn(s("ToolbarMenu_8_Button"));
    atTheirPlaces("screen active");

    // The about box from the help menu, then from the status bar's third
    // panel (its zone starts 100 twips after the panel's left edge).
    menuItem(s("CM_MENU_6_Title"), s("I_HELP_1_Item"));
    ASSERT_TRUE(waitFor([this] { return rest(s("Modal")) == t(301); }, 20000)) << rest(s("Modal")).toStdString();
    test::runTool(xdotool, {s("key"), s("Escape")}, env);
    ASSERT_TRUE(waitFor([this] { return line(s("Modal")).isEmpty(); }, 20000)) << rest(s("Modal")).toStdString();
    const QRect panel3 = place(s("StatusBarList_3"));
    ASSERT_TRUE(panel3.isValid());
    test::runTool(xdotool, {s("mousemove"), s("--sync"), QString::number(panel3.x() + 10),
                            QString::number(panel3.center().y()), s("mousemove"), s("--sync"),
                            QString::number(panel3.x() + 15), QString::number(panel3.center().y()), s("click"), s("1")},
                  env);
    ASSERT_TRUE(waitFor([this] { return rest(s("Modal")) == t(301); }, 20000)) << rest(s("Modal")).toStdString();
    test::runTool(xdotool, {s("key"), s("Escape")}, env);
    ASSERT_TRUE(waitFor([this] { return line(s("Modal")).isEmpty(); }, 20000));

    // The update and the log manager.
    auto shownStarting = [this](const QString &title) {
        for (const QString &l : reportText().split(u'\n'))
            if (l.startsWith(s("Shown ") + title))
                return true;
        return false;
    };
    menuItem(s("CM_MENU_6_Title"), s("I_HELP_5_Item"));
    EXPECT_TRUE(waitFor([&] { return shownStarting(t(1781)); }, 20000)) << reportText().toStdString();
    shot("OperatorWindow.TheUpdateOpens");
    test::runTool(xdotool, {s("key"), s("Escape")}, env);
    menuItem(s("CM_MENU_6_Title"), s("I_HELP_7_Item"));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, s("2468"), {s("Return")}, t(50))) << "no operator check";
    EXPECT_TRUE(waitFor([&] { return shownStarting(t(1551)); }, 20000)) << reportText().toStdString();
    shot("OperatorWindow.TheLogManagerOpens");
    endController();
}
