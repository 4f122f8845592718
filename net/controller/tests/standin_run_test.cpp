// The distribution run over TCP against a receiver stand-in written from the
// link's byte tables alone (tests/standin/standin.py): five original players
// at once (accepting, refusing, silent, cut mid-file, holding half a file),
// a retry pass, a second run that sends nothing, every chunk size code, a
// play-command task and copy mode 1. The stand-in checks every payload and
// the pause after each answer; its report must list no fault.
#include "net/controller/run.h"

#include "mainwin/startup.h"
#include "net/link/commands.h"
#include "net/link/groups.h"
#include "net/link/handshake.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;
using namespace qm::netctl;

namespace {

// Sends real files from the controller to a separate Python process and checks what that process
// says it received. The fixture writes the process's settings, starts it and reads one port per
// player; the test then fills group 1 with those ports and starts runs. The run reports back
// through hooks that write the fixture's grid, log and ended fields, and run() pumps events until
// ended is set. The hook for the file list reads the files field, so that has to be filled before
// a run. The report comes last, because asking for it ends the process, and the second half of the
// test is read from it.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Runs wait a minute at most.
bool waitFor(const std::function<bool()> &ok, int ms = 60000)
{
    return test::waitFor(ok, ms);
}

// One fixed time serves as the files' modification time, as the date in their entries and as the
// clock sent by command, so the report can be compared with it exactly. It has whole seconds
// because the texts carry no fractions.
const QDateTime kWhen(QDate(2025, 11, 12), QTime(13, 14, 15));

struct StandIn : ::testing::Test {
    QTemporaryDir dir;
    // Declared after the folder and so destroyed before it: the process is gone when its files are
    // removed.
    QProcess py;
    // In the order of the players given to start(), which is how the test matches a port to a
    // name.
    QList<int> ports;
    std::vector<NetFileEntry> files;
    // Each write replaces the one before, so after a run this is the last text the run put in its
    // cell.
    QString grid;
    bool ended = false;
    // Grows over all runs of the test and is printed when the first result is wrong.
    QStringList log;

    // Matters when a failed assertion left the test before report(); otherwise the process has
    // ended by itself.
    void TearDown() override
    {
        if (py.state() != QProcess::NotRunning) {
            py.kill();
            py.waitForFinished(5000);
        }
    }

