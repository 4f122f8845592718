/*
 * Presenter of the Word item editor, with the Doc_ helpers it relies on. LIST_UpDn reads the
 * item's settings from fixed positions in its text fields into the view record v_, and the
 * handlers write each edit back to the same positions. The current page is kept in the window's
 * state string instead of the item. Handlers store first, then mark the item with Item_Written
 * where the item changed, and then draw. While an Editor_LoadingScope is alive, the handlers that
 * test Editor_Loading return early, so filling the view is not taken for an edit.
 */
#include "editor/media/wordedit.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "platform/context.h"
#include "services/lang.h"

#include <algorithm>
#include <stdexcept>

namespace qm::editor {

namespace {

enum : int32_t {
    Text_PicTip = 722,
    Text_PicTitle = 549,
    Text_WordFile = 421,
    Text_AllFiles = 432,
    Text_SelectDir = 802,
    Text_HelpWord = 10008,
};

QString one()
{
    return QStringLiteral("1");
}

} // namespace

DocEditState &docEdit()
{
    return ctx().get<DocEditState>();
}

// Returns the live state string of the current window, so a write through the reference changes
// the table itself. fillTo runs first because callers use fixed positions in it, such as 1 to 4
// for the page.
QString &Doc_WinState()
{
    const LayoutState &lay = layout();
    QString &s =
        screenTables().Win_State.at(size_t(lay.Cur_Screen)).at(size_t(lay.Cur_Layer)).at(size_t(lay.Cur_Win));
    fillTo(s, 100);
    return s;
}

// True when a draw entry is installed for this kind of item. If not, the user is told through the
// status hook, when there is one, and the caller skips drawing.
bool Doc_PlayerReady(ItemHook hook)
{
    if (itemDraw().kinds[hook])
        return true;
    if (auto &st = docEdit().hooks.Status_Text)
        st(QM_ProPlay_Lang_Text(Text_DocNoPlayer));
    return false;
}

void Doc_Redraw(ItemHook hook, bool mark)
{
    // Marking comes before the player check, so an edit is recorded even when nothing can draw it.
    if (mark)
        Item_Written(false);
    if (Doc_PlayerReady(hook))
        mainwin::MenuCmd_DrawCurrent();
}

QString Doc_PanelText(int32_t n, int32_t count)
{
    return QStringLiteral("%1/%2").arg(n).arg(count);
}

// ---- Word ------------------------------------------------------------------------

WordEdit::WordEdit() = default;

void WordEdit::Load()
{
    Preview_Page = 1;
}

QString WordEdit::Pic_Tip(const QString &filePic)
{
    if (filePic.isEmpty())
        return QM_ProPlay_Lang_Text(Text_PicTip);
    const int32_t n = Read_Number(filePic.left(3));
    if (n < 2)
        return filePic.mid(3);
    return QM_ProPlay_Lang_Text(Text_PicTip) + QLatin1Char(' ') + QString::number(n);
}

void WordEdit::Show_Pictures(const ItemTexts &it)
{
    v_.picTip = Pic_Tip(it.FilePic);
    v_.picModeOn = !it.FilePic.isEmpty();
}

void WordEdit::Show_Page()
{
    v_.sspSum = Doc_PanelText(Preview_Page, Preview_PageCount);
}

void WordEdit::LIST_UpDn()
{
    Editor_LoadingScope loading;
    Editor_Trap([this] {
        ItemTexts &it = Current_Item();
        v_.path = it.FilePath;
        QString &ws = Doc_WinState();
        Preview_Page = Read_Number(ws, 1, 4);
        Preview_PageCount = Read_Number(it.FileInfo, 31, 4);
        // A page outside 1 to the page count is set back to 1 in the state string as well: page 7
        // of 5 becomes 1. With a count of 0 this applies to every page.
        if (Preview_Page < 1 || Preview_Page > Preview_PageCount) {
            Preview_Page = 1;
            Write_Number(ws, 1, 4, 1);
        }
        Show_Page();
        v_.invert = Read_Flag(it.FileInfo, 12);
        v_.width = Read_Flag(it.FileInfo, 51);
        v_.backColour = Read_Colour(it.FileInfo, 4);
        const int32_t mode = Read_Number(it.FileInfo, 3, 1);
        // A stored value outside the combo box's rows is shown as row 0; the item keeps what it
        // had. The display setting below works the same way.
        v_.picMode = mode >= 0 && mode <= 4 ? mode : 0;
        Show_Pictures(it);
        if (auto &ms = docEdit().hooks.SSCmdPic_ModeShow)
            ms();
        const int32_t display = Read_Number(it.FileInfo, 60, 1);
        v_.display = display >= 0 && display <= 2 ? display : 0;
        const int32_t scale = Read_Number(it.FileInfo, 57, 3);
        // An unset scale reads as 0 and is shown as 100. The field is not rewritten, so merely
        // looking at an item does not change it.
        v_.scale = scale == 0 ? QStringLiteral("100") : QString::number(scale);
    });
}

// Draws the item, then reads page and page count back, since they may be known only after the
// draw.
void WordEdit::LIST_UpDn_Show()
{
    if (!Doc_PlayerReady(hook()))
        return;
    ItemTexts &it = Current_Item();
    QString &ws = Doc_WinState();
    Write_Number(ws, 9, 3, Preview_Page);
    it.FileTitle.clear();
    // Position 56 is set to 1 before drawing; the stop button writes 0 there.
    Write_Text(it.FileInfo, 56, 1, one());
    mainwin::MenuCmd_DrawCurrent();
    // The player may have changed the item and the play state.
    ItemTexts &after = Current_Item();
    Preview_Page = Read_Number(Doc_WinState(), 1, 4);
    Preview_PageCount = Read_Number(after.FileInfo, 31, 4);
    Show_Page();
}

// Runs while the path is being typed, so it only stores the text. Drawing waits for Path_Enter.
void WordEdit::Path_Change(const QString &text)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        v_.path = text;
        Current_Item().FilePath = text;
        Item_Written(false);
    });
}

