/*
 * Ends the program, or only writes its configuration, by the cause found in Sys_ExitAction.
 * IDD_EXIT_Click asks the operator where the cause and the edit mode call for it, copies running
 * values into fixed-column option texts, writes them, cleans up, requests power-off or restart and
 * ends the process. IDD_EXIT_Quiet takes the same path without questions and without a power
 * request. Both share ExitState: Exit_Running turns a second IDD_EXIT_Click away, and Exit_Ended
 * is looked at again after questions, because a quiet exit may have ended the program while a box
 * was open.
 */
#include "mainwin/shutdown.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/restart.h"
#include "services/runlog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>

#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

namespace qm::mainwin {

ExitHooks &exitHooks()
{
    return ctx().get<ExitHooks>();
}

ExitState &exitState()
{
    return ctx().get<ExitState>();
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

bool unattendedCause(int16_t cause)
{
    // Causes 0 and any unlisted value count as the operator's exit and are asked about.
    return cause == 2 || cause == 3 || cause == 10 || cause == 12;
}

// Returns a reference into the record of screen s; work mode 9 keeps its document name in File2,
// the others in File1.
QString &recordName(int16_t s)
{
    ScreenRecord &rec = cfg().Screen_Rec[s];
    return sys().Sys_WorkMode == 9 ? rec.File2 : rec.File1;
}

// Twips to whole pixels.
int64_t pixels(int32_t twips)
{
    // 15 twips make one pixel at 96 dpi (1440 per inch): 100 twips give 6.67, stored as 7.
    return static_cast<int64_t>(roundHalfEven(twips / 15.0));
}

// Marks a running sequence for its lifetime.
class RunningMark {
public:
    // The destructor clears the mark on every way out, early returns and exceptions included;
    // otherwise one cancelled exit would block all later ones.
    RunningMark() { exitState().Exit_Running = 1; }
    ~RunningMark() { exitState().Exit_Running = 0; }
    RunningMark(const RunningMark &) = delete;
    RunningMark &operator=(const RunningMark &) = delete;
};

// The save questions of an operator's exit; false ends the command.
bool saveQuestions()
{
    LayoutState &lay = layout();
    for (int16_t s = 1; s <= lay.Screen_Count; ++s) {
        if (lay.Screen_Modified[s] != 1)
            continue;
        const QString file = recordName(s);
        Question q;
        q.text = text(217) + file + CRLF + text(218) + CRLF + text(1517) + QStringLiteral(": ") +
                 QString::number(s) + QLatin1Char('.') + cfg().Screen_Rec[s].Name;
        q.title = text(219);
        q.buttons = Buttons::YesNoCancel;
        q.defaultAnswer = Answer::Cancel;
        const Answer a = Ask(q);
        // A quiet exit may have run while the box was open; the answer then no longer counts and
        // nothing is written.
        if (exitState().Exit_Ended)
            return false;
        if (a == Answer::Cancel)
            return false;
        // The answer No falls through: the layout stays marked as modified, and the loop asks
        // about the next screen.
        if (a == Answer::Yes) {
            // A new document asks for its name, as the file menu's save does.
            if (File_NeedsName(file)) {
                if (!QM__MDI_File_SaveAs(s))
                    return false;
            } else {
                QMF_Write_File(0, file, s);
            }
            // A layout still marked after the save was not written, so the exit stops here rather
            // than lose the changes.
            if (lay.Screen_Modified[s] == 1)
                return false;
        }
    }
    return true;
}

// Steps 6 (editor interface) and 8 (every work mode but the receiver's).
void placesEditor()
{
    ConfigState &c = cfg();
    LaterHooks &later = laterHooks();
    QString &o = c.OptionString;
    // Brought to full width first, since the writes below go to fixed column numbers.
    o = col::fixed(o, OptionString_Width);
    auto sw = [&](int column, int64_t v) { col::put(o, column, 1, col::digits(v, 1)); };
    // A place takes ten columns, x in the first five and y in the next five: place(20, ...) fills
    // 20-24 and 25-29.
    auto place = [&](int column, const QPoint &p) {
        col::put(o, column, 5, col::digits(p.x(), 5));
        col::put(o, column + 5, 5, col::digits(p.y(), 5));
    };
    sw(2, c.Opt_TopMost);
    sw(3, c.Opt_NoInsert);
    sw(5, c.Opt_EditLock);
    sw(6, c.Opt_HidePlayer);
    sw(17, c.Opt_BackPlay);
    // Windows that are not there keep their stored columns.
    if (later.Opt_Mode_Visible)
        sw(19, later.Opt_Mode_Visible() ? 1 : 0);
    if (later.Opt_Mode_Place)
        if (const auto p = later.Opt_Mode_Place())
            place(20, *p);
    if (later.Opt_Tools_Place)
        if (const auto p = later.Opt_Tools_Place())
            place(30, *p);
    place(50, QPoint(static_cast<int>(pixels(c.Opt_DialogLeft)), static_cast<int>(pixels(c.Opt_DialogTop))));
    col::put(o, 60, 4, col::zoom(view().Play_SavedZoom));
    sw(121, c.Opt_RunWin[1]);
    sw(124, c.Opt_ModeLayout);
    if (auto state = exitHooks().Window_State) {
        const WindowState w = state();
        sw(129, w.state);
        // Only a normal window renews its place; minimised or maximised, the last normal place
        // stays stored, with just the state in column 129 changing.
        if (w.state == 0) {
            col::put(o, 130, 5, col::digits(w.normal.left(), 5));
            col::put(o, 135, 5, col::digits(w.normal.top(), 5));
            col::put(o, 140, 5, col::digits(w.normal.width(), 5));
            col::put(o, 145, 5, col::digits(w.normal.height(), 5));
        }
    }
}

void placesAll()
{
    ConfigState &c = cfg();
    LaterHooks &later = laterHooks();
    LayoutState &lay = layout();
    QString &o = c.OptionString;
    o = col::fixed(o, OptionString_Width);
    col::put(o, 1, 1, col::digits(c.Opt_AutoPlay[1], 1));
    col::put(o, 64, 1, col::digits(c.Opt_Power, 1));
    col::put(o, 66, 4, col::zoom(view().Play_ScaleNet));
    col::put(o, 7, 5, col::left(c.Opt_PlayLeft[0], 5));
    col::put(o, 12, 5, col::left(c.Opt_PlayTop[0], 5));
    // The notice window's live place replaces the kept one before both are written; without a
    // window the values already held are written again. The queue call place below works the same
    // way.
    if (later.Notice_Place)
        if (const auto p = later.Notice_Place()) {
            c.Opt_PlayLeft[1] = p->x();
            c.Opt_PlayTop[1] = p->y();
        }
    col::put(o, 40, 5, col::left(c.Opt_PlayLeft[1], 5));
    col::put(o, 45, 5, col::left(c.Opt_PlayTop[1], 5));
    if (later.QueueCall_Place)
        if (const auto p = later.QueueCall_Place()) {
            c.Opt_PlayLeft[2] = p->x();
            c.Opt_PlayTop[2] = p->y();
        }
    QString &pt = c.Opt_PlaceText;
    pt = pt.leftJustified(Opt_PlaceText_Width, u' ');
    col::put(pt, 1, 5, col::left(c.Opt_PlayLeft[2], 5));
    col::put(pt, 6, 5, col::left(c.Opt_PlayTop[2], 5));
    col::put(pt, 11, 1, col::digits(c.Opt_PlayShow[2], 1));
    QString &st = c.Opt_ScreenText;
    st = col::fixed(st, Opt_ScreenText_Width);
    col::put(st, 1, 5, col::digits(lay.Screen_Count, 5));
    col::put(st, 6, 5, col::digits(lay.Cur_Screen, 5));
}

// Steps 8 and 9: the values and the configuration file; throws on a failed write.
void configWrite(QString &cfgPath)
{
    if (Sys_EditMode() != 5)
        placesAll();
    // Set before the write and handed back by reference, so that the caller's error text can name
    // the file even when the write throws.
    cfgPath = QM_Config_FileName();
    QString why;
    // Only Failed counts as an error; any other result lets the exit go on.
    if (QM_Config_Write(cfgPath, &why) == CfgWrite::Failed)
        throw std::runtime_error(why.isEmpty() ? std::string("cannot write") : why.toStdString());
    exitState().Exit_ConfigPath = cfgPath;
}

void runLogLine()
{
    const QString line = Startup_RunLogLine(2888) + CRLF;
    sys().Net_Message = line;
    QM_Net_Info(1, 3, line + CRLF);
}

// Each clean-up step is wrapped by itself, so one that throws does not keep the following ones, or
// the end of the process, from running.
template <class F> void ignoringFailures(F &&f)
{
    try {
        f();
    } catch (...) {
    }
}

void cleanUp()
{
    ExitState &ex = exitState();
    LaterHooks &later = laterHooks();
    ignoringFailures([] { Exit_Temp_Delete(); });
    // Only an Office program that this one started (-1) is asked to quit; one the operator had
    // open is left alone.
    if (ex.Office_Started[0] == -1 && later.Office_Quit)
        ignoringFailures([&] { later.Office_Quit(0); });
    if (ex.Office_Started[1] == -1 && later.Office_Quit)
        ignoringFailures([&] { later.Office_Quit(1); });
    if (auto end = exitHooks().Programs_End)
        ignoringFailures([&] { end(); });
    if (later.Com_Close_All)
        ignoringFailures([&] { later.Com_Close_All(); });
    ignoringFailures([] { QM_ProPlay_ShareRun_Do(1, sys().Sys_WorkMode); });
    if (sys().Sys_Variant == 24 && later.Shift_Close)
        ignoringFailures([&] { later.Shift_Close(); });
}

void powerRequest(int16_t cause)
{
    // Cause 10 becomes mode 1 and cause 12 mode 2; every other cause, 2 included, ends without a
    // request to the machine.
    const int32_t mode = cause == 10 ? 1 : cause == 12 ? 2 : 0;
    if (mode == 0)
        return;
    ignoringFailures([mode] {
        // A refusal is only logged: the caller ends the process in either case.
        if (!QM_ProPlay_Sys_ShutDown(mode))
            QM_RunLog_Write(QStringLiteral("logind refused the %1 request")
                                .arg(mode == 1 ? QStringLiteral("power-off") : QStringLiteral("restart")));
    });
}

ExitResult endProcess()
{
    ExitState &ex = exitState();
    // Set before the end is asked for, so that an exit called from within the hook returns at once
    // instead of cleaning up again.
    ex.Exit_Ended = 1;
    if (auto end = exitHooks().Process_End)
        end(0);
    else
        QCoreApplication::exit(0);
    return ExitResult::Ended;
}

} // namespace

bool Exit_Box_Logged(const QString &text, const QString &title)
{
    if (exitState().Exit_Unattended != 1)
        return false;
    QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    // The pair goes first so that a line break leaves one space: "A\r\nB" becomes "A B", where
    // replacing the single characters first would leave two.
    line.replace(QLatin1String("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    QM_RunLog_Write(line);
    return true;
}

void Exit_Places_Copy()
{
    // Changes the option texts in memory only; no file is written here.
    if (Sys_EditMode() == 1)
        placesEditor();
    if (Sys_EditMode() != 5)
        placesAll();
}

void Exit_Temp_Delete()
{
    const ExitState &ex = exitState();
    QDir temp(path::appPath() + QStringLiteral("temp"));
    if (!temp.exists())
        return;
    auto remove = [&temp](const QString &pattern) {
        // The names are read in full before the first delete; a file that cannot be removed is
        // passed over silently.
        const QStringList names = temp.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &n : names)
            QFile::remove(temp.filePath(n));
    };
    if (ex.Office_CacheUsed == 1)
        remove(QStringLiteral("~!*.@#$"));
    if (ex.Net_FramesUsed == 1) {
        remove(QStringLiteral("~!qmshow2*.jpg"));
        remove(QStringLiteral("~!qmshow1*.jpg"));
    }
}

ExitResult IDD_EXIT_Click()
{
    ExitState &ex = exitState();
    if (ex.Exit_Ended)
        return ExitResult::Ended;
    if (ex.Exit_Running)
        return ExitResult::Busy;
    // Created only after the Busy check: made earlier, a refused second call would clear the
    // running sequence's mark when it returned.
    RunningMark running;

    // Taken once, so a change of Sys_ExitAction while a question is open does not alter this run.
    const int16_t cause = ex.Sys_ExitAction;
    const bool unattended = unattendedCause(cause);
    // Held in an optional because the mark is wanted for unattended causes only, yet must last to
    // the end of the function, clean-up included.
    std::optional<UnattendedExit> nobodyAsked;
    if (unattended)
        nobodyAsked.emplace();
    const int32_t edit = Sys_EditMode();
    QString cfgPath;
    try {
        if (edit == 1) {
            if (!unattended) {
                Question q;
                q.text = text(216);
                q.title = variant().Sys_Title;
                q.buttons = Buttons::YesNo;
                q.defaultAnswer = Answer::No;
                const Answer a = Ask(q);
                if (ex.Exit_Ended)
                    return ExitResult::Ended;
                if (a != Answer::Yes)
                    return ExitResult::GoesOn;
                if (cfg().Opt_PassAsk[1] == 1) {
                    const int16_t ok = QM__MDI_Password_Check(1);
                    if (ex.Exit_Ended)
                        return ExitResult::Ended;
                    if (ok == 0)
                        return ExitResult::GoesOn;
                }
                if (!saveQuestions())
                    return ex.Exit_Ended ? ExitResult::Ended : ExitResult::GoesOn;
            }
            const int32_t m = sys().Sys_WorkMode;
            // The consoles close before the places and the configuration are written, so what they
            // change in the options still gets into the file.
            if ((m == 7 || m == 8 || m == 9) && laterHooks().Console_Exit)
                laterHooks().Console_Exit();
            placesEditor();
        }
        configWrite(cfgPath);
        // Leaves before the run-log line and the clean-up, since the program keeps running.
        if (cause == 3)
            return ExitResult::ConfigOnly;
        runLogLine();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()) + CRLF + cfgPath, MB_Stop, text(220));
        // Writing the configuration only never ends the program.
        if (cause == 3)
            return ExitResult::GoesOn;
    }
    // The error box may also have let a quiet exit through; without this check the clean-up would
    // run twice.
    if (ex.Exit_Ended)
        return ExitResult::Ended;
    cleanUp();
    powerRequest(cause);
    return endProcess();
}

