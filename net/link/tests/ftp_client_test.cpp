// The FTP client against a real FTP server (pyftpdlib, started here on
// 127.0.0.1 at a free port): login, refusals, stores and retrieves with
// their progress, a server that dies mid-retrieve, an abort through Busy,
// and the memory a large retrieve takes.
#include "net/link/ftp.h"
#include "net/link/groups.h"
#include "net/link/netlog.h"
#include "net/link/settings.h"
#include "net/link/slots.h"
#include "net/link/tests/ftp_servers.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::net;

namespace {

// Byte i is the low byte of i * 31 + i / 256. The first term alone would repeat every 256 bytes;
// the second shifts each block by one, so byte 0 is 0, byte 1 is 31, byte 256 is 1 and byte 257 is
// 32. A lost or swapped block of that size therefore shows up in a comparison.
QByteArray pattern(qint64 n)
{
    QByteArray b(int(n), '\0');
    for (qint64 i = 0; i < n; ++i)
        b[int(i)] = char((i * 31 + (i >> 8)) & 0xFF);
    return b;
}

// Takes the number from the VmRSS line of /proc/self/status: the text after the six characters of
// the label is trimmed and cut at the first space, which drops the unit. Returns -1 when the file
// can't be opened or has no such line, so a caller must check for a positive value before using
// differences.
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The account pyftpdlib is started with. Vsftpd does not serve it, which the refused login test
// relies on.
const QString kUser = QStringLiteral("relay");
const QString kPass = QStringLiteral("s3cret");

// Which server the fixture starts.
enum class Server { Pyftpdlib, Vsftpd };

// GoogleTest finds this overload by argument lookup and prints the server's name in its messages
// instead of raw bytes.
void PrintTo(Server s, std::ostream *os)
{
    *os << (s == Server::Vsftpd ? "vsftpd" : "pyftpdlib");
}

// Each test gets its own server process, directories and settings. SetUp starts the server chosen
// by kind, then writes an account that points at it; the log hooks collect what the client
// reports, so tests can compare lines and progress captions. Tests that replace the Progress hook
// no longer fill progress.
class FtpClient : public ::testing::Test {
protected:
    // serverDir is the root the server serves, localDir holds the client's files, and iniDir holds
    // qmplay.ini and, in the TLS test, the certificates.
    QTemporaryDir serverDir, localDir, iniDir;
    QString server, local;
    // Declared after the directories and so destroyed before them: the QProcess destructor kills a
    // server that is still running before its root folder is removed.
    QProcess proc;
    int port = 0;
    Server kind = Server::Pyftpdlib;
    QString user = kUser, pass = kPass;
    // lines takes every logged line; red takes in addition those in the colour Net_InfoColour(2),
    // which the tests read as errors.
    QStringList red, lines;
    QStringList progress;

    void SetUp() override
    {
        ctx().reset();
        ASSERT_TRUE(serverDir.isValid() && localDir.isValid() && iniDir.isValid());
        server = serverDir.path() + u'/';
        local = localDir.path() + u'/';
        lang().Sys_IniPlay = iniDir.filePath(QStringLiteral("qmplay.ini"));
        sys().Sys_WorkMode = 4;
        Net_Link_Dim();
        Net_SetTimeOutSec(2);
        // The small piece size fixes the progress figures: 1200 bytes pass in steps to 512, 1024
        // and 1200, which is 43, 85 and 100 percent.
        netSettings().Net_ChunkSize = 512;
        netLog().hooks.Controller_Line = [this](int16_t, const QColor &c, const QString &line, const QString &) {
            lines << line;
            if (c == Net_InfoColour(2))
                red << line;
        };
        netLog().hooks.Progress = [this](float, const QString &caption) {
            if (!caption.isEmpty())
                progress << caption;
        };
        if (kind == Server::Vsftpd) {
            // Without root vsftpd serves anonymous logins only.
            user = QStringLiteral("anonymous");
            pass = QStringLiteral("player@example.org");
            startVsftpd();
        } else {
            startServer();
        }
        // Comes last because the port is known only once the server runs, and the vsftpd branch
        // has replaced user and pass.
        setAccount(QStringLiteral("127.0.0.1"), port, user, pass, QString());
    }

