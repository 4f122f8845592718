// The program item's desktop on X11: the search for a process's top-level
// client and its placement, by xcb.
#include "hosted/program/programitem.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <vector>

namespace qm::hosted {

namespace {

// Works on a connection borrowed from its creator. Process_Window turns a process number into a
// window id, place puts that window where the item wants it, and release hands it back to the
// root. Each reply read here costs a round trip to the server, and a failed reply counts as "no"
// or "not found".
class X11Desktop final : public ProgramDesktop {
public:
    explicit X11Desktop(xcb_connection_t *c) : c_(c)
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        ewmhOk_ = xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(c_, &ewmh_), nullptr) != 0;
        // The extension data is cached by xcb and must not be freed. The flags matter because xcb
        // shuts down a connection on which a request for an absent extension is made.
        const xcb_query_extension_reply_t *res = xcb_get_extension_data(c_, &xcb_res_id);
        resOk_ = res && res->present;
        const xcb_query_extension_reply_t *shape = xcb_get_extension_data(c_, &xcb_shape_id);
        shapeOk_ = shape && shape->present;
    }
    ~X11Desktop() override
    {
        if (ewmhOk_)
            xcb_ewmh_connection_wipe(&ewmh_);
    }

    // Gives the topmost window whose own process is pid, or 0 if none matches. The number must
    // match exactly, so a window opened by a child process is not found. Pass a real pid: pidOf
    // answers 0 for an unknown owner.
    uint64_t Process_Window(int64_t pid) override
    {
        bool managed = false;
        for (xcb_window_t w : topmostFirst(managed)) {
            // The root's children also include unmapped windows and popups, so they are filtered.
            // The window manager's list is taken as it is, which lets an iconified client match
            // too.
            if (!managed && !mappedClient(w))
                continue;
            // Dialogs name an owner window; skipping them leaves the program's main window even
            // when a dialog lies above it.
            if (transientFor(w))
                continue;
            if (pidOf(w) == pid)
                return w;
        }
        return 0;
    }

    void place(uint64_t win, const ProgramPlacement &p, std::unique_ptr<QWidget> &host) override
    {
        const auto w = xcb_window_t(win);
        if (p.placement == Program_Hidden) {
            iconify(w);
        } else if (p.placement == Program_Inside) {
            // Without a form there is nothing to hold the container, so the window stays as it is.
            if (!p.form)
                return;
            host = std::make_unique<QWidget>(p.form);
            // The container needs an X window of its own to be a parent; the second attribute
            // keeps Qt from making the form and its ancestors native as well.
            host->setAttribute(Qt::WA_NativeWindow);
            host->setAttribute(Qt::WA_DontCreateNativeAncestors);
            host->setFocusPolicy(Qt::NoFocus);
            host->setGeometry(p.container);
            host->show();
            const auto parent = xcb_window_t(host->winId());
            // From here the rectangle counts from the container's corner, which also clips. With
            // -8, -30, 808 x 630 in an 800 x 600 container, the 8 left and 30 top pixels are cut
            // off and the rest fills it.
            xcb_reparent_window(c_, w, parent, int16_t(p.rect.x()), int16_t(p.rect.y()));
            configure(w, p, false);
            if (p.lock)
                lockInput(w);
            xcb_map_window(c_, w);
        } else {
            configure(w, p, true);
            if (p.placement == Program_Front)
                above(w);
            xcb_map_window(c_, w); // (one let go of a container was unmapped)
        }
        // xcb only queues requests; the flush sends them now instead of at some later one.
        xcb_flush(c_);
    }

    // Must run before the container is destroyed, since the server destroys child windows with
    // their parent. Unmapping first keeps the window from showing at the root's corner; a later
    // place outside a container maps it again.
    void release(uint64_t win, QWidget *) override
    {
        const auto w = xcb_window_t(win);
        xcb_unmap_window(c_, w);
        xcb_reparent_window(c_, w, root_, 0, 0);
        xcb_flush(c_);
    }

private:
    xcb_connection_t *c_;
    xcb_window_t root_ = 0;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhOk_ = false;
    bool resOk_ = false;
    bool shapeOk_ = false;

