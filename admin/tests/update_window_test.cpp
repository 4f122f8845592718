// The update window on a virtual X display, driven as an operator would,
// against a loopback HTTPS server (python3 behind ssl, a certificate made
// here by openssl) that serves files signed by the minisign tool.
#include "admin/install.h"
#include "admin/update_install.h"
#include "admin/updatewin.h"
#include "mainwin/mainwindow.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "mainwin/variant.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qm::admin;
using qm::test::readFile;
using qm::test::waitFor;
using qm::test::writeFile;

namespace {

// Stands in for the desktop's opener of file addresses.
class Opener : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrive. The cases compare the whole list, so a second opening of
    // the same file would fail them too.
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by its name through the meta-object system, so it has to stay a
    // slot called "open" that takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Runs a tool to its end and returns its standard output. A failure is recorded without stopping
// the test, and the caller gets an empty array, so a broken key or signature shows up again in the
// checks that follow.
QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The wait also returns false when the program could not be started. The exit status is asked
    // before the exit code because the code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

// Gives a test its own folder with a site, a download folder, a certificate, two key pairs and a
// running server, and turns the program's outward effects (opening a file, ending the program,
// logging) into lists that can be compared.
class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's state is global, so it is emptied here and again in TearDown; settings
        // left by another test would otherwise decide what the window shows.
        qm::ctx().reset();
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath("site");
        // The closing slash matters: file names are appended directly, as in temp_ +
        // "eqmplay.rar".
        temp_ = dir_.filePath("temp") + "/";
        QDir().mkpath(root_);
        QDir().mkpath(temp_);
        // Qt checks the host name against the certificate, so the alternative name must be the
        // "localhost" used in MakerSite. -nodes leaves the key without a passphrase, which nobody
        // could type for the server.
        run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost", "-keyout", dir_.filePath("key.pem"), "-out",
                        dir_.filePath("cert.pem")});
        const auto certs = QSslCertificate::fromPath(dir_.filePath("cert.pem"));
        ASSERT_EQ(certs.size(), 1);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The certificate signs itself, so TLS connections refuse it unless it is among the known
        // authorities. This changes the default of the whole process and has to happen before the
        // window makes its first connection.
        ssl.addCaCertificates(certs);
        QSslConfiguration::setDefaultConfiguration(ssl);
        // Both pairs are made without a password (-W), so signing needs no prompt. The public key
        // of "maker" goes into the settings; a signature by "stranger" is well formed but belongs
        // to another key.
        for (const char *who : {"maker", "stranger"})
            run("minisign", {"-G", "-W", "-p", dir_.filePath(QString(who) + ".pub"), "-s",
                             dir_.filePath(QString(who) + ".key")});

        // The server's error output goes to the test's own, which leaves standard output to the
        // port line read below.
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(server_);
        server_.start("python3", {QStringLiteral(QM_UPDATE_SERVER_PY), root_, dir_.filePath("cert.pem"),
                                  dir_.filePath("key.pem"), dir_.filePath("requests.log")});
        ASSERT_TRUE(server_.waitForStarted(30000));
        // A started process need not be listening yet. The first line it prints is the port
        // number, and having that line is the sign to go on; text that is no number becomes 0 and
        // fails the check after it.
        ASSERT_TRUE(waitFor([&] { return server_.canReadLine(); }, 30000, 20));
        port_ = server_.readLine().trimmed().toInt();
        ASSERT_GT(port_, 0);

        qm::lang().Sys_LangKey = "01";
        qm::mainwin::startup().Sys_IniPlay = dir_.filePath("qmplay.ini");
        updateWin().Update_Path = temp_;
        Update_DesktopHooks();
        // Set after Update_DesktopHooks, so that these two replacements stay in force whatever it
        // installs. A real end of the program would take the test run with it.
        updateHooks().exitProgram = [this](int cause) { exits_ << cause; };
        updateHooks().log = [this](const QString &line) { log_ << line; };
        // From here openUrl on a file address reaches opener_ and starts no desktop program.
        QDesktopServices::setUrlHandler("file", &opener_, "open");
    }
    // The order counts: the handler is withdrawn while opener_ still exists, and the window goes
    // before the server it talks to and the global state it uses.
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        // The pointer is null when the window has already closed, and deleting null does nothing.
        delete updateWin().window.data();
        server_.kill();
        // Waiting after the kill lets the process end before its QProcess object is destroyed.
        server_.waitForFinished(10000);
        qm::ctx().reset();
    }

    // The key for the UpdateKey setting. A minisign .pub file has a comment on its first line and
    // the key on its second, hence value(1), which gives an empty array if the line is missing.
    QByteArray publicKey(const char *who) const
    {
        return readFile(dir_.filePath(QString(who) + ".pub")).split('\n').value(1).trimmed();
    }
    // Puts the file on the site with its signature by `who` over `signedBytes`.
    void serve(const QString &name, const QByteArray &bytes, const char *who, const QByteArray &trusted,
               const QByteArray &signedBytes)
    {
        // A scratch file outside the site is what gets signed, so the served bytes may differ from
        // the signed ones; that is how a tampered archive is made. The trusted comment passed with
        // -t is covered by the signature as well.
        const QString tmp = dir_.filePath("signing");
        ASSERT_TRUE(writeFile(tmp, signedBytes));
        run("minisign", {"-S", "-s", dir_.filePath(QString(who) + ".key"), "-m", tmp, "-x",
                         root_ + "/" + name + ".minisig", "-t", QString::fromLatin1(trusted)});
        ASSERT_TRUE(writeFile(root_ + "/" + name, bytes));
    }
    // Clicks the real button of a toolbar action, so the click takes the operator's way. The
    // checks end this helper alone and not the calling test, which goes on with a failure already
    // recorded.
    void press(QM_Update &w, int position)
    {
        QToolBar *bar = w.findChild<QToolBar *>();
        ASSERT_NE(bar, nullptr);
        QWidget *button = bar->widgetForAction(w.Toolbar(position));
        ASSERT_NE(button, nullptr);
        // A disabled button would swallow the click, and the test would fail later at a place that
        // does not tell why.
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList tempFiles() const { return QDir(temp_).entryList(QDir::Files); }
    // One entry for a line of the server's log, such as "HEAD /led/tools/eqmplay.rar". The tests
    // look entries up whole, so a change in the log's format breaks them.
    QStringList requests() const
    {
        return QString::fromLatin1(readFile(dir_.filePath("requests.log"))).split('\n', Qt::SkipEmptyParts);
    }

    // Declared first and so destroyed last, after the server process and the opener.
    QTemporaryDir dir_;
    QString root_, temp_;
    QProcess server_;
    int port_ = 0;
    Opener opener_;
    QList<int> exits_;
    QStringList log_;
};

} // namespace

