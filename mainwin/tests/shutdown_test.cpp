/*
 * Runs the main window's exit from start to finish and checks what it asks, saves, logs and
 * clears. The fixture fills two screens, creates the restart block in shared memory and replaces
 * the hooks that would end the process or cut the power with ones that append to events, so the
 * order of steps can be compared. A test queues replies in answers, may set a cause in
 * Sys_ExitAction, calls IDD_EXIT_Click or IDD_EXIT_Quiet, then looks at asked, boxes, the files
 * and the block. An exit that has ended does not run again, so tables that exit repeatedly reset
 * the context first.
 */
#include "mainwin/shutdown.h"

#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/tests/seq_support.h"
#include "mainwin/variant.h"
#include "platform/paths.h"
#include "platform/shm.h"
#include "services/globals.h"
#include "services/restart.h"
#include "services/runlog.h"

#include <QDBusMessage>
#include <QDate>
#include <QDir>
#include <QFile>

#include <optional>

using namespace qm;
using namespace qm::mainwin;

// Starts in work mode 1 with two screens of two pages each. The restart block made here belongs to
// mode 1, so a test that switches to another mode has to create that mode's block itself before it
// exits.
class Shutdown : public test::SeqTest {
protected:
    void SetUp() override
    {
        SeqTest::SetUp();
        events.clear();
        boxes.clear();
        sys().Sys_WorkMode = 1;
        variant().Sys_Title = QStringLiteral("[QMPLAY] ");
        LayoutState &lay = layout();
        lay.Screen_Count = 2;
        lay.Cur_Screen = 1;
        // Gives screen 2, for example, the names doc2.zpp and text2.ztp. The documents are named
        // but not written, so one that exists after an exit was written by that exit.
        for (int16_t s = 1; s <= 2; ++s) {
            makeLayout(s, 2, QStringLiteral("s%1-").arg(s));
            cfg().Screen_Rec[s].Name = QStringLiteral("screen %1").arg(s);
            cfg().Screen_Rec[s].File1 = file(QStringLiteral("doc%1.zpp").arg(s));
            cfg().Screen_Rec[s].File2 = file(QStringLiteral("text%1.ztp").arg(s));
        }
        // Operation 0 creates the block of work mode 1 with its active mark set. It has to succeed
        // before the exit runs, or a cleared mark afterwards would prove nothing.
        ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, 1));
        exitHooks().Process_End = [this](int code) { events << QStringLiteral("end %1").arg(code); };
        // Reads the block again from shared memory at the moment power is requested and puts the
        // mark into the event. "power 1, block 0" therefore proves that the clean-up was finished
        // before the request was made.
        exitHooks().Sys_ShutDown = [this](int32_t mode) {
            QM_ProPlay_ShareRun_Do(2, 1);
            events << QStringLiteral("power %1, block %2").arg(mode).arg(int(restart().Run_Block.at(20)));
            return true;
        };
        // Shortens the farewell line to "log" and keeps other lines whole, so an unexpected
        // message shows up in the event list instead of passing for the farewell.
        laterHooks().Net_Info = [this](int16_t, int16_t, const QString &line) {
            events << (line.contains(QStringLiteral("The software has been out!")) ? QStringLiteral("log")
                                                                                   : line);
        };
        laterHooks().Com_Close_All = [this] { events << QStringLiteral("com"); };
        exitHooks().Programs_End = [this] { events << QStringLiteral("programs"); };
    }
    void TearDown() override
    {
        // Shared memory outlives the process that made it. The four modes are those for which the
        // tests create a block; one left behind could be found by a later test or run.
        for (int m : {1, 3, 5, 9})
            shm::Block::unlink(RestartBlockName(m));
        SeqTest::TearDown();
    }
    // Refreshes Run_Block from shared memory through operation 2 before looking at it, so the
    // answer comes from the block itself and not from an older copy in memory. The mark is the
    // byte at index 20, counted from zero.
    bool blockActive(int32_t mode = 1)
    {
        EXPECT_TRUE(QM_ProPlay_ShareRun_Do(2, mode));
        return restart().Run_Block.at(20) == 1;
    }
    // Tells whether the file exists, not whether it is new. Tests that exit several times delete
    // the file before each exit.
    bool configWritten() const { return QFile::exists(QM_Config_FileName()); }

    // Filled by the hooks in the order they are called; comparing the whole list checks order and
    // number together.
    QStringList events;
};

