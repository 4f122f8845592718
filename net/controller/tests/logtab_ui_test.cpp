// The log tab on a real controller window: the link's lines in the live log,
// the tool bar's clear, open, save, print (into a PDF read back by
// pdftotext), copy and run log, and the information box's right-button menu.
#include "net/controller/logtab.h"
#include "net/controller/logtab_ui.h"

#include "mainwin/startup.h"
#include "net/controller/ctlstate.h"
#include "net/controller/netwin.h"
#include "net/link/netlog.h"
#include "platform/codepage.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <deque>

using namespace qm::netctl;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// Builds a new controller window for each test and puts queues in place of the file dialog and the
// message box, so nothing waits for a user. A test fills `answers`, presses a button by its
// number, then reads `asked` and `messages`.
class LogTabView : public ::testing::Test {
protected:
    // Work mode, paths, log name and hooks are set first and the window is made last, so its
    // constructor already finds them in place.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qm::sys().Sys_WorkMode = 4;
        qm::mainwin::startup().Sys_AppPath = dir.path() + u("/");
        netCtl().Net_LogName = u("qmnet20261228");
        LogTabHooks &h = logTab().hooks;
        // Each call is recorded before it is answered, so a cancelled dialog counts in `asked`
        // too. An empty queue gives an empty string, which stands for cancel; a test that expects
        // a file must therefore queue one answer for each dialog.
        h.File_Dialog = [this](bool save, const QString &title, const QString &, const QString &, const QString &name) {
            asked.push_back({save, title, name});
            if (answers.empty())
                return QString();
            const QString a = answers.front();
            answers.pop_front();
            return a;
        };
        h.Message = [this](const QString &t) { messages << t; };
        w = std::make_unique<QM_ZNet>();
    }
    // The window goes here, while the queues still exist. Left to the destructor, the members
    // declared after `w`, which the hooks write to, would be gone before it.
    void TearDown() override { w.reset(); }

    void press(int n) { w->ToolbarLog_Button[size_t(n)]->trigger(); }
    // Goes in through Net_Info, the link's own way of reporting, so the tests cover the path from
    // the link to the live log as well as the box.
    void line(int16_t colour, const char *text) { qm::net::Net_Info(0, colour, u(text)); }

    struct Ask {
        bool save;
        QString title, name;
    };
    QTemporaryDir dir;
    std::unique_ptr<QM_ZNet> w;
    std::deque<QString> answers;
    std::vector<Ask> asked;
    QStringList messages;
};

// The "-" sends the text to standard output. On a failure the marker text comes back, which holds
// none of the expected words, so the caller's check fails and prints it.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral(QM_PDFTOTEXT), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started, so a wrong path ends
    // here as well.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(LogTabView, LinkLinesReachTheLiveLogInTheirColoursAndSaveAndReopen)
{
    EXPECT_EQ(w->ToolbarLog_Button[1]->text(), u("清空"));
    EXPECT_EQ(w->ToolbarLog_Button[7]->text(), u("日志"));
    // Three neighbouring lines in three different colours, so no two of them merge and the count
    // of runs equals the count of lines.
    line(3, "(10:00:00) start\r\n");
    line(1, "(10:00:01) Send OK!\r\n");
    line(2, "(10:00:02) refused\r\n");
    const LogText live = LogText::fromDocument(*w->TextLook_0->document());
    ASSERT_EQ(live.runs.size(), 3u);
    EXPECT_EQ(live.runs[0].colour, qm::net::Net_InfoColour(3).rgb());
    EXPECT_EQ(live.runs[1].colour, qm::net::Net_InfoColour(1).rgb());
    // The run ends in "\r\n" although the box itself gives "\n" from toPlainText: reading from the
    // document restores the line ends of the log file.
    EXPECT_EQ(live.runs[2], (LogRun{u("(10:00:02) refused\r\n"), qm::net::Net_InfoColour(2).rgb()}));

    // Save as rich text: the name is kept for the next dialog.
    const QString rtf = dir.filePath(u("day.RTF"));
    answers = {rtf};
    press(3);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, QM_ProPlay_Lang_Text(727));
    // The first dialog offers the name set in SetUp. After the save the full path takes its place,
    // and the open dialog further down offers that path.
    EXPECT_EQ(asked[0].name, u("qmnet20261228"));
    EXPECT_EQ(netCtl().Net_LogName, rtf);
    EXPECT_TRUE(readFile(rtf).startsWith("{\\rtf"));

    // Open shows it in the second box with its colours.
    answers = {rtf};
    press(2);
    EXPECT_EQ(asked.back().title, QM_ProPlay_Lang_Text(726));
    EXPECT_EQ(asked.back().name, rtf);
    // isHidden reads the box's own flag. isVisible would be false here in any case, because this
    // test never shows the window.
    EXPECT_FALSE(w->TextLook_1->isHidden());
    // Save and open together must lose nothing: the runs read from the second box equal those of
    // the live log.
    EXPECT_EQ(LogText::fromDocument(*w->TextLook_1->document()).runs, live.runs);

    // Clear empties the live log only, also while the second box is shown.
    press(1);
    EXPECT_TRUE(w->TextLook_0->toPlainText().isEmpty());
    EXPECT_FALSE(w->TextLook_1->toPlainText().isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u"\n").toStdString();
}