    void startVsftpd()
    {
        QString error;
        port = ftptest::startVsftpd(proc, serverDir.path(), iniDir.path(), error);
        // A failed assertion leaves only this helper, not SetUp, which still writes the account.
        // GoogleTest then skips the test body because a fatal failure was recorded during set-up.
        // The same holds for startServer.
        ASSERT_GT(port, 0) << error.toStdString();
    }

    void startServer(const QString &certificate = QString())
    {
        // The server is part of the set-up: without pyftpdlib this fails.
        QString error;
        port = ftptest::startPyftpdlib(proc, QStringLiteral(QM_FTP_SERVER_SCRIPT), serverDir.path(), kUser, kPass,
                                       certificate, error);
        ASSERT_GT(port, 0) << error.toStdString();
    }

    // Kills the server rather than asking it to end, and waits so that the process is gone before
    // the caller goes on. Does nothing when the server is not running.
    void stopServer()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
    }

    // Writes the whole account anew. A port of 0 or less is stored as a blank field, which
    // together with a blank server lets the default account of qmplay.ini apply.
    void setAccount(const QString &host, int p, const QString &user, const QString &pass, const QString &folder)
    {
        QString &s = sys().Net_Setting;
        // Starts from an empty setting, so no field of an earlier account survives.
        s = Net_SettingFixed(QString());
        Net_SetField(s, setting_col::FtpServer, host);
        Net_SetField(s, setting_col::FtpPort, p > 0 ? QString::number(p) : QString());
        Net_SetField(s, setting_col::FtpUser, user);
        Net_SetField(s, setting_col::FtpPassword, pass);
        Net_SetField(s, setting_col::FtpFolder, folder);
    }

    // Hidden and system files are listed too, so a partial file left under a dotted name is not
    // overlooked.
    QStringList localEntries() const
    {
        return QDir(localDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// The same operations against each server.
class FtpServers : public FtpClient, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override
    {
        // Must be set before the base SetUp, which decides from kind which server to start and
        // which account to use.
        kind = GetParam();
        FtpClient::SetUp();
    }
};

TEST_P(FtpServers, LoginAndRefusedLogin)
{
    ASSERT_TRUE(QM_Net_FtpConnect(0)) << sys().Net_Message.toStdString();
    EXPECT_EQ(netLink().Net_Result, QStringLiteral("[FTP服务器] 连接成功！"));
    EXPECT_EQ(ftp().Ftp_Ready, 1);
    // Only checked for being non-empty, since this test runs against both servers; the exact value
    // for pyftpdlib is compared in LoginKeptAndRefusedLogins.
    EXPECT_FALSE(ftp().Ftp_HomeFolder.isEmpty());
    // A wrong password (vsftpd: an account it does not serve) is 530.
    if (kind == Server::Vsftpd)
        setAccount(QStringLiteral("127.0.0.1"), port, kUser, kPass, QString());
    else
        setAccount(QStringLiteral("127.0.0.1"), port, user, QStringLiteral("wrong"), QString());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    EXPECT_EQ(ftp().Ftp_LastCode, 530);
    EXPECT_EQ(ftp().Ftp_Ready, 0);
    EXPECT_TRUE(netLink().Net_Result.startsWith(QStringLiteral("[FTP服务器] 连接失败！530")))
        << netLink().Net_Result.toStdString();
    setAccount(QStringLiteral("127.0.0.1"), port, user, pass, QStringLiteral("nowhere"));
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    // The login itself is good here; the refusal comes from the folder, hence 550 and not 530.
    EXPECT_EQ(ftp().Ftp_LastCode, 550);
    setAccount(QStringLiteral("127.0.0.1"), port, user, pass, QString());
    // The right account connects again, so neither refusal leaves the client in a state that
    // blocks a later login.
    ASSERT_TRUE(QM_Net_FtpConnect(0));
}

TEST_F(FtpClient, LoginKeptAndRefusedLogins)
{
    ASSERT_TRUE(QM_Net_FtpConnect(0)) << sys().Net_Message.toStdString();
    EXPECT_EQ(netLink().Net_Result, QStringLiteral("[FTP服务器] 连接成功！"));
    EXPECT_EQ(netLink().Net_Failed, 0);
    EXPECT_EQ(ftp().Ftp_Ready, 1);
    EXPECT_EQ(ftp().Ftp_HomeFolder, QStringLiteral("/"));
    // One line is the base for the next check: a kept login must leave the count at 1.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[FTP服务器] 正在连接 FTP IP:127.0.0.1 PORT:")));
    // A second connect while the login stands logs no new connecting line.
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(red.isEmpty());

    // Wrong password: 530, the connect fails at once with the reply.
    setAccount(QStringLiteral("127.0.0.1"), port, kUser, QStringLiteral("wrong"), QString());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    EXPECT_EQ(ftp().Ftp_LastCode, 530);
    EXPECT_EQ(ftp().Ftp_Ready, 0);
    EXPECT_EQ(netLink().Net_Failed, 1);
    EXPECT_TRUE(netLink().Net_Result.startsWith(QStringLiteral("[FTP服务器] 连接失败！530")))
        << netLink().Net_Result.toStdString();
    ASSERT_EQ(red.size(), 1);
    EXPECT_TRUE(red[0].startsWith(QStringLiteral("530")));
    // Without a login the size query answers 0, as distinct from 1 for a size obtained and 2 for a
    // file the server does not have.
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("x")), 0);

