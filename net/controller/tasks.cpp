/*
 * Keeps a controller task's fixed-width attribute text and player selection readable and writable,
 * and moves the whole task table to and from its file. The column functions all pass through
 * Task_InfoFixed, so short or overlong text is brought to 100 characters before it is indexed.
 * Loading turns bytes into tasks with Task_FileRead, then rebuilds the table and grid in the
 * shared netCtl() state; saving runs the other way through Task_FileWrite. Tasks in that state are
 * numbered from 1, with a filler at index 0, while the file functions take and return plain lists
 * starting at 0. Results reach the window through hooks, which may be unset.
 */
#include "net/controller/tasks.h"

#include "net/controller/ctlstate.h"
#include "net/controller/taskops.h"

#include "layout/layoutmodel.h"
#include "mainwin/variant.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/fieldreader.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>

namespace qm::netctl {

namespace {

const QLatin1Char Blank(' ');

// Largest field of a task line: a path, or a selection of 999 players.
constexpr qsizetype MaxField = qsizetype(1) << 16;

} // namespace

QString Task_InfoFixed(const QString &info)
{
    if (info.size() >= TaskInfo_Width)
        return info.left(TaskInfo_Width);
    return info + QString(TaskInfo_Width - info.size(), Blank);
}

QString Task_Col(const NetTask &t, TaskColumn c)
{
    // Works on a normalised copy, so the task itself is not changed. Columns count from 1 and
    // QString from 0, hence the -1: Screen{65, 3} reads indexes 64 to 66.
    const QString info = Task_InfoFixed(t.TaskInfo);
    return info.mid(c.start - 1, c.width);
}

void Task_SetCol(NetTask &t, TaskColumn c, const QString &value)
{
    QString v = value.left(c.width);
    if (v.size() < c.width)
        v += QString(c.width - v.size(), Blank);
    // The text must have its full width before the replace, and v must be exactly c.width long;
    // otherwise the columns behind this one would shift.
    t.TaskInfo = Task_InfoFixed(t.TaskInfo);
    t.TaskInfo.replace(c.start - 1, c.width, v);
}

int32_t Task_ColNumber(const NetTask &t, TaskColumn c)
{
    const QString s = Task_Col(t, c);
    int32_t v = 0;
    // Stops at the first character that is not a digit: "012" gives 12, "1x2" gives 1, and blanks
    // give 0.
    for (QChar ch : s) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            break;
        v = v * 10 + (ch.unicode() - '0');
    }
    return v;
}

void Task_SetColNumber(NetTask &t, TaskColumn c, int32_t value)
{
    // top becomes 10 to the power of the width. For width 3 it is 1000, so 7 is stored as "007",
    // 1200 as "999" and -5 as "000".
    int32_t top = 1;
    for (int i = 0; i < c.width; ++i)
        top *= 10;
    value = std::clamp(value, 0, top - 1);
    Task_SetCol(t, c, QString::number(value).rightJustified(c.width, QLatin1Char('0')));
}

int32_t Task_PlayCount(const NetTask &t)
{
    return std::max(1, Task_ColNumber(t, task_col::PlayCount));
}

int32_t Task_Screen(const NetTask &t, int32_t screenCount)
{
    const int32_t s = Task_ColNumber(t, task_col::Screen);
    return s >= 1 && s <= screenCount ? s : 1;
}

namespace {
bool digits(const QString &s, qsizetype from, qsizetype n)
{
    // The length test comes first because at() needs a valid index. digitsValue checks nothing
    // itself, so callers run digits over the same range beforehand.
    if (s.size() < from + n)
        return false;
    for (qsizetype i = from; i < from + n; ++i)
        if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
            return false;
    return true;
}
int digitsValue(const QString &s, qsizetype from, qsizetype n)
{
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i)
        v = v * 10 + (s.at(i).unicode() - '0');
    return v;
}
} // namespace

int32_t Task_PlayerCount(const QString &players)
{
    return digits(players, 0, 3) ? digitsValue(players, 0, 3) : 0;
}

std::vector<TaskPlayer> Task_Players(const QString &players)
{
    std::vector<TaskPlayer> out;
    const int32_t n = Task_PlayerCount(players);
    // Each player takes four digits after the three-digit count. "00201000203" gives n = 2, then
    // (1, 0) from index 3 and (2, 3) from index 7. A short or non-digit group ends the list, so
    // the result can hold fewer players than the count says.
    for (int32_t i = 0; i < n; ++i) {
        const qsizetype at = 3 + qsizetype(i) * 4;
        if (!digits(players, at, 4))
            break;
        out.push_back({int16_t(digitsValue(players, at, 2)), int16_t(digitsValue(players, at + 2, 2))});
    }
    return out;
}

