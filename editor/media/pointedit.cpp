/*
 * Moves the settings of the current PowerPoint item between fixed columns of its texts and a small
 * view struct that the window shows. A load fills the struct under a loading scope, and the
 * handlers for typed text and flags store nothing while loading is on, so values set by code are
 * not taken for edits. A preview resets the page and empties the title, draws, and only then reads
 * the page panel. An error inside a trapped body ends that step without leaving the handler.
 */
#include "editor/media/pointedit.h"

#include "layout/layoutmodel.h"
#include "mainwin/menucmds.h"
#include "services/lang.h"

#include <algorithm>

namespace qm::editor {

namespace {

enum : int32_t {
    Text_File = 429,
    Text_SelectDir = 802,
    Text_HelpPoint = 10018,
};

inline constexpr int32_t Stay_Max = 999999;

} // namespace

void PointEdit::LIST_UpDn()
{
    Editor_LoadingScope loading;
    Editor_Trap([this] {
        ItemTexts &it = Current_Item();
        v_.path = it.FilePath;
        v_.stay = QString::number(Read_Number(it.FileMove, 21, 6));
        v_.lock = Read_Flag(it.FileInfo, 37);
        v_.hideScroll = Read_Flag(it.FileInfo, 38);
    });
}

void PointEdit::LIST_UpDn_Show()
{
    Editor_Trap([this] {
        if (!Doc_PlayerReady(ItemHook::PowerPoint))
            return;
        // Page and title are set before the draw, which works from them. The panel text is read
        // after it, because a draw can write a new page count into FileInfo 31-34.
        Write_Text(Doc_WinState(), 1, 4, QStringLiteral("0001"));
        Current_Item().FileTitle.clear();
        mainwin::MenuCmd_DrawCurrent();
        v_.sspSum =
            Doc_PanelText(Read_Number(Doc_WinState(), 1, 4), Read_Number(Current_Item().FileInfo, 31, 4));
    });
}

void PointEdit::Path_Change(const QString &text)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        v_.path = text;
        Current_Item().FilePath = text;
        Item_Written(false);
    });
}

void PointEdit::Path_Enter()
{
    LIST_UpDn_Show();
}

void PointEdit::FilePlay_Click()
{
    std::optional<QString> chosen;
    Editor_Ignore([&] {
        auto &open = docEdit().hooks.File_Open;
        if (!open)
            return;
        chosen = open(QStringLiteral("PowerPoint ") + QM_ProPlay_Lang_Text(Text_File) +
                          QStringLiteral("(*.pptx;*.ppsx;*.ppt;*.pps;*.pot;*.pre)|"
                                         "*.pptx;*.ppsx;*.ppt;*.pps;*.pot;*.pre"),
                      QM_ProPlay_Lang_Text(Text_SelectDir), v_.path);
    });
    if (!chosen)
        return;
    // Stays false when storing fails, and then no preview runs.
    bool stored = false;
    {
        Editor_LoadingScope loading; // the path box is set by code
        stored = Editor_Trap([&] {
            v_.path = *chosen;
            Current_Item().FilePath = *chosen;
            Item_Written(false);
        });
    }
    if (stored)
        LIST_UpDn_Show();
}

void PointEdit::Check_Click(int i, bool on)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        (i == 0 ? v_.hideScroll : v_.lock) = on;
        // Box and column run crosswise: box 0 (hide scroll) is column 38, box 1 (lock) is column
        // 37.
        Write_Flag(Current_Item().FileInfo, i == 0 ? 38 : 37, on);
        Doc_Redraw(ItemHook::PowerPoint, true);
    });
}

void PointEdit::Stay_Change(const QString &text)
{
    // The view keeps the text as typed, even when the stored value is clamped, so the box is not
    // rewritten under the user's hands.
    v_.stay = text;
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        const LayoutState &lay = layout();
        if (lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, lay.Cur_Screen) < 1)
            return;
        // "2000000" is stored as 999999 and "-12" as 0. A number too large for Read_Number raises
        // an error before the write, so the old seconds stay.
        const int32_t seconds = std::clamp<int32_t>(Read_Number(text), 0, Stay_Max);
        Write_Number(Current_Item().FileMove, 21, 6, seconds);
        Item_Written(false);
    });
}

void PointEdit::Spin(bool up)
{
    // Steps from the stored seconds, not from the text in the box. Down at 0 leaves this empty,
    // and then neither view nor item changes.
    QString next;
    const bool read = Editor_Trap([&] {
        const int32_t stored = Read_Number(Current_Item().FileMove, 21, 6);
        if (up)
            next = QString::number(int64_t(stored) + 1);
        else if (stored > 0)
            next = QString::number(stored - 1);
    });
    if (read && !next.isEmpty())
        Stay_Change(next);
}

void PointEdit::Toolbar_Click(int index)
{
    Editor_Trap([&] {
        DocEditHooks &h = docEdit().hooks;
        switch (index) {
        case 1:
            LIST_UpDn_Show();
            break;
        case 2:
            if (h.SSCmdPlay_Click)
                h.SSCmdPlay_Click(1);
            break;
        case 4:
        case 5:
            if (h.MyPoint_List)
                h.MyPoint_List(index == 4 ? v_.path : QString());
            else if (h.Status_Text)
                h.Status_Text(QM_ProPlay_Lang_Text(Text_DocOfficeLater));
            break;
        case 6:
            if (h.Help_Info)
                h.Help_Info(Text_HelpPoint);
            break;
        default:
            break;
        }
    });
}

} // namespace qm::editor