    // A failed assertion here leaves only this method, so the caller checks the number of ports
    // before it goes on.
    void start(const QJsonArray &players)
    {
        const QString cfg = dir.filePath(s("standin.json"));
        QFile f(cfg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{s("players"), players}}).toJson());
        // Closed before the start, so that the whole text is on disk when the other process opens
        // it.
        f.close();
        const QString python = s(QM_STANDIN_PYTHON);
        ASSERT_FALSE(python.isEmpty()) << "python3 is missing: the stand-in cannot run";
        py.setProgram(python);
        py.setArguments({s(QM_STANDIN_SCRIPT), cfg, dir.filePath(s("report.json"))});
        // Error output goes straight to the test's own, while standard output stays a pipe for the
        // line with the ports.
        py.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(py);
        py.start();
        ASSERT_TRUE(py.waitForStarted(10000)) << "python3 does not start";
        // Also stops waiting when the process has ended, so a script that dies at once fails on
        // the next check and not after twenty seconds.
        ASSERT_TRUE(
            waitFor([this] { return py.canReadLine() || py.state() == QProcess::NotRunning; }, 20000));
        const QString line = QString::fromLatin1(py.readLine()).trimmed();
        ASSERT_TRUE(line.startsWith(s("PORTS "))) << qPrintable(line);
        // Skips the six characters of the prefix: a line PORTS 5001 5002 gives 5001 and 5002.
        for (const QString &p : line.mid(6).split(u' '))
            ports << p.toInt();
    }

    // Closing the channel gives the script the end of its input, and the file is read after the
    // process has exited. The checks are EXPECT because an ASSERT can't be used in a function that
    // returns a value.
    QJsonObject report()
    {
        py.closeWriteChannel();
        EXPECT_TRUE(py.waitForFinished(20000));
        QFile f(dir.filePath(s("report.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        if (qEnvironmentVariableIsSet("QM_STANDIN_REPORT"))
            fprintf(stderr, "%s\n", b.constData());
        return QJsonDocument::fromJson(b).object();
    }

    // Adds a row to group 1, which must exist by then, and returns the reference a task uses: the
    // group in two digits and the row from 0 in two more. The first player gets 0100, the sixth
    // 0105.
    QString player(const char *name, int port)
    {
        NetGroup &g = groups().Net_Group[1];
        // The row is one text of fixed width, and the fields are written into their columns.
        QString e = Net_Fixed(s(name), StationInfo_Width);
        Net_SetField(e, station_col::Address, s("127.0.0.1"));
        Net_SetField(e, station_col::Port, QString::number(port));
        Net_SetField(e, station_col::User, s("op"));
        Net_SetField(e, station_col::Password, s("pw"));
        const int idx = g.Count++;
        g.StationInfo[size_t(idx)] = e;
        return QString::asprintf("01%02d", idx);
    }

    NetFileEntry file(const QString &name, int size)
    {
        const QString path = dir.filePath(s("show/") + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray b(size, '\0');
        // The size shifts the pattern, so files of different sizes mostly differ from the first
        // byte. With 10000 bytes the first is 10000 mod 256 = 16 and the second 47.
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 31 + size) & 0xFF);
        f.write(b);
        f.close();
        // Opened a second time without writing, because a write that is flushed later would
        // replace the time set here.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(kWhen, QFileDevice::FileModificationTime));
        f.close();
        NetFileEntry e;
        e.Mark = QString(20, u' ');
        e.Path = path;
        e.Size = size;
        e.FileDate = kWhen.toString(s("yyyy-MM-dd HH:mm:ss"));
        return e;
    }

    // Builds the task as fixed columns over a hundred blanks. Every replacement is as long as the
    // part it replaces; a longer or shorter one would shift the columns after it.
    RunTask task(const QStringList &sel, const QString &doc)
    {
        RunTask rt;
        rt.index = 1;
        QString info(100, u' ');
        info.replace(22, 4, s("Show"));
        info.replace(32, 2, s("00"));
        info.replace(34, 3, s("002"));
        info.replace(37, 8, s("08:30:00"));
        info.replace(63, 4, s("0001"));
        rt.TaskInfo = info;
        rt.TaskPath = doc;
        // A three-digit count and then the four-character references, so five players start with
        // 005.
        rt.TaskPlayers = QString::asprintf("%03d", int(sel.size())) + sel.join(QString());
        return rt;
    }

    void run(const RunTask &rt)
    {
        // Cleared before the start, or the end of the run before would satisfy the wait.
        ended = false;
        ASSERT_TRUE(QM_ZNet_NetSend_Run(1, rt));
        ASSERT_TRUE(waitFor([this] { return ended; }));
    }

    // Sets the chunk code and the size that belongs to it together. The retry count goes as two
    // digits into the settings text at position 119, so 1 becomes 01 and a value above 99 would
    // not fit.
    void settings(int chunkCode, int copyRule, int retries)
    {
        netSettings().Net_ChunkCode = chunkCode;
        netSettings().Net_ChunkSize = Net_ChunkSizeOf(chunkCode);
        netSettings().Net_CopyRule = copyRule;
        QString set = Net_SettingFixed(QString());
        set.replace(119, 2, QString::asprintf("%02d", retries));
        sys().Net_Setting = set;
    }
};

// An unknown name gives an empty object, whose fields read as empty arrays, empty texts and zeros.
QJsonObject byName(const QJsonObject &rep, const char *name)
{
    for (const QJsonValue &v : rep.value(QStringLiteral("players")).toArray())
        if (v.toObject().value(QStringLiteral("name")).toString() == QString::fromUtf8(name))
            return v.toObject();
    return {};
}

} // namespace

