// The match console's window on a template document, driven through its
// controls: the load (keep-or-save question, the stored layout read, the
// file panel naming it), the clock, the score buttons, the swap, the locked
// settings panel and the settings written at the exit.
#include "consoles/filepanel.h"
#include "consoles/matchconsole_ui.h"
#include "consoles/matchmodel.h"
#include "consoles/install.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/startup.h"
#include "mainwin/tests/seq_support.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/textfields.h"

#include <QAction>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <QFile>

#include <memory>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::consoles;

namespace {

const QDateTime kStart(QDate(2026, 3, 14), QTime(20, 0, 0));

class MatchWindow : public test::SeqTest {
protected:
    void SetUp() override
    {
        SeqTest::SetUp();
        now = kStart;
        textFields().Now = [this] { return now; };
        match().hooks.Item_Draw = [](int16_t, int16_t, int16_t, int16_t) {};
        match().hooks.Screen_Show = [](int16_t) {};
        LayoutState &lay = layout();
        lay.Cur_Screen = 1;
        lay.Cur_Page = 1;
        // The template: twelve windows; 1 and 2 the scores, 11 the round,
        // 3 a clock field.
        makeLayout(1, 1, QStringLiteral("x"));
        lay.Page_WinCount(1, 1) = 12;
        PageRecord &rec = lay.Page_Rec(1, 1);
        for (int16_t w = 0; w < 12; ++w) {
            lay.Win_FileCount(w, 1, 1) = 1;
            rec.WinLeft(w) = 10 + 40 * w;
            rec.WinWidth(w) = 30;
            rec.WinHeight(w) = 20;
            rec.FileInfo(itemSlot(0, w)) = fixedWidth(QStringLiteral("01"), 200);
            rec.FileText(itemSlot(0, w)) = QStringLiteral("w%1").arg(w);
        }
        rec.FileText(itemSlot(0, 1)) = QStringLiteral("0");
        rec.FileText(itemSlot(0, 2)) = QStringLiteral("0");
        rec.FileInfo(itemSlot(0, 3)) = fixedWidth(QStringLiteral("18"), 200);
        rec.FilePath(itemSlot(0, 3)) = QStringLiteral("x");
        rec.FileText(itemSlot(0, 3)) = QStringLiteral("#V2");
        doc = file(QStringLiteral("match.zpp"));
        QMF_Write_File(10, doc, 1);
        // Something else on the screen, not saved.
        makeLayout(1, 1, QStringLiteral("other"));
        lay.Screen_Modified[1] = 1;
        lay.Sys_FileName = file(QStringLiteral("other.zpp"));

        ScoreCfg cfg;
        cfg.scoreText = QStringLiteral("02").leftJustified(100, u' ');
        cfg.scoreText.replace(20, 8, QStringLiteral("00:45:00"));
        cfg.fileName = doc;
        cfg.rounds = QStringLiteral("First\r\nSecond");
        ASSERT_EQ(ScoreCfg_Save(ScoreCfg_Path(), cfg, kStart), QString());
    }

    static QString text(int16_t w)
    {
        return std::as_const(layout()).Page_Rec(1, 1).FileText(itemSlot(0, w));
    }

    QDateTime now;
    QString doc;
};

TEST_F(MatchWindow, AMatchPlayedThroughTheControls)
{
    answers = {mainwin::Answer::No}; // the unsaved layout is not kept
    auto window = std::make_unique<QM__PlayScore>(nullptr);
    window->Form_Load();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QM_ProPlay_Lang_Text(224));
    EXPECT_EQ(layout().Sys_FileName, doc);
    EXPECT_EQ(text(3), QStringLiteral("#V2"));
    // The panel names the layout read, so a double click plays its choice.
    EXPECT_TRUE(filePanel().Sys_FileListName.endsWith(QStringLiteral("match.zpp")));
    EXPECT_TRUE(window->TimerList()->isActive());
    EXPECT_EQ(window->ComboNo()->count(), 2);
    EXPECT_TRUE(window->CmdMode(2)->isVisibleTo(window.get())); // basketball: +2 shown
    EXPECT_FALSE(window->CmdSet()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->CmdMode(1)->isEnabled());

    // Start, A+ three times, B+.
    window->ToolbarMenu(1)->trigger();
    EXPECT_FALSE(window->ToolbarMenu(1)->isEnabled());
    ASSERT_TRUE(window->CmdMode(1)->isEnabled());
    for (int i = 0; i < 3; ++i)
        window->CmdMode(1)->click();
    window->CmdMode(5)->click();
    EXPECT_EQ(window->SSpPageNo()->text(), QStringLiteral("3:1"));
    EXPECT_EQ(window->SSpMode()->text(), QStringLiteral("3:0"));
    EXPECT_EQ(text(1), QStringLiteral("3"));

