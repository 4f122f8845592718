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
//   with its tick ("TreeViewPage_0_p001000_Tick 1"), the task grid's texts
//   ("GridNet_Cell_<task>_<column> <text>") and rows; then "Screen_<n> <1 shown or
//   0>" per screen, "Tab_<n> <caption>", "Title <title>", "WinId <id>" and,
//   while a message box or dialog asks, "Modal <its title>" and the places of
//   its controls (net/link/dialogplaces.h); then the places of tool
//   bar buttons, tab heads, menu titles and open menus' items
//   (net/controller/clickplaces.h).

#include "admin/update_ctl.h"
#include "admin/userswin.h"
#include "layout/layoutmodel.h"
#include "mainwin/endsignals.h"
#include "mainwin/menus.h"
#include "mainwin/mainwindow.h"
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
    void Clock_Tick()
    {
        const NetCtlState &s = netCtl();
        window->LabTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")));
        window->StatusBarList_Panel[1]->setText(QStringLiteral("%1  %2").arg(s.Net_TaskFile, qm::sys().Net_Message));
        State_Write();
        Report_Write();
        TimerTime_Timer();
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
    QSaveFile f(path);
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
    lines << QStringLiteral("WinId %1").arg(w->winId());
    lines << qm::net::Net_ModalPlaces(); // "Modal <title>" and its controls' places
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
    // The task grid's run cell.
    auto cellBefore = netRun().hooks.Grid_Cell;
    netRun().hooks.Grid_Cell = [window, cellBefore](int32_t row, const QString &cell) {
        if (cellBefore)
            cellBefore(row, cell);
        else if (row >= 1 && row <= window->GridNet->rowCount()) {
            // Task n stands in the table's row n - 1, under the titles' header.
            auto *item = window->GridNet->item(row - 1, 1);
            if (!item) {
                item = new QTableWidgetItem;
                window->GridNet->setItem(row - 1, 1, item);
            }
            item->setText(cell);
        }
        TestLog_Add(QStringLiteral("G%1 ").arg(row) + cell);
    };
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

// The system settings dialog of the work menu, through the main window's
// command (its operator check, then the dialog hides the controller window
// until Close or Save); its help in the controller's help window.
void SysSettings_Install(QM__MDI *mdi)
{
    qm::system::Sys_Settings_Install(*mdi, [](int32_t text) {
        if (const auto &help = netMenuHooks().Help_Info)
            help(text);
    });
    NetMenuHooks &h = netMenuHooks();
    h.NotYet = [mdi, before = h.NotYet](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_Sys") == 0 && index == 0)
            mdi->IDD_QM_Sys();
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
    SysSettings_Install(mdi);
    qm::net::NetLog_Install();
    NetLinkHooks_Install();
    // Verification answers reach the run only through the link's dispatch.
    qm::net::Handshake_Install();
    // A connection test sends our screen list for the player to take.
    qm::net::handshakeHooks().Screen_Infos = [] { return qm::mainwin::Screen_InfoList(); };
    NetStatus_Install();
    ZNet_InstallStatusBar(*window);
    NetRemote_Install();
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
