// The network configuration dialog on a virtual X display, opened from the
// receiver menu (item 3) after the operator password and driven by clicks
// and typing: the transfer values, the link mode, the relay account, the FTP
// test, Default through its question, Close. Screenshots by qm_xshot.
#include "mainwin/startup.h"
#include "net/link/ftp.h"
#include "net/link/netconfig.h"
#include "net/link/netconfig_ui.h"
#include "net/link/receiver.h"
#include "net/link/receiver_install.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

QString T(int n)
{
    return QM_ProPlay_Lang_Text(n);
}

QString col(Column c)
{
    return sys().Net_Setting.mid(c.start - 1, c.width);
}

void shot(const QString &name)
{
    // Let the display catch up with the last edits before it is read.
    QTest::qWait(200);
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    const QString file = QStringLiteral(QM_XVFB_SHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_EQ(QProcess::execute(QStringLiteral(QM_XSHOT), {file}), 0);
}

// Waits (events running) until the modal window of type W is up.
template <typename W> W *waitModal()
{
    for (int i = 0; i < 200; ++i) {
        if (auto *w = dynamic_cast<W *>(QApplication::activeModalWidget()))
            return w;
        QTest::qWait(25);
    }
    return nullptr;
}

void retype(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

void clickOption(QRadioButton *b)
{
    ASSERT_TRUE(b->isVisible());
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Answers the question box that the next step opens with the button given.
void answerNextQuestion(QMessageBox::StandardButton answer, QString *asked)
{
    QTimer::singleShot(0, qApp, [answer, asked] {
        QMessageBox *box = waitModal<QMessageBox>();
        EXPECT_NE(box, nullptr);
        if (!box)
            return;
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        *asked = box->text();
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        QTest::mouseClick(box->button(answer), Qt::LeftButton);
    });
}

class ConfigDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 5;
        mainwin::startup().Sys_AppPath = QStringLiteral("/prog/");
        store = makeMemorySecretStore();
        Net_SetSecretStore(store);
        QString s = Net_SettingFixed(QString());
        Net_SetField(s, setting_col::LinkMode, QStringLiteral("0"));
        Net_SetField(s, setting_col::ChunkCode, QStringLiteral("4"));
        Net_SetField(s, setting_col::TimeOutSec, QStringLiteral("02"));
        Net_SetField(s, setting_col::RelayRefresh, QStringLiteral("0000"));
        Net_SetField(s, setting_col::FtpPassword, QStringLiteral("old-secret"));
        sys().Net_Setting = s;
        Net_Setting_TakeReceiver(s, netSettings());

        Receiver_Link_Install();
        ReceiverHooks &h = receiver().hooks;
        h.Link_Stop = [this] { calls << QStringLiteral("link stop"); };
        h.Group_Open = [this](int16_t g) { calls << QStringLiteral("listen %1").arg(g); };
        NetConfigHooks &c = netConfig().hooks;
        c.Relay_Poll = [this](bool on) { calls << QStringLiteral("poll %1").arg(on ? "on" : "off"); };
        c.Ftp_Close = [this] { calls << QStringLiteral("ftp close"); };
        c.Ftp_Connect = [this](int) {
            calls << QStringLiteral("ftp connect ") + Net_Field(sys().Net_Setting, setting_col::FtpServer);
            netLink().Net_Result = QStringLiteral("230 welcome");
            return true;
        };
        c.Ftp_Upload = [this](const QString &f) {
            calls << QStringLiteral("ftp upload ") + f;
            return true;
        };
        msgBox().PassUser_Ask = [this](int16_t level, int16_t) -> int16_t {
            ++asked;
            return level == 0 && passwordOk ? 1 : 0;
        };
    }

    // Opens the dialog from the receiver menu and runs body inside it; the
    // Close button ends it (the close box with closeBox).
    void withDialog(const std::function<void(QM_ZNet_Sys &)> &body, bool closeBox = false)
    {
        bool ran = false;
        QTimer::singleShot(0, qApp, [&] {
            QM_ZNet_Sys *d = waitModal<QM_ZNet_Sys>();
            EXPECT_NE(d, nullptr);
            if (!d)
                return;
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            calls << QStringLiteral("dialog");
            body(*d);
            ran = true;
            if (closeBox)
                d->close();
            else
                QTest::mouseClick(d->SSCmdOk(0), Qt::LeftButton);
        });
        Receiver_MenuClick(receiver_item::System);
        EXPECT_TRUE(ran);
    }

    std::shared_ptr<SecretStore> store;
    QStringList calls;
    int asked = 0;
    bool passwordOk = true;
};

TEST_F(ConfigDialog, TransferValuesLinkModeAndRelayAccountReachTheirColumns)
{
    withDialog([&](QM_ZNet_Sys &d) {
        EXPECT_EQ(d.windowTitle(), T(2950));
        EXPECT_EQ(d.SSTabMode()->currentIndex(), 0);
        // The receiver shows neither the retries nor the copy rule.
        EXPECT_FALSE(d.FrameMode(4)->isVisible());
        EXPECT_EQ(d.ComboMode(0)->currentText(), QStringLiteral("4 KB"));
        EXPECT_EQ(d.ComboMode(1)->currentText(), QStringLiteral("3"));
        // The empty refresh column was mended on opening.
        EXPECT_EQ(col(setting_col::RelayRefresh), QStringLiteral("0002"));

        d.ComboMode(0)->setFocus();
        QTest::keyClick(d.ComboMode(0), Qt::Key_Up);
        QTest::keyClick(d.ComboMode(0), Qt::Key_Up);
        EXPECT_EQ(d.ComboMode(0)->currentText(), QStringLiteral("1 KB"));
        EXPECT_EQ(col(setting_col::ChunkCode), QStringLiteral("2"));
        EXPECT_EQ(netSettings().Net_ChunkSize, 1024);
        d.ComboMode(1)->setFocus();
        QTest::keyClick(d.ComboMode(1), Qt::Key_Down);
        EXPECT_EQ(col(setting_col::TimeOutSec), QStringLiteral("03"));
        EXPECT_EQ(netLink().Net_TimeOut, 4000);

        QTabBar *bar = d.SSTabMode()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        EXPECT_EQ(d.SSTabMode()->currentIndex(), 1);
        EXPECT_FALSE(d.FrameMode(1)->isVisible());
        EXPECT_TRUE(d.OptNo(3)->isChecked());
        EXPECT_FALSE(d.FrameMode(3)->isVisible());
        clickOption(d.OptNo(5));
        EXPECT_TRUE(d.FrameMode(3)->isVisible());
        EXPECT_EQ(col(setting_col::LinkMode), QStringLiteral("2"));
        EXPECT_EQ(netLink().Net_LinkMode, 0); // in force only at Close

        // The stored password is not shown, only noted.
        EXPECT_TRUE(d.TextNo(3)->text().isEmpty());
        EXPECT_EQ(d.TextNo(3)->placeholderText(), T(30940));
        EXPECT_EQ(d.TextNo(3)->echoMode(), QLineEdit::Password);
        retype(d.TextNo(0), QStringLiteral("ftp.example.org"));
        retype(d.TextNo(1), QStringLiteral("2121"));
        retype(d.TextNo(2), QStringLiteral("player"));
        retype(d.TextNo(3), QStringLiteral("new-secret"));
        retype(d.TextNo(4), QStringLiteral("/jobs"));
        retype(d.ComboMode(2)->lineEdit(), QStringLiteral("75"));
        EXPECT_EQ(col(setting_col::FtpServer).trimmed(), QStringLiteral("ftp.example.org"));
        EXPECT_EQ(col(setting_col::FtpPort), QStringLiteral("2121 "));
        EXPECT_EQ(col(setting_col::FtpUser).trimmed(), QStringLiteral("player"));
        EXPECT_EQ(col(setting_col::FtpPassword).trimmed(), QStringLiteral("new-secret"));
        EXPECT_EQ(col(setting_col::FtpFolder).trimmed(), QStringLiteral("/jobs"));
        EXPECT_EQ(col(setting_col::RelayRefresh), QStringLiteral("0075"));
        shot(QStringLiteral("netconfig_relay"));

        ASSERT_TRUE(d.SSCmdOk(2)->isVisible());
        ASSERT_GT(d.SSCmdOk(2)->height(), 0); // laid out, not squeezed
        QTest::mouseClick(d.SSCmdOk(2), Qt::LeftButton);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("230 welcome ") + T(34403));
        EXPECT_EQ(netLink().Net_TestMode, 0);
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("link stop"), QStringLiteral("dialog"),
                                  QStringLiteral("ftp close"), QStringLiteral("ftp connect ftp.example.org"),
                                  QStringLiteral("ftp upload qm_net.ini"), QStringLiteral("ftp close"),
                                  QStringLiteral("poll on")}));
    EXPECT_EQ(netSettings().Net_LinkMode, 2);
    EXPECT_EQ(netLink().Net_LinkMode, 2);
    EXPECT_EQ(sys().Net_Message, T(2962) + QStringLiteral(": ") + T(2965));
    EXPECT_EQ(store->read(QStringLiteral("relay-password/qmnetnet")),
              std::optional<QByteArray>("new-secret"));
}

