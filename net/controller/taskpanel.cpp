/*
 * Keeps the task panel's state in step with the current task, in both directions and without any
 * widget. TaskPanel_Edit reads the task's columns into TaskPanelState while the loading flag is 0;
 * a handler for an operator's change limits the value, puts it into the state and the task's
 * columns, and has the grid row redrawn. GridNet_Click picks the task that current() then returns,
 * so Net_TaskCur has to be set before a fill or a handler runs. The name-list editor works on a
 * copy that reaches Net_NameList only when it is confirmed.
 */
#include "net/controller/taskpanel.h"

#include "net/controller/ctlstate.h"
#include "net/controller/select.h"
#include "net/controller/taskops.h"
#include "net/controller/trees.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm::netctl {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

const QString Crlf = QStringLiteral("\r\n");
const QString TimeFormat = QStringLiteral("HH:mm:ss");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// Indexed by picker number, so the order has to match TaskPanelState::picker and the view's
// DTPickerMode array.
constexpr TaskColumn PickerCols[TaskPanel_Pickers] = {task_col::Date, task_col::Time, task_col::StartTime,
                                                      task_col::PlayDuration, task_col::FilmTime};

bool loading()
{
    return sys().Sys_Loading == 0;
}

// The loading flag at 0 for a fill, back as it was however the fill ends.
struct Filling {
    // The earlier value is put back rather than a fixed one, so a fill started inside another fill
    // leaves the flag at 0 for the outer one.
    int16_t before = sys().Sys_Loading;
    Filling() { sys().Sys_Loading = 0; }
    ~Filling() { sys().Sys_Loading = before; }
};

// Runs a handler's body and turns a std::exception into a warning box, so it does not reach the
// caller. Nothing is rolled back: columns written before the throw keep their new values.
template <typename F>
void guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, text(1));
    }
}

NetTask &current()
{
    return Net_TaskAt(netCtl().Net_TaskCur);
}

// After a box's change: marked, redrawn, rows checked while timed.
void changed()
{
    // The row is redrawn from the task's columns, so a handler calls this after its last column
    // write.
    NetCtlState &s = netCtl();
    s.Net_TaskModified = -1;
    QM_ZNet_Team_Row(s.Net_TaskCur);
    if (s.Net_TimedOn == 1)
        QM_ZNet_Team_Check();
}

// Limits a stored or chosen number to the entries 0 to count - 1; anything else becomes 0. With
// count 3, 2 stays 2, while 3 and -1 give 0.
int16_t inList(int32_t v, int32_t count)
{
    return int16_t(v >= 0 && v < count ? v : 0);
}

// A time column as the time picker shows it: above "24" (or not a time)
// counts as empty, which a time picker shows as midnight.
QString timeShown(const QString &col)
{
    // A text comparison: "23:59:59" sorts before "24", but "24:00:00" is longer than its prefix
    // "24" and sorts after it, so it becomes midnight.
    if (col > QStringLiteral("24"))
        return QStringLiteral("00:00:00");
    // A column of blanks sorts before "24" and gets here; it does not parse and also ends as
    // midnight.
    const QTime t = QTime::fromString(col, TimeFormat);
    return t.isValid() ? t.toString(TimeFormat) : QStringLiteral("00:00:00");
}

void modeEnables(TaskPanelState &p)
{
    p.countEnabled = p.playMode == 0;
    p.durationEnabled = p.playMode == 1;
}

} // namespace

TaskPanelState &taskPanel()
{
    return ctx().get<TaskPanelState>();
}

QStringList TaskPanel_StatusItems()
{
    // An entry's position is the number stored in the Status column, so the order is fixed and the
    // limit 3 given to inList has to grow with the list.
    return {text(2793), text(2776), text(2777)};
}

QStringList TaskPanel_FunctionItems()
{
    return {text(2793), text(2779)};
}

QStringList TaskPanel_FileKindItems()
{
    return {text(2780)};
}

QStringList TaskPanel_CommandItems()
{
    QStringList l;
    for (int32_t n = 0; n <= 5; ++n)
        l << Task_CommandText(n);
    return l;
}

QStringList TaskPanel_CountItems()
{
    QStringList l;
    for (int n = 1; n <= 50; ++n)
        l << QString::number(n);
    l << QStringLiteral("999");
    return l;
}

QString TaskPanel_DefaultNames()
{
    QStringList l;
    for (int n = 1; n <= 5; ++n)
        l << text(2771) + QString::number(n);
    return l.join(Crlf);
}

