// The frame of the table and database editors without their windows: the
// load of the current item, the tab switch and the layout, with the real
// renderer drawing the grid.
#include "editor/table/tests/win_fixture.h"

#include "editor/table/cmds.h"
#include "tables/dbsource.h"

using namespace qm;
using namespace qm::editor;
using namespace qm::editor::table;
using qm::editor::table::testing::WinFixture;

namespace {

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

class FrameLoad : public WinFixture {};

// SetUp gives the item kind 14 but no table. The load has to build one, store it in the item and
// draw it, which is why this load, unlike the next test's, marks the screen modified.
TEST_F(FrameLoad, ANewTableItemLoadsAsTenRowsAndFourColumns)
{
    item().FileTitle = s("Prices");
    TableWin_LIST_UpDn(GridWin::Table);
    const FrameView &v = frameView(GridWin::Table);
    const TableModel &m = tableModel();
    EXPECT_GE(item().FileText.size(), Table_HeaderWidth);
    EXPECT_EQ(m.Table_Rows, 10);
    EXPECT_EQ(m.Table_Cols, 4);
    EXPECT_EQ(v.LabPic, s("A1"));
    // Current row over row count.
    EXPECT_EQ(v.LabPageNo, s("1/10"));
    EXPECT_EQ(v.caption, s("Table"));
    EXPECT_EQ(v.icon, 16);
    EXPECT_EQ(v.TextWordFile, s("Prices"));
    EXPECT_FALSE(v.tabVisible[Tab_TextSource]);
    EXPECT_FALSE(v.tabVisible[Tab_DbSource]);
    // The new table's first drawing counted its pages.
    EXPECT_EQ(v.SspSum, s("1/") + QString::number(int(textValue(columns(item().FileInfo, 31, 4)))));
    EXPECT_EQ(v.pictureTip, s("background picture"));
    // SetUp left these columns blank, so "0001" can only come from the load.
    EXPECT_EQ(columns(winState(), 1, 4), s("0001"));
    EXPECT_EQ(m.Table_Changed, -1);
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_GE(v.rowPageSize, 1);
    // Both ends of the visible range count: first row 1 and last row 6, say, make a page of 6.
    EXPECT_EQ(v.rowPageSize, m.Table_LastRow - m.Table_FirstRow + 1);
    EXPECT_EQ(modified(), 1); // the new table is stored
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    // Line style 0 and width 0 are marked in the table menu.
    EXPECT_TRUE((marks[{s("IDD_FILE_TABLE_List"), 3}]));
    // The map's operator[] gives false for an entry that was never reported, so a cleared entry
    // and an untouched one count alike.
    EXPECT_FALSE((marks[{s("IDD_FILE_TABLE_List"), 4}]));
    EXPECT_TRUE((marks[{s("IDD_FILE_TABLE_List"), 8}]));
}

TEST_F(FrameLoad, AnItemThatHoldsATableIsLoadedWithoutMarkingAnythingModified)
{
    giveTable("14", 6, 3);
    // Copies taken before the load, to show that it leaves both the text and the formats as they
    // were.
    const QString content = item().FileText, formats = item().FileFont;
    // A row left over from earlier work. The load has to go back to the first cell, which "1/6"
    // and "A1" show.
    tableModel().Table_CurRow = 4;
    TableWin_LIST_UpDn(GridWin::Table);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(item().FileText, content);
    EXPECT_EQ(item().FileFont, formats);
    EXPECT_EQ(frameView(GridWin::Table).LabPageNo, s("1/6"));
    EXPECT_EQ(frameView(GridWin::Table).LabPic, s("A1"));
}

TEST_F(FrameLoad, KindAndDatabaseBoxChooseTheTabs)
{
    struct Case {
        const char *name, *kind;
        bool dbBox;
        const char *caption;
        int16_t icon;
        bool textTab, dbTab;
    } cases[] = {
        {"table", "14", false, "Table", 16, false, false},
        {"table from a database", "14", true, "Table", 16, false, true},
        {"table text", "19", false, "Table Text", 21, true, false},
    };
    for (const Case &c : cases) {
        // Builds the item afresh, so a database flag that the previous case put into the text is
        // gone.
        giveTable(c.kind, 3, 3);
        // Column 30 of the table text holds the database box. "1" there brings up the database tab
        // while the kind stays 14.
        if (c.dbBox)
            setColumns(item().FileText, 30, 1, s("1"));
        TableWin_LIST_UpDn(GridWin::Table);
        const FrameView &v = frameView(GridWin::Table);
        EXPECT_EQ(v.caption, s(c.caption)) << c.name;
        EXPECT_EQ(v.icon, c.icon) << c.name;
        EXPECT_EQ(v.tabVisible[Tab_TextSource], c.textTab) << c.name;
        EXPECT_EQ(v.tabVisible[Tab_DbSource], c.dbTab) << c.name;
    }
}

// The picture text starts with a three-digit count. With "001" the tip is the path behind it, with
// "003" it is the general text followed by 3, and an empty picture text gives the general text
// alone. The page total comes from columns 31 to 34 of the item's info: "0012" reads as 12 and
// four blanks read as 0.
TEST_F(FrameLoad, PictureTipAndPageCountComeFromTheItem)
{
    struct Case {
        const char *name, *pic, *pages, *tip, *sum;
    } cases[] = {
        {"one picture", "001/pics/a.bmp", "0003", "/pics/a.bmp", "1/3"},
        {"three pictures", "003/a.bmp|b.bmp|c.bmp", "0012", "background picture 3", "1/12"},
        {"none, page count never written", "", "    ", "background picture", "1/0"},
    };
    for (const Case &c : cases) {
        giveTable("14", 3, 3);
        item().FilePic = s(c.pic);
        setColumns(item().FileInfo, 31, 4, s(c.pages));
        TableWin_LIST_UpDn(GridWin::Table);
        EXPECT_EQ(frameView(GridWin::Table).pictureTip, s(c.tip)) << c.name;
        EXPECT_EQ(frameView(GridWin::Table).SspSum, s(c.sum)) << c.name;
    }
}

TEST_F(FrameLoad, AnEditorLeavesAnItemOfAnotherKindAlone)
{
    // The language switch reloads every loaded editor whatever is selected.
    struct Case {
        const char *name, *kind;
        GridWin win;
    } cases[] = {
        {"text item, table editor", "01", GridWin::Table},
        {"clock item, database editor", "10", GridWin::Access},
        {"table item, database editor", "14", GridWin::Access},
        {"database item, table editor", "16", GridWin::Table},
    };
    for (const Case &c : cases) {
        setKind(c.kind);
        // A load that took the item for a new table would replace this text and fill the formats.
        item().FileText = s("short");
        item().FileFont.clear();
        // Marks the view as well, so a load that left the item alone but still rewrote the labels
        // is noticed.
        frameView(c.win).LabPic = s("untouched");
        TableWin_LIST_UpDn(c.win);
        EXPECT_EQ(item().FileText, s("short")) << c.name;
        EXPECT_TRUE(item().FileFont.isEmpty()) << c.name;
        EXPECT_EQ(modified(), 0) << c.name;
        EXPECT_EQ(frameView(c.win).LabPic, s("untouched")) << c.name;
        // Turning the item down must leave this at the -1 that SetUp put there, just as a full
        // load does.
        EXPECT_EQ(sys().Sys_Loading, -1) << c.name;
    }
}

TEST_F(FrameLoad, ADatabaseItemLoadsInItsOwnWindowWithItsRecordTotal)
{
    setKind("16");
    dbSource().Db_Rows = 8;
    TableWin_LIST_UpDn(GridWin::Access);
    const FrameView &v = frameView(GridWin::Access);
    EXPECT_GE(item().FileText.size(), Table_HeaderWidth);
    EXPECT_TRUE(v.tabVisible[Tab_AccessSource]);
    EXPECT_FALSE(v.tabVisible[Tab_DbSource]);
    // The label shows one less than Db_Rows, so 8 gives 7. The value is read after the load, so
    // the expectation still fits if the load itself changes Db_Rows.
    EXPECT_EQ(v.LabPageNo, QString::number(dbSource().Db_Rows - 1));
    EXPECT_EQ(v.LabPic, s("A1"));
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(FrameLoad, AFailingStepIsShownAndTheLoadGoesOn)
{
    giveTable("14", 3, 3);
    int inits = 0, moves = 0;
    // One step throws; the counters below show that the other two still run, once each.
    tableEdit().hooks.Source_Load = [](GridWin) { throw std::runtime_error("source broke"); };
    tableEdit().hooks.LIST_UpDn_Init = [&](GridWin) { ++inits; };
    tableEdit().hooks.PicTable_MoveDo = [&](GridWin) { ++moves; };
    TableWin_LIST_UpDn(GridWin::Table);
    // Comparing the whole list proves that the failure is reported once and that nothing else is.
    EXPECT_EQ(errors, QStringList{s("source broke")});
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(tableModel().Table_Changed, -1);
    // The flag is back at -1 although an exception was thrown during the load.
    EXPECT_EQ(sys().Sys_Loading, -1);
}

class FrameTab : public WinFixture {};

// Each of the two tabs points the format bar at another part of the item: the properties tab at
// the start of the formats with target 1, the grid tab at the current cell with target 0. The
// click has to work the positions out again from the item, since the shared model may describe
// another table by then.
TEST_F(FrameTab, TheTabsSetWhatTheFormatBarEdits)
{
    giveTable("14", 5, 4);
    TableWin_LIST_UpDn(GridWin::Table);
    TableModel &m = tableModel();
    GridWinVars &g = gridVars(GridWin::Table);
    int shows = 0;
    // Installed after the load, so that just the two tab clicks are counted.
    tableEdit().hooks.LIST_UpDn_Table = [&](GridWin) { ++shows; };
    m.Table_CurRow = 2;
    m.Table_CurCol = 3;
    m.Table_Cols = 99; // another table was drawn since
    EXPECT_EQ(TableWin_TabClick(GridWin::Table, Tab_Props), Tab_Props);
    EXPECT_EQ(m.Table_EditTarget, 1);
    EXPECT_EQ(g.Cell_FormatPos, 0);
    EXPECT_EQ(g.Cell_TextPos, item().FileText.indexOf(Table_TopMark) + 2);
    EXPECT_EQ(cmdsWin(GridWin::Table).props.textNum[0], s("5"));
    // 4 and not the stale 99: the size is read from the item again.
    EXPECT_EQ(cmdsWin(GridWin::Table).props.textNum[1], s("4"));
    EXPECT_EQ(TableWin_TabClick(GridWin::Table, Tab_Grid), Tab_Grid);
    EXPECT_EQ(m.Table_EditTarget, 0);
    // Row 2, column 3 in a table of 4 columns has 6 cells before it, and 6 * 60 + 120 is 480. With
    // the stale 99 columns it would come to 6180.
    EXPECT_EQ(g.Cell_FormatPos, ((2 - 1) * 4 + 3 - 1) * 60 + 120);
    EXPECT_EQ(g.Cell_TextPos, item().FileText.indexOf(Table_Texts) + 2);
    EXPECT_EQ(shows, 2);
}

// The tab asked for may not suit the item, so the click returns the one that really stands. In
// these cases only the text source tab on a kind 14 item is turned into the grid; the database tab
// stands on such an item even without the database box.
TEST_F(FrameTab, TheTextSourceTabStandsOnlyForTableTexts)
{
    struct Case {
        const char *name, *kind;
        GridWin win;
        int16_t asked, stands;
    } cases[] = {
        {"table: source tab falls back to the grid", "14", GridWin::Table, Tab_TextSource, Tab_Grid},
        {"table text: source tab", "19", GridWin::Table, Tab_TextSource, Tab_TextSource},
        {"table: database tab", "14", GridWin::Table, Tab_DbSource, Tab_DbSource},
        {"database: source tab", "16", GridWin::Access, Tab_AccessSource, Tab_AccessSource},
    };
    for (const Case &c : cases) {
        // A database item needs no table up front, because its load builds the text.
        if (QString::fromLatin1(c.kind) == u"16")
            setKind("16");
        else
            giveTable(c.kind, 3, 3);
        TableWin_LIST_UpDn(c.win);
        EXPECT_EQ(TableWin_TabClick(c.win, c.asked), c.stands) << c.name;
        // The view must hold the same tab that the caller was told.
        EXPECT_EQ(frameView(c.win).tab, c.stands) << c.name;
    }
}

TEST_F(FrameTab, NothingHappensWhileTheWindowLoadsAndTheDatabasePropertiesKeepTheirBoxes)
{
    giveTable("14", 3, 3);
    TableWin_LIST_UpDn(GridWin::Table);
    // The tabs set 1 or 0 here, so a 2 that survives proves that the click wrote nothing.
    tableModel().Table_EditTarget = 2;
    {
        // The scope ends with this block, so the database part below runs with loading over.
        Editor_LoadingScope loading;
        EXPECT_EQ(TableWin_TabClick(GridWin::Table, Tab_Props), Tab_Grid);
    }
    EXPECT_EQ(tableModel().Table_EditTarget, 2);
    setKind("16");
    TableWin_LIST_UpDn(GridWin::Access);
    // For a table the properties tab fills the first two boxes with the rows and columns; for a
    // database item the text already there has to survive.
    cmdsWin(GridWin::Access).props.textNum = {s("a"), s("b"), s("c"), s("d")};
    TableWin_TabClick(GridWin::Access, Tab_Props);
    EXPECT_EQ(cmdsWin(GridWin::Access).props.textNum[0], s("a"));
}

class FrameResize : public WinFixture {};

// The grid frame is 21 pixels narrower than the window's inner width and 119 less than its outer
// height: 431 gives 410 and 340 gives 221. The drawing area is another 19 less each way, 391 x
// 202. An outer height of 230 would leave 111, so there the incoming heights of 150 and 180 stay.
TEST_F(FrameResize, TheGridBoxAndItsBarsFollowTheWindow)
{
    struct Case {
        const char *name;
        GridWin win;
        int outerW, outerH, innerW;
        int picW, picH, tabsW, tabsH, viewW, viewH, nameLeft;
    } cases[] = {
        // 6500 x 5100 twips: 433 x 340 pixels.
        {"start size", GridWin::Table, 433, 340, 431, 410, 221, 426, 251, 391, 202, 306},
        {"database editor", GridWin::Access, 420, 340, 418, 397, 221, 409, 251, 378, 202, 300},
        {"low window keeps the heights", GridWin::Table, 433, 230, 431, 410, 150, 426, 180, 391, 131, 306},
        {"narrow window keeps the name box", GridWin::Table, 400, 340, 398, 377, 221, 393, 251, 358, 202, 300},
    };
    for (const Case &c : cases) {
        ResizeIn in;
        in.outerWidth = c.outerW;
        in.outerHeight = c.outerH;
        in.innerWidth = c.innerW;
        in.tabs = QRect(4, 54, 300, 180);
        in.picOuter = QRect(6, 4, 300, 150);
        in.pageNoWidth = 40;
        in.textWordFileLeft = 300;
        // Placed from the right, the name box goes to 431 - 120 - 5 = 306. Inner widths of 418 and
        // 398 would give 293 and 273, left of the 300 it starts at, so it stays at 300.
        in.textWordFileWidth = 120;
        const ResizeOut o = TableWin_Resize(c.win, in);
        EXPECT_EQ(o.picOuter.width(), c.picW) << c.name;
        EXPECT_EQ(o.picOuter.height(), c.picH) << c.name;
        EXPECT_EQ(o.tabs.width(), c.tabsW) << c.name;
        EXPECT_EQ(o.tabs.height(), c.tabsH) << c.name;
        EXPECT_EQ(tableModel().Table_ViewWidth, c.viewW) << c.name;
        EXPECT_EQ(tableModel().Table_ViewHeight, c.viewH) << c.name;
        EXPECT_EQ(o.textWordFileLeft, c.nameLeft) << c.name;
        // The bars: along the bottom right of the page label, along the right edge.
        EXPECT_EQ(o.hScroll, QRect(40, c.picH - 20, c.picW - 2 - 40, 17)) << c.name;
        EXPECT_EQ(o.pageNo.top(), o.hScroll.top()) << c.name;
        EXPECT_EQ(o.vScroll, QRect(c.picW - 20, 0, 17, c.picH - 2 - 17 + 2)) << c.name;
        // The grid box is 2 pixels narrower than its frame. It is resized in the shared window
        // state and is not part of the returned layout.
        EXPECT_EQ(tableWin().PicTable[size_t(c.win)].width(), c.picW - 2) << c.name;
    }
}

// By the sums of the test above, an inner width of 58 leaves a frame of 37, and 37 - 2 - 40 makes
// the horizontal bar -5 wide. The refusal has to come before the model is written, which the 123
// set below proves.
TEST_F(FrameResize, AWindowTooSmallForTheBarsIsRefusedAndChangesNothing)
{
    ResizeIn in;
    in.outerWidth = 60;
    in.outerHeight = 340;
    in.innerWidth = 58;
    in.picOuter = QRect(6, 4, 300, 150);
    in.pageNoWidth = 40;
    tableModel().Table_ViewWidth = 123;
    EXPECT_THROW(TableWin_Resize(GridWin::Table, in), std::runtime_error);
    EXPECT_EQ(tableModel().Table_ViewWidth, 123);
}

TEST_F(FrameResize, TheGridIsDrawnAtTheNewSize)
{
    // Thirty rows are more than the low window can show. With too few, both heights would end at
    // the same last row and the strict comparison would fail.
    giveTable("14", 30, 3);
    TableWin_LIST_UpDn(GridWin::Table);
    ResizeIn in;
    in.outerWidth = 433;
    in.innerWidth = 431;
    in.picOuter = QRect(6, 4, 300, 150);
    // 260 would give a frame height of 141, so it is held at 150; the 700 used later gives 581.
    in.outerHeight = 260;
    TableWin_Resize(GridWin::Table, in);
    const int16_t lowRows = tableModel().Table_LastRow;
    in.outerHeight = 700;
    TableWin_Resize(GridWin::Table, in);
    EXPECT_GT(tableModel().Table_LastRow, lowRows);
    // The row page size has to follow the redraw and not keep the value from the load.
    EXPECT_EQ(frameView(GridWin::Table).rowPageSize, tableModel().Table_LastRow - tableModel().Table_FirstRow + 1);
}

} // namespace
