// The property dialog on layouts with damaged attribute strings, counts and
// selections: every load and every edit ends with the loading guard restored,
// never changes a string's length but by padding, and never writes outside
// the window and item slots in use.
#include "editor/tree/tests/optmode_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

// Builds a string of 0 to maxLength characters, each drawn from the alphabet; a drawn length of 0
// gives an empty string.
QString garbage(std::mt19937 &rng, int maxLength)
{
    // The blank stands in the alphabet four times, so it turns up four times as often as any other
    // character; the rest mixes digits with signs, a control character and one beyond Latin-1.
    static const QString alphabet = QStringLiteral("0123456789    -+.:eE&Hx\x01") + QChar(0x4E2D);
    std::uniform_int_distribution<int> len(0, maxLength), pick(0, int(alphabet.size()) - 1);
    QString s;
    const int n = len(rng);
    for (int i = 0; i < n; ++i)
        s += alphabet.at(pick(rng));
    return s;
}

TEST(OptModeRobust, DamagedLayoutsLoadAndEditWithoutHarm)
{
    // The fixed seed repeats the same sequence on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(20261227);
    std::uniform_int_distribution<int> anyPage(0, PageSlots - 1), anySlot(0, 30), count(0, 31),
        pageCount(0, 50);
    std::uniform_int_distribution<int> anyText(0, 6);
    const char *texts[] = {"7", "150", "-5", "12345", "99999999999", "120(2m)", ""};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        ctx().reset();
        optModeLayout();
        OptModeSeen seen;
        seen.install();
        seen.pickAnswer = OptColorPick{0x123456, 77, 123, 9, 0};
        seen.chooserAnswer = garbage(rng, 40);
        LayoutState &lay = layout();
        // Drawn independently of Cur_Page, so the current page may lie beyond the page count.
        lay.Screen_PageCount(1) = int16_t(pageCount(rng));
        lay.Cur_Page = int16_t(anyPage(rng));
        lay.Cur_Win = int16_t(anySlot(rng));
        lay.Cur_File = int16_t(anySlot(rng));
        PageRecord &rec = lay.Page_Rec(lay.Cur_Page, 1);
        rec.PageInfo = garbage(rng, 120);
        const int16_t wins = int16_t(count(rng));
        lay.Page_WinCount(lay.Cur_Page, 1) = wins;
        // The stored count stays as drawn; only this filling loop is held to WinSlots.
        for (int w = 0; w < std::min<int>(wins, WinSlots); ++w) {
            rec.WinInfo(w) = garbage(rng, 60);
            rec.WinPic(w) = garbage(rng, 20);
            lay.Win_FileCount(w, lay.Cur_Page, 1) = int16_t(count(rng));
            // Only the slot of the current item is damaged in each window, the one whose length is
            // compared below.
            rec.FileMove(itemSlot(lay.Cur_File, w)) = garbage(rng, 60);
        }
        OptMode_LIST_UpDn();
        EXPECT_EQ(sys().Sys_Loading, -1);
        // The garbage may be as short as 0 characters, so this holds only if the load pads it.
        EXPECT_GE(rec.PageInfo.size(), 100);
        // A count of 5 with Cur_Win 5 means no window, as slots count from 0. The lengths below
        // are taken after the load, so its own padding does not count as a change by the edits.
        const bool window = lay.Cur_Win < wins;
        const QString winInfo = rec.WinInfo(lay.Cur_Win);
        const int moveLength = rec.FileMove(itemSlot(lay.Cur_File, lay.Cur_Win)).size();
        const int pageLength = rec.PageInfo.size();

        for (OptCtl c : {OptCtl::ComboPageNo, OptCtl::ComboWin, OptCtl::ComboMode, OptCtl::TextWin})
            for (int16_t i = 0; i <= 4; ++i) {
                OptMode_Edit(c, i, OptEvent::Change, QString::fromLatin1(texts[anyText(rng)]));
                // Commit follows each Change because some boxes, such as the window width, store
                // their value only then.
                OptMode_Edit(c, i, OptEvent::Commit);
            }
        for (int16_t i = 0; i <= 3; ++i) {
            OptMode_Edit(OptCtl::SpinWin, i, OptEvent::Up);
            OptMode_Edit(OptCtl::SpinWin, i, OptEvent::Down);
        }
        for (int16_t i = 0; i <= 2; ++i) {
            OptMode_Edit(OptCtl::CheckWin, i, OptEvent::Click, QStringLiteral("1"));
            OptMode_Edit(OptCtl::OptPageNo, i, OptEvent::Click);
            // These buttons are numbered from 1, hence 1 to 3.
            OptMode_Edit(OptCtl::ToolbarMode_Move, int16_t(i + 1), OptEvent::Arrow);
        }
        OptMode_Edit(OptCtl::CmdWinColor, 0, OptEvent::Click);
        OptMode_Edit(OptCtl::CmdWinColor, 1, OptEvent::Click);
        OptMode_Edit(OptCtl::SSCmdPic, 0, OptEvent::Click);
        OptMode_Edit(OptCtl::TextPageNo, 0, OptEvent::Change, garbage(rng, 15));
        OptMode_Edit(OptCtl::DTPickerNo, 0, OptEvent::Change, QStringLiteral("23:59:59"));

        EXPECT_EQ(sys().Sys_Loading, -1);
        EXPECT_EQ(rec.PageInfo.size(), pageLength);
        if (window) {
            EXPECT_EQ(rec.WinInfo(lay.Cur_Win).size(), winInfo.size());
            const int k = itemSlot(lay.Cur_File, lay.Cur_Win);
            if (lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, 1) > 0) {
                // An edit may pad a short string to 50 but must not cut a longer one: 30 becomes
                // 50, 57 stays 57.
                EXPECT_EQ(rec.FileMove(k).size(), std::max(moveLength, 50));
            }
        } else {
            EXPECT_EQ(rec.WinInfo(lay.Cur_Win), winInfo); // no window: nothing written to its slot
        }
        // A reload after all that shows what was stored.
        OptMode_LIST_UpDn();
        EXPECT_EQ(sys().Sys_Loading, -1);
    }
}

} // namespace
