/*
 * Checks the commands that open documents in LibreOffice, and the messages when that fails,
 * without running LibreOffice. The fixture lays out one screen and puts recorders in place of the
 * process start and the script run, so a test compares programs and argument lists. Workbooks and
 * presentations go through the process start, word documents through the script run. The last test
 * takes the script recorder out and lets the real runner start small shell scripts instead of
 * python.
 */
#include "mainwin/office.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/exteditors.h"
#include "mainwin/tests/mainwin_support.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <vector>

using namespace qm;
using namespace qm::mainwin;
using qm::test::writeFile;

namespace {

// One recorded start. The arguments stay a list, so a test sees where one ends and the next
// begins.
struct Call {
    QString program;
    QStringList arguments;
};

// The hooks read startResult and scriptResult when they are called, so a test can change them
// between two calls to play a success and then a failure. What was asked for collects in started
// and scripts, in the order of the calls.
class OfficeOpen : public test::MainwinTest {
protected:
    void SetUp() override
    {
        MainwinTest::SetUp();
        lang().Sys_Lang[0] = 1033; // English texts
        lang().Sys_FontName = QStringLiteral("Liberation Sans");
        // Ends in a slash because file names are appended to it directly. Screen 1 has the same
        // folder as its path, which is why a bare name given to the editors is expected back as
        // app + name.
        app = QDir(dir.path()).absolutePath() + u'/';
        LayoutState &st = layout();
        st.Screen_Count = 1;
        st.Screen_Path[1] = app;
        st.Cur_Screen = 1;
        st.Cur_Page = 1;
        // The current window and file must match the slots filled below, WinWidth(2) and
        // itemSlot(0, 2). The window's 320 x 96 pixels come out as 8467 x 2540 hundredths of a
        // millimetre: at 96 pixels to the inch, 320 / 96 * 2540 = 8466.7, rounded.
        st.Cur_Win = 2;
        st.Cur_File = 0;
        PageRecord &rec = st.Page_Rec(1, 1);
        rec.WinWidth(2) = 320;
        rec.WinHeight(2) = 96;
        // Column 51 stays blank, so the width switch is off until a test sets it.
        QString info(200, u' ');
        setColumns(info, 57, 3, QStringLiteral("100"));
        rec.FileInfo(itemSlot(0, 2)) = info;
        OfficeState &o = office();
        o.ProfileDir = app + QStringLiteral("profile dir");
        o.PipeName = QStringLiteral("qm_test_pipe");
        o.Script = QStringLiteral("/opt/qm/wordpage.py");
        extEditorHooks().Process_Start = [this](const QString &program, const QStringList &args) -> int64_t {
            started.push_back({program, args});
            return startResult;
        };
        o.Script_Run = [this](const QString &program, const QStringList &args) {
            scripts.push_back({program, args});
            return scriptResult;
        };
        // Counts commands reported as not yet there; a test that opens every office kind expects
        // none.
        extEditorHooks().Command_NotYet = [this](const char *, int16_t) { ++notYet; };
        Office_Install();
    }

    // One byte is enough: the file has to exist, but no real LibreOffice reads it here.
    QString make(const QString &name)
    {
        EXPECT_TRUE(writeFile(app + name, "x"));
        return app + name;
    }
    // The profile folder goes out as a file URL, so the space in "profile dir" must come back as
    // %20.
    QString base() const { return QStringLiteral("-env:UserInstallation=file://") + app + "profile%20dir"; }

    QString app;
    std::vector<Call> started, scripts;
    // The process id handed back for a start; zero plays a program that could not be started.
    int64_t startResult = 5151;
    OfficeRun scriptResult{true, false, QString(), 0, QString()};
    int notYet = 0;
};

} // namespace