void WordEdit::Path_Enter()
{
    Editor_Trap([this] { LIST_UpDn_Show(); });
}

std::optional<QString> WordEdit::Choose_File(const QString &filter)
{
    auto &open = docEdit().hooks.File_Open;
    if (!open)
        return std::nullopt;
    return open(filter, QM_ProPlay_Lang_Text(Text_SelectDir), v_.path);
}

void WordEdit::FilePlay_Click()
{
    // Stays empty on a cancel, a missing hook or a failure inside the dialog call; in each case
    // the item is left untouched.
    std::optional<QString> chosen;
    Editor_Ignore([&] {
        chosen = Choose_File(QM_ProPlay_Lang_Text(Text_WordFile) +
                             QStringLiteral("(*.docx;*.doc;*.rtf)|*.docx;*.doc;*.rtf|") +
                             QM_ProPlay_Lang_Text(Text_AllFiles) + QStringLiteral("(*.*)|*.*|"));
    });
    if (!chosen)
        return;
    Editor_LoadingScope loading;
    Editor_Trap([&] {
        v_.path = *chosen;
        Current_Item().FilePath = *chosen;
        // A new file starts at page 1, and the state string must say so before LIST_UpDn_Show
        // draws from it.
        Preview_Page = 1;
        Write_Number(Doc_WinState(), 1, 4, 1);
        Item_Written(false);
        LIST_UpDn_Show();
    });
}

void WordEdit::Spin(bool up)
{
    bool stepped = false;
    Editor_Trap([&] {
        // One page (or none rendered yet): nothing to step to.
        if (Preview_PageCount < 2)
            return;
        // Steps wrap around at both ends: with 5 pages, up from 5 gives 1 and down from 1 gives 5.
        if (up)
            Preview_Page = Preview_Page < Preview_PageCount ? Preview_Page + 1 : 1;
        else
            Preview_Page = Preview_Page > 1 ? Preview_Page - 1 : Preview_PageCount;
        Write_Number(Doc_WinState(), 1, 4, Preview_Page);
        stepped = true;
    });
    // The preview is requested outside the trap and only after a real step, so a single page or a
    // failed write causes no redraw.
    if (stepped)
        Changed_Preview();
}

void WordEdit::Check_Click(int i, bool on)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        (i == 0 ? v_.invert : v_.width) = on;
        Write_Flag(Current_Item().FileInfo, i == 0 ? 12 : 51, on);
        Item_Written(false);
    });
    Changed_Preview();
}