TEST_F(ConfigDialog, DefaultAsksFirstAndInTheRelayModeBlanksTheAccount)
{
    Net_SetField(sys().Net_Setting, setting_col::LinkMode, QStringLiteral("2"));
    Net_SetField(sys().Net_Setting, setting_col::FtpServer, QStringLiteral("relay.example"));
    Net_SetField(sys().Net_Setting, setting_col::FtpUser, QStringLiteral("player"));
    netSettings().Net_LinkMode = 2;
    netLink().Net_LinkMode = 2;
    withDialog(
        [&](QM_ZNet_Sys &d) {
            QTabBar *bar = d.SSTabMode()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            EXPECT_TRUE(d.OptNo(5)->isChecked());
            EXPECT_EQ(d.TextNo(0)->text(), QStringLiteral("relay.example"));

            // No: the text stays as it was.
            const QString before = sys().Net_Setting;
            QString question;
            answerNextQuestion(QMessageBox::No, &question);
            QTest::mouseClick(d.SSCmdOk(1), Qt::LeftButton);
            EXPECT_EQ(question, T(2957));
            EXPECT_EQ(sys().Net_Setting, before);
            EXPECT_EQ(d.TextNo(0)->text(), QStringLiteral("relay.example"));

            // Yes: 1 KB, 5 s, the account blank.
            answerNextQuestion(QMessageBox::Yes, &question);
            QTest::mouseClick(d.SSCmdOk(1), Qt::LeftButton);
            EXPECT_EQ(d.ComboMode(0)->currentText(), QStringLiteral("1 KB"));
            EXPECT_EQ(d.ComboMode(1)->currentText(), QStringLiteral("5"));
            EXPECT_TRUE(d.TextNo(0)->text().isEmpty());
            EXPECT_TRUE(d.TextNo(2)->text().isEmpty());
            EXPECT_TRUE(d.TextNo(3)->placeholderText().isEmpty()); // no password left
            shot(QStringLiteral("netconfig_default"));
        },
        true);
    EXPECT_EQ(col(setting_col::ChunkCode), QStringLiteral("2"));
    EXPECT_EQ(col(setting_col::TimeOutSec), QStringLiteral("04"));
    for (Column c : {setting_col::FtpServer, setting_col::FtpPort, setting_col::FtpUser,
                     setting_col::FtpPassword, setting_col::FtpFolder})
        EXPECT_EQ(col(c).trimmed(), QString());
    // The account changed in the relay mode: the control connection closes;
    // the relay poll, stopped before the dialog, goes on.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("link stop"), QStringLiteral("dialog"),
                                  QStringLiteral("ftp close"), QStringLiteral("poll on")}));
}