TEST_F(LogTabView, CancelledDialogsAndBadFiles)
{
    line(0, "kept\r\n");
    const QString before = netCtl().Net_LogName;
    press(3); // cancelled save
    press(2); // cancelled open
    EXPECT_EQ(asked.size(), 2u);
    // A cancel must leave the kept name alone and must not bring up the second box or a message.
    EXPECT_EQ(netCtl().Net_LogName, before);
    EXPECT_TRUE(w->TextLook_1->isHidden());
    EXPECT_TRUE(messages.isEmpty());

    const QString big = dir.filePath(u("big.txt"));
    // One byte over the limit is enough to be refused.
    ASSERT_TRUE(writeFile(big, QByteArray(Log_MaxBytes + 1, 'x')));
    answers = {big};
    press(2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QM_ProPlay_Lang_Text(32311).arg(big).arg(16));
    // A file that fails to open must not uncover the second box, and the live log keeps its line.
    EXPECT_TRUE(w->TextLook_1->isHidden());
    EXPECT_EQ(w->TextLook_0->toPlainText(), u("kept\n"));
}

TEST_F(LogTabView, RunLogToggleShowsTheControllersRunLog)
{
    const QString runLog = dir.filePath(u("qmdata/QmNet2026.txt"));
    qm::mainwin::startup().Sys_LogFile[4] = runLog;
    press(7); // no run log yet: the message, the box stays shown
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QM_ProPlay_Lang_Text(32312).arg(runLog));
    EXPECT_FALSE(w->TextLook_1->isHidden());
    // The button is a toggle: even after the failed read the next press hides the box again.
    press(7);
    EXPECT_TRUE(w->TextLook_1->isHidden());

    // The folder did not exist until now, so the first press could not find the file.
    QDir().mkpath(dir.filePath(u("qmdata")));
    ASSERT_TRUE(writeFile(runLog, qm::cp::toAnsi(u("(09:00:00) 网络控制 start\r\n(09:00:05) end\r\n"))));
    // Same path as the first press, now with content: the file is read again at the press and no
    // earlier failure is remembered.
    press(7);
    EXPECT_FALSE(w->TextLook_1->isHidden());
    EXPECT_EQ(w->TextLook_1->toPlainText(), u("(09:00:00) 网络控制 start\n(09:00:05) end\n"));
    EXPECT_EQ(LogTab_Shown(*w), w->TextLook_1);

    // Copy takes the shown box whole, even with a selection.
    QTextCursor c = w->TextLook_1->textCursor();
    c.setPosition(0);
    // Selects five characters, so a copy that honoured the selection would give a shorter text
    // than the check below expects.
    c.setPosition(5, QTextCursor::KeepAnchor);
    w->TextLook_1->setTextCursor(c);
    press(6);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w->TextLook_1->toPlainText());
    // Hides the second box, which makes the live log the shown one; the next copy must take its
    // text from there.
    press(7);
    line(0, "live line\r\n");
    press(6);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u("live line\n"));
}

