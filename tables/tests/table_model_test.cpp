// The stored table: the texts a new table gets for each kind, reading them
// back into the model, the builder's clear, resize, row and column modes,
// merge fields, and that a build for a drawn item never touches another item.
#include "tables/tablemodel.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"
#include "tables/dbsource.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qm;

namespace {

const QChar C1(1), C2(2), C3(3), C4(4), C5(5), C6(6);

// The layout, the table model and the database source are shared by the whole program, and SetUp
// resets only the language and the current position. Tests that build a table therefore begin with
// newItem, which empties the texts and formats an earlier case may have left.
class TableModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        lang().Sys_FontName = QStringLiteral("Arial");
        layout().Screen_Count = 1;
        layout().Cur_Screen = 1;
        layout().Cur_Page = 1;
        layout().Cur_Win = 0;
        layout().Cur_File = 0;
    }
    // Takes the window before the item, while itemSlot takes them the other way round. The
    // defaults name the item that SetUp makes current, so item() is the one PlayFileTable_Init
    // works on.
    static ItemTexts &item(int w = 0, int i = 0) { return layout().Page_Rec(1, 1).item(itemSlot(i, w)); }
    static void newItem(const char *kind, int w = 0, int i = 0)
    {
        // The kind fills the first two columns of the record, where build() reads it back. With
        // FileText empty, a mode 0 build makes a new table at the default size; with a table
        // already stored, the same mode clears it and keeps its size.
        item(w, i).FileInfo = fixedWidth(QString::fromLatin1(kind), 200);
        item(w, i).FileText.clear();
        item(w, i).FileFont = QString(100, u' ');
    }
    // Builds the current item with a mode, after loading it into the model as
    // the editor does.
    // (mode 2: to rows x cols).
    static void build(int16_t mode, TableSelection sel = {}, int16_t rows = 0, int16_t cols = 0)
    {
        TableModel &m = tableModel();
        Table_Read(item().FileText, item().FileFont, tableKindOf(columns(item().FileInfo, 1, 2)), m);
        // Reading the item puts the stored size into the model, so it is copied to the old size
        // before mode 2 overwrites rows and columns with the size asked for. Copying afterwards
        // would make the two sizes equal and hide the change.
        m.Table_OldRows = m.Table_Rows;
        m.Table_OldCols = m.Table_Cols;
        if (mode == 2) {
            m.Table_Rows = rows;
            m.Table_Cols = cols;
        }
        PlayFileTable_Init(mode, sel);
    }
    static std::vector<QString> texts()
    {
        // Reads into a local model, so looking at the result leaves the shared model as the
        // builder left it.
        TableModel m;
        const TableContentParts p = Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
        return Table_CellTexts(item().FileText, p.texts, m.Table_Rows, m.Table_Cols);
    }
    // Puts "r,c" into every cell and the cell's number into its font size.
    static void markCells()
    {
        // The marks let a moved cell be traced to where it came from: row 10, column 4 gets the
        // text "10,4" and the font size 104. The sizes stay distinct as long as there are fewer
        // than ten columns.
        TableModel m;
        const TableContentParts p = Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
        // Keeps everything before the cell texts and writes the texts anew in row order, each
        // closed by character 1, so exactly rows times columns of them remain.
        QString content = item().FileText.left(p.texts);
        QString formats = item().FileFont;
        for (int r = 1; r <= m.Table_Rows; ++r)
            for (int c = 1; c <= m.Table_Cols; ++c) {
                content += QStringLiteral("%1,%2").arg(r).arg(c) + C1;
                // CellFormat_Pos counts from zero and setColumns from one, so adding 21 reaches
                // columns 21 to 23 of the cell's format, which hold the font size.
                setColumns(formats, int(CellFormat_Pos(r, c, m.Table_Cols)) + 21, 3,
                           zeroPadded(r * 10 + c, 3));
            }
        item().FileText = content;
        item().FileFont = formats;
    }
    static CellFormat format(int r, int c)
    {
        TableModel m;
        Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
        return CellFormat_Read(item().FileFont, CellFormat_Pos(r, c, m.Table_Cols));
    }
};

