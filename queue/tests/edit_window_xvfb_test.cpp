// The queue manager window on a virtual X display, driven with QTest: an
// entry edited through the panel's boxes reaches the queue and the grid,
// survives save as and reopening through the queue-file list; Delete on the
// layout-file list removes only a listed regular file; the clock, the
// passwords, the status bar's hot zones and the tray's messages reach their
// commands.
#include "layout/layoutmodel.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "queue/entryedit.h"
#include "queue/life.h"
#include "queue/playfile_ui.h"
#include "queue/queuestate.h"
#include "queue/record.h"
#include "queue/scheduler.h"
#include "queue/zeefile.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::queue;

namespace {

// Events from the X server arrive with a delay, so one pass over the queue may miss them. The
// default of five rounds waits about 50 milliseconds in all.
void settle(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// Replaces an existing file. A failed ASSERT here leaves only this helper, not the calling test.
// The file is flushed and closed when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Replaces the message boxes, questions, file dialogs, password window and main window commands by
// functions that note their call and answer from the fields below. No modal window can open and
// block a test, and the tests check the notes together with the global queue state.
class QueueWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests need a real X connection; with another Qt platform the setup fails here and
        // the test bodies are not run.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(dir.isValid());
        folder = dir.path();
        sys().Sys_WorkMode = 3;
        layout().Screen_Count = 2;
        // Screen folders end in a slash. Both screens share one folder, so changing the screen
        // does not change which files exist, only the filter.
        layout().Screen_Path[1] = folder + u'/';
        layout().Screen_Path[2] = folder + u'/';
        mainwin::startup().Sys_AppPath = folder + u'/';
        // The hooks are global but hold this fixture, so they may be called only while its test
        // runs. The next SetUp puts new ones in their place.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        auto &h = playFileHooks();
        h.Ask_YesNo = [this](const QString &text, const QString &) {
            asked << text;
            return answer;
        };
        h.File_Dialog = [this](const PlayFileAsk &ask) -> std::optional<QString> {
            dialogs << ask.title;
            askedAt = ask.folder;
            // With no file chosen the dialog counts as cancelled, which is how a test can look at
            // the question without saving anything.
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        };
        h.Main_Tools_Click = [this](int16_t i) { calls << QStringLiteral("tools %1").arg(i); };
        h.Main_Sys_Click = [this](int16_t i) { calls << QStringLiteral("sys %1").arg(i); };
        h.IDD_QM_Sys = [this] { calls << QStringLiteral("settings"); };
        h.Main_Play_Click = [this](int16_t i) { calls << QStringLiteral("play %1").arg(i); };
        h.Main_Play_Menu = [this](const QPoint &) { calls << QStringLiteral("play menu"); };
        h.PlayLive_Show = [this] { calls << QStringLiteral("notices"); };
        // Reads the field at the time of the call, so a test can open and close the password
        // window by setting passwordOpen.
        h.PassUser_Open = [this] { return passwordOpen; };
        // The request is noted before the answer, so a refused password still leaves a trace in
        // calls.
        msgBox().PassUser_Ask = [this](int16_t level, int16_t) -> int16_t {
            calls << QStringLiteral("password %1").arg(level);
            return passwordOk ? 1 : 0;
        };

        // Built after the hooks are in place, so that nothing it does from here on can reach a
        // real dialog.
        window = std::make_unique<QM__PlayFile>();
        window->AppFolder_Set(folder);
        window->Screen_Add(0);
        window->QM__PlayFile_Name_List_Fill();
        // The new queue gives the grid its first entry, so it has to exist before the grid is
        // filled.
        QM__PlayFile_Queue_New();
        window->Queue_Grid_Fill();
        window->Folders_Set(folder, folder);
        window->resize(1100, 700);
        window->show();
        // Until the window is exposed, key and mouse input and grabbed pictures are not reliable.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    // Destroys the window before the fixture's members. The note lists are declared after it and
    // would otherwise be gone first, while a hook called during closing could still write to them.
    void TearDown() override { window.reset(); }

    QString entryText(int n = 1) const { return queueState().Queue_Rec[size_t(n)].text; }
    // Rows are counted from 1 like the entries, columns from 0. A missing cell reads as an empty
    // string, so a blank row and a removed row look the same.
    QString grid(int row, int col) const
    {
        auto *item = window->GridNet()->item(row - 1, col);
        return item ? item->text() : QString();
    }
    // Waits until file list i shows count files.
    bool listed(int i, int count)
    {
        QListView *v = window->FileOpenBox(i);
        // The cast is unchecked and holds only while the list shows the file system model
        // directly, without a proxy model between them.
        auto *m = static_cast<QFileSystemModel *>(v->model());
        // The model reads folders in a background thread and reports through the event loop, so
        // the wait has to keep that loop running. 300 turns of 20 milliseconds give up after about
        // six seconds.
        for (int k = 0; k < 300; ++k) {
            if (m->rowCount(v->rootIndex()) == count)
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    // Selects a file of list i by name.
    bool select(int i, const QString &name)
    {
        QListView *v = window->FileOpenBox(i);
        auto *m = static_cast<QFileSystemModel *>(v->model());
        // Looks only at rows already loaded, so listed() has to succeed first; otherwise a file
        // that exists may not be found.
        for (int r = 0; r < m->rowCount(v->rootIndex()); ++r) {
            const QModelIndex idx = m->index(r, 0, v->rootIndex());
            if (m->fileName(idx) == name) {
                v->setCurrentIndex(idx);
                v->setFocus();
                return true;
            }
        }
        return false;
    }
    void shot(const char *name)
    {
        const QPixmap pic = window->grab();
        // Saving a picture does not create folders, so the path is made first. The macro has to be
        // a string literal, as the next line joins it with the slash.
        QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
        EXPECT_TRUE(pic.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + QString::fromLatin1(name)));
    }

    // Deletes the folder with everything in it when the fixture ends.
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__PlayFile> window;
    QStringList boxes, asked, dialogs, calls;
    QString chosen;
    QString askedAt; // the first folder or file the last file dialog was given
    // The reply given to every yes/no question until a test changes it.
    bool answer = true;
    bool passwordOpen = false;
    bool passwordOk = true;
};

// The whole round trip in one test, because each part needs the result of the one before: the
// edits are saved, replaced by a new queue and must come back from the file.
TEST_F(QueueWindow, EditSaveAsReopen)
{
    QComboBox *name = window->ComboNet(1);
    QComboBox *count = window->ComboNet(6);
    QComboBox *state = window->ComboNet(0);

    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), QStringLiteral("Lo\"bby"));
    EXPECT_EQ(name->currentText(), QStringLiteral("Lobby")) << "the typed quote is refused";
    // Index 22 is column 23. No Return was pressed, so the entry and the grid follow the keys as
    // they are typed.
    EXPECT_EQ(entryText().mid(22, 10), QStringLiteral("Lobby     "));
    EXPECT_EQ(grid(1, 3), QStringLiteral("Lobby"));

