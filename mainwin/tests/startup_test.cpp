/*
 * Runs the start-up sequence MDIForm_Load against configuration files made by the tests and checks
 * which of its numbered steps run, in which order and with what result. The fixture replaces the
 * window, timer and password hooks with ones that write their names into calls, while the program
 * itself records step numbers in Startup_Steps. A test writes its files, sets Sys_WorkMode after
 * SetUp and then loads. The sequence runs once per context, so tables call ctx().reset() and SetUp
 * before every case. The last tests cover a quiet exit during the start, a missing password prompt
 * and documents that cannot be read.
 */
#include "mainwin/startup.h"

#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/tests/seq_support.h"
#include "platform/shm.h"
#include "services/globals.h"
#include "services/restart.h"
#include "services/runlog.h"

#include "layout/document.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

using namespace qm;
using namespace qm::mainwin;

namespace {

// A configuration of the current form with `screens` screens of 640 x 480
// side by side, the option string and the documents given.
QByteArray configBytes(int screens, int current, const QString &options, const QStringList &docs)
{
    // Puts quotes around a value without escaping it, so the values passed in must not contain
    // quotes themselves.
    auto q = [](const QString &s) { return QStringLiteral("\"") + s + QStringLiteral("\""); };
    QString out;
    out += q(QStringLiteral("[QMPLAY] multimedia display system")) + u',' +
           q(QStringLiteral("NOVK QMPLAY 0008.70")) + QStringLiteral("\r\n");
    out += q(QString(300, u' ')) + u',' + q(QString()) + QStringLiteral("\r\n");
    out += q(col::fixed(options, 400)) + QStringLiteral("\r\n");
    // Two numbers of five digits: two screens with the second one current give 0000200002,
    // followed by blanks up to column 100.
    QString screenText = col::digits(screens, 5) + col::digits(current, 5);
    out += q(col::fixed(screenText, 100)) + u',' + q(QStringLiteral("Noname.zpp")) + QStringLiteral("\r\n");
    out += q(QString(50, u' ')) + u',' + q(QString(50, u' ')) + QStringLiteral("\r\n");
    // The loop adds eight empty fields to the two written here, which makes ten in this record.
    out += q(QString(50, u' ')) + u',' + q(QString());
    for (int i = 0; i < 8; ++i)
        out += QStringLiteral(",\"\"");
    out += QStringLiteral("\r\n");
    for (int s = 1; s <= screens; ++s) {
        // Four numbers of six digits: left, top, width and height. Screen 2 gets 000640 000000
        // 000640 000480, which places it directly to the right of screen 1.
        const QString info =
            col::digits((s - 1) * 640, 6) + col::digits(0, 6) + col::digits(640, 6) + col::digits(480, 6);
        out +=
            q(QStringLiteral("screen %1").arg(s)) + u',' + q(col::fixed(info, 200)) + QStringLiteral("\r\n");
        // value() returns an empty string past the end of the list, so screens without a document
        // in docs are written with no name.
        out += q(docs.value(s - 1)) + QStringLiteral(",\"\",\"\"\r\n");
    }
    return out.toUtf8();
}

// Gives the step numbers 1 to 33 in ascending order without those listed, so a table names just
// what a mode skips; allBut({23}) has 32 entries. The order matters because the result is compared
// with the recorded steps as a whole.
std::vector<int16_t> allBut(std::initializer_list<int16_t> left)
{
    std::vector<int16_t> v;
    for (int16_t n = 1; n <= 33; ++n)
        if (std::find(left.begin(), left.end(), n) == left.end())
            v.push_back(n);
    return v;
}

} // namespace

