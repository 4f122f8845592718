// The network settings text, the values derived from it, the receiver's
// configuration file and the relay password kept out of it.
#include "net/link/secrets.h"
#include "net/link/settings.h"
#include "net/link/slots.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qm::net;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// Starts from a blank text of full width, so columns that are not listed read as blank, and writes
// each value into its column.
QString settingWith(std::initializer_list<std::pair<Column, const char *>> values)
{
    QString t = Net_SettingFixed(QString());
    for (const auto &[c, v] : values)
        Net_SetField(t, c, s(v));
    return t;
}

// The tests work on a temporary program folder, an in-memory secret store and a message box that
// records the last text and title. The settings themselves are process-wide, so a test sets the
// ones it reads.
class NetSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qm::path::setAppPath(dir.path() + "/");
        store = makeMemorySecretStore();
        // The fixture keeps its own share of the store, so a test can look at or change a secret
        // behind the back of the code it checks.
        Net_SetSecretStore(store);
        qm::msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            lastText = text;
            lastTitle = title;
            ++boxes;
        };
    }
    QTemporaryDir dir;
    std::shared_ptr<SecretStore> store;
    QString lastText, lastTitle;
    int boxes = 0;
};

} // namespace

TEST_F(NetSettings, ChunkCodesGiveTheirSizes)
{
    // Codes 0 to 5 have sizes of their own; anything else, negative numbers and 255 included,
    // gives 4096, the size of code 4.
    const std::pair<int, int> cases[] = {{0, 256},   {1, 512}, {2, 1024}, {3, 2048}, {4, 4096},
                                         {5, 6144}, {6, 4096}, {9, 4096}, {-1, 4096}, {255, 4096}};
    for (const auto &[code, size] : cases)
        EXPECT_EQ(Net_ChunkSizeOf(code), size) << code;
}

TEST_F(NetSettings, ControllerAndReceiverTakeTheirValues)
{
    // The expected values follow from the columns. The time-out is (seconds + 1) * 1000, so "09"
    // gives 10000, and "99" is held to 49 and gives 50000. Chunk code 7 falls back to 4 and copy
    // rule 3 to 0. A relay interval that is blank or zero becomes 2.
    struct Case {
        const char *name;
        QString setting;
        int16_t linkMode;
        int32_t chunkCode, chunkSize, timeOut, copyRule, relayRefresh;
    };
    const Case cases[] = {
        {"blank text", Net_SettingFixed(QString()), 0, 0, 256, 1000, 0, 2},
        {"relay link", settingWith({{setting_col::LinkMode, "2"}, {setting_col::ChunkCode, "5"},
                                    {setting_col::TimeOutSec, "09"}, {setting_col::CopyRule, "2"},
                                    {setting_col::RelayRefresh, "0030"}}),
         2, 5, 6144, 10000, 2, 30},
        {"codes beyond their lists", settingWith({{setting_col::ChunkCode, "7"}, {setting_col::CopyRule, "3"},
                                                  {setting_col::TimeOutSec, "99"}, {setting_col::RelayRefresh, "0000"}}),
         0, 4, 4096, 50000, 0, 2},
        {"non-digits", settingWith({{setting_col::LinkMode, "x"}, {setting_col::TimeOutSec, "a1"}}), 0, 0, 256, 1000, 0, 2},
    };
    for (const Case &c : cases) {
        NetSettingState st;
        // Blank or non-digit columns count as 0: "a1" is not read as 1, so its time-out is 1000.
        Net_Setting_TakeController(c.setting, st);
        EXPECT_EQ(st.Net_LinkMode, c.linkMode) << c.name;
        EXPECT_EQ(st.Net_ChunkCode, c.chunkCode) << c.name;
        EXPECT_EQ(st.Net_ChunkSize, c.chunkSize) << c.name;
        EXPECT_EQ(st.Net_TimeOut, c.timeOut) << c.name;
        EXPECT_EQ(st.Net_CopyRule, c.copyRule) << c.name;
        EXPECT_EQ(st.Net_RelayRefresh, c.relayRefresh) << c.name;

        // The receiver takes only the link mode and the relay interval; its
        // transfer values wait for a handshake.
        NetSettingState rs;
        // A value no chunk code gives, so the 4096 expected below proves that the receiver's size
        // was set and not left over.
        rs.Net_ChunkSize = 1;
        Net_Setting_TakeReceiver(c.setting, rs);
        EXPECT_EQ(rs.Net_LinkMode, c.linkMode) << c.name;
        EXPECT_EQ(rs.Net_ChunkSize, 4096) << c.name;
        // Fixed at 3000 for the receiver whatever the text says; the "09" case gives the
        // controller 10000.
        EXPECT_EQ(rs.Net_TimeOut, 3000) << c.name;
        EXPECT_EQ(rs.Net_CopyRule, 0) << c.name;
        EXPECT_EQ(rs.Net_RelayRefresh, c.relayRefresh) << c.name;
    }
    // The leading blank is skipped and reading stops at the first non-digit, so " 12x" gives 12.
    EXPECT_EQ(Net_SettingNumber(s(" 12x"), Column{1, 4}), 12);
    // Text beyond the 400 columns of a setting is cut off.
    EXPECT_EQ(Net_SettingFixed(QString(500, u'a')).size(), 400);
}

