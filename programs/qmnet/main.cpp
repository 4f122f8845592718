// qmnet, the network controller (program file "qmnetctl"): work mode 4, the main window loaded hidden
// as the engine, the controller's load and exit around it, and its window
// QM_ZNet. One instance per user session: a second start shows text 2890
// for a second and ends.
//
// Test switches:
// - QM_NET_READY <file>: "ready" is written into it once the load is done.
// - QM_TEST_NETCHOICE "choice,choice,...": each SIGUSR1 carries out the next
//   choice (the last one again when they run out): "net:n" the distribution
//   menu's item n (1 test, 2 send, 3 stop, 4 timed on/off), "tool:n" the
//   task tool bar's button n, "look:n" the remote-control choice n, "exit"
//   the exit with its questions, "close" what the close box asks for, "min"
//   the window minimised, "screens" every
//   screen's play-out window shown, "lang:n" the language switch to language n.
// - QM_TEST_NETSTATE <file>: after each choice and each clock tick the file (whole) says
//   "tab <Net_Tab> timed <Net_TimedOn> tasks <Net_TaskCount> cur <Net_TaskCur> modified <Net_TaskModified>".
// - QM_TEST_NETLOG <file>: every log line ("L<colour> <line>") and every
//   text of the task grid's run cell ("G<row> <text>") so far, one a line;
//   the colour 0 black, 1 green, 2 red, 3 blue.
// - QM_STARTUP_REPORT <file>: once the load is done, and again after each
//   choice and each clock tick, each visible control of the window, one a
//   line: "<name> <left> <top> <width> <height>" on the desktop (the first
//   line the window itself, its client area), each tool bar button by its
//   name ("ToolbarNet_13"), each tree node on screen ("TreeViewPage_0_p001000")
//   with its tick ("TreeViewPage_0_p001000_Tick 1"), the texts of the clock,
//   the status panels and the monitoring label ("Text_LabTime <text>"), the
//   pictures shown by number ("Image_ImageTime_0 2"), the task grid's texts
//   ("GridNet_Cell_<task>_<column> <text>") and rows; then "Screen_<n> <1 shown or
//   0>" per screen, "Tab_<n> <caption>", "Title <title>", "Look_RunMode <n>"
//   (the screen view: 0 off, 69 or 70 on), "WinId <id>", while a message box
//   or dialog asks, "Modal <its title>" and the places of its controls
//   (net/link/dialogplaces.h), and "Shown <title>" for each window shown with
//   a title; then the places of tool
//   bar buttons, tab heads, menu titles and open menus' items
//   (net/controller/clickplaces.h).

#include "admin/about.h"
#include "admin/about_install.h"
#include "admin/playlog_ui.h"
#include "admin/update.h"
#include "admin/update_ctl.h"
#include "admin/update_install.h"
#include "admin/updatewin.h"
#include "admin/userswin.h"
#include "layout/layoutmodel.h"
#include "mainwin/endsignals.h"
#include "mainwin/menus.h"
#include "mainwin/mainwindow.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol_ui.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "mainwin/variant.h"
#include "net/controller/clickplaces.h"
#include "net/controller/ctlstate.h"
#include "net/controller/linkhooks.h"
#include "net/controller/netwin.h"
#include "net/controller/lookgrid.h"
#include "net/controller/menus.h"
#include "net/controller/placement.h"
#include "net/controller/remote.h"
#include "net/controller/run.h"
#include "net/controller/schedule.h"
#include "net/controller/startstop.h"
#include "net/controller/status.h"
#include "net/controller/statusbar_ui.h"
#include "net/controller/captions.h"
#include "net/controller/taskops.h"
#include "net/link/dialogplaces.h"
#include "net/link/handshake.h"
#include "net/link/netlog.h"
#include "net/link/slots.h"
#include "platform/context.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "system/settings_ui.h"

#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace qm::netctl;

QString text(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

void writeFile(const QString &path, const QByteArray &bytes);
void State_Write();

void Report_Write();

// The window's clock: the time in its tool bar, the state files, and the
// timed distribution's 500 ms tick.
struct NetClock {
    explicit NetClock(QM_ZNet *w)
        : window(w)
    {
        tick.setInterval(500);
        QObject::connect(&tick, &QTimer::timeout, [this] { Clock_Tick(); });
    }
    // The tick draws the clock, the status panels, the indicators and the
    // run cells (ZNet_StatusDraw through the timed distribution's hook);
    // the test reports follow what it drew.
    void Clock_Tick()
    {
        TimerTime_Timer();
        State_Write();
        Report_Write();
    }
    QM_ZNet *window;
    QTimer tick;
};

QString lockPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QDir::tempPath() + QStringLiteral("/qmnet-%1.lock").arg(::getuid());
    return runtime + QStringLiteral("/qmnet.lock");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path); // not from outside: a test switch's report
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        f.commit();
}

