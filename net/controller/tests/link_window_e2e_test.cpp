// The link as two operators meet it: the real qmnetctl and a real qmnetnet,
// each from a program folder of its own on one virtual X display, driven
// through their windows by xdotool (menus, the password prompt, the groups
// dialogs' buttons, boxes and clipboard), the places read from the reports
// the programs write of their open dialog.
//
// In a row: a connection test whose screen list equals the player's writes
// nothing into its block; the receiver's groups dialog makes a pairing
// secret, the controller's entry takes it through the clipboard; a send
// before that is refused, after it the player takes it (the proof); a
// connection test from a controller with other screens gives the player
// those screens, in its block and in its own screen list.
#include "admin/tests/userfile.h"
#include "mainwin/config.h"
#include "net/controller/tests/window_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include <QThread>

using namespace qm;
using namespace qm::test::e2e;

namespace {

// The block child of takeBlock runs before any test.
[[maybe_unused]] const bool kChild = qEnvironmentVariableIsSet("QM_E2E_TAKE_BLOCK") && (std::_Exit(takeBlockChild()), true);

QString t(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Columns 1-24 of a screen's ScreenInfo.
QString infoOf(const QRect &r)
{
    return QString::asprintf("%06d%06d%06d%06d", r.x(), r.y(), r.width(), r.height());
}

// A program folder's qmconfig.cfg with these screens.
void writeScreens(const QString &folder, const QList<QRect> &rects)
{
    ctx().reset();
    mainwin::startup().Sys_AppPath = folder;
    layout().Screen_Count = int16_t(rects.size());
    layout().Cur_Screen = 1;
    for (int k = 1; k <= rects.size(); ++k) {
        mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[k];
        r.Name = QStringLiteral("Hall %1").arg(k);
        r.ScreenInfo.replace(0, 24, infoOf(rects[k - 1]));
    }
    EXPECT_EQ(mainwin::QM_Config_Write(folder + s("qmconfig.cfg")), mainwin::CfgWrite::Written);
    ctx().reset();
}

// The screens a program folder's qmconfig.cfg holds.
QList<QRect> readScreens(const QString &folder)
{
    ctx().reset();
    mainwin::startup().Sys_AppPath = folder;
    QList<QRect> out;
    if (mainwin::QM_Config_Read(folder + s("qmconfig.cfg")))
        for (int k = 1; k <= layout().Screen_Count; ++k) {
            const QString i = mainwin::cfg().Screen_Rec[k].ScreenInfo;
            out << QRect(i.mid(0, 6).toInt(), i.mid(6, 6).toInt(), i.mid(12, 6).toInt(), i.mid(18, 6).toInt());
        }
    ctx().reset();
    return out;
}

struct LinkWindows : ControllerOnDisplay {
    QString rxReport;

    void SetUp() override
    {
        ControllerOnDisplay::SetUp();
        if (HasFatalFailure())
            return;
        rxReport = rx[0]->root + s("/report.txt");
        rx[0]->envExtra = {s("DISPLAY=") + x.display(), s("QT_QPA_PLATFORM=xcb"), s("QM_NETNET_REPORT=") + rxReport};
    }

    // The line of a report that starts with `name` and a blank, split.
    static QStringList lineIn(const QString &file, const QString &name)
    {
        for (const QString &l : QString::fromUtf8(readAll(file)).split(u'\n'))
            if (l.startsWith(name + u' '))
                return l.split(u' ');
        return {};
    }
    static QString modalIn(const QString &file)
    {
        const QStringList l = lineIn(file, s("Modal"));
        return l.mid(1).join(u' ');
    }
    // A click in the middle of a control a report names, once it is there.
    void clickIn(const QString &file, const QString &name)
    {
        ASSERT_TRUE(waitFor([&] { return lineIn(file, name).size() == 5; }, 20000))
            << "no place of " << name.toStdString() << " in\n" << readAll(file).toStdString();
        const QRect r = test::rectAt(lineIn(file, name), 1);
        ASSERT_TRUE(test::clickAt(xdotool, env, r.center())) << name.toStdString();
    }
    void keys(const QStringList &k)
    {
        test::runTool(xdotool, QStringList{s("key"), s("--delay"), s("150")} + k, env);
    }
    // The password prompt of a protected item, answered with the empty boxes.
    void passPrompt()
    {
        ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {s("Return")}, t(50))) << "no password prompt";
    }