TEST_F(NetSettings, TransferValuesFromAPeerAreHeldToTheirLists)
{
    NetSettingState st;
    // The four numbers are chunk code, time-out, test mode and copy rule. Time-out 255 is held to
    // 49, giving (49 + 1) * 1000 = 50000; test mode 7 and copy rule 9 are outside their lists and
    // become 0.
    Net_Setting_TakeTransfer({1, 255, 7, 9}, st);
    EXPECT_EQ(st.Net_ChunkSize, 512);
    EXPECT_EQ(st.Net_TimeOutSec, 49);
    EXPECT_EQ(st.Net_TimeOut, 50000);
    EXPECT_EQ(st.Net_TestMode, 0);
    EXPECT_EQ(st.Net_CopyRule, 0);
    // The same state again, with in-range values for the last three: they are taken as they are.
    // Code 9 is stored as 4, not merely given the size of 4.
    Net_Setting_TakeTransfer({9, 0, 1, 2}, st);
    EXPECT_EQ(st.Net_ChunkCode, 4);
    EXPECT_EQ(st.Net_TimeOut, 1000);
    EXPECT_EQ(st.Net_TestMode, 1);
    EXPECT_EQ(st.Net_CopyRule, 2);
}

TEST_F(NetSettings, AppliedValuesReachTheLink)
{
    Net_Setting_TakeController(settingWith({{setting_col::LinkMode, "2"}, {setting_col::TimeOutSec, "04"}}),
                               netSettings());
    // The test mode is set directly here, as it does not come from the text built above.
    netSettings().Net_TestMode = 1;
    // Until this call the values stand in the settings alone; it hands them to the link. The 4
    // seconds arrive as (4 + 1) * 1000 = 5000.
    Net_Settings_Apply();
    EXPECT_EQ(netLink().Net_LinkMode, 2);
    EXPECT_EQ(netLink().Net_TimeOutSec, 4);
    EXPECT_EQ(netLink().Net_TimeOut, 5000);
    EXPECT_EQ(netLink().Net_TestMode, 1);
}

TEST_F(NetSettings, OpenModeIsOffUnlessSetToOne)
{
    const QString ini = qm::Lang_IniPlayPath();
    // Nothing has been written yet, so a missing key must read as off.
    EXPECT_EQ(Net_OpenModeRead(), 0);
    // Blanks around the 1 are ignored. Any other value here, 2 and "yes" among them, leaves open
    // mode off.
    const std::pair<const char *, int> cases[] = {{"1", 1}, {"0", 0}, {"2", 0}, {"yes", 0}, {" 1 ", 1}};
    for (const auto &[value, mode] : cases) {
        ASSERT_TRUE(qm::ini::writeString(ini, s("Linux"), s("NetOpenMode"), s(value)));
        EXPECT_EQ(Net_OpenModeRead(), mode) << value;
    }
}

