// The format bars and the property page driven with QTest: their events
// reach the commands and the item, and they show what the commands changed.
#include "editor/table/tests/cmds_fixture.h"

#include "editor/table/formatbars.h"
#include "editor/table/proppage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace qm;
using namespace qm::editor::table;
using qm::editor::table::testing::CmdsFixture;

namespace {

TEST_F(CmdsFixture, TheBarsSendBoldAndATypedSizeToTheSelectedCell)
{
    // The bars, the selection and the commands share the window key GridWin::Table, so a click on
    // a bar lands in the cell selected here.
    FormatBars bars(GridWin::Table);
    bars.show();
    select(sel, 2, 2, 2, 2);
    // The click goes to the tool button showing the action rather than to the action itself, so
    // the toolbar's own event path is covered.
    QWidget *bold = bars.ToolbarOpt->widgetForAction(bars.optButton(5));
    ASSERT_NE(bold, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_EQ(cell(2, 2, 24, 1), QStringLiteral("1"));
    EXPECT_TRUE(bars.optButton(5)->isChecked());
    QLineEdit *size = bars.ComboWordSize->lineEdit();
    size->clear();
    // A typed size of 0 is not stored as it stands: the cell gets the three digits 012 and the box
    // is rewritten to 12.
    QTest::keyClicks(size, QStringLiteral("0"));
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_EQ(cell(2, 2, 21, 3), QStringLiteral("012"));
    EXPECT_EQ(bars.ComboWordSize->currentText(), QStringLiteral("12"));
    // A list entry chosen: 32 dots are 23 points.
    bars.ComboWordSize->activated(2);
    EXPECT_EQ(cell(2, 2, 21, 3), QStringLiteral("023"));
    // Cell (1, 1) lies outside the selection, so it keeps 012 while (2, 2) goes to 023.
    EXPECT_EQ(cell(1, 1, 21, 3), QStringLiteral("012"));
    QTest::keyClicks(bars.TextWordFile, QStringLiteral("Menu"));
    EXPECT_EQ(item().FileTitle, QStringLiteral("Menu"));
}

TEST_F(CmdsFixture, TheBarsShowAFormatLoadedByTheCommands)
{
    FormatBars bars(GridWin::Table);
    // Three flags are written from column 24 on. The first is 0, so button 5, whose click writes
    // column 24, must come up unchecked.
    setCell(1, 1, 24, QStringLiteral("011"));
    setCell(1, 1, 28, QStringLiteral("0"));
    gridVars(GridWin::Table).Cell_FormatPos = 120;
    LIST_UpDn_Table(GridWin::Table);
    EXPECT_FALSE(bars.optButton(5)->isChecked());
    EXPECT_TRUE(bars.optButton(6)->isChecked());
    EXPECT_TRUE(bars.optButton(8)->isChecked());
    EXPECT_FALSE(bars.optButton(9)->isChecked());
    EXPECT_EQ(bars.ComboWordSize->currentText(), QStringLiteral("16") + QM_ProPlay_Lang_Text(731));
    EXPECT_EQ(bars.nextButton(4) != nullptr, true);
    FormatBars db(GridWin::Access);
    // The database window lacks this button and nextButton answers null, so callers shared by both
    // windows have to check the result.
    EXPECT_EQ(db.nextButton(4), nullptr);
    EXPECT_NE(db.nextButton(6), nullptr);
}

TEST_F(CmdsFixture, TheSizeListHoldsItsEntriesOnceInEitherLanguage)
{
    struct Case {
        int32_t lang;
        int count;
    };
    for (const Case k : {Case{1033, 33}, Case{2052, 49}, Case{1028, 49}}) {
        SCOPED_TRACE(k.lang);
        lang_(k.lang);
        FormatBars bars(GridWin::Table);
        // Filling twice must not append the entries again: with language 1033 the count stays 33
        // instead of growing to 66.
        bars.fillSizes();
        bars.fillSizes();
        EXPECT_EQ(bars.ComboWordSize->count(), k.count);
    }
}

TEST_F(CmdsFixture, ThePropertyPageSetsRowsThroughOk)
{
    PropPage page(GridWin::Table);
    page.show();
    Props_Init(GridWin::Table);
    EXPECT_EQ(page.TextNum[0]->text(), QStringLiteral("10"));
    // Without the selection the typed digits would join the 10 already in the box instead of
    // replacing it.
    page.TextNum[0]->selectAll();
    QTest::keyClicks(page.TextNum[0], QStringLiteral("12"));
    QTest::mouseClick(page.SSCmdOk[1], Qt::LeftButton);
    EXPECT_EQ(rows(), 12);
    EXPECT_EQ(page.TextNum[0]->text(), QStringLiteral("12"));
    // Clearing the top title's show box disables its boxes.
    QTest::mouseClick(page.CheckHead[0], Qt::LeftButton);
    EXPECT_EQ(columns(item().FileText, 20, 1), QStringLiteral("0"));
    EXPECT_FALSE(page.TextHead[0]->isEnabled());
    // The database editor's size boxes only show.
    PropPage db(GridWin::Access);
    EXPECT_FALSE(db.TextNum[0]->isEnabled());
    // These two widgets are null on the database page, so code serving both pages must test them
    // before use.
    EXPECT_EQ(db.CheckNum[3], nullptr);
    EXPECT_EQ(db.SSCmdOk[1], nullptr);
}

} // namespace
