#pragma once

class QWidget;

// Hands the keyboard to a window of this process. On the phone, and on a bare X server (a kiosk
// session, an emulator's screen, the test suite's Xvfb), no window manager does it: every window
// of this layer asks for the keys itself when it is shown, and the main window asks for them back
// when an outside program's dialog has closed.
//
// Qt's own activateWindow() is not enough on a bare X server: it names the newest server time
// this process has seen, and the server ignores a focus request older than the last focus change.
// A process that was blocked while another program's dialog took the keys has seen nothing newer
// than that dialog's own request, so its request is dropped and the keys stay with nobody.
class KeyboardFocus {
public:
    // Gives the keys to widget's window: at once when the window is on the screen, else as soon as
    // it gets there. A window that is hidden again before that is left alone.
    // Under X11 without a window manager the request carries no stale time: it wins over any
    // earlier focus change. With a window manager that takes _NET_ACTIVE_WINDOW, it is asked
    // instead, as the window manager owns the focus there. Other platforms use activateWindow().
    static void take(QWidget* widget);
};