TEST_F(OfficeOpen, CommandsForEachKind)
{
    // The space, quotes and shell characters would split or run something if the command ever
    // passed through a shell; the path must come out as one unchanged argument.
    const QString odd = make(QStringLiteral("-a b;$(touch x) 'q\".xlsx"));
    const QStringList head{QStringLiteral("soffice"), base(),
                           QStringLiteral("--accept=pipe,name=qm_test_pipe;urp;"),
                           QStringLiteral("--norestore")};
    struct Case {
        const char *name;
        ExtEditor kind;
        QString path;
        QStringList tail;
    };
    const std::vector<Case> cases = {
        {"a workbook, the path one argument", ExtEditor::Excel, odd, {"--calc", odd}},
        {"a new workbook", ExtEditor::Excel, QString(), {"--calc"}},
        {"a presentation", ExtEditor::Point, app + QStringLiteral("p.pptx"), {"--impress", app + "p.pptx"}},
        {"a new presentation", ExtEditor::Point, QString(), {"--impress"}},
        {"the word processor", ExtEditor::Word, QString(), {"--writer"}},
        {"no office kind", ExtEditor::Picture, QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty tail stands for no command at all: a picture must give an empty list, not the
        // shared head alone.
        EXPECT_EQ(Office_Command(c.kind, c.path), c.tail.isEmpty() ? QStringList() : head + c.tail);
    }
    office().Headless = true;
    // The headless switch belongs between the shared arguments and the one for the kind. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(Office_Command(ExtEditor::Excel, QString()), head + (QStringList{"--headless", "--calc"}));

    // Without settings: this user's profile folder and pipe.
    office().ProfileDir.clear();
    office().PipeName.clear();
    EXPECT_EQ(Office_PipeName(), QStringLiteral("qmplay_office_%1").arg(getuid()));
    EXPECT_TRUE(Office_ProfileDir().endsWith(QStringLiteral("/qmplay/libreoffice")))
        << Office_ProfileDir().toStdString();
    EXPECT_TRUE(QDir::isAbsolutePath(Office_ProfileDir()));
}

TEST_F(OfficeOpen, TheWordScriptsCommand)
{
    struct Case {
        const char *name;
        QString path;
        WordPage page;
        QString font, pdf;
        QStringList tail;
    };
    // A name that looks like one of the script's own options must reach it inside --file=, not as
    // an option.
    const QString doc = app + QStringLiteral("--pdf=x.docx");
    // A width of -1 tells the script to keep the document's own. Five pixels would be 132
    // hundredths of a millimetre, so the least height of 260 is used. An empty font or PDF path
    // leaves its option out, and a PDF brings --close with it.
    const std::vector<Case> cases = {
        {"a new document: 320 x 96 pixels",
         QString(),
         MyWord_Page(320, 96, QString(), true),
         QStringLiteral("Liberation Sans"),
         QString(),
         {"--width=8467", "--height=2540", "--font=Liberation Sans"}},
        {"an existing one keeps its width; an odd name stays one argument",
         doc,
         MyWord_Page(320, 5, QString(), false),
         QString(),
         QString(),
         {"--file=" + doc, "--width=-1", "--height=260"}},
        {"a check's PDF",
         QString(),
         MyWord_Page(320, 96, QString(), true),
         QString(),
         app + QStringLiteral("a.pdf"),
         {"--width=8467", "--height=2540", "--pdf=" + app + "a.pdf", "--close"}},
    };
    // The 22 characters cut off are "-env:UserInstallation=", which leaves the bare file URL for
    // the script.
    const QStringList head{QStringLiteral("/usr/bin/python3"), QStringLiteral("/opt/qm/wordpage.py"),
                           QStringLiteral("--soffice=soffice"), "--profile=" + base().mid(22),
                           QStringLiteral("--pipe=qm_test_pipe")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Office_WordCommand(c.path, c.page, c.font, c.pdf), head + c.tail);
    }
    office().Headless = true;
    EXPECT_EQ(Office_WordCommand(QString(), MyWord_Page(320, 96, QString(), true), QString()),
              head + (QStringList{"--headless", "--width=8467", "--height=2540"}));
    // The script beside the running program by default.
    office().Script.clear();
    EXPECT_TRUE(Office_ScriptPath().endsWith(QStringLiteral("/wordpage.py")));
}

TEST_F(OfficeOpen, TheEditorsOpenInLibreOffice)
{
    const QString xlsx = make(QStringLiteral("x.xlsx"));
    make(QStringLiteral("w.docx"));
    MyExcel_List(QStringLiteral("x.xlsx"));
    MyPoint_List(QString());
    MyExcel_List(QStringLiteral("x.xlsm")); // not a workbook of ours: a new one
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].program, QStringLiteral("soffice"));
    // Skips the profile and pipe arguments, which CommandsForEachKind checks.
    EXPECT_EQ(started[0].arguments.mid(2), (QStringList{"--norestore", "--calc", xlsx}));
    EXPECT_EQ(started[1].arguments.mid(2), (QStringList{"--norestore", "--impress"}));
    EXPECT_EQ(started[2].arguments.mid(2), (QStringList{"--norestore", "--calc"}));
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("profile dir")).isDir()) << "the profile's folder is made";

    // The word processor: the page of window 2, the language's font.
    MyWord_List(QStringLiteral("w.docx"));
    MyWord_List(QString());
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].program, QStringLiteral("/usr/bin/python3"));
    // Skips the script's path and the --soffice, --profile and --pipe arguments.
    EXPECT_EQ(scripts[0].arguments.mid(4), (QStringList{"--file=" + app + "w.docx", "--width=-1",
                                                        "--height=2540", "--font=Liberation Sans"}));
    EXPECT_EQ(scripts[1].arguments.mid(4),
              (QStringList{"--width=8467", "--height=2540", "--font=Liberation Sans"}));
    // The width switch of the item (column 51) sets an existing document's width.
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 2)), 51, 1, QStringLiteral("1"));
    MyWord_List(QStringLiteral("w.docx"));
    ASSERT_EQ(scripts.size(), 3u);
    // Starts one further on than above, past --file=, and leaves out the font.
    EXPECT_EQ(scripts[2].arguments.mid(5, 2), (QStringList{"--width=8467", "--height=2540"}));

    // No box for x.xlsm either, though no such file was made: its ending is turned down before the
    // file is looked for.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(notYet, 0);
}