void WordEdit::Combo_Click(int i, int row, const QString &text)
{
    if (Editor_Loading())
        return;
    bool written = false;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        if (i == 0) {
            v_.display = std::clamp(row, 0, 2);
            Write_Number(it.FileInfo, 60, 1, v_.display);
        } else if (i == 1) {
            // A typed scale is held within the field: below 0 gives 0, above 999 gives 999.
            const int32_t scale = std::clamp<int32_t>(Read_Number(text), 0, 999);
            // The view keeps the text as typed while the item gets the held value. Typing 1500
            // stores 999, and the next LIST_UpDn shows 999.
            v_.scale = text;
            Write_Number(it.FileInfo, 57, 3, scale);
        } else {
            // Leaves only the lambda. written stays false, so an unknown index neither marks the
            // item nor starts a preview.
            return;
        }
        Item_Written(false);
        written = true;
    });
    if (written)
        Changed_Preview();
}

// The picker works on local copies, so a cancel leaves the item as it was. chosen is set last,
// after all four fields are written.
void WordEdit::Pick_Colour(bool &chosen)
{
    chosen = false;
    ItemTexts &it = Current_Item();
    int32_t value = Read_Colour(it.FileInfo, 4);
    int32_t mode = Read_Number(it.FileInfo, 13, 2);
    int32_t show = Read_Number(it.FileInfo, 15, 2);
    int32_t check = Read_Number(it.FileInfo, 17, 1);
    auto &pick = docEdit().hooks.Color_Pick;
    if (!pick || !pick(value, mode, show, check, 0))
        return;
    // The item is looked up again after the picker returns instead of trusting the reference taken
    // before it.
    ItemTexts &now = Current_Item();
    v_.backColour = value;
    Write_Colour(now.FileInfo, 4, value);
    Write_Number(now.FileInfo, 13, 2, mode);
    Write_Number(now.FileInfo, 15, 2, show);
    Write_Number(now.FileInfo, 17, 1, check);
    chosen = true;
}

void WordEdit::Colour_Click()
{
    bool chosen = false;
    Editor_Trap([&] {
        Pick_Colour(chosen);
        if (chosen)
            Item_Written(false);
    });
    if (chosen)
        Changed_Preview();
}

void WordEdit::Pic_Click()
{
    Editor_Trap([this] {
        const QString old = Current_Item().FilePic;
        auto &choose = docEdit().hooks.File_Choose;
        if (!choose)
            return;
        const QString now = choose(mainwin::SSCmdPic_Filter(), QM_ProPlay_Lang_Text(Text_PicTitle), old);
        // A dialog that hands back the old value counts as no change, so nothing is marked or
        // redrawn.
        if (now == old)
            return;
        ItemTexts &it = Current_Item();
        it.FilePic = now;
        Show_Pictures(it);
        Doc_Redraw(hook(), true);
    });
}

void WordEdit::PicMode_Click(int row)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        v_.picMode = std::clamp(row, 0, 4);
        Write_Number(Current_Item().FileInfo, 3, 1, v_.picMode);
        Doc_Redraw(hook(), true);
    });
}

void WordEdit::Toolbar_Click(int index)
{
    Editor_Trap([&] {
        DocEditHooks &h = docEdit().hooks;
        switch (index) {
        case 1:
            Changed_Preview();
            break;
        case 2: // Stop: the canvas shows the file name again; not a change of the layout
            Write_Text(Current_Item().FileInfo, 56, 1, QStringLiteral("0"));
            // false redraws without calling Item_Written.
            Doc_Redraw(hook(), false);
            break;
        case 4:
        case 5:
            // 4 hands over the current path and 5 an empty one. Without the hook, a status text is
            // shown instead.
            if (h.MyWord_List)
                h.MyWord_List(index == 4 ? v_.path : QString());
            else if (h.Status_Text)
                h.Status_Text(QM_ProPlay_Lang_Text(Text_DocOfficeLater));
            break;
        case 6:
            if (h.Help_Info)
                h.Help_Info(Text_HelpWord);
            break;
        default:
            break;
        }
    });
}

} // namespace qm::editor
