/*
 * Draws one table item into a window's picture box or the editor's preview, as a chain of steps
 * that share one TableDrawCall. QM_Program_Item_Table checks the request and fetches the item's
 * strings; Table_Draw then reads the source, parses the header, measures pages, places the table
 * and paints it cell by cell. Later steps use what earlier ones left in the call, so their order
 * is fixed. The grid lives in tableModel(), zoom and page counts in tableDraw(), window rectangles
 * and page requests in screenTables(). When rows are left over and there is room at the right, the
 * painting steps repeat for a further block beside the first.
 */
#include "render/tabledraw.h"

#include "layout/screentables.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/tabletags.h"
#include "services/textfields.h"
#include "tables/tabletext.h"

#include <QFontMetrics>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace qm {

namespace {

constexpr ColorRef ButtonFace = ColorRef(0x8000000F);
constexpr ColorRef FixedRuler = 0x808000;
// In pixels and never zoomed, as the preview is drawn at zoom 1.
constexpr int RulerWidth = 30, RulerHeight = 22;

// Moves an edge on by one zoomed size and rounds the sum: from 30, a size of 21 at zoom 1.25 gives
// 56.25, so 56. Measuring and drawing both walk the columns with it, which keeps their edges
// equal.
int32_t scaled(int32_t from, int32_t size, double z)
{
    return nearestInt(double(size) * z + double(from));
}

QString fontOrDefault(const QString &name)
{
    return name.isEmpty() ? lang().Sys_FontName : name;
}

// The picture's font from a format; a size of 0 or less takes the default.
void setFont(PictureBox &p, const CellFormat &f, int32_t defaultSize, double z, bool strike)
{
    const QString name = fontOrDefault(f.fontName);
    const double size = double(f.size > 0 ? f.size : defaultSize) * z;
    // Most cells share one font: it is looked up only when it changes.
    if (p.fontName() != name)
        p.setFontName(name);
    if (p.fontSize() != size)
        p.setFontSize(size);
    p.setFontBold(f.bold);
    p.setFontItalic(f.italic);
    p.setFontUnderline(f.underline);
    // The flag comes from the caller: the titles pass true, while cells and rulers pass false and
    // so never show the format's strike.
    p.setFontStrikethru(strike && f.strike);
    p.setForeColor(f.textColor);
}

// Rounding happens here, so callers can pass the fractions that centring produces.
void printAt(PictureBox &p, double x, double y, const QString &text)
{
    p.setCurrentX(nearestInt(x));
    p.setCurrentY(nearestInt(y));
    p.print(text);
}

int drawStyleOf(int16_t lineStyle)
{
    switch (lineStyle) {
    case 1:
        return PictureBox::Invisible;
    case 2:
        return PictureBox::Dash;
    case 3:
        return PictureBox::Dot;
    default:
        return PictureBox::Solid;
    }
}

// The table is nested screen, layer, window, the reverse of the arguments. The reference lets
// Table_Step_PageState edit the string in place, and a bad index throws instead of reading past
// the end.
QString &winState(int16_t w, int16_t L, int16_t s)
{
    return screenTables().Win_State.at(size_t(s)).at(size_t(L)).at(size_t(w));
}

int32_t winDraw(const std::vector<WinLayerTable<int32_t>> &t, int16_t w, int16_t L, int16_t s)
{
    return t.at(size_t(s)).at(size_t(L)).at(size_t(w));
}

bool isCurrentItem(const TableDrawCall &c)
{
    const LayoutState &lay = layout();
    return c.screen == lay.Cur_Screen && c.page == lay.Cur_Page && c.window == lay.Cur_Win &&
           c.item == lay.Cur_File;
}

} // namespace

TableDrawState &tableDraw()
{
    return ctx().get<TableDrawState>();
}

// The arrays behind the pointers outlive the call: Table_Step_Rows writes one value and
// Table_Step_BlockEnd reads it back. Without a Win_Body function the state's own four arrays serve
// for all windows.
TableBodyRefs Table_Body(const TableDrawCall &c)
{
    TableDrawState &st = tableDraw();
    if (st.Win_Body)
        return st.Win_Body(c.window, c.layer, c.screen);
    return {&st.ownBody[0], &st.ownBody[1], &st.ownBody[2], &st.ownBody[3]};
}

