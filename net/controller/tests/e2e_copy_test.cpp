// The real controller's distribution into copy folders of every form: each
// player's files and document land beneath its root for received files,
// in the folder its entry names (made there), and its block names the
// document there; with copy rule 1 the controller's own folders are made
// beneath the root. A commit that finds a command its player has not taken
// yet replaces it, so the layout still plays.
#include "net/controller/tests/e2e_fixture.h"

#include "net/controller/netcfg.h"

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock runs before any test.
[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

struct CopyPrograms : RealPrograms {
    // The layout file the player's block names, checked to lie in `folder`.
    void expectPlays(Receiver &r, const QString &folder)
    {
        const QByteArray block = r.takeBlock();
        ASSERT_GT(block.size(), netblock::Path + netblock::PathLen) << r.root.toStdString();
        EXPECT_EQ(int(uchar(block[netblock::State])), 20);
        const QString path = NetBlock_Text(block, netblock::Path, netblock::PathLen);
        EXPECT_EQ(path, folder + s("show.zpp"));
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
};

} // namespace

TEST_F(CopyPrograms, EveryFormOfCopyFolderAndRuleOneLandBeneathTheRootAndPlay)
{
    const QByteArray a = mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    for (auto &r : rx) {
        r->start();
        ASSERT_FALSE(HasFatalFailure());
    }
    copyFolders = {s("incoming"), s("media\\show"), s("D:\\media")};
    writeController(0, s("pw"));
    writeTasks({documentTask(doc, s("003010001010102"))});
    startController(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());
    choose();
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    EXPECT_TRUE(waitLines(s("G1 ") + t(2889), 1, 20000)) << logText().toStdString();
    const QString below[] = {s("copy/incoming/"), s("copy/media/show/"), s("copy/media/")};
    for (size_t i = 0; i < rx.size(); ++i) {
        SCOPED_TRACE(below[i].toStdString());
        const QString folder = rx[i]->folder + below[i];
        EXPECT_EQ(readAll(folder + s("a.jpg")), a);
        expectPlays(*rx[i], folder);
    }
    endController();

    // Copy rule 1: the document and its media keep the controller's folders,
    // made beneath each player's root.
    copyRule = 1;
    copyFolders.clear();
    writeController(0, s("pw"));
    QFile::remove(logPath());
    QFile::remove(dir.path() + s("/ctl/ready"));
    startController(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());
    choose();
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    EXPECT_TRUE(waitLines(s("G1 ") + t(2889), 1, 20000)) << logText().toStdString();
    for (auto &r : rx) {
        const QString mediaThere = r->folder + s("copy") + media;
        EXPECT_EQ(readAll(mediaThere + s("a.jpg")), a) << mediaThere.toStdString();
        expectPlays(*r, r->folder + s("copy") + QFileInfo(doc).absolutePath() + u'/');
    }
    endController();
    for (auto &r : rx)
        r->stop();
}

TEST_F(CopyPrograms, ACommitAfterACommandThePlayerHasNotTakenPlays)
{
    mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    rx[0]->start();
    ASSERT_FALSE(HasFatalFailure());
    writeController(0, s("pw"));
    // The remote-control selection and the distribution task: player 1 only.
    writeTasks({documentTask(doc, s("003010001"))});
    netctl::NetCfg cfg;
    cfg.Net_Setting = QString(400, u' ');
    cfg.Net_TaskFile = s("show.zff");
    cfg.Net_TreeSel[1] = s("003010001");
    cfg.Net_ListMask[1] = s("1");
    ASSERT_TRUE(writeAll(ctl + s("qmnet.cfg"), netctl::NetCfg_Write(cfg, s("[QMPLAY] multimedia display system"),
                                                            s("NOVK QMPLAY 0008.70"))));
    startController(s("look:11,net:2"));
    ASSERT_FALSE(HasFatalFailure());
    // The play command waits in the block: no player takes it.
    choose();
    ASSERT_TRUE(waitLines(t(1083), 1, 60000)) << logText().toStdString();
    // The distribution's commit comes while it still waits, and replaces it.
    choose();
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    EXPECT_TRUE(waitLines(s("G1 ") + t(2889), 1, 20000)) << logText().toStdString();
    const QByteArray block = rx[0]->takeBlock();
    ASSERT_GT(block.size(), netblock::Path + netblock::PathLen);
    EXPECT_EQ(int(uchar(block[netblock::State])), 20);
    EXPECT_EQ(int(uchar(block[netblock::Kind])), 0) << "the layout entry, not the command";
    const QString path = NetBlock_Text(block, netblock::Path, netblock::PathLen);
    EXPECT_TRUE(path.endsWith(s("show.zpp")) && QFileInfo(path).isFile()) << path.toStdString();
    endController();
    rx[0]->stop();
}
