#pragma once
// Window handles of the hosted media. The media string commands and the
// video graphs name the window that shows a picture by a number, as the old
// window handles did. Here the number names the container of one window of
// one layer on one form of one screen; it is looked up again at every use,
// so a handle whose container has gone names nothing (and never a freed
// object).
//
// The picture of a hosted player is a child view of the form's widget
// (ControlForm::widget), placed at the container's place plus the place
// inside the container. Without a widget (headless programs, tests) the
// view has no parent and shows nothing.

#include <QPoint>
#include <QRect>

#include <cstdint>

class QWidget;

namespace qm {
class WinContainer;
}
namespace qm::media {
class MediaPlayer;
}

namespace qm::hosted {

using HostHandle = int64_t;

// The handle of a container (0 for none).
HostHandle Host_WindowHandle(const WinContainer *container);

// What a handle names now.
struct HostWindow {
    bool valid = false;        // the handle names a container that exists
    QWidget *widget = nullptr; // the form's widget; null without one
    QPoint origin;             // the container's top left in the widget
    bool visible = false;      // the container is shown
};
HostWindow Host_ResolveWindow(HostHandle handle);
// The container a handle names now; null when none.
WinContainer *Host_ContainerOf(HostHandle handle);

// A place inside the container as a place in the form's widget.
inline QRect Host_PlaceInForm(const HostWindow &w, const QRect &inContainer)
{
    return inContainer.translated(w.origin);
}

// What a player was last given of its picture's window. The picture is not
// a child of the container, so it follows the container's place and
// visibility through apply(), which tells the player only what changed.
struct HostView {
    bool applied = false;
    QWidget *widget = nullptr;
    QRect place; // in the form's widget
    bool visible = false;

    void apply(media::MediaPlayer &player, HostHandle owner, const QRect &inContainer);
};

} // namespace qm::hosted