// 1.
bool Table_Step_Start(TableDrawCall &c)
{
    TableDrawState &st = tableDraw();
    checkWin(c.window);
    // Checked before the item number is turned into a slot that indexes the page record.
    if (c.item < 0 || c.item >= ItemsPerWin)
        throw std::out_of_range("item index out of range");
    c.slot = itemSlot(c.item, c.window);
    // Mode -1 closes the item instead of drawing it; false tells the caller to stop there.
    if (c.mode == -1) {
        Win_Play(c.window, c.layer, c.screen).Win_FileState = -1;
        TableText_Close();
        return false;
    }
    // The item's own kind: "19" reads a table-text source, any other a database.
    const QString kind = columns(layout().Page_Rec(c.page, c.screen).peekItem(c.slot).FileInfo, 1, 2);
    c.kind = kind == u"19" ? TableKind::TableText : TableKind::Table;
    c.B = 0;
    c.b = 0;
    c.G = 0;
    st.Table_Zoom = sys().Play_Zoom;
    c.playing = Screen_Playing(c.screen) != 0;
    c.preview = c.mode == 10;
    // Taken once, so the tags in the top title and in all cells are worked out for the same
    // moment.
    c.now = fieldNow();
    WinControlSet &set = Win_Controls(c.window, c.layer, c.screen);
    if (c.preview) {
        // Clearing the flag here keeps the next call from drawing the preview again, since
        // QM_Program_Item_Table tests it for -1.
        tableModel().Table_Changed = 0;
        st.Table_Zoom = 1.0f;
        c.target = st.PicTable ? st.PicTable(TableKind::Table) : nullptr;
    } else if (c.mode == 1) {
        c.target = set.WinPicBox;
    } else {
        c.target = set.WinBox;
    }
    c.Z = double(st.Table_Zoom);
    // Without a picture to draw on the call ends quietly, with no error box.
    return c.target != nullptr;
}

// 2.
bool Table_Step_ItemStrings(TableDrawCall &c)
{
    const ItemTexts &it = layout().Page_Rec(c.page, c.screen).peekItem(c.slot);
    // Text shorter than the header cannot describe a table, so one has to be built before anything
    // is parsed.
    if (it.FileText.size() < Table_HeaderWidth) {
        if (isCurrentItem(c)) {
            // The editor's builder works on its current item and draws it.
            TableModel &m = tableModel();
            // A function that is already set is kept. The default looks up the current item when
            // it runs and holds nothing of this call, which may be over by then.
            if (!m.Redraw_Current)
                m.Redraw_Current = [] {
                    const LayoutState &lay = layout();
                    int16_t mode = 0;
                    QM_Program_Item_Draw(lay.Cur_Screen, lay.Cur_Page, lay.Cur_Win, lay.Cur_File, mode);
                };
            int16_t mode = 0;
            PlayFileTable_Init(mode);
            // The builder has already drawn the item, so going on would draw it twice.
            return false;
        }
        // Any other item gets a table of its own, and is drawn with it.
        if (!Table_Init_Item(c.screen, c.page, c.window, c.item, 0))
            return false;
    }
    // Fetched anew because building a table for the item changes the strings that were looked at
    // above.
    const ItemTexts &now = layout().Page_Rec(c.page, c.screen).peekItem(c.slot);
    c.content = now.FileText;
    c.formats = now.FileFont;
    c.path = now.FilePath;
    c.fileInfo = now.FileInfo;
    return true;
}

// 3., 4.
void Table_Step_Source(TableDrawCall &c)
{
    const TableDrawState &st = tableDraw();
    try {
        if (c.kind == TableKind::TableText) {
            const TableTextLoad r = TableText_Read(c.screen, c.path);
            // Both failures are thrown, so they reach the same handler as whatever Source_Db
            // throws. The handler shows the message and lets the draw go on.
            if (r == TableTextLoad::TooLarge)
                throw std::runtime_error(std::generic_category().message(EFBIG));
            if (r == TableTextLoad::Unreadable)
                throw std::runtime_error(std::generic_category().message(EIO));
        } else if (st.Source_Db) {
            st.Source_Db(c);
        }
    } catch (const std::exception &e) {
        // The table is drawn all the same, with the values at hand.
        Item_ErrorBox(c.window, QString::fromUtf8(e.what()));
    }
}

// 5.
void Table_Step_Header(TableDrawCall &c)
{
    TableModel &m = tableModel();
    c.parts = Table_Read(c.content, c.formats, c.kind, m);
    c.R = m.Table_Rows;
    c.C = m.Table_Cols;
    // Fixed rows and columns beyond the table count only those it has.
    c.FR = std::clamp<int32_t>(m.Table_FixedRows, 0, c.R);
    // Five fixed columns in a table of three count as three, which keeps the later loops inside
    // the table.
    c.FC = std::clamp<int32_t>(m.Table_FixedCols, 0, c.C);
    // This changes the shared model: with a body area the table stays at the top, as
    // Table_Step_Placement would otherwise move it to the middle.
    if (m.flags.bodyArea)
        m.Table_TopCentre = 0;
    c.blocks = m.flags.blocks;
    if (c.blocks)
        c.G = nearestInt(double(m.flags.blockGap) * c.Z);
    // Both functions ask the model at each use, in sizes without zoom; the steps apply the zoom
    // themselves.
    c.rowHeight = [&m](int32_t r) { return m.height(r); };
    c.colWidth = [&m](int32_t col) { return m.width(col); };
}

