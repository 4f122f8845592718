// The batch apply window in the main window, driven as the operator does:
// opened from the edit menu, a tab chosen and boxes ticked with the mouse, a
// scope button and Undo pressed on its tool bar, closed and opened again from
// the window list menu, and closed by the main window before an item is added.
#include "editor/tree/apply.h"
#include "editor/tree/apply_install.h"
#include "editor/tree/tests/apply_fixture.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

class ApplyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys().Sys_WorkMode = 1;
        lang().Sys_LangNo = 1;
        lang().Sys_LangKey = u8("01");
        mainwin::ScreenRecord &r = mainwin::cfg().Screen_Rec[1];
        r.Name = u8("A");
        r.Width = 640;
        r.Height = 480;
        mdi = std::make_unique<QM__MDI>();
        mdi->Hooks_Install();
        mdi->StatusBarList_Info();
        mdi->I_SYS_Use_Click(3);
        mdi->resize(1000, 700);
        mdi->show();
        Apply_Install(*mdi);
        mainwin::fileHooks().Message = [this](const QString &t, const QString &title, int32_t) {
            messages.push_back(t + u8("|") + title);
        };
        msgBox().show = [this](const QString &t, const QString &, int32_t) { messages.push_back(t); };
        mainwin::fileHooks().Ask = [this](const mainwin::Question &) {
            ++asked;
            return mainwin::Answer::Yes;
        };
        applyLayout();
    }
    void TearDown() override { mdi.reset(); }

    QM_Opt_Apply *dialog() const { return apply().window; }
    void press(QM_Opt_Apply *d, int button)
    {
        QWidget *b = d->ToolbarPlay()->widgetForAction(d->ToolbarPlay_Button(button));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void chooseTab(QM_Opt_Apply *d, int tab)
    {
        QTabBar *bar = d->SSTabPage()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    static void tickBox(QCheckBox *b)
    {
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    const PageRecord &page(int p) const { return layout().Page_Rec(p, 1); }

    std::unique_ptr<QM__MDI> mdi;
    std::vector<QString> messages;
    int asked = 0;
};

TEST_F(ApplyWindowTest, OperatorCopiesAnAnimationToThePageAndUndoesIt)
{
    EXPECT_EQ(dialog(), nullptr); // made on first use
    mdi->menus().click(u8("I_EDIT"), 11);
    QM_Opt_Apply *d = dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    EXPECT_EQ(d->parentWidget(), mdi.get());
    EXPECT_EQ(mainwin::view().Apply_Shown, 1);
    EXPECT_EQ(d->windowTitle(), u8("Apply Function"));
    EXPECT_GE(d->width(), 265);
    EXPECT_GE(d->height(), 187);
    // The stacked arrangement opens it on the windows tab.
    EXPECT_EQ(d->SSTabPage()->currentIndex(), 1);
    EXPECT_EQ(d->SSTabPage()->tabText(2), u8("file moving"));
    EXPECT_EQ(d->ToolbarPlay_Button(1)->toolTip(), u8("apply to all pages, windows, files"));
    EXPECT_TRUE(d->ToolbarPlay_Button(2)->isEnabled());
    EXPECT_FALSE(d->ToolbarPlay_Button(3)->isEnabled());
    EXPECT_FALSE(d->ToolbarPlay_Button(5)->isEnabled());

    // The animation tab: play count and pixels, then "Page".
    chooseTab(d, 2);
    EXPECT_EQ(d->SSTabPage()->currentIndex(), 2);
    EXPECT_TRUE(d->ToolbarPlay_Button(3)->isEnabled());
    tickBox(d->CheckNo(2, 5));
    tickBox(d->CheckNo(2, 4));
    EXPECT_TRUE(apply().Checked[2][5]);
    EXPECT_TRUE(apply().Checked[2][4]);
    EXPECT_EQ(d->CheckNo(2, 5)->text(), u8("times"));

    const QString plain = page(2).FileMove(itemSlot(1, 0));
    press(d, 2);
    const QString picture = page(2).FileMove(itemSlot(1, 0)); // kind 03, same group as the text item
    EXPECT_EQ(columns(picture, 27, 4), u8("0150"));
    EXPECT_EQ(columns(picture, 32, 4), u8("0005"));
    EXPECT_EQ(columns(picture, 1, 26), columns(plain, 1, 26));
    EXPECT_EQ(columns(page(2).FileMove(itemSlot(2, 0)), 32, 4), u8("0002")); // the video item keeps its own
    EXPECT_EQ(columns(page(2).FileMove(itemSlot(2, 1)), 32, 4), u8("0005")); // window 1's text item
    EXPECT_EQ(columns(page(1).FileMove(0), 32, 4), u8("0001"));              // another page
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_TRUE(d->ToolbarPlay_Button(5)->isEnabled());
    EXPECT_EQ(asked, 0);

    // Kept for the record of the run.
    const QString shots = u8(QM_APPLY_SHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(d->grab().save(shots + u8("/apply_dialog.png")));

    // Undo: the page as loaded; again: before the apply; again: after it.
    press(d, 5);
    EXPECT_EQ(page(2).FileMove(itemSlot(1, 0)), plain);
    press(d, 5);
    EXPECT_EQ(page(2).FileMove(itemSlot(1, 0)), plain);
    press(d, 5);
    EXPECT_EQ(page(2).FileMove(itemSlot(1, 0)), picture);
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();

    // The close box hides it; the window list menu shows it again with the
    // boxes as they were and Undo disabled no more.
    d->close();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mainwin::view().Apply_Shown, 0);
    mdi->menus().click(u8("I_WIN_LIST"), 6);
    EXPECT_EQ(dialog(), d);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(mainwin::view().Apply_Shown, 1);
    EXPECT_EQ(apply().Apply_SavedPos, 0);
    chooseTab(d, 2);
    EXPECT_TRUE(d->CheckNo(2, 5)->isChecked());
    EXPECT_TRUE(d->ToolbarPlay_Button(5)->isEnabled());

    // An item added from the item tool bar closes it first.
    mdi->ToolbarTools_ButtonClick(1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mainwin::view().Apply_Shown, 0);

    // Esc hides it as the close box does.
    mdi->menus().click(u8("I_EDIT"), 11);
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(mainwin::view().Apply_Shown, 0);
}

} // namespace

namespace {

TEST(ApplyInstallTest, KeepsTheHandlersThatWereThereBefore)
{
    sys().Sys_WorkMode = 1;
    applyLayout();
    auto mdi = std::make_unique<QM__MDI>();
    mdi->StatusBarList_Info();
    std::vector<std::string> later;
    mdi->Command_Later = [&](const char *array, int16_t index) {
        later.push_back(std::string(array) + " " + std::to_string(index));
        return true;
    };
    int closes = 0;
    mainwin::view().Page_Dialogs_Close = [&] { ++closes; };
    Apply_Install(*mdi);

    // Another command still reaches the handler set before; ours does not.
    mdi->menus().click(u8("I_OPT_MODE"), 7);
    EXPECT_EQ(later, std::vector<std::string>{"I_OPT_MODE 7"});
    mdi->menus().click(u8("I_EDIT"), 11);
    EXPECT_EQ(later.size(), 1u);
    ASSERT_NE(apply().window, nullptr);
    EXPECT_EQ(mainwin::view().Apply_Shown, 1);

    // The close requests reach both.
    mainwin::view().Page_Dialogs_Close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(mainwin::view().Apply_Shown, 0);
    EXPECT_FALSE(apply().window->isVisible());
    mdi.reset();
}

} // namespace
