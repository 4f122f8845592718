// The screen tab's working copy: showing, typing, stepping, presets, adding,
// deleting, restoring, and what Close and Save put into effect.
#include "system/screentable.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/timers.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/ledlink.h"
#include "system/tests/ptypeer.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <map>

using namespace qm;
using namespace qm::system;
using mainwin::ScreenRecord;

namespace {

// A record holds its rectangle twice, as numbers and as text in ScreenInfo: left, top, width and
// height in six columns each from column 1, so a width of 1024 is "001024" in columns 13 to 18.
// Both forms are filled here because the tests compare both.
ScreenRecord screen(const QString &name, QRect r, const QString &file = QString())
{
    ScreenRecord s;
    s.Name = name;
    s.File1 = file;
    s.Left = r.x();
    s.Top = r.y();
    s.Width = r.width();
    s.Height = r.height();
    Screen_InfoPut(s.ScreenInfo, r);
    col::put(s.ScreenInfo, 25, 1, QStringLiteral("0"));
    return s;
}

// Each test starts with the table open on screen 1 of three. The configuration and the table are
// global, so SetUp writes the records and counts anew instead of relying on what an earlier test
// left.
class ScreenTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 3;
        auto &rec = mainwin::cfg().Screen_Rec;
        rec[1] = screen(QStringLiteral("A"), QRect(0, 0, 1024, 768), QStringLiteral("a.zpp"));
        rec[2] = screen(QStringLiteral("B"), QRect(1024, 0, 800, 600), QStringLiteral("b.zpp"));
        rec[3] = screen(QStringLiteral("C"), QRect(0, 768, 640, 480), QStringLiteral("c.zpp"));
        layout().Screen_Count = 3;
        layout().Cur_Screen = 1;
        ScreenTableState &st = screenTable();
        // A fixed desktop size keeps the resolution tests independent of the display they run on.
        st.desktop = QSize(1920, 1080);
        // The hooks record what would be done to the windows. The map keeps the last rectangle for
        // each screen, while the list of unloaded windows keeps order and repeats.
        st.hooks.Window_Place = [this](int16_t s, const QRect &r) { placed[s] = r; };
        st.hooks.Window_Unload = [this](int16_t s) { unloaded.push_back(s); };
        st.hooks.Message = [this](const QString &t, const QString &) { messages << t; };
        // The three hooks for the main program write into one list, so a test can check their
        // order relative to each other.
        st.hooks.Screen_Add = [this](int16_t m) { calls << QStringLiteral("add%1").arg(m); };
        st.hooks.Main_Screen_List = [this] { calls << QStringLiteral("list"); };
        st.hooks.Screen_Replace = [this] { calls << QStringLiteral("replace"); };
        // Opening places the windows at once through Window_Place, so the hooks have to be set
        // before this.
        ScreenTable_Open();
    }
    // This is the working copy, not the stored configuration, and it is numbered from 1. Fetch the
    // reference after adding a screen, since the array may move when it grows.
    ScreenRecord &edit(int s) { return screenTable().Screen_RecEdit[s]; }
    const ScreenTabView &view() { return screenTable().view; }
    // Setting the number alone leaves the view as it was; ScreenTable_List fills it from the newly
    // chosen record.
    void show(int s)
    {
        screenTable().Screen_CurEdit = int16_t(s);
        ScreenTable_List();
    }
    std::map<int16_t, QRect> placed;
    std::vector<int16_t> unloaded;
    QStringList messages, calls;
};

TEST_F(ScreenTableTest, OpeningTakesACopyAndPlacesEveryWindow)
{
    EXPECT_EQ(mainwin::timers().Sys_SettingsOpen, 1);
    EXPECT_EQ(screenTable().Screen_CountEdit, 3);
    EXPECT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[2], QRect(1024, 0, 800, 600));
    // The view starts at the layout's current screen, 1, and Save stays disabled until something
    // is edited.
    EXPECT_EQ(view().number, QStringLiteral("1/3"));
    EXPECT_EQ(view().xy[2], QStringLiteral("1024"));
    EXPECT_FALSE(view().saveEnabled);
}