// Each hook that is replaced here leaves a trace in calls, so tests can compare what was opened
// without any real window. The individual tests then override single hooks after SetUp, which
// would otherwise put the recording ones back.
class Startup : public test::SeqTest {
protected:
    void SetUp() override
    {
        SeqTest::SetUp();
        calls.clear();
        boxes.clear();
        StartupHooks &h = startupHooks();
        // Makes a hook that does nothing but record its name. The pointer is captured as it is,
        // which works because the names passed in are string literals that live as long as the
        // program.
        auto rec = [this](const char *name) { return [this, name] { calls << QString::fromLatin1(name); }; };
        h.Menus_HideInitial = rec("Menus_HideInitial");
        h.StatusBarList_Info = rec("StatusBarList_Info");
        h.Scroll_Frame = rec("Scroll_Frame");
        // The size behind the 960 x 540 screen expected when there is no configuration.
        h.Desktop_Size = [] { return QSize(1920, 1080); };
        // Besides recording, this hook calls the program's own QM_Global_Screen_Redim, so that
        // part of the step still happens.
        h.Screen_Add = [this](int16_t m) {
            calls << QStringLiteral("Screen_Add %1").arg(m);
            QM_Global_Screen_Redim();
        };
        h.Options_Show = rec("Options_Show");
        h.InitMode = rec("InitMode");
        h.Variant_Menus = rec("Variant_Menus");
        h.I_SYS_Use_Click = [this](int16_t l) { calls << QStringLiteral("I_SYS_Use_Click %1").arg(l); };
        h.Window_Place = [this](const QRect &r, bool max) {
            calls << QStringLiteral("Window_Place %1,%2 %3x%4 %5")
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(max ? "max" : "normal");
        };
        h.Window_Show = rec("Window_Show");
        h.Form_Play_Show = [this](int16_t s) { calls << QStringLiteral("Form_Play_Show %1").arg(s); };
        h.Screen_Playing = rec("Screen_Playing");
        h.Screen_List = rec("Screen_List");
        h.Window_Minimise = rec("Window_Minimise");
        h.Toolbar_Refresh = rec("Toolbar_Refresh");
        LaterHooks &l = laterHooks();
        l.Users_Read_File_CFG = rec("Users");
        l.TimerPlayPage_Enable = rec("TimerPlayPage");
        l.Timers_Enable = rec("Timers");
        l.Opt_Tools_Open = rec("Opt_Tools_Open");
        l.Opt_Mode_Show = rec("Opt_Mode_Show");
        l.Play_Back_Show = rec("Play_Back_Show");
        l.Play_Bar_Load = rec("Play_Bar_Load");
        l.Queue_Rec_Dim = rec("Queue_Rec_Dim");
        l.Net_Link_Dim = rec("Net_Link_Dim");
        l.About_Show = [this] {
            calls << QStringLiteral("About_Show");
            return false;
        };
        layoutHooks().Win_PageList = [this](int16_t s) { calls << QStringLiteral("Win_PageList %1").arg(s); };
        // Unattended starts need no password window.
        msgBox().PassUser_Ask = [this](int16_t, int16_t) {
            // Recorded before the reply is given, so tests can tell a prompt that was accepted
            // from one that was not shown.
            calls << QStringLiteral("PassUser_Ask");
            return passAnswer;
        };
    }
    void TearDown() override
    {
        // Removes the blocks of the modes these tests start in, as shared memory stays behind
        // after the process. Mode 0 is not listed because the start turns it into mode 1.
        for (int m : {1, 3, 4, 5, 7, 8, 9})
            shm::Block::unlink(RestartBlockName(m));
        SeqTest::TearDown();
    }

    // Must be called before MDIForm_Load, which reads the file. Leaving it out is how a test gets
    // a start without a configuration.
    void installConfig(int screens, int current, const QString &options = QString(),
                       const QStringList &docs = {})
    {
        ASSERT_TRUE(test::writeFile(QM_Config_FileName(), configBytes(screens, current, options, docs)));
    }

    QStringList calls;
    // 1 accepts the password, 0 refuses it. SetUp does not put it back, so a table that changes it
    // has to set it in every case.
    int16_t passAnswer = 1;
};

