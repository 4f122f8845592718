// The screen test's presenter on recorded hooks, and the colour view of the
// hidden work window.
#include "system/screentest.h"
#include "system/screentest_art.h"

#include "mainwin/timers.h"
#include "screens/screens.h"
#include "screens/workwindow.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::system;

namespace {

// Two screens of 40 x 20 and 30 x 10 and a log of what the hooks were asked.
struct Fake {
    // The two sizes differ on purpose: a label placed or a picture painted with the other screen's
    // measures shows up as a wrong number.
    std::vector<QImage> pictures{QImage(40, 20, QImage::Format_RGB32), QImage(30, 10, QImage::Format_RGB32)};
    std::vector<std::string> log;
    std::map<int, QString> labels;
    std::map<int, std::pair<bool, QPoint>> places;
    // What Dialog_Normal answers. A test flips it to choose between the minimise and the restore
    // branch.
    bool normal = true;

    // Puts recorders into the shared hook table. The lambdas write into this object through the
    // captured pointer, so a Fake has to exist before the presenter is called and stay in place
    // for as long as the hooks are used.
    Fake()
    {
        ScreenTestHooks &h = screenTestHooks();
        h.Screen_Count = [] { return int16_t(2); };
        // Screens count from 1 and the vector from 0. The pointer leads to the stored image
        // itself, so what the presenter paints can be read back from pictures.
        h.Picture = [this](int16_t s) { return &pictures[size_t(s - 1)]; };
        h.Surface_Show = [this](int16_t s, bool on) { add((on ? "show " : "hide ") + std::to_string(s)); };
        h.Label_Set = [this](int16_t s, const QString &t) { labels[s] = t; };
        // The scaled size equals the picture size, which keeps the expected label places free of
        // any scale factor.
        h.Scale_Size = [this](int16_t s) { return pictures[size_t(s - 1)].size(); };
        // With a margin of 5, this width gives the right-hand label places: 40 - 12 - 5 = 23 on
        // screen 1.
        h.Label_Size = [](int16_t) { return QSize(12, 4); };
        h.Label_Place = [this](int16_t s, bool on, QPoint at) { places[s] = {on, at}; };
        h.Screen_Playing = [this] { add("playing"); };
        h.I_PLAY_Click = [this](int16_t i) { add("play " + std::to_string(i)); };
        h.Timer_Start = [this](int ms) { add("timer " + std::to_string(ms)); };
        h.Timer_Stop = [this] { add("timer stop"); };
        h.Dialog_Normal = [this] { return normal; };
        h.Dialog_Show = [this](bool on) { add(on ? "dialog shown" : "dialog hidden"); };
        h.Dialog_Minimise = [this](bool m) { add(m ? "minimise" : "restore"); };
        h.Yield = [this] { add("yield"); };
        h.Primary_Place = [] { return QRect(0, 0, 64, 48); };
        h.Desktop_Grab = [] {
            QImage d(64, 48, QImage::Format_RGB32);
            d.fill(Qt::red);
            return d;
        };
        // Logs the view's rectangle and the width of the grabbed picture, so one entry shows that
        // both arrived: "view 64x48 64".
        h.ColorView_Start = [this](const QRect &r, const QImage &d) {
            add("view " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + " " +
                std::to_string(d.width()));
        };
        h.ColorView_Show = [this](bool on) { add(on ? "view shown" : "view hidden"); };
        h.ColorView_Renew = [this](const QImage &) { add("view renewed"); };
        h.RecEdit_Take = [this] { add("working copy"); };
        h.Icon_Show = [this](int image) { add("icon " + std::to_string(image)); };
    }
    void add(const std::string &s) { log.push_back(s); }
    // Hands out the log and leaves it empty, so each expectation covers just the calls made since
    // the last take.
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Log = std::vector<std::string>;

} // namespace

// Walks one whole session through the recorded hooks. The order of the log entries is part of what
// is tested, not only their presence.
TEST(ScreenTest, OpenStartTickCloseHandsTheScreensBack)
{
    Fake f;
    LIST_UpDn_Init();
    EXPECT_EQ(mainwin::timers().Sys_TestOpen, 1);
    // The frames show the working copy taken as the screens come up.
    EXPECT_EQ(f.take(), (Log{"yield", "playing", "working copy", "show 1", "show 2"}));
    // Labels at the top right of each screen.
    EXPECT_EQ(f.places[1], std::make_pair(true, QPoint(23, 5)));
    // 30 - 12 - 5 = 13: the place follows the width of each screen.
    EXPECT_EQ(f.places[2], std::make_pair(true, QPoint(13, 5)));
    // The colour keeps red in its low byte, so 255 is pure red. The value is expected untouched
    // from the start. Settings outlive a close, so a test that changes the colour earlier in the
    // same process would break this line.
    EXPECT_EQ(testState().Test_Color, 255);

    IDD_WORK_Click(3); // start
    // Timer_Start only records the interval and no timer runs, so the ticks below are called by
    // hand and their number is exact.
    EXPECT_EQ(f.take(), Log{"timer 10"});
    TimerTest_Timer();
    TimerTest_Timer();
    TimerTest_Timer();
    // The icon blinks between its two images.
    EXPECT_EQ(f.take(), (Log{"icon 1", "icon 2", "icon 1"}));
    // One step per tick, the same on both screens.
    EXPECT_EQ(f.labels[1], QStringLiteral("R=253 G=0 B=0"));
    // Three ticks from 255 leave 253 on show, not 252. A change in whether a tick steps the colour
    // before or after painting it would fail here.
    EXPECT_EQ(f.labels[2], f.labels[1]);
    // The mask drops the alpha byte. QRgb keeps red in the high byte, so R=253 reads 0xFD0000
    // here, while the same red in Test_Color sits in the low byte.
    EXPECT_EQ(f.pictures[1].pixel(3, 3) & 0xFFFFFF, 0xFD0000u);

    IDD_WORK_Click(5); // exit
    EXPECT_EQ(mainwin::timers().Sys_TestOpen, 0);
    EXPECT_EQ(testState().Test_Running, 0);
    // The screens are hidden before the ticking stops, the icon goes back to its first image, and
    // the play command comes last, when the screens are free again.
    EXPECT_EQ(f.take(), (Log{"hide 1", "hide 2", "timer stop", "icon 1", "dialog hidden", "play 6"}));
    // The settings stay for the next open.
    testState().Test_Color = 0x00FF00;
    // Opening again must not put the colour back to the 255 seen at the first open.
    LIST_UpDn_Init();
    EXPECT_EQ(testState().Test_Color, 0x00FF00);
}

TEST(ScreenTest, WorkMenuPlacesMinimiseAndColourView)
{
    Fake f;
    LIST_UpDn_Init();
    // Drops the entries of the opening, which the first test covers.
    f.take();
    struct Place {
        int16_t entry;
        bool shown;
        QPoint one;
    };
    // Worked on screen 1, 40 x 20 with a 12 x 4 label: entry 0 is the margin of 5 on both sides,
    // entry 1 is 40 - 12 - 5 = 23, entry 2 is the middle, (40 - 12) / 2 = 14 and (20 - 4) / 2 = 8.
    // Entry 3 hides the label, so its position is not compared.
    for (const Place &p :
         {Place{0, true, {5, 5}}, Place{1, true, {23, 5}}, Place{2, true, {14, 8}}, Place{3, false, {}}}) {
        IDD_WORK_Place_Click(p.entry);
        EXPECT_EQ(f.places[1].first, p.shown) << p.entry;
        if (p.shown) {
            EXPECT_EQ(f.places[1].second, p.one) << p.entry;
        }
    }
    // The same entry does both jobs: it minimises a dialog in its normal state and restores one
    // that is not.
    IDD_WORK_Click(0);
    f.normal = false;
    IDD_WORK_Click(0);
    EXPECT_EQ(f.take(), (Log{"minimise", "restore"}));

    f.normal = true;
    IDD_WORK_Click(2);
    EXPECT_EQ(screens::screens().Sys_MouseColor, -1);
    // The dialog is out of the way and pending events have run before the view starts, and the
    // dialog returns once the view is up.
    EXPECT_EQ(f.take(), (Log{"dialog hidden", "yield", "view 64x48 64", "dialog shown"}));
    // Each run renews the view's picture; a tick that arrives during its
    // yield does nothing.
    screenTestHooks().Yield = [&f] {
        f.add("yield");
        const int32_t before = testState().Test_ColorNow;
        // The test is stopped at this point, so a tick could be turned away for that reason alone.
        // Marking it as running leaves only the repaint under way to hold the tick back.
        testState().Test_Running = 1;
        TimerTest_Timer();
        EXPECT_EQ(testState().Test_ColorNow, before);
        testState().Test_Running = 0;
    };
    SysTest_Repaint();
    // The view left open above is hidden around the yield and shown again only after its new
    // picture is in.
    EXPECT_EQ(f.take(), (Log{"dialog hidden", "view hidden", "yield", "icon 1", "view renewed", "view shown",
                             "dialog shown"}));
    EXPECT_FALSE(testState().Test_Painting);
}

TEST(ScreenTest, TypedValues)
{
    struct Interval {
        const char *text;
        bool taken;
        int ms;
    };
    // The cases run in order and share one stored interval. Numbers are held to 1..65535, and
    // "abc" is refused and leaves the 65535 of the case before it. "1e300" has to be limited while
    // still a double, because converting it to int out of range is undefined.
    for (const Interval &c :
         {Interval{"10", true, 10}, Interval{"2.5", true, 2}, Interval{"0", true, 1}, Interval{"-7", true, 1},
          Interval{"99999", true, 65535}, Interval{"abc", false, 65535}, Interval{"1e300", true, 65535}}) {
        EXPECT_EQ(SysTest_Interval_Set(QString::fromLatin1(c.text)), c.taken) << c.text;
        EXPECT_EQ(screenTest().Test_Interval, c.ms) << c.text;
    }
    struct Boxes {
        const char *r, *g, *b;
        int32_t colour;
    };
    // Each box is held to 0..255, and text that is no number counts as 0. The bytes go red lowest:
    // 1, 2, 3 gives 1 + 2 * 256 + 3 * 65536 = 0x030201. The last case limits 300 to 255 and -4 to
    // 0 and takes 12.5 as 12, hence 0x0C00FF.
    for (const Boxes &c :
         {Boxes{"255", "0", "0", 255}, Boxes{"0", "255", "0", 0xFF00}, Boxes{"1", "2", "3", 0x030201},
          Boxes{"x", "", "255", 0xFF0000}, Boxes{"300", "-4", "12.5", 0x0C00FF}})
        EXPECT_EQ(SysTest_ColorOfBoxes(QString::fromLatin1(c.r), QString::fromLatin1(c.g),
                                       QString::fromLatin1(c.b)),
                  c.colour)
            << c.r << " " << c.g << " " << c.b;
}

TEST(ColourView, TextAndLabelPlaceFlipAtTheEdges)
{
    EXPECT_EQ(screens::ColorView_Text({120, 45}, qRgb(255, 0, 0)),
              QStringLiteral("(120,45)\r\nRGB(255,0,0)"));
    struct Case {
        QPoint at;
        QPoint want;
    };
    const QSize label(50, 20), client(200, 100);
    // Each axis flips by itself: at x = 160 the label would pass 200, so it goes to 160 - 5 - 50 =
    // 105 while y stays at 10 + 5. The margin does not count in the decision: at (150,80) the sums
    // 150 + 50 and 80 + 20 just meet the edges, so nothing flips.
    for (const Case &c : {Case{{10, 10}, {15, 15}}, Case{{160, 10}, {105, 15}}, Case{{10, 90}, {15, 65}},
                          Case{{199, 99}, {144, 74}}, Case{{150, 80}, {155, 85}}})
        EXPECT_EQ(screens::ColorView_LabelPlace(c.at, label, client), c.want) << c.at.x() << "," << c.at.y();
}

TEST(ColourView, ReadsTheStillPictureAndEndsOnAPress)
{
    screens::Form_Play_Use w;
    QImage desktop(400, 300, QImage::Format_RGB32);
    desktop.fill(Qt::red);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            desktop.setPixel(x, y, qRgb(0, 0, 255));
    // Outside the view, moves do nothing.
    w.ColorView_MouseMove({5, 5});
    EXPECT_FALSE(w.LabShow()->isVisible());
    // Set by hand because no presenter takes part here; -1 is the value it gives while the view is
    // open, and the press below has to turn it into 0.
    screens::screens().Sys_MouseColor = -1;
    w.ColorView_Start(QRect(0, 0, 400, 300), desktop);
    ASSERT_TRUE(w.LineTest_Visible());
    w.ColorView_MouseMove({10, 12});
    EXPECT_TRUE(w.LabShow()->text().contains(QStringLiteral("RGB(255,0,0)")));
    EXPECT_TRUE(w.LabShow()->text().contains(QStringLiteral("(10,12)")));
    EXPECT_EQ(w.LabShow()->pos(), QPoint(15, 17));
    EXPECT_EQ(w.LineTest_At(), QPoint(10, 12));
    // Near the far corner the label flips to the left of and above the point.
    w.ColorView_MouseMove({399, 299});
    EXPECT_TRUE(w.LabShow()->text().contains(QStringLiteral("RGB(0,0,255)")));
    // QRect::right() is x + width - 1, so a label that ends 5 short of the point has its last
    // column at 393. The bottom edge follows the same count.
    EXPECT_EQ(w.LabShow()->geometry().right(), 399 - 5 - 1);
    EXPECT_EQ(w.LabShow()->geometry().bottom(), 299 - 5 - 1);
    w.ColorView_MouseDown();
    EXPECT_EQ(screens::screens().Sys_MouseColor, 0);
    EXPECT_FALSE(w.LineTest_Visible());
    EXPECT_FALSE(w.isVisible());
    const QString before = w.LabShow()->text();
    w.ColorView_MouseMove({10, 12});
    // The text still belongs to the point (399,299), which shows that a move after the press is
    // ignored.
    EXPECT_EQ(w.LabShow()->text(), before);
}

// Every picture of the dialog is drawn, and none of a group looks like another.
TEST(ScreenTest, PicturesAreDrawnAndTellApart)
{
    struct Group {
        const char *name;
        std::vector<QImage> pictures;
    };
    std::vector<Group> groups = {{"tool bar", {}}, {"image list", {}}, {"modes", {}}, {"sequences", {}}};
    for (int b : {1, 2, 3, 4, 5, 6, 7, 8})
        groups[0].pictures.push_back(SysTest_ToolPicture(b));
    // The list images count from 1, while the modes and sequences below count from 0.
    for (int i = 1; i <= 4; ++i)
        groups[1].pictures.push_back(SysTest_ListImage(i));
    for (int i = 0; i <= 4; ++i) {
        groups[2].pictures.push_back(SysTest_ModePicture(i));
        groups[3].pictures.push_back(SysTest_SequencePicture(i));
    }
    for (const Group &g : groups) {
        SCOPED_TRACE(g.name);
        for (size_t i = 0; i < g.pictures.size(); ++i) {
            const QImage &p = g.pictures[i];
            EXPECT_EQ(p.size(), QSize(SysTest_PictureSize, SysTest_PictureSize)) << i;
            // Counts the pixels that are not fully transparent, so an empty or almost empty
            // picture fails the limit of 30.
            int drawn = 0;
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x)
                    drawn += qAlpha(p.pixel(x, y)) != 0;
            EXPECT_GT(drawn, 30) << i;
            // Compares each pair once and only inside its group. Pictures of different groups may
            // be equal, as button 8 and list image 3 are.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(p, g.pictures[j]) << i << " " << j;
        }
    }
    // Button 8 shows the start picture of the list.
    EXPECT_EQ(SysTest_ToolPicture(8), SysTest_ListImage(3));
}
