// The hand-over of a queue through qmnet/qm_net.ini: where a named queue may
// lie, marks 20 and 1 switching queues, and the system timer keeping a
// raised mark.
#include "core_test.h"

#include "mainwin/timers.h"
#include "platform/ini.h"
#include "queue/handover.h"
#include "queue/scheduler.h"
#include "queue/zeefile.h"

#include <QFile>

namespace qm::queue::test {
namespace {

// Drives the hand-over through its ini file and watches what the fake executor starts. A test
// writes queue files, opens and plays one, then hands in a name and a mark; the system timer reads
// the mark from the ini and the queue's timer acts on it. Results are read from the recorded
// starts, the log lines, the mark in the ini and the queue state. A mark takes effect while the
// queue plays, so the usual order is open, play, hand in, tick.
class HandOver : public QueueFixture {
protected:
    QString app() const { return dir.path() + u'/'; }
    QString ini() const { return mainwin::startup().Sys_IniNetPlay; }
    // Also enters the paths in existing, since the File_Exists hook answers from that set and not
    // from the disk; entries left out of it would count as missing.
    void writeQueue(const QString &path, const std::vector<E> &entries)
    {
        std::vector<QueueRecord> recs;
        for (const E &e : entries) {
            recs.push_back(makeRecord(e));
            existing.insert(e.path);
        }
        ASSERT_TRUE(qm::test::writeFile(path, Zee_Write(recs, ZeeWriteOptions{})));
    }
    void handIn(int mark, const QString &name)
    {
        ASSERT_TRUE(
            ini::writeString(ini(), QStringLiteral("Net PlayFile"), QStringLiteral("PlayFile Name"), name));
        ASSERT_TRUE(ini::writeString(ini(), QStringLiteral("Net PlayFile"), QStringLiteral("PlayFile Mark"),
                                     QString::number(mark)));
    }
    // The main window's system timer and the queue's timer, one tick each.
    void tick()
    {
        mono += 500;
        // The system timer goes first, so a mark just written to the ini reaches the queue's timer
        // within the same tick.
        mainwin::TimerSystem_Timer();
        TimerFile_Timer();
    }
};

TEST_F(HandOver, WhereANamedQueueMayLie)
{
    const QString root = dir.path() + QStringLiteral("/netroot/");
    QDir().mkpath(root);
    QDir().mkpath(app() + QStringLiteral("sub"));
    for (const QString &f :
         {app() + "a.zee", app() + "qmnet/b.zee", root + "c.zee", app() + "sub/d.zee", app() + "e.txt"})
        ASSERT_TRUE(qm::test::writeFile(f, "x"));
    QTemporaryDir outside;
    ASSERT_TRUE(qm::test::writeFile(outside.path() + "/x.zee", "x"));
    // The link has the right extension and lies in an accepted folder, so its refusal shows that
    // the place it leads to decides.
    ASSERT_TRUE(QFile::link(outside.path() + "/x.zee", app() + "link.zee"));
    const QStringList folders{app(), app() + "qmnet/", root};
    // new.zee is accepted though missing, so a.zpp is refused for its extension and not for its
    // absence. The path with qmnet/../sub starts with an accepted folder but ends in sub, which a
    // plain prefix test would let through.
    struct Case {
        QString name;
        bool ok;
        QString path;
    } cases[] = {
        {"a.zee", true, app() + "a.zee"},
        {"a.zpp", false, ""},
        {app() + "qmnet\\b.zee", true, app() + "qmnet/b.zee"},
        {root + "c.zee", true, root + "c.zee"},
        {"new.zee", true, app() + "new.zee"}, // a missing one opens as a new queue
        {app() + "sub/d.zee", false, ""},
        {app() + "qmnet/../sub/d.zee", false, ""},
        {app() + "e.txt", false, ""},
        {outside.path() + "/x.zee", false, ""},
        {"link.zee", false, ""},
        {"C:\\QMPLAY\\a.zee", false, ""},
        {app() + "qmnet", false, ""},
    };
    for (const Case &c : cases) {
        const HandOverName r = HandOver_Resolve(c.name, QString(), app(), folders);
        EXPECT_EQ(r.ok, c.ok) << c.name.toStdString();
        if (c.ok)
            EXPECT_EQ(r.path, QFileInfo(c.path).absoluteFilePath()) << c.name.toStdString();
        else
            EXPECT_FALSE(r.reason.isEmpty());
    }
}

TEST_F(HandOver, NameAndMarkAsRead)
{
    // 600 characters go in and 499 come back: the reader cuts the name.
    handIn(20, QString(600, u'n'));
    EXPECT_EQ(HandOver_ReadMark(ini()), 20);
    EXPECT_EQ(HandOver_ReadName(ini()).size(), 499);
    EXPECT_TRUE(HandOver_WriteMark(ini(), 0));
    EXPECT_EQ(HandOver_ReadMark(ini()), 0);
    EXPECT_EQ(HandOver_ReadMark(dir.path() + "/none.ini"), 0);
    // The network root from qmplay.ini, else the copy folder.
    EXPECT_EQ(HandOver_NetRoot(), mainwin::startup().Sys_PathCopy);
}

TEST_F(HandOver, MarkTwentySwitchesNowAndSavesTheModifiedQueue)
{
    writeQueue(app() + "cur.zee", {E{.path = "/q/a.zp", .mode = '2'}});
    writeQueue(app() + "next.zee", {E{.path = "/q/n1.zp", .mode = '2'}});
    QueueState &q = queueState();
    q.Queue_FileName = QStringLiteral("cur.zee");
    QM__PlayFile_Queue_Open(q.Queue_FileName);
    QM_Playing_PlayFile();
    // The edit below goes straight into the record, so the modified flag is raised by hand; the
    // file on disk still holds a blank name.
    q.Queue_Modified = -1;
    writeField(q.Queue_Rec[1].text, QueueCol::Name, QStringLiteral("edited"));
    handIn(20, "next.zee");
    tick(); // the system timer reads 20; the queue switches
    EXPECT_EQ(started(1), (QStringList{"/q/a.zp", "/q/n1.zp"}));
    EXPECT_EQ(HandOver_ReadMark(ini()), 0);
    EXPECT_EQ(Queue_NetMark(), 0);
    EXPECT_EQ(Queue_Playing(), 1);
    EXPECT_EQ(q.Queue_FileName, app() + "next.zee");
    const ZeeRead saved = Zee_Parse(qm::test::readFile(app() + "cur.zee"));
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(readField(saved.entries[0].text, QueueCol::Name), u"edited    ");
    // Had the mark stayed set, these ticks would open the queue again and add starts.
    tick();
    tick();
    EXPECT_EQ(calls.size(), 2u);
}

// Mark 1 waits for the end of the pass: the screen's move-on past the last
// entry raises it to 20, which the system timer's refresh (still reading 1)
// must not lose before the queue's next tick.
TEST_F(HandOver, MarkOneSwitchesAtTheEndOfThePass)
{
    writeQueue(app() + "cur.zee", {E{.path = "/q/a.zp", .mode = '1', .playTime = "00:00:02"},
                                   E{.path = "/q/b.zp", .mode = '1', .playTime = "00:00:02"}});
    writeQueue(app() + "qmnet/next.zee", {E{.path = "/q/n1.zp", .mode = '2'}});
    QueueState &q = queueState();
    q.Queue_FileName = QStringLiteral("cur.zee");
    QM__PlayFile_Queue_Open(q.Queue_FileName);
    QM_Playing_PlayFile();
    handIn(1, app() + "qmnet/next.zee");
    // Ten ticks are 5 s: a ends at 2 s and b at 4 s, which leaves two ticks for the switch. The
    // order is the reverse of tick(), so that a refresh falls between raising the mark and acting
    // on it.
    for (int i = 0; i < 10; ++i) {
        mono += 500;
        TimerFile_Timer();            // the queue's timer first...
        mainwin::TimerSystem_Timer(); // ...then the system timer refreshes the mark
    }
    EXPECT_EQ(started(1), (QStringList{"/q/a.zp", "/q/b.zp", "/q/n1.zp"}));
    EXPECT_EQ(HandOver_ReadMark(ini()), 0);
}

TEST_F(HandOver, ForeignPathIsRefusedWithALogLine)
{
    QTemporaryDir outside;
    // writeQueue enters evil.zp as existing, so a missing file cannot be what keeps it from
    // starting.
    writeQueue(outside.path() + "/evil.zee", {E{.path = "/q/evil.zp", .mode = '2'}});
    writeQueue(app() + "cur.zee", {E{.path = "/q/a.zp", .mode = '2'}});
    QueueState &q = queueState();
    q.Queue_FileName = QStringLiteral("cur.zee");
    QM__PlayFile_Queue_Open(q.Queue_FileName);
    QM_Playing_PlayFile();
    handIn(20, outside.path() + "/evil.zee");
    tick();
    tick();
    EXPECT_EQ(started(1), QStringList{"/q/a.zp"});
    // Two ticks but one line: the refusal clears the mark, so the name is not tried again.
    EXPECT_EQ(logs.size(), 1);
    EXPECT_EQ(HandOver_ReadMark(ini()), 0);
    EXPECT_EQ(q.Queue_FileName, u"cur.zee");
    EXPECT_EQ(Queue_Playing(), 1);
}

TEST_F(HandOver, EmptyNameReopensTheCurrentQueueAndAStoppedQueueWaits)
{
    writeQueue(app() + "cur.zee", {E{.path = "/q/a.zp", .mode = '2'}, E{.path = "/q/b.zp", .mode = '2'}});
    QueueState &q = queueState();
    q.Queue_FileName = QStringLiteral("cur.zee");
    QM__PlayFile_Queue_Open(q.Queue_FileName);
    handIn(20, QString());
    // The mark is not used up while the queue is stopped; it takes effect after the start below.
    tick();
    tick();
    EXPECT_TRUE(calls.empty()) << "nothing while the queue is stopped";
    // b loops, so a start of a after it shows that the queue was opened afresh at its first entry.
    q.Queue_CurRow = 2;
    QM_Playing_PlayFile();
    tick();
    tick();
    EXPECT_EQ(started(1), (QStringList{"/q/b.zp", "/q/a.zp"}));
}

} // namespace
} // namespace qm::queue::test