TEST_F(Shutdown, OperatorExitQuestions)
{
    struct Case {
        const char *name;
        std::vector<int16_t> modified; // screens marked modified
        std::vector<Answer> answers;   // confirmation first, then the save questions
        ExitResult result;
        // Indexed from zero while screens count from 1, hence the s - 1 in the check below.
        std::vector<bool> saved; // documents of screens 1 and 2 written
    };
    // In the third case both screens are changed: Yes confirms the exit, Yes saves screen 1,
    // Cancel at screen 2 stops the exit. The first document stays on disk although the program
    // goes on, which gives {true, false}.
    const std::vector<Case> cases = {
        {"no at the confirmation", {1, 2}, {Answer::No}, ExitResult::GoesOn, {false, false}},
        {"nothing modified asks only the confirmation", {}, {Answer::Yes}, ExitResult::Ended, {false, false}},
        {"yes, then cancel on the second keeps the first saved",
         {1, 2},
         {Answer::Yes, Answer::Yes, Answer::Cancel},
         ExitResult::GoesOn,
         {true, false}},
        {"yes and no", {1, 2}, {Answer::Yes, Answer::Yes, Answer::No}, ExitResult::Ended, {true, false}},
        {"no to both", {1, 2}, {Answer::Yes, Answer::No, Answer::No}, ExitResult::Ended, {false, false}},
        {"only the second modified", {2}, {Answer::Yes, Answer::Yes}, ExitResult::Ended, {false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without the reset, the first case that ends would make the following exits return at
        // once, with no questions.
        ctx().reset();
        SetUp();
        // Resetting the context does not touch the disk, so files left by the previous case have
        // to go before existence can mean anything.
        QFile::remove(QM_Config_FileName());
        for (int16_t s : {1, 2})
            QFile::remove(cfg().Screen_Rec[s].File1);
        for (int16_t s : c.modified)
            layout().Screen_Modified[s] = 1;
        answers.assign(c.answers.begin(), c.answers.end());

        EXPECT_EQ(IDD_EXIT_Click(), c.result);
        // A reply left over means that the exit stopped asking too early, which the result alone
        // would not show.
        EXPECT_TRUE(answers.empty()) << "questions left unasked";
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].text, QStringLiteral("Thank you for your use, exit?"));
        EXPECT_EQ(asked[0].title, QStringLiteral("[QMPLAY] "));
        EXPECT_EQ(asked[0].buttons, Buttons::YesNo);
        EXPECT_EQ(asked[0].defaultAnswer, Answer::No);
        if (asked.size() > 1) {
            // Save questions go through the screens in ascending order, so the first one after the
            // confirmation belongs to the first screen in the list.
            const int16_t s = c.modified.front();
            EXPECT_EQ(asked[1].title, QStringLiteral("Prompt before exit --- the makeup file is changed!"));
            // arg() applies to the last literal alone, so a percent sign in the file name is not
            // replaced. For screen 2 both places are filled and the text ends in "2.screen 2".
            EXPECT_EQ(asked[1].text,
                      QStringLiteral("filename: ") + cfg().Screen_Rec[s].File1 +
                          QStringLiteral("\r\nPress [Yes] to save, and press [No] to cancel save."
                                         "\r\nscreen name: %1.screen %1")
                              .arg(s));
            // Cancel is the default here, so closing the question in haste keeps both the program
            // and the changes.
            EXPECT_EQ(asked[1].defaultAnswer, Answer::Cancel);
        }
        for (int16_t s : {1, 2})
            EXPECT_EQ(QFile::exists(cfg().Screen_Rec[s].File1), c.saved[s - 1]) << "screen " << s;
        const bool ended = c.result == ExitResult::Ended;
        EXPECT_EQ(configWritten(), ended);
        // A program that goes on must keep its block active, while a finished exit clears it.
        // Configuration, block and process end have to agree on the outcome.
        EXPECT_EQ(blockActive(), !ended);
        EXPECT_EQ(events.contains(QStringLiteral("end 0")), ended);
    }
}