TEST_F(NetSettings, ConfigurationRoundTripKeepsThePasswordOutOfTheFile)
{
    QString setting = settingWith({{setting_col::LinkMode, "2"}, {setting_col::FtpUser, "relay\"user"},
                                   {setting_col::FtpPassword, "s3cret\"pw"}});
    // Columns 390 to 400 are the last ones of the text. The trailing blank shows that the end of
    // the setting is kept to its full length.
    Net_SetField(setting, Column{390, 11}, s("kept  tail "));
    qm::sys().Net_Setting = setting;
    netSettings().NetNet_Setting = s("11");
    const QString path = dir.filePath(s("qmnetnet.cfg"));
    // The second argument picks the place in the secret store: qmnetnet becomes the key
    // relay-password/qmnetnet.
    ASSERT_TRUE(Net_CfgSave(path, s("qmnetnet")));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("s3cret")) << bytes.constData();
    // A bare quote inside the user name would end its field early when the file is read back.
    EXPECT_FALSE(bytes.contains("\"relay\"user"));
    EXPECT_TRUE(bytes.startsWith("\"[QMPLAY] multimedia display system, NetNet File,NOVK QMPLAY 0008.70\"\r\n\"11"));
    struct stat sb{};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    ASSERT_TRUE(store->read(s("relay-password/qmnetnet")).has_value());
    // The store gets the password exactly as it was, quote included, since it is not bound by the
    // file's format.
    EXPECT_EQ(*store->read(s("relay-password/qmnetnet")), QByteArray("s3cret\"pw"));

    // Both are emptied, so the match below shows that the load brought back everything.
    qm::sys().Net_Setting.clear();
    netSettings().NetNet_Setting.clear();
    ASSERT_TRUE(Net_CfgLoad(path, s("qmnetnet")));
    // The whole text is compared with the original, password included. The file does not hold it,
    // so the load must have put it back into its column from the store.
    EXPECT_EQ(qm::sys().Net_Setting, setting);
    // The short value comes back padded to 50 characters.
    EXPECT_EQ(netSettings().NetNet_Setting, Net_Fixed(s("11"), 50));
    EXPECT_EQ(boxes, 0);
}

