/*
 * Drives the document commands of the main window (new, open, save, save as, recent list, demo)
 * and checks what they leave in the layout, the screen records, the ini file, the recent menu and
 * on disk. Dialog and question results are set beforehand through `dialogAnswer` and `answers`.
 * What the commands showed is then read from `dialogs`, `asked`, `boxes` and `caption`. These
 * lists collect over a whole test, so tests that loop over cases clear the ones they count. Most
 * tests write a document, put another layout in its place and then run a command, so that content
 * from the file can be told from content left in memory.
 */
#include "mainwin/filecmds.h"

#include "mainwin/config.h"
#include "mainwin/tests/seq_support.h"
#include "platform/ini.h"
#include "services/globals.h"

#include <QDir>
#include <QFile>

using namespace qm;
using namespace qm::mainwin;

namespace {

QString iniFile()
{
    return Lang_IniPlayPath();
}

// Writes the list straight into the ini file, bypassing the menu code. Only keys 1 to list.size()
// are touched, so entries of a longer earlier list would stay behind it. A failed ASSERT_TRUE
// leaves this helper but does not stop the test that called it.
void setRecent(const QStringList &list)
{
    for (int i = 0; i < list.size(); ++i)
        ASSERT_TRUE(ini::writeString(iniFile(), QStringLiteral("Open File"),
                                     QStringLiteral("QmPlay_File") + QString::number(i + 1), list.at(i)));
}

// Empty entries are dropped, so comparisons with this result check order and content but not gaps
// between keys.
QStringList recent()
{
    QStringList out;
    for (const QString &e : QM__MDI_File_Memo_Read())
        if (!e.isEmpty())
            out << e;
    return out;
}

} // namespace

class FileCmds : public test::SeqTest {
protected:
    // A document on disk with `pages` pages whose first text starts with word.
    QString document(const QString &name, int pages, const QString &word, int16_t s = 1)
    {
        // The new pages stay in the layout after the call. Callers that later open the file
        // replace them first, otherwise the open could seem to work without reading anything.
        makeLayout(s, pages, word);
        const QString p = file(name);
        QMF_Write_File(10, p, s); // an export copy: flags stay as they are
        EXPECT_TRUE(QFile::exists(p));
        return p;
    }
};