void TaskPanel_Edit()
{
    Filling fill;
    guarded([] {
        TaskPanelState &p = taskPanel();
        NetTask &t = current();

        p.status = inList(Task_ColNumber(t, task_col::Status), 3);
        p.timedShown = p.status == 2;

        const QString date = Task_Col(t, task_col::Date);
        // With year, month and day in this order, comparing texts compares dates. "2003-12-31"
        // sorts below the limit and empties the picker, as does a text that is no date, such as
        // "2024-02-30".
        p.picker[0] = date < QStringLiteral("2004-01-01") || !QDate::fromString(date, DateFormat).isValid()
                          ? QString()
                          : date;
        p.picker[1] = timeShown(Task_Col(t, task_col::Time));
        const QString start = Task_Col(t, task_col::StartTime);
        // Unlike with timeShown, a start time that is blank or no time stays an empty picker, so
        // it can be told from a real midnight start.
        p.picker[2] = start >= QStringLiteral("00:00:00") && start <= QStringLiteral("24")
                              && QTime::fromString(start, TimeFormat).isValid()
                          ? start
                          : QString();
        p.name = Task_Name(t);

        p.function = inList(Task_ColNumber(t, task_col::Function), 2);
        p.commandShown = p.function == 1;
        p.path = t.TaskPath;
        p.fileKind = inList(Task_ColNumber(t, task_col::FileType), 1);
        p.command = inList(Task_ColNumber(t, task_col::PlayCommand), 6);

        p.playMode = inList(Task_ColNumber(t, task_col::PlayMode), 3);
        modeEnables(p);
        p.count = QString::number(Task_PlayCount(t));
        p.picker[3] = timeShown(Task_Col(t, task_col::PlayDuration));
        p.picker[4] = timeShown(Task_Col(t, task_col::FilmTime));

        const int32_t screens = std::max<int32_t>(1, layout().Screen_Count);
        const int32_t screen = Task_ColNumber(t, task_col::Screen);
        if (screen < 1 || screen > screens) {
            Task_SetCol(t, task_col::Screen, QStringLiteral("001"));
            p.screen = 1;
        } else {
            p.screen = screen;
        }
        Net_ScreenChoose(int16_t(p.screen));

        TreeState &ts = trees();
        ts.Net_ListFilled[0] = 0;
        LIST_UpDn_Page(0);
    });
}

void TaskPanel_Status(int16_t s)
{
    if (loading())
        return;
    guarded([s] {
        TaskPanelState &p = taskPanel();
        p.status = inList(s, 3);
        p.timedShown = p.status == 2;
        NetTask &t = current();
        Task_SetColNumber(t, task_col::Status, p.status);
        Task_SetCol(t, task_col::RunMark, Task_Col(t, task_col::Status));
        changed();
    });
}

bool TaskPanel_Name(const QString &name)
{
    // True during a fill, because the view takes false as a refusal and would redraw the box.
    if (loading())
        return true;
    bool ok = true;
    guarded([&] {
        ok = Net_Task_SetName(name);
        if (!ok)
            return;
        // Reached only when the name was accepted. changed() adds the row check for timed
        // distribution to what Net_Task_SetName has done.
        taskPanel().name = name;
        changed();
    });
    return ok;
}

void TaskPanel_Function(int16_t f)
{
    if (loading())
        return;
    guarded([f] {
        TaskPanelState &p = taskPanel();
        NetTask &t = current();
        p.function = inList(f, 2);
        p.commandShown = p.function == 1;
        if (p.commandShown) {
            p.durationEnabled = true;
            p.countEnabled = false;
            Task_SetCol(t, task_col::PlayCount, QStringLiteral("000"));
            p.count = QStringLiteral("000");
        } else {
            p.countEnabled = true;
        }
        Task_SetColNumber(t, task_col::Function, p.function);
        changed();
    });
}

bool TaskPanel_File(const QString &path)
{
    if (loading())
        return true;
    bool ok = true;
    guarded([&] {
        ok = Net_Task_SetPath(path);
        if (!ok)
            return;
        taskPanel().path = path;
        changed();
    });
    return ok;
}

void TaskPanel_FileKind(int16_t k)
{
    if (loading())
        return;
    guarded([k] {
        TaskPanelState &p = taskPanel();
        p.fileKind = inList(k, 1);
        Task_SetColNumber(current(), task_col::FileType, p.fileKind);
        // The box is emptied on screen only; the task keeps its file.
        p.path.clear();
        changed();
    });
}

void TaskPanel_Command(int16_t c)
{
    if (loading())
        return;
    guarded([c] {
        TaskPanelState &p = taskPanel();
        p.command = inList(c, 6);
        Task_SetColNumber(current(), task_col::PlayCommand, p.command);
        changed();
    });
}

