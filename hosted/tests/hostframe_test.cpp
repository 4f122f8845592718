// The hosted handlers' frame: placement by display mode, the label colours,
// and where a video's picture goes on the form's widget.
#include "hosted/hostframe.h"
#include "hosted/tests/media_fixture.h"

#include <QWidget>

using namespace qm;
using namespace qm::hosted;

namespace {

struct PlaceCase {
    const char *name;
    const char *mode;
    QRect draw;
    QSize content;
    QRect expected;
};

const QSize Win(420, 320); // the window's size from the page record, zoomed

const PlaceCase Places[] = {
    {"aspect_wide_content", "1", {10, 20, 400, 300}, {640, 360}, {10, 58, 400, 225}},
    {"aspect_tall_content", "1", {10, 20, 400, 300}, {300, 400}, {98, 20, 225, 300}},
    {"aspect_halves_to_even", "1", {9, 20, 400, 300}, {300, 400}, {96, 20, 225, 300}},
    {"own_size_inside", "2", {10, 20, 400, 300}, {200, 100}, {110, 120, 200, 100}},
    {"own_size_as_wide_keeps_left", "2", {10, 20, 400, 300}, {400, 100}, {10, 120, 400, 100}},
    {"own_size_as_high_top_zero", "2", {10, 20, 400, 300}, {200, 300}, {110, 0, 200, 300}},
    {"own_size_wider", "2", {10, 20, 400, 300}, {500, 100}, {-50, 120, 500, 100}},
    {"fill_height_overflows", "3", {10, 20, 400, 300}, {640, 360}, {-66, 0, 533, 320}},
    {"fill_height_inside", "3", {10, 20, 400, 300}, {300, 400}, {98, 20, 225, 300}},
    {"fill_width_overflows", "4", {10, 20, 400, 300}, {300, 400}, {0, -116, 420, 533}},
    {"fill_width_inside", "4", {10, 20, 400, 300}, {640, 360}, {10, 58, 400, 225}},
    {"four_three_in_four_three", "5", {10, 20, 400, 300}, {640, 360}, {10, 20, 400, 300}},
    {"four_three_in_tall", "5", {0, 0, 300, 500}, {640, 360}, {0, 138, 300, 225}},
    {"sixteen_nine_in_four_three", "6", {10, 20, 400, 300}, {320, 240}, {10, 58, 400, 225}},
    {"sixteen_nine_in_wide", "6", {0, 0, 800, 300}, {320, 240}, {134, 0, 533, 300}},
    {"auto_stretches", "0", {10, 20, 400, 300}, {640, 360}, {10, 20, 400, 300}},
    {"blank_stretches", " ", {10, 20, 400, 300}, {640, 360}, {10, 20, 400, 300}},
    {"sound_only_gets_the_rectangle", "1", {10, 20, 400, 300}, {0, 0}, {10, 20, 400, 300}},
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, ByDisplayMode)
{
    const PlaceCase &c = GetParam();
    EXPECT_EQ(Host_Place(QString::fromLatin1(c.mode), c.draw, c.content, Win), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, PlaceTest, ::testing::ValuesIn(Places),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HostFrame, LabelColoursByKind)
{
    EXPECT_EQ(Host_KindColour(QStringLiteral("07")), 0x00FF00);
    EXPECT_EQ(Host_KindColour(QStringLiteral("09")), 0x00FF00);
    EXPECT_EQ(Host_KindColour(QStringLiteral("05")), 0x0000FF);
    EXPECT_EQ(Host_KindColour(QStringLiteral("08")), 0x00FFFF);
    EXPECT_EQ(Host_KindColour(QStringLiteral("12")), 0x00FFFF);
    EXPECT_EQ(Host_KindColour(QStringLiteral("15")), 0x80C0FF);
}

class HostViewTest : public qm::test::MediaTest {};

// The picture lies on the form's widget at the container's place plus the
// place by display mode; without a widget it has no parent.
TEST_F(HostViewTest, VideoViewOnTheFormWidget)
{
    media(QStringLiteral("07"), file(QStringLiteral("a.mp4"), 5000, QSize(320, 240)),
          {{60, QStringLiteral("1")}});
    playing(true);
    call(0);
    EXPECT_EQ(fake->last()->videoParent(), nullptr);
    call(-1);

    QWidget host;
    Win_Controls(0, 1, 1).WinBox->form->widget = &host;
    call(0);
    media::FakePlayer *p = fake->last();
    EXPECT_EQ(p->videoParent(), &host);
    EXPECT_EQ(p->videoPlace(), QRect(140, 50, 240, 180));
    EXPECT_TRUE(p->videoVisible());
    EXPECT_EQ(graph()->WindowStyle(), WS_CHILD | WS_CLIPCHILDREN);

    // The picture follows its container when the form changes.
    WinContainer &box = *Win_Controls(0, 1, 1).WinBox;
    box.move(200, 60);
    Form_Changed(box.form);
    EXPECT_EQ(p->videoPlace(), QRect(240, 60, 240, 180));
    box.setVisible(false);
    Form_Changed(box.form);
    EXPECT_FALSE(p->videoVisible());
    const int calls = int(p->calls().size());
    Form_Changed(box.form);
    EXPECT_EQ(p->calls().size(), calls); // nothing changed, nothing told
    call(-1);
    Win_Controls(0, 1, 1).WinBox->form->widget = nullptr;
}

TEST_F(HostViewTest, HandleOfARemovedContainerNamesNothing)
{
    WinContainer *box = Win_Controls(0, 1, 1).WinBox;
    const HostHandle h = Host_WindowHandle(box);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(Host_ResolveWindow(h).valid);
    EXPECT_EQ(Host_ResolveWindow(h).origin, QPoint(100, 50));
    ControlForm *form = box->form;
    ASSERT_TRUE(form->removeContainer(Control_Name_Box(1, 0)));
    EXPECT_FALSE(Host_ResolveWindow(h).valid);
    EXPECT_FALSE(Host_ResolveWindow(12345).valid);
    EXPECT_FALSE(Host_ResolveWindow(-1).valid);
}

} // namespace
