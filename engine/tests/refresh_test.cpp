// The 500 ms refresh share of the clocks: while nothing plays, a clock on
// the editor's canvas shows its time at every tick; while the system plays,
// the canvas is not drawn with the canvas drawing, and a playing clock that
// stays is refreshed in place.
#include "engine/tests/engine_fixture.h"

#include "engine/ticks.h"
#include "render/itemdraw.h"
#include "render/paint.h"
#include "services/textfields.h"

#include <QImage>

using namespace qm;
using namespace qm::play;
using qm::test::cols;

namespace {

class RefreshTest : public qm::test::EngineTest {
protected:
    const QSize Size{640, 480};

    void SetUp() override
    {
        EngineTest::SetUp();
        sys().Play_Showing = 0; // the editor: the canvas is the form in use
        // The drawings' time follows the virtual clock.
        textFields().Now = [this] {
            return QDateTime(QDate(2024, 5, 7), QTime(10, 0, 0)).addMSecs(qint64(clock::tick64() - t0));
        };
    }

    // Screen 1 with a clock of hours, minutes and seconds in window 0 of page 1.
    void clockPage()
    {
        screens(1, 1);
        window(1, 0, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinWidth(0) = 240;
        rec.WinHeight(0) = 60;
        ItemTexts &it = rec.item(itemSlot(0, 0));
        it.FileInfo = cols(200, {{1, QStringLiteral("10")}, {4, QStringLiteral("00000000")}});
        it.FileFont = cols(100, {{1, QStringLiteral("Arial")},
                                 {21, QStringLiteral("024")},
                                 {28, QStringLiteral("00FFFFFF")},
                                 {45, QStringLiteral("22")}});
        it.FileText = QStringLiteral("#H:#N:#S");
        QM_Program_Screen_Controls(1, 0);
        Screen_TimerHold(1) = 0;
        ASSERT_NE(Win_Controls(0, 1, 1).WinBox, nullptr);
        ASSERT_EQ(Win_Controls(0, 1, 1).WinBox->form, &Screen_Form(1, Form_Canvas));
    }

    QImage canvas() { return QM_Render_Form_Image(Screen_Form(1, Form_Canvas), Size); }

    // Counts the canvas drawings (mode 0) of the text step and draws them.
    int canvasDraws = 0;
    void countCanvasDraws()
    {
        auto text = itemDraw().steps.text;
        itemDraw().steps.text = [this, text](ItemDrawCall &c) {
            canvasDraws += c.drawMode() == 0;
            text(c);
        };
    }
};

TEST_F(RefreshTest, EditorCanvasClockShowsItsTimeWhileNothingPlays)
{
    clockPage();
    countCanvasDraws();
    Win_Controls(0, 1, 1).WinBox->setVisible(true);
    QM_ZPlaying_Timer_Half(1);
    const QImage first = canvas();
    EXPECT_EQ(canvasDraws, 1);
    // Half a second later the time shows the same second; a second later the next.
    clock::advance(500);
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(canvas(), first);
    clock::advance(500);
    QM_ZPlaying_Timer_Half(1);
    const QImage second = canvas();
    EXPECT_NE(second, first);
    EXPECT_EQ(canvasDraws, 3);
    // What the tick drew is the clock's own drawing on the canvas at that time.
    int16_t mode = 0;
    QM_Program_Item_Draw(1, 1, 0, 0, mode);
    EXPECT_EQ(canvas(), second);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(RefreshTest, CanvasIsNotDrawnWhileTheSystemPlays)
{
    clockPage();
    countCanvasDraws();
    sys().Play_State = 1; // another screen plays; this one does not
    for (int k = 0; k < 4; ++k) {
        clock::advance(500);
        QM_ZPlaying_Timer_Half(1);
    }
    EXPECT_EQ(canvasDraws, 0);
}

TEST_F(RefreshTest, WindowWithoutControlsIsPassedOver)
{
    screens(1, 1);
    window(1, 0, 1);
    setColumns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 1, 2, QStringLiteral("10"));
    Screen_TimerHold(1) = 0;
    countCanvasDraws();
    QM_ZPlaying_Timer_Half(1);
    EXPECT_EQ(canvasDraws, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