// A second copy: text 2890 under text 7 for one second, then the end.
void Second_Copy()
{
    const QString msg = text(2890);
    std::fprintf(stderr, "qmnet: %s\n", qPrintable(msg));
    QMessageBox box(QMessageBox::Information, text(7), msg, QMessageBox::Ok);
    QTimer::singleShot(1000, &box, [&box] { box.done(0); });
    box.exec();
}

// The test log of QM_TEST_NETLOG: the whole of it is written again each time.
QByteArray testLog;

void TestLog_Add(const QString &line)
{
    const QString path = qEnvironmentVariable("QM_TEST_NETLOG");
    if (path.isEmpty())
        return;
    QString l = line;
    while (l.endsWith(u'\n') || l.endsWith(u'\r'))
        l.chop(1);
    testLog += l.toUtf8() + '\n';
    writeFile(path, testLog);
}

// SIGUSR1 choices.
int choiceFd = -1;
QStringList choices;
int choiceNext = 0;

void Report_Write()
{
    const QString path = qEnvironmentVariable("QM_STARTUP_REPORT");
    QM_ZNet *w = znet();
    if (path.isEmpty() || !w)
        return;
    QStringList lines = w->Report();
    for (int16_t n = 1; n <= qm::layout().Screen_Count; ++n) {
        const auto *f = qm::screens::Screen_FormPlaying_Find(n);
        lines << QStringLiteral("Screen_%1 %2").arg(n).arg(f && f->isVisible() ? 1 : 0);
    }
    for (int t = 0; t < w->SSTabMode->count(); ++t)
        lines << QStringLiteral("Tab_%1 %2").arg(t).arg(w->SSTabMode->tabText(t));
    lines << QStringLiteral("Title ") + w->windowTitle();
    lines << QStringLiteral("Look_RunMode %1").arg(netRemote().Look_RunMode);
    lines << QStringLiteral("WinId %1").arg(w->winId());
    lines << qm::net::Net_ModalPlaces(); // "Modal <title>" and its controls' places
    for (const QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow() && !top->windowTitle().isEmpty())
            lines << QStringLiteral("Shown ") + top->windowTitle();
    lines << ZNet_ClickPlaces(*w);
    writeFile(path, (lines.join(u'\n') + u'\n').toUtf8());
}

void State_Write()
{
    const QString state = qEnvironmentVariable("QM_TEST_NETSTATE");
    if (state.isEmpty())
        return;
    const NetCtlState &s = netCtl();
    writeFile(state, QStringLiteral("tab %1 timed %2 tasks %3 cur %4 modified %5\n")
                         .arg(s.Net_Tab)
                         .arg(s.Net_TimedOn)
                         .arg(s.Net_TaskCount)
                         .arg(s.Net_TaskCur)
                         .arg(s.Net_TaskModified)
                         .toUtf8());
}

void Choice_Run()
{
    if (choices.isEmpty())
        return;
    const QString c = choices.at(std::min<int>(choiceNext, int(choices.size()) - 1)).trimmed();
    if (choiceNext < choices.size())
        ++choiceNext;
    if (c.startsWith(QStringLiteral("net:")))
        IDD_NET_Click(int16_t(c.mid(4).toInt()));
    else if (c.startsWith(QStringLiteral("tool:")))
        ToolbarNet_ButtonClick(int16_t(c.mid(5).toInt()));
    else if (c.startsWith(QStringLiteral("look:")))
        NetLook_PlayChoose(c.mid(5).toInt());
    else if (c == QStringLiteral("exit"))
        QM_ZNet_IDD_EXIT_Click(false);
    else if (c == QStringLiteral("close") && znet())
        znet()->Close_Requested();
    else if (c == QStringLiteral("min") && znet())
        znet()->showMinimized();
    else if (c == QStringLiteral("screens")) {
        for (int16_t n = 1; n <= qm::layout().Screen_Count; ++n)
            if (auto *f = qm::screens::Screen_FormPlaying(n))
                f->show();
    } else if (c.startsWith(QStringLiteral("lang:")))
        QM_ProPlay_Lang_Set(int16_t(c.mid(5).toInt()));
    State_Write();
    Report_Write();
}