    count->lineEdit()->selectAll();
    QTest::keyClicks(count->lineEdit(), QStringLiteral("1234"));
    // The stored count is already held to 999 while the box still has the typed 1234; Return then
    // puts the stored value into the box.
    EXPECT_EQ(entryText().mid(34, 3), QStringLiteral("999"));
    EXPECT_EQ(grid(1, 8), QStringLiteral("999"));
    QTest::keyClick(count->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(count->currentText(), QStringLiteral("999")) << "the box shows the count as stored";

    state->setFocus();
    // One step down goes from state 0 to state 1, which is stored in column 4 and shown in the
    // grid by its text.
    QTest::keyClick(state, Qt::Key_Down);
    settle();
    EXPECT_EQ(entryText().mid(3, 1), QStringLiteral("1"));
    EXPECT_EQ(grid(1, 2), QM_ProPlay_Lang_Text(2776));
    EXPECT_EQ(queueState().Queue_Modified, -1);

    // A second entry through the add button, then the queue saved as a.zee.
    window->toolButton(22)->trigger();
    settle();
    // The added entry is a copy of the selected one, so its row has the same name.
    ASSERT_EQ(queueState().Queue_Count, 2);
    EXPECT_EQ(grid(2, 3), QStringLiteral("Lobby"));
    EXPECT_TRUE(window->toolButton(23)->isEnabled());
    shot("queue_window_edited.png");

    // Set before the button is triggered, because the dialog hook answers at once with this path.
    chosen = folder + QStringLiteral("/a.zee");
    window->toolButton(20)->trigger();
    settle();
    ASSERT_TRUE(QFile::exists(chosen)) << dialogs.join(u';').toStdString();
    EXPECT_EQ(queueState().Queue_Modified, 0);

    // A new queue, then a.zee opened again from the queue-file list.
    window->I_FILE_Click(0);
    settle();
    // The new queue has one entry with count 1, so the 999 seen further down can only come from
    // the file.
    ASSERT_EQ(queueState().Queue_Count, 1);
    EXPECT_EQ(grid(1, 8), QStringLiteral("1"));
    EXPECT_EQ(grid(2, 3), QString());
    // The list notices the saved file a little later; selecting it has to wait until the row is
    // there.
    ASSERT_TRUE(listed(0, 1));
    answer = false; // the new queue is not kept
    ASSERT_TRUE(select(0, QStringLiteral("a.zee")));
    QTest::keyClick(window->FileOpenBox(0), Qt::Key_Return);
    settle();
    ASSERT_EQ(queueState().Queue_Count, 2);
    EXPECT_EQ(grid(1, 3), QStringLiteral("Lobby"));
    EXPECT_EQ(grid(1, 8), QStringLiteral("999"));
    EXPECT_EQ(grid(1, 2), QM_ProPlay_Lang_Text(2776));
    EXPECT_EQ(name->currentText(), QStringLiteral("Lobby")) << "the panel shows entry 1";
    // Loading the panel changes the boxes, and those changes must not be taken for edits, or an
    // untouched queue would ask to be saved.
    EXPECT_EQ(queueState().Queue_Modified, 0) << "showing the entry wrote nothing";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u';').toStdString();
    shot("queue_window_reopened.png");
}

