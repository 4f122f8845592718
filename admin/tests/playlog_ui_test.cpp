// The play-log browser as an operator uses it: opened by the main window's
// log command, a search, the report saved and printed to a PDF read back.
#include "admin/install.h"
#include "admin/logtitle.h"
#include "admin/passprompt.h"
#include "admin/passprompt_ui.h"
#include "admin/playlog_ui.h"
#include "admin/users.h"

#include "admin/tests/playlog_rows.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace qm;
using namespace qm::admin;
using qm::admin::test::LogItem;

class SysLogWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        const QDateTime now = QDateTime::currentDateTime();
        qm::admin::test::writeLog(dir.path() + u'/', {
            {now.addSecs(-7200), false, QStringLiteral("/shows/plain.zpp"), 0, 2, 90},
            {now.addSecs(-3600), false, QStringLiteral("/shows/it's 100%.zpp"), 0, 1, 30, true},
            {now.addSecs(-60), true, QString(), 2},
        });
        msgBox().show = [this](const QString &text, const QString &, int32_t) { boxes << text; };
    }
    void TearDown() override
    {
        delete sysLog().window;
        msgBox().show = nullptr;
        mainwin::cfg().Opt_ModeText.clear();
    }
    template <class W> W *child(QWidget &w, const char *name)
    {
        W *c = w.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QTemporaryDir dir;
    QStringList boxes;
};

TEST_F(SysLogWindow, OpenedByTheLogCommandSearchesSavesAndPrints)
{
    msgBox().PassUser_Ask = nullptr;
    msgBox().PassUser_NoPassword = true;
    auto mdi = std::make_unique<QM__MDI>();
    admin::Admin_Install(*mdi);
    // A fresh installation: user 0 has no password, and the operator
    // confirms the password prompt's empty boxes.
    users::Read_File_CFG();
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        asked = users::passWordWindow().isVisible();
        users::passWordWindow().SSCmdOk_Click(0);
    });
    mdi->IDD_QM_SysLog();
    EXPECT_TRUE(asked) << "the log command asked no password";
    ASSERT_TRUE(sysLog().window);
    QM_SysLog &w = *sysLog().window;
    EXPECT_TRUE(w.isVisible());
    // Before the first search: twenty empty rows.
    EXPECT_EQ(w.grid().records(), 20);

    // Every date; a keyword with a quote and a percent sign, Enter runs it.
    auto *dates = child<QComboBox>(w, "ComboNo_2");
    dates->setCurrentIndex(0);
    QMetaObject::invokeMethod(dates, "activated", Q_ARG(int, 0));
    auto *key = child<QLineEdit>(w, "TextNo_0");
    ASSERT_NE(key, nullptr);
    key->setText(QStringLiteral("it's 100%"));
    QMetaObject::invokeMethod(key, "returnPressed");
    ASSERT_EQ(w.grid().records(), 1);
    EXPECT_EQ(w.grid().rows[2][4], QStringLiteral("Play Net"));
    EXPECT_EQ(w.grid().rows[2][7], QStringLiteral("00:00:30"));
    EXPECT_EQ(child<QLabel>(w, "SSpPageNo")->text(), QStringLiteral("1/1"));

    // A choice of kind empties the keyword; "state" / "Play" finds both plays.
    auto *kind = child<QComboBox>(w, "ComboNo_0");
    kind->setCurrentIndex(1);
    QMetaObject::invokeMethod(kind, "activated", Q_ARG(int, 1));
    EXPECT_TRUE(key->text().isEmpty());
    auto *range = child<QComboBox>(w, "ComboNo_1");
    ASSERT_EQ(range->count(), 2);
    EXPECT_EQ(range->currentText(), QStringLiteral("Play"));
    child<QPushButton>(w, "SSCmdOk_0")->click();
    ASSERT_EQ(w.grid().records(), 2);
    EXPECT_EQ(w.grid().rows[1][6], QStringLiteral("3")); // a play and its Net form
    const QByteArray report = w.report();
    EXPECT_TRUE(report.contains("/shows/plain.zpp")) << report.toStdString();
    EXPECT_TRUE(report.contains("  records 2\r\n"));

    // Save: the report, code page and CR LF.
    const QString saved = dir.filePath(QStringLiteral("report.txt"));
    ASSERT_TRUE(w.SaveReport(saved));
    EXPECT_EQ(qm::test::readFile(saved), report + "\r\n");
    EXPECT_EQ(w.exportName(), saved);

    // Print to a PDF, read back by pdftotext.
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    qputenv("QM_TEST_PRINT_PDF", pdf.toLocal8Bit());
    w.PrintReport();
    qunsetenv("QM_TEST_PRINT_PDF");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForStarted(10000)) << "pdftotext (poppler-utils) is needed";
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("/shows/it's 100%.zpp"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("records 2"))) << text.toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // The close box hides; the next command shows the same window.
    w.close();
    EXPECT_FALSE(w.isVisible());
    // The remembered grant: the untouched empty box confirms it.
    QTimer::singleShot(0, [] { users::passWordWindow().SSCmdOk_Click(0); });
    mdi->IDD_QM_SysLog();
    EXPECT_EQ(sysLog().window.data(), &w);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(SysLogWindow, UnreadableLogKeepsTheGridAndSays)
{
    QM_SysLog &w = SysLog_Show();
    w.dbPath = dir.filePath(QStringLiteral("missing.db"));
    EXPECT_FALSE(w.Search());
    EXPECT_EQ(w.grid().records(), 20);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(w.dbPath)) << boxes[0].toStdString();
    EXPECT_TRUE(child<QPushButton>(w, "SSCmdOk_0")->isEnabled());
    // A report that cannot be written: the box, nothing created.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/r.txt"));
    EXPECT_FALSE(w.SaveReport(nowhere));
    EXPECT_EQ(boxes.size(), 2);
}

