/*
 * Edits the task list and keeps a text grid in step with it. Tasks and grid rows share the index 1
 * to Net_TaskCount; element 0 of the grid holds the titles. An operation changes the tasks first,
 * then has QM_ZNet_Team_Row rebuild the rows concerned, and a hook lets the window draw them.
 * Toolbar buttons and the run commands come in at the end of the code and branch to these
 * operations. Net_TaskModified is -1 while there are unsaved changes, and new and open ask about
 * them before they replace the list.
 */
#include "net/controller/taskops.h"

#include "net/controller/ctlstate.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/variant.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace qm::netctl {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

const QString ZeroTime = QStringLiteral("00:00:00");

void call(const std::function<void()> &f)
{
    if (f)
        f();
}

void enable(int button, bool on)
{
    if (netCtlHooks().Toolbar_Enable)
        netCtlHooks().Toolbar_Enable(button, on);
}

void gridSize()
{
    NetCtlState &s = netCtl();
    // One row more than the tasks, because row 0 is the title row: 40 tasks need at least 41 rows.
    // The grid is only enlarged here, so existing cells keep their contents.
    const size_t rows = size_t(std::max<int32_t>(Net_GridRows, s.Net_TaskCount + 1));
    if (s.Net_Grid.size() < rows)
        s.Net_Grid.resize(rows);
    // Fetched anew on each call, as clearing the grid also clears the titles.
    s.Net_Grid[0] = Net_GridTitles();
}

void showCurrent()
{
    call(netCtlHooks().Team_Edit);
}

// An error of an operation: the platform's text under "Error Prompt".
template <typename F>
void guarded(F &&f)
{
    // Nothing is rolled back: what the operation changed before the exception stays changed.
    try {
        f();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
    }
}

} // namespace

std::array<QString, Net_GridCols> Net_GridTitles()
{
    // The position is the grid column, and the text numbers do not simply rise: column 6 takes
    // 2766 and column 7 takes 2765.
    return {text(2760), text(2752), text(2761), text(2762), text(2763),
            text(2764), text(2766), text(2765), text(2768), text(2769)};
}

QString Task_CommandText(int32_t n)
{
    static constexpr int32_t Texts[] = {2793, 2786, 2794, 2795, 110, 111};
    // An unknown command falls back to entry 0, label included: 9 gives "0." with text 2793, while
    // 4 gives "4." with text 110.
    if (n < 0 || n > 5)
        n = 0;
    return QString::number(n) + QLatin1Char('.') + text(Texts[n]);
}

void QM_ZNet_Team_RunCell(int32_t i, const QString &cell)
{
    NetCtlState &s = netCtl();
    // The limit is the larger of the task count and Max_List2, so a row without a task can be
    // written too; the grid grows for it below.
    if (i < 1 || i > std::max(s.Net_TaskCount, Max_List2))
        return;
    gridSize();
    if (s.Net_Grid.size() <= size_t(i))
        s.Net_Grid.resize(size_t(i) + 1);
    s.Net_Grid[size_t(i)][1] = cell;
    // Only the window is told. The other cells are not rebuilt, which keeps a frequent change of
    // this cell cheap.
    if (const auto &row = netCtlHooks().Team_Row)
        row(i);
}