    // The controller's groups dialog: its menu item, the prompt, the dialog.
    void controllerGroups()
    {
        ASSERT_TRUE(waitFor([this] { return line(s("CM_MENU_0_Title")).size() == 5; }, 20000));
        const QPoint p = test::rectAt(line(s("CM_MENU_0_Title")), 1).center();
        test::runTool(xdotool, {s("mousemove"), s("--sync"), QString::number(p.x()), QString::number(p.y()),
                                s("mousedown"), s("1"), s("sleep"), s("0.3"), s("mouseup"), s("1")},
                      env);
        clickIn(report, s("IDD_WORK_1_Item"));
        passPrompt();
        // The groups dialog (its caption may still show the last test's result).
        ASSERT_TRUE(waitFor([this] { return lineIn(report, s("Dlg_TreeViewPage")).size() == 5; }, 20000))
            << modalIn(report).toStdString();
        clickIn(report, s("Dlg_Item_01Screen1"));
    }
    // The open dialog of a program closed with Escape (a groups dialog
    // saves its list so); `title` is the dialog that must be open then.
    void closeIn(const QString &file, int title)
    {
        ASSERT_TRUE(waitFor([&] { return !modalIn(file).isEmpty(); }, 20000));
        if (title == 2850)
            ASSERT_FALSE(lineIn(file, s("Dlg_TreeViewPage")).isEmpty()) << "not the groups dialog";
        else
            ASSERT_EQ(modalIn(file), t(title));
        keys({s("Escape")});
        ASSERT_TRUE(waitFor([&] { return modalIn(file).isEmpty() || (title != 2850 && modalIn(file) != t(title)); },
                            20000))
            << modalIn(file).toStdString();
    }
    // The connection test of the open groups dialog; its caption at the end.
    QString connectionTest()
    {
        clickIn(report, s("Dlg_ToolbarNo_7"));
        QString caption;
        waitFor(
            [&] {
                caption = modalIn(report);
                return caption.contains(t(2881)) || caption.contains(t(2882)) || caption.contains(t(2879));
            },
            60000);
        return caption;
    }

    // The receiver's menu, from its button at the window's top left, then
    // the item `downs` places down (2 the groups).
    void receiverMenu(int downs)
    {
        QString id;
        ASSERT_TRUE(waitFor(
            [&] {
                id = test::runTool(xdotool, {s("search"), s("--onlyvisible"), s("--name"), u'^' + t(2891)}, env)
                         .trimmed()
                         .section(u'\n', -1);
                return !id.isEmpty();
            },
            20000))
            << "the receiver window did not show";
        test::runTool(xdotool, {s("mousemove"), s("--sync"), s("--window"), id, s("20"), s("14"), s("click"), s("1")},
                      env);
        QThread::msleep(500);
        QStringList k;
        for (int i = 0; i < downs; ++i)
            k << s("Down");
        keys(k << s("Return"));
    }
};

} // namespace

