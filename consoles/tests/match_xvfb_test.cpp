// The match console in the editor program as it starts (its modules
// installed as the program installs them, on a virtual X display of the
// test's own), opened from the tools menu on a template document (score
// windows 1 and 2, the round in 11, a "#V2" clock field) and driven with
// QTest: start, A+ three times, B+, swap; a refused password keeps the
// settings hidden.
#include "consoles/matchconsole_ui.h"
#include "consoles/matchmodel.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "programs/qmplay/tests/inprocess.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::consoles;

namespace {

// Drives the score console inside a real editor window and checks what reaches the page, the
// console's score label and the clock. SetUp builds the editor in a temporary folder and collects
// message boxes; templateDocument writes the document; the test saves settings that name it, opens
// the console from the menu and clicks its buttons. Results are read back from shared state:
// layout() for texts and places, scoreClock() for the clock. The settings must be saved before the
// console opens, and each click builds on the state left by the one before.
class MatchConsoleByHand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(test::editorProgramFolder(folder));
        // Hooked before the editor window is made, so a box raised while it starts is recorded
        // too, as "title|text". The test ends by requiring that the list is empty.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        mdi = test::editorWindow(folder);
        // Questions are answered No without being recorded, so they do not count in the final
        // check of boxes.
        mainwin::fileHooks().Ask = [](const mainwin::Question &) { return mainwin::Answer::No; };
        mainwin::fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        ASSERT_TRUE(test::editorStarted(*mdi));
        test::settle();
    }
    void TearDown() override
    {
        // Also runs when SetUp stopped early: deleting a null pointer does nothing. The console
        // goes before the main window does.
        delete MatchConsole_Window();
        mdi.reset();
        test::settle();
    }

    // The template written as a document; the screen then holds another layout.
    QString templateDocument()
    {
        QAction *blank = mdi->menus().entry(QStringLiteral("I_FILE"), 0); // a new document, one page
        if (blank)
            blank->trigger();
        // Lets the menu command finish before Cur_Page is read, so that p is the new document's
        // page.
        test::settle();
        LayoutState &lay = layout();
        const int16_t p = lay.Cur_Page;
        lay.Page_WinCount(p, 1) = 12;
        PageRecord &rec = lay.Page_Rec(p, 1);
        for (int16_t w = 0; w < 12; ++w) {
            lay.Win_FileCount(w, p, 1) = 1;
            // Two rows of six: window 7 gets left 10 + 50 * 1 = 60 and top 10 + 60 * 1 = 70. A
            // width of 46 in steps of 50 keeps neighbours apart.
            rec.WinLeft(w) = 10 + 50 * (w % 6);
            rec.WinTop(w) = 10 + 60 * (w / 6);
            rec.WinWidth(w) = 46;
            rec.WinHeight(w) = 50;
            rec.FileInfo(itemSlot(0, w)) = QStringLiteral("01").leftJustified(200, u' ');
            rec.FileText(itemSlot(0, w)) = QStringLiteral("w%1").arg(w);
        }
        rec.FileText(itemSlot(0, 1)) = QStringLiteral("0");
        rec.FileText(itemSlot(0, 2)) = QStringLiteral("0");
        rec.FileInfo(itemSlot(0, 3)) = QStringLiteral("18").leftJustified(200, u' ');
        rec.FilePath(itemSlot(0, 3)) = QStringLiteral("x");
        rec.FileText(itemSlot(0, 3)) = QStringLiteral("#V2");
        const QString doc = folder + QStringLiteral("match.zpp");
        QMF_Write_File(10, doc, 1);
        // Changed after the write, so memory and file differ. If the console opened without
        // loading the file, text(1) would still read "other" instead of "0".
        rec.FileText(itemSlot(0, 1)) = QStringLiteral("other");
        lay.Screen_Modified[1] = 0;
        return doc;
    }

    // A failed ASSERT leaves this helper, not the test. The state is checked first because a click
    // on a disabled button does nothing and would show up only later, as a wrong score.
    void click(QAbstractButton *b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        test::settle();
    }
    // The toolbar makes its buttons itself, so the button is found through its action. An action
    // that is not on the bar gives null, which click reports.
    void tool(QM__PlayScore *w, int index)
    {
        auto *bar = w->findChild<QToolBar *>(QStringLiteral("ToolbarMenu"));
        ASSERT_NE(bar, nullptr);
        click(qobject_cast<QToolButton *>(bar->widgetForAction(w->ToolbarMenu(index))));
    }
    static QString text(int16_t w)
    {
        const LayoutState &lay = layout();
        return lay.Page_Rec(lay.Cur_Page, 1).FileText(itemSlot(0, w));
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__MDI> mdi;
    QStringList boxes;
};

TEST_F(MatchConsoleByHand, StartScoreSwapAndALockedPanel)
{
    const QString doc = templateDocument();
    ScoreCfg cfg;
    cfg.scoreText = QStringLiteral("0000100").leftJustified(100, u' '); // the password lock on
    // Settings are found by position. Padding to 100 first means these 8 characters replace 8
    // others from index 20, and the length stays 100.
    cfg.scoreText.replace(20, 8, QStringLiteral("00:45:00"));
    cfg.fileName = doc;
    ASSERT_EQ(ScoreCfg_Save(ScoreCfg_Path(), cfg, QDateTime::currentDateTime()), QString());

    QAction *entry = mdi->menus().entry(QStringLiteral("I_TOOLS"), 5);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    test::settle();
    QM__PlayScore *w = MatchConsole_Window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(layout().Sys_FileName, doc);
    EXPECT_EQ(text(1), QStringLiteral("0"));
    // The score buttons are dead until the start button is pressed, so the order of the clicks
    // below matters.
    EXPECT_FALSE(w->CmdMode(1)->isEnabled());

    tool(w, 1); // start
    for (int i = 0; i < 3; ++i)
        click(w->CmdMode(1));
    click(w->CmdMode(5));
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("3:1"));
    EXPECT_EQ(text(1), QStringLiteral("3"));
    EXPECT_EQ(text(2), QStringLiteral("1"));
    // Window 1 starts at 60 and window 2 at 110. Comparing this edge after the swap tells
    // exchanged texts from exchanged windows, which would look alike on the screen.
    const int32_t leftA = layout().Page_Rec(layout().Cur_Page, 1).WinLeft(1);

    click(w->CmdNoNo(1)); // swap
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("1:3"));
    EXPECT_EQ(text(1), QStringLiteral("1"));
    EXPECT_EQ(text(2), QStringLiteral("3"));
    EXPECT_EQ(text(4), QStringLiteral("#V2"));
    EXPECT_EQ(layout().Page_Rec(layout().Cur_Page, 1).WinLeft(1), leftA);
    EXPECT_EQ(scoreClock().Score_ClockState, 1); // the clock runs on
    EXPECT_EQ(scoreClock().Score_ClockEnded, 0);

    // Locked: a refused password keeps the settings hidden.
    int asked = 0;
    // Returning 0 refuses. The count shows that the tab stayed hidden after a question was really
    // put, not because the button did nothing.
    msgBox().PassUser_Ask = [&](int16_t, int16_t) {
        ++asked;
        return int16_t(0);
    };
    tool(w, 10);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(w->SSTabMode()->isVisible());

    // Kept for a person to look at; the test checks only that there is a picture, not what it
    // shows.
    const QImage shot = w->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    shot.save(QStringLiteral(QM_XVFB_SHOT_DIR "/match_console.png"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
