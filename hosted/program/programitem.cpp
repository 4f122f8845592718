#include "hosted/program/programitem.h"

#include "engine/playstate.h"
#include "hosted/hostframe.h"
#include "hosted/hostwindow.h"
#include "hosted/program/cmdsplit.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/startup.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/process.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <exception>
#include <map>
#include <tuple>
#include <vector>

#include <sys/types.h>

using namespace qm;
using namespace qm::hosted;
using namespace qm::play;

namespace {

constexpr int32_t Text_NotStarted = 30770;
constexpr int WaitMs = 500;       // the program's time to show its window
constexpr int KillAfterMs = 2000; // SIGKILL when SIGTERM did not end it by then

// One program that an item started in this run.
struct ProgramRun {
    int64_t pid = 0;
    uint64_t startTime = 0;        // with pid, names the process for good
    uint64_t win = 0;              // its window, when found
    std::unique_ptr<QWidget> host; // the native widget it lives in (inside placement)
    HostHandle owner = 0;          // the container it was started for
};

using RunKey = std::tuple<int16_t, int16_t, int16_t>; // screen, layer, window

// Module state of the program items.
struct ProgramState {
    std::unique_ptr<ProgramDesktop> desktop;        // the desktop's windows (null: none)
    bool desktopChosen = false;                     // set or looked for once
    std::map<RunKey, std::vector<ProgramRun>> runs; // what each window started, oldest first
    // Programs sent SIGTERM whose SIGKILL is still due (pid, start time);
    // those still running when the state goes (the program ends) get it then.
    std::vector<std::pair<int64_t, uint64_t>> ending;

    ~ProgramState()
    {
        for (const auto &[pid, started] : ending)
            killIfSame(pid, started);
    }
    static void killIfSame(int64_t pid, uint64_t started)
    {
        if (started != 0 && process::startTimeOf(pid) == started)
            ::kill(pid_t(pid), SIGKILL);
    }
};

ProgramState &state()
{
    return ctx().get<ProgramState>();
}

ProgramDesktop *desktop()
{
    ProgramState &st = state();
    if (!st.desktopChosen) {
        st.desktopChosen = true;
        st.desktop = Program_X11Desktop();
    }
    return st.desktop.get();
}

RunKey keyOf(const HostCall &c)
{
    return {c.screen, c.layer, c.window};
}

QString &fileInfo(const HostCall &c)
{
    QString &info = layout().Page_Rec(c.page, c.screen).FileInfo(c.slot);
    fillTo(info, layout().File_InfoWidth[0]);
    return info;
}

bool column1(const HostCall &c, int col)
{
    return columns(std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot), col, 1) == u"1";
}

void setInput(const HostCall &c, bool on)
{
    if (c.container)
        c.container->enabled = on;
}

// Ends one program: its window let go, SIGTERM now and SIGKILL when it
// still runs two seconds later. Only a process this run started (the same
// process: pid and start time) is ever signalled.
void endRun(ProgramRun &run)
{
    if (run.win && run.host) {
        if (ProgramDesktop *d = desktop())
            d->release(run.win, run.host.get());
    }
    run.host.reset();
    if (run.pid <= 0)
        return;
    const int64_t pid = run.pid;
    const uint64_t started = run.startTime;
    if (!process::terminateStarted(pid) || started == 0)
        return; // ended already
    qInfo("program: ended %lld", static_cast<long long>(pid));
    state().ending.emplace_back(pid, started);
    if (QCoreApplication::instance())
        QTimer::singleShot(KillAfterMs, QCoreApplication::instance(), [pid, started] {
            auto &ending = state().ending;
            const auto it = std::find(ending.begin(), ending.end(), std::make_pair(pid, started));
            if (it == ending.end())
                return; // the state that asked has gone
            ending.erase(it);
            ProgramState::killIfSame(pid, started);
        });
}

void endWindow(const HostCall &c)
{
    ProgramState &st = state();
    auto it = st.runs.find(keyOf(c));
    if (it == st.runs.end())
        return;
    std::vector<ProgramRun> runs = std::move(it->second);
    st.runs.erase(it);
    for (ProgramRun &r : runs)
        endRun(r);
}

// The wait for the program's window, yielding all the while.
void waitYielding()
{
    const uint64_t from = clock::tick64();
    QElapsedTimer real;
    real.start();
    while (clock::tick64() - from < uint64_t(WaitMs) && real.elapsed() < WaitMs) {
        clock::yieldEvents();
        if (!clock::isVirtual())
            QThread::msleep(2);
    }
}

// The desktop place of the window's top left: the window's left and top
// times the zoom, on the play-out screen or on the editor canvas.
QPoint desktopOrigin(const HostCall &c)
{
    const PageRecord &rec = std::as_const(layout()).Page_Rec(c.page, c.screen);
    const float zoom = sys().Play_Zoom;
    QPoint o(nearestInt(double(zoom) * rec.WinLeft(c.window)),
             nearestInt(double(zoom) * rec.WinTop(c.window)));
    const HostWindow hw = Host_ResolveWindow(Host_WindowHandle(c.container));
    if (sys().Play_Showing == 1) {
        const auto &screens = mainwin::cfg().Screen_Rec;
        if (c.screen >= 0 && c.screen < screens.size())
            o += QPoint(screens.at(c.screen).Left, screens.at(c.screen).Top);
    } else if (hw.widget) {
        o += hw.widget->mapToGlobal(QPoint(0, 0));
    }
    return o;
}

