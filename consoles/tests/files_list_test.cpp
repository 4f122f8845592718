// The layout file list without its window: which screens its play asks the
// keep-or-save question for, what it plays where, and the file panel's
// folder, pattern and choice rules.
#include "consoles/filelist.h"
#include "consoles/filepanel.h"
#include "consoles/playbar.h"

#include "mainwin/config.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "mainwin/tests/seq_support.h"
#include "services/cmdrecord.h"
#include "services/globals.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <set>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::consoles;
using mainwin::Answer;

namespace {

using Reads = std::vector<std::pair<int16_t, QString>>;

// Sets up three screens with a document each and a folder of files to list. The command hooks are
// replaced by recorders: reads holds the screen and path of each layout read, starts the mode of
// each play start. The questions, answers, boxes and the dialog answer used by the tests are
// inherited.
class FileListPlay : public test::SeqTest {
protected:
    void SetUp() override
    {
        SeqTest::SetUp();
        // The tests count on these numbers: choices 2 and 3 are real screens, 7 lies above the
        // count, and screen 1 is the current one.
        layout().Screen_Count = 3;
        layout().Cur_Screen = 1;
        docs = file(QStringLiteral("docs"));
        ASSERT_TRUE(QDir().mkpath(docs));
        // Only this folder is made. The folder "gone" is not, so a save to a document there fails.
        ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("saved"))));
        fileList().hooks.Caption_Set = [this](const QString &c) { listCaption = c; };
        for (int16_t s = 1; s <= 3; ++s) {
            makeLayout(s, 1, QStringLiteral("old%1-").arg(s));
            // Just the path is set; no such file exists yet, so a file found there later proves
            // that a save took place.
            mainwin::cfg().Screen_Rec[s].File1 = screenDoc(s);
        }
        layout().Sys_FileName = screenDoc(1);
        // Two listed documents and one of another layout extension.
        for (const char *n : {"play.zpp", "second.ZPP", "banner.zsp"}) {
            // Screen 3 serves as scratch: its layout is built, then written out under each name.
            // The upper-case extension checks that the pattern ignores letter case.
            makeLayout(3, 1, QStringLiteral("doc"));
            QMF_Write_File(10, docs + u'/' + QLatin1String(n), 3);
        }
        // Gives screen 3 its own content back after the scratch use.
        makeLayout(3, 1, QStringLiteral("old3-"));
        CommandHooks &ch = commandHooks();
        ch.Screen_Count = [] { return layout().Screen_Count; };
        ch.Screen_Disabled = [](int16_t s) { return Screen_Disabled(s); };
        // No screen ever counts as playing, so a successful play has to start the playing itself.
        ch.Screen_Playing = [](int16_t) { return 0; };
        // Records the call and reports success without loading anything, so the screens keep their
        // layouts.
        ch.Layout_Read = [this](int16_t s, const QString &p) {
            reads.emplace_back(s, p);
            return true;
        };
        ch.QM_Playing = [this](int16_t mode, int16_t) { starts.push_back(mode); };
        // With the bar loaded, FileList_Choice takes Bar_Choice, which the tests set.
        playBar().Bar_Loaded = true;
    }

    // The document that screen s holds (its folder "saved/", or a missing one).
    QString screenDoc(int16_t s, bool writable = true) const
    {
        return file(QStringLiteral("%1/screen%2.zpp").arg(writable ? "saved" : "gone").arg(s));
    }

    // The texts of the questions asked: the document each one names.
    QStringList askedDocuments() const
    {
        QStringList out;
        // Follows the order in which the questions came, so the result also checks that order.
        // Both folders are tried because a case may use either.
        for (const mainwin::Question &q : asked)
            for (int16_t s = 1; s <= 3; ++s)
                for (bool w : {true, false})
                    if (q.text.contains(screenDoc(s, w)))
                        out << QStringLiteral("screen%1").arg(s);
        return out;
    }

    QString docs;
    QString listCaption; // the file list window's caption
    Reads reads;
    std::vector<int16_t> starts;
};

} // namespace

