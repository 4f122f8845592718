/*
 * Keeps the part of the stage-text console that needs no widget: it reads the play mode and points
 * from the settings string, hands them to the window through hooks, and sends tool bar presses to
 * the console frame or to the play. State and both hook tables live in the context, so callers
 * share one instance of each. TextConsole_LIST_UpDn is the main path from settings to controls and
 * expects the settings string to be loaded before it.
 */
#include "consoles/textconsole.h"

#include "mainwin/columns.h"
#include "platform/context.h"
#include "render/textdraw.h"
#include "services/globals.h"

#include <algorithm>

namespace qm::consoles {

namespace {

// Handlers that test Sys_Loading for 0 ignore control changes made by code while this object
// lives. Its end writes -1 whatever the value was before.
struct Loading {
    Loading() { sys().Sys_Loading = 0; }
    ~Loading() { sys().Sys_Loading = -1; }
};

// An empty std::function would throw when called, so unfilled hooks are skipped here.
template <typename F, typename... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

} // namespace

TextConsoleState &textConsole()
{
    return ctx().get<TextConsoleState>();
}

TextPlayHooks &textPlayHooks()
{
    return ctx().get<TextPlayHooks>();
}

TextConsoleWindowHooks &textConsoleWindowHooks()
{
    return ctx().get<TextConsoleWindowHooks>();
}

ConsoleKind TextConsole_Kind()
{
    ConsoleKind k;
    k.cfgName = QStringLiteral("qmtext.cfg");
    k.suffix = QStringLiteral(", PlayText");
    // Settings and memo are given as functions returning references, so the frame works on the
    // live strings, not on copies.
    k.settings = []() -> QString & { return textDraw().Opt_TextConsole; };
    k.memo = []() -> QString & { return textConsole().Opt_TextConsoleMemo; };
    return k;
}

ConsoleFrame &TextConsole_Frame()
{
    TextConsoleState &t = textConsole();
    if (!t.frame)
        t.frame = std::make_unique<ConsoleFrame>(TextConsole_Kind());
    return *t.frame;
}

int16_t TextConsole_Mode(const QString &settings)
{
    const QString c = col::get(settings, 23, 1);
    if (c.size() == 1 && c.at(0) >= u'0' && c.at(0) <= u'3')
        return int16_t(c.at(0).unicode() - u'0');
    return 0;
}

int32_t TextConsole_Points(const QString &settings)
{
    return std::max(0, col::num(settings, 24, 5));
}

void TextConsole_Mode_Show(int16_t mode)
{
    if (mode < 0 || mode > 3)
        mode = 0;
    const TextConsoleWindowHooks &w = textConsoleWindowHooks();
    const bool rows = mode != 2 && mode != 3;
    call(w.Toolbar_Enable, 2, rows);
    call(w.Toolbar_Enable, 3, rows);
    call(w.Toolbar_Enable, 4, mode != 1);
    call(w.ComboWork_Show, !rows);
}

void TextConsole_LIST_UpDn()
{
    ConsoleFrame &f = TextConsole_Frame();
    f.LIST_UpDn();
    // The guard starts after the frame's own refresh and lasts to the end of the function,
    // covering the hook calls below.
    Loading loading;
    TextDrawState &td = textDraw();
    td.Opt_TextConsole = Console_Fit(td.Opt_TextConsole);
    const int16_t mode = TextConsole_Mode(td.Opt_TextConsole);
    const TextConsoleWindowHooks &w = textConsoleWindowHooks();
    call(w.OptWork_Show, mode);
    TextConsole_Mode_Show(mode);
    const int32_t points = TextConsole_Points(td.Opt_TextConsole);
    call(w.ComboWork_Text, QString::number(points));
    // Five columns can hold 99999, but the line step is 16 bits wide: the box then shows 99999 and
    // the step becomes 32767.
    td.Text_LineStep = int16_t(std::min<int32_t>(points, INT16_MAX));
}

void QM__PlayText_Level_Set()
{
    TextConsole_Frame().Level_Set();
}

void QM__PlayText_IDD_EXIT_Click()
{
    if (textConsole().Loaded == 1)
        TextConsole_Frame().IDD_EXIT_Click();
}

void TextConsole_ToolbarMenu_ButtonClick(int button)
{
    switch (button) {
    case 1:
        TextConsole_Frame().Frame_Show(1);
        break;
    case 8:
        TextConsole_Frame().Frame_Show(0);
        break;
    case 2:
    case 3:
    case 4:
    case 9:
    case 11:
    case 12:
        call(textPlayHooks().ToolbarMenu_ButtonClick, button);
        break;
    default:
        break;
    }
}

int TextConsole_Timer_Tick()
{
    TextConsoleState &t = textConsole();
    if (consolePlay().Play_Console != 1)
        return 0;
    // Phase 0 returns image 1 and stores phase 1; the next playing tick returns 2 and stores 0. A
    // stopped play leaves the phase as it is.
    const int image = t.Icon_Phase + 1;
    t.Icon_Phase = int16_t(1 - t.Icon_Phase);
    return image;
}

} // namespace qm::consoles