void Choices_Install()
{
    const QString list = qEnvironmentVariable("QM_TEST_NETCHOICE");
    if (list.isEmpty())
        return;
    choices = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    choiceFd = fds[1];
    auto *n = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
    QObject::connect(n, &QSocketNotifier::activated, [fd = fds[0]] {
        char buf[64];
        ssize_t n = 0;
        while ((n = ::read(fd, buf, sizeof buf)) > 0)
            for (ssize_t i = 0; i < n; ++i)
                Choice_Run();
    });
    struct sigaction sa {};
    sa.sa_handler = [](int) {
        const char c = 1;
        const ssize_t r = ::write(choiceFd, &c, 1);
        (void)r;
    };
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &sa, nullptr);
}

void Hooks_Fill(QM_ZNet *window, NetClock *clock)
{
    window->Hooks_Install();
    NetStartHooks &h = netStartHooks();
    h.Main_Load = [] { return qm::mainwin::MDIForm_Load() == qm::mainwin::StartResult::Started; };
    h.Clock_Start = [clock] {
        clock->Clock_Tick();
        clock->tick.start();
    };
    // The controller asked already: the main window's exit asks nothing more.
    h.Main_Exit = [] {
        qm::mainwin::exitState().Sys_ExitAction = 2;
        qm::mainwin::IDD_EXIT_Click();
    };
    NetCtlHooks &c = netCtlHooks();
    c.NetSend_Do = [](int16_t mode) { QM_ZNet_NetSend_Do(mode); };
    c.NetSend_CloseDo = [](int16_t fromRun) { NetSend_CloseDo(fromRun); };
    // The link's log as the tests read it (the window's boxes take their
    // lines through the controller's hooks).
    auto lineBefore = qm::net::netLog().hooks.Controller_Line;
    qm::net::netLog().hooks.Controller_Line = [window, lineBefore](int16_t kind, const QColor &colour,
                                                                   const QString &line, const QString &extra) {
        if (lineBefore)
            lineBefore(kind, colour, line, extra);
        int code = 0;
        for (int c = 1; c <= 3; ++c)
            if (qm::net::Net_InfoColour(int16_t(c)) == colour)
                code = c;
        TestLog_Add(QStringLiteral("L%1 ").arg(code) + line);
    };
    // The task grid's run cell: the grid's model, shown at once.
    auto cellBefore = netRun().hooks.Grid_Cell;
    netRun().hooks.Grid_Cell = [cellBefore](int32_t row, const QString &cell) {
        if (cellBefore)
            cellBefore(row, cell);
        else
            QM_ZNet_Team_RunCell(row, cell);
        TestLog_Add(QStringLiteral("G%1 ").arg(row) + cell);
    };
    // The run's heading names the screen as the screen choices do (a
    // screen outside them is the first).
    netRun().hooks.Screen_Name = [](int16_t screen) {
        const QStringList names = ZNet_ScreenEntries();
        if (names.isEmpty())
            return QString();
        return names.at(screen >= 1 && screen <= names.size() ? screen - 1 : 0);
    };
    // The local screens stop playing before the run reads the layout into
    // them for its file list.
    netRun().hooks.Play_Stop = [] { QM_ProPlay_Screen_Play_Key(2, 0); };
    // A run's end lets the next due task of the timed distribution start.
    auto endBefore = netRun().hooks.Run_End;
    netRun().hooks.Run_End = [endBefore](bool result) {
        if (endBefore)
            endBefore(result);
        Net_Schedule_RunEnded();
    };
    // The main window's timers: the system timer's first tick after the
    // start turns timed distribution on when automatic play is set.
    qm::mainwin::Timers_Install();
    qm::mainwin::timerHooks().Net_AutoPlay = [] { Net_AutoPlay(); };
    qm::mainwin::laterHooks().Net_Link_Dim = [] { qm::net::Net_Link_Dim(); };
}

