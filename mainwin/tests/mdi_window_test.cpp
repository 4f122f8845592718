// The main window: texts of the chosen language in the menus and bars, the
// fixed hides, the screen list, the zoom per screen, the page panel and the
// page turns, the caption, the user levels.
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/pagelist.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/variant.h"
#include "platform/paths.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace qm;
using namespace qm::mainwin;

namespace {

const QString kFile = QStringLiteral("I_FILE");

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 1;
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            boxes.push_back({text, title, style});
        };
        // Two screens: 1 "A" 1920 x 1080, 2 "B" 800 x 600.
        screen(1, QStringLiteral("A"), 1920, 1080);
        screen(2, QStringLiteral("B"), 800, 600);
        layout().Screen_Count = 2;
        layout().Cur_Screen = 1;
        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
    }
    void TearDown() override { w.reset(); }

    static void screen(int16_t s, const QString &name, int32_t width, int32_t height)
    {
        ScreenRecord &r = cfg().Screen_Rec[s];
        r.Name = name;
        r.Width = width;
        r.Height = height;
    }
    // A layout of `pages` pages on screen s, page 1 with two windows.
    static void pages(int16_t s, int16_t count)
    {
        LayoutState &st = qm::layout();
        st.Screen_PageCount(s) = count;
        st.Screen_CurPage[s] = 1;
        st.Page_WinCount(1, s) = 2;
        PageRecord &p = st.Page_Rec(1, s);
        p.WinLeft(0) = 10;
        p.WinTop(0) = 20;
        p.WinWidth(0) = 100;
        p.WinHeight(0) = 50;
        p.WinInfo(0) = QString(15, u' ') + QStringLiteral("000000FF"); // red
    }
    QString text(const QString &array, int index) const { return w->menus().entry(array, index)->text(); }

    struct Box {
        QString text, title;
        int32_t style;
    };
    std::vector<Box> boxes;
    std::unique_ptr<QM__MDI> w;
};

