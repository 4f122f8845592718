// Random table content, formats and source strings in a table item, then
// random commands of the table editor: no crash, the content's separators
// stay in order, no title holds a separator character, and every rebuild
// gives 120 + rows x columns x 60 format columns.
#include "editor/frame/itemframe.h"
#include "editor/table/cmds.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tables/tablemodel.h"
#include "tests/support/fuzzcontext.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace qm;
using namespace qm::editor::table;

namespace {

// Hands out the input's bytes from the front. Once they are used up each read gives 0, so callers
// need no length test.
struct Input {
    const uint8_t *p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    // The first byte is the length, cut to most. Each character then takes two bytes: if the first
    // is a multiple of 3 the code is 0 to 7, which includes the separators, otherwise 32 to 121.
    // Bytes 3, 9 give code 1 and bytes 4, 33 give 'A'.
    QString text(size_t most)
    {
        size_t len = std::min<size_t>(byte(), most);
        QString s;
        for (size_t i = 0; i < len; ++i)
            s += QChar(char16_t(byte() % 3 == 0 ? byte() % 8 : 32 + byte() % 90));
        return s;
    }
};

// The one item under test. It can be read only after the page and the slot were set up for the
// current input.
ItemTexts &item()
{
    return layout().Page_Rec(1, 1).item(itemSlot(0, 0));
}

// abort() makes the fuzzer report the input as a crash; the line on stderr tells which rule
// failed.
void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The separators after the header: Chr(2), the pair of Chr(3), the pair of
// Chr(4), Chr(5), in this order.
void checkContent()
{
    const QString &c = item().FileText;
    // A content without a complete header has no separators to check.
    if (c.size() < Table_HeaderWidth)
        return;
    // Each search starts from the hit before it. A missing mark gives -1, which is less than that
    // hit, so the comparison below catches a missing mark as well as a misplaced one.
    const qsizetype a = c.indexOf(Table_Sizes, Table_HeaderWidth - 1);
    const qsizetype t1 = c.indexOf(Table_TopMark, a), t2 = c.indexOf(Table_TopMark, t1 + 1);
    const qsizetype l1 = c.indexOf(Table_LeftMark, t2), l2 = c.indexOf(Table_LeftMark, l1 + 1);
    const qsizetype e = c.indexOf(Table_Texts, l2);
    if (a < 0 || t1 < a || t2 < t1 || l1 < t2 || l2 < l1 || e < l2)
        fail("separators out of order");
    // The range from the first top mark to the last left mark covers both titles. The two marks
    // inside it, t2 and l1, are skipped; other codes from 1 to 6 would be read as separators.
    for (qsizetype i = t1 + 1; i < l2; ++i)
        if (i != t2 && i != l1 && c[i].unicode() >= 1 && c[i].unicode() <= 6)
            fail("a separator inside a title");
}

void checkBuilt()
{
    const QString &c = item().FileText;
    // The header keeps the row count in characters 1 to 3 and the column count in 4 to 6. With 2
    // rows and 3 columns the format string must have 120 + 6 x 60 = 480 characters.
    const int rows = columns(c, 1, 3).toInt(), cols = columns(c, 4, 3).toInt();
    if (item().FileFont.size() != 120 + qsizetype(rows) * cols * 60)
        fail("formats of a build");
    checkContent();
}

} // namespace

// Fontconfig keeps its caches until the process ends (Qt never releases them).
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The title fit measures fonts: the Gui application (offscreen), and the font
// database loaded here, outside the inputs' leak checks.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Must be set before the application object is made, as Qt picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is never deleted: it has to live as long as inputs are run.
    new QGuiApplication(*argc, *argv);
    QFontDatabase::families();
    return 0;
}

