#pragma once
// The Excel workbook item editor QM_Opt_ToolsExcel (kind "06"): the Word
// editor's mechanics plus the workbook's sheets.
//
// Fields beyond the Word ones: FileText the sheet names as the player last
// read them (the count "00", then each name followed by character 1);
// FileInfo 35-36 the sheet the canvas shows, 37-38 the sheet count (the
// player's), 39-44 the play mask (hexadecimal, bit i set: sheet i + 1 plays;
// six digits hold sheets 1 to 24), 51-52 the rows repeated on every page
// (0-30). Column 51 is not a width flag here.
//
// Invert and background colour empty the cache name and redraw; a click in
// the sheet list only writes the item. Sheets beyond the 24th have no room
// in the mask: their rows cannot be ticked.

#include "editor/media/wordedit.h"

#include <QStringList>

#include <vector>

namespace qm::editor {

inline constexpr int Excel_MaskSheets = 24;

struct ExcelView {
    QString sspNo;           // sheet and count
    QStringList sheets;      // ListNo(0) rows
    std::vector<bool> ticks; // their boxes
    int sheetRow = -1;       // the selected row
    int fixedRow = 0;        // ComboNo(2) row
};

class ExcelEdit : public WordEdit {
public:
    int16_t Preview_Sheet = 1;
    int16_t Preview_SheetCount = 1;

    void LIST_UpDn() override;
    // The preview by mode: 0 after a change, 1 loading (no rendering), 2 a
    // new workbook (render and rebuild the sheet list). Trapped.
    void LIST_UpDn_Show(int16_t mode);

    void Path_Enter() override;
    void FilePlay_Click() override;
    void Check_Click(int i, bool on) override;
    void Combo_Click(int i, int row, const QString &text) override;
    void Colour_Click() override;
    void Toolbar_Click(int index) override;
    // A click on row `row` of the sheet list with the rows' boxes as they
    // stand after it (ticking a box is a click on its row).
    void Sheet_Click(int row, std::vector<bool> ticks);

    const ExcelView &sheets() const { return x_; }

protected:
    ItemHook hook() const override { return ItemHook::Excel; }
    void Changed_Preview() override { LIST_UpDn_Show(0); }

private:
    void Show_Body(int16_t mode);
    ExcelView x_;
};

} // namespace qm::editor