TEST_F(Shutdown, FailedSaveKeepsTheProgramRunning)
{
    // The folder does not exist, so the save that the second Yes asks for cannot succeed.
    cfg().Screen_Rec[1].File1 = file(QStringLiteral("no/such/folder/doc.zpp"));
    layout().Screen_Modified[1] = 1;
    answers = {Answer::Yes, Answer::Yes};
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::GoesOn);
    ASSERT_EQ(boxes.size(), 1u); // the writer's error
    // The changed mark survives the failed save, so the next exit asks about this screen again.
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_FALSE(configWritten());
    EXPECT_TRUE(blockActive());
    // The running mark has to be taken back when an exit is abandoned, or a later attempt would
    // look like one inside another.
    EXPECT_EQ(exitState().Exit_Running, 0);
}

TEST_F(Shutdown, UnattendedExitsAskNothing)
{
    struct Case {
        int16_t cause;
        ExitResult result;
        // The complete list of expected events; an empty one means that no step of the clean-up
        // was reached.
        QStringList events;
    };
    // Cause 3 writes the configuration and stops there: no log line, no closed programs, and the
    // block stays active. Causes 10 and 12 run the same clean-up as cause 2 and put power mode 1
    // or 2 between "com" and "end 0".
    const std::vector<Case> cases = {
        // The items' programs end with the player, however it ends.
        {2, ExitResult::Ended, {"log", "programs", "com", "end 0"}},
        {3, ExitResult::ConfigOnly, {}},
        // The clean-up (restart block cleared) comes before the power request.
        {10, ExitResult::Ended, {"log", "programs", "com", "power 1, block 0", "end 0"}},
        {12, ExitResult::Ended, {"log", "programs", "com", "power 2, block 0", "end 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cause);
        ctx().reset();
        SetUp();
        QFile::remove(QM_Config_FileName());
        layout().Screen_Modified[2] = 1; // would be a question in the stored program
        exitState().Sys_ExitAction = c.cause;
        EXPECT_EQ(IDD_EXIT_Click(), c.result);
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(events, c.events);
        // Holds for all four causes, cause 3 included, since the configuration is written before
        // the paths part.
        EXPECT_TRUE(configWritten());
        EXPECT_FALSE(QFile::exists(cfg().Screen_Rec[2].File1)); // left unsaved
        EXPECT_EQ(blockActive(), c.cause == 3);
    }
}

TEST_F(Shutdown, ReceiverWritesTheConfigurationWithoutPlaces)
{
    // Mode 5 leaves without even the confirmation, although screen 1 is marked as changed.
    sys().Sys_WorkMode = 5;
    layout().Screen_Modified[1] = 1;
    QString &o = cfg().OptionString;
    // Marker values. Columns 7 to 11 are the ones an exit in mode 1 overwrites with
    // Opt_PlayLeft[0]; here they must come through unchanged.
    col::put(o, 2, 1, QStringLiteral("7"));
    col::put(o, 7, 5, QStringLiteral("abcde"));
    cfg().Opt_TopMost = 1;
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, 5));
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(configWritten());
    EXPECT_EQ(col::get(cfg().OptionString, 2, 1), QStringLiteral("7"));
    EXPECT_EQ(col::get(cfg().OptionString, 7, 5), QStringLiteral("abcde"));
    EXPECT_FALSE(blockActive(5));
}

