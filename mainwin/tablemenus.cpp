/*
 * Turns clicks on the table menu into one-digit edits at fixed columns of the current item's
 * texts, or hands them to the open table or database editor through hooks. The public click
 * handlers run their work through trapped(), so a standard exception ends in an error box. A
 * direct edit sets the check marks and finishes in changed(), which flags the screen and redraws.
 * The picture command has its own path: the chooser, SSCmdPic_Take, then the tool tip on the open
 * editor's button.
 */
#include "mainwin/tablemenus.h"

#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "tables/tablemodel.h"

#include <exception>

namespace qm::mainwin {

namespace {

// The open editor: 1 table editor, 2 database editor, 0 another or none.
int editorShown()
{
    const QString &k = view().Cur_FileKindShown;
    if (k == u"14" || k == u"19")
        return 1;
    if (k == u"16")
        return 2;
    return 0;
}

// The texts of the current item (slot checked).
ItemTexts &currentItem()
{
    // The window is checked before itemSlot uses it, and the slot that comes out is checked again
    // because Cur_File has no check of its own. Callers write through the returned reference
    // straight into the item's texts.
    LayoutState &st = layout();
    checkScreen(st.Cur_Screen);
    checkPage(st.Cur_Page);
    checkWin(st.Cur_Win);
    const int k = itemSlot(st.Cur_File, st.Cur_Win);
    checkItem(k);
    return st.Page_Rec(st.Cur_Page, st.Cur_Screen).item(k);
}

// A changed item: modified, the table rebuilt before its next drawing, redrawn.
void changed()
{
    LayoutState &st = layout();
    st.Screen_Modified.at(st.Cur_Screen) = 1;
    // Set before the draw call, so that this very redraw already rebuilds the table.
    tableModel().Table_Changed = -1;
    MenuCmd_DrawCurrent();
}

// Treats first to last as a group with one mark at most; entries outside the range keep theirs,
// which is how two groups can share one menu array.
void marks(const char *array, int16_t first, int16_t last, int16_t marked)
{
    for (int16_t i = first; i <= last; ++i)
        MenuCmd_Check(array, i, i == marked);
}

void trapped(void (*body)(int16_t), int16_t index)
{
    try {
        body(index);
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

void listClick(int16_t index)
{
    if (!editorShown())
        return;
    // The hook gets the entry moved up by two: 0 arrives as 2 and 1 as 3.
    if (index == 0 || index == 1) {
        // The colours are picked and applied by the table or database editor.
        if (auto &f = menuCmdHooks().Table_Color_Click)
            f(view().Cur_FileKindShown, int16_t(index + 2));
        else
            MenuCmd_NotYet("IDD_FILE_TABLE_List", index);
        return;
    }
    int col = 0, first = 0, last = 0;
    // Entries 2 and 7 belong to neither group and return before any text is touched.
    if (index >= 3 && index <= 6) {
        col = 19;
        first = 3;
        last = 6;
    } else if (index >= 8 && index <= 10) {
        col = 24;
        first = 8;
        last = 10;
    } else {
        return;
    }
    QString &content = currentItem().FileText;
    // A table without its header yet gets a blank one, which reads as the
    // defaults; the choice is then kept instead of being dropped.
    fillTo(content, Table_HeaderWidth);
    marks("IDD_FILE_TABLE_List", int16_t(first), int16_t(last), index);
    // The stored digit is the distance from the group's first entry: entry 5 writes 5 - 3 = 2 at
    // column 19, entry 9 writes 9 - 8 = 1 at column 24.
    setColumns(content, col, 1, QString::number(index - first));
    changed();
}

// Unlike listClick this does not ask which editor is open, since the background submenu serves the
// other item editors too.
void modeClick(int16_t index)
{
    if (index == 0) {
        SSCmdPic_Click();
        return;
    }
    if (index < 2 || index > 6)
        return;
    // The reverse of the mapping in SSCmdPic_ModeShow: entry 5 stores mode 3, and mode 3 marks
    // entry 5 again.
    const int16_t mode = int16_t(index - 2);
    QString &info = currentItem().FileInfo;
    fillTo(info, layout().File_InfoWidth[0]);
    setColumns(info, 3, 1, QString::number(mode));
    marks("IDD_FILE_TABLE_Mode", 2, 6, index);
    changed();
}

// Both groups put their choice into the same Table_SelValue, so it has to be set before the hook
// runs; the command number tells the editor which group the value belongs to.
void showClick(int16_t index)
{
    TableMenuState &tm = tableMenus();
    if (index == 0 || index == 1) {
        tm.Table_SelValue = index;
        marks("IDD_FILE_TABLE_Show", 0, 1, index);
    } else if (index >= 3 && index <= 6) {
        tm.Table_SelValue = int16_t(index - 3);
        marks("IDD_FILE_TABLE_Show", 3, 6, index);
    } else {
        return;
    }
    // The grid command (14 direction, 15 diagonal) of the table or database
    // editor writes Table_SelValue into every selected cell's format.
    if (editorShown()) {
        if (auto &f = menuCmdHooks().Table_GridSel_Do) {
            f(view().Cur_FileKindShown, int16_t(index <= 1 ? 14 : 15));
            return; // the command marks and redraws
        }
        MenuCmd_NotYet("IDD_FILE_TABLE_Show", index);
    }
    changed();
}

void tableClick(int16_t index)
{
    // Entry 0 turns the open table or database editor to its property tab.
    if (index == 0 && editorShown())
        MenuCmd_NotYet("IDD_FILE_TABLE", 0);
}

} // namespace

TableMenuState &tableMenus()
{
    return ctx().get<TableMenuState>();
}

void IDD_FILE_TABLE_Click(int16_t index)
{
    trapped(tableClick, index);
}

void IDD_FILE_TABLE_List_Click(int16_t index)
{
    trapped(listClick, index);
}

void IDD_FILE_TABLE_Mode_Click(int16_t index)
{
    trapped(modeClick, index);
}

void IDD_FILE_TABLE_Show_Click(int16_t index)
{
    trapped(showClick, index);
}

// Tests the indexes itself instead of calling the check functions. With a selection out of range
// the mode stays -1, which equals none of the values 0 to 4, so the five marks are cleared.
void SSCmdPic_ModeShow()
{
    const LayoutState &st = layout();
    double mode = -1;
    if (st.Cur_Screen >= 0 && st.Cur_Screen <= Max_Screen && st.Cur_Page >= 0 && st.Cur_Page < PageSlots &&
        st.Cur_Win >= 0 && st.Cur_Win < WinSlots && st.Cur_File >= 0 && st.Cur_File < ItemsPerWin)
        mode = textValue(columns(
            st.Page_Rec(st.Cur_Page, st.Cur_Screen).FileInfo(itemSlot(st.Cur_File, st.Cur_Win)), 3, 1));
    for (int16_t i = 2; i <= 6; ++i)
        MenuCmd_Check("IDD_FILE_TABLE_Mode", i, mode == i - 2);
}

QString SSCmdPic_Filter()
{
    return File_PictureFilter(QM_ProPlay_Lang_Text(548));
}

void SSCmdPic_Click()
{
    try {
        MenuCmdHooks &h = menuCmdHooks();
        if (!h.QM_FileChoose) {
            // The file chooser comes with the file and log windows.
            MenuCmd_NotYet("SSCmdPic", 0);
            return;
        }
        // A copy, not a reference: SSCmdPic_Take looks the current item up again once the chooser
        // has returned.
        const QString old = currentItem().FilePic;
        SSCmdPic_Take(h.QM_FileChoose(SSCmdPic_Filter(), QM_ProPlay_Lang_Text(549), old));
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

QString SSCmdPic_ToolTip(const QString &filePic)
{
    if (filePic.isEmpty())
        return QM_ProPlay_Lang_Text(722);
    // The first three characters are the count and the rest is the path: "001/a.jpg" gives
    // "/a.jpg", while a list starting with "003" gives text 722 and " 3".
    const int64_t n = int64_t(textValue(filePic.left(3)));
    if (n < 2)
        return filePic.mid(3);
    return QM_ProPlay_Lang_Text(722) + u' ' + QString::number(n);
}

bool SSCmdPic_Take(const QString &filePic)
{
    ItemTexts &item = currentItem();
    // Compared first, so choosing the same pictures again neither flags the screen as modified nor
    // redraws it.
    if (filePic == item.FilePic)
        return false;
    item.FilePic = filePic;
    changed();
    const QString tip = SSCmdPic_ToolTip(filePic);
    if (auto &f = menuCmdHooks().Button_ToolTip) {
        const QString &k = view().Cur_FileKindShown;
        if (k == u"02" || k == u"03")
            f(QStringLiteral("QM_Opt_ToolsRtf"), QStringLiteral("ToolbarNext"), 6, tip);
        else if (k == u"10")
            f(QStringLiteral("QM_Opt_ToolsTime"), QStringLiteral("ToolbarNext"), 6, tip);
        else if (k == u"14" || k == u"19")
            f(QStringLiteral("QM_Opt_ToolsTable"), QStringLiteral("ToolbarOpt"), 11, tip);
        else if (k == u"16")
            f(QStringLiteral("QM_Opt_ToolsAccess"), QStringLiteral("ToolbarOpt"), 11, tip);
        else
            f(QStringLiteral("QM_Edit_Font"), QStringLiteral("ToolbarNext"), 6, tip);
    }
    return true;
}

} // namespace qm::mainwin