    // Swap: the windows trade places, the slots keep theirs.
    window->CmdNoNo(1)->click();
    EXPECT_EQ(window->SSpPageNo()->text(), QStringLiteral("1:3"));
    EXPECT_EQ(text(1), QStringLiteral("1"));
    EXPECT_EQ(text(2), QStringLiteral("3"));
    EXPECT_EQ(text(3), QStringLiteral("w4"));
    EXPECT_EQ(text(4), QStringLiteral("#V2"));
    EXPECT_EQ(std::as_const(layout()).Page_Rec(1, 1).WinLeft(1), 50);

    // The clock runs: the caption and the field show it.
    now = now.addSecs(65);
    window->TimerList_Timer();
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("00:01:05"))) << window->windowTitle().toStdString();
    QString field = QStringLiteral("18#V2");
    EXPECT_EQ(QM_ProPlay_Text_Tag_Deal(1, field, now, QStringLiteral("x")), QStringLiteral("01:05"));

    // Pause: the scores wait; continue.
    window->ToolbarMenu(2)->trigger();
    EXPECT_FALSE(window->CmdMode(1)->isEnabled());
    EXPECT_EQ(window->ToolbarMenu(2)->text(), QM_ProPlay_Lang_Text(31870));
    window->ToolbarMenu(2)->trigger();
    EXPECT_TRUE(window->CmdMode(1)->isEnabled());

    // A round chosen goes into window 11.
    window->ComboNo()->setCurrentIndex(1);
    emit window->ComboNo()->activated(1);
    EXPECT_EQ(text(11), QStringLiteral("Second"));

    // Locked settings: a refused password keeps the panel hidden.
    int asks = 0;
    msgBox().PassUser_Ask = [&](int16_t, int16_t) {
        ++asks;
        return int16_t(asks == 1 ? 0 : 1);
    };
    window->ToolbarMenu(10)->trigger(); // no lock yet: shown
    ASSERT_TRUE(window->SSTabMode()->isVisibleTo(window.get()));
    window->CheckSet(0)->click();
    window->ToolbarMenu(10)->trigger(); // hidden without asking
    EXPECT_FALSE(window->SSTabMode()->isVisibleTo(window.get()));
    window->ToolbarMenu(10)->trigger(); // refused
    EXPECT_FALSE(window->SSTabMode()->isVisibleTo(window.get()));
    window->ToolbarMenu(10)->trigger(); // accepted
    EXPECT_TRUE(window->SSTabMode()->isVisibleTo(window.get()));
    EXPECT_EQ(asks, 2);

    // The exit writes the settings once.
    window->move(120, 80);
    window->Settings_Save();
    const ScoreCfgRead back = ScoreCfg_Read(ScoreCfg_Path());
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.cfg.scoreText.mid(44, 6), QStringLiteral("001003"));
    EXPECT_EQ(back.cfg.scoreText.mid(4, 1), QStringLiteral("1"));
    EXPECT_EQ(back.cfg.scoreText.mid(2, 2), QStringLiteral("01"));
    EXPECT_EQ(back.cfg.fileName, doc);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MatchWindow, KeepingTheUnsavedLayoutSkipsTheStoredOne)
{
    answers = {mainwin::Answer::Cancel};
    auto window = std::make_unique<QM__PlayScore>(nullptr);
    window->Form_Load();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(firstText(1), QStringLiteral("other1"));
    EXPECT_EQ(layout().Sys_FileName, file(QStringLiteral("other.zpp")));
}

