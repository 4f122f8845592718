// Downloads from a loopback HTTPS server (python3 behind ssl, a certificate
// made here by openssl and trusted only by the test's own configuration).
#include "admin/update.h"
#include "admin/tests/update_signer.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace qm::admin;
using qm::admin::test::Signer;
using qm::test::readFile;
using qm::test::waitFor;
using qm::test::writeFile;

namespace {

// Each test gets its own directory, certificate and server process, so a file served in one test
// cannot show up in another.
class UpdateFetchTest : public ::testing::Test {
protected:
    // The order matters: the certificate must exist before it can be loaded into config_ and
    // handed to the server, and the port is known only once the server runs. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath("site");
        temp_ = dir_.filePath("temp");
        QDir().mkpath(root_);
        QProcess ssl;
        // The host name in the URL is checked against subjectAltName, so it has to be the
        // "localhost" used in site_. With -nodes the key is stored without a passphrase and the
        // server can load it unattended.
        ssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                              "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
                              dir_.filePath("key.pem"), "-out", dir_.filePath("cert.pem")});
        ASSERT_TRUE(ssl.waitForFinished(60000));
        ASSERT_EQ(ssl.exitCode(), 0) << ssl.readAllStandardError().toStdString();
        const auto certs = QSslCertificate::fromPath(dir_.filePath("cert.pem"));
        ASSERT_EQ(certs.size(), 1);
        // Works on a copy of the default configuration and replaces its CA list, so this one
        // self-signed certificate is accepted and the process-wide default stays as it was.
        config_ = QSslConfiguration::defaultConfiguration();
        config_.setCaCertificates(certs);

        // Error output goes straight to the test's own, which leaves standard output to carry the
        // port line read below.
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(server_);
        server_.start("python3", {QStringLiteral(QM_UPDATE_SERVER_PY), root_, dir_.filePath("cert.pem"),
                                  dir_.filePath("key.pem")});
        ASSERT_TRUE(server_.waitForStarted(30000));
        // A started process is not yet a listening server. The wait is for a complete first line,
        // which holds the port number; text that is not a number would read as 0 and fail the
        // check after it.
        ASSERT_TRUE(waitFor([&] { return server_.canReadLine(); }, 30000, 20));
        const int port = server_.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        // The site passes the same check as a configured one, which also shows that a host with a
        // port is accepted. An empty URL would mean it was refused.
        site_ = Update_SiteChecked(QStringLiteral("https://localhost:%1").arg(port));
        ASSERT_FALSE(site_.isEmpty());
    }
    void TearDown() override
    {
        server_.kill();
        server_.waitForFinished(10000);
    }

    // Runs one download to its end and returns what UpdateFetch reported. After a timeout the
    // expectation fails and a default result comes back, so the caller can go on.
    UpdateFetchResult fetch(const QUrl &url, const QString &name, qint64 max, bool trusted = true,
                            bool cancelMidway = false)
    {
        QNetworkAccessManager nam;
        UpdateFetch f(nam);
        // Without config_ the default CA list applies, which does not know the test certificate,
        // and the handshake fails.
        if (trusted)
            f.setSslConfiguration(config_);
        // Empty until finished arrives, which keeps "still running" apart from "finished and
        // failed".
        std::optional<UpdateFetchResult> result;
        QObject::connect(&f, &UpdateFetch::finished, [&](const UpdateFetchResult &r) { result = r; });
        qint64 seen = 0;
        QObject::connect(&f, &UpdateFetch::progress, [&](qint64 got, qint64) { seen = got; });
        f.start(url, temp_, name, max);
        // Waits for the first received bytes, so that the cancel hits a running transfer with its
        // part file on disk. An early end also stops the wait. The cancelled download must still
        // report finished, which the next wait relies on.
        if (cancelMidway) {
            EXPECT_TRUE(waitFor([&] { return seen > 0 || result.has_value(); }, 60000, 10));
            EXPECT_TRUE(QFile::exists(Update_PartPath(temp_, name)));
            f.cancel();
        }
        EXPECT_TRUE(waitFor([&] { return result.has_value(); }, 120000, 10)) << name.toStdString();
        return result.value_or(UpdateFetchResult{});
    }
    // Replaces the whole path, so the server's special paths such as /fail can be reached, which
    // Update_FileUrl would put under /led/tools/.
    QUrl at(const QString &path) const
    {
        QUrl u = site_;
        u.setPath(path);
        return u;
    }

    // Declared first and so destroyed last, after the server process that uses files in this
    // directory.
    QTemporaryDir dir_;
    QString root_, temp_;
    QSslConfiguration config_;
    QProcess server_;
    QUrl site_;
};

} // namespace

