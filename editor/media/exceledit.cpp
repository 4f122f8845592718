/*
 * Moves the workbook settings between the fixed columns of the item texts and the view data in v_
 * and x_. Show_Body is the common path: LIST_UpDn enters it with mode 1, which never draws, while
 * a change, a typed path or a new file enters it with mode 0 or 2. It draws first when the player
 * is ready and only then reads the page, sheet count and names, so that it shows what the drawing
 * left behind. The handlers for sheets, invert and fixed rows return at once while the loading
 * flag is set, so filling the controls does not write the item back.
 */
#include "editor/media/exceledit.h"

#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "services/lang.h"

#include <algorithm>

namespace qm::editor {

namespace {

enum : int32_t {
    Text_ExcelFile = 422,
    Text_AllFiles = 432,
    Text_Sheet = 839,
    Text_HelpExcel = 10009,
};

// The play mask's six columns as hexadecimal, blanks skipped.
uint32_t readMask(const QString &fileInfo)
{
    // Cut to 24 bits, one for each sheet that the six digits can hold.
    return uint32_t(colourValue(columns(fileInfo, 39, 6))) & 0xFFFFFFu;
}

} // namespace

void ExcelEdit::LIST_UpDn()
{
    Editor_LoadingScope loading;
    Editor_Trap([this] {
        ItemTexts &it = Current_Item();
        v_.path = it.FilePath;
        v_.invert = Read_Flag(it.FileInfo, 12);
        v_.backColour = Read_Colour(it.FileInfo, 4);
        const int32_t mode = Read_Number(it.FileInfo, 3, 1);
        // A mode outside 0 to 4 is shown as 0; the item keeps its stored digit, since loading must
        // not change it.
        v_.picMode = mode >= 0 && mode <= 4 ? mode : 0;
        Show_Pictures(it);
        if (auto &ms = docEdit().hooks.SSCmdPic_ModeShow)
            ms();
        const int32_t display = Read_Number(it.FileInfo, 60, 1);
        v_.display = display >= 0 && display <= 2 ? display : 0;
        const int32_t scale = Read_Number(it.FileInfo, 57, 3);
        // A stored 0 is shown as 100 percent, again without writing it.
        v_.scale = scale == 0 ? QStringLiteral("100") : QString::number(scale);
        const int32_t fixed = Read_Number(it.FileInfo, 51, 2);
        x_.fixedRow = fixed >= 0 && fixed <= 30 ? fixed : 0;
        Show_Body(1);
    });
}

void ExcelEdit::LIST_UpDn_Show(int16_t mode)
{
    Editor_Trap([&] { Show_Body(mode); });
}

// Mode 1 only shows, mode 2 also rebuilds the sheet list, and mode 0 becomes 2 when the list no
// longer fits the sheet count. It sets no trap of its own, so callers must run it inside
// Editor_Trap.
void ExcelEdit::Show_Body(int16_t m)
{
    if (m != 1 && Doc_PlayerReady(hook())) {
        ItemTexts &it = Current_Item();
        Write_Number(Doc_WinState(), 9, 3, Preview_Page);
        // The cache name has to be empty before the draw, or the old rendering could be taken
        // again.
        it.FileTitle.clear();
        Write_Text(it.FileInfo, 56, 1, QStringLiteral("1"));
        mainwin::MenuCmd_DrawCurrent();
    }
    ItemTexts &it = Current_Item();
    QString &ws = Doc_WinState();
    Preview_Page = Read_Number(ws, 1, 4);
    Preview_PageCount = std::max<int32_t>(1, Read_Number(it.FileInfo, 31, 4));
    // A page outside the count goes back to 1. The page lives in the window's play state, so this
    // correction leaves the item alone.
    if (Preview_Page < 1 || Preview_Page > Preview_PageCount) {
        Preview_Page = 1;
        Write_Number(ws, 1, 4, 1);
    }
    Show_Page();
    const int32_t sheet = Read_Number(it.FileInfo, 35, 2);
    const int32_t count = std::clamp<int32_t>(Read_Number(it.FileInfo, 37, 2), 1, 99);
    Preview_SheetCount = int16_t(count);
    // With sheet 5 stored and a count of 3, sheet 1 is shown and written. This is the one item
    // column that loading may change.
    if (sheet < 1 || sheet > count) {
        Preview_Sheet = 1;
        Write_Number(it.FileInfo, 35, 2, 1); // not a change of the layout
    } else {
        Preview_Sheet = int16_t(sheet);
    }
    x_.sspNo = Doc_PanelText(Preview_Sheet, Preview_SheetCount);
    // A list of 3 rows with a count of 5 is rebuilt even after a plain change; equal sizes keep
    // the rows and their ticks.
    if (m == 0 && x_.sheets.size() != Preview_SheetCount)
        m = 2;
    if (m != 1 && m != 2)
        return;

    // The sheet list afresh.
    x_.sheets.clear();
    const int32_t c = Read_Number(it.FileText, 1, 2);
    const QString &names = it.FileText;
    // Names end at character 1: for "02", "Jan", character 1, "Feb", character 1, the first name
    // spans indexes 2 to 4 and the next starts at 6. With a stored count below 2 the rows get
    // numbered labels instead.
    qsizetype at = 2; // 0-based index of column 3
    for (int k = 1; k <= Preview_SheetCount; ++k) {
        if (c < 2) {
            x_.sheets << QM_ProPlay_Lang_Text(Text_Sheet) + QString::number(k);
            continue;
        }
        const qsizetype end = names.indexOf(QChar(1), at);
        if (end < 0) {
            x_.sheets << names.mid(at);
            at = 0;
        } else {
            x_.sheets << names.mid(at, end - at);
            at = end + 1;
        }
    }
    const uint32_t mask = readMask(it.FileInfo);
    x_.ticks.assign(size_t(x_.sheets.size()), false);
    // Bit i belongs to row i: mask 5 ticks rows 0 and 2, which are sheets 1 and 3. Rows from the
    // 25th on keep false.
    for (int i = 0; i < int(x_.ticks.size()) && i < Excel_MaskSheets; ++i)
        x_.ticks[size_t(i)] = (mask >> i) & 1u;
    x_.sheetRow = Preview_Sheet - 1;
}

void ExcelEdit::Sheet_Click(int row, std::vector<bool> ticks)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        // The mask holds sheets 1 to 24 only: later rows stay unticked.
        for (size_t i = Excel_MaskSheets; i < ticks.size(); ++i)
            ticks[i] = false;
        x_.ticks = ticks;
        x_.sheetRow = row;
        // Rows count from 0 and sheets from 1; the limit of 99 keeps the number within its two
        // columns.
        Preview_Sheet = int16_t(std::clamp(row + 1, 1, 99));
        x_.sspNo = Doc_PanelText(Preview_Sheet, Preview_SheetCount);
        ItemTexts &it = Current_Item();
        Write_Number(it.FileInfo, 35, 2, Preview_Sheet);
        uint32_t mask = 0;
        for (size_t i = 0; i < ticks.size() && i < size_t(Excel_MaskSheets); ++i)
            if (ticks[i])
                mask |= 1u << i;
        // Ticks on rows 0, 1 and 3 give 1 + 2 + 8 = 11, written as "B" in a field of six
        // characters.
        Write_Text(it.FileInfo, 39, 6, fixedWidth(QString::number(mask, 16).toUpper(), 6));
        Item_Written(false);
    });
}