TEST_F(FileCmds, RecentListMovesTheFileToTheTopWithoutDuplicates)
{
    struct Case {
        const char *name;
        QStringList before;
        QString file;
        QStringList after;
    };
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("/d/f%1.zpp").arg(i);
    // The new file takes the first place and f1 to f8 follow, so f9 falls off and the length stays
    // nine.
    QStringList nineAfter = QStringList{QStringLiteral("/d/new.zpp")} + nine.mid(0, 8);
    const std::vector<Case> cases = {
        {"new file on a short list",
         {"/a.zpp", "/b.zpp", "/c.zpp"},
         "/d.zpp",
         {"/d.zpp", "/a.zpp", "/b.zpp", "/c.zpp"}},
        {"empty list", {}, "/a.zpp", {"/a.zpp"}},
        {"full list drops the ninth", nine, "/d/new.zpp", nineAfter},
        {"file lower in the list moves up",
         {"/a.zpp", "/b.zpp", "/c.zpp"},
         "/b.zpp",
         {"/b.zpp", "/a.zpp", "/c.zpp"}},
        {"last of a full list moves up", nine, "/d/f9.zpp", QStringList{"/d/f9.zpp"} + nine.mid(0, 8)},
        {"first stays first", {"/a.zpp", "/b.zpp"}, "/a.zpp", {"/a.zpp", "/b.zpp"}},
        {"letter case counts", {"/A.zpp"}, "/a.zpp", {"/a.zpp", "/A.zpp"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh ini file a short case would inherit keys from a longer one: after a
        // nine-entry case, writing three entries would leave keys 4 to 9 filled.
        QFile::remove(iniFile());
        setRecent(c.before);
        // Mode 1 puts the file at the top of the list and stores it; mode 0, used further down,
        // only loads the menu from the ini file.
        QM__MDI_File_Memo_List(1, c.file);
        EXPECT_EQ(recent(), c.after);
        // Menu rows count from 0 while the captions count from 1, so row 0 reads "&1 " and then
        // the path. The ampersand makes the digit the access key.
        for (int i = 0; i < c.after.size(); ++i) {
            EXPECT_TRUE(fileCmds().Memo_Visible[i]);
            EXPECT_EQ(fileCmds().Memo_Caption[i], QStringLiteral("&%1 ").arg(i + 1) + c.after.at(i));
        }
    }
}

TEST_F(FileCmds, RecentMenuLoadsUpToTheFirstEmptyKeyAndClears)
{
    // The third value is empty on purpose. Loading has to stop there, so the fourth path must not
    // appear although its key is filled.
    setRecent({QStringLiteral("/x/one.zpp"), QStringLiteral("/x/two.zpp"), QString(),
               QStringLiteral("/x/four.zpp")});
    std::vector<std::pair<int, bool>> shown;
    fileHooks().Memo_Entry = [&](int16_t e, const QString &, bool visible) {
        shown.emplace_back(e, visible);
    };
    QM__MDI_File_Memo_List(0, QString());
    EXPECT_TRUE(fileCmds().Memo_Visible[0]);
    EXPECT_TRUE(fileCmds().Memo_Visible[1]);
    EXPECT_EQ(fileCmds().Memo_Caption[1], QStringLiteral("&2 /x/two.zpp"));
    // Row 3 belongs to the filled fourth key, so this range also proves that the load did not skip
    // over the gap.
    for (int e = 2; e < 9; ++e)
        EXPECT_FALSE(fileCmds().Memo_Visible[e]) << e;
    // The hook is told about hidden rows too: nine calls for two visible entries.
    EXPECT_EQ(shown.size(), 9u);

    // Indexes 0 to 8 open an entry, while 9 clears the list.
    I_FILE_Memo_Click(9);
    for (int i = 1; i <= 9; ++i) {
        const QString key = QStringLiteral("QmPlay_File") + QString::number(i);
        // The default "missing" separates an absent key from one stored with an empty value.
        // Clearing has to leave the keys in place.
        EXPECT_EQ(ini::getString(iniFile(), QStringLiteral("Open File"), key, QStringLiteral("missing")),
                  QString())
            << "key " << i << " must exist with an empty value";
        EXPECT_FALSE(fileCmds().Memo_Visible[i - 1]);
    }
    EXPECT_TRUE(recent().isEmpty());
}

// Each case starts from a modified three-page document and gives one answer to the question. A
// failed save must end like Cancel, with name, pages and modified flag untouched, because going on
// would lose the changes.
TEST_F(FileCmds, KeepOrSaveQuestionBeforeNew)
{
    struct Case {
        const char *name;
        std::vector<Answer> answers;
        bool writable; // the document's folder exists
        bool result;   // New went through
        bool saved;    // the old document was written
    };
    const std::vector<Case> cases = {
        {"cancel changes nothing", {Answer::Cancel}, true, false, false},
        {"no discards the changes", {Answer::No}, true, true, false},
        {"yes saves, then the new document", {Answer::Yes}, true, true, true},
        {"yes with a failing save keeps the layout", {Answer::Yes}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeLayout(1, 3, QStringLiteral("old"));
        // The folder "missing" is never created, which is what makes the save fail in the last
        // case.
        const QString doc =
            c.writable ? file(QStringLiteral("keep.zpp")) : file(QStringLiteral("missing/keep.zpp"));
        // Several cases share keep.zpp, so a leftover file would make the existence check below
        // pass or fail for the wrong reason.
        QFile::remove(doc);
        layout().Sys_FileName = doc;
        layout().Screen_Modified[1] = 1;
        answers.assign(c.answers.begin(), c.answers.end());
        asked.clear();
        boxes.clear();

        EXPECT_EQ(QM__MDI_File_New(1), c.result);
        // Exactly one question per New. The assertion also guards the asked[0] accesses that
        // follow.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, QStringLiteral("The markup file is changed!"));
        EXPECT_EQ(asked[0].text,
                  QStringLiteral("filename: ") + doc +
                      QStringLiteral("\r\nPress [Yes] to save, and press [No] to cancel save."));
        EXPECT_EQ(asked[0].defaultAnswer, Answer::Cancel);
        EXPECT_EQ(QFile::exists(doc), c.saved);
        if (c.result) {
            EXPECT_EQ(layout().Sys_FileName, QStringLiteral("Noname.zpp"));
            EXPECT_EQ(layout().Screen_PageCount(1), 1);
            EXPECT_TRUE(firstText(1).isEmpty());
            EXPECT_EQ(layout().Screen_Modified[1], 0);
        } else {
            EXPECT_EQ(layout().Sys_FileName, doc);
            EXPECT_EQ(layout().Screen_PageCount(1), 3);
            EXPECT_EQ(firstText(1), QStringLiteral("old1"));
            EXPECT_EQ(layout().Screen_Modified[1], 1);
        }
        if (!c.writable) {
            ASSERT_EQ(boxes.size(), 1u); // the writer's error box
            EXPECT_EQ(boxes[0].style, MB_Stop);
        }
    }
}

// The name is "Noname." plus Sys_FileExt plus a letter for the screen: p for screen 1, b for 2, c
// for 3. With "zp" and screen 3 this gives Noname.zpc, and with "zt" and screen 1 Noname.ztp.
TEST_F(FileCmds, NewDocumentNamesByScreenAndWorkMode)
{
    struct Case {
        const char *name;
        int32_t workMode;
        int16_t screens, screen;
        const char *expected;
    };
    const std::vector<Case> cases = {
        {"editor, one screen", 1, 1, 1, "Noname.zpp"},
        {"editor, third of three", 1, 3, 3, "Noname.zpc"},
        {"editor, second of two", 1, 2, 2, "Noname.zpb"},
        {"stage text", 9, 1, 1, "Noname.ztp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_WorkMode = c.workMode;
        layout().Sys_FileExt = c.workMode == 9 ? QStringLiteral("zt") : QStringLiteral("zp");
        layout().Screen_Count = c.screens;
        ASSERT_TRUE(QM__MDI_File_New(c.screen));
        EXPECT_EQ(layout().Sys_FileName, QString::fromLatin1(c.expected));
        EXPECT_EQ(caption, QString::fromLatin1(c.expected));
        const ScreenRecord &rec = cfg().Screen_Rec[c.screen];
        // Work mode 9 keeps its document name in File2 and the editor in File1, so the two modes
        // do not overwrite each other's name.
        EXPECT_EQ(c.workMode == 9 ? rec.File2 : rec.File1, QString::fromLatin1(c.expected));
    }
}

TEST_F(FileCmds, OpenReadsNamesAndListsTheDocument)
{
    const QString doc = document(QStringLiteral("show.zpp"), 4, QStringLiteral("show"));
    // One page of "before" replaces the four pages left by document(), so the four pages and
    // "show1" found below must come from the file.
    makeLayout(1, 1, QStringLiteral("before"));
    layout().Sys_FileName = QStringLiteral("Noname.zpp");

    dialogAnswer = doc;
    I_FILE_Click(1);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Open makeup file"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("makeup file(*.zpp;zpa)|*.zpp;*.zpa|all files|*.zp?"));
    EXPECT_EQ(dialogs[0].fileName, QStringLiteral("Noname.zpp"));
    EXPECT_EQ(layout().Sys_FileName, doc);
    EXPECT_EQ(cfg().Screen_Rec[1].File1, doc);
    EXPECT_EQ(layout().Screen_PageCount(1), 4);
    EXPECT_EQ(firstText(1), QStringLiteral("show1"));
    EXPECT_EQ(recent(), QStringList{doc});
    // No keep-or-save question is expected, as the test never marks the layout as modified.
    EXPECT_TRUE(asked.empty());

    // Cancel in the dialog: nothing changes.
    dialogAnswer.reset();
    I_FILE_Click(1);
    EXPECT_EQ(layout().Sys_FileName, doc);
}

TEST_F(FileCmds, FailedOpenKeepsTheOldNameSoSaveNeverOverwritesTheUnreadableFile)
{
    const QString good = document(QStringLiteral("good.zpp"), 2, QStringLiteral("good"));
    const QString bad = file(QStringLiteral("bad.zpp"));
    // A header line followed by a record whose quoted text is never closed, so the reader gets
    // past the start and fails inside the data.
    const QByteArray badBytes(
        "\"[QMPLAY] multimedia display system\",\"NOVK QMPLAY 0008.70\",\"x\"\r\n3,\"trunc");
    ASSERT_TRUE(test::writeFile(bad, badBytes));

    // SSCmdOpen_Click takes its path from Sys_FileToOpen and shows no file dialog, which the last
    // check of this test relies on.
    fileCmds().Sys_FileToOpen = good;
    SSCmdOpen_Click(1);
    ASSERT_EQ(layout().Sys_FileName, good);
    layout().Screen_Modified[1] = 1;
    answers = {Answer::No}; // discard the change, open the damaged one
    fileCmds().Sys_FileToOpen = bad;
    SSCmdOpen_Click(1);

    EXPECT_FALSE(boxes.empty()); // the reader's error
    // Name, screen record, caption and first text must all still belong to the good document. If
    // the name alone had moved on, the next save would write the old pages over the damaged file.
    EXPECT_EQ(layout().Sys_FileName, good);
    EXPECT_EQ(cfg().Screen_Rec[1].File1, good);
    EXPECT_EQ(caption, good);
    EXPECT_EQ(firstText(1), QStringLiteral("good1"));

    // The save goes by Sys_FileName, which still names the good file with its folder, so neither
    // the damaged file nor a save dialog may be involved.
    QM__MDI_File_Save();
    EXPECT_EQ(test::readFile(bad), badBytes);
    EXPECT_TRUE(dialogs.empty());
}

TEST_F(FileCmds, OpenOfAMissingRecentEntryReportsAndKeepsTheEntry)
{
    const QString gone = file(QStringLiteral("gone.zpp"));
    setRecent({gone});
    // The menu has to be loaded from the ini file before row 0 can be clicked.
    QM__MDI_File_Memo_List(0, QString());
    layout().Sys_FileName = QStringLiteral("Noname.zpp");
    I_FILE_Memo_Click(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("open file error!\r\n") + gone);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error Prompt"));
    EXPECT_EQ(boxes[0].style, MB_Warning);
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("Noname.zpp"));
    // The entry stays listed after the failure, so the file can be opened again from the menu once
    // it is back.
    EXPECT_EQ(recent(), QStringList{gone});
}

// Only a new-document name without a folder leads to the save dialog. The same name with a folder
// in front is an ordinary target and is written directly.
TEST_F(FileCmds, SaveGoesToSaveAsForABareNewName)
{
    struct Case {
        const char *name;
        QString fileName; // Sys_FileName before the save
        bool dialog;      // save as was asked
    };
    const QString inFolder = file(QStringLiteral("Noname.zpp"));
    const std::vector<Case> cases = {
        {"bare new name", QStringLiteral("Noname.zpp"), true},
        {"bare new name of screen b", QStringLiteral("Noname.zpb"), true},
        {"new name inside a folder", inFolder, false},
        {"a named document", file(QStringLiteral("named.zpp")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeLayout(1, 2, QStringLiteral("s"));
        layout().Sys_FileName = c.fileName;
        layout().Screen_Modified[1] = 1;
        dialogs.clear();
        dialogAnswer.reset(); // the dialog is cancelled
        I_FILE_Click(2);
        EXPECT_EQ(dialogs.size(), c.dialog ? 1u : 0u);
        // A cancelled dialog writes nothing, so the layout must remain modified; a direct save
        // clears the flag.
        EXPECT_EQ(layout().Screen_Modified[1], c.dialog ? 1 : 0);
        if (!c.dialog) {
            EXPECT_TRUE(QFile::exists(c.fileName));
        }
    }
}

TEST_F(FileCmds, SaveAsWritesNamesAndLists)
{
    makeLayout(1, 3, QStringLiteral("as"));
    layout().Sys_FileName = QStringLiteral("Noname.zpp");
    layout().Screen_Modified[1] = 1;
    const QString target = file(QStringLiteral("saved.zpp"));
    dialogAnswer = target;
    // Entry 3 asks for a name even when the document could be saved directly. The chosen path then
    // replaces the name in the layout, the screen record, the caption and the recent list.
    I_FILE_Click(3);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, QStringLiteral("Save makeup file"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("makeup file(*.zpp)|*.zpp;|all files|*.zpp;*.zp?"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(layout().Sys_FileName, target);
    EXPECT_EQ(cfg().Screen_Rec[1].File1, target);
    EXPECT_EQ(caption, target);
    EXPECT_EQ(layout().Screen_Modified[1], 0);
    EXPECT_EQ(recent(), QStringList{target});

    // Read back: the same pages.
    makeLayout(1, 1, QStringLiteral("other"));
    fileCmds().Sys_FileToOpen = target;
    SSCmdOpen_Click(1);
    EXPECT_EQ(layout().Screen_PageCount(1), 3);
    EXPECT_EQ(firstText(1), QStringLiteral("as1"));
}

// The current screen decides the second extension, zpb for screen 2 and zpc for screen 3, while
// zpp is offered on both.
TEST_F(FileCmds, DialogFiltersByScreen)
{
    layout().Screen_Count = 2;
    layout().Cur_Screen = 2;
    EXPECT_EQ(File_SaveFilter(), QStringLiteral("makeup file(*.zpp;zpb)|*.zpb;*.zpp;|all files|*.zpp;*.zp?"));
    layout().Screen_Count = 3;
    layout().Cur_Screen = 3;
    EXPECT_EQ(File_OpenFilter(), QStringLiteral("makeup file(*.zpp;zpc)|*.zpp;*.zpc|all files|*.zp?"));
    // The source form alternates description and patterns, split by "|". For Qt each pair becomes
    // "description (patterns)", with spaces instead of semicolons between patterns and ";;"
    // between pairs.
    EXPECT_EQ(File_FilterToQt(File_OpenFilter()),
              QStringLiteral("makeup file(*.zpp;zpc) (*.zpp *.zpc);;all files (*.zp?)"));
}

TEST_F(FileCmds, DemoEntryOpensTheDemoOfTheLanguage)
{
    lang().Sys_LangKey = QStringLiteral("01");
    // The returned path is not needed, because the menu entry builds the name itself from the
    // language key: "01" plus "demo.zpp".
    document(QStringLiteral("01demo.zpp"), 3, QStringLiteral("demo"));
    makeLayout(1, 1, QStringLiteral("x"));
    I_FILE_Click(10);
    EXPECT_EQ(layout().Sys_FileName, file(QStringLiteral("01demo.zpp")));
    EXPECT_EQ(firstText(1), QStringLiteral("demo1"));
}
