// Table items drawn into their window: row pages in play and on the canvas,
// fixed rows, hidden names, blocks side by side, merged blocks across a page
// break, cut texts, lines and diagonals, the body geometry handed to the
// play engine, the editor's grid, the first draw of an item without a table,
// table-text placeholders and tables larger than the old 16-bit counts.
#include "render/tests/tabledraw_fixture.h"

#include "tables/tabletext.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <QFontMetrics>

using namespace qm;
using namespace qm::test;

namespace {

TEST_F(TableDrawTest, RowPagesFollowOnePerStay)
{
    struct Case {
        const char *name;
        int fixedRows;
        std::vector<std::vector<int>> pages; // rows shown from the top, page by page
    };
    const Case cases[] = {
        {"twelve rows, five fit", 0, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 0, 0, 0}}},
        {"one fixed row", 1, {{1, 2, 3, 4, 5}, {1, 6, 7, 8, 9}, {1, 10, 11, 12, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableSpec t;
        t.fixedRows = c.fixedRows;
        setTable(t);
        const std::vector<QImage> shown = playPages(5);
        ASSERT_EQ(shown.size(), c.pages.size());
        for (size_t p = 0; p < shown.size(); ++p)
            EXPECT_EQ(rowsShown(shown[p], 0, 0, 5), c.pages[p]) << "page " << p + 1;
        EXPECT_EQ(play().Win_FileState, 3);
        // The canvas records the page count.
        screenTables().Screen_Playing.at(1) = 0;
        canvas();
        EXPECT_EQ(infoNumber(31), 3);
        EXPECT_EQ(infoNumber(35), 1);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(TableDrawTest, PagesOnTheCanvasAndBeyondTheLast)
{
    TableSpec t;
    setTable(t);
    EXPECT_EQ(rowsShown(canvas(2), 0, 0, 5), (std::vector<int>{6, 7, 8, 9, 10}));
    // A page beyond the last shows the last one; in play it is the last part.
    EXPECT_EQ(rowsShown(canvas(9), 0, 0, 5), (std::vector<int>{11, 12, 0, 0, 0}));
    screenTables().Screen_Playing.at(1) = 1;
    play().Win_FileState = 1;
    setColumns(winState(), 1, 4, QStringLiteral("0009"));
    int16_t mode = 1;
    QM_Program_Item_Table(1, 1, 1, 0, 0, mode);
    EXPECT_EQ(play().Win_FileState, 3);
    // Rows that all fit: one page, the first play draw is the last part.
    t.rows = 4;
    setTable(t);
    EXPECT_EQ(playPages(3).size(), 1u);
    EXPECT_EQ(play().Win_FileState, 3);
}

TEST_F(TableDrawTest, TitlesAndHiddenNamesPlaceTheGrid)
{
    struct Case {
        const char *name;
        bool top, left, hide, preview;
        int firstRowY, gridX; // where row 2 (the first body row) starts, where the cells start
        int firstShown;
    };
    const Case cases[] = {
        {"no titles", false, false, false, false, 20, 0, 1},
        {"top title", true, false, false, false, 50, 0, 1},
        {"left title", false, true, false, false, 20, 30, 1},
        {"hidden names", false, false, true, false, 0, 0, 2},
        {"hidden names in the editor's grid", false, false, true, true, 42, 30, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableSpec t;
        t.fixedRows = 1;
        t.top = c.top;
        t.left = c.left;
        t.hideNames = c.hide;
        setTable(t);
        QImage img;
        if (c.preview) {
            tableModel().Table_ViewWidth = 200;
            tableModel().Table_ViewHeight = 200;
            editorGrid.resize(217, 217);
            int16_t mode = 10;
            QM_Program_Item_Table(1, 1, 1, 0, 0, mode);
            img = editorGrid.image();
        } else {
            img = canvas();
        }
        EXPECT_EQ(rowAt(img, c.gridX + 10, c.firstRowY + 10), 2);
        if (c.firstShown == 1) {
            EXPECT_EQ(rowAt(img, c.gridX + 10, c.firstRowY - 10), 1);
        }
    }
}

TEST_F(TableDrawTest, BlocksSideBySide)
{
    setWindow(500, 100);
    TableSpec t;
    t.cols = 2;
    t.width = 60; // a page of 120 pixels
    t.blocks = true;
    t.gap = 10;
    setTable(t);
    const QImage &img = canvas();
    // (500 + 10) \ 130 - 1 = 2 further blocks, 130 pixels apart.
    EXPECT_EQ(rowsShown(img, 0, 0, 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rowsShown(img, 130, 0, 5), (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(rowsShown(img, 260, 0, 5), (std::vector<int>{11, 12, 0, 0, 0}));
    EXPECT_EQ(rowAt(img, 125, 10), 0); // the gap
    EXPECT_EQ(infoNumber(31), 1);
    // The editor's grid shows only the first block.
    tableModel().Table_ViewWidth = 480;
    tableModel().Table_ViewHeight = 122;
    editorGrid.resize(500, 140);
    int16_t mode = 10;
    QM_Program_Item_Table(1, 1, 1, 0, 0, mode);
    EXPECT_EQ(rowAt(editorGrid.image(), 40, 32), 1);
    EXPECT_EQ(rowAt(editorGrid.image(), 170, 32), 0);
    EXPECT_EQ(tableModel().Table_FirstRow, 1);
    EXPECT_EQ(tableModel().Table_LastRow, 5);
    // A centred page wider than its window starts at the window's left edge.
    setWindow(100, 100);
    t.cols = 1;
    t.width = 120;
    t.hCentre = true;
    setTable(t);
    EXPECT_EQ(rowsShown(canvas(), 0, 0, 2), (std::vector<int>{1, 2}));
}

TEST_F(TableDrawTest, MergedBlockIsDrawnAgainOnTheNextPage)
{
    // Rows 4 to 7 of both columns merged; pages of five rows.
    const ColorRef block = 0x00FFFF;
    TableSpec t;
    t.format = [&](int r, int) {
        FormatSpec f;
        f.back = rowColour(r);
        if (r >= 4 && r <= 7) {
            f.back = block;
            f.mergeRow = 4;
            f.mergeCol = 1;
            f.mergeEndRow = 7;
            f.mergeEndCol = 2;
        }
        return f;
    };
    setTable(t);
    const QImage first = canvas(1);
    // The block starts in row 4 and runs to the picture's end, without lines inside.
    EXPECT_EQ(colorRefFromRgb(first.pixel(40, 70)), block);
    EXPECT_EQ(colorRefFromRgb(first.pixel(40, 80)), block);
    EXPECT_EQ(colorRefFromRgb(first.pixel(60, 100)), block);
    const QImage second = canvas(2);
    // On the next page each cell of its first row draws the block again, down to row 7.
    EXPECT_EQ(colorRefFromRgb(second.pixel(10, 10)), block);
    EXPECT_EQ(colorRefFromRgb(second.pixel(10, 20)), block);
    EXPECT_EQ(colorRefFromRgb(second.pixel(60, 30)), block);
    EXPECT_EQ(colorRefFromRgb(second.pixel(40, 10)), TableLine); // the second cell's own box
    EXPECT_EQ(rowAt(second, 10, 50), 8);
}

TEST_F(TableDrawTest, RowOnTheDrawingHeightIsOnePixelShorter)
{
    setWindow(200, 100); // five rows end exactly on the height
    TableSpec t;
    setTable(t);
    const QImage &img = canvas();
    EXPECT_EQ(colorRefFromRgb(img.pixel(10, 99)), TableLine); // the last box's bottom edge
    EXPECT_EQ(rowAt(img, 10, 98), 5);
    EXPECT_EQ(colorRefFromRgb(img.pixel(10, 80)), TableLine);
}

TEST_F(TableDrawTest, LinesAndDiagonals)
{
    struct Case {
        const char *name;
        QString colour;
        int style, lineWidth, diagonal;
        bool edge, falling, rising, thickInner, thickOuter;
    };
    const Case cases[] = {
        {"plain", "FF", 0, 0, 0, true, false, false, false, false},
        {"top left to bottom right", "FF", 0, 0, 1, true, true, false, false, false},
        {"bottom left to top right", "FF", 0, 0, 2, true, false, true, false, false},
        {"both", "FF", 0, 0, 3, true, true, true, false, false},
        {"no line colour", "1", 0, 0, 3, false, false, false, false, false},
        {"invisible lines", "FF", 1, 0, 3, false, false, false, false, false},
        {"thick lines", "FF", 0, 1, 0, true, false, false, true, true},
        {"block frame", "FF", 0, 2, 0, true, false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableSpec t;
        t.rows = 2;
        t.colour = c.colour;
        t.style = c.style;
        t.lineWidth = c.lineWidth;
        t.format = [&](int, int) {
            FormatSpec f;
            f.diagonal = c.diagonal;
            return f;
        };
        setTable(t);
        const QImage &img = canvas();
        auto line = [&](int x, int y) { return colorRefFromRgb(img.pixel(x, y)) == TableLine; };
        const int o = c.lineWidth ? 1 : 0; // thick lines and the frame move the grid
        EXPECT_EQ(line(20 + o, o), c.edge);
        EXPECT_EQ(line(40 + o, 10 + o), c.edge);
        EXPECT_EQ(line(10, 5), c.falling);
        EXPECT_EQ(line(10, 15), c.rising);
        EXPECT_EQ(line(40, 10) && line(41, 10), c.thickInner);
        EXPECT_EQ(line(80, 10) && line(81, 10), c.thickOuter);
    }
}

TEST_F(TableDrawTest, CutTextsEndAtTheFirstCharacterThatDoesNotFit)
{
    // What fits of a row of "W" in a cell 40 pixels wide (2 pixels inset).
    PictureBox probe(10, 10);
    probe.setFontName(QStringLiteral("Arial"));
    probe.setFontSize(9);
    const QFontMetrics fm(probe.font(), &probe.image());
    const int fits = 40 / fm.horizontalAdvance(u'W');
    const int column = 60 / fm.height(); // vertical cells are 60 pixels high below
    struct Case {
        const char *name;
        QString text, same;
        int direction;
    };
    const Case cases[] = {
        {"a long line", QString(fits + 3, u'W'), QString(fits, u'W'), 0},
        {"later lines dropped", QString(fits + 1, u'W') + QStringLiteral("\r\nIII"), QString(fits, u'W'), 0},
        {"a vertical column", QString(column + 2, u'W'), QString(column, u'W'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TableSpec t;
        t.rows = 1;
        t.cols = 1;
        t.height = c.direction ? 60 : 40;
        t.format = [&](int, int) {
            FormatSpec f;
            f.direction = c.direction;
            return f;
        };
        t.text = [&](int, int) { return c.text; };
        setTable(t);
        const QImage cut = canvas();
        t.text = [&](int, int) { return c.same; };
        setTable(t);
        EXPECT_EQ(cut, canvas());
        t.text = nullptr;
        setTable(t);
        EXPECT_NE(cut, canvas());
    }
    // A line that fits keeps the next one: its ink reaches further down.
    auto inkBottom = [](const QImage &img) {
        int bottom = -1;
        for (int y = 1; y < 40; ++y)
            for (int x = 1; x < 40; ++x) {
                const ColorRef px = colorRefFromRgb(img.pixel(x, y));
                if (px != TableBack && px != TableLine)
                    bottom = y;
            }
        return bottom;
    };
    TableSpec t;
    t.rows = 1;
    t.cols = 1;
    t.height = 40;
    t.format = [](int, int) { return FormatSpec(); };
    t.text = [](int, int) { return QStringLiteral("W"); };
    setTable(t);
    const int one = inkBottom(canvas());
    t.text = [](int, int) { return QStringLiteral("W\r\nW"); };
    setTable(t);
    EXPECT_GT(inkBottom(canvas()), one + 5);
}

TEST_F(TableDrawTest, BodyGeometryGoesToTheEngine)
{
    setWindow(200, 130);
    TableSpec t;
    t.fixedRows = 1;
    t.body = true;
    t.vCentre = true; // switched off by the body area
    t.hCentre = true;
    setTable(t);
    canvas(2);
    play::WinValues &v = play::winValues(0, 1, 1);
    // A grid of 80 pixels centred in 200: X = 60; row 1 at 0, then rows 7 to 11 from y = 20.
    EXPECT_EQ(v.Win_BodyHeight[1], 21);
    EXPECT_EQ(v.Win_BodyHeight[0], 130 - 120 - 1);
    EXPECT_EQ(v.Win_BodyBottom[0], 21 + 9);
    EXPECT_EQ(v.Win_BodyWidth[1], 60);
    EXPECT_EQ(v.Win_BodyWidth[0], 200 - 60 - 80);
    EXPECT_EQ(v.Win_BodyRight[0], 60 + 60);
    EXPECT_EQ(rowAt(set().WinBox->image(), 70, 10), 1);
    // The values of the drawing before move to index 2 and 1.
    canvas(2);
    EXPECT_EQ(v.Win_BodyHeight[2], 9);
    EXPECT_EQ(v.Win_BodyWidth[2], 60);
    EXPECT_EQ(v.Win_BodyBottom[1], 30);
    EXPECT_EQ(v.Win_BodyRight[1], 120);
}

TEST_F(TableDrawTest, FixedRowsBeyondTheRowsAndManyRecordsDraw)
{
    TableSpec t;
    t.rows = 3;
    t.fixedRows = 4;
    setTable(t);
    EXPECT_EQ(rowsShown(canvas(), 0, 0, 4), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(itemDraw().Item_DrawError, 0);

    // A grid of 40,000 rows drawn by the steps, as the database grid does.
    t.rows = 2;
    t.fixedRows = 0;
    setTable(t);
    TableDrawCall c;
    c.screen = 1;
    c.layer = 1;
    c.page = 1;
    c.mode = 0;
    ASSERT_TRUE(Table_Step_Start(c));
    ASSERT_TRUE(Table_Step_ItemStrings(c));
    c.readSource = false;
    Table_Step_Header(c);
    c.R = 40000;
    c.rowHeight = [](int32_t r) { return r == 0 ? 30 : 20; };
    c.cellFormat = [](int32_t r, int32_t) {
        return CellFormat_Read(formatText({9, 0, 0, rowColour(r % 20)}), 0);
    };
    c.cellText = [](int32_t, int32_t) { return QString(); };
    fillTo(winState(), 100);
    setColumns(winState(), 1, 8, QStringLiteral("70010001"));
    Table_Step_PictureSetup(c);
    Table_Step_Titles(c);
    Table_Step_RequestedPages(c);
    Table_Step_FixedParts(c);
    Table_Step_ColumnPages(c);
    Table_Step_Blocks(c);
    Table_Step_RowPages(c);
    Table_Step_Placement(c);
    do {
        Table_Step_DrawingPass(c);
        Table_Step_Rows(c);
    } while (Table_Step_BlockEnd(c));
    Table_Step_PageState(c);
    EXPECT_EQ(c.j, 8000);
    EXPECT_EQ(c.Fr, 35001);
    EXPECT_EQ(rowAt(set().WinBox->image(), 10, 10), 1); // row 35,001 has the colour of row 1
    EXPECT_EQ(infoNumber(31), 8000);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(TableDrawTest, ErrorsAreTrappedAndReported)
{
    setTable(TableSpec());
    int16_t mode = 0;
    QM_Program_Item_Table(1, 1, 1, 31, 0, mode); // no window slot 31
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QM_ProPlay_Lang_Text(1005) + QStringLiteral("32|")));
    // A data file that is not there: the table is drawn all the same, silently.
    boxes.clear();
    itemDraw().Item_DrawError = 0;
    QTemporaryDir dir;
    item().FileInfo = columnsText(200, {{1, QStringLiteral("19")}, {4, QStringLiteral("00000000")}});
    item().FilePath = dir.path() + QChar(1) + u',' + QChar(2) + QChar(3) + QChar(4); // a folder
    EXPECT_EQ(rowsShown(canvas(), 0, 0, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(itemDraw().Item_DrawError, 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TableDrawTest, EditorGridShowsRulersAndThePageOfTheCurrentRow)
{
    TableSpec t;
    t.fixedCols = 1;
    setTable(t);
    TableModel &m = tableModel();
    m.Table_ViewWidth = 200;
    m.Table_ViewHeight = 122; // five rows below the rulers
    m.Table_CurRow = 7;
    m.Table_Changed = -1;
    editorGrid.resize(217, 139);
    canvas(); // the canvas draw refreshes the editor's grid first
    EXPECT_EQ(m.Table_Changed, 0);
    EXPECT_EQ(m.Table_FirstRow, 6);
    EXPECT_EQ(m.Table_LastRow, 10);
    EXPECT_EQ(m.Table_RowOffset, 5);
    const QImage &img = editorGrid.image();
    EXPECT_EQ(rowAt(img, 40, 32), 6);
    EXPECT_EQ(colorRefFromRgb(img.pixel(33, 3)), 0x808000); // the fixed column's ruler
    EXPECT_EQ(colorRefFromRgb(img.pixel(10, 10)), colorRefFromRgb(rgbFromColorRef(ColorRef(0x8000000F))));
}

TEST_F(TableDrawTest, ItemWithoutATableGetsOneOfItsOwn)
{
    // The editor's current item is another one: it keeps its text.
    layout().Win_FileCount(5, 1, 1) = 1;
    rec().item(itemSlot(0, 5)).FileText = QStringLiteral("current");
    rec().item(itemSlot(0, 5)).FileInfo = fixedWidth(QStringLiteral("14"), 200);
    item().FileText.clear();
    item().FileFont = QString(100, u' ');
    canvas();
    EXPECT_EQ(rec().item(itemSlot(0, 5)).FileText, u"current");
    EXPECT_EQ(columns(item().FileText, 1, 6), u"010004");
    EXPECT_EQ(infoNumber(31), 5); // rows of 24 below a title of 32 and the names' row
    EXPECT_EQ(tableModel().Table_Changed, 0);
    // The current item is built by the editor's builder, which draws it.
    layout().Cur_Win = 0;
    item().FileText.clear();
    canvas();
    EXPECT_EQ(columns(item().FileText, 1, 6), u"010004");
    EXPECT_EQ(tableModel().Table_Changed, 0); // the redraw refreshed the editor's grid
}

TEST_F(TableDrawTest, TableTextCellsFillTheirPlaceholders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("prices.txt"));
    ASSERT_TRUE(writeFile(file, QByteArray("a,b\r\nWV,IX\r\n")));
    TableSpec t;
    t.rows = 1;
    t.cols = 2;
    t.text = [](int, int c) { return c == 1 ? QStringLiteral("#002001#") : QStringLiteral("#009001#"); };
    setTable(t);
    item().FileInfo = columnsText(200, {{1, QStringLiteral("19")}, {4, QStringLiteral("00000000")}});
    item().FilePath = file + QChar(1) + u',' + QChar(2) + QChar(3) + QChar(4);
    const QImage filled = canvas();
    EXPECT_EQ(tableText().TableText_Loaded, 1);
    // The same cells typed out in a table item.
    item().FileInfo = columnsText(200, {{1, QStringLiteral("14")}, {4, QStringLiteral("00000000")}});
    item().FilePath.clear();
    t.text = [](int, int c) { return c == 1 ? QStringLiteral("WV") : QString(); };
    setTable(t);
    EXPECT_EQ(filled, canvas());
    // Closing the item lets go of the data.
    int16_t mode = -1;
    QM_Program_Item_Table(1, 1, 1, 0, 0, mode);
    EXPECT_EQ(tableText().TableText_Loaded, 0);
    EXPECT_EQ(play().Win_FileState, -1);
}

} // namespace
