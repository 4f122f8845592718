// The word processor's script on a real headless LibreOffice: the pages it
// sets, read back from PDF exports. Each test has its own profile folder
// and pipe, and ends the LibreOffice it ran.

#include "mainwin/office.h"

#include "platform/process.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualdisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace qm;
using namespace qm::mainwin;

namespace {

constexpr double PtPerCm = 72.0 / 2.54;

// The first page's size in points from its MediaBox.
std::optional<QSizeF> pdfPageSize(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromLatin1(f.readAll());
    static const QRegularExpression box(
        QStringLiteral(R"(/MediaBox\s*\[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\])"));
    const QRegularExpressionMatch m = box.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                  m.captured(4).toDouble() - m.captured(2).toDouble());
}

bool alive(int64_t pid)
{
    return pid > 0 && process::startTimeOf(pid) != 0;
}

bool waitGone(int64_t pid, int ms)
{
    QElapsedTimer t;
    t.start();
    while (alive(pid) && t.elapsed() < ms)
        QThread::msleep(50);
    return !alive(pid);
}

class OfficeReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // What the set-up installs: LibreOffice's writer and python3-uno.
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            << "soffice is missing (libreoffice-writer)";
        ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral("-c"), QStringLiteral("import uno")}),
                  0)
            << "/usr/bin/python3 cannot import uno (python3-uno)";
        ASSERT_TRUE(QFileInfo(QStringLiteral(QM_WORDPAGE_SCRIPT)).isFile())
            << "the script beside the programs";
        OfficeState &o = office();
        o.Script = QStringLiteral(QM_WORDPAGE_SCRIPT);
        o.ProfileDir = dir.filePath(QStringLiteral("profile"));
        o.PipeName = QStringLiteral("qm_office_test_%1").arg(QCoreApplication::applicationPid());
        o.Headless = true;
        o.TimeoutMs = 240000;
    }
    void TearDown() override
    {
        // The LibreOffice of this test: started by this run, or by the script.
        for (int64_t pid : ours) {
            if (!alive(pid))
                continue;
            if (!process::terminateStarted(pid))
                ::kill(pid_t(pid), SIGTERM);
            if (!waitGone(pid, 30000))
                ::kill(pid_t(pid), SIGKILL);
        }
    }

    OfficeRun word(const QString &path, const WordPage &page, const QString &pdf)
    {
        const OfficeRun r =
            Office_RunScript(Office_WordCommand(path, page, QStringLiteral("Liberation Sans"), pdf));
        if (r.startedPid > 0)
            ours.push_back(r.startedPid);
        return r;
    }
    // The test's helper script with args; its exit status.
    int helper(const QStringList &args, QString *out = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(QM_OFFICE_TEST_SCRIPTS "/make_docx.py"),
                            "--pipe=" + Office_PipeName()} +
                    args);
        EXPECT_TRUE(p.waitForFinished(240000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return p.exitCode();
    }
    // LibreOffice of the test's profile and pipe, started by the test itself
    // and answering.
    int64_t startForeign()
    {
        QStringList c = Office_Command(ExtEditor::Word, QString());
        c.removeLast(); // no document
        c << QStringLiteral("--nodefault");
        QDir().mkpath(Office_ProfileDir());
        // LibreOffice can fail its own first start of a new profile on a
        // loaded machine (an uncaught exception while it starts up): one
        // that died before it answered is started once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int64_t pid = process::start(c.value(0), c.mid(1));
            if (pid <= 0)
                return 0;
            ours.push_back(pid);
            if (answers())
                return pid;
            if (alive(pid))
                return 0;
        }
        return 0;
    }
    // Whether the LibreOffice of the test's pipe answers (the script waits).
    bool answers()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(QM_OFFICE_TEST_SCRIPTS "/make_docx.py"), "--pipe=" + Office_PipeName(),
                            QStringLiteral("--wait")});
        return p.waitForFinished(240000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString makeDocx(const QString &name, int width, int height)
    {
        const QString out = dir.filePath(name);
        helper({"--out=" + out, QStringLiteral("--width=%1").arg(width),
                QStringLiteral("--height=%1").arg(height)});
        EXPECT_TRUE(QFileInfo(out).isFile());
        return out;
    }

    QTemporaryDir dir;
    std::vector<int64_t> ours;
};

#define EXPECT_PAGE(pdf, wPt, hPt)                                                                           \
    do {                                                                                                     \
        const std::optional<QSizeF> size = pdfPageSize(pdf);                                                 \
        ASSERT_TRUE(size.has_value()) << "no MediaBox in " << (pdf).toStdString();                           \
        EXPECT_NEAR(size->width(), (wPt), 0.1);                                                              \
        EXPECT_NEAR(size->height(), (hPt), 0.1);                                                             \
    } while (0)

} // namespace

TEST_F(OfficeReal, ANewDocumentTakesTheWindowsPage)
{
    // 320 x 96 pixels: 240 x 72 points, landscape, no margins.
    const QString pdf = dir.filePath(QStringLiteral("new.pdf"));
    const OfficeRun r = word(QString(), MyWord_Page(320, 96, QString(), true), pdf);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GT(r.startedPid, 0) << "none was running: the script started one";
    EXPECT_PAGE(pdf, 240.0, 72.0);
    // Landscape, no margins, the red 12-point font at the cursor.
    EXPECT_EQ(r.page, QStringLiteral("8467 2540 1 0 FF0000 12 Liberation Sans"));

    // The second call finds it running; 5 pixels high: the least height.
    const QString low = dir.filePath(QStringLiteral("low.pdf"));
    const OfficeRun r2 = word(QString(), MyWord_Page(320, 5, QString(), true), low);
    ASSERT_TRUE(r2.ok) << r2.error.toStdString();
    EXPECT_EQ(r2.startedPid, 0);
    EXPECT_TRUE(alive(r.startedPid));
    EXPECT_PAGE(low, 240.0, 0.26 * PtPerCm);
}

