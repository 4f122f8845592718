// The gallery's window as the operator sees it: its size and the places of
// the previews, previews drawn from the template tables, the selection
// frame following the keys, the border colour button only with a border,
// and a right click beside the previews closing it.
#include "editor/templates/gallery.h"
#include "editor/templates/gallery_window.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::editor::templates;

namespace {

class GalleryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Screen_CurPage[1] = 1;
        lay.Page_WinCount(1, 1) = 1;
        mainwin::cfg().Cur_ScreenWidth = 800;
        mainwin::cfg().Cur_ScreenHeight = 600;
        window = std::make_unique<QM_Opt_ModePage>();
        GalleryHooks &h = gallery().hooks;
        h.Window_Show = [this] { window->show(); };
        h.Window_Hide = [this] { window->hide(); };
        h.View_Changed = [this] { window->View_Show(); };
        gallery().window = window.get();
        IDD_ModePage(0);
        QApplication::processEvents();
    }
    void TearDown() override { window.reset(); }

    static QImage image(QWidget *w) { return w->grab().toImage(); }

    std::unique_ptr<QM_Opt_ModePage> window;
};

TEST_F(GalleryWindowTest, TwentyPreviewsDrawnFromTheTables)
{
    EXPECT_EQ(window->size(), QSize(421, 275));
    for (int j = 0; j < Gallery_Previews; ++j)
        EXPECT_EQ(window->Preview(j)->geometry(), QRect(Preview_Left(j), Preview_Top(j), 60, 40)) << j;
    EXPECT_EQ(window->Preview(19)->geometry().topLeft(), QPoint(340, 200));

    // Preview 3: the vertical half, and the horizontal half across the right half only.
    const QImage p3 = image(window->Preview(3));
    const QColor red(255, 0, 0), white(255, 255, 255);
    EXPECT_EQ(QColor(p3.pixel(30, 5)), red);
    EXPECT_EQ(QColor(p3.pixel(45, 20)), red);
    EXPECT_EQ(QColor(p3.pixel(15, 20)), white);
    // Preview 0 is one window: no line at all.
    const QImage p0 = image(window->Preview(0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(QColor(p0.pixel(x, y)), white) << x << "," << y;
}

TEST_F(GalleryWindowTest, TheFrameFollowsTheKeys)
{
    auto framed = [this](int j) {
        const QImage img = image(window.get());
        return QColor(img.pixel(Preview_Left(j) - 3, Preview_Top(j) + 20)) == QColor(Qt::black);
    };
    EXPECT_TRUE(framed(0));
    QTest::keyClick(window->Preview(0), Qt::Key_Up);
    EXPECT_EQ(gallery().ModePage_Index, 15);
    EXPECT_TRUE(framed(15));
    EXPECT_FALSE(framed(0));
    EXPECT_EQ(layout().Page_WinCount(1, 1), 1) << "moving the frame applies nothing";
    QTest::keyClick(window->Preview(15), Qt::Key_Return);
    EXPECT_EQ(layout().Page_WinCount(1, 1), 4); // three bands, the middle one halved
    EXPECT_TRUE(window->isVisible()) << "Enter keeps the gallery open";
    EXPECT_TRUE(window->ToolbarPlay_Button(2)->isEnabled());
}

TEST_F(GalleryWindowTest, BorderColourOnlyWithABorderAndARightClickBesideThePreviewsCloses)
{
    EXPECT_TRUE(window->CmdWinColor(0)->isVisible());
    window->ComboWin()->activated(0);
    QApplication::processEvents();
    EXPECT_FALSE(window->CmdWinColor(0)->isVisible());
    EXPECT_EQ(columns(gallery().ModePage_Text, 7, 1), QStringLiteral("0"));

    QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, QPoint(10, 260 - 40));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(mainwin::view().ModePage_Shown, 0);
}

} // namespace
