// Every entry of the main window's menu tree, every tool-bar button and
// status-bar panel, clicked with fakes behind it: it runs its command (a fake
// records it) or reaches the "not yet" list, and the set that reaches that
// list is exactly the one the window documents. Also the user levels as the
// operator chooses them and the programs the menus start.
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/exteditors.h"
#include "mainwin/office.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>

using namespace qm;
using namespace qm::mainwin;

namespace {

// Arrays whose commands the edit, effect, place, size and table menus bring.
bool othersArray(const QString &a)
{
    // The table test skips these arrays in its first pass and runs only them in its second, so a
    // menu entry belongs to exactly one pass. The two prefix matches take in whole families of
    // arrays; a new array that fits neither these prefixes nor the fixed names needs a row in the
    // table.
    return a == QLatin1String("I_EDIT_ADD") || a.startsWith(QLatin1String("I_EDIT_IN")) ||
           a == QLatin1String("I_WIN_Place") || a == QLatin1String("I_WIN_Size") ||
           a.startsWith(QLatin1String("IDD_FILE_TABLE"));
}

// Fixture with a real main window on a small made-up layout. The hooks around the window are
// replaced by fakes that append one line of text to log, so a test judges a click by the lines it
// leaves. Each test gets its own folder, window and records, but the state behind cfg(), sys(),
// lang(), view() and variant() is global and outlives the fixture.
class MenuTableTest : public ::testing::Test {
protected:
    // The folder, texts, language, work mode and layout are put in place before the window is
    // built, and install() comes last so that the fakes are the hooks in force. A failed ASSERT
    // here ends SetUp and the test body is not run; TearDown still is, and resetting an empty w
    // does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + QLatin1Char('/'));
        // A language library holding the program's own texts.
        QByteArray lib;
        // The texts come from the Qt resources compiled into the program. They are joined in name
        // order, so the library file comes out the same on every run.
        const QDir texts(QStringLiteral(":/qm/texts"));
        for (const QString &name :
             texts.entryList({QStringLiteral("texts-*.tsv")}, QDir::Files, QDir::Name)) {
            QFile f(texts.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            lib += f.readAll();
        }
        ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("qmnet/qmplay.lang")), lib));
        // Below 7 the Command_Later fake takes the I_SYS play entries. The table test raises the
        // mode to 7 to see where I_SYS 0 goes without it.
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        lang().Sys_LangKey = QStringLiteral("01");
        ScreenRecord &r = cfg().Screen_Rec[1];
        r.Name = QStringLiteral("A");
        r.Width = 640;
        r.Height = 480;
        LayoutState &st = qm::layout();
        st.Screen_Count = 1;
        st.Cur_Screen = 1;
        // Three pages and three items per page leave a neighbour on both sides of the middle one,
        // where run() starts. A step in either direction therefore shows without wrapping.
        st.Screen_PageCount(1) = 3;
        st.Page_WinCount(1, 1) = 1;
        for (int16_t p = 1; p <= 3; ++p)
            st.Win_FileCount(0, p, 1) = 3;
        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
        w->StatusBarList_Info();
        // Level 3 is among the levels that show the most buttons and menus, so the entries under
        // test are not cut down by a lower level. It also fixes where the I_SYS_Use rows start
        // from.
        w->I_SYS_Use_Click(3);
        install();
    }
    // Members are destroyed in reverse order, so log and notYet would go before w. Resetting the
    // window here keeps them alive while it closes, as the fakes still write to them through this.
    void TearDown() override { w.reset(); }

    // Each fake writes a leading word (File, Memo, Tree, Run, Box and so on) and then its
    // arguments. The expect texts of the rows match against these words, so changing a word here
    // means changing the rows too.
    void install()
    {
        ViewState &v = view();
        v.File_Command = [this](int16_t i) { log.push_back("File " + std::to_string(i)); };
        v.File_Memo_Command = [this](int16_t i) { log.push_back("Memo " + std::to_string(i)); };
        v.QM_Program_Screen_Show = [this](int16_t) { log.push_back("Show"); };
        // Returning no widget keeps the tree editor from being built; the "Tree" record is all a
        // click leaves.
        v.Opt_Tools_Window = [this]() -> QWidget * {
            log.push_back("Tree");
            return nullptr;
        };
        // The number counts items from 1 while Cur_File counts from 0. From Cur_File 1, the step
        // back to item 0 gives "Item 1" and the step on to item 2 gives "Item 3".
        v.TreeViewFile_NodeClick = [this](int16_t n) { log.push_back("Item " + std::to_string(n)); };
        v.Page_Dialogs_Close = [this] { log.push_back("Close"); };
        v.IDD_EXIT_Click = [this] { log.push_back("Exit"); };
        // The play control takes the play entries, the tree editor its own
        // (their own tests run them).
        w->Command_Later = [this](const char *array, int16_t i) {
            // Copied into a std::string because == on two const char pointers would compare
            // addresses, not text.
            const std::string a = array;
            // The mode is read at the click, not when the fake is installed. In mode 7 the I_SYS
            // part is false, so I_SYS 0 is declined here and goes on to the "not yet" list.
            const bool play = (a == "I_SYS" && (i == 0 || (i >= 3 && i <= 5)) && sys().Sys_WorkMode < 7) ||
                              a == "I_SYS_Play" || a == "I_PLAY" || (a == "ToolbarMenu" && i == 16) ||
                              a == "ToolbarMenu_16";
            // No array appears in both conditions, so a command leaves at most one of the two
            // records.
            const bool tree = ((a == "I_EDIT" || a == "I_OPT_MODE") && i >= 3 && i <= 5) ||
                              (a == "I_WIN_LIST" && (i == 0 || (i >= 8 && i <= 10)));
            if (play)
                log.push_back("Play " + a + " " + std::to_string(i));
            if (tree)
                log.push_back("TreeCmd " + a + " " + std::to_string(i));
            // The workspace background dialog takes Help 8.
            if (a == "I_HELP" && i == 8) {
                log.push_back("Back");
                return true;
            }
            // True means the command was taken. False hands it back to the window, which then runs
            // its own command or reports it to NotYet_Seen.
            return play || tree;
        };
        MenuHooks &m = menuHooks();
        // The arguments are joined with blanks for the record only, giving "Run
        // /opt/clock/set-time --dialog". The non-zero result counts as a successful start; the LED
        // manager case returns 0 to get the failure message.
        m.Program_Start = [this](const QString &program, const QStringList &args) -> int64_t {
            log.push_back("Run " + (QStringList{program} + args).join(u' ').toStdString());
            return 4242;
        };
        // The desktop's editors: the program started, never a real one.
        extEditorHooks().Process_Start = [this](const QString &program, const QStringList &) -> int64_t {
            // Only the program is recorded, not its arguments, which is why several I_TOOLS rows
            // can expect the same "Editor xdg-open" or "Editor soffice".
            log.push_back("Editor " + program.toStdString());
            return 4243;
        };
        // LibreOffice of a scratch profile; the word processor's script: never a real one.
        office().ProfileDir = dir.filePath(QStringLiteral("office profile"));
        office().Script_Run = [this](const QString &program, const QStringList &) {
            log.push_back("Word " + program.toStdString());
            return OfficeRun{true, false, QString(), 0, QString()};
        };
        m.File_Open = [this](const QString &p) {
            log.push_back("Open " + p.toStdString());
            return true;
        };
        // The entry is kept twice: log is emptied before each click and shows what this one did,
        // while notYet gathers over the whole test and is compared with documented() at the end.
        m.NotYet_Seen = [this](const char *array, int16_t i) {
            const std::string e = std::string(array) + " " + std::to_string(i);
            log.push_back("NotYet " + e);
            notYet.insert(e);
        };
        // accept is read at each call, so a test can refuse the check after the fakes are
        // installed. The record holds the level, then the action: "Ask 0 1" is level 0, action 1.
        msgBox().PassUser_Ask = [this](int16_t level, int16_t action) -> int16_t {
            log.push_back("Ask " + std::to_string(level) + " " + std::to_string(action));
            return accept ? 1 : 0;
        };
        // Recording the text in place of showing a box keeps the test from waiting for someone to
        // close it.
        msgBox().show = [this](const QString &text, const QString &, int32_t) {
            log.push_back("Box " + text.toStdString());
        };
    }

    // Runs one click and gives what it did: the fakes' records and the
    // option, lock, language and page changes it made.
    std::vector<std::string> run(const std::function<void()> &click)
    {
        // The page and item go back to the middle before each click, so an earlier click cannot
        // hide a move. Options, edit lock, language and notYet are not reset; they carry over from
        // one click to the next.
        LayoutState &st = qm::layout();
        st.Cur_Page = 2;
        st.Screen_CurPage[1] = 2;
        st.Cur_File = 1;
        log.clear();
        // Both strings are watched because the password switches write to the option string in one
        // work mode and to the net settings in another. Either change counts as "Option".
        const QString opt = cfg().OptionString, net = sys().Net_Setting;
        const int16_t lock = cfg().Opt_EditLock;
        const int32_t langNo = lang().Sys_LangNo;
        click();
        // Only a difference is seen. A click that writes the value already there leaves no record,
        // so a row expecting "Option", "Lock" or "Lang" needs a state that its click really
        // changes.
        if (cfg().OptionString != opt || sys().Net_Setting != net)
            log.push_back("Option");
        if (cfg().Opt_EditLock != lock)
            log.push_back("Lock");
        if (lang().Sys_LangNo != langNo)
            log.push_back("Lang");
        if (st.Cur_Page != 2)
            log.push_back("Page");
        // An open pop-up is recorded and then hidden at once; left open, it would be reported
        // again for the next click.
        for (const char *pop : {"I_SYS_Use", "I_EDIT_Show"}) {
            if (QMenu *m = w->menus().menu(QString::fromLatin1(pop)); m->isVisible()) {
                log.push_back(std::string("Popup ") + pop);
                m->hide();
            }
        }
        // Returned by value, so the caller's records survive the next run(), which clears log.
        return log;
    }

    static bool has(const std::vector<std::string> &got, const std::string &what)
    {
        // rfind with position 0 matches only at the start of the record. A bare word such as "Open
        // " or "Box " therefore accepts whatever follows, which rows need when the rest holds the
        // path of the temporary folder.
        for (const std::string &g : got)
            if (g.rfind(what, 0) == 0)
                return true;
        return false;
    }

    QTemporaryDir dir;
    std::unique_ptr<QM__MDI> w;
    std::vector<std::string> log;
    // A set, because several entries reach the same window: I_HELP 1, status panel 5 and PicAbout
    // all end at "IDD_QM_About 0".
    std::set<std::string> notYet;
    bool accept = true;
};