TEST_F(Shutdown, StageTextSavesItsPageFile)
{
    // Mode 9 saves the document named in File2, where mode 1 saves File1; the last two checks tell
    // the two apart.
    sys().Sys_WorkMode = 9;
    layout().Screen_Modified[1] = 1;
    answers = {Answer::Yes, Answer::Yes};
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, 9));
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    // One confirmation and one save question. The assertion also guards the access to asked[1]
    // below.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].text.contains(cfg().Screen_Rec[1].File2));
    EXPECT_TRUE(QFile::exists(cfg().Screen_Rec[1].File2));
    EXPECT_FALSE(QFile::exists(cfg().Screen_Rec[1].File1));
}

// A new document has no name yet: Yes at the save question asks for one
// through the save dialog, and a cancelled dialog keeps the program running.
TEST_F(Shutdown, NewDocumentAtExitAsksForItsName)
{
    struct Case {
        const char *name;
        // An empty optional is a cancelled dialog; a value is the path chosen in it.
        std::optional<QString> chosen;
        ExitResult result;
    };
    const Case cases[] = {
        {"named", file(QStringLiteral("act.ztp")), ExitResult::Ended},
        {"cancelled", std::nullopt, ExitResult::GoesOn},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        sys().Sys_WorkMode = 9;
        LayoutState &lay = layout();
        lay.Sys_FileExt = QStringLiteral("zt");
        lay.Sys_FileName = QStringLiteral("Noname.ztp");
        // The record and the current name both carry the placeholder name, which is what marks the
        // document as still unnamed.
        cfg().Screen_Rec[1].File2 = lay.Sys_FileName;
        lay.Screen_Modified[1] = 1;
        ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, 9));
        answers = {Answer::Yes, Answer::Yes};
        dialogAnswer = c.chosen;
        EXPECT_EQ(IDD_EXIT_Click(), c.result);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_TRUE(dialogs[0].save);
        EXPECT_EQ(dialogs[0].fileName, QStringLiteral("Noname.ztp"));
        // The placeholder must not turn into a real file, neither in the working folder nor beside
        // the program.
        EXPECT_FALSE(QFile::exists(QStringLiteral("Noname.ztp")));
        EXPECT_FALSE(QFile::exists(path::appPath() + QStringLiteral("Noname.ztp")));
        if (c.chosen) {
            EXPECT_TRUE(QFile::exists(*c.chosen));
            EXPECT_EQ(cfg().Screen_Rec[1].File2, *c.chosen);
        } else {
            // Cancelling the dialog counts as cancelling the exit: the change stays marked and the
            // block of mode 9 stays active.
            EXPECT_EQ(lay.Screen_Modified[1], 1);
            EXPECT_TRUE(blockActive(9));
        }
    }
}

// An exit that nobody asked for (a signal, a remote exit) waits for nobody:
// what a box would say goes into the run log.
TEST_F(Shutdown, BoxesOfAnUnattendedExitGoIntoTheRunLog)
{
    // False tells the caller to show the box itself, and nothing is logged; the check for "shown"
    // further down relies on this.
    EXPECT_FALSE(Exit_Box_Logged(QStringLiteral("shown"), QStringLiteral("title")));
    {
        // Raises Exit_Unattended for as long as the object lives. The inner braces end that life,
        // so the next check can see the count back at 0.
        UnattendedExit nobodyAsked;
        EXPECT_TRUE(Exit_Box_Logged(QStringLiteral("cannot write\r\n/x/qmtext.cfg"), QStringLiteral("Error Prompt")));
    }
    EXPECT_EQ(exitState().Exit_Unattended, 0);
    const QByteArray log = test::readFile(QM_RunLog_Path(QDate::currentDate().year()));
    // Title and text are joined by a colon, and the line break inside the text becomes one space,
    // so a box takes up a single log line.
    EXPECT_TRUE(log.contains("Error Prompt: cannot write /x/qmtext.cfg")) << log.toStdString();
    EXPECT_FALSE(log.contains("shown"));

    // A remote exit's console save that fails: logged, and the program ends.
    exitState().Sys_ExitAction = 2;
    laterHooks().Console_Exit = [] { EXPECT_TRUE(Exit_Box_Logged(QStringLiteral("console"), QString())); };
    sys().Sys_WorkMode = 9;
    ASSERT_TRUE(QM_ProPlay_ShareRun_Do(0, 9));
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(exitState().Exit_Unattended, 0);
}