    bool windowManager()
    {
        if (!ewmhOk_)
            return false;
        xcb_window_t check = 0;
        return xcb_ewmh_get_supporting_wm_check_reply(&ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, root_),
                                                      &check, nullptr) &&
               check != 0;
    }

    // The clients, topmost first: the window manager's stacking list, or
    // (without one) the root's children, which the server keeps bottom first.
    std::vector<xcb_window_t> topmostFirst(bool &managed)
    {
        std::vector<xcb_window_t> out;
        managed = false;
        if (ewmhOk_) {
            xcb_ewmh_get_windows_reply_t list;
            if (xcb_ewmh_get_client_list_stacking_reply(&ewmh_, xcb_ewmh_get_client_list_stacking(&ewmh_, 0),
                                                        &list, nullptr)) {
                out.assign(list.windows, list.windows + list.windows_len);
                xcb_ewmh_get_windows_reply_wipe(&list);
                // An empty list counts as no window manager, so the search falls back to the
                // root's children.
                managed = !out.empty();
            }
        }
        if (!managed) {
            out.clear();
            xcb_query_tree_reply_t *t = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
            if (t) {
                const xcb_window_t *kids = xcb_query_tree_children(t);
                out.assign(kids, kids + xcb_query_tree_children_length(t));
                std::free(t);
            }
        }
        // Both sources are bottom first: 5, 7, 9 comes back as 9, 7, 5.
        return {out.rbegin(), out.rend()};
    }

    bool mappedClient(xcb_window_t w)
    {
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        if (!a)
            return false;
        const bool ok = !a->override_redirect && a->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(a);
        return ok;
    }

    bool transientFor(xcb_window_t w)
    {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (!r)
            return false;
        bool owned = false;
        if (xcb_get_property_value_length(r) >= 4)
            owned = *static_cast<const xcb_window_t *>(xcb_get_property_value(r)) != 0;
        std::free(r);
        return owned;
    }

    // The window's own _NET_WM_PID is taken first; without it the X-Resource extension is asked
    // which local process owns the client that made the window. 0 means neither knows.
    int64_t pidOf(xcb_window_t w)
    {
        if (ewmhOk_) {
            uint32_t pid = 0;
            if (xcb_ewmh_get_wm_pid_reply(&ewmh_, xcb_ewmh_get_wm_pid(&ewmh_, w), &pid, nullptr) && pid != 0)
                return pid;
        }
        if (!resOk_)
            return 0;
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_res_query_client_ids_reply_t *r =
            xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &spec), nullptr);
        if (!r)
            return 0;
        int64_t pid = 0;
        for (auto it = xcb_res_query_client_ids_ids_iterator(r); it.rem; xcb_res_client_id_value_next(&it)) {
            if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                pid = *xcb_res_client_id_value_value(it.data);
                break;
            }
        }
        std::free(r);
        return pid;
    }

    // Position, and size unless the program keeps its own; on the desktop
    // at the top of the stacking order.
    void configure(xcb_window_t w, const ProgramPlacement &p, bool raise)
    {
        // The server reads the values in the order of the mask bits: x, y, width, height, stack
        // mode. Negative positions survive the cast, as the server reads them back as signed.
        std::vector<uint32_t> v{uint32_t(p.rect.x()), uint32_t(p.rect.y())};
        uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
        if (!p.ownSize) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            // X refuses a zero size, which a blank rectangle would give.
            v.push_back(uint32_t(std::max(1, p.rect.width())));
            v.push_back(uint32_t(std::max(1, p.rect.height())));
        }
        if (raise) {
            mask |= XCB_CONFIG_WINDOW_STACK_MODE;
            v.push_back(XCB_STACK_MODE_ABOVE);
        }
        xcb_configure_window(c_, w, mask, v.data());
    }

    void above(xcb_window_t w)
    {
        if (!ewmhOk_)
            return;
        // This is a request to the window manager; without one, only the raise in configure takes
        // effect.
        xcb_ewmh_request_change_wm_state(&ewmh_, 0, w, XCB_EWMH_WM_STATE_ADD, ewmh_._NET_WM_STATE_ABOVE, 0,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    }

    // Iconified through the window manager; without one nobody shows icons,
    // so the window is unmapped.
    void iconify(xcb_window_t w)
    {
        if (!windowManager()) {
            xcb_unmap_window(c_, w);
            return;
        }
        xcb_intern_atom_reply_t *a =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 15, "WM_CHANGE_STATE"), nullptr);
        if (!a)
            return;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = a->atom;
        ev.data.data32[0] = 3; // IconicState
        std::free(a);
        // Sent to the root with these masks because that is where a window manager listens for
        // such requests.
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
    }

    // No pointer input reaches the window: an empty input region.
    void lockInput(xcb_window_t w)
    {
        if (shapeOk_)
            xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, w, 0,
                                 0, 0, nullptr);
    }
};

} // namespace

// Gives null unless Qt runs on xcb. The connection stays Qt's, so the desktop must not be used
// after the application object is gone.
std::unique_ptr<ProgramDesktop> Program_X11Desktop()
{
    if (!qGuiApp || QGuiApplication::platformName() != u"xcb")
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<X11Desktop>(x11->connection());
}

} // namespace qm::hosted