// Tool bar button 7 shows the run log of the work mode in place of the
// report; button 9 opens the settings panel only after the second-level
// password, and its switch turns logging on and off.
TEST_F(SysLogWindow, RunLogAndSettingsButtons)
{
    mainwin::startup().Sys_AppPath = dir.path() + u'/';
    sys().Sys_WorkMode = 1;
    const QString runLog = dir.filePath(QStringLiteral("run.log"));
    qm::test::writeFile(runLog, cp::toAnsi(QStringLiteral("09:00 start\r\n09:01 \u64ad\u653e\r\n")));
    mainwin::startup().Sys_LogFile[1] = runLog;
    QM_SysLog &w = SysLog_Show();
    auto button = [&w](int mark) {
        QAction *a = w.findChild<QAction *>(QStringLiteral("ToolbarLog_%1").arg(mark));
        EXPECT_NE(a, nullptr) << mark;
        if (a)
            a->trigger();
    };
    auto *report = child<QPlainTextEdit>(w, "TextLook_0");
    auto *log = child<QPlainTextEdit>(w, "TextLook_1");
    ASSERT_TRUE(report && log);
    button(7);
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(report->isVisible());
    EXPECT_TRUE(log->toPlainText().contains(QStringLiteral("09:01 \u64ad\u653e"))) << log->toPlainText().toStdString();
    button(7);
    EXPECT_FALSE(log->isVisible());
    button(6);
    EXPECT_TRUE(report->isVisible());
    button(7);
    EXPECT_FALSE(report->isVisible());
    button(6);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(log->isVisible());
    // A run log that is not there: said, and the view shows nothing stale.
    mainwin::startup().Sys_LogFile[1] = dir.filePath(QStringLiteral("none.log"));
    button(7);
    EXPECT_TRUE(log->toPlainText().isEmpty());
    EXPECT_EQ(boxes.size(), 1);

    users::UsersState &u = users::userState();
    u.hashOps = 1;
    u.hashMem = 8192;
    users::Read_File_CFG();
    users::setPassword(0, 1, QStringLiteral("2nd"));
    users::PassPrompt_Ui_Install(nullptr);
    QStringList notices;
    users::prompt().notice = [&notices](const QString &text, int32_t) { notices << text; };
    auto answer = [](const QString &pw) {
        QTimer::singleShot(0, [pw] {
            users::QM_PassWord &p = users::passWordWindow();
            p.TextNo[0]->setText(pw);
            p.SSCmdOk_Click(0);
            if (p.isVisible())
                p.SSCmdOk_Click(1);
        });
    };
    auto *panel = child<QWidget>(w, "FrameSet");
    ASSERT_NE(panel, nullptr);
    answer(QStringLiteral("2nx"));
    button(9);
    EXPECT_FALSE(panel->isVisible()) << "a wrong password opens nothing";
    EXPECT_EQ(notices.size(), 1);
    answer(QStringLiteral("2nd"));
    button(9);
    ASSERT_TRUE(panel->isVisible());
    auto *save = child<QCheckBox>(w, "CheckNo_0");
    ASSERT_NE(save, nullptr);
    mainwin::cfg().Opt_Log = 0;
    save->click();
    EXPECT_EQ(mainwin::cfg().Opt_Log, 1);
    EXPECT_EQ(mainwin::cfg().OptionString.at(17), u'1');
    save->click();
    EXPECT_EQ(mainwin::cfg().Opt_Log, 0);
    EXPECT_EQ(mainwin::cfg().OptionString.at(17), u'0');
    answer(QString());
    button(9);
    EXPECT_FALSE(panel->isVisible()) << "the remembered grant closes it again";
    answer(QString());
    button(9);
    ASSERT_TRUE(panel->isVisible());
    child<QPushButton>(w, "SSCmdOk_2")->click();
    EXPECT_FALSE(panel->isVisible());
}

