#include "consoles/install.h"

#include "consoles/noticetext_ui.h"
#include "consoles/noticewin_ui.h"
#include "consoles/playbar.h"
#include "mainwin/mainwindow.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "queue/playfile_ui.h"
#include "screens/screens.h"

#include <QComboBox>
#include <QPointer>

#include <cstring>

namespace qm::consoles {

// Wires the notice manager into the program: the tools menu's entry 1, the
// play menu's tools entry 0 (the play bar's tools key pops up that submenu;
// the play bar is hidden first, without its close step) and the queue
// manager's status panel 1 open it; the main window's screen list rebuilds
// its target list; the exit takes its place while it is shown; a press on
// another screen's play-out window chooses that screen as the target while
// it is shown; the main window's effect menus answer its effect buttons.
void Notice_Install(QM__MDI &mdi)
{
    QPointer<QM__MDI> m(&mdi);
    auto open = [m] { NoticeWin_ShowForm(m.data()); };
    auto before = mdi.Command_Later;
    mdi.Command_Later = [open, before](const char *array, int16_t index) {
        if (std::strcmp(array, "I_TOOLS") == 0 && index == 1) {
            open();
            return true;
        }
        if (std::strcmp(array, "I_PLAY_Show") == 0 && index == 0) {
            PlayBar_Hide();
            open();
            return true;
        }
        return before ? before(array, index) : false;
    };
    queue::playFileHooks().PlayLive_Show = open;

    mainwin::LaterHooks &lh = mainwin::laterHooks();
    lh.Notice_Place = [] { return NoticeWin_Place_Now(); };

    // The main window's Screen_Add calls ours with its mode once the window is there.
    mainwin::ViewState &v = mainwin::view();
    auto screensBefore = v.Screen_Add_Others;
    v.Screen_Add_Others = [screensBefore](int16_t mode) {
        if (screensBefore)
            screensBefore(mode);
        if (QM__PlayLive *w = NoticeWin_Window())
            w->Screen_Add(mode);
    };

    // A press on a play-out window while the window is open (Opt_PlayShow(1) 1).
    screens::screens().PlayLive_ScreenSelect = [](int16_t s) {
        QM__PlayLive *w = NoticeWin_Window();
        if (w && s >= 0 && s < w->ComboScreen()->count())
            w->ComboScreen()->setCurrentIndex(s);
    };

    // The effect menus' choices for the notice item.
    NoticeText_Install([] {
        QM__PlayLive *w = NoticeWin_Window();
        return w ? qobject_cast<NoticeTextPanel *>(w->TextPanel()) : nullptr;
    });
}

} // namespace qm::consoles
