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
    bool placed = false;           // its window was looked for (the show is complete)
    int16_t page = 0, item = 0;    // the show it was started for
    QString command;               // the item's command line
    bool editor = false;           // started by the editor's canvas (the screen did not play)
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

void closeItem(HostCall &c);

// The second half of a first show, half a second after the start: the
// program's window is looked for once and placed; then the item shows.
void placeRun(HostCall &c, ProgramRun &mine)
{
    mine.placed = true;
    const int16_t s = c.screen, L = c.layer, w = c.window;
    QString &info = fileInfo(c);
    const QRect rect = Program_Rect(info, QRect(c.L, c.T, c.W, c.H));
    const int p = int(textValue(columns(info, 73, 1)));
    const bool ownSize = columns(info, 74, 1) == u"1";
    ProgramDesktop *d = desktop();
    if (!mine.win) // (a program that the play took over from the editor keeps its window)
        mine.win = d ? d->Process_Window(mine.pid) : 0;
    if (mine.win && d) {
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

// The program started for window key as pid is placed when its show is
// still the window's (a close, a page change or a later start let it go).
void placeLater(RunKey key, int64_t pid)
{
    auto it = state().runs.find(key);
    if (it == state().runs.end() || it->second.empty() || it->second.back().pid != pid ||
        it->second.back().placed)
        return;
    ProgramRun &mine = it->second.back();
    int16_t mode = Host_Show;
    HostCall c;
    try {
        c = Host_Entry(std::get<0>(key), std::get<1>(key), mine.page, std::get<2>(key), mine.item, mode);
    } catch (const std::exception &e) {
        mine.placed = true;
        c.window = std::get<2>(key);
        Host_Trap(c, QString::fromUtf8(e.what()), QString());
        return;
    }
    Host_Run(c, c.path, [&c, &mine, key, pid] {
        if (*c.mode == Host_Close) {
            closeItem(c);
            return false;
        }
        // (An error while placing closes the item: the run goes with it.)
        auto again = state().runs.find(key);
        if (again != state().runs.end() && !again->second.empty() && again->second.back().pid == pid)
            placeRun(c, mine);
        return false;
    });
}

// A program that the editor's canvas started for the call's screen and
// window with the same command, still running: it becomes the show's, its
// window let go and looked for again half a second later. False when there
// is none (or when it has ended).
bool adoptEditorRun(HostCall &c)
{
    ProgramState &st = state();
    for (auto it = st.runs.begin(); it != st.runs.end(); ++it) {
        const auto &[screen, layer, window] = it->first;
        if (screen != c.screen || window != c.window || it->second.empty())
            continue;
        ProgramRun &r = it->second.back();
        if (!r.editor || r.command != c.path || r.startTime == 0 ||
            process::startTimeOf(r.pid) != r.startTime)
            continue;
        ProgramRun run = std::move(r);
        it->second.pop_back();
        if (it->second.empty())
            st.runs.erase(it);
        // Its window, known already, is let go of the canvas and placed
        // anew (unmapped meanwhile: it is not looked for again).
        if (run.win && run.host) {
            if (ProgramDesktop *d = desktop())
                d->release(run.win, run.host.get());
        }
        run.host.reset();
        run.placed = false;
        run.editor = false;
        run.owner = Host_WindowHandle(c.container);
        run.page = c.page;
        run.item = c.item;
        const int64_t pid = run.pid;
        endWindow(c); // anything else this window runs
        const RunKey key = keyOf(c);
        st.runs[key].push_back(std::move(run));
        setColumns(fileInfo(c), 63, 10, zeroPadded(pid, 10));
        Win_TimeStart(c.window, c.layer, c.screen) = -1;
        qInfo("program: %lld shows in the play", static_cast<long long>(pid));
        if (QCoreApplication::instance())
            QTimer::singleShot(WaitMs, QCoreApplication::instance(), [key, pid] { placeLater(key, pid); });
        return true;
    }
    return false;
}

// The first show: the container is made ready and the program started; its
// window is looked for half a second later (placeLater), when the show goes
// on. Nothing waits meanwhile: the window shows its background and the play
// goes on; the item's stay begins once its window was looked for.
void firstShow(HostCall &c)
{
    const int16_t s = c.screen, L = c.layer, w = c.window;
    int16_t frame = 3;
    QM_Program_Item_Draw(s, c.page, w, c.item, frame);
    Host_ReadRect(c);

    // The window's program is starting already (a draw of the same show
    // again before its window was looked for): it goes on.
    if (auto it = state().runs.find(keyOf(c)); it != state().runs.end() && !it->second.empty()) {
        const ProgramRun &r = it->second.back();
        if (!r.placed && r.command == c.path && r.editor == (qm::Screen_Playing(s) == 0) &&
            process::startTimeOf(r.pid) == r.startTime)
            return;
    }
    // The program the editor's canvas started for this window is the one
    // the play shows (it starts once): its window is placed again.
    if (qm::Screen_Playing(s) != 0 && adoptEditorRun(c))
        return;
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
    qInfo("program: started %s as %lld (screen %d, page %d, window %d%s)", qPrintable(cmd.program),
          static_cast<long long>(pid), int(s), int(c.page), int(w) + 1,
          qm::Screen_Playing(s) != 0 ? "" : ", the editor's canvas");
    ProgramRun run;
    run.pid = pid;
    run.startTime = process::startTimeOf(pid);
    run.owner = Host_WindowHandle(c.container);
    run.page = c.page;
    run.item = c.item;
    run.command = c.path;
    run.editor = qm::Screen_Playing(s) == 0;
    const RunKey key = keyOf(c);
    state().runs[key].push_back(std::move(run));
    setColumns(fileInfo(c), 63, 10, zeroPadded(pid, 10));
    // Nothing of the window is live until the program's window was looked for.
    Win_TimeStart(w, L, s) = -1;
    if (QCoreApplication::instance())
        QTimer::singleShot(WaitMs, QCoreApplication::instance(), [key, pid] { placeLater(key, pid); });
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

} // namespace

namespace qm::hosted {

int Program_Placing()
{
    int n = 0;
    for (const auto &[key, runs] : state().runs)
        for (const ProgramRun &r : runs)
            n += r.placed ? 0 : 1;
    return n;
}

void Program_PlaceDue()
{
    std::vector<std::pair<RunKey, int64_t>> due;
    for (const auto &[key, runs] : state().runs)
        if (!runs.empty() && !runs.back().placed)
            due.emplace_back(key, runs.back().pid);
    for (const auto &[key, pid] : due)
        placeLater(key, pid);
}

void Program_ContainerGone(const WinContainer &container)
{
    const HostHandle gone = Host_WindowHandle(&container);
    ProgramState &st = state();
    for (auto it = st.runs.begin(); it != st.runs.end();) {
        std::vector<ProgramRun> &list = it->second;
        bool theirs = false;
        for (const ProgramRun &r : list)
            theirs = theirs || r.owner == gone;
        if (!theirs) {
            ++it;
            continue;
        }
        std::vector<ProgramRun> runs = std::move(list);
        it = st.runs.erase(it);
        for (ProgramRun &r : runs)
            endRun(r);
    }
}

void Program_EndAll()
{
    ProgramState &st = state();
    std::map<RunKey, std::vector<ProgramRun>> runs = std::move(st.runs);
    st.runs.clear();
    for (auto &[key, list] : runs)
        for (ProgramRun &r : list)
            endRun(r);
    // The player is ending: what SIGTERM did not end within the time is
    // killed now, and gone before this returns.
    auto waitGone = [&st](int ms) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            st.ending.erase(
                std::remove_if(st.ending.begin(), st.ending.end(),
                               [](const auto &e) { return process::startTimeOf(e.first) != e.second; }),
                st.ending.end());
            if (st.ending.empty() || t.elapsed() >= ms)
                return;
            QThread::msleep(20);
        }
    };
    waitGone(KillAfterMs);
    for (const auto &[pid, started] : st.ending)
        ProgramState::killIfSame(pid, started);
    waitGone(1000);
    st.ending.clear();
}

} // namespace qm::hosted

namespace {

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
