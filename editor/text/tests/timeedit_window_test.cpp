// The clock editor's window opened through the item-editor chooser and driven
// with QTest (offscreen): loading marks nothing, the token menu inserts at the
// caret, the spacing lists commit on Enter and on leaving, the colour buttons
// show their choice, a template imported from the tool bar fills the box, the
// close box hides it at its place, and a language switch re-captions and
// reloads it.
#include "editor/text/tests/timeedit_fixture.h"

#include "editor/text/timeedit_ui.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "screens/itemchooser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

namespace {

using namespace qm;
using namespace qm::editor;
using namespace qm::editor::clock;
using qm::test::u8;

// Runs the tests against the real window. SetUp fills the item and the saved position first, opens
// the window through the chooser, and then resets the marks so that each test counts only its own
// changes.
class ClockWindow : public qm::test::ClockItemTest {
protected:
    void SetUp() override
    {
        ClockItemTest::SetUp();
        LayoutState &lay = layout();
        lay.Page_WinCount(1, 1) = 3;
        lay.Win_FileCount(2, 1, 1) = 2;
        item().FileText = u8("#H:#N\r\n#S");
        item().FileTitle = u8("TIME2");
        // Positions are saved in units of 15 to the pixel: 1500 and 3000 put the window at 100,
        // 200.
        mainwin::cfg().Opt_DialogLeft = 1500;
        mainwin::cfg().Opt_DialogTop = 3000;
        mainwin::view().Cur_FileKindShown.clear();
        itemFrame().hooks.Parent_Window = [this]() -> QWidget * { return &main; };
        QM_Opt_ToolsTime_Install([this](int32_t t) { helps.push_back(t); }, nullptr);
        open();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use ed()
        // without checking for null.
        ASSERT_NE(ed(), nullptr);
        // Whatever opening the window marked is forgotten here. The test of loading therefore
        // calls LIST_UpDn once more, to have a load that happens after this reset.
        unmark();
    }
    static void open()
    {
        mainwin::ConfigState &c = mainwin::cfg();
        screens::Win_Opt_Tools(1, {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
        // Lets the pending show and layout events run, so visibility and position are settled
        // before a test reads them.
        QApplication::processEvents();
    }
    static QM_Opt_ToolsTime *ed()
    {
        return qobject_cast<QM_Opt_ToolsTime *>(ItemFrame_Window(screens::ItemEditor::Time, false));
    }
    // Clicks the button that the tool bar made for the action, not the action itself, so the bar's
    // own handling runs as for a user. widgetForAction gives null for an action that is not on
    // this bar.
    static void clickTool(QToolBar *bar, QAction *a)
    {
        ASSERT_NE(a, nullptr);
        auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    QWidget main;
    std::vector<int32_t> helps;
};

TEST_F(ClockWindow, OpensAtTheSharedPlaceAndLoadsWithoutMarking)
{
    QM_Opt_ToolsTime *w = ed();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(100, 200));
    EXPECT_EQ(mainwin::view().Cur_FileKindShown, u8("10"));
    EXPECT_EQ(w->windowTitle(), u8("Clock"));
    EXPECT_EQ(w->TextWord()->toPlainText(), u8("#H:#N\n#S"));
    EXPECT_EQ(w->TextWordFile()->text(), u8("TIME2"));
    EXPECT_EQ(w->ComboWin(0)->currentIndex(), 1);
    // The item stores 18 points and the list shows dots, at 96 to 72: 18 * 96 / 72 = 24.
    EXPECT_EQ(w->ComboWordSize()->currentText(), u8("24 lattice")); // 18 points
    EXPECT_EQ(w->ComboNo(0)->currentText(), u8("100"));
    EXPECT_TRUE(w->OptNo(2)->isChecked());
    EXPECT_TRUE(w->NoDateBox()->isChecked());
    EXPECT_FALSE(w->FrameWork1()->isVisible());
    EXPECT_FALSE(w->TokenMenu_Entry(7)->isVisible());
    EXPECT_TRUE(w->TokenMenu_Entry(4)->isSeparator());
    // Loads the controls again from the item. Setting their values fires their change handlers,
    // and none of these may store, mark or redraw.
    w->LIST_UpDn();
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
    // The loading flag is back at -1, its idle value. Left at 0, it would keep the handlers from
    // storing what the user enters.
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ClockWindow, TokenMenuReplacesTheSelection)
{
    QM_Opt_ToolsTime *w = ed();
    // Setting the text fires the box's change handler, so abc is already stored in the item before
    // the menu replaces it.
    w->TextWord()->setPlainText(u8("abc"));
    w->TextWord()->selectAll();
    w->TokenMenu_Entry(3)->trigger();
    EXPECT_EQ(w->TextWord()->toPlainText(), u8(" #H:#N:#S "));
    EXPECT_EQ(item().FileText, u8(" #H:#N:#S "));
    // The button itself inserts entry 1 at the caret.
    w->TextWord()->moveCursor(QTextCursor::End);
    // The first token ends with a blank and the second begins with one, so two blanks meet where
    // they join.
    clickTool(w->ToolbarNext(), w->ToolbarNext_Button(7));
    EXPECT_EQ(item().FileText, u8(" #H:#N:#S  #YYY-#M-#D #H:#N:#S #W# "));
    EXPECT_EQ(modified(), 1);
    // Only a lower bound, because the number of redraws depends on how often the text box reports
    // a change for one edit.
    EXPECT_GE(draws, 2);
}

TEST_F(ClockWindow, SpacingCommitsOnEnterAndOnLeaving)
{
    QM_Opt_ToolsTime *w = ed();
    // The spacing panel starts hidden and this button shows it. Key presses have to reach visible
    // boxes.
    clickTool(w->ToolbarNext(), w->ToolbarNext_Button(10));
    ASSERT_TRUE(w->FrameWork1()->isVisible());
    QLineEdit *line = w->ComboMode(0)->lineEdit();
    // Enter without typing stores nothing.
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(modified(), 0);
    // Selecting the old content first makes the typed characters replace it instead of adding to
    // it.
    line->selectAll();
    QTest::keyClicks(line, u8("-3"));
    EXPECT_EQ(font(47, 4), u8("    ")); // typing alone does not store
    QTest::keyClick(line, Qt::Key_Return);
    // The field is four characters wide: the sign comes first and zeros fill the gap, so -3
    // becomes -003.
    EXPECT_EQ(font(47, 4), u8("-003"));
    EXPECT_EQ(modified(), 1);
    // Leaving the character spacing after typing stores it.
    QLineEdit *chars = w->ComboMode(1)->lineEdit();
    chars->selectAll();
    QTest::keyClicks(chars, u8("12"));
    // The event is sent straight to the combo box, so the test does not depend on the offscreen
    // window being active or on where the focus really is.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w->ComboMode(1), &out);
    EXPECT_EQ(font(51, 4), u8("0012"));
    // The panel's own button hides it again.
    QTest::mouseClick(w->SSCmdNo0(), Qt::LeftButton);
    EXPECT_FALSE(w->FrameWork1()->isVisible());
}

TEST_F(ClockWindow, ColourButtonsAndStyleButtons)
{
    QM_Opt_ToolsTime *w = ed();
    // Fills in the colour only and leaves the other values as they were passed in.
    timeEdit().hooks.Color_Pick = [](int32_t &v, int32_t &, int32_t &, int32_t &, int32_t) {
        v = 0x0000FF;
        return true;
    };
    // Button 5 writes at 32 + 8 * 5 = 72, eight characters wide. The button also keeps the colour
    // in its colourValue property.
    QTest::mouseClick(w->SSCmdColor(5), Qt::LeftButton);
    EXPECT_EQ(info(72, 8), u8("FF      "));
    EXPECT_EQ(w->SSCmdColor(5)->property("colourValue").toInt(), 0xFF);
    clickTool(w->ToolbarOpt(), w->ToolbarOpt_Button(6));
    EXPECT_EQ(font(25, 1), u8("1"));
    clickTool(w->ToolbarOpt(), w->ToolbarOpt_Button(8));
    EXPECT_EQ(font(45, 1), u8("0"));
    // The alignment buttons exclude each other, so setting left must release centre.
    EXPECT_TRUE(w->ToolbarOpt_Button(8)->isChecked());
    EXPECT_FALSE(w->ToolbarOpt_Button(9)->isChecked());
    // The same button switches between 1 and 0, so the second click has to start from the stored
    // state.
    clickTool(w->ToolbarNext(), w->ToolbarNext_Button(4));
    EXPECT_EQ(font(44, 1), u8("1"));
    clickTool(w->ToolbarNext(), w->ToolbarNext_Button(4));
    EXPECT_EQ(font(44, 1), u8("0"));
    // Help shows the help window and writes nothing.
    unmark();
    clickTool(w->ToolbarOpt(), w->ToolbarOpt_Button(12));
    EXPECT_EQ(helps, std::vector<int32_t>{10013});
    EXPECT_EQ(modified(), 0);
}

TEST_F(ClockWindow, ImportFromTheToolBarFillsTheBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u8("t.txt"));
    {
        // The inner block closes the file, which flushes the bytes before the import opens it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#YYY\r\n#M\r\n");
    }
    timeEdit().hooks.File_Dialog = [&](bool, const QString &, const QString &, const QString &,
                                       const QString &) -> std::optional<QString> { return file; };
    QM_Opt_ToolsTime *w = ed();
    clickTool(w->ToolbarOpt(), w->ToolbarOpt_Button(2));
    // The import stores the text first and the box is filled from it afterwards. The box holds
    // bare LF breaks while the item keeps CR LF.
    EXPECT_EQ(item().FileText, u8("#YYY\r\n#M\r\n"));
    EXPECT_EQ(item().FilePath, file);
    EXPECT_EQ(w->TextWord()->toPlainText(), u8("#YYY\n#M\n"));
    EXPECT_EQ(item().FileText, u8("#YYY\r\n#M\r\n")); // the box's reload stores nothing else
    // A failing import shows its error and keeps the template.
    timeEdit().hooks.File_Dialog = [&](bool, const QString &, const QString &, const QString &,
                                       const QString &) -> std::optional<QString> {
        return dir.filePath(u8("missing.txt"));
    };
    // OpenFile_Do throws for a missing file, but the window has to turn that into an entry in
    // errors. An exception must not leave through Qt's event handling.
    clickTool(w->ToolbarOpt(), w->ToolbarOpt_Button(2));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(u8("missing.txt")));
    EXPECT_EQ(item().FileText, u8("#YYY\r\n#M\r\n"));
    EXPECT_EQ(item().FilePath, file);
}

TEST_F(ClockWindow, CloseBoxHidesAtItsPlace)
{
    QM_Opt_ToolsTime *w = ed();
    // The move is processed before the close, so the position saved is the new one: 150 * 15 =
    // 2250 and 250 * 15 = 3750.
    w->move(150, 250);
    QApplication::processEvents();
    w->close();
    QApplication::processEvents();
    // Closing must hide the window, not delete it. This check comes before w is used again, since
    // w would otherwise point to a destroyed object.
    ASSERT_EQ(ed(), w);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(mainwin::view().Cur_FileKindShown.isEmpty());
    EXPECT_EQ(mainwin::cfg().Opt_DialogLeft, 2250);
    EXPECT_EQ(mainwin::cfg().Opt_DialogTop, 3750);
}

TEST_F(ClockWindow, LanguageSwitchRecaptionsAndReloads)
{
    lang().Sys_Lang[0] = 2052;
    // The index counts from 0, so this writes columns 21 to 23, the font size. 011 is the size
    // that has a name of its own in the Chinese list.
    item().FileFont.replace(20, 3, u8("011"));
    // Finds the window's entry by name and calls its two steps as a language switch does: captions
    // first, then the reload. Without a matching entry nothing runs and the title check below
    // fails.
    for (const LangWindow &lw : lang().windows) {
        if (lw.name != u8("QM_Opt_ToolsTime"))
            continue;
        // Zero means loading. The caption step must leave it at zero, since setting it to -1 would
        // wake the handlers of windows not yet reloaded.
        sys().Sys_Loading = 0;
        lw.StatusBarList_Info();
        EXPECT_EQ(sys().Sys_Loading, 0); // the switch still holds the other windows' handlers off
        lw.LIST_UpDn();
        sys().Sys_Loading = -1;
    }
    QM_Opt_ToolsTime *w = ed();
    EXPECT_EQ(w->windowTitle(), u8("时钟"));
    // The size list has to be emptied before it is filled again. Adding the Chinese entries to the
    // English ones would give a higher count.
    EXPECT_EQ(w->ComboWordSize()->count(), 49);
    EXPECT_EQ(w->ComboWordSize()->currentText(), QM_ProPlay_Lang_Text(742)); // 五号
    EXPECT_EQ(w->ComboWin(1)->itemText(1), u8("时钟1"));
    EXPECT_EQ(w->TokenMenu_Entry(1)->text(), u8("时钟格式"));
    EXPECT_EQ(modified(), 0);
}

} // namespace
