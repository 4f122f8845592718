#pragma once
// The page-level half of the play step: after a layer's windows were stepped
// the page-end check decides whether the page still runs, plays another
// round, holds its last picture, restarts or makes way for the next play
// page; the page skip passes a page over (its schedule, a page chosen by
// hand, its seconds ran out) and keeps the account of the insert-area turns;
// the page change moves the screen to its next page or ends a counted run;
// the tail carries out a stop request and the timed power-off.

#include <cstdint>

namespace qm::play {

// What the play step does after one of these.
enum class PageFlow {
    Next,  // go on with the next layer
    Return // the play step returns (page change, preview end, end of the run)
};

PageFlow Page_EndCheck(int16_t s, int16_t L, int16_t p);
PageFlow Page_Skip(int16_t s, int16_t L, int16_t p);
PageFlow Page_Change(int16_t s);
PageFlow Preview_End(int16_t s);
// The tail of the play step: a stop request is carried out, and at the
// timed power-off the screen is blacked, the monitor asked to sleep and,
// when the options say so, the program ended.
void Play_Tail(int16_t s);

} // namespace qm::play
