#include "queue/life.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "queue/filecfg.h"
#include "queue/queuestate.h"
#include "queue/zeefile.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/machine.h"
#include "services/msgbox.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>
#include <exception>

#include <unistd.h>

namespace qm::queue {

namespace {

constexpr int16_t WorkMode = 3;
const QString CRLF = QStringLiteral("\r\n");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// One step of the load: a failure shows its text (text 1, warning icon) and
// the load goes on with the next step.
template <typename F> void step(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

template <typename F, typename... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

bool unattended(int16_t cause)
{
    return cause == 2 || cause == 3 || cause == 10 || cause == 12;
}

// Columns of the option string as "0"/"1" switches.
int16_t flag(const QString &opt, int col)
{
    return col::get(opt, col, 1) == u"1" ? 1 : 0;
}

// A place field: five digits, never a sign or a sixth digit that would push
// the columns behind it.
QString place(int64_t v)
{
    return col::digits(std::clamp<int64_t>(v, 0, 99999), 5);
}

// The option string always holds its 100 columns.
void optWidth(QString &opt)
{
    if (opt.size() < OptWidth)
        opt += QString(OptWidth - opt.size(), u'0');
}

// The load's step 6: "qmfile.cfg" into the queue's state.
void cfgRead()
{
    QueueState &q = queueState();
    const QString path = FileCfg_Path();
    const FileCfgRead r = FileCfg_Read(path, layout().Screen_Count);
    if (r.status != FileCfgStatus::Ok) {
        const QString why = r.errText.isEmpty() ? text(31100) : r.errText;
        life().Cfg_LastError = why;
        QM_ProPlay_MsgBox_Info(why + CRLF + path, MB_Stop, text(223));
    }
    if (r.status == FileCfgStatus::Missing)
        return;
    q.Queue_OptString = r.cfg.optString;
    q.Queue_FileName = r.cfg.queueFile;
    q.Queue_NameList = r.cfg.nameList;
    if (!r.cfg.sysFileName.isEmpty())
        layout().Sys_FileName = r.cfg.sysFileName;
}

// The load's step 8: the options from the option string.
void optionsTake()
{
    QueueState &q = queueState();
    const QString &o = q.Queue_OptString;
    mainwin::ConfigState &c = mainwin::cfg();
    c.Opt_TopMost = flag(o, 4);
    c.Opt_NoInsert = flag(o, 5);
    c.Opt_HidePlayer = flag(o, 6);
    c.Opt_BackPlay = flag(o, 7);
    c.Opt_AutoPlay[WorkMode] = flag(o, 8);
    mainwin::timers().Opt_QueueAtStart[WorkMode] = flag(o, 9);
    life().Opt_AutoRun[WorkMode] = flag(o, 22);
    life().AutoRun_Loaded = life().Opt_AutoRun[WorkMode];
    c.Opt_PlayLeft[0] = col::num(o, 11, 5);
    c.Opt_PlayTop[0] = col::num(o, 16, 5);
    const QRect r(col::num(o, 60, 5), col::num(o, 65, 5), col::num(o, 70, 5), col::num(o, 75, 5));
    if (r.width() > 0 && r.height() > 0)
        call(life().window.Window_Place, r);
}

} // namespace

LifeState &life()
{
    return ctx().get<LifeState>();
}

QString Instance_LockPath()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the lock goes to the shared temporary folder,
    // named by the user, so that another user's queue player never keeps
    // this one out.
    if (runtime.isEmpty())
        return QDir::tempPath() + QStringLiteral("/qmshow-%1.lock").arg(::getuid());
    return runtime + QStringLiteral("/qmshow.lock");
}

bool Form_Initialize(const QString &lockPath)
{
    const QString path = lockPath.isEmpty() ? Instance_LockPath() : lockPath;
    auto lock = std::make_shared<QLockFile>(path);
    // A lock whose process is gone is taken over; that of a running
    // instance is not, however old it is.
    if (!lock->tryLock(0))
        return false;
    life().Instance_Lock = std::move(lock);
    return true;
}

QString FileCfg_Path()
{
    return mainwin::startup().Sys_AppPath + QStringLiteral("qmfile.cfg");
}

bool Form_Load()
{
    LifeState &L = life();
    const LifeWindow &w = L.window;
    SysGlobals &g = sys();
    QueueState &q = queueState();
    // 1. Tool bar and menus.
    step([&] {
        for (int16_t b = 1; b <= 3; ++b)
            call(w.Toolbar_Enable, b, false);
        call(w.Menu_Visible, QStringLiteral("I_SYS"), int16_t(4), g.Sys_Variant == 18);
        call(w.Menu_Visible, QStringLiteral("I_SYS"), int16_t(5), g.Sys_Variant == 21);
        call(w.Menu_Visible, QStringLiteral("I_HELP"), int16_t(6), false);
        call(w.Menu_Visible, QStringLiteral("I_HELP"), int16_t(8), false);
        if (mainwin::variant().Sys_VariantFlags[6] == 1)
            call(w.Menu_Visible, QStringLiteral("I_HELP"), int16_t(5), false);
    });
    // 2. The queue player: the main window loaded hidden, its start-up run.
    if (g.Sys_WorkMode == 0) {
        g.Sys_WorkMode = WorkMode;
        bool runs = true;
        step([&] {
            if (L.hooks.MainWindow_Load)
                runs = L.hooks.MainWindow_Load();
        });
        if (!runs)
            return false;
    }
    // 3. and 4. The controls, the screen list, the captions, the count list.
    step([&] {
        g.Sys_Loading = 0;
        call(w.Controls_Place);
    });
    step([&] {
        call(w.Screen_Add, int16_t(0));
        call(w.StatusBarList_Info);
        QStringList counts;
        for (int i = 1; i <= 50; ++i)
            counts << QString::number(i);
        counts << QStringLiteral("999");
        call(w.CountList_Fill, counts);
    });
    // 5.
    g.Sys_Loading = 0;
    Queue_Playing() = 0;
    q.Queue_Modified = 0;
    // 6. and 7. "qmfile.cfg", then a queue of one entry until the file is opened.
    step([&] { cfgRead(); });
    optWidth(q.Queue_OptString);
    if (q.Queue_FileName.isEmpty())
        q.Queue_FileName = QStringLiteral("Noname.zee");
    q.Queue_Count = 1;
    q.Queue_CurRow = 1;
    q.Queue_Pos.fill(1);
    q.Queue_Rec.resize(2);
    // 8. The options.
    step([&] { optionsTake(); });
    // 9. Check marks; every start begins with the play bar as the panel.
    step([&] {
        call(w.Option_Marks);
        col::put(q.Queue_OptString, 10, 1, QStringLiteral("1"));
        call(w.Name_List_Fill);
    });
    // 10. and 11. The queue of the command line, else the last one.
    step([&] { QM_ProPlay_Command_FileName(q.Queue_FileName); });
    step([&] {
        // The start-up, before the program's event loop: the main window's
        // timers are on, but the start actions (and so the play) wait for
        // step 14, so nothing of the play runs in these events.
        if (L.hooks.Events_Run)
            L.hooks.Events_Run();
        else
            clock::yieldEvents();
        if (w.Queue_Open)
            w.Queue_Open(q.Queue_FileName);
        else
            QM__PlayFile_Queue_Open(q.Queue_FileName);
    });
    // 12. The file lists.
    step([&] {
        call(w.FileLists_Show, mainwin::startup().Sys_FilePath);
        call(w.LIST_UpDn);
    });
    // 13. The notification area; the window hidden.
    step([&] {
        call(w.Tray_Add, text(1300) + mainwin::Sys_BuildDate());
        L.Tray_Shown = 1;
        call(w.Window_Hide);
    });
    // 14. The main window's system timer runs the start actions at its next tick.
    mainwin::view().Sys_Ready = 0;
    // 15.
    step([&] { call(w.TimerFile_Enable, true); });
    L.Life_Loaded = 1;
    return true;
}

bool Form_QueryUnload(int16_t unloadMode)
{
    if (unloadMode != 0)
        return false;
    call(life().window.Window_Hide);
    return true;
}

void OptString_Window(QString &opt, int16_t state, const QRect &normalPixels)
{
    optWidth(opt);
    col::put(opt, 59, 1, QString::number(std::clamp<int>(state, 0, 2)));
    if (state != 0)
        return;
    col::put(opt, 60, 5, place(normalPixels.left()));
    col::put(opt, 65, 5, place(normalPixels.top()));
    col::put(opt, 70, 5, place(normalPixels.width()));
    col::put(opt, 75, 5, place(normalPixels.height()));
}

bool Life_FileCfg_Save()
{
    QueueState &q = queueState();
    const LayoutState &lay = layout();
    FileCfg c;
    c.optString = q.Queue_OptString;
    c.queueFile = q.Queue_FileName;
    c.sysFileName = lay.Sys_FileName;
    c.nameList = q.Queue_NameList;
    FileCfgWriteOptions opt;
    opt.productLine = lay.Sys_ProductLine;
    opt.versionText = lay.Sys_VersionText;
    const QString why = FileCfg_Save(FileCfg_Path(), c, lay.Screen_Count, opt);
    life().Cfg_LastError = why;
    return why.isEmpty();
}

LifeExit IDD_EXIT_Click()
{
    LifeState &L = life();
    if (L.Exit_Asking)
        return LifeExit::Refused;
    struct Asking {
        int16_t &flag;
        explicit Asking(int16_t &f) : flag(f) { flag = 1; }
        ~Asking() { flag = 0; }
    } asking(L.Exit_Asking);

    QueueState &q = queueState();
    mainwin::ExitState &ex = mainwin::exitState();
    const int16_t cause = ex.Sys_ExitAction;
    // 1. and 2. Unattended: the queue saved without a question; a failed
    // save leaves the file as it was and the exit goes on. The operator:
    // the exit question, the exit password, the keep question.
    if (unattended(cause)) {
        if (q.Queue_Modified != 0)
            QM__PlayFile_Queue_Save(q.Queue_FileName);
    } else {
        mainwin::Question ask;
        ask.text = text(216);
        ask.title = mainwin::variant().Sys_Title;
        ask.buttons = mainwin::Buttons::YesNo;
        ask.defaultAnswer = mainwin::Answer::No;
        if (mainwin::Ask(ask) != mainwin::Answer::Yes)
            return LifeExit::Refused;
        if (mainwin::cfg().Opt_PassAsk[1] == 1 && QM_ProPlay_PassUser_Check() == 0)
            return LifeExit::Refused;
        // Cancel, or Yes and the save failed: nothing is lost without a question.
        if (q.Queue_Modified != 0 && !QM__PlayFile_Queue_AskKeep())
            return LifeExit::Refused;
    }
    // 3. The option string.
    q.Queue_Modified = 0;
    QString &o = q.Queue_OptString;
    optWidth(o);
    const mainwin::ConfigState &c = mainwin::cfg();
    col::put(o, 8, 1, c.Opt_AutoPlay[WorkMode] == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    col::put(o, 11, 5, place(c.Opt_PlayLeft[0]));
    col::put(o, 16, 5, place(c.Opt_PlayTop[0]));
    col::put(o, 22, 1, L.Opt_AutoRun[WorkMode] == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    // Start with the session: the autostart entry "QmShow" follows a changed
    // switch (one the operator never touched leaves the desktop's entries alone).
    if (L.Opt_AutoRun[WorkMode] != L.AutoRun_Loaded) {
        const bool on = L.Opt_AutoRun[WorkMode] == 1;
        if (QM_API_Run_Key(on ? 0 : 1, Sys_WorkModeName(WorkMode), on ? QM_API_Run_Key_Data() : QString()) ==
            0)
            L.AutoRun_Loaded = L.Opt_AutoRun[WorkMode];
    }
    if (L.window.Window_State) {
        const int16_t state = L.window.Window_State();
        const QRect normal = L.window.Window_NormalRect ? L.window.Window_NormalRect() : QRect();
        if (state != 0 || normal.width() > 0)
            OptString_Window(o, state, normal);
    }
    // 4. "qmfile.cfg", whole or not at all.
    if (!Life_FileCfg_Save())
        QM_ProPlay_MsgBox_Info(L.Cfg_LastError + CRLF + FileCfg_Path(), MB_Warning, text(1));
    // 5. Cause 3: the state is saved, the program goes on.
    if (cause == 3)
        return LifeExit::Saved;
    // 6. The icon goes, the main window's shut-down ends the program.
    call(L.window.Tray_Remove);
    L.Tray_Shown = 0;
    bool ended = false;
    if (L.hooks.MainWindow_Exit)
        ended = L.hooks.MainWindow_Exit();
    else
        ended = mainwin::IDD_EXIT_Click() == mainwin::ExitResult::Ended;
    return ended ? LifeExit::Ended : LifeExit::GoesOn;
}

} // namespace qm::queue