    // A folder that does not exist is refused too.
    setAccount(QStringLiteral("127.0.0.1"), port, kUser, kPass, QStringLiteral("nowhere"));
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    EXPECT_EQ(ftp().Ftp_LastCode, 550);

    // Nothing listening.
    stopServer();
    setAccount(QStringLiteral("127.0.0.1"), port, kUser, kPass, QString());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    EXPECT_TRUE(netLink().Net_Result.startsWith(QStringLiteral("[FTP服务器] 连接失败！")));
}

TEST_F(FtpClient, FolderAndDefaultAccount)
{
    // The space in the folder name checks that the path reaches the server whole.
    ASSERT_TRUE(QDir(serverDir.path()).mkpath(QStringLiteral("job s/a")));
    ASSERT_TRUE(test::writeFile(server + QStringLiteral("job s/a/f.bin"), pattern(10)));
    setAccount(QStringLiteral("127.0.0.1"), port, kUser, kPass, QStringLiteral("job s/a"));
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    // The bare name is found only if the login has changed into the configured folder.
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("f.bin")), 1);
    EXPECT_EQ(ftp().Ftp_Size, 10);

    // No server in the settings and no default account: no connect.
    QM_Net_FtpClose();
    setAccount(QString(), 0, QString(), QString(), QString());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    // The default account of qmplay.ini fills what the settings leave blank.
    QFile ini(lang().Sys_IniPlay);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The first arg call fills %1 with the port; the second fills %2 and %3 together, so text
    // inside the user name can't be taken for a place marker.
    ini.write(QStringLiteral("[FtpDefault]\r\nHost=127.0.0.1\r\nPort=%1\r\nUser=%2\r\nPassword=%3\r\nFolder=/job s/a\r\n")
                  .arg(port).arg(kUser, kPass).toUtf8());
    // Closing flushes the text to disk before the connect reads the file.
    ini.close();
    ASSERT_TRUE(QM_Net_FtpConnect(0)) << sys().Net_Message.toStdString();
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("f.bin")), 1);
}

// SetUp started the server without a certificate, so a client told to use TLS has to give up
// rather than log in over the plain connection.
TEST_F(FtpClient, TlsRequiredRefusesAPlainServer)
{
    QFile ini(lang().Sys_IniPlay);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Linux]\r\nFtpTls=1\r\n");
    ini.close();
    EXPECT_TRUE(Ftp_TlsWanted());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    EXPECT_EQ(ftp().Ftp_Ready, 0);
}

// Runs openssl with the arguments; true when it ended with 0.
bool openssl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished is also false when openssl could not be started or took more than 60
    // seconds. ADD_FAILURE is used because the ASSERT macros can't be used in a function that
    // returns a value.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "openssl " << args.join(u' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A test authority and a server certificate it signs for the alternative name
