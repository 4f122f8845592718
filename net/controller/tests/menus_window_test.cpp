// The controller window's menus and tool bars on the real window: the
// arrays exist under their names and a click runs its command.
#include "net/controller/ctlstate.h"
#include "net/controller/menus.h"
#include "net/controller/menus_ui.h"
#include "net/controller/netwin.h"
#include "net/controller/panels.h"
#include "net/controller/trees.h"
#include "net/link/grouplist.h"
#include "net/link/grouplist_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/menus.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qm::netctl;
namespace net = qm::net;

namespace {

// Builds the real controller window and swaps its command hooks for lambdas that append a word to
// calls, so a test can read back which commands ran and in what order. The lambdas capture this,
// so an instance has to stay where it was constructed.
struct Window {
    std::unique_ptr<QM_ZNet> w;
    QStringList calls;
    Window()
    {
        qm::sys().Sys_Loading = -1;
        qm::layout().Screen_Count = 2;
        w = std::make_unique<QM_ZNet>();
        NetMenuHooks &h = netMenuHooks();
        h.Groups_Show = [this] { calls << "groups"; };
        h.Config_Show = [this] { calls << "config"; };
        h.Link_Stop = [this] { calls << "linkstop"; };
        h.Screens_Place = [this] { calls << "place"; };
        // The screen number goes into the record, so a command that names the wrong screen fails
        // the comparison too.
        h.Screen_Show = [this](int16_t s) { calls << QStringLiteral("show %1").arg(s); };
        h.Help_Info = [this](int32_t t) { calls << QStringLiteral("help %1").arg(t); };
        // Keeps the text handed over and drops the number; entry 1 of I_HELP, for one, is recorded
        // as IDD_QM_About.
        h.NotYet = [this](const char *a, int16_t) { calls << QString::fromLatin1(a); };
    }
};

} // namespace

