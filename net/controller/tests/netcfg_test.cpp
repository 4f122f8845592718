// The controller's configuration file, its link values, and the load and
// exit around them.
#include "net/controller/ctlstate.h"
#include "net/controller/netcfg.h"
#include "net/controller/startstop.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "net/link/secrets.h"
#include "net/link/slots.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::netctl;
namespace net = qm::net;

namespace {

// The literals in these tests hold Chinese text, so they are decoded as UTF-8 and not as Latin-1.
QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// Makes a 400-column settings line of blanks and lays each text over it. Columns count from 1,
// hence the col - 1: a text at column 20 lands at index 19. As many characters are removed as are
// put in, so the length stays 400 provided that a text ends by column 400.
QString settingWith(std::initializer_list<std::pair<int, const char *>> cols)
{
    QString s(400, QLatin1Char(' '));
    for (const auto &[col, text] : cols) {
        const QString t = u(text);
        s.replace(col - 1, t.size(), t);
    }
    return s;
}

QByteArray cfgBytes(const char *version, const QByteArray &lineFour)
{
    return QByteArray("\"[QMPLAY] multimedia display system, Net File \",\"") + version + "\"\r\n\"" + QByteArray(400, ' ')
           + "\",\"t.zff\"\r\n\"sel1\",\"mask1\",\"names\",\"sel2\",\"mask2\"\r\n" + lineFour;
}

} // namespace

TEST(NetCfgFile, RoundTripInGbkWithEscapesAndNoPassword)
{
    NetCfg cfg;
    cfg.Net_Setting = settingWith({{4, "1"}, {50, "中文服务器"}, {130, "secret-pw"}});
    cfg.Net_TaskFile = u("/data/任务 \"a\".zff");
    // Element 0 is a filler: the entries that are compared after reading are numbered from 1.
    cfg.Net_TreeSel = {QString(), u("0020100"), u("keep2")};
    cfg.Net_ListMask = {QString(), u("m1"), u("m2")};
    // Line breaks and quotes inside a field are the hard case: the reader must not take them for
    // the end of the line or of the field.
    cfg.Net_NameList = u("一\r\ntwo \"q\"\r\nthree");
    cfg.Net_CfgSpare = u("spare 备用");
    const QByteArray bytes = NetCfg_Write(cfg, u("[QMPLAY] multimedia display system"), u("NOVK QMPLAY 0008.70"));
    EXPECT_TRUE(bytes.startsWith("\"[QMPLAY] multimedia display system, Net File \",\"NOVK QMPLAY 0008.70\"\r\n"));
    // The text is looked for in its code page bytes, because a UTF-8 file would hold other bytes
    // for the same characters.
    EXPECT_TRUE(bytes.contains(qm::cp::toAnsi(u("中文服务器"))));
    EXPECT_FALSE(bytes.contains("secret-pw"));
    // The four lines end in a break each. As the other two lie within quotes, a reader cannot
    // split the file at line breaks first.
    EXPECT_EQ(bytes.count("\r\n"), 4 + 2); // two inside the name list

    NetCfg back;
    const NetCfgRead r = NetCfg_Read(bytes, back);
    ASSERT_TRUE(r.ok) << r.errText.toStdString();
    EXPECT_TRUE(r.lineFour);
    QString noPw = cfg.Net_Setting;
    // The password sits at column 130, index 129, and is 9 characters long. It is expected back as
    // 9 blanks, so the columns behind it keep their places.
    noPw.replace(129, 9, QString(9, QLatin1Char(' ')));
    EXPECT_EQ(back.Net_Setting, noPw);
    EXPECT_EQ(back.Net_TaskFile, cfg.Net_TaskFile);
    EXPECT_EQ(back.Net_TreeSel[1], cfg.Net_TreeSel[1]);
    EXPECT_EQ(back.Net_TreeSel[2], cfg.Net_TreeSel[2]);
    EXPECT_EQ(back.Net_ListMask[2], cfg.Net_ListMask[2]);
    EXPECT_EQ(back.Net_NameList, cfg.Net_NameList);
    EXPECT_EQ(back.Net_CfgSpare, cfg.Net_CfgSpare);
}

