// The web page item editor without its window: the position numbers, the
// window and lock boxes, the stay seconds, the address and the file button,
// and which event draws the item afresh (preview), redraws it or draws
// nothing.
#include "editor/media/tests/webprog_fixture.h"
#include "editor/media/webedit.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

using namespace qm;
using namespace qm::editor;
using namespace webprog_test;

namespace {

class WebEdit : public EditorFixture {
protected:
    void SetUp() override { Prepare("13", ItemHook::Web); }
};

// One row: the text typed into a box, the column (counted from 1) where its five-column field
// starts, and the field's expected content.
struct PositionCase {
    const char *name;
    int box;
    const char *typed;
    int col;
    const char *stored;
};

TEST_F(WebEdit, PositionBoxesStoreFiveColumnNumbers)
{
    // Halves go to the even neighbour, so "2.5" stores 2 while "3.5" stores 4. "1e5" is 100000 and
    // is held at 99999; "-123456" is held at -9999 because the sign takes one of the five columns.
    // Box 4 starts at column 53, not 51, as the two flags lie between the rectangle and the
    // offsets.
    const PositionCase cases[] = {
        {"negative", 0, "-12", 31, "-0012"},
        {"plain", 0, "120", 31, "00120"},
        {"empty", 1, "", 36, "00000"},
        {"letters", 1, "abc", 36, "00000"},
        {"half down", 2, "2.5", 41, "00002"},
        {"half up", 2, "3.5", 41, "00004"},
        {"exponent held", 3, "1e5", 46, "99999"},
        {"far negative held", 4, "-123456", 53, "-9999"},
        {"offset top", 5, "7", 58, "00007"},
    };
    for (const PositionCase &c : cases) {
        SCOPED_TRACE(c.name);
        Reset_Counts();
        // The item is not prepared again between rows, so each row compares with what the rows
        // before it left behind.
        const QString before = item().FileInfo;
        web::Xy_Change(c.box, s(c.typed));
        EXPECT_EQ(info(c.col, 5), s(c.stored));
        // Nothing else of the item changed.
        QString rest = item().FileInfo;
        // Puts the old five characters back at the zero-based place. If the whole text then
        // matches, the write neither touched a neighbouring field nor changed the length.
        rest.replace(c.col - 1, 5, before.mid(c.col - 1, 5));
        EXPECT_EQ(rest, before);
        EXPECT_EQ(modified(), 1);
        EXPECT_EQ(previews + redraws, 0); // typing draws nothing
        EXPECT_TRUE(errors.empty());
    }
}

TEST_F(WebEdit, NumberBeyondThirtyTwoBitsShowsTheBoxAndWritesNothing)
{
    const QString before = item().FileInfo;
    // 9e9 is above 2147483647, so reading the number throws before anything is written. The trap
    // around the handler turns that into one message, and the step that marks the layout modified
    // is never reached.
    web::Xy_Change(0, s("9e9"));
    EXPECT_EQ(item().FileInfo, before);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(modified(), 0);
}

TEST_F(WebEdit, LoadingShowsTheItemAndWritesNothing)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        std::array<const char *, 6> xy;
        bool whole, lock;
    };
    // Blank columns load as 0, and leading zeros vanish in the boxes: "00120" shows as "120" and
    // "-0012" as "-12". Only the digit 1 ticks a box, so both "2" and "x" leave theirs off.
    const Case cases[] = {
        {"blank columns", [] {}, {"0", "0", "0", "0", "0", "0"}, false, false},
        {"stored numbers",
         [] {
             // The 32 columns are four rectangle numbers (31-50), the two flags (51-52) and the
             // two offsets (53-62).
             setColumns(item().FileInfo, 31, 32,
                        s("00120"
                          "-0012"
                          "00500"
                          "00400"
                          "00"
                          "00000"
                          "00009"));
         },
         {"120", "-12", "500", "400", "0", "9"},
         false,
         false},
        {"whole window and lock",
         [] { setColumns(item().FileInfo, 51, 2, s("11")); },
         {"0", "0", "0", "0", "0", "0"},
         true,
         true},
        {"a flag other than 1 is off",
         [] { setColumns(item().FileInfo, 51, 2, s("2x")); },
         {"0", "0", "0", "0", "0", "0"},
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("13", ItemHook::Web);
        c.set();
        // A copy, not a reference: the item is written in place, so a reference would follow any
        // change and the comparisons below could not fail.
        const ItemTexts before = item();
        web::LIST_UpDn();
        const web::WebShow &v = web::webEdit().show;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v.xy[size_t(i)], s(c.xy[size_t(i)])) << i;
        EXPECT_EQ(v.whole, c.whole);
        EXPECT_EQ(v.lock, c.lock);
        // The offsets and the rectangle exclude each other. With the whole window ticked the
        // offsets appear and the rectangle boxes are disabled, otherwise the reverse.
        EXPECT_EQ(v.offsetsShown, c.whole);
        EXPECT_EQ(v.rectEnabled, !c.whole);
        EXPECT_EQ(item().FileInfo, before.FileInfo);
        EXPECT_EQ(item().FileMove, before.FileMove);
        EXPECT_EQ(item().FileTitle, before.FileTitle);
        EXPECT_EQ(modified(), 0);
        EXPECT_EQ(previews + redraws, 0);
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
}

