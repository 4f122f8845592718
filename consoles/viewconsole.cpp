#include "consoles/viewconsole.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/fieldfile.h"
#include "mainwin/filecmds.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <exception>

namespace qm::consoles {

namespace {

template <class F, class... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

void plainBox(const QString &text, const QString &title, int32_t style)
{
    const ViewConsoleHooks &h = viewConsoleHooks();
    if (h.Plain_Box)
        h.Plain_Box(text, title, style);
}

// A trapped failure of a handler: its text, text 1 as title, warning icon.
void errorBox(const std::exception &e)
{
    plainBox(QString::fromLocal8Bit(e.what()), QM_ProPlay_Lang_Text(1), MB_Warning);
}

QString &settings()
{
    QString &s = viewConsole().Opt_ViewConsole;
    if (s.size() != ViewConsole_Columns)
        s = ViewConsole_Fit(s);
    return s;
}

// Sys_Loading at 0 while the console fills or applies, -1 after, also on a failure.
struct Loading {
    Loading() { sys().Sys_Loading = 0; }
    ~Loading() { sys().Sys_Loading = -1; }
};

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

// ---- settings file ---------------------------------------------------------------------------

QString ViewConsole_CfgPath()
{
    return path::appPath() + QStringLiteral("qmview.cfg");
}

QString ViewConsole_Fit(const QString &s)
{
    return col::fixed(s, ViewConsole_Columns);
}

ViewCfgRead ViewConsole_Cfg_Parse(const QByteArray &bytes)
{
    ViewCfgRead r;
    r.cfg.settings = ViewConsole_Fit(QString());
    const fieldfile::Parsed p = fieldfile::parse(bytes);
    const auto field = [&p](int line, int f, QString &out) {
        if (line < p.lines.size() && f < p.lines.at(line).size()) {
            out = p.lines.at(line).at(f);
            return true;
        }
        return false;
    };
    bool whole = p.lines.size() >= 3 && !p.truncated;
    QString s;
    if (field(1, 0, s))
        r.cfg.settings = ViewConsole_Fit(s);
    whole = field(1, 1, r.cfg.fileName) && whole;
    whole = field(2, 0, r.cfg.memo) && whole;
    r.ok = whole;
    if (!whole)
        r.error = QM_ProPlay_Lang_Text(31750);
    return r;
}

QByteArray ViewConsole_Cfg_Write(const ViewCfg &cfg, const QString &productLine, const QString &versionText,
                                 const QDate &today)
{
    // The field writer stores a double quote as character 31 in every field,
    // the memo's quote escape among them.
    QByteArray out = fieldfile::line({productLine + QStringLiteral(", PlayView"), versionText,
                                      QLocale().toString(today, QLocale::ShortFormat)});
    out += fieldfile::line({ViewConsole_Fit(cfg.settings), cfg.fileName});
    out += fieldfile::line({cfg.memo, QString()});
    return out;
}

void ViewConsole_Cfg_Load()
{
    ViewConsoleState &v = viewConsole();
    const QString path = ViewConsole_CfgPath();
    QByteArray bytes;
    const file::Result fr = file::readRegular(path, fieldfile::MaxFileBytes, bytes);
    ViewCfgRead r = ViewConsole_Cfg_Parse(bytes);
    if (!fr.ok()) {
        r.ok = false;
        r.error = fr.error.isEmpty() ? QM_ProPlay_Lang_Text(31751) : fr.error;
    }
    v.Opt_ViewConsole = r.cfg.settings;
    v.Opt_ViewConsoleMemo = r.cfg.memo;
    if (!r.cfg.fileName.isEmpty())
        layout().Sys_FileName = r.cfg.fileName;
    if (!r.ok)
        plainBox(r.error + QStringLiteral("\r\n") + path, QM_ProPlay_Lang_Text(223), MB_Stop);
}

void QM__PlayView_IDD_EXIT_Click()
{
    ViewConsoleState &v = viewConsole();
    QString &s = settings();
    QPoint at;
    QSize size;
    const ViewConsoleHooks &h = viewConsoleHooks();
    if (h.Window_Normal_Place && h.Window_Normal_Place(at, size)) {
        col::put(s, 1, 5, col::digits(size.width(), 5));
        col::put(s, 6, 5, col::digits(size.height(), 5));
        col::put(s, 11, 5, col::digits(at.x(), 5));
        col::put(s, 16, 5, col::digits(at.y(), 5));
    }
    const LayoutState &lay = layout();
    const ViewCfg cfg{s, lay.Sys_FileName, v.Opt_ViewConsoleMemo};
    const QString path = ViewConsole_CfgPath();
    const file::SaveResult sr = file::saveWhole(
        path, ViewConsole_Cfg_Write(cfg, lay.Sys_ProductLine, lay.Sys_VersionText, QDate::currentDate()));
    if (!sr.ok)
        plainBox(sr.error + QStringLiteral("\r\n") + path, QM_ProPlay_Lang_Text(1), MB_Warning);
}

// ---- place, level ----------------------------------------------------------------------------

QPoint ViewConsole_Place(const QString &s, const QSize &display)
{
    int left = col::num(s, 11, 5);
    int top = col::num(s, 16, 5);
    // A place at or beyond the display's edge would put the whole window
    // off the display.
    if (left < 1 || left >= display.width())
        left = qRound((display.width() - ViewConsole_DesignSize.width()) / 2.0);
    if (top < 1 || top >= display.height())
        top = qRound((display.height() - ViewConsole_DesignSize.height()) / 2.0);
    return {left, top};
}

int16_t ViewConsole_Level(const QString &s)
{
    const QString c = col::get(s, 22, 1);
    if (c == QLatin1String("1"))
        return 1;
    if (c == QLatin1String("2"))
        return 2;
    return 0;
}

ViewLevelControls ViewConsole_LevelControls(int16_t level)
{
    ViewLevelControls c;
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
    try {
        Loading busy;
        const int16_t level = ViewConsole_Level(settings());
        sys().Sys_EditLevel[0] = level;
        call(viewConsoleHooks().Level_Apply, ViewConsole_LevelControls(level));
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// ---- handlers --------------------------------------------------------------------------------

void QM__PlayView_CheckSet_Click(int16_t value)
{
    if (sys().Sys_Loading == 0)
        return;
    col::put(settings(), 21, 1, value == 1 ? QStringLiteral("1") : QStringLiteral("0"));
}

void QM__PlayView_OptSet_Click(int16_t index)
{
    if (sys().Sys_Loading == 0 || index < 0 || index > 2)
        return;
    col::put(settings(), 22, 1, QString::number(index));
    QM__PlayView_Level_Set();
}

void QM__PlayView_ToolbarMenu_ButtonClick(int button)
{
    const ViewConsoleHooks &h = viewConsoleHooks();
    try {
        switch (button) {
        case 1:
            call(h.Frame_Show, int16_t(1));
            break;
        case 2:
            call(h.SpinWordPage_SpinDown, curScreen());
            break;
        case 3:
            call(h.SpinWordPage_SpinUp, curScreen());
            break;
        case 7:
            mainwin::QM_Playing(0);
            break;
        case 8:
            mainwin::Screen_Black(curScreen());
            break;
        case 10:
            if (consolePlay().Play_Console == 0)
                call(h.Frame_Show, int16_t(0));
            break;
        case 11:
            call(h.Help_Info, QM_ProPlay_Lang_Text(10061));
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
            call(h.Frame_Hide_Settings);
            call(h.Tool_Look, true);
        } else {
            if (col::get(settings(), 21, 1) == QLatin1String("1")) {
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
    if (v.Tool_Live == 1 && consolePlay().Play_Console == 0) {
        v.Tool_Live = 0;
        call(viewConsoleHooks().Tool_Look, false);
    }
}

void QM__PlayView_CmdPlay_Click(int16_t index)
{
    const ViewConsoleHooks &h = viewConsoleHooks();
    try {
        switch (index) {
        case 0:
            call(h.SpinWordPage_SpinDown, curScreen());
            break;
        case 1:
            call(h.SpinWordPage_SpinUp, curScreen());
            break;
        case 2:
            QM_ProPlay_Screen_Play_Key(0, curScreen());
            break;
        case 3:
            QM_ProPlay_Screen_Play_Key(2, curScreen());
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

void QM__PlayView_File_Choose(const QString &folder, const QString &name)
{
    if (name.isEmpty())
        return;
    try {
        QString path = folder;
        if (!path.endsWith(u'/') && !path.endsWith(u'\\'))
            path += u'/';
        path += name;
        layout().Sys_FileName = path;
        mainwin::fileCmds().Sys_FileToOpen = path;
        mainwin::SSCmdOpen_Click(1);
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

bool QM__PlayView_File_Dialog()
{
    try {
        const QString before = layout().Sys_FileName;
        mainwin::SSCmdOpen_Click(0);
        const QString now = layout().Sys_FileName;
        if (now == before)
            return false;
        QString n = now;
        n.replace(u'\\', u'/');
        const qsizetype cut = n.lastIndexOf(u'/');
        if (cut >= 0)
            mainwin::startup().Sys_FilePath = now.left(cut + 1);
        return true;
    } catch (const std::exception &e) {
        errorBox(e);
        return false;
    }
}

ViewTick QM__PlayView_TimerList(const QTime &now)
{
    ViewTick t;
    ViewConsoleState &v = viewConsole();
    QM__PlayView_Follow();
    t.caption = QM_ProPlay_Lang_Text(1750) + QLocale().toString(now, QLocale::ShortFormat);
    t.clock = now.toString(QStringLiteral("HH:mm:ss"));
    if (consolePlay().Play_Console == 1) {
        t.icon = v.Icon_Phase + 1;
        v.Icon_Phase = int16_t(1 - v.Icon_Phase);
    }
    return t;
}

} // namespace qm::consoles
