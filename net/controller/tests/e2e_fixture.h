#pragma once
// Real programs from temporary program folders: receivers (qmnetnet), each
// listening on a free port for one controller entry, and the controller
// (qmnetctl) with its settings, player list, task file and a layout
// document naming media files. The controller is steered by SIGUSR1
// choices and reports its log lines and the run cell of its task grid in
// the file of QM_TEST_NETLOG.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/startup.h"
#include "net/controller/netcfg.h"
#include "net/controller/tasks.h"
#include "net/link/groups.h"
#include "net/link/settings.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/netblock.h"
#include "tests/support/layoutfixture.h"
#include "tests/support/ports.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qm::test::e2e {

inline QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// The programs are looked at every 50 ms.
inline bool waitFor(const std::function<bool()> &ok, int ms)
{
    return test::waitFor(ok, ms, 50);
}

inline QByteArray readAll(const QString &path)
{
    return test::readFile(path);
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    return test::writeFile(path, bytes);
}

inline uint16_t freePort()
{
    return test::reservePort();
}

// The media files' time, whole seconds.
inline const QDateTime kWhen(QDate(2025, 11, 12), QTime(13, 14, 15));

// Each program has a play-control block of its own, as on player PCs.
inline QString shmPrefix(const QString &root)
{
    return QStringLiteral("qme2e%1_%2_").arg(QCoreApplication::applicationPid()).arg(QString::number(qHash(root), 16));
}