// The file to save as is left empty, so each dialog is cancelled and just its starting place is
// looked at.
TEST_F(QueueWindow, TheSaveAsDialogStartsAtTheQueuesFile)
{
    struct Case {
        const char *what;
        QString name, at;
    };
    // Lies outside the program folder and need not exist, as the dialog is given only the path.
    const QString other = QDir::tempPath() + QStringLiteral("/elsewhere/b.zee");
    const Case cases[] = {
        {"a bare name lies in the program folder", QStringLiteral("a.zee"), folder + QStringLiteral("/a.zee")},
        {"a full path stays as it is", other, other},
        {"a stored Windows path is read with slashes", QString(other).replace(u'/', u'\\'), other},
    };
    for (const Case &c : cases) {
        queueState().Queue_FileName = c.name;
        // The last two cases expect the same path, so without clearing it a dialog that never
        // opened would pass with the old value.
        askedAt.clear();
        window->toolButton(20)->trigger();
        settle();
        EXPECT_EQ(askedAt, c.at) << c.what;
    }
}

TEST_F(QueueWindow, SaveAsksForANameOnlyForANonameQueue)
{
    struct Step {
        const char *what;
        std::function<void()> act;
        int dialogs; // dialogs asked so far
    };
    // The first save gives the queue this name, which is why the second step can save without
    // asking. The dialog counts add up over the steps: 1, 1, 2.
    chosen = folder + QStringLiteral("/b.zee");
    const Step steps[] = {
        {"save of a noname queue asks", [this] { window->I_FILE_Click(2); }, 1},
        {"save of a named queue does not", [this] { window->I_FILE_Click(2); }, 1},
        {"the save-as button always asks", [this] { window->toolButton(20)->trigger(); }, 2},
    };
    int k = 0;
    for (const Step &s : steps) {
        // The number makes the text differ from step to step. The same text again would cause no
        // change, and the queue would stay unmodified after the previous save.
        window->ComboNet(1)->setEditText(QStringLiteral("Name %1").arg(++k));
        ASSERT_EQ(queueState().Queue_Modified, -1) << s.what;
        s.act();
        settle(1);
        EXPECT_EQ(dialogs.size(), s.dialogs) << s.what;
        EXPECT_EQ(queueState().Queue_Modified, 0) << s.what;
        EXPECT_TRUE(QFile::exists(chosen)) << s.what;
    }
}