// One click and the record it must leave. The array name also picks the way to click: the tool
// bars, the status bar and PicAbout have handlers of their own, and other names go through
// Menus::click.
struct Row {
    std::string
        array; // menu array, or ToolbarMenu, ToolbarMenu_16, ToolbarTools, ToolbarScroll, Status, PicAbout
    // Menu entries count from 0, tool-bar buttons and status panels from 1. PicAbout has a single
    // click and ignores it.
    int16_t index;
    std::string expect; // a record the click leaves ("NotYet X n" for the list); "" nothing at all
};

// Every clickable entry of the window but the arrays of the edit, effect,
// place, size and table menus (checked below as a whole).
const Row kRows[] = {
    {"CM_MENU", 10, ""},
    {"I_FILE", 0, "File 0"},
    {"I_FILE", 1, "File 1"},
    {"I_FILE", 2, "File 2"},
    {"I_FILE", 3, "File 3"},
    {"I_FILE", 5, "NotYet I_FILE 5"},
    {"I_FILE", 6, "File 6"},
    {"I_FILE", 7, "File 7"},
    {"I_FILE", 9, "File 9"},
    {"I_FILE", 10, "File 10"},
    {"I_FILE", 13, "Exit"},
    {"I_FILE_Memo", 0, "Memo 0"},
    {"I_FILE_Memo", 1, "Memo 1"},
    {"I_FILE_Memo", 2, "Memo 2"},
    {"I_FILE_Memo", 3, "Memo 3"},
    {"I_FILE_Memo", 4, "Memo 4"},
    {"I_FILE_Memo", 5, "Memo 5"},
    {"I_FILE_Memo", 6, "Memo 6"},
    {"I_FILE_Memo", 7, "Memo 7"},
    {"I_FILE_Memo", 8, "Memo 8"},
    {"I_FILE_Memo", 9, "Memo 9"},
    {"I_EDIT", 0, "Page"},
    {"I_EDIT", 1, "Page"},
    {"I_EDIT", 3, "TreeCmd I_EDIT 3"},
    {"I_EDIT", 4, "TreeCmd I_EDIT 4"},
    {"I_EDIT", 5, "TreeCmd I_EDIT 5"},
    {"I_EDIT", 7, "Tree"},
    {"I_EDIT", 10, "Lock"},
    {"I_EDIT", 11, "NotYet IDD_QM_Apply 0"},
    {"I_EDIT", 12, "NotYet I_EDIT 12"},
    {"I_EDIT_Page", 0, "NotYet IDD_QM_Opt_Mode 0"},
    {"I_EDIT_Page", 2, "NotYet I_EDIT_Page 2"},
    {"I_EDIT_Page", 3, "NotYet I_EDIT_Page 3"},
    {"I_EDIT_Page", 4, "NotYet I_EDIT_Page 4"},
    {"I_EDIT_Show", 0, "Option"},
    {"I_EDIT_Show", 1, "Option"},
    {"I_TOOLS", 0, "Page"},
    {"I_TOOLS", 1, "NotYet I_TOOLS 1"},
    {"I_TOOLS", 3, "NotYet I_TOOLS 3"},
    {"I_TOOLS", 4, "NotYet I_TOOLS 4"},
    {"I_TOOLS", 5, "NotYet I_TOOLS 5"},
    {"I_TOOLS", 6, ""},
    {"I_TOOLS", 8, "Editor xdg-open"},
    {"I_TOOLS", 9, "Editor xdg-open"},
    {"I_TOOLS", 10, "Word /usr/bin/python3"},
    {"I_TOOLS", 11, "Editor soffice"},
    {"I_TOOLS", 13, "Run /opt/clock/set-time --dialog"},
    {"I_TOOLS_Point", 0, "Editor soffice"},
    {"I_TOOLS_Point", 2, "NotYet I_TOOLS_Point 2"},
    {"I_SYS", 0, "Play I_SYS 0"},
    {"I_SYS", 3, "Play I_SYS 3"},
    {"I_SYS", 4, "Play I_SYS 4"},
    {"I_SYS", 5, "Play I_SYS 5"},
    {"I_SYS", 7, "NotYet IDD_QM_Sys 0"},
    {"I_SYS", 8, ""},
    {"I_SYS", 10, "NotYet IDD_QM_PassUser 0"},
    {"I_SYS", 13, "NotYet IDD_QM_Test 0"},
    {"I_SYS", 14, "NotYet IDD_QM_WorkInfo 0"},
    {"I_SYS", 15, "NotYet I_SYS 15"},
    {"I_SYS_Play", 0, "Play I_SYS_Play 0"},
    {"I_SYS_Play", 1, "Play I_SYS_Play 1"},
    {"I_SYS_Play", 2, "Play I_SYS_Play 2"},
    {"I_SYS_Play", 3, "Play I_SYS_Play 3"},
    {"I_SYS_Play", 5, "Play I_SYS_Play 5"},
    {"I_SYS_Play", 6, "Play I_SYS_Play 6"},
    {"I_SYS_Play", 8, "Play I_SYS_Play 8"},
    {"I_SYS_Use", 0, "Option"},
    {"I_SYS_Use", 1, "Option"},
    {"I_SYS_Use", 2, "Option"},
    {"I_SYS_Use", 3, "Option"},
    {"I_SYS_Pass", 0, "Option"},
    {"I_SYS_Pass", 1, "Option"},
    {"I_SYS_Pass", 2, "Option"},
    {"I_SYS_Pass", 3, "Option"},
    {"I_SYS_Pass", 4, "Box There is no password switch 4."},
    {"I_SYS_Pass", 5, "Box There is no password switch 5."},
    {"I_HELP", 0, "Open "},
    {"I_HELP", 1, "NotYet IDD_QM_About 0"},
    {"I_HELP", 5, "NotYet IDD_QM_Update 0"},
    {"I_HELP", 6, ""},
    {"I_HELP", 7, "NotYet IDD_QM_SysLog 0"},
    {"I_HELP", 8, "Back"},
    {"I_HELP_Language", 0, "Lang"},
    {"I_HELP_Language", 1, "Lang"},
    {"I_HELP_Language", 2, "Lang"},
    {"I_HELP_Language", 3, "Lang"},
    {"I_HELP_Language", 4, "Lang"},
    {"I_HELP_Language", 5, "Lang"},
    {"I_HELP_Language", 6, "Lang"},
    {"I_OPT_MODE", 0, "Tree"},
    {"I_OPT_MODE", 1, "NotYet IDD_QM_Opt_Mode 0"},
    {"I_OPT_MODE", 3, "TreeCmd I_OPT_MODE 3"},
    {"I_OPT_MODE", 4, "TreeCmd I_OPT_MODE 4"},
    {"I_OPT_MODE", 5, "TreeCmd I_OPT_MODE 5"},
    {"I_OPT_MODE", 7, "NotYet I_OPT_MODE 7"},
    {"I_OPT_MODE", 8, "NotYet I_OPT_MODE 8"},
    {"I_WIN_LIST", 0, "TreeCmd I_WIN_LIST 0"},
    {"I_WIN_LIST", 1, "Item 1"},
    {"I_WIN_LIST", 2, "Item 3"},
    {"I_WIN_LIST", 6, "NotYet IDD_QM_Apply 0"},
    {"I_WIN_LIST", 8, "TreeCmd I_WIN_LIST 8"},
    {"I_WIN_LIST", 9, "TreeCmd I_WIN_LIST 9"},
    {"I_WIN_LIST", 10, "TreeCmd I_WIN_LIST 10"},
    {"I_WIN_LIST", 12, "Tree"},
    {"I_WIN_LIST", 13, "NotYet IDD_QM_Opt_Mode 0"},
    {"I_PLAY", 0, "Play I_PLAY 0"},
    {"I_PLAY", 1, "Page"},
    {"I_PLAY", 2, "Page"},
    {"I_PLAY", 4, "Play I_PLAY 4"},
    {"I_PLAY", 5, "Play I_PLAY 5"},
    {"I_PLAY", 6, "Play I_PLAY 6"},
    {"I_PLAY", 8, "Play I_PLAY 8"},
    {"I_PLAY_Show", 0, "NotYet I_PLAY_Show 0"},
    {"I_PLAY_Show", 1, "NotYet I_PLAY_Show 1"},
    {"I_PLAY_Show", 2, "NotYet I_PLAY_Show 2"},
    {"I_PLAY_Show", 3, "NotYet I_PLAY_Show 3"},
    {"I_PLAY_Show", 4, "NotYet I_PLAY_Show 4"},
    {"I_PLAY_Show", 5, "NotYet I_PLAY_Show 5"},
    // The main tool bar; 4, 8, 11, 14, 15 and 17 are separators and place holders.
    {"ToolbarMenu", 1, "File 0"},
    {"ToolbarMenu", 2, "File 1"},
    {"ToolbarMenu", 3, "File 2"},
    {"ToolbarMenu", 4, ""},
    {"ToolbarMenu", 5, "Lock"},
    {"ToolbarMenu", 6, "NotYet IDD_QM_Sys 0"},
    {"ToolbarMenu", 7, "Popup I_SYS_Use"},
    {"ToolbarMenu", 8, ""},
    {"ToolbarMenu", 9, "NotYet I_TOOLS 1"},
    {"ToolbarMenu", 10, "Page"},
    {"ToolbarMenu", 11, ""},
    {"ToolbarMenu", 12, "Page"},
    {"ToolbarMenu", 13, "Page"},
    {"ToolbarMenu", 14, ""},
    {"ToolbarMenu", 15, ""},
    {"ToolbarMenu", 16, "Play ToolbarMenu 16"},
    {"ToolbarMenu", 17, ""},
    {"ToolbarMenu", 18, "Play I_SYS 0"},
    {"ToolbarMenu_16", 1, "Play ToolbarMenu_16 1"},
    {"ToolbarMenu_16", 2, "Play ToolbarMenu_16 2"},
    {"ToolbarScroll", 1, "Tree"},
    {"ToolbarScroll", 2, "NotYet IDD_QM_Opt_Mode 0"},
    {"Status", 1, "NotYet IDD_QM_Sys 0"},
    {"Status", 2, "TreeCmd I_WIN_LIST 0"},
    {"Status", 3, "NotYet IDD_QM_Opt_Mode 0"},
    {"Status", 4, "NotYet IDD_QM_Update 1"},
    {"Status", 5, "NotYet IDD_QM_About 0"},
    {"PicAbout", 0, "NotYet IDD_QM_About 0"},
};

