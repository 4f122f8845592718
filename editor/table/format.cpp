// The format bars: the format shown from a cell or title, the font and size
// boxes and the buttons of ToolbarOpt.
#include "editor/table/cmds.h"

#include "editor/frame/itemframe.h"
#include "editor/frame/sizes.h"
#include "mainwin/menucmds.h"
#include "render/fonts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace qm::editor::table {

namespace {

void barsShown(GridWin w)
{
    if (auto &f = tableCmds().hooks.Bars_Shown[size_t(w)])
        f();
}

void wordShown(GridWin w)
{
    if (auto &f = tableEdit().hooks.TextWord_Format)
        f(w);
}

} // namespace

QStringList Format_SizeList()
{
    return Size_Rows();
}

// Shows the format at Cell_FormatPos. A title target moves that position to 0 or 60 first; for
// cells it stays where it was last set, so it must be set before this call.
void LIST_UpDn_Table(GridWin w)
{
    Editor_Trap([&] {
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        const TableModel &m = tableModel();
        GridWinVars &vars = gridVars(w);
        if (m.Table_EditTarget == 1)
            vars.Cell_FormatPos = 0;
        else if (m.Table_EditTarget == 2)
            vars.Cell_FormatPos = Table_FormatWidth;
        // Cell_FormatPos counts from 0 and columns from 1, hence the + 1. From here on, field
        // columns are relative to this one format.
        const QString f = columns(it->FileFont, vars.Cell_FormatPos + 1, Table_FormatWidth);
        // Held until the bars have been shown: font and size boxes that report their new contents
        // are then ignored instead of writing them back into the cells.
        Editor_LoadingScope loading;
        FormatBarView &b = cmdsWin(w).bars;
        Editor_Ignore([&] {
            b.font = columns(f, 1, Table_FontColumns).trimmed();
            const int32_t size = Read_Number(f, 21, 3);
            // 10 shows No.5 as 11 does.
            const int row = Size_Chinese() && size == 10 ? Size_StoredRow(11) : Size_StoredRow(size);
            const QStringList list = Format_SizeList();
            // A size without an entry in the list is shown as its plain number, with sizeRow -1.
            if (row >= 0 && row < list.size()) {
                b.sizeRow = row;
                b.size = list.at(row);
            } else {
                b.sizeRow = -1;
                b.size = QString::number(size);
            }
        });
        b.colour[0] = Read_Colour(f, 29);
        b.colour[1] = Read_Colour(f, 37);
        b.bold = Read_Flag(f, 24);
        b.italic = Read_Flag(f, 25);
        b.underline = Read_Flag(f, 26);
        const int32_t align = Read_Number(f, 28, 1);
        // Digits other than 0 and 1 show as centred.
        b.align = align == 0 ? Button_Left : align == 1 ? Button_Right : Button_Centre;
        const int32_t dir = Read_Number(f, 54, 1), diag = Read_Number(f, 55, 1);
        for (int16_t i = 0; i <= 6; ++i) {
            // Entries 0 and 1 tick the direction, 3 to 6 the diagonals 0 to 3. Direction 1 with
            // diagonal 2 ticks entries 1 and 5; entry 2 belongs to neither group and stays off.
            const bool on = i <= 1 ? dir == i : i >= 3 && diag == i - 3;
            b.menuShow[size_t(i)] = on;
            if (i != 2)
                mainwin::MenuCmd_Check("IDD_FILE_TABLE_Show", i, on);
        }
        barsShown(w);
    });
}

// The bar's copy is what code 0 writes into the cells, the word copy is what the in-place text box
// shows, so both are set before the command.
void ComboWordFont_Click(GridWin w, const QString &text)
{
    if (Editor_Loading())
        return;
    CmdsWin &cw = cmdsWin(w);
    cw.bars.font = text;
    cw.word.font = text;
    wordShown(w);
    GridSel_Do(w, 0);
}