TEST_F(QueueWindow, DeleteRemovesOnlyAListedRegularFile)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeFile(folder + QStringLiteral("/a.zpp"));
    writeFile(folder + QStringLiteral("/b.zpp"));
    writeFile(outside.path() + QStringLiteral("/kept.zpp"));
    // The link lies in the listed folder and passes the name filter, so the list shows three files
    // although one of them only points outside.
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/kept.zpp"), folder + QStringLiteral("/c.zpp")));
    ASSERT_TRUE(listed(1, 3));

    answer = false;
    ASSERT_TRUE(select(1, QStringLiteral("a.zpp")));
    QTest::keyClick(window->FileOpenBox(1), Qt::Key_Delete);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QM_ProPlay_Lang_Text(413)));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.zpp"))) << "No keeps the file";

    answer = true;
    // After the No the file is still there and still selected, so the same key asks again.
    QTest::keyClick(window->FileOpenBox(1), Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.zpp")));
    ASSERT_TRUE(listed(1, 2));

    // Clears the two earlier questions, so the check below sees only what the link causes.
    asked.clear();
    ASSERT_TRUE(select(1, QStringLiteral("c.zpp")));
    QTest::keyClick(window->FileOpenBox(1), Qt::Key_Delete);
    EXPECT_TRUE(asked.isEmpty()) << "a link is not offered for deletion";
    // Asks about the link itself; exists() would follow it and tell about its target instead.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/c.zpp")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside.path() + QStringLiteral("/kept.zpp")));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QM_ProPlay_Lang_Text(31051)));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/b.zpp")));
}

TEST_F(QueueWindow, LayoutFileGoesToTheEntryAndIsPreviewedOnlyWhenNothingPlays)
{
    QStringList reads;
    // Stands in for loading a layout on a screen, and notes the screen number and the bare file
    // name.
    playFileHooks().Read_File = [&reads](int16_t screen, const QString &path) {
        reads << QStringLiteral("%1 %2").arg(screen).arg(QFileInfo(path).fileName());
        return true;
    };
    writeFile(folder + QStringLiteral("/a.zpp"));
    writeFile(folder + QStringLiteral("/b.zpp"));
    ASSERT_TRUE(listed(1, 2));
    struct Case {
        const char *file;
        int16_t queuePlaying;
        int16_t playState;
        bool previewed;
    };
    // A playing queue or a play state of 1 is enough to suppress the preview; it takes both at 0
    // to get one. The file goes into the entry in all three cases.
    const Case cases[] = {{"a.zpp", 1, 0, false}, {"b.zpp", 0, 1, false}, {"a.zpp", 0, 0, true}};
    for (const Case &c : cases) {
        reads.clear();
        Queue_Playing() = c.queuePlaying;
        sys().Play_State = c.playState;
        ASSERT_TRUE(select(1, QString::fromLatin1(c.file)));
        QTest::keyClick(window->FileOpenBox(1), Qt::Key_Return);
        settle(1);
        EXPECT_EQ(QFileInfo(queueState().Queue_Rec[1].path).fileName(), QString::fromLatin1(c.file))
            << c.file;
        EXPECT_EQ(window->GridNet()->item(0, 5)->text(), QString::fromLatin1(c.file));
        EXPECT_EQ(reads.size(), c.previewed ? 1 : 0) << c.file << " " << c.queuePlaying << c.playState;
    }
    // The list is emptied at the start of each pass, so this is the single read of the last case,
    // on screen 1.
    EXPECT_EQ(reads, QStringList{QStringLiteral("1 a.zpp")});
    // SetUp leaves these two globals alone, so they are put back for the tests that follow.
    Queue_Playing() = 0;
    sys().Play_State = 0;
}

