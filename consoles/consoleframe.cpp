/*
 * Keeps a console's settings and carries out its commands without touching a widget. Cfg_Load
 * reads a small text file into the settings string, the memo and the layout's Sys_FileName, and
 * IDD_EXIT_Click writes the same three back. In between, the fixed columns of that string are the
 * one record of place, lock and level: clicks change a column, and the display and Sys_EditLevel
 * are set again from it. Window and main-window effects go through optional hooks, so each is
 * tested before use, and some fall back to the mainwin commands. Sys_Loading at 0 marks changes
 * made by code, which the click handlers then ignore.
 */
#include "consoles/consoleframe.h"

#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/fieldfile.h"
#include "mainwin/filecmds.h"
#include "mainwin/playcmd.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace qm::consoles {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Sys_Loading at 0 while the controls are filled, -1 again however it ends.
struct Loading {
    Loading() { sys().Sys_Loading = 0; }
    // Writes a fixed -1, not the value found at the start, so the end of an inner guard also ends
    // an outer one.
    ~Loading() { sys().Sys_Loading = -1; }
};

// Offers the message to Exit_Box_Logged first; when that returns true no box appears. Otherwise
// the first receiver present gets it: the frame's hook, the main window's Message hook, then the
// program's own box. The argument order of the last one differs.
void plainBox(const ConsoleFrameHooks &h, const QString &msg, const QString &title, int32_t style)
{
    if (mainwin::Exit_Box_Logged(msg, title))
        return;
    if (h.Plain_Box)
        h.Plain_Box(msg, title, style);
    else if (auto m = mainwin::fileHooks().Message)
        m(msg, title, style);
    else
        QM_ProPlay_MsgBox_Info(msg, style, title);
}

// Gives a single column only for 0 to 9, so Console_Level_Set clamps before calling it.
QString digit(int v)
{
    return QString::number(v);
}

} // namespace

ConsolePlayState &consolePlay()
{
    return ctx().get<ConsolePlayState>();
}

ConsoleHooks &consoleHooks()
{
    return ctx().get<ConsoleHooks>();
}

// ---- settings file -----------------------------------------------------------------------

QString Console_Fit(const QString &settings)
{
    return col::fixed(settings, Console_Columns);
}

// Whatever could be read is kept even when ok is false. A file of two lines still yields its
// settings and file name; the memo stays empty, and the error reads "input past end of file".
ConsoleCfgRead Console_Cfg_Parse(const QByteArray &bytes)
{
    ConsoleCfgRead r;
    // Blanks are set before anything can return, so callers get a 50-column string for an
    // oversized or empty file too.
    r.cfg.settings = QString(Console_Columns, u' ');
    if (bytes.size() > fieldfile::MaxFileBytes) {
        r.error = QStringLiteral("file too large");
        return r;
    }
    const fieldfile::Parsed p = fieldfile::parse(bytes);
    // Line 1 is for the reader's eyes only.
    if (p.lines.size() >= 2) {
        const QStringList &l2 = p.lines.at(1);
        if (!l2.isEmpty())
            r.cfg.settings = Console_Fit(l2.at(0));
        if (l2.size() >= 2)
            r.cfg.fileName = l2.at(1);
    }
    if (p.lines.size() >= 3 && !p.lines.at(2).isEmpty())
        r.cfg.memo = p.lines.at(2).at(0);
    r.ok = p.lines.size() >= 3 && !p.truncated;
    if (!r.ok)
        r.error = QStringLiteral("input past end of file");
    return r;
}

QByteArray Console_Cfg_Format(const ConsoleCfg &cfg, const QString &suffix, const QString &productLine,
                              const QString &versionText, const QDate &today)
{
    // fieldfile::line stores every double quote as character 31.
    QByteArray out = fieldfile::line({productLine + suffix, versionText, today.toString(QStringLiteral("yyyy/M/d"))});
    out += fieldfile::line({Console_Fit(cfg.settings), cfg.fileName});
    out += fieldfile::line({cfg.memo, QString()});
    return out;
}

// The name is appended without a separator, so the folder must already end with one.
QString Console_CfgPath(const ConsoleKind &kind)
{
    const QString &app = mainwin::startup().Sys_AppPath;
    return (app.isEmpty() ? path::appPath() : app) + kind.cfgName;
}

ConsoleCfgRead Console_Cfg_Read(const ConsoleKind &kind)
{
    const QString file = Console_CfgPath(kind);
    QByteArray bytes;
    QString why;
    const fieldfile::ReadStatus st = fieldfile::readAll(file, bytes, why);
    ConsoleCfgRead r;
    if (st == fieldfile::ReadStatus::Ok) {
        r = Console_Cfg_Parse(bytes);
    } else {
        // Parsing no bytes fills in the same defaults as a damaged file; the error is then
        // replaced, because the cause here is the read and not the content.
        r = Console_Cfg_Parse(QByteArray());
        r.ok = false;
        r.error = why.isEmpty() ? QStringLiteral("file not found") : why;
    }
    if (!r.ok)
        QM_ProPlay_MsgBox_Info(r.error + CRLF + file, MB_Stop, text(223));
    return r;
}