// Takes the window through check, download, signature check and question for each row of the
// table, then compares what was opened, what ended the program, what was logged and which files
// remain.
TEST_F(UpdateWindowTest, SignedArchiveOpenedOnlyOnYesThenTheProgramEnds)
{
    // The site's text offers MarkUpdate=2 while the settings written below hold 1, so there is
    // something newer to fetch.
    const QByteArray text = "[About]\r\nAbout Mark=1\r\neAbout MarkUpdate=2\r\n";
    const QByteArray archive = QByteArray(100 * 1024, 'a');
    // The trusted comment that goes with this text: the archive's name and the marks 1 and 2 from
    // its two lines. The "old archive replayed" row has a valid signature by the maker, but its
    // comment says 1/1.
    const QByteArray offered = "file=eqmplay.rar marks=1/2";
    enum Answer { None, Yes, No };
    struct Case {
        const char *name;
        bool key;              // UpdateKey installed
        const char *signer;    // who signed the archive
        QByteArray trusted;    // its trusted comment
        bool tampered;         // the archive served is not the one signed
        bool cancel;           // the operator cancels the download
        Answer answer;
        int status;            // the status line at the end (0: the window closed)
        bool red, opened;
    } cases[] = {
        {"good", true, "maker", offered, false, false, Yes, 0, false, true},
        {"declined", true, "maker", offered, false, false, No, Update_Text_Declined, false, false},
        {"tampered", true, "maker", offered, true, false, None, Update_Text_Unverified, true, false},
        {"wrong key", true, "stranger", offered, false, false, None, Update_Text_Unverified, true, false},
        {"old archive replayed", true, "maker", "file=eqmplay.rar marks=1/1", false, false, None,
         Update_Text_Unverified, true, false},
        {"cancelled", true, "maker", offered, false, true, None, Update_Text_Aborted, true, false},
        {"none", false, "maker", offered, false, false, None, Update_Text_NoKey, true, false},
    };
    // The rows share one folder, server and set of lists, so what an earlier row left behind is
    // cleared first.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : tempFiles())
            QFile::remove(temp_ + f);
        // Removed so that the row without a key can demand that no request at all was made.
        QFile::remove(dir_.filePath("requests.log"));
        QFile::remove(root_ + "/slow");
        opener_.opened.clear();
        exits_.clear();
        log_.clear();
        // Written before the window opens. Without c.key the UpdateKey line is left out
        // altogether, not left empty.
        ASSERT_TRUE(writeFile(dir_.filePath("qmplay.ini"),
                              "[About]\r\nAbout Mark=1\r\neAbout MarkUpdate=1\r\n[Linux]\r\nMakerSite=https://localhost:"
                                  + QByteArray::number(port_) + "\r\n"
                                  + (c.key ? "UpdateKey=" + publicKey("maker") + "\r\n" : QByteArray())));
        serve("qmplay_update.txt", text, "maker", "file=qmplay_update.txt", text);
        // The tampered archive has one byte more, 102401 against the 102400 that were signed.
        serve("eqmplay.rar", c.tampered ? archive + "!" : archive, c.signer, c.trusted, archive);

        IDD_QM_Update_Show(false);
        // QPointer turns null when the window is destroyed, which the waits on !w below depend on.
        QPointer<QM_Update> w = updateWin().window;
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Update stays off until a check has succeeded.
        EXPECT_FALSE(w->Toolbar(2)->isEnabled());

        press(*w, 1); // Check
        ASSERT_TRUE(waitFor([&] { return !w->busy(); }, 60000, 10));
        // With no key installed the check itself must give up before any network traffic: the
        // status is red, Update stays off and the server's log is empty. The download steps below
        // do not apply, so the row ends here.
        if (!c.key) {
            EXPECT_EQ(w->statusText(), c.status);
            EXPECT_TRUE(w->statusRed());
            EXPECT_FALSE(w->Toolbar(2)->isEnabled());
            EXPECT_TRUE(requests().isEmpty()) << requests().join(' ').toStdString(); // nothing fetched
            EXPECT_TRUE(tempFiles().isEmpty());
            w->close();
            continue;
        }
        ASSERT_TRUE(w->Toolbar(2)->isEnabled()) << w->LabUpdate()->text().toStdString();

        // The flag file is made after the check and before Update is pressed, so it is there for
        // the download and not for the check.
        if (c.cancel)
            ASSERT_TRUE(writeFile(root_ + "/slow", ""));
        press(*w, 2); // Update
        if (c.cancel) {
            // The partial file and the visible bar show that the download has begun. A click on
            // Cancel before that would not try the cancelling of a running transfer.
            ASSERT_TRUE(waitFor([&] { return QFile::exists(temp_ + "eqmplay.rar.part"); }, 30000, 5));
            ASSERT_TRUE(waitFor([&] { return w->LabNet(1)->isVisible(); }, 30000, 5));
            QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(waitFor([&] { return !w->busy(); }, 60000, 10));
        // The question may come a little after the work ends, so it is waited for rather than
        // expected at once.
        if (c.answer != None) {
            ASSERT_TRUE(waitFor([&] { return w->Question() && w->Question()->isVisible(); }, 30000, 10));
            QMessageBox *box = w->Question();
            // No is the default, so a stray Enter does not open the archive.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            QTest::mouseClick(box->button(c.answer == Yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
            // After Yes the window may be gone as well, so w is tested before it is used.
            ASSERT_TRUE(waitFor([&] { return !w || !w->Question(); }, 30000, 10));
        } else {
            // A download that was cancelled or refused must not lead to the question at all.
            EXPECT_FALSE(w->Question());
        }

        // Comparing the whole list proves one opening of exactly this file after Yes, and none in
        // the other rows.
        EXPECT_EQ(opener_.opened,
                  c.opened ? QList<QUrl>{QUrl::fromLocalFile(temp_ + "eqmplay.rar")} : QList<QUrl>{});
        // One request to end the program, with cause 2, and only after Yes.
        EXPECT_EQ(exits_, c.opened ? QList<int>{2} : QList<int>{});
        // No outcome may leave the partial file behind, the cancelled one included.
        EXPECT_FALSE(QFile::exists(temp_ + "eqmplay.rar.part"));
        if (c.opened) {
            EXPECT_TRUE(waitFor([&] { return !w; }, 10000, 10)); // the window unloads
            // The downloaded text is cleaned up, while the archive has to stay, since the opener
            // was just given its address.
            EXPECT_FALSE(QFile::exists(temp_ + "qmplay_update.txt"));
            EXPECT_EQ(readFile(temp_ + "eqmplay.rar"), archive);
            ASSERT_FALSE(log_.isEmpty());
            EXPECT_TRUE(log_.last().contains("eqmplay.rar"));
            continue;
        }
        ASSERT_TRUE(w);
        EXPECT_EQ(w->statusText(), c.status);
        EXPECT_EQ(w->statusRed(), c.red);
        // The status number is also the number of the language text, so the label must show
        // exactly that text.
        EXPECT_EQ(w->LabUpdate()->text(), QM_ProPlay_Lang_Text(c.status));
        // An archive that failed its check is gone with its signature, and the rejection logged.
        const bool rejected = c.status == Update_Text_Unverified;
        // Declining keeps the verified archive. In the other rows that reach this line it was
        // cancelled or refused, and nothing may remain under its final name.
        EXPECT_EQ(QFile::exists(temp_ + "eqmplay.rar"), c.answer == No);
        if (rejected) {
            EXPECT_FALSE(QFile::exists(temp_ + "eqmplay.rar.minisig"));
            // log_ was emptied at the start of the row, so this is one rejection logged once.
            ASSERT_EQ(log_.size(), 1);
            EXPECT_TRUE(log_[0].contains("eqmplay.rar"));
        }
        w->close();
        // The old window has to be gone before the next row opens one, or updateWin().window could
        // still point to it.
        ASSERT_TRUE(waitFor([&] { return !w; }, 10000, 10));
    }
}