TEST_F(QueueWindow, DeletingAnEntryKeepsFifteenRows)
{
    struct Case {
        int entries;
        int rowsAfter;
    };
    // The grid keeps the larger of 15 and the number of entries: 20 entries leave 19 rows, 16
    // leave 15, and 10 still have 15, the unused ones blank.
    const Case cases[] = {{20, 19}, {16, 15}, {10, 15}, {2, 15}};
    auto &q = queueState();
    for (const Case &c : cases) {
        q.Queue_Rec.assign(1, QueueRecord{});
        for (int i = 1; i <= c.entries; ++i) {
            QString t = QueueRecord_Blank();
            // Index 22 is column 23, so the entries are named N01, N02 and so on and can be told
            // apart after the deletion.
            t.replace(22, 3, QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')));
            q.Queue_Rec.push_back(QueueRecord{t, QString()});
        }
        q.Queue_Count = c.entries;
        // Deleting the first entry moves all others up a row, so N02 must then stand in row 1.
        q.Queue_CurRow = 1;
        window->Queue_Grid_Fill();
        window->toolButton(23)->trigger();
        settle(1);
        EXPECT_EQ(q.Queue_Count, c.entries - 1) << c.entries;
        EXPECT_EQ(window->GridNet()->rowCount(), c.rowsAfter) << c.entries;
        EXPECT_EQ(grid(1, 3), QStringLiteral("N02")) << c.entries;
        EXPECT_EQ(grid(c.entries, 3), QString()) << c.entries << ": the former last row is blank or gone";
        // The numbers in column 0 follow the rows, not the entries: the entry that was number 20
        // is now shown as 19.
        EXPECT_EQ(grid(c.entries - 1, 0), QString::number(c.entries - 1)) << c.entries;
    }
    // The only entry stays.
    window->toolButton(23)->trigger();
    q.Queue_CurRow = 1;
    while (q.Queue_Count > 1)
        window->I_EDIT_Click(1);
    // The menu command deletes like the button and has to keep the only entry as well.
    window->I_EDIT_Click(1);
    EXPECT_EQ(q.Queue_Count, 1);
}

TEST_F(QueueWindow, ClockPasswordsStatusBarAndTray)
{
    // The clock opens the main window's date and time command.
    QTest::mouseClick(window->LabTime(), Qt::LeftButton);
    ASSERT_EQ(calls, QStringList{QStringLiteral("tools 13")});

    // Settings ask level 1, the screen functions level 2; a refusal ends them.
    calls.clear();
    window->I_SYS_Click(3);
    window->I_SYS_Click(4);
    passwordOk = false;
    window->I_SYS_Click(4);
    // An accepted password is followed by its command, the refused third one by nothing, so the
    // calls also show that the question comes first.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("password 1"), QStringLiteral("settings"),
                                  QStringLiteral("password 2"), QStringLiteral("sys 14"),
                                  QStringLiteral("password 2")}));

    // Status bar panel 1 acts only inside its hot zone (100 to 500 twips, 15 a pixel).
    struct Hit {
        int x;
        bool acts;
    };
    // At 15 twips a pixel, x 7 is 105 and x 33 is 495, both inside; x 3 is 45 and x 34 is 510,
    // both outside.
    const Hit hits[] = {{3, false}, {7, true}, {20, true}, {33, true}, {34, false}, {60, false}};
    for (const Hit &h : hits) {
        calls.clear();
        QLabel *panel = window->StatusPanel(1);
        // The pointer is moved to the spot before the click, as a real mouse would be.
        QTest::mouseMove(panel, QPoint(h.x, panel->height() / 2));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(h.x, panel->height() / 2));
        EXPECT_EQ(calls.contains(QStringLiteral("notices")), h.acts) << "x " << h.x;
    }

    // Tray messages: 513 and 517 act, others do nothing, none while the password window is open.
    struct Tray {
        int32_t message;
        bool open;
        const char *call;
    };
    const Tray trays[] = {{513, false, "play 5"}, {517, false, "play menu"}, {514, false, ""},
                          {516, false, ""},       {513, true, ""},           {517, true, ""}};
    for (const Tray &t : trays) {
        calls.clear();
        passwordOpen = t.open;
        window->Tray_Message(t.message);
        // Comparing the joined list checks the command and also that no second one came with it.
        EXPECT_EQ(calls.join(u','), QString::fromLatin1(t.call)) << t.message << " open " << t.open;
    }
}

TEST_F(QueueWindow, ScreenChoiceMovesTheEntry)
{
    auto &q = queueState();
    // Set directly, as the new queue's entry needs a file before its clearing can be seen.
    q.Queue_Rec[1].path = folder + QStringLiteral("/a.zpp");
    QComboBox *screens = window->ComboScreen();
    ASSERT_EQ(screens->count(), 2);
    // The box counts from 0 and the screens from 1, so item 1 is screen 2.
    EXPECT_EQ(screens->itemText(1), mainwin::Screen_EntryText(2));
    screens->setFocus();
    QTest::keyClick(screens, Qt::Key_Down);
    settle();
    // Index 64 is column 65, the three-digit screen number.
    EXPECT_EQ(q.Queue_Rec[1].text.mid(64, 3), QStringLiteral("002"));
    EXPECT_TRUE(q.Queue_Rec[1].path.isEmpty()) << "a new screen clears the entry's file";
    // The choice also changes which screen the panel shows and which is current, not just the
    // entry.
    EXPECT_EQ(playFile().Show_Screen, 2);
    EXPECT_EQ(layout().Cur_Screen, 2);
    auto *m = static_cast<QFileSystemModel *>(window->FileOpenBox(1)->model());
    // The model takes the patterns as a list, so the text joined by semicolons has to arrive split
    // in two.
    EXPECT_EQ(m->nameFilters(), (QStringList{QStringLiteral("*.zpp"), QStringLiteral("*.zpb")}));
    EXPECT_EQ(window->GridNet()->item(0, 4)->text(), mainwin::Screen_EntryText(2));
}