TEST(NetCfgFile, LineFourByVersionAndDamagedFiles)
{
    // Six quoted fields, the first of which is read back as Net_CfgSpare.
    const QByteArray four = "\"spare\",\"\",\"\",\"\",\"\",\"\"\r\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        bool ok, lineFour;
        const char *spare;
    };
    const Case cases[] = {
        {"0008.62 reads line 4", cfgBytes("NOVK QMPLAY 0008.62", four), true, true, "spare"},
        {"0008.61 leaves it", cfgBytes("NOVK QMPLAY 0008.61", four), true, false, "old"},
        {"0008.62 without line 4", cfgBytes("NOVK QMPLAY 0008.62", ""), false, false, "old"},
        {"0008.61 without line 4", cfgBytes("NOVK QMPLAY 0008.61", ""), true, false, "old"},
        {"cut in line 3", cfgBytes("NOVK QMPLAY 0008.70", "").left(430), false, false, "old"},
        {"empty", QByteArray(), false, false, "old"},
        {"unterminated quote", QByteArray("\"abc"), false, false, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NetCfg cfg;
        cfg.Net_CfgSpare = u("old");
        const NetCfgRead r = NetCfg_Read(c.bytes, cfg);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.lineFour, c.lineFour);
        EXPECT_EQ(cfg.Net_CfgSpare, u(c.spare));
    }
}