// 6.
void Table_Step_PictureSetup(TableDrawCall &c)
{
    PictureBox &p = *c.target;
    const TableModel &m = tableModel();
    p.setFillStyle(PictureBox::FillTransparent);
    p.setDrawStyle(PictureBox::Solid);
    // Width 1 thickens all lines. Width 2 keeps them thin here and gets a thick outer frame in
    // Table_Step_BlockEnd.
    p.setDrawWidth(m.Table_LineWidth == 1 ? 2 : 1);
    if (c.preview) {
        // The preview has its own origin and view size. It is also the one target cleared here; a
        // window's picture is painted over as it stands.
        c.L0 = 0;
        c.T0 = 0;
        c.W = m.Table_ViewWidth;
        c.H = m.Table_ViewHeight;
        p.setBackColor(colourValue(columns(c.fileInfo, 4, 8)));
        p.cls();
        p.fillBox(1, 1, RulerWidth, RulerHeight, ButtonFace);
    } else {
        const ScreenTables &t = screenTables();
        c.L0 = winDraw(t.Win_DrawLeft, c.window, c.layer, c.screen);
        c.T0 = winDraw(t.Win_DrawTop, c.window, c.layer, c.screen);
        c.W = winDraw(t.Win_DrawWidth, c.window, c.layer, c.screen);
        c.H = winDraw(t.Win_DrawHeight, c.window, c.layer, c.screen);
    }
}

// 7.
void Table_Step_Titles(TableDrawCall &c)
{
    // A caller of Table_Draw may have set its own source of cell texts, which is then kept. The
    // default refers to this very call, so the call must not be moved or copied while the function
    // is in use.
    if (!c.cellText) {
        c.texts = Table_CellTexts(c.content, c.parts.texts, c.R, c.C);
        c.cellText = [&c](int32_t r, int32_t col) {
            // Rows and columns count from 1 and texts lie row by row: in a table of 4 columns, row
            // 2, column 3 is text 6. A position past the stored texts reads as empty.
            const int64_t i = int64_t(r - 1) * c.C + (col - 1);
            return i >= 0 && size_t(i) < c.texts.size() ? c.texts[size_t(i)] : QString();
        };
    }
    if (!c.cellFormat)
        c.cellFormat = [&c](int32_t r, int32_t col) {
            return CellFormat_Read(c.formats, CellFormat_Pos(r, col, c.C));
        };
}

// 8.
void Table_Step_RequestedPages(TableDrawCall &c)
{
    // Columns 1 to 4 hold the row page and 5 to 8 the column page: "00030002" asks for row page 3
    // and column page 2. Blank or zero fields become page 1.
    const QString &state = winState(c.window, c.layer, c.screen);
    c.Pr = std::max<int32_t>(1, int32_t(textValue(columns(state, 1, 4))));
    c.Pc = std::max<int32_t>(1, int32_t(textValue(columns(state, 5, 4))));
}

// 9.
void Table_Step_FixedParts(TableDrawCall &c)
{
    const TableModel &m = tableModel();
    if (c.preview) {
        // In the preview the rulers take the place of the titles. Fixed rows and columns get no
        // space of their own, and the body starts at 1, so they scroll with the rest.
        c.Htop = RulerHeight;
        c.Wleft = RulerWidth;
        c.FRH = 0;
        c.FCW = 0;
        c.RB = 1;
        c.CB = 1;
        return;
    }
    // Row 0 is the height of the top title and column 0 the width of the left title.
    c.Htop = m.Table_TopShow == 1 ? nearestInt(double(c.h(0)) * c.Z) : 0;
    c.Wleft = m.Table_LeftShow == 1 ? nearestInt(double(c.w(0)) * c.Z) : 0;
    c.FRH = 0;
    for (int32_t r = 1; r <= c.FR; ++r)
        c.FRH = scaled(c.FRH, c.h(r), c.Z);
    c.FCW = 0;
    for (int32_t col = 1; col <= c.FC; ++col)
        c.FCW = scaled(c.FCW, c.w(col), c.Z);
    c.RB = c.FR + 1;
    c.CB = c.FC + 1;
    // Table_Step_Cell gives these rows no height either; the two must agree, or pages would be
    // measured differently from how they are drawn.
    if (m.Table_HideNames == 1)
        c.FRH = 0;
}