TEST_F(WebEdit, HandlersAreSilentWhileLoading)
{
    // 0 means that a load is running and -1 that none is. Setting it by hand puts the handlers in
    // the state they meet when a load fills the widgets; they may update what the dialog shows but
    // not the item.
    sys().Sys_Loading = 0;
    const ItemTexts before = item();
    web::Address_Change(s("http://x"));
    web::Xy_Change(0, s("5"));
    web::Check_Click(0, true);
    web::Check_Click(1, true);
    web::Stay_Change(s("9"));
    sys().Sys_Loading = -1;
    EXPECT_EQ(item().FileInfo, before.FileInfo);
    EXPECT_EQ(item().FilePath, before.FilePath);
    EXPECT_EQ(item().FileMove, before.FileMove);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(previews + redraws, 0);
}

// Which event previews (FileTitle emptied, drawn), redraws or draws nothing.
TEST_F(WebEdit, EventsDrawAsTheyShould)
{
    struct Case {
        const char *name;
        std::function<void()> act;
        int previews, redraws;
        int16_t modified;
    };
    // Typing marks the layout modified but draws nothing, so a half-typed address is not opened.
    // Ticking a box marks and redraws, while the preview draws without marking, since it changes
    // nothing that is stored.
    const Case cases[] = {
        {"address typed", [] { web::Address_Change(s("http://a")); }, 0, 0, 1},
        {"enter in the address", [] { web::Address_Enter(); }, 1, 0, 0},
        {"position typed", [] { web::Xy_Change(2, s("300")); }, 0, 0, 1},
        {"window box", [] { web::Check_Click(0, true); }, 0, 1, 1},
        {"lock box", [] { web::Check_Click(1, true); }, 0, 1, 1},
        {"stay typed", [] { web::Stay_Change(s("12")); }, 0, 0, 1},
        {"spin up", [] { web::Spin_Up(); }, 0, 0, 1},
        {"preview button", [] { web::Toolbar_Click(1); }, 1, 0, 0},
        {"stop button", [] { web::Toolbar_Click(2); }, 0, 0, 0},
        {"help button", [] { web::Toolbar_Click(6); }, 0, 0, 0},
        {"unused button", [] { web::Toolbar_Click(4); }, 0, 0, 0},
        {"loading", [] { web::LIST_UpDn(); }, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("13", ItemHook::Web);
        // Called after Prepare, so that the counts hold only what the event itself did.
        Reset_Counts();
        c.act();
        EXPECT_EQ(previews, c.previews);
        EXPECT_EQ(redraws, c.redraws);
        EXPECT_EQ(modified(), c.modified);
        EXPECT_TRUE(status.empty());
        EXPECT_TRUE(errors.empty());
    }
    // The table runs the stop and help buttons once each, and these lists are not emptied between
    // rows. A second entry would mean that another event reached the same hook.
    EXPECT_EQ(plays, (std::vector<int16_t>{1}));
    EXPECT_EQ(helps, (std::vector<int32_t>{10016}));
}

TEST_F(WebEdit, WithoutThePlayerTheItemIsLeftAloneAndTheStatusLineSaysSo)
{
    Prepare("13", ItemHook::Web, false);
    web::Toolbar_Click(1);
    // The tick is still stored without the player; only the drawing is replaced by a status text,
    // which is why two texts are expected below.
    web::Check_Click(0, true);
    EXPECT_EQ(item().FileTitle, s("opened"));
    EXPECT_EQ(previews + redraws, 0);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0], QM_ProPlay_Lang_Text(hostedit::Text_WebNotInstalled));
    EXPECT_FALSE(status[0].isEmpty());
    // Guards against a text table without this entry: the status line has to show words, not the
    // number 30520.
    EXPECT_NE(status[0], QStringLiteral("30520"));
}

