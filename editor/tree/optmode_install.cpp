/*
 * Connects the headless property dialog to the editor. OptMode_Install keeps the main window in
 * the shared OptModeUi state and fills three groups of callbacks: the main window's and start-up's
 * way to the dialog, the dialog's way back to menus and play control, and the chained command
 * handler. The window is made lazily by Opt_Mode_Window; callbacks that merely refresh or query
 * pass false, so they do nothing until it exists. Each change of the workspace's size recomputes
 * the dialog's place through ResizeWatch.
 */
#include "editor/tree/optmode_install.h"

#include "editor/tree/optmode.h"
#include "editor/tree/optmode_model.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/context.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>

#include <cstring>
#include <stdexcept>

namespace qm::editor {

namespace {

// Falls back from the child named Workspace to the central widget, then to the main window itself,
// so the result is null only when mdi is null.
QWidget *workspace(QM__MDI *mdi)
{
    if (!mdi)
        return nullptr;
    if (auto *w = mdi->findChild<QWidget *>(QStringLiteral("Workspace")))
        return w;
    return mdi->centralWidget() ? mdi->centralWidget() : mdi;
}

// The place on the workspace: the kept one, inside the workspace.
void place(QM_Opt_Mode *w)
{
    const QWidget *ws = w->parentWidget();
    // The model counts in twips, 15 to a pixel here: a workspace 1000 pixels wide is passed as
    // 15000.
    const QPoint p = OptMode_ResizePlace(ws->width() * 15, ws->height() * 15);
    OptModeView &v = optMode().view;
    v.LeftTw = p.x();
    v.TopTw = p.y();
    w->View_Show();
}

// Places the dialog again whenever the workspace changes its size.
class ResizeWatch : public QObject {
public:
    explicit ResizeWatch(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The window is looked up at each event, because the filter is installed before the dialog
        // is made.
        if (e->type() == QEvent::Resize) {
            QM_Opt_Mode *w = optModeUi().window;
            if (w && w->parentWidget() == watched)
                place(w);
        }
        // Passing the event on lets the workspace still handle its own resize.
        return QObject::eventFilter(watched, e);
    }
};

QString menuCaption(const QString &array, int16_t index)
{
    QM__MDI *mdi = optModeUi().mdi;
    if (!mdi)
        return QString();
    // A number the menu array does not have gives an empty caption instead of an error in the
    // middle of a load.
    try {
        return mdi->menus().entry(array, index)->text();
    } catch (const std::out_of_range &) {
        return QString();
    }
}

void popup(const char *array, const QPoint &global)
{
    if (QM__MDI *mdi = optModeUi().mdi)
        if (QMenu *m = mdi->menus().menu(QString::fromLatin1(array)))
            m->popup(global);
}

} // namespace

OptModeUi &optModeUi()
{
    return ctx().get<OptModeUi>();
}

QM_Opt_Mode *Opt_Mode_Window(bool create)
{
    // The window is held by a QPointer, so it reads as null once Qt destroys the dialog, and the
    // next call with create makes a new one.
    OptModeUi &ui = optModeUi();
    if (!ui.window && create) {
        QWidget *ws = workspace(ui.mdi);
        if (!ws)
            return nullptr;
        auto *w = new QM_Opt_Mode(ws);
        // Hidden at once, so that making the dialog for a query or a load does not show it.
        w->hide();
        ui.window = w;
        // Docked at the right, then at the place kept from the last run.
        place(w);
    }
    return ui.window;
}

void Opt_Mode_Show()
{
    QM_Opt_Mode *w = Opt_Mode_Window();
    if (!w)
        return;
    w->show();
    w->raise();
    w->LIST_UpDn();
}

void IDD_QM_Opt_Mode()
{
    QM_Opt_Mode *w = Opt_Mode_Window(false);
    // isHidden tells whether the dialog itself was hidden; isVisible would also be false while a
    // parent is not yet on screen.
    if (w && !w->isHidden()) {
        w->Form_QueryUnload(0);
        return;
    }
    Opt_Mode_Show();
}

// Meant to run once: a second call would add another ResizeWatch and chain the handlers below to
// their own earlier copies.
void OptMode_Install(QM__MDI &mdi)
{
    OptModeUi &ui = optModeUi();
    ui.mdi = &mdi;
    if (QWidget *ws = workspace(&mdi))
        ws->installEventFilter(new ResizeWatch(ws));

    mainwin::ViewState &v = mainwin::view();
    v.Opt_Mode_LIST_UpDn = [] {
        if (QM_Opt_Mode *w = Opt_Mode_Window(false))
            w->LIST_UpDn();
    };
    v.Opt_Mode_Visible = [] {
        QM_Opt_Mode *w = Opt_Mode_Window(false);
        return w && !w->isHidden();
    };
    // The old callback is captured before the assignment replaces it, so both run.
    v.Opt_Caches_Reset = [previous = v.Opt_Caches_Reset] {
        // No page has -1 windows, so the next load rebuilds the main-window list.
        optMode().Mode_ListWins = -1;
        if (previous)
            previous();
    };

    mainwin::LaterHooks &later = mainwin::laterHooks();
    later.Opt_Mode_Show = [] { Opt_Mode_Show(); };
    later.Opt_Mode_Visible = [] {
        QM_Opt_Mode *w = Opt_Mode_Window(false);
        return w && !w->isHidden();
    };
    later.Opt_Mode_Place = []() -> std::optional<QPoint> {
        if (QM_Opt_Mode *w = Opt_Mode_Window(false))
            return w->pos();
        return std::nullopt;
    };

    mainwin::MenuCmdHooks &m = mainwin::menuCmdHooks();
    m.ToolbarMode_Move_Caption = [previous = m.ToolbarMode_Move_Caption](int16_t button,
                                                                         const QString &caption) {
        // Buttons count from 1 and the captions from 0. Other numbers change nothing here but
        // still reach the previous handler.
        if (button >= 1 && button <= 3) {
            optMode().view.Move_Caption[size_t(button - 1)] = caption;
            if (QM_Opt_Mode *w = Opt_Mode_Window(false))
                w->View_Show();
        }
        if (previous)
            previous(button, caption);
    };
    m.TextWin_Set = [previous = m.TextWin_Set](int16_t box, const QString &text) {
        if (box >= 0 && box <= 3) {
            // Changes the shown text alone; the window's rectangle is not written from here.
            optMode().view.TextWin[size_t(box)] = text;
            if (QM_Opt_Mode *w = Opt_Mode_Window(false))
                w->View_Show();
        }
        if (previous)
            previous(box, text);
    };

    OptModeHooks &h = optMode().hooks;
    h.View_Changed = [] {
        if (QM_Opt_Mode *w = Opt_Mode_Window(false))
            w->View_Show();
    };
    h.Menu_Caption = menuCaption;
    // The model gives the point in pixels of the client area; a pop-up needs it in screen
    // coordinates.
    h.Menu_Popup = [](const QString &array, QPoint at) {
        QM_Opt_Mode *w = Opt_Mode_Window(false);
        if (w)
            popup(array.toLatin1().constData(), w->Client()->mapToGlobal(at));
    };
    h.Win_Place = [](int16_t mode) { popup(mode == 3 ? "I_WIN_Place" : "I_WIN_Size", QCursor::pos()); };
    h.SSCmdPlay_Click = [](int16_t index) { mainwin::SSCmdPlay_Click(index); };
    h.IDD_QM_Apply = [] {
        if (QM__MDI *mdi = optModeUi().mdi)
            mdi->IDD_QM_Apply();
    };
    // The page timing dialog answers the page menu's entry 8 (IDD_ModeTime 0).
    h.IDD_ModeTime = [](int16_t) {
        if (QM__MDI *mdi = optModeUi().mdi)
            mdi->menus().click(QStringLiteral("I_OPT_MODE"), 8);
    };
    h.IDD_ModePage = [](int16_t mode) {
        // The hook is looked up at the time of the call, so it may be filled after this
        // installation.
        if (const auto &f = mainwin::laterHooks().IDD_ModePage)
            f(mode);
    };

    // Returning true marks the command as handled. Any command not matched here gets the previous
    // handler's answer, or false when there was none.
    mdi.Command_Later = [previous = mdi.Command_Later](const char *array, int16_t index) {
        if (std::strcmp(array, "IDD_QM_Opt_Mode") == 0) {
            IDD_QM_Opt_Mode();
            return true;
        }
        if (std::strcmp(array, "I_EDIT_Page") == 0 && index >= 2 && index <= 4) {
            // Entries 2, 3 and 4 become arrangements 0, 1 and 2. The choice is kept even when the
            // dialog has not been made yet.
            mainwin::cfg().Opt_ModeLayout = int16_t(index - 2);
            if (QM_Opt_Mode *w = Opt_Mode_Window(false))
                w->PageMode_Show();
            return true;
        }
        return previous ? previous(array, index) : false;
    };
}

} // namespace qm::editor