QString Task_PlayersText(const std::vector<TaskPlayer> &players)
{
    // The count has only three digits, so players past 999 are dropped and the written count still
    // matches the entries that follow.
    const int n = int(std::min<size_t>(players.size(), 999));
    QString s = QString::number(n).rightJustified(3, QLatin1Char('0'));
    for (int i = 0; i < n; ++i) {
        s += QString::number(std::clamp<int>(players[i].group, 0, 99)).rightJustified(2, QLatin1Char('0'));
        s += QString::number(std::clamp<int>(players[i].entry, 0, 99)).rightJustified(2, QLatin1Char('0'));
    }
    return s;
}

bool Task_TextAllowed(const QString &text)
{
    return !text.contains(QLatin1Char('"'));
}

QString Task_Storable(const QString &text)
{
    QString s = text;
    // One character replaces one character, so the length stays the same and the columns of a
    // TaskInfo text do not move.
    s.replace(QLatin1Char('"'), QLatin1Char('\''));
    return s;
}

TaskFileRead Task_FileRead(QByteArrayView bytes)
{
    TaskFileRead res;
    FieldReader r(bytes, MaxField, FieldReader::Options{false, false, true});
    QString product, date, empty;
    qint64 count = 0;
    if (!r.text(product) || !r.text(res.version) || !r.text(date) || !r.number(count, -2147483647, 2147483647)
        || !r.text(empty)) {
        res.errText = r.errText();
        return res;
    }
    // A plain text comparison orders the versions correctly as long as they share the prefix and
    // the digit layout "0008.31".
    const bool current = res.version.compare(Task_SevenFieldVersion) >= 0;
    if (count <= 0) {
        // Nothing usable: the table keeps one empty task.
        res.tasks.emplace_back();
        res.ok = true;
        return res;
    }
    const qint64 want = std::min<qint64>(count, Max_List2);
    // The count comes from the file and may be far larger than its real contents, so at most 64
    // places are reserved up front and the vector grows from there.
    res.tasks.reserve(size_t(std::min<qint64>(want, 64)));
    for (qint64 i = 1; i <= want; ++i) {
        NetTask t;
        qint64 pos = 0;
        QString info, unused;
        // The position is read only to step over the field; a task's number comes from its order
        // in the file.
        bool ok = r.number(pos, std::numeric_limits<qint64>::min() / 2, std::numeric_limits<qint64>::max() / 2)
                  && r.text(info) && r.text(t.TaskPath) && r.text(t.TaskPlayers);
        if (ok && current)
            ok = r.text(t.TaskReserve) && r.text(unused) && r.text(unused);
        if (!ok) {
            res.errText = r.errText();
            // Tasks read before the bad line are kept and ok stays false, so the caller can show
            // them along with the error.
            if (res.tasks.empty())
                res.tasks.emplace_back();
            return res;
        }
        t.TaskInfo = Task_InfoFixed(info);
        if (!current) {
            // Index 32 is column 33: older files keep only columns 1 to 32, and everything from
            // the function onward is blanked. The next line copies the status from column 3 to
            // column 4, where Task_Status looks for it.
            t.TaskInfo.replace(32, TaskInfo_Width - 32, QString(TaskInfo_Width - 32, Blank));
            t.TaskInfo[3] = t.TaskInfo.at(2);
            t.TaskReserve.clear();
        }
        res.tasks.push_back(std::move(t));
        // A count higher than the number of task lines is no error: if the data ends after a
        // complete task, the read succeeds with what was there.
        if (r.atEnd())
            break;
    }
    res.ok = true;
    return res;
}

QByteArray Task_FileWrite(const std::vector<NetTask> &tasks, const QString &productLine, const QString &dateText,
                          const QString &versionText)
{
    FieldWriter w;
    w.text(Task_Storable(productLine + QStringLiteral(", Net File")));
    w.text(Task_Storable(versionText));
    w.text(Task_Storable(dateText));
    w.endLine();
    w.number(qint64(tasks.size()));
    w.text(QString());
    w.endLine();
    qint64 pos = 0;
    for (const NetTask &t : tasks) {
        w.number(++pos);
        w.text(Task_Storable(Task_InfoFixed(t.TaskInfo)));
        w.text(Task_Storable(t.TaskPath));
        w.text(Task_Storable(t.TaskPlayers));
        w.text(Task_Storable(t.TaskReserve));
        // These two empty fields complete the seven that Task_FileRead expects. They are written
        // for any versionText, so that text must not compare below Task_SevenFieldVersion if the
        // file is to be read back.
        w.text(QString());
        w.text(QString());
        w.endLine();
    }
    return w.take();
}