// The table with the insert entries and the item tool bar: entry k - 1 and
// button k add an item of kind k.
std::vector<Row> rows()
{
    // The order of kRows is part of the test. The window starts at level 3, so I_SYS_Use 0, 1, 2,
    // 3 each change the option string and end at level 3 again; with 3 in front its click would
    // change nothing. The language rows work the same way, starting from language number 1.
    std::vector<Row> r(std::begin(kRows), std::end(kRows));
    // Kind 1 is menu entry 0 and button 1, kind 20 is entry 19 and button 20. Both rows of a kind
    // expect the button's name, since the menu entry goes through the tool-bar command.
    for (int16_t k = 1; k <= 20; ++k) {
        const std::string expect = "NotYet ToolbarTools " + std::to_string(k);
        r.push_back({"I_EDIT_TOOLS", int16_t(k - 1), expect});
        r.push_back({"ToolbarTools", k, expect});
    }
    return r;
}

// The documented "not yet" list (the comment of Command_NotYet), without the
// arrays of the edit, effect, place, size and table menus.
std::set<std::string> documented()
{
    // The IDD names stand for windows that several entries open. Some names are not reached by a
    // row of the table: "I_SYS 0", "I_HELP 7" and "StatusBarList 5" need another work mode or
    // variant, and "SSCmdPic 0" comes from the arrays that othersArray() picks.
    std::set<std::string> d = {
        "I_FILE 5",        "I_EDIT 12",         "I_EDIT_Page 2",  "I_EDIT_Page 3",     "I_EDIT_Page 4",
        "I_OPT_MODE 7",    "I_OPT_MODE 8",      "I_TOOLS 1",      "IDD_QM_Opt_Mode 0", "IDD_QM_Apply 0",
        "I_TOOLS 3",       "I_TOOLS 4",         "I_TOOLS 5",      "I_SYS 0",           "IDD_QM_Sys 0",
        "IDD_QM_Test 0",   "IDD_QM_WorkInfo 0", "I_SYS 15",       "IDD_QM_PassUser 0",
        "IDD_QM_SysLog 0", "I_HELP 7",          "IDD_QM_About 0", "IDD_QM_Update 0",   "IDD_QM_Update 1", "StatusBarList 5",
        "I_TOOLS_Point 2", "SSCmdPic 0",
    };
    for (int b = 1; b <= 20; ++b)
        d.insert("ToolbarTools " + std::to_string(b));
    for (int i = 0; i <= 5; ++i)
        d.insert("I_PLAY_Show " + std::to_string(i));
    return d;
}