TEST_F(Startup, StepsRunByWorkMode)
{
    // Steps and hooks are compared separately: the step list shows what the sequence went through,
    // the hook list what those steps actually opened in that mode.
    struct Case {
        int32_t workMode;
        std::vector<int16_t> steps;
        QStringList hooks; // window and later hooks in the order called
    };
    const QStringList common = {"Menus_HideInitial", "StatusBarList_Info", "Scroll_Frame"};
    // Modes 0 and 8 run all 33 steps with the same hooks. Modes 3 and 4 skip step 23 and call
    // Screen_Playing where the others place and show the main window. Mode 5 leaves out six steps
    // and does not call About_Show or Screen_List.
    const std::vector<Case> cases = {
        {0, allBut({}),
         common + QStringList{"About_Show", "Users", "Screen_Add 0", "Options_Show", "TimerPlayPage",
                              "InitMode", "Variant_Menus", "I_SYS_Use_Click 2", "Window_Place 0,0 0x0 normal",
                              "Window_Show", "Opt_Tools_Open", "Form_Play_Show 1", "Screen_List",
                              "Toolbar_Refresh", "Win_PageList 1", "Play_Back_Show", "Play_Bar_Load",
                              "Timers"}},
        {3, allBut({23}),
         common + QStringList{"About_Show", "Queue_Rec_Dim", "Users", "Screen_Add 0", "Options_Show",
                              "TimerPlayPage", "InitMode", "Variant_Menus", "Screen_Playing", "Screen_List",
                              "Win_PageList 1", "Play_Bar_Load", "Timers"}},
        {4, allBut({23, 28}),
         common + QStringList{"About_Show", "Net_Link_Dim", "Users", "Screen_Add 0", "Options_Show",
                              "TimerPlayPage", "InitMode", "PassUser_Ask", "Variant_Menus", "Screen_Playing",
                              "Screen_List", "Play_Bar_Load", "Timers"}},
        {5, allBut({11, 23, 25, 26, 27, 28}),
         common + QStringList{"Net_Link_Dim", "Users", "Screen_Add 0", "Options_Show", "TimerPlayPage",
                              "InitMode", "Variant_Menus", "Play_Bar_Load", "Timers"}},
        {8, allBut({}),
         common + QStringList{"About_Show", "Users", "Screen_Add 0", "Options_Show", "TimerPlayPage",
                              "InitMode", "Variant_Menus", "I_SYS_Use_Click 2", "Window_Place 0,0 0x0 normal",
                              "Window_Show", "Opt_Tools_Open", "Form_Play_Show 1", "Screen_List",
                              "Toolbar_Refresh", "Win_PageList 1", "Play_Back_Show", "Play_Bar_Load",
                              "Timers"}},
    };
    // The queue player reads only named documents: screen 1 has one.
    makeLayout(1, 2, QStringLiteral("q"));
    // Written before the loop from the layout just made. The file stays on disk through the
    // context resets, so all cases can use it.
    QMF_Write_File(10, file(QStringLiteral("show.zpp")), 1);
    QString o = col::fixed(QString(), 400);
    col::put(o, 120, 1, QStringLiteral("2")); // user level standard
    for (const Case &c : cases) {
        SCOPED_TRACE(c.workMode);
        // Clears the mark that the sequence has run. Without it the second case would get
        // AlreadyRunning, as the end of this loop shows.
        ctx().reset();
        SetUp();
        installConfig(1, 1, o, {QStringLiteral("show.zpp")});
        sys().Sys_WorkMode = c.workMode;
        EXPECT_EQ(MDIForm_Load(), StartResult::Started);
        EXPECT_EQ(startup().Startup_Steps, c.steps);
        EXPECT_EQ(calls, c.hooks);
        EXPECT_EQ(startup().Startup_FailedStep, 0);
        // Mode 5 sets 3 seconds for its message boxes, the other modes 1.
        EXPECT_EQ(msgBox().MsgBox_Seconds, c.workMode == 5 ? 3 : 1);
        // Mode 0 is taken as mode 1; the remaining modes are kept as given.
        EXPECT_EQ(sys().Sys_WorkMode, c.workMode == 0 ? 1 : c.workMode);
        EXPECT_EQ(sys().Sys_Loading, -1);
        EXPECT_EQ(layout().Sys_LoadShow, -1);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        // The sequence runs once per program run.
        calls.clear();
        // The second call has to return before its first step; calls was emptied so that a single
        // hook would be noticed.
        EXPECT_EQ(MDIForm_Load(), StartResult::AlreadyRunning);
        EXPECT_TRUE(calls.isEmpty());
    }
}