TEST_F(MatchWindow, WiredIntoTheMainWindow)
{
    answers = {mainwin::Answer::No};
    auto mdi = std::make_unique<QM__MDI>();
    std::vector<std::string> passed;
    mdi->Command_Later = [&](const char *array, int16_t index) {
        passed.push_back(std::string(array) + std::to_string(index));
        return true;
    };
    Match_Install(*mdi);
    int playAll = 0;
    match().hooks.Play_All = [&] { ++playAll; };

    // The editor's tools menu shows the console's entry under its name
    // (the menu table has it blank and hidden).
    QMenu *tools = mdi->menus().menu(QStringLiteral("I_TOOLS"));
    ASSERT_NE(tools, nullptr);
    QAction *entry = mdi->menus().entry(QStringLiteral("I_TOOLS"), 5);
    ASSERT_NE(entry, nullptr);
    entry->setVisible(false); // as the menu table leaves it
    emit tools->aboutToShow();
    EXPECT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), QM_ProPlay_Lang_Text(3340));
    // It opens the console as a tool window; its play entry stays the main
    // window's there.
    EXPECT_TRUE(mdi->Command_Later("I_TOOLS", 5));
    QM__PlayScore *window = MatchConsole_Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(layout().Sys_FileName, doc);
    EXPECT_TRUE(mdi->Command_Later("I_SYS", 0));
    EXPECT_EQ(playAll, 0);
    EXPECT_TRUE(mdi->Command_Later("I_HELP", 8));
    EXPECT_EQ(passed, (std::vector<std::string>{"I_SYS0", "I_HELP8"}));
    // A second opening shows the same window.
    EXPECT_TRUE(mdi->Command_Later("I_TOOLS", 5));
    EXPECT_EQ(MatchConsole_Window(), window);
    EXPECT_EQ(asked.size(), 1u);

    // Work mode 7: the system menu's play is the console's toggle.
    sys().Sys_WorkMode = 7;
    EXPECT_TRUE(mdi->Command_Later("I_SYS", 0));
    EXPECT_EQ(playAll, 1);
    EXPECT_EQ(match().Score_Playing, 1);
    // The play menu's show-or-hide entry minimises the console, then
    // brings it back.
    mainwin::playControlHooks().PlayBar_ShowHide();
    EXPECT_TRUE(window->isMinimized());
    mainwin::playControlHooks().PlayBar_ShowHide();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // The page keys show the page turned to in the score panel, as the main
    // window's page panel has it.
    window->ToolbarPlay(2)->click();
    ASSERT_NE(mdi->SSpPageNo(), nullptr);
    EXPECT_FALSE(mdi->SSpPageNo()->text().isEmpty());
    EXPECT_EQ(window->SSpPageNo()->text(), mdi->SSpPageNo()->text());
    window->ToolbarPlay(1)->click();
    EXPECT_EQ(window->SSpPageNo()->text(), mdi->SSpPageNo()->text());
    // The main window's stop after the play bar's close clears the flag.
    mainwin::playControlHooks().Console_PlayMarks_Clear();
    EXPECT_EQ(match().Score_Playing, 0);
    // The exit of work mode 7 writes the settings.
    QFile::remove(ScoreCfg_Path());
    mainwin::laterHooks().Console_Exit();
    EXPECT_TRUE(ScoreCfg_Read(ScoreCfg_Path()).ok);
    delete window;
}

TEST_F(MatchWindow, PicturesTipsAndTheLanguagesFont)
{
    answers = {mainwin::Answer::No};
    lang().Sys_FontName = QStringLiteral("Liberation Serif");
    auto window = std::make_unique<QM__PlayScore>(nullptr);
    window->Form_Load();

    // Every tool bar button and picture button shows a picture; the tool
    // bar's captions are its tips.
    for (int b : {1, 2, 3, 7, 8, 10, 11}) {
        SCOPED_TRACE(b);
        ASSERT_NE(window->ToolbarMenu(b), nullptr);
        EXPECT_FALSE(window->ToolbarMenu(b)->icon().isNull());
        EXPECT_FALSE(window->ToolbarMenu(b)->toolTip().isEmpty());
    }
    EXPECT_EQ(window->ToolbarMenu(1)->toolTip(), window->ToolbarMenu(1)->text());
    EXPECT_EQ(window->ToolbarMenu(7)->toolTip(), QM_ProPlay_Lang_Text(1323));
    const std::vector<std::pair<std::string, const QAbstractButton *>> pictured = {
        {"rounds editor", window->CmdNoNo(0)}, {"swap", window->CmdNoNo(1)},   {"clear", window->CmdNoNo(2)},
        {"restart", window->CmdNoNo(3)},       {"close", window->CmdNo(0)},    {"save", window->CmdNo(1)},
        {"new", window->CmdSet()},             {"back", window->ToolbarPlay(1)}, {"on", window->ToolbarPlay(2)},
        {"play", window->ToolbarPlay(4)},      {"stop", window->ToolbarPlay(5)}};
    for (const auto &[name, b] : pictured) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_TRUE(b->text().isEmpty());
    }
    // Pause shows the continue picture, continue the pause picture again.
    const QImage pause = window->ToolbarMenu(2)->icon().pixmap(16, 16).toImage();
    window->ToolbarMenu(1)->trigger();
    window->ToolbarMenu(2)->trigger();
    const QImage cont = window->ToolbarMenu(2)->icon().pixmap(16, 16).toImage();
    EXPECT_NE(cont, pause);
    window->ToolbarMenu(2)->trigger();
    EXPECT_EQ(window->ToolbarMenu(2)->icon().pixmap(16, 16).toImage(), pause);

    // The language's font on the lists, boxes, panels and score buttons.
    const std::vector<std::pair<std::string, const QWidget *>> named = {
        {"file list", window->FileBox()->FileOpenBox()},
        {"folder box", window->FileBox()->TextFileBox()},
        {"round list", window->ComboNo()},
        {"rounds editor", window->TextNameCFG()},
        {"match kind", window->ComboSet()},
        {"score panel", window->SSpPageNo()},
        {"last score panel", window->SSpMode()},
        {"A+", window->CmdMode(1)},
        {"B+3", window->CmdMode(7)}};
    for (const auto &[name, w] : named) {
        SCOPED_TRACE(name);
        EXPECT_EQ(w->font().family(), QStringLiteral("Liberation Serif"));
    }
    lang().Sys_FontName.clear();
}

} // namespace