TEST_F(Shutdown, WindowPlacesGoIntoTheOptions)
{
    struct Case {
        const char *name;
        WindowState window;
        QString c129, c130to149;
    };
    // Twenty characters, four groups of five like the stored place, so any part that is
    // overwritten stands out.
    const QString before = QStringLiteral("11111222223333344444");
    // The normal window gives four numbers of five digits: 10, 20, 800 and 600 become 00010 00020
    // 00800 00600. The other two states change column 129 alone, because their rectangle is not
    // the place to return to.
    const std::vector<Case> cases = {
        {"normal", {0, QRect(10, 20, 800, 600)}, "0", "00010000200080000600"},
        {"maximised keeps the normal place", {2, QRect(1, 2, 3, 4)}, "2", before},
        {"minimised", {1, QRect(1, 2, 3, 4)}, "1", before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ctx().reset();
        SetUp();
        ConfigState &cf = cfg();
        col::put(cf.OptionString, 130, 20, before);
        // At 15 twips to the pixel, 1500 gives 100 and 3007 gives 200.47, stored as 200. Columns
        // 50 to 59 therefore read 00100 00200.
        cf.Opt_DialogLeft = 1500; // twips
        cf.Opt_DialogTop = 3007;
        cf.Opt_EditLock = 1;
        cf.Opt_PlayLeft[0] = 42;
        view().Play_SavedZoom = 0.75f;
        exitHooks().Window_State = [&c] { return c.window; };
        answers = {Answer::Yes};
        ASSERT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
        const QString &o = cf.OptionString;
        EXPECT_EQ(col::get(o, 129, 1), c.c129);
        EXPECT_EQ(col::get(o, 130, 20), c.c130to149);
        EXPECT_EQ(col::get(o, 5, 1), QStringLiteral("1"));
        EXPECT_EQ(col::get(o, 50, 10), QStringLiteral("0010000200"));
        EXPECT_EQ(col::get(o, 60, 4), QStringLiteral("0.75"));
        // This number is left-aligned and filled with blanks, unlike the places above with their
        // leading zeros.
        EXPECT_EQ(col::get(o, 7, 5), QStringLiteral("42   "));
        // Screen count 2 and current screen 1, five digits each, as set up by the fixture.
        EXPECT_EQ(col::get(cf.Opt_ScreenText, 1, 10), QStringLiteral("0000200001"));
        // The file holds what memory holds.
        EXPECT_EQ(test::readFile(QM_Config_FileName()), QM_Config_Bytes());
    }
}

TEST_F(Shutdown, ConfigurationWriteFailure)
{
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir().mkpath(QM_Config_FileName()));
    struct Case {
        int16_t cause;
        ExitResult result;
    };
    // An operator's exit ends in spite of the failed write, but for cause 3 the write is the whole
    // job, so its failure is reported as GoesOn.
    for (const Case &c : {Case{0, ExitResult::Ended}, Case{3, ExitResult::GoesOn}}) {
        SCOPED_TRACE(c.cause);
        ctx().reset();
        SetUp();
        exitState().Sys_ExitAction = c.cause;
        answers = {Answer::Yes};
        if (c.cause == 3)
            answers.clear();
        EXPECT_EQ(IDD_EXIT_Click(), c.result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, QStringLiteral("save sysytem file error!"));
        EXPECT_EQ(boxes[0].style, MB_Stop);
        EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("\r\n") + QM_Config_FileName()));
        // The clean-up still runs after a failure, but never for cause 3.
        EXPECT_EQ(blockActive(), c.cause == 3);
        // The farewell line is missing even when the program ends, so a failed write does not
        // leave a normal ending in the log.
        EXPECT_FALSE(events.contains(QStringLiteral("log")));
    }
}