TEST_F(ScreenTableTest, ResolutionBoxShowsWhatTheRectangleIs)
{
    struct Case {
        const char *name;
        QRect r;
        int entry;
    } cases[] = {
        {"desktop size beats the preset", QRect(0, 0, 1920, 1080), 0},
        {"left 16: typed", QRect(16, 0, 1024, 768), Scr_PresetManual},
        {"preset 1024", QRect(0, 0, 1024, 768), 3},
        {"preset 1280 x 800", QRect(0, 0, 1280, 800), 10},
        {"no preset", QRect(0, 0, 1000, 700), Scr_PresetManual},
    };
    for (const Case &c : cases) {
        // Writing the record directly goes round the editing calls, so no change is marked; the
        // check that Scr_Mark is still 0 after the loop depends on it.
        edit(1) = screen(QStringLiteral("A"), c.r);
        show(1);
        EXPECT_EQ(view().resolution, c.entry) << c.name;
    }
    // A preset stores both forms and moves the window; entry 1 changes nothing.
    Screen_Preset(Scr_PresetManual);
    EXPECT_EQ(screenTable().Scr_Mark, 0);
    // Shown with Save enabled (the dialog shows the view once, at once).
    bool saveShown = false;
    // The flag is sampled inside the hook. Reading the view after the call could not tell whether
    // Save was enabled before or after the dialog was told to redraw.
    screenTable().hooks.View_Changed = [&] { saveShown = view().saveEnabled; };
    Screen_Preset(8);
    EXPECT_TRUE(saveShown);
    EXPECT_EQ(edit(1).Width, 1920);
    EXPECT_EQ(col::get(edit(1).ScreenInfo, 13, 12), QStringLiteral("001920001080"));
    EXPECT_EQ(placed[1], QRect(0, 0, 1920, 1080));
    EXPECT_EQ(view().xy[3], QStringLiteral("1080"));
    EXPECT_EQ(screenTable().Scr_Mark, 1);
}

// The rows work on the same screen without a reset, so their order matters: the last three step
// from the width the row before left behind.
TEST_F(ScreenTableTest, TypedAndSteppedFields)
{
    struct Case {
        const char *name;
        int box;
        const char *typed; // nullptr: a step
        bool up;
        int want;
        const char *info; // six columns of the field
    } cases[] = {
        {"left -12", 0, "-12", false, -12, "-00012"},
        {"left abc then up", 0, "abc", true, 1, "000001"},
        {"left 2.5 to even", 0, "2.5", false, 2, "000002"},
        {"left held low", 0, "-1234567", false, -99999, "-99999"},
        {"top held high", 1, "12345678", false, 999999, "999999"},
        {"width 0", 2, "0", false, 64, "000064"},
        {"height text", 3, "x", false, 64, "000064"},
        {"width 24", 2, "24", false, 24, "000024"},
        {"width 24 down", 2, nullptr, false, 8, "000008"},
        {"width 8 down", 2, nullptr, false, 16, "000016"},
        {"width 16 up", 2, nullptr, true, 32, "000032"},
    };
    for (const Case &c : cases) {
        // Typing alone only leaves a pending text; leaving the box or pressing its arrow takes it
        // over. In a typed row, up means that the arrow is pressed: "abc" is read as 0 and then
        // stepped to 1.
        if (c.typed) {
            Screen_XYChange(c.box, QString::fromLatin1(c.typed));
            if (!(c.up))
                Screen_XYValidate(c.box);
            else
                Screen_XYSpin(c.box, true);
        } else {
            Screen_XYSpin(c.box, c.up);
        }
        const ScreenRecord &r = edit(1);
        // The box numbers follow the order of the text columns, so box 2, the width, begins at
        // column 1 + 6 * 2 = 13.
        const int got[] = {r.Left, r.Top, r.Width, r.Height};
        EXPECT_EQ(got[c.box], c.want) << c.name;
        EXPECT_EQ(view().xy[c.box], QString::number(c.want)) << c.name;
        EXPECT_EQ(col::get(r.ScreenInfo, 1 + 6 * c.box, 6), QString::fromLatin1(c.info)) << c.name;
        EXPECT_EQ(placed[1], QRect(r.Left, r.Top, r.Width, r.Height)) << c.name;
    }
    // Validation without a change does nothing.
    screenTable().view.xy[0] = QStringLiteral("77");
    // The text was put into the view without Screen_XYChange, so there is no pending edit to take
    // over.
    Screen_XYValidate(0);
    EXPECT_NE(edit(1).Left, 77);
}