TEST_F(StandIn, EveryPayloadOfTheRunPassesAnOriginalReceiversTables)
{
    ASSERT_TRUE(dir.isValid());
    // The cut count matters for the one player that breaks off; the others keep -1.
    auto cfg = [this](const char *name, const char *mode, int cut = -1) {
        return QJsonObject{{s("name"), s(name)}, {s("root"), dir.filePath(s("rx/") + s(name))},
                           {s("mode"), s(mode)}, {s("cut_after_chunks"), cut},
                           {s("user"), s("op")}, {s("password"), s("pw")}};
    };
    // The fifth holds the first 3000 bytes of big.bin from an earlier break.
    QDir().mkpath(dir.filePath(s("rx/half/play/copy")));
    {
        // The block closes the file, and so writes it out, before the receiver starts and looks
        // for it.
        QFile half(dir.filePath(s("rx/half/play/copy/big.bin.qm")));
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        QByteArray b(3000, '\0');
        // The same formula as in file() with size 10000, so these bytes are a true beginning of
        // big.bin and the resumed file can come out right.
        for (int i = 0; i < 3000; ++i)
            b[i] = char((i * 31 + 10000) & 0xFF);
        half.write(b);
    }
    // The order fixes which port belongs to which player in the calls below.
    start({cfg("ok", "accept"), cfg("refuse", "refuse"), cfg("silent", "silent"), cfg("cut", "cut", 2),
           cfg("half", "accept"), cfg("codes", "accept")});
    ASSERT_EQ(ports.size(), 6);

    sys().Sys_WorkMode = 4;
    mainwin::startup().Sys_AppPath = dir.path() + u'/';
    lang().Sys_IniPlay = dir.filePath(s("qmplay.ini"));
    Net_Link_Dim();
    Handshake_Install();
    Net_SetTimeOutSec(0);
    GroupState &g = groups();
    g.Net_GroupCount = 1;
    // Groups count from 1, so element 0 stays unused and Hall is element 1.
    g.Net_Group.assign(2, NetGroup{});
    g.Net_Group[1].GroupInfo = Net_Fixed(s("Hall"), GroupInfo_Width);
    // The declarations run from left to right, which gives the players rows 0 to 5 in group 1; the
    // link opened by hand further down relies on codes being row 5.
    const QString ok = player("ok", ports[0]), refuse = player("refuse", ports[1]),
                  silent = player("silent", ports[2]), cut = player("cut", ports[3]),
                  half = player("half", ports[4]), codes = player("codes", ports[5]);
    RunHooks &h = netRun().hooks;
    h.Log = [this](int16_t, const QString &line) { log << line; };
    h.Grid_Cell = [this](int32_t, const QString &c) { grid = c; };
    // Gives the test's own list for whatever task asks.
    h.Files_List = [this](int16_t, const QString &, int16_t, std::vector<NetFileEntry> &out) {
        out = files;
        return int32_t(0);
    };
    h.Run_End = [this](bool) { ended = true; };

    // One run to five players with a retry pass: the cut player resumes in it.
    const NetFileEntry doc = file(s("show.zpp"), 500);
    files = {file(s("big.bin"), 10000), file(s("pic.jpg"), 3000), doc};
    // Code 2 means chunks of 1024 bytes, and the last argument allows one retry pass.
    settings(2, 0, 1);
    run(task({ok, refuse, silent, cut, half}, doc.Path));
    // Three of five succeeded: ok, half, and cut on its retry. Two failed: refuse and silent.
    EXPECT_EQ(grid, s("3/2/5")) << qPrintable(log.join(QString()));
    // A second run finds everything in place: checks only, then the commit.
    run(task({ok}, doc.Path));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));

    // Every chunk size code, each with a file of its own.
    for (int code = 0; code <= 5; ++code) {
        settings(code, 0, 0);
        // A new name per code, since a file already in place would not be sent again. 7000 bytes
        // exceed the largest chunk of 6144, so even that size occurs as a full chunk.
        files = {file(QStringLiteral("c%1.bin").arg(code), 7000), doc};
        run(task({codes}, doc.Path));
        EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889)) << code;
    }
    // Copy mode 1: the local path as a Windows path.
    settings(4, 1, 0);
    files = {file(s("m1.jpg"), 1234), doc};
    run(task({codes}, doc.Path));
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));
    // A play command (3, black screen) for screen 1.
    RunTask cmd = task({codes}, QString());
    cmd.TaskInfo.replace(32, 1, s("1"));
    cmd.TaskInfo.replace(61, 2, s("03"));
    run(cmd);
    EXPECT_EQ(grid, QM_ProPlay_Lang_Text(2889));

    // Command packets on a verified link: the clock (code 10) and a black screen.
    {
        bool up = false, verified = false;
        // -1 stands for no answer yet, and the waits below end at 0 or more, so a refusal ends
        // them too and shows in the checks.
        int16_t code10 = -1, code3 = -1;
        NetEntryRef e;
        e.group = 1;
        e.entry = 5;
        e.name = s("codes");
        e.address = s("127.0.0.1");
        e.port = ports[5];
        QM_Net_Open(1, 1, e, [&](bool ok) { up = ok; });
        ASSERT_TRUE(waitFor([&] { return up; }));
        // The handshake needs the open connection, and the commands need the verified link, so
        // each step waits for the one before.
        Net_HandshakeStation(1, groups().Net_Group[1].StationInfo[5],
                             [&](const HandshakeOutcome &o) { verified = o.ok; });
        ASSERT_TRUE(waitFor([&] { return verified; }));
        QM_Net_SendPacket(1, Net_ModeCommand, NetCmd_Payload(10, 0, kWhen), [&](int16_t c) { code10 = c; });
        ASSERT_TRUE(waitFor([&] { return code10 >= 0; }));
        QM_Net_SendPacket(1, Net_ModeCommand, NetCmd_Payload(3, 1), [&](int16_t c) { code3 = c; });
        ASSERT_TRUE(waitFor([&] { return code3 >= 0; }));
        EXPECT_EQ(code10, 1);
        EXPECT_EQ(code3, 1);
        // The callbacks refer to variables of this block, so the link is closed before they go out
        // of scope.
        QM_Net_Close(1);
    }

    const QJsonObject rep = report();
    for (const QJsonValue &v : rep.value(s("players")).toArray()) {
        const QJsonObject p = v.toObject();
        SCOPED_TRACE(p.value(s("name")).toString().toStdString());
        EXPECT_TRUE(p.value(s("faults")).toArray().isEmpty())
            << QJsonDocument(p.value(s("faults")).toArray()).toJson().toStdString();
        // Null when the receiver has nothing measured for this player; otherwise the shortest
        // pause must be at least 10 ms.
        if (!p.value(s("closest_ms")).isNull())
            EXPECT_GE(p.value(s("closest_ms")).toDouble(), 10.0);
    }
    const QJsonObject pok = byName(rep, "ok");
    const QJsonObject hs = pok.value(s("handshakes")).toArray().first().toObject();
    EXPECT_EQ(hs.value(s("user")).toString(), s("op"));
    EXPECT_EQ(hs.value(s("password")).toString(), s("pw")); // an original needs it
    EXPECT_EQ(hs.value(s("chunk")).toInt(), 2);
    EXPECT_EQ(hs.value(s("timeout")).toInt(), 0);
    EXPECT_EQ(pok.value(s("headers")).toArray().size(), 3); // the second run sent nothing
    // One commit per run: the second run sends no file but still commits.
    ASSERT_EQ(pok.value(s("commits")).toArray().size(), 2);
    const QJsonObject c0 = pok.value(s("commits")).toArray().first().toObject();
    EXPECT_EQ(c0.value(s("command")).toInt(), 30);
    EXPECT_EQ(c0.value(s("start")).toString(), s("08:30:00"));
    EXPECT_EQ(c0.value(s("screen")).toInt(), 1);
    EXPECT_EQ(c0.value(s("count")).toInt(), 2);
    // With copy rule 0 the receiver gets a fixed folder and the bare file name; the sender's own
    // folder doesn't appear.
    EXPECT_EQ(c0.value(s("name")).toString(), s("C:\\play\\copy\\show.zpp"));
    const QJsonObject okFiles = pok.value(s("files")).toObject();
    for (const char *n : {"play/copy/big.bin", "play/copy/pic.jpg", "play/copy/show.zpp"}) {
        const QJsonObject f = okFiles.value(s(n)).toObject();
        EXPECT_EQ(f.value(s("time")).toString(), kWhen.toString(s("yyyy-MM-dd HH:mm:ss"))) << n;
    }
    EXPECT_EQ(okFiles.value(s("play/copy/big.bin")).toObject().value(s("size")).toInt(), 10000);

    // Refused before the first file check.
    EXPECT_TRUE(byName(rep, "refuse").value(s("checks")).toArray().isEmpty());
    EXPECT_TRUE(byName(rep, "silent").value(s("commits")).toArray().isEmpty());
    EXPECT_EQ(byName(rep, "silent").value(s("connections")).toInt(), 2); // one per pass
    const QJsonObject pcut = byName(rep, "cut");
    ASSERT_EQ(pcut.value(s("resumes")).toArray().size(), 1);
    // The link broke after two chunks of 1024 bytes, so the retry goes on at 2048 and not at the
    // start.
    EXPECT_EQ(pcut.value(s("resumes")).toArray().first().toObject().value(s("at")).toInt(), 2 * 1024);
    EXPECT_EQ(pcut.value(s("commits")).toArray().size(), 1);
    EXPECT_EQ(
        pcut.value(s("files")).toObject().value(s("play/copy/big.bin")).toObject().value(s("size")).toInt(),
        10000);
    const QJsonObject phalf = byName(rep, "half");
    ASSERT_EQ(phalf.value(s("resumes")).toArray().size(), 1);
    // 3000 is no multiple of 1024, so the resume goes by the bytes the player holds, not by whole
    // chunks.
    EXPECT_EQ(phalf.value(s("resumes")).toArray().first().toObject().value(s("at")).toInt(), 3000);

    // Every code's chunks at its own size, the command task without a file.
    const QJsonObject pc = byName(rep, "codes");
    // A set, because a size occurs once per full chunk and the test asks just which sizes
    // occurred.
    QSet<int> sizes;
    for (const QJsonValue &c : pc.value(s("chunks")).toArray())
        sizes.insert(c.toObject().value(s("chunk")).toInt());
    EXPECT_EQ(sizes, (QSet<int>{256, 512, 1024, 2048, 4096, 6144}));
    const QJsonArray pcCommits = pc.value(s("commits")).toArray();
    // Six runs for the chunk codes, then copy mode 1 at index 6 and the play command at index 7.
    ASSERT_EQ(pcCommits.size(), 8);
    const QJsonObject mode1 = pcCommits.at(6).toObject();
    EXPECT_EQ(mode1.value(s("name")).toString(), QString(s("C:") + doc.Path).replace(u'/', u'\\'));
    QString m1 = dir.filePath(s("show/m1.jpg"));
    // The report names files relative to the player's root, so the leading slash is dropped.
    EXPECT_TRUE(pc.value(s("files")).toObject().contains(m1.mid(1))) << qPrintable(m1);
    const QJsonObject command = pcCommits.at(7).toObject();
    EXPECT_EQ(command.value(s("kind")).toInt(), 1);
    EXPECT_EQ(command.value(s("play")).toInt(), 3);
    EXPECT_EQ(command.value(s("name")).toString(), QString());
    const QJsonArray cmds = pc.value(s("commands")).toArray();
    ASSERT_EQ(cmds.size(), 2);
    EXPECT_EQ(cmds.at(0).toObject().value(s("code")).toInt(), 10);
    // The clock arrives as year, month, day, hour, minute and second, equal to the fixed time
    // above.
    EXPECT_EQ(cmds.at(0).toObject().value(s("clock")).toArray(), (QJsonArray{2025, 11, 12, 13, 14, 15}));
    EXPECT_EQ(cmds.at(1).toObject().value(s("code")).toInt(), 3);
    EXPECT_EQ(cmds.at(1).toObject().value(s("screen")).toInt(), 1);
}
