// The media editor's window opened through the item-editor chooser on a
// video item and driven with QTest: it shows the item, a click on a play-list
// row hands the position to the player, a weekday box and the volume slider
// write their columns, and loading marks nothing modified.
#include "editor/media/aviedit_ui.h"
#include "editor/media/playlist.h"
#include "media_fixture.h"

#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "screens/itemchooser.h"

#include "services/lang.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimeEdit>
#include <QToolBar>

using namespace qm;
using namespace qm::editor::media;
using namespace qm::editor::media::test;

namespace {

class MediaWindowTest : public MediaEditTest {
protected:
    void SetUp() override
    {
        MediaEditTest::SetUp();
        QM_Opt_ToolsAvi_Install();
        // The presenter's outside services stay fakes; the window's view hook stays real.
        AviHooks &h = aviEdit().hooks;
        h.Audio_Set = [this](int32_t v) { audio.push_back(v); };
        h.Play_Click = [this](int16_t i) { plays.push_back(i); };
        editor::itemFrame().hooks.Parent_Window = [this]() -> QWidget * { return &main; };
        mainwin::view().Cur_FileKindShown.clear();
        layout().Page_WinCount(1, 1) = 3;
        item().FilePath =
            PlayList_Counted({s("/clips/one.mp4"), s("/clips/two.mp4"), s("/clips/three.mp4")}, 50);
    }
    QM_Opt_ToolsAvi *open()
    {
        mainwin::ConfigState &c = mainwin::cfg();
        screens::Win_Opt_Tools(1, {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
        return static_cast<QM_Opt_ToolsAvi *>(editor::ItemFrame_Window(screens::ItemEditor::Avi, false));
    }
    QWidget main;
};

TEST_F(MediaWindowTest, OpensShowsAndWrites)
{
    QM_Opt_ToolsAvi *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(447));
    EXPECT_EQ(w->ListPlay1->count(), 3);
    EXPECT_EQ(w->ListPlay1->currentRow(), 0);
    EXPECT_EQ(winState(28, 3), s("001"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(w->width(), Avi_NarrowTwips / editor::Twips_PerPixel);
    EXPECT_FALSE(w->FrameMove1->isVisible());
    EXPECT_EQ(w->ComboNo1->count(), 31);
    EXPECT_EQ(w->ComboMode0->count(), 144);

    // Row 2 clicked: the player is told to open entry 2; the range hides.
    const QRect r = w->ListPlay1->visualItemRect(w->ListPlay1->item(1));
    QTest::mouseClick(w->ListPlay1->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(winState(28, 3), s("002"));
    EXPECT_FALSE(w->DTPickerNo[0]->isVisible());
    EXPECT_EQ(w->SspSum->text(), s("2/3"));
    EXPECT_EQ(modified(), 0);

    // The volume knob dragged to the left end.
    QTest::mousePress(w->VolumeBar, Qt::LeftButton, {}, QPoint(45, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 10), w->VolumeBar->mapToGlobal(QPointF(1, 10)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w->VolumeBar, &move);
    QTest::mouseRelease(w->VolumeBar, Qt::LeftButton, {}, QPoint(1, 10));
    EXPECT_EQ(info(55, 3), s("000"));
    EXPECT_EQ(audio, std::vector<int32_t>{0});
    EXPECT_EQ(modified(), 1);

    // Timing on shows the frame; a weekday box writes the mask.
    w->CheckTime0->click();
    EXPECT_EQ(info(30, 1), s("1"));
    EXPECT_TRUE(w->FrameMove1->isVisibleTo(w));
    w->CheckMode[6]->click();
    EXPECT_EQ(info(107, 3), s("064"));
    EXPECT_EQ(w->CheckMode[6]->text(), QM_ProPlay_Lang_Text(Text_Monday + 6));
    EXPECT_EQ(draws, 0);

    // Reloading the same item marks nothing.
    unmark();
    w->LIST_UpDn();
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(w->ListPlay1->currentRow(), 0);
}

} // namespace