TEST_F(ScreenTableTest, SpinWrapsAndAddCopiesTheShownScreen)
{
    Screen_Spin(false);
    EXPECT_EQ(view().number, QStringLiteral("3/3"));
    Screen_Spin(true);
    EXPECT_EQ(view().number, QStringLiteral("1/3"));
    // Stepping down from 1 and up from 3 has led back to screen 1, so that is the one copied.
    ASSERT_TRUE(Screen_AddNew());
    const ScreenRecord &n = edit(4);
    EXPECT_EQ(n.Name, QM_ProPlay_Lang_Text(1516) + QStringLiteral("4"));
    // The copy keeps the size of screen 1 but is placed at 16, 16, and it does not take over the
    // file a.zpp.
    EXPECT_EQ(QRect(n.Left, n.Top, n.Width, n.Height), QRect(16, 16, 1024, 768));
    EXPECT_EQ(col::get(n.ScreenInfo, 1, 24), QStringLiteral("000016000016001024000768"));
    EXPECT_TRUE(n.File1.isEmpty());
    EXPECT_EQ(view().number, QStringLiteral("4/4"));
    EXPECT_EQ(screenTable().Screen_EditMark[0], 1);
    // The new window is placed right away, before anything is saved.
    EXPECT_EQ(placed[4], QRect(16, 16, 1024, 768));
}

TEST_F(ScreenTableTest, SecondScreenOfOneIsScreen2At16)
{
    layout().Screen_Count = 1;
    // SetUp has already copied three screens, so the table must be opened again to take the new
    // count. The old record B still lies in the configuration; the new screen 2 must not show its
    // name or place.
    ScreenTable_Open();
    ASSERT_TRUE(Screen_AddNew());
    EXPECT_EQ(edit(2).Name, QM_ProPlay_Lang_Text(1516) + QStringLiteral("2"));
    EXPECT_EQ(QRect(edit(2).Left, edit(2).Top, edit(2).Width, edit(2).Height), QRect(16, 16, 1024, 768));
    EXPECT_EQ(view().number, QStringLiteral("2/2"));
}

TEST_F(ScreenTableTest, AddingAtTheLimitChangesNothing)
{
    ScreenTableState &st = screenTable();
    st.Screen_CountEdit = Max_Screen;
    // Screens are numbered from 1, so the last one needs an array one longer than the limit.
    st.Screen_RecEdit.resize(Max_Screen + 1);
    EXPECT_FALSE(Screen_AddNew());
    EXPECT_EQ(st.Screen_CountEdit, Max_Screen);
    // The refusal tells the operator once, with the limit at the end of the message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("100")));
}

TEST_F(ScreenTableTest, DeleteMovesLaterScreensDown)
{
    show(2);
    Screen_Delete();
    EXPECT_EQ(screenTable().Screen_CountEdit, 2);
    EXPECT_EQ(edit(2).Name, QStringLiteral("C"));
    EXPECT_EQ(edit(2).File1, QStringLiteral("c.zpp"));
    // Window 2 takes the place of the screen that moved down, and the window unloaded is the last
    // one, 3, not the one with the deleted number.
    EXPECT_EQ(placed[2], QRect(0, 768, 640, 480));
    EXPECT_EQ(unloaded, std::vector<int16_t>{3});
    EXPECT_EQ(view().number, QStringLiteral("2/2"));
    Screen_Delete();
    // Deleting the last screen in the table shows the one before it.
    EXPECT_EQ(view().number, QStringLiteral("1/1"));
    Screen_Delete(); // the only screen stays
    EXPECT_EQ(screenTable().Screen_CountEdit, 1);
    EXPECT_EQ(edit(1).Name, QStringLiteral("A"));
}

TEST_F(ScreenTableTest, RestoreRevertsOnlyTheShownScreen)
{
    Screen_Name(QStringLiteral("renamed"));
    show(2);
    Screen_Name(QStringLiteral("B2"));
    Screen_Restore();
    EXPECT_EQ(edit(2).Name, QStringLiteral("B"));
    // The edit to screen 1 is still in the working copy, although it was not saved either.
    EXPECT_EQ(edit(1).Name, QStringLiteral("renamed"));
}

