#include "mainwin/playcontrol_ui.h"

#include "engine/playstate.h"
#include "hosted/media/videoview.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/playcontrol.h"
#include "mainwin/power_ui.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "mainwin/playcmd.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>

#include <cstring>
#include <exception>

namespace qm::mainwin {

namespace {

// The play-out window of a screen, or nullptr (no window system, a screen
// outside the table).
screens::Form_Playing *playing(QM__MDI *mdi, int16_t s)
{
    if (!mdi)
        return nullptr;
    try {
        return mdi->Form_Playing(s);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// A play-out window held since it came up is painted again (unless a video
// took the hold over meanwhile, which paints it once its picture shows).
void paintHeld(QWidget *w)
{
    if (!w->property(media::VideoView::kFirstShowHeld).toBool())
        return;
    w->setProperty(media::VideoView::kFirstShowHeld, false);
    w->setUpdatesEnabled(true);
    // An exposure that came while held was dropped: paint it now.
    w->repaint();
}

// Brings a window to the front of the desktop (the offscreen platform of
// the tests and benchmarks has no stacking).
void toFront(QWidget *w)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
}

// Runs a command of a menu or key; its failure is shown, never passed on to
// the event loop.
template <class F> void trapped(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
    }
}

bool same(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

// The play entries of the window's menus and tool bar.
bool command(const char *array, int16_t index)
{
    if (same(array, "I_SYS")) {
        switch (index) {
        case 0: {
            const int32_t m = sys().Sys_WorkMode;
            if (m == 7 || m == 8 || m == 9)
                return false; // the console's own play toggle
            QM_Playing(0, 0);
            return true;
        }
        case 3:
            SSCmdPlay_Click(2);
            return true;
        case 4:
            SSCmdPlay_Click(3);
            return true;
        case 5:
            SSCmdPlay_Click(0);
            return true;
        default:
            return false;
        }
    }
    if (same(array, "I_SYS_Play")) {
        I_SYS_Play_Click(index);
        return true;
    }
    if (same(array, "I_PLAY")) {
        I_PLAY_Click(index);
        return true;
    }
    if (same(array, "ToolbarMenu") && index == 16) {
        SSCmdPlay_Click(0);
        return true;
    }
    if (same(array, "ToolbarMenu_16") && (index == 1 || index == 2)) {
        SSCmdPlay_Click(index == 1 ? 2 : 3);
        return true;
    }
    return false;
}

} // namespace

void PlayControl_Window_Install(QM__MDI &window)
{
    PlayControl_Install();
    // The play-out windows and the canvas repaint once a display frame.
    TimerFrame_Install();
    Power_Window_Install(window);
    QPointer<QM__MDI> mdi(&window);

    PlayControlHooks &h = playControlHooks();
    h.Playing_Create = [mdi](int16_t s) { playing(mdi, s); };
    h.Playing_Show = [mdi](int16_t s, const QRect &place, bool topMost) {
        if (screens::Form_Playing *w = playing(mdi, s)) {
            // A window that comes up keeps what the screen showed under it
            // until its first play step has drawn (Playing_Stepped): its
            // bare background would show before the first page, and before
            // a video's first picture (whose open takes the hold over).
            if (!w->isVisible() && w->updatesEnabled()) {
                w->setUpdatesEnabled(false);
                w->setProperty(media::VideoView::kFirstShowHeld, true);
                // However the play goes on, not for more than a second.
                QTimer::singleShot(1000, w, [w] { paintHeld(w); });
            }
            w->placeOn(place);
            w->setTopMost(topMost);
            w->show();
            toFront(w);
        }
    };
    h.Playing_Stepped = [mdi](int16_t s) {
        screens::Form_Playing *w = mdi ? playing(mdi, s) : nullptr;
        if (w && w->property(media::VideoView::kFirstShowHeld).toBool())
            QTimer::singleShot(0, w, [w] { paintHeld(w); }); // once the step's drawing is in
    };
    h.Playing_Hide = [mdi](int16_t s) {
        if (screens::Form_Playing *w = playing(mdi, s))
            w->hide();
    };
    h.Playing_Place = [mdi](int16_t s) {
        screens::Form_Playing *w = playing(mdi, s);
        return w ? w->geometry() : QRect();
    };
    h.Playing_Move = [mdi](int16_t s, int left, int top) {
        if (screens::Form_Playing *w = playing(mdi, s))
            w->move(left, top);
    };
    h.Cover_Hide = [mdi](int16_t s) {
        if (screens::Form_Playing *w = playing(mdi, s))
            w->WinBoxPlaying()->hide();
    };
    h.Cover_Black = [mdi](int16_t s) {
        screens::Form_Playing *w = playing(mdi, s);
        if (!w)
            return;
        toFront(w);
        screens::PlayingCover *cover = w->WinBoxPlaying();
        cover->setGeometry(0, 0, w->width(), w->height());
        cover->setBackColor(Qt::black);
        cover->raise();
        cover->show();
    };
    h.Playing_Pointer = [mdi](int16_t s, bool idle) {
        if (screens::Form_Playing *w = playing(mdi, s))
            w->setIdlePointer(idle);
    };
    h.SpinWordPage_Do = [mdi](int16_t s) {
        if (mdi)
            mdi->SpinWordPage_Do(s);
    };
    h.Opt_Mode_Reload = [] {
        const ViewState &v = view();
        if (v.Opt_Mode_Visible && v.Opt_Mode_Visible() && v.Opt_Mode_LIST_UpDn)
            v.Opt_Mode_LIST_UpDn();
    };
    h.Main_Hide = [mdi] {
        if (mdi)
            mdi->hide();
    };
    h.Main_Show = [mdi] {
        if (!mdi)
            return;
        if (mdi->isMinimized())
            mdi->showNormal();
        else
            mdi->show();
    };
    h.Controls_Enable = [mdi](bool on, bool simple) {
        if (!mdi)
            return;
        for (int b = 1; b <= 18; ++b)
            mdi->ToolbarMenu_Button(b)->setEnabled(on);
        Menus &m = mdi->menus();
        for (int i = 0; i <= 3; ++i)
            m.setEnabled(QStringLiteral("CM_MENU"), i, on);
        mdi->ToolbarTools()->setEnabled(on);
        mdi->ToolbarList()->setEnabled(on);
        mdi->ComboPlay()->setEnabled(on);
        mdi->ComboScreen()->setEnabled(on);
        if (const auto &tree = view().Opt_Tools_Window) {
            // The tree editor's tool bar and page tree; its item tree stays usable.
            if (QWidget *t = tree()) {
                const QList<QWidget *> parts = {t->findChild<QWidget *>(QStringLiteral("ToolbarOpt")),
                                                t->findChild<QWidget *>(QStringLiteral("TreeViewPage"))};
                if (!parts[0] && !parts[1])
                    t->setEnabled(on);
                for (QWidget *part : parts)
                    if (part)
                        part->setEnabled(on);
            }
        }
        if (simple) {
            mdi->ToolbarMenu_Button(17)->setEnabled(false);
            m.setEnabled(QStringLiteral("I_SYS"), 0, false);
        }
    };
    h.PlayButtons_Enable = [mdi] {
        if (!mdi)
            return;
        for (int b : {16, 12, 13})
            mdi->ToolbarMenu_Button(b)->setEnabled(true);
    };
    h.Dialogs_Close = [] {
        if (const auto &close = view().Page_Dialogs_Close)
            close();
    };
    h.PlayOption_Check = [mdi](int16_t entry, bool on) {
        if (mdi)
            mdi->menus().setChecked(QStringLiteral("I_SYS_Play"), entry, on);
    };
    h.Primary_Width = [] {
        const QScreen *p = QGuiApplication::primaryScreen();
        return p ? p->geometry().width() : 0;
    };
    h.Pointer_Pos = [] { return QCursor::pos(); };
    h.IDD_EXIT_Click = [] {
        if (const auto &exit = view().IDD_EXIT_Click)
            exit();
    };

    // The engine's page moves go through the main window's page list.
    play::PlayHooks &eh = play::playState().hooks;
    eh.SpinWordPage_Do = [mdi](int16_t s) {
        if (mdi)
            mdi->SpinWordPage_Do(s);
    };
    eh.SpinWordPage_SpinUp = [mdi](int16_t s) {
        if (mdi)
            mdi->SpinWordPage_SpinUp(s);
    };

    PlayCmdHooks &ch = playCmdHooks();
    ch.SpinWordPage_SpinDown = [mdi](int16_t s) {
        if (mdi)
            mdi->SpinWordPage_SpinDown(s);
    };
    ch.SpinWordPage_SpinUp = [mdi](int16_t s) {
        if (mdi)
            mdi->SpinWordPage_SpinUp(s);
    };

    TimerHooks &th = timerHooks();
    th.Mouse_Pressed = [] {
        return bool(QGuiApplication::mouseButtons() & (Qt::LeftButton | Qt::MiddleButton));
    };
    th.Marquee_Show = [mdi](const QString &text) {
        if (mdi && mdi->StatusPanel(5))
            mdi->StatusPanel(5)->setText(text);
    };
    th.PicAbout_Show = [mdi](int16_t image) {
        if (mdi)
            mdi->PicAbout_Show(image);
    };
    th.Playing_SetVisible = [mdi](int16_t s, bool shown) {
        if (screens::Form_Playing *w = playing(mdi, s))
            w->setVisible(shown);
    };

    // The play entries of the menus and the tool bar.
    window.Command_Later = [](const char *array, int16_t index) {
        bool done = false;
        trapped([&] { done = command(array, index); });
        return done;
    };
    // What the play-out windows read and open of the main window: its
    // dialogs' and play options' values, the play bar's screen, the play
    // menu (right button) and the play options (double click).
    screens::ScreensState &sc = screens::screens();
    sc.Main_Values = [] {
        screens::PlayingMain v;
        v.Sys_SettingsOpen = timers().Sys_SettingsOpen;
        v.Sys_TestOpen = timers().Sys_TestOpen;
        v.Opt_TopMost = cfg().Opt_TopMost;
        v.Opt_PlayShow = {cfg().Opt_PlayShow[0], cfg().Opt_PlayShow[1]};
        v.Play_BarScreen = startup().Play_BarScreen;
        return v;
    };
    sc.Play_BarScreen_Set = [](int16_t s) { startup().Play_BarScreen = s; };
    auto popup = [mdi](const char *array) {
        return [mdi, array](QPoint global) {
            if (!mdi)
                return;
            if (QMenu *m = mdi->menus().menu(QString::fromLatin1(array)))
                m->popup(global);
        };
    };
    sc.Playing_Popup[size_t(screens::PlayingMenu::Play)] = popup("I_PLAY");
    sc.Playing_Popup[size_t(screens::PlayingMenu::PlayOptions)] = popup("I_SYS_Play");
    // The editor's play keys.
    struct Key {
        Qt::Key key;
        void (*run)();
    };
    const Key keys[] = {
        {Qt::Key_F7, [] { SSCmdPlay_Click(sys().Play_State == 0 ? 2 : 1); }},
        {Qt::Key_F8, [] { SSCmdPlay_Click(sys().Play_State == 0 ? 0 : 1); }},
        {Qt::Key_F9, [] { QM_Playing(0, 0); }},
    };
    for (const Key &k : keys) {
        auto *sc = new QShortcut(QKeySequence(k.key), &window);
        sc->setObjectName(QStringLiteral("PlayKey_F%1").arg(int(k.key - Qt::Key_F1) + 1));
        QObject::connect(sc, &QShortcut::activated, &window, [run = k.run] { trapped(run); });
    }
}

} // namespace qm::mainwin