TEST_F(MdiTest, MenusAndBarsCarryTheTextsOfTheLanguage)
{
    struct Case {
        const char *name;
        int32_t locale;
        QString file, exit, newButton, newTip, panel5;
    } cases[] = {
        {"English", 1033, QStringLiteral("&File  "), QStringLiteral("E&xit"), QStringLiteral("New"),
         QStringLiteral("New"), QStringLiteral("screen information - Version date:  2021.01.09")},
        {"Simplified Chinese", 2052, QStringLiteral("文件(&F)  "), QStringLiteral("退出(&X)"),
         QStringLiteral("新建"), QStringLiteral("新建"),
         QStringLiteral("显示屏信息 - 版本日期： 2021.01.09")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lang().Sys_Lang[0] = c.locale;
        w->StatusBarList_Info();
        EXPECT_EQ(text(QStringLiteral("CM_MENU"), 0), c.file);
        EXPECT_EQ(text(kFile, 13), c.exit);
        QWidget *b1 = w->ToolbarMenu()->widgetForAction(w->ToolbarMenu_Button(1));
        EXPECT_EQ(qobject_cast<QToolButton *>(b1)->text(), c.newButton);
        EXPECT_EQ(b1->toolTip(), c.newTip);
        EXPECT_EQ(w->StatusPanel(5)->toolTip(), c.panel5);
        // Every numbered entry has its text; the fixed words stay.
        for (const MenuEntryDef &d : Menu_Tree()) {
            if (d.text > 0) {
                EXPECT_EQ(text(QString::fromLatin1(d.array), d.index), QM_ProPlay_Lang_Text(d.text))
                    << d.array << "(" << d.index << ")";
            }
        }
        QWidget *word = w->ToolbarTools()->widgetForAction(w->ToolbarTools_Button(5));
        EXPECT_EQ(qobject_cast<QToolButton *>(word)->text(), QStringLiteral("WORD"));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MdiTest, FixedHidesComeBackAndDataStatesSurviveRecaptioning)
{
    Menus &m = w->menus();
    w->StatusBarList_Info();
    // What the start-up and the data change afterwards.
    m.setVisible(kFile, 9, true);                        // hidden by every run
    m.setEnabled(QStringLiteral("I_HELP"), 0, true);     // disabled by every run
    m.setVisible(QStringLiteral("I_HELP"), 6, true);     // shown for a customer variant
    m.setEnabled(QStringLiteral("I_OPT_MODE"), 5, true); // "Page Paste" after a copy
    m.setChecked(QStringLiteral("I_SYS_Play"), 2, true);
    lang().Sys_LangNo = 2;
    w->StatusBarList_Info();
    w->StatusBarList_Info();

    EXPECT_FALSE(m.isVisible(kFile, 9));
    EXPECT_FALSE(m.isVisible(kFile, 6));
    EXPECT_FALSE(m.isEnabled(QStringLiteral("I_HELP"), 0));
    EXPECT_FALSE(m.isEnabled(QStringLiteral("I_TOOLS_Point"), 2));
    EXPECT_TRUE(m.isVisible(QStringLiteral("I_HELP"), 6));
    EXPECT_TRUE(m.isEnabled(QStringLiteral("I_OPT_MODE"), 5));
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_SYS_Play"), 2));
    // The new language is marked; the old mark is the language menu's to clear.
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_HELP_Language"), 2));
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_EDIT_Show"), 0));
    // Item kind 20 shows neither a button nor an entry.
    EXPECT_FALSE(m.isVisible(QStringLiteral("I_EDIT_TOOLS"), 19));
    EXPECT_FALSE(w->ToolbarTools_Button(20)->isVisible());
    // Menus 10 and the table menu are never in the menu bar.
    EXPECT_FALSE(m.isVisible(QStringLiteral("CM_MENU"), 10));
    EXPECT_FALSE(m.isVisible(QStringLiteral("CM_TABLE"), 0));

    // A hidden language is marked where nobody sees it; an unknown one is reported.
    lang().Sys_LangNo = 5;
    w->StatusBarList_Info();
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_HELP_Language"), 5));
    EXPECT_FALSE(m.isVisible(QStringLiteral("I_HELP_Language"), 5));
    lang().Sys_LangNo = 9;
    w->StatusBarList_Info();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QM_ProPlay_Lang_Text(1));
    EXPECT_EQ(boxes[0].style, MB_Warning);
}

TEST_F(MdiTest, VariantRewordingsGiveWayToTheStandardTextsButShownEntriesStay)
{
    Menus &m = w->menus();
    w->Menus_HideInitial();
    w->StatusBarList_Info();
    sys().Sys_Variant = 17;
    variant().Sys_NoAbout = 1;
    w->Variant_Menus();
    EXPECT_EQ(text(QStringLiteral("I_HELP"), 6), QStringLiteral("Ded Izazevu"));
    EXPECT_EQ(text(QStringLiteral("I_OPT_MODE"), 0), QM_ProPlay_Lang_Text(261));
    EXPECT_FALSE(m.isEnabled(QStringLiteral("I_HELP"), 1));
    EXPECT_FALSE(m.isVisible(QStringLiteral("I_SYS"), 14));
    w->StatusBarList_Info(); // a language switch
    EXPECT_EQ(text(QStringLiteral("I_HELP"), 6), QM_ProPlay_Lang_Text(78));
    EXPECT_EQ(text(QStringLiteral("I_OPT_MODE"), 0), QM_ProPlay_Lang_Text(400));
    EXPECT_TRUE(m.isVisible(QStringLiteral("I_HELP"), 6));
    EXPECT_FALSE(m.isEnabled(QStringLiteral("I_HELP"), 1));
    for (int i = 5; i <= 9; ++i)
        EXPECT_FALSE(m.isVisible(QStringLiteral("CM_MENU"), i));
}

TEST_F(MdiTest, MenuEntriesCallTheHandlerOfTheirArrayAndKeepTheirMarks)
{
    std::vector<int16_t> got;
    view().File_Command = [&](int16_t i) { got.push_back(i); };
    w->menus().entry(kFile, 3)->trigger();
    w->ToolbarMenu_ButtonClick(2);
    EXPECT_EQ(got, (std::vector<int16_t>{3, 1}));
    // A click does not turn a check mark by itself.
    w->menus().setChecked(QStringLiteral("I_SYS_Play"), 0, true);
    w->menus().entry(QStringLiteral("I_SYS_Play"), 0)->trigger();
    EXPECT_TRUE(w->menus().isChecked(QStringLiteral("I_SYS_Play"), 0));
    EXPECT_THROW(w->menus().entry(kFile, 14), std::out_of_range);
}

TEST_F(MdiTest, ScreenListShowsTheConfiguredScreens)
{
    setColumns(cfg().Screen_Rec[2].ScreenInfo, 25, 1, QStringLiteral("1"));
    layout().Cur_Screen = 2;
    w->Screen_Add(0);
    QComboBox *list = w->ComboScreen();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("1.A"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("2.(stop)B"));
    EXPECT_EQ(list->currentIndex(), 1);
    // Each screen has its canvas and its borderless play-out window, hidden.
    QPointer<CanvasView> canvas = w->Form_Play(2);
    QWidget *out = w->Form_Playing(2);
    EXPECT_TRUE(out->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(out->isHidden());
    EXPECT_EQ(screens::Screen_FormPlaying_Find(2), out);

    // Relabelling leaves the windows and reads nothing.
    layout().Sys_FileName = QStringLiteral("kept.zpa");
    cfg().Screen_Rec[2].Name = QStringLiteral("C");
    w->Screen_Add(1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), QStringLiteral("2.(stop)C"));
    EXPECT_EQ(canvas.data(), w->Form_Play(2));
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("kept.zpa"));

    // A rebuild for one screen drops the windows of screen 2 and keeps screen 1's.
    QPointer<CanvasView> first = w->Form_Play(1);
    layout().Screen_Count = 1;
    layout().Cur_Screen = 1;
    w->Screen_Add(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list->count(), 1);
    EXPECT_TRUE(canvas.isNull());
    EXPECT_EQ(screens::Screen_FormPlaying_Find(2), nullptr);
    EXPECT_EQ(first.data(), w->Form_Play(1));
    EXPECT_EQ(qm::layout().Screen_CountDim, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MdiTest, ZoomIsKeptPerScreen)
{
    w->InitMode();
    ASSERT_EQ(w->ComboPlay()->count(), 22);
    w->Screen_Add(0);
    w->Screen_List(); // blank columns 54-57: 100 %
    EXPECT_EQ(w->ComboPlay()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(w->Form_Play(1)->size(), QSize(1920, 1080));

    w->ComboPlay()->setCurrentIndex(w->ComboPlay()->findText(QStringLiteral("50%")));
    w->ComboPlay_Click();
    EXPECT_EQ(columns(cfg().Screen_Rec[1].ScreenInfo, 54, 4), QStringLiteral("0.50"));
    EXPECT_EQ(w->Form_Play(1)->size(), QSize(960, 540));

    w->ComboScreen()->setCurrentIndex(1);
    w->ComboScreen_Click();
    EXPECT_EQ(layout().Cur_Screen, 2);
    EXPECT_EQ(w->ComboPlay()->currentText(), QStringLiteral("100%"));
    EXPECT_TRUE(w->Form_Play(1)->isHidden());
    w->ComboScreen()->setCurrentIndex(0);
    w->ComboScreen_Click();
    EXPECT_EQ(w->ComboPlay()->currentText(), QStringLiteral("50%"));
    EXPECT_FLOAT_EQ(sys().Play_Zoom, 0.5f);

    // The stored start zoom: a value not in the list falls back to 100 %.
    struct Case {
        const char *stored;
        const char *shown;
        float zoom;
    } cases[] = {{"0.33", "100%", 1.0f}, {"0.75", "75%", 0.75f}, {"    ", "100%", 1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        setColumns(cfg().OptionString, 60, 4, QString::fromLatin1(c.stored));
        w->InitMode();
        EXPECT_EQ(w->ComboPlay()->currentText(), QString::fromLatin1(c.shown));
        EXPECT_FLOAT_EQ(sys().Play_Zoom, c.zoom);
    }
}

TEST_F(MdiTest, CanvasGetsScrollBarsOnlyWhenItDoesNotFit)
{
    w->InitMode();
    w->Screen_Add(0);
    w->resize(1000, 700);
    w->show();
    w->Screen_List(); // 1920 x 1080 at 100 %
    CanvasView *c = w->Form_Play(1);
    QWidget *bottom = w->HScroll_MDI()->parentWidget();
    QWidget *right = w->VScroll_MDI()->parentWidget();
    EXPECT_FALSE(bottom->isHidden());
    EXPECT_FALSE(right->isHidden());
    EXPECT_EQ(c->pos(), QPoint(7, 7));
    w->HScroll_MDI()->setValue(w->HScroll_MDI()->maximum());
    w->VScroll_MDI()->setValue(100);
    EXPECT_EQ(c->x(), 7 - w->HScroll_MDI()->maximum());
    EXPECT_LT(c->x() + c->width(), w->centralWidget()->width()); // the right edge can be reached
    EXPECT_EQ(c->y(), 7 - 100);

    w->ComboPlay()->setCurrentIndex(w->ComboPlay()->findText(QStringLiteral("25%")));
    w->ComboPlay_Click(); // 480 x 270 fits
    EXPECT_TRUE(bottom->isHidden());
    EXPECT_TRUE(right->isHidden());
    EXPECT_EQ(c->pos(), QPoint(7, 7));
    w->hide();
}

TEST_F(MdiTest, PagePanelAndPageTurns)
{
    pages(1, 5);
    w->Screen_Add(0);
    w->SpinWordPage_Do(1);
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("1/5"));
    EXPECT_EQ(w->StatusPanel(2)->text(), QStringLiteral("File 1/0 ,Page 1/5"));
    EXPECT_EQ(w->StatusPanel(3)->text(), QStringLiteral("Window 1/2, 010, 020, 100, 050"));

    w->SpinWordPage_SpinDown(1); // page 1 back: the last page
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("5/5"));
    EXPECT_EQ(layout().Cur_Page, 5);
    w->SpinWordPage_SpinUp(1); // the last page forward: page 1
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("1/5"));
    w->ToolbarMenu_ButtonClick(13);
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("2/5"));

    // Refused while the queue insert area has the turn or a notice runs.
    screenTables().Play_InsertTurn[1] = 2;
    w->SpinWordPage_SpinUp(1);
    EXPECT_EQ(layout().Screen_CurPage[1], 2);
    screenTables().Play_InsertTurn[1] = 0;
    screenTables().Play_NoticeState[1] = 1;
    screenTables().Play_NoticeSlot[1][1] = 1;
    w->SpinWordPage_SpinDown(1);
    EXPECT_EQ(layout().Screen_CurPage[1], 2);
    screenTables().Play_NoticeState[1] = 0;

    // While playing: the play-page layer stops and the page jump is requested.
    std::vector<std::pair<int16_t, int16_t>> stops;
    view().QM_ZPlaying_Play_Stop = [&](int16_t s, int16_t layer) { stops.push_back({s, layer}); };
    sys().Play_State = 1;
    QWidget *cover = w->Form_Playing(1)->WinBoxPlaying();
    ASSERT_NE(cover, nullptr);
    cover->setVisible(true);
    w->SpinWordPage_SpinUp(1);
    EXPECT_EQ(layout().Screen_CurPage[1], 3);
    EXPECT_EQ(screenTables().Play_PageJump[1], 1);
    EXPECT_EQ(stops, (std::vector<std::pair<int16_t, int16_t>>{{1, 1}}));
    EXPECT_TRUE(cover->isHidden());

    sys().Play_State = 0;
    // In play-out mode the refresh ends after the page panel.
    sys().Play_Showing = 1;
    w->SpinWordPage_SpinUp(1);
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("4/5"));
    EXPECT_EQ(w->StatusPanel(2)->text(), QStringLiteral("File 1/0 ,Page 3/5"));
    sys().Play_Showing = 0;

    // A screen without pages: forward gives page 1, back gives 0, shown as 1.
    qm::layout().Screen_PageCount(2) = 0;
    w->SpinWordPage_SpinUp(2);
    EXPECT_EQ(layout().Screen_CurPage[2], 1);
    w->SpinWordPage_SpinDown(2);
    EXPECT_EQ(layout().Screen_CurPage[2], 1);
    EXPECT_EQ(w->SSpPageNo()->text(), QStringLiteral("1/0"));

    EXPECT_TRUE(boxes.empty());
}