TEST_F(UpdateFetchTest, StatusLengthCancelAndTrust)
{
    const QByteArray body = QByteArray(300000, 'q');
    ASSERT_TRUE(writeFile(root_ + "/eqmplay.rar", body));

    // text is 0 on success, otherwise the number of the message expected. A refused certificate
    // and a redirect share the server error text. The "too large" case fetches the same 300000
    // bytes as "good" but allows 1000.
    struct Case {
        const char *name;
        QString path;
        qint64 max;
        bool trusted, cancel, ok;
        int text;
    } cases[] = {
        {"good", "/led/tools/eqmplay.rar", Update_MaxArchiveBytes, true, false, true, 0},
        {"not found", "/led/tools/none.rar", Update_MaxArchiveBytes, true, false, false, Update_Text_NotFound},
        {"server error", "/fail", Update_MaxArchiveBytes, true, false, false, Update_Text_ServerError},
        {"redirect not followed", "/moved", Update_MaxArchiveBytes, true, false, false, Update_Text_ServerError},
        {"short body", "/short/eqmplay.rar", Update_MaxArchiveBytes, true, false, false, Update_Text_BadLength},
        {"too large", "/led/tools/eqmplay.rar", 1000, true, false, false, Update_Text_TooLarge},
        {"untrusted certificate", "/led/tools/eqmplay.rar", Update_MaxArchiveBytes, false, false, false,
         Update_Text_ServerError},
        {"cancelled", "/slow/eqmplay.rar", Update_MaxArchiveBytes, true, true, false, Update_Text_Aborted},
    };
    for (const Case &c : cases) {
        // The "good" case leaves its file behind; without this the failing cases after it would
        // find a finished file.
        QFile::remove(Update_FinalPath(temp_, "eqmplay.rar"));
        const UpdateFetchResult r = fetch(at(c.path), "eqmplay.rar", c.max, c.trusted, c.cancel);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        // The part file must be gone whatever the outcome, and the final name may exist only after
        // a complete download.
        EXPECT_FALSE(QFile::exists(Update_PartPath(temp_, "eqmplay.rar"))) << c.name;
        EXPECT_EQ(QFile::exists(Update_FinalPath(temp_, "eqmplay.rar")), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(readFile(Update_FinalPath(temp_, "eqmplay.rar")), body) << c.name;
        }
    }
}

// The whole check over the server: the update text and the archive, each with
// its signature file, fetched and verified.
TEST_F(UpdateFetchTest, SignedFilesOverHttps)
{
    // The stranger's signatures are well formed, but made with a key other than the one in the
    // settings.
    const Signer maker('M'), stranger('S');
    UpdateSettings s;
    s.key = maker.publicKey();
    s.site = site_;
    // Marks are compared as mark, then update mark: the text offers 1/2 against the installed 1/1,
    // so it counts as newer.
    s.installed = {1, 1};
    const QByteArray text = "[About]\r\nAbout Mark=1\r\neAbout MarkUpdate=2\r\n";
    const QByteArray archive = QByteArray(200000, 'a');
    // The signed comment ties the archive to its name and marks. That is why the replay case
    // fails: its signature fits the bytes but says 1/1 where the text offered 1/2.
    const QByteArray good = maker.sign(archive, "file=eqmplay.rar marks=1/2");

    struct Case {
        const char *name;
        QByteArray archive, sig; // empty sig: none served
        UpdateStep want;
    } cases[] = {
        {"good", archive, good, UpdateStep::Ask},
        {"tampered", archive + "!", good, UpdateStep::Unverified},
        {"wrong key", archive, stranger.sign(archive, "file=eqmplay.rar marks=1/2"), UpdateStep::Unverified},
        {"old archive replayed", archive, maker.sign(archive, "file=eqmplay.rar marks=1/1"),
         UpdateStep::Unverified},
        {"none", archive, QByteArray(), UpdateStep::Unverified},
    };
    ASSERT_TRUE(writeFile(root_ + "/qmplay_update.txt", text));
    // The text and its signature are the same for all cases, so the first decision is Ask each
    // time and the outcome depends on the archive alone.
    ASSERT_TRUE(writeFile(root_ + "/qmplay_update.txt.minisig", maker.sign(text, "file=qmplay_update.txt")));
    for (const Case &c : cases) {
        ASSERT_TRUE(writeFile(root_ + "/eqmplay.rar", c.archive));
        // Removes the signature of the case before, or the "none" case would be served one.
        QFile::remove(root_ + "/eqmplay.rar.minisig");
        if (!c.sig.isEmpty()) {
            ASSERT_TRUE(writeFile(root_ + "/eqmplay.rar.minisig", c.sig));
        }

        const QString t = Update_TextName();
        ASSERT_TRUE(fetch(Update_FileUrl(site_, t), t, Update_MaxTextBytes).ok) << c.name;
        ASSERT_TRUE(fetch(Update_FileUrl(site_, t + ".minisig"), t + ".minisig", Minisign_MaxSigBytes).ok);
        const UpdateDecision d = Update_DecideText(s, readFile(Update_FinalPath(temp_, t)),
                                                   readFile(Update_FinalPath(temp_, t + ".minisig")), "01");
        // Has to hold before going on, because the offered marks in d feed the archive decision.
        ASSERT_EQ(d.step, UpdateStep::Ask) << c.name;

        const QString a = Update_ArchiveName("01", 0);
        EXPECT_TRUE(fetch(Update_FileUrl(site_, a), a, Update_MaxArchiveBytes).ok) << c.name;
        const UpdateFetchResult sigFetch = fetch(Update_FileUrl(site_, a + ".minisig"), a + ".minisig",
                                                 Minisign_MaxSigBytes);
        // A signature that is not served makes its download fail. The archive decision then gets
        // empty bytes and must answer Unverified.
        EXPECT_EQ(sigFetch.ok, !c.sig.isEmpty()) << c.name;
        const UpdateDecision ad
            = Update_DecideArchive(s, d.offered, a, readFile(Update_FinalPath(temp_, a)),
                                   sigFetch.ok ? readFile(Update_FinalPath(temp_, a + ".minisig")) : QByteArray());
        EXPECT_EQ(ad.step, c.want) << c.name;
        QFile::remove(Update_FinalPath(temp_, a + ".minisig"));
    }
}
