// The stage-text play on the real engine and renderer, on virtual time: in
// the one-line mode the text moves up by one move-up distance and the screen
// pauses (the play bar's pause key); Space moves it on by one distance more.
#include "consoles/textplay.h"

#include "engine/playdriver.h"
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/enginelink.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::play;
using namespace qm::consoles;

namespace {

QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

class TextPlayEngineTest : public ::testing::Test {
protected:
    PlayDriver driver;
    QStringList boxes;

    void TearDown() override { clock::useRealClock(); }

    // One screen, one page, window 0 of 40 x 80 pixels with a text that
    // enters moving up one pixel (times the zoom) every 10 ms.
    void start(const char *points, float zoom, const QString &text)
    {
        clock::useVirtualClock(1000000);
        sys().Sys_WorkMode = 9;
        sys().Play_Showing = 1;
        sys().Play_State = 1;
        sys().Play_Zoom = zoom;
        layoutHooks().Screen_Size = [](int16_t) { return QSize(64, 96); };
        msgBox().show = [this](const QString &text, const QString &title, int32_t) { boxes << title + text; };
        QM_Render_Install();
        mainwin::Engine_Link_Install();
        TextPlay_Wire();
        textPlay().calls.Later = [](int, std::function<void()> action) { action(); };
        TextDrawState &td = textDraw();
        setColumns(td.Opt_TextConsole, 23, 1, QStringLiteral("2"));
        setColumns(td.Opt_TextConsole, 24, 5, QString::fromLatin1(points));
        td.Text_PageNo = 1;
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        QM_Global_Screen_Redim();
        lay.Cur_Screen = 1;
        lay.Cur_Page = 1;
        lay.Screen_PageCount(1) = 1;
        lay.Screen_CurPage[1] = 1;
        for (int16_t p = 1; p <= 5; ++p)
            lay.Page_Rec(p, 1).PageInfo = columnsText(100, {{11, "001"}});
        PageRecord &rec = lay.Page_Rec(1, 1);
        rec.WinInfo(0) = QString(50, u' ');
        rec.WinWidth(0) = 40;
        rec.WinHeight(0) = 80;
        lay.Page_WinCount(1, 1) = 1;
        lay.Win_FileCount(0, 1, 1) = 1;
        const int k = itemSlot(0, 0);
        rec.FileInfo(k) = columnsText(200, {{1, "01"}, {4, "00000000"}});
        rec.FileMove(k) = columnsText(50, {{1, "0002"}, {13, "0010"}, {21, "000000"}, {27, "0001"}});
        rec.FileFont(k) = columnsText(100, {{1, "Arial"}, {21, "012"}, {28, "00FFFFFF"}, {45, "00"}});
        rec.FileText(k) = text;
        play::Screen_Playing(1) = 1;
        QM_Program_Screen_Controls(1, 0);
        driver.paced = true;
        driver.start({1}, 1);
    }

    double moved() { return Win_EffectPos(0, 1, 1); }
    bool paused() { return Screen_PlayRequest(1) == 1; }
    // Runs until the screen pauses (at most ms); true when it did.
    bool runUntilPaused(uint64_t ms)
    {
        for (uint64_t t = 0; t < ms && !paused(); t += 10)
            driver.run(10);
        return paused();
    }
};

TEST_F(TextPlayEngineTest, OneLineModePausesAfterOneLineAndSpaceMovesOneMore)
{
    start("00000", 1.0f, QStringLiteral("AB\r\nCD"));
    ASSERT_TRUE(runUntilPaused(3000)) << boxes.join(u'\n').toStdString();
    const int16_t line = textDraw().Text_LineStep;
    ASSERT_GT(line, 4); // one text line and its spacing
    ASSERT_LT(line, 40);
    const double first = moved();
    EXPECT_GE(first, line);
    EXPECT_LE(first, line + 1);
    driver.run(2000);
    EXPECT_EQ(moved(), first); // the pause holds

    EXPECT_TRUE(GridText_KeyPress(32));
    EXPECT_FALSE(paused());
    ASSERT_TRUE(runUntilPaused(3000));
    EXPECT_EQ(moved() - first, line);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(TextPlayEngineTest, ThirtyPointsAtZoomTwoMoveSixtyPixels)
{
    start("00030", 2.0f, QStringLiteral("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6\r\nL7\r\nL8"));
    ASSERT_TRUE(runUntilPaused(3000)) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(textDraw().Text_LineStep, 60);
    const double first = moved();
    EXPECT_GE(first, 60);
    EXPECT_LE(first, 62); // two pixels a step at zoom 2
    EXPECT_TRUE(GridText_KeyDown(Qt::Key_Right, false));
    ASSERT_TRUE(runUntilPaused(3000));
    EXPECT_EQ(moved() - first, 60);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
