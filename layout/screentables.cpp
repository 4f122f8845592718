/*
 * Translates between layer codes and page slots, and rebuilds the per-screen tables when the
 * screen count changes. Both jobs read the shared layout state; the re-size also fills the
 * ScreenTables object held by the context. It clamps the count first, then runs the hooks of other
 * modules in between its own table resets, because the later steps rely on the new bound while the
 * timer hook still needs the old one.
 */
#include "layout/screentables.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/playlog.h"

#include <exception>

namespace qm {

ScreenTables &screenTables()
{
    return ctx().get<ScreenTables>();
}

namespace {

template <class T> void fresh(std::vector<T> &v, size_t size, const T &value = T())
{
    // Uses assign because resize would leave old play state in the elements that stay.
    v.assign(size, value);
}

} // namespace

} // namespace qm

using namespace qm;

// With 5 pages, direction 0 turns layer 3 into slot 6 and direction 1 turns slot 6 back into 3.
// Any other slot, even one past n + 4, comes back as layer 1.
int16_t QM_Global_Page_Slot(int16_t direction, int16_t screen, int16_t value)
{
    const LayoutState &st = layout();
    const int16_t n = st.Screen_PageCount(screen);
    if (direction == 0) {
        switch (value) {
        case 3:
            return int16_t(n + 1);
        case 0:
            return int16_t(n + 2);
        case 2:
            return int16_t(n + 3);
        case 4:
            return int16_t(n + 4);
        default:
            return st.Screen_CurPage.at(screen);
        }
    }
    if (value == n + 1)
        return 3;
    if (value == n + 2)
        return 0;
    if (value == n + 3)
        return 2;
    if (value == n + 4)
        return 4;
    return 1;
}

void QM_Global_Screen_Redim()
{
    LayoutState &st = layout();
    ScreenTables &t = screenTables();
    t.Screen_Resized = 1;
    st.Screen_CountDim = std::clamp<int16_t>(st.Screen_Count, 0, Max_Screen);
    const int16_t n = st.Screen_CountDim;
    // Elements run from 0 to n inclusive, so 4 screens need 5 elements.
    const size_t size = size_t(n) + 1;
    // Read before the last statement overwrites it, so the timer hook can tell the old range from
    // the new one.
    const int16_t oldTimers = t.Screen_CountTimer;
    try {
        // Tables of other modules: window controls, renderer tables, the play
        // log rows, the screen records (they keep their elements up to n).
        for (const auto &resize : t.Resize_Tables)
            resize(n);
        fresh(playLog().PlayLog_Row, size);
        for (size_t s = 0; s < st.Screen_Path.size(); ++s)
            st.Screen_Path[s] = s < size ? path::appPath() : QString();
        if (t.Screen_CreateWindows) {
            for (int16_t s = 0; s <= n; ++s)
                t.Screen_CreateWindows(s);
        }
        // Kept up to the new bound; nothing survives above it.
        for (size_t s = size; s < st.Screen_CurPage.size(); ++s) {
            st.Screen_CurPage[s] = 0;
            st.Screen_Modified[s] = 0;
        }
        fresh(t.Screen_Playing, size);
        fresh(t.Screen_PlayRequest, size);
        fresh(t.Screen_PlayHold, size);
        fresh(t.Play_PageJump, size);
        fresh(t.Play_InsertTurn, size);
        fresh(t.Play_NoticeState, size);
        fresh(t.Play_NoticeSlot, size);
        fresh(t.Play_PageEnd, size);
        fresh(t.Win_DrawLeft, size);
        fresh(t.Win_DrawTop, size);
        fresh(t.Win_DrawWidth, size);
        fresh(t.Win_DrawHeight, size);
        fresh(t.Win_Kind, size);
        fresh(t.Win_State, size);
        // A zeroed array would read as a start at time 0, so each window slot of each layer gets
        // -1.
        WinLayerTable<double> notStarted;
        for (auto &layer : notStarted)
            layer.fill(-1.0);
        fresh(t.Win_TimeStart, size, notStarted);
        if (t.Resize_PlayTimers)
            t.Resize_PlayTimers(oldTimers, n);
        if (Sys_EditMode() == 3 && t.Resize_QueueTables)
            t.Resize_QueueTables(n);
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
    }
    t.Screen_CountTimer = n;
}
