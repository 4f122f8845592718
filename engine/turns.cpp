/*
 * Decides which side, play pages or insert area, has the turn and for how long. The setup must run
 * first: it turns the page settings into rounds or seconds per side and leaves the turn at 1 with
 * nothing left, so the first switch goes to the insert area. A switch loads the new side's rounds,
 * or an end time with -1 as the mark of a timed turn. The clock check acts only on that mark and
 * sets it to 0, without changing sides itself.
 */
#include "engine/turns.h"

#include "engine/playstate.h"
#include "layout/attrcols.h"
#include "platform/clock.h"
#include <utility>

namespace qm::play {

// The separators at positions 3 and 6 are skipped unread: "01:02:03" gives 3600 + 120 + 3 = 3723.
int32_t Turn_Seconds(const QString &hms)
{
    return Column_Number(hms, 1, 2) * 3600 + Column_Number(hms, 4, 2) * 60 + Column_Number(hms, 7, 2);
}

namespace {

// The page that has the turn: the current page in turn 1, the insert page in turn 2.
int16_t activePage(int16_t s)
{
    return Screen_InsertTurn(s) == 2 ? Layer_Page(s, 2) : layout().Screen_CurPage.at(size_t(s));
}

} // namespace

void Turn_Switch(int16_t s)
{
    int32_t &turn = Screen_InsertTurn(s);
    turn = turn == 1 ? 2 : 1;
    const int i = turn - 1;
    if (Screen_InsertRounds(i, s) > 0) {
        Screen_TurnLeft(s) = Screen_InsertRounds(i, s);
    } else {
        Screen_TurnEnd(s) = double(clock::tick64()) / 1000.0 + Screen_InsertSeconds(i, s);
        Screen_TurnLeft(s) = -1;
    }
    // Read after the turn has flipped, so the bottom and top areas follow the page of the side now
    // coming on.
    const int16_t active = activePage(s);
    for (int16_t k = 0; k < LayerCount; ++k) {
        bool show = false;
        switch (k) {
        case 0:
            show = readField(Page_Info(active, s), PageInfoCol::BottomBackShown);
            break;
        case 1:
            show = turn == 1;
            break;
        case 2:
            show = turn == 2;
            break;
        case 3:
            show = readField(Page_Info(active, s), PageInfoCol::TopFixedShown);
            break;
        default:
            show = Screen_NoticeState(s) == 2;
            break;
        }
        const int16_t p = Layer_Page(s, k);
        const int16_t n = Page_Windows(p, s);
        for (int16_t w = 0; w < n; ++w) {
            WinContainer *box = Win_Controls(w, k, s).WinBox;
            if (k < 4 && box)
                box->setVisible(show);
            if (show) {
                if (box && box->form)
                    box->form->toFront(box);
                // Cleared only where shown: windows held by Turn_TimeCheck stay held until their
                // side has the turn again.
                Win_Suspend(w, k, s) = 0;
            }
        }
    }
    // The windows show or hide on the display once the step has returned to
    // the event loop (nothing of the step runs it).
}

bool Turn_TimeCheck(int16_t s)
{
    const int32_t turn = Screen_InsertTurn(s);
    if (turn < 1 || Screen_TurnLeft(s) != -1)
        return false;
    if (double(clock::tick64()) / 1000.0 < Screen_TurnEnd(s))
        return false;
    // Also keeps a second call from reporting the same end again.
    Screen_TurnLeft(s) = 0;
    // Each side's windows by the window count of its own page.
    for (int16_t L = 1; L <= 2; ++L) {
        const int16_t n = Page_Windows(Layer_Page(s, L), s);
        for (int16_t w = 0; w < n; ++w)
            Win_Suspend(w, L, s) = L == turn ? 1 : 0;
    }
    return true;
}

} // namespace qm::play

void QM_ZPlaying_Insert_Setup(int16_t screen)
{
    using namespace qm::play;
    const int16_t s = screen;
    const QString &info = std::as_const(qm::layout()).Page_Rec(Layer_Page(s, 2), s).PageInfo;
    Screen_InsertRounds(0, s) = qm::readField(info, qm::PageInfoCol::InsertEvery);
    // Seconds count only when no rounds are set. With neither, one round stands in, as a timed
    // turn of 0 seconds would be over at the first check.
    if (Screen_InsertRounds(0, s) == 0) {
        Screen_InsertSeconds(0, s) = qm::readSeconds(info, qm::PageInfoCol::InsertPageTime);
        if (Screen_InsertSeconds(0, s) == 0)
            Screen_InsertRounds(0, s) = 1;
    }
    Screen_InsertSeconds(1, s) = qm::readSeconds(info, qm::PageInfoCol::InsertTime);
    Screen_InsertRounds(1, s) = Screen_InsertSeconds(1, s) > 0 ? 0 : 1;
    Screen_InsertTurn(s) = 1;
    Screen_TurnLeft(s) = 0;
    Screen_TurnEnd(s) = 0;
}