// 10.
void Table_Step_ColumnPages(TableDrawCall &c)
{
    // Walks the body columns once, starting a new page when the next column would pass the right
    // edge. It keeps the first column, last column and right edge of the wanted page, and goes on
    // to the end to count them all. While playing, the wanted page is the requested one; otherwise
    // it is the page that holds the current column.
    TableDrawState &st = tableDraw();
    const TableModel &m = tableModel();
    int32_t x = c.Wleft + c.FCW;
    c.k = 1;
    c.F = 1;
    c.Lc = c.C;
    bool found = false, ended = false;
    int32_t T = std::max<int32_t>(m.Table_CurCol, c.CB);
    // Columns noted by the last preview steer where measuring starts. With 1 to 6 noted and column
    // 8 current, it starts at 1 + 8 - 6 = 3; a column within the noted range starts at the first
    // of them.
    if (c.preview) {
        if (T > st.Table_PreviewCols[1])
            T = st.Table_PreviewCols[0] + T - st.Table_PreviewCols[1];
        else if (T >= st.Table_PreviewCols[0])
            T = st.Table_PreviewCols[0];
    }
    for (int32_t col = c.CB; col <= c.C; ++col) {
        if (c.preview && col < T)
            continue; // the columns before the first shown add no width
        if (double(x) + double(c.w(col)) * c.Z > double(c.W)) {
            // Until the wanted page is met, this holds the start of the page at hand; the first
            // wrap after it fixes where that page ends.
            if (!found)
                c.F = col;
            if (found && !ended) {
                c.Lc = col - 1;
                c.P = x;
                ended = true;
            }
            x = c.Wleft + c.FCW;
            ++c.k;
        }
        // Tested after the wrap, so a column that opens a new page is counted on that page.
        if (!found && (c.playing ? c.k == c.Pc : col == T)) {
            found = true;
            if (!c.playing)
                c.Pc = c.k;
            if (c.preview)
                c.F = col;
        }
        x = scaled(x, c.w(col), c.Z);
    }
    // The last page ends with the table and not with a wrap, so its right edge is still to be
    // taken.
    if (!ended)
        c.P = x;
    if (c.preview) {
        c.F = 1;
        st.Table_PreviewCols = {1, int16_t(std::clamp<int32_t>(c.Lc, -32768, 32767))};
        tableModel().Table_ColOffset = 0;
        // One column more than fits is drawn, so that the partly visible one at the right edge
        // shows. The range noted above leaves it out.
        if (c.Lc < c.C)
            ++c.Lc;
    } else {
        st.Table_ColPage = int16_t(std::min<int32_t>(c.Pc, 32767));
        st.Table_ColPages = int16_t(std::min<int32_t>(c.k, 32767));
    }
}

// 11.
void Table_Step_Blocks(TableDrawCall &c)
{
    if (!c.blocks)
        return;
    // From here the width includes the gap and is the distance from one block to the next. With a
    // width of 250, a gap of 10 and a window of 800, (800 + 10) / 250 - 1 leaves 2 further blocks.
    c.P += c.G;
    // A page wider than the window leaves no room for further blocks (and
    // none fewer than the first).
    c.B = c.P > 0 ? std::max(0, (c.W + c.G) / c.P - 1) : 0;
}

// 12.
void Table_Step_RowPages(TableDrawCall &c)
{
    // Works like the column walk, except that a full block first passes on to the next block and
    // only a full last one starts a new page. With 20 rows to a block and 2 further blocks, row 61
    // opens page 2.
    TableDrawState &st = tableDraw();
    TableModel &m = tableModel();
    int32_t y = c.Htop + c.FRH;
    c.j = 1;
    int32_t block = 0;
    c.Fr = 1;
    bool found = false, ended = false;
    int32_t lastShown = c.R;
    for (int32_t r = c.RB; r <= c.R; ++r) {
        // A row that ends exactly on the edge still fits; Table_Step_Rows uses the same
        // comparison.
        if (double(y) + double(c.h(r)) * c.Z > double(c.H)) {
            if (!found)
                c.Fr = r;
            if (found && !ended) {
                // The bottom of the first block of the wanted page, which Table_Step_Placement
                // uses for centring.
                c.PH = y;
                ended = true;
                lastShown = r - 1;
            }
            y = c.Htop + c.FRH;
            if (block < c.B) {
                ++block;
            } else {
                ++c.j;
                block = 0;
            }
        }
        // The preview follows the current row, a window the requested page number.
        if (!found && (c.preview ? r == m.Table_CurRow : c.j == c.Pr))
            found = true;
        y = scaled(y, c.h(r), c.Z);
    }
    if (!ended)
        c.PH = y;
    if (c.preview) {
        // These values tell the editor which rows are in view. They are capped because the model
        // keeps 16-bit numbers.
        m.Table_FirstRow = int16_t(std::min<int32_t>(c.Fr, 32767));
        m.Table_LastRow = int16_t(std::min<int32_t>(lastShown, 32767));
        m.Table_RowOffset = int16_t(m.Table_FirstRow - 1);
    } else {
        st.Table_RowPage = int16_t(std::min<int32_t>(c.Pr, 32767));
        st.Table_RowPages = int16_t(std::min<int32_t>(c.j, 32767));
    }
}