// Check asks only the archive's header: its size and date are shown, and
// the body is fetched by Update alone, which must match that size.
TEST_F(UpdateWindowTest, CheckAsksOnlyTheArchiveHeader)
{
    const QByteArray text = "[About]\r\nAbout Mark=1\r\neAbout MarkUpdate=2\r\n";
    const QByteArray archive = QByteArray(100 * 1024, 'a');
    // Given in UTC because the label is compared below with the same moment written in GMT.
    const QDateTime when(QDate(2025, 11, 12), QTime(13, 14, 15), Qt::UTC);
    // The address has a folder, /led/tools/, that the site folder does not have: the archive lies
    // directly in root_.
    const QString head = "HEAD /led/tools/eqmplay.rar", get = "GET /led/tools/eqmplay.rar";
    struct Case {
        const char *name;
        bool served;           // the archive is on the site
        const char *length;    // what HEAD sends as Content-Length (nullptr: the true length)
        int status;            // the status line after the check
        bool red, box, update; // red line, error box, Update enabled
    } cases[] = {
        {"good", true, nullptr, Update_Text_Checking, false, false, true},
        {"no length", true, "", Update_Text_NoLength, true, true, false},
        {"not a number", true, "12a", Update_Text_NoLength, true, true, false},
        {"negative", true, "-5", Update_Text_NoLength, true, true, false},
        {"larger than allowed", true, "999999999999", Update_Text_TooLarge, true, false, false},
        {"missing", false, nullptr, Update_Text_NotFound, true, false, false},
    };
    QStringList boxes;
    // Collects message boxes as text, title and style joined by bars. A box really shown would
    // wait for an answer that nobody gives.
    qm::msgBox().show = [&](const QString &t, const QString &title, int32_t style) {
        boxes << QString("%1|%2|%3").arg(t, title).arg(style);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &f : tempFiles())
            QFile::remove(temp_ + f);
        // A headlength file from an earlier row would falsify the next size, and a remaining
        // archive would spoil the "missing" row.
        for (const char *f :
             {"requests.log", "site/headlength", "site/eqmplay.rar", "site/eqmplay.rar.minisig"})
            QFile::remove(dir_.filePath(f));
        boxes.clear();
        ASSERT_TRUE(writeFile(
            dir_.filePath("qmplay.ini"),
            "[About]\r\nAbout Mark=1\r\neAbout MarkUpdate=1\r\n[Linux]\r\nMakerSite=https://localhost:" +
                QByteArray::number(port_) + "\r\nUpdateKey=" + publicKey("maker") + "\r\n"));
        serve("qmplay_update.txt", text, "maker", "file=qmplay_update.txt", text);
        if (c.served) {
            serve("eqmplay.rar", archive, "maker", "file=eqmplay.rar marks=1/2", archive);
            // The time is set after serve has written the file, as writing would change it.
            // ReadWrite opens without emptying the file; WriteOnly would truncate it.
            QFile f(root_ + "/eqmplay.rar");
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        // Tests the pointer and not the text: "" is a real value and writes an empty file for the
        // "no length" row, while nullptr writes none.
        if (c.length)
            ASSERT_TRUE(writeFile(root_ + "/headlength", c.length));

        IDD_QM_Update_Show(false);
        QPointer<QM_Update> w = updateWin().window;
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        press(*w, 1); // Check
        ASSERT_TRUE(waitFor([&] { return !w->busy(); }, 60000, 10));

        EXPECT_EQ(w->statusText(), c.status) << w->LabUpdate()->text().toStdString();
        EXPECT_EQ(w->statusRed(), c.red);
        EXPECT_EQ(w->Toolbar(2)->isEnabled(), c.update);
        // The box belongs to an unusable length alone; a size above the limit or a missing archive
        // is told in the red status line.
        EXPECT_EQ(boxes, c.box ? QStringList{QM_ProPlay_Lang_Text(Update_Text_NoLength) + "|" +
                                             QM_ProPlay_Lang_Text(1) + "|48"}
                               : QStringList{});
        // The header is asked for in all the rows, even where the archive is missing, and the body
        // in none of them.
        EXPECT_TRUE(requests().contains(head)) << requests().join(' ').toStdString();
        EXPECT_FALSE(requests().contains(get)) << "the check downloaded the archive";
        EXPECT_FALSE(tempFiles().contains("eqmplay.rar"));
        EXPECT_FALSE(tempFiles().contains("eqmplay.rar.part"));
        if (!c.update) {
            w->close();
            ASSERT_TRUE(waitFor([&] { return !w; }, 10000, 10));
            continue;
        }
        // 102400 bytes divided by 1048576 is 0.098, shown with two places as 0.10.
        EXPECT_EQ(w->LabNet(0)->text(), "eqmplay.rar (0.10 MB) ");
        EXPECT_TRUE(w->LabNet(1)->isVisible()); // a full bar
        EXPECT_EQ(w->LabNet(1)->width(), w->LabNet(0)->width());
        EXPECT_EQ(w->LabNet(2)->text(), QM_ProPlay_Lang_Text(1788) + "Wed, 12 Nov 2025 13:14:15 GMT");

        // The archive grew on the site after the check: Update refuses it.
        serve("eqmplay.rar", archive + "more", "maker", "file=eqmplay.rar marks=1/2", archive + "more");
        // The archive now has 102404 bytes against the 102400 seen by the check. It was signed
        // anew by the right key, so the signature is good and the changed size is the one reason
        // to refuse it.
        press(*w, 2);
        ASSERT_TRUE(waitFor([&] { return !w->busy(); }, 60000, 10));
        // The GET is in the log, so the refusal came from the download and not from a repeated
        // header request.
        EXPECT_TRUE(requests().contains(get));
        EXPECT_EQ(w->statusText(), Update_Text_BadLength);
        EXPECT_TRUE(w->statusRed());
        EXPECT_FALSE(w->Question());
        EXPECT_FALSE(QFile::exists(temp_ + "eqmplay.rar"));
        EXPECT_FALSE(QFile::exists(temp_ + "eqmplay.rar.part"));
        EXPECT_TRUE(opener_.opened.isEmpty());
        w->close();
        ASSERT_TRUE(waitFor([&] { return !w; }, 10000, 10));
    }
}

