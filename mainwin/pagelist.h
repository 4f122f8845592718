#pragma once
// The page list of the editor without the window: the page panel's text, the
// status-bar texts of the current selection, the page turn rule and the page
// turns themselves. The main window's Win_PageList, SpinWordPage_* and
// LIST_UpDn put these into its controls.

#include <QString>

#include <cstdint>

namespace qm::mainwin {

// The page panel: the screen's current page, "/", its page count ("2/5").
QString PageList_PanelText(int16_t screen);
// Status-bar texts of panels 1 to 4 for the current screen and selection.
QString PageList_StatusText(int panel);

// True when the screen's page may be turned now: not while the queue insert
// area has the turn nor while a notice runs; while playing, the play-page
// layer of the screen is stopped first.
bool PageList_Stop_Check(int16_t screen);
// Previous and next page of the screen (Screen_CurPage, wrapping around);
// false when the turn rule refuses, and nothing changed.
bool PageList_TurnDown(int16_t screen);
bool PageList_TurnUp(int16_t screen);
// Makes the screen's current page the page under edit (steps before the
// window shows it): a current page below 1 becomes 1, the selection goes to
// its first window and item, and while playing the page jump is requested.
void PageList_Select(int16_t screen);

} // namespace qm::mainwin