// Works in three steps that all feed notYet: the rows of the table, the cases that need a special
// work mode or variant, and the arrays left out of the table. Only after all three can the set
// equal documented(), so the final comparison has to stay last.
TEST_F(MenuTableTest, EveryEntryRunsItsCommandOrReachesTheNotYetList)
{
    // The date tool of the settings and the local help page.
    ASSERT_TRUE(ini::writeString(dir.filePath(QStringLiteral("qmplay.ini")), QStringLiteral("Linux"),
                                 QStringLiteral("DateTimeTool"),
                                 QStringLiteral("/opt/clock/set-time --dialog")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("help/01help")));
    QFile page(dir.filePath(QStringLiteral("help/01help/index.htm")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // An empty page is enough, as the help command only needs the file to exist and File_Open is a
    // fake.
    page.close();

    // The table holds every clickable entry of the tree once.
    std::set<std::pair<std::string, int>> listed;
    const std::vector<Row> table = rows();
    // insert() gives false for a pair that is already there, which catches a row entered twice.
    for (const Row &r : table)
        EXPECT_TRUE(listed.insert({r.array, r.index}).second) << r.array << " " << r.index;
    // This direction finds menu entries without a row. Rows without a menu entry are normal, since
    // the tool bars, status panels and PicAbout are listed too.
    for (const MenuEntryDef &d : Menu_Tree()) {
        const QString a = QString::fromLatin1(d.array);
        if (d.submenu || d.text == Text_Separator || othersArray(a))
            continue;
        EXPECT_TRUE(listed.count({d.array, d.index})) << "not in the table: " << d.array << " " << d.index;
    }

    Menus &m = w->menus();
    for (const Row &r : table) {
        SCOPED_TRACE(r.array + " " + std::to_string(r.index));
        const std::string &a = r.array;
        std::function<void()> click;
        if (a == "ToolbarMenu")
            click = [&] { w->ToolbarMenu_ButtonClick(r.index); };
        else if (a == "ToolbarMenu_16")
            click = [&] { w->ToolbarMenu_ButtonMenuClick(r.index); };
        else if (a == "ToolbarScroll")
            click = [&] { w->ToolbarScroll_ButtonClick(r.index); };
        else if (a == "Status")
            click = [&] {
                // The panel under the pointer has to be set first; with 0 there the click does
                // nothing, as the last test shows.
                view().Status_HotPanel = r.index;
                w->StatusBarList_PanelClick(r.index);
            };
        else if (a == "ToolbarTools")
            click = [&] { w->ToolbarTools_ButtonClick(r.index); };
        else if (a == "PicAbout")
            click = [&] { w->PicAbout_Click(); };
        else
            click = [&] { m.click(QString::fromStdString(r.array), r.index); };
        const std::vector<std::string> got = run(click);
        const std::string &expect = r.expect;
        if (expect.empty()) {
            // The message after << is evaluated only when the check fails, and then got has at
            // least one record, so front() is valid.
            EXPECT_TRUE(got.empty()) << got.front();
            continue;
        }
        // Here a failure can mean an empty result, so the message tests for that before it calls
        // front().
        EXPECT_TRUE(has(got, expect)) << (got.empty() ? std::string("(nothing)") : got.front());
        // A row that expects a real command also fails if the click reaches the list as well, so a
        // command that is only half connected does not pass.
        if (expect.rfind("NotYet", 0) != 0) {
            EXPECT_FALSE(has(got, "NotYet")) << "also reached the list";
        } else {
            // One entry on the list a click.
            int n = 0;
            // Each comparison adds 1 or 0. has() would also be content with two list records from
            // one click; the count is not.
            for (const std::string &g : got)
                n += g.rfind("NotYet", 0) == 0;
            EXPECT_EQ(n, 1);
        }
    }
    // The openers asked their operator check, by level and action.
    EXPECT_TRUE(has(run([&] { w->IDD_QM_Sys(); }), "Ask 0 0"));
    EXPECT_TRUE(has(run([&] { w->IDD_QM_PassUser(); }), "Ask 0 1"));
    EXPECT_TRUE(has(run([&] { w->IDD_QM_Test(); }), "Ask 1 0"));
    EXPECT_TRUE(has(run([&] { w->IDD_QM_WorkInfo(); }), "Ask 1 0"));
    EXPECT_TRUE(has(run([&] { w->IDD_QM_SysLog(); }), "Ask 0 0"));

    // What only a work mode or a customer variant sends there.
    sys().Sys_WorkMode = 7;
    // The fake declines I_SYS 0 in mode 7, so the entry arrives on the list under its own name.
    EXPECT_TRUE(has(run([&] { m.click(QStringLiteral("I_SYS"), 0); }), "NotYet I_SYS 0"));
    sys().Sys_WorkMode = 1;
    sys().Sys_Variant = 24;
    // Under variant 24 the entry is listed as "I_HELP 7"; the table, run under variant 0, expects
    // "IDD_QM_SysLog 0" for the same click.
    EXPECT_TRUE(has(run([&] { m.click(QStringLiteral("I_HELP"), 7); }), "NotYet I_HELP 7"));
    sys().Sys_Variant = 2;
    EXPECT_TRUE(has(run([&] {
                        view().Status_HotPanel = 5;
                        w->StatusBarList_PanelClick(5);
                    }),
                    "NotYet StatusBarList 5"));
    // The variant is global, and the loop below is meant to run under the same one as the table.
    sys().Sys_Variant = 0;

    // The edit, effect, place, size and table menus run their own commands
    // (their tests show what each does); here only which of them hand on to
    // the windows that come later.
    std::set<std::string> othersNotYet;
    for (const MenuEntryDef &d : Menu_Tree()) {
        if (d.submenu || d.text == Text_Separator || !othersArray(QString::fromLatin1(d.array)))
            continue;
        // "NotYet " is seven characters long, so substr(7) leaves the array and index, for example
        // "I_WIN_Place 11".
        for (const std::string &g : run([&] { m.click(QString::fromLatin1(d.array), d.index); }))
            if (g.rfind("NotYet ", 0) == 0)
                othersNotYet.insert(g.substr(7));
        // documented() leaves these arrays out, so their own names are taken from the set.
        // "SSCmdPic 0" is not the name of one of these entries; it stays in the set and is
        // therefore in documented().
        notYet.erase(std::string(d.array) + " " + std::to_string(d.index));
    }
    EXPECT_EQ(othersNotYet, (std::set<std::string>{"I_WIN_Place 11", "I_WIN_Place 12", "I_WIN_Place 13",
                                                   "I_WIN_Place 14", "SSCmdPic 0"}));
    // The sets must match both ways. An entry that gets its command must be removed from
    // documented(), and one that newly reaches the list must be added.
    EXPECT_EQ(notYet, documented());
}

TEST_F(MenuTableTest, RefusedOperatorCheckEndsTheOpenerSilently)
{
    accept = false;
    // One loop can hold all five openers because they share a signature, which lets auto deduce a
    // single member-pointer type.
    for (auto opener : {&QM__MDI::IDD_QM_Sys, &QM__MDI::IDD_QM_PassUser, &QM__MDI::IDD_QM_Test,
                        &QM__MDI::IDD_QM_WorkInfo, &QM__MDI::IDD_QM_SysLog}) {
        // unique_ptr has no ->* operator, so the plain pointer is taken for the call through the
        // member pointer.
        const std::vector<std::string> got = run([&] { (w.get()->*opener)(); });
        // Exactly one record means the question was asked and nothing followed, neither a message
        // nor a list entry. It is an ASSERT because the next line reads got[0].
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].rfind("Ask", 0), 0u);
    }
    // Without a password window the check passes only when no password is set.
    msgBox().PassUser_Ask = nullptr;
    // With no password window and a password set, the opener stops without any record, not even a
    // message.
    msgBox().PassUser_NoPassword = false;
    EXPECT_TRUE(run([&] { w->IDD_QM_Sys(); }).empty());
    msgBox().PassUser_NoPassword = true;
    EXPECT_TRUE(has(run([&] { w->IDD_QM_Sys(); }), "NotYet IDD_QM_Sys 0"));
}