TEST_F(QueueWindow, LifeStepsReachTheWindow)
{
    LifeWindow &w = life().window;
    // Calling an empty std::function throws, so all the hooks the window should have filled in are
    // checked before the first one is used.
    ASSERT_TRUE(w.Toolbar_Enable && w.Menu_Visible && w.Tray_Add && w.Tray_Remove && w.Window_Hide &&
                w.Window_ShowNormal && w.Window_Place && w.Window_State && w.Queue_Open &&
                w.TimerFile_Enable);
    w.Toolbar_Enable(13, false);
    EXPECT_FALSE(window->toolButton(13)->isEnabled());
    w.Menu_Visible(QStringLiteral("I_SYS"), 4, true);
    EXPECT_TRUE(window->menuAction(QStringLiteral("I_SYS"), 4)->isVisible());
    w.Window_Place(QRect(50, 60, 900, 600));
    settle();
    // 0 is the state of a normal window after it has been placed.
    EXPECT_EQ(w.Window_State(), 0);
    EXPECT_EQ(window->size(), QSize(900, 600));

    // The close box only hides the window.
    window->close();
    settle();
    // The window object and its hooks live on after closing, so the next call can bring it back.
    EXPECT_FALSE(window->isVisible());
    w.Window_ShowNormal();
    settle();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(QueueWindow, NameListPanel)
{
    QComboBox *name = window->ComboNet(1);
    EXPECT_EQ(name->count(), 5) << "five default names";
    auto *open = window->findChild<QToolButton *>(QStringLiteral("SSCmdMode1"));
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("TextNameCFG"));
    auto *save = window->findChild<QPushButton *>(QStringLiteral("CmdNo1"));
    auto *close = window->findChild<QPushButton *>(QStringLiteral("CmdNo0"));
    // The children are found by their object names, and a name that does not match gives null, so
    // the test stops before using one.
    ASSERT_TRUE(open && text && save && close);

    QTest::mouseClick(open, Qt::LeftButton);
    settle();
    ASSERT_TRUE(text->isVisible());
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Hall"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Ga\"te"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Hall\nGate")) << "the typed quote is refused";
    QTest::mouseClick(close, Qt::LeftButton);
    // The typed lines live only in the text field until they are saved; the name box still has its
    // five defaults.
    EXPECT_EQ(name->count(), 5) << "close drops the edits";

    QTest::mouseClick(open, Qt::LeftButton);
    // Whatever the field shows on opening is selected, so the typing replaces it and does not add
    // to it.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("Hall"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("Gate"));
    QTest::mouseClick(save, Qt::LeftButton);
    settle();
    EXPECT_FALSE(text->isVisible());
    // The field separates lines with a single line feed, but the stored list uses CR LF, the
    // separator by which it is split again.
    EXPECT_EQ(queueState().Queue_NameList, QStringLiteral("Hall\r\nGate"));
    ASSERT_EQ(name->count(), 2);
    EXPECT_EQ(name->itemText(1), QStringLiteral("Gate"));
    EXPECT_EQ(queueState().Queue_Modified, -1) << "the name is written back like a typed one";
}

TEST_F(QueueWindow, GridShowsCommandEntriesByTheirNames)
{
    // Command codes 10 to 16 (from the network or a console) by their own names.
    auto &q = queueState();
    for (int code = 10; code <= 16; ++code) {
        // A copy of entry 1, so appending to the vector below cannot invalidate it.
        QString t = q.Queue_Rec[1].text;
        // Index 32 is column 33; kind 1 makes the grid read the command code from columns 62 and
        // 63.
        t.replace(32, 1, u'1');
        t.replace(61, 2, QString::number(code));
        q.Queue_Rec.push_back(QueueRecord{t, QString()});
    }
    // The placeholder at index 0 is not an entry, so eight entries come from a vector of nine.
    q.Queue_Count = int32_t(q.Queue_Rec.size()) - 1;
    window->Queue_Grid_Fill();
    settle();
    // Entry 1 is the untouched one, so code 10 stands in row 2 with text 2798, and code 16 in row
    // 8 with text 2804.
    for (int code = 10; code <= 16; ++code)
        EXPECT_EQ(grid(code - 8, 5), QM_ProPlay_Lang_Text(2798 + code - 10)) << code;
    shot("queue_window_commands.png");
}

} // namespace