TEST_F(LinkWindows, ScreenListsAndPairingThroughTheTwoWindows)
{
    mediaFile("a.jpg", 7000);
    mediaFile("b.png", 3000);
    mediaFile("c.mp4", 15000);
    writeDocument();
    ASSERT_FALSE(HasFatalFailure());
    const QList<QRect> one{QRect(0, 0, 800, 600)};
    const QList<QRect> two{QRect(0, 0, 640, 480), QRect(640, 0, 320, 240)};
    writeScreens(rx[0]->folder, one);
    writeScreens(ctl, one);
    ASSERT_TRUE(test::writeUsersFile(rx[0]->folder, QString()));
    ASSERT_TRUE(test::writeUsersFile(ctl, QString()));
    rx[0]->start();
    ASSERT_FALSE(HasFatalFailure());
    writeController(0, s("pw"));
    writeTasks({documentTask(doc, s("003010001"))});
    startOnDisplay(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());

    // A connection test with the player's own screen list: nothing for the block.
    controllerGroups();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(connectionTest().contains(t(2881)));
    {
        const QByteArray block = rx[0]->takeBlock();
        EXPECT_TRUE(block.size() <= netblock::State || uchar(block[netblock::State]) != 60)
            << "an equal screen list was written into the block";
    }
    closeIn(report, 2850);
    ASSERT_FALSE(HasFatalFailure());

    // The receiver's operator pairs the controller's entry and copies the secret.
    receiverMenu(2);
    passPrompt();
    ASSERT_TRUE(waitFor([this] { return modalIn(rxReport) == t(2850); }, 20000)) << modalIn(rxReport).toStdString();
    clickIn(rxReport, s("Dlg_Item_01Control"));
    clickIn(rxReport, s("Dlg_ToolbarNo_10"));
    ASSERT_TRUE(waitFor([this] { return modalIn(rxReport) == t(30863); }, 20000)) << modalIn(rxReport).toStdString();
    clickIn(rxReport, s("Dlg_PairSecretCopy"));
    ASSERT_FALSE(HasFatalFailure());
    QThread::msleep(300);
    closeIn(rxReport, 30863);
    closeIn(rxReport, 2850);
    ASSERT_FALSE(HasFatalFailure());

    // Paired: the controller's password no longer opens the player.
    choose();
    ASSERT_TRUE(waitLines(t(2823), 1)) << logText().toStdString();
    EXPECT_GE(count(t(2882)), 1) << logText().toStdString();
    EXPECT_TRUE(rx[0]->received(s("show.zpp")).isEmpty());

    // The controller's operator pastes the secret into the entry.
    controllerGroups();
    ASSERT_FALSE(HasFatalFailure());
    clickIn(report, s("Dlg_TextPairSecret"));
    keys({s("ctrl+v")});
    QThread::msleep(500);
    closeIn(report, 2850);
    ASSERT_FALSE(HasFatalFailure());

    // With the proof the player takes the send.
    const int before = count(t(2823));
    choose();
    ASSERT_TRUE(waitLines(t(2823), before + 1)) << logText().toStdString();
    EXPECT_TRUE(waitLines(s("G1 ") + t(2889), 1, 20000)) << logText().toStdString();
    EXPECT_FALSE(rx[0]->received(s("show.zpp")).isEmpty());
    {
        const QByteArray block = rx[0]->takeBlock();
        ASSERT_GT(block.size(), netblock::Path + netblock::PathLen);
        EXPECT_EQ(int(uchar(block[netblock::State])), 20);
    }
    endController();

    // A controller with two screens: its connection test gives them to the player.
    writeScreens(ctl, two);
    QFile::remove(dir.path() + s("/ctl/ready"));
    QFile::remove(report);
    startOnDisplay(s("net:2"));
    ASSERT_FALSE(HasFatalFailure());
    controllerGroups();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(connectionTest().contains(t(2881))) << "the player shows: " << readAll(rxReport).toStdString();
    {
        const QByteArray block = rx[0]->takeBlock();
        ASSERT_GT(block.size(), netblock::Screens + 2 * netblock::ScreenCols);
        EXPECT_EQ(int(uchar(block[netblock::State])), 60);
        EXPECT_EQ(int(uchar(block[netblock::ScreenCount])), 2);
        EXPECT_EQ(block.mid(netblock::Screens, 24), infoOf(two[0]).toLatin1());
        EXPECT_EQ(block.mid(netblock::Screens + netblock::ScreenCols, 24), infoOf(two[1]).toLatin1());
    }
    closeIn(report, 2850);
    const QImage shot = test::grabDisplay(s(QM_XSHOT), env, s(QM_XVFB_SHOT_DIR "/LinkWindows.ScreenLists.png"));
    EXPECT_FALSE(shot.isNull());
    endController();
    // The player's own screens follow: its configuration at its end holds them.
    rx[0]->stop();
    EXPECT_EQ(readScreens(rx[0]->folder), two);
}