TEST_F(MdiTest, CanvasDrawsTheWindowsOfThePageInTheirColours)
{
    pages(1, 1);
    PageRecord &page = qm::layout().Page_Rec(1, 1);
    page.WinLeft(1) = 300;
    page.WinTop(1) = 20;
    page.WinWidth(1) = 100;
    page.WinHeight(1) = 50;
    page.WinInfo(1) = QString(15, u' ') + QStringLiteral("0000FF00"); // green
    w->Screen_Add(0);
    w->Screen_List();
    w->Win_PageList(1); // the page shown, as after a document read or a page turn
    CanvasView *c = w->Form_Play(1);
    const QImage shot = c->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(50, 40)), QColor(Qt::red));      // inside window 0
    EXPECT_EQ(QColor(shot.pixel(350, 40)), QColor(Qt::green));   // inside window 1
    EXPECT_EQ(QColor(shot.pixel(500, 500)), QColor(0, 0, 0x40)); // the canvas's dark blue
    EXPECT_TRUE(boxes.empty());

    // A window far beyond any size (from a document) is drawn cut, not wrapped.
    PageRecord &p = qm::layout().Page_Rec(1, 1);
    p.WinLeft(1) = -2147483647;
    p.WinTop(1) = 0;
    p.WinWidth(1) = 2147483647;
    p.WinHeight(1) = 2147483647;
    sys().Play_Zoom = 2.0f;
    EXPECT_EQ(c->windowRect(1, 1), QRect(-16777215, 0, 16777215, 16777215));
    c->grab();
}