TEST_F(ConfigDialog, AWrongOperatorPasswordOpensNothingAndBackToLanListensAgain)
{
    passwordOk = false;
    Receiver_MenuClick(receiver_item::System);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(calls.isEmpty());

    passwordOk = true;
    Net_SetField(sys().Net_Setting, setting_col::LinkMode, QStringLiteral("2"));
    netSettings().Net_LinkMode = 2;
    netLink().Net_LinkMode = 2;
    withDialog([&](QM_ZNet_Sys &d) {
        QTabBar *bar = d.SSTabMode()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        clickOption(d.OptNo(3));
        EXPECT_FALSE(d.FrameMode(3)->isVisible());
        EXPECT_EQ(col(setting_col::LinkMode), QStringLiteral("0"));
    });
    EXPECT_EQ(calls, (QStringList{QStringLiteral("link stop"), QStringLiteral("dialog"),
                                  QStringLiteral("listen 1")}));
    EXPECT_EQ(netLink().Net_LinkMode, 0);
    EXPECT_EQ(sys().Net_Message, T(2962) + QStringLiteral(": ") + T(2963));

    // Opened again: tab 0 first, the state as left.
    withDialog([&](QM_ZNet_Sys &d) {
        EXPECT_EQ(d.SSTabMode()->currentIndex(), 0);
        EXPECT_TRUE(d.OptNo(3)->isChecked());
    });
}