TEST_F(UpdateWindowTest, TabsVariantsAndTheAdvertisingWindow)
{
    ASSERT_TRUE(writeFile(dir_.filePath("qmplay.ini"),
                          "[Linux]\r\nMakerSite=https://localhost:" + QByteArray::number(port_) + "\r\n"));
    QList<QUrl> pages;
    // Replaces the page loader by a record of the addresses and reports the result at once. A web
    // address containing "say2" fails; local files succeed whatever their name, so the fallback
    // page counts as loaded.
    updateWin().pages.Page_Go = [&](QWidget *, const QUrl &url, std::function<void(bool)> done) {
        pages << url;
        if (done)
            done(url.scheme() != "https" || !url.path().contains("say2")); // page 2 does not load
    };

    // The four settings are assigned anew for each row, so none carries over. The first tab is
    // left out of the expectations; tabs12 stands for tabs 1 and 2 together.
    struct Case {
        const char *name;
        int variant, flag5, noSite, flag6;
        bool check, visit, tabs12, opens;
    } cases[] = {
        {"plain", 0, 0, 0, 0, true, true, true, true},
        {"variant 3: no check", 3, 0, 0, 0, false, true, true, true},
        {"maker's pages hidden", 0, 1, 0, 0, true, false, false, true},
        {"no site", 0, 0, 1, 0, true, false, false, true},
        {"update hidden", 0, 0, 0, 1, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qm::sys().Sys_Variant = c.variant;
        auto &v = qm::mainwin::variant();
        v.Sys_VariantFlags[5] = int16_t(c.flag5);
        v.Sys_VariantFlags[6] = int16_t(c.flag6);
        v.Sys_NoWebLink = int16_t(c.noSite);
        pages.clear();
        IDD_QM_Update_Show(true);
        QPointer<QM_Update> w = updateWin().window;
        // With the update hidden the call must make no window. The wait at the end of the previous
        // row ensures that an old one is not taken for it.
        EXPECT_EQ(bool(w), c.opens);
        if (!w)
            continue;
        EXPECT_EQ(w->Toolbar(1)->isEnabled(), c.check);
        EXPECT_EQ(w->Toolbar(4)->isEnabled(), c.visit);
        EXPECT_EQ(w->SSTabMode()->isTabEnabled(1), c.tabs12);
        EXPECT_EQ(w->SSTabMode()->isTabEnabled(2), c.tabs12);
        // The first page a second after the window opens.
        ASSERT_TRUE(waitFor([&] { return pages.size() >= 2; }, 5000, 10));
        EXPECT_EQ(pages.last().path(), "/update/qmplay_update1.htm");
        w->close();
        ASSERT_TRUE(waitFor([&] { return !w; }, 10000, 10));
    }
    // The flags return to their defaults, so the last row's hidden update does not reach the
    // advertising part.
    qm::mainwin::variant() = {};

    // The advertising page follows the cycle 1, 2, 3, 1; page 2 fails and
    // gives way to the local page.
    struct Next {
        // With 0 the number in random picks the page. The rows fit twice the number, rounded half
        // to even, plus 1: 0.25 gives 0.5, then 0, page 1; 0.75 gives 1.5, then 2, page 3. From
        // pages 1 to 3 the next follows in turn whatever random is.
        int current;
        double random;
        int want;
    } next[] = {{0, 0.0, 1}, {0, 0.25, 1}, {0, 0.26, 2}, {0, 0.75, 3}, {0, 0.76, 3}, {0, 1.0, 3},
                {1, 0.9, 2}, {2, 0.0, 3}, {3, 0.0, 1}};
    for (const Next &n : next)
        EXPECT_EQ(Update_DemoNext(n.current, n.random), n.want) << n.current << " " << n.random;

    qm::sys().Sys_Variant = 0;
    QM_UpdateDemo_Show();
    EXPECT_FALSE(updateWin().demo); // only customer variant 2
    qm::sys().Sys_Variant = 2;
    // Page 1 as the last one shown makes page 2 the next, the one the loader above refuses.
    updateWin().Demo_PageNo = 1;
    pages.clear();
    QM_UpdateDemo_Show();
    QPointer<QM_UpdateDemo> demo = updateWin().demo;
    ASSERT_TRUE(demo);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(demo));
    // Two loads: the refused web page, then the local one in its place.
    ASSERT_TRUE(waitFor([&] { return pages.size() == 2; }, 5000, 10));
    EXPECT_EQ(pages[0].path(), "/update/qmplay_say2.htm");
    EXPECT_TRUE(pages[1].isLocalFile());
    EXPECT_TRUE(pages[1].toLocalFile().endsWith("demo/qmplay_say1.htm"));
    EXPECT_EQ(demo->x(), 0);
    EXPECT_TRUE(demo->windowFlags() & Qt::WindowStaysOnTopHint);
    demo->close();
    qm::sys().Sys_Variant = 0;
}