TEST_F(Shutdown, DamagedConfigurationIsNotOverwritten)
{
    // The first record is complete and the second breaks off inside its quotes, so the header
    // alone looks valid.
    const QByteArray damaged("\"[QMPLAY] multimedia display system\",\"NOVK QMPLAY 0008.70\"\r\n\"trunc");
    ASSERT_TRUE(test::writeFile(QM_Config_FileName(), damaged));
    ASSERT_TRUE(test::writeFile(QM_Name_FileName(), QByteArray("\"title\"\r\n")));
    // The start has to read the damaged files into a fresh state. The fixture sets two screens
    // again, so the count of 1 checked below comes from the fallback.
    ctx().reset();
    SetUp();
    sys().Sys_WorkMode = 1;
    startupHooks().Desktop_Size = [] { return QSize(1280, 1024); };
    ASSERT_EQ(MDIForm_Load(), StartResult::Started);
    EXPECT_EQ(boxes.size(), 2u); // one for each damaged file
    EXPECT_EQ(layout().Screen_Count, 1);
    // Half of the 1280 pixels given by the desktop hook.
    EXPECT_EQ(cfg().Screen_Rec[1].Width, 640);
    answers = {Answer::Yes};
    ASSERT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    // Compared byte by byte: the exit ends normally but does not put the fallback values over
    // files it could not read.
    EXPECT_EQ(test::readFile(QM_Config_FileName()), damaged);
    EXPECT_EQ(test::readFile(QM_Name_FileName()), QByteArray("\"title\"\r\n"));
}

