#include "services/cmdrecord.h"

#include "platform/clock.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/playlog.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

namespace qm {

CommandHooks &commandHooks()
{
    return ctx().get<CommandHooks>();
}

namespace {

constexpr int RecordWidth = 150;

// Columns col .. col + len - 1 (1-based) of a text, blanks beyond its end.
QString columns(const QString &text, int col, int len)
{
    return text.mid(col - 1, len).leftJustified(len, u' ');
}

// A signed whole number of the columns, as the entries write them (blanks
// around it allowed); 0 when there is none.
int32_t number(const QString &text, int col, int len)
{
    bool ok = false;
    const int32_t n = columns(text, col, len).trimmed().toInt(&ok);
    return ok ? n : 0;
}

template <class F, class... A> void call(const F &f, A &&...args)
{
    if (f)
        f(std::forward<A>(args)...);
}

int16_t screenCount()
{
    const auto &f = commandHooks().Screen_Count;
    return f ? std::max<int16_t>(f(), 0) : int16_t(1);
}

bool disabled(int16_t s)
{
    const auto &f = commandHooks().Screen_Disabled;
    return f && f(s);
}

bool optLog()
{
    const auto &f = commandHooks().Opt_Log;
    return f && f();
}

void logAdd(int16_t mode, const QString &entry)
{
    if (const auto &f = commandHooks().PlayLog_Add)
        f(mode, entry);
    else
        QM_ProPlay_PlayLog_Add(mode, entry);
}

void report(const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, MB_Warning, QM_ProPlay_Lang_Text(1));
}

// Code 0 on one screen.
void play(int16_t s)
{
    const CommandHooks &h = commandHooks();
    call(h.Playing_Front, s);
    sys().Play_State = 1;
    // The pause is released as by the per-screen play command (a stop that
    // the screen has not carried out yet is kept by the request itself).
    call(h.Play_Request, s, 0, 0);
    call(h.Cover_Hide, s);
    if (!h.Screen_Playing || h.Screen_Playing(s) == 0)
        call(h.Screen_Start, s);
}

// The per-screen part of a command code.
void command(int16_t code, int16_t s)
{
    const CommandHooks &h = commandHooks();
    switch (code) {
    case 0:
        play(s);
        break;
    case 1:
        call(h.Play_Request, s, 1, 0);
        break;
    case 2:
        call(h.Play_Request, s, 2, 2);
        sys().Play_StopMode = 2;
        break;
    case 3:
    case 12:
    case 14:
    case 15:
    case 16:
        call(h.Screen_Black, s);
        break;
    case 4:
        call(h.Page_Back, s);
        break;
    case 5:
        call(h.Page_Forward, s);
        break;
    default:
        break;
    }
}

bool regularFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path::toNative(path));
    return info.exists() && info.isFile();
}

} // namespace

int16_t CommandRecord_Screen(const QString &record, int16_t screenCount)
{
    const int32_t s = number(record, 65, 3);
    return s < 0 || s > screenCount ? int16_t(0) : int16_t(s);
}

int16_t CommandRecord_Code(const QString &record)
{
    const QString c = columns(record, 62, 2);
    const auto digit = [](QChar ch) { return ch.unicode() >= u'0' && ch.unicode() <= u'9'; };
    if (!digit(c.at(0)) || !digit(c.at(1)))
        return -1;
    return int16_t((c.at(0).unicode() - u'0') * 10 + (c.at(1).unicode() - u'0'));
}

} // namespace qm

using namespace qm;

bool QM_ProPlay_Play_Command_Do(int16_t /*first*/, const QString &path, const QString &entry)
{
    bool result = false;
    try {
        const CommandHooks &h = commandHooks();
        SysGlobals &g = sys();
        PlayLogState &pl = playLog();
        const QString record = entry.leftJustified(RecordWidth, u' ');
        const int16_t count = screenCount();
        const int16_t screen = CommandRecord_Screen(record, count);
        const int16_t first = screen == 0 ? int16_t(1) : screen;
        const int16_t last = screen == 0 ? count : screen;
        const bool isCommand = record.at(32) == u'1';

        if (isCommand) {
            const int16_t code = CommandRecord_Code(record);
            int16_t firstVisited = 0, lastVisited = 0;
            for (int16_t s = first; s <= last; ++s) {
                if (disabled(s))
                    continue;
                command(code, s);
                if (firstVisited == 0)
                    firstVisited = s;
                lastVisited = s;
                if (code == 10 || code == 11 || code == 13)
                    break;
            }
            // One call: the log adds a row for each screen the record names.
            if (firstVisited != 0 && optLog())
                logAdd(0, record);
            result = true;
            if (code == 11 && firstVisited != 0) {
                call(h.Monitor_On, firstVisited);
            } else if (code == 12 && lastVisited != 0) {
                call(h.Monitor_LowPower, lastVisited);
            } else if (code >= 14 && code <= 16) {
                call(h.Exit_Cause, int16_t(code == 14 ? 2 : code == 15 ? 10 : 12));
                // The network programs only note the cause and go on.
                const int32_t mode = g.Sys_WorkMode;
                if (mode == 3 && h.Queue_Exit)
                    h.Queue_Exit();
                else if (mode != 4 && mode != 5)
                    call(h.Main_Exit);
            }
            return result;
        }

        // A file record: its file first, before anything is stopped.
        if (!regularFile(path)) {
            report(QM_ProPlay_Lang_Text(2813) + path);
            return false;
        }
        const QChar kind = record.at(33);
        const bool loads = kind != u'1' && kind != u'2' && kind != u'3' && kind != u'4';
        bool endLogged = false;
        std::vector<int16_t> visited;
        for (int16_t s = first; s <= last; ++s) {
            if (disabled(s))
                continue;
            visited.push_back(s);
            if (g.Play_State > 0) {
                if (!endLogged) {
                    endLogged = true;
                    pl.Play_LogStop = clock::tick64();
                    if (optLog())
                        logAdd(2, pl.Play_LogTextLast);
                }
                call(h.Screen_Stop, s);
            }
            if (loads)
                call(h.Layout_Read, s, path);
        }
        result = true;
        if (g.Play_State == 0) {
            call(h.QM_Playing, int16_t(0), int16_t(0));
            return result;
        }
        // The system plays: the screens stopped above start again with their
        // new layouts, and the next play step logs the start.
        pl.Play_LogPending = 1;
        for (int16_t s : visited)
            play(s);
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    return result;
}