TEST(NetMenusWindow, TheMenusExistAndAClickRunsItsCommand)
{
    Window t;
    QM_ZNet &w = *t.w;
    // Seven titles on the menu bar, only the distribution tab's menu among the tab menus.
    for (int i = 0; i <= 6; ++i) {
        // Found by object name beneath the menu bar. A missing menu gives null, and the ASSERT
        // ends the test before the pointer is used.
        QMenu *m = w.menuBar()->findChild<QMenu *>(QStringLiteral("CM_MENU_%1").arg(i));
        ASSERT_NE(m, nullptr) << i;
        EXPECT_FALSE(m->title().isEmpty()) << i;
        // With tab 0 open, titles 0, 1, 2 and 6 show while 3, 4 and 5 exist but stay hidden.
        // Further down, tab 1 shows menu 3 and tab 3 shows menu 5, so a tab's menu is its number
        // plus 2.
        EXPECT_EQ(m->menuAction()->isVisible(), i <= 2 || i == 6) << i;
    }
    EXPECT_EQ(NetMenu_Menu("CM_MENU_6")->title(), QM_ProPlay_Lang_Text(105));
    // Every entry of the tree has its action, named after its array and number.
    for (const NetMenuEntry &e : NetMenu_Tree()) {
        // CM_MENU entries are the titles themselves, checked above as menus, so they are not
        // looked up as actions here.
        if (QLatin1String(e.array) == QLatin1String("CM_MENU"))
            continue;
        QAction *a = NetMenu_Action(QString::fromLatin1(e.array), e.index);
        ASSERT_NE(a, nullptr) << e.array << " " << e.index;
        EXPECT_EQ(a->objectName(), QStringLiteral("%1_%2").arg(e.array).arg(e.index));
        // An entry whose text number is 0 or less may have an empty label; its name is still
        // checked.
        if (e.text > 0) {
            EXPECT_FALSE(a->text().isEmpty()) << e.array << " " << e.index;
        }
    }
    EXPECT_EQ(NetMenu_Action("IDD_LOOK_Show_Win", 1)->text(), QStringLiteral("  4") + QM_ProPlay_Lang_Text(2910));
    EXPECT_EQ(w.ToolbarMenu_Button[4]->toolTip(), QM_ProPlay_Lang_Text(2716));
    // The main tool bar's buttons show pictures of their own, never their
    // numbers; each keeps its tool tip.
    EXPECT_EQ(w.ToolbarMenu->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // Button numbers start at 1, so element 0 is left out. Separators share the numbering and have
    // no picture or tool tip to check.
    for (int b = 1; b <= 19; ++b) {
        QAction *a = w.ToolbarMenu_Button[size_t(b)];
        if (a->isSeparator())
            continue;
        EXPECT_FALSE(a->icon().isNull()) << "button " << b;
        EXPECT_FALSE(a->toolTip().isEmpty()) << "button " << b;
        EXPECT_NE(a->text(), QString::number(b)) << "button " << b;
    }
    EXPECT_EQ(w.ToolbarLook_Button[11]->text(), QM_ProPlay_Lang_Text(2796));

    // The edit menu's entry changes the tab, which shows the tab's menu.
    NetMenu_Action("IDD_EDIT", 1)->trigger();
    // The tab widget and the controller's own Net_Tab must move together, so both are compared
    // after the click.
    EXPECT_EQ(w.SSTabMode->currentIndex(), 1);
    EXPECT_EQ(netCtl().Net_Tab, 1);
    EXPECT_FALSE(NetMenu_Menu("CM_MENU_2")->menuAction()->isVisible());
    EXPECT_TRUE(NetMenu_Menu("CM_MENU_3")->menuAction()->isVisible());
    // The log tab from the tool bar although its edit entry is hidden.
    w.ToolbarMenu_Button[16]->trigger();
    EXPECT_EQ(w.SSTabMode->currentIndex(), 3);
    EXPECT_FALSE(w.ToolbarMenu_Button[1]->isEnabled());
    EXPECT_TRUE(NetMenu_Menu("CM_MENU_5")->menuAction()->isVisible());

    // A scale entry: one mark, the scale in force, the windows placed anew.
    t.calls.clear();
    NetMenu_Action("IDD_EDIT_Play_Scale", 2)->trigger();
    EXPECT_FLOAT_EQ(qm::sys().Play_Zoom, 0.65f);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(NetMenu_Action("IDD_EDIT_Play_Scale", i)->isChecked(), i == 2) << i;
    // Comparing the whole list checks the order, placing before showing, and also that no other
    // recorded command ran.
    EXPECT_EQ(t.calls, QStringList({"place", QStringLiteral("show %1").arg(qm::layout().Cur_Screen)}));

    // The team button behind the password: refused nothing, accepted the dialog.
    t.calls.clear();
    int16_t answer = 0;
    // The lambda reads answer by reference, so changing the variable later changes the reply
    // without setting the hook again.
    qm::msgBox().PassUser_Ask = [&](int16_t, int16_t) { return answer; };
    w.ToolbarMenu_Button[4]->trigger();
    EXPECT_TRUE(t.calls.isEmpty());
    answer = 1;
    w.ToolbarMenu_Button[4]->trigger();
    NetMenu_Action("IDD_WORK", 2)->trigger();
    NetMenu_Action("I_HELP", 0)->trigger();
    NetMenu_Action("I_HELP", 1)->trigger();
    w.ToolbarNet_Button[18]->trigger();
    w.ToolbarLook_Button[13]->trigger();
    // The accepted team button gives linkstop and groups, and IDD_WORK entry 2 gives linkstop and
    // config: the link is stopped before either dialog. The two help entries and the last two
    // buttons add one record each, which makes eight.
    EXPECT_EQ(t.calls, QStringList({"linkstop", "groups", "linkstop", "config", "help 10043", "IDD_QM_About",
                                    "help 10044", "help 10045"}));

    // The remote-control tool bar's arrows.
    for (int b : {3, 7, 11}) {
        // The tool bar creates the button widget for an action itself, so it has to be asked for
        // it; the cast gives null if the action has no QToolButton.
        auto *button = qobject_cast<QToolButton *>(w.ToolbarLook->widgetForAction(w.ToolbarLook_Button[size_t(b)]));
        ASSERT_NE(button, nullptr) << b;
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup) << b;
    }
}