TEST_F(ConfigDialog, EscapeClosesLikeCloseAndKeepsWhatWasTyped)
{
    Net_SetField(sys().Net_Setting, setting_col::LinkMode, QStringLiteral("2"));
    netSettings().Net_LinkMode = 2;
    netLink().Net_LinkMode = 2;
    bool closed = false;
    QTimer::singleShot(0, qApp, [&] {
        QM_ZNet_Sys *d = waitModal<QM_ZNet_Sys>();
        ASSERT_NE(d, nullptr);
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        QTabBar *bar = d->SSTabMode()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        retype(d->TextNo(0), QStringLiteral("relay2.example"));
        QTest::keyClick(d->TextNo(0), Qt::Key_Escape);
        closed = !d->isVisible();
    });
    Receiver_MenuClick(receiver_item::System);
    EXPECT_TRUE(closed);
    EXPECT_EQ(col(setting_col::FtpServer).trimmed(), QStringLiteral("relay2.example"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("link stop"), QStringLiteral("ftp close"),
                                  QStringLiteral("poll on")}));
}

} // namespace

namespace {

TEST_F(ConfigDialog, AnUnchangedCloseInTheRelayModeResumesThePollAndTouchesNothingElse)
{
    Net_SetField(sys().Net_Setting, setting_col::LinkMode, QStringLiteral("2"));
    Net_SetField(sys().Net_Setting, setting_col::RelayRefresh, QStringLiteral("0030"));
    netSettings().Net_LinkMode = 2;
    netLink().Net_LinkMode = 2;
    const QString before = sys().Net_Setting;
    sys().Net_Message = QStringLiteral("idle");
    withDialog([&](QM_ZNet_Sys &d) { EXPECT_EQ(d.ComboMode(2)->currentText(), QStringLiteral("30")); });
    EXPECT_EQ(sys().Net_Setting, before);
    EXPECT_EQ(sys().Net_Message, QStringLiteral("idle"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("link stop"), QStringLiteral("dialog"),
                                  QStringLiteral("poll on")}));
}