// The configuration dialog's FTP test on a fresh program folder (no
// qmnet/qm_net.ini) against a real FTP server: the operator types the
// relay account and presses the test button; the login and the upload each
// report their outcome, and the server holds the empty probe.
TEST_F(LinkWindows, TheFtpTestOfAFreshFolderLogsInAndUploadsItsProbe)
{
    QTemporaryDir serverDir;
    ASSERT_TRUE(serverDir.isValid());
    QProcess server;
    server.start(s("/usr/bin/python3"), {s(QM_FTP_SERVER_SCRIPT), serverDir.path(), s("relay"), s("s3cret")});
    ASSERT_TRUE(server.waitForStarted(10000)) << "python3 did not start";
    QByteArray first;
    while (!first.contains('\n') && server.state() == QProcess::Running && server.waitForReadyRead(20000))
        first += server.readAllStandardOutput();
    const int port = first.trimmed().toInt();
    ASSERT_GT(port, 0) << "the FTP test server did not start (python3-pyftpdlib missing?)";
    ASSERT_FALSE(QFile::exists(ctl + s("qmnet/qm_net.ini")));
    ASSERT_TRUE(test::writeUsersFile(ctl, QString()));
    writeController(0, s("pw"));
    writeTasks({documentTask(s("show.zpp"), s("000"))});
    startOnDisplay();
    ASSERT_FALSE(HasFatalFailure());

    // System menu, network configuration, the prompt.
    ASSERT_TRUE(waitFor([this] { return line(s("CM_MENU_0_Title")).size() == 5; }, 20000));
    const QPoint p = test::rectAt(line(s("CM_MENU_0_Title")), 1).center();
    test::runTool(xdotool, {s("mousemove"), s("--sync"), QString::number(p.x()), QString::number(p.y()), s("mousedown"),
                            s("1"), s("sleep"), s("0.3"), s("mouseup"), s("1")},
                  env);
    clickIn(report, s("IDD_WORK_2_Item"));
    passPrompt();
    ASSERT_TRUE(waitFor([this] { return lineIn(report, s("Dlg_SSTabMode_Tab_1")).size() == 5; }, 20000))
        << readAll(report).toStdString();
    // The FTP relay link, then its account, typed.
    clickIn(report, s("Dlg_SSTabMode_Tab_1"));
    clickIn(report, s("Dlg_OptNo5"));
    const std::pair<const char *, QString> typed[] = {
        {"Dlg_TextNo0", s("127.0.0.1")}, {"Dlg_TextNo1", QString::number(port)}, {"Dlg_TextNo2", s("relay")},
        {"Dlg_TextNo3", s("s3cret")}};
    for (const auto &[box, text] : typed) {
        clickIn(report, s(box));
        keys({s("ctrl+a"), s("BackSpace")});
        test::runTool(xdotool, {s("type"), s("--delay"), s("40"), text}, env);
    }
    ASSERT_FALSE(HasFatalFailure());
    clickIn(report, s("Dlg_SSCmdOk2"));
    QString caption;
    EXPECT_TRUE(waitFor(
        [&] {
            caption = modalIn(report);
            return caption.contains(t(34403)) || caption.contains(t(34404).section(u'%', 0, 0)) ||
                   caption.contains(s("连接失败"));
        },
        60000))
        << caption.toStdString();
    // Logged in, and the upload on its own.
    EXPECT_TRUE(caption.contains(s("连接成功！"))) << caption.toStdString();
    EXPECT_TRUE(caption.contains(t(34403))) << caption.toStdString();
    const QFileInfo probe(serverDir.filePath(s("qm_net.ini")));
    EXPECT_TRUE(probe.exists());
    EXPECT_EQ(probe.size(), 0);
    const QImage shot = test::grabDisplay(s(QM_XSHOT), env, s(QM_XVFB_SHOT_DIR "/LinkWindows.FtpTest.png"));
    EXPECT_FALSE(shot.isNull());
    keys({s("Escape")});
    endController();
    server.kill();
    server.waitForFinished(5000);
}