bool Console_Cfg_Write(const ConsoleKind &kind, const ConsoleCfg &cfg, QString *error)
{
    const LayoutState &lay = layout();
    const QByteArray bytes =
        Console_Cfg_Format(cfg, kind.suffix, lay.Sys_ProductLine, lay.Sys_VersionText, QDate::currentDate());
    const file::SaveResult r = file::saveWhole(Console_CfgPath(kind), bytes);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

// ---- settings string ---------------------------------------------------------------------

bool Console_Lock(const QString &settings)
{
    return col::get(settings, 21, 1) == QStringLiteral("1");
}

void Console_Lock_Set(QString &settings, bool on)
{
    col::put(settings, 21, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int16_t Console_Level(const QString &settings)
{
    const QString c = col::get(settings, 22, 1);
    if (c == QStringLiteral("1"))
        return 1;
    if (c == QStringLiteral("2"))
        return 2;
    return 0;
}

void Console_Level_Set(QString &settings, int16_t level)
{
    // Out-of-range levels go to the nearest end: 5 is stored as "2" and -1 as "0".
    col::put(settings, 22, 1, digit(std::clamp<int>(level, 0, 2)));
}

// Each of the four numbers is judged by itself, so a bad left does not discard a good top. With a
// stored left and top of 0, a designed size of 800 x 600 and a display of 1920 x 1080, the window
// starts at (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
QRect Console_Place(const QString &settings, const QSize &designed, const QSize &display)
{
    int w = col::num(settings, 1, 5);
    int h = col::num(settings, 6, 5);
    int left = col::num(settings, 11, 5);
    int top = col::num(settings, 16, 5);
    if (left < 1 || left >= display.width())
        left = (display.width() - designed.width()) / 2;
    if (top < 1 || top >= display.height())
        top = (display.height() - designed.height()) / 2;
    if (w <= 0 || w > display.width())
        w = 100;
    if (h <= 0 || h > display.height())
        h = 50;
    return QRect(left, top, w, h);
}

void Console_Place_Store(QString &settings, const QRect &normal)
{
    settings = Console_Fit(settings);
    // The clamp keeps each number within its five columns: 640 becomes "00640", and a left of -8
    // becomes "00000". Console_Place treats a stored 0 as unset and centres that direction at the
    // next start.
    auto five = [](int v) { return col::digits(std::clamp(v, 0, 99999), 5); };
    col::put(settings, 1, 5, five(normal.width()));
    col::put(settings, 6, 5, five(normal.height()));
    col::put(settings, 11, 5, five(normal.left()));
    col::put(settings, 16, 5, five(normal.top()));
}

// File_Open and File_Delete join the name to a folder, so both kinds of slash are refused whatever
// the platform.
bool Console_PlainName(const QString &name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

// ---- the frame ---------------------------------------------------------------------------

ConsoleFrame::ConsoleFrame(ConsoleKind kind) : kind_(std::move(kind)) {}

// The result is copied in even after a failed read, so the defaults then replace the earlier
// settings, memo and Sys_FileName.
ConsoleCfgRead ConsoleFrame::Cfg_Load()
{
    const ConsoleCfgRead r = Console_Cfg_Read(kind_);
    kind_.settings() = r.cfg.settings;
    kind_.memo() = r.cfg.memo;
    layout().Sys_FileName = r.cfg.fileName;
    return r;
}

bool ConsoleFrame::IDD_EXIT_Click()
{
    QString &s = kind_.settings();
    s = Console_Fit(s);
    QRect normal;
    // A minimised or maximised window gives no normal place; columns 1-20 then keep what they
    // held. The string is changed in place, so a new position stays in memory even if the write
    // fails.
    if (hooks.Window_Normal && hooks.Window_Normal(normal))
        Console_Place_Store(s, normal);
    ConsoleCfg cfg;
    cfg.settings = s;
    cfg.fileName = layout().Sys_FileName;
    cfg.memo = kind_.memo();
    QString why;
    if (Console_Cfg_Write(kind_, cfg, &why))
        return true;
    plainBox(hooks, why + CRLF + Console_CfgPath(kind_), text(1), MB_Warning);
    return false;
}

void ConsoleFrame::LIST_UpDn()
{
    // Filling the controls may come back as click events; the guard makes CheckSet_Click and
    // OptSet_Click drop them.
    Loading loading;
    const QString &s = kind_.settings();
    if (hooks.Settings_Show)
        hooks.Settings_Show(Console_Lock(s), Console_Level(s));
}

// Sys_EditLevel[0] is set before the hook runs and keeps the new level if the hook throws. The
// guard lies outside the try, so it still holds while the error box is up.
void ConsoleFrame::Level_Set()
{
    Loading loading;
    const int16_t level = Console_Level(kind_.settings());
    sys().Sys_EditLevel[0] = level;
    try {
        if (hooks.Level_Apply)
            hooks.Level_Apply(level);
    } catch (const std::exception &e) {
        plainBox(hooks, QString::fromUtf8(e.what()), text(1), MB_Warning);
    }
}

void ConsoleFrame::CheckSet_Click(bool ticked)
{
    if (sys().Sys_Loading == 0)
        return;
    Console_Lock_Set(kind_.settings(), ticked);
}

void ConsoleFrame::OptSet_Click(int16_t index)
{
    if (sys().Sys_Loading == 0 || index < 0 || index > 2)
        return;
    // The column has to be written first, since Level_Set reads the level back from the string.
    Console_Level_Set(kind_.settings(), index);
    Level_Set();
}

// A toggle: with frame 0 shown, asking for 0 hides it and leaves shown_ at -1, while asking for 1
// hides 0, then shows 1. The other frame is hidden first, so the two are not visible together.
void ConsoleFrame::Frame_Show(int16_t index)
{
    if (index < 0 || index > 1)
        return;
    const int16_t other = int16_t(1 - index);
    const bool show = shown_ != index;
    shown_ = show ? index : -1;
    if (hooks.Frame_Visible) {
        hooks.Frame_Visible(other, false);
        hooks.Frame_Visible(index, show);
    }
}

void ConsoleFrame::Frame_Hide(int16_t index)
{
    // Frame_Show toggles, so calling it for a frame that is not shown would open it.
    if (shown_ == index)
        Frame_Show(index);
}

void ConsoleFrame::CmdPlay_Click(int16_t index)
{
    const int16_t screen = layout().Cur_Screen;
    try {
        switch (index) {
        case 0:
        case 1:
            if (hooks.Page_Spin)
                hooks.Page_Spin(screen, index == 0);
            break;
        case 2:
            ::QM_ProPlay_Screen_Play_Key(0, screen);
            break;
        case 3:
            ::QM_ProPlay_Screen_Play_Key(2, screen);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        plainBox(hooks, QString::fromUtf8(e.what()), text(1), MB_Warning);
    }
}

void ConsoleFrame::File_Open(const QString &folder, const QString &name)
{
    if (!Console_PlainName(name))
        return;
    QString dir = folder;
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += QDir::separator();
    const QString file = dir + name;
    // Sys_FileName stays the current document's until the open command has
    // read the new one: the keep question names the current document and a
    // Yes saves it under its own name, never over the document chosen.
    LayoutState &lay = layout();
    mainwin::fileCmds().Sys_FileToOpen = file;
    // Cleared so that a Read or New left by an earlier document cannot pass for the result of this
    // open.
    lay.Doc_LastRead = DocRead::None;
    try {
        if (hooks.Open)
            hooks.Open(1);
        else
            mainwin::SSCmdOpen_Click(1);
        const bool read = lay.Doc_LastRead == DocRead::Read || lay.Doc_LastRead == DocRead::New;
        // Opened needs both a completed read and exactly the path asked for, so keeping the
        // current document does not trigger it.
        if (read && lay.Sys_FileName == file && hooks.Opened)
            hooks.Opened(file);
    } catch (const std::exception &e) {
        plainBox(hooks, QString::fromUtf8(e.what()), text(1), MB_Warning);
    }
}

// False covers a refused name, a No, a failed check and a failed removal alike; the caller
// refreshes its list only on true.
bool ConsoleFrame::File_Delete(const QString &folder, const QString &name)
{
    if (!Console_PlainName(name))
        return false;
    QString dir = folder;
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += QDir::separator();
    const QString file = dir + name;
    bool yes = false;
    if (hooks.Ask_YesNo) {
        yes = hooks.Ask_YesNo(text(413) + file, text(7));
    } else {
        mainwin::Question q;
        q.text = text(413) + file;
        q.title = text(7);
        q.buttons = mainwin::Buttons::YesNo;
        q.defaultAnswer = mainwin::Answer::No;
        yes = mainwin::Ask(q) == mainwin::Answer::Yes;
    }
    if (!yes)
        return false;
    // Only a regular file directly inside the list's folder: no link (which
    // would name a file elsewhere), no folder, nothing outside.
    const QFileInfo fi(file);
    // isFile() follows links, so a link to a regular file is caught only by isSymLink(). Comparing
    // canonical paths lets a folder that is itself reached through a link still match.
    if (fi.isSymLink() || !fi.isFile() ||
        QFileInfo(fi.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        return false;
    return QFile::remove(fi.absoluteFilePath());
}

void ConsoleFrame::Close_Request()
{
    if (hooks.Main_Exit)
        hooks.Main_Exit();
    else
        mainwin::IDD_EXIT_Click();
}

} // namespace qm::consoles
