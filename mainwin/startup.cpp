/*
 * Brings a display program from launch to running by walking a fixed table of numbered steps,
 * filtered by work mode. MDIForm_Load first installs the shared hooks, then hands each step that
 * applies to runStep, which calls a small function or a hook directly. The steps pass nothing to
 * each other as arguments: they read and write the shared state objects of the context, so later
 * steps rely on what earlier ones stored, such as the paths of step 4 or the screen count of step
 * 14. The functions after the loop read the layout documents, check passwords and write the run
 * log, and they use the same shared state.
 */
#include "mainwin/startup.h"

#include "layout/docfile.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "render/textdraw.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/restart.h"
#include "services/runlog.h"
#include "services/textproc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <array>
#include <exception>
#include <stdexcept>

namespace qm::mainwin {

// Hooks are looked up when a step runs, so the main window has to set them before MDIForm_Load is
// called; one that is set after its step has passed is not called by the sequence.
StartupHooks &startupHooks()
{
    return ctx().get<StartupHooks>();
}

LaterHooks &laterHooks()
{
    return ctx().get<LaterHooks>();
}

StartupState &startup()
{
    return ctx().get<StartupState>();
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The mode must lie in 0 to 31, as a shift outside the width of uint32_t is undefined;
// Startup_Runs checks this before it calls here.
constexpr uint32_t bit(int mode)
{
    return uint32_t(1) << mode;
}
// Modes 0, 2 and 6 have no bit. Mode 0 is read as 1 by Startup_Runs, while in mode 2 or 6 no step
// of the table runs.
constexpr uint32_t All = bit(1) | bit(3) | bit(4) | bit(5) | bit(7) | bit(8) | bit(9);
constexpr uint32_t EditorUi = bit(1) | bit(7) | bit(8) | bit(9); // the editor interface is shown
constexpr uint32_t NotReceiver = All & ~bit(5);

// The failure step: a failure before it skips to it.
constexpr int16_t PageTimerStep = 18;

// The order of the rows is the order of running, and the numbers must rise because the jump after
// a failure compares them with PageTimerStep. A new row also needs the array size and a case in
// runStep, whose default throws.
constexpr std::array<StartStep, 33> Steps{{
    {1, "version texts", All},
    {2, "menus hidden until shown", All},
    {3, "file existence tests", All},
    {4, "paths", All},
    {5, "language", All},
    {6, "scroll strips", All},
    {7, "work mode", All},
    {8, "run-log file", All},
    {9, "initial values", All},
    {10, "customer variant", All},
    {11, "splash", NotReceiver},
    {12, "limits", All},
    {13, "layout tables", All},
    {14, "main configuration", All},
    {15, "users", All},
    {16, "screen list", All},
    {17, "screen rectangles and options", All},
    {18, "page timer", All},
    {19, "titles and recent files", All},
    {20, "zoom list and play options", All},
    {21, "start password", All},
    {22, "customer-variant menus", All},
    {23, "user level, main window place, main window shown", EditorUi},
    {24, "shift counters", All},
    {25, "windows of the work mode", All & ~bit(5)},
    {26, "screens placed", NotReceiver},
    {27, "ready", NotReceiver},
    {28, "layout documents", EditorUi | bit(3)},
    {29, "dialogs live, play bar", All},
    {30, "run-log line", All},
    {31, "restart block", All},
    {32, "restart watchdog", All},
    {33, "timers", All},
}};

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

int32_t workMode()
{
    return sys().Sys_WorkMode;
}

// Asks the edit mode at run time, whereas the mask EditorUi above is chosen by work mode; step 28
// goes through both tests.
bool editorUi()
{
    return Sys_EditMode() == 1;
}

// Tries the hook first, then the primary screen, and ends with a fixed size when there is no GUI
// application or no screen, so a headless run still gets usable numbers.
QSize desktopSize()
{
    if (auto h = startupHooks().Desktop_Size)
        return h();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *screen = app->primaryScreen())
            return screen->geometry().size();
    return QSize(1024, 768);
}

// Calling an empty std::function throws std::bad_function_call, which the start-up loop would
// count as a failed step; the test makes an unset hook a silent no-op instead.
template <class F, class... A> void call(const F &hook, A &&...args)
{
    if (hook)
        hook(std::forward<A>(args)...);
}

// Returns a reference into the record, so an assignment to the result changes the configuration.
// Work mode 9 keeps its document name in a field of its own, apart from that of the other modes.
QString &recordName(int16_t s)
{
    ScreenRecord &rec = cfg().Screen_Rec[s];
    return workMode() == 9 ? rec.File2 : rec.File1;
}

// Result of a step that ends the program.
struct Refusal {};

// Deliberately not derived from std::exception: a refusal then cannot land in the handler that
// reports a failure and carries on.
void step1()
{
    LayoutState &lay = layout();
    lay.Sys_VersionText = QStringLiteral("NOVK QMPLAY 0008.70");
    lay.Sys_ProductLine = QStringLiteral("[QMPLAY] multimedia display system");
    startup().Sys_VersionShort = QStringLiteral("08.20");
}

// The file names are appended without a separator, which relies on appPath ending in a slash. This
// has to run before step 5, which reads the settings INI through the path stored here.
void step4()
{
    StartupState &st = startup();
    const QString app = path::appPath();
    st.Sys_WinPath.clear();
    st.Sys_SysPath.clear();
    st.Sys_AppPath = app;
    st.Sys_FilePath = app;
    st.Sys_PathCopy = app + QStringLiteral("copy/");
    st.Sys_NetFolder = app + QStringLiteral("qmnet/");
    st.Sys_IniNet = app + QStringLiteral("qm_net.ini");
    st.Sys_IniNetPlay = app + QStringLiteral("qmnet/qm_net.ini");
    st.Sys_IniPlay = app + QStringLiteral("qmplay.ini");
    st.Sys_IniFile = app + QStringLiteral("qmfile.ini");
    st.Sys_NetDll = app + QStringLiteral("qmnet/qmplay.lang");
    st.Sys_IniUdisk = app + QStringLiteral("qm_udisk.ini");
    // The language state holds its own copies of these two paths, so a later change of the
    // start-up state would not reach it.
    lang().Sys_IniPlay = st.Sys_IniPlay;
    lang().Sys_NetDll = st.Sys_NetDll;
}

void step5()
{
    LangState &l = lang();
    l.Sys_Lang[1] = Lang_SystemLocale();
    // A missing entry gives language number 0.
    const int32_t no =
        ini::getInt(startup().Sys_IniPlay, QStringLiteral("About"), QStringLiteral("About Show"), 0);
    l.Sys_LangNo = no;
    QM_ProPlay_Lang_Set(static_cast<int16_t>(no));
    QM__MDI_DateText_Set();
    call(startupHooks().StatusBarList_Info);
}

// Settles the work mode for the rest of the run: 0 becomes 1, and other values stay. The loop
// reads the mode afresh before each step, so the change counts from step 8 on.
void step7()
{
    SysGlobals &g = sys();
    StartupState &st = startup();
    // Stays 0 while the start-up is busy; step 29 sets it to -1.
    g.Sys_Loading = 0;
    st.Sys_NetMode = 0;
    st.Com_SlotMax = 10;
    if (g.Sys_WorkMode == 0 || g.Sys_WorkMode == 1)
        g.Sys_WorkMode = 1;
    if (g.Sys_WorkMode == 4)
        st.Sys_NetMode = 1;
}

void step8()
{
    // Just the slot of the current mode is filled, and a mode outside the array is passed over.
    // QM_Net_Info works out the path itself when it finds the slot empty.
    const int32_t m = workMode();
    if (m >= 0 && m < int32_t(startup().Sys_LogFile.size()))
        startup().Sys_LogFile[m] = QM_RunLog_Path(QDate::currentDate().year());
}

void step9()
{
    StartupState &st = startup();
    LayoutState &lay = layout();
    ConfigState &c = cfg();
    const QSize desk = desktopSize();
    // Multiplying before dividing loses less to integer rounding: the fallback desktop of 1024 by
    // 768 gives 3840 and 2880.
    c.Opt_DialogLeft = desk.width() * 15 / 4;
    c.Opt_DialogTop = desk.height() * 15 / 4;
    const int32_t m = workMode();
    lay.Sys_FileExt = m == 7 ? QStringLiteral("zs") : m == 9 ? QStringLiteral("zt") : QStringLiteral("zp");
    // The default name takes the extension plus a "p": mode 7 gives Noname.zsp, mode 9 Noname.ztp
    // and the other modes Noname.zpp.
    lay.Sys_FileName = QStringLiteral("Noname.") + lay.Sys_FileExt + QStringLiteral("p");

    sys().Play_Zoom = 1.0f;
    view().Scroll_FactorX = 1.0f;
    view().Scroll_FactorY = 1.0f;
    // This and the other values here are defaults set before the configuration is read in step 14;
    // moving this step behind it would overwrite what was read.
    c.Opt_UserLevel = 2;
    msgBox().MsgBox_Seconds = 3;
    st.Com_SlotMax = 10;
    st.Log_Mark = {QStringLiteral("Play"), QStringLiteral("Work")};
    st.Sys_TimeStart = clock::tick64();
    c.Opt_BrightMode = 1;
    st.Led_Reload = 1;
    lay.Screen_Count = 1;
    lay.Cur_Screen = 1;
}

void step11()
{
    msgBox().MsgBox_Seconds = 1;
    LaterHooks &later = laterHooks();
    if (later.About_Show && later.About_Show()) {
        // Start-up runs before the event loop and before any timer of the
        // engine is on (the page timer from step 18, the others from step
        // 33; the play starts at the system timer's first tick after that):
        // these waits show the about box, nothing of the play runs in them.
        clock::yieldEvents();
        QM_Program_Wait_Ms(500);
        // Reached only when About_Show reported true, so a box that was not shown is not unloaded.
        call(later.About_Unload);
    }
}

void step13()
{
    LayoutState &lay = layout();
    const int32_t m = workMode();
    if (m == 3)
        call(laterHooks().Queue_Rec_Dim);
    if (m == 4 || m == 5)
        call(laterHooks().Net_Link_Dim);
    lay.Page_InfoWidth = {100, 50};
    lay.Win_InfoWidth = {50};
    lay.File_InfoWidth = {200, 50, 100};
    lay.Screen_Count = 1;
    lay.Cur_Screen = 1;
    screenTables().Screen_CountTimer = 0;
}

void step14()
{
    QM_Config_Read();
    LayoutState &lay = layout();
    // The count and the current screen come from a file and are used as indexes later, so they are
    // forced into range here: a count of 0 becomes 1, and a current screen of 5 with 3 screens
    // becomes 1.
    lay.Screen_Count = std::clamp<int16_t>(lay.Screen_Count, 1, Max_Screen);
    if (lay.Cur_Screen < 1 || lay.Cur_Screen > lay.Screen_Count)
        lay.Cur_Screen = 1;
}

void step16()
{
    // The hook takes over the whole creation of the screen list; without it just the tables are
    // sized. Both depend on the screen count that step 14 has put into range.
    if (auto add = startupHooks().Screen_Add)
        add(0);
    else
        QM_Global_Screen_Redim();
    StartupState &st = startup();
    const int16_t cur = layout().Cur_Screen;
    view().Play_AllScreens = 0;
    // First and last are equal, so the play range starts as the current screen alone.
    st.Play_ScreenFirst = st.Play_ScreenLast = cur;
    st.Play_BarScreen = cur;
}

void step17()
{
    LayoutState &lay = layout();
    const QSize desk = desktopSize();
    QM_Config_Screens_Place(desk.width(), desk.height());
    // Page 1 and window 1 are selected but no file, matching the counts below: one page and one
    // window, with no files in them.
    lay.Cur_Page = 1;
    lay.Cur_Win = 1;
    lay.Cur_File = 0;
    lay.Screen_PageCount(0) = 1;
    lay.Page_WinCount(0, 0) = 1;
    lay.Page_WinCount(1, 0) = 1;
    lay.Win_FileCount(0, 0, 0) = 0;
    lay.Win_FileCount(0, 1, 0) = 0;
    // The flag belongs to the customer variant, so step 10 has to come first.
    const bool hideToolbars = variant().Sys_VariantFlags[4] == 1;
    QM_Config_Options_Apply(workMode(), hideToolbars, desk.width(), desk.height());
    call(startupHooks().Options_Show);
}

void step19()
{
    SYS_NameQM_List();
    QM__MDI_File_Memo_List(0, QString());
}

// Modes 4 and 7 force the password question on and mode 5 forces it off; the other modes keep the
// configured switch. A refusal leaves by exception, so none of the later steps runs.
void step21()
{
    ConfigState &c = cfg();
    const int32_t m = workMode();
    if (m == 4 || m == 7)
        c.Opt_PassAsk[0] = 1;
    else if (m == 5)
        c.Opt_PassAsk[0] = 0;
    if (c.Opt_PassAsk[0] != 1)
        return;
    // Automatic play starts without an operator, so nobody could answer a prompt. Modes 4 and 7
    // are left out of this exception and ask even with automatic play on.
    const bool unattended =
        m != 4 && m != 7 && m >= 0 && m < int32_t(c.Opt_AutoPlay.size()) && c.Opt_AutoPlay[m] == 1;
    if (unattended)
        return;
    if (QM__MDI_Password_Check(0) == 0) {
        // The restart block is cleared before leaving, as the program is about to end on purpose.
        QM_ProPlay_ShareRun_Do(1, m);
        throw Refusal{};
    }
}

void step23()
{
    ConfigState &c = cfg();
    StartupHooks &h = startupHooks();
    call(h.I_SYS_Use_Click, c.Opt_UserLevel);
    const QString &o = c.OptionString;
    // Four adjacent fields of five characters: left from column 130, top from 135, width from 140
    // and height from 145. Column 129 holds the window state.
    const QRect r(col::num(o, 130, 5), col::num(o, 135, 5), col::num(o, 140, 5), col::num(o, 145, 5));
    const bool maximised = col::get(o, 129, 1) == QStringLiteral("2");
    // A stored width or height of 0 or less is passed on as a null rectangle, which tells the hook
    // that there is no usable place. The place is set before the window is shown, so it does not
    // appear elsewhere first.
    call(h.Window_Place, r.width() > 0 && r.height() > 0 ? r : QRect(), maximised);
    call(h.Window_Show);
}

void step24()
{
    if (sys().Sys_Variant != 24)
        return;
    // Steps 7 and 9 both set 10, so the larger number has to be set after them.
    startup().Com_SlotMax = 48;
    call(laterHooks().Shift_Open);
}

void step25()
{
    const int32_t m = workMode();
    if (m == 1 || m == 7 || m == 8 || m == 9) {
        call(laterHooks().Opt_Tools_Open);
        call(startupHooks().Form_Play_Show, layout().Cur_Screen);
    } else if (m == 3 || m == 4) {
        call(startupHooks().Screen_Playing);
    }
}

void step27()
{
    // Both flags are -1 for a playing program and 0 under the editor interface. Step 33 sets them
    // to -1 in either case when no timer hook is installed.
    view().Sys_Ready = -1;
    sys().Sys_Started = -1;
    if (editorUi()) {
        view().Sys_Ready = 0;
        sys().Sys_Started = 0;
    }
}

void step28()
{
    StartupHooks &h = startupHooks();
    ConfigState &c = cfg();
    const int32_t m = workMode();
    if (editorUi()) {
        // The bounds test comes first because the work mode is used as an index into the
        // automatic-play switches.
        if (m >= 0 && m < int32_t(c.Opt_AutoPlay.size()) && c.Opt_AutoPlay[m] == 1)
            call(h.Window_Minimise);
        call(h.Toolbar_Refresh);
        QM__MDI_Documents_Load();
        if (col::get(c.OptionString, 19, 1) == QStringLiteral("1"))
            call(laterHooks().Opt_Mode_Show);
        call(laterHooks().Play_Back_Show);
    } else if (Sys_EditMode() == 3) {
        QM__MDI_Documents_Load();
    }
}

void step29()
{
    // Loading the documents leaves this flag at the value for screen 1, which is 0 when another
    // screen is current; here it goes back to -1.
    layout().Sys_LoadShow = -1;
    sys().Sys_Loading = -1;
    call(laterHooks().Play_Bar_Load);
}

void step30()
{
    const QString line = Startup_RunLogLine(2890);
    sys().Net_Message = line;
    QM_Net_Info(1, 3, line + CRLF);
}

void step31()
{
    QM_ProPlay_ShareRun_Do(0, workMode());
}

void step32()
{
    QM_ProPlay_Program_Run(startup().Sys_AppPath + QStringLiteral("QMPlay_Run.exe"));
}

void step33()
{
    LaterHooks &later = laterHooks();
    // With timers installed, the ready flags are left to the system timer's first tick; setting
    // them here as well would start the play early.
    if (later.Timers_Enable) {
        later.Timers_Enable();
        return;
    }
    // No system timer yet: its first tick's start actions are taken here.
    view().Sys_Ready = -1;
    sys().Sys_Started = -1;
}

void runStep(int16_t n)
{
    StartupHooks &h = startupHooks();
    switch (n) {
    case 1:
        step1();
        break;
    case 2:
        call(h.Menus_HideInitial);
        break;
    case 3:
        break; // existence tests go through QFileInfo where they are needed
    case 4:
        step4();
        break;
    case 5:
        step5();
        break;
    case 6:
        call(h.Scroll_Frame);
        break;
    case 7:
        step7();
        break;
    case 8:
        step8();
        break;
    case 9:
        step9();
        break;
    case 10:
        QM__MDI_Name_Cfg_Read();
        break;
    case 11:
        step11();
        break;
    case 12:
        break; // the limits are the constants of the layout tables
    case 13:
        step13();
        break;
    case 14:
        step14();
        break;
    case 15:
        call(laterHooks().Users_Read_File_CFG);
        break;
    case 16:
        step16();
        break;
    case 17:
        step17();
        break;
    case 18:
        call(laterHooks().TimerPlayPage_Enable);
        break;
    case 19:
        step19();
        break;
    case 20:
        call(h.InitMode);
        break;
    case 21:
        step21();
        break;
    case 22:
        call(h.Variant_Menus);
        break;
    case 23:
        step23();
        break;
    case 24:
        step24();
        break;
    case 25:
        step25();
        break;
    case 26:
        call(h.Screen_List);
        break;
    case 27:
        step27();
        break;
    case 28:
        step28();
        break;
    case 29:
        step29();
        break;
    case 30:
        step30();
        break;
    case 31:
        step31();
        break;
    case 32:
        step32();
        break;
    case 33:
        step33();
        break;
    default:
        // A number without a case is caught by the loop in MDIForm_Load and treated like any other
        // failing step.
        throw std::out_of_range("start-up step");
    }
}

// The hooks that the headless parts install for each other.
void installHeadlessHooks()
{
    QM_FileCmds_Install();
    // A file written in place (its folder refused the temporary file) is
    // noted in the run log.
    QM_File_Hooks_Install();
    // The renderer's tables follow the screen count from the first re-size
    // on; the text fields read the screens' folders and store their
    // definitions in the layout.
    QM_Render_Install();
    QM_Text_Fields_Install();
    // Installed only when nothing is set yet, so a hook supplied by the main window or a test is
    // kept. An index outside the records gives an invalid QSize rather than an out-of-range
    // access.
    if (!layoutHooks().Screen_Size) {
        layoutHooks().Screen_Size = [](int16_t s) {
            const auto &recs = cfg().Screen_Rec;
            if (s < 0 || s >= recs.size())
                return QSize();
            return QSize(recs.at(s).Width, recs.at(s).Height);
        };
    }
    if (!view().IDD_EXIT_Click)
        view().IDD_EXIT_Click = [] { IDD_EXIT_Click(); };
}

} // namespace