TEST_F(WebEdit, AddressEmptiesTheNameAndLockFollowsTheContainer)
{
    web::Address_Change(s("file:///srv/page.html"));
    EXPECT_EQ(item().FilePath, s("file:///srv/page.html"));
    EXPECT_TRUE(item().FileTitle.isEmpty());

    ControlForm &form = Screen_Form(1, Form_Canvas);
    WinContainer *box = form.addContainer(1, 0);
    // Window 0, layer 1, screen 1 has to be the current place in the layout, because the lock
    // looks up its control set there. In any other set the container would not be found and would
    // stay as it is.
    WinControlSet &set = Win_Controls(0, 1, 1);
    set.WinBox = box;
    set.WinIEWebBox = &box->WinIEWebBox;
    box->enabled = true;
    web::Check_Click(1, true);
    EXPECT_EQ(info(52, 1), s("1"));
    // The container's state is the opposite of the tick: a locked window no longer answers the
    // mouse.
    EXPECT_FALSE(box->enabled);
    web::Check_Click(1, false);
    EXPECT_EQ(info(52, 1), s("0"));
    EXPECT_TRUE(box->enabled);
    // Takes the pointers to the container out of the shared control set, so that nothing reaches
    // it through them later.
    set = WinControlSet{};
}

// A web control whose widget follows the lock.
class WidgetControl : public HostedControl {
public:
    void setVisible(bool) override {}
    void setPlace(const QRect &) override {}
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef) override {}
    // The lock reaches the page through this object and a qobject_cast to QWidget, so it has to be
    // a real widget. With a null or a plain QObject the lock would skip it.
    QObject *object() override { return &widget; }
    QWidget widget;
};

TEST_F(WebEdit, LockTakesThePageWidgetWithTheContainer)
{
    ControlForm &form = Screen_Form(1, Form_Canvas);
    WinContainer *box = form.addContainer(1, 0);
    // Stands in for the factory of hosted controls, so that no real web player is needed.
    renderState().hooks.Host_Create = [](HostKind, ControlForm &, const QString &) {
        return std::unique_ptr<HostedControl>(new WidgetControl);
    };
    // The control has to be made here, because the lock only takes one that already exists. The
    // cast holds since the hook above returns nothing but WidgetControl.
    auto *real = static_cast<WidgetControl *>(box->WinIEWebBox.control());
    renderState().hooks.Host_Create = nullptr;
    ASSERT_NE(real, nullptr);
    WinControlSet &set = Win_Controls(0, 1, 1);
    set.WinBox = box;
    set.WinIEWebBox = &box->WinIEWebBox;
    web::Check_Click(1, true);
    EXPECT_FALSE(box->enabled);
    EXPECT_FALSE(real->widget.isEnabled());
    web::Check_Click(1, false);
    EXPECT_TRUE(box->enabled);
    EXPECT_TRUE(real->widget.isEnabled());
    set = WinControlSet{};
}

