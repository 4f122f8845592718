/*
 * Redraws a screen in one pass over its layers from the bottom up, taking the windows of each
 * layer in rising number and raising their boxes on the way, so the box raised last ends on top.
 * The controls are rebuilt first, because the boxes are looked up afterwards. Screen_LayerSeen
 * decides for the layers other than 1 whether their windows are hidden. A pending stop or an
 * exception ends the pass early, and the form is still repainted.
 */
#include "render/layers.h"

#include "layout/attrcols.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QSize>

#include <algorithm>
#include <exception>

namespace qm {

namespace {

// An index outside the table, negative ones included, counts as state 0, which does not make the
// notice layer seen.
int16_t noticeState(int s)
{
    const auto &v = screenTables().Play_NoticeState;
    return s >= 0 && size_t(s) < v.size() ? v[size_t(s)] : int16_t(0);
}

QSize screenSize(int16_t s)
{
    const LayoutHooks &h = layoutHooks();
    return h.Screen_Size ? h.Screen_Size(s) : QSize();
}

// Windows of a page that the display walks: the page's count, held to the
// window slots.
int16_t windowCount(int16_t page, int16_t s)
{
    return std::clamp<int16_t>(layout().Page_WinCount(page, s), 0, WinTableSlots);
}

} // namespace

bool Screen_LayerSeen(int16_t screen, int16_t layer)
{
    const LayoutState &lay = layout();
    const int16_t page = QM_Global_Page_Slot(0, screen, layer);
    const int16_t cur = lay.Screen_CurPage.at(size_t(screen));
    if (layer == 1)
        return page <= lay.Screen_PageCount(screen);
    // A layer whose own page is the current one is seen whatever the flags say. Otherwise the
    // flags come from the current page's info, not from the layer's page.
    if (cur == page)
        return true;
    const QString &info = lay.Page_Rec(cur, screen).PageInfo;
    switch (layer) {
    case 0:
        return readField(info, PageInfoCol::BottomBackShown);
    case 3:
        return readField(info, PageInfoCol::TopFixedShown);
    case 4:
        return noticeState(screen) > 1;
    default:
        return false;
    }
}

} // namespace qm

using namespace qm;

void QM_Program_Screen_Show(int16_t screen)
{
    ItemDrawState &draw = itemDraw();
    // The form shown repaints once the display is done, however it ends.
    struct Repaint {
        int16_t screen;
        // Runs on every way out, early returns included. As the object is declared before the try,
        // a caught exception shows its message first and the repaint follows.
        ~Repaint()
        {
            RenderState &st = renderState();
            if (screen >= 0 && size_t(screen) < st.screens.size() && st.screens[size_t(screen)])
                Form_Changed(st.screens[size_t(screen)]->forms[size_t(Screen_FormKind())].get());
        }
    } repaint{screen};
    try {
        draw.Item_DrawError = 0;
        QM_Program_Screen_Controls(screen, 1);
        ScreenRender &sr = screenRender(screen);
        LayoutState &lay = layout();
        const bool playing = Screen_Playing(screen) > 0;

        for (int16_t L = 0; L < LayerCount; ++L) {
            const int16_t page = QM_Global_Page_Slot(0, screen, L);
            if (sr.Screen_StopPending > 0)
                return;
            const int16_t n = windowCount(page, screen);
            if (L == 1) {
                if (page > lay.Screen_PageCount(screen))
                    continue;
            } else {
                const bool seen = Screen_LayerSeen(screen, L);
                for (int16_t i = 0; i < n; ++i) {
                    WinPlay &wp = Win_Play(i, L, screen);
                    if (seen) {
                        wp.Win_LayerShown = 1;
                    } else {
                        if (WinContainer *box = Win_Controls(i, L, screen).WinBox)
                            box->setVisible(false);
                        wp.Win_LayerShown = 0;
                    }
                }
                if (!seen)
                    continue;
            }

            for (int16_t i = 0; i < n; ++i) {
                if (sr.Screen_StopPending > 0)
                    return;
                WinContainer *box = Win_Controls(i, L, screen).WinBox;
                // While playing, only the stacking is restored; sizes, window state and items stay
                // untouched.
                if (playing) {
                    if (box && box->form)
                        box->form->toFront(box);
                    continue;
                }
                PageRecord &rec = lay.Page_Rec(page, screen);
                // A missing size becomes half the screen's, so 1920 across gives 960. It is
                // written into the page record itself and therefore stays after this call.
                if (rec.WinWidth(i) <= 0 || rec.WinHeight(i) <= 0) {
                    const QSize size = screenSize(screen);
                    if (rec.WinWidth(i) <= 0)
                        rec.WinWidth(i) = int32_t(roundHalfEven(size.width() / 2.0));
                    if (rec.WinHeight(i) <= 0)
                        rec.WinHeight(i) = int32_t(roundHalfEven(size.height() / 2.0));
                }
                // Windows skipped here have already had a missing size filled in, but are neither
                // raised nor drawn.
                if (renderState().Edit_CurWinOnly == 1 && renderState().Cur_OptTab > 0 && i != lay.Cur_Win)
                    continue;
                screenTables().Win_State.at(size_t(screen)).at(size_t(L)).at(size_t(i)) = QString(100, u' ');
                sr.Screen_RtfReload = -1;
                if (!box)
                    continue;
                box->setVisible(true);
                if (box->form)
                    box->form->toFront(box);
                // A fresh variable for each window: the draw may set it to -1, which must not
                // carry over to the next window.
                int16_t mode = 0;
                QM_Program_Item_Draw(screen, page, i, 0, mode);
            }
        }
    } catch (const std::exception &e) {
        // The exception has left both loops, so the windows after the failing one are not drawn in
        // this pass.
        draw.Item_DrawError = 1;
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
    }
}
