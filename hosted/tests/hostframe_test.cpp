// The hosted handlers' frame: placement by display mode, the label colours,
// and where a video's picture goes on the form's widget.
#include "hosted/hostframe.h"
#include "hosted/tests/media_fixture.h"

#include <QStringList>
#include <QWidget>

#include <stdexcept>
#include <string>

using namespace qm;
using namespace qm::hosted;

namespace {

// One row of the placement table: the display mode as text, the rectangle to draw in, the
// content's own size, and the place expected. Rectangles are left, top, width, height.
struct PlaceCase {
    const char *name;
    const char *mode;
    QRect draw;
    QSize content;
    QRect expected;
};

// Differs from the 400 x 300 draw rectangle on purpose: a 420 or 320 in an expected place shows
// that the window's size was used.
const QSize Win(420, 320); // the window's size from the page record, zoomed

// Scaled sizes are rounded first, then centred with halves going to the even number. For
// aspect_wide_content, 400 * 360 / 640 = 225 and 20 + (300 - 225) / 2 = 57.5 gives 58; from left
// 9, 96.5 gives 96. Content that overflows is centred without the rectangle's offset: in
// fill_height_overflows the width is 300 * 640 / 360 = 533, the left (400 - 533) / 2 = -66.5 gives
// -66, and top and height become 0 and the window's 320. Own size treats equality unevenly: an
// equal width keeps the left, an equal height moves the top to 0.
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

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Modes, PlaceTest, ::testing::ValuesIn(Places),
                         [](const auto &info) { return std::string(info.param.name); });

// Kinds 07 and 09 share a colour, as do 08 and 12; 05 and 15 each have their own.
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
    // Closed before the widget is attached, so that the next show opens a new player that can find
    // its parent.
    call(-1);

    QWidget host;
    Win_Controls(0, 1, 1).WinBox->form->widget = &host;
    call(0);
    media::FakePlayer *p = fake->last();
    EXPECT_EQ(p->videoParent(), &host);
    // The container stands at (100, 50) and the place inside it is (40, 0), which adds up to (140,
    // 50).
    EXPECT_EQ(p->videoPlace(), QRect(140, 50, 240, 180));
    EXPECT_TRUE(p->videoVisible());
    EXPECT_EQ(graph()->WindowStyle(), WS_CHILD | WS_CLIPCHILDREN);

    // The picture follows its container when the form changes.
    WinContainer &box = *Win_Controls(0, 1, 1).WinBox;
    box.move(200, 60);
    // Moving the container does not reach the player in this test until the form is told; then
    // (200, 60) plus (40, 0) gives (240, 60).
    Form_Changed(box.form);
    EXPECT_EQ(p->videoPlace(), QRect(240, 60, 240, 180));
    box.setVisible(false);
    Form_Changed(box.form);
    EXPECT_FALSE(p->videoVisible());
    const int calls = int(p->calls().size());
    Form_Changed(box.form);
    EXPECT_EQ(p->calls().size(), calls); // nothing changed, nothing told
    call(-1);
    // host is a local and dies at the end of this body, before the fixture is torn down, so the
    // form must not keep its address.
    Win_Controls(0, 1, 1).WinBox->form->widget = nullptr;
}

TEST_F(HostViewTest, HandleOfARemovedContainerNamesNothing)
{
    WinContainer *box = Win_Controls(0, 1, 1).WinBox;
    const HostHandle h = Host_WindowHandle(box);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(Host_ResolveWindow(h).valid);
    EXPECT_EQ(Host_ResolveWindow(h).origin, QPoint(100, 50));
    // The form is fetched before the removal, so that nothing afterwards goes through box.
    ControlForm *form = box->form;
    ASSERT_TRUE(form->removeContainer(Control_Name_Box(1, 0)));
    EXPECT_FALSE(Host_ResolveWindow(h).valid);
    // Numbers that belong to no container resolve to an invalid window instead of failing.
    EXPECT_FALSE(Host_ResolveWindow(12345).valid);
    EXPECT_FALSE(Host_ResolveWindow(-1).valid);
}

} // namespace

// The handlers' run loop and entry trap: an error is reported once with the
// path as it stands then, and the item goes on to its close, unless the error
// came from the close itself.
class HostRunTest : public qm::test::EngineTest {
protected:
    // The call holds a pointer to this member, so a mode changed during the run can be read here
    // afterwards.
    int16_t mode = Host_Show;
    HostCall call()
    {
        HostCall c;
        c.window = 0;
        c.mode = &mode;
        return c;
    }
};