void QM_ZNet_Team_Row(int32_t i)
{
    NetCtlState &s = netCtl();
    if (i < 1 || i > s.Net_TaskCount || size_t(i) >= s.Net_Task.size())
        return;
    gridSize();
    NetTask &t = s.Net_Task[size_t(i)];
    std::array<QString, Net_GridCols> &row = s.Net_Grid[size_t(i)];
    // The run cell belongs to the check and the run, not to the task's columns, so it is carried
    // over the rebuild. It stays with the row number, even when another task has moved into that
    // row.
    const QString keepRun = row[1];
    row = {};
    row[1] = keepRun;
    row[0] = QString::number(i);
    const QChar status = Task_Status(t);
    const QString start = Task_Col(t, task_col::StartTime);
    // Times are compared as text, which works because HH:MM:SS has a fixed width. An empty column
    // sorts below "00:00:00" and means no start time, while "00:00:00" itself counts as one.
    const bool hasStart = start.compare(ZeroTime) >= 0;
    if (status == QLatin1Char(Task_StatusStopped))
        row[2] = text(2776);
    else if (status == QLatin1Char(Task_StatusTimed))
        row[2] = QString(Task_Col(t, task_col::Date).trimmed().isEmpty() ? QLatin1Char(' ') : QLatin1Char('+'))
                 + Task_Col(t, task_col::Time) + (hasStart ? QLatin1Char('+') : QLatin1Char(' '));
    else
        row[2] = QStringLiteral("    ");
    row[3] = Task_Name(t);
    const int32_t screens = layout().Screen_Count;
    const int32_t stored = Task_ColNumber(t, task_col::Screen);
    // Building a row can change the task: with 2 screens, a stored 5 is replaced by "001", so that
    // the screen read below exists.
    if (stored < 1 || stored > screens)
        Task_SetCol(t, task_col::Screen, QStringLiteral("001"));
    const int32_t screen = Task_Screen(t, screens);
    const auto &recs = mainwin::cfg().Screen_Rec;
    const QString screenName = QString::number(screen) + QLatin1Char('.')
                               + (screen < recs.size() ? recs[screen].Name : QString());
    row[4] = QStringLiteral("(%1) ").arg(Task_PlayerCount(t.TaskPlayers)) + screenName;
    const QChar fn = Task_Function(t);
    if (fn == QLatin1Char(Task_FunctionCommand))
        row[5] = Task_CommandText(Task_ColNumber(t, task_col::PlayCommand));
    else
        row[5] = path::fileName(t.TaskPath);
    row[6] = fn == QLatin1Char(Task_FunctionCommand) ? text(2779)
             : fn == QLatin1Char(Task_FunctionInsert) ? text(2778)
                                                      : QString();
    row[7] = hasStart ? start : QString();
    const QChar mode = Task_PlayMode(t);
    if (mode == QLatin1Char('1')) {
        const QString d = Task_Col(t, task_col::PlayDuration);
        // A duration that is empty or zero is shown as a count of "1".
        row[8] = d.compare(ZeroTime) <= 0 ? QStringLiteral("1") : d;
    } else if (mode == QLatin1Char('2')) {
        row[8] = QString();
    } else {
        row[8] = QString::number(Task_PlayCount(t));
    }
    const QString film = Task_Col(t, task_col::FilmTime);
    row[9] = film.compare(ZeroTime) <= 0 ? QString() : film;
    // Called last, when all ten cells are filled, so the window never reads a half-built row.
    if (netCtlHooks().Team_Row)
        netCtlHooks().Team_Row(i); // the window shows the row
}

void QM_ZNet_Team_Add()
{
    NetCtlState &s = netCtl();
    if (s.Net_TaskCount >= Max_List2) {
        QM_ProPlay_MsgBox_Info(text(2172) + QLatin1Char(' ') + QString::number(Max_List2), MB_Warning, text(7));
        return;
    }
    guarded([&] {
        // A copy, not a reference, because the resize below may move the tasks in memory. The new
        // task takes over the current one's settings except path and film time.
        NetTask t = Net_TaskAt(s.Net_TaskCur);
        t.TaskPath.clear();
        Task_SetCol(t, task_col::FilmTime, QString());
        // Brings the list to exactly the used length, so that push_back lands on the next index:
        // with 3 tasks the size becomes 4 (0 to 3) and the new task gets index 4.
        s.Net_Task.resize(size_t(s.Net_TaskCount) + 1);
        s.Net_Task.push_back(std::move(t));
        s.Net_TaskCount += 1;
        s.Net_TaskCur = s.Net_TaskCount;
        gridSize();
        QM_ZNet_Team_Row(s.Net_TaskCur);
        showCurrent();
        enable(14, true);
        enable(15, true);
        // The new task is the last one and cannot move further down.
        enable(16, false);
        s.Net_TaskModified = -1;
    });
}

void QM_ZNet_Team_Delete()
{
    NetCtlState &s = netCtl();
    // The last remaining task cannot be deleted, so the list keeps at least one.
    if (s.Net_TaskCount <= 1 || s.Net_TaskCur < 1 || s.Net_TaskCur > s.Net_TaskCount)
        return;
    guarded([&] {
        s.Net_Task.resize(size_t(s.Net_TaskCount) + 1);
        const int32_t last = s.Net_TaskCount;
        s.Net_Task.erase(s.Net_Task.begin() + s.Net_TaskCur);
        s.Net_TaskCount -= 1;
        // The tasks behind the deleted one have moved up by one. With 5 tasks and the third
        // deleted, rows 3 and 4 are rebuilt and the old row 5 is removed or blanked below.
        for (int32_t i = s.Net_TaskCur; i <= s.Net_TaskCount; ++i)
            QM_ZNet_Team_Row(i);
        if (s.Net_Grid.size() > size_t(Net_GridRows))
            s.Net_Grid.pop_back();
        else if (size_t(last) < s.Net_Grid.size())
            s.Net_Grid[size_t(last)] = {};
        if (s.Net_TaskCur > s.Net_TaskCount)
            s.Net_TaskCur = s.Net_TaskCount;
        showCurrent();
        if (s.Net_TaskCount == 1)
            enable(14, false);
        s.Net_TaskModified = -1;
    });
}