TEST_F(NetSettings, AnOldFileWithAPasswordMovesItToTheStore)
{
    // Written by an older program: the password in the file.
    const QString withPw = settingWith({{setting_col::FtpPassword, "oldpw"}});
    const QByteArray bytes = "\"head, NetNet File,x\"\r\n\"10\",\"" + withPw.toLatin1() + "\",\"\",\"\"\r\n";
    const QString path = dir.filePath(s("qmnetnet.cfg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A different password already in the store. The one found in the file must win over it, or
    // the user's working password would be lost.
    store->write(s("relay-password/qmnetnet"), "stale");
    ASSERT_TRUE(Net_CfgLoad(path, s("qmnetnet")));
    EXPECT_EQ(Net_Field(qm::sys().Net_Setting, setting_col::FtpPassword), s("oldpw"));
    // Loading alone is not what this test relies on for the move: after the save the store holds
    // the password and the file no longer does.
    ASSERT_TRUE(Net_CfgSave(path, s("qmnetnet")));
    EXPECT_EQ(*store->read(s("relay-password/qmnetnet")), QByteArray("oldpw"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("oldpw"));
    // Saving strips the password from the file but not from the setting in memory, which the
    // running program still uses.
    EXPECT_EQ(Net_Field(qm::sys().Net_Setting, setting_col::FtpPassword), s("oldpw"));
}

TEST_F(NetSettings, MissingOrDamagedConfigurationIsReported)
{
    // A marker value: both failed loads must leave the present setting as it is.
    qm::sys().Net_Setting = s("unchanged");
    const QString path = dir.filePath(s("qmnetnet.cfg"));
    EXPECT_FALSE(Net_CfgLoad(path, s("qmnetnet")));
    EXPECT_EQ(boxes, 1);
    // A missing file is reported here, unlike a missing group list, which loads as an empty one in
    // silence.
    EXPECT_EQ(lastTitle, QM_ProPlay_Lang_Text(223));
    EXPECT_TRUE(lastText.endsWith(s("\n") + path));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line is good and the second never closes its quote, so the failure comes after
        // reading has begun.
        f.write("\"head\"\r\n\"unclosed");
    }
    EXPECT_FALSE(Net_CfgLoad(path, s("qmnetnet")));
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(qm::sys().Net_Setting, s("unchanged"));
}

TEST_F(NetSettings, FileStoreIsOwnerOnlyAndSurvivesDamage)
{
    // Neither cfg nor qmplay exists yet; the first write has to create them.
    const QString path = dir.filePath(s("cfg/qmplay/secrets"));
    auto fs = makeFileSecretStore(path);
    EXPECT_FALSE(fs->read(s("k")).has_value());
    // Secrets are bytes, not text. The length is given because the value starts with a zero byte.
    ASSERT_TRUE(fs->write(s("k"), QByteArray("\x00\x01value", 7)));
    ASSERT_TRUE(fs->write(s("j"), "other"));
    // A second store on the same path has nothing in memory, so the value must have come from the
    // file.
    EXPECT_EQ(*makeFileSecretStore(path)->read(s("k")), QByteArray("\x00\x01value", 7));
    struct stat sb{};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.filePath(s("cfg/qmplay")).toLocal8Bit().constData(), &sb), 0);
    // The folder is closed to others as well: 0700 lets the owner alone enter and list it.
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs->remove(s("k")));
    EXPECT_FALSE(fs->read(s("k")).has_value());
    // Both secrets share one file, so removing one rewrites it and must keep the other.
    EXPECT_EQ(*fs->read(s("j")), QByteArray("other"));
    // A damaged store is never written over (its other secrets would go).
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{damaged");
    }
    // The write must fail rather than start a new file, and the damaged bytes stay exactly as they
    // were.
    EXPECT_FALSE(fs->write(s("k"), "v"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{damaged"));
}

TEST_F(NetSettings, DefaultStoreIsTheFileUnderXdgConfigHomeWhenAskedTo)
{
    qputenv("QM_SECRETS_FILE_ONLY", "1");
    qputenv("XDG_CONFIG_HOME", dir.filePath(s("xdg")).toLocal8Bit());
    // Drops the memory store set in SetUp, so the next use picks the default one. Both variables
    // are set before this, because they decide which store that is and where its file lies.
    Net_SetSecretStore(nullptr);
    EXPECT_EQ(Net_SecretFilePath(), dir.filePath(s("xdg/qmplay/secrets")));
    ASSERT_TRUE(Net_Secrets().write(s("pair/0011"), "abc"));
    EXPECT_TRUE(QFile::exists(dir.filePath(s("xdg/qmplay/secrets"))));
    // The environment belongs to the whole process; left set, it would reach the tests that run
    // afterwards.
    qunsetenv("QM_SECRETS_FILE_ONLY");
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(NetSettings, PairingSecretsHaveTheirTextForm)
{
    const QByteArray a = Net_PairSecret_New(), b = Net_PairSecret_New();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    const QString t = Net_PairSecret_Text(a);
    // Two hexadecimal digits for each of the 32 bytes.
    EXPECT_EQ(t.size(), 64);
    EXPECT_EQ(Net_PairSecret_Parse(t), a);
    // Upper case and a blank between the digits are accepted, as when a user types the text in
    // groups.
    EXPECT_EQ(Net_PairSecret_Parse(t.toUpper().insert(8, s(" "))), a);
    // 62 digits are just 31 bytes. A wrong length or a letter that is no hexadecimal digit gives
    // an empty array, not a shortened secret.
    EXPECT_TRUE(Net_PairSecret_Parse(t.left(62)).isEmpty());
    EXPECT_TRUE(Net_PairSecret_Parse(t.left(63) + s("g")).isEmpty());
    EXPECT_EQ(Net_PairId_New().size(), 16);

    QString entry;
    EXPECT_TRUE(Net_PairSecret_Of(entry).isEmpty());
    const QString id = Net_PairId_New();
    Net_SetField(entry, station_col::PairId, id);
    // The entry has an id now, but nothing is stored under it. This miss must not be remembered,
    // or the lookup after the store below would still come back empty.
    EXPECT_TRUE(Net_PairSecret_Of(entry).isEmpty());
    ASSERT_TRUE(Net_PairSecret_Store(id, a));
    EXPECT_EQ(*store->read(Net_PairKey(id)), a);
    EXPECT_EQ(Net_PairSecret_Of(entry), a);
    // Read once: the verification does not ask the store again.
    store->write(Net_PairKey(id), b);
    EXPECT_EQ(Net_PairSecret_Of(entry), a);
    // Storing an empty secret deletes it. The remembered copy has to go too, or the entry would
    // still count as paired.
    ASSERT_TRUE(Net_PairSecret_Store(id, QByteArray()));
    EXPECT_FALSE(store->read(Net_PairKey(id)).has_value());
    EXPECT_TRUE(Net_PairSecret_Of(entry).isEmpty());
}