ExitResult IDD_EXIT_Quiet()
{
    ExitState &ex = exitState();
    if (ex.Exit_Ended)
        return ExitResult::Ended;
    // The quiet exit may arrive while IDD_EXIT_Click waits in a box. The earlier mark is put back
    // afterwards instead of cleared, as it belongs to that outer sequence.
    const int16_t wasRunning = ex.Exit_Running;
    ex.Exit_Running = 1;
    UnattendedExit nobodyAsked;
    QString cfgPath;
    try {
        if (Sys_EditMode() == 1)
            placesEditor();
        // When this throws, the run-log line is skipped too, but the clean-up and the end still
        // follow.
        configWrite(cfgPath);
        runLogLine();
    } catch (const std::exception &e) {
        // Nobody to show it to: the run log keeps it.
        QM_RunLog_Write(text(220) + QLatin1Char(' ') + QString::fromUtf8(e.what()) + QLatin1Char(' ') +
                        cfgPath);
    }
    cleanUp();
    ex.Exit_Running = wasRunning;
    return endProcess();
}

QDBusMessage Logind_Message(int32_t mode)
{
    // Any mode but 2 yields PowerOff, so the caller must check the mode first, as
    // QM_ProPlay_Sys_ShutDown does.
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"),
        mode == 2 ? QStringLiteral("Reboot") : QStringLiteral("PowerOff"));
    m << false; // interactive: never ask for authentication
    return m;
}

bool QM_ProPlay_Sys_ShutDown(int32_t mode)
{
    if (mode != 1 && mode != 2)
        return false;
    if (auto h = exitHooks().Sys_ShutDown)
        return h(mode);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    // Waits at most 5000 ms; a timeout or a refusal comes back as an error message, not a reply,
    // and gives false.
    const QDBusMessage reply = bus.call(Logind_Message(mode), QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace qm::mainwin
