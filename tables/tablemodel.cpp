/*
 * Converts tables between their stored form, a content string and a string of fixed-width cell
 * formats, and the shared TableModel. Table_Read fills the model from the strings;
 * PlayFileTable_Build writes both strings anew from the model and the old strings, so that rows
 * and columns can come and go while the other cells keep their text and look. Before a build,
 * Table_OldRows and Table_OldCols must describe the old strings, because old cells are located by
 * them. Table_Init_Item prepares the model itself for the item it is given, while
 * PlayFileTable_Init builds the current item from the model as its caller left it, then redraws.
 */
#include "tables/tablemodel.h"

#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tables/dbsource.h"

#include <algorithm>
#include <exception>

namespace qm {

namespace {

// Column numbers count from 1, unlike the positions of QString calls such as mid.
int32_t val(const QString &s, int col, int len)
{
    return int32_t(textValue(columns(s, col, len)));
}

// One digit of a flag column: blank reads as 0.
int16_t flag(const QString &s, int col)
{
    return int16_t(val(s, col, 1));
}

// An index outside the list reads as 0, which width() and height() turn into their defaults.
int16_t entry(const std::vector<int16_t> &v, int32_t i)
{
    return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : int16_t(0);
}

// last is the highest index, not the count, so at least entry 0 always exists. New entries are 0
// and kept ones stay as they are.
void resizeKeeping(std::vector<int16_t> &v, int32_t last)
{
    v.resize(size_t(std::max<int32_t>(last, 0)) + 1, 0);
}

// The text between the first mark found from the header's end and the next one.
QString between(const QString &content, QChar mark)
{
    const qsizetype a = content.indexOf(mark, Table_HeaderWidth - 1);
    if (a < 0)
        return {};
    const qsizetype b = content.indexOf(mark, a + 1);
    if (b < 0)
        return {};
    return content.mid(a + 1, b - a - 1);
}

QString hexColour(int32_t c)
{
    // The unsigned cast keeps a negative colour in hex digits instead of a minus sign: -1 gives
    // FFFFFFFF.
    return fixedWidth(QString::number(quint32(c), 16).toUpper(), 8);
}

QString fontField()
{
    return fixedWidth(lang().Sys_FontName, 20);
}

QString formatAt(const QString &formats, qsizetype pos)
{
    // A position behind the end gives an empty piece that is brought to full width, so callers can
    // cut columns from it without a length check.
    return fixedWidth(formats.mid(pos, Table_FormatWidth), Table_FormatWidth);
}

} // namespace

TableKind tableKindOf(const QString &kind)
{
    if (kind == u"19")
        return TableKind::TableText;
    if (kind == u"16")
        return TableKind::Database;
    // Any other code counts as a plain table, so the callers here test for the three table kinds
    // first.
    return TableKind::Table;
}

CellFormat CellFormat_Read(const QString &formats, qsizetype pos)
{
    const QString f = formatAt(formats, pos);
    CellFormat c;
    c.fontName = f.left(20).trimmed();
    c.size = val(f, 21, 3);
    c.bold = flag(f, 24) != 0;
    c.italic = flag(f, 25) != 0;
    c.underline = flag(f, 26) != 0;
    c.strike = flag(f, 27) != 0;
    c.hAlign = flag(f, 28);
    c.textColor = colourValue(columns(f, 29, 8));
    c.backColor = colourValue(columns(f, 37, 8));
    c.vAlign = flag(f, 45);
    // Four numbers of two digits each in columns 46 to 53, so a merge can name rows and columns up
    // to 99.
    c.mergeRow = int16_t(val(f, 46, 2));
    c.mergeCol = int16_t(val(f, 48, 2));
    c.mergeEndRow = int16_t(val(f, 50, 2));
    c.mergeEndCol = int16_t(val(f, 52, 2));
    c.direction = flag(f, 54);
    c.diagonal = flag(f, 55);
    return c;
}

qsizetype CellFormat_Pos(int32_t row, int32_t col, int32_t cols)
{
    // Cells follow the two title formats row by row, row and col counting from 1: row 2, column 3
    // of 4 columns is (2 - 1) * 4 + 2 = 6 records in. cols must be the column count the string was
    // written with.
    return Table_TitleFormats + (qsizetype(row - 1) * cols + (col - 1)) * Table_FormatWidth;
}

int32_t TableModel::width(int32_t c) const
{
    const int32_t w = entry(Table_ColWidth, c);
    // Entry 0 is returned as stored, even when it is 0; just the columns from 1 on fall back to
    // 64.
    return c >= 1 && w < 1 ? 64 : w;
}

int32_t TableModel::height(int32_t r) const
{
    const int32_t h = entry(Table_RowHeight, r);
    // The fallback also serves rows without an entry: a database table stores heights 0 to 3, so
    // row 9 gets 24.
    return r >= 1 && h < 1 ? 24 : h;
}

TableModel &tableModel()
{
    return ctx().get<TableModel>();
}

TableContentParts Table_Read(const QString &content, const QString &formats, TableKind kind, TableModel &m)
{
    // Brought to full width first, so content that is too short still gives readable fields and
    // then the default size below.
    const QString head = fixedWidth(content.left(Table_HeaderWidth), Table_HeaderWidth);
    m.Table_Rows = int16_t(val(head, 1, 3));
    m.Table_Cols = int16_t(val(head, 4, 3));
    // A database item's header holds zeros here, so reading it gives 10 rows and 4 columns;
    // Data_List takes such an item's real column count from itemColumns.
    if (m.Table_Rows < 1)
        m.Table_Rows = 10;
    if (m.Table_Cols < 1)
        m.Table_Cols = 4;
    m.Table_FixedRows = int16_t(val(head, 7, 2));
    m.Table_FixedCols = int16_t(val(head, 9, 2));
    m.Table_Color = colourValue(columns(head, 11, 8));
    m.Table_LineStyle = flag(head, 19);
    m.Table_TopShow = flag(head, 20);
    m.Table_LeftShow = flag(head, 21);
    m.Table_TopCentre = flag(head, 22);
    m.Table_LeftCentre = flag(head, 23);
    m.Table_LineWidth = flag(head, 24);
    m.flags.bodyArea = flag(head, 25) == 1;
    m.Table_HideNames = flag(head, 26);
    m.flags.blocks = flag(head, 27) == 1;
    m.flags.blockGap = int16_t(val(head, 28, 2));
    m.flags.dbSource = flag(head, 30) == 1;

    TableContentParts parts;
    // The last row index, not a count. A database table has a fixed set of heights because its
    // rows come from the query.
    const int32_t heights = kind == TableKind::Database ? Table_DbHeights - 1 : m.Table_Rows;
    m.Table_ColWidth.assign(size_t(m.Table_Cols) + 1, 0);
    m.Table_RowHeight.assign(size_t(heights) + 1, 0);
    const qsizetype sizes = content.indexOf(Table_Sizes, Table_HeaderWidth - 1);
    if (sizes >= 0) {
        parts.sizes = sizes + 1;
        // Heights follow the widths without a mark between them, so their start depends on the
        // column count: with 4 columns, 5 widths take 15 characters. Entries missing at the end
        // read as 0 and get the defaults below.
        qsizetype p = parts.sizes;
        for (int32_t c = 0; c <= m.Table_Cols; ++c, p += 3)
            m.Table_ColWidth[size_t(c)] = int16_t(textValue(content.mid(p, 3)));
        for (int32_t r = 0; r <= heights; ++r, p += 3)
            m.Table_RowHeight[size_t(r)] = int16_t(textValue(content.mid(p, 3)));
    }
    // Starts at 1: entry 0 may stay 0.
    for (int32_t c = 1; c <= m.Table_Cols; ++c)
        if (m.Table_ColWidth[size_t(c)] < 1)
            m.Table_ColWidth[size_t(c)] = 64;
    for (int32_t r = 1; r <= heights; ++r)
        if (m.Table_RowHeight[size_t(r)] < 1)
            m.Table_RowHeight[size_t(r)] = 24;

    m.Table_TitleTop = between(content, Table_TopMark);
    m.Table_TitleLeft = between(content, Table_LeftMark);
    m.Table_TopFormat = formatAt(formats, 0);
    m.Table_LeftFormat = formatAt(formats, Table_FormatWidth);
    const qsizetype texts = content.indexOf(Table_Texts, Table_HeaderWidth - 1);
    // Points behind the mark, where TableCellTexts starts reading. Without the mark the field
    // keeps its initial value.
    if (texts >= 0)
        parts.texts = texts + 1;
    return parts;
}

// Keeps a pointer to the content, not a copy, so the string has to outlive the reader and stay
// unchanged while it is in use.
TableCellTexts::TableCellTexts(const QString &content, qsizetype from) : content_(&content), pos_(from) {}

QString TableCellTexts::next()
{
    if (atEnd())
        return {};
    const qsizetype e = content_->indexOf(Table_TextEnd, pos_);
    // A last piece without its end mark is not returned as a text; the reader moves to the end and
    // gives empty texts from then on.
    if (e < 0) {
        pos_ = content_->size();
        return {};
    }
    QString t = content_->mid(pos_, e - pos_);
    pos_ = e + 1;
    return t;
}

void TableCellTexts::skip(int32_t n)
{
    // A count of zero or less skips nothing, which PlayFileTable_Build relies on when a table
    // gains columns.
    for (int32_t i = 0; i < n && !atEnd(); ++i) {
        const qsizetype e = content_->indexOf(Table_TextEnd, pos_);
        pos_ = e < 0 ? content_->size() : e + 1;
    }
}

std::vector<QString> Table_CellTexts(const QString &content, qsizetype from, int32_t rows, int32_t cols)
{
    // Multiplied in 64 bits, with negative counts taken as 0.
    const int64_t n = int64_t(std::max(rows, 0)) * std::max(cols, 0);
    std::vector<QString> out(static_cast<size_t>(n));
    TableCellTexts t(content, from);
    // Row by row, so cell (r, c) stands at (r - 1) * cols + c - 1. Content that ends early leaves
    // the remaining cells empty.
    for (int64_t i = 0; i < n && !t.atEnd(); ++i)
        out[size_t(i)] = t.next();
    return out;
}

QString PlayFileTable_Space(int16_t row, TableKind kind)
{
    QString s(Table_FormatWidth, u' ');
    setColumns(s, 1, 20, fontField());
    setColumns(s, 21, 3, QStringLiteral("012"));
    const bool db = kind == TableKind::Database;
    // Columns 24 to 27 are bold, italic, underline and strike, so the first row of a database
    // table, its column names, starts bold.
    setColumns(s, 24, 4, db && row == 1 ? QStringLiteral("1000") : QStringLiteral("0000"));
    setColumns(s, 28, 1, QStringLiteral("2"));
    QString colour = QStringLiteral("00FFFFFF");
    // Row 1 has its own text colour, and a plain table uses another one than the two other kinds.
    if (row == 1)
        colour = kind == TableKind::Table ? QStringLiteral("0000FFFF") : QStringLiteral("000000FF");
    setColumns(s, 29, 8, colour);
    setColumns(s, 37, 8, QStringLiteral("00000001"));
    setColumns(s, 45, 1, QStringLiteral("2"));
    setColumns(s, 46, 8, QStringLiteral("00000000"));
    // A database format leaves these columns blank, which CellFormat_Read takes as 0 just the
    // same.
    if (!db)
        setColumns(s, 54, 3, QStringLiteral("000"));
    return s;
}

QString Table_TitleFormat(TableKind kind)
{
    QString s(Table_FormatWidth, u' ');
    setColumns(s, 1, 20, fontField());
    setColumns(s, 21, 3, QStringLiteral("023"));
    // Five flags in one go: bold on, italic, underline and strike off, horizontal alignment 2.
    setColumns(s, 24, 5, QStringLiteral("10002"));
    const bool db = kind == TableKind::Database;
    // The database kind writes the same hex numbers without leading zeros and fills the eight
    // columns with blanks.
    setColumns(s, 29, 8, db ? QStringLiteral("FFFFFF  ") : QStringLiteral("00FFFFFF"));
    setColumns(s, 37, 8, db ? QStringLiteral("1       ") : QStringLiteral("00000001"));
    setColumns(s, 45, 1, QStringLiteral("2"));
    setColumns(s, 46, 8, QStringLiteral("00000000"));
    return s;
}

// The old strings are only read and the new ones returned, so a throw leaves the item's texts as
// they were, though m may already have changed. Mode 0 starts anew, 2 fits the old cells to the
// model's size, 5 and 6 insert and delete the selected rows, 7 and 8 the selected columns.
TableStrings PlayFileTable_Build(int16_t mode, const QString &oldContentIn, const QString &oldFormats,
                                 TableKind kind, const TableSelection &sel, TableModel &m)
{
    const bool db = kind == TableKind::Database;
    // Rows and columns of a database table follow its query, so inserting and deleting do not
    // exist for it and turn into a resize.
    if (db && mode != 0)
        mode = 2;
    // 1., 2.
    if (m.Table_Rows < 1)
        m.Table_Rows = 10;
    if (m.Table_Cols < 1)
        m.Table_Cols = 4;
    // Content shorter than a header counts as no table: size and titles start from the defaults
    // whatever the model held.
    if (oldContentIn.size() < Table_HeaderWidth) {
        m.Table_Rows = 10;
        m.Table_Cols = 4;
        if (db) {
            m.Table_TitleTop = QM_ProPlay_Lang_Text(1651);
            m.Table_TitleLeft = QM_ProPlay_Lang_Text(1652);
            // A new database table starts without a source.
            DbSourceState &d = dbSource();
            d.Db_Rows = 10;
            d.Db_Connect.clear();
            d.Db_Sql.clear();
            d.Db_File.clear();
            d.Db_Table.clear();
            d.Db_Option = 0;
        } else {
            m.Table_TitleTop = QM_ProPlay_Lang_Text(kind == TableKind::TableText ? 1473 : 1450);
            m.Table_TitleLeft = QM_ProPlay_Lang_Text(1451);
        }
        m.Table_TopShow = 1;
        m.Table_TopCentre = 0;
        m.Table_LeftShow = 0;
        m.Table_LeftCentre = 1;
    }
    // 3.
    resizeKeeping(m.Table_RowHeight, db ? Table_DbHeights - 1 : m.Table_Rows);
    // Runs before step 4, which writes entry 0 of both lists without a check, and before mode 0
    // sets the entries up to the last row and column.
    resizeKeeping(m.Table_ColWidth, m.Table_Cols);
    // 4.
    if (oldFormats.size() < Table_TitleFormats) {
        // Formats too short for the two title records mean a new look, so the line settings are
        // reset as well.
        m.Table_FixedRows = 1;
        m.Table_FixedCols = 0;
        m.Table_LineStyle = 0;
        m.Table_RowHeight[0] = 32;
        m.Table_ColWidth[0] = 32;
        m.Table_Color = db ? 0x8000 : kind == TableKind::TableText ? 0xFFFF : 255;
    }
    // 5. The loops run over the size as it stands now.
    const int32_t loopRows = db ? Table_DbHeights - 1 : m.Table_Rows;
    const int32_t loopCols = m.Table_Cols;
    // Both ends belong to the selection, so rows 2 to 4 make 3; a reversed selection makes 0.
    const int32_t rowsSel = std::max(0, sel.Sel_Row2 - sel.Sel_Row1 + 1);
    const int32_t colsSel = std::max(0, sel.Sel_Col2 - sel.Sel_Col1 + 1);
    // 6.
    QString oldContent = oldContentIn;
    switch (mode) {
    case 0:
        // Dropping the old content gives a fresh header and empty cells. The titles survive
        // because they are taken from the model.
        oldContent.clear();
        for (int32_t c = 1; c <= m.Table_Cols; ++c)
            m.Table_ColWidth[size_t(c)] = 64;
        for (int32_t r = 1; r <= loopRows; ++r)
            m.Table_RowHeight[size_t(r)] = 24;
        break;
    case 5:
        // The header has three digits for the count, hence the ceiling of 999.
        m.Table_Rows = int16_t(std::min(999, m.Table_Rows + rowsSel));
        resizeKeeping(m.Table_RowHeight, m.Table_Rows);
        break;
    case 6:
        // A table never drops below one row; when all are selected, the fresh row added further
        // down is that one.
        m.Table_Rows = int16_t(std::max(1, m.Table_Rows - rowsSel));
        break;
    case 7:
        m.Table_Cols = int16_t(std::min(999, m.Table_Cols + colsSel));
        resizeKeeping(m.Table_ColWidth, m.Table_Cols);
        break;
    case 8:
        m.Table_Cols = int16_t(std::max(1, m.Table_Cols - colsSel));
        break;
    default:
        break;
    }
    // With 5 rows and rows 1 to 5 selected, the loops leave out every row and a single new one is
    // written instead.
    const bool allRowsGone = mode == 6 && sel.Sel_Row1 <= 1 && sel.Sel_Row2 >= loopRows;
    const bool allColsGone = mode == 8 && sel.Sel_Col1 <= 1 && sel.Sel_Col2 >= loopCols;
    // False in every mode but 6, as colSelected is in every mode but 8, so the loops can ask
    // without looking at the mode.
    auto rowSelected = [&](int32_t r) { return mode == 6 && r >= sel.Sel_Row1 && r <= sel.Sel_Row2; };
    auto colSelected = [&](int32_t c) { return mode == 8 && c >= sel.Sel_Col1 && c <= sel.Sel_Col2; };

    // 7. Header.
    QString content;
    content.reserve(Table_HeaderWidth + 8 * (loopCols + loopRows) + 2 * loopRows * loopCols);
    // The column count of a database table is not stored here; itemColumns derives it from the
    // number of sizes.
    content += db ? QStringLiteral("000000") : zeroPadded(m.Table_Rows, 3) + zeroPadded(m.Table_Cols, 3);
    content += zeroPadded(m.Table_FixedRows, 2) + zeroPadded(m.Table_FixedCols, 2);
    if (oldContent.size() >= Table_HeaderWidth) {
        // Just the first ten characters come from the model. Colour and flags are copied from the
        // old header, so a change made to them in the model alone is not stored.
        content += oldContent.mid(10, Table_HeaderWidth - 10);
    } else {
        content += hexColour(m.Table_Color);
        content += zeroPadded(m.Table_LineStyle, 1) + zeroPadded(m.Table_TopShow, 1) +
                   zeroPadded(m.Table_LeftShow, 1) + zeroPadded(m.Table_TopCentre, 1) +
                   zeroPadded(m.Table_LeftCentre, 1);
        // Ten characters of counts, eight of colour and five flags make 23; the blanks bring the
        // header to 50.
        content += QString(27, u' ');
    }
    content += Table_Sizes;
    // 8. Widths.
    for (int32_t c = 0; c <= loopCols; ++c) {
        // New columns stand before the first selected one. With 4 columns and 2 to 3 selected the
        // widths run 0, 1, new, new, 2, 3, 4, which fits the new count of 6.
        if (mode == 7 && c == sel.Sel_Col1)
            for (int32_t i = 0; i < colsSel; ++i)
                content += QStringLiteral("070");
        // Entry 0 is no column of the grid and is never deleted.
        if (c >= 1 && colSelected(c))
            continue;
        content += zeroPadded(entry(m.Table_ColWidth, c), 3);
    }
    // One default width keeps the sizes in step with the count of 1 set in the switch.
    if (allColsGone) {
        content += QStringLiteral("064");
        m.Table_ColWidth.assign({entry(m.Table_ColWidth, 0), 64});
    }
    // 9. Heights.
    for (int32_t r = 0; r <= loopRows; ++r) {
        // Same order as for the widths: new rows go before the first selected one, and entry 0
        // stays.
        if (mode == 5 && r == sel.Sel_Row1)
            for (int32_t i = 0; i < rowsSel; ++i)
                content += QStringLiteral("022");
        if (r >= 1 && rowSelected(r))
            continue;
        content += zeroPadded(entry(m.Table_RowHeight, r), 3);
    }
    if (allRowsGone) {
        content += QStringLiteral("024");
        m.Table_RowHeight.assign({entry(m.Table_RowHeight, 0), 24});
    }
    // 10. Titles.
    content += Table_TopMark + m.Table_TitleTop + Table_TopMark + Table_LeftMark + m.Table_TitleLeft +
               Table_LeftMark + Table_Texts;
    // 11. The column names of a new table.
    if (mode == 0)
        for (int32_t n = 1; n <= m.Table_Cols; ++n)
            content += QM_ProPlay_Lang_Text(1453) + QString::number(n) + Table_TextEnd;
    // 12. Title formats.
    if (mode == 0 && oldFormats.size() < Table_TitleFormats) {
        m.Table_TopFormat = Table_TitleFormat(kind);
        m.Table_LeftFormat = Table_TitleFormat(kind);
    } else {
        m.Table_TopFormat = formatAt(oldFormats, 0);
        m.Table_LeftFormat = formatAt(oldFormats, Table_FormatWidth);
    }
    QString formats;
    formats.reserve(Table_TitleFormats + qsizetype(loopRows + rowsSel) * (loopCols + colsSel) * 60);
    formats += m.Table_TopFormat + m.Table_LeftFormat;
    // 13. The old texts.
    qsizetype from = oldContent.indexOf(Table_Texts, Table_HeaderWidth - 1);
    // Without old texts the reader starts at the end and gives empty texts, so the loops need no
    // separate case.
    TableCellTexts old(oldContent, from < 0 ? oldContent.size() : from + 1);
    // 14. Cells.
    const bool keep = mode >= 2;
    const int32_t oldRows = m.Table_OldRows, oldCols = m.Table_OldCols;
    // Adds the text end and the format of a cell together, because readers pair the two by
    // position alone.
    auto newCell = [&](int32_t r, bool withText) {
        if (withText)
            content += Table_TextEnd;
        formats += PlayFileTable_Space(int16_t(r), kind);
    };
    // The reader of the old texts moves forward only. Every old cell has to consume exactly one
    // text, taken or skipped, and a new cell none; otherwise all later texts shift into the wrong
    // cells.
    for (int32_t r = 1; r <= loopRows; ++r) {
        // A database table stores texts for row 1 only, its column names; the rows below have just
        // formats.
        const bool withText = !db || r == 1;
        if (rowSelected(r)) {
            old.skip(loopCols);
            continue;
        }
        if (mode == 5 && r == sel.Sel_Row1)
            for (int32_t i = 0; i < rowsSel; ++i)
                for (int32_t c = 1; c <= loopCols; ++c)
                    newCell(r, withText);
        for (int32_t c = 1; c <= loopCols; ++c) {
            if (colSelected(c)) {
                old.skip(1);
                continue;
            }
            if (mode == 7 && c == sel.Sel_Col1)
                for (int32_t i = 0; i < colsSel; ++i)
                    newCell(r, withText);
            // Cells beyond the old size get an empty text and a default format.
            const bool inOld = keep && r <= oldRows && c <= oldCols;
            if (withText) {
                if (inOld)
                    content += old.next();
                content += Table_TextEnd;
            }
            // Positions in the old string go by the old column count. Growing from 2 to 3 columns,
            // row 2, column 1 is old record 2 but becomes record 3 in the new string.
            const qsizetype at = CellFormat_Pos(r, c, oldCols);
            if (inOld && oldFormats.size() >= at + Table_FormatWidth)
                formats += oldFormats.mid(at, Table_FormatWidth);
            else
                formats += PlayFileTable_Space(int16_t(r), kind);
        }
        if (allColsGone)
            newCell(r, withText);
        // When columns were lost, the rest of the old row is passed over: from 5 to 3 columns
        // skips 2 texts. With columns gained the number is negative and nothing is skipped.
        if (mode == 2 && r <= oldRows && withText)
            old.skip(oldCols - loopCols);
    }
    // Written behind the loop but looks like a first row, since it is the only row left.
    if (allRowsGone)
        for (int32_t c = 1; c <= loopCols; ++c)
            newCell(1, true);
    if (db)
        content += Table_NamesEnd;
    return {content, formats};
}

bool Table_Init_Item(int16_t screen, int16_t page, int16_t window, int16_t item, int16_t mode,
                     const TableSelection &sel)
{
    LayoutState &lay = layout();
    ItemTexts &it = lay.Page_Rec(page, screen).item(itemSlot(item, window));
    const QString kindCode = columns(it.FileInfo, 1, 2);
    // Other kinds are left untouched. Failures are not trapped here but pass on to the caller.
    if (kindCode != u"14" && kindCode != u"19" && kindCode != u"16")
        return false;
    const TableKind kind = tableKindOf(kindCode);
    // The build starts from what this item holds, never from the table drawn last.
    TableModel &m = tableModel();
    if (it.FileText.size() >= Table_HeaderWidth) {
        // Overwrites the shared model, which describes this item afterwards even if another one is
        // current.
        Table_Read(it.FileText, it.FileFont, kind, m);
        m.Table_OldRows = m.Table_Rows;
        m.Table_OldCols = m.Table_Cols;
    } else {
        // Zero counts make the build choose its default size, and the emptied lists keep sizes of
        // an earlier table from leaking into this one.
        m.Table_Rows = 0;
        m.Table_Cols = 0;
        m.Table_FixedRows = 0;
        m.Table_FixedCols = 0;
        m.Table_RowHeight.clear();
        m.Table_ColWidth.clear();
        m.Table_OldRows = 0;
        m.Table_OldCols = 0;
        // The build sets these values itself only when the formats are too short, so with formats
        // still present they have to be set here.
        if (it.FileFont.size() >= Table_TitleFormats) {
            // The line settings of a new table where the formats survived.
            m.Table_FixedRows = 1;
            m.Table_LineStyle = 0;
            m.Table_Color = kind == TableKind::Database    ? 0x8000
                            : kind == TableKind::TableText ? 0xFFFF
                                                           : 255;
            m.Table_RowHeight.assign({32});
            m.Table_ColWidth.assign({32});
        }
    }
    TableStrings s = PlayFileTable_Build(mode, it.FileText, it.FileFont, kind, sel, m);
    it.FileText = std::move(s.content);
    it.FileFont = std::move(s.formats);
    lay.Screen_Modified.at(size_t(screen)) = 1;
    return true;
}

} // namespace qm