// 13.
void Table_Step_Placement(TableDrawCall &c)
{
    const TableModel &m = tableModel();
    c.Y = c.T0 + c.Htop;
    if (m.Table_TopCentre == 1)
        c.Y = nearestInt(double(c.H - c.PH - 1) / 2.0 + c.Htop + c.T0);
    // However tall the table, it starts no higher than the height of its top title.
    c.Y = std::max(c.Y, c.Htop);
    if (c.T0 > 1)
        ++c.Y;
    c.X = c.L0 + c.Wleft;
    if (m.Table_LeftCentre == 1)
        c.X = nearestInt(double(c.W - (c.B + 1) * c.P + c.G) / 2.0 + c.Wleft);
    c.X = std::max(c.X, c.Wleft);
    if (c.L0 > 1)
        ++c.X;
    // Moves the table one pixel in to make room for the thicker line.
    if (m.Table_LineWidth == 1 || m.Table_LineWidth == 2) {
        ++c.X;
        ++c.Y;
    }
    // Comes last because the preview ignores all of the above and starts right at its rulers.
    if (c.preview) {
        c.X = RulerWidth;
        c.Y = RulerHeight;
    }
    // The width of one block without the left title, but still with the gap after it.
    c.BW = c.P - c.Wleft;
}

// 14.
void Table_Step_DrawingPass(TableDrawCall &c)
{
    // Runs once for each block. The left title is placed from c.X and so is drawn again beside
    // each block, while the top title lands on the same spot each time.
    PictureBox &p = *c.target;
    const TableModel &m = tableModel();
    // (a) The top title, over the whole drawing width.
    if (m.Table_TopShow == 1 && !c.preview) {
        const CellFormat f = CellFormat_Read(m.Table_TopFormat, 0);
        setFont(p, f, 18, c.Z, true);
        QString text = QStringLiteral("14") + m.Table_TitleTop;
        QM_ProPlay_Text_Tag_Deal(c.screen, text, c.now, QString());
        if (!text.isEmpty()) {
            const int32_t ha = p.textHeight(QStringLiteral("A"));
            const int32_t y = std::max(c.T0, nearestInt(double(c.Htop - ha) / 2.0 + c.Y - c.Htop));
            const int32_t x0 = c.L0 + 1;
            // The width is estimated as one "A" for each byte, not measured: 12 bytes at 9 pixels
            // make 108.
            const int32_t wa = p.textWidth(QStringLiteral("A")) * int32_t(cp::byteLength(text));
            int32_t x = f.hAlign == 0   ? x0
                        : f.hAlign == 1 ? x0 + c.W - wa - 2
                                        : nearestInt(double(c.W - wa) / 2.0 + x0);
            // A title too wide for the window keeps its start and runs out at the right.
            x = std::max(x, x0);
            if (f.backColor != Color_None)
                p.fillBox(x, y, x + wa, y + ha, f.backColor);
            printAt(p, x, y, text);
        }
    }
    // (b) The left title, one character a line.
    if (m.Table_LeftShow == 1 && !c.preview) {
        const CellFormat f = CellFormat_Read(m.Table_LeftFormat, 0);
        setFont(p, f, 18, c.Z, true);
        QString text = m.Table_TitleLeft;
        if (c.expandLeftTitle) {
            text.prepend(QStringLiteral("14"));
            QM_ProPlay_Text_Tag_Deal(c.screen, text, fieldNow(), QString());
        }
        if (!text.isEmpty()) {
            const int32_t cw = p.textWidth(QStringLiteral("AA"));
            const int32_t x = std::max(c.L0, nearestInt(double(c.Wleft - cw) / 2.0 + c.X - c.Wleft));
            const int32_t y0 = c.T0 + 1;
            const int32_t lineH = p.textHeight(QStringLiteral("A"));
            const int32_t total = lineH * int32_t(text.size());
            // The horizontal alignment is read downwards here: 0 is the top, 1 the bottom,
            // anything else the middle.
            int32_t y = f.hAlign == 0   ? y0
                        : f.hAlign == 1 ? y0 + c.H - total - 2
                                        : nearestInt(double(c.H - total) / 2.0 + y0);
            y = std::max(y, y0);
            if (f.backColor != Color_None)
                p.fillBox(x, y, x + cw, y + total, f.backColor);
            for (qsizetype i = 0; i < text.size(); ++i) {
                const QString ch(text.at(i));
                printAt(p, x + double(cw - p.textWidth(ch)) / 2.0, y + int32_t(i) * lineH, ch);
            }
        }
    }
    // (c) The editor's rulers: column letters above, row numbers at the left.
    if (c.preview) {
        CellFormat f;
        f.textColor = 0;
        setFont(p, f, 12, 1.0, false);
        p.setFontName(lang().Sys_FontName);
        p.setDrawStyle(PictureBox::Solid);
        const int32_t lineH = p.textHeight(QStringLiteral("A"));
        int32_t x = RulerWidth;
        for (int32_t col = c.F; col <= c.Lc && x <= p.width(); ++col) {
            const int32_t cw = c.w(col);
            p.fillBox(x, 0, x + cw, RulerHeight, col <= m.Table_FixedCols ? FixedRuler : ButtonFace);
            p.box(x, 0, x + cw, RulerHeight, 0);
            // Character 64 comes just before 'A', so column 1 is A and column 3 is C.
            const QString name(QChar(char16_t(64 + col)));
            printAt(p, x + double(cw - p.textWidth(name)) / 2.0, double(RulerHeight - lineH) / 2.0, name);
            x += cw;
        }
        int32_t y = RulerHeight;
        for (int32_t r = c.Fr; r <= c.R && y <= p.height(); ++r) {
            const int32_t rh = c.h(r);
            p.fillBox(0, y, RulerWidth, y + rh, r <= m.Table_FixedRows ? FixedRuler : ButtonFace);
            p.box(0, y, RulerWidth, y + rh, 0);
            // The base shifts the numbering: with a base of 1, row 3 is labelled 2.
            const QString name = QString::number(r - c.rulerRowBase);
            printAt(p, double(RulerWidth - p.textWidth(name)) / 2.0, y + double(rh - lineH) / 2.0, name);
            y += rh;
        }
    }
    // (d)
    p.setDrawStyle(drawStyleOf(m.Table_LineStyle));
}