void ExcelEdit::Path_Enter()
{
    LIST_UpDn_Show(2);
}

void ExcelEdit::FilePlay_Click()
{
    std::optional<QString> chosen;
    Editor_Ignore([&] {
        chosen = Choose_File(QM_ProPlay_Lang_Text(Text_ExcelFile) +
                             QStringLiteral("(*.xlsx;*.xls;*.xla;*.xlm;*.xlt;*.xll)|"
                                            "*.xlsx;*.xls;*.xla;*.xlm;*.xlt;*.xll|") +
                             QM_ProPlay_Lang_Text(Text_AllFiles) + QStringLiteral("(*.*)|*.*|"));
    });
    // Without a chosen path nothing is written, and the old workbook stays.
    if (!chosen)
        return;
    Editor_LoadingScope loading;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        v_.path = *chosen;
        it.FilePath = *chosen;
        Preview_Page = 1;
        Write_Number(Doc_WinState(), 1, 4, 1);
        // Page, shown sheet and mask belong to the old workbook, so all three start again; the
        // mask "1" lets only sheet 1 play.
        Preview_Sheet = 1;
        Write_Number(it.FileInfo, 35, 2, 1);
        Write_Text(it.FileInfo, 39, 6, QStringLiteral("1     "));
        Item_Written(false);
        Show_Body(2);
    });
}

void ExcelEdit::Check_Click(int i, bool on)
{
    if (Editor_Loading() || i != 0)
        return;
    Editor_Trap([&] {
        v_.invert = on;
        ItemTexts &it = Current_Item();
        Write_Flag(it.FileInfo, 12, on);
        // Invert changes the rendered picture, so the cache name is emptied before the redraw.
        it.FileTitle.clear();
        Doc_Redraw(hook(), true);
    });
}

void ExcelEdit::Combo_Click(int i, int row, const QString &text)
{
    if (i != 2) {
        WordEdit::Combo_Click(i, row, text);
        return;
    }
    if (Editor_Loading())
        return;
    // Set as the last step inside the trap, so a failed write does not lead to a preview.
    bool written = false;
    Editor_Trap([&] {
        const int32_t fixed = std::clamp<int32_t>(Read_Number(text), 0, 99);
        x_.fixedRow = std::clamp(row, 0, 30);
        Write_Number(Current_Item().FileInfo, 51, 2, fixed);
        Item_Written(false);
        written = true;
    });
    if (written)
        LIST_UpDn_Show(0);
}

void ExcelEdit::Colour_Click()
{
    Editor_Trap([&] {
        bool chosen = false;
        Pick_Colour(chosen);
        // A cancelled choice keeps the cache name and saves a new rendering.
        if (!chosen)
            return;
        Current_Item().FileTitle.clear();
        Doc_Redraw(hook(), true);
    });
}

void ExcelEdit::Toolbar_Click(int index)
{
    if (index < 4) {
        WordEdit::Toolbar_Click(index);
        return;
    }
    Editor_Trap([&] {
        DocEditHooks &h = docEdit().hooks;
        // Button 4 hands over the current path and button 5 an empty one. Without the hook the
        // status line shows a message instead.
        if (index == 4 || index == 5) {
            if (h.MyExcel_List)
                h.MyExcel_List(index == 4 ? v_.path : QString());
            else if (h.Status_Text)
                h.Status_Text(QM_ProPlay_Lang_Text(Text_DocOfficeLater));
        } else if (index == 6 && h.Help_Info) {
            h.Help_Info(Text_HelpExcel);
        }
    });
}

} // namespace qm::editor