TEST_F(Startup, WithoutConfigurationOneScreenOfHalfTheDesktopAndOneBox)
{
    // No configuration is installed here, so the values checked below are the program's own
    // defaults.
    sys().Sys_WorkMode = 1;
    ASSERT_EQ(MDIForm_Load(), StartResult::Started);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("open system file error!"));
    EXPECT_EQ(boxes[0].style, MB_Stop);
    EXPECT_EQ(layout().Screen_Count, 1);
    EXPECT_EQ(layout().Cur_Screen, 1);
    // Half of the 1920 x 1080 given by the desktop hook, in both directions.
    EXPECT_EQ(cfg().Screen_Rec[1].Width, 960);
    EXPECT_EQ(cfg().Screen_Rec[1].Height, 540);
    // Defaults have to reach the option string too, at their fixed columns, since the exit writes
    // that string to the file.
    EXPECT_EQ(col::get(cfg().OptionString, 178, 3), QStringLiteral("005"));
    EXPECT_EQ(col::get(cfg().OptionString, 181, 4), QStringLiteral("1800"));
    EXPECT_EQ(cfg().Opt_UserLevel, 0);
    // The editor's missing document is a new one.
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("Noname.zpp"));
    // A new document starts with one page, not with none.
    EXPECT_EQ(layout().Screen_PageCount(1), 1);
}

TEST_F(Startup, StartPasswordByWorkModeAndOptions)
{
    struct Case {
        const char *name;
        int32_t workMode;
        bool askOption; // OptionString column 190
        bool autoPlay;  // column 1
        int16_t answer;
        bool asked;
        StartResult result;
    };
    // The option in column 190 counts for mode 1, and automatic play overrides it there. Modes 4
    // and 7 ask with the option off and automatic play on, so neither switch gets round the
    // password; mode 5 does not ask even with the option on.
    const std::vector<Case> cases = {
        {"editor by option", 1, true, false, 1, true, StartResult::Started},
        {"editor refused", 1, true, false, 0, true, StartResult::Refused},
        {"editor, automatic play skips it", 1, true, true, 0, false, StartResult::Started},
        {"editor without the option", 1, false, false, 0, false, StartResult::Started},
        {"controller always, even playing automatically", 4, false, true, 0, true, StartResult::Refused},
        {"score console always", 7, false, true, 1, true, StartResult::Started},
        {"stage text by option", 9, false, false, 0, false, StartResult::Started},
        {"receiver never", 5, true, false, 0, false, StartResult::Started},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        QString o = col::fixed(QString(), 400);
        col::put(o, 190, 1, c.askOption ? QStringLiteral("1") : QStringLiteral("0"));
        // The automatic-play switch of the work mode.
        col::put(o, 1, 1, c.autoPlay ? QStringLiteral("1") : QStringLiteral("0"));
        installConfig(1, 1, o);
        sys().Sys_WorkMode = c.workMode;
        passAnswer = c.answer;
        EXPECT_EQ(MDIForm_Load(), c.result);
        // Checked apart from the result, because Started alone would not tell a skipped prompt
        // from an accepted one.
        EXPECT_EQ(calls.contains(QStringLiteral("PassUser_Ask")), c.asked);
        const std::vector<int16_t> &ran = startup().Startup_Steps;
        if (c.result == StartResult::Refused) {
            EXPECT_EQ(ran.back(), 21); // nothing after the password
            // Reads the block of this mode again from shared memory, so the check below sees what
            // another process would see.
            ASSERT_TRUE(QM_ProPlay_ShareRun_Do(2, c.workMode));
            EXPECT_EQ(restart().Run_Block.at(20), 0); // cleared: the watchdog leaves it ended
        } else {
            // Step 33 is the last of the sequence; it is reached whether the password was accepted
            // or not needed.
            EXPECT_EQ(ran.back(), 33);
        }
    }
}

