/*
 * Turns a container into a number and back, and keeps a player's picture at that container's
 * place. The number packs screen, form kind, layer and window like digits of different bases, so
 * Host_WindowHandle and Host_ContainerOf must keep the same order and limits. HostView::apply
 * looks the handle up on each call and compares the outcome with what the player was given last.
 */
#include "hosted/hostwindow.h"

#include "hosted/media/mediaplayer.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "render/controls.h"

#include <QWidget>

namespace qm::hosted {

namespace {

// Handles are numbered above this, so that 0 and small numbers name nothing.
constexpr HostHandle HandleBase = 0x10000;

} // namespace

HostHandle Host_WindowHandle(const WinContainer *c)
{
    if (!c || !c->form)
        return 0;
    const ControlForm &f = *c->form;
    if (f.screen < 0 || f.screen >= ScreenSlots || f.kind < 0 || f.kind > 1 || c->layer < 0 ||
        c->layer >= LayerCount || c->window < 0 || c->window >= WinTableSlots)
        return 0;
    // The window is the lowest digit, and the range checks above keep one digit from spilling into
    // the next. Layer 1, window 2 on screen 0, kind 0 gives HandleBase + WinTableSlots + 2.
    return HandleBase + ((HostHandle(f.screen) * 2 + f.kind) * LayerCount + c->layer) * WinTableSlots +
           c->window;
}

WinContainer *Host_ContainerOf(HostHandle handle)
{
    if (handle < HandleBase)
        return nullptr;
    HostHandle v = handle - HandleBase;
    const int window = int(v % WinTableSlots);
    v /= WinTableSlots;
    const int layer = int(v % LayerCount);
    v /= LayerCount;
    const int kind = int(v % 2);
    v /= 2;
    // The remainders keep the lower digits in range; the screen is what is left over and needs its
    // own limit before it indexes the screens.
    if (v >= ScreenSlots)
        return nullptr;
    const int screen = int(v);
    const RenderState &rs = renderState();
    const auto &sr = rs.screens[size_t(screen)];
    if (!sr)
        return nullptr;
    const ControlForm *form = sr->forms[size_t(kind)].get();
    if (!form)
        return nullptr;
    return form->findContainer(Control_Name_Box(layer, window));
}

HostWindow Host_ResolveWindow(HostHandle handle)
{
    HostWindow out;
    const WinContainer *c = Host_ContainerOf(handle);
    if (!c)
        return out;
    const ControlForm *form = c->form;
    out.valid = true;
    out.widget = qobject_cast<QWidget *>(form->widget);
    out.origin = QPoint(c->left(), c->top());
    out.visible = c->visible();
    return out;
}

void HostView::apply(media::MediaPlayer &player, HostHandle owner, const QRect &inContainer)
{
    const HostWindow w = Host_ResolveWindow(owner);
    const QRect place = Host_PlaceInForm(w, inContainer);
    const bool shown = w.valid && w.visible && player.hasVideo();
    // The first call must go this way even without a widget, as a null widget equals the initial
    // value and would look unchanged.
    if (!applied || w.widget != widget) {
        player.setVideoWindow(w.widget, place);
        player.setVideoVisible(shown);
    } else {
        if (place != this->place)
            player.setVideoPlace(place);
        if (shown != visible)
            player.setVideoVisible(shown);
    }
    applied = true;
    widget = w.widget;
    this->place = place;
    visible = shown;
}

} // namespace qm::hosted