// The FTP test against a real FTP server (pyftpdlib, started here): the
// dialog's account with the password the credential store keeps (its
// column blank) logs in and uploads qm_net.ini from the network folder.
TEST_F(ConfigDialog, FtpTestLogsInWithTheStoredPasswordAndUploads)
{
    QTemporaryDir serverDir, netDir;
    ASSERT_TRUE(serverDir.isValid() && netDir.isValid());
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QM_FTP_SERVER_SCRIPT), serverDir.path(),
                                                      QStringLiteral("relay"), QStringLiteral("s3cret")});
    ASSERT_TRUE(server.waitForStarted(10000)) << "python3 did not start";
    QByteArray first;
    while (!first.contains('\n') && server.state() == QProcess::Running && server.waitForReadyRead(20000))
        first += server.readAllStandardOutput();
    const int port = first.trimmed().toInt();
    ASSERT_GT(port, 0) << "the FTP test server did not start (python3-pyftpdlib missing?)";

    const QByteArray ini = "[net]\r\nsent by the FTP test\r\n";
    mainwin::startup().Sys_NetFolder = netDir.path() + u'/';
    {
        QFile f(netDir.filePath(QStringLiteral("qm_net.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    NetConfigHooks &c = netConfig().hooks;
    c.Ftp_Close = nullptr;
    c.Ftp_Connect = nullptr;
    c.Ftp_Upload = nullptr;
    NetConfig_FtpInstall();
    Net_SetField(sys().Net_Setting, setting_col::LinkMode, QStringLiteral("2"));
    Net_SetField(sys().Net_Setting, setting_col::FtpServer, QStringLiteral("127.0.0.1"));
    Net_SetField(sys().Net_Setting, setting_col::FtpPort, QString::number(port));
    Net_SetField(sys().Net_Setting, setting_col::FtpUser, QStringLiteral("relay"));
    Net_SetField(sys().Net_Setting, setting_col::FtpPassword, QString());
    netSettings().Net_LinkMode = 2;
    netLink().Net_LinkMode = 2;
    Net_Link_Dim();

    struct Case {
        const char *name;
        QByteArray stored;
        bool ok;
        bool fresh; // a fresh program folder: no qm_net.ini in the network folder
    };
    for (const Case &k : {Case{"stored password", "s3cret", true, false},
                          Case{"wrong stored password", "nope", false, false},
                          Case{"a fresh program folder", "s3cret", true, true}}) {
        SCOPED_TRACE(k.name);
        QFile::remove(serverDir.filePath(QStringLiteral("qm_net.ini")));
        if (k.fresh)
            QFile::remove(netDir.filePath(QStringLiteral("qm_net.ini")));
        ASSERT_TRUE(store->write(QStringLiteral("relay-password/qmnetnet"), k.stored));
        QString caption;
        withDialog([&](QM_ZNet_Sys &d) {
            QTabBar *bar = d.SSTabMode()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            ASSERT_TRUE(d.SSCmdOk(2)->isVisible());
            QTest::mouseClick(d.SSCmdOk(2), Qt::LeftButton);
            caption = d.windowTitle();
            if (k.ok)
                shot(QStringLiteral("netconfig_ftp_test"));
        });
        QFile up(serverDir.filePath(QStringLiteral("qm_net.ini")));
        if (k.ok) {
            // The login and the upload, each with its outcome.
            EXPECT_EQ(caption, QStringLiteral("[FTP服务器] 连接成功！ ") + QM_ProPlay_Lang_Text(34403));
            EXPECT_EQ(sys().Net_Message, caption);
            ASSERT_TRUE(up.open(QIODevice::ReadOnly));
            EXPECT_EQ(up.readAll(), k.fresh ? QByteArray() : ini);
        } else {
            EXPECT_TRUE(caption.startsWith(QStringLiteral("[FTP服务器] 连接失败！530"))) << caption.toStdString();
            EXPECT_FALSE(up.exists());
        }
        // The settings keep the column blank: the password stays in the store.
        EXPECT_TRUE(Net_Field(sys().Net_Setting, setting_col::FtpPassword).isEmpty());
    }
    QM_Net_FtpClose();
    server.kill();
    server.waitForFinished(5000);
}

} // namespace