// Runs each case from a fresh state and compares questions, reads, starts and saved files. All
// questions come before the first read: with screens 1 and 3 modified, No and then Cancel leaves
// nothing read, not even for screen 1. Choice 0 stands for all screens.
TEST_F(FileListPlay, DoubleClickBranches)
{
    struct Case {
        const char *name;
        int16_t choice;              // the play bar's screen choice
        std::set<int16_t> modified;  // screens whose layout is modified
        std::set<int16_t> disabled;  // screens whose ScreenInfo column 25 is "1"
        bool writable;               // the modified screens' documents can be saved
        std::vector<Answer> answers; // to the questions, in order
        int chosen;                  // list entry (-1 none)
        QStringList asked;           // screens whose documents the questions named
        std::vector<int16_t> read;   // screens the chosen document was read into
    };
    const std::vector<Case> cases = {
        {"no entry chosen: nothing at all", 0, {1}, {}, true, {}, -1, {}, {}},
        {"unmodified screens: played at once", 0, {}, {}, true, {}, 0, {}, {1, 2, 3}},
        {"the current screen is not asked for when the choice is another screen",
         2,
         {1},
         {},
         true,
         {},
         0,
         {},
         {2}},
        {"the addressed screen is asked for by its own document",
         2,
         {2},
         {},
         true,
         {Answer::No},
         0,
         {"screen2"},
         {2}},
        {"all screens: every modified one asked, yes saves each",
         0,
         {1, 3},
         {},
         true,
         {Answer::Yes, Answer::Yes},
         1,
         {"screen1", "screen3"},
         {1, 2, 3}},
        {"cancel at the second question ends",
         0,
         {1, 3},
         {},
         true,
         {Answer::No, Answer::Cancel},
         0,
         {"screen1", "screen3"},
         {}},
        {"a failed save ends", 3, {3}, {}, false, {Answer::Yes}, 0, {"screen3"}, {}},
        {"a disabled screen is neither asked for nor played", 0, {2}, {2}, true, {}, 0, {}, {1, 3}},
        {"a choice above the screen count plays every screen", 7, {}, {}, true, {}, 0, {}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reads.clear();
        starts.clear();
        asked.clear();
        // The answers are used up from the front; the test later expects none left, so a question
        // too few is noticed as well.
        answers.assign(c.answers.begin(), c.answers.end());
        for (int16_t s = 1; s <= 3; ++s) {
            layout().Screen_Modified[s] = c.modified.count(s) ? 1 : 0;
            mainwin::cfg().Screen_Rec[s].File1 = screenDoc(s, c.writable);
            // Removes what an earlier case saved, since the last check takes the file's existence
            // as proof of a save.
            QFile::remove(screenDoc(s, true));
            mainwin::ScreenRecord &rec = mainwin::cfg().Screen_Rec[s];
            // Columns count from 1, so column 25 is index 24.
            rec.ScreenInfo.replace(24, 1, c.disabled.count(s) ? u'1' : u' ');
        }
        // Screen 1 is the current one, so its document is also the current file name; both must
        // name the same path.
        layout().Sys_FileName = screenDoc(1, c.writable);
        playBar().Bar_Choice = c.choice;

        FilePanelModel panel;
        ASSERT_TRUE(panel.Folder_Set(docs, false));
        // Names are sorted: 0 is play.zpp, 1 is second.ZPP, and -1 leaves nothing chosen.
        panel.Choose(c.chosen);
        const bool played = FileList_DblClick(panel);

        EXPECT_EQ(askedDocuments(), c.asked);
        EXPECT_TRUE(answers.empty()) << "questions left unasked";
        std::vector<int16_t> readScreens;
        for (const auto &r : reads) {
            readScreens.push_back(r.first);
            EXPECT_EQ(r.second, docs + u'/' + panel.Names().value(c.chosen));
        }
        EXPECT_EQ(readScreens, c.read);
        EXPECT_EQ(played, !c.read.empty());
        // One start serves all the addressed screens: reads into 1, 2 and 3 still give a single
        // entry with mode 0.
        EXPECT_EQ(starts, played ? std::vector<int16_t>{0} : std::vector<int16_t>{})
            << "nothing played before: the play starts once";
        if (played) {
            EXPECT_EQ(filePanel().Sys_FileListName, panel.Names().value(c.chosen));
            EXPECT_EQ(listCaption, panel.Names().value(c.chosen));
        }
        // Yes saved exactly the screens asked for.
        for (int16_t s = 1; s <= 3; ++s) {
            // Looking at the first answer is enough because the cases that begin with Yes contain
            // no other answer. A new case mixing Yes and No would need the answer of each screen
            // here.
            const bool yes = c.writable && c.modified.count(s) && !c.disabled.count(s) &&
                             !c.answers.empty() && c.answers.front() == Answer::Yes;
            EXPECT_EQ(QFile::exists(screenDoc(s, true)), yes) << "screen " << s;
        }
    }
}

TEST_F(FileListPlay, AMissingDocumentKeepsTheCurrentName)
{
    FilePanelModel panel;
    ASSERT_TRUE(panel.Folder_Set(docs, false));
    ASSERT_TRUE(panel.Choose(QStringLiteral("play.zpp")));
    // Removed after the choice, so the panel still holds the name while the file is gone. The play
    // must then give up before it reads anything or changes the current name, and show one box
    // naming the file.
    ASSERT_TRUE(QFile::remove(docs + QStringLiteral("/play.zpp")));
    const QString before = layout().Sys_FileName;
    EXPECT_FALSE(FileList_DblClick(panel));
    EXPECT_TRUE(reads.empty());
    EXPECT_EQ(layout().Sys_FileName, before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("play.zpp")));
}

