// The notice manager's text tab driven through its controls, and the preview
// drawn by the real renderer: screen 1 of 1920 x 1080, its notice page built
// from the working page, the preview box 160 x 91.
#include "consoles/noticemodel.h"
#include "consoles/noticetext_ui.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/editmenus.h"
#include "mainwin/menucmds.h"
#include "mainwin/menucmds_ui.h"
#include "mainwin/menus.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include "render/tests/text_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace qm::test {
namespace {

using namespace qm::consoles;

// The one screen each test works on; screen numbers here start at 1, so Screen_Count = 1 makes
// this the last one too.
constexpr int16_t S = 1;

// Fixture that builds a one-screen setup with a red text window and hooks that record instead of
// showing. Tests act on the panel's controls, then check three places: the edited item (T), the
// page the preview draws from (noticePage) and the preview's picture and draw count.
class NoticeTextTest : public ::testing::Test {
protected:
    // Message boxes as "title|text", from both msgBox() and the notice's own Error_Box hook. Tests
    // look for the title by checking that an entry starts with language text 1 and the bar.
    QStringList boxes;
    QStringList drawnPages; // FileInfo 31-34 of the notice item as each drawing saw it
    // Owns panel and box through Qt parenting, so the two raw pointers below are valid only until
    // host is reset.
    std::unique_ptr<QWidget> host;
    NoticeTextPanel *panel = nullptr;
    NoticePreview *box = nullptr;

    void SetUp() override
    {
        ctx().reset();
        pinFonts();
        ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
            << "fonts-liberation2 is not installed";
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        lay.Cur_Screen = S;
        QM_Global_Screen_Redim();
        mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[S];
        r.Width = 1920;
        r.Height = 1080;
        // Must agree with the screen record set above, otherwise the window would be laid out on
        // one size and scaled from another.
        layoutHooks().Screen_Size = [](int16_t) { return QSize(1920, 1080); };
        lay.Screen_PageCount(S) = 1;
        lay.Screen_CurPage[S] = 1;
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        notice().hooks.Error_Box = [this](const QString &text, const QString &title) {
            boxes << title + u'|' + text;
        };
        // -1 is the normal state. At 0 the panel takes a text change for its own filling and does
        // not store it, so typing in a test would have no effect.
        sys().Sys_Loading = -1;
        sys().Play_State = 0;
        Notice_Build();
        // The text window 1920 x 64 at the top, red background.
        PageRecord &w = notice().Live_Page;
        // On the 160 x 91 preview this window is 1920 * 160 / 1920 = 160 wide and 64 * 91 / 1080 =
        // 5.4, so 5 rows high.
        w.WinWidth(0) = 1920;
        w.WinHeight(0) = 64;
        setColumns(Live_T().FileInfo, 4, 8, QStringLiteral("FF      "));
        QM_Program_Screen_Controls(S, 0);
        // Record what the drawing sees of the notice page.
        ItemDrawStep text = itemDraw().steps.text;
        // Wraps the real text step, which is captured by value because the slot is being
        // overwritten. The columns are noted before the real step runs, so the record holds what
        // the drawing was given: "0000" asks for a new layout, any other count means the old one
        // is kept.
        itemDraw().steps.text = [this, text](ItemDrawCall &c) {
            drawnPages << columns(layout().Page_Rec(c.page, c.screen).FileInfo(c.slot), 31, 4);
            if (text)
                text(c);
        };

        host = std::make_unique<QWidget>();
        panel = new NoticeTextPanel(host.get());
        box = new NoticePreview(host.get());
        box->setGeometry(0, 400, 160, 91);
        panel->setPreview(box);
        panel->setGeometry(0, 0, 600, 390);
        panel->fill();
        // Tests compare the whole list or its last entry, so nothing recorded during the setup may
        // stay in it.
        drawnPages.clear();
    }

    void TearDown() override
    {
        // The widgets go before the context is reset, so neither panel nor preview outlives the
        // state it was built on.
        host.reset();
        ctx().reset();
    }