void QM_ZNet_Team_Move(int16_t direction)
{
    NetCtlState &s = netCtl();
    const int32_t other = direction == 0 ? s.Net_TaskCur - 1 : s.Net_TaskCur + 1;
    // At either end of the list there is no neighbour, and nothing is swapped.
    if (other >= 1 && other <= s.Net_TaskCount && s.Net_TaskCur >= 1 && s.Net_TaskCur <= s.Net_TaskCount) {
        guarded([&] {
            std::swap(s.Net_Task[size_t(s.Net_TaskCur)], s.Net_Task[size_t(other)]);
            QM_ZNet_Team_Row(s.Net_TaskCur);
            QM_ZNet_Team_Row(other);
            s.Net_TaskCur = other;
        });
    }
    s.Net_TaskModified = -1;
}

// True means the caller may replace the list. The answer is 0 for saving, 1 for going on without
// it and 2 for staying; without a hook it counts as 1.
bool Net_Team_SaveAsk()
{
    NetCtlState &s = netCtl();
    if (s.Net_TaskModified != -1)
        return true;
    const auto &ask = netCtlHooks().Question_YesNoCancel;
    const int a = ask ? ask(text(217) + s.Net_TaskFile + QStringLiteral("\n") + text(218), text(2170)) : 1;
    if (a == 2)
        return false;
    if (a == 0) {
        QM_ZNet_Team_Save(s.Net_TaskFile);
        // The save's result is read from the flag: if it is still -1, the changes are not saved
        // and the caller must stop.
        return s.Net_TaskModified != -1;
    }
    return true;
}

void QM_ZNet_Team_New()
{
    if (!Net_Team_SaveAsk())
        return;
    NetCtlState &s = netCtl();
    guarded([&] {
        // Read before the list is wiped, because the new single task keeps the first task's name.
        const QString name = Task_Col(Net_TaskAt(1), task_col::Name);
        s.Net_TaskCount = 1;
        s.Net_TaskCur = 1;
        s.Net_TaskFile = QStringLiteral("Noname.zff");
        s.Net_TaskModified = 0;
        // Element 0 is a placeholder, so one task needs two elements.
        s.Net_Task.assign(2, NetTask{});
        Task_SetCol(s.Net_Task[1], task_col::Name, name);
        Task_SetCol(s.Net_Task[1], task_col::Time, ZeroTime);
        s.Net_Grid.assign(size_t(Net_GridRows), {});
        gridSize();
        QM_ZNet_Team_Row(1);
        enable(14, false);
        enable(15, false);
        enable(16, false);
        showCurrent();
        if (netCtlHooks().Caption_Set)
            netCtlHooks().Caption_Set(mainwin::variant().Sys_Title + text(2701) + s.Net_TaskFile);
    });
}

void QM_ZNet_Team_Open(int16_t)
{
    if (!Net_Team_SaveAsk())
        return;
    const auto &dialog = netCtlHooks().File_Dialog;
    const QString chosen = dialog ? dialog(false, text(2166), netCtl().Net_TaskFile) : QString();
    if (chosen.isEmpty())
        return;
    netCtl().Net_TaskFile = chosen;
    // Blanked before the load, since QM_ZNet_Team_Row would otherwise carry the old list's run
    // cells into the new rows.
    netCtl().Net_Grid.assign(size_t(Net_GridRows), {});
    QM_ZNet_Team_Load(chosen);
}

void QM_ZNet_Team_SaveAs()
{
    NetCtlState &s = netCtl();
    if (s.Net_TaskFile.isEmpty())
        s.Net_TaskFile = QStringLiteral("Noname.zff");
    const auto &dialog = netCtlHooks().File_Dialog;
    const QString chosen = dialog ? dialog(true, text(2171), s.Net_TaskFile) : QString();
    if (chosen.isEmpty())
        return;
    s.Net_TaskFile = chosen;
    QM_ZNet_Team_Save(chosen);
}

namespace {
bool refused(const QString &t)
{
    if (Task_TextAllowed(t))
        return false;
    QM_ProPlay_MsgBox_Info(text(32050), MB_Warning, text(7));
    return true;
}
} // namespace

bool Net_Task_SetName(const QString &name)
{
    // Tested before anything is touched, so a refused name leaves the task, the row and the
    // modified flag as they were.
    if (refused(name))
        return false;
    NetCtlState &s = netCtl();
    Task_SetCol(Net_TaskAt(s.Net_TaskCur), task_col::Name, name);
    QM_ZNet_Team_Row(s.Net_TaskCur);
    s.Net_TaskModified = -1;
    return true;
}