// given; returns the server's certificate and key in one PEM file.
QString signedServer(const QString &dir, const QString &ca, const QString &caKey, const QString &name,
                     const QString &altName)
{
    const QString key = dir + u'/' + name + QStringLiteral(".key");
    const QString csr = dir + u'/' + name + QStringLiteral(".csr");
    const QString crt = dir + u'/' + name + QStringLiteral(".crt");
    const QString ext = dir + u'/' + name + QStringLiteral(".ext");
    const QString pem = dir + u'/' + name + QStringLiteral(".pem");
    // The order matters: the extension file and the signing request must both exist before the
    // x509 step reads them. The || chain stops at the first failure and gives an empty string,
    // which the caller asserts against.
    if (!test::writeFile(ext, ("subjectAltName=" + altName + "\n").toUtf8()) ||
        !openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                  QStringLiteral("-keyout"), key, QStringLiteral("-out"), csr, QStringLiteral("-subj"),
                  QStringLiteral("/CN=") + name}) ||
        !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"), ca,
                  QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-days"),
                  QStringLiteral("2"), QStringLiteral("-extfile"), ext, QStringLiteral("-out"), crt}))
        return {};
    return test::writeFile(pem, test::readFile(crt) + test::readFile(key)) ? pem : QString();
}

// Runs four cases over two certificates from one authority: wrong host name, plain client,
// authority not trusted, and finally all correct. Only the last may connect, and it then repeats
// the store, size, retrieve and rename operations over TLS.
TEST_F(FtpClient, TlsLoginAndTransfersCheckedAgainstATestAuthority)
{
    const QString dir = iniDir.path();
    const QString ca = dir + QStringLiteral("/ca.crt"), caKey = dir + QStringLiteral("/ca.key");
    ASSERT_TRUE(openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), caKey,
                         QStringLiteral("-out"), ca, QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=Relay Test Authority")}));
    // The alternative name is the address the client connects to, so this certificate matches; the
    // next one names a different host and differs in nothing else that matters here.
    const QString good = signedServer(dir, ca, caKey, QStringLiteral("relay"), QStringLiteral("IP:127.0.0.1"));
    const QString otherHost = signedServer(dir, ca, caKey, QStringLiteral("other"),
                                           QStringLiteral("DNS:elsewhere.example"));
    ASSERT_FALSE(good.isEmpty());
    ASSERT_FALSE(otherHost.isEmpty());
    // Truncating removes the settings of the previous case, so an empty argument leaves a bare
    // section with no TLS keys. The file is closed, and so written out, when the lambda returns.
    auto linux = [&](const QByteArray &lines) {
        QFile ini(lang().Sys_IniPlay);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Linux]\r\n" + lines);
    };
    // The new server may get another port, so the account is written again after the start. The
    // served folder stays the same.
    auto restart = [&](const QString &pem) {
        QM_Net_FtpClose();
        stopServer();
        startServer(pem);
        setAccount(QStringLiteral("127.0.0.1"), port, kUser, kPass, QString());
    };

    // A certificate for another host, though signed by the trusted authority: refused.
    restart(otherHost);
    linux(("FtpTls=1\r\nFtpCaFile=" + ca + "\r\n").toUtf8());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    EXPECT_EQ(ftp().Ftp_Ready, 0);

    restart(good);
    // Plain FTP against a server that asks for TLS: refused.
    linux(QByteArray());
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    // TLS without trusting the authority: refused.
    linux("FtpTls=1\r\n");
    EXPECT_FALSE(QM_Net_FtpConnect(0));
    // Trusted: login, store, size and retrieves all go through TLS (the
    // server refuses plain data connections).
    linux(("FtpTls=1\r\nFtpCaFile=" + ca + "\r\n").toUtf8());
    ASSERT_TRUE(QM_Net_FtpConnect(0)) << sys().Net_Message.toStdString();
    EXPECT_TRUE(ftp().Ftp_Tls);
    // 300000 bytes are 586 pieces of 512, the last one partly filled, so the transfer takes many
    // writes.
    const QByteArray data = pattern(300000);
    ASSERT_TRUE(test::writeFile(local + QStringLiteral("up.bin"), data));
    ASSERT_TRUE(QM_Net_FtpUpload(0, QStringLiteral("up.bin"), local)) << red.join(QString()).toStdString();
    EXPECT_EQ(test::readFile(server + QStringLiteral("up.bin")), data);
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("up.bin")), 1);
    EXPECT_EQ(ftp().Ftp_Size, data.size());
    // A separate folder, so the retrieved file can't be confused with the uploaded source of the
    // same name.
    QDir().mkpath(local + QStringLiteral("in"));
    ASSERT_TRUE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("up.bin"), local + QStringLiteral("in/")));
    EXPECT_EQ(test::readFile(local + QStringLiteral("in/up.bin")), data);
    // The first argument is the number of bytes to store: 5 of the 8 given, which is why abcde
    // comes back.
    ASSERT_TRUE(QM_NetZTimeClock_FtpPut(5, QStringLiteral("head.bin"), QByteArray("abcdefgh")));
    ASSERT_TRUE(QM_Net_FtpGetBuffer(QStringLiteral("head.bin")));
    EXPECT_EQ(ftp().Ftp_Buffer, QByteArray("abcde"));
    // Renames onto the existing up.bin, whose 300000 bytes must then be replaced by the five of
    // head.bin.
    EXPECT_EQ(QM_Net_FtpRename(QStringLiteral("head.bin"), QStringLiteral("up.bin")), 1);
    EXPECT_EQ(test::readFile(server + QStringLiteral("up.bin")), QByteArray("abcde"));
}