TEST_F(MdiTest, CaptionIsTheHeadFollowedByTheDocument)
{
    variant().Sys_CaptionHead = QStringLiteral("[QMPLAY] multimedia display system --- ");
    layout().Sys_FileName = QStringLiteral("/data/show.zpa");
    w->StatusBarList_Info();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("[QMPLAY] multimedia display system --- /data/show.zpa"));
    layoutHooks().Caption_Set(QStringLiteral("/data/other.zpa"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("[QMPLAY] multimedia display system --- /data/other.zpa"));

    // The screen list names the current screen's document once started.
    cfg().Screen_Rec[1].File1 = QStringLiteral("/data/one.zpa");
    sys().Sys_Started = -1;
    w->Screen_List();
    EXPECT_EQ(layout().Sys_FileName, QStringLiteral("/data/one.zpa"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("[QMPLAY] multimedia display system --- /data/one.zpa"));
}

TEST_F(MdiTest, UserLevelsShowTheirPartOfTheEditor)
{
    struct Case {
        int16_t level;
        bool editMenu, kind5, kind14, buttons9;
    } cases[] = {
        {0, false, false, false, false}, {1, true, false, true, false}, {2, true, true, true, true},
        {3, true, true, true, true},     {7, true, true, true, true},
    };
    Menus &m = w->menus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        w->I_SYS_Use_Click(c.level);
        EXPECT_EQ(columns(cfg().OptionString, 120, 1), QString::number(c.level));
        EXPECT_EQ(m.isVisible(QStringLiteral("CM_MENU"), 1), c.editMenu);
        EXPECT_EQ(w->ToolbarTools_Button(5)->isVisible(), c.kind5);
        EXPECT_EQ(m.isVisible(QStringLiteral("I_EDIT_TOOLS"), 4), c.kind5);
        EXPECT_EQ(w->ToolbarTools_Button(14)->isVisible(), c.kind14);
        EXPECT_EQ(w->ToolbarMenu_Button(9)->isEnabled(), c.buttons9);
        EXPECT_TRUE(w->ToolbarTools_Button(7)->isVisible());
        EXPECT_FALSE(w->ToolbarTools_Button(11)->isVisible());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.isChecked(QStringLiteral("I_SYS_Use"), i), i == c.level);
    }
    // Columns 122-123 "11" hide the common buttons and both lower bars; the menus stay.
    setColumns(cfg().OptionString, 122, 2, QStringLiteral("11"));
    w->InitMode_Menu();
    EXPECT_FALSE(w->ToolbarMenu_Button(6)->isVisible());
    EXPECT_TRUE(w->ToolbarMenu_Button(12)->isVisible());
    EXPECT_TRUE(w->ToolbarTools()->isHidden());
    EXPECT_TRUE(w->ToolbarList()->isHidden());
    EXPECT_TRUE(m.isVisible(QStringLiteral("CM_MENU"), 1));
    // The view option entry turns it back and writes the column.
    w->menus().setChecked(QStringLiteral("I_EDIT_Show"), 1, false);
    w->I_EDIT_Show_Click(1);
    EXPECT_EQ(columns(cfg().OptionString, 123, 1), QStringLiteral("0"));
    EXPECT_FALSE(w->ToolbarTools()->isHidden());
}

} // namespace

