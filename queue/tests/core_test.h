#pragma once
// Shared fixture of the queue core's tests: a program folder of its own, two
// screens, a fake executor and virtual monotonic and wall clocks.
#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "queue/queuestate.h"
#include "queue/record.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qm::queue::test {

// One entry as the tests write it.
struct E {
    char state = '0';   // column 4
    QString path;       // a file entry's path ("" with cmd >= 0)
    int screen = 1;     // columns 65-67
    char mode = '0';    // column 64: 0 count, 1 time, 2 loop
    int count = 1;      // columns 35-37
    QString playTime;   // columns 46-53
    QString timeOfDay;  // columns 15-22
    QString date;       // columns 5-14
    int cmd = -1;       // >= 0: a command entry with that code
    QString name;       // columns 23-32
};

inline QueueRecord makeRecord(const E &e)
{
    QString t = QueueRecord_Blank();
    QueueRecord_Put(t, 4, QChar(e.state));
    writeField(t, QueueCol::Date, e.date);
    writeField(t, QueueCol::TimeOfDay, e.timeOfDay);
    writeField(t, QueueCol::Name, e.name);
    QueueRecord_Put(t, 33, e.cmd >= 0 ? u'1' : u'0');
    QueueRecord_Put(t, 34, u'0');
    writeField(t, QueueCol::Count, e.count);
    writeField(t, QueueCol::PlayTime, e.playTime);
    if (e.cmd >= 0)
        writeField(t, QueueCol::Command, e.cmd);
    QueueRecord_Put(t, 64, QChar(e.mode));
    writeField(t, QueueCol::Screen, e.screen);
    return QueueRecord{t, e.cmd >= 0 ? QString() : e.path};
}

struct Call {
    int16_t screen;
    QString path;
    int64_t at; // monotonic ms
};

class QueueFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    uint64_t mono = 1'000'000;
    QDateTime wallBase;
    int64_t wallShift = 0; // seconds the wall clock was set on
    int64_t wallShiftMs = 0;
    std::vector<Call> calls;
    QSet<QString> existing;
    QSet<QString> failing; // paths whose start throws
    QStringList messages, logs;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sys().Sys_WorkMode = 3;
        layout().Screen_Count = 2;
        layout().Cur_Screen = 1;
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        mainwin::startup().Sys_PathCopy = dir.path() + QStringLiteral("/copy/");
        mainwin::startup().Sys_IniNetPlay = dir.path() + QStringLiteral("/qmnet/qm_net.ini");
        QDir(dir.path()).mkpath(QStringLiteral("qmnet"));
        QDir(dir.path()).mkpath(QStringLiteral("copy"));
        msgBox().show = [this](const QString &text, const QString &, int32_t) { messages << text; };
        wallBase = QDateTime(QDate(2026, 3, 10), QTime(10, 0, 0));
        QueueState &q = queueState();
        q.clocks.mono = [this] { return mono; };
        q.clocks.wall = [this] { return wallBase.addMSecs(qint64(mono - 1'000'000) + wallShiftMs).addSecs(wallShift); };
        q.hooks.File_Exists = [this](const QString &p) { return existing.contains(p); };
        q.hooks.Play_Command_Do = [this](int16_t, const QString &path, const QString &rec) {
            const int16_t s = QueueRecord_Screen(rec);
            if (failing.contains(path))
                throw std::runtime_error("start failed");
            calls.push_back({s, path, int64_t(mono)});
            return true;
        };
        q.hooks.Screen_Play_Key = [](int16_t, int16_t) {};
        q.hooks.Message = [this](const QString &text, const QString &) { messages << text; };
        q.hooks.Log_Line = [this](const QString &line) { logs << line; };
    }

    // Sets the wall clock to a time of day on the base date (monotonic time moves on by 0).
    void wallAt(const QDateTime &at)
    {
        wallShift = 0;
        wallShiftMs = wallBase.addMSecs(qint64(mono - 1'000'000)).msecsTo(at);
    }

    void setQueue(const std::vector<E> &entries)
    {
        QueueState &q = queueState();
        q.Queue_Rec.assign(1, QueueRecord{QueueRecord_Blank(), QString()});
        for (const E &e : entries) {
            q.Queue_Rec.push_back(makeRecord(e));
            if (e.cmd < 0 && !e.path.isEmpty() && !e.path.startsWith(QStringLiteral("missing")))
                existing.insert(e.path);
        }
        q.Queue_Count = int32_t(entries.size());
        q.Queue_CurRow = 1;
        q.Queue_RunText.assign(entries.size() + 1, QString());
        q.Queue_TimedDone.assign(entries.size() + 1, INT64_MIN);
    }

    // Paths started on a screen, in order.
    QStringList started(int16_t s) const
    {
        QStringList out;
        for (const Call &c : calls)
            if (c.screen == s)
                out << c.path;
        return out;
    }
};

} // namespace qm::queue::test