// The settings panel: the ticks come from Opt_ModeText without firing the
// click handlers; a field ticked off narrows its column to 1 and leaves the
// report's detail list, a section ticked off leaves the report, and the title
// goes to Opt_ModeText and the report's title line.
TEST_F(SysLogWindow, SettingsPanelTitleFieldsAndSections)
{
    const QChar M(1);
    const QString stored = QString(100, u' ') + M + QStringLiteral("Old title") + M;
    mainwin::cfg().Opt_ModeText = stored;
    QM_SysLog &w = SysLog_Show();
    auto *title = child<QLineEdit>(w, "TextName_0");
    auto *fields = child<QListWidget>(w, "ListName_0");
    auto *sections = child<QListWidget>(w, "ListName_1");
    ASSERT_TRUE(title && fields && sections);
    ASSERT_EQ(fields->count(), 9);
    ASSERT_EQ(sections->count(), 3);
    EXPECT_EQ(fields->item(2)->text(), QStringLiteral("information"));
    EXPECT_EQ(sections->item(1)->text(), QStringLiteral("statisticsPlay"));
    EXPECT_EQ(title->text(), QStringLiteral("Old title"));
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(fields->item(k)->checkState(), Qt::Checked) << k;
    EXPECT_EQ(w.columnWidth(5), 5000);
    EXPECT_EQ(mainwin::cfg().Opt_ModeText, stored) << "loading the ticks wrote the settings";
    EXPECT_TRUE(w.report().contains(QByteArray(20, ' ') + "Old title\r\n"));

    fields->item(2)->setCheckState(Qt::Unchecked);
    sections->item(1)->setCheckState(Qt::Unchecked);
    const QString named = QStringLiteral("Week \u5468\u62a5");
    title->setText(named);
    const QString &m = mainwin::cfg().Opt_ModeText;
    EXPECT_EQ(m.mid(29, 9), QStringLiteral("110111111"));
    EXPECT_EQ(m.mid(19, 3), QStringLiteral("101"));
    EXPECT_EQ(m.mid(100), M + named + M);
    EXPECT_EQ(Log_Title(), named);
    EXPECT_EQ(w.columnWidth(5), 1);
    EXPECT_TRUE(child<QTableView>(w, "GridList")->isColumnHidden(5));
    EXPECT_EQ(w.columnWidth(4), 2000);

    auto *dates = child<QComboBox>(w, "ComboNo_2");
    dates->setCurrentIndex(0);
    ASSERT_TRUE(w.Search());
    ASSERT_EQ(w.grid().records(), 3);
    const QByteArray report = w.report();
    EXPECT_TRUE(report.startsWith("\r\n" + QByteArray(20, ' ') + cp::toAnsi(named) + "\r\n")) << report.toStdString();
    EXPECT_FALSE(report.contains("total      Play")) << report.toStdString();
    EXPECT_TRUE(report.contains("total      Work")) << report.toStdString();
    EXPECT_FALSE(report.contains("/shows/plain.zpp")) << "the information field is ticked off";
    EXPECT_TRUE(report.contains("Play Net")) << report.toStdString();

    // A language switch restores the same ticks from the settings.
    w.StatusBarList_Info();
    w.LIST_UpDn();
    EXPECT_EQ(fields->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(sections->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(sections->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(title->text(), named);
    EXPECT_EQ(w.columnWidth(5), 1);
    EXPECT_EQ(m.mid(100), M + named + M);
}

} // namespace
