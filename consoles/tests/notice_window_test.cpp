// The notice manager's window with the real main window, play control and
// play-out windows (offscreen, virtual clock), driven through its controls:
// its place and sizes, the tab strip, the target list, the insert buttons,
// the file list by tab and the close step that brings the play bar back.
#include "consoles/consoleframe.h"
#include "consoles/filepanel.h"
#include "consoles/install.h"
#include "consoles/noticemodel.h"
#include "consoles/noticetext_ui.h"
#include "consoles/noticewin_ui.h"
#include "consoles/playbar.h"
#include "consoles/playbar_ui.h"
#include "mainwin/tests/play_window_fixture.h"
#include "queue/playfile_ui.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace qm;
using namespace qm::mainwin;
using namespace qm::consoles;

namespace {

// The tests open the notice manager as an operator would, press its controls, and read the results
// from the state it shares with the rest of the program: place and shown flag in cfg(), target
// screens and focused notice window in notice(), file kind in layout(), and each screen's notice
// state in play::. The fixture installs the play bar and then the notice manager, and replaces the
// message box and file dialog with recording hooks, so neither waits for an answer. Inserted
// notices are first requests; virtual time has to advance with run() before the engine acts on
// them.
class NoticeWindowTest : public qm::test::PlayWindowTest {
protected:
    QStringList plain;                   // plain boxes: title|text
    std::optional<QString> dialogAnswer; // what the open dialog answers
    QStringList dialogs;                 // its titles and first filters
    QTemporaryDir folder;                // the file panel's folder