TEST_F(MenuTableTest, PasswordSwitchesTurnTheirMarkAndColumn)
{
    Menus &m = w->menus();
    const QString pass = QStringLiteral("I_SYS_Pass");
    // A work mode decides which string keeps the switches and from which column. Switch i sits at
    // firstColumn + i: switch 2 is column 192 of the option string in mode 1 and column 42 of the
    // net settings in mode 4.
    struct Case {
        const char *name;
        int32_t workMode;
        QString *text;
        int firstColumn;
    } cases[] = {
        {"editor", 1, &cfg().OptionString, 190},
        {"network controller", 4, &sys().Net_Setting, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_WorkMode = c.workMode;
        const QString optBefore = cfg().OptionString;
        for (int16_t i = 0; i <= 3; ++i) {
            // The mark is cleared first, so the first click has to turn the switch on whatever
            // state it was left in. The second click then turns it off, and mark, Opt_PassAsk and
            // column must agree both times.
            m.setChecked(pass, i, false);
            m.click(pass, i);
            EXPECT_TRUE(m.isChecked(pass, i));
            EXPECT_EQ(cfg().Opt_PassAsk[size_t(i)], 1);
            EXPECT_EQ(columns(*c.text, c.firstColumn + i, 1), QStringLiteral("1"));
            m.click(pass, i);
            EXPECT_FALSE(m.isChecked(pass, i));
            EXPECT_EQ(cfg().Opt_PassAsk[size_t(i)], 0);
            EXPECT_EQ(columns(*c.text, c.firstColumn + i, 1), QStringLiteral("0"));
        }
        if (c.workMode == 4) {
            EXPECT_EQ(cfg().OptionString, optBefore); // the option string stays
            // Writing a single column must keep the net settings at their full width of 400
            // characters.
            EXPECT_EQ(sys().Net_Setting.size(), 400);
        }
    }
}

TEST_F(MenuTableTest, EditLockTogglesItsMarkAndButton)
{
    Menus &m = w->menus();
    // QToolBar makes the button widget for an action itself, so it has to be looked up. The cast
    // gives null if the widget is of another kind, which the next line catches.
    auto *lock = qobject_cast<QToolButton *>(w->ToolbarMenu()->widgetForAction(w->ToolbarMenu_Button(5)));
    ASSERT_NE(lock, nullptr);
    lock->click();
    EXPECT_EQ(cfg().Opt_EditLock, 1);
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_EDIT"), 10));
    EXPECT_TRUE(lock->isChecked());
    // The lock is set with the button and released with the menu entry, so each control is shown
    // to update the other as well as Opt_EditLock.
    m.entry(QStringLiteral("I_EDIT"), 10)->trigger();
    EXPECT_EQ(cfg().Opt_EditLock, 0);
    EXPECT_FALSE(m.isChecked(QStringLiteral("I_EDIT"), 10));
    EXPECT_FALSE(lock->isChecked());
}

TEST_F(MenuTableTest, WindowMenuStepsThroughTheItemsRound)
{
    LayoutState &st = qm::layout();
    Menus &m = w->menus();
    // With three items the positions run from 0 to 2. Entry 1 steps back and wraps from 0 to 2;
    // entry 2 steps on and wraps from 2 to 0.
    struct Case {
        int16_t entry, from, to;
    } cases[] = {{1, 1, 0}, {1, 0, 2}, {2, 1, 2}, {2, 2, 0}};
    // The fake would only log the item number. With the hook empty, the result of the step can be
    // read from Cur_File.
    view().TreeViewFile_NodeClick = nullptr;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " from " + std::to_string(c.from));
        st.Cur_Page = 2;
        st.Cur_File = c.from;
        m.click(QStringLiteral("I_WIN_LIST"), c.entry);
        EXPECT_EQ(st.Cur_File, c.to);
    }
    // A window without items: nothing moves.
    for (int16_t p = 1; p <= 3; ++p)
        st.Win_FileCount(0, p, 1) = 0;
    // With a count of 0 there is no item to wrap to, so the step must leave Cur_File at 0.
    st.Cur_File = 0;
    m.click(QStringLiteral("I_WIN_LIST"), 2);
    EXPECT_EQ(st.Cur_File, 0);
}