TEST_F(WebEdit, WindowBoxKeepsTheStoredRectangle)
{
    // Stores the rectangle 10, 20, 30, 40 in columns 31-50. Ticking the whole window only disables
    // its boxes, so the numbers have to be there unchanged when the tick is taken away.
    setColumns(item().FileInfo, 31, 20, s("00010000200003000040"));
    web::Check_Click(0, true);
    EXPECT_EQ(info(51, 1), s("1"));
    EXPECT_FALSE(web::webEdit().show.rectEnabled);
    EXPECT_TRUE(web::webEdit().show.offsetsShown);
    web::Check_Click(0, false);
    EXPECT_TRUE(web::webEdit().show.rectEnabled);
    EXPECT_FALSE(web::webEdit().show.offsetsShown);
    EXPECT_EQ(info(31, 20), s("00010000200003000040"));
}

TEST_F(WebEdit, StaySecondsAreHeldAndNeedAnItem)
{
    // The seconds are held within 0 to 999999 and padded to six digits. In "60(1m)" reading stops
    // at the bracket and gives 60.
    const struct {
        const char *typed, *stored;
    } cases[] = {{"-5", "000000"}, {"75", "000075"}, {"2000000", "999999"}, {"60(1m)", "000060"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        web::Stay_Change(s(c.typed));
        EXPECT_EQ(item().FileMove.mid(20, 6), s(c.stored));
    }
    // Spin arrows work on the stored value.
    setColumns(item().FileMove, 21, 6, s("000010"));
    // Spinning starts from the stored 10, not from the box, which still shows the last typed text.
    // The result 9 goes through the same path as typing and is therefore stored too.
    web::Spin_Down();
    EXPECT_EQ(web::webEdit().show.stay, s("9"));
    EXPECT_EQ(item().FileMove.mid(20, 6), s("000009"));
    setColumns(item().FileMove, 21, 6, s("000000"));
    Reset_Counts();
    // At 0 a spin down yields no text, so the change handler is not called and the layout stays
    // unmodified.
    web::Spin_Down();
    EXPECT_EQ(modified(), 0);
    setColumns(item().FileMove, 21, 6, s("999999"));
    // The upper limit applies to the stored value only: the box shows 1000000 while the item is
    // held at 999999.
    web::Spin_Up();
    EXPECT_EQ(web::webEdit().show.stay, s("1000000"));
    EXPECT_EQ(item().FileMove.mid(20, 6), s("999999"));

    // A window without items stores nothing.
    layout().Win_FileCount(0, 1, 1) = 0;
    Reset_Counts();
    // With an item count of 0 the write stops before it reads the text, so neither the columns nor
    // the modified mark change.
    web::Stay_Change(s("33"));
    EXPECT_EQ(item().FileMove.mid(20, 6), s("999999"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(WebEdit, FileButtonStoresTheChoiceAndPreviewsCancelChangesNothing)
{
    std::optional<QString> answer;
    QString filterSeen, titleSeen;
    hostedit::hostEdit().hooks.File_Open = [&](const QString &f, const QString &t, const QString &) {
        filterSeen = f;
        titleSeen = t;
        return answer;
    };
    // The answer is still without a value here, which stands for a cancelled dialog. Nothing may
    // be stored, and the item stays open.
    web::Browse_Click();
    EXPECT_EQ(item().FileTitle, s("opened"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(filterSeen.contains(QStringLiteral("*.htm;*.html;*.asp")));
    EXPECT_EQ(titleSeen, QM_ProPlay_Lang_Text(802));

    answer = s("/srv/pages/index.html");
    web::Browse_Click();
    EXPECT_EQ(item().FilePath, s("/srv/pages/index.html"));
    EXPECT_EQ(web::webEdit().show.address, s("/srv/pages/index.html"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(previews, 1);
    // Storing the choice runs under a loading scope, which has to be over once the click returns,
    // or later typing would be ignored.
    EXPECT_EQ(sys().Sys_Loading, -1);
}

} // namespace