TEST_F(HostRunTest, ErrorOfAShowIsReportedOnceAndTheItemCloses)
{
    HostCall c = call();
    QString path = QStringLiteral("/a/first.mp4");
    QStringList steps;
    // The first pass throws in mode 0; the loop reports it, sets the mode to -1 and runs the body
    // once more, where false ends it.
    Host_Run(c, path, [&] {
        steps << QString::number(*c.mode);
        if (*c.mode == Host_Show) {
            path = QStringLiteral("/a/second.mp4"); // the path as it stands at the error
            throw std::runtime_error("broken");
        }
        return false;
    });
    EXPECT_EQ(steps, QStringList({QStringLiteral("0"), QStringLiteral("-1")}));
    EXPECT_EQ(mode, Host_Close);
    ASSERT_EQ(boxes.size(), 1);
    // The part before the first bar is skipped; the rest is the error text, a line break and the
    // path.
    EXPECT_EQ(boxes[0].section(u'|', 1), QStringLiteral("broken\r\n/a/second.mp4"));
    EXPECT_EQ(play::Item_LoadError(), 1);
}

TEST_F(HostRunTest, ErrorOfACloseIsReportedOnceAndEnds)
{
    mode = Host_Close;
    HostCall c = call();
    const QString path = QStringLiteral("/a/b.ppt");
    int passes = 0;
    // The return type is spelled out because a body that only throws would be deduced as void.
    Host_Run(c, path, [&]() -> bool {
        ++passes;
        throw std::runtime_error("stuck");
    });
    // A second pass here would mean that a failing close is tried again, which could go on without
    // end.
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(mode, Host_Close);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].section(u'|', 1), QStringLiteral("stuck\r\n/a/b.ppt"));
}

TEST_F(HostRunTest, AStepAsksForAnotherPass)
{
    HostCall c = call();
    int passes = 0;
    Host_Run(c, QString(), [&] {
        ++passes;
        if (*c.mode == Host_Show)
            *c.mode = Host_Close; // not shown: close
        // True on the first pass asks for another; the second returns false, so the count stops at
        // 2.
        return passes == 1;
    });
    EXPECT_EQ(passes, 2);
    EXPECT_TRUE(boxes.isEmpty());
}

// closes is the value the trap must return, after the mode it must leave behind.
struct EntryTrapCase {
    const char *name;
    int16_t mode;
    bool reached; // the entry had set the call's mode
    bool closes;
    int16_t after;
};

// The trap turns a show or label into a close and returns true. A failed close returns false, and
// so does an entry that had not set the call's mode; there the caller's mode stays as it was.
const EntryTrapCase EntryTraps[] = {
    {"show_becomes_close", Host_Show, true, true, Host_Close},
    {"label_becomes_close", Host_Label, true, true, Host_Close},
    {"close_stays", Host_Close, true, false, Host_Close},
    {"entry_not_reached", Host_Show, false, false, Host_Show},
};

// The parameter comes in through WithParamInterface because HostRunTest already brings the test
// base class.
class HostEntryTrapTest : public HostRunTest, public ::testing::WithParamInterface<EntryTrapCase> {};

TEST_P(HostEntryTrapTest, ReportsForTheWindowAndClosesWhenItCan)
{
    const EntryTrapCase &k = GetParam();
    mode = k.mode;
    HostCall c;
    if (k.reached)
        c.mode = &mode;
    // The wrong window number must be replaced by the 0 that is passed to the trap.
    c.window = 5; // the entry may have failed before it set the window
    const QString path = QStringLiteral("/p/q.doc");
    EXPECT_EQ(Host_EntryTrap(c, 0, mode, std::out_of_range("Subscript out of range"), path), k.closes);
    EXPECT_EQ(c.window, 0);
    EXPECT_EQ(mode, k.after);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].section(u'|', 1), QStringLiteral("Subscript out of range\r\n/p/q.doc"));
}

INSTANTIATE_TEST_SUITE_P(Modes, HostEntryTrapTest, ::testing::ValuesIn(EntryTraps),
                         [](const auto &i) { return std::string(i.param.name); });