// ---- the table's file commands ---------------------------------------------

QString Task_FilePath(const QString &path)
{
    if (path::lastSeparator(path) < 0)
        return path::appPath() + path;
    return path::toNative(path);
}

namespace {

void setCaption(const QString &path)
{
    NetCtlHooks &h = netCtlHooks();
    if (h.Caption_Set)
        h.Caption_Set(mainwin::variant().Sys_Title + QM_ProPlay_Lang_Text(2701) + path);
}

void showFileError(const QString &path, const QString &err, int32_t title)
{
    QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(217) + path + QStringLiteral("\n") + err, MB_Stop,
                           QM_ProPlay_Lang_Text(title));
}

QString generalDate(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool QM_ZNet_Team_Save(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString full = Task_FilePath(path);
    NetCtlState &s = netCtl();
    // Skips the filler at index 0: with Net_TaskCount 3, indexes 1 to 3 are copied and become
    // tasks 1 to 3 of the file.
    const std::vector<NetTask> tasks(s.Net_Task.begin() + 1, s.Net_Task.begin() + 1 + s.Net_TaskCount);
    const QByteArray bytes
        = Task_FileWrite(tasks, layout().Sys_ProductLine, generalDate(QDateTime::currentDateTime()));
    if (const file::SaveResult saved = file::saveWhole(full, bytes); !saved.ok) {
        showFileError(full, saved.error, 239);
        return false;
    }
    s.Net_TaskModified = 0;
    setCaption(full);
    return true;
}

namespace {

void showTaskOne()
{
    NetCtlState &s = netCtl();
    // Set before the hooks run, so that they find task 1 as the current one.
    s.Net_TaskCur = 1;
    NetCtlHooks &h = netCtlHooks();
    if (h.Team_GridFill)
        h.Team_GridFill();
    if (h.Team_Edit)
        h.Team_Edit();
}

} // namespace

bool QM_ZNet_Team_Load(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString full = Task_FilePath(path);
    QByteArray bytes;
    const file::Result fr = file::readRegular(full, Task_FileMaxBytes, bytes);
    if (!fr.ok()) {
        QString err = fr.error;
        if (fr.status == file::Status::TooLarge)
            err = QStringLiteral("File too large");
        else if (err.isEmpty())
            err = fr.status == file::Status::Missing ? QStringLiteral("File not found")
                                                     : QStringLiteral("Bad file name or number");
        showFileError(full, err, 236);
        showTaskOne();
        return false;
    }
    // The file opened: its folder is the current screen's data folder.
    LayoutState &L = layout();
    // This happens before the contents are parsed, so a file that opens but fails to read still
    // changes the folder. A screen number outside Screen_Path changes nothing.
    const int16_t cur = L.Cur_Screen;
    if (cur >= 0 && size_t(cur) < L.Screen_Path.size())
        L.Screen_Path[size_t(cur)] = QFileInfo(full).absolutePath() + QLatin1Char('/');

    TaskFileRead read = Task_FileRead(bytes);
    NetCtlState &s = netCtl();
    s.Net_Task.clear();
    s.Net_Task.reserve(read.tasks.size() + 1);
    // The filler at index 0, which makes the file's first task number 1.
    s.Net_Task.emplace_back();
    for (NetTask &t : read.tasks)
        s.Net_Task.push_back(std::move(t));
    s.Net_TaskCount = int32_t(s.Net_Task.size() - 1);
    // One title row plus one per task, but at least Net_GridRows: 3 tasks give 11 rows, 20 tasks
    // give 21. The grid is sized before the loop fills it through QM_ZNet_Team_Row.
    s.Net_Grid.assign(size_t(std::max<int32_t>(Net_GridRows, s.Net_TaskCount + 1)), {});
    for (int32_t i = 1; i <= s.Net_TaskCount; ++i)
        QM_ZNet_Team_Row(i);
    if (!read.ok) {
        // Keep the damaged file before anything can overwrite it.
        file::saveWhole(full + QStringLiteral(".bad"), bytes);
        showFileError(full, read.errText.isEmpty() ? QStringLiteral("Input past end of file") : read.errText, 236);
        showTaskOne();
        return false;
    }
    // Reached only after a complete read; a damaged file leaves both the modified flag and the
    // caption as they were.
    s.Net_TaskModified = 0;
    setCaption(full);
    showTaskOne();
    return true;
}

} // namespace qm::netctl