TEST_F(FileListPlay, OpenButtonPlaysTheFileItOpened)
{
    const QString other = file(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    // Screen 2 is the scratch screen here: its layout is saved as opened.zpp, and then its old
    // content is put back.
    makeLayout(2, 2, QStringLiteral("opened"));
    const QString opened = other + QStringLiteral("/opened.zpp");
    QMF_Write_File(10, opened, 2);
    makeLayout(2, 1, QStringLiteral("old2-"));

    struct Case {
        const char *name;
        std::optional<QString> dialog; // what the open dialog answers
        QString played;                // document read into the screens, empty none
    };
    const std::vector<Case> cases = {
        {"cancelled: nothing played, the list stays", std::nullopt, QString()},
        {"opened: that file plays, not the list's choice", opened, opened},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reads.clear();
        playBar().Bar_Choice = 0;
        // No value stands for a cancelled dialog, a path for the file picked in it.
        dialogAnswer = c.dialog;
        FilePanelModel panel;
        // Links the panel's open button to the play, passing on the path that was opened.
        panel.hooks.Opened = [](const QString &p) { FileList_OpenFollow(p); };
        ASSERT_TRUE(panel.Folder_Set(docs, false));
        // Another file is chosen in the list first, so that playing the list's choice by mistake
        // would show up in reads.
        ASSERT_TRUE(panel.Choose(QStringLiteral("play.zpp")));
        panel.Open_Click();
        if (c.played.isEmpty()) {
            EXPECT_TRUE(reads.empty());
            EXPECT_EQ(panel.Folder(), docs);
            continue;
        }
        // Bar_Choice 0 addresses all three screens, so the opened file is read once into each.
        ASSERT_EQ(reads.size(), 3u);
        for (const auto &r : reads)
            EXPECT_EQ(r.second, c.played);
        EXPECT_EQ(panel.Folder(), other);
        // The stored path ends with a separator, while Folder() gives the folder without one.
        EXPECT_EQ(mainwin::startup().Sys_FilePath, other + u'/');
        EXPECT_EQ(panel.ChosenName(), QStringLiteral("opened.zpp"));
        EXPECT_EQ(filePanel().Sys_FileListName, QStringLiteral("opened.zpp"));
        // The recording Layout_Read loads nothing, so this text can only have come from the open
        // command itself.
        EXPECT_EQ(firstText(1), QStringLiteral("opened1"))
            << "the open command read it into the current screen";
    }
}

TEST_F(FileListPlay, TheChosenScreensFollowTheBar)
{
    struct Case {
        const char *name;
        bool barLoaded;
        int16_t barChoice, shown, standIn, barScreen;
        int16_t expected;
    };
    const std::vector<Case> cases = {
        {"the bar's choice, shown or not", true, 2, 0, 3, 3, 2},
        {"the bar's choice All", true, 0, 1, 3, 3, 0},
        {"no bar yet, stand-in shown: its choice", false, 2, 1, 3, 1, 3},
        {"no bar yet, hidden: Play_BarScreen", false, 2, 0, 3, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        playBar().Bar_Loaded = c.barLoaded;
        playBar().Bar_Choice = c.barChoice;
        mainwin::cfg().Opt_PlayShow[0] = c.shown;
        mainwin::playControl().PlayBar_Choice = c.standIn;
        mainwin::startup().Play_BarScreen = c.barScreen;
        EXPECT_EQ(FileList_Choice(), c.expected);
        const QString entry = FileList_Entry(c.expected);
        EXPECT_EQ(entry.size(), 150);
        // Columns 65 to 67 are index 64 to 66 and hold the choice with leading zeros, so 2 becomes
        // "002" and All becomes "000".
        EXPECT_EQ(entry.mid(64, 3), QStringLiteral("%1").arg(c.expected, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(entry.trimmed().size(), 3) << "only columns 65-67 set";
    }
}

TEST_F(FileListPlay, PanelFolderPatternAndChoice)
{
    ASSERT_TRUE(QDir().mkpath(docs + QStringLiteral("/folder.zpp")));
    // The folder and the pipe carry matching names but are no regular files, so they must stay out
    // of the list. Opening a pipe that has no writer could block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(docs + QStringLiteral("/pipe.zpp")).constData(), 0600), 0);
    FilePanelModel panel;
    std::vector<QString> errors;
    panel.hooks.Error_Box = [&](const QString &t) { errors.push_back(t); };
    int activated = 0;
    panel.hooks.Activate = [&](const QString &) { ++activated; };

    // Regular files matching the pattern, letter case aside, sorted.
    mainwin::startup().Sys_FilePath = QStringLiteral("/start/");
    ASSERT_TRUE(panel.Folder_Set(docs + u'/'));
    EXPECT_EQ(panel.Folder(), docs) << "a trailing separator is accepted";
    EXPECT_EQ(mainwin::startup().Sys_FilePath, docs + u'/') << "the box's text as typed";
    // Exact equality also proves that banner.zsp, folder.zpp and pipe.zpp were left out.
    EXPECT_EQ(panel.Names(), (QStringList{QStringLiteral("play.zpp"), QStringLiteral("second.ZPP")}));

    // A folder that is not there: reported, nothing changed.
    EXPECT_FALSE(panel.Folder_Set(file(QStringLiteral("nowhere"))));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(panel.Folder(), docs);
    // The refused folder must not reach the stored path either.
    EXPECT_EQ(mainwin::startup().Sys_FilePath, docs + u'/');

    // Enter without a choice does nothing; a choice outside the list is none.
    EXPECT_FALSE(panel.Activate());
    panel.Choose(5);
    EXPECT_FALSE(panel.Activate());
    panel.Choose(1);
    EXPECT_TRUE(panel.Activate());
    // The two refused calls never reached the hook; only the valid choice did.
    EXPECT_EQ(activated, 1);

    // Refresh keeps the chosen name where it moved; a removed one is none.
    makeLayout(3, 1, QStringLiteral("doc"));
    QMF_Write_File(10, docs + QStringLiteral("/a-first.zpp"), 3);
    // The new file sorts first, so second.ZPP moves from index 1 to 2. Keeping the index instead
    // of the name would now choose play.zpp.
    panel.Refresh();
    EXPECT_EQ(panel.ChosenName(), QStringLiteral("second.ZPP"));
    ASSERT_TRUE(QFile::remove(docs + QStringLiteral("/second.ZPP")));
    panel.Refresh();
    // The choice does not slip to a neighbouring entry when its file is gone.
    EXPECT_EQ(panel.Chosen(), -1);

    // Windows separators in a stored folder.
    EXPECT_EQ(FilePanel_FolderOf(QStringLiteral("d:\\lay\\x.zpp")), QStringLiteral("d:/lay"));
    EXPECT_EQ(FilePanel_NameOf(QStringLiteral("d:\\lay\\x.zpp")), QStringLiteral("x.zpp"));
}