TEST_F(TableModelTest, NewTableOfEachKind)
{
    struct Case {
        const char *name, *kind, *colour, *title, *left;
        QString firstRowColour;
        // Expected length of FileFont: two title formats of 60 columns, then 60 for each cell. A
        // 10 by 4 table gives 120 + 2400 = 2520, the database table with its three rows of four
        // gives 840.
        qsizetype formats;
    };
    const Case cases[] = {
        {"table", "14", "FF      ", "Table Caption", "TABLE", QStringLiteral("0000FFFF"), 120 + 40 * 60},
        {"table text", "19", "FFFF    ", "Text Caption", "TABLE", QStringLiteral("000000FF"), 120 + 40 * 60},
        {"database", "16", "8000    ", "Database Show", "Left Show", QStringLiteral("000000FF"),
         120 + 12 * 60},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        newItem(c.kind);
        // Set again for each case, so an empty value after the build can only come from that
        // build.
        dbSource().Db_Connect = QStringLiteral("DSN=before");
        int16_t mode = 0;
        PlayFileTable_Init(mode);
        const bool db = QLatin1String(c.kind) == u"16";
        // A new database table starts without a source; the others leave it alone.
        EXPECT_EQ(dbSource().Db_Connect.isEmpty(), db);
        // The header is 50 columns wide: 6 for the size, 4 for the fixed counts, 8 for the colour,
        // then 5 flags and 27 blanks. After character 2 come the widths of columns 0 to 4 and the
        // heights from row 0 on, three digits each. The database table stores its size as zeros
        // although it has three row heights and twelve formats.
        QString expect = (db ? QStringLiteral("000000") : QStringLiteral("010004")) + QStringLiteral("0100") +
                         QLatin1String(c.colour) + QStringLiteral("01001") + QString(27, u' ') + C2 +
                         QStringLiteral("032064064064064") + QStringLiteral("032") +
                         QStringLiteral("024").repeated(db ? 3 : 10) + C3 + QLatin1String(c.title) + C3 + C4 +
                         QLatin1String(c.left) + C4 + C5 + QStringLiteral("NAME1") + C1 +
                         QStringLiteral("NAME2") + C1 + QStringLiteral("NAME3") + C1 +
                         QStringLiteral("NAME4") + C1 + QString(C1).repeated(db ? 4 : 40) +
                         (db ? QString(C6) : QString());
        EXPECT_EQ(item().FileText, expect);
        const QString &f = item().FileFont;
        ASSERT_EQ(f.size(), c.formats);
        // The two title formats come first and share the cell layout: offset 20 is the size,
        // offset 23 the bold flag.
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(f.mid(t * 60 + 20, 3), u"023");
            EXPECT_EQ(f.mid(t * 60 + 23, 1), u"1");
        }
        EXPECT_EQ(f.mid(120, 20), fixedWidth(QStringLiteral("Arial"), 20));
        // Offset 28 within a format is the text colour. The first check reads cell 1,1; skipping
        // four more formats lands on cell 2,1, which is white for each of the three kinds.
        EXPECT_EQ(f.mid(120 + 28, 8), c.firstRowColour);
        EXPECT_EQ(f.mid(120 + 4 * 60 + 28, 8), u"00FFFFFF");
        EXPECT_EQ(f.mid(120 + 53, 3), db ? QStringLiteral("   ") : QStringLiteral("000"));
        EXPECT_EQ(layout().Screen_Modified[1], 1);
        EXPECT_EQ(tableModel().Table_Changed, -1);
    }
}

