/*
 * Formats the page and status texts from the layout state and moves a screen's current page. A
 * turn first asks PageList_Stop_Check, which may refuse or stop the playing layer, and then
 * changes Screen_CurPage alone. PageList_Select is the separate second step that copies this page
 * to Cur_Page and resets the selection, so a caller that turns a page has to call it afterwards
 * for the edit state to follow.
 */
#include "mainwin/pagelist.h"

#include "layout/layoutmodel.h"
#include "render/controls.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "services/globals.h"
#include "services/lang.h"

namespace qm::mainwin {

namespace {

// A number with at least three digits, zero-padded ("020"); a negative one
// keeps its sign in front of its digits.
QString threeDigits(int32_t v)
{
    // Widened to 64 bits before the sign is changed, since the lowest 32-bit value has no positive
    // counterpart. -7 becomes "-007"; 1234 keeps its four digits.
    if (v < 0)
        return QLatin1Char('-') + QString::number(-qint64(v)).rightJustified(3, u'0');
    return QString::number(v).rightJustified(3, u'0');
}

// An element of a per-screen table; 0 when the tables are not sized that far.
template <class V> auto element(const V &v, int16_t s) -> typename V::value_type
{
    return s >= 0 && size_t(s) < v.size() ? v[size_t(s)] : typename V::value_type{};
}

} // namespace

QString PageList_PanelText(int16_t screen)
{
    const LayoutState &st = layout();
    return QString::number(st.Screen_CurPage.at(screen)) + QLatin1Char('/') +
           QString::number(st.Screen_PageCount(screen));
}

QString PageList_StatusText(int panel)
{
    const LayoutState &st = layout();
    const ConfigState &c = cfg();
    switch (panel) {
    case 1:
    case 4:
        return QString::number(st.Cur_Screen) + QStringLiteral(". ") + QString::number(c.Cur_ScreenWidth) +
               QStringLiteral(" x ") + QString::number(c.Cur_ScreenHeight);
    case 2:
        // Items and windows count from 0 and are shown from 1; pages are numbered from 1 already
        // and are shown as they are.
        return QM_ProPlay_Lang_Text(611) + QLatin1Char(' ') + QString::number(st.Cur_File + 1) +
               QLatin1Char('/') + QString::number(st.Win_FileCount(st.Cur_Win, st.Cur_Page, st.Cur_Screen)) +
               QM_ProPlay_Lang_Text(232) + QLatin1Char(' ') + QString::number(st.Cur_Page) +
               QLatin1Char('/') + QString::number(st.Screen_PageCount(st.Cur_Screen));
    case 3: {
        const PageRecord &p = st.Page_Rec(st.Cur_Page, st.Cur_Screen);
        const int w = st.Cur_Win;
        return QM_ProPlay_Lang_Text(227) + QLatin1Char(' ') + QString::number(w + 1) + QLatin1Char('/') +
               QString::number(st.Page_WinCount(st.Cur_Page, st.Cur_Screen)) + QM_ProPlay_Lang_Text(228) +
               threeDigits(p.WinLeft(w)) + QM_ProPlay_Lang_Text(229) + threeDigits(p.WinTop(w)) +
               QM_ProPlay_Lang_Text(230) + threeDigits(p.WinWidth(w)) + QM_ProPlay_Lang_Text(231) +
               threeDigits(p.WinHeight(w));
    }
    default:
        return QString();
    }
}

// Both refusals come before the stop, so a refused turn leaves playing untouched. A screen beyond
// the tables reads as 0 and is not refused.
bool PageList_Stop_Check(int16_t screen)
{
    const ScreenTables &t = screenTables();
    if (element(t.Play_InsertTurn, screen) == 2)
        return false;
    if (element(t.Play_NoticeState, screen) > 0) {
        const auto notice = element(t.Play_NoticeSlot, screen);
        if (notice[0] > 0 || notice[1] > 0)
            return false;
    }
    if (sys().Play_State != 0) {
        if (auto stop = view().QM_ZPlaying_Play_Stop)
            stop(screen, 1);
    }
    return true;
}

bool PageList_TurnDown(int16_t screen)
{
    if (!PageList_Stop_Check(screen))
        return false;
    LayoutState &st = layout();
    int16_t &cur = st.Screen_CurPage.at(screen);
    // With 5 pages, 1 goes to 5 and 3 goes to 2.
    cur = cur == 1 ? st.Screen_PageCount(screen) : int16_t(cur - 1);
    return true;
}

bool PageList_TurnUp(int16_t screen)
{
    if (!PageList_Stop_Check(screen))
        return false;
    LayoutState &st = layout();
    int16_t &cur = st.Screen_CurPage.at(screen);
    // The comparison also catches a page beyond the end: with 3 pages left, 5 goes to 1, just as 3
    // does.
    cur = cur >= st.Screen_PageCount(screen) ? int16_t(1) : int16_t(cur + 1);
    return true;
}

void PageList_Select(int16_t screen)
{
    LayoutState &st = layout();
    ScreenTables &t = screenTables();
    int16_t &cur = st.Screen_CurPage.at(screen);
    // cur is a reference, so the correction is stored in Screen_CurPage too.
    if (cur < 1)
        cur = 1;
    st.Cur_Page = cur;
    st.Cur_Win = 0;
    st.Cur_File = 0;
    st.Cur_SelSource = 2;
    if (size_t(screen) < t.Play_PageEnd.size())
        t.Play_PageEnd[size_t(screen)][1] = 0;
    renderState().Cur_OptTab = 0;
    // The jump is only marked here in the screen's table, and only if the table reaches that far.
    if (sys().Play_State > 0 && size_t(screen) < t.Play_PageJump.size())
        t.Play_PageJump[size_t(screen)] = 1;
}

} // namespace qm::mainwin