// Sets the size for the in-place box and the cells; when a title is being edited, it also fits the
// title's height or width. The format itself is written by GridSel_Do afterwards, and not at all
// if something failed here.
void ComboWordSize_Click(GridWin w, const QString &text)
{
    if (Editor_Loading())
        return;
    const bool ok = Editor_Trap([&] {
        CmdsWin &cw = cmdsWin(w);
        const SizePick pick = Size_Pick(text);
        cw.bars.size = pick.defaulted ? QStringLiteral("12") : text;
        const QStringList list = Format_SizeList();
        // indexOf gives -1 for a size typed by hand that is not in the list, which is how sizeRow
        // marks text alone.
        cw.bars.sizeRow = int(list.indexOf(cw.bars.size));
        cw.word.points = pick.points;
        wordShown(w);
        ItemTexts *it = Table_OwnItem(w);
        if (!it)
            return;
        // The reread supplies the column count and the offset of the size entries, both needed to
        // find the title's entry below.
        const TableContentParts parts = Table_Reread(w, *it);
        TableModel &m = tableModel();
        if (m.Table_EditTarget == 1 || m.Table_EditTarget == 2) {
            // The title's row or column fitted to the font.
            const QFontMetrics fm(makeFont(cw.bars.font, pick.points, cw.bars.bold));
            const bool top = m.Table_EditTarget == 1;
            // The top title gets the height of the font, the left one the width of "AA". The limit
            // of 999 keeps the value within its three digits.
            const int32_t px = std::clamp<int32_t>(
                top ? fm.height() : fm.horizontalAdvance(QStringLiteral("AA")), 0, Table_MaxTitle);
            cw.props.textHeadNum[top ? 0 : 1] = QString::number(px);
            if (top) {
                if (m.Table_RowHeight.empty())
                    m.Table_RowHeight.resize(1);
                m.Table_RowHeight[0] = int16_t(px);
            } else {
                if (m.Table_ColWidth.empty())
                    m.Table_ColWidth.resize(1);
                m.Table_ColWidth[0] = int16_t(px);
            }
            if (parts.sizes >= 0) {
                // The widths come first, one for the left title and one for each column. With 4
                // columns they take 5 * 3 = 15 characters, so the top title's height starts 15
                // after parts.sizes.
                const qsizetype at = parts.sizes + (top ? qsizetype(m.Table_Cols + 1) * 3 : 0);
                QString &c = it->FileText;
                fillTo(c, int(at) + 3);
                setColumns(c, int(at) + 1, 3, zeroPadded(px, 3));
            }
            if (auto &f = tableCmds().hooks.Props_Shown[size_t(w)])
                f();
        }
        barsShown(w);
    });
    if (ok)
        GridSel_Do(w, 1);
}

// The style and alignment buttons fall through to the end and write a format; the others do their
// work and return without touching the cells.
void ToolbarOpt_Click(GridWin w, int16_t button, bool pressed)
{
    CmdsWin &cw = cmdsWin(w);
    TableCmdsHooks &h = tableCmds().hooks;
    switch (button) {
    case 1:
        if (h.Table_Menu)
            h.Table_Menu();
        return;
    case 2:
    case 3:
        // Buttons 2 and 3 have the same numbers as the colours they change, table background and
        // lines.
        SSCmdWordColor_Click(w, int16_t(button));
        return;
    case 5:
        cw.bars.bold = cw.word.bold = pressed;
        break;
    case 6:
        cw.bars.italic = cw.word.italic = pressed;
        break;
    case 7:
        cw.bars.underline = cw.word.underline = pressed;
        break;
    case Button_Left:
    case Button_Centre:
    case Button_Right:
        cw.bars.align = button;
        // Uses the digits stored in column 28: button 10 gives 1 here, and code 8, sent for it
        // below, writes the same 1.
        cw.word.align = button == Button_Left ? 0 : button == Button_Right ? 1 : 2;
        break;
    case 11:
        if (h.Pic_Click)
            h.Pic_Click();
        return;
    case 12:
        if (h.Help_Info)
            h.Help_Info(w == GridWin::Table ? 10017 : 10019);
        return;
    default:
        return;
    }
    wordShown(w);
    barsShown(w);
    // 5 bold .. 7 underline send 2 .. 4; 8 left, 9 centre, 10 right send 6, 7, 8.
    GridSel_Do(w, int16_t(button <= 7 ? button - 3 : button - 2));
}

} // namespace qm::editor::table