TEST_F(Shutdown, QuietExitForSignalsAndTheSessionEnd)
{
    QString o = col::fixed(QString(), 400);
    // Column 18 is the run-log switch. It is set in the option string as well as in Opt_Log, so
    // both agree.
    col::put(o, 18, 1, QStringLiteral("1"));
    cfg().OptionString = o;
    cfg().Opt_Log = 1;
    laterHooks().Net_Info = nullptr; // the stand-in: run log
    layout().Screen_Modified[1] = 1;
    EXPECT_EQ(IDD_EXIT_Quiet(), ExitResult::Ended);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(configWritten());
    EXPECT_FALSE(QFile::exists(cfg().Screen_Rec[1].File1));
    EXPECT_FALSE(blockActive());
    const QByteArray log = test::readFile(QM_RunLog_Path(QDate::currentDate().year()));
    EXPECT_TRUE(log.contains("[QMPLAY] The software has been out!\r\n\r\n")) << log.toStdString();
    // There is no "log" here because the line went to the real run log, which was checked just
    // above.
    EXPECT_EQ(events, QStringList({"programs", "com", "end 0"}));
    // Once ended, nothing runs again.
    events.clear();
    EXPECT_EQ(IDD_EXIT_Quiet(), ExitResult::Ended);
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(Shutdown, SignalUnderAnOpenQuestionEndsWithoutTheRestOfTheQuestions)
{
    layout().Screen_Modified[1] = 1;
    layout().Screen_Modified[2] = 1;
    // SIGTERM arrives while the first save question is open.
    fileHooks().Ask = [this](const Question &q) {
        asked.push_back(q);
        // The second question is the first save question. The quiet exit runs to its end inside
        // this call, and only then does the outer exit receive its Yes.
        if (asked.size() == 2)
            IDD_EXIT_Quiet();
        return Answer::Yes;
    };
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    EXPECT_EQ(asked.size(), 2u); // confirmation, the first save question, then nothing
    // The Yes comes after the program has ended, so it must not save anything any more.
    EXPECT_FALSE(QFile::exists(cfg().Screen_Rec[1].File1));
    // The outer exit has to notice that the inner one finished, or the process would be ended
    // twice.
    EXPECT_EQ(events.count(QStringLiteral("end 0")), 1);
}

TEST_F(Shutdown, TemporaryFilesByTheirSwitches)
{
    const QString temp = file(QStringLiteral("temp/"));
    const QStringList names = {"~!20210109.@#$", "~!qmshow1a.jpg", "~!qmshow2b.jpg", "keep.jpg",
                               "~!other.jpg"};
    struct Case {
        int16_t cache, frames;
        QStringList left;
    };
    // The cache switch removes the file ending in .@#$, the frames switch the numbered qmshow
    // pictures. Sharing the prefix is not enough: ~!other.jpg stays in all four cases.
    const std::vector<Case> cases = {
        {0, 0, names},
        {1, 0, {"~!qmshow1a.jpg", "~!qmshow2b.jpg", "keep.jpg", "~!other.jpg"}},
        {0, 1, {"~!20210109.@#$", "keep.jpg", "~!other.jpg"}},
        {1, 1, {"keep.jpg", "~!other.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.cache).arg(c.frames).toStdString());
        // All files are written again for each case, since the case before may have deleted some.
        for (const QString &n : names)
            ASSERT_TRUE(test::writeFile(temp + n, "x"));
        exitState().Office_CacheUsed = c.cache;
        exitState().Net_FramesUsed = c.frames;
        Exit_Temp_Delete();
        QStringList left;
        for (const QString &n : names)
            if (QFile::exists(temp + n))
                left << n;
        EXPECT_EQ(left, c.left);
    }
}

TEST(Logind, PowerOffAndRebootWithoutAsking)
{
    // The message is built but not sent, so the test can run on a machine that must stay on.
    for (auto [mode, member] : {std::pair{1, "PowerOff"}, std::pair{2, "Reboot"}}) {
        const QDBusMessage m = Logind_Message(mode);
        EXPECT_EQ(m.service(), QStringLiteral("org.freedesktop.login1"));
        EXPECT_EQ(m.path(), QStringLiteral("/org/freedesktop/login1"));
        EXPECT_EQ(m.interface(), QStringLiteral("org.freedesktop.login1.Manager"));
        EXPECT_EQ(m.member(), QString::fromLatin1(member));
        ASSERT_EQ(m.arguments().size(), 1);
        // The argument is logind's interactive flag; false means that no authorisation dialog may
        // be opened, which nobody would be there to answer.
        EXPECT_EQ(m.arguments().at(0), QVariant(false));
    }
    // Mode 0 is neither power-off nor reboot and is refused.
    EXPECT_FALSE(QM_ProPlay_Sys_ShutDown(0));
}

// Without a password prompt an exit-password switch that is on is named (box
// and run-log line) and the operator's exit goes on as if no password were
// set: through the file menu and the close box alike.
TEST_F(Shutdown, ExitPasswordSwitchWithoutAPromptIsNamedAndTheProgramEnds)
{
    msgBox().PassUser_Ask = nullptr;
    cfg().Opt_PassAsk[1] = 1;
    answers = {Answer::Yes};
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::Ended);
    // The message has a place for the name of the switch, so the expected text is put together
    // from the same two language entries.
    const QString msg = QM_ProPlay_Lang_Text(30021).arg(QM_ProPlay_Lang_Text(3205));
    EXPECT_TRUE(msg.contains(QStringLiteral("\"Exit enter password\""))) << msg.toStdString();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, msg);
    EXPECT_EQ(boxes[0].title, QStringLiteral("[QMPLAY] "));
    EXPECT_TRUE(events.contains(QStringLiteral("end 0")));
    const QString log = QString::fromLocal8Bit(test::readFile(QM_RunLog_Path(QDate::currentDate().year())));
    EXPECT_TRUE(log.contains(msg)) << log.toStdString();

    // With a prompt the password is asked, and a refusal keeps the program.
    ctx().reset();
    SetUp();
    cfg().Opt_PassAsk[1] = 1;
    int askedFor = 0;
    // Returning 0 is a refusal. The counter shows that the prompt was really reached and that the
    // refusal did not lead to a second try.
    msgBox().PassUser_Ask = [&](int16_t, int16_t) {
        ++askedFor;
        return int16_t(0);
    };
    answers = {Answer::Yes};
    EXPECT_EQ(IDD_EXIT_Click(), ExitResult::GoesOn);
    EXPECT_EQ(askedFor, 1);
    EXPECT_TRUE(boxes.empty());
}