std::vector<StartStep> Startup_Table()
{
    return {Steps.begin(), Steps.end()};
}

// Mode 0 is tested as mode 1, so steps 1 to 7 are chosen correctly before step 7 changes the
// stored value. For example, step 11 has no bit 5 and is left out in mode 5, while step 12 runs
// there.
bool Startup_Runs(const StartStep &step, int32_t mode)
{
    if (mode == 0)
        mode = 1;
    return mode >= 0 && mode < 32 && (step.modes & bit(mode)) != 0;
}

StartResult MDIForm_Load()
{
    StartupState &st = startup();
    if (st.Startup_Ran)
        return StartResult::AlreadyRunning;
    // Set before the first step, because step 11 may let events run: a second call made from there
    // returns AlreadyRunning instead of starting the sequence again. It is not reset after a
    // refusal or an early end.
    st.Startup_Ran = 1;
    st.Startup_Steps.clear();
    st.Startup_FailedStep = 0;
    installHeadlessHooks();

    bool failed = false;
    for (const StartStep &step : Steps) {
        // The work mode is fixed from step 7 on; before it mode 0 counts as 1.
        if (!Startup_Runs(step, workMode()))
            continue;
        // If step 14 fails, steps 15 to 17 are skipped and the run goes on at 18. A failure at 18
        // or later skips nothing, since the numbers that follow are no longer below the limit.
        if (failed && step.number < PageTimerStep)
            continue;
        // Noted before the step runs, so a step that fails is in the list too; skipped steps are
        // not.
        st.Startup_Steps.push_back(step.number);
        try {
            runStep(step.number);
        } catch (const Refusal &) {
            return StartResult::Refused;
        } catch (const std::exception &e) {
            // Only the first failure is recorded and shown; later ones leave no trace here and the
            // loop moves on.
            if (!failed) {
                failed = true;
                st.Startup_FailedStep = step.number;
                st.Startup_FailedText = QString::fromUtf8(e.what());
                QM_ProPlay_MsgBox_Info(st.Startup_FailedText, MB_Warning, text(1));
            }
        }
        // A signal taken while a step let the event loop run has ended the
        // program: no later step may announce it again.
        if (exitState().Exit_Ended)
            return StartResult::Ended;
    }
    return StartResult::Started;
}