inline QProcessEnvironment programEnv(const QString &root)
{
    QDir().mkpath(root + s("/run"));
    QFile::setPermissions(root + s("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    env.insert(s("XDG_RUNTIME_DIR"), root + s("/run"));
    env.insert(s("XDG_CONFIG_HOME"), root + s("/config"));
    env.insert(s("QM_SECRETS_FILE_ONLY"), s("1"));
    env.insert(s("QM_SHM_PREFIX"), shmPrefix(root));
    env.remove(s("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(s("DISPLAY"));
    return env;
}

// One real receiver: its own program folder, lock and settings; it accepts
// the controller "Control" from 127.0.0.1 with user "op" and its password.
struct Receiver {
    QString root, folder;
    uint16_t port = 0;
    QString password = s("pw");
    QProcess proc;
    QStringList envExtra; // "NAME=value" for the receiver's environment

    void writeList()
    {
        net::GroupState gs;
        gs.Net_GroupCount = 1;
        gs.Net_Group.resize(2);
        net::NetGroup &g = gs.Net_Group[1];
        g.GroupInfo = net::Net_Fixed(s("office"), net::GroupInfo_Width);
        g.Count = 1;
        QString info = net::Net_Fixed(QString(), net::StationInfo_Width);
        net::Net_SetField(info, net::station_col::Name, s("Control"));
        net::Net_SetField(info, net::station_col::Address, s("127.0.0.1"));
        net::Net_SetField(info, net::station_col::Port, QString::number(port));
        net::Net_SetField(info, net::station_col::User, s("op"));
        net::Net_SetField(info, net::station_col::Password, password);
        g.StationInfo[0] = info;
        ASSERT_TRUE(writeAll(folder + s("qmnetnet.zf1"), net::Net_ListWrite(gs)));
    }
    void setUp(const QString &at)
    {
        root = at;
        folder = root + s("/prog/");
        ASSERT_TRUE(QDir().mkpath(folder + s("qmnet")));
        ASSERT_TRUE(QFile::copy(s(QM_PROGRAM_DIR "/qmnetnet"), folder + s("qmnetnet")));
        QFile::copy(s(QM_PROGRAM_DIR "/qmnet/qmplay.lang"), folder + s("qmnet/qmplay.lang"));
        // The queue player beside it does nothing here.
        ASSERT_TRUE(writeAll(folder + s("qmshow"), "#!/bin/sh\nexit 0\n"));
        QFile::setPermissions(folder + s("qmshow"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        port = freePort();
        ASSERT_NE(port, 0);
        writeList();
    }
    void start()
    {
        QFile::remove(root + s("/ready"));
        QProcessEnvironment env = programEnv(root);
        env.insert(s("QM_NETNET_READY"), root + s("/ready"));
        for (const QString &e : envExtra)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        proc.setProcessEnvironment(env);
        proc.setWorkingDirectory(root);
        proc.setProcessChannelMode(QProcess::MergedChannels);
        proc.start(folder + s("qmnetnet"), {});
        ASSERT_TRUE(proc.waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] { return QFile::exists(root + s("/ready")); }, 60000))
            << proc.readAll().toStdString();
    }
    void stop()
    {
        if (proc.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(proc.processId()), SIGTERM);
        if (!proc.waitForFinished(30000)) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }
    // The queue player beside the receiver takes what the last commit put
    // into the play-control block (its state back to 0); the block as it
    // was found, empty when there is none.
    // The block is reached from a child of the test (one block per process):
    // the test program started again with QM_E2E_TAKE_BLOCK.
    QByteArray takeBlock() const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(s("QM_SHM_PREFIX"), shmPrefix(root));
        env.insert(s("QM_E2E_TAKE_BLOCK"), s("1"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        if (!p.waitForFinished(30000))
            return QByteArray("no answer");
        return QByteArray::fromHex(p.readAllStandardOutput().trimmed());
    }
    // Where a received file of that name lies below the program folder
    // (empty when there is none).
    QString received(const QString &name) const
    {
        QDirIterator it(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            if (!p.endsWith(s(".qm")))
                return p;
        }
        return QString();
    }
};

// In the child started by takeBlock: prints the block in hex, takes it, ends.
inline int takeBlockChild()
{
    QByteArray block;
    if (NetBlock_Peek(block) && block.size() > netblock::State) {
        std::fprintf(stdout, "%s\n", block.toHex().constData());
        netBlock().Net_Block = block;
        netBlock().Net_Block[netblock::State] = 0;
        QM_ProPlay_ShareNet_Write();
    }
    std::fflush(stdout);
    return 0;
}

struct RealPrograms : ::testing::Test {
    // A short name: with copy rule 1 the controller's folder stands twice in
    // a player's document path, which the play-control block keeps to 100
    // bytes.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/e-XXXXXX")};
    std::array<std::unique_ptr<Receiver>, 3> rx;
    QString ctl, media, doc;
    QProcess ctlProc;
    int copyRule = 0;        // the controller's copy rule (writeController)
    QStringList copyFolders; // the copy folder of each player's entry there (none: blank)

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (size_t i = 0; i < rx.size(); ++i) {
            rx[i] = std::make_unique<Receiver>();
            rx[i]->setUp(dir.path() + QStringLiteral("/rx%1").arg(i + 1));
            if (HasFatalFailure())
                return;
        }
        ctl = dir.path() + s("/ctl/prog/");
        media = dir.path() + s("/media/");
        ASSERT_TRUE(QDir().mkpath(ctl + s("qmnet")));
        ASSERT_TRUE(QDir().mkpath(media));
        ASSERT_TRUE(QFile::copy(s(QM_CONTROLLER_FILE), ctl + s("qmnetctl")));
        ASSERT_TRUE(QFile::copy(s(QM_PROGRAM_DIR "/qmnet/qmplay.lang"), ctl + s("qmnet/qmplay.lang")));
    }
    void TearDown() override
    {
        if (ctlProc.state() != QProcess::NotRunning) {
            ctlProc.kill();
            ctlProc.waitForFinished(5000);
        }
        for (auto &r : rx)
            if (r && r->proc.state() != QProcess::NotRunning) {
                r->proc.kill();
                r->proc.waitForFinished(5000);
            }
    }

    // A media file of known bytes and time.
    QByteArray mediaFile(const char *name, int size)
    {
        QByteArray b(size, '\0');
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 31 + size) & 0xFF);
        const QString path = media + s(name);
        EXPECT_TRUE(writeAll(path, b));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(kWhen, QFileDevice::FileModificationTime));
        return b;
    }

    // The layout document: one screen, one page; a.jpg as the window's
    // picture and as the first item's picture, b.png the first item's file,
    // c.mp4 and the missing gone.mp4 the second item's play list.
    void writeDocument()
    {
        const QString docFolder = dir.path() + s("/doc/");
        ASSERT_TRUE(QDir().mkpath(docFolder));
        path::setAppPath(docFolder);
        mainwin::StartupState &st = mainwin::startup();
        st.Sys_AppPath = docFolder;
        st.Sys_PathCopy = docFolder + s("copy/");
        st.Sys_IniPlay = docFolder + s("qmplay.ini");
        LayoutState &lay = oneScreenPage();
        lay.Screen_Path[1] = media;
        lay.Page_WinCount(1, 1) = 2;
        lay.Win_FileCount(0, 1, 1) = 2;
        lay.Win_FileCount(1, 1, 1) = 0;
        PageRecord &rec = lay.Page_Rec(1, 1);
        blankWindow(rec, 0, lay);
        blankWindow(rec, 1, lay);
        rec.WinPic(0) = s("001") + media + s("a.jpg");
        for (int k : {itemSlot(0, 0), itemSlot(1, 0)})
            blankItem(rec, k, lay);
        setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 2, s("04"));
        rec.FilePath(itemSlot(0, 0)) = media + s("b.png");
        rec.FilePic(itemSlot(0, 0)) = s("001") + media + s("a.jpg");
        setColumns(rec.FileInfo(itemSlot(1, 0)), 1, 2, s("05"));
        rec.FilePath(itemSlot(1, 0)) = s("002") + media + s("c.mp4") + QChar(1) + media + s("gone.mp4");
        doc = dir.path() + s("/show.zpp");
        QMF_Write_File(0, doc, 1);
        ASSERT_TRUE(QFileInfo(doc).isFile());
    }

    // Settings (retry count), the player list (every receiver, the password
    // the controller sends) and a task file of one task to all of them.
    void writeController(int retries, const QString &sentPassword)
    {
        netctl::NetCfg cfg;
        cfg.Net_Setting = QString(400, u' ');
        cfg.Net_Setting.replace(119, 2, QString::asprintf("%02d", retries));
        net::Net_SetField(cfg.Net_Setting, net::setting_col::CopyRule, QString::number(copyRule));
        cfg.Net_TaskFile = s("show.zff");
        ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(cfg, s("[QMPLAY] multimedia display system"),
                                                                s("NOVK QMPLAY 0008.70"))));
        net::GroupState gs;
        gs.Net_GroupCount = 1;
        gs.Net_Group.resize(2);
        net::NetGroup &g = gs.Net_Group[1];
        g.GroupInfo = net::Net_Fixed(s("hall"), net::GroupInfo_Width);
        g.Count = int16_t(rx.size());
        for (size_t i = 0; i < rx.size(); ++i) {
            QString info = net::Net_Fixed(QString(), net::StationInfo_Width);
            net::Net_SetField(info, net::station_col::Name, QStringLiteral("Screen%1").arg(i + 1));
            net::Net_SetField(info, net::station_col::Address, s("127.0.0.1"));
            net::Net_SetField(info, net::station_col::Port, QString::number(rx[i]->port));
            net::Net_SetField(info, net::station_col::User, s("op"));
            net::Net_SetField(info, net::station_col::Password, sentPassword);
            if (i < size_t(copyFolders.size()))
                net::Net_SetField(info, net::station_col::CopyFolder, copyFolders[qsizetype(i)]);
            g.StationInfo[i] = info;
        }
        ASSERT_TRUE(writeAll(ctl + s("qmnet.zf1"), net::Net_ListWrite(gs)));
    }

    void writeTasks(const std::vector<netctl::NetTask> &tasks)
    {
        ASSERT_TRUE(writeAll(ctl + s("show.zff"), netctl::Task_FileWrite(tasks, s("x"), s("now"))));
    }

    static netctl::NetTask documentTask(const QString &path, const QString &players)
    {
        netctl::NetTask t;
        netctl::Task_SetCol(t, netctl::task_col::Name, s("Show"));
        netctl::Task_SetCol(t, netctl::task_col::Function, s("0"));
        netctl::Task_SetCol(t, netctl::task_col::Screen, s("001"));
        t.TaskPath = path;
        t.TaskPlayers = players;
        return t;
    }

    QString logPath() const { return dir.path() + s("/ctl/log"); }
    QStringList logLines() const
    {
        return QString::fromUtf8(readAll(logPath())).split(u'\n', Qt::SkipEmptyParts);
    }
    QString logText() const { return QString::fromUtf8(readAll(logPath())); }

    void startController(const QString &choices)
    {
        QProcessEnvironment env = programEnv(dir.path() + s("/ctl"));
        env.insert(s("QM_NET_READY"), dir.path() + s("/ctl/ready"));
        env.insert(s("QM_TEST_NETCHOICE"), choices);
        env.insert(s("QM_TEST_NETLOG"), logPath());
        ctlProc.setProcessEnvironment(env);
        ctlProc.setWorkingDirectory(dir.path() + s("/ctl"));
        ctlProc.setProcessChannelMode(QProcess::MergedChannels);
        ctlProc.start(ctl + s("qmnetctl"), {});
        ASSERT_TRUE(ctlProc.waitForStarted(10000));
        ASSERT_TRUE(waitFor([this] { return QFile::exists(dir.path() + s("/ctl/ready")); }, 60000))
            << ctlProc.readAll().toStdString();
    }
    // One SIGUSR1: the next choice.
    void choose() { ::kill(pid_t(ctlProc.processId()), SIGUSR1); }
    // Lines of the log holding a text, counted.
    int count(const QString &what) const
    {
        int n = 0;
        for (const QString &l : logLines())
            n += l.contains(what) ? 1 : 0;
        return n;
    }
    // Waits until n lines hold the text.
    bool waitLines(const QString &what, int n, int ms = 120000)
    {
        return waitFor([&] { return count(what) >= n; }, ms);
    }
    void endController()
    {
        ::kill(pid_t(ctlProc.processId()), SIGTERM);
        EXPECT_TRUE(ctlProc.waitForFinished(30000));
    }
};

} // namespace qm::test::e2e