// 15.
void Table_Step_Rows(TableDrawCall &c)
{
    // Draws the fixed rows, skips the body rows before the page, then goes on until a row would
    // pass the bottom edge. That row is left in c.stopRow, where Table_Step_BlockEnd finds it.
    const TableModel &m = tableModel();
    c.shrink = 0;
    c.stopRow = 0;
    c.y = c.Y;
    for (int32_t r = 1; r <= c.R; ++r) {
        // Has to come before the skip below, as on later pages the first body row itself is not
        // drawn but the top of the body is still wanted.
        if (r == c.FR + 1 && m.flags.bodyArea)
            (*Table_Body(c).height)[1] = c.y + 1;
        if (r >= c.RB && r < c.Fr)
            continue;
        int32_t x = c.X;
        int32_t rh = nearestInt(double(c.h(r)) * c.Z);
        if (c.y + rh > c.H) {
            c.stopRow = r;
            return;
        }
        // A row that ends right on the edge gives up one pixel, so its bottom border falls inside
        // the picture.
        if (c.y + rh == c.H)
            c.shrink = 1;
        for (int32_t col = 1; col <= c.Lc; ++col) {
            // The cell may set rh to 0 for a hidden fixed row, and then c.y does not move on
            // below.
            Table_Step_Cell(c, r, col, x, rh);
            x = scaled(x, c.w(col), c.Z);
            if (x >= c.target->width())
                break; // the rest lies beyond the picture
        }
        c.y += rh;
    }
}

// 16.
void Table_Step_Cell(TableDrawCall &c, int32_t r, int32_t col, int32_t x, int32_t &rh)
{
    PictureBox &p = *c.target;
    const TableModel &m = tableModel();
    int32_t cw = nearestInt(double(c.w(col)) * c.Z);
    int32_t ch = nearestInt(double(c.h(r)) * c.Z);
    const CellFormat f = c.cellFormat(r, col);
    const int32_t mr = f.mergeRow, mc = f.mergeCol, er = f.mergeEndRow, ec = f.mergeEndCol;
    // A merged block is drawn by its top left cell. For a block over rows 2 to 3 and columns 1 to
    // 2, cell (2,1) draws it, while (2,2) and (3,1) are covered.
    bool covered;
    if (mr > 0 && mr < r)
        covered = !(c.mergeAgainOnPage && r <= c.Fr && r > c.FR); // the first row of a later page draws the block again
    else
        covered = mc > 0 && mc < col;
    if (!covered) {
        setFont(p, f, 12, c.Z, false);
        tableDraw().Text_Direction = f.direction;
    }
    if (m.Table_HideNames == 1 && r <= c.FR && !c.preview) {
        rh = 0;
        return;
    }
    if (covered)
        return;
    QString text = c.cellText(r, col);
    // The preview skips this and so shows the stored text to the editor.
    if (c.kind == TableKind::TableText && !c.preview)
        text = QM_ProPlay_Text_TagJob_Deal(c.screen, 1, text);
    // (a) A merged block spans its columns and rows within the page.
    if (mr > 0)
        for (int32_t cc = col + 1; cc <= std::min(ec, c.Lc); ++cc)
            cw = scaled(cw, c.w(cc), c.Z);
    if (mc > 0)
        for (int32_t rr = r + 1; rr <= std::min(er, c.R); ++rr)
            ch = scaled(ch, c.h(rr), c.Z);
    // (b), (c)
    if (f.backColor != Color_None)
        p.fillBox(x, c.y, x + cw, c.y + ch - c.shrink, f.backColor);
    // Without a border colour the diagonals are dropped too. Value 1 runs from top left to bottom
    // right, 2 from bottom left to top right, and 3 draws both.
    if (m.Table_Color != Color_None) {
        p.box(x, c.y, x + cw, c.y + ch - c.shrink, m.Table_Color);
        if (f.diagonal == 1 || f.diagonal == 3)
            p.line(x, c.y, x + cw, c.y + ch, m.Table_Color);
        if (f.diagonal == 2 || f.diagonal == 3)
            p.line(x, c.y + ch, x + cw, c.y, m.Table_Color);
    }
    // (d)
    if (!text.isEmpty())
        Table_Step_CellText(c, text, f, x, c.y, cw, ch);
}

