// The password prompt's request, apart from its window. See passprompt.h.
#include "admin/passprompt.h"

#include "admin/users.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/playlog.h"

#include <QDate>

#include <algorithm>

namespace qm::users {

PassPromptState &prompt()
{
    return ctx().get<PassPromptState>();
}

// After 4 wrong answers there is no wait, after 5 it is 2000 ms, after 6 it is 4000 ms, and from
// 19 on it stays at 30000 ms.
int checkDelayMs(int wrongCount)
{
    if (wrongCount < 5)
        return 0;
    return std::min(30000, 2000 * (wrongCount - 4));
}

QString refusalText(int16_t code)
{
    switch (code) {
    case Code_Wrong:
        return QM_ProPlay_Lang_Text(65);
    case Code_NoUser:
        return QM_ProPlay_Lang_Text(64);
    case Code_Restricted:
        return QM_ProPlay_Lang_Text(63);
    case Code_Expired:
        return QM_ProPlay_Lang_Text(62);
    default:
        return {};
    }
}

QString todayText()
{
    const PassPromptState &p = prompt();
    if (p.today)
        return *p.today;
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void noteCheck(int16_t code)
{
    PassPromptState &p = prompt();
    // A code outside these five leaves the count unchanged.
    if (code == Code_Wrong || code == Code_NoUser)
        ++p.WrongCount;
    else if (code == Code_Ok || code == Code_Restricted || code == Code_Expired)
        p.WrongCount = 0;
    PassPromptState &q = prompt();
    // Keeps the index inside the 16 entries: a work mode of 20 would use entry 15.
    const int mode = std::clamp<int>(sys().Sys_WorkMode, 0, int(q.Pass_ModeOk.size()) - 1);
    // Code_Restricted also opens the mode, although its refusal text is still shown below.
    q.Pass_ModeOk[size_t(mode)] = (code == Code_Ok || code == Code_Restricted) ? -1 : 0;
    if (code != Code_Ok && q.notice)
        q.notice(refusalText(code), MB_Warning);
}

// Runs one request through the shared state: it stores the pair, blocks in showDialog, then reads
// what the dialog left in PassCode and PassUserOpen. One request at a time fits into this state.
int16_t LIST_PassUser(int16_t level, int16_t action)
{
    PassPromptState &p = prompt();
    // Also guards the indexes into Pass_Remembered below.
    if (level < 0 || level > 5 || action < 0 || action > 10)
        return -1;
    auto &remembered = mainwin::timers().Pass_Remembered;
    p.Remembered = remembered[size_t(level)][size_t(action)] != 0;
    // The starting answer is 0, so a dialog closed without a check, or no dialog at all, refuses
    // the request.
    p.PassCode = 0;
    p.PassLevel = level;
    p.PassAction = action;
    p.PassUserOpen = 0;
    p.Pass_Showing = 1;
    if (p.showDialog) {
        // Calls a copy, so the function stays alive even if the hook is replaced while it runs.
        auto show = p.showDialog;
        show();
    }
    PassPromptState &q = prompt();
    // The users window waits until the dialog has returned. PassCode goes back to 0 first, so an
    // earlier accepted check in the same dialog does not grant the request as well.
    if (q.PassUserOpen == 1) {
        q.PassCode = 0;
        q.PassUserOpen = 0;
        if (q.LIST_UpDn_User) {
            auto users = q.LIST_UpDn_User;
            users();
        }
    }
    const int16_t answer = prompt().PassCode;
    if (answer == Code_Ok) {
        mainwin::timers().Pass_Remembered[size_t(level)][size_t(action)] = -1;
        mainwin::timers().Pass_ClearCount = 0;
    }
    prompt().Pass_Showing = 0;
    return answer;
}

void PassPrompt_Install()
{
    msgBox().PassUser_Ask = [](int16_t level, int16_t action) -> int16_t {
        // The start and exit checks ask only where a password of the level is
        // set: with none, empty boxes would pass, so a fresh installation (and
        // a program that nobody protected) starts and ends without a box.
        if (action == 2 && !passwordSet(level))
            return 1;
        // Callers of the hook get 1 or 0; the refusal codes and the -1 for a bad range all become
        // 0.
        return LIST_PassUser(level, action) == Code_Ok ? 1 : 0;
    };
    mainwin::laterHooks().Users_Read_File_CFG = [] { Read_File_CFG(); };
    // The play log names the operator who logged in last.
    PlayLogHooks &log = playLogHooks();
    log.User_Name = [] {
        const UsersState &u = userState();
        // An index outside the user list gives an empty name instead of reading past it.
        return u.Cur_User >= 0 && size_t(u.Cur_User) < u.User_Rec.size() ? userName(u.User_Rec[size_t(u.Cur_User)])
                                                                           : QString();
    };
    log.Cur_User = [] { return userState().Cur_User; };
}

} // namespace qm::users
