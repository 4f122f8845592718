#pragma once
// Turns of the queue insert area: the insert area (layer 2, page
// PageCount + 3) and the play pages (layer 1) take turns, each for a number
// of rounds or of seconds set in the insert page's PageInfo: columns 50-51
// rounds of the play pages per turn (0 = timed), 52-59 the play pages' turn
// "HH:MM:SS", 62-69 the insert area's turn "HH:MM:SS" (0 = one playing).
// The play step switches sides and the page end counts the rounds.

#include <QString>

#include <cstdint>

namespace qm::play {

// Seconds of an "HH:MM:SS" text (each number decimal, blank counts 0).
int32_t Turn_Seconds(const QString &hms);

// The turn switch of the play step: the other side gets the turn with its
// rounds or its end time, its layers are shown and the others hidden; the
// windows repaint once the step has returned to the event loop.
void Turn_Switch(int16_t s);

// The end of a timed turn by the clock (the media timer's share): when the
// turn is timed and its end has passed, no turn is left and the windows of
// the side whose turn ends are held, those of the other side run. True when
// the turn ended.
bool Turn_TimeCheck(int16_t s);

} // namespace qm::play

// Reads the turn settings of the insert page when a screen starts playing:
// the insert area has the first turn.
void QM_ZPlaying_Insert_Setup(int16_t screen);