// 17.
void Table_Step_CellText(TableDrawCall &c, const QString &cellText, const CellFormat &f, int32_t x, int32_t y,
                         int32_t cw, int32_t ch)
{
    PictureBox &p = *c.target;
    QString text = QStringLiteral("14") + cellText;
    QM_ProPlay_Text_Tag_Deal(c.screen, text, c.now, QString());
    if (text.isEmpty())
        return;
    const bool vertical = f.direction == 1;
    // Measures with the font that Table_Step_Cell has just set on the picture, so that call has to
    // come first.
    const QFontMetrics fm(p.font(), &p.image());
    const int32_t lineH = fm.height();
    // Measuring: the lines and the whole block, up to the first character
    // that does not fit.
    struct Line {
        // For horizontal text the sum of the widths and the height of the line; for vertical text
        // a line is a column, with its widest character and the sum of the heights.
        int32_t w = 0, h = 0;
    };
    std::vector<Line> lines;
    // Line breaks add the height of the line they end, so the last line is counted in advance. An
    // empty line has height 0 and takes no room.
    int32_t totalW = 0, totalH = vertical ? 0 : lineH;
    int32_t lw = 0, lh = 0;
    qsizetype stop = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar q = text.at(i);
        if (q == u'\r')
            continue;
        if (q == u'\n') {
            if (vertical)
                totalW += lw;
            else
                totalH += lh;
            lines.push_back({lw, lh});
            lw = 0;
            lh = 0;
            continue;
        }
        const int32_t cw1 = fm.horizontalAdvance(q), ch1 = lineH;
        if (vertical) {
            if (lh + ch1 > ch) {
                stop = i;
                break;
            }
            lh += ch1;
            totalH = std::max(totalH, lh);
            lw = std::max(lw, cw1);
        } else {
            // Text is not wrapped: the first character that does not fit ends the whole text,
            // later lines included. In a cell 40 wide with characters of 9, four fit and the fifth
            // would reach 45.
            if (lw + cw1 > cw) {
                stop = i;
                break;
            }
            lw += cw1;
            totalW = std::max(totalW, lw);
            lh = std::max(lh, ch1);
        }
    }
    // The last line has no break to store it. With it, the measured lines match the parts of the
    // split below one to one.
    lines.push_back({lw, lh});
    if (vertical)
        totalW += lw;
    // Drawing, line by line.
    const QStringList parts = text.left(stop).split(u'\n');
    double ax = 0, ay = 0;
    for (qsizetype n = 0; n < parts.size() && size_t(n) < lines.size(); ++n) {
        QString line = parts[n];
        line.remove(u'\r');
        const Line &L = lines[size_t(n)];
        if (vertical) {
            // Each column of characters is centred from top to bottom on its own height, and ax
            // carries the next one to the right. Narrow characters are centred in their column
            // unless the cell is aligned left.
            double cy = y + double(ch - L.h) / 2.0;
            for (const QChar q : line) {
                const int32_t qw = fm.horizontalAdvance(q);
                const int32_t d = nearestInt(double(L.w - qw) / 2.0);
                const double cx = f.hAlign == 0   ? x + 2 + ax
                                  : f.hAlign == 1 ? x + cw - totalW - 1 + ax + d
                                                  : x + double(cw - totalW) / 2.0 + ax + d;
                printAt(p, cx, cy, QString(q));
                cy += lineH;
            }
            ax += L.w;
        } else {
            // The block as a whole is centred by height, while each line is aligned by its own
            // width.
            const double cy = y + double(ch - totalH) / 2.0 + ay;
            const double cx = f.hAlign == 0   ? x + 2
                              : f.hAlign == 1 ? x + cw - L.w - 1
                                              : x + double(cw - L.w) / 2.0;
            if (!line.isEmpty())
                printAt(p, cx, cy, line);
            ay += L.h;
        }
    }
}