TEST(NetCfgLink, ChunkAndTimeOutColumns)
{
    struct Case {
        const char *name;
        QString setting;
        // The expected results: chunk size in bytes, time-out in milliseconds, and the relay
        // refresh, which the load test below turns from 5 into a 5000 ms timer.
        int chunkCode, chunkSize, timeOut, copyRule, refresh;
    };
    // Column 20 is the chunk code: 0 gives 256 bytes, 4 gives 4096, 5 gives 6144, and 6 to 9 leave
    // the default. Columns 21 and 22 hold the time-out as seconds less one, so 00 is 1000 ms and
    // 09 is 10000 ms. Column 19 is the copy rule and 230 to 233 the relay refresh, where 0000
    // falls back to 2.
    const Case cases[] = {
        {"blank columns keep the defaults", settingWith({}), 4, 4096, 3000, 0, 2},
        {"code 0 and time-out 00", settingWith({{20, "0"}, {21, "00"}}), 0, 256, 1000, 0, 2},
        {"code 5, 10 s", settingWith({{20, "5"}, {21, "09"}}), 5, 6144, 10000, 0, 2},
        {"code 6", settingWith({{20, "6"}}), 4, 4096, 3000, 0, 2},
        {"code 7", settingWith({{20, "7"}}), 4, 4096, 3000, 0, 2},
        {"code 8", settingWith({{20, "8"}}), 4, 4096, 3000, 0, 2},
        {"code 9", settingWith({{20, "9"}}), 4, 4096, 3000, 0, 2},
        {"copy rule 3 is 0, rule 2 kept", settingWith({{19, "3"}}), 4, 4096, 3000, 0, 2},
        {"copy rule 2", settingWith({{19, "2"}, {230, "0015"}}), 4, 4096, 3000, 2, 15},
        {"relay 0000 gives 2", settingWith({{230, "0000"}}), 4, 4096, 3000, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that a column that is ignored shows the default and not the
        // value of the case before.
        net::NetSettingState ns; // the start's defaults
        NetCfg_TakeLink(c.setting, ns);
        EXPECT_EQ(ns.Net_ChunkCode, c.chunkCode);
        EXPECT_EQ(ns.Net_ChunkSize, c.chunkSize);
        EXPECT_EQ(ns.Net_TimeOut, c.timeOut);
        EXPECT_EQ(ns.Net_CopyRule, c.copyRule);
        EXPECT_EQ(ns.Net_RelayRefresh, c.refresh);
    }
}

TEST(NetCfgPlace, NegativePlaceKeepsItsValue)
{
    QString s(400, QLatin1Char(' '));
    NetCfg_SetPlace(s, {-45, 20, 123456, 0});
    // Four numbers of five characters start at column 261: -45 becomes -0045, 20 becomes 00020,
    // 123456 is cut to the largest value that fits, 99999, and 0 becomes 00000.
    EXPECT_EQ(s.mid(260, 20), u("-00450002099999") + u("00000"));
    const std::array<int32_t, 4> p = NetCfg_Place(s);
    EXPECT_EQ(p, (std::array<int32_t, 4>{-45, 20, 99999, 0}));
    NetCfg_SetPlace(s, {-123456, 0, 0, 0});
    // The sign takes one of the five characters, so the lowest value is -9999 while the highest is
    // 99999.
    EXPECT_EQ(NetCfg_Place(s)[0], -9999);
}

class NetCtlStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The program's files are looked for under this path, so qmnet.cfg and the task file are
        // read and written in the temporary folder.
        qm::path::setAppPath(dir.path() + "/");
        // Keeps passwords in memory for the test, away from any lasting store.
        net::Net_SetSecretStore(net::makeMemorySecretStore());
        // Notes title and text instead of opening a box, which would wait for a user.
        qm::msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u("|") + text;
        };
        netStartHooks().Main_Exit = [this] { ++mainExits; };
    }
    // A file that cannot be opened gives an empty array, so a missing file and an empty one look
    // the same to the caller.
    QByteArray cfgFile()
    {
        QFile f(dir.filePath("qmnet.cfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QStringList boxes;
    int mainExits = 0;
};

TEST_F(NetCtlStart, FirstStartWithoutFilesThenExitWritesCfg)
{
    // Set to another value first, so that the 4 expected below can be put down to the load.
    qm::sys().Sys_WorkMode = 0;
    ASSERT_EQ(QM_ZNet_Form_Load(), NetLoadResult::Loaded);
    EXPECT_EQ(qm::sys().Sys_WorkMode, 4);
    EXPECT_EQ(netStart().Load_Steps.size(), 28u);
    EXPECT_EQ(netStart().Load_Failed, 0);
    const NetCtlState &c = netCtl();
    EXPECT_EQ(c.Net_Tab, 0);
    for (int16_t v : c.Net_TabScreen)
        EXPECT_EQ(v, 1);
    EXPECT_EQ(c.Net_Screen, 1);
    EXPECT_EQ(c.Net_TimedOn, 0);
    EXPECT_EQ(c.Net_TaskCount, 1);
    EXPECT_EQ(c.Net_TaskCur, 1);
    EXPECT_EQ(c.Net_TaskFile, u("Noname.zff"));
    // No file: blank settings, the link keeps 4096-byte chunks and 3000 ms.
    EXPECT_EQ(net::netSettings().Net_ChunkSize, 4096);
    EXPECT_EQ(net::netLink().Net_TimeOut, 3000);
    EXPECT_EQ(Net_Slot(), 0);
    // The missing qmnet.cfg and the missing Noname.zff are reported.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].contains(u("qmnet.cfg")));
    EXPECT_TRUE(boxes[1].contains(u("Noname.zff")));

    // Changes the state by hand after loading, so that the values found in the file must have been
    // collected by the exit.
    netCtl().Net_LookCells = 3;
    netCtl().Net_WindowPlace = {-45, 10, 800, 600};
    netCtl().Net_TaskModified = -1; // unattended: left unsaved, no question
    // The argument true stands for the unattended exit, which ends although the tasks are marked
    // as modified.
    ASSERT_EQ(QM_ZNet_IDD_EXIT_Click(true), NetExitResult::Ended);
    EXPECT_EQ(mainExits, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("Noname.zff")));
    NetCfg back;
    ASSERT_TRUE(NetCfg_Read(cfgFile(), back).ok);
    // Index 5 is column 6, the one from which the next test loads Net_LookCells.
    EXPECT_EQ(back.Net_Setting.mid(5, 1), u("3"));
    // The window's place takes columns 261 to 280, five characters a number, the negative one with
    // its sign.
    EXPECT_EQ(back.Net_Setting.mid(260, 20), u("-0045") + u("00010") + u("00800") + u("00600"));
    EXPECT_EQ(back.Net_TaskFile, u("Noname.zff"));
}

TEST_F(NetCtlStart, LoadTakesCfgColumnsAndRelayMode)
{
    NetCfg cfg;
    cfg.Net_Setting = settingWith({{6, "2"}, {9, "1"}, {10, "2"}, {20, "6"}, {24, "1"}, {230, "0005"}, {41, "1"}});
    cfg.Net_TaskFile = u("mine.zff");
    cfg.Net_NameList = u("a\r\nb");
    {
        // The inner block closes the file at its end, so the bytes are on disk before the load
        // reads them.
        QFile f(dir.filePath("qmnet.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NetCfg_Write(cfg, u("[QMPLAY] multimedia display system"), u("NOVK QMPLAY 0008.70")));
    }
    int interval = 0;
    // Catches the interval that the relay timer would be given; it stays 0 if the load does not
    // start the timer.
    netStartHooks().RelayTimer_Interval = [&](int32_t ms) { interval = ms; };
    ASSERT_EQ(QM_ZNet_Form_Load(), NetLoadResult::Loaded);
    const NetCtlState &c = netCtl();
    EXPECT_EQ(c.Net_TaskFile, u("mine.zff"));
    EXPECT_EQ(c.Net_NameList, u("a\r\nb"));
    EXPECT_EQ(c.Net_TreeMode, 1);
    EXPECT_EQ(c.Net_LookCells, 2);
    EXPECT_EQ(qm::mainwin::cfg().Opt_AutoPlay[4], 1);
    EXPECT_EQ(qm::mainwin::cfg().Opt_PassAsk[1], 1);
    // Column 20 holds 6, which is not taken over, so the default code 4 with 4096 bytes remains.
    EXPECT_EQ(net::netSettings().Net_ChunkCode, 4);
    EXPECT_EQ(net::netSettings().Net_ChunkSize, 4096);
    EXPECT_EQ(Net_LinkMode(), 2);
    EXPECT_EQ(Net_Slot(), 1);
    EXPECT_EQ(Net_RelayTimerOn(), 1);
    // Columns 230 to 233 hold 0005, that is 5 seconds, and the hook receives milliseconds.
    EXPECT_EQ(interval, 5000);
    ASSERT_EQ(boxes.size(), 1); // only mine.zff is missing
    EXPECT_TRUE(boxes[0].contains(u("mine.zff")));
}

TEST_F(NetCtlStart, DamagedCfgIsKeptAsBadAndExitQuestionsGuard)
{
    const QByteArray damaged = cfgBytes("NOVK QMPLAY 0008.70", "");
    {
        QFile f(dir.filePath("qmnet.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    QM_ZNet_Form_Load();
    EXPECT_EQ(netCtl().Net_TaskFile, u("t.zff")); // read before the failure
    QFile bad(dir.filePath("qmnet.cfg.bad"));
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    // The copy has to match byte for byte, because the exit later writes a new qmnet.cfg over the
    // damaged one.
    EXPECT_EQ(bad.readAll(), damaged);

    // Operator's exit: No to the question, then Cancel to the save question.
    bool goOn = false;
    // Reads goOn by reference, so one hook can answer No at first and Yes afterwards.
    netStartHooks().Exit_Ask = [&] { return goOn; };
    netStartHooks().Save_Ask = [](const QString &, const QString &) { return NetAnswer::Cancel; };
    netCtl().Net_TaskModified = -1;
    EXPECT_EQ(QM_ZNet_IDD_EXIT_Click(), NetExitResult::GoesOn);
    goOn = true;
    // The first question now lets the exit pass, so this time it is Cancel at the save question
    // that stops it.
    EXPECT_EQ(QM_ZNet_IDD_EXIT_Click(), NetExitResult::GoesOn);
    EXPECT_EQ(netCtl().Net_TaskModified, -1);
    // Both refused exits must leave everything as it was: the modified mark, the file on disk and
    // the running program.
    EXPECT_EQ(cfgFile(), damaged);
    EXPECT_EQ(mainExits, 0);
    // Yes with a save that fails (no such folder) keeps the program running.
    netCtl().Net_TaskFile = dir.filePath("none/x.zff");
    netStartHooks().Save_Ask = [](const QString &, const QString &) { return NetAnswer::Yes; };
    EXPECT_EQ(QM_ZNet_IDD_EXIT_Click(), NetExitResult::GoesOn);
    // No: the tasks are not saved, qmnet.cfg is written.
    netStartHooks().Save_Ask = [](const QString &, const QString &) { return NetAnswer::No; };
    EXPECT_EQ(QM_ZNet_IDD_EXIT_Click(), NetExitResult::Ended);
    EXPECT_EQ(mainExits, 1);
    // The damaged bytes are gone from qmnet.cfg, which shows that the file is written even when
    // the tasks are not saved.
    EXPECT_NE(cfgFile(), damaged);
}