TEST_F(OfficeReal, AnExistingDocumentTakesTheWindowsHeight)
{
    ASSERT_GT(startForeign(), 0);
    // A portrait page of 150 x 200 mm, written as .docx by the same LibreOffice.
    const QString docx = makeDocx(QStringLiteral("existing one.docx"), 15000, 20000);
    const QByteArray before = test::readFile(docx);
    ASSERT_FALSE(before.isEmpty());

    // The width switch off: its width stays, the height is the window's.
    const QString pdf = dir.filePath(QStringLiteral("height.pdf"));
    const OfficeRun r = word(docx, MyWord_Page(320, 96, QString(), false), pdf);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.startedPid, 0);
    EXPECT_PAGE(pdf, 15.0 * PtPerCm, 72.0);
    EXPECT_TRUE(r.page.startsWith(QStringLiteral("15000 2540 0 ")))
        << r.page.toStdString() << ": its own margins";
    EXPECT_TRUE(r.page.endsWith(QStringLiteral(" FF0000 12 Liberation Sans"))) << r.page.toStdString();

    // The switch on (column 51 "1"): the width too.
    QString info(200, u' ');
    info[50] = u'1';
    const QString both = dir.filePath(QStringLiteral("both.pdf"));
    const OfficeRun r2 = word(docx, MyWord_Page(320, 96, info, false), both);
    ASSERT_TRUE(r2.ok) << r2.error.toStdString();
    EXPECT_PAGE(both, 240.0, 72.0);

    // The item's file is the user's to save: unchanged.
    EXPECT_EQ(test::readFile(docx), before);

    // Left open for the user, marked as saved; opened again while it holds
    // changes of the user's, it keeps their mark.
    const OfficeRun open = word(docx, MyWord_Page(320, 96, QString(), false), QString());
    ASSERT_TRUE(open.ok) << open.error.toStdString();
    QString modified;
    helper({"--modified=" + docx}, &modified);
    EXPECT_EQ(modified, QStringLiteral("0"));
    helper({"--touch=" + docx});
    const OfficeRun again = word(docx, MyWord_Page(320, 48, QString(), false), QString());
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_TRUE(again.page.startsWith(QStringLiteral("15000 1270 "))) << again.page.toStdString();
    helper({"--modified=" + docx}, &modified);
    EXPECT_EQ(modified, QStringLiteral("1")) << "the user's changes still ask to be saved";
    EXPECT_EQ(test::readFile(docx), before);
}

TEST_F(OfficeReal, AFailedCallEndsOnlyALibreOfficeItStarted)
{
    // Running already (not started by the script): a failed call leaves it,
    // and it serves the next call.
    const int64_t foreign = startForeign();
    ASSERT_GT(foreign, 0);
    const OfficeRun bad =
        word(dir.filePath(QStringLiteral("gone.docx")), MyWord_Page(320, 96, QString(), false), QString());
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.error.contains(QStringLiteral("gone.docx"))) << bad.error.toStdString();
    EXPECT_EQ(bad.startedPid, 0);
    EXPECT_TRUE(alive(foreign));
    const QString pdf = dir.filePath(QStringLiteral("after.pdf"));
    const OfficeRun good = word(QString(), MyWord_Page(320, 96, QString(), true), pdf);
    ASSERT_TRUE(good.ok) << good.error.toStdString();
    EXPECT_EQ(good.startedPid, 0);
    EXPECT_PAGE(pdf, 240.0, 72.0);
    EXPECT_TRUE(alive(foreign));

    // None running on another profile and pipe: the script starts one, and
    // ends it when the call fails.
    office().ProfileDir = dir.filePath(QStringLiteral("profile two"));
    office().PipeName += QStringLiteral("_two");
    const OfficeRun own =
        word(dir.filePath(QStringLiteral("gone.docx")), MyWord_Page(320, 96, QString(), false), QString());
    EXPECT_FALSE(own.ok);
    ASSERT_GT(own.startedPid, 0);
    EXPECT_TRUE(waitGone(own.startedPid, 60000)) << "the LibreOffice the failed call started is ended";
    EXPECT_TRUE(alive(foreign));
}

// The editor's office entries (not headless, as the program runs them) on a
// virtual display: the document opens in a LibreOffice window the user sees.
TEST_F(OfficeReal, TheEntriesOpenTheDocumentInALibreOfficeWindow)
{
    test::VirtualDisplay x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", x.display().toLocal8Bit()); // for the programs the entries start
    office().Headless = false;
    const QString docx = dir.filePath(QStringLiteral("shown.docx"));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"),
                           QStringLiteral("import docx, sys; d = docx.Document(); d.add_paragraph('shown'); "
                                          "d.save(sys.argv[1])"),
                           docx}),
        0);
    Office_Open(ExtEditor::Word, docx);
    auto windows = [&] {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        p.start(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("shown\\.docx.*LibreOffice")});
        p.waitForFinished(10000);
        return QString::fromLatin1(p.readAllStandardOutput());
    };
    QElapsedTimer t;
    t.start();
    // LibreOffice's first start with a fresh profile takes minutes on a
    // loaded machine.
    while (windows().trimmed().isEmpty() && t.elapsed() < 180000)
        QThread::msleep(200);
    EXPECT_FALSE(windows().trimmed().isEmpty()) << "no LibreOffice window shows the document";
    // The LibreOffice of the test's profile ends with it.
    const QByteArray profile = Office_ProfileDir().toLocal8Bit();
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(name));
        if (name.toLongLong() > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(profile))
            ours.push_back(name.toLongLong());
    }
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
}