bool Net_Task_SetPath(const QString &path)
{
    if (refused(path))
        return false;
    NetCtlState &s = netCtl();
    Net_TaskAt(s.Net_TaskCur).TaskPath = path;
    QM_ZNet_Team_Row(s.Net_TaskCur);
    s.Net_TaskModified = -1;
    return true;
}

void QM_ZNet_Team_Check()
{
    NetCtlState &s = netCtl();
    gridSize();
    for (int32_t i = 1; i <= s.Net_TaskCount && size_t(i) < s.Net_Task.size(); ++i) {
        NetTask &t = s.Net_Task[size_t(i)];
        QString reason;
        bool cannot = false;
        // The first matching test decides. A stopped task gets a bare "X " without a reason; a
        // command task needs players but no file, so its path is not looked at.
        if (Task_Status(t) == QLatin1Char(Task_StatusStopped)) {
            cannot = true;
        } else if (Task_PlayerCount(t.TaskPlayers) < 1) {
            cannot = true;
            reason = text(2806);
        } else if (Task_Function(t) != QLatin1Char(Task_FunctionCommand)
                   && (t.TaskPath.isEmpty() || !QFileInfo(path::toNative(t.TaskPath)).isFile())) {
            cannot = true;
            reason = text(2813);
        }
        if (size_t(i) < s.Net_Grid.size())
            s.Net_Grid[size_t(i)][1] = cannot ? QStringLiteral("X ") + reason : QString();
        // A task that can run gets its own status as the mark, the others "1". Each check also
        // sets the trigger back to "0".
        Task_SetCol(t, task_col::RunMark, cannot ? QStringLiteral("1") : QString(Task_Status(t)));
        Task_SetCol(t, task_col::Trigger, QStringLiteral("0"));
    }
}

// Switches timed distribution over: a call while it is on turns it off. Turning it on starts the
// queue at the current task and checks the list.
void QM_Playing_NetFile(int16_t win)
{
    NetCtlState &s = netCtl();
    try {
        if (s.Net_TimedOn) {
            s.Net_TimedOn = 0;
            // Only for win 0. IDD_NET_Click passes 1 after closing the sending itself, which
            // avoids a second close.
            if (win == 0 && netCtlHooks().NetSend_CloseDo)
                netCtlHooks().NetSend_CloseDo(0);
        } else {
            s.Net_TimedOn = 1;
            s.Net_QueuePos = s.Net_TaskCur;
            QM_ZNet_Team_Check();
        }
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(2179));
    }
}

void IDD_NET_Click(int16_t index)
{
    const NetCtlHooks &h = netCtlHooks();
    switch (index) {
    case 0: call(h.TaskPanel_Toggle); break;
    case 1:
    case 2:
        // Index 1 and 2 become 0 and 1 for the hook.
        if (h.NetSend_Do)
            h.NetSend_Do(int16_t(index - 1));
        break;
    case 3:
        if (h.NetSend_CloseDo)
            h.NetSend_CloseDo(0);
        if (netCtl().Net_TimedOn)
            QM_Playing_NetFile(1);
        break;
    case 4: QM_Playing_NetFile(0); break;
    default: break;
    }
}

void ToolbarNet_ButtonClick(int16_t button)
{
    NetCtlState &s = netCtl();
    const bool timedCheck = button >= 13 && button <= 16;
    switch (button) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: IDD_NET_Click(int16_t(button - 1)); break;
    case 9: QM_ZNet_Team_New(); break;
    case 10: QM_ZNet_Team_Open(0); break;
    case 11: QM_ZNet_Team_SaveAs(); break;
    case 13: QM_ZNet_Team_Add(); break;
    case 14: {
        const auto &ask = netCtlHooks().Question_YesNo;
        // Without a question hook nothing is deleted.
        if (ask && ask(text(413) + text(2760) + QLatin1Char(' ') + QString::number(s.Net_TaskCur), text(7)))
            QM_ZNet_Team_Delete();
        break;
    }
    case 15:
        // QM_ZNet_Team_Move sets the modified flag even when nothing can move, so the test here
        // keeps a press on the first row from marking the list as changed.
        if (s.Net_TaskCur > 1)
            QM_ZNet_Team_Move(0);
        break;
    case 16:
        if (s.Net_TaskCur < s.Net_TaskCount)
            QM_ZNet_Team_Move(1);
        break;
    default: break;
    }
    // Adding, deleting or moving shifts tasks against their run cells, so the marks are worked out
    // again while timed distribution is on.
    if (timedCheck && s.Net_TimedOn)
        QM_ZNet_Team_Check();
}

void Net_AutoPlay()
{
    // The call is a switch, so without this test a distribution already running would be turned
    // off.
    if (!netCtl().Net_TimedOn)
        QM_Playing_NetFile(0);
    call(netCtlHooks().Window_Minimise);
}

} // namespace qm::netctl