// The main window's help menu opens the update window modally, its status
// panel 4 without waiting; in customer variant 2 panel 5 and the first
// system tick open the advertising window.
TEST_F(UpdateWindowTest, MainWindowOpensThem)
{
    ASSERT_TRUE(writeFile(dir_.filePath("qmplay.ini"), "[Linux]\r\n"));
    auto mdi = std::make_unique<QM__MDI>();
    mdi->Hooks_Install();
    Admin_Install(*mdi);
    mdi->show();

    // The call has to return although the window is modal; one that ran its own event loop here
    // would hang the test.
    mdi->I_HELP_Click(5);
    QPointer<QM_Update> w = updateWin().window;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    w->close();
    // Waiting until it is gone makes sure that the window found next is a new one and not this
    // modal one.
    ASSERT_TRUE(waitFor([&] { return !w; }, 10000, 10));

    // The handler is called without a pointer over the status bar, so the panel under the pointer
    // is set by hand.
    qm::mainwin::view().Status_HotPanel = 4;
    mdi->StatusBarList_PanelClick(4);
    w = updateWin().window;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    w->close();
    ASSERT_TRUE(waitFor([&] { return !w; }, 10000, 10));

    qm::sys().Sys_Variant = 2;
    qm::mainwin::view().Status_HotPanel = 5;
    mdi->StatusBarList_PanelClick(5);
    QPointer<QM_UpdateDemo> demo = updateWin().demo;
    ASSERT_TRUE(demo);
    demo->close();
    ASSERT_TRUE(waitFor([&] { return !demo; }, 10000, 10));
    // Checked first, so that a hook nobody installed ends the test here instead of being called
    // empty.
    ASSERT_TRUE(qm::mainwin::timerHooks().Demo_Show);
    qm::mainwin::timerHooks().Demo_Show();
    EXPECT_TRUE(updateWin().demo);
    // Deleted directly, which needs no event loop, so the window is gone before the main window
    // is.
    delete updateWin().demo.data();
    qm::sys().Sys_Variant = 0;
    mdi.reset();
}

TEST(UpdateWindowTexts, ProgressText)
{
    struct Case {
        // Both amounts are bytes, and a megabyte is 1048576 of them: 3145728 of 12582912 reads
        // 3.00/12.00 MB and 25%. The last row tries the thousands comma, and there a hundred times
        // the byte count no longer fits 32 bits.
        qint64 received, total;
        const char *want;
    } cases[] = {
        {3 * 1048576, 12 * 1048576, "qmplay.rar ( 3.00/12.00 MB) 25%"},
        {0, 1048576, "qmplay.rar ( 0.00/1.00 MB) 0%"},
        {qint64(1500) * 1048576, qint64(1500) * 1048576, "qmplay.rar ( 1,500.00/1,500.00 MB) 100%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Update_ProgressText("qmplay.rar", c.received, c.total), QString::fromLatin1(c.want));
}

#include "update_window_test.moc"