void QM__MDI_Documents_Load()
{
    LayoutState &lay = layout();
    const int32_t m = workMode();
    const int16_t cur = lay.Cur_Screen;
    QString curName = lay.Sys_FileName;
    // Going downwards leaves screen 1 for last. With three screens and screen 2 current, the order
    // is 3, 2, 1, and the name noted after screen 2 is put back once screen 1 has replaced it.
    for (int16_t s = lay.Screen_Count; s >= 1; --s) {
        QString name = recordName(s);
        if (s == 1) {
            // A copy is handed over because the function changes its argument in place; comparing
            // it with the record's name shows whether the command line named a document.
            QString line = name;
            QM_ProPlay_Command_FileName(line);
            // The document of the command line becomes the screen's own, so
            // that the exit asks about and saves the document it shows.
            if (line != name) {
                name = line;
                recordName(s) = name;
            }
        }
        // In mode 3 a screen without a document is passed over; in the other modes the read is
        // called even with an empty name.
        if (m == 3 && name.isEmpty())
            continue;
        // Set before each read, so that the flag is -1 only while the current screen's document is
        // being read.
        lay.Sys_LoadShow = s == cur ? -1 : 0;
        // A document that fails to read leaves the screen's new empty layout
        // unnamed, so that save asks for a name. The record keeps the name:
        // the configuration still names the screen's document, and no write
        // goes over it (Doc_IsUnread).
        QM__MDI_Document_Read(s, name, QStringLiteral("Noname") + QM_Layout_FileExt(s));
        if (s == cur)
            curName = lay.Sys_FileName;
    }
    // Save and save as work on the current screen: its document stays named.
    lay.Sys_FileName = curName;
    if (editorUi())
        if (auto caption = layoutHooks().Caption_Set)
            caption(curName);
}