void firstShow(HostCall &c)
{
    const int16_t s = c.screen, L = c.layer, w = c.window;
    int16_t frame = 3;
    QM_Program_Item_Draw(s, c.page, w, c.item, frame);
    Host_ReadRect(c);
    QString &info = fileInfo(c);
    const QRect rect = Program_Rect(info, QRect(c.L, c.T, c.W, c.H));
    const int p = int(textValue(columns(info, 73, 1)));
    const bool ownSize = columns(info, 74, 1) == u"1";

    // A window shows one program: one started before and not closed ends now.
    endWindow(c);

    const SplitCommand cmd = Program_SplitCommand(c.path);
    const int64_t pid = process::start(cmd.program, cmd.arguments);
    if (pid <= 0) {
        qInfo("program: could not start %s", qPrintable(cmd.program));
        Host_Fail(c, Text_NotStarted, c.path);
        *c.mode = Host_Close;
        return;
    }
    qInfo("program: started %s as %lld", qPrintable(cmd.program), static_cast<long long>(pid));
    ProgramRun run;
    run.pid = pid;
    run.startTime = process::startTimeOf(pid);
    run.owner = Host_WindowHandle(c.container);
    state().runs[keyOf(c)].push_back(std::move(run));
    setColumns(fileInfo(c), 63, 10, zeroPadded(pid, 10));

    waitYielding();
    // The window may have been closed while the wait yielded.
    auto it = state().runs.find(keyOf(c));
    if (it == state().runs.end() || it->second.empty() || it->second.back().pid != pid)
        return;
    ProgramRun &mine = it->second.back();

    ProgramDesktop *d = desktop();
    mine.win = d ? d->Process_Window(pid) : 0;
    if (mine.win) {
        ProgramPlacement pl;
        pl.placement = (p >= 1 && p <= 3) ? p : Program_Inside;
        pl.ownSize = ownSize;
        pl.lock = column1(c, 52);
        if (pl.placement == Program_Inside) {
            pl.rect = rect;
            const HostWindow hw = Host_ResolveWindow(Host_WindowHandle(c.container));
            pl.form = hw.widget;
            if (c.container)
                pl.container = QRect(hw.origin, QSize(c.container->width(), c.container->height()));
        } else {
            pl.rect = rect.translated(desktopOrigin(c));
        }
        d->place(mine.win, pl, mine.host);
    }

    Win_TimeStart(w, L, s) = 0;
    Host_Shown(c, c.path);
    setInput(c, !column1(c, 52));
}

void label(HostCall &c)
{
    const bool prints = !(sys().Play_Showing == 1 && mainwin::startup().Sys_NetMode == 0);
    Host_PrintLabel(c, Host_KindColour(QStringLiteral("17")), c.path);
    if (!prints)
        return;
    if (c.container && !column1(c, 51)) {
        const QRect r = Program_Rect(fileInfo(c), QRect(c.L, c.T, c.W, c.H));
        PicControl &box = *c.container;
        const int style = box.drawStyle();
        box.setDrawStyle(PictureBox::Dot);
        box.box(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), 0x0000FF);
        box.setDrawStyle(style);
    }
    setInput(c, !column1(c, 52));
}

void closeItem(HostCall &c)
{
    Host_Ended(c);
    endWindow(c);
    setInput(c, false);
}

void act(HostCall &c)
{
    Host_Run(c, c.path, [&c] {
        switch (*c.mode) {
        case Host_Show:
            firstShow(c);
            return *c.mode == Host_Close;
        case Host_Close:
            closeItem(c);
            return false;
        case Host_Label:
            label(c);
            return false;
        case Host_Pause:
            Win_HostPaused(c.window, c.layer, c.screen) = 1;
            return false;
        default:
            return false;
        }
    });
}

} // namespace

namespace qm::hosted {

QRect Program_Rect(const QString &fileInfo, const QRect &draw)
{
    if (columns(fileInfo, 51, 1) == u"1")
        return draw;
    int x = int(textValue(columns(fileInfo, 31, 5)));
    int y = int(textValue(columns(fileInfo, 36, 5)));
    int w = int(textValue(columns(fileInfo, 41, 5)));
    int h = int(textValue(columns(fileInfo, 46, 5)));
    if (x < 0)
        w -= x;
    if (y < 0)
        h -= y;
    return QRect(x, y, w, h);
}

void Program_SetDesktop(std::unique_ptr<ProgramDesktop> d)
{
    ProgramState &st = state();
    st.desktop = std::move(d);
    st.desktopChosen = true;
}

void Program_Resync()
{
    for (auto &[key, runs] : state().runs) {
        for (ProgramRun &r : runs) {
            if (!r.host)
                continue;
            const HostWindow hw = Host_ResolveWindow(r.owner);
            if (!hw.valid || hw.widget != r.host->parentWidget()) {
                r.host->hide();
                continue;
            }
            r.host->setGeometry(QRect(hw.origin, r.host->size()));
            r.host->setVisible(hw.visible);
        }
    }
}

void QM_Program_Item_Program(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                             int16_t &mode)
{
    HostCall c;
    try {
        c = Host_Entry(screen, layer, page, window, item, mode);
    } catch (const std::exception &e) {
        c.window = window;
        Host_Trap(c, QString::fromUtf8(e.what()), QString());
        return; // bad indices: nothing of the window can be reached
    }
    act(c);
}

} // namespace qm::hosted