TEST_F(Startup, FailureShowsOneBoxAndNoStepRunsTwice)
{
    struct Case {
        const char *name;
        int16_t failing; // step whose hook throws
        std::vector<int16_t> steps;
    };
    // Appends the steps a to b to the list passed in and returns the copy. fromTo(18, 33, {1, 2,
    // 3, 4, 5, 6}) gives 22 steps, with 7 to 17 missing.
    auto fromTo = [](int16_t a, int16_t b, std::vector<int16_t> v) {
        for (int16_t n = a; n <= b; ++n)
            v.push_back(n);
        return v;
    };
    // A failure in step 20 costs that step alone and the sequence goes on with 21. A failure in
    // step 6 jumps to 18, leaving out what lies between. The failing step itself is in the list in
    // both cases, since it was entered.
    const std::vector<Case> cases = {
        {"late failure goes on with the next step", 20, allBut({})},
        {"early failure skips to the page timer", 6, fromTo(18, 33, {1, 2, 3, 4, 5, 6})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        installConfig(1, 1);
        auto thrower = [] { throw std::runtime_error("no such control"); };
        if (c.failing == 20)
            startupHooks().InitMode = thrower;
        else
            startupHooks().Scroll_Frame = thrower;
        // Later failures are ignored: no second box.
        startupHooks().Toolbar_Refresh = thrower;
        sys().Sys_WorkMode = 1;
        EXPECT_EQ(MDIForm_Load(), StartResult::Started);
        EXPECT_EQ(startup().Startup_Steps, c.steps);
        // Keeps the number of the first failure; the later one in Toolbar_Refresh must not replace
        // it.
        EXPECT_EQ(startup().Startup_FailedStep, c.failing);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("no such control"));
        EXPECT_EQ(boxes[0].title, QStringLiteral("Error Prompt"));
        EXPECT_EQ(boxes[0].style, MB_Warning);
        // Exactly one call: the timers are started in spite of the failures, and the recovery does
        // not go back over steps already done.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), QStringLiteral("Timers")), 1);
    }
}

TEST_F(Startup, DocumentsCommandLineAndCurrentScreen)
{
    // The three documents differ in their first text and have 2, 3 and 4 pages, so the checks can
    // tell which of them a screen really shows.
    makeLayout(1, 2, QStringLiteral("one"));
    const QString doc1 = file(QStringLiteral("one.zpp"));
    QMF_Write_File(10, doc1, 1);
    makeLayout(1, 3, QStringLiteral("two"));
    const QString doc2 = file(QStringLiteral("two.zpp"));
    QMF_Write_File(10, doc2, 1);
    makeLayout(1, 4, QStringLiteral("arg"));
    const QString arg = file(QStringLiteral("arg.zpp"));
    QMF_Write_File(10, arg, 1);
    // Drops the layouts used for writing; what is found on the screens afterwards was read from
    // the files.
    ctx().reset();
    SetUp();

    // The second screen is current, while the command line is meant for the first. That keeps the
    // two effects apart.
    installConfig(2, 2, QString(), {doc1, doc2});
    // In quotes, as a path with blanks would have to be.
    msgBox().Command_Line = QStringLiteral("\"") + arg + QStringLiteral("\"");
    sys().Sys_WorkMode = 1;
    ASSERT_EQ(MDIForm_Load(), StartResult::Started);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(firstText(1), QStringLiteral("arg1")); // the command line replaces screen 1's
    // Four pages is the length of the command-line document; two would mean that the configured
    // one was still there.
    EXPECT_EQ(layout().Screen_PageCount(1), 4);
    EXPECT_EQ(firstText(2), QStringLiteral("two1"));
    EXPECT_EQ(cfg().Screen_Rec[1].File1, arg); // the exit asks about the document shown
    // The current screen is 2: its document is the one named, in the caption too.
    EXPECT_EQ(layout().Sys_FileName, doc2);
    EXPECT_EQ(caption, doc2);
    EXPECT_EQ(cfg().Screen_Rec[1].Left, 0);
    EXPECT_EQ(cfg().Screen_Rec[2].Left, 640);
}