namespace {

// The start-up sequence with the real window: no configuration in a fresh
// program folder gives one screen, shown in the window's lists and caption.
TEST(MdiStartup, StartsWithTheWindowFromAnEmptyProgramFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path());
    std::vector<QString> titles;
    msgBox().show = [&](const QString &, const QString &title, int32_t) { titles.push_back(title); };
    msgBox().Command_Line = QString();
    lang().Sys_Lang[0] = 1033;

    QM__MDI w;
    w.Hooks_Install();
    ASSERT_EQ(MDIForm_Load(), StartResult::Started);
    EXPECT_EQ(sys().Sys_WorkMode, 1);
    EXPECT_EQ(titles, std::vector<QString>{QM_ProPlay_Lang_Text(223)}); // the missing configuration
    EXPECT_FALSE(w.isHidden());
    EXPECT_EQ(w.ComboScreen()->count(), 1);
    EXPECT_TRUE(w.ComboScreen()->itemText(0).startsWith(QStringLiteral("1.")));
    EXPECT_EQ(w.ComboPlay()->count(), 22);
    EXPECT_EQ(w.menus().entry(QStringLiteral("CM_MENU"), 0)->text(), QStringLiteral("&File  "));
    EXPECT_FALSE(w.menus().isVisible(QStringLiteral("CM_MENU"), 5));
    EXPECT_FALSE(variant().Sys_CaptionHead.isEmpty());
    EXPECT_EQ(w.windowTitle(), variant().Sys_CaptionHead + layout().Sys_FileName);
    EXPECT_TRUE(layout().Sys_FileName.endsWith(QStringLiteral("Noname.zpp")));
    EXPECT_EQ(w.SSpPageNo()->text(), QString::number(layout().Screen_CurPage[1]) + QLatin1Char('/') +
                                         QString::number(layout().Screen_PageCount(1)));
    EXPECT_FALSE(w.Form_Play(1)->isHidden());
    w.hide();
}

} // namespace

