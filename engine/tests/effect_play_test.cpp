// The effect frame under the real play step and item drawing, on virtual
// time: a pause request freezes one screen's move in mid-effect while the
// other screen plays on, and the release goes on from the frozen step.
#include "engine/effectframe.h"

#include "engine/playdriver.h"
#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "mainwin/enginelink.h"

#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::play;

namespace {

QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

class EffectPlayTest : public ::testing::Test {
protected:
    PlayDriver driver;
    QStringList boxes;

    void SetUp() override
    {
        clock::useVirtualClock(1000000);
        sys().Sys_WorkMode = 1;
        sys().Play_Showing = 1;
        sys().Play_State = 1;
        layoutHooks().Screen_Size = [](int16_t) { return QSize(64, 48); };
        msgBox().show = [this](const QString &text, const QString &title, int32_t) { boxes << title + text; };
        QM_Render_Install();
        mainwin::Engine_Link_Install();
        LayoutState &lay = layout();
        lay.Screen_Count = 2;
        QM_Global_Screen_Redim();
        // Each screen: one page, one window 20 x 20 with a white text at the
        // bottom of a blue item, moving down a pixel every 10 ms.
        std::vector<int16_t> screens;
        for (int16_t s = 1; s <= 2; ++s) {
            lay.Screen_PageCount(s) = 1;
            lay.Screen_CurPage[size_t(s)] = 1;
            for (int16_t p = 1; p <= 5; ++p)
                lay.Page_Rec(p, s).PageInfo = columnsText(100, {{11, "001"}});
            PageRecord &rec = lay.Page_Rec(1, s);
            rec.WinInfo(0) = QString(50, u' ');
            rec.WinWidth(0) = 20;
            rec.WinHeight(0) = 20;
            lay.Page_WinCount(1, s) = 1;
            lay.Win_FileCount(0, 1, s) = 1;
            const int k = itemSlot(0, 0);
            rec.FileInfo(k) = columnsText(200, {{1, "01"}, {4, "00FF0000"}});
            rec.FileMove(k) = columnsText(50, {{1, "0101"}, {13, "0010"}, {21, "000005"}, {27, "0001"}});
            rec.FileFont(k) = columnsText(100, {{1, "Arial"}, {21, "012"}, {28, "00FFFFFF"}, {45, "01"}});
            rec.FileText(k) = QStringLiteral("HH");
            play::Screen_Playing(s) = 1;
            QM_Program_Screen_Controls(s, 0);
            screens.push_back(s);
        }
        driver.paced = true;
        driver.start(screens, 1);
    }

    void TearDown() override { clock::useRealClock(); }

    double pos(int16_t s) { return Win_EffectPos(0, 1, s); }
    QImage shown(int16_t s) { return play::Win_Controls(0, 1, s).WinBox->image(); }
};

TEST_F(EffectPlayTest, PauseFreezesOneScreenMidEffectAndReleaseGoesOnFromThere)
{
    driver.run(55);
    ASSERT_EQ(Win_Phase(0, 1, 1), 0);
    const double frozenPos = pos(1);
    ASSERT_GT(frozenPos, 2);
    ASSERT_LT(frozenPos, Win_EffectEnd(0, 1, 1));
    const QImage frozen = shown(1);

    Play_Request(1, 1);
    driver.run(3000);
    // Screen 1 has not moved at all; screen 2 has played its move to the end.
    EXPECT_EQ(pos(1), frozenPos);
    EXPECT_EQ(shown(1), frozen);
    EXPECT_EQ(Win_Phase(0, 1, 1), 0);
    EXPECT_EQ(Win_Phase(0, 1, 2), 1);

    Play_Request(1, 0);
    driver.run(1);
    // The first step after the release is the next step of the move.
    EXPECT_EQ(pos(1), frozenPos + 1);
    EXPECT_NE(shown(1), frozen);
    EXPECT_EQ(Win_Phase(0, 1, 1), 0);
    driver.run(1000);
    EXPECT_EQ(Win_Phase(0, 1, 1), 1);
    EXPECT_EQ(shown(1), shown(2)); // both screens end on the same picture
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