TEST_F(Startup, RunLogRestartBlockAndReadyWithoutTimers)
{
    QString o = col::fixed(QString(), 400);
    col::put(o, 18, 1, QStringLiteral("1")); // run log on
    installConfig(1, 1, o);
    // Takes the recording hook away again, so the start has to manage without system timers.
    laterHooks().Timers_Enable = nullptr;
    sys().Sys_WorkMode = 1;
    ASSERT_EQ(MDIForm_Load(), StartResult::Started);
    const QByteArray log = test::readFile(QM_RunLog_Path(QDate::currentDate().year()));
    EXPECT_TRUE(log.endsWith("[QMPLAY] The software is runing!\r\n")) << log.toStdString();
    EXPECT_TRUE(log.startsWith("(")) << log.toStdString();
    // The whole log, trimmed, equals the last message. The start therefore wrote one line and no
    // more.
    EXPECT_EQ(sys().Net_Message.trimmed(), QString::fromLatin1(log.trimmed()));
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(2, 1));
    EXPECT_EQ(restart().Run_Block.at(20), 1);
    // The ten bytes after the active mark hold the process number in decimal, padded; trimming
    // leaves the digits to compare with getpid().
    EXPECT_EQ(restart().Run_Block.mid(21, 10).trimmed(), QByteArray::number(qint64(getpid())));
    // No system timer yet: the start actions' marks are set at once.
    EXPECT_EQ(view().Sys_Ready, -1);
    EXPECT_EQ(sys().Sys_Started, -1);
}

TEST_F(Startup, SignalDuringTheStartUpEndsItThere)
{
    installConfig(1, 1);
    // The hook returns instead of ending the process, so MDIForm_Load gets control back after the
    // exit and has to stop by itself.
    exitHooks().Process_End = [this](int) { calls << QStringLiteral("end"); };
    // SIGTERM taken while a step lets the event loop run.
    startupHooks().InitMode = [] { IDD_EXIT_Quiet(); };
    sys().Sys_WorkMode = 1;
    EXPECT_EQ(MDIForm_Load(), StartResult::Ended);
    // InitMode belongs to step 20. The step that was interrupted is recorded, and none follows it.
    EXPECT_EQ(startup().Startup_Steps.back(), 20);
    EXPECT_TRUE(calls.contains(QStringLiteral("end")));
    // A window or timer started now would belong to a program whose clean-up is already done.
    EXPECT_FALSE(calls.contains(QStringLiteral("Window_Show")));
    EXPECT_FALSE(calls.contains(QStringLiteral("Timers")));
    EXPECT_TRUE(QFile::exists(QM_Config_FileName()));
}

// Without a password prompt in the program a start-password switch that is
// on is named (box and run-log line) and the program starts as if no
// password were set; with a prompt it is asked as before.
TEST_F(Startup, StartPasswordSwitchWithoutAPromptIsNamedAndStarts)
{
    msgBox().PassUser_Ask = nullptr;
    QString o = col::fixed(QString(), 400);
    // Mode 1 with this switch on and automatic play off is the case that asks when a prompt
    // exists, so the missing prompt is what lets the start through.
    col::put(o, 190, 1, QStringLiteral("1"));
    installConfig(1, 1, o);
    sys().Sys_WorkMode = 1;
    EXPECT_EQ(MDIForm_Load(), StartResult::Started);
    EXPECT_EQ(startup().Startup_Steps.back(), 33);
    const QString msg = QM_ProPlay_Lang_Text(30020).arg(QM_ProPlay_Lang_Text(3204));
    EXPECT_TRUE(msg.contains(QStringLiteral("\"Run enter password\""))) << msg.toStdString();
    // Counts this one text, so the message has to appear exactly once, whatever other boxes there
    // are.
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [&](const auto &b) { return b.text == msg; }), 1);
    const QString log = QString::fromLocal8Bit(test::readFile(QM_RunLog_Path(QDate::currentDate().year())));
    // The configuration leaves the run-log switch in column 18 blank, and the line is expected in
    // the log all the same.
    EXPECT_TRUE(log.contains(msg)) << log.toStdString();
}