TEST_P(FtpServers, StoreSizeRetrieveWithProgress)
{
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    const QByteArray data = pattern(1200);

    // Upload of 1200 bytes in pieces of 512: 43 %, 85 %, 100 %.
    ASSERT_TRUE(test::writeFile(local + QStringLiteral("up.bin"), data));
    ASSERT_TRUE(QM_Net_FtpUpload(0, QStringLiteral("up.bin"), local));
    EXPECT_EQ(progress, (QStringList{QStringLiteral("43%"), QStringLiteral("85%"), QStringLiteral("100%")}));
    EXPECT_EQ(sys().Net_Message, QStringLiteral("上传完成！up.bin"));
    EXPECT_EQ(test::readFile(server + QStringLiteral("up.bin")), data);
    // Check flag 1 with an equal server copy: skipped.
    progress.clear();
    ASSERT_TRUE(QM_Net_FtpUpload(1, QStringLiteral("up.bin"), local));
    // No caption means no piece was sent, although the call still reports success.
    EXPECT_TRUE(progress.isEmpty());

    // Empty upload and empty store.
    ASSERT_TRUE(test::writeFile(local + QStringLiteral("empty.bin"), QByteArray()));
    ASSERT_TRUE(QM_Net_FtpUpload(0, QStringLiteral("empty.bin"), local));
    EXPECT_TRUE(QFileInfo::exists(server + QStringLiteral("empty.bin")));
    // The length of 0 decides, not the array: an empty file is made and the text is left out.
    ASSERT_TRUE(QM_NetZTimeClock_FtpPut(0, QStringLiteral("put0.bin"), QByteArray("ignored")));
    EXPECT_EQ(QFileInfo(server + QStringLiteral("put0.bin")).size(), 0);
    ASSERT_TRUE(QM_NetZTimeClock_FtpPut(5, QStringLiteral("put5.bin"), QByteArray("abcdefgh")));
    EXPECT_EQ(test::readFile(server + QStringLiteral("put5.bin")), QByteArray("abcde"));

    // SIZE.
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("up.bin")), 1);
    EXPECT_EQ(ftp().Ftp_Size, 1200);
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("empty.bin")), 1);
    EXPECT_EQ(ftp().Ftp_Size, 0);

    // Retrieve into a folder: 1200 bytes, then an empty one.
    QDir().mkpath(local + QStringLiteral("in"));
    const QString in = local + QStringLiteral("in/");
    // The old copy is longer than the new file. Writing over it in place would leave 3800 stray
    // bytes at the end, so the comparison shows that the file is replaced.
    ASSERT_TRUE(test::writeFile(in + QStringLiteral("up.bin"), QByteArray(5000, 'x')));
    progress.clear();
    ASSERT_TRUE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("up.bin"), in)) << red.join(QString()).toStdString();
    EXPECT_EQ(test::readFile(in + QStringLiteral("up.bin")), data);
    EXPECT_EQ(progress, (QStringList{QStringLiteral("43%"), QStringLiteral("85%"), QStringLiteral("100%")}));
    EXPECT_EQ(sys().Net_Message, QStringLiteral("下载完成！") + in + QStringLiteral("up.bin"));
    ASSERT_TRUE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("empty.bin"), in));
    EXPECT_TRUE(QFileInfo::exists(in + QStringLiteral("empty.bin")));
    EXPECT_EQ(QFileInfo(in + QStringLiteral("empty.bin")).size(), 0);
    // up.bin and empty.bin, and no temporary file beside them, hidden ones included.
    EXPECT_EQ(QDir(in).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // Check flag 1 with an equal local copy: nothing moves.
    progress.clear();
    ASSERT_TRUE(QM_NetZTimeClock_FtpGet(1, QStringLiteral("up.bin"), in));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(red.isEmpty()) << red.join(QString()).toStdString();

    // Into memory: the buffer holds only the new bytes.
    ASSERT_TRUE(QM_Net_FtpGetBuffer(QStringLiteral("up.bin")));
    EXPECT_EQ(ftp().Ftp_Buffer, data);
    // Retrieves 5 bytes after 1200, so anything left over from the first call would show.
    ASSERT_TRUE(QM_Net_FtpGetBuffer(QStringLiteral("put5.bin")));
    EXPECT_EQ(ftp().Ftp_Buffer, QByteArray("abcde"));

    // Rename over an existing file, delete, delete of a missing file.
    ASSERT_EQ(QM_Net_FtpRename(QStringLiteral("put5.bin"), QStringLiteral("up.bin")), 1);
    EXPECT_EQ(test::readFile(server + QStringLiteral("up.bin")), QByteArray("abcde"));
    EXPECT_FALSE(QFileInfo::exists(server + QStringLiteral("put5.bin")));
    EXPECT_EQ(QM_Net_FtpDelete(QStringLiteral("up.bin")), 1);
    EXPECT_FALSE(QFileInfo::exists(server + QStringLiteral("up.bin")));
    // A file that is already gone gives 2, and the check below shows that this refusal does not
    // cost the login.
    EXPECT_EQ(QM_Net_FtpDelete(QStringLiteral("up.bin")), 2);
    EXPECT_EQ(ftp().Ftp_Ready, 1);
}

