#pragma once
// The operator password prompt without its window: the request (level and
// action), the remembered grants, the answer codes and their messages, and the
// wait that grows after repeated wrong answers. The dialog (passprompt_ui.h)
// runs the request.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm::users {

struct PassPromptState {
    std::array<int16_t, 16> Pass_ModeOk{}; // per work mode: -1 after a check with code 1 or 3
    int16_t Pass_Showing = 0;               // 1 while a request shows the dialog
    int16_t PassLevel = 0, PassAction = 0;
    int16_t PassCode = 0;     // answer of the running request
    int16_t PassClass = 1;    // class found by the last check
    int16_t PassUserOpen = 0; // open the users window once the dialog closes
    bool Remembered = false;  // the running request's pair was accepted before
    int WrongCount = 0;       // wrong answers (codes 0 and 2) since the last good one

    // Shows the dialog modally for the running request; the dialog sets
    // PassCode and PassUserOpen. Installed by the window layer.
    std::function<void()> showDialog;
    // Shows the users window modally.
    std::function<void()> LIST_UpDn_User;
    // The platform's box: text, style (MB_Warning, MB_Information). Unset:
    // nothing is shown (headless).
    std::function<void(const QString &text, int32_t style)> notice;
    // Today as "YYYY-MM-DD" (tests set it); unset: the clock's date.
    std::optional<QString> today;
};

PassPromptState &prompt();

// The request: 1 when accepted, 0, 2, 3 or 4 when not, -1 for a level or
// action out of range (nothing shown).
int16_t LIST_PassUser(int16_t level, int16_t action);

// Milliseconds a check waits before it runs, after that many wrong answers:
// none for the first five, then 2 s more for each, 30 s at most.
int checkDelayMs(int wrongCount);

// The message of a refusal code (empty for 1).
QString refusalText(int16_t code);
// After a check: counts wrong answers, sets Pass_ModeOk and shows the refusal.
void noteCheck(int16_t code);
QString todayText();

// Fills the message box's password hooks and the start-up's reading of the
// users file. The start and exit checks (action 2) pass without the dialog
// while no user holds a password of the level.
void PassPrompt_Install();

} // namespace qm::users