// The main window's dialogs that the controller's menus and status bar
// open, through the main window's commands (their operator checks and
// switches): the system settings of the work menu (the dialog hides the
// controller window until Close or Save; its help in the controller's help
// window), the about box (help menu, status panel 3), the remote update and
// the log manager (help menu). The boxes stand over the controller window.
void MainDialogs_Install(QM__MDI *mdi, QM_ZNet *window)
{
    qm::system::Sys_Settings_Install(*mdi, [](int32_t text) {
        if (const auto &help = netMenuHooks().Help_Info)
            help(text);
    });
    qm::admin::About_Install(*mdi);
    qm::admin::Update_Install(*mdi);
    qm::admin::PlayLog_Install(*mdi);
    qm::admin::about().parent = window;
    qm::admin::updateWin().parent = window;
    // An update that needs the program to end ends the controller, with its
    // settings written and without questions.
    qm::admin::updateHooks().exitProgram = [](int cause) {
        qm::mainwin::exitState().Sys_ExitAction = int16_t(cause);
        QM_ZNet_IDD_EXIT_Click(true);
    };
    NetMenuHooks &h = netMenuHooks();
    h.NotYet = [mdi, before = h.NotYet](const char *array, int16_t index) {
        const auto is = [array, index](const char *name) { return std::strcmp(array, name) == 0 && index == 0; };
        if (is("IDD_QM_Sys"))
            mdi->IDD_QM_Sys();
        else if (is("IDD_QM_About"))
            mdi->IDD_QM_About();
        else if (is("IDD_QM_Update"))
            mdi->IDD_QM_Update();
        else if (is("IDD_QM_SysLog"))
            mdi->IDD_QM_SysLog();
        else if (before)
            before(array, index);
        else if (const auto &seen = qm::mainwin::menuHooks().NotYet_Seen)
            seen(array, index);
    };
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    qm::mainwin::StartFailure_Install();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    // One instance: the lock of a controller that died is taken over.
    QLockFile lock(lockPath());
    if (!lock.tryLock(0)) {
        Second_Copy();
        return 0;
    }

    qm::sys().Sys_WorkMode = 4;
    qm::mainwin::EndSignals_Install([] { QM_ZNet_IDD_EXIT_Click(true); });
    qm::screens::workWindow();

    int rc = 0;
    auto *mdi = new QM__MDI;
    mdi->Hooks_Install();
    // The play-out windows placed and shown by the play control (the
    // display scale re-places them through it).
    qm::mainwin::PlayControl_Window_Install(*mdi);
    // The main window stays hidden: it is the engine of the controller.
    qm::mainwin::startupHooks().Window_Show = [] {};
    qm::mainwin::startupHooks().Window_Minimise = [] {};
    auto *window = new QM_ZNet;
    auto *clock = new NetClock(window);
    Hooks_Fill(window, clock);
    MainDialogs_Install(mdi, window);
    qm::net::NetLog_Install();
    NetLinkHooks_Install();
    // Verification answers reach the run only through the link's dispatch.
    qm::net::Handshake_Install();
    // A connection test sends our screen list for the player to take.
    qm::net::handshakeHooks().Screen_Infos = [] { return qm::mainwin::Screen_InfoList(); };
    NetStatus_Install();
    ZNet_InstallStatusBar(*window);
    NetRemote_Install();
    // The commands of the remote tab name the screen of its screen box.
    netRemote().hooks.Screen = [window] {
        return int16_t(std::max(0, window->ComboScreenShow->currentIndex()) + 1);
    };
    // The remote-control menus and tool bar start the command and monitoring runs.
    netMenuHooks().Look_Choose = [](int16_t choice) { NetLook_PlayChoose(choice); };
    netMenuHooks().Look_InitDraw = [](int16_t full) {
        NetLook_Restart();
        LIST_Init_Draw(full);
    };
    znetPlaceHooks().LIST_Init_Draw = [](int16_t mark) { LIST_Init_Draw(mark); };
    Choices_Install();
    qm::admin::Update_Controller_Install();
    // The operators: the users file read at the engine's start, the password
    // prompt behind the protected items (groups, configuration, settings).
    qm::users::Users_Controller_Install(*window);
    if (QM_ZNet_Form_Load() == NetLoadResult::Loaded) {
        const QString ready = qEnvironmentVariable("QM_NET_READY");
        if (!ready.isEmpty())
            writeFile(ready, "ready\n");
        Report_Write();
        rc = app.exec();
    }
    delete clock;
    delete window;
    delete mdi;
    qm::ctx().reset();
    return rc;
}