TEST_P(FtpServers, MissingFileAndMemoryCap)
{
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("missing.bin")), 2);
    // A missing file is an ordinary answer to a size query and logs no error, while the retrieve
    // below logs one red line.
    EXPECT_TRUE(red.isEmpty());
    EXPECT_FALSE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("missing.bin"), local));
    ASSERT_EQ(red.size(), 1);
    EXPECT_EQ(red[0], QM_ProPlay_Lang_Text(2808) + QM_ProPlay_Lang_Text(2813) + QStringLiteral("missing.bin\r\n"));
    EXPECT_TRUE(localEntries().isEmpty());
    // The login stays usable after the refusal.
    ASSERT_TRUE(test::writeFile(server + QStringLiteral("cap.bin"), pattern(Ftp_BufferMax)));
    // Exactly Ftp_BufferMax bytes are still accepted; one byte more is refused, and the buffer is
    // left empty rather than holding a part.
    ASSERT_TRUE(QM_Net_FtpGetBuffer(QStringLiteral("cap.bin")));
    EXPECT_EQ(ftp().Ftp_Buffer.size(), Ftp_BufferMax);
    ASSERT_TRUE(test::writeFile(server + QStringLiteral("big.bin"), pattern(Ftp_BufferMax + 1)));
    EXPECT_FALSE(QM_Net_FtpGetBuffer(QStringLiteral("big.bin")));
    EXPECT_TRUE(ftp().Ftp_Buffer.isEmpty());
    // A name that would carry a second command is refused before it is sent.
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("a\r\nDELE cap.bin")), 0);
    // cap.bin is still there, so the DELE after the line break was not carried out.
    EXPECT_TRUE(QFileInfo::exists(server + QStringLiteral("cap.bin")));
}