TEST_F(MenuTableTest, HelpPageOnlyAsAnExistingLocalFile)
{
    const QString page = dir.filePath(QStringLiteral("help/01help/index.htm"));
    std::vector<std::string> got = run([&] { w->IDD_QM_Help(); });
    // The missing page gives one message holding text 221 and the full path, and nothing is
    // opened.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "Box " + (QM_ProPlay_Lang_Text(221) + QLatin1Char('\n') + page).toStdString());
    // A folder of that name is no page either.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("help/01help/index.htm")));
    // Something now exists at that path, so a test for mere existence would pass; the command must
    // insist on a file.
    got = run([&] { w->IDD_QM_Help(); });
    EXPECT_TRUE(has(got, "Box "));
    EXPECT_FALSE(has(got, "Open"));
}

TEST_F(MenuTableTest, DateToolAndLedManagerRunWithArgumentListsOnly)
{
    Menus &m = w->menus();
    // A layout path with blanks and shell characters stays one argument.
    ASSERT_TRUE(ini::writeString(dir.filePath(QStringLiteral("qmplay.ini")), QStringLiteral("Linux"),
                                 QStringLiteral("DateTimeTool"),
                                 QStringLiteral("\"/opt/my tool\" a;b $(x)")));
    // Blanks separate the arguments, and quotes hold one together and are dropped. "a;b" and
    // "$(x)" come through as plain text, not split or expanded.
    EXPECT_EQ(Menu_DateTimeTool(),
              (QStringList{QStringLiteral("/opt/my tool"), QStringLiteral("a;b"), QStringLiteral("$(x)")}));
    // The check reads the setting again and sets the entry's state, so it has to run after each
    // change of the ini file.
    w->Tools_DateTime_Check();
    EXPECT_TRUE(m.isEnabled(QStringLiteral("I_TOOLS"), 13));

    // No key and no tool on PATH: disabled with a clear message.
    ASSERT_TRUE(ini::writeString(dir.filePath(QStringLiteral("qmplay.ini")), QStringLiteral("Linux"),
                                 QStringLiteral("DateTimeTool"), QString()));
    const QByteArray oldPath = qgetenv("PATH");
    // PATH now names only the temporary folder, which holds no date tool, so a program installed
    // on the test machine cannot affect the result.
    qputenv("PATH", QFile::encodeName(dir.path()));
    EXPECT_TRUE(Menu_DateTimeTool().isEmpty());
    w->Tools_DateTime_Check();
    const QString why = QM_ProPlay_Lang_Text(30070).arg(Lang_IniPlayPath());
    EXPECT_FALSE(m.isEnabled(QStringLiteral("I_TOOLS"), 13));
    EXPECT_EQ(m.entry(QStringLiteral("I_TOOLS"), 13)->toolTip(), why);
    // Even while disabled, the entry answers a click made through Menus with the same text as its
    // tool tip.
    std::vector<std::string> got = run([&] { m.click(QStringLiteral("I_TOOLS"), 13); });
    EXPECT_EQ(got, (std::vector<std::string>{"Box " + why.toStdString()}));
    // PATH belongs to the whole process and would affect later tests. Only EXPECT checks stand
    // between the change and this line, so a failed one does not skip the restore.
    qputenv("PATH", oldPath);

    // Variant 17's LED manager: only the one of the program folder.
    sys().Sys_Variant = 17;
    const QString led = dir.filePath(QStringLiteral("led_Manager"));
    got = run([&] { m.click(QStringLiteral("I_HELP"), 6); });
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Box " + (QM_ProPlay_Lang_Text(221) + QLatin1Char('\n') + led).toStdString()}));
    QFile f(led);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file will do, since Program_Start is a fake and nothing is executed.
    f.close();
    got = run([&] { m.click(QStringLiteral("I_HELP"), 6); });
    EXPECT_EQ(got, (std::vector<std::string>{"Run " + led.toStdString()}));
    // A start that fails is reported.
    menuHooks().Program_Start = [](const QString &, const QStringList &) -> int64_t { return 0; };
    got = run([&] { m.click(QStringLiteral("I_HELP"), 6); });
    EXPECT_EQ(got, (std::vector<std::string>{"Box " + QM_ProPlay_Lang_Text(30072).arg(led).toStdString()}));
    sys().Sys_Variant = 0;
}