using namespace qm;

// Takes the model as it stands, so the caller sets the new size and the old counts first, as
// Data_List does. mode is passed on by value and comes back unchanged.
void PlayFileTable_Init(int16_t &mode, const TableSelection &sel)
{
    TableModel &m = tableModel();
    try {
        LayoutState &lay = layout();
        ItemTexts &it = lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).item(itemSlot(lay.Cur_File, lay.Cur_Win));
        const QString kindCode = columns(it.FileInfo, 1, 2);
        if (kindCode != u"14" && kindCode != u"19" && kindCode != u"16")
            return;
        const TableKind kind = tableKindOf(kindCode);
        // Both texts are built before either is stored.
        TableStrings s = PlayFileTable_Build(mode, it.FileText, it.FileFont, kind, sel, m);
        it.FileText = std::move(s.content);
        it.FileFont = std::move(s.formats);
        // The stored strings now have the new size. Without this the next build would look for the
        // old cells by outdated counts.
        m.Table_OldRows = m.Table_Rows;
        m.Table_OldCols = m.Table_Cols;
        // The cell that was current may no longer exist after the build.
        m.Table_CurRow = 1;
        m.Table_CurCol = 1;
        if (m.LIST_UpDn_Init)
            m.LIST_UpDn_Init(kind);
        lay.Screen_Modified.at(size_t(lay.Cur_Screen)) = 1;
        m.Table_Changed = -1;
        if (m.Redraw_Current)
            m.Redraw_Current();
        if (kind != TableKind::Database && m.Row_Label)
            m.Row_Label(m.Table_CurRow, m.Table_Rows);
    } catch (const std::exception &e) {
        // The failure ends here, so a caller such as Data_List does not notice it and goes on with
        // its next step.
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}