// A document named at start that fails to read (cut in half, a pipe, a
// device, a folder) leaves the screen's empty layout unnamed: save asks for
// a name and the file is never written over, whether the configuration or
// the command line named it. It does not hold up the start.
TEST_F(Startup, DocumentThatFailsToReadAtStartIsNeverSavedOver)
{
    makeLayout(1, 3, QStringLiteral("full"));
    const QString whole = file(QStringLiteral("whole.zpp"));
    // The intact document is needed twice: half of its bytes make the damaged file, and it is the
    // configured document when the bad one comes from the command line.
    QMF_Write_File(10, whole, 1);
    const QByteArray bytes = test::readFile(whole);
    ASSERT_FALSE(bytes.isEmpty());
    const QString cut = file(QStringLiteral("cut.zpp"));
    ASSERT_TRUE(test::writeFile(cut, bytes.left(bytes.size() / 2)));
    const QString fifo = file(QStringLiteral("pipe.zpp"));
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a start that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = file(QStringLiteral("folder.zpp"));
    ASSERT_TRUE(QDir().mkdir(folder));

    struct Case {
        const char *name;
        QString doc;
        bool commandLine;
    };
    // The pipe could block the start for good and /dev/zero has no end to read to, so these have
    // to be turned away without reading them like ordinary files. The folder exists but has no
    // content to read.
    const Case cases[] = {
        {"cut in half, in the configuration", cut, false},
        {"cut in half, on the command line", cut, true},
        {"a pipe on the command line", fifo, true},
        {"a device in the configuration", QStringLiteral("/dev/zero"), false},
        {"a folder on the command line", folder, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        // With a bad command line the configuration names an intact document. The failure must
        // leave the screen unnamed even then, and not fall back to the configured name.
        installConfig(1, 1, QString(), {c.commandLine ? whole : c.doc});
        if (c.commandLine)
            msgBox().Command_Line = QStringLiteral("\"") + c.doc + QStringLiteral("\"");
        sys().Sys_WorkMode = 1;
        ASSERT_EQ(MDIForm_Load(), StartResult::Started);
        // One box for the failure, and the start still returns Started.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(QM_ProPlay_Lang_Text(235) + c.doc))
            << boxes[0].text.toStdString();
        // The placeholder name is what makes save open its dialog instead of writing to the file
        // that could not be read.
        EXPECT_EQ(layout().Sys_FileName, QStringLiteral("Noname.zpp"));
        EXPECT_EQ(caption, QStringLiteral("Noname.zpp"));
        // The configuration still names the screen's document.
        EXPECT_EQ(cfg().Screen_Rec[1].File1, c.doc);

        // Save asks for a name; cancelled, nothing is written.
        dialogs.clear();
        // No value means that the dialog is cancelled.
        dialogAnswer.reset();
        I_FILE_Click(2);
        EXPECT_EQ(dialogs.size(), 1u);
        // Compared with the same half of the original bytes, so that even a rewrite of equal
        // length would be noticed.
        EXPECT_EQ(test::readFile(cut), bytes.left(bytes.size() / 2));
        // The screen list puts the record's name back as the current one
        // when the screen is chosen again: save still asks.
        layout().Sys_FileName = cfg().Screen_Rec[1].File1;
        dialogs.clear();
        I_FILE_Click(2);
        EXPECT_EQ(dialogs.size(), 1u);
        // The exit's save question writes nothing over it either.
        boxes.clear();
        layout().Screen_Modified[1] = 1;
        // Calls the writer directly with the record's name, as the save question would, so neither
        // the dialog nor the placeholder name protects the file here. The writer has to refuse by
        // itself, leave the changed mark set and say so in a box.
        QMF_Write_File(0, cfg().Screen_Rec[1].File1, 1);
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(QM_ProPlay_Lang_Text(30025)));
        EXPECT_EQ(test::readFile(cut), bytes.left(bytes.size() / 2));
        // A writer that replaced the pipe with a new document would leave an ordinary file here.
        EXPECT_FALSE(QFileInfo(fifo).isFile());
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    // Named again in save as, the damaged file is written.
    ctx().reset();
    SetUp();
    // The damaged file is the configured document again, so the refusal tested above applies to it
    // until it is named in the dialog.
    installConfig(1, 1, QString(), {cut});
    sys().Sys_WorkMode = 1;
    ASSERT_EQ(MDIForm_Load(), StartResult::Started);
    // Choosing the same path in the dialog is a decision by the operator, which lifts the refusal
    // for this file.
    dialogAnswer = cut;
    I_FILE_Click(2);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(layout().Sys_FileName, cut);
    ScreenLayout back;
    DocScreenFields fields;
    // Reading the file back shows that a complete document has replaced the half one. It holds the
    // screen's empty layout, not the lost pages.
    EXPECT_TRUE(doc::readDocument(test::readFile(cut), doc::ReadOptions(), back, fields).ok());
}