TEST_F(MenuTableTest, TypeThenSimpleLeavesFileSystemAndHelp)
{
    w->Menus_HideInitial();
    Menus &m = w->menus();
    auto *type = qobject_cast<QToolButton *>(w->ToolbarMenu()->widgetForAction(w->ToolbarMenu_Button(7)));
    ASSERT_NE(type, nullptr);
    // Goes through the real button, so its connection to the pop-up is tested and not just the
    // handler.
    type->click();
    QMenu *levels = m.menu(QStringLiteral("I_SYS_Use"));
    EXPECT_TRUE(levels->isVisible());
    levels->actions().at(0)->trigger();
    // trigger() runs the action but does not close the menu it belongs to.
    levels->hide();
    EXPECT_EQ(cfg().Opt_UserLevel, 0);
    EXPECT_EQ(columns(cfg().OptionString, 120, 1), QStringLiteral("0"));
    QStringList shown;
    for (int i = 0; i < m.count(QStringLiteral("CM_MENU")); ++i)
        if (m.isVisible(QStringLiteral("CM_MENU"), i))
            shown << m.entry(QStringLiteral("CM_MENU"), i)->text();
    // Exactly these three texts, in menu order: a main menu that stays visible by mistake fails
    // the test just as a missing one does.
    EXPECT_EQ(shown,
              (QStringList{QM_ProPlay_Lang_Text(101), QM_ProPlay_Lang_Text(104), QM_ProPlay_Lang_Text(105)}));
    // What each level shows of the item kinds and buttons.
    struct Case {
        int16_t level;
        std::vector<int> kinds; // item tool-bar buttons shown
        bool editTools, work;
    } cases[] = {
        {0, {1, 2, 3, 4, 7, 10}, false, false},
        {1, {1, 2, 3, 4, 7, 10, 14, 18, 19}, true, false},
        {2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19}, true, true},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        m.click(QStringLiteral("I_SYS_Use"), c.level);
        std::vector<int> kinds;
        for (int k = 1; k <= 20; ++k)
            if (w->ToolbarTools_Button(k)->isVisible())
                kinds.push_back(k);
        EXPECT_EQ(kinds, c.kinds);
        // The menu must follow the tool bar: button k goes with entry k - 1, so button 14 and
        // entry 13 show or hide together. Number 11 and button 20 are left out of this comparison.
        for (int k = 1; k <= 19; ++k) {
            if (k != 11) {
                EXPECT_EQ(m.isVisible(QStringLiteral("I_EDIT_TOOLS"), k - 1),
                          w->ToolbarTools_Button(k)->isVisible());
            }
        }
        EXPECT_EQ(m.isVisible(QStringLiteral("CM_MENU"), 1), c.editTools);
        EXPECT_EQ(m.isVisible(QStringLiteral("CM_MENU"), 2), c.editTools);
        EXPECT_EQ(w->ToolbarMenu_Button(9)->isEnabled(), c.work);
        EXPECT_EQ(w->ToolbarMenu_Button(10)->isEnabled(), c.work);
        // These two entries must stay available at all four levels, including level 0.
        EXPECT_TRUE(m.isEnabled(QStringLiteral("I_OPT_MODE"), 7));
        EXPECT_TRUE(m.isVisible(QStringLiteral("I_WIN_LIST"), 4));
    }
    // A right click on a tool bar offers the tool-bar view entries.
    emit w->ToolbarList()->customContextMenuRequested(QPoint(2, 2));
    // The signal is emitted by hand in place of a real right click, so the pop-up is expected to
    // be open as soon as the emit returns.
    EXPECT_TRUE(m.menu(QStringLiteral("I_EDIT_Show"))->isVisible());
    m.menu(QStringLiteral("I_EDIT_Show"))->hide();
}