namespace {

// The language menu switches through the language library and re-captions
// the window; the marks follow the language.
TEST(MdiLanguage, LanguageMenuRecaptionsTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    path::setAppPath(dir.path());
    // A library holding the program's own texts.
    QByteArray lib;
    const QDir texts(QStringLiteral(":/qm/texts"));
    for (const QString &name : texts.entryList({QStringLiteral("texts-*.tsv")}, QDir::Files, QDir::Name)) {
        QFile f(texts.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lib += f.readAll();
    }
    ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("qmnet/qmplay.lang")), lib));
    sys().Sys_WorkMode = 1;
    lang().Sys_Lang[0] = 1033;
    lang().Sys_LangNo = 1;

    QM__MDI w;
    w.Hooks_Install();
    w.StatusBarList_Info();
    Menus &m = w.menus();
    m.setChecked(QStringLiteral("I_HELP_Language"), 1, true);
    sys().Sys_Started = -1;

    w.I_HELP_Language_Click(2);
    EXPECT_EQ(m.entry(QStringLiteral("I_FILE"), 0)->text(), QStringLiteral("新建(&N)"));
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_HELP_Language"), 2));
    EXPECT_FALSE(m.isChecked(QStringLiteral("I_HELP_Language"), 1));
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_EDIT_Show"), 0)); // turned over and back
    EXPECT_EQ(w.windowTitle(), variant().Sys_CaptionHead + layout().Sys_FileName);
    EXPECT_TRUE(variant().Sys_CaptionHead.contains(QStringLiteral("多媒体显示系统")));

    w.I_HELP_Language_Click(1);
    EXPECT_EQ(m.entry(QStringLiteral("I_FILE"), 0)->text(), QStringLiteral("&New"));
    EXPECT_TRUE(m.isChecked(QStringLiteral("I_HELP_Language"), 1));
    EXPECT_FALSE(m.isChecked(QStringLiteral("I_HELP_Language"), 2));
}

} // namespace