TEST_P(FtpServers, ServerKilledMidRetrieveReplacesNothing)
{
    // 64 MiB, long enough for the kill to fall within the transfer. resize sets the length without
    // writing the content, and the inner block closes the file before the server reads it.
    const qint64 size = 64ll << 20;
    {
        QFile f(server + QStringLiteral("job.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    // This earlier copy is what a broken retrieve must leave untouched.
    ASSERT_TRUE(test::writeFile(local + QStringLiteral("job.bin"), QByteArray("old copy")));
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    bool killed = false;
    netLog().hooks.Progress = [&](float, const QString &) {
        // Waits until more than 1 MiB has arrived, so data is flowing when the server dies. The
        // flag keeps later calls of the hook from killing again.
        if (!killed && ftp().Ftp_Received > (1 << 20)) {
            killed = true;
            proc.kill();
            proc.waitForFinished(5000);
        }
    };
    EXPECT_FALSE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("job.bin"), local));
    EXPECT_TRUE(killed);
    EXPECT_EQ(test::readFile(local + QStringLiteral("job.bin")), QByteArray("old copy"));
    EXPECT_EQ(localEntries(), QStringList{QStringLiteral("job.bin")}) << localEntries().join(u' ').toStdString();
    EXPECT_LT(ftp().Ftp_Size, size);
    // After a broken retrieve Ftp_Size holds the bytes that arrived and not the file's full size.
    EXPECT_EQ(ftp().Ftp_Size, ftp().Ftp_Received);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_EQ(red.last(), QM_ProPlay_Lang_Text(2808) + local + QStringLiteral("job.bin\r\n"));
}

// The hook clears Busy on slot 1 from inside the transfer, the only place where the test gets
// control while the call is running. Both directions must then fail, and a retrieve must leave no
// file behind.
TEST_F(FtpClient, ClearedBusyAbortsATransfer)
{
    const qint64 size = 64ll << 20;
    {
        QFile f(server + QStringLiteral("job.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    // Ftp_Received passes 1 MiB of 64 before the flag is cleared, so the abort hits a transfer
    // under way.
    netLog().hooks.Progress = [&](float, const QString &) {
        if (ftp().Ftp_Received > (1 << 20))
            Net_LinkAt(1).Busy = 0;
    };
    EXPECT_FALSE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("job.bin"), local));
    EXPECT_LT(ftp().Ftp_Received, size);
    EXPECT_TRUE(localEntries().isEmpty());
    // A store is aborted the same way.
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    ASSERT_TRUE(test::writeFile(local + QStringLiteral("up.bin"), pattern(1 << 20)));
    // 1 MiB in pieces of 512 makes 2048. Busy is cleared at the third, so a count below 1000 shows
    // that the store stopped early and did not run to its end.
    int pieces = 0;
    netLog().hooks.Progress = [&](float, const QString &) {
        if (++pieces == 3)
            Net_LinkAt(1).Busy = 0;
    };
    EXPECT_FALSE(QM_Net_FtpUpload(0, QStringLiteral("up.bin"), local));
    EXPECT_LT(pieces, 1000);
    // The next connect logs in anew and works.
    netLog().hooks.Progress = nullptr;
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    EXPECT_EQ(QM_Net_FtpSize(QStringLiteral("job.bin")), 1);
    // The full 64 MiB again, as reported by the server, and not the partial count of the aborted
    // retrieve.
    EXPECT_EQ(ftp().Ftp_Size, size);
}

// Compares resident memory before and after retrieving 200 MiB, which is 204800 kB. A client that
// kept the whole file would grow by about that much; one that writes pieces to disk stays near its
// starting size.
TEST_F(FtpClient, LargeRetrieveStaysSmallInMemory)
{
    const qint64 size = 200ll << 20;
    {
        QFile f(server + QStringLiteral("large.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    netLog().hooks.Progress = nullptr;
    ASSERT_TRUE(QM_Net_FtpConnect(0));
    // Taken after the login, so what the connection itself allocates is not counted as growth.
    const long before = residentKb();
    // Also catches the -1 of a failed reading, which would make the difference below meaningless.
    ASSERT_GT(before, 0);
    ASSERT_TRUE(QM_NetZTimeClock_FtpGet(0, QStringLiteral("large.bin"), local)) << red.join(QString()).toStdString();
    const long after = residentKb();
    EXPECT_EQ(QFileInfo(local + QStringLiteral("large.bin")).size(), size);
    // Under AddressSanitizer the freed buffers stay resident for a while (its
    // quarantine): still far below the file, which a retrieve held whole
    // would add.
#if defined(__SANITIZE_ADDRESS__)
    const long bound = long(size / 1024 / 2);
#else
    // 20480 kB, a tenth of the file, leaves room for ordinary buffers; the AddressSanitizer branch
    // allows half the file, 102400 kB.
    const long bound = 20 * 1024;
#endif
    EXPECT_LT(after - before, bound) << "resident growth " << (after - before) << " kB";
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpServers, ::testing::Values(Server::Pyftpdlib, Server::Vsftpd),
                         [](const ::testing::TestParamInfo<Server> &i) {
                             // Gives each instance a readable suffix in place of the index 0 or 1,
                             // so one server's tests can be picked by name.
                             return i.param == Server::Vsftpd ? std::string("vsftpd") : std::string("pyftpdlib");
                         });

} // namespace