TEST_F(MenuTableTest, ItemButtonsClosePageDialogsFirst)
{
    // Tells the window that a page dialog is showing, which makes the item command close the page
    // dialogs.
    view().ModeTime_Shown = 1;
    const std::vector<std::string> got = run([&] { w->menus().click(QStringLiteral("I_EDIT_TOOLS"), 2); });
    // Comparing the whole list checks the order too: "Close" must come before the item is added.
    // Menu entry 2 is kind 3, hence "ToolbarTools 3".
    EXPECT_EQ(got, (std::vector<std::string>{"Close", "NotYet ToolbarTools 3"}));
    view().ModeTime_Shown = 0;
}

TEST_F(MenuTableTest, UpdateSwitchSendsPanelFourToTheBackground)
{
    variant().Sys_VariantFlags[6] = 1;
    // Without the flag this entry reaches the list as "IDD_QM_Update 0"; with it the click leaves
    // nothing.
    EXPECT_TRUE(run([&] { w->menus().click(QStringLiteral("I_HELP"), 5); }).empty());
    // "Back" is what the Command_Later fake writes for I_HELP 8, so the panel now leads to the
    // workspace background and not to "IDD_QM_Update 1".
    EXPECT_TRUE(has(run([&] {
                        view().Status_HotPanel = 4;
                        w->StatusBarList_PanelClick(4);
                    }),
                    "Back"));
    // Outside the icon area a panel does nothing.
    view().Status_HotPanel = 0;
    EXPECT_TRUE(run([&] { w->StatusBarList_PanelClick(1); }).empty());
    // The flags are global, so the switch is turned off again for the tests that follow.
    variant().Sys_VariantFlags[6] = 0;
}

} // namespace