TEST_F(OfficeOpen, FailuresAreReported)
{
    // A file that is not there: text 221 and the path; nothing started.
    MyWord_List(QStringLiteral("gone.docx"));
    MyPoint_List(QStringLiteral("gone.pptx"));
    // The missing file is noticed before either way of starting is tried.
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(scripts.empty());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("open file error!\r\n") + app + QStringLiteral("gone.docx"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error Prompt"));
    EXPECT_EQ(boxes[0].style, 48);
    EXPECT_EQ(boxes[1].text, QStringLiteral("open file error!\r\n") + app + QStringLiteral("gone.pptx"));

    // LibreOffice did not start.
    boxes.clear();
    startResult = 0;
    MyExcel_List(QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The program \"soffice\" could not be started")))
        << boxes[0].text.toStdString();

    // The script's message, and its time-out.
    boxes.clear();
    // A plain failure gets an introduction in front of the script's text, while a time-out's text
    // is a full sentence and is shown as it is.
    scriptResult = {false, false, QStringLiteral("Unsupported URL"), 0, QString()};
    MyWord_List(QString());
    scriptResult = {false, true,
                    QStringLiteral("The word processor did not answer within 120 seconds; the document "
                                   "was not opened."),
                    0, QString()};
    MyWord_List(QString());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(
        boxes[0].text,
        QStringLiteral("The word processor could not open the document or set its page: Unsupported URL"));
    EXPECT_EQ(
        boxes[1].text,
        QStringLiteral("The word processor did not answer within 120 seconds; the document was not opened."));
}

TEST_F(OfficeOpen, ASecondWordCallWhileTheFirstWaitsIsLetGo)
{
    int depth = 0;
    office().Script_Run = [&](const QString &program, const QStringList &args) {
        scripts.push_back({program, args});
        ++depth;
        // Only the first run calls again. Should the second call get through, the count below
        // fails instead of the calls nesting without end.
        if (depth == 1)
            MyWord_List(QString()); // the event loop runs while the script waits
        return OfficeRun{true, false, QString(), 0, QString()};
    };
    MyWord_List(QString());
    EXPECT_EQ(scripts.size(), 1u);
    // The mark has to be cleared once the first call returns, or the next call would be dropped
    // too.
    EXPECT_FALSE(office().Word_Busy);
    MyWord_List(QString());
    EXPECT_EQ(scripts.size(), 2u);
}

TEST_F(OfficeOpen, TheRealRunReportsTheScriptsMessage)
{
    // A stand-in python: its message on standard error, status 1.
    office().Script_Run = nullptr;
    const QString fake = app + QStringLiteral("python.sh");
    // The command is the program, the script's path, --soffice, --profile, then --pipe, so $4 in
    // the shell is the pipe argument. Its return in the message shows that the arguments arrive in
    // order and that standard output stays out of the error.
    ASSERT_TRUE(writeFile(
        fake, "#!/bin/sh\necho started 0\necho \"line one\" >&2\necho \"no page: $4\" >&2\nexit 1\n"));
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    office().Python = fake;
    const OfficeRun r =
        Office_RunScript(Office_WordCommand(QString(), MyWord_Page(1, 1, QString(), true), QString()));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.startedPid, 0);
    EXPECT_EQ(r.error, QStringLiteral("line one\nno page: --pipe=qm_test_pipe"));

    // A script that hangs is ended at the time-out.
    ASSERT_TRUE(writeFile(fake, "#!/bin/sh\nexec sleep 60\n"));
    // The exec puts sleep in the shell's place, so ending that one process leaves no child behind.
    // 300 ms is far below its 60 seconds, so only the time-out can end the run.
    office().TimeoutMs = 300;
    const OfficeRun t =
        Office_RunScript(Office_WordCommand(QString(), MyWord_Page(1, 1, QString(), true), QString()));
    EXPECT_TRUE(t.timedOut);
    EXPECT_FALSE(t.ok);

    // A python that is not there.
    office().Python = app + QStringLiteral("no-python");
    // With no process there is no standard error to pass on, so the runner has to supply the text
    // itself.
    const OfficeRun n = Office_RunScript(QStringList{office().Python});
    EXPECT_FALSE(n.ok);
    EXPECT_TRUE(n.error.contains(QStringLiteral("could not be started"))) << n.error.toStdString();
}