TEST_F(LogTabView, PrintsTheShownBoxOrItsSelectionIntoAPdf)
{
    // The path of the tool is fixed when the test is built, and an empty one means it was not
    // found.
    ASSERT_FALSE(QStringLiteral(QM_PDFTOTEXT).isEmpty()) << "pdftotext (poppler-utils) is missing";
    const QString pdf = dir.filePath(u("print.pdf"));
    // While this variable is set, printing writes to the named file and needs no printer. It is
    // removed at the end so that later tests do not inherit it.
    qputenv("QM_TEST_PRINT_PDF", pdf.toLocal8Bit());
    line(3, "(10:00:00) alpha line\r\n");
    line(2, "(10:00:01) bravo line\r\n");

    // The cases run in this order on one window. The run log comes last because its box stays
    // shown from then on.
    struct Case {
        const char *name;
        bool runLog;
        bool select;
        const char *has;
        const char *lacks;
    } cases[] = {
        {"whole live log", false, false, "bravo line", "run log"},
        {"selection only", false, true, "alpha", "bravo"},
        {"run log shown", true, false, "run log text", "alpha line"},
    };
    const QString runLog = dir.filePath(u("run.txt"));
    ASSERT_TRUE(writeFile(runLog, "run log text\r\n"));
    qm::mainwin::startup().Sys_LogFile[4] = runLog;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a print that did nothing would leave the PDF of the case before, and the
        // check could pass on old text.
        QFile::remove(pdf);
        // Button 7 toggles, so it is pressed only while the box is hidden.
        if (c.runLog && w->TextLook_1->isHidden())
            press(7);
        QTextCursor cur = w->TextLook_0->textCursor();
        cur.setPosition(0);
        // "(10:00:00)" takes 10 characters, the space 1 and "alpha" 5, so position 16 ends the
        // selection right after "alpha" and leaves the second line out.
        if (c.select)
            cur.setPosition(16, QTextCursor::KeepAnchor);
        // textCursor() gives a copy, so it has to be set back. Its move to position 0 also drops
        // the selection of the case before.
        w->TextLook_0->setTextCursor(cur);
        press(5);
        const QString got = pdfText(pdf);
        EXPECT_TRUE(got.contains(u(c.has))) << got.toStdString();
        if (c.lacks) {
            EXPECT_FALSE(got.contains(u(c.lacks))) << got.toStdString();
        }
    }
    qunsetenv("QM_TEST_PRINT_PDF");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u"\n").toStdString();
}

TEST_F(LogTabView, InformationBoxRightButtonOpensTheFileGroupMenu)
{
    // The menu is handed over only as a child of the window with this object name, so the handler
    // has to find it by that name.
    auto *menu = new QMenu(w.get());
    menu->setObjectName(u("IDD_NET_6"));
    menu->addAction(u("clear"));
    // Qt emits the signal below only under this policy. The test emits it by hand, so the policy
    // needs its own check.
    EXPECT_EQ(w->TextNet->contextMenuPolicy(), Qt::CustomContextMenu);
    emit w->TextNet->customContextMenuRequested(QPoint(5, 5));
    // A popup menu is a window of its own, so it can be visible although the controller window is
    // not.
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

TEST_F(LogTabView, LargestFileOpensInTheSecondBox)
{
    // A file of the largest size without a single line end, as any binary
    // file may be: it opens, and the window still answers.
    const QString big = dir.filePath(u("one-line.txt"));
    ASSERT_TRUE(writeFile(big, QByteArray(Log_MaxBytes, 'x')));
    answers = {big};
    w->resize(900, 600);
    // Shown at a real size, so that the layout and the painting of the huge line are done and not
    // put off.
    w->show();
    press(2);
    QApplication::processEvents();
    w->TextLook_1->repaint();
    EXPECT_TRUE(messages.isEmpty());
    // A Qt document counts its closing paragraph mark as a character, hence one more than the file
    // has bytes.
    EXPECT_EQ(w->TextLook_1->document()->characterCount(), Log_MaxBytes + 1);
}

TEST_F(LogTabView, LiveLogOfAMonthsRunStaysBounded)
{
    // Lines beyond the live log's 200,000 leave from the top.
    for (int i = 0; i < 200010; ++i)
        LogTab_Line(*w, Qt::black, QStringLiteral("(10:00:00) line %1\r\n").arg(i));
    const QTextDocument *doc = w->TextLook_0->document();
    // The empty block after the last line end counts too. At exactly 200,000 blocks 199,999 lines
    // are left, numbers 11 to 200009.
    EXPECT_LE(doc->blockCount(), 200000);
    EXPECT_TRUE(doc->begin().text().startsWith(u("(10:00:00) line 1"))) << doc->begin().text().toStdString();
    // The last block is the empty one behind the final line end, so the newest line is in the
    // block before it.
    EXPECT_EQ(doc->lastBlock().previous().text(), u("(10:00:00) line 200009"));
}

TEST_F(LogTabView, PrintWithoutAPrinterSaysSo)
{
    // The set-up installs no printer; were one installed, this would print.
    qunsetenv("QM_TEST_PRINT_PDF");
    // Checks the list and the default printer. FAIL leaves the test at once, so button 5 is not
    // pressed and no paper is used.
    if (!QPrinterInfo::availablePrinters().isEmpty() || !QPrinterInfo::defaultPrinter().isNull())
        FAIL() << "a printer is installed on this machine: the test would print a page";
    line(0, "a line\r\n");
    press(5);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QM_ProPlay_Lang_Text(32310));
}