// Any value of which other than 0 selects the exit texts. The users' check is called without it,
// so both switches go through the same check there.
int16_t QM__MDI_Password_Check(int16_t which)
{
    const MsgBoxState &mb = msgBox();
    if (mb.PassUser_Ask || mb.PassUser_NoPassword)
        return QM_ProPlay_PassUser_Check();
    // No password prompt in this program yet: a switch that asks for one
    // would refuse every start or exit. It is named, and the program goes on
    // as if no password were set.
    const QString msg = text(which == 0 ? 30020 : 30021).arg(text(which == 0 ? 3204 : 3205));
    QM_RunLog_Write(msg);
    const QString &title = variant().Sys_Title;
    QM_ProPlay_MsgBox_Info(msg, MB_Warning, title.isEmpty() ? text(1) : title);
    return 1;
}

QString Startup_RunLogLine(int32_t textNumber)
{
    const int32_t m = workMode();
    // Modes 3, 4 and 5 have a text of their own and all others share 9903. In mode 4 the start
    // line is therefore the date in round brackets, text 2701 in square brackets, then text 2890.
    const int32_t modeText = m == 3 ? 1300 : m == 4 ? 2701 : m == 5 ? 2891 : 9903;
    return QLatin1Char('(') + doc::generalDate(QDateTime::currentDateTime()) + QStringLiteral(") [") +
           text(modeText) + QStringLiteral("] ") + text(textNumber);
}

void QM_Net_Info(int16_t flag, int16_t colour, const QString &line)
{
    // An installed hook takes the whole job: neither Net_Message nor the log file is touched here
    // then.
    if (auto h = laterHooks().Net_Info) {
        h(flag, colour, line);
        return;
    }
    sys().Net_Message = line;
    if (cfg().Opt_Log != 1)
        return;
    const int32_t m = workMode();
    // The path stored by step 8 carries the year of the start, so a run that passes New Year goes
    // on writing to the same file. The current year is used only when the slot is empty or the
    // mode is out of range.
    QString logPath =
        m >= 0 && m < int32_t(startup().Sys_LogFile.size()) ? startup().Sys_LogFile[m] : QString();
    if (logPath.isEmpty())
        logPath = QM_RunLog_Path(QDate::currentDate().year());
    // Opening for append creates the file but not its folder, so the folder is made first.
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    QFile f(logPath);
    // The file is opened without text mode, so the line ends given by the caller are written
    // unchanged. A failed open or write is shown in a box and the program goes on.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(cp::toAnsi(line)) < 0)
        QM_ProPlay_MsgBox_Info(f.errorString() + CRLF + logPath, MB_Warning, text(1));
}

} // namespace qm::mainwin
