// Plays the other programs on the screen, in the orders that lose the keyboard.
//
// focustaker: the outside dialog tool. It maps a window, takes the focus with a server time later
// than anything that existed when it started (so later than anything the blocked parent can have
// seen), then closes the window and exits. The focus goes back to the root window, and the last
// focus change carries a time the parent never saw. Prints the time of its focus change; exits 1
// when it could not take the focus.
//
// focustaker --map WINDOW: a window manager that handles a request to show WINDOW late, after the
// program has hidden it again: it maps the window and gives it the focus. Exits 2 when there is no
// such window any more, 1 when it could not give it the focus.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

namespace {

xcb_timestamp_t freshTime(xcb_connection_t* c, xcb_window_t window) {
    // A zero-length append changes nothing but still reports the server's time.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool isProperty = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t time =
            isProperty ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
        std::free(event);
        if (isProperty) {
            return time;
        }
    }
    return 0;
}

bool focusOn(xcb_connection_t* c, xcb_window_t window, xcb_timestamp_t time) {
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, window, time));
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool took = !error && focus && focus->focus == window;
    std::free(error);
    std::free(focus);
    return took;
}

void waitForMap(xcb_connection_t* c) {
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            return;
        }
    }
}

// Maps someone else's window late and gives it the focus, as a window manager would.
int mapLate(xcb_connection_t* c, xcb_window_t window) {
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_generic_error_t* gone =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &events));
    if (gone) {
        std::free(gone);
        std::printf("no window 0x%x\n", unsigned(window));
        return 2;
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    waitForMap(c);
    if (!focusOn(c, window, XCB_CURRENT_TIME)) {
        std::fprintf(stderr, "focustaker: could not give 0x%x the focus\n", unsigned(window));
        return 1;
    }
    std::printf("mapped 0x%x and gave it the keys\n", unsigned(window));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "focustaker: no X display\n");
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--map") == 0) {
        const int status = mapLate(c, xcb_window_t(std::strtoul(argv[2], nullptr, 0)));
        xcb_disconnect(c);
        return status;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 20, 20, 100, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(c, window);
    xcb_flush(c);
    waitForMap(c);

    const xcb_timestamp_t start = freshTime(c, window);
    xcb_timestamp_t now = start;
    while (now <= start) {
        const timespec millisecond{0, 1000000};
        nanosleep(&millisecond, nullptr);
        now = freshTime(c, window);
    }
    if (!focusOn(c, window, now)) {
        std::fprintf(stderr, "focustaker: could not take the focus\n");
        return 1;
    }
    std::printf("took the keys at %u\n", unsigned(now));

    xcb_unmap_window(c, window);
    xcb_destroy_window(c, window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // all of it done
    xcb_disconnect(c);
    return 0;
}