TEST(NetMenusWindow, RightPressesPopUpTheirMenusAndCopyTakesTheBox)
{
    Window t;
    QM_ZNet &w = *t.w;
    w.show();
    // Visibility is tested below, and a child widget does not count as visible until its window is
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SSTabMode->setCurrentIndex(0);
    // A scroll area receives mouse events on its viewport, so the press is sent there and not to
    // the grid itself.
    QWidget *grid = w.GridNet->viewport();
    QTest::mousePress(grid, Qt::RightButton, {}, QPoint(5, 5));
    QMenu *m = NetMenu_Menu("IDD_NET_Play");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    // The first round of the loop uses this same menu and expects it hidden after a left press, so
    // it must not be left open.
    m->close();
    // The information box, the monitoring picture and player list 1 (which
    // becomes where choose all/none acts); a left press pops up nothing.
    struct Pop {
        QWidget *on;
        const char *menu;
    };
    for (const Pop &p : {Pop{w.TextNet->viewport(), "IDD_NET_Play"}, Pop{w.PicLook, "IDD_LOOK_Show"},
                         Pop{w.NetList_1->viewport(), "IDD_EDIT_Page"}}) {
        // A widget on a tab that is not current is hidden, so the tab is switched first: 0 for the
        // information box, 1 for the other two. Wrapping the name in std::string compares the
        // characters, not the pointers.
        if (!p.on->isVisible())
            w.SSTabMode->setCurrentIndex(p.menu == std::string("IDD_NET_Play") ? 0 : 1);
        // The left press comes first, while the menu is still closed; after the right press this
        // check would prove nothing.
        QTest::mousePress(p.on, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(NetMenu_Menu(p.menu)->isVisible()) << p.menu;
        QTest::mousePress(p.on, Qt::RightButton, {}, QPoint(3, 3));
        EXPECT_TRUE(NetMenu_Menu(p.menu)->isVisible()) << p.menu;
        NetMenu_Menu(p.menu)->close();
    }
    // Player list 1 is the last row of the table, so its right press is the one that decides this
    // value.
    EXPECT_EQ(trees().Net_ListSource, 1);

    w.TextNet->setPlainText(QStringLiteral("line one\nline two"));
    // Nothing is selected in the box, so entry 4 has to take the whole text, line break included.
    NetMenu_Action("IDD_NET_Play", 4)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line one\nline two"));
    NetMenu_Action("IDD_NET_Play", 3)->trigger();
    EXPECT_TRUE(w.TextNet->toPlainText().isEmpty());
    // Copying the emptied box must empty the clipboard as well, not leave the earlier two lines in
    // it.
    NetMenu_Action("IDD_NET_Play", 4)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST(NetMenusWindow, TheRemoteToolBarsArrowsOpenTheirMenusAtTheirPlaces)
{
    Window t;
    QM_ZNet &w = *t.w;
    // Qt shifts a popup that would run off the screen, and the exact position is compared below,
    // so the window goes to the top left corner to leave room.
    w.move(0, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.SSTabMode->setCurrentIndex(1);
    struct Case {
        int button;
        const char *menu;
        // Measured from the tool bar's own top left corner, not from the button or the screen.
        QPoint offset;
    };
    for (const Case &c : {Case{3, "IDD_LOOK_Show", {60, 63}}, Case{7, "IDD_LOOK_Play", {176, 63}},
                          Case{11, "IDD_LOOK_Work", {290, 63}}}) {
        auto *button =
            qobject_cast<QToolButton *>(w.ToolbarLook->widgetForAction(w.ToolbarLook_Button[size_t(c.button)]));
        ASSERT_NE(button, nullptr) << c.button;
        button->showMenu(); // returns once the arrow's own menu gave way
        QMenu *m = NetMenu_Menu(c.menu);
        ASSERT_NE(m, nullptr) << c.menu;
        EXPECT_TRUE(m->isVisible()) << c.menu;
        // For button 7 the menu's corner must lie 176 to the right of the tool bar's corner and 63
        // below it, converted to screen coordinates.
        EXPECT_EQ(m->pos(), w.ToolbarLook->mapToGlobal(c.offset)) << c.menu;
        m->close();
    }
}

TEST(NetMenusWindow, TheLanguageEntrySwitchesAndTicksTheNewLanguage)
{
    Window t;
    // A language library with the help menu's title in each language.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile lib(dir.filePath(QStringLiteral("qmplay.lang")));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    // One line per text: the number, then the languages in order, parted by tabs. The Chinese
    // titles are written as UTF-8 bytes; each escape ends where the next character is not a hex
    // digit, as at the bracket.
    lib.write("105\t&Help\t\xe5\xb8\xae\xe5\x8a\xa9(&H)\t\xe5\xb9\xab\xe5\x8a\xa9(&H)\n");
    // Closing flushes the line to disk, so it is there when the library is read by name.
    lib.close();
    qm::lang().Sys_NetDll = lib.fileName();
    qm::lang().Sys_IniPlay = dir.filePath(QStringLiteral("qmplay.ini"));
    qm::sys().Sys_Started = -1;
    // Window sets no recorder for this hook; here it is tied to the real language switch, so that
    // a click changes the texts.
    netMenuHooks().Language_Set = [](int16_t n) { QM_ProPlay_Lang_Set(n); };
    // Starts from language 1, so that the later choice of 2 is a real change and the tick has to
    // move.
    QM_ProPlay_Lang_Set(1);
    EXPECT_EQ(NetMenu_Menu("CM_MENU_6")->title(), QStringLiteral("&Help"));
    EXPECT_TRUE(NetMenu_Action("I_HELP_Language", 1)->isChecked());
    NetMenu_Action("I_HELP_Language", 2)->trigger();
    EXPECT_EQ(qm::lang().Sys_LangNo, 2);
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(NetMenu_Action("I_HELP_Language", i)->isChecked(), i == 2) << i;
    EXPECT_EQ(NetMenu_Menu("CM_MENU_6")->title(), QString::fromUtf8("\xe5\xb8\xae\xe5\x8a\xa9(&H)"));
}

TEST(NetMenusWindow, TheTeamButtonOpensTheRealGroupsDialogAfterThePassword)
{
    // The window is built without the Window helper, whose Groups_Show recorder would note the
    // call and open no dialog.
    qm::sys().Sys_Loading = -1;
    QM_ZNet w;
    // Reports success without writing, so the dialog can close and no group list is saved.
    net::groupList().hooks.Save = [](const QString &) { return true; };
    int asked = 0;
    qm::msgBox().PassUser_Ask = [&](int16_t, int16_t) -> int16_t {
        ++asked;
        return 1;
    };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    bool seen = false;
    // The modal dialog holds up trigger() until it closes, so the code that closes it has to be
    // queued beforehand and runs from the dialog's own event loop.
    QTimer::singleShot(0, qApp, [&] {
        QWidget *d = nullptr;
        // Looks up to 100 times with 50 ms between, about 5 seconds, since the dialog may not be
        // up yet. Another modal widget makes the cast null and the search goes on.
        for (int i = 0; i < 100 && !d; ++i) {
            d = dynamic_cast<net::QM_ZNetList *>(QApplication::activeModalWidget());
            if (!d)
                QTest::qWait(50);
        }
        seen = d != nullptr;
        // Without this close the dialog would stay open and trigger() would not return.
        if (d)
            d->close();
    });
    w.ToolbarMenu_Button[4]->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(seen);
}

TEST(NetMenusWindow, StatusPanelsAndTheClockLabel)
{
    Window t;
    QM_ZNet &w = *t.w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    qm::msgBox().PassUser_Ask = [](int16_t, int16_t) -> int16_t { return 1; };
    QTest::mouseClick(w.StatusBarList_Panel[1], Qt::LeftButton);
    QTest::mouseClick(w.StatusBarList_Panel[2], Qt::LeftButton);
    QTest::mouseClick(w.StatusBarList_Panel[3], Qt::LeftButton);
    QTest::mouseClick(w.StatusBarList_Panel[3], Qt::RightButton);
    // Four clicks leave three records, so not every click reaches a hook. The right press on panel
    // 3 is part of the sequence the list has to match.
    EXPECT_EQ(t.calls, QStringList({"linkstop", "groups", "IDD_QM_About"}));

    // The clock label starts the set date and time tool as an argument list.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.filePath(QStringLiteral("qmplay.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The value is split at blanks except inside quotes, so the quoted part, with its blanks and
    // semicolon, stays one argument.
    ini.write("[Linux]\nDateTimeTool=/opt/clock tool \"--page=time; rm -rf /\"\n");
    ini.close();
    qm::lang().Sys_IniPlay = ini.fileName();
    QStringList started;
    // Takes the place of the real start: program and arguments are noted, no process runs, and 1
    // is returned to the caller.
    qm::mainwin::menuHooks().Program_Start = [&](const QString &program, const QStringList &args) -> int64_t {
        started << program << args;
        return 1;
    };
    QTest::mouseClick(w.LabTime, Qt::LeftButton);
    // The first word becomes the program, the second an argument, and the quoted text a third item
    // without its quotes; no shell interprets the semicolon.
    EXPECT_EQ(started, QStringList({"/opt/clock", "tool", "--page=time; rm -rf /"}));
}
