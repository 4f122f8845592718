// The text grid inside the stage-text console's window (offscreen): the
// window embeds it, a reload fills it, Enter moves the cursor and the row
// change follows, the counter and the tool bar show the model's state.
#include "consoles/consoleframe.h"
#include "consoles/textconsole.h"
#include "consoles/textconsole_ui.h"
#include "consoles/textgrid_ui.h"
#include "consoles/textplay.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/startup.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::consoles;

namespace {

// Drives the stage-text window with its real grid on a layout of one screen and one page. SetUp
// points the program folder at a temporary directory, puts recorders in place of the play, draw
// and message calls, and only then loads and shows the window. Key presses go in through Qt, move
// the grid's row, and the row change reaches the play model, whose requests come out as text in
// calls. The test compares that list in order and empties it between steps, so a comparison covers
// only the latest action.
struct TextGridWindowTest : ::testing::Test {
    QTemporaryDir dir;
    QStringList calls;
    QM__PlayText *w = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mainwin::startup().Sys_AppPath = dir.path() + u'/';
        mainwin::startup().Sys_FilePath = dir.path() + u'/';
        // A message box goes into the same list, so an unexpected one makes the next comparison of
        // calls fail instead of blocking the run.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) { calls << title + text; };
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        QM_Global_Screen_Redim();
        lay.Cur_Screen = 1;
        lay.Cur_Page = 1;
        lay.Screen_PageCount(1) = 1;
        sys().Sys_WorkMode = 9;
        TextPlay_Wire();
        TextPlayCalls &c = textPlay().calls;
        c.Screen_Black = [this](int16_t s) { calls << QStringLiteral("black %1").arg(s); };
        c.Screen_Play_Key = [this](int16_t code, int16_t s) { calls << QStringLiteral("key %1 %2").arg(code).arg(s); };
        c.Main_Playing = [this](int16_t m) { calls << QStringLiteral("playing %1").arg(m); };
        // The page is read from the play state at the moment of drawing, so the "draw page 0002"
        // expected below also shows that the new page was stored before the draw was asked for.
        c.Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) {
            calls << QStringLiteral("draw page ") + columns(play::Win_State(0, 1, 1), 1, 4);
        };
        w = new QM__PlayText(nullptr);
        ASSERT_TRUE(w->Form_Load());
        w->show();
        QApplication::processEvents();
        calls.clear();
    }
    // A failed assertion in SetUp can leave w null, which delete accepts.
    void TearDown() override { delete w; }

    TextGrid *grid() { return w->findChild<TextGrid *>(QStringLiteral("GridText")); }
    QString counter() { return w->findChild<QLabel *>(QStringLiteral("SSpGridNo"))->text(); }
};

TEST_F(TextGridWindowTest, TheWindowsGridShowsThePagesAndEnterMovesOn)
{
    ASSERT_NE(grid(), nullptr);
    QString text;
    // Page starts count from 1 and the list ends one past the text: each page takes 8 characters
    // with its line end, so three pages give 1, 9, 17, 25.
    std::vector<int32_t> starts{1};
    for (int i = 1; i <= 3; ++i) {
        text += QStringLiteral("Page %1\r\n").arg(i);
        starts.push_back(int32_t(text.size()) + 1);
    }
    layout().Page_Rec(1, 1).FileText(itemSlot(0, 0)) = text;
    TextDrawState &td = textDraw();
    td.Text_PageStarts = starts;
    td.Text_PageCount = 3;
    td.Text_PageTableState = 1;
    LIST_UpDn_Refresh();
    TextGrid *g = grid();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, 0)->text(), u"1 ");
    EXPECT_EQ(g->item(2, 1)->text(), u"Page 3\r\n");
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(counter(), u"1/3");

    g->setFocus();
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(counter(), u"2/3");
    EXPECT_EQ(calls, (QStringList{"black 1", "draw page 0002"}));
    calls.clear();
    QTest::keyClick(g, Qt::Key_Down); // the grid's own move runs the row change
    EXPECT_EQ(counter(), u"3/3");
    EXPECT_EQ(calls, (QStringList{"black 1", "draw page 0003"}));
    calls.clear();
    QTest::keyClick(g, Qt::Key_Return); // the last row: nothing
    EXPECT_EQ(g->currentRow(), 2);
    EXPECT_TRUE(calls.isEmpty());

    // Mode 2 from its option: the page buttons go off, Space moves up.
    w->OptWork(2)->click();
    EXPECT_FALSE(w->ToolbarMenu_Button(2)->isEnabled());
    EXPECT_FALSE(w->ToolbarMenu_Button(3)->isEnabled());
    QTest::keyClick(g, Qt::Key_Space);
    // In mode 2 the key is handed on as code 0 for screen 1, and no page is drawn.
    EXPECT_EQ(calls, QStringList{"key 0 1"});
    calls.clear();

    // The play button starts the play through the main window.
    w->ToolbarMenu_Button(11)->trigger();
    EXPECT_EQ(calls, QStringList{"playing 0"});
    EXPECT_EQ(consolePlay().Play_Console, 1);
}

} // namespace