// 18.
bool Table_Step_BlockEnd(TableDrawCall &c)
{
    const TableModel &m = tableModel();
    PictureBox &p = *c.target;
    if (m.flags.bodyArea) {
        const TableBodyRefs body = Table_Body(c);
        const ScreenTables &t = screenTables();
        const int32_t drawW = winDraw(t.Win_DrawWidth, c.window, c.layer, c.screen);
        const int32_t drawH = winDraw(t.Win_DrawHeight, c.window, c.layer, c.screen);
        auto &height = *body.height;
        auto &bottom = *body.bottom;
        auto &width = *body.width;
        auto &right = *body.right;
        // Old values move to the back slots before new ones overwrite them, so the order of these
        // lines matters; height[1] was set by Table_Step_Rows. Slot 0 receives the space left
        // over: a window 600 high with the table ending at 450 gives 149. After several blocks the
        // values of the last one remain.
        height[2] = height[0];
        bottom[1] = bottom[0];
        height[0] = drawH - c.y - 1;
        bottom[0] = height[1] + height[0];
        width[1] = c.X;
        width[2] = width[0];
        right[1] = right[0];
        width[0] = drawW - c.X - c.BW;
        right[0] = width[1] + width[0];
    }
    if (m.Table_LineWidth == 2 && m.Table_Color != Color_None) {
        // The frame is solid even when the grid is dashed or dotted, so the style is kept and put
        // back.
        const int style = p.drawStyle();
        p.setDrawWidth(2);
        p.setDrawStyle(PictureBox::Solid);
        p.box(c.X, c.Y, c.X + c.BW - c.G, c.y, m.Table_Color);
        p.setDrawWidth(1);
        p.setDrawStyle(style);
    }
    // Rows are left over and a block is free: move one block to the right and go on with the row
    // that did not fit. The fixed rows are drawn again at its top. The preview stays with one
    // block.
    if (!c.preview && c.stopRow > 0 && c.b < c.B) {
        ++c.b;
        c.X += c.BW + c.Wleft;
        c.Fr = c.stopRow;
        return true;
    }
    return false;
}

// 19.
void Table_Step_PageState(TableDrawCall &c)
{
    // While playing, state 2 means that more row pages follow and 3 that the last one is drawn. If
    // the state was 1, the next page number is stored for the next draw: after page 3 the first
    // four columns read "0004".
    if (c.playing) {
        WinPlay &wp = Win_Play(c.window, c.layer, c.screen);
        if (c.Pr < c.j) {
            if (wp.Win_FileState == 1) {
                QString &state = winState(c.window, c.layer, c.screen);
                // The string may still be short, so it is filled up before columns are written
                // into it.
                fillTo(state, 100);
                setColumns(state, 1, 4, zeroPadded(c.Pr + 1, 4));
            }
            wp.Win_FileState = 2;
        } else {
            wp.Win_FileState = 3;
        }
        return;
    }
    if (c.preview)
        return;
    QString &info = layout().Page_Rec(c.page, c.screen).FileInfo(c.slot);
    // Outside playing, the item keeps its page counts: row pages in columns 31 to 34, column pages
    // in 35 to 38.
    setColumns(info, 31, 4, zeroPadded(c.j, 4));
    setColumns(info, 35, 4, zeroPadded(c.k, 4));
}

void Table_Draw(TableDrawCall &c)
{
    // Left out when the preview drawn just before has already read the source.
    if (c.readSource)
        Table_Step_Source(c);
    Table_Step_Header(c);
    Table_Step_PictureSetup(c);
    Table_Step_Titles(c);
    Table_Step_RequestedPages(c);
    Table_Step_FixedParts(c);
    Table_Step_ColumnPages(c);
    Table_Step_Blocks(c);
    Table_Step_RowPages(c);
    Table_Step_Placement(c);
    // The loop body runs at least once, so a table without rows still gets its titles.
    do {
        Table_Step_DrawingPass(c);
        Table_Step_Rows(c);
    } while (Table_Step_BlockEnd(c));
    Table_Step_PageState(c);
}

} // namespace qm

using namespace qm;

void QM_Program_Item_Table(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode)
{
    try {
        bool readSource = true;
        // A changed table is drawn in the editor first, by a nested call with mode 10. That mode
        // fails this test, so the nesting goes no deeper.
        if ((mode == 0 || mode == 3) && tableModel().Table_Changed == -1) {
            // The editor's grid first; it has read the source.
            int16_t preview = 10;
            QM_Program_Item_Table(screen, layer, page, window, item, preview);
            readSource = false;
        }
        TableDrawCall c;
        c.screen = screen;
        c.layer = layer;
        c.page = page;
        c.window = window;
        c.item = item;
        c.mode = mode;
        c.readSource = readSource;
        // False is not an error: the item was closed, there is no target, or the table was drawn
        // elsewhere.
        if (!Table_Step_Start(c))
            return;
        if (!Table_Step_ItemStrings(c))
            return;
        Table_Draw(c);
    } catch (const std::exception &e) {
        // Standard exceptions from any step stop here: the flag is set and the message shown, and
        // the caller goes on.
        itemDraw().Item_DrawError = 1;
        Item_ErrorBox(window, QString::fromUtf8(e.what()));
    }
}