TEST_F(ScreenTableTest, CloseDropsTheCopySaveAppliesIt)
{
    ASSERT_TRUE(Screen_AddNew());
    Screen_Name(QStringLiteral("new"));
    ScreenTable_End(false);
    EXPECT_EQ(layout().Screen_Count, 3);
    EXPECT_EQ(mainwin::cfg().Screen_Rec[1].Name, QStringLiteral("A"));
    // Screen 4 existed only in the working copy, so its window has to go when the copy is dropped;
    // the main program's lists are not touched.
    EXPECT_EQ(unloaded, std::vector<int16_t>{4});
    EXPECT_EQ(mainwin::timers().Sys_SettingsOpen, 0);
    EXPECT_TRUE(calls.isEmpty());

    // Renaming only refreshes the lists.
    ScreenTable_Open();
    Screen_Name(QStringLiteral("A2"));
    // The entry for screen 4 from the Close above would otherwise spoil the check that a rename
    // unloads nothing.
    unloaded.clear();
    ScreenTable_End(true);
    EXPECT_EQ(mainwin::cfg().Screen_Rec[1].Name, QStringLiteral("A2"));
    // Screen_Add is called with 1 when just a name changed and with 0, below, when the set of
    // screens changed.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("add1"), QStringLiteral("list")}));
    EXPECT_TRUE(unloaded.empty());

    // Deleting rebuilds the screens and, in the queue player, places the windows again.
    calls.clear();
    ScreenTable_Open();
    show(1);
    Screen_Delete();
    ScreenTable_End(true);
    EXPECT_EQ(layout().Screen_Count, 2);
    EXPECT_EQ(mainwin::cfg().Screen_Rec[1].Name, QStringLiteral("B"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("add0"), QStringLiteral("list"), QStringLiteral("list"),
                                  QStringLiteral("replace")}));
    // Adding a screen sets this mark to 1; it must not outlast the Save.
    EXPECT_EQ(screenTable().Screen_EditMark[0], 0);
}

// Save in customer variant 20 hands screen 1's new origin to the controller
// behind the USB bridge (identity byte, left, top as words, then the store
// request); nothing goes out without a change, on Close or in other variants.
TEST_F(ScreenTableTest, SaveSendsTheOriginOverTheBridgeInVariant20)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    test::PtyPeer usb;
    ASSERT_TRUE(usb.ok());
    path::setAppPath(dir.path() + u'/');
    // The ini entry points the bridge link at the pseudo-terminal. It has to be written, and the
    // peer started, before the first Save.
    ASSERT_TRUE(test::writeFile(dir.path() + QStringLiteral("/qmplay.ini"),
                                QStringLiteral("[Linux]\r\nUsbBridge=%1\r\n").arg(usb.path()).toUtf8()));
    usb.start(test::usbFraming, [](const QByteArray &) { return QByteArray(1, '\0'); });
    ledLink().LED_CardAddr = 0;

    struct Case {
        const char *name;
        int variant;
        bool change, save;
        std::vector<QByteArray> sent;
    };
    // The expected words are sent high byte first: left 300 is 01 2C and top 16 is 00 10, after
    // the identity byte 00. The second packet carries no data.
    const Case cases[] = {
        {"variant 20, moved, Save", 20, true, true,
         {Led_UsbPacket(8, QByteArray::fromHex("00012C0010")), Led_UsbPacket(13, {})}},
        {"variant 20, unchanged, Save", 20, false, true, {}},
        {"variant 20, moved, Close", 20, true, false, {}},
        {"variant 18, moved, Save", 18, true, true, {}},
    };
    // The peer keeps every packet since it was started, so each case looks only at those after
    // this count.
    size_t before = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys().Sys_Variant = c.variant;
        ScreenTable_Open();
        show(1);
        if (c.change) {
            Screen_XYChange(0, QStringLiteral("300"));
            Screen_XYValidate(0);
            Screen_XYChange(1, QStringLiteral("16"));
            Screen_XYValidate(1);
        }
        ScreenTable_End(c.save);
        // Where nothing is expected this is true at once, so the pause after it is what gives an
        // unwanted packet time to arrive.
        ASSERT_TRUE(test::waitFor([&] { return usb.packets().size() >= before + c.sent.size(); }, 5000));
        QThread::msleep(50); // nothing more follows
        // A single copy is taken, so the count and the bytes checked belong to the same moment.
        const auto p = usb.packets();
        ASSERT_EQ(p.size(), before + c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i)
            EXPECT_EQ(p[before + i].bytes.toHex(' '), c.sent[i].toHex(' '));
        before = p.size();
        // Back to the first place for the next case.
        mainwin::cfg().Screen_Rec[1] = screen(QStringLiteral("A"), QRect(0, 0, 1024, 768), QStringLiteral("a.zpp"));
    }
    usb.stop();
    // The variant is global and SetUp does not set it, so it would carry over into later tests.
    sys().Sys_Variant = 0;
}

} // namespace
