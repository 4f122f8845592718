/*
 * Changes to a window's layout or volume are carried over to the medium already running in it.
 * Both entry points take the current screen, page and window from the layout state, turn the page
 * into a layer, and go on to the medium only when the window's start time is not -1. The file kind
 * then picks the channel: a filter graph, a command string sent to the window's alias, or a hosted
 * control. Exceptions derived from std::exception end in a message box and do not reach the
 * caller.
 */
#include "hosted/mediahelpers.h"

#include "engine/playstate.h"
#include "hosted/filtergraph.h"
#include "hosted/hoststate.h"
#include "hosted/mci.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"
#include "render/textdraw.h"
#include "services/msgbox.h"

#include <exception>

using namespace qm;
using namespace qm::hosted;

namespace {

// A number in the signed-number text form: a blank before a number that is
// not negative, the minus sign otherwise.
QString signedText(int64_t v)
{
    return v < 0 ? QString::number(v) : u' ' + QString::number(v);
}

} // namespace

void QM_ProPlay_Mci_Window_Put()
{
    HostedState &hs = hostedState();
    try {
        LayoutState &lay = layout();
        // This comes before the test for a live medium, so text windows are checked even when
        // nothing plays in them.
        if ((hs.Win_ResizeMark == 1 || hs.Win_ResizeMark == 3) &&
            (lay.Cur_FileKind == u"02" || lay.Cur_FileKind == u"03") && hs.Rtf_CheckPage)
            hs.Rtf_CheckPage();
        textDraw().Text_PageTableState = 2;
        const int16_t s = lay.Cur_Screen, w = lay.Cur_Win;
        const int16_t layer = QM_Global_Page_Slot(1, s, lay.Cur_Page);
        // firstShow keeps the start time at -1 while a file opens; such a window is skipped here,
        // and openedShow places its file later.
        if (Win_TimeStart(w, layer, s) != -1) {
            MciState &st = mciState();
            st.Mci_Alias = Mci_AliasOf(s, layer, w);
            const int32_t left = play::Win_DrawLeft(w, layer, s), top = play::Win_DrawTop(w, layer, s);
            const int32_t width = play::Win_DrawWidth(w, layer, s),
                          height = play::Win_DrawHeight(w, layer, s);
            const QString &kind = lay.Cur_FileKind;
            if (kind == u"07") {
                if (FilterGraph *g = Win_MediaControl(w, layer, s))
                    g->SetWindowPosition(left, top, width, height);
            } else if (kind == u"09") {
                st.Mci_Command = QStringLiteral("put ") + st.Mci_Alias + QStringLiteral(" window at ") +
                                 signedText(left) + signedText(top) + signedText(width) + signedText(height);
                Mci_Send(st.Mci_Command);
            } else if (kind == u"08") {
                if (HostSlot *f = Win_Controls(w, layer, s).WinFlashBox)
                    f->move(left, top, width, height);
            } else if (kind == u"13") {
                const PageRecord &rec = std::as_const(lay).Page_Rec(lay.Cur_Page, s);
                const QString &info = rec.FileInfo(itemSlot(lay.Cur_File, w));
                int32_t x = left, y = top, bw = width, bh = height;
                // Without the flag in column 51 the item's own rectangle, four fields of five
                // columns from column 31, replaces the window's.
                if (columns(info, 51, 1) != u"1") {
                    x = play::Column_Number(info, 31, 5);
                    y = play::Column_Number(info, 36, 5);
                    bw = play::Column_Number(info, 41, 5);
                    bh = play::Column_Number(info, 46, 5);
                    // A negative x widens the box by the part cut off: x -30 with width 400 gives
                    // 430, so the right edge stays at 400.
                    if (x < 0)
                        bw -= x;
                    if (y < 0)
                        bh -= y;
                }
                if (HostSlot *web = Win_Controls(w, layer, s).WinIEWebBox)
                    web->move(x, y, bw + 20, bh + 20);
            }
        }
        hs.Win_ResizeMark = 0;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}

void QM_ProPlay_Mci_Audio_Set(int32_t &level)
{
    try {
        const LayoutState &lay = layout();
        const int16_t s = lay.Cur_Screen, w = lay.Cur_Win;
        const int16_t layer = QM_Global_Page_Slot(1, s, lay.Cur_Page);
        // A volume set now would have no target; openedShow reads the item's stored one when the
        // file starts.
        if (Win_TimeStart(w, layer, s) == -1)
            return;
        MciState &st = mciState();
        st.Mci_Alias = Mci_AliasOf(s, layer, w);
        if (lay.Cur_FileKind == u"09") {
            if (level == 0) {
                Mci_Send(QStringLiteral("setaudio ") + st.Mci_Alias + QStringLiteral(" off "));
            } else {
                // An earlier level 0 may have switched the sound off, so it is switched on before
                // the volume is set.
                Mci_Send(QStringLiteral("setaudio ") + st.Mci_Alias + QStringLiteral(" on "));
                Mci_Send(QStringLiteral("setaudio ") + st.Mci_Alias + QStringLiteral(" volume to ") +
                         signedText(int64_t(level) * 10));
            }
        } else if (lay.Cur_FileKind == u"07") {
            // Matches the scale in openedShow: 100 gives 0, 50 gives -2500, 1 gives -4950. Level 0
            // would give only -5000, hence its own value.
            if (FilterGraph *g = Win_MediaControl(w, layer, s))
                g->setVolume(level == 0 ? -10000 : 50 * level - 5000);
        }
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
    }
}