TEST_F(TableModelTest, ReadingRulesFillWhatIsMissing)
{
    // One model serves all the cases, so a value left over from the case before would show: the
    // second case expects height 24 for row 2 where the first had 50.
    TableModel m;
    struct Case {
        const char *name;
        QString content;
        int rows, cols, w1, h0, h2;
        const char *top, *left;
        std::vector<QString> cells;
    };
    // Two rows, three columns, then the fixed counts, the colour and twelve flag digits, filled
    // with blanks to 50 columns.
    const QString head = QStringLiteral("002003") + QStringLiteral("0101") + QStringLiteral("FF00    ") +
                         QStringLiteral("210111101100") + QString(20, u' ');
    // With three columns the first twelve digits after character 2 are the widths 10, 0, 20 and
    // 30, and the heights 40, 0 and 50 follow without a separator. A width of zero reads as 64. A
    // missing height reads as 24, but as 0 for row 0. A text without its closing character 1 is no
    // cell, and texts beyond the last cell are ignored.
    const Case cases[] = {
        {"complete",
         head + C2 + "010000020030" + "040000050" + C3 + "T" + C3 + C4 + "L" + C4 + C5 + "a" + C1 + "b" + C1 +
             "c" + C1 + "d" + C1 + "e" + C1 + "f" + C1 + "surplus" + C1,
         2,
         3,
         64,
         40,
         50,
         "T",
         "L",
         {"a", "b", "c", "d", "e", "f"}},
        {"short lists and texts",
         head + C2 + "010" + C3 + C3 + C5 + "a" + C1 + "no end",
         2,
         3,
         64,
         0,
         24,
         "",
         "",
         {"a", "", "", "", "", ""}},
        {"no separators", QStringLiteral("000000"), 10, 4, 64, 0, 24, "", "", std::vector<QString>(40)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TableContentParts p = Table_Read(c.content, QString(), TableKind::Table, m);
        EXPECT_EQ(m.Table_Rows, c.rows);
        EXPECT_EQ(m.Table_Cols, c.cols);
        EXPECT_EQ(m.width(1), c.w1);
        EXPECT_EQ(m.height(0), c.h0);
        EXPECT_EQ(m.height(2), c.h2);
        // A row far outside the table gives the default height instead of failing.
        EXPECT_EQ(m.height(500), 24);
        EXPECT_EQ(m.Table_TitleTop, QLatin1String(c.top));
        EXPECT_EQ(m.Table_TitleLeft, QLatin1String(c.left));
        EXPECT_EQ(Table_CellTexts(c.content, p.texts, m.Table_Rows, m.Table_Cols), c.cells);
    }
    // The flags of the complete header.
    Table_Read(cases[0].content, QString(), TableKind::Table, m);
    EXPECT_EQ(m.Table_FixedRows, 1);
    EXPECT_EQ(m.Table_FixedCols, 1);
    EXPECT_EQ(m.Table_Color, 0xFF00);
    EXPECT_EQ(m.Table_LineStyle, 2);
    EXPECT_EQ(m.Table_TopShow, 1);
    EXPECT_EQ(m.Table_LeftShow, 0);
    EXPECT_EQ(m.Table_LineWidth, 1);
    EXPECT_TRUE(m.flags.bodyArea);
    EXPECT_EQ(m.Table_HideNames, 0);
    EXPECT_TRUE(m.flags.blocks);
    EXPECT_EQ(m.flags.blockGap, 10);
    EXPECT_FALSE(m.flags.dbSource);
}

TEST_F(TableModelTest, CellFormatFieldsAndBlankColumns)
{
    // Starts from a built format and overwrites single fields. Columns 24 to 28 are bold, italic,
    // underline, strike and horizontal alignment, 46 to 53 the merge start and end in pairs of
    // digits, 54 the direction and 55 the diagonal.
    QString f = PlayFileTable_Space(2, TableKind::Table);
    setColumns(f, 24, 5, QStringLiteral("10111"));
    setColumns(f, 46, 8, QStringLiteral("02030405"));
    setColumns(f, 54, 2, QStringLiteral("13"));
    // The first format starts at offset 120 and the second at 180. The second ends after its size,
    // at column 23, so its flags, colours and merge fields are missing.
    const QString formats = QString(120, u' ') + f + QStringLiteral("Times New Roman     014");
    const CellFormat a = CellFormat_Read(formats, 120);
    EXPECT_EQ(a.fontName, u"Arial");
    EXPECT_EQ(a.size, 12);
    EXPECT_TRUE(a.bold);
    EXPECT_FALSE(a.italic);
    EXPECT_TRUE(a.underline);
    EXPECT_TRUE(a.strike);
    EXPECT_EQ(a.hAlign, 1);
    EXPECT_EQ(a.textColor, 0xFFFFFF);
    EXPECT_EQ(a.backColor, 1);
    EXPECT_EQ(a.mergeRow, 2);
    EXPECT_EQ(a.mergeCol, 3);
    EXPECT_EQ(a.mergeEndRow, 4);
    EXPECT_EQ(a.mergeEndCol, 5);
    EXPECT_EQ(a.direction, 1);
    EXPECT_EQ(a.diagonal, 3);
    // A format cut short reads its missing columns as blanks.
    const CellFormat b = CellFormat_Read(formats, 180);
    EXPECT_EQ(b.fontName, u"Times New Roman");
    EXPECT_EQ(b.size, 14);
    EXPECT_FALSE(b.bold);
    EXPECT_EQ(b.backColor, 0);
    EXPECT_EQ(b.mergeRow, 0);
    // A position past the end of the string reads as a blank format, with size 0.
    EXPECT_EQ(CellFormat_Read(formats, 10000).size, 0);
}

TEST_F(TableModelTest, ClearKeepsSizeTitlesAndTitleFormats)
{
    newItem("14");
    int16_t mode = 0;
    PlayFileTable_Init(mode);
    TableModel &m = tableModel();
    build(2, {}, 5, 3);
    // Without the marks the check on cell 5,3 would prove nothing: its size is 53 here and has to
    // be back at 12 after the clear.
    markCells();
    // Columns 24 to 30 hold header flags that a clear blanks, unlike the size in columns 1 to 6.
    setColumns(item().FileText, 24, 7, QStringLiteral("1111111"));
    // Changes the font name of the first title format, which lies before the cell formats and has
    // to survive the clear.
    setColumns(item().FileFont, 1, 3, QStringLiteral("XYZ"));
    build(0);
    EXPECT_EQ(columns(item().FileText, 1, 6), u"005003");
    EXPECT_EQ(columns(item().FileText, 24, 7), QString(7, u' '));
    EXPECT_EQ(texts(), (std::vector<QString>{"NAME1", "NAME2", "NAME3", "", "", "", "", "", "", "", "", "",
                                             "", "", ""}));
    EXPECT_EQ(item().FileFont.left(3), u"XYZ");
    EXPECT_EQ(format(5, 3).size, 12);
    EXPECT_EQ(m.Table_TitleTop, u"Table Caption");
}

TEST_F(TableModelTest, RowsAndColumnsKeepTheirCells)
{
    struct Case {
        const char *name;
        int16_t mode;
        // Start row, start column, end row, end column. The row modes are 5 to insert and 6 to
        // delete, the column modes 7 and 8.
        TableSelection sel;
        int newRows, newCols; // mode 2: the size asked for
        int rows, cols;
        // (row, col) of the new table -> "r,c" of the old cell, "" for a new one
        std::vector<std::tuple<int, int, QString>> cells;
        std::vector<std::pair<int, int>> heights; // (row, stored height)
        std::vector<std::pair<int, int>> widths;  // (col, stored width)
    };
    // Inserting rows 3 to 4 puts two rows before the old row 3, which becomes row 5 and keeps its
    // height of 24, while new rows get 22 and a new column gets 70. Rows added by a resize store
    // height 0. Deleting every row or column leaves one, empty and with the default size.
    const Case cases[] = {
        {"resize 10x4 to 12x3",
         2,
         {},
         12,
         3,
         12,
         3,
         {{1, 1, "1,1"}, {10, 3, "10,3"}, {2, 3, "2,3"}, {11, 1, ""}, {12, 3, ""}},
         {{11, 0}, {12, 0}},
         {}},
        {"insert rows 3-4",
         5,
         {3, 1, 4, 1},
         0,
         0,
         12,
         4,
         {{2, 4, "2,4"}, {3, 1, ""}, {4, 4, ""}, {5, 1, "3,1"}, {12, 4, "10,4"}},
         {{3, 22}, {4, 22}, {5, 24}},
         {}},
        {"delete columns 2-3",
         8,
         {1, 2, 1, 3},
         0,
         0,
         10,
         2,
         {{1, 1, "1,1"}, {1, 2, "1,4"}, {10, 2, "10,4"}},
         {},
         {{1, 64}, {2, 64}}},
        {"insert a column before 2",
         7,
         {1, 2, 1, 2},
         0,
         0,
         10,
         5,
         {{1, 1, "1,1"}, {1, 2, ""}, {1, 3, "1,2"}, {10, 5, "10,4"}},
         {},
         {{2, 70}, {3, 64}}},
        {"delete rows 1-2", 6, {1, 1, 2, 1}, 0, 0, 8, 4, {{1, 1, "3,1"}, {8, 4, "10,4"}}, {}, {}},
        {"delete every column", 8, {1, 1, 1, 4}, 0, 0, 10, 1, {{1, 1, ""}, {10, 1, ""}}, {}, {{1, 64}}},
        {"delete every row", 6, {1, 1, 10, 1}, 0, 0, 1, 4, {{1, 1, ""}, {1, 4, ""}}, {{1, 24}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        newItem("14");
        int16_t mode = 0;
        PlayFileTable_Init(mode);
        markCells();
        TableModel &m = tableModel();
        Table_Read(item().FileText, item().FileFont, TableKind::Table, m);
        m.Table_OldRows = m.Table_Rows;
        m.Table_OldCols = m.Table_Cols;
        if (c.mode == 2) {
            m.Table_Rows = int16_t(c.newRows);
            m.Table_Cols = int16_t(c.newCols);
        }
        mode = c.mode;
        PlayFileTable_Init(mode, c.sel);
        TableModel r;
        const TableContentParts p = Table_Read(item().FileText, item().FileFont, TableKind::Table, r);
        ASSERT_EQ(r.Table_Rows, c.rows);
        ASSERT_EQ(r.Table_Cols, c.cols);
        EXPECT_EQ(item().FileFont.size(), 120 + c.rows * c.cols * 60);
        const std::vector<QString> t = Table_CellTexts(item().FileText, p.texts, c.rows, c.cols);
        for (const auto &[row, col, from] : c.cells) {
            SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(row).arg(col).toStdString());
            // Texts lie row by row: cell 12,4 of a four-column table is entry 11 * 4 + 3 = 47,
            // counted from zero.
            EXPECT_EQ(t[size_t((row - 1) * c.cols + col - 1)], from);
            const CellFormat f = format(row, col);
            if (from.isEmpty()) {
                EXPECT_EQ(f.size, 12);
            } else {
                // The format has to move together with the text: a cell from "10,4" carries size
                // 104, whereas a new cell has the default 12.
                const QStringList rc = from.split(u',');
                EXPECT_EQ(f.size, rc[0].toInt() * 10 + rc[1].toInt());
            }
        }
        const qsizetype sizes = p.sizes;
        // Reads the stored digits instead of the model, which would replace a zero by a default.
        // The widths take columns + 1 entries, so with four columns the height of row 3 starts at
        // 3 * 5 + 9 = 24.
        for (const auto &[row, h] : c.heights)
            EXPECT_EQ(item().FileText.mid(sizes + 3 * (c.cols + 1) + 3 * row, 3).toInt(), h) << "row " << row;
        for (const auto &[col, w] : c.widths)
            EXPECT_EQ(item().FileText.mid(sizes + 3 * col, 3).toInt(), w) << "column " << col;
    }
}

TEST_F(TableModelTest, InsertedFirstRowTakesTheFirstRowColour)
{
    newItem("19");
    int16_t mode = 0;
    PlayFileTable_Init(mode);
    build(5, {1, 1, 1, 1});
    // The inserted row takes the first-row colour, and the old first row keeps its own after
    // moving down, so two rows now share it. White starts at row 3.
    EXPECT_EQ(format(1, 1).textColor, 0x0000FF);
    EXPECT_EQ(format(2, 1).textColor, 0x0000FF); // the old first row
    EXPECT_EQ(format(3, 1).textColor, 0xFFFFFF);
}

TEST_F(TableModelTest, ItemBuildLeavesOtherItemsAndKindsAlone)
{
    newItem("01");
    item().FileText = QStringLiteral("current text");
    newItem("14", 1, 0);
    // A stale table in the model must not leak into the new one.
    tableModel().Table_Rows = 3;
    tableModel().Table_FixedRows = 7;
    tableModel().Table_RowHeight.assign(4, 99);
    EXPECT_TRUE(Table_Init_Item(1, 1, 1, 0, 0));
    EXPECT_EQ(item().FileText, u"current text");
    EXPECT_EQ(columns(item(1, 0).FileText, 1, 10), u"0100040100");
    EXPECT_EQ(item(1, 0).FileFont.size(), 120 + 40 * 60);
    // Window 0 holds an item of kind 01, which is no table: the build is refused and its text
    // stays.
    EXPECT_FALSE(Table_Init_Item(1, 1, 0, 0, 0));
    EXPECT_EQ(item().FileText, u"current text");
    // The editor's builder leaves a current item of another kind alone too.
    int16_t mode = 0;
    PlayFileTable_Init(mode);
    EXPECT_EQ(item().FileText, u"current text");
}

} // namespace