    void SetUp() override
    {
        // The base set-up comes first because the installs below work on the main window it
        // provides.
        PlayWindowTest::SetUp();
        PlayBar_Install(*w);
        laterHooks().Play_Bar_Load();
        Notice_Install(*w);
        ASSERT_TRUE(folder.isValid());
        // The file panel reads this path, so it is set before a test opens the window. Pointing it
        // at an empty temporary folder keeps the files of the test machine out of the list; the
        // double-click test puts its own folder here before it calls open().
        startup().Sys_FilePath = folder.path();
        noticeWin().hooks.Plain_Box = [this](const QString &text, const QString &title, int32_t) {
            plain << title + u'|' + text;
        };
        // Records the call and returns at once. While a test has set no answer the optional is
        // empty, which stands for a dialog left without a choice.
        noticeWin().hooks.File_Dialog = [this](const QString &title, const QStringList &filters) {
            dialogs << title + u'|' + filters.value(0);
            return dialogAnswer;
        };
    }
    // Goes through the menu entry instead of creating the window, so the menu wiring is tested
    // too. A second call gives back the same window, as closing just hides it. The null check here
    // does not stop the test, so callers assert the pointer again before using it.
    QM__PlayLive *open()
    {
        // The tools menu's entry, as the operator clicks it.
        w->menus().entry(QStringLiteral("I_TOOLS"), 1)->trigger();
        QM__PlayLive *n = NoticeWin_Window();
        EXPECT_NE(n, nullptr);
        return n;
    }
    static NoticeTextPanel *textPanel(QM__PlayLive *n)
    {
        return qobject_cast<NoticeTextPanel *>(n->TextPanel());
    }
    // Expected sizes are written in twips and pass through the window's own conversion, so that
    // they round the same way as the sizes it sets.
    static int px(double twips) { return NoticeWin_Px(twips); }
};

TEST(NoticeWinPlace, StoredPlacesOffTheDisplayAreReplaced)
{
    // The default place is centred on the bottom edge: (1024 - 400) / 2 = 312 and 768 - 300 = 468.
    // Off the display each axis is judged by itself: a left of -400, the full window width,
    // becomes 312 while the top of 100 stays, and -399 is kept because one pixel still shows. At
    // the far side 1024 is kept and 1025 replaced.
    const QSize display(1024, 768), win(400, 300);
    const QPoint centredBottom(312, 468);
    struct Case {
        const char *name;
        QPoint stored, expected;
    } cases[] = {
        {"never stored", {0, 0}, centredBottom},
        {"partly off the left kept", {-50, 100}, {-50, 100}},
        {"a whole width off the left", {-400, 100}, {312, 100}},
        {"just inside the left", {-399, -299}, {-399, -299}},
        {"a whole height above", {10, -300}, {10, 468}},
        {"at the right edge kept", {1024, 768}, {1024, 768}},
        {"beyond the right and bottom", {1025, 769}, centredBottom},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NoticeWin_Place(c.stored, display, win), c.expected) << c.name;
}

TEST_F(NoticeWindowTest, OpensCentredOnTheBottomEdgeAsATopMostToolWindowKeptOnClose)
{
    // A stored place of 0, 0 counts as never stored, so the window has to work out its default and
    // write it back to these two fields.
    cfg().Opt_PlayLeft[1] = 0;
    cfg().Opt_PlayTop[1] = 0;
    QM__PlayLive *n = open();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(n->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(cfg().Opt_PlayShow[1], 1);
    EXPECT_TRUE(n->TimerTime()->isActive());
    EXPECT_EQ(n->SSTabMode()->currentIndex(), 1) << "the text tab";
    EXPECT_TRUE(n->OptSet(1)->isChecked()) << "the general size";
    const QSize display = QGuiApplication::primaryScreen()->geometry().size();
    const QSize size = n->frameGeometry().size();
    // pos() includes the window frame, so the expected place is worked out from frameGeometry()
    // and not from the client size, which would be off wherever the platform draws a frame.
    EXPECT_EQ(n->pos(),
              QPoint(qRound((display.width() - size.width()) / 2.0), display.height() - size.height()));
    EXPECT_EQ(QPoint(cfg().Opt_PlayLeft[1], cfg().Opt_PlayTop[1]), n->pos()) << "stored back";
    EXPECT_EQ(n->windowTitle(), QM_ProPlay_Lang_Text(3301));
    EXPECT_EQ(n->SSTabMode()->tabText(3), QM_ProPlay_Lang_Text(3305));
    EXPECT_EQ(n->ToolbarButton(12)->toolTip(), QM_ProPlay_Lang_Text(3304));

    // Hidden by the close box, then shown again as it was: no second load.
    n->SSTabMode()->setCurrentIndex(2);
    // The tab and the place both differ from their defaults before the close. If the second open()
    // loaded the window afresh, the text tab would be back in front and the checks below would
    // fail.
    n->move(40, 50);
    n->close();
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(QPoint(cfg().Opt_PlayLeft[1], cfg().Opt_PlayTop[1]), QPoint(40, 50));
    EXPECT_EQ(cfg().Opt_PlayShow[1], 0);
    EXPECT_FALSE(n->TimerTime()->isActive());
    EXPECT_EQ(open(), n);
    EXPECT_EQ(n->SSTabMode()->currentIndex(), 2);
    EXPECT_EQ(n->pos(), QPoint(40, 50));

    // The help button; the language switch captions it again and keeps the tab.
    std::vector<int32_t> helps;
    consoleHooks().Help_Info = [&helps](int32_t t) { helps.push_back(t); };
    n->ToolbarButton(18)->trigger();
    EXPECT_EQ(helps, std::vector<int32_t>{10066});
    sys().Sys_Started = -1;
    lang().Sys_Lang[0] = 2052; // as the language library would switch it
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(n->windowTitle(), QStringLiteral("通告管理"));
    EXPECT_EQ(n->SSTabMode()->tabText(1), QStringLiteral("文字插播"));
    EXPECT_EQ(notice().Live_Win, 1) << "the video tab's window stays in focus";
    lang().Sys_Lang[0] = 1033;

    // The exit takes the place only while it is shown and not minimised.
    ASSERT_TRUE(laterHooks().Notice_Place);
    // An empty optional tells the exit to leave the stored place alone. The window was last moved
    // to 40, 50, and that is given while it shows; after button 7 has hidden it there is nothing
    // to take.
    EXPECT_EQ(laterHooks().Notice_Place(), std::optional<QPoint>(QPoint(40, 50)));
    n->ToolbarButton(7)->trigger();
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(laterHooks().Notice_Place(), std::nullopt);

    // The queue manager's status panel 1 opens it too.
    ASSERT_TRUE(queue::playFileHooks().PlayLive_Show);
    queue::playFileHooks().PlayLive_Show();
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(cfg().Opt_PlayShow[1], 1);
}

TEST_F(NoticeWindowTest, SizesAndResizeFollowThePanelChoice)
{
    QM__PlayLive *n = open();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->SspFile()->isVisible());
    EXPECT_TRUE(n->PicDeom()->isVisible());
    EXPECT_EQ(n->PicDeom()->width(), px(2500));
    const QPoint place = n->pos();

    // The size choice on the function panel.
    n->SSTabMode()->setCurrentIndex(0);
    // QTest clicks the centre of a widget by default, but a radio button reacts only on its
    // indicator and caption. A point near the left edge hits it however wide the control is laid
    // out.
    QTest::mouseClick(n->OptSet(0), Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_FALSE(n->SspFile()->isVisible());
    EXPECT_FALSE(n->PicDeom()->isVisible());
    const QRect tabs = n->SSTabMode()->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. The small size ends 150 twips after
    // the tab strip: with right() at 299 that makes 300 x 15 + 150 = 4650 twips, or 310 pixels at
    // 15 twips each.
    EXPECT_EQ(n->width(), px((tabs.right() + 1) * 15.0 + 150));
    EXPECT_EQ(n->pos(), place);

    QTest::mouseClick(n->OptSet(1), Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_TRUE(n->SspFile()->isVisible());
    EXPECT_TRUE(n->PicDeom()->isVisible());
    EXPECT_EQ(n->PicDeom()->width(), px(2500));
    EXPECT_EQ(n->SspFile()->x() + n->SspFile()->width(), n->width() - px(150));
    const int general = n->width();

    QTest::mouseClick(n->OptSet(2), Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(n->size(), QSize(general, px(4800)));

    // Never lower than 3000 twips; a window too narrow keeps the preview's width.
    n->resize(general, px(1500));
    EXPECT_EQ(n->height(), px(3000));
    EXPECT_EQ(n->SspFile()->height(), n->height() - n->SspFile()->y() - px(200));
    const int previewWidth = n->PicDeom()->width();
    // This width leaves 3 pixels between the preview's left edge and the file panel. The preview
    // then keeps its former width instead of shrinking to a sliver, while the target list still
    // follows the right edge.
    n->resize(n->PicDeom()->x() + n->SspFile()->width() + px(150) + 3, px(3000));
    EXPECT_EQ(n->PicDeom()->width(), previewWidth);
    EXPECT_EQ(n->ComboScreen()->x() + n->ComboScreen()->width(), n->width() - px(200));
}

TEST_F(NoticeWindowTest, TheTabStripChoosesTheNoticeWindowTheFilesAndTheInsertButtons)
{
    QM__PlayLive *n = open();
    ASSERT_NE(n, nullptr);
    // The rows run in order on one window and each starts from the state the last one left. The
    // function panel row depends on that: it expects window 1 and kind 07 to remain from the
    // layout file row, which itself ends on tab 2 although tab 3 was chosen.
    struct Case {
        const char *name;
        int click, shown;
        int16_t liveWin;
        const char *kind;
        bool files;
        std::vector<int> enabled; // of buttons 9 .. 13
        const char *pattern;
    } cases[] = {
        {"text", 1, 1, 0, "01", true, {9}, "*.txt"},
        {"layout file shows the video", 3, 2, 1, "07", true, {12}, nullptr},
        {"function panel keeps the window", 0, 0, 1, "07", false, {}, nullptr},
        {"text again", 1, 1, 0, "01", true, {9}, "*.txt"},
    };
    for (const Case &c : cases) {
        n->SSTabMode()->setCurrentIndex(c.click);
        EXPECT_EQ(n->SSTabMode()->currentIndex(), c.shown) << c.name;
        EXPECT_EQ(notice().Live_Win, c.liveWin) << c.name;
        EXPECT_EQ(layout().Cur_FileKind, QLatin1String(c.kind)) << c.name;
        EXPECT_EQ(n->SspFile()->isEnabled(), c.files) << c.name;
        EXPECT_EQ(n->SspFile()->FileOpenBox()->isEnabled(), c.files) << c.name;
        for (int b = 9; b <= 13; ++b) {
            const bool on = std::find(c.enabled.begin(), c.enabled.end(), b) != c.enabled.end();
            // A number without a button gives null and is passed over, so the loop may run over
            // the whole range.
            if (QAction *a = n->ToolbarButton(b))
                EXPECT_EQ(a->isEnabled(), on) << c.name << " button " << b;
        }
        // The video row has no pattern here because its list is long; its start and end are
        // checked after the loop.
        if (c.pattern)
            EXPECT_EQ(n->SspFile()->model().Pattern(), QLatin1String(c.pattern)) << c.name;
    }
    EXPECT_TRUE(n->SspFile()->model().Pattern().startsWith(QLatin1String("*.txt")));
    n->SSTabMode()->setCurrentIndex(2);
    EXPECT_TRUE(n->SspFile()->model().Pattern().startsWith(QLatin1String("*.dat;*.vob;")));
    EXPECT_TRUE(n->SspFile()->model().Pattern().endsWith(QLatin1String("*.gif;*.mp4;*.ts")));
}

TEST_F(NoticeWindowTest, TheTargetListNamesEveryScreenAndIsUsableWithTwoOrMore)
{
    lang().Sys_Lang[0] = 2052;
    // Set before the window opens, since opening fills the list. Entry 0 stands for all screens,
    // so the index of each other entry equals its screen number and one screen gives two entries.
    layout().Screen_Count = 1;
    cfg().Screen_Rec[1].Name = QStringLiteral("Hall");
    QM__PlayLive *n = open();
    ASSERT_NE(n, nullptr);
    QComboBox *c = n->ComboScreen();
    ASSERT_EQ(c->count(), 2);
    EXPECT_EQ(c->itemText(0), QStringLiteral("所有显示屏"));
    EXPECT_EQ(c->itemText(1), QStringLiteral("1.Hall"));
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_FALSE(c->isEnabled());

    // Two screens, the second disabled: the main window's rebuild.
    layout().Screen_Count = 2;
    cfg().Screen_Rec[2].Name = QStringLiteral("Gate");
    // Index 24 is column 25 when counted from one. A "1" there marks the screen as disabled, which
    // adds the mark to its entry but leaves it selectable.
    cfg().Screen_Rec[2].ScreenInfo[24] = u'1';
    layout().Cur_Screen = 2;
    ASSERT_TRUE(view().Screen_Add_Others);
    view().Screen_Add_Others(0);
    ASSERT_EQ(c->count(), 3);
    EXPECT_EQ(c->itemText(2), QStringLiteral("2.(停用)Gate"));
    EXPECT_TRUE(c->isEnabled());
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(notice().Live_Screen, 2);
    EXPECT_EQ(notice().Live_ScreenFirst, 2);

    c->setCurrentIndex(0);
    EXPECT_EQ(notice().Live_ScreenFirst, 1);
    EXPECT_EQ(notice().Live_ScreenLast, 2) << "all screens, the disabled one included";
    EXPECT_EQ(notice().Live_Screen, 1);

    // A press on screen 2's play-out window while the window is open.
    ASSERT_TRUE(screens::screens().PlayLive_ScreenSelect);
    screens::screens().PlayLive_ScreenSelect(2);
    EXPECT_EQ(c->currentIndex(), 2);
    EXPECT_EQ(notice().Live_Screen, 2);
}

TEST_F(NoticeWindowTest, InsertAndEndTheTextLineAndRefuseAVideoWithoutAFile)
{
    QM__PlayLive *n = open();
    ASSERT_NE(n, nullptr);
    n->ComboScreen()->setCurrentIndex(0);
    n->SSTabMode()->setCurrentIndex(2);
    ASSERT_TRUE(n->ToolbarButton(12)->isEnabled());
    ASSERT_TRUE(n->Video_Path().isEmpty());
    // A copy of the record, not a reference, taken from the slot four past the last page of screen
    // 1. Comparing its window width after the refusal shows that the insert stopped before it
    // changed this width.
    const PageRecord before = layout().Page_Rec(layout().Screen_PageCount(1) + 4, 1);
    n->ToolbarButton(12)->trigger();
    EXPECT_EQ(plain, QStringList{QM_ProPlay_Lang_Text(7) + QStringLiteral("|没有文件！")});
    EXPECT_EQ(sys().Play_State, 0) << "nothing started";
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(play::Screen_NoticeState(s), 0) << s;
        EXPECT_EQ(play::Screen_NoticeWin(1, s), 0) << s;
    }
    EXPECT_EQ(layout().Page_Rec(layout().Screen_PageCount(1) + 4, 1).WinWidth(1), before.WinWidth(1));
    EXPECT_FALSE(n->ToolbarButton(13)->isEnabled());

    // The text line on both screens, then its end.
    n->SSTabMode()->setCurrentIndex(1);
    // Nothing plays yet, so the insert has to start play-out as well. Both screens then hold a
    // request, state 2, because entry 0 of the target list was chosen above; it turns into 1,
    // playing, once virtual time runs.
    n->ToolbarButton(9)->trigger();
    EXPECT_EQ(sys().Play_State, 1) << "playing started first";
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(play::Screen_NoticeState(s), 2) << s;
        EXPECT_EQ(play::Screen_NoticeWin(2, s), 2) << s;
    }
    EXPECT_TRUE(n->ToolbarButton(10)->isEnabled());
    // The timer's caption carries the time; the icon blinks while a notice is on.
    n->TimerTime_Timer();
    EXPECT_TRUE(n->windowTitle().startsWith(QM_ProPlay_Lang_Text(3301) + u' '))
        << n->windowTitle().toStdString();
    // Nine more characters: the space and an eight-character time such as 12:34:56.
    EXPECT_EQ(n->windowTitle().size(), QM_ProPlay_Lang_Text(3301).size() + 9);
    const int phase = n->Icon_Shown();
    n->TimerTime_Timer();
    EXPECT_NE(n->Icon_Shown(), phase);
    // The engine takes the request at the screens' next steps.
    run(1500);
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(play::Screen_NoticeWin(2, s), 1) << s << " playing";
        EXPECT_EQ(play::Screen_NoticeShown(2, s), -1) << s;
    }
    // The button is disabled at once, but the notice itself ends later, when the engine reaches
    // the screens' next steps.
    n->ToolbarButton(10)->trigger();
    EXPECT_FALSE(n->ToolbarButton(10)->isEnabled());
    run(1500);
    for (int16_t s = 1; s <= 2; ++s) {
        EXPECT_EQ(play::Screen_NoticeWin(2, s), 0) << s;
        EXPECT_EQ(play::Screen_NoticeState(s), 0) << s << " ended by the engine";
    }
}

TEST_F(NoticeWindowTest, ADoubleClickTakesATextFileOnTheTextTabAndAVideoPathOnTheVideoTab)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The upper-case extension checks that the pattern *.txt is matched without regard to
        // case. The clip goes into the same folder, so a count of one on each tab shows that the
        // pattern, not the folder, makes the difference.
        QFile f(dir.filePath(QStringLiteral("NEWS.TXT")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Gate 3\r\nopens\r\n");
    }
    {
        QFile f(dir.filePath(QStringLiteral("clip.mp4")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    startup().Sys_FilePath = dir.path();
    QM__PlayLive *n = open();
    ASSERT_NE(n, nullptr);
    QListWidget *list = n->SspFile()->FileOpenBox();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("NEWS.TXT"));
    list->setCurrentRow(0);
    EXPECT_EQ(list->toolTip(), QStringLiteral("NEWS.TXT")) << "a click names the entry";

    n->SSTabMode()->setCurrentIndex(2);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("clip.mp4"));
    // Emitting the signal avoids having to find the item's place on the screen for a real
    // double-click.
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(n->Video_Path(), n->SspFile()->model().Path(QStringLiteral("clip.mp4")));

    // The open button on the video tab: the dialog's file goes into the video box.
    dialogAnswer = dir.filePath(QStringLiteral("other.avi"));
    // The answered path is taken as it is: other.avi was never created in the folder. The folder
    // is remembered with a slash at its end.
    n->SSCmdFilePlay(0)->click();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith(QM_ProPlay_Lang_Text(430) + u'|' + QM_ProPlay_Lang_Text(423)));
    EXPECT_EQ(n->Video_Path(), *dialogAnswer);
    EXPECT_EQ(n->Live_Folder(), dir.path() + u'/');
}

TEST_F(NoticeWindowTest, ClosingDuringPlayOutBringsThePlayBarBack)
{
    QM_Playing(0, 0);
    run(100);
    QM__Play *bar = playBarUi().window.data();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    ASSERT_EQ(sys().Play_Showing, 1);

    // The play menu's tools entry hides the bar without its close step.
    w->I_PLAY_Show_Click(0);
    QM__PlayLive *n = NoticeWin_Window();
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(cfg().Opt_PlayShow[0], 1) << "the bar's shown flag stays";

    // A press on screen 2's play-out window chooses it as the target.
    ASSERT_NE(playing(2), nullptr);
    // The event is built by hand with the right button and sent straight to screen 2's window, so
    // no other window lying above it can catch the press.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(playing(2)->mapToGlobal(QPoint(5, 5))),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(playing(2), &press);
    EXPECT_EQ(n->ComboScreen()->currentIndex(), 2);
    EXPECT_EQ(notice().Live_Screen, 2);
    EXPECT_EQ(notice().Live_ScreenFirst, 2);

    n->move(70, 80);
    n->close();
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(QPoint(cfg().Opt_PlayLeft[1], cfg().Opt_PlayTop[1]), QPoint(70, 80));
    EXPECT_TRUE(bar->isVisible()) << "the play bar is back";
    EXPECT_EQ(sys().Play_State, 1) << "the screens play on";
}

} // namespace