// Runs one input: sets up one screen with one item, installs the commands with hooks fed from the
// input, then performs up to 24 random commands and checks the strings after each where a built
// table is expected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input in{data, size};
    LayoutState &lay = layout();
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Cur_Screen = 1;
    lay.Screen_PageCount(1) = 1;
    blankPage(lay.Page_Rec(1, 1), lay);
    lay.Cur_Page = 1;
    lay.Cur_Layer = 1;
    lay.Page_WinCount(1, 1) = 1;
    lay.Win_FileCount(0, 1, 1) = 1;
    blankItem(lay.Page_Rec(1, 1), itemSlot(0, 0), lay);
    // The current position names the same page and slot that item() reads, so the commands and the
    // checks work on one item.
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    // A first byte that is a multiple of 4 picks the database window, the others the table window.
    const bool db = in.byte() % 4 == 0;
    const GridWin w = db ? GridWin::Access : GridWin::Table;
    // The first two characters of FileInfo are the item's kind and have to match the window.
    setColumns(item().FileInfo, 1, 2, db ? QStringLiteral("16") : QStringLiteral("14"));
    screenTables().Win_State.at(1).at(1).at(0) = QString(100, u' ');
    sys().Sys_Loading = -1;
    // Error reports and drawing are replaced by empty handlers, so that neither needs a window.
    editor::itemFrame().hooks.Error_Box = [](const QString &) {};
    mainwin::menuCmdHooks().Item_Draw = [](int16_t, int16_t, int16_t, int16_t) {};
    Cmds_Install();
    TableSelection sel;
    // The hook returns the local sel, which each step fills anew, in place of a real grid's
    // selection.
    tableEdit().hooks.Grid_Selection = [&sel](GridWin) { return sel; };
    tableCmds().hooks.Color_Pick = [&in](int32_t &v, int32_t &, int32_t &, int32_t &, int32_t) {
        v = in.byte() | (in.byte() << 8);
        return in.byte() % 2 == 0;
    };
    tableCmds().hooks.Clear_Ask = [&in] { return in.byte() % 2 == 0; };

    // A table built first, then spoilt by random strings, or random from the start.
    const uint8_t start = in.byte();
    if (start % 3 != 0)
        Table_Init_Item(1, 1, 0, 0, 0);
    // Remainder 2 keeps the built table, 1 overwrites its strings, and 0 leaves the blank item
    // without a build.
    if (start % 3 == 1) {
        item().FileText = in.text(250);
        item().FileFont = in.text(250);
        item().FilePath = in.text(100);
    }
    CmdsWin &cw = cmdsWin(w);
    // The size rule of the formats holds only for a table that was built. Random strings promise
    // nothing until a command has rebuilt them.
    bool built = start % 3 == 2;
    for (int step = 0; step < 24 && in.n; ++step) {
        // Rows 0 to 119 and columns 0 to 11: the block may start at 0, run backwards or lie
        // outside the table, and the commands must cope with all of it.
        sel = {int16_t(in.byte() % 120), int16_t(in.byte() % 12), int16_t(in.byte() % 120),
               int16_t(in.byte() % 12)};
        tableModel().Table_EditTarget = int16_t(in.byte() % 3);
        tableEdit().Table_CellOption = int16_t(in.byte() % 4);
        const uint8_t op = in.byte() % 16;
        const QString before = item().FileText;
        int16_t button = 0;
        switch (op) {
        case 0:
            cw.bars.font = in.text(24);
            GridSel_Do(w, int16_t(in.byte() % 18));
            break;
        case 1:
            GridSel_Unite(w);
            break;
        case 2:
            ComboWordSize_Click(w, in.text(8));
            break;
        case 3:
            ToolbarOpt_Click(w, int16_t(in.byte() % 13), in.byte() % 2);
            break;
        case 4:
            TextHead_Change(w, int16_t(in.byte() % 2), in.text(20));
            break;
        case 5:
            TextHeadNum_Commit(w, int16_t(in.byte() % 2), in.text(6));
            break;
        case 6:
            CheckHead_Click(w, int16_t(in.byte() % 4), in.byte() % 2);
            break;
        case 7:
            CheckNum_Click(w, int16_t(in.byte() % 4), in.byte() % 2);
            break;
        case 8:
            ComboNum_Click(w, int16_t(in.byte()));
            break;
        case 9:
            TextNum_Commit(w, int16_t(in.byte() % 4), in.text(5));
            break;
        case 10:
        case 11:
            // The counts for the command come from the properties: 0 to 39 and 0 to 11, so zero is
            // tried too. op - 9 then gives button 1 or 2.
            cw.props.textNum[0] = QString::number(in.byte() % 40);
            cw.props.textNum[1] = QString::number(in.byte() % 12);
            SSCmdOk_Click(w, int16_t(op - 9));
            break;
        case 12:
            button = int16_t(in.byte() % 13);
            ToolbarNext_Click(w, button);
            break;
        case 13:
            SSCmdWordColor_Click(w, int16_t(in.byte() % 5));
            break;
        case 14:
            Props_Init(w);
            LIST_UpDn_Table(w);
            break;
        default:
            TextWordFile_Change(w, in.text(10));
            break;
        }
        // Only these commands rebuild the table: the two Ok buttons and the bar's row and column
        // buttons 4, 5, 7 and 8.
        const bool rebuild =
            op == 10 || op == 11 || (op == 12 && (button == 4 || button == 5 || button == 7 || button == 8));
        // An unchanged text means that the command did nothing, so an item that was not built
        // before still does not count as built.
        if (rebuild && item().FileText != before)
            built = true;
        // Characters 1 to 6 hold both counts; a value of 0 means there is no table to measure. The
        // database content is not checked.
        if (built && !db && columns(item().FileText, 1, 6).toInt() > 0)
            checkBuilt();
    }
    // Nothing of one input (hooks holding its bytes) reaches the next.
    qm::fuzz::Fuzz_ResetContext();
    return 0;
}