QString TaskPanel_CountText(const QString &text)
{
    // The leading number ("12abc" 12, "7.6" 8, "-3" 0).
    const QString t = text.trimmed();
    // Scans an optional sign, digits and at most one point, and stops at the first other
    // character: "1.2.3" is read as "1.2" and gives "001".
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    bool dot = false;
    while (end < t.size() && (t.at(end).isDigit() || (!dot && t.at(end) == u'.'))) {
        dot = dot || t.at(end) == u'.';
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    // A text without a number fails the conversion and counts as 0. Clamping before the cast to
    // int keeps the result at three digits: "2.5" rounds to 3 and gives "003", "1234" gives "999".
    const double n = ok && std::isfinite(v) ? std::clamp(std::round(v), 0.0, 999.0) : 0.0;
    return QStringLiteral("%1").arg(int(n), 3, 10, QLatin1Char('0'));
}

void TaskPanel_Count(const QString &text)
{
    if (loading())
        return;
    guarded([&text] {
        // The state keeps the text as typed while the column gets the three-digit form, so a
        // redraw of the panel does not replace what the operator is typing.
        taskPanel().count = text;
        Task_SetCol(current(), task_col::PlayCount, TaskPanel_CountText(text));
        changed();
    });
}

void TaskPanel_Picker(int index, const QDateTime &value)
{
    if (loading() || index < 0 || index >= TaskPanel_Pickers)
        return;
    guarded([index, &value] {
        const TaskColumn c = PickerCols[index];
        QString v;
        if (value.isValid())
            v = index == 0 ? value.date().toString(DateFormat) : value.time().toString(TimeFormat);
        taskPanel().picker[size_t(index)] = v;
        // An empty picker fills the column with blanks to its full width. TaskPanel_Edit later
        // shows them as empty or, for the pickers read through timeShown, as midnight.
        Task_SetCol(current(), c, v.isEmpty() ? QString(c.width, QLatin1Char(' ')) : v);
        NetCtlState &s = netCtl();
        s.Net_TaskModified = -1;
        QM_ZNet_Team_Row(s.Net_TaskCur);
    });
}

void TaskPanel_Mode(int16_t m)
{
    if (loading())
        return;
    guarded([m] {
        TaskPanelState &p = taskPanel();
        p.playMode = inList(m, 3);
        modeEnables(p);
        Task_SetColNumber(current(), task_col::PlayMode, p.playMode);
        QM_ZNet_Team_Row(netCtl().Net_TaskCur);
    });
}

void TaskPanel_Screen(int32_t screen)
{
    if (loading())
        return;
    guarded([screen] {
        const int32_t screens = std::max<int32_t>(1, layout().Screen_Count);
        const int32_t n = screen < 1 || screen > screens ? 1 : screen;
        taskPanel().screen = n;
        Task_SetColNumber(current(), task_col::Screen, n);
        Net_ScreenChoose(int16_t(n));
        changed();
    });
}

void QM_ZNet_NameList_Fill()
{
    guarded([] {
        NetCtlState &s = netCtl();
        TaskPanelState &p = taskPanel();
        if (s.Net_NameList.isEmpty())
            s.Net_NameList = TaskPanel_DefaultNames();
        p.names = s.Net_NameList.split(Crlf);
        const QString name = Task_Name(current());
        p.name = name;
        TaskPanel_Name(name); // the box's text change, which loading holds back
    });
}

void TaskPanel_NameEditOpen()
{
    TaskPanelState &p = taskPanel();
    p.editorText = netCtl().Net_NameList;
    p.editorShown = true;
}

void TaskPanel_NameEditText(const QString &text)
{
    taskPanel().editorText = text;
}

void CmdNo_Click(int16_t index)
{
    guarded([index] {
        TaskPanelState &p = taskPanel();
        if (index == 1) {
            // An edit left empty comes back as the default names through the fill. Errors in the
            // fill are caught there, so the editor still closes below.
            netCtl().Net_NameList = p.editorText;
            QM_ZNet_NameList_Fill();
        } else {
            p.editorText = netCtl().Net_NameList;
        }
        p.editorShown = false;
    });
}

void TaskPanel_Toggle()
{
    taskPanel().visible = !taskPanel().visible;
}

void TaskPanel_Hide()
{
    taskPanel().visible = false;
}

bool GridNet_Click(int32_t row)
{
    bool moved = false;
    guarded([row, &moved] {
        NetCtlState &s = netCtl();
        const NetCtlHooks &h = netCtlHooks();
        auto enable = [&h](int button, bool on) {
            if (h.Toolbar_Enable)
                h.Toolbar_Enable(button, on);
        };
        if (row == s.Net_TaskCur)
            return;
        if (row < 1 || row > s.Net_TaskCount) {
            enable(14, false);
            enable(15, false);
            enable(16, false);
            return;
        }
        // Set before the fill below, since current() follows it. The result is set early too and
        // stays true if the fill fails.
        s.Net_TaskCur = row;
        moved = true;
        taskPanel().gridToolTip = QStringLiteral("%1/%2").arg(row).arg(s.Net_TaskCount);
        // With a single task the delete button is left as it is. Row 1 cannot move up and the last
        // row cannot move down; row 3 of 10 enables both.
        if (s.Net_TaskCount > 1)
            enable(14, true);
        enable(15, row != 1);
        enable(16, row != s.Net_TaskCount);
        // The window's hook fills the state and draws it; without a hook the state alone is
        // filled.
        if (h.Team_Edit)
            h.Team_Edit();
        else
            TaskPanel_Edit();
        const QString n = QString::number(Task_PlayerCount(current().TaskPlayers));
        TreeState &ts = trees();
        ts.Net_List[0].toolTip = text(2747) + QLatin1Char(' ') + n;
        ts.Net_Tree[0].toolTip = text(2862) + QLatin1Char(' ') + n;
    });
    return moved;
}

} // namespace qm::netctl
