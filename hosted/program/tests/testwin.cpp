// A small X11 client for the program item's tests: one top-level window of
// the given size in one colour. It writes "start <pid>" to the log file when
// it starts, "window <id>" when its window is mapped and "click <x> <y>"
// for every button press in it.
// Usage: qm_program_testwin <log> <width> <height> [netpid]
// With "netpid" the window names its process in _NET_WM_PID; else only the
// server knows whose it is.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    FILE *log = std::fopen(argv[1], "a");
    if (!log)
        return 2;
    std::fprintf(log, "start %d\n", int(getpid()));
    std::fflush(log);
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    const bool netpid = argc > 4 && std::strcmp(argv[4], "netpid") == 0;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 3;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t win = xcb_generate_id(c);
    const uint32_t values[] = {0x00C000, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                             XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, 0, 0, uint16_t(w), uint16_t(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "qm program test window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1,
                        title);
    if (netpid) {
        xcb_intern_atom_reply_t *a =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "_NET_WM_PID"), nullptr);
        if (a) {
            const uint32_t pid = uint32_t(getpid());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, a->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
            std::free(a);
        }
    }
    xcb_map_window(c, win);
    xcb_flush(c);
    bool told = false;
    while (xcb_generic_event_t *e = xcb_wait_for_event(c)) {
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_MAP_NOTIFY && !told) {
            std::fprintf(log, "window %u\n", win);
            std::fflush(log);
            told = true;
        } else if (type == XCB_BUTTON_PRESS) {
            auto *b = reinterpret_cast<xcb_button_press_event_t *>(e);
            std::fprintf(log, "click %d %d\n", b->event_x, b->event_y);
            std::fflush(log);
        }
        std::free(e);
    }
    return 0;
}
