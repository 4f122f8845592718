// The configuration dialog's core without widgets: each control to its
// columns of the settings text and back, the limits of each field, Close,
// Default and the FTP test through their hooks.
#include "net/link/netconfig.h"
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"

#include "services/globals.h"
#include "services/lang.h"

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

class NetConfigCore : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = makeMemorySecretStore();
        Net_SetSecretStore(store);
        sys().Net_Setting = Net_SettingFixed(QString());
        NetConfigHooks &h = netConfig().hooks;
        h.Mode_Apply = [this](int16_t m) { applied << m; };
        h.Ftp_Close = [this] { ++ftpCloses; };
        h.Error = [this](const QString &t) { errors << t; };
    }
    void set(Column c, const QString &v) { Net_SetField(sys().Net_Setting, c, v); }

    std::shared_ptr<SecretStore> store;
    QList<int16_t> applied;
    int ftpCloses = 0;
    QStringList errors;
};

TEST_F(NetConfigCore, EachFieldWritesItsColumnsAndDerivedValues)
{
    struct Case {
        const char *name;
        std::function<void()> edit;
        Column column;
        const char *expected;
    };
    const QString longText = QString(70, QLatin1Char('x'));
    const std::vector<Case> cases = {
        {"chunk 256", [] { NetConfig_Chunk(0); }, setting_col::ChunkCode, "0"},
        {"chunk 6 KB", [] { NetConfig_Chunk(5); }, setting_col::ChunkCode, "5"},
        {"time-out 1 s", [] { NetConfig_TimeOut(0); }, setting_col::TimeOutSec, "00"},
        {"time-out 50 s", [] { NetConfig_TimeOut(49); }, setting_col::TimeOutSec, "49"},
        {"retries 0", [] { NetConfig_Retries(0); }, setting_col::Retries, "00"},
        {"retries 10", [] { NetConfig_Retries(10); }, setting_col::Retries, "10"},
        {"copy rule 1", [] { NetConfig_CopyRule(1); }, setting_col::CopyRule, "1"},
        {"link mode relay", [] { NetConfig_LinkMode(2); }, setting_col::LinkMode, "2"},
        {"refresh 7", [] { NetConfig_Refresh(QStringLiteral("7")); }, setting_col::RelayRefresh, "0007"},
        {"refresh typed past the list", [] { NetConfig_Refresh(QStringLiteral(" 120 ")); },
         setting_col::RelayRefresh, "0120"},
        {"refresh 0 is 2", [] { NetConfig_Refresh(QStringLiteral("0")); }, setting_col::RelayRefresh, "0002"},
        {"refresh empty is 2", [] { NetConfig_Refresh(QString()); }, setting_col::RelayRefresh, "0002"},
        {"refresh letters are 2", [] { NetConfig_Refresh(QStringLiteral("ab")); }, setting_col::RelayRefresh,
         "0002"},
        {"refresh held to 4 digits", [] { NetConfig_Refresh(QStringLiteral("123456")); },
         setting_col::RelayRefresh, "9999"},
        {"server trimmed and padded",
         [] { NetConfig_Relay(RelayBox::Server, QStringLiteral("  ftp.example.org ")); },
         setting_col::FtpServer, "ftp.example.org                                   "},
        {"port", [] { NetConfig_Relay(RelayBox::Port, QStringLiteral("2121")); }, setting_col::FtpPort,
         "2121 "},
        {"user cut to 15", [longText] { NetConfig_Relay(RelayBox::User, longText); }, setting_col::FtpUser,
         "xxxxxxxxxxxxxxx"},
        {"folder", [] { NetConfig_Relay(RelayBox::Folder, QStringLiteral("/jobs")); }, setting_col::FtpFolder,
         "/jobs                                             "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Net_Setting = Net_SettingFixed(QString());
        const QString before = sys().Net_Setting;
        c.edit();
        EXPECT_EQ(col(c.column), QString::fromUtf8(c.expected));
        // Nothing else of the 400 columns moved.
        QString rest = sys().Net_Setting;
        rest.replace(c.column.start - 1, c.column.width, before.mid(c.column.start - 1, c.column.width));
        EXPECT_EQ(rest, before);
        EXPECT_EQ(sys().Net_Setting.size(), Net_SettingWidth);
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NetConfigCore, DerivedValuesFollowTheirFields)
{
    const int sizes[] = {256, 512, 1024, 2048, 4096, 6144};
    for (int p = 0; p < 6; ++p) {
        NetConfig_Chunk(p);
        EXPECT_EQ(netSettings().Net_ChunkCode, p);
        EXPECT_EQ(netSettings().Net_ChunkSize, sizes[p]);
    }
    NetConfig_TimeOut(4);
    EXPECT_EQ(netSettings().Net_TimeOutSec, 4);
    EXPECT_EQ(netSettings().Net_TimeOut, 5000);
    EXPECT_EQ(netLink().Net_TimeOut, 5000); // the waits use it at once
    NetConfig_Refresh(QStringLiteral("9"));
    EXPECT_EQ(netSettings().Net_RelayRefresh, 9);
    NetConfig_CopyRule(1);
    EXPECT_EQ(netSettings().Net_CopyRule, 1);
    // The link mode in force changes only at Close.
    NetConfig_Open();
    NetConfig_LinkMode(2);
    EXPECT_EQ(netSettings().Net_LinkMode, 0);
    EXPECT_EQ(netConfig().Dlg_LinkMode, 2);
}

TEST_F(NetConfigCore, ValuesOutsideTheirListsAndTheFillingGuardChangeNothing)
{
    NetConfig_Open();
    const QString before = sys().Net_Setting;
    NetConfig_Chunk(-1);
    NetConfig_Chunk(6);
    NetConfig_TimeOut(50);
    NetConfig_Retries(11);
    NetConfig_CopyRule(3);
    NetConfig_LinkMode(3);
    EXPECT_EQ(sys().Net_Setting, before);
    sys().Sys_Loading = 0;
    NetConfig_Chunk(1);
    NetConfig_Relay(RelayBox::Server, QStringLiteral("host"));
    NetConfig_Refresh(QStringLiteral("5"));
    sys().Sys_Loading = -1;
    EXPECT_EQ(sys().Net_Setting, before);
    EXPECT_FALSE(netConfig().Relay_Changed);
}

TEST_F(NetConfigCore, FillingShowsTheColumnsAndMendsTheRefresh)
{
    struct Case {
        const char *name;
        const char *mode;
        const char *refresh;
        int16_t shownMode;
        bool relay;
        int shownRefresh;
        const char *refreshAfter;
    };
    const Case cases[] = {
        {"LAN", "0", "0010", 0, false, 10, "0010"},
        {"relay", "2", "0005", 2, true, 5, "0005"},
        {"digit outside 0-2 shows LAN and stays", "7", "0001", 0, false, 1, "0001"},
        {"blank mode", " ", "    ", 0, false, 2, "0002"},
        {"zero refresh", "1", "0000", 1, false, 2, "0002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Net_Setting = Net_SettingFixed(QString());
        set(setting_col::LinkMode, QString::fromUtf8(c.mode));
        set(setting_col::RelayRefresh, QString::fromUtf8(c.refresh));
        set(setting_col::FtpServer, QStringLiteral("relay.example  "));
        set(setting_col::FtpPort, QStringLiteral("21"));
        set(setting_col::FtpUser, QStringLiteral("player"));
        set(setting_col::FtpPassword, QStringLiteral("s3cret-pw"));
        set(setting_col::FtpFolder, QStringLiteral("/q"));
        set(setting_col::Retries, QStringLiteral("07"));
        netSettings().Net_ChunkCode = 3;
        netSettings().Net_TimeOutSec = 9;
        netSettings().Net_CopyRule = 1;
        const NetConfigView v = NetConfig_Fill();
        EXPECT_EQ(v.linkMode, c.shownMode);
        EXPECT_EQ(v.relayShown, c.relay);
        EXPECT_EQ(v.refresh, c.shownRefresh);
        EXPECT_EQ(col(setting_col::RelayRefresh), QString::fromUtf8(c.refreshAfter));
        EXPECT_EQ(col(setting_col::LinkMode), QString::fromUtf8(c.mode));
        EXPECT_EQ(v.chunk, 3);
        EXPECT_EQ(v.timeOut, 9);
        EXPECT_EQ(v.copyRule, 1);
        EXPECT_EQ(v.retries, 7);
        EXPECT_EQ(v.relay[0], QStringLiteral("relay.example"));
        EXPECT_EQ(v.relay[1], QStringLiteral("21"));
        EXPECT_EQ(v.relay[2], QStringLiteral("player"));
        EXPECT_EQ(v.relay[4], QStringLiteral("/q"));
        // The password is never handed to the dialog, only that there is one.
        EXPECT_TRUE(v.relay[3].isEmpty());
        EXPECT_TRUE(v.passwordStored);
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
}

TEST_F(NetConfigCore, CloseAppliesAChangedModeOrAccountOnly)
{
    // Unchanged: the text, the mode and the FTP connection are left alone.
    NetConfig_Open();
    const QString before = sys().Net_Setting;
    EXPECT_TRUE(NetConfig_Close().isEmpty());
    EXPECT_EQ(sys().Net_Setting, before);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(ftpCloses, 0);

    // The relay mode chosen: in force, applied, reported.
    NetConfig_Open();
    NetConfig_LinkMode(2);
    EXPECT_EQ(NetConfig_Close(), T(2962) + QStringLiteral(": ") + T(2965));
    EXPECT_EQ(sys().Net_Message, T(2962) + QStringLiteral(": ") + T(2965));
    EXPECT_EQ(netSettings().Net_LinkMode, 2);
    EXPECT_EQ(netLink().Net_LinkMode, 2);
    EXPECT_EQ(applied, QList<int16_t>{2});
    EXPECT_EQ(ftpCloses, 0);

    // Only the account changed in the relay mode: the connection closes so
    // that the next poll logs in again.
    NetConfig_Open();
    NetConfig_Relay(RelayBox::User, QStringLiteral("other"));
    NetConfig_Close();
    EXPECT_EQ(applied, (QList<int16_t>{2, 2}));
    EXPECT_EQ(ftpCloses, 1);

    // Back to LAN with an account edit: applied, no FTP connection to close.
    NetConfig_Open();
    NetConfig_LinkMode(0);
    NetConfig_Relay(RelayBox::Server, QStringLiteral("x"));
    NetConfig_Close();
    EXPECT_EQ(applied, (QList<int16_t>{2, 2, 0}));
    EXPECT_EQ(ftpCloses, 1);
    EXPECT_EQ(netLink().Net_LinkMode, 0);
}

TEST_F(NetConfigCore, ATypedPasswordGoesToTheStoreAndIsNeverReported)
{
    sys().Sys_WorkMode = 5; // the receiver
    netSettings().Net_LinkMode = 2;
    set(setting_col::LinkMode, QStringLiteral("2"));
    NetConfig_Open();
    NetConfig_Relay(RelayBox::Password, QStringLiteral("pa55word"));
    EXPECT_EQ(col(setting_col::FtpPassword).trimmed(), QStringLiteral("pa55word"));
    const QString status = NetConfig_Close();
    EXPECT_FALSE(status.contains(QStringLiteral("pa55word")));
    EXPECT_FALSE(sys().Net_Message.contains(QStringLiteral("pa55word")));
    EXPECT_EQ(store->read(QStringLiteral("relay-password/qmnetnet")), std::optional<QByteArray>("pa55word"));
    // The column keeps it for this run; the file gets it blank at the save.
    EXPECT_EQ(col(setting_col::FtpPassword).trimmed(), QStringLiteral("pa55word"));

    // Not typed: the store is left as it is.
    store->write(QStringLiteral("relay-password/qmnetnet"), "kept");
    NetConfig_Open();
    NetConfig_Relay(RelayBox::User, QStringLiteral("u"));
    NetConfig_Close();
    EXPECT_EQ(store->read(QStringLiteral("relay-password/qmnetnet")), std::optional<QByteArray>("kept"));
}

// A controller and a receiver of one user each keep their own relay password:
// the controller's dialog never replaces the receiver's.
TEST_F(NetConfigCore, TheControllersPasswordGoesUnderItsOwnKey)
{
    ASSERT_TRUE(store->write(QStringLiteral("relay-password/qmnetnet"), "receiver-pw"));
    sys().Sys_WorkMode = 4; // the controller
    netSettings().Net_LinkMode = 2;
    set(setting_col::LinkMode, QStringLiteral("2"));
    NetConfig_Open();
    NetConfig_Relay(RelayBox::Password, QStringLiteral("controller-pw"));
    NetConfig_Close();
    EXPECT_EQ(store->read(QStringLiteral("relay-password/qmnet")), std::optional<QByteArray>("controller-pw"));
    EXPECT_EQ(store->read(QStringLiteral("relay-password/qmnetnet")), std::optional<QByteArray>("receiver-pw"));
    // Each reads its own back.
    QString setting = Net_SettingFixed(QString());
    Net_Setting_PasswordFromStore(setting, Net_PasswordProgram());
    EXPECT_EQ(Net_Field(setting, setting_col::FtpPassword).trimmed(), QStringLiteral("controller-pw"));
    sys().Sys_WorkMode = 5;
    setting = Net_SettingFixed(QString());
    Net_Setting_PasswordFromStore(setting, Net_PasswordProgram());
    EXPECT_EQ(Net_Field(setting, setting_col::FtpPassword).trimmed(), QStringLiteral("receiver-pw"));
}

TEST_F(NetConfigCore, DefaultAsksAndSetsTheTransferValues)
{
    auto fill = [this] {
        sys().Net_Setting = Net_SettingFixed(QString());
        set(setting_col::FtpServer, QStringLiteral("relay"));
        set(setting_col::FtpPort, QStringLiteral("21"));
        set(setting_col::FtpUser, QStringLiteral("u"));
        set(setting_col::FtpPassword, QStringLiteral("p"));
        set(setting_col::FtpFolder, QStringLiteral("/f"));
        set(setting_col::ChunkCode, QStringLiteral("5"));
        set(setting_col::TimeOutSec, QStringLiteral("20"));
    };
    QStringList asked;
    bool answer = false;
    netConfig().hooks.Confirm = [&](const QString &t, const QString &) {
        asked << t;
        return answer;
    };

    // No keeps the text as it was.
    fill();
    NetConfig_Open();
    const QString before = sys().Net_Setting;
    EXPECT_FALSE(NetConfig_Default());
    EXPECT_EQ(asked, QStringList{T(2957)});
    EXPECT_EQ(sys().Net_Setting, before);
    EXPECT_FALSE(netConfig().Relay_Changed);

    // Yes in a direct mode: 1 KB, 3 s, the account kept.
    answer = true;
    EXPECT_TRUE(NetConfig_Default());
    EXPECT_EQ(col(setting_col::ChunkCode), QStringLiteral("2"));
    EXPECT_EQ(col(setting_col::TimeOutSec), QStringLiteral("02"));
    EXPECT_EQ(netSettings().Net_ChunkSize, 1024);
    EXPECT_EQ(col(setting_col::FtpServer).trimmed(), QStringLiteral("relay"));

    // Yes in the relay mode: 1 KB, 5 s, the account blank.
    fill();
    netSettings().Net_LinkMode = 2;
    NetConfig_Open();
    EXPECT_TRUE(NetConfig_Default());
    EXPECT_EQ(col(setting_col::ChunkCode), QStringLiteral("2"));
    EXPECT_EQ(col(setting_col::TimeOutSec), QStringLiteral("04"));
    for (Column c : {setting_col::FtpServer, setting_col::FtpPort, setting_col::FtpUser,
                     setting_col::FtpPassword, setting_col::FtpFolder})
        EXPECT_EQ(col(c).trimmed(), QString());
    EXPECT_TRUE(netConfig().Relay_Changed);
}

TEST_F(NetConfigCore, FtpTestReportsTheClientsOutcome)
{
    struct Case {
        const char *name;
        bool installed;
        bool connects;
        bool uploads;
        QString expected;
        QString message; // Net_Message after the test
    };
    const QString ok = QStringLiteral("logged in");
    const QString bad = QStringLiteral("530 Login incorrect");
    const QString why = QStringLiteral("no room");
    const std::vector<Case> cases = {
        {"no client", false, false, false, T(30942), QStringLiteral("before")},
        {"login refused", true, false, false, bad, QStringLiteral("before")},
        {"upload failed", true, true, false, ok + u' ' + T(34404).arg(why), ok + u' ' + T(34404).arg(why)},
        {"all well", true, true, true, ok + u' ' + T(34403), ok + u' ' + T(34403)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Net_Message = QStringLiteral("before");
        QStringList calls;
        NetConfigHooks &h = netConfig().hooks;
        h.Ftp_Close = [&] { calls << QStringLiteral("close"); };
        h.Ftp_Connect = nullptr;
        h.Ftp_Upload = nullptr;
        if (c.installed) {
            h.Ftp_Connect = [&, c](int entry) {
                calls << QStringLiteral("connect %1 test %2").arg(entry).arg(netLink().Net_TestMode);
                netLink().Net_Result = c.connects ? ok : bad;
                return c.connects;
            };
            h.Ftp_Upload = [&, c](const QString &file) {
                calls << QStringLiteral("upload ") + file;
                if (!c.uploads)
                    sys().Net_Message = why;
                return c.uploads;
            };
        }
        EXPECT_EQ(NetConfig_FtpTest(), c.expected);
        EXPECT_EQ(netConfig().Caption, c.expected);
        EXPECT_EQ(sys().Net_Message, c.message);
        EXPECT_EQ(netLink().Net_TestMode, 0);
        EXPECT_EQ(netSettings().Net_TestMode, 0);
        if (c.installed) {
            QStringList want{QStringLiteral("close"), QStringLiteral("connect 1 test 1")};
            if (c.connects)
                want << QStringLiteral("upload qm_net.ini");
            EXPECT_EQ(calls, want);
        }
    }
}

} // namespace