    static ItemTexts &T() { return Live_T(); }
    // Columns count from 1. As used below: 1-20 font name, 21-23 size, 24 bold, 25 italic, 26
    // underline, 28-35 text colour, 36-43 second colour, 44 shadow, 45 alignment, 55-59 colour
    // mode, show and check.
    static QString fontCols(int col, int len) { return columns(Live_T().FileFont, col, len); }
    // The page the preview draws from. It is brought up to date from T() by a preview, so the two
    // differ while previews are held back.
    static PageRecord &noticePage() { return layout().Page_Rec(notice().Live_NoticePage, S); }

    // The entry is set as a whole and then confirmed with Return in the line edit, as a user would
    // end it.
    void typeSize(const QString &entry)
    {
        QComboBox *c = panel->ComboWordSize();
        c->setEditText(entry);
        QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    }
    // Keys typed at the end of the notice text.
    void type(const QString &keys)
    {
        // The cursor is moved first because setting the text elsewhere leaves it at the start.
        // Each key is a change of its own and so runs its own preview.
        QTextEdit *e = panel->TextWord();
        QTextCursor cur = e->textCursor();
        cur.movePosition(QTextCursor::End);
        e->setTextCursor(cur);
        QTest::keyClicks(e, keys);
    }
    void click(QToolButton *b)
    {
        // A failed ASSERT leaves only this helper: the null button is not clicked, but the calling
        // test goes on.
        ASSERT_NE(b, nullptr);
        b->click();
    }
};

// Dots become points at three quarters: 16 * 3 / 4 = 12 and 128 * 3 / 4 = 96. Fractions are
// rounded, 10.5 to 011 and 5.25 to 005. Zero and text that is no number fall back to 12, and the
// box then shows that 12.
TEST_F(NoticeTextTest, SizeEntriesStoreTheirPointsAndAZeroSizeShowsTwelve)
{
    struct Case {
        const char *name;
        QString entry;
        const char *stored;
        const char *shown; // the box's text afterwards
    };
    const QString dots = QM_ProPlay_Lang_Text(731);
    const Case cases[] = {
        {"16 dots", QStringLiteral("16") + dots, "012", nullptr},
        {"128 dots", QStringLiteral("128") + dots, "096", nullptr},
        {"No. 5 (10.5 points)", QM_ProPlay_Lang_Text(742), "011", nullptr},
        {"No. 8 (5.25 points)", QM_ProPlay_Lang_Text(747), "005", nullptr},
        {"typed 0", QStringLiteral("0"), "012", "12"},
        {"typed abc", QStringLiteral("abc"), "012", "12"},
        {"typed 72", QStringLiteral("72"), "072", "72"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a request left by the one before cannot stand in for its own.
        notice().Live_Relayout = 0;
        const int before = box->drawCount();
        typeSize(c.entry);
        EXPECT_EQ(fontCols(21, 3), QString::fromLatin1(c.stored));
        if (c.shown) {
            EXPECT_EQ(panel->ComboWordSize()->currentText(), QString::fromLatin1(c.shown));
        }
        // The size lays the text out anew at the preview it ran.
        EXPECT_GT(box->drawCount(), before);
        EXPECT_EQ(drawnPages.last(), QStringLiteral("0000"));
    }
}

TEST_F(NoticeTextTest, FontNameIsCutOrPaddedToTwentyAndRelaysOut)
{
    QComboBox *c = panel->ComboWordFont();
    // 25 letters, of which the first 20 are stored, up to T. "Arial" below gets 15 spaces to fill
    // the same field, so the columns after it never move.
    c->setEditText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
    QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(fontCols(1, 20), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    c->setEditText(QStringLiteral("Arial"));
    QTest::keyClick(c->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(fontCols(1, 20), QStringLiteral("Arial") + QString(15, u' '));
    EXPECT_EQ(panel->TextWord()->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(panel->TextWord()->font().pointSize(), 12);
    EXPECT_EQ(drawnPages.last(), QStringLiteral("0000"));
    // The preview has used up the request; a value left here would lay the text out again at the
    // next change too.
    EXPECT_EQ(notice().Live_Relayout, 0);
}

TEST_F(NoticeTextTest, BoldRelaysOutAtTheNextPreviewItalicDoesNot)
{
    // The working page's page count, so that a relayout is told apart.
    setColumns(T().FileInfo, 31, 4, QStringLiteral("0007"));
    // A page other than the first, so that keeping it (italic) and going back to page 1 (bold) can
    // be told apart.
    notice().Live_TextPage = 3;
    // Held by reference, so the checks after each click read the current state string without
    // fetching it again.
    QString &state = play::Win_State(0, 4, S);

    click(panel->optButton(6)); // italic
    EXPECT_EQ(fontCols(25, 1), QStringLiteral("1"));
    EXPECT_EQ(fontCols(24, 1), QStringLiteral("0"));
    // Exactly one drawing, and it still saw the count 0007: italic redraws with the layout there
    // is.
    EXPECT_EQ(drawnPages, QStringList{QStringLiteral("0007")});
    EXPECT_EQ(notice().Live_TextPage, 3);
    EXPECT_EQ(columns(state, 1, 4), QStringLiteral("0003"));
    EXPECT_EQ(columns(state, 9, 3), QStringLiteral("003"));

    click(panel->optButton(5)); // bold
    EXPECT_EQ(fontCols(24, 1), QStringLiteral("1"));
    EXPECT_EQ(drawnPages.last(), QStringLiteral("0000"));
    // A new layout may have fewer pages, and the shown page goes back to the first.
    EXPECT_EQ(notice().Live_TextPage, 1);
    EXPECT_EQ(notice().Live_Relayout, 0);
    EXPECT_EQ(columns(state, 1, 4), QStringLiteral("0001"));

    // Underline and bold released: one column each, no relayout for underline.
    setColumns(T().FileInfo, 31, 4, QStringLiteral("0007"));
    click(panel->optButton(7));
    EXPECT_EQ(fontCols(26, 1), QStringLiteral("1"));
    EXPECT_EQ(drawnPages.last(), QStringLiteral("0007"));
    click(panel->optButton(5));
    EXPECT_EQ(fontCols(24, 1), QStringLiteral("0"));
}

TEST_F(NoticeTextTest, AnAlignmentButtonLeavesExactlyItselfPressed)
{
    struct Case {
        int button;
        const char *stored;
        Qt::Alignment box;
    };
    // The stored code does not follow the button order: 8 left is 0, 9 centre is 2, 10 right is 1.
    // Centre comes again at the end to check that a button released earlier can be pressed anew.
    const Case cases[] = {{9, "2", Qt::AlignHCenter},
                          {8, "0", Qt::AlignLeft},
                          {10, "1", Qt::AlignRight},
                          {9, "2", Qt::AlignHCenter}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        click(panel->optButton(c.button));
        EXPECT_EQ(fontCols(45, 1), QString::fromLatin1(c.stored));
        for (int b = 8; b <= 10; ++b)
            EXPECT_EQ(panel->optButton(b)->isChecked(), b == c.button) << "button " << b;
        // Checks the editor's own alignment as well, since it is set apart from the stored column.
        EXPECT_TRUE(panel->TextWord()->document()->defaultTextOption().alignment() & c.box);
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
}

// The picker is given the stored values and its return value decides: false leaves item and
// preview untouched, true has the values written back and one preview drawn.
TEST_F(NoticeTextTest, ColourPickerHandsOverTheStoredValuesAndAClosedOneChangesNothing)
{
    setColumns(T().FileFont, 28, 8, QStringLiteral("FF00    "));
    // Read as 03, 02 and 1: mode 3, show 2, check 1.
    setColumns(T().FileFont, 55, 5, QStringLiteral("03021"));
    NoticeTextPanel::ColorPick seen;
    bool choose = false;
    panel->setColorPicker([&](NoticeTextPanel::ColorPick &p) {
        seen = p;
        if (!choose)
            return false;
        // Stored as hexadecimal digits filled with spaces to eight columns: 255 becomes "FF" and
        // six spaces. Mode 4, show 1 and check 0 become "04", "01" and "0", together "04010".
        p.Color_Value = 255;
        p.Color_Mode = 4;
        p.Color_Show = 1;
        p.Color_Check = 0;
        return true;
    });
    const QString font = T().FileFont, info = T().FileInfo;
    const int draws = box->drawCount();
    click(panel->nextButton(2)); // text colour, closed without a choice
    EXPECT_EQ(seen.Color_Value, 0xFF00);
    EXPECT_EQ(seen.Color_Mode, 3);
    EXPECT_EQ(seen.Color_Show, 2);
    EXPECT_EQ(seen.Color_Check, 1);
    // The flag tells the picker which colour is asked for: 0 for the text colour, 1 for the second
    // colour.
    EXPECT_EQ(seen.Color_Flag, 0);
    EXPECT_EQ(T().FileFont, font);
    EXPECT_EQ(T().FileInfo, info);
    EXPECT_EQ(box->drawCount(), draws);

    choose = true;
    click(panel->nextButton(2));
    EXPECT_EQ(fontCols(28, 8), QStringLiteral("FF      "));
    EXPECT_EQ(fontCols(55, 5), QStringLiteral("04010"));
    EXPECT_EQ(box->drawCount(), draws + 1);

    click(panel->nextButton(3)); // second colour: the colour alone
    EXPECT_EQ(seen.Color_Flag, 1);
    EXPECT_EQ(fontCols(36, 8), QStringLiteral("FF      "));
    EXPECT_EQ(fontCols(55, 5), QStringLiteral("04010"));

    // The background belongs to the window, so it is stored in FileInfo: colour in columns 4-11,
    // mode, show and check in 13-17 in the same form as the font's 55-59.
    click(panel->nextButton(1)); // background
    EXPECT_EQ(columns(T().FileInfo, 4, 8), QStringLiteral("FF      "));
    EXPECT_EQ(columns(T().FileInfo, 13, 5), QStringLiteral("04010"));
}

TEST_F(NoticeTextTest, ShadowSwitchAndEffectFrame)
{
    // Picture 17 stands for shadow off, 18 for on; it must go along with column 44.
    EXPECT_EQ(panel->shadowImage(), 17);
    click(panel->nextButton(4));
    EXPECT_EQ(panel->shadowImage(), 18);
    EXPECT_EQ(fontCols(44, 1), QStringLiteral("1"));
    click(panel->nextButton(4));
    EXPECT_EQ(panel->shadowImage(), 17);
    EXPECT_EQ(fontCols(44, 1), QStringLiteral("0"));

    // A child widget never counts as visible while its parent is hidden, so without this the frame
    // checks below could not succeed.
    host->show();
    EXPECT_FALSE(panel->FrameModeShow()->isVisible());
    click(panel->nextButton(11));
    EXPECT_TRUE(panel->FrameModeShow()->isVisible());
    click(panel->nextButton(11));
    EXPECT_FALSE(panel->FrameModeShow()->isVisible());
}

TEST_F(NoticeTextTest, TextKeepsItsLineEndsAndIsIgnoredWhileLoading)
{
    // Two kinds of line end are mixed on purpose: \r\n ends a paragraph, a lone \n only breaks the
    // line inside one. Both must come back from the editor as they went in, and the Return key
    // must add \r\n.
    panel->TextWord_SetText(QStringLiteral("one\r\ntwo\nstill two\r\nthree"));
    EXPECT_EQ(T().FileText, QStringLiteral("one\r\ntwo\nstill two\r\nthree"));
    EXPECT_EQ(panel->TextWord_Text(), T().FileText);
    QTextCursor cur(panel->TextWord()->document());
    cur.movePosition(QTextCursor::End);
    panel->TextWord()->setTextCursor(cur);
    QTest::keyClick(panel->TextWord(), Qt::Key_Return);
    type(QStringLiteral("4"));
    EXPECT_EQ(T().FileText, QStringLiteral("one\r\ntwo\nstill two\r\nthree\r\n4"));
    EXPECT_EQ(noticePage().FileText(itemSlot(0, 0)), T().FileText);

    // Setting the text still makes the editor report a change; with the loading mark at 0 the
    // panel must leave the stored text alone.
    sys().Sys_Loading = 0;
    panel->TextWord()->setPlainText(QStringLiteral("not stored"));
    sys().Sys_Loading = -1;
    EXPECT_EQ(T().FileText, QStringLiteral("one\r\ntwo\nstill two\r\nthree\r\n4"));
}

TEST_F(NoticeTextTest, WhilePlayingThePreviewKeepsItsPicture)
{
    // Gives the preview a picture and its page a text, to compare with while playing.
    type(QStringLiteral("A"));
    const QImage before = box->picture();
    const int draws = box->drawCount();
    const QString shown = noticePage().FileText(itemSlot(0, 0));
    // While playing, edits still reach the item, but nothing is drawn and the preview's page is
    // not updated.
    sys().Play_State = 1;
    click(panel->optButton(5)); // bold while playing: waits for the next preview
    type(QStringLiteral("B"));
    EXPECT_TRUE(T().FileText.endsWith(u'B'));
    EXPECT_EQ(box->drawCount(), draws);
    EXPECT_EQ(box->picture(), before);
    EXPECT_EQ(noticePage().FileText(itemSlot(0, 0)), shown);
    // Bold's request for a new layout is kept, not lost, until a preview can run.
    EXPECT_EQ(notice().Live_Relayout, 2);
    sys().Play_State = 0;
    // One key after playing brings everything up to date in a single drawing: the page gets B as
    // well as C, and the waiting layout is done.
    type(QStringLiteral("C"));
    EXPECT_EQ(box->drawCount(), draws + 1);
    EXPECT_EQ(noticePage().FileText(itemSlot(0, 0)), T().FileText);
    EXPECT_EQ(drawnPages.last(), QStringLiteral("0000"));
    EXPECT_EQ(notice().Live_Relayout, 0);
}

TEST_F(NoticeTextTest, PreviewIsTheScreenScaledOntoTheBoxAtTheChosenPlace)
{
    struct Case {
        int place;
        int y;
    };
    // Places are top, middle and bottom. With a strip 5 rows high in a box of 91, the middle
    // starts at (91 - 5) / 2 = 43 and the bottom at 91 - 5 = 86.
    for (const Case c : {Case{0, 0}, Case{1, 43}, Case{2, 86}}) {
        SCOPED_TRACE(c.place);
        panel->ComboModeNo()->setCurrentIndex(c.place);
        // The typed key makes the preview run with the place just chosen.
        type(QStringLiteral("x"));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(box->copyRect(), QRect(0, c.y, 160, 5));
        const QImage &img = box->picture();
        ASSERT_EQ(img.size(), QSize(160, 91));
        // The red background of the text window drawn there, black around it.
        const QRgb inside = img.pixel(80, c.y + 2);
        EXPECT_GT(qRed(inside), 150);
        EXPECT_LT(qGreen(inside), 100);
        // A row clear of the strip in each case: row 50 when it covers rows 0-4, row 0 when it
        // covers 43-47 or 86-90.
        const int outside = c.y == 0 ? 50 : 0;
        EXPECT_EQ(img.pixel(80, outside) & 0xFFFFFF, 0u);
    }
    // A preview must not leave the screen marked as having a notice on it.
    EXPECT_EQ(play::Screen_NoticeState(S), 0);
}

TEST_F(NoticeTextTest, AScreenRecordSmallerThanItsWindowIsClippedToTheBox)
{
    mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[S];
    r.Width = 1;
    r.Height = 1;
    type(QStringLiteral("x"));
    EXPECT_TRUE(boxes.isEmpty());
    // With a record of 1 x 1 each screen point is scaled by the whole box: width 1920 * 160 =
    // 307200, height 64 * 91 = 5824, top at 91 - 5824 = -5733 for the bottom place. The picture
    // must still be only the size of the box.
    EXPECT_EQ(box->copyRect(), QRect(0, 91 - 64 * 91, 1920 * 160, 64 * 91));
    ASSERT_EQ(box->picture().size(), QSize(160, 91));
    EXPECT_GT(qRed(box->picture().pixel(80, 45)), 150);
}

TEST_F(NoticeTextTest, PreviewWithoutControlsShowsTheErrorAndKeepsThePicture)
{
    type(QStringLiteral("x"));
    const QImage before = box->picture();
    ASSERT_TRUE(boxes.isEmpty());
    // The preview draws through this control set; an empty one makes it fail, which must end in
    // one box with the old picture kept.
    Win_Controls(0, 4, S) = WinControlSet();
    type(QStringLiteral("y"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QM_ProPlay_Lang_Text(1) + u'|'));
    EXPECT_EQ(box->picture(), before);
    EXPECT_EQ(play::Screen_NoticeState(S), 0);
}

TEST_F(NoticeTextTest, EffectArrowOpensTheFamilyOfTheStoredEffect)
{
    QStringList popped;
    // Takes the place of opening a real menu and notes only which menu array was asked for.
    panel->setMenuPopup([&](const QString &array, const QPoint &) { popped << array; });
    struct Case {
        const char *code;
        const char *array;
    };
    // The first two digits of the code are the family, the last two the entry: 0305 opens the menu
    // of family 3. In family 00 any entry other than 0 opens I_EDIT_IN0, and 0000, no effect
    // stored, opens the top menu.
    const Case cases[] = {
        {"0305", "I_EDIT_IN3"}, {"0000", "I_EDIT_IN"}, {"0002", "I_EDIT_IN0"}, {"0023", "I_EDIT_IN0"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        popped.clear();
        setColumns(T().FileMove, 1, 4, QString::fromLatin1(c.code));
        panel->moveArrow(1)->click();
        EXPECT_EQ(popped, QStringList{QString::fromLatin1(c.array)});
    }
    popped.clear();
    // The stored code is still 0023, yet button 1 itself opens the top menu; only its arrow goes
    // by the stored family. For button 2 both open the same menu.
    panel->moveButton(1)->click();
    panel->moveButton(2)->click();
    panel->moveArrow(2)->click();
    EXPECT_EQ(popped, (QStringList{"I_EDIT_IN", "I_EDIT_ADD", "I_EDIT_ADD"}));
}

TEST_F(NoticeTextTest, MenuChoicesReachTheNoticeItemThroughTheHooks)
{
    // The hooks ask for the panel at each call instead of keeping a pointer to it.
    NoticeText_Install([this] { return panel; });
    // The number is stored as four digits, 305 as "0305", and the name becomes the button's
    // caption.
    mainwin::menuCmdHooks().Move_InMode(305, QStringLiteral("Cover up"));
    mainwin::menuCmdHooks().Move_DemoMode(1, QStringLiteral("Flash"));
    EXPECT_EQ(columns(T().FileMove, 1, 4), QStringLiteral("0305"));
    EXPECT_EQ(columns(T().FileMove, 9, 4), QStringLiteral("0001"));
    EXPECT_EQ(panel->moveButton(1)->text(), QStringLiteral("Cover up"));
    EXPECT_EQ(panel->moveButton(2)->text(), QStringLiteral("Flash"));
}

TEST_F(NoticeTextTest, AnEffectChosenInTheMainMenusPopUpGoesToTheNoticeItem)
{
    auto *bar = new QMenuBar(host.get());
    auto *menus = new mainwin::Menus(bar, host.get());
    menus->Texts_Apply(1);
    mainwin::MenuCmds_Install(*menus, [](const char *, int16_t) {});
    panel->setMenus(menus);
    NoticeText_Install([this] { return panel; });
    host->show();
    // The working page's own effect, kept to show that a choice made for the notice does not
    // change the layout item.
    const QString layoutMove = layout().Page_Rec(1, S).FileMove(itemSlot(0, 0));

    // The arrow of button 1 opens the stored family (cover, 3) and its entry 4 is chosen.
    setColumns(T().FileMove, 1, 4, QStringLiteral("0305"));
    QMenu *family = menus->menu(QStringLiteral("I_EDIT_IN3"));
    ASSERT_NE(family, nullptr);
    int16_t whileOpen = -1;
    // The click further down does not return until the menu is closed, so the choice has to be
    // queued before it and runs while the menu is open.
    QTimer::singleShot(50, family, [&] {
        whileOpen = mainwin::editMenus().Menu_ForNotice;
        menus->entry(QStringLiteral("I_EDIT_IN3"), 4)->trigger();
        // Triggering an entry from code does not close the menu; without this the click would not
        // return.
        family->hide();
    });
    panel->moveArrow(1)->click();
    // This mark sends the chosen effect to the notice item. It must be back at 0 once the menu
    // closes, or later choices for the layout would go to the notice.
    EXPECT_EQ(whileOpen, 1);
    EXPECT_EQ(columns(T().FileMove, 1, 4), QStringLiteral("0304"));
    EXPECT_FALSE(panel->moveButton(1)->text().isEmpty());
    EXPECT_EQ(mainwin::editMenus().Menu_ForNotice, 0);
    EXPECT_EQ(layout().Page_Rec(1, S).FileMove(itemSlot(0, 0)), layoutMove);

    // Button 2 opens the display modes: blink.
    QMenu *demo = menus->menu(QStringLiteral("I_EDIT_ADD"));
    ASSERT_NE(demo, nullptr);
    QTimer::singleShot(50, demo, [&] {
        menus->entry(QStringLiteral("I_EDIT_ADD"), 1)->trigger();
        demo->hide();
    });
    panel->moveButton(2)->click();
    EXPECT_EQ(columns(T().FileMove, 9, 4), QStringLiteral("0001"));
    EXPECT_EQ(panel->moveButton(2)->text(), QM_ProPlay_Lang_Text(1203));
}

TEST_F(NoticeTextTest, FillShowsTheStoredAttributes)
{
    setColumns(T().FileFont, 1, 20, fixedWidth(QStringLiteral("Arial"), 20));
    setColumns(T().FileFont, 21, 3, QStringLiteral("010"));
    setColumns(T().FileFont, 24, 3, QStringLiteral("101"));
    setColumns(T().FileFont, 44, 2, QStringLiteral("17")); // shadow on, alignment out of range
    T().FileText = QStringLiteral("a\r\nb");
    setColumns(T().FileMove, 13, 4, QStringLiteral("0010"));
    setColumns(T().FileMove, 29, 2, QStringLiteral("00"));
    // Moved away from the expected 2, so that the check below shows fill itself setting the place.
    panel->ComboModeNo()->setCurrentIndex(0);
    const int draws = box->drawCount();
    panel->fill();
    EXPECT_EQ(panel->ComboWordFont()->currentText(), QStringLiteral("Arial"));
    EXPECT_EQ(panel->ComboWordSize()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(panel->TextWord_Text(), QStringLiteral("a\r\nb"));
    EXPECT_TRUE(panel->optButton(5)->isChecked());
    EXPECT_FALSE(panel->optButton(6)->isChecked());
    EXPECT_TRUE(panel->optButton(7)->isChecked());
    EXPECT_EQ(panel->shadowImage(), 18);
    // The stored alignment 7 matches no button, and fill falls back to left.
    EXPECT_TRUE(panel->optButton(8)->isChecked());
    EXPECT_FALSE(panel->optButton(9)->isChecked());
    EXPECT_EQ(panel->ComboMode(0)->currentText(), QStringLiteral("10"));
    // The stored 00 is shown as 1, the lowest value of this field.
    EXPECT_EQ(panel->ComboMode(1)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(panel->ComboModeNo()->currentIndex(), 2);
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(box->drawCount(), draws); // the filling draws nothing
    EXPECT_EQ(T().FileText, QStringLiteral("a\r\nb"));
}

TEST_F(NoticeTextTest, FillCaptionsTheEntryEffectFromTheMainMenus)
{
    auto *bar = new QMenuBar(host.get());
    auto *menus = new mainwin::Menus(bar, host.get());
    menus->Texts_Apply(1);
    panel->setMenus(menus);
    auto t = [](int n) { return QM_ProPlay_Lang_Text(n); };
    struct Case {
        const char *code;
        QString caption;
    };
    // The caption is the family's text followed by the entry's, so both codes of family 00 begin
    // with text 1101.
    const Case cases[] = {
        {"0102", t(1120) + t(1123)}, {"0022", t(1101) + t(1111)}, {"0002", t(1101) + t(1104)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        setColumns(T().FileMove, 1, 4, QString::fromLatin1(c.code));
        panel->fill();
        EXPECT_EQ(panel->moveButton(1)->text(), c.caption);
    }
    EXPECT_TRUE(boxes.isEmpty());
    // A code without a menu entry ends the filling in the box.
    setColumns(T().FileMove, 1, 4, QStringLiteral("0905"));
    panel->fill();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(t(1) + u'|'));
    // The loading mark must be taken back even when the filling stops early, or whatever is typed
    // afterwards would not be stored.
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(NoticeTextTest, ModeFieldsStoreTypedValues)
{
    struct Case {
        int index;
        const char *typed;
        int col, len;
        const char *stored;
    };
    // Values are held to what their columns can take: -5 becomes 0, and 100 fits four digits but
    // is cut to 99 in two. From "120(2m)" only the leading number counts, filled to six digits.
    const Case cases[] = {{0, "-5", 13, 4, "0000"},
                          {0, "100", 13, 4, "0100"},
                          {1, "100", 29, 2, "99"},
                          {2, "9999", 32, 2, "99"},
                          {3, "120(2m)", 21, 6, "000120"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // These fields store on each change of the text, with no Return needed.
        panel->ComboMode(c.index)->setEditText(QString::fromLatin1(c.typed));
        EXPECT_EQ(columns(T().FileMove, c.col, c.len), QString::fromLatin1(c.stored));
    }
}

TEST_F(NoticeTextTest, ImportExportAndClearOfTheNoticeText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.txt")), out = dir.filePath(QStringLiteral("out.txt"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The four bytes at the front are the two Chinese characters expected below, two bytes
        // each in the file's encoding; export has to write the same bytes again.
        f.write(QByteArray::fromHex("cda8b8e6") + "\r\ntwo\r\nthree\r\n");
    }
    QString chosen;
    QList<int16_t> asked;
    // The mark is the button's number, 2 to read and 3 to write, and an empty path stands for a
    // cancelled dialog.
    panel->setFileChooser([&](int16_t mark) {
        asked << mark;
        return chosen;
    });

    chosen.clear(); // a cancelled dialog changes nothing
    const QString before = T().FileText;
    click(panel->optButton(2));
    EXPECT_EQ(T().FileText, before);
    EXPECT_EQ(notice().Live_TextPage, 0);

    chosen = in;
    click(panel->optButton(2));
    // The last line end is dropped on reading and added again on writing, so the exported file
    // equals the imported one.
    const QString lines = QStringLiteral("通告\r\ntwo\r\nthree");
    EXPECT_EQ(T().FileText, lines);
    EXPECT_EQ(panel->TextWord_Text(), lines);
    EXPECT_EQ(notice().Live_TextPage, 1);
    EXPECT_EQ(noticePage().FileText(itemSlot(0, 0)), lines); // previewed

    chosen = out;
    click(panel->optButton(3));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray::fromHex("cda8b8e6") + "\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(asked, (QList<int16_t>{2, 2, 3}));

    // A folder is no text file: the box, and the text stays.
    chosen = dir.path();
    click(panel->optButton(2));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QM_ProPlay_Lang_Text(1) + u'|'));
    EXPECT_EQ(T().FileText, lines);

    click(panel->optButton(1));
    EXPECT_EQ(T().FileText, QString());
    EXPECT_EQ(panel->TextWord_Text(), QString());

    // A window that handles the files itself gets the mark.
    QList<int16_t> marks;
    // Once this is set the button only passes on its mark, and the window does the rest.
    panel->setOpenFile([&](int16_t mark) { marks << mark; });
    click(panel->optButton(3));
    EXPECT_EQ(marks, QList<int16_t>{3});
}

TEST_F(NoticeTextTest, ImageShowCoversThePreviewUntilTakenAway)
{
    type(QStringLiteral("x"));
    // Much smaller than the box, so green at (150, 88) can only come from stretching it over the
    // whole preview.
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    box->ImageShow_Set(green);
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(shown.pixel(150, 88) & 0xFFFFFF, 0x00FF00u);
    type(QStringLiteral("y")); // a preview leaves the picture in front
    EXPECT_EQ(box->grab().toImage().pixel(80, 88) & 0xFFFFFF, 0x00FF00u);
    // A null image takes the cover away and the preview shows again: black at the top, the red
    // strip in rows 86-90 at the bottom.
    box->ImageShow_Set(QImage());
    EXPECT_EQ(box->grab().toImage().pixel(5, 5) & 0xFFFFFF, 0u);
    EXPECT_GT(qRed(box->grab().toImage().pixel(80, 88)), 150);
}

} // namespace
} // namespace qm::test
