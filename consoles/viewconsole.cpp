/*
 * Holds the live console's decisions apart from its widgets. Most handlers pass straight to the
 * shared ConsoleFrame, while the play-all command switches Play_Console and Tool_Live itself and
 * tells the window through hooks. Two flags exist because other code may clear Play_Console alone;
 * QM__PlayView_Follow, run on each timer tick, then brings Tool_Live and the tool bar back in
 * line. State, hooks and frame are fetched from ctx() at each use, so nothing is cached here.
 */
#include "consoles/viewconsole.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QLocale>

#include <exception>

namespace qm::consoles {

namespace {

template <class F, class... A> void call(const F &f, A &&...a)
{
    // An unset hook is skipped, so the handlers also run while no window has filled the hooks.
    if (f)
        f(std::forward<A>(a)...);
}

// A trapped failure of a handler: its text, text 1 as title, warning icon.
void errorBox(const std::exception &e)
{
    const QString t = QString::fromLocal8Bit(e.what());
    // Once ViewConsole_Open has run, Plain_Box is set and the message gets the console as its
    // parent; before that the program's general error box serves.
    if (const auto &box = ViewConsole_Frame().hooks.Plain_Box)
        box(t, QM_ProPlay_Lang_Text(1), MB_Warning);
    else
        QM_ProPlay_MsgBox_Error(t);
}

QString &settings()
{
    QString &s = viewConsole().Opt_ViewConsole;
    // The columns are read by position, so a string of any other length is fitted and stored back
    // before use.
    if (s.size() != Console_Columns)
        s = Console_Fit(s);
    return s;
}

int16_t curScreen()
{
    return layout().Cur_Screen;
}

} // namespace

ViewConsoleState &viewConsole()
{
    return ctx().get<ViewConsoleState>();
}
ViewConsoleHooks &viewConsoleHooks()
{
    return ctx().get<ViewConsoleHooks>();
}

ConsoleKind ViewConsole_Kind()
{
    ConsoleKind k;
    k.cfgName = QStringLiteral("qmview.cfg");
    k.suffix = QStringLiteral(", PlayView");
    k.settings = []() -> QString & { return viewConsole().Opt_ViewConsole; };
    k.memo = []() -> QString & { return viewConsole().Opt_ViewConsoleMemo; };
    return k;
}

ConsoleFrame &ViewConsole_Frame()
{
    ViewConsoleState &v = viewConsole();
    // Created on first use and then kept in the state, so hooks set on the frame by the installer
    // and by the window land on the same object.
    if (!v.frame) {
        v.frame = std::make_unique<ConsoleFrame>(ViewConsole_Kind());
        // The frame knows only a level number. It is turned here into the set of controls to show,
        // and dropped when no main window is attached.
        v.frame->hooks.Level_Apply = [](int16_t level) {
            const ViewConsoleHooks &h = viewConsoleHooks();
            if (h.Level_Apply)
                h.Level_Apply(ViewConsole_LevelControls(level));
        };
    }
    return *v.frame;
}

// ---- settings file ---------------------------------------------------------------------------

void ViewConsole_Cfg_Load()
{
    ViewConsole_Frame().Cfg_Load();
    // Called for its side effect: the string just loaded is brought to its full column count.
    settings();
}

void QM__PlayView_IDD_EXIT_Click()
{
    ViewConsole_Frame().IDD_EXIT_Click();
}

// ---- place, level ----------------------------------------------------------------------------

QPoint ViewConsole_Place(const QString &s, const QSize &display)
{
    return Console_Place(s, ViewConsole_DesignSize, display).topLeft();
}

int16_t ViewConsole_Level(const QString &s)
{
    return Console_Level(s);
}

ViewLevelControls ViewConsole_LevelControls(int16_t level)
{
    ViewLevelControls c;
    // A level outside 0 to 2 counts as 0, which hides everything: 7 gives 0. Level 1 allows all
    // but menus and fullKinds; level 2 allows those too.
    c.level = level < 0 || level > 2 ? 0 : level;
    c.menus = c.level == 2;
    c.mainButtons = c.level >= 1;
    c.basicKinds = c.level >= 1;
    c.fullKinds = c.level == 2;
    c.bands = c.level >= 1;
    c.treeBar = c.level >= 1;
    return c;
}

void QM__PlayView_Level_Set()
{
    ViewConsole_Frame().Level_Set();
}

// ---- handlers --------------------------------------------------------------------------------

void QM__PlayView_CheckSet_Click(int16_t value)
{
    ViewConsole_Frame().CheckSet_Click(value == 1);
}

void QM__PlayView_OptSet_Click(int16_t index)
{
    ViewConsole_Frame().OptSet_Click(index);
}

void QM__PlayView_ToolbarMenu_ButtonClick(int button)
{
    ConsoleFrame &frame = ViewConsole_Frame();
    try {
        switch (button) {
        case 1:
            frame.Frame_Show(1);
            break;
        case 2:
        case 3:
            // Button 2 passes true, which the installed hook turns into SpinDown; button 3 passes
            // false, which becomes SpinUp.
            call(frame.hooks.Page_Spin, curScreen(), button == 2);
            break;
        case 7:
            mainwin::QM_Playing(0);
            break;
        case 8:
            mainwin::Screen_Black(curScreen());
            break;
        case 10:
            // The button is hidden while live, and the test here also refuses a click that reaches
            // it some other way.
            if (consolePlay().Play_Console == 0)
                frame.Frame_Show(0);
            break;
        case 11:
            call(consoleHooks().Help_Info, int32_t(10061));
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

void QM__PlayView_QM_Playing()
{
    ViewConsoleState &v = viewConsole();
    ConsolePlayState &cp = consolePlay();
    const ViewConsoleHooks &h = viewConsoleHooks();
    try {
        if (cp.Play_Console == 0) {
            cp.Play_Console = 1;
            v.Tool_Live = 1;
            // The settings frame must not stay open while live, since its button is refused then.
            ViewConsole_Frame().Frame_Hide(0);
            call(h.Tool_Look, true);
        } else {
            // The password comes before either flag changes, so a refusal returns with the console
            // still fully live and QM_Playing not called. With no PassUser_Ask set,
            // PassUser_NoPassword decides: true counts as answer 1, false as 0.
            if (Console_Lock(settings())) {
                const MsgBoxState &mb = msgBox();
                const int16_t answer =
                    mb.PassUser_Ask ? mb.PassUser_Ask(0, 0) : (mb.PassUser_NoPassword ? 1 : 0);
                if (answer != 1)
                    return;
            }
            cp.Play_Console = 0;
            v.Tool_Live = 0;
            call(h.Tool_Look, false);
            if (sys().Play_State == 0)
                sys().Play_State = 1;
        }
        // Both directions end here, with Play_Console already holding its new value when the main
        // window's command runs.
        mainwin::QM_Playing(0);
        if (sys().Play_Showing == 0)
            call(h.TopMost_Again);
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

void QM__PlayView_Follow()
{
    ViewConsoleState &v = viewConsole();
    // Acts only when the two flags disagree, so calling it on every tick switches the look back
    // once and then does nothing.
    if (v.Tool_Live == 1 && consolePlay().Play_Console == 0) {
        v.Tool_Live = 0;
        call(viewConsoleHooks().Tool_Look, false);
    }
}

void QM__PlayView_CmdPlay_Click(int16_t index)
{
    ViewConsole_Frame().CmdPlay_Click(index);
}

void QM__PlayView_File_Choose(const QString &folder, const QString &name)
{
    ViewConsole_Frame().File_Open(folder, name);
}

ViewTick QM__PlayView_TimerList(const QTime &now)
{
    ViewTick t;
    ViewConsoleState &v = viewConsole();
    QM__PlayView_Follow();
    t.caption = QM_ProPlay_Lang_Text(1750) + QLocale().toString(now, QLocale::ShortFormat);
    t.clock = now.toString(QStringLiteral("HH:mm:ss"));
    if (consolePlay().Play_Console == 1) {
        // Phase 0 gives icon 1 and sets the phase to 1, the next tick gives icon 2 and sets it
        // back to 0. When not live, icon stays 0 and the phase is kept.
        t.icon = v.Icon_Phase + 1;
        v.Icon_Phase = int16_t(1 - v.Icon_Phase);
    }
    return t;
}

} // namespace qm::consoles
