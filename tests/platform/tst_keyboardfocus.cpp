// The keyboard focus on a bare X server (no window manager), with the order of events that loses it
// forced: an outside program takes the keys with a server time this process never saw, while this
// process is blocked waiting for it, as velmora is while ticklist or typeline runs.
#include "zapplication.h"
#include "zkbmainwidget.h"
#include "zmessagedlg.h"
#include "zpopup.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/wait.h>

namespace {

xcb_connection_t* x11() {
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return native ? native->connection() : nullptr;
}

xcb_window_t idOf(QWidget& widget) {
    return static_cast<xcb_window_t>(widget.winId());
}

xcb_window_t inputFocus() {
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(x11(), xcb_get_input_focus(x11()), nullptr), &std::free);
    return reply ? reply->focus : xcb_window_t(XCB_NONE);
}

// The window that has the keys, as a failure message names it.
QString focusName() {
    const xcb_window_t focus = inputFocus();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x11())).data;
    if (focus == XCB_NONE) {
        return QStringLiteral("none");
    }
    if (focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == screen->root) {
        return QStringLiteral("the root window");
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId() == focus) {
            return QStringLiteral("\"%1\"").arg(widget->windowTitle());
        }
    }
    return QStringLiteral("window 0x%1").arg(focus, 0, 16);
}

QString expected(QWidget& widget) {
    return QStringLiteral("\"%1\"").arg(widget.windowTitle());
}

// Runs the outside program and waits for it without handling a single event meanwhile; its answer,
// empty when it failed.
QByteArray runFocusTaker(const QByteArray& arguments = QByteArray(), int* status = nullptr) {
    QByteArray said;
    const QByteArray command = QByteArray(FOCUSTAKER_PATH) + ' ' + arguments;
    int exitStatus = -1;
    if (FILE* taker = popen(command.constData(), "r")) {
        char buffer[128];
        while (std::fgets(buffer, sizeof buffer, taker)) {
            said += buffer;
        }
        const int waited = pclose(taker);
        exitStatus = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    }
    if (status) {
        *status = exitStatus;
    } else if (exitStatus != 0) {
        said.clear();
    }
    return said.trimmed();
}

} // namespace

class KeyboardFocusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(x11(), "the test needs an X server (QT_QPA_PLATFORM=xcb)"); }

    void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void theMainWindowTakesTheKeysBackAfterAnOutsideDialog() {
        ZKbMainWidget window(3, nullptr, "ZMainWidget", {});
        window.setMainWidgetTitle(QStringLiteral("Main"));
        window.show();
        QTRY_COMPARE(focusName(), expected(window));

        const QByteArray took = runFocusTaker();
        QVERIFY2(!took.isEmpty(), "the outside program did not take the keys");
        QVERIFY2(inputFocus() != idOf(window), qPrintable("still with the window after: " + took));

        window.takeKeyboardBack();
        QCOMPARE(focusName(), expected(window));
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(focusName(), expected(window));
    }

    void aPopupShownAfterAnOutsideDialogTakesTheKeys() {
        ZPopup popup;
        popup.setTitle(QStringLiteral("Popup"));
        popup.winId();
        QVERIFY(!runFocusTaker().isEmpty());

        popup.show();
        QTRY_COMPARE(focusName(), expected(popup));
    }

    void aMessageDialogTakesTheKeysAndHandsThemBackToTheWindowBelow() {
        ZKbMainWidget window(3, nullptr, "ZMainWidget", {});
        window.setMainWidgetTitle(QStringLiteral("Main"));
        window.show();
        QTRY_COMPARE(focusName(), expected(window));
        QVERIFY(!runFocusTaker().isEmpty());
        window.takeKeyboardBack();

        auto* dialog =
            new ZMessageDlg(QStringLiteral("Note"), QStringLiteral("text"), 2, 0, &window, "note", true, {});
        dialog->show();
        QTRY_COMPARE(focusName(), expected(*dialog));
        dialog->hide();
        QCOMPARE(focusName(), expected(window));
    }

    // A window manager may see the request to show a dialog only after the program hid it again
    // (the flash before an outside tool), map it then and give it the focus: the program ends up
    // with its keys on a window it has hidden, and no active window of its own.
    void aDialogShownAndHiddenAtOnceCannotComeUpLater() {
        ZKbMainWidget window(3, nullptr, "ZMainWidget", {});
        window.setMainWidgetTitle(QStringLiteral("Main"));
        window.show();
        QTRY_COMPARE(focusName(), expected(window));
        ZMessageDlg dialog(QString(), QString(), 2, 0, &window, "trick", true, {});
        dialog.show();
        const WId shown = dialog.internalWinId();
        dialog.hide();
        QCoreApplication::processEvents();

        int status = 0;
        const QByteArray said = runFocusTaker("--map " + QByteArray::number(qulonglong(shown)), &status);
        QVERIFY2(status == 2, qPrintable("a late window manager could still show it: " + said));
        QCOMPARE(focusName(), expected(window));
        QTRY_VERIFY(window.isActiveWindow());
    }
};

int main(int argc, char** argv) {
    ZApplication app(argc, argv, ZApplication::GuiClient);
    KeyboardFocusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboardfocus.moc"
