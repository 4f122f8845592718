/*
 * Prepares a minimal layout for painting one window and builds the call that describes the paint.
 * SetUp fills the shared layout and screen tables, and a test then changes the window's texts,
 * item count and draw rectangle through the accessors. call() reads the rectangle back from those
 * tables, so setDrawRect has to come before it.
 */
#pragma once
// A one-screen layout with page 1 and window 0 for the window painting tests.
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/winback.h"
#include "services/globals.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace qm::test {

// A text of `width` blanks with the given columns (1-based) written in.
inline QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

class WindowPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layout().Page_WinCount(1, 1) = 1;
    }
    PageRecord &rec() { return layout().Page_Rec(1, 1); }
    void setItems(int16_t n) { layout().Win_FileCount(0, 1, 1) = n; }
    QString &winState() { return screenTables().Win_State.at(1).at(1).at(0); }
    QString &winKind() { return screenTables().Win_Kind.at(1).at(1).at(0); }
    void setDrawRect(int l, int t, int w, int h)
    {
        ScreenTables &st = screenTables();
        st.Win_DrawLeft.at(1).at(1).at(0) = l;
        st.Win_DrawTop.at(1).at(1).at(0) = t;
        st.Win_DrawWidth.at(1).at(1).at(0) = w;
        st.Win_DrawHeight.at(1).at(1).at(0) = h;
    }
    QRect drawRect() const
    {
        const ScreenTables &st = screenTables();
        return QRect(st.Win_DrawLeft.at(1).at(1).at(0), st.Win_DrawTop.at(1).at(1).at(0),
                     st.Win_DrawWidth.at(1).at(1).at(0), st.Win_DrawHeight.at(1).at(1).at(0));
    }
    WinPaintCall call(PictureBox &target, int W, int H, int16_t mode = 0)
    {
        WinPaintCall c;
        c.screen = 1;
        c.page = 1;
        c.window = 0;
        c.item = 0;
        c.layer = 1;
        c.mode = mode;
        c.W = W;
        c.H = H;
        // The call holds plain pointers: the target must outlive it, and work lives only as long
        // as the test object.
        c.target = &target;
        c.work = &work;
        // The start position is copied here, so a later setDrawRect does not move a call already
        // built.
        const QRect d = drawRect();
        c.startLeft = d.left();
        c.startTop = d.top();
        return c;
    }
    PictureBox work;
};

} // namespace qm::test
