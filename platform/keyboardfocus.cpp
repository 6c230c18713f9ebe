#include "keyboardfocus.h"

#include "statetrace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

// The X11 way needs xcb here and Qt's native interface to the connection.
#if defined(VELMORA_X11) && QT_CONFIG(xcb)
#define KEYS_THROUGH_XCB 1
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

const char kPendingName[] = "keyboardFocusPending";

// Asks for the keys again once the window is on the screen; goes away with the window's hiding.
class FocusWhenExposed : public QObject {
public:
    FocusWhenExposed(QWidget* window, QWindow* handle) : QObject(window), window_(window), handle_(handle) {
        setObjectName(QString::fromLatin1(kPendingName));
        handle->installEventFilter(this);
    }

    // Whether this waits for that native window (a widget gets a new one after destroy()).
    bool watches(const QWindow* handle) const { return handle_ == handle; }

    // Stops waiting; unnamed at once, so a new wait is not taken for this one.
    void retire() {
        if (handle_) {
            handle_->removeEventFilter(this);
        }
        setObjectName(QString());
        deleteLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            retire();
        } else if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Retired first: take() may find the window still not ready and wait again.
            retire();
            KeyboardFocus::take(window_);
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QWindow> handle_;
};

void waitForScreen(QWidget* window, QWindow* handle) {
    auto* pending = dynamic_cast<FocusWhenExposed*>(
        window->findChild<QObject*>(QString::fromLatin1(kPendingName), Qt::FindDirectChildrenOnly));
    if (pending && pending->watches(handle)) {
        return;
    }
    if (pending) {
        pending->retire();
    }
    new FocusWhenExposed(window, handle);
    StateTrace::write(QStringLiteral("keys wait ") + StateTrace::quoted(window->windowTitle()));
}

void traceTaken(const QWidget* window, const char* how) {
    StateTrace::write(QStringLiteral("keys ") + QString::fromLatin1(how) + QLatin1Char(' ') +
                      StateTrace::quoted(window->windowTitle()));
}

#ifdef KEYS_THROUGH_XCB

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first value of a 32-bit property, or none; errors (a window that is gone) stay here
// rather than reach Qt's event queue.
Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                         xcb_atom_t type, uint32_t length) {
    xcb_generic_error_t* error = nullptr;
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, name, type, 0, length);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return nullptr;
    }
    return reply;
}

uint32_t firstValue(const xcb_get_property_reply_t& reply) {
    return *static_cast<const uint32_t*>(xcb_get_property_value(&reply));
}

// Whether a window manager runs that activates windows on request. Its check window must name
// itself: a property left behind by a window manager that has gone names a window that is not.
bool windowManagerActivates(xcb_connection_t* c, xcb_window_t root, xcb_atom_t activeWindow) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    auto onRoot = property(c, root, check, XCB_ATOM_WINDOW, 1);
    if (!onRoot) {
        return false;
    }
    const xcb_window_t wm = firstValue(*onRoot);
    auto onWm = property(c, wm, check, XCB_ATOM_WINDOW, 1);
    if (!onWm || firstValue(*onWm) != wm) {
        return false;
    }
    auto supported = property(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 4096);
    if (!supported) {
        return false;
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == activeWindow) {
            return true;
        }
    }
    return false;
}

void askWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t activeWindow) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = 1; // the request comes from the application itself
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// Returns false when the window cannot have the keys yet (not viewable).
bool takeOnX11(xcb_connection_t* c, QWidget* window) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, id);
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(c, id);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    if (!geometry || !attributes) {
        return true; // the window is gone: nothing to wait for
    }
    const xcb_atom_t activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
    if (windowManagerActivates(c, geometry->root, activeWindow)) {
        askWindowManager(c, geometry->root, id, activeWindow);
        traceTaken(window, "asked");
        return true;
    }
    if (attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return false;
    }
    // No window manager arbitrates here, and the last focus change may carry a server time this
    // process never saw: the current time is later than any of them, so the request holds.
    const xcb_void_cookie_t done =
        xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    Reply<xcb_generic_error_t> error(xcb_request_check(c, done));
    traceTaken(window, error ? "refused" : "taken");
    return true;
}

#endif

} // namespace

void KeyboardFocus::take(QWidget* widget) {
    if (!widget) {
        return;
    }
    QWidget* window = widget->window();
    if (!window->isVisible()) {
        return;
    }
#ifdef KEYS_THROUGH_XCB
    if (xcb_connection_t* c = x11Connection()) {
        QWindow* handle = window->windowHandle();
        if (!handle) {
            return;
        }
        if (!handle->isExposed() || !takeOnX11(c, window)) {
            waitForScreen(window, handle);
        }
        return;
    }
#endif
    window->activateWindow();
    traceTaken(window, "activated");
}
